// The short message shown over the picture for two seconds (quick saves and
// the like); the platform shell draws it.
#pragma once

#include <cstdint>

constexpr int kOsdMessageLength = 95;
constexpr uint64_t kOsdMessageDurationNs = 2000000000;

void ShowOsdMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The message while it is shown at `nowNs` (the media library's clock);
// null when there is none or it expired.
const char* CurrentOsdMessage(uint64_t nowNs);
// No message until the next one. The clock restarts with every start of the
// media library, so a message kept across a restart could come back.
void ClearOsdMessage();
