// A stream over a descriptor that hands on the text of a gzip log inflated
// (members one after the other, as gzip -d does) and any other data as it
// is. zlib's own file reading is not used: a read that a signal cuts short
// would lose the bytes it had gathered, and a pipe from zcat is cut short
// whenever the terminal is resized.
#pragma once

#include <cstdio>

// The stream owns `fd`. A read that a signal interrupts fails with EINTR and
// can be tried again; corrupt or cut gzip data fails with EIO once the text
// before it has been handed on. nullptr with errno set when it cannot be made.
std::FILE* open_inflating_stream(int fd);
