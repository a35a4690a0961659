// The battle platforms: the ground pieces the two units of a battle stand
// on. Their tiles and palettes are in the user's ROM, listed by a table the
// start-up finder locates; the program knows the rows' names and order.
#pragma once

#include <cstdint>

constexpr int kBattlePlatformCount = 115;
constexpr int kBattlePlatformNameBytes = 16;

struct BattlePlatformEntry {
  char name[kBattlePlatformNameBytes];
  const uint8_t* tiles;    // LZ77, at most kBattlePlatformTileBytes unpacked
  const uint8_t* palette;  // 16 colours
  uint64_t unused;
};
static_assert(sizeof(BattlePlatformEntry) == 40);

constexpr uint32_t kBattlePlatformTileBytes = 0x1000;

// The rows' names in row order.
extern const char* const kBattlePlatformNames[kBattlePlatformCount];

// The row of a platform index; null for an index outside the table or when
// the table was not found (then no platform is drawn).
const BattlePlatformEntry* BattlePlatformRow(int index);

// --- ROM table (data/rom_table_finder) ----------------------------------------

// The name field and the row size are found from rows 0 and 1; the record
// size given the finder is the least a row can take.
constexpr int kBattlePlatformRomRowMinBytes = 8 + 2 * 4;
bool BattlePlatformTableFingerprint(const uint8_t* records, uint32_t address);
void BuildBattlePlatformTable(const uint8_t* records);  // null: no platforms

// Rows whose addresses the program knows, to recognise the table by.
struct BattlePlatformKnownRow {
  int row;
  uint32_t tiles;
  uint32_t palette;
};
constexpr int kBattlePlatformKnownRowCount = 3;
extern const BattlePlatformKnownRow kBattlePlatformKnownRows[kBattlePlatformKnownRowCount];

// --- The layouts (program data) -------------------------------------------------

// One row per layout (the battle's distance mode 0-4): the two 15 x 5 ROM
// tile maps, the sprite groups' places and frame lists (ROM), the battle
// background buffer's columns of the two maps with the window's shift when
// the camera starts on the left, and the column of a quake's redrawn piece.
struct BattlePlatformLayout {
  uint32_t leftMap;
  uint32_t rightMap;
  int16_t rightX;
  uint32_t rightFrames;
  int16_t leftX;
  uint32_t leftFrames;
  int8_t leftColumn;  // layout 3: see the columns below
  int8_t rightColumn;
  int8_t windowFromLeft;
  int8_t quakePieceColumn;
};

constexpr int kBattlePlatformLayoutCount = 5;
extern const BattlePlatformLayout kBattlePlatformLayouts[kBattlePlatformLayoutCount];

// Layout 3 places its maps by which platforms there are.
struct BattlePlatformColumns {
  int8_t left;
  int8_t right;
};
constexpr BattlePlatformColumns kLayout3BothColumns = {3, 42};
constexpr BattlePlatformColumns kLayout3LeftOnlyColumns = {39, 3};
constexpr BattlePlatformColumns kLayout3NoneColumns = {0, 0};

// A quake's redrawn piece: its ROM map, and its columns for a flagged call
// and for a layout outside 0-4.
constexpr uint32_t kBattlePlatformQuakePieceMap = 0x080DBCA8;
constexpr int kBattlePlatformQuakeFlaggedColumn = 48;
constexpr int kBattlePlatformQuakeOtherColumn = 3;
