// The map's effects played headless by injected keys on a 20 x 14 chapter
// of a summoner, a healer, a bystander and one enemy, over two turns: every
// phase opens with its camera and banner; in turn 1 the summoner calls up
// its phantom and the healer heals the wounded summoner with a staff; in
// turn 2 the minimap opens, scrolls (half-transparent while L is held) and
// closes. Each step logs the frames it took and, every frame in which they
// changed, the window, blend and background 2 state, the horizontal-blank
// hooks and the minimap's zoom and camera; the log equals the pinned log
// in golden/. After every step background 2 is empty and no hook is
// left; after the player's effects the windows and the blending are clean
// too.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/chapter_start.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "mapplay/windows/minimap.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kMapEffectsE2eChapter = 5;
constexpr int kMapEffectsE2ePlayerSong = 30;
constexpr int kMapEffectsE2eEnemySong = 31;
constexpr int kMapEffectsE2eOtherSong = 32;
constexpr int kBannerSound = 115;
constexpr int kMapEffectsE2ePlayerSide = 0;
constexpr int kMapEffectsE2eEnemySide = 2;
constexpr int kMapEffectsE2eFrameLimit = 3000;  // for any one step; a stuck chapter fails instead of hanging

constexpr int kMapEffectsE2eSummoner = 24;      // calls up character 63
constexpr int kMapEffectsE2ePhantom = 63;       // the summoned character,
constexpr int kMapEffectsE2ePhantomClass = 81;  // of this class
constexpr int kPhantomWeapon = 31;              // the weapon a low-level summoner's phantom gets
constexpr uint32_t kCanSummon = 0x8000000;
constexpr int kMapEffectsE2eHealer = 2;
constexpr int kBystander = 3;
constexpr int kMapEffectsE2eEnemy = 4;
constexpr int kMapEffectsE2eHealStaff = 75;
constexpr int kSummonCommand = 0x57;
constexpr int kStaffCommand = 0x51;
constexpr int kWoundedHp = 9;

struct MapEffectsE2ePlacement {
  int id;  // the slot the loading gives it
  int character;
  int side;
  int x, y;
  std::vector<int> items;
};
// The healer stands below the summoner; walls to its left and above leave
// the phantom one tile, to its right. A third player unit never acts, so
// that each player phase lasts until the map menu's End.
const MapEffectsE2ePlacement kMapEffectsE2eUnits[] = {
    {0x01, kMapEffectsE2eSummoner, kMapEffectsE2ePlayerSide, 3, 4, {}},
    {0x02, kMapEffectsE2eHealer, kMapEffectsE2ePlayerSide, 3, 5, {kMapEffectsE2eHealStaff}},
    {0x03, kBystander, kMapEffectsE2ePlayerSide, 12, 12, {}},
    {0x81, kMapEffectsE2eEnemy, kMapEffectsE2eEnemySide, 16, 10, {}},
};

const std::vector<std::string> kMapEffectsE2eMap = {
    "....................",  //
    "....................",  //
    "..........f.........",  //
    "...#................",  //
    "..#.................",  //
    "....................",  //
    "......f.............",  //
    "....................",  //
    "..............f.....",  //
    "....................",  //
    "....................",  //
    "......f.............",  //
    "....................",  //
    "....................",  //
};

enum class Until {
  kIdle,         // the player phase's free cursor, settled, the camera still
  kDestination,  // the destination choice
  kMenu,         // a menu open
  kSelection,    // a target selection running
  kMinimapOpen,  // the minimap zoomed in and taking keys
};

// One step of play: a note for the log, the cursor walked to a tile (x < 0:
// where it is), keys made when the step begins, and what ends the step.
struct MapEffectsE2eStep {
  const char* note;
  int x, y;
  std::function<KeyScript()> keys;
  Until until;
};

KeyScript NoKeys() { return KeyScript{}; }

std::vector<MapEffectsE2eStep> TwoTurns() {
  return {
      {"the chapter opens: turn 1's phase start", -1, -1, NoKeys, Until::kIdle},
      // Turn 1.
      {"select the summoner", 3, 4, TapA, Until::kDestination},
      {"stay", -1, -1, TapA, Until::kMenu},
      {"Summon", -1, -1, [] { return Pick(kSummonCommand); }, Until::kSelection},
      {"summon on the free tile", -1, -1, TapA, Until::kIdle},
      {"the summoner is wounded", -1, -1,
       [] {
         UnitBySlot(1)->hp = kWoundedHp;
         return KeyScript{}.Idle(1);
       },
       Until::kIdle},
      {"select the healer", 3, 5, TapA, Until::kDestination},
      {"stay", -1, -1, TapA, Until::kMenu},
      {"Staff", -1, -1, [] { return Pick(kStaffCommand); }, Until::kMenu},
      {"the staff", -1, -1, TapA, Until::kSelection},
      {"heal the summoner", -1, -1, TapA, Until::kIdle},
      {"open the map menu on an empty tile", 8, 9, TapA, Until::kMenu},
      {"End: the enemy phase, then turn 2's", -1, -1, LastEntry, Until::kIdle},
      // Turn 2.
      {"open the minimap", -1, -1, [] { return KeyScript{}.Tap(kKeyStart); }, Until::kMinimapOpen},
      {"scroll left and up, L held on the way up", -1, -1,
       [] { return KeyScript{}.Hold(4, kKeyLeft).Hold(4, kKeyUp | kKeyL).Idle(2); }, Until::kMinimapOpen},
      {"close it", -1, -1, [] { return KeyScript{}.Tap(kKeyB); }, Until::kIdle},
      {"open the map menu on an empty tile", 8, 9, TapA, Until::kMenu},
      {"End: the enemy phase, then turn 3's", -1, -1, LastEntry, Until::kIdle},
  };
}

