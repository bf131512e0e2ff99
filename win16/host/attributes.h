// host/attributes.h - extended attributes of a file, reached through an
// open descriptor or an entry of an open directory (symlinks not followed).
#pragma once

#include <cstddef>

namespace win16::host {

// Reads the attribute name into value (at most size bytes): their count,
// or a negative errno (-ENODATA when the file has none of that name,
// -ENOTSUP where the file system keeps none).
long GetXattr(int fd, const char *entry, const char *name, char *value, size_t size);
int SetXattr(int fd, const char *entry, const char *name, const char *value, size_t size);

}  // namespace win16::host
