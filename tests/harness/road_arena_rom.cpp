#include "tests/harness/road_arena_rom.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "battleanim/battle_anim_setup.h"
#include "port/core/memory_map.h"
#include "rules/arena.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "screens/arena.h"
#include "screens/shop_helpers.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/road_battle_map_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/rules_rom.h"

namespace road_arena {
namespace {

constexpr int kCombatantsLabel = 1225;
constexpr int kOpponentNameText = 0xB50;
constexpr int kOpponentClassNameText = 0xB51;
constexpr int kSwordNameTexts = 0xB52;  // + the upgrade's place: the arena's better swords
constexpr int kTerrainNameText = 0xB54;
constexpr int kLastText = kTerrainNameText;

// The keeper's backdrop: tiles, map and four palettes at the program's
// places; its tiles go to background 3's tile base, its map takes base
// 0xC000 (palette 12).
constexpr int kBackdropColumns = 30;
constexpr int kBackdropRows = 20;

// Record `index` (from 0) of the fixed table at `table`, as the ROM so far
// holds it.
template <typename Sheet>
Sheet ReadSheet(const std::vector<uint8_t>& image, uint32_t table, int index) {
  Sheet sheet;
  std::memcpy(&sheet, image.data() + (table - kRomBase) + sizeof(Sheet) * static_cast<size_t>(index),
              sizeof sheet);
  return sheet;
}

void PutWords(RulesRom& rom) {
  rom.SetText(kArenaLineGreeting, kGreeting);
  rom.SetText(kArenaLineGreetingRegular, kGreeting);
  // \x80\x05 is the dialogue's number (the bet), \x18 asks yes or no.
  rom.SetText(kArenaLineBetQuestion, std::string(kBetQuestion) + " \x80\x05 gold?\x18");
  rom.SetText(kArenaLineDuelStart, kDuelStart);
  rom.SetText(kArenaLineDeclined, kDeclined);
  rom.SetText(kArenaLineBetPaid, kBetPaid);
  rom.SetText(kArenaLineWon, std::string(kWon) + " \x80\x05 gold.");
  rom.SetText(kArenaLineLost, "Bad luck.");
  rom.SetText(kArenaLineYielded, "You yield.");
  rom.SetText(kArenaLineBetReturned, "Your bet back.");
  rom.SetText(kArenaLineShortOfGold, "Not enough gold.");
  rom.SetText(kCombatantsLabel, "Lv");
}

// Every class of the sword fighters' list the road leaves empty: the foot
// soldier under another name, with a rank in the three first kinds, with
// the foot soldier's battle pictures or none. The road's own classes among
// them keep their records.
void PutOpponentClasses(RulesRom& rom, const std::vector<uint8_t>& image, Duel duel) {
  const ClassSheet foot = ReadSheet<ClassSheet>(image, rules_rom::kClassSheets, main_road::kFootClass - 1);
  rom.SetText(kOpponentClassNameText, kOpponentClassName);
  for (const uint8_t* klass = kArenaClassLists[0]; *klass; ++klass) {
    if (ReadSheet<ClassSheet>(image, rules_rom::kClassSheets, *klass - 1).number != 0) continue;
    ClassSheet sheet = foot;
    sheet.number = *klass;
    sheet.nameTextId = kOpponentClassNameText;
    if (duel == Duel::kOnTheMap) sheet.battleAnims = 0;
    for (int kind = 0; kind < 3; ++kind) sheet.weaponExp[kind] = 1;
    rom.PutClass(*klass, sheet);
  }
  CharacterSheet opponent{};
  opponent.number = static_cast<uint8_t>(kArenaOpponentCharacter);
  opponent.defaultClass = kArenaClassLists[0][0];
  opponent.nameTextId = kOpponentNameText;
  rom.SetText(kOpponentNameText, kOpponentName);
  rom.PutCharacter(kArenaOpponentCharacter, opponent);
}

// The swords the arena hands a stronger opponent, after the road's own: the
// road's sword with more might.
void PutSwords(RulesRom& rom, const std::vector<uint8_t>& image) {
  const ItemSheet sword = ReadSheet<ItemSheet>(image, rules_rom::kItemSheets, road_battle::kSword);
  const char* const names[] = {"Sword+", "Sword++"};
  int n = 0;
  for (const uint8_t* kind = kArenaWeaponUpgrades + 1; *kind; ++kind, ++n) {
    ItemSheet sheet = sword;
    sheet.number = *kind;
    sheet.might = static_cast<uint8_t>(sword.might + 2 * (n + 1));
    sheet.nameTextId = static_cast<uint16_t>(kSwordNameTexts + n);
    rom.SetText(sheet.nameTextId, names[n]);
    rom.PutItem(*kind, sheet);
  }
}

// A tiled floor of two colours behind the keeper, the first of the four
// palettes holding them; a ROM that carries a backdrop already (the full
// road's, every tile inked) keeps it.
void PutBackdrop(RomBuilder& rom) {
  uint32_t header = 0;
  rom.Read(kArenaBackdropTiles, &header, sizeof header);
  if (header != 0) return;
  choice_screens_rom::TileSheet tiles(2, 1);
  tiles.Box(0, 0, 8, 8, 0, 1);
  tiles.Box(8, 0, 8, 8, 0, 2);
  tiles.Box(1, 1, 6, 6, 0, 2);
  rom.PutBytes(kArenaBackdropTiles, EncodeLz77(tiles.Bytes()));
  std::vector<uint16_t> entries;
  for (int row = 0; row < kBackdropRows; ++row)
    for (int column = 0; column < kBackdropColumns; ++column)
      entries.push_back(static_cast<uint16_t>((row + column) % 2));
  rom.PutBytes(kArenaBackdropMap,
               choice_screens_rom::CompressedTileBlock(kBackdropColumns, kBackdropRows, entries));
  std::vector<uint8_t> palettes(4 * 32, 0);
  const uint16_t colours[] = {0, Rgb(10, 6, 4), Rgb(16, 10, 6)};
  for (int c = 0; c < 3; ++c) {
    palettes[static_cast<size_t>(2 * c)] = static_cast<uint8_t>(colours[c]);
    palettes[static_cast<size_t>(2 * c + 1)] = static_cast<uint8_t>(colours[c] >> 8);
  }
  rom.PutBytes(kArenaBackdropPalettes, palettes);
}

// In the battle scene both fighters stand on the arena cell's platform:
// the road's plain ground.
void PutArenaPlatform(RomBuilder& rom, const std::vector<uint8_t>& image) {
  rom.Put8(kDefaultTerrainPlatforms + kArenaTerrain,
           image[kDefaultTerrainPlatforms + road_battle_map::kPlainTerrain - kRomBase]);
}

}  // namespace

void PutArena(RulesRom& rom, Duel duel) {
  for (int id = kOpponentNameText; id <= kLastText; ++id)
    ASSERT_FALSE(rom.HasText(id)) << "text " << id << " is the road's already";
  const std::vector<uint8_t> image = rom.Builder().Bytes();
  road_battle_map::PutTerrainName(rom, kArenaTerrain, "Arena", kTerrainNameText);
  PutArenaPlatform(rom.Builder(), image);
  PutWords(rom);
  PutOpponentClasses(rom, image, duel);
  PutSwords(rom, image);
  PutBackdrop(rom.Builder());
}

}  // namespace road_arena
