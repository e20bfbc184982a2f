// What a log's first bytes say it is: text, gzip (read through zlib), or
// data of another compressor, which is refused with a word on how to pipe it.
#pragma once

#include <cstddef>
#include <string>

enum class LogFormat { Plain, Gzip, Xz, Bzip2, Zstd, Lzip };

// The bytes that tell every format apart; a log shorter than this is told by what it has.
constexpr std::size_t kMagicBytes = 10;

LogFormat format_of(const unsigned char* bytes, std::size_t size);

// Why a log of a refused format is not read, and how to read it all the same.
std::string refusal_of(LogFormat format, const std::string& path);
