// Battle animation data: the catalogue of the units' battle animations and
// their palette sets (found in the user's ROM at start-up), the characters'
// own palettes by class, each side's buffers, the four battle instances,
// their places by distance mode, and the animation modes.
#pragma once

#include <cstddef>
#include <cstdint>

// --- The catalogue ------------------------------------------------------------

constexpr int kBattleAnimEntryCount = 201;
constexpr int kBattleAnimSectionCount = 12;  // script sections 0..11
constexpr int kBattleAnimLabelBytes = 16;

// One battle animation: a compressed script cut into sections, compressed
// sprite lists for either side and compressed palettes (LZ77 each).
struct BattleAnimEntry {
  char label[kBattleAnimLabelBytes];  // e.g. "lorm_sp1"; only for people reading dumps
  const uint32_t* sectionOffsets;     // 12 offsets into the decompressed script, read in place
  const uint8_t* script;
  const uint8_t* rightSprites;
  const uint8_t* leftSprites;
  const uint8_t* palettes;  // five 16-colour banks: factions 0..3, then the alternate first bank
};
static_assert(sizeof(BattleAnimEntry) == 56);
static_assert(offsetof(BattleAnimEntry, sectionOffsets) == 16);
static_assert(offsetof(BattleAnimEntry, palettes) == 48);

extern BattleAnimEntry gBattleAnimEntries[kBattleAnimEntryCount];  // all zero when not found

// Animations whose palettes the system names.
constexpr int kClassPaletteAnimFirst = 37;   // classes 25..28 use rows 37, 39, 41, 43
constexpr int kClassPaletteClassFirst = 25;  // ...whatever weapon they hold
constexpr int kClassPaletteClassLast = 28;

// Palette sets of the characters who look their own: row k serves the
// 1-based palette number k + 1.
constexpr int kBattleAnimPaletteCount = 109;

struct BattleAnimPaletteEntry {
  char label[kBattleAnimLabelBytes];
  const uint8_t* palettes;  // the layout of BattleAnimEntry::palettes
};
static_assert(sizeof(BattleAnimPaletteEntry) == 24);

extern BattleAnimPaletteEntry gBattleAnimPaletteTable[kBattleAnimPaletteCount];  // all zero when not found

// Whether both ROM tables above were found: without them no battle scene can
// be shown and battles fall back to the map.
bool AreBattleAnimTablesFound();

// For each character number 1..256, seven classes and beside them the
// matching 1-based palette numbers (0: none).
constexpr int kCharacterPaletteRows = 256;
constexpr int kCharacterPaletteSlots = 7;

extern uint8_t gCharacterPaletteClasses[kCharacterPaletteRows][kCharacterPaletteSlots];
extern uint8_t gCharacterPaletteIndexes[kCharacterPaletteRows][kCharacterPaletteSlots];

// The gBattleAnimPaletteTable row of a character shown in a class: -1 for
// the class's own palettes (no such pair, or the table was not found).
int FindCharacterPaletteIndex(int characterNumber, int classNumber);

// --- ROM tables (data/rom_table_finder) -----------------------------------------

// The catalogue's label field is found from its first row (12 to 32 bytes);
// the row size from the second. The record size given the finder is the
// least a row can take; the fingerprint checks the table's real extent.
constexpr int kBattleAnimRomRowMinBytes = 12 + 5 * 4;
bool BattleAnimEntryFingerprint(const uint8_t* records, uint32_t address);
void BuildBattleAnimEntries(const uint8_t* records);  // null: no catalogue

constexpr int kBattleAnimPaletteRomRowMinBytes = 12 + 4;
bool BattleAnimPaletteTableFingerprint(const uint8_t* records, uint32_t address);
void BuildBattleAnimPaletteTable(const uint8_t* records);  // null: no palette sets

// The classes 256 x 7 bytes, the palette numbers 1,792 bytes further on.
constexpr int kCharacterPaletteIndexesOffset = kCharacterPaletteRows * kCharacterPaletteSlots;
constexpr int kCharacterPaletteRomBytes = 2 * kCharacterPaletteIndexesOffset;
bool CharacterPaletteTableFingerprint(const uint8_t* records, uint32_t address);
void BuildCharacterPaletteTable(const uint8_t* records);  // null: classes' own palettes
