// Small pieces the page's sections share. Used by the section files only.
#pragma once

#include <string>

#include "export/html_text.h"

namespace html {

// Opens a section that the caller must close with section_end. The heading is escaped but the id
// is not, so it has to be plain text that is valid inside a quoted attribute.
inline std::string section_start(const std::string& id, const std::string& heading) {
  return "<section id=\"" + id + "\">\n<h2>" + escape(heading) + "</h2>\n";
}
inline const char* section_end() { return "</section>\n"; }

// The figure is written without its unit, so the column heading has to make the unit clear.
inline std::string number_cell(double value, ValueKind kind) {
  return "<td class=\"n\">" + escape(format_value(value, kind)) + "</td>";
}
inline std::string text_cell(const std::string& text) { return "<td>" + escape(text) + "</td>"; }
inline std::string number_heading(const std::string& text) { return "<th class=\"n\">" + escape(text) + "</th>"; }
inline std::string text_heading(const std::string& text) { return "<th>" + escape(text) + "</th>"; }

inline std::string note(const std::string& text) { return "<p class=\"note\">" + escape(text) + "</p>\n"; }

}  // namespace html
