#include "tests/harness/road_map_lists.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/encoders.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/rules_rom.h"

namespace road_map_lists {
namespace {

constexpr int kRingType = kWeaponTypeRing;
constexpr int kRingUses = 3;
// The action menu's abilities: steal and dance.
constexpr uint32_t kStealAbility = 0x4;
constexpr uint32_t kDanceAbility = 0x10;

uint32_t AbilitiesOf(int character) {
  return rules_rom::kCharacterSheets + static_cast<uint32_t>(sizeof(CharacterSheet) * (character - 1) +
                                                             offsetof(CharacterSheet, abilities));
}

void AddAbility(RulesRom& rom, int character, uint32_t ability) {
  RomBuilder& builder = rom.Builder();
  const std::vector<uint8_t> image = builder.Bytes();
  const size_t at = AbilitiesOf(character) - kRomBase;
  uint32_t abilities = 0;
  for (int byte = 0; byte < 4; ++byte) abilities |= static_cast<uint32_t>(image[at + byte]) << 8 * byte;
  builder.Put32(AbilitiesOf(character), abilities | ability);
}

// The pictures the program reads at fixed places for what these commands
// show and the road leaves out: the flash over the tile of a ring's or a
// dance's target, and the forecast's mark of a unit that strikes twice.
constexpr uint32_t kFlashTiles = 0x087BCE74;    // compressed, from tile 0x100 of background 0
constexpr uint32_t kFlashSheet = 0x087BDC58;    // compressed: 18 rows of 32 entries, 13 blocks of 6 x 6
constexpr uint32_t kFlashPalette = 0x087BDE94;  // 16 colours
constexpr uint32_t kMarkTiles = 0x087B6E74;     // compressed: the marks x2 and x4, 2 x 2 tiles each
constexpr uint32_t kMarkPalette = 0x087B6F20;   // 16 colours
constexpr int kTileBytes = 32;
constexpr int kFlashSheetColumns = 32;
constexpr int kFlashSheetRows = 18;
constexpr int kFlashBlock = 6;
constexpr int kFlashFrames = 13;
constexpr int kFlashFramesPerRow = 5;

// A 4-bit tile all of colour `colour`, or framed in `frame`.
std::vector<uint8_t> Tile(int colour, int frame) {
  std::vector<uint8_t> tile(kTileBytes);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int c = (x == 0 || y == 0 || x == 7 || y == 7) ? frame : colour;
      tile[static_cast<size_t>(y * 4 + x / 2)] |= static_cast<uint8_t>(c << (x % 2 * 4));
    }
  return tile;
}

std::vector<uint8_t> Palette(std::initializer_list<uint16_t> colours) {
  std::vector<uint8_t> bytes(32);
  size_t n = 0;
  for (uint16_t colour : colours) {
    bytes[2 * n] = static_cast<uint8_t>(colour);
    bytes[2 * n + 1] = static_cast<uint8_t>(colour >> 8);
    ++n;
  }
  return bytes;
}

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

// The flash: a blank tile and a light one; each of the 13 blocks lights
// the target's 2 x 2 cells in its middle, the middle ones more of the
// block than the first and last.
void PutFlash(RulesRom& rom) {
  std::vector<uint8_t> tiles = Tile(0, 0);
  Append(tiles, Tile(1, 2));
  rom.PutBytes(kFlashTiles, EncodeLz77(tiles));
  std::vector<uint16_t> sheet(kFlashSheetColumns * kFlashSheetRows, 0);
  for (int frame = 0; frame < kFlashFrames; ++frame) {
    const int column = kFlashBlock * (frame % kFlashFramesPerRow);
    const int row = kFlashBlock * (frame / kFlashFramesPerRow);
    const int reach = frame < 3 || frame >= kFlashFrames - 3 ? 1 : 2;
    for (int y = 3 - reach; y < 3 + reach; ++y)
      for (int x = 3 - reach; x < 3 + reach; ++x)
        sheet[static_cast<size_t>((row + y) * kFlashSheetColumns + column + x)] = 1;
  }
  std::vector<uint8_t> bytes;
  for (uint16_t entry : sheet) {
    bytes.push_back(static_cast<uint8_t>(entry));
    bytes.push_back(static_cast<uint8_t>(entry >> 8));
  }
  rom.PutBytes(kFlashSheet, EncodeLz77(bytes));
  rom.PutBytes(kFlashPalette, Palette({0, 0x7FFF, 0x6318}));
}

// The marks: two framed 2 x 2 blocks, the x4's with its frame doubled.
void PutStrikeMarks(RulesRom& rom) {
  std::vector<uint8_t> tiles;
  for (int row = 0; row < 2; ++row)
    for (int mark = 0; mark < 2; ++mark)
      for (int column = 0; column < 2; ++column) Append(tiles, Tile(1, mark == 0 ? 2 : 3));
  rom.PutBytes(kMarkTiles, EncodeLz77(tiles));
  rom.PutBytes(kMarkPalette, Palette({0, 0x03FF, 0x001F, 0x7C00}));
}

uint16_t Full(int kind) { return static_cast<uint16_t>(kind | (ItemMaxUses(kind) & 0xFF) << 8); }

}  // namespace

void PutMapLists(RulesRom& rom) {
  // The ring's name and description take the first two texts past the
  // arena's that the road leaves free.
  int nameText = 0xB55;
  while (rom.HasText(nameText)) ++nameText;
  int descriptionText = nameText + 1;
  while (rom.HasText(descriptionText)) ++descriptionText;
  rom.SetText(nameText, kRingName);
  rom.SetText(descriptionText, "Guards the unit next to you.");
  ItemSheet ring{};
  ring.nameTextId = static_cast<uint16_t>(nameText);
  ring.descriptionTextId = static_cast<uint16_t>(descriptionText);
  ring.number = kRing;
  ring.weaponType = kRingType;
  ring.maxUses = kRingUses;
  ring.range = 0x11;
  rom.PutItem(kRing, ring);
  PutFlash(rom);
  PutStrikeMarks(rom);
  AddAbility(rom, kDancer, kDanceAbility);
  AddAbility(rom, kThief, kStealAbility);
}

void FillMapLists() {
  MapUnit* dancer = FindUnitByCharacter(kDancer);
  MapUnit* thief = FindUnitByCharacter(kThief);
  MapUnit* mark = FindUnitByCharacter(kMark);
  ASSERT_TRUE(dancer && thief && mark) << "the chapter's units";
  int slot = 0;
  while (slot < kUnitItemSlots && dancer->items[slot]) ++slot;
  ASSERT_LT(slot, kUnitItemSlots) << "a free slot for the ring";
  dancer->items[slot] = Full(kRing);
  thief->hp = static_cast<int8_t>(thief->maxHp - 5);
  thief->speed = static_cast<int8_t>(mark->speed + 5);
  slot = 0;
  while (slot < kUnitItemSlots && mark->items[slot]) ++slot;
  ASSERT_LT(slot, kUnitItemSlots) << "a free slot for the vulnerary";
  mark->items[slot] = Full(road_battle::kVulnerary);
}

}  // namespace road_map_lists