const ProcCommand kMapEffectsE2eControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

int Bg2EntriesInUse() {
  const uint16_t* map = BgMapBuffer(2);
  int used = 0;
  for (int n = 0; n < kBgMapEntries; ++n) used += map[n] != 0;
  return used;
}

// The display state the log follows, one line per part; each is logged
// when it changes.
std::vector<std::string> DisplayLines() {
  const DisplayRegisterShadow& r = gDisplayRegisterShadow;
  std::ostringstream window;
  const int windows = r.displayControl >> 13 & 7;
  window << "windows " << windows;
  if (windows) {
    window << std::hex << " h0 " << r.windowH[0] << " v0 " << r.windowV[0] << " in " << r.windowIn << " out "
           << r.windowOut;
  }
  std::ostringstream blend;
  const int effect = r.blendControl >> 6 & 3;
  blend << "blend ";
  if (effect) {
    blend << std::hex << r.blendControl << std::dec << " " << int{r.blendAlpha[0]} << "/"
          << int{r.blendAlpha[1]} << " y" << int{r.blendBrightness};
  } else {
    blend << "off";
  }
  std::ostringstream bg2;
  bg2 << "bg2 " << Bg2EntriesInUse() << " entries; hooks " << (kHBlankHookA.Get() ? "A" : "-")
      << (kHBlankHookB.Get() ? "B" : "-");
  std::ostringstream minimap;
  if (Proc* proc = ProcFindByScript(kMinimapScript)) {
    const MinimapProc* map = ProcUserArea<MinimapProc>(proc);
    minimap << "minimap zoom " << map->animStep << " camera " << gMapScreenState.cameraX << ","
            << gMapScreenState.cameraY;
  } else {
    minimap << "no minimap";
  }
  return {window.str(), blend.str(), bg2.str(), minimap.str()};
}

