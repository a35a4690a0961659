// The link arena's screen record: the parts the packet reader writes.
#pragma once

#include <cstdint>

struct LinkArenaState {
  uint8_t cachedStatus[4];  // the link-wait screen's last drawn status per position
  char teamNames[4][16];    // per position, 15 name bytes and a terminator
};

extern LinkArenaState gLinkArena;

// Clears the backgrounds the link arena screens drew.
void ClearLinkArenaBackgrounds();
