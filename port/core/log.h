// Diagnostics: one printf-style line each on standard error, or handed to
// a sink that a tool installs instead.
#pragma once

void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void LogFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each warning line (without its line end) in place of standard
// error; null gives standard error back. Fatal lines always go there.
using LogSink = void (*)(const char* line);
void SetLogSink(LogSink sink);
