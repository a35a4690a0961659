// The class reel of the attract loop: classes shown one after another, the
// list chosen by how far the saved games have come. Each class first enters
// with its name in large zooming letters over the turning crest, then shows
// its stats with its battle animation performing a short demo.
#pragma once

#include <cstdint>

#include "battleanim/battle_platforms.h"
#include "battleanim/mini_unit_anim.h"
#include "engine/core/proc.h"

struct ClassReelEntry;

void StartClassReel(int tier, Proc* controller);  // blocking child; tier 0..9

extern const ProcCommand kClassReelScript[];       // "opinfo"
extern const ProcCommand kClassReelEnterScript[];  // "opinfoenter", one class's entrance
extern const ProcCommand kClassStatsViewScript[];  // one class's stats view

// The reel's states.
constexpr uint8_t kClassReelWaiting = 1;
constexpr uint8_t kClassReelPickNext = 2;
constexpr uint8_t kClassReelShowStats = 3;

struct ClassReelState {
  uint8_t state;
  uint8_t tier;
  uint8_t next;  // index into the tier's part of the list
  const ClassReelEntry* entry;
};

Proc* FindClassReel();                                // null when none runs
void SetClassReelStateOf(Proc* reel, uint8_t state);  // the entrance and the stats view tell their reel

// Class names: the name message with "Kn." written out as "Knight" (the
// rest of the name after it is dropped), cut to the buffer.
constexpr int kClassNameBufferSize = 32;
void ExpandClassNameAbbreviation(const char* text, char* name, int size);
void GetClassReelName(const ClassReelEntry* entry, char name[kClassNameBufferSize]);

// The large letters: room for the longest name the stats view shows.
constexpr int kClassReelLetterSlots = 14;

// The ROM's table of large letters by character code, found at start-up.
constexpr int kClassNameLetterGlyphCount = 128;
constexpr int kClassNameLetterRecordSize = 4;
extern uint32_t gClassNameLetterGlyphs[kClassNameLetterGlyphCount];  // ROM addresses; 0 when not found
bool ClassNameLetterGlyphsFingerprint(const uint8_t* records, uint32_t address);
void BuildClassNameLetterGlyphs(const uint8_t* records);  // null: no table, no letters
uint32_t ClassNameLetterGlyph(int character);             // 'X' for a character without its own; 0: none

// The stats view's record.
constexpr int kClassStatCount = 6;
constexpr int kClassStatsGaugeCap = 30;  // the first two gauges stop there
struct ClassStatsViewState {
  const ClassReelEntry* entry;
  uint8_t demoPosition;
  int16_t demoWait;
  int16_t window;  // the opening window's half height, 0..80
  int16_t animX;
  int8_t stats[kClassStatCount];
  uint8_t gauges[kClassStatCount];  // the gauges' lengths as last drawn
  int16_t nameWidth;                // of the name in small letters, as last drawn
  bool nameFont;                    // the ROM held the small letters' font: the name is drawn
  Proc* timer;
  char name[kClassNameBufferSize];
};

// The animation and platforms the stats view shows.
extern MiniUnitAnim gClassStatsMiniAnim;
extern BattlePlatformDescriptor gClassStatsPlatforms;

void ClassStatsLineHook();  // horizontal blank: BG0 and BG2 priorities above and below line 110
