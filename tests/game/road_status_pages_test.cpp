// A unit's status pages on the main road, read from the picture the way a
// person reads them: the road's own units carry nothing, so here the first
// unit is given a sword, a tonic and some sword experience once the map
// shows, and R opens its status. The items page names each item with its
// uses and the battle figures under their heading in a frame; the ranks
// page names each weapon kind beside its rank letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/save_menu_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/screen_effects.h"
#include "engine/text/messages.h"
#include "flow/boot_screens.h"
#include "flow/opening.h"
#include "flow/title_screen.h"
#include "mapplay/camera_glide.h"
#include "port/video/ppu.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"
#include "screens/language_select.h"
#include "screens/new_game_mode.h"
#include "screens/save_menu.h"
#include "screens/status_screen.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/game_loop.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/road_faces_rom.h"
#include "tests/harness/road_help_rom.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr int kRoadPagesSword = 1;
constexpr int kRoadPagesTonic = 2;
constexpr int kRoadPagesSwordIcon = 1;
constexpr int kRoadPagesTonicIcon = 2;
constexpr int kRoadPagesNames = 0xC60;  // item k's name is this text plus k
constexpr int kRoadPagesSwordAbout = 0xC70;
constexpr int kRoadPagesSwordExp = 31;  // rank D
constexpr int kRoadPagesStatusLabel = 1244;
constexpr int kRoadPagesFrameLimit = 6000;

class RoadStatusPagesTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    main_road::PutMainRoadContent(rom_);
    ItemSheet sword = Item(kRoadPagesSword, kItemWeapon, 0, 40, 10);
    sword.might = 5;
    sword.hit = 90;
    sword.range = 0x11;
    sword.iconId = kRoadPagesSwordIcon;
    sword.descriptionTextId = kRoadPagesSwordAbout;
    ItemSheet tonic = Item(kRoadPagesTonic, 0, 9, 3, 30);
    tonic.iconId = kRoadPagesTonicIcon;
    for (ItemSheet* item : {&sword, &tonic}) {
      item->nameTextId = static_cast<uint16_t>(kRoadPagesNames + item->number);
      rom_.PutItem(item->number, *item);
    }
    rom_.SetText(kRoadPagesNames + kRoadPagesSword, "Sword");
    rom_.SetText(kRoadPagesNames + kRoadPagesTonic, "Tonic");
    rom_.SetText(kRoadPagesSwordAbout, "A plain blade.");
    rom_.Install();
    stepper_.SetPaced(false);
  }

  void Frame(uint16_t keys = 0) {
    stepper_.Host().boundKeys = keys;
    ASSERT_TRUE(stepper_.RunGameFrames(1));
    recorder_->Poll();
    recorder_->Clear();
  }
  void Tap(uint16_t keys, int after) {
    for (int n = 0; n <= after; ++n) ASSERT_NO_FATAL_FAILURE(Frame(n == 0 ? keys : 0));
  }
  // Frames until `done`, then `keys` tapped.
  void WaitThenTap(const char* what, const std::function<bool()>& done, uint16_t keys) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kRoadPagesFrameLimit) << "still waiting: " << what;
      ASSERT_NO_FATAL_FAILURE(Frame());
    }
    ASSERT_NO_FATAL_FAILURE(Tap(keys, 6));
  }
  static bool FileMenuTakes(int state) {
    Proc* menu = FindTitleSaveMenu();
    if (!menu || !menu->routine || IsBrightnessFadeInRunning()) return false;
    const SaveMenuState* s = SaveMenuStateOf(menu);
    return s->screenState == state && s->animCounter == 0;
  }

  // From power-on to chapter 0's free cursor, which stands on the first unit.
  void ToTheMap() {
    stepper_.StartGame();
    recorder_ = std::make_unique<MapPlayRecorder>();
    recorder_->Start();
    ASSERT_NO_FATAL_FAILURE(WaitThenTap(
        "the language choice", [] { return ProcFindByScript(LanguageSelectScript) != nullptr; }, kKeyA));
    ASSERT_NO_FATAL_FAILURE(WaitThenTap(
        "the boot prompt",
        [] {
          Proc* boot = ProcFindByScript(kBootScreensScript);
          const BootScreensState* s = boot ? ProcUserArea<BootScreensState>(boot) : nullptr;
          return s && s->mode == kBootScreenModeFirst && GetIgnoredKeys() == 0 && s->stepCounter > 0;
        },
        kKeyA));
    int opening = 0;
    ASSERT_NO_FATAL_FAILURE(WaitThenTap(
        "the opening", [&] { return ProcFindByScript(kOpeningScript) != nullptr && ++opening > 60; }, kKeyB));
    ASSERT_NO_FATAL_FAILURE(WaitThenTap(
        "the title",
        [] {
          Proc* title = ProcFindByScript(kTitleScreenScript);
          return title && ProcUserArea<TitleScreenState>(title)->waitCounter > 0;
        },
        kKeyStart));
    ASSERT_NO_FATAL_FAILURE(WaitThenTap(
        "the file menu", [] { return FileMenuTakes(kSaveMenuLabelMainList); }, kKeyA));
    ASSERT_NO_FATAL_FAILURE(WaitThenTap(
        "the mode choice",
        [] {
          Proc* modes = ProcFindByScript(kNewGameModeScript);
          return modes && modes->routine == NewGameModeInput;
        },
        kKeyA));
    ASSERT_NO_FATAL_FAILURE(WaitThenTap(
        "the slots", [] { return FileMenuTakes(kSaveMenuLabelSlotList); }, kKeyA));
    for (int frame = 0; !(recorder_->PhaseRoutineName() == "idle" && logicLock == 0 &&
                          !ProcFindByScript(kCameraGlideScript));
         ++frame) {
      ASSERT_LT(frame, kRoadPagesFrameLimit) << "still waiting: chapter 0's free cursor";
      ASSERT_NO_FATAL_FAILURE(Frame());
    }
  }

  std::vector<std::string> Shown() {
    std::vector<std::string> lines;
    for (const PictureTextLine& line : ReadPictureText(stepper_.Host().lastPixels, 240, 160))
      lines.push_back(line.text);
    return lines;
  }
  static bool HasLine(const std::vector<std::string>& lines, const std::string& words) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(words) != std::string::npos; });
  }

  FrameStepper stepper_{PreparedGameLoop()};
  std::unique_ptr<MapPlayRecorder> recorder_;
};

