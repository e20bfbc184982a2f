// The TIMLOG file: opened for appending (created when missing) and written
// with one write(2) per line, so that lines of two runs never interleave.
#pragma once

#include <string_view>

// File descriptor, or -1 with errno set.
int open_log_for_append(const char* path);
// True when the whole line went in one write; otherwise errno tells why.
bool append_line(int fd, std::string_view line);
// True when the file closed cleanly; otherwise errno tells why.
bool close_log(int fd);
