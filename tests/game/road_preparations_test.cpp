// The road's preparations before chapter 2, headless, judged by the
// presented picture: the program on the main road's ROM, started at chapter
// 2 by its development start, whose opening leads into the preparations:
// the class change by the Crest, selling at the armory, the convoy after
// a Stow, the formation swap and the Supports entry.
// The words read off the picture lead the way through the screens.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "data/rom_table_finder.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "events/text/face_portraits.h"
#include "port/core/firmware.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"
#include "screens/pick_units.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/road_faces_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/road_walk.h"
#include "tests/harness/screen_checker.h"
#include "tests/harness/status_screens_rom.h"

namespace {

// A pixel of the presented picture (red in the low byte) in console colour
// `colour`.
bool RoadPrepShows(uint32_t pixel, uint16_t colour) {
  return (pixel >> 3 & 31) == (colour & 31) && (pixel >> 11 & 31) == (colour >> 5 & 31) &&
         (pixel >> 19 & 31) == (colour >> 10 & 31);
}

MapUnit* UnitAt(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  return id ? UnitBySlot(id) : nullptr;
}

class RoadPreparationsTest : public RoadWalkTest {
 protected:
  void SetUp() override {
    RoadWalkTest::SetUp();
    // The screen checker follows every run, checking every other frame.
    ownChecker_ = std::make_unique<ScreenChecker>();
    ownChecker_->FollowPresentedFrames();
    ownChecker_->SampleEvery(2);
    checker_ = ownChecker_.get();
    screen_ = "road preparations";
  }
  void TearDown() override {
    ExpectOnlyKnownScreenFaults(*ownChecker_);
    checker_ = nullptr;
    ownChecker_.reset();
    RoadWalkTest::TearDown();
  }

  // Over 24 frames, how many show the swap marker around cell (x, y): the
  // map cursor's colour at its corners.
  void MarkerFrames(int x, int y) {
    markedFrames_ = 0;
    for (int frame = 0; frame < 24; ++frame) {
      ASSERT_NO_FATAL_FAILURE(Frame());
      int corners = 0;
      const int left = x * 16 - gMapScreenState.cameraX, top = y * 16 - gMapScreenState.cameraY;
      for (int py = top - 1; py < top + 17; ++py)
        for (int px = left - 1; px < left + 17; ++px)
          if (px >= 0 && px < 240 && py >= 0 && py < 160 &&
              RoadPrepShows(Picture()[py * 240 + px], map_interface_rom::kCursorColor))
            ++corners;
      markedFrames_ += corners >= 16;
    }
  }

  // Over 24 frames, whether the map marker arrow (an 8 x 8 sprite of the
  // marker's tile) stood each frame wholly inside cell (x, y) on the
  // screen, and never on another cell holding a unit.
  void SourceMarkerFrames(int x, int y) {
    sourceMarkedFrames_ = 0;
    foreignMarkedFrames_ = 0;
    for (int frame = 0; frame < 24; ++frame) {
      ASSERT_NO_FATAL_FAILURE(Frame());
      const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
      for (int s = 0; s < 128; ++s) {
        const uint16_t a0 = oam[4 * s], a1 = oam[4 * s + 1], a2 = oam[4 * s + 2];
        if ((a0 & 0x300) == 0x200 || (a0 >> 14) != 0 || (a1 >> 14) != 0 || (a2 & 0x3FF) != kMarkerTile)
          continue;
        const int left = (a1 & 0x1FF) >= 240 ? (a1 & 0x1FF) - 512 : (a1 & 0x1FF);
        const int top = (a0 & 0xFF) >= 160 ? (a0 & 0xFF) - 256 : (a0 & 0xFF);
        const int cellLeft = x * 16 - gMapScreenState.cameraX, cellTop = y * 16 - gMapScreenState.cameraY;
        if (left >= cellLeft && left + 8 <= cellLeft + 16 && top >= cellTop && top + 8 <= cellTop + 16)
          ++sourceMarkedFrames_;
        for (int cy = (top + gMapScreenState.cameraY) / 16; cy <= (top + 7 + gMapScreenState.cameraY) / 16;
             ++cy)
          for (int cx = (left + gMapScreenState.cameraX) / 16;
               cx <= (left + 7 + gMapScreenState.cameraX) / 16; ++cx)
            if ((cx != x || cy != y) && cx >= 0 && cy >= 0 && UnitAt(cx, cy)) ++foreignMarkedFrames_;
      }
    }
  }

