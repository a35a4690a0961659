#include "tests/harness/road_extras_rom.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/arena_effects_tables.h"
#include "data/team_name_entry_grid.h"
#include "events/event_triggers.h"
#include "link/arena_frame.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/team_name_entry.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/prep_header_rom.h"
#include "tests/harness/prep_item_screens_rom.h"

namespace road_extras_rom {
namespace {

using choice_screens_rom::TileSheet;

constexpr int kLanguages = 5;
constexpr int kArenaSwordName = 0xE01;
constexpr int kArenaSwordIcon = 1;
// The item icons' tiles (128 bytes an icon) and the icons' palette.
constexpr uint32_t kItemIconTiles = 0x087A39C0;
constexpr uint32_t kItemIconColours = 0x087AA9C0;

void PutColours(RomBuilder& rom, uint32_t palette, std::initializer_list<std::pair<int, uint16_t>> colours) {
  for (const auto& [index, colour] : colours) rom.Put16(palette + 2u * static_cast<uint32_t>(index), colour);
}

// One compressed sheet for every language's entry of a table.
void PutForEveryLanguage(RomBuilder& rom, uint32_t table, const std::vector<uint8_t>& bytes) {
  const uint32_t packed = rom.Add(EncodeLz77(bytes));
  for (uint32_t language = 0; language < kLanguages; ++language) rom.Put32(table + 4 * language, packed);
}

// Five equal sheet addresses read, to the program's start-up search, as a
// table of the walking units' pictures: a word that is no ROM address
// after a row of such tables (back to back) keeps the search from taking
// them.
void GuardLanguageTables(RomBuilder& rom, uint32_t firstTable, int tables = 1) {
  rom.Put32(firstTable + 4u * kLanguages * static_cast<uint32_t>(tables), 0xFFFFFFFF);
}

// ---- The link arena ----

constexpr uint32_t kLobbyButtonSheets = 0x087C0108;     // by language
constexpr uint32_t kArenaTitleStripTable = 0x087C0C78;  // by language
constexpr uint32_t kLobbyButtonColours = 0x087CE3C8;    // banks: chosen, offered, not offered
constexpr int kLobbyButtonWidth = 64;
constexpr int kLobbyButtonHeight = 32;
constexpr const char* kLobbyWords[] = {"Teams", "Practice", "Linked", "Results", "Rules"};
// The lobby's sheet: 32 tiles a row; a button is 8 x 4 tiles, four to a row.
constexpr int kSheetRowTiles = 32;

// The lobby's five buttons: a framed box with the mode's name. The chosen
// button's frame (colour 1) glows as the lobby pulses it; the words stay
// white on the dark body, grey on a mode not offered yet. The practice
// button's opponent counts (one to three foes) and its arrows beside them.
void PutLobbyButtons(RomBuilder& rom) {
  TileSheet sheet(kSheetRowTiles, 8);
  for (int entry = 0; entry < 5; ++entry) {
    const int x = kLobbyButtonWidth * (entry % 4);
    const int y = kLobbyButtonHeight * (entry / 4);
    sheet.Box(x, y, kLobbyButtonWidth, kLobbyButtonHeight, 1, 2, true);
    sheet.Word(x + 5, y + 12, kLobbyWords[entry], 3);
  }
  for (int count = 0; count < 3; ++count) {
    const int x = 8 * (8 + 2 * count);
    sheet.Box(x, 32, 16, 16, 1, 2, true);
    sheet.Word(x + 5, 36, std::string(1, static_cast<char>('1' + count)), 3);
  }
  for (int frame = 0; frame < 6; ++frame) {  // an arrow pointing left, flipped for the right one
    const int x = 8 * (16 + frame);
    for (int i = 0; i < 4; ++i) sheet.Box(x + 2 + i, 4 - i, 1, 1 + 2 * i, 0, 1);
  }
  PutForEveryLanguage(rom, kLobbyButtonSheets, sheet.Bytes());
  const uint16_t kWhite = Rgb(31, 31, 31);
  const uint16_t kGrey = Rgb(16, 16, 16);
  PutColours(rom, kLobbyButtonColours, {{1, Rgb(31, 31, 31)}, {2, Rgb(4, 6, 16)}, {3, kWhite}});
  PutColours(rom, kLobbyButtonColours + 32, {{1, Rgb(10, 12, 20)}, {2, Rgb(4, 6, 16)}, {3, kWhite}});
  PutColours(rom, kLobbyButtonColours + 64, {{1, Rgb(8, 8, 10)}, {2, Rgb(3, 3, 5)}, {3, kGrey}});
}

// The arena's map: a plain 15 x 10 field in a sand colour of its own, its
// assets from entry 64 of the asset table on (clear of the road's
// chapters'), with no events. The teams stand on its four sides.
constexpr int kArenaFirstAsset = 64;
constexpr int kArenaMapWidth = 15;
constexpr int kArenaMapHeight = 10;
constexpr int kArenaMetatiles = 64;
constexpr int kArenaPlainTerrain = 1;

void PutArenaChapter(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  int next = kArenaFirstAsset;
  auto asset = [&](uint32_t address) {
    rom.PutChapterAsset(next, address);
    return static_cast<uint8_t>(next++);
  };
  std::vector<uint16_t> entries;
  std::vector<uint8_t> terrains(kArenaMetatiles, kArenaPlainTerrain);
  for (int n = 0; n < kArenaMetatiles; ++n)
    for (int corner = 0; corner < 4; ++corner) entries.push_back(static_cast<uint16_t>(n * 4 + corner + 1));
  const std::vector<uint16_t> values(kArenaMapWidth * kArenaMapHeight, 4 * kArenaPlainTerrain);
  const uint32_t empty = builder.Add(std::vector<uint8_t>(16, 0));
  const uint32_t end = EventScript().End().Place(builder);
  std::vector<uint8_t> events(kChapterEventDataBytes, 0);
  for (int list = 0; list < 10; ++list) std::memcpy(&events[4 * list], &empty, 4);
  std::memcpy(&events[kChapterEventOpeningOffset], &end, 4);
  std::memcpy(&events[kChapterEventEndingOffset], &end, 4);
  ChapterInfo info{};
  constexpr size_t kTileBytes = 32;
  info.tilesetAsset =
      asset(rom.AddCompressed(std::vector<uint8_t>(kTileBytes * (4 * kArenaMetatiles + 1), 0x11)));
  info.paletteAsset = asset(rom.AddPalette(std::vector<uint16_t>(160, kArenaMapColour)));
  info.tileConfigAsset = asset(rom.AddTileConfig(entries, terrains));
  info.mapAsset = asset(rom.AddMap(kArenaMapWidth, kArenaMapHeight, values));
  info.mapChangesAsset = asset(rom.AddMapChanges({}));
  info.eventDataAsset = asset(builder.Add(events));
  info.introSong = 0xFFFF;
  info.goalBytes[1] = 255;
  rom.AddChapter(kLinkArenaChapter, info);
}

// The arena's basic sword (item 1): the weapon the arena hands a unit
// with a sword rank when its items rule is off, and what the road's
// fighters carry into it.
void PutArenaSword(RulesRom& rom) {
  ItemSheet sword{};
  sword.number = kArenaSword;
  sword.nameTextId = kArenaSwordName;
  sword.attributes = kItemWeapon;
  sword.weaponType = 0;
  sword.maxUses = 46;
  sword.might = 5;
  sword.hit = 90;
  sword.weight = 5;
  sword.range = 0x11;
  sword.costPerUse = 10;
  sword.requiredRank = 1;
  sword.iconId = kArenaSwordIcon;
  sword.weaponExpGain = 1;
  rom.PutItem(kArenaSword, sword);
  rom.SetText(kArenaSwordName, "Sword");
  // Its icon: a blade on a hilt, in the icon palette's colours 1-3.
  TileSheet icon(2, 2);
  icon.Box(7, 1, 2, 10, 0, 1);
  icon.Box(4, 11, 8, 1, 0, 2);
  icon.Box(7, 12, 2, 3, 0, 3);
  rom.Builder().PutBytes(kItemIconTiles + 128u * kArenaSwordIcon, icon.Bytes());
  PutColours(rom.Builder(), kItemIconColours,
             {{1, Rgb(26, 28, 31)}, {2, Rgb(24, 18, 4)}, {3, Rgb(14, 8, 4)}});
}

// The team name entry's keys: 81 records of 64 bytes, the first six the
// special keys, record 5 the end key.
constexpr uint32_t kNameKeys = 0x080D941C;
constexpr int kNameKeyBytes = 64;
constexpr int kNameKeyCount = 81;
constexpr int kNameKeyEnd = 5;
// A grid key stands 13 pixels right of the one before it in its row, the
// rows 16 pixels apart from the first label line (y 72).
constexpr int kNameKeyStep = 13;
constexpr int kNameKeyFirstY = 72;

struct NameKey {
  std::string labels[2][2];  // [page][variant]; "" none
  uint8_t type = kNameKeyCharacter;
  uint8_t size = 0;  // the cursor's highlight: 0 for a letter, 1 for a word
};

// Letters on the first page (their small forms as the second variant, R
// turns one), small letters on the second; digits and a few signs on both;
// on the last row the two page keys, delete and end as words.
NameKey GridKey(int row, int column) {
  NameKey key;
  const int at = row * kTeamNameGridColumns + column;
  const std::string signs = "456789-.'!?&+/";
  auto both = [&](const std::string& label) { key.labels[0][0] = key.labels[1][0] = label; };
  if (at < 26) {
    const std::string capital(1, static_cast<char>('A' + at));
    const std::string small(1, static_cast<char>('a' + at));
    key.labels[0][0] = key.labels[1][1] = capital;
    key.labels[0][1] = key.labels[1][0] = small;
  } else if (at < 30) {
    both(std::string(1, static_cast<char>('0' + at - 26)));
  } else if (at < 30 + static_cast<int>(signs.size())) {
    both(signs.substr(static_cast<size_t>(at - 30), 1));
  } else if (row == kTeamNameGridRows - 1 && column % 2 == 0 && column >= 8) {
    const struct {
      const char* label;
      uint8_t type;
    } specials[] = {
        {"ABC", kNameKeyPage0}, {"abc", kNameKeyPage1}, {"Del", kNameKeyDelete}, {"End", kNameKeyEnd}};
    const auto& special = specials[(column - 8) / 2];
    both(special.label);
    key.type = special.type;
    key.size = 1;
  }
  return key;
}

void PutNameKeyboard(RomBuilder& rom) {
  std::map<std::string, uint32_t> strings;
  auto text = [&](const std::string& label) -> uint32_t {
    if (label.empty()) return 0;
    auto [it, added] = strings.emplace(label, 0);
    if (added) {
      std::vector<uint8_t> bytes(label.begin(), label.end());
      bytes.push_back(0);
      it->second = rom.Add(bytes);
    }
    return it->second;
  };
  const uint32_t empty = rom.Add(std::vector<uint8_t>{0});
  auto put = [&](int record, const NameKey& key, int x, int y, const int neighbours[4]) {
    const uint32_t at = kNameKeys + static_cast<uint32_t>(kNameKeyBytes * record);
    for (int page = 0; page < 4; ++page) {
      for (int variant = 0; variant < 3; ++variant) {
        const std::string label = page < 2 && variant < 2 ? key.labels[page][variant] : "";
        rom.Put32(at + 4u * static_cast<uint32_t>(3 * page + variant), label.empty() ? empty : text(label));
      }
    }
    rom.Put16(at + 48, static_cast<uint16_t>(x));
    rom.Put16(at + 50, static_cast<uint16_t>(y));
    rom.Put8(at + 52, key.size);
    for (int d = 0; d < 4; ++d)
      rom.Put16(at + 54 + 2u * static_cast<uint32_t>(d), static_cast<uint16_t>(neighbours[d]));
    rom.Put8(at + 62, key.type);
  };
  auto grid = [](int row, int column) {
    const int r = row < 0 ? 0 : row >= kTeamNameGridRows ? kTeamNameGridRows - 1 : row;
    const int c = column < 0 ? 0 : column >= kTeamNameGridColumns ? kTeamNameGridColumns - 1 : column;
    return static_cast<int>(kTeamNameKeyGrid[r][c]);
  };
  for (int row = 0; row < kTeamNameGridRows; ++row) {
    for (int column = 0; column < kTeamNameGridColumns; ++column) {
      const int neighbours[4] = {grid(row - 1, column), grid(row + 1, column), grid(row, column - 1),
                                 grid(row, column + 1)};
      const int x = 4 + kNameKeyStep * column;
      const int y = kNameKeyFirstY + 16 * row;
      const NameKey key = GridKey(row, column);
      put(grid(row, column), key, x, y, neighbours);
      // The end key's own record stands where the grid's end key does.
      if (key.type == kNameKeyEnd) put(kNameKeyEnd, key, x, y, neighbours);
    }
  }
  const int toTheFirst[4] = {6, 6, 6, 6};
  for (int record = 0; record < kNameKeyEnd; ++record) {
    NameKey none;
    none.type = kNameKeyNothing;
    put(record, none, 0, 0, toTheFirst);
  }
  static_assert(kNameKeyCount == 6 + kTeamNameGridRows * kTeamNameGridColumns);
}

void PutLinkArena(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  PutLinkArenaTexts(rom);
  rom.SetText(242, "----");  // an empty team slot
  rom.SetText(1838, "Choose the save");
  rom.SetText(1839, "the team comes from");
  PutLinkArenaRankingGraphics(builder);
  PutLinkArenaWindowGraphics(builder);
  PutLinkArenaBlankSpriteSheets(builder);
  PutLinkArenaScorePanels(builder);
  PutLinkArenaStandingsBands(builder);
  PutLinkArenaTitleStrip(builder, {"Arena", "Teams", "Practice", "Name", "Linked", "Results", "Rules"});
  PutLobbyButtons(builder);
  PutArenaChapter(rom);
  PutArenaSword(rom);
  PutNameKeyboard(builder);
  GuardLanguageTables(builder, kArenaFrameGraphicsTable, 2);  // the list panels' table follows it
  GuardLanguageTables(builder, kArenaStandingsGraphicsTableA, 2);
  GuardLanguageTables(builder, kArenaRankingGraphicsTable);
  GuardLanguageTables(builder, kLobbyButtonSheets);
  GuardLanguageTables(builder, kArenaPanelGraphicsTable);
  GuardLanguageTables(builder, kArenaTitleStripTable);
  GuardLanguageTables(builder, kArenaWindowGraphicsTable);
  // The team is built in the preparations' main menu and Pick Units.
  prep_header_rom::PutPrepHeaderPictures(rom);
  prep_item_screens_rom::PutPrepItemScreenPictures(builder);
}

}  // namespace

void PutRoadExtras(RulesRom& rom) { PutLinkArena(rom); }

}  // namespace road_extras_rom