TEST_F(RoadStatusPagesTest, TheItemsAndRanksPagesReadTheUnitsItemsAndWeaponRanks) {
  ASSERT_NO_FATAL_FAILURE(ToTheMap());
  MapUnit* unit = UnitBySlot(main_road::kFirstChapterUnits[0].character);
  unit->items[0] = static_cast<uint16_t>(kRoadPagesSword | 40 << 8);
  unit->items[1] = static_cast<uint16_t>(kRoadPagesTonic | 3 << 8);
  unit->weaponExp[0] = kRoadPagesSwordExp;
  // The status opens on the statistics page; Right turns to the items page
  // and then to the ranks page.
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyR, 90));
  ASSERT_NE(ProcFindByScript(kStatusScreenScript), nullptr);
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight, 40));
  const std::vector<std::string> items = Shown();
  std::string all;
  for (const std::string& line : items) all += line + "\n";
  // Atk and Hit: the sword's might 5 and hit 90 with the unit's strength 5
  // and twice its skill of 1.
  for (const char* words :
       {"Sword  40/40 E", "Tonic  3/ 3", "Combat  Rng  1", "Atk  10", "Hit  92", "Crit", "Avo"})
    EXPECT_TRUE(HasLine(items, words)) << words << " in\n" << all;
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight, 40));
  const std::vector<std::string> ranks = Shown();
  all.clear();
  for (const std::string& line : ranks) all += line + "\n";
  for (const char* words : {"Sw  D", "Ax  -", "La  -", "Bo  -"})
    EXPECT_TRUE(HasLine(ranks, words)) << words << " in\n" << all;
}

// A unit under a status with turns left, R on the map: the statistics
// page's status line reads the label, the status's name and the turns
// left. Poison as it starts, with the five turns every status starts with,
// and silence on its last turn; B back to the map between them.
TEST_F(RoadStatusPagesTest, TheStatisticsPageNamesAStatusAndItsTurnsLeft) {
  struct Case {
    const char* name;
    int kind, turns;
  };
  const Case cases[] = {
      {"poison, as it starts", kStatusPoison, 5},
      {"silence, its last turn", kStatusSilence, 1},
  };
  ASSERT_NO_FATAL_FAILURE(ToTheMap());
  MapUnit* unit = UnitBySlot(main_road::kFirstChapterUnits[0].character);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUnitStatus(unit, c.kind, c.turns);
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyR, 90));
    ASSERT_NE(ProcFindByScript(kStatusScreenScript), nullptr);
    const std::vector<std::string> lines = Shown();
    // The message decoder's buffer holds one text at a time.
    std::string status = GetMessageText(kRoadPagesStatusLabel);
    status += std::string(" ") + GetMessageText(StatusNameTextId(c.kind));
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.find(status) != std::string::npos; });
    ASSERT_NE(line, lines.end()) << status << " in " << ::testing::PrintToString(lines);
    // The turns after the name, a space apart: the digit stands at the
    // status line's last column.
    const std::string after = line->substr(line->find(status) + status.size());
    EXPECT_EQ(after, " " + std::to_string(c.turns)) << *line;
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyB, 60));
    ASSERT_EQ(ProcFindByScript(kStatusScreenScript), nullptr);
  }
}