  static constexpr int kMarkerTile = 3;
  int markedFrames_ = 0;
  int sourceMarkedFrames_ = 0;
  int foreignMarkedFrames_ = 0;
  std::unique_ptr<ScreenChecker> ownChecker_;
};

// Items, the recruit (her face behind her items), Use, the Crest, yes: the class
// choice lists the two classes the Crest leads to with the highlighted
// one's description below;
// Down reads the second's; A asks yes or no, and yes plays the promotion:
// the recruit and the Crest in the scene's windows, then the new class's
// level-up box. The item-use screen comes back with the new class at its
// top and the Crest used up.
TEST_F(RoadPreparationsTest, TheCrestLeadsThroughTheClassChoiceToThePromotion) {
  using namespace road_preparations_rom;
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  // Her face stands behind her items, listed where it stands.
  int skin = 0;
  for (int i = 0; i < 240 * 160; ++i) skin += RoadPrepShows(Picture()[i], road_faces::kFaceSkin);
  EXPECT_GT(skin, 16 * 16) << "the recruit's face, behind her item rows";
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));                      // Use, below Trade
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "a soldier"));  // the Crest's use, under the list
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Use it?"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));  // the prompt starts on the second word
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));

  ASSERT_NO_FATAL_FAILURE(Until(
      [&] {
        return Shows(kPromotedClassName) && Shows(kSecondPromotedClassName) && Shows(kPromotedClassAbout);
      },
      "the class choice"));
  EXPECT_FALSE(Shows(kSecondPromotedClassAbout)) << Text();
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(UntilShows(kSecondPromotedClassAbout));
  EXPECT_FALSE(Shows(kPromotedClassAbout)) << Text();
  // A waits for the preview to have slid in.
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return Shows("Yes") && Shows("No"); }, "the confirmation"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));

  ASSERT_NO_FATAL_FAILURE(
      Until([&] { return Shows(kRecruitName) && Shows(kPromotionName); }, "the promotion"));
  ASSERT_NO_FATAL_FAILURE(
      Until([&] { return Shows(kSecondPromotedClassName) && Shows("LV"); }, "the level-up box"));
  ASSERT_NO_FATAL_FAILURE(Until([&] { return Shows(kSecondPromotedClassName) && Shows(kBoosterName); },
                                "the item-use screen again"));
  EXPECT_FALSE(Shows(kPromotionName)) << Text();
  const MapUnit* recruit = FindUnitByCharacter(kRecruit);
  ASSERT_NE(recruit, nullptr);
  EXPECT_EQ(UnitClassNumber(recruit), kSecondPromotedClass);

  // Back on her commands, the armory: the keeper's face is drawn from its
  // own picture, its hair at the top of the face's place.
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyB, "Arms"));
  for (int f = 0; f < 60; ++f) ASSERT_NO_FATAL_FAILURE(Frame());  // the fade-in
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Buy or sell?"));
  for (int f = 0; f < 30; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  int hair = 0;
  for (int y = 24; y < 40; ++y)
    for (int x = 10; x < 50; ++x) hair += RoadPrepShows(Picture()[y * 240 + x], road_faces::kOtherFacesHair);
  EXPECT_GT(hair, 0) << "the top of the keeper's face";

  // Back in the Items screen the commands have their hand, and so do the
  // next unit's after B (the level-up box placed its face elsewhere).
  const auto handShown = [&] {
    int hand = 0;
    for (int i = 0; i < 240 * 160; ++i) hand += RoadPrepShows(Picture()[i], map_interface_rom::kHandColor);
    return hand > 8;
  };
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [&] { return Shows("Stow") && handShown(); }, "the commands' hand"));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [&] { return !Shows("Stow"); }, "the grid"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return Shows("Stow"); }, "another unit's commands"));
  for (int f = 0; f < 30; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  EXPECT_TRUE(handShown()) << "the hand on another unit's commands";
}

