// Reads back what the chart functions wrote: the attributes of elements and
// the bar groups, without a full XML parser (the charts write no nested quotes).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace export_test {

using Attributes = std::map<std::string, std::string>;

// The attributes of every <tag ...> in `text`, in order.
inline std::vector<Attributes> elements(const std::string& text, const std::string& tag) {
  std::vector<Attributes> out;
  const std::string open = "<" + tag + " ";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t end = text.find('>', at);
    Attributes attributes;
    std::size_t i = at + open.size();
    while (i < end) {
      const std::size_t eq = text.find("=\"", i);
      if (eq == std::string::npos || eq > end) break;
      const std::size_t close = text.find('"', eq + 2);
      std::string name = text.substr(i, eq - i);
      name.erase(0, name.find_first_not_of(' '));
      attributes[name] = text.substr(eq + 2, close - eq - 2);
      i = close + 1;
    }
    out.push_back(attributes);
  }
  return out;
}

// The text of every <g class="bar"> group, one string each.
inline std::vector<std::string> bar_groups(const std::string& text) {
  std::vector<std::string> out;
  const std::string open = "<g class=\"bar\">";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
    out.push_back(text.substr(at, text.find("</g>", at) - at));
  return out;
}

// The contents of every <tag ...>...</tag> (or <tag>...</tag>) in order.
inline std::vector<std::string> contents(const std::string& text, const std::string& tag, const std::string& cls = "") {
  std::vector<std::string> out;
  const std::string open = "<" + tag + (cls.empty() ? "" : " class=\"" + cls + "\"");
  const std::string close = "</" + tag + ">";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t start = text.find('>', at) + 1;
    out.push_back(text.substr(start, text.find(close, start) - start));
  }
  return out;
}

inline double number(const Attributes& a, const std::string& name) { return std::stod(a.at(name)); }

}  // namespace export_test
