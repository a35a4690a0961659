// Chapter records: the program's table of chapters 0..78, filled at start-up
// from the records the user's ROM carries, a cache of copies with eight text
// fields refreshed from the ROM, the extra map's record (chapter 127) and
// the chapter assets the records index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/core/memory_map.h"  // IsRomRange

constexpr int kChapterCount = 79;      // chapters 0..78
constexpr int kExtraMapChapter = 127;  // the extra map, described by save memory
constexpr int kChapterCacheSize = 128;

// The ROM's records: 148 bytes each, a 32-bit name address and then the
// native record's bytes from offset 8 at ROM offset 4.
constexpr uint32_t kRomChapterTable = 0x08FACB2C;
constexpr int kRomChapterRecordSize = 148;
// The eight 16-bit text fields refreshed on a cache fill (the table's bytes
// 116.. sit at 0x08FACB9C + 148 * chapter).
constexpr uint32_t kRomChapterTextFields = 0x08FACB9C;
// 32-bit ROM addresses of the chapter assets, indexed by the records' bytes.
constexpr uint32_t kChapterAssetTable = 0x08FAF8D8;
constexpr int kChapterAssetCount = 256;

// A chapter's record (152 bytes).
// Chapter goal kinds.
constexpr int kGoalDefeatAll = 1;
constexpr int kGoalHoldOut = 2;
constexpr int kGoalDefeatAllAlt = 3;

struct ChapterInfo {
  const char* name;            // 0: internal chapter name, 2 to 7 printable characters
  uint8_t tilesetAsset;        // 8: first tile-graphics set
  uint8_t tileset2Asset;       // 9: second tile-graphics set (asset entry 0: none)
  uint8_t paletteAsset;        // 10: map palette
  uint8_t tileConfigAsset;     // 11: tile configuration
  uint8_t mapAsset;            // 12: compressed map
  uint8_t tileAnimAsset;       // 13: tile-animation data
  uint8_t paletteAnimAsset;    // 14: palette-animation data
  uint8_t mapChangesAsset;     // 15: map-change list
  uint8_t fogVision;           // 16: default fog vision range, 0 = no fog
  uint8_t unknown17;           // 17
  uint8_t titleId;             // 18: title shown for save slots
  uint8_t unknown19;           // 19
  uint8_t introCameraX;        // 20: starting camera tile of the intro
  uint8_t introCameraY;        // 21
  uint8_t weather;             // 22
  uint8_t battleBackground;    // 23
  uint8_t unitLoadBytes[2];    // 24, 25: read by the unit-loading event command
  uint16_t playerSong;         // 26
  uint16_t enemySong;          // 28
  uint16_t otherSong;          // 30
  uint8_t unknown32[6];        // 32..37
  uint16_t playerSongFlag4;    // 38: player and other-army phases while event flag 4 is set
  uint16_t enemySongFlag4;     // 40
  uint8_t unknown42[2];        // 42, 43
  uint16_t introSong;          // 44: 0xFFFF none
  uint8_t unknown46[2];        // 46, 47
  uint8_t wallHp;              // 48: hit points of breakable walls
  uint8_t turnLimits[16];      // 49..64
  uint8_t unknown65;           // 65
  uint16_t expGoals[16];       // 66..97
  uint8_t unknown98[2];        // 98, 99
  uint8_t fundsGoals[16];      // 100..115
  uint16_t titleTextId;        // 116: chapter title MessageId (from the ROM)
  uint16_t textField118;       // 118 (from the ROM)
  uint8_t eventDataAsset;      // 120: chapter event data
  uint8_t worldMapEvent;       // 121
  uint16_t textField122;       // 122 (from the ROM)
  uint16_t textField124;       // 124 (from the ROM)
  uint16_t textField126;       // 126 (from the ROM)
  uint16_t textField128;       // 128 (from the ROM)
  uint8_t prepBytes130[2];     // 130, 131: preparations and chapter status
  uint8_t chapterNumber;       // 132: twice the shown number, plus 1 for a half chapter
  uint8_t unknown133;          // 133
  uint8_t startX;              // 134: first starting position
  uint8_t unknown135;          // 135
  uint8_t startY;              // 136
  uint8_t unknown137;          // 137
  uint8_t enemySongThreshold;  // 138: phase song 16 at most this many enemies left
  uint8_t skipIntroFade;       // 139
  uint16_t textField140;       // 140 (from the ROM)
  uint16_t textField142;       // 142 (from the ROM)
  uint8_t goalKind;            // 144: kGoal...
  uint8_t goalCount;           // 145
  uint8_t goalBytes[3];        // 146..148: a character, the goal message, the turn-limit byte
  uint8_t unknown149[3];       // 149..151
};
static_assert(sizeof(ChapterInfo) == 152);
static_assert(offsetof(ChapterInfo, tilesetAsset) == 8);
static_assert(offsetof(ChapterInfo, fogVision) == 16);
static_assert(offsetof(ChapterInfo, weather) == 22);
static_assert(offsetof(ChapterInfo, playerSong) == 26);
static_assert(offsetof(ChapterInfo, otherSong) == 30);
static_assert(offsetof(ChapterInfo, playerSongFlag4) == 38);
static_assert(offsetof(ChapterInfo, introSong) == 44);
static_assert(offsetof(ChapterInfo, wallHp) == 48);
static_assert(offsetof(ChapterInfo, expGoals) == 66);
static_assert(offsetof(ChapterInfo, fundsGoals) == 100);
static_assert(offsetof(ChapterInfo, titleTextId) == 116);
static_assert(offsetof(ChapterInfo, eventDataAsset) == 120);
static_assert(offsetof(ChapterInfo, textField128) == 128);
static_assert(offsetof(ChapterInfo, startX) == 134);
static_assert(offsetof(ChapterInfo, startY) == 136);
static_assert(offsetof(ChapterInfo, enemySongThreshold) == 138);
static_assert(offsetof(ChapterInfo, textField140) == 140);
static_assert(offsetof(ChapterInfo, goalKind) == 144);
static_assert(offsetof(ChapterInfo, goalBytes) == 146);

// The program's own records, filled by LoadChapterTable; a chapter whose ROM
// record failed the checks is unavailable.
extern ChapterInfo gChapterTable[kChapterCount];
extern uint8_t gChapterAvailable[kChapterCount];

// Start-up: fills the records from the ROM's table and checks each one;
// returns how many are available. A synthetic ROM without chapters leaves
// them all unavailable, which only matters once one is asked for.
int LoadChapterTable();
bool IsChapterAvailable(int chapter);

const ChapterInfo* GetChapterInfo(int chapter);  // 127: the extra map's record
const void* GetChapterMapData(int chapter);      // compressed, or the extra map's copy
const void* GetChapterMapChanges(int chapter);   // the map-change records
const void* GetChapterEventData(int chapter);
const void* GetChapterAsset(int index);  // the ROM data of asset entry `index`; null for 0
uint32_t GetChapterAssetAddress(int index);
// Whether the tile sets, palette, tile configuration and animations a
// record names are entries the ROM holds; the extra map's record, which
// comes from save memory, is held to the same test as the ROM's own.
bool ChapterGraphicsAssetsArePlausible(const ChapterInfo& info);
