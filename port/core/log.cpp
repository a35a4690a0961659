#include "port/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void LogWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

void LogFatal(const char* format, ...) {
  std::fputs("FATAL: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}