// Each unit's face has a look of its own (hair and coat), and the faces that
// are no unit's, the convoy's image and the shopkeepers', share neither
// hair nor coat with a unit's: no picture reads as one unit's face in
// another's clothes.
TEST_F(RoadPreparationsTest, EachUnitsFaceHasItsOwnLooksAndTheOtherFacesNone) {
  ASSERT_GT(FindRomTables(), 0);
  const auto colour = [](int face, int ink) {
    const uint8_t* colours = static_cast<const uint8_t*>(gFaceTable[face].palette);
    return colours ? colours[2 * ink] | colours[2 * ink + 1] << 8 : -1;
  };
  std::vector<int> units;
  for (int character = 1; character <= road_preparations_rom::kRecruit; ++character)
    units.push_back(road_faces::PortraitOf(character));
  for (size_t a = 0; a < units.size(); ++a)
    for (size_t b = a + 1; b < units.size(); ++b)
      EXPECT_TRUE(colour(units[a], road_faces::kHair) != colour(units[b], road_faces::kHair) ||
                  colour(units[a], road_faces::kCoat) != colour(units[b], road_faces::kCoat))
          << "faces " << units[a] << " and " << units[b];
  // The convoy's image, then the armory's, the vendor's and the secret
  // shop's keepers.
  for (const int other : {171, 101, 102, 104})
    for (const int unit : units) {
      EXPECT_NE(colour(other, road_faces::kHair), colour(unit, road_faces::kHair))
          << other << " and " << unit;
      EXPECT_NE(colour(other, road_faces::kCoat), colour(unit, road_faces::kCoat))
          << other << " and " << unit;
    }
}

// Items, the recruit, Use: each item's icon in its colours, the gauges in
// theirs beside whole numbers; the prompt's words whole inside its box;
// the booster's result reads its gain beside the raised value; after it the
// page and the list read as before but for the gain.
TEST_F(RoadPreparationsTest, TheUseScreenShowsIconsGaugesAndWholeWords) {
  using namespace road_preparations_rom;
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Use
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "a soldier"));
  for (int f = 0; f < 20; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  // Pixels of a colour in a box of the picture.
  const auto count = [&](int left, int top, int right, int bottom, uint16_t colour) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += RoadPrepShows(Picture()[y * 240 + x], colour);
    return n;
  };
  const uint16_t iconInk = Rgb(12, 26, 30);    // the road's item icons
  const uint16_t gaugeFill = Rgb(12, 28, 14);  // the road's gauges' own points
  for (int row = 0; row < 4; ++row)
    EXPECT_GT(count(16, 72 + 16 * row, 32, 88 + 16 * row, iconInk), 0) << "the icon of item " << row;
  EXPECT_GT(count(128, 48, 176, 64, gaugeFill), 0) << "the HP gauge's fill";
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // the booster
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Use it?"));
  for (int f = 0; f < 10; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  EXPECT_TRUE(Shows("Yes  No")) << Text();
  EXPECT_GT(count(128, 48, 176, 64, gaugeFill), 0) << "the HP gauge at the prompt";
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  // The result: once the sparkle over the raised value has flashed, the Str
  // row reads the value and, after its arrow, the gain.
  ASSERT_NO_FATAL_FAILURE(UntilShows("Str rose"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  bool gainRead = false;
  for (const std::string& line : Lines())
    gainRead |= std::regex_search(line, std::regex("Str +[0-9]+ *\\+2"));
  EXPECT_TRUE(gainRead) << "the Str row's value and gain; " << Text();
  for (int f = 0; f < 150; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  bool swordWhole = false;
  for (const std::string& line : Lines())
    swordWhole |= line.find("Sword") != std::string::npos && line.find(" 40") != std::string::npos;
  EXPECT_TRUE(swordWhole) << "the sword's uses read whole; " << Text();
  EXPECT_FALSE(Shows(kBoosterName)) << Text();
  EXPECT_GT(count(128, 48, 176, 64, gaugeFill), 0) << "the HP gauge after the result";
}

// The armory from the recruit's commands (the last, under Use's right
// neighbour): Right on its question takes Sell, whose list shows her items
// at their sale prices; the rope sells for half its worth, and the gold
// grows by as much.
TEST_F(RoadPreparationsTest, TheArmorySellsTheRecruitsGoods) {
  using namespace road_preparations_rom;
  constexpr int kRopeWorth = kRopeUses * kRopeCostPerUse / 2;
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Buy or sell?"));
  ASSERT_NO_FATAL_FAILURE(UntilShows(std::to_string(kGold) + "G"));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyRight, kRopeName));  // the list is hers
  EXPECT_TRUE(Shows(kPromotionName)) << Text();
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to sell?"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "For " + std::to_string(kRopeWorth) + " gold?"));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Thank you."));
  ASSERT_NO_FATAL_FAILURE(UntilShows(std::to_string(kGold + kRopeWorth) + "G"));
  EXPECT_FALSE(Shows(kRopeName)) << Text();
}

