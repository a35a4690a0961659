// The chapter status screen: the chapter's title card and goal, turn, gold
// and play time, the counts of the player's and the enemy's units and a
// panel for the party leader or the enemy boss. Opened from the map menu and
// from the preparations; A on a unit turns the camera to it afterwards.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

// The status labels' sheet (a compressed sheet a language) and the colours
// of the marker and the labels (two palettes), which the sound room loads
// too.
constexpr uint32_t kChapterStatusLabelGraphicsTable = 0x08A910A0;
constexpr uint32_t kChapterStatusMarkerPalettes = 0x08B0A618;

// The user area of the screen process.
struct ChapterStatusState {
  MapUnit* leader;  // null when the leader's character has no unit
  MapUnit* boss;    // null when the enemy has no boss
  uint32_t pulse;   // frames since the selection last changed
  uint8_t unitChosen;
  uint8_t leaderGreyed;  // the leader's acted bit was cleared for the display
  uint8_t clearCount;
  uint8_t goalLines;  // 1 or 2
  uint8_t selection;  // 0 leader, 1 boss
  uint8_t pulseSelection;
  uint8_t playerCount;
  uint8_t enemyCount;
  uint8_t helpOpen;
  uint8_t fromPrep;
  uint8_t portraitShown;  // the shown unit's small portrait is loaded
};
static_assert(sizeof(ChapterStatusState) <= kProcUserAreaSize);

constexpr int kChapterStatusLeader = 0;
constexpr int kChapterStatusBoss = 1;
constexpr int kChapterStatusInputLabel = 0;
constexpr int kChapterStatusCloseLabel = 1;

extern const ProcCommand kChapterStatusScript[];      // from the map menu
extern const ProcCommand kChapterStatusPrepScript[];  // from the preparations
extern const ProcCommand kChapterStatusCardScript[];  // the title card and sprites, a child

// With a parent a blocking child of it; without, at the top of tree 3.
void StartChapterStatus(Proc* parent = nullptr);
void StartChapterStatusFromPrep(Proc* parent);  // a blocking child

// The boss the screen shows: a chapter's named boss character, else the
// first enemy whose character or class carries the boss ability.
MapUnit* FindBossUnit();
// Units in slots base + 1 .. base + 63 (base 0 player, 128 enemy) that hold
// a character and are neither dead, undeployed nor gone.
int CountUnitsOfGroup(int base);

// What the panel and the counters show, apart from the drawing.
struct ChapterStatusView {
  int enemyCount;   // -1: hidden by fog, two question marks
  bool unitDashes;  // no unit, or one the screen may not show
  int level;        // -1: dashes (100 and more)
  int hp;
  int maxHp;
};
ChapterStatusView DescribeChapterStatus(const ChapterStatusState* status);

// The goal text after its first line break (code 1); null for one line.
const char* ChapterGoalSecondLine(const char* text);

// The pulse of the selection marker: 16 down to 0 and back over 64 frames.
int ChapterStatusPulseFactor(uint32_t counter);
uint16_t ChapterStatusPulseColor(uint16_t color, uint32_t counter);
