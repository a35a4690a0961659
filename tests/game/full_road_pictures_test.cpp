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

#include "data/class_change_tables.h"
#include "data/rom_table_finder.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "flow/class_reel.h"
#include "flow/opening.h"
#include "flow/title_screen.h"
#include "port/core/memory_map.h"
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

uint32_t ReadTableEntry(RulesRom& rom, uint32_t slot) {
  uint32_t address = 0;
  rom.Builder().Read(slot, &address, sizeof address);
  return address;
}

class FullRoadPicturesTest : public ConsoleTest {};

// Each sheet the full road reworks, unpacked from where the program reads
// it: no blank tile but a blank first tile (maps' empty cells name it), and no tile that was blank or a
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
    std::vector<full_road::Tile> old = TilesOf(full_road::UnpackRomPicture(
        main.Builder(), sheet.address == sheet.from ? sheet.from : ReadTableEntry(main, sheet.from)));
    if (sheet.added) old.assign(tiles.size(), full_road::Tile{});
    ASSERT_EQ(old.size(), tiles.size());
    for (size_t i = 0; i < sheet.marked; ++i) {
      EXPECT_EQ(Blank(tiles[i]), i == 0 && Blank(old[i]))
          << "tile " << i << ": only a blank first tile stays so";
      if (!Blank(old[i]) && !OneColour(old[i])) continue;  // drawn: kept as it was
      if (OneColour(tiles[i])) continue;                   // the first of its colour
      const auto [at, fresh] = marked.emplace(tiles[i], sheet.from);
      EXPECT_TRUE(fresh) << "tile " << i << " is alike a tile of the sheet from " << at->second;
    }
  }
  EXPECT_EQ(inked, static_cast<int>(sheets.size()));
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
