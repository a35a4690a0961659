// The full road's pictures: every sheet it reworks carries ink in every
// tile, no placeholder tile twice; and the class names' small font it
// carries reaches the class reel's statistics, where the name is drawn in
// it.
#include "tests/harness/full_road_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battleanim/battle_anim_data.h"
#include "data/class_change_tables.h"
#include "data/rom_table_finder.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "events/text/face_portraits.h"
#include "flow/class_reel.h"
#include "flow/opening.h"
#include "flow/title_screen.h"
#include "mapplay/anims/map_battle.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "screens/class_change.h"
#include "screens/language_select.h"
#include "tests/harness/boot_prompt_wait.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/game_loop.h"
#include "tests/harness/main_road_rom.h"

namespace {

bool Blank(const full_road::Tile& tile) {
  return std::all_of(tile.begin(), tile.end(), [](uint8_t b) { return b == 0; });
}
bool OneColour(const full_road::Tile& tile) {
  return (tile[0] >> 4) == (tile[0] & 0xF) &&
         std::all_of(tile.begin(), tile.end(), [&](uint8_t b) { return b == tile[0]; });
}
std::vector<full_road::Tile> TilesOf(const std::vector<uint8_t>& bytes) {
  std::vector<full_road::Tile> tiles(bytes.size() / full_road::kTileBytes);
  for (size_t i = 0; i < tiles.size(); ++i)
    std::memcpy(tiles[i].data(), bytes.data() + i * full_road::kTileBytes, full_road::kTileBytes);
  return tiles;
}

class FullRoadPicturesTest : public ConsoleTest {};

// Each sheet the full road reworks, unpacked from where the program reads
// it: no blank tile but a blank first tile (maps' empty cells name it) and
// the see-through tiles of the road's own pictures, and no tile that was blank or a
// one-colour placeholder on the main road alike another such tile of any sheet.
TEST_F(FullRoadPicturesTest, EverySheetHasInkInEveryTileAndNoPlaceholderTwice) {
  RulesRom main;
  main_road::PutMainRoadContent(main);
  RulesRom full;
  main_road::PutMainRoadContent(full);
  const std::vector<full_road::PictureInked> sheets = full_road::InkFullRoadSheets(full.Builder());
  ASSERT_GT(sheets.size(), 60u);
  std::map<full_road::Tile, uint32_t> marked;
  int inked = 0;
  for (const full_road::PictureInked& sheet : sheets) {
    SCOPED_TRACE(testing::Message() << std::hex << "sheet from " << sheet.from << " at " << sheet.address);
    EXPECT_GT(sheet.tiles, 0u) << "a sheet the main road leaves out is given one";
    EXPECT_EQ(sheet.marked, sheet.tiles) << "every tile within the sheet's room";
    inked += sheet.marked == sheet.tiles;
    const std::vector<full_road::Tile> tiles =
        TilesOf(full_road::UnpackRomPicture(full.Builder(), sheet.address));
    ASSERT_EQ(tiles.size(), sheet.tiles);
    // The main road's sheet, as it stood where the program read it.
    std::vector<full_road::Tile> old = TilesOf(full_road::UnpackRomPicture(main.Builder(), sheet.before));
    if (sheet.added) old.assign(tiles.size(), full_road::Tile{});
    // Some loads read with the LZ77 routine alone: a sheet packed so stays so.
    uint32_t was = 0, is = 0;
    if (!sheet.added) main.Builder().Read(sheet.before, &was, 1);
    full.Builder().Read(sheet.address, &is, 1);
    if (was == 0x10) {
      EXPECT_EQ(is, 0x10u) << "packed as LZ77 on the main road";
    }
    ASSERT_EQ(old.size(), tiles.size());
    for (size_t i = 0; i < sheet.marked; ++i) {
      if (sheet.seeThrough.count(i)) {
        EXPECT_TRUE(Blank(tiles[i]) && Blank(old[i])) << "tile " << i << ": a tile left blank was blank";
        continue;
      }
      EXPECT_FALSE(Blank(tiles[i])) << "tile " << i
                                    << ": only a blank first tile and see-through tiles stay so";
      if (!Blank(old[i]) && !OneColour(old[i])) continue;  // drawn: kept as it was
      if (OneColour(tiles[i])) continue;                   // the first of its colour
      const auto [at, fresh] = marked.emplace(tiles[i], sheet.from);
      EXPECT_TRUE(fresh) << "tile " << i << " is alike a tile of the sheet from " << at->second;
    }
  }
  EXPECT_EQ(inked, static_cast<int>(sheets.size()));
}

// The loads that read a sheet through a record of a table the program
// finds (a face's portraits, a class's map sprites, its walking sprites, a
// battle animation's frames) each read an inked sheet of the record's own, so that a record drawn
// with another's sheet shows.
TEST_F(FullRoadPicturesTest, EveryRecordsLoadReadsAnInkedSheetOfItsOwn) {
  RulesRom full;
  main_road::PutMainRoadContent(full);
  std::set<const void*> inked;
  for (const full_road::PictureInked& sheet : full_road::InkFullRoadSheets(full.Builder()))
    if (sheet.marked == sheet.tiles) inked.insert(ConsoleAddress<const void>(sheet.address));
  full.Install();
  FindRomTables();
  ASSERT_TRUE(gFaceTableFound);
  ASSERT_TRUE(gMapSpriteTableFound);
  ASSERT_TRUE(gMoveUnitSpriteTableFound);
  std::map<const void*, std::string> owner;
  auto check = [&](const void* sheet, const std::string& what) {
    if (!sheet) return;
    EXPECT_EQ(inked.count(sheet), 1u) << what << " reads a sheet the full road did not ink";
    const auto [at, fresh] = owner.emplace(sheet, what);
    EXPECT_TRUE(fresh) << what << " reads the sheet of " << at->second;
  };
  int records = 0;
  for (int id = 1; id < kFaceIdCount; ++id) {
    const FaceData* face = GetFaceData(id);
    ASSERT_NE(face, nullptr);
    check(face->portrait, "face " + std::to_string(id) + "'s portrait");
    check(face->smallPortrait, "face " + std::to_string(id) + "'s small portrait");
    check(face->card, "face " + std::to_string(id) + "'s card");
    records += face->portrait != nullptr;
  }
  for (int id = 0; id < kMapSpriteTableCount; ++id) {
    const MapSpriteRecord& record = gMapSpriteTable[id];
    if (record.sizeKind > kMapSprite32x32) continue;  // never loaded
    check(record.pictures, "map sprite " + std::to_string(id));
    records += record.pictures != nullptr;
  }
  for (int klass = 0; klass < kMoveUnitSpriteTableCount; ++klass) {
    check(gMoveUnitSpriteTable[klass].graphics, "class " + std::to_string(klass) + "'s walking sprites");
    records += gMoveUnitSpriteTable[klass].graphics != nullptr;
  }
  // Each battle animation's frames name their sheets in its script.
  ASSERT_TRUE(AreBattleAnimTablesFound());
  std::set<const uint8_t*> scripts;
  for (int id = 0; id < kBattleAnimEntryCount; ++id) {
    const uint8_t* script = gBattleAnimEntries[id].script;
    if (!script || !scripts.insert(script).second) continue;
    std::vector<uint32_t> words(CompressedDataSize(script) / 4);
    Decompress(script, words.data());
    std::set<uint32_t> sheets;  // a script may show one sheet in many frames
    for (size_t at = 0; at + 2 < words.size(); ++at) {
      if (words[at] >> 24 != 0x86) continue;
      sheets.insert(words[at + 1]);
      at += 2;
    }
    for (const uint32_t sheet : sheets)
      check(ConsoleAddress<const void>(sheet), "battle animation " + std::to_string(id) + "'s frames");
    records += static_cast<int>(sheets.size());
  }
  EXPECT_GT(records, kFaceIdCount);
}

// Every icon's every tile carries ink, and no two tiles of the icons are
// alike: an item drawn with another's icon, or half of one, shows.
TEST_F(FullRoadPicturesTest, EveryIconTileIsInkedAndUnlikeEveryOther) {
  RulesRom full;
  main_road::PutMainRoadContent(full);
  full_road::InkIcons(full.Builder());
  std::vector<uint8_t> bytes(full_road::kFullRoadIconCount * full_road::kFullRoadIconBytes);
  full.Builder().Read(full_road::kFullRoadIcons, bytes.data(), bytes.size());
  std::map<full_road::Tile, size_t> tiles;
  for (size_t n = 0; n < bytes.size() / full_road::kTileBytes; ++n) {
    const full_road::Tile tile =
        TilesOf({bytes.begin() + static_cast<std::ptrdiff_t>(n * full_road::kTileBytes),
                 bytes.begin() + static_cast<std::ptrdiff_t>((n + 1) * full_road::kTileBytes)})
            .front();
    EXPECT_FALSE(Blank(tile)) << "icon " << n / 4 << " tile " << n % 4;
    const auto [at, fresh] = tiles.emplace(tile, n);
    EXPECT_TRUE(fresh) << "icon " << n / 4 << " tile " << n % 4 << " is alike icon " << at->second / 4
                       << " tile " << at->second % 4;
  }
}

// Every bank of colours the screens load has ink colours, and no two banks
// are alike.
TEST_F(FullRoadPicturesTest, EveryColourBankHasColoursOfItsOwn) {
  RulesRom full;
  main_road::PutMainRoadContent(full);
  EXPECT_GT(full_road::ColourAllBanks(full.Builder()), 0);
  std::map<std::vector<uint16_t>, uint32_t> banks;
  for (const uint32_t address : full_road::FullRoadColourBanks()) {
    std::vector<uint16_t> colours(16);
    full.Builder().Read(address, colours.data(), 32);
    colours.erase(colours.begin());  // the clear colour
    EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [](uint16_t c) { return (c & 0x7FFF) != 0; }))
        << std::hex << address;
    const auto [at, fresh] = banks.emplace(colours, address);
    EXPECT_TRUE(fresh) << std::hex << address << " is alike " << at->second;
  }
}

