// The world map's roaming monsters: between chapters groups of them are
// rolled from the world map's own random capture and appear at some of the
// nine story locations ("Gmap Time Mons"); when the lord walks into one the
// two units clash ("Gmap Tm Confront"); meeting one on a walk flashes the
// encounter mark ("Gmap Sogu"). The monsters stand in world-map unit slots
// 4, 5 and 6.
#pragma once

#include <cstdint>

#include "data/world_map_monster_tables.h"

struct Proc;
struct ProcCommand;
struct SpriteAnimHandle;

constexpr int kTimeMonsFirstSlot = 4;
constexpr int kTimeMonsPaletteType = 1;  // the enemy's colours
constexpr int kTimeMonsAppearSound = 786;
constexpr int kTimeMonsClashSound = 787;
constexpr int kTimeMonsResultSound = 788;
constexpr int kTimeMonsMarkSound = 119;

struct TimeMonsGroup {
  uint8_t node;
  uint8_t classId;
  uint8_t zero[2];
};

// User area of "Gmap Time Mons".
struct GmapTimeMons {
  uint8_t release;  // set: the rolled monsters appear
  TimeMonsGroup groups[kTimeMonsGroupMax];
  uint8_t count;
  Proc* puffs[kTimeMonsGroupMax];
  const ProcCommand* puffScript;  // what a live puff runs
};

// User area of "Gmap Tm Confront". Unit 0 is slot A (the monster), unit 1
// slot B (the army's).
struct GmapTmConfrontUnit {
  int16_t startX;
  int16_t startY;
  int16_t endX;
  int16_t endY;
  int16_t deltaX;
  int16_t deltaY;
};
struct GmapTmConfront {
  uint16_t step;
  uint16_t duration;
  uint8_t slotA;
  uint8_t slotB;
  uint8_t move;  // the next of the five moves
  GmapTmConfrontUnit units[2];
  Proc* result;
  const ProcCommand* resultScript;
};

// User area of "Gmap Sogu".
struct GmapSogu {
  int16_t x;
  int16_t y;
  SpriteAnimHandle* handle;
  uint16_t counter;
};
constexpr int kGmapSoguZoomFrames = 8;
constexpr int kGmapSoguFrames = 40;

extern const ProcCommand kGmapTimeMonsScript[];
extern const ProcCommand kGmapTmConfrontScript[];
extern const ProcCommand kGmapSoguScript[];

// The roll: up to three groups, each at a location with one of its chapter's
// three monster classes. The percentage draws move the game's generator;
// the locations and classes come from the world map's monster capture,
// which the roll advances, and the chosen class variants go to the world
// map's record. Returns the number of groups.
int RollTimeMonsters(TimeMonsGroup groups[kTimeMonsGroupMax]);
// The stage of a chapter on the play state's route; -1 when it has none.
int TimeMonsStageOfChapter(int chapter);

// Rolls and, with groups, starts "Gmap Time Mons" (a blocking child of the
// parent, or in tree 3); `groups` receives their number (0: nothing runs).
void StartGmapTimeMons(Proc* parent, int* groups);
void ReleaseGmapTimeMons();
bool IsGmapTimeMonsActive();
// Ends the process and takes the units of slots 4, 5 and 6 off the map.
void EndGmapTimeMons();
// The monsters recorded in slots 4, 5 and 6 shown at their nodes again.
void PlaceTimeMonsters();

// The clash of the army's unit in `armySlot` with the monster in
// `monsterSlot` (a blocking child of the parent, or in tree 3).
void StartGmapTmConfront(int armySlot, int monsterSlot, Proc* parent);
void EndGmapTmConfront();
bool IsGmapTmConfrontActive();

// The encounter mark at a world point, in tree 3.
void StartGmapSogu(int x, int y);
bool IsGmapSoguActive();
