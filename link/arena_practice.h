// Practice battles: this console's player leads team 0 against one to three
// computer teams, all built from the saved arena teams. Also the steps the
// linked battle shares: the rules taken from the saved settings, a unit made
// ready for the arena, and the arena battle started and waited on.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

// Rule bits of LinkArenaState::rulesByte (and of the saved settings word).
constexpr uint8_t kArenaRuleShowUnits = 0x01;   // set: other teams' units are not covered
constexpr uint8_t kArenaRuleBySurvival = 0x02;  // set: placings by survival, else by points
constexpr uint8_t kArenaRuleOwnItems = 0x04;    // set: units keep their items, else basic weapons
constexpr uint8_t kArenaRuleBits = 0x07;

// Teams taking part for 0, 1 or 2 practice opponents: 3, 7, 15.
uint8_t PracticeActiveMask(int opponents);

// Experience 0, status and rescue link cleared; with the own-items rule the
// items keep their kinds at 255 uses, else basic weapons.
void PrepareArenaUnit(MapUnit* unit, uint8_t rules);

// Clears every unit record and reads the practice teams: team i from
// practiceTeamSlots[i] into ids i x 64 + 1..5, with its name and leader
// portrait; teams 1..3 covered unless the show-units rule is set. Then the
// first team, own position, active mask and team counts.
void SetupPracticeTeams();

// "SIOMAIN" in proc tree 2, and the per-frame routine that waits until it ends.
void StartArenaBattleMap(Proc* proc);
void WaitArenaBattleMap(Proc* proc);

// "SIOPRA" (declared with the other modes in link/arena_modes.h).
enum PracticeModeLabel : uint16_t {
  kPracticeAtEnd = 4,
};