// The chapter status's marker (its sheet from 0x08B0A658, drawn in sprite
// bank 8 of the two from 0x08B0A618, its colour 14 turned by the pulse from
// the colour at 0x08B0B76A) and the title's sprites (the sheet from
// 0x08B1D7A4; the file menu's prompt in bank 2 of the four from 0x08B21F04)
// show every colour their inked tiles use.
TEST_F(FullRoadPicturesTest, TheChapterStatusMarkerAndTheTitlesSpritesShowTheirInk) {
  RulesRom full;
  full_road::PutFullRoadContent(full);
  struct Case {
    const char* what;
    uint32_t sheet;
    uint32_t bank;
    int pulsed;  // the colour the screen turns from another place, -1 none
    uint32_t pulseFrom;
  };
  const Case cases[] = {
      {"the marker", 0x08B0A658, 0x08B0A618, 14, 0x08B0B76A},
      {"the title's sprites", 0x08B1D7A4, 0x08B21F04 + 2 * 32, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> tiles = full_road::UnpackRomPicture(full.Builder(), c.sheet);
    std::set<int> used;
    for (const uint8_t byte : tiles) used.insert({byte & 0xF, byte >> 4});
    used.erase(0);
    ASSERT_FALSE(used.empty()) << "the sheet is inked";
    for (const int colour : used) {
      uint16_t value = 0;
      full.Builder().Read(colour == c.pulsed ? c.pulseFrom : c.bank + 2u * static_cast<uint32_t>(colour),
                          &value, sizeof value);
      EXPECT_NE(value & 0x7FFF, 0) << "colour " << colour;
    }
  }
}

// The map battle's miss and no-damage words, which the main road leaves
// out: on the full road each language's word shows over the unit from a
// picture of its own, every tile of it inked, loaded into the markers'
// tiles.
TEST_F(FullRoadPicturesTest, TheMapsMissAndNoDamageWordsShowEachLanguagesInkedPicture) {
  RulesRom full;
  full_road::PutFullRoadContent(full);
  full.Install();
  ProcSystemInit();
  struct Case {
    const char* what;
    void (*start)(const MapUnit*);
    uint32_t table;
  };
  const Case cases[] = {
      {"miss", StartMissMarker, kMissMarkerGraphicsTable},
      {"no damage", StartNoDamageMarker, kNoDamageGraphicsTable},
  };
  constexpr uint32_t kMarkerTiles = kObjVramBase + 0x180 * 32;
  std::set<std::vector<uint8_t>> pictures;
  for (const Case& c : cases) {
    for (int language = 0; language < kLanguageCount; ++language) {
      SCOPED_TRACE(testing::Message() << c.what << " in language " << language);
      SetLanguage(language);
      SpriteAnimEndAllProcs();
      MapUnit unit{};
      unit.x = 5;
      unit.y = 3;
      c.start(&unit);
      EXPECT_TRUE(IsSpriteAnimProcRunning()) << "the word shown";
      uint32_t sheet = 0;
      full.Builder().Read(c.table + 4u * static_cast<uint32_t>(language), &sheet, 4);
      const std::vector<uint8_t> tiles = full_road::UnpackRomPicture(full.Builder(), sheet);
      ASSERT_FALSE(tiles.empty()) << "a picture of the language's";
      EXPECT_EQ(std::memcmp(ConsoleAddress<const uint8_t>(kMarkerTiles), tiles.data(), tiles.size()), 0)
          << "loaded into the markers' tiles";
      for (const full_road::Tile& tile : TilesOf(tiles)) EXPECT_FALSE(Blank(tile));
      EXPECT_TRUE(pictures.insert(tiles).second) << "alike another language's or word's";
    }
  }
  SetLanguage(0);
}

// The small font is written as a one-colour tile for each tile a glyph's
// objects take, packed into the room before the reel's next picture.
TEST_F(FullRoadPicturesTest, TheClassNameFontFitsItsRoomAndFillsEveryGlyphsTiles) {
  const std::vector<uint8_t> tiles = full_road::FullRoadClassNameFontTiles();
  EXPECT_LE(kClassNameFontTilesRom + EncodeRunLength(tiles).size(), full_road::kFullRoadClassNameFontEnd);
  for (const ClassNameGlyph& glyph : ClassNameGlyphs) {
    if (!glyph.sprites) continue;
    for (int i = 0; i < glyph.sprites[0]; ++i) {
      const size_t first = glyph.sprites[3 + 3 * i] & 0x3FF;
      ASSERT_LE((first + 1) * 32, tiles.size());
      EXPECT_NE(tiles[first * 32], 0) << "tile " << first;
    }
  }
}

// On the full road the class reel's statistics load the font into the
// first sprite tiles and draw the class's name in it above the animation.
class FullRoadReelTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    full_road::PutFullRoadContent(rom_);
    rom_.Install();
    stepper_.SetPaced(false);
  }
  void Frame(uint16_t keys = 0) {
    stepper_.Host().boundKeys = keys;
    ASSERT_TRUE(stepper_.RunGameFrames(1));
  }
  void Tap(uint16_t keys) {
    for (int n = 0; n < 4; ++n) ASSERT_NO_FATAL_FAILURE(Frame(n < 2 ? keys : 0));
  }
  void Until(const std::function<bool()>& done, const char* what, int limit = 4000) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, limit) << "still waiting for " << what;
      ASSERT_NO_FATAL_FAILURE(Frame());
    }
  }
  RulesRom rom_;
  FrameStepper stepper_{PreparedGameLoop()};
};

