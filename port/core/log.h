// Diagnostics: one printf-style line each on standard error.
#pragma once

void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void LogFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