// Map, Formation, A on the unit under the cursor: the swap asks where to,
// and a marker of the cursor's corners stands on the cell the cursor is
// on, steady on a formation tile and blinking off it; A on the other
// unit's tile swaps the two.
TEST_F(RoadPreparationsTest, TheFormationSwapShowsItsMarker) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  for (int entry = 0; entry < 3; ++entry) ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Map
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Formation"));
  for (int f = 0; f < 60; ++f) ASSERT_NO_FATAL_FAILURE(Frame());  // the menu slides in
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return !Shows("Formation"); }, "the map"));
  for (int f = 0; f < 30; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  MapUnit* picked = UnitAt(gMapScreenState.cursorX, gMapScreenState.cursorY);
  ASSERT_NE(picked, nullptr) << "the cursor starts on a deployed unit";
  const int fromX = picked->x, fromY = picked->y;
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Where to?"));

  // The other deployed unit stands on the formation tile above or below.
  const int otherY = UnitAt(fromX, fromY - 1) ? fromY - 1 : fromY + 1;
  MapUnit* other = UnitAt(fromX, otherY);
  ASSERT_NE(other, nullptr);
  ASSERT_NO_FATAL_FAILURE(Tap(otherY < fromY ? kKeyUp : kKeyDown));
  // The arrow that marks the picked unit stands in its cell, over its
  // figure, and on no figure of the unit beside it.
  ASSERT_NO_FATAL_FAILURE(SourceMarkerFrames(fromX, fromY));
  EXPECT_EQ(sourceMarkedFrames_, 24) << "the arrow in the picked unit's cell";
  EXPECT_EQ(foreignMarkedFrames_, 0) << "the arrow on another unit's cell";
  ASSERT_NO_FATAL_FAILURE(MarkerFrames(fromX, otherY));
  EXPECT_EQ(markedFrames_, 24) << "steady on a formation tile";
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // off the formation tiles
  ASSERT_NO_FATAL_FAILURE(MarkerFrames(fromX + 1, otherY));
  EXPECT_GT(markedFrames_, 0) << "blinking off them";
  EXPECT_LT(markedFrames_, 24) << "blinking off them";
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([&] { return picked->y == otherY && other->y == fromY; }, "the swap"));
}

// Units, the first entry: the highlighted unit's portrait stands clear of
// the panel's words (the counts, its level and experience, its items): no
// tile of text on the picture's words layer holds the face's skin, and
// the face shows.
TEST_F(RoadPreparationsTest, ThePickUnitsFaceStandsClearOfTheWords) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "LV"));
  for (int f = 0; f < 30; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  ASSERT_NE(ProcFindByScript(kPickUnitsScript), nullptr);
  const uint16_t* words = BgMapBuffer(0);
  int skin = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) {
      if (!RoadPrepShows(Picture()[y * 240 + x], road_faces::kFaceSkin)) continue;
      ++skin;
      ASSERT_EQ(words[y / 8 * 32 + x / 8], 0) << "face over a word at (" << x << ", " << y << ")\n" << Text();
    }
  EXPECT_GT(skin, 16 * 16) << "the face shows";
}

// Units: the unit panel's edge, drawn from the window-coloured tiles, shows
// in the window colour down the picture's left side: no map upload took
// those tiles.
TEST_F(RoadPreparationsTest, ThePickUnitsPanelEdgeShowsInTheWindowColour) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "LV"));
  for (int f = 0; f < 30; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  ASSERT_NE(ProcFindByScript(kPickUnitsScript), nullptr);
  const uint16_t edge = ConsoleAddress<const uint16_t>(kPaletteBase)[15 * 16 + 13];
  for (const int y : {4, 60, 124})
    EXPECT_TRUE(RoadPrepShows(Picture()[y * 240 + 3], edge)) << "y " << y << "\n" << Text();
}

