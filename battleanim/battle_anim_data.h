// Battle animation data: the catalogue of the units' battle animations and
// their palette sets (found in the user's ROM at start-up), the characters'
// own palettes by class, each side's buffers, the four battle instances,
// their places by distance mode, and the animation modes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/core/memory_map.h"

struct AnimInstance;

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
// Character 2's first class: every copy of the character palette table
// agrees on it, and the table's search starts with it.
constexpr uint8_t kCharacterTwoFirstClass = 7;
// The first animation's label: the animation table's search starts with it.
constexpr char kFirstAnimLabel[] = "lorm_sp1";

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

// --- Each side's buffers ----------------------------------------------------------

// In external work RAM: the instances name sprite lists by console address.
// The two sheet buffers lie side by side, as their sprite tiles do (the
// opening zoom queues both at once).
constexpr uint32_t kBattleScriptBufferBytes = 0x2A00;
constexpr uint32_t kBattleSpriteBufferBytes = 0x5800;
constexpr uint32_t kBattleSheetBufferBytes = 0x2000;
constexpr int kBattlePaletteBanks = 5;  // factions 0..3, then the alternate first bank
constexpr int kBattlePaletteColors = 16;
constexpr uint32_t kBattlePaletteBufferBytes = 2 * kBattlePaletteBanks * kBattlePaletteColors;
constexpr int kBattleAltPaletteBank = 4;

struct BattleAnimBuffers {
  uint8_t sheets[2][kBattleSheetBufferBytes];  // left, right
  uint8_t scripts[2][kBattleScriptBufferBytes];
  uint8_t sprites[2][kBattleSpriteBufferBytes];
  uint16_t palettes[2][kBattlePaletteBanks * kBattlePaletteColors];
};
static_assert(sizeof(BattleAnimBuffers) == 0x14540);

constexpr uint32_t kBattleAnimBuffersAddress = 0x02022200;
static_assert(kBattleAnimBuffersAddress + sizeof(BattleAnimBuffers) <= kEwramBase + kEwramSize);
inline BattleAnimBuffers& BattleAnimBufferArea() {
  return *ConsoleAddress<BattleAnimBuffers>(kBattleAnimBuffersAddress);
}
inline uint8_t* BattleScriptBuffer(int side) { return BattleAnimBufferArea().scripts[side]; }
inline uint8_t* BattleSpriteBuffer(int side) { return BattleAnimBufferArea().sprites[side]; }
inline uint8_t* BattleSheetBuffer(int side) { return BattleAnimBufferArea().sheets[side]; }
inline uint16_t* BattlePaletteBuffer(int side) { return BattleAnimBufferArea().palettes[side]; }
// Console address of a side's sprite buffer: the instances' spriteBase.
inline uint32_t BattleSpriteBufferAddress(int side) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleSpriteBuffer(side)));
}

// Beside the buffers: each side's section table (null until loaded), how
// many script bytes were unpacked, and its current palette (a bank of its
// palette buffer).
extern const uint32_t* gBattleAnimSectionTable[2];
extern uint32_t gBattleAnimScriptBytes[2];
extern const uint16_t* gBattleAnimCurrentPalette[2];

// Sprite palette banks: each side's faction palette and its second palette.
constexpr int kLeftAnimPaletteBank = 7;
constexpr int kRightAnimPaletteBank = 9;
constexpr int BattleAnimPaletteBank(int side) { return side ? kRightAnimPaletteBank : kLeftAnimPaletteBank; }

// The battle instances' attribute 2 bases: sprite tiles 0x200 (left) or
// 0x300 (right), priority 2 and the side's first palette bank.
constexpr uint16_t kLeftAnimOamBase = 0x7A00;
constexpr uint16_t kRightAnimOamBase = 0x9B00;
constexpr uint16_t kAnimOamPriorityMask = 0x0C00;
constexpr uint16_t kAnimOamPriorityBattle = 0x0800;

// --- Loading, the battle instances and their modes --------------------------------

void LoadBattleAnimData();  // both animated sides' scripts, palettes and sprites
void CreateBattleAnims(int leftMode, int rightMode);
void SetBattleAnimPositions();  // the battle instances for the distance mode
void SetAnimMode(AnimInstance* anim, int mode);
void ReloadAnimForWeapon(AnimInstance* anim, int animId);  // another animation for the side, standing by

bool IsAttackAnimMode(int mode);  // 0-3 and 9
bool IsCriticalAnimMode(const AnimInstance* anim);
