#include "analyser/log_format.h"

#include <cstring>

namespace {

struct Magic {
  LogFormat format;
  const char* bytes;
  std::size_t size;
};

constexpr Magic kMagics[] = {
    {LogFormat::Gzip, "\x1f\x8b", 2},
    {LogFormat::Xz, "\xfd" "7zXZ\0", 6},
    {LogFormat::Zstd, "\x28\xb5\x2f\xfd", 4},
    {LogFormat::Lzip, "LZIP\x01", 5},
};

// "BZh" and the block size digit, then a block's or the stream end's own
// magic: "BZh" alone could begin a line of text.
bool is_bzip2(const unsigned char* b, std::size_t size) {
  if (size < 10 || std::memcmp(b, "BZh", 3) != 0 || b[3] < '1' || b[3] > '9') return false;
  return std::memcmp(b + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 || std::memcmp(b + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0;
}

struct Compressor {
  LogFormat format;
  const char* command;  // also the format's name
  const char* extension;
};

constexpr Compressor kCompressors[] = {
    {LogFormat::Gzip, "gzip", "gz"}, {LogFormat::Xz, "xz", "xz"},     {LogFormat::Bzip2, "bzip2", "bz2"},
    {LogFormat::Zstd, "zstd", "zst"}, {LogFormat::Lzip, "lzip", "lz"},
};

}  // namespace

LogFormat format_of(const unsigned char* bytes, std::size_t size) {
  for (const Magic& m : kMagics)
    if (size >= m.size && std::memcmp(bytes, m.bytes, m.size) == 0) return m.format;
  return is_bzip2(bytes, size) ? LogFormat::Bzip2 : LogFormat::Plain;
}

std::string refusal_of(LogFormat format, const std::string& path) {
  for (const Compressor& c : kCompressors) {
    if (c.format != format) continue;
    // Standard input has no name to show: the example names a file.
    const std::string file = path == "-" ? std::string("LOG.") + c.extension : path;
    return std::string("compressed with ") + c.command + ", which tallex does not read; pipe it in: " + c.command +
           " -dc " + file + " | tallex -I -";
  }
  return "";
}
