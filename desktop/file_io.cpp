/*
 * Reads and writes files through POSIX calls. The reading functions start at OpenRegularFile,
 * which checks the file type on the open descriptor, and go on with ReadFully or a stdio stream.
 * Errors travel as a return value plus errno, which is saved before close or free can change it.
 */
#include "desktop/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Opens a regular file for reading. Non-blocking, so that a named pipe put in
// a file's place cannot hang the program; it is refused like a directory.
int OpenRegularFile(const char* path, size_t* size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  int error = 0;
  // Testing the descriptor instead of the path means the file checked is the file later read, even
  // if the path is replaced in between.
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  *size = static_cast<size_t>(info.st_size);
  return fd;
}

// Reads until `length` bytes or the end of the file; -1 on an error.
long ReadFully(int fd, uint8_t* to, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t got = read(fd, to + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // The file may have shrunk since its size was taken, so the count returned can be less than
    // `length`.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<long>(done);
}

bool WriteFully(int fd, const uint8_t* from, size_t length) {
  while (length > 0) {
    const ssize_t put = write(fd, from, length);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    from += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

FILE* OpenRegularFileStream(const char* path) {
  size_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, "r");
  // The stream owns the descriptor only when fdopen succeeds.
  if (!stream) close(fd);
  return stream;
}

uint8_t* ReadWholeFile(const char* path, size_t maxSize, size_t* size) {
  size_t fileSize = 0;
  const int fd = OpenRegularFile(path, &fileSize);
  if (fd < 0) return nullptr;
  if (fileSize > maxSize) {
    close(fd);
    errno = EFBIG;
    return nullptr;
  }
  // malloc(0) may return null, which would look like a lack of memory; an empty file gets one byte
  // and comes back non-null with size 0.
  auto* bytes = static_cast<uint8_t*>(std::malloc(fileSize ? fileSize : 1));
  if (!bytes) {
    close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  const long got = ReadFully(fd, bytes, fileSize);
  const int error = errno;
  close(fd);
  if (got < 0) {
    std::free(bytes);
    errno = error;
    return nullptr;
  }
  *size = static_cast<size_t>(got);
  return bytes;
}

long ReadFileStart(const char* path, void* destination, size_t length) {
  size_t fileSize = 0;
  const int fd = OpenRegularFile(path, &fileSize);
  if (fd < 0) return -1;
  const long got = ReadFully(fd, static_cast<uint8_t*>(destination), length);
  const int error = errno;
  close(fd);
  errno = error;
  return got;
}

bool WriteFileAtomically(const char* path, const void* data, size_t size) {
  std::string temporary = std::string(path) + ".XXXXXX";
  // mkostemp writes the chosen name over the six X's, so `temporary` then names the real file for
  // the rename or unlink below.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete contents.
  bool ok = WriteFully(fd, static_cast<const uint8_t*>(data), size) && fsync(fd) == 0;
  int error = errno;
  // close can report a late write error; it counts only when nothing failed before, so the first
  // errno is kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), path) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    errno = error;
  }
  return ok;
}
