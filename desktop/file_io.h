// Whole-file reads and writes for the port's files. Writes go to a temporary
// file in the same directory that is then renamed over the old one, so a
// crash or a full disk never leaves a torn file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens a regular file as a read stream (a directory or a named pipe in its
// place is refused, errno set); null on failure.
FILE* OpenRegularFileStream(const char* path);
// Reads a regular file whole when it holds at most `maxSize` bytes. Returns a
// buffer to free with std::free, or null with errno set (EFBIG: too big).
uint8_t* ReadWholeFile(const char* path, size_t maxSize, size_t* size);
// Reads at most `length` bytes from the start of a regular file; returns the
// count read, or -1 with errno set.
long ReadFileStart(const char* path, void* destination, size_t length);
// False with errno set when the file could not be written whole.
bool WriteFileAtomically(const char* path, const void* data, size_t size);
