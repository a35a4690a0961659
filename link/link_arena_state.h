// The link arena's screen record: the parts the packet reader writes.
#pragma once

#include <cstdint>

struct LinkArenaState {
  uint8_t cachedStatus[4];     // the link-wait screen's last drawn status per position
  char teamNames[4][16];       // per position, 15 name bytes and a terminator
  uint8_t practiceOpponents;   // 0..2: a practice battle has 2 + this many teams
  uint8_t fadeBusy;            // 1 while an arena screen fades: the widgets' colour cycles hold
  uint8_t mode;                // the lobby's mode: 0 team terminal .. 4 rules; 255 leave
  uint8_t chosenTeamSlot;      // the team slot the team list picked; 255 none
  uint8_t nameEntryCancelled;  // 1 when the player quit the team name entry
};

extern LinkArenaState gLinkArena;

// Clears the backgrounds the link arena screens drew.
void ClearLinkArenaBackgrounds();