class MapEffectsE2eTest : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    PutWalkingClass(kFootClass, 5, FootCosts());
    PutWalkingClass(kMapEffectsE2ePhantomClass, 5, FootCosts());
    for (int character : {kMapEffectsE2eSummoner, kMapEffectsE2eHealer, kBystander, kMapEffectsE2eEnemy}) {
      CharacterSheet sheet = Character(character, kFootClass);
      sheet.baseHp = 18;
      if (character == kMapEffectsE2eSummoner) sheet.abilities = kCanSummon;
      rom_.PutCharacter(character, sheet);
    }
    CharacterSheet phantom = Character(kMapEffectsE2ePhantom, kMapEffectsE2ePhantomClass);
    phantom.baseHp = 10;
    rom_.PutCharacter(kMapEffectsE2ePhantom, phantom);
    ItemSheet weapon = Item(kPhantomWeapon, kItemWeapon, 2, 40, 10);
    weapon.range = 0x11;
    rom_.PutItem(kPhantomWeapon, weapon);
    rom_.PutItem(kMapEffectsE2eHealStaff, Item(kMapEffectsE2eHealStaff, kItemStaff, 4, 5, 0));
    PutHelpBoxGraphics(rom_.Builder());
    BuildRom();
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
    recorder_.WatchRangesAndPath();
    recorder_.WatchSongs(
        {kMapEffectsE2ePlayerSong, kMapEffectsE2eEnemySong, kMapEffectsE2eOtherSong, kBannerSound});
    for (const MapEffectsE2ePlacement& p : kMapEffectsE2eUnits) recorder_.WatchUnits({p.id});
  }

  // The chapter: its map, the phase songs, and event data whose opening
  // event loads the three units where they stand.
  void BuildRom() {
    std::vector<uint8_t> list;
    for (const MapEffectsE2ePlacement& p : kMapEffectsE2eUnits) {
      AppendUnitDefinition(list, p.character, kFootClass, p.side, p.x, p.y, p.items);
    }
    const uint32_t units = PlaceUnitList(list);
    const uint32_t opening = LoadUnitsAndWait(units).End().Place(rom_.Builder());
    AddMapPlayChapter(kMapEffectsE2eChapter, kMapEffectsE2eMap, opening,
                      {kMapEffectsE2ePlayerSong, kMapEffectsE2eEnemySong, kMapEffectsE2eOtherSong});
    AddSilentSongs(rom_.Builder(), {kBannerSound});
    rom_.SetText(0x675, "Summon");
    rom_.SetText(0x65E, "Staff");
    rom_.SetText(0x677, "Wait");
    rom_.SetText(0x682, "End");
  }

  void Frame(uint16_t keys = 0) {
    RunMapPlayFrame(keys);
    recorder_.Poll();
    ++stepFrames_;
    const std::vector<std::string> lines = DisplayLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i < lastLines_.size() && lines[i] == lastLines_[i]) continue;
      std::string line = "+";
      line += std::to_string(stepFrames_);
      line += ' ';
      line += lines[i];
      recorder_.State(line);
    }
    lastLines_ = lines;
  }

  bool Reached(Until until) const {
    switch (until) {
      case Until::kIdle:
        return recorder_.PhaseRoutineName() == "idle" && logicLock == 0 && MapCursorSettled() &&
               !ProcFindByScript(kCameraGlideScript) && !IsEventRunning();
      case Until::kDestination: return recorder_.PhaseRoutineName() == "destination" && MapCursorSettled();
      case Until::kMenu: return FindMenu() != nullptr;
      case Until::kSelection: return SelectionRunning();
      case Until::kMinimapOpen: {
        const Proc* minimap = ProcFindByScript(kMinimapScript);
        return minimap && minimap->routine == UpdateMinimap && gMapScreenState.cameraX % 16 == 0 &&
               gMapScreenState.cameraY % 16 == 0;
      }
    }
    return false;
  }

  // Nothing of an effect is left: background 2 is empty, no
  // horizontal-blank hook runs, the windows are off and no blend is left
  // but the map windows' own (an alpha blend with BG1 alone as its first
  // target), which also replaces what a phase's banner left.
  void ExpectCleanDisplay(const MapEffectsE2eStep& step) const {
    const DisplayRegisterShadow& r = gDisplayRegisterShadow;
    EXPECT_EQ(Bg2EntriesInUse(), 0) << "background 2 after: " << step.note;
    EXPECT_EQ(kHBlankHookA.Get(), nullptr) << "hook A after: " << step.note;
    EXPECT_EQ(kHBlankHookB.Get(), nullptr) << "hook B after: " << step.note;
    EXPECT_EQ(r.displayControl & 0xE000, 0) << "windows after: " << step.note;
    const int effect = r.blendControl & 0x00C0;
    EXPECT_TRUE(effect == 0 || (effect == 0x40 && (r.blendControl & 0x3F) == 0x02))
        << "blend 0x" << std::hex << r.blendControl << " after: " << step.note;
  }

  // Each step: its keys, then frames until it is over; the frames it took
  // close it in the log.
  void PlaySteps(const std::vector<MapEffectsE2eStep>& steps) {
    for (const MapEffectsE2eStep& step : steps) {
      recorder_.Note(step.note);
      stepFrames_ = 0;
      KeyScript keys;
      if (step.x >= 0) keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, step.x, step.y);
      keys.Then(step.keys());
      for (const KeyRow& row : keys.Rows())
        for (int n = 0; n < row.frames; ++n) Frame(row.keys);
      while (!Reached(step.until)) {
        ASSERT_LT(stepFrames_, kMapEffectsE2eFrameLimit) << "still in: " << step.note << "\n"
                                                         << recorder_.Text(true);
        Frame();
      }
      recorder_.State("= " + std::to_string(stepFrames_) + " frames");
      if (step.until == Until::kIdle) ExpectCleanDisplay(step);
    }
  }

  MapPlayRecorder recorder_;
  int stepFrames_ = 0;
  std::vector<std::string> lastLines_;
};

TEST_F(MapEffectsE2eTest, TwoTurnsOfEffectsMatchThePinnedLogAndLeaveTheDisplayClean) {
  Proc* controller = ProcSpawn(kMapEffectsE2eControllerScript, 1);
  gPlayState.chapter = kMapEffectsE2eChapter;
  recorder_.Start();
  lastLines_ = DisplayLines();
  StartChapter(controller);
  PlaySteps(TwoTurns());
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(gPlayState.turn, 3);
  EXPECT_EQ(UnitBySlot(1)->hp, 18) << "the staff healed the summoner";
  const MapUnit* phantom = FindUnitByCharacter(kMapEffectsE2ePhantom);
  ASSERT_NE(phantom, nullptr) << "the summon called up no phantom";
  EXPECT_EQ(phantom->x, 4);
  EXPECT_EQ(phantom->y, 4);
  EXPECT_EQ(phantom->items[0] & 0xFF, kPhantomWeapon);
  const std::string log = recorder_.Text();

  ExpectMatchesGolden("mapplay", "map_effects_e2e.log", log);
}

}  // namespace
