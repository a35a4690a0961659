/*
 * Formats diagnostics and sends warnings to the installed sink or to standard error; a fatal
 * message skips the sink and ends the process. FirstTimeLogged keeps a small list of places so
 * that a caller can avoid repeating itself.
 */
#include "port/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
LogSink gSink = nullptr;
}  // namespace

void SetLogSink(LogSink sink) { gSink = sink; }

void LogWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (gSink) {
    char line[2048];
    // Longer text is cut to 2047 characters and a terminator.
    std::vsnprintf(line, sizeof line, format, args);
    gSink(line);
  } else {
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
  }
  va_end(args);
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

bool FirstTimeLogged(LoggedPlaces& logged, uint32_t place) {
  for (int i = 0; i < logged.count; ++i)
    if (logged.places[i] == place) return false;
  // With 16 places stored, a new one is answered like a repeat, so the log goes quiet.
  if (logged.count == LoggedPlaces::kMost) return false;
  logged.places[logged.count++] = place;
  return true;
}
