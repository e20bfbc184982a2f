// Where the log comes from: the file the -I switch names, or standard input
// for "-I -". A log that begins with the gzip magic bytes is read through
// zlib; the reader sees the same stream of text either way, and a corrupt or
// cut gzip stream is a read error on it.
#pragma once

#include <cstdio>

// Whether the -I path asks for standard input.
bool is_standard_input(const char* path);
// Hands back `file` (opened on a log, nothing read yet) unbuffered when it is
// plain, or a stream that inflates it when it is gzip data; nullptr with errno
// set when the inflating stream cannot be made (the file is closed then).
std::FILE* inflate_if_compressed(std::FILE* file);
// A stream on the log that descriptor `fd` (standard input) delivers; the
// descriptor itself stays open. A pipe cannot be looked at ahead: its first
// bytes tell whether it is inflated or handed on as it is. nullptr with errno
// set when it cannot be opened.
std::FILE* open_log_descriptor(int fd);