// The panel's portrait shows the unit's face: its skin colour fills much of
// the portrait's place (columns 1-10, rows 1-9), on every page.
TEST_F(RoadStatusPagesTest, ThePanelShowsTheUnitsFace) {
  ASSERT_NO_FATAL_FAILURE(ToTheMap());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyR, 90));
  ASSERT_NE(ProcFindByScript(kStatusScreenScript), nullptr);
  const uint32_t skin = BgrToAbgr(road_faces::kFaceSkin);
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const uint32_t* pixels = stepper_.Host().lastPixels;
    int skinPixels = 0;
    for (int y = 8; y < 80; ++y)
      for (int x = 8; x < 88; ++x) skinPixels += pixels[y * 240 + x] == skin;
    EXPECT_GT(skinPixels, 200);
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight, 40));
  }
}

// R on a status page opens the help box of the field the hand points at,
// its words whole in a framed box: the first page's first field (strength),
// and on the items page the equipped sword, with its weapon headings and
// figures above its description. B closes it, frame and words.
TEST_F(RoadStatusPagesTest, RsHelpBoxReadsItsWordsInAFrame) {
  ASSERT_NO_FATAL_FAILURE(ToTheMap());
  MapUnit* unit = UnitBySlot(main_road::kFirstChapterUnits[0].character);
  unit->items[0] = static_cast<uint16_t>(kRoadPagesSword | 40 << 8);
  const uint32_t rim = BgrToAbgr(ReadableTextColors()[road_help::kRimColor]);
  const auto rimPixels = [&] {
    const uint32_t* pixels = stepper_.Host().lastPixels;
    return std::count(pixels, pixels + 240 * 160, rim);
  };
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyR, 90));
  ASSERT_NE(ProcFindByScript(kStatusScreenScript), nullptr);
  const auto framed = rimPixels();
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyR, 40));
  std::vector<std::string> lines = Shown();
  EXPECT_TRUE(HasLine(lines, "Strength: weapon damage")) << ::testing::PrintToString(lines);
  // The rim runs around the box: two pixels deep along at least its 200
  // pixels of length.
  EXPECT_GT(rimPixels() - framed, 2 * 200);
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyB, 20));
  EXPECT_FALSE(HasLine(Shown(), "Strength"));
  EXPECT_EQ(rimPixels(), framed);

  ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight, 40));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyR, 60));
  lines = Shown();
  // The sword's kind, its rank (none needed), range 1 and weight 0; might
  // 5, hit 90 and critical 0 under their headings.
  for (const char* words : {"Swd - Rng1  Wt  0", "Dmg 5 Hit 90 Crit  0", "A plain blade."})
    EXPECT_TRUE(HasLine(lines, words)) << words << " in " << ::testing::PrintToString(lines);
}

// Start on the map opens the minimap: over the darkened map a picture of
// the whole map, 4 pixels a tile, in the middle of the screen (60 x 40
// pixels for the road's 15 x 10 tiles), its plains in their colour and the
// units as dots of their armies' colours, the camera's view (the whole map
// here) framed by four corners in a pulsing grey. Start again closes it.
TEST_F(RoadStatusPagesTest, StartShowsTheMinimap) {
  ASSERT_NO_FATAL_FAILURE(ToTheMap());
  const auto inPicture = [&](uint16_t colour) {
    const uint32_t shown = BgrToAbgr(colour);
    int count = 0;
    for (int y = 60; y < 100; ++y)
      for (int x = 90; x < 150; ++x) count += stepper_.Host().lastPixels[y * 240 + x] == shown;
    return count;
  };
  // The frame's corners stand a pixel outside the picture, each 6 pixels
  // along both edges; the grey pulses between 16 and 31 of 31.
  const auto framePixels = [&] {
    int count = 0;
    for (int y = 50; y < 110; ++y) {
      for (int x = 80; x < 160; ++x) {
        for (int k = 0; k < 16; ++k)
          count += stepper_.Host().lastPixels[y * 240 + x] == BgrToAbgr(Rgb(16 + k, 16 + k, 16 + k));
      }
    }
    return count;
  };
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart, 40));
  EXPECT_GT(inPicture(map_interface_rom::kMinimapPlainColor), 60 * 40 / 2);
  EXPECT_GT(inPicture(map_interface_rom::kPlayerUnitColor), 0);
  EXPECT_EQ(framePixels(), 4 * 11);
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart, 40));
  EXPECT_EQ(inPicture(map_interface_rom::kMinimapPlainColor), 0);
}

}  // namespace
