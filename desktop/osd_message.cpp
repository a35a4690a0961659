/*
 * Holds one message and its expiry time; a new message replaces the old and restarts the time, and
 * text beyond kOsdMessageLength bytes is cut off.
 */
#include "desktop/osd_message.h"

#include <SDL3/SDL.h>

#include <cstdarg>
#include <cstdio>

namespace {
char gMessage[kOsdMessageLength + 1];
uint64_t gExpiryNs = 0;
}  // namespace

void ShowOsdMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gMessage, sizeof gMessage, format, args);
  va_end(args);
  gExpiryNs = SDL_GetTicksNS() + kOsdMessageDurationNs;
}

const char* CurrentOsdMessage(uint64_t nowNs) {
  return (gMessage[0] != '\0' && nowNs <= gExpiryNs) ? gMessage : nullptr;
}

void ClearOsdMessage() {
  gMessage[0] = '\0';
  gExpiryNs = 0;
}
