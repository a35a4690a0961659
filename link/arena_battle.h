// The arena battle "SIOMAIN": two to four teams of five units on the four
// sides of the arena map take turns until one team is left. Not the link
// driver's packet proc of the same name: this one is found by its script.
// The practice and linked modes start it in tree 2 and read
// gLinkArena.battleEnd when it has ended.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

constexpr int kArenaTeams = 4;
constexpr int kArenaUnitsPerTeam = 5;
constexpr int kArenaRosterSize = kArenaTeams * kArenaUnitsPerTeam;  // entry = slot * 5 + k
constexpr uint8_t kArenaRosterEmpty = 0;
// A covered unit is drawn as a marker and placed, not walked, until it fights.
constexpr uint32_t kArenaUnitCovered = 0x200;

// LinkArenaState::battleEnd
constexpr uint8_t kArenaBattleRunning = 0;
constexpr uint8_t kArenaBattleStopped = 1;  // practice given up
constexpr uint8_t kArenaBattleDrawn = 2;    // linked draw

// The 4-byte record every arena command carries.
enum ArenaActionKind : uint8_t {
  kArenaActionNone = 0,
  kArenaActionPickUnit = 1,      // a: unit
  kArenaActionUnpickUnit = 2,    // a, b: unit
  kArenaActionPickTarget = 3,    // a: target, b: acting unit
  kArenaActionUnpickTarget = 4,  // b: target
  kArenaActionAttack = 5,        // b: distance 1 or 2, c: weapon slot
  kArenaActionGiveUp = 6,        // a: team
  kArenaActionDraw = 7,          // a: team
};
struct ArenaAction {
  uint8_t kind;
  uint8_t a;
  uint8_t b;
  uint8_t c;
};
static_assert(sizeof(ArenaAction) == 4);

extern ArenaAction gArenaAction;
extern uint8_t gArenaRoster[kArenaRosterSize];  // unit ids; kArenaRosterEmpty

// "SIOMAIN": the battle, from placing the teams to the wrap-up.
extern const ProcCommand kArenaBattleScript[];
// The markers of the covered units, drawn every frame while the battle runs
// (the set-up starts them in tree 4).
constexpr int kArenaCoveredMarkerLayer = 4;
extern const ProcCommand kArenaCoveredMarkersScript[];
// Starts "SIOMAIN" in tree 2; the caller waits until it has ended.
Proc* StartArenaBattle();
bool IsArenaBattleRunning();

// The next team in turn order (bottom, right, top, left as every console
// sees it) that still has units; kArenaNoTeam stays kArenaNoTeam.
uint8_t GetNextArenaTeam(uint8_t team);
// The team standing on screen slot 0..3 for an own position 0..3.
uint8_t ArenaSlotTeam(int ownPosition, int slot);
int ArenaTeamSlot(int ownPosition, uint8_t team);

// The own team's placing for the linked mode's result row: 0 best .. 3.
int ComputeOwnArenaPlacing();

// Fills gArenaAction and, in linked mode, sends it as a command.
void SendArenaAction(uint8_t kind, uint8_t a, uint8_t b, uint8_t c);