// The sheets' new addresses make no run of words the start's table search
// takes for a table: it finds every one once.
TEST_F(FullRoadReelTest, TheStartFindsEveryRomTableOnce) {
  StderrCapture capture;
  std::memset(ConsoleAddress<uint8_t>(kSaveRamBase), 0xFF, kSaveRamSize);
  stepper_.StartGame();
  const std::string log = capture.Take();
  EXPECT_NE(log.find("ROM tables: all " + std::to_string(kRomTableRowCount) + " found"), std::string::npos)
      << log;
}

TEST_F(FullRoadReelTest, TheStatisticsDrawTheClassNameInTheFullRoadsFont) {
  std::memset(ConsoleAddress<uint8_t>(kSaveRamBase), 0xFF, kSaveRamSize);
  stepper_.StartGame();
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(LanguageSelectScript) != nullptr; }, "the language choice"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until(BootPromptTakesKeys, "the boot prompt"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ProcFindByScript(kOpeningScript) != nullptr; }, "the opening"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyB));
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(kClassStatsViewScript) != nullptr; }, "the class's statistics"));
  Proc* view = ProcFindByScript(kClassStatsViewScript);
  const ClassStatsViewState* state = ProcUserArea<ClassStatsViewState>(view);
  ASSERT_NO_FATAL_FAILURE(Until([&] { return state->nameFont; }, "the statistics set up"));
  // As the view set itself up: the font from the first sprite tile.
  const std::vector<uint8_t> font = full_road::FullRoadClassNameFontTiles();
  const uint8_t* vram = ConsoleAddress<uint8_t>(kObjVramBase);
  for (size_t i = 0; i < font.size(); ++i) {
    if (vram[i] == font[i]) continue;
    ADD_FAILURE() << "the font from the first sprite tile: tile " << i / 32 << " byte " << i % 32 << " holds "
                  << int{vram[i]} << ", not " << int{font[i]};
    break;
  }
  ASSERT_NO_FATAL_FAILURE(Until([&] { return state->timer != nullptr; }, "the statistics' window open"));
  ASSERT_NO_FATAL_FAILURE(Frame());
  int letters = 0;
  for (const char* c = state->name; *c; ++c) {
    const ClassNameGlyph* glyph = FindClassNameGlyph(static_cast<uint8_t>(*c));
    if (!glyph || !glyph->sprites) continue;
    for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node; node = node->next)
      letters += node->list == glyph->sprites;
  }
  EXPECT_GT(letters, 0) << "the name " << state->name << " in small letters";
  // Its tiles show in the picture: the top rows over the animation's half
  // carry the font's colours, not black.
  const uint32_t* picture = stepper_.Host().lastPixels;
  ASSERT_NE(picture, nullptr);
  int shown = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 120; x < 240; ++x) shown += (picture[y * 240 + x] & 0xE0E0E0) != 0;
  EXPECT_GT(shown, 100);
}

}  // namespace
