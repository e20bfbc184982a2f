// The printer file, in code page 437 as a printer takes it or in UTF-8.
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <string>

#include "console/console.h"
#include "console/cp437.h"

namespace console {
namespace {

PrinterCharset charset_from_environment() {
  const char* env = std::getenv("TALLEX_PRINTER_CHARSET");
  if (env && (strcasecmp(env, "utf-8") == 0 || strcasecmp(env, "utf8") == 0)) return PrinterCharset::Utf8;
  return PrinterCharset::Cp437;
}

// A stream over the printer file that writes every byte as its glyph in UTF-8.
// Each write goes through to the file, so that a flush reports a failed one.
ssize_t write_as_utf8(void* cookie, const char* data, std::size_t size) {
  auto* file = static_cast<std::FILE*>(cookie);
  std::string text;
  text.reserve(size * 3);
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<std::uint8_t>(data[i]);
    if (byte == '\r' || byte == '\n' || byte == '\f') {
      text.push_back(static_cast<char>(byte));
      continue;
    }
    char glyph[4];
    text.append(glyph, static_cast<std::size_t>(cp437_to_utf8(byte, glyph)));
  }
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) return -1;
  return static_cast<ssize_t>(size);
}

int close_utf8_file(void* cookie) { return std::fclose(static_cast<std::FILE*>(cookie)) == 0 ? 0 : -1; }

}  // namespace

FilePrinter::FilePrinter() : charset_(charset_from_environment()) {
  const char* env = std::getenv("TALLEX_PRINTER");
  path_ = (env && *env) ? env : "tallex.prn";
}

std::FILE* FilePrinter::open() {
  std::FILE* file = std::fopen(path_.c_str(), "ab");
  if (!file || charset_ == PrinterCharset::Cp437) return file;
  std::FILE* stream = fopencookie(file, "a", {nullptr, write_as_utf8, nullptr, close_utf8_file});
  if (!stream) std::fclose(file);
  return stream;
}

void FilePrinter::close(std::FILE* stream) {
  if (stream) std::fclose(stream);
}

}  // namespace console