// The main menu's header and legends read whole beside its windows: the
// chapter's label above the title's window, Start and Leave below the menus.
// A window's border is a long bright line; none may cross a word's glyphs.
TEST_F(RoadPreparationsTest, TheMainMenusHeaderAndLegendsReadWhole) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  for (int f = 0; f < 16; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  const auto borderRow = [&](int y) {
    int run = 0;
    for (int x = 0; x < 240; ++x) {
      const uint32_t p = Picture()[y * 240 + x];
      run = (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) > 600 ? run + 1 : 0;
      if (run >= 48) return true;
    }
    return false;
  };
  for (const char* words : {"Chapter", "Start", "Leave"}) {
    SCOPED_TRACE(words);
    bool found = false;
    for (const PictureTextLine& line : ReadPictureText(Picture(), 240, 160)) {
      if (line.text.find(words) == std::string::npos) continue;
      found = true;
      // From the capitals' top to the descenders' foot.
      for (int y = line.y + 6; y < line.y + 15 && y < 160; ++y)
        EXPECT_FALSE(borderRow(y)) << "row " << y << "\n" << Text();
    }
    EXPECT_TRUE(found) << Text();
  }
}

// Each entry of the main menu, stepped to in turn, shows its own words in
// the description box beside the list, alone: no other screen's words on a
// line under them.
TEST_F(RoadPreparationsTest, EachMainMenuEntryReadsItsOwnDescriptionAlone) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  const std::string descriptions[] = {"Choose who goes", "Sort the items", "Read the supports",
                                      "Back to the map", "Save the game"};
  // The description box: x 96-239, y 48-135 (the legends stand below it).
  constexpr int kLeft = 96, kTop = 48, kWidth = 144, kHeight = 88;
  for (size_t entry = 0; entry < std::size(descriptions); ++entry) {
    SCOPED_TRACE(descriptions[entry]);
    if (entry) {
      ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
    }
    ASSERT_NO_FATAL_FAILURE(UntilShows(descriptions[entry]));
    std::vector<uint32_t> crop;
    for (int y = kTop; y < kTop + kHeight; ++y)
      crop.insert(crop.end(), Picture() + 240 * y + kLeft, Picture() + 240 * y + kLeft + kWidth);
    std::vector<std::string> box;
    for (const PictureTextLine& line : ReadPictureText(crop.data(), kWidth, kHeight))
      box.push_back(line.text);
    EXPECT_EQ(box, std::vector<std::string>{descriptions[entry]}) << Text();
  }
}

// Supports, the third entry: the units and the share of supports seen; A
// on the first unit lists its pairs.
TEST_F(RoadPreparationsTest, TheSupportsEntryReads) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Read the supports"));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Supports seen"));
  EXPECT_TRUE(Shows("Done")) << Text();
  EXPECT_TRUE(Shows(status_screens_rom::kCharacterNames[0]) && Shows(status_screens_rom::kCharacterNames[1]))
      << Text();
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
  // The first unit's portrait, drawn on a background at tile (1, 2): its
  // mouth and chin (the portrait's rows 5 and 6, across the head) show.
  for (int f = 0; f < 30; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  int skin = 0;
  for (int y = 56; y < 72; ++y)
    for (int x = 32; x < 64; ++x) skin += RoadPrepShows(Picture()[y * 240 + x], road_faces::kFaceSkin);
  EXPECT_GT(skin, 16 * 32 / 4) << "the portrait's lower half";
}

// The recruit's Stow sends her four items to the convoy; Store then shows
// it holding four of a hundred, the sword on the first tab; Take: the tab
// strip reads on every tab beside the ticker's words; Left to the last tab
// (the other items): the rest, and A takes the first back.
TEST_F(RoadPreparationsTest, TheStowedItemsReadInTheStore) {
  using namespace road_preparations_rom;
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // Stow
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [&] { return !Shows(kPromotionName); }, "her items stowed"));
  for (int f = 0; f < 30; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));  // Store
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Give or take?"));
  ASSERT_NO_FATAL_FAILURE(Until([&] { return Shows("4/100") && Shows("Sword"); }, "four items, the sword"));
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "What to take?"));
  ASSERT_NO_FATAL_FAILURE(ExpectTheTabStripReadsOnEveryTab());
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyLeft, kPromotionName));
  EXPECT_TRUE(Shows(kBoosterName) && Shows(kRopeName)) << Text();
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "3/100"));
}

// The Items screen's commands read whole wherever the hand stands: each
// left-column word ends before the right column's hand.
TEST_F(RoadPreparationsTest, TheCommandsReadWholeBesideEitherColumnsHand) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  const auto allRead = [&] {
    for (const char* word : road_preparations_rom::kItemsCommandWords)
      if (!Shows(word)) return false;
    return true;
  };
  ASSERT_NO_FATAL_FAILURE(Frames(10));
  EXPECT_TRUE(allRead()) << "the hand on the left column: " << Text();
  for (const uint16_t key : {kKeyRight, kKeyDown, kKeyDown}) {
    ASSERT_NO_FATAL_FAILURE(Tap(key));
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    EXPECT_TRUE(allRead()) << "the hand on the right column: " << Text();
  }
}

