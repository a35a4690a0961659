// Diagnostics: one printf-style line each on standard error, or handed to
// a sink that a tool installs instead.
#pragma once

#include <cstdint>

void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void LogFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each warning line (without its line end) in place of standard
// error; null gives standard error back. Fatal lines always go there.
using LogSink = void (*)(const char* line);
void SetLogSink(LogSink sink);

// The places a ROM lacks that have been logged, the first few of them: data
// missing from a ROM would otherwise be logged on every frame that asks.
struct LoggedPlaces {
  static constexpr int kMost = 16;
  uint32_t places[kMost];
  int count;
};
// True the first time `place` is asked of `logged`, while it has room.
bool FirstTimeLogged(LoggedPlaces& logged, uint32_t place);