// Items, the list: R opens the help box of the item under the hand, the
// sword's weapon headings, figures and description whole in its frame, in
// the colours the list's fade-in took away from the Items screen's load.
TEST_F(RoadPreparationsTest, TheListsHelpBoxReadsItsWords) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // List
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "All items"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyR));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  for (const char* words : {"Swd - Rng1  Wt  0", "Dmg 5 Hit 120 Crit  0", "A plain sword."})
    EXPECT_TRUE(Shows(words)) << words << " in\n" << Text();
}

// Items, the list: the tab strip's letters read whole whichever tab is
// chosen, its box around the letter.
TEST_F(RoadPreparationsTest, TheListsTabStripReadsOnEveryTab) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));  // List
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "All items"));
  ASSERT_NO_FATAL_FAILURE(ExpectTheTabStripReadsOnEveryTab());
}

// Items, the recruit, Use: R's help on each of her goods reads its words,
// the Crest's and the Might Drop's as the sword's does.
TEST_F(RoadPreparationsTest, TheUseScreensHelpReadsEachItemsWords) {
  using namespace road_preparations_rom;
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(ToTheRecruitsCommands());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));  // Use
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "a soldier"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyR));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  EXPECT_TRUE(Shows("Promotes a soldier")) << Text();
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  EXPECT_TRUE(Shows("Raises Str by 2")) << Text();
}

// B leaves the main menu for the preparations map, whose menu opens with
// the keys' legend under it: the legend reads its words and nothing more.
TEST_F(RoadPreparationsTest, ThePreparationsMapsLegendReadsWhole) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyB, "Formation"));
  // The legend's sprites put the words' spaces narrower than the reader's.
  ASSERT_NO_FATAL_FAILURE(UntilShows("StartMap"));
  for (const PictureTextLine& line : ReadPictureText(Picture(), 240, 160)) {
    if (line.text.find("StartMap") != std::string::npos) {
      EXPECT_EQ(line.text.find_first_not_of("APickBMenuStartMap "), std::string::npos) << line.text;
    }
  }
}

// Start begins the chapter from the main menu and from Pick Units: the
// menus' scrolling backdrop, loaded over the map's tiles and colours, is
// gone from them when the map comes back.
void ExpectTheMapsOwnTilesAndColours() {
  const ChapterInfo* info = GetChapterInfo(gPlayState.chapter);
  ASSERT_NE(info, nullptr);
  const void* packed = GetChapterAsset(info->tilesetAsset);
  ASSERT_NE(packed, nullptr);
  uint32_t header;
  std::memcpy(&header, packed, sizeof header);
  std::vector<uint8_t> tiles(header >> 8);
  Lz77DecompressToRam(packed, tiles.data(), tiles.size());
  const uint8_t* shown = ConsoleAddress<const uint8_t>(kVramBase + 0x8000);
  size_t wrong = 0;
  for (size_t at = 0; at < tiles.size(); ++at) wrong += shown[at] != tiles[at];
  EXPECT_EQ(wrong, 0u) << "bytes of the map's " << tiles.size() << " tile bytes differ";
  const uint16_t* colours = ConsoleAddress<const uint16_t>(GetChapterAssetAddress(info->paletteAsset));
  for (int c = 0; c < 160; ++c) ASSERT_EQ(gPaletteBuffer[96 + c], colours[c]) << "map colour " << c;
}

TEST_F(RoadPreparationsTest, BeginningTheChapterFromTheMainMenuBringsBackTheMapsTiles) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the chapter's map"));
  ExpectTheMapsOwnTilesAndColours();
}

TEST_F(RoadPreparationsTest, BeginningTheChapterFromPickUnitsBringsBackTheMapsTiles) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "LV"));
  for (int f = 0; f < 30; ++f) ASSERT_NO_FATAL_FAILURE(Frame());
  ASSERT_NE(ProcFindByScript(kPickUnitsScript), nullptr);
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the chapter's map"));
  ExpectTheMapsOwnTilesAndColours();
}

}  // namespace
