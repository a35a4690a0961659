// The hover windows played headless: a 15 x 10 chapter whose opening event
// loads a player unit and an enemy; injected keys take the cursor over the
// unit (upper-left), a wall (upper-right), a fort (lower-left) and empty
// ground (lower-right), and back to the unit. Two logs equal the pinned
// files in golden/: each frame's corner, slide step and sliding flag of
// every window, and the BG0 and BG1 tile maps once the windows rest in each
// quadrant. The same walk on the readable font, with named units, terrains
// and goal, pins the text the windows show as they settle. A second chapter
// opens a heal-staff and a rescue selection and checks each shows its info
// windows and its hint.
//
// To write the logs anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/chapter_start.h"
#include "mapplay/camera_glide.h"
#include "mapplay/windows/help_box.h"
#include "mapplay/windows/side_windows.h"
#include "mapplay/windows/target_info_windows.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kMapWindowsE2eChapter = 6;
constexpr int kMapWindowsE2ePlayerSong = 30;
constexpr int kMapWindowsE2eEnemySong = 31;
constexpr int kMapWindowsE2eOtherSong = 32;
constexpr int kMapWindowsE2ePlayerSide = 0;
constexpr int kMapWindowsE2eEnemySide = 2;
constexpr int kFortTerrain = 17;
constexpr int kMapWindowsE2eFrameLimit = 3000;
constexpr int kRestFrames = 40;
constexpr int kMapWindowsE2eNames = 0xA00;         // character c's name is this text plus c
constexpr int kMapWindowsE2eTerrainNames = 0xA40;  // terrain t's name is this text plus t
constexpr int kMapWindowsE2eGoalText = 0xA3F;

const std::vector<std::string> kMapWindowsE2eMap = {
    "...............",  //
    "...............",  //
    "...........#...",  //
    "...........#...",  //
    "...............",  //
    "...............",  //
    "...F...........",  //
    "...............",  //
    "...............",  //
    "...............",  //
};

struct MapWindowsE2ePlacement {
  int character;
  int side;
  int x, y;
};
constexpr MapWindowsE2ePlacement kMapWindowsE2eUnits[] = {
    {1, kMapWindowsE2ePlayerSide, 2, 1},
    {2, kMapWindowsE2eEnemySide, 13, 9},
};

// The selections' chapter: a healer and a strong rescuer beside a wounded
// unit.
constexpr int kMapWindowsE2eHealer = 3;
constexpr int kRescuer = 4;
constexpr int kMapWindowsE2eHealStaff = 75;
constexpr int kMapWindowsE2eStaffCommand = 0x51;
constexpr int kRescueCommand = 0x63;
constexpr int kHealHint = 2134;
constexpr int kRescueHint = 2122;
constexpr MapWindowsE2ePlacement kSelectionUnits[] = {
    {1, kMapWindowsE2ePlayerSide, 2, 1},
    {2, kMapWindowsE2eEnemySide, 13, 9},
    {kMapWindowsE2eHealer, kMapWindowsE2ePlayerSide, 3, 1},
    {kRescuer, kMapWindowsE2ePlayerSide, 2, 2},
};

// Where the cursor goes, and what lies there.
struct Stop {
  const char* what;
  int x, y;
};
constexpr Stop kStops[] = {
    {"the unit, upper-left", 2, 1},       {"a wall, upper-right", 11, 3}, {"a fort, lower-left", 3, 6},
    {"empty ground, lower-right", 11, 8}, {"the unit again", 2, 1},
};

// A block of width x height entries, each the value.
std::vector<uint8_t> Block(int width, int height, uint16_t value) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
  for (int i = 0; i < width * height; ++i) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  return bytes;
}

const ProcCommand kMapWindowsE2eControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

class MapWindowsEndToEndTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    PutWalkingClass(kFootClass, 5, FootCosts());
    for (int character = 1; character <= 4; ++character) {
      CharacterSheet sheet = Character(character, kFootClass);
      sheet.baseHp = 18;
      if (character == kRescuer) sheet.conBonus = 5;
      rom_.PutCharacter(character, sheet);
    }
    rom_.PutItem(kMapWindowsE2eHealStaff, Item(kMapWindowsE2eHealStaff, kItemStaff, 4, 5, 0));
    BuildRom();
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
  }

  void BuildRom() {
    std::vector<uint8_t> list;
    for (const MapWindowsE2ePlacement& p : units_) {
      const std::vector<int> items = p.character == kMapWindowsE2eHealer
                                         ? std::vector<int>{kMapWindowsE2eHealStaff}
                                         : std::vector<int>{};
      AppendUnitDefinition(list, p.character, kFootClass, p.side, p.x, p.y, items);
    }
    list.resize(list.size() + sizeof(UnitDefinition), 0);
    const uint32_t units = rom_.Builder().Add(list);
    const uint32_t opening =
        EventScript().OpWord(0x2C, 0, {0}, units).Op(0x30, 0).End().Place(rom_.Builder());
    const uint32_t ending = EventScript().End().Place(rom_.Builder());
    const uint32_t emptyList = rom_.Builder().Add(std::vector<uint8_t>(16, 0));
    std::vector<uint8_t> eventData(kChapterEventDataBytes, 0);
    for (int i = 0; i < 10; ++i) std::memcpy(&eventData[4 * i], &emptyList, 4);
    std::memcpy(&eventData[kChapterEventOpeningOffset], &opening, 4);
    std::memcpy(&eventData[kChapterEventEndingOffset], &ending, 4);

    MapPlan plan;
    plan.width = 15;
    plan.height = 10;
    for (const std::string& row : kMapWindowsE2eMap)
      for (char c : row) plan.numbers.push_back(c == 'F' ? kFortTerrain : TerrainOf(c));
    plan.eventData = eventData;
    plan.wallHp = 30;
    ChapterInfo info = AddChapterMap(kMapWindowsE2eChapter, plan);
    info.playerSong = kMapWindowsE2ePlayerSong;
    info.enemySong = kMapWindowsE2eEnemySong;
    info.otherSong = kMapWindowsE2eOtherSong;
    info.introSong = 0xFFFF;
    info.goalKind = 1;  // rout: the goal window counts the enemies
    if (readable_) {
      info.textField140 = kMapWindowsE2eGoalText;
      rom_.SetText(kMapWindowsE2eGoalText, "Rout them");
    }
    rom_.AddChapter(kMapWindowsE2eChapter, info);
    AddSilentSongs(rom_.Builder(),
                   {kMapWindowsE2ePlayerSong, kMapWindowsE2eEnemySong, kMapWindowsE2eOtherSong});
    AddSilentSongs(rom_.Builder(), {101, 103, 104, 105, 106, 107, 108, 115});
    EventScript().End().PlaceAt(rom_.Builder(), kEventEpilogueScript);

    // The windows' frames and labels, each block of one value, and the
    // fort's bonuses.
    RomBuilder& rom = rom_.Builder();
    if (readable_) {
      PutReadableText();
    } else {
      PutTestFont(rom);
    }
    rom.PutBytes(0x08ADBDAC, Block(7, 6, 0x0011));   // terrain frame
    rom.PutBytes(0x08ADBE04, Block(13, 6, 0x0022));  // unit frame
    rom.PutBytes(0x08ADC0C4, Block(12, 5, 0x0031));  // goal frame, one line
    rom.PutBytes(0x08ADC03C, Block(12, 5, 0x0032));  // goal frame, two lines
    rom.PutBytes(0x08ADC00C, Block(4, 2, 0x0041));   // terrain labels
    rom.PutBytes(0x08ADC024, Block(3, 2, 0x0043));   // wall labels
    rom.PutBytes(0x08ADC034, Block(2, 1, 0x0044));   // 100
    rom.Put8(0x08F07BA8 + kFortTerrain, 1);
    rom.Put8(0x08F08756 + kFortTerrain, 20);
    rom.Put8(0x08F08715 + kFortTerrain, 2);
    rom_.SetText(419, "Left");
    rom_.SetText(kHealHint, std::string(4, 'H'));    // 32 pixels: two columns
    rom_.SetText(kRescueHint, std::string(8, 'H'));  // 64 pixels: three
    PutHelpBoxGraphics(rom);
  }

  // Letters, skins and words a person reads: the units' and the terrains'
  // names.
  void PutReadableText() {
    RomBuilder& rom = rom_.Builder();
    PutReadableFont(rom);
    PutReadableWindowSkins(rom);
    PutReadableMenuTexts(rom_);
    PutReadableMapWindowTexts(rom_);
    static const char* const kUnitNames[] = {"Ash", "Orm", "Cole", "Dara"};
    for (int character = 1; character <= 4; ++character) {
      CharacterSheet sheet = Character(character, kFootClass);
      sheet.baseHp = 18;
      if (character == kRescuer) sheet.conBonus = 5;
      sheet.nameTextId = static_cast<uint16_t>(kMapWindowsE2eNames + character);
      rom_.SetText(sheet.nameTextId, kUnitNames[character - 1]);
      rom_.PutCharacter(character, sheet);
    }
    const std::pair<int, const char*> terrains[] = {
        {ascii_terrain::kPlain, "Plain"}, {ascii_terrain::kWall, "Wall"}, {kFortTerrain, "Fort"}};
    for (const auto& [terrain, name] : terrains) {
      const int id = kMapWindowsE2eTerrainNames + terrain;
      rom.Put16(kTerrainNameTable + 2u * static_cast<uint32_t>(terrain), static_cast<uint16_t>(id));
      rom_.SetText(id, name);
    }
  }

  void Frame(uint16_t keys = 0) {
    RunMapPlayFrame(keys);
    recorder_.Poll();
    LogWindows();
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kMapWindowsE2eFrameLimit) << "still waiting: " << what << "\n" << recorder_.Text();
      Frame();
    }
  }

  bool Idle() const {
    return recorder_.PhaseRoutineName() == "idle" && logicLock == 0 && MapCursorSettled() &&
           !ProcFindByScript(kCameraGlideScript);
  }

  // One line per frame once the windows exist: each window's corner, step
  // and sliding flag.
  void LogWindows() {
    struct Named {
      const char* name;
      const ProcCommand* script;
    };
    static constexpr Named kWindows[] = {
        {"TI", kTerrainWindowScript}, {"UI1", kUnitWindowScript}, {"PI", kGoalWindowScript}};
    std::ostringstream line;
    bool any = false;
    for (const Named& w : kWindows) {
      Proc* proc = ProcFindByScript(w.script);
      if (!proc) continue;
      any = true;
      const SideWindowProc* window = ProcUserArea<SideWindowProc>(proc);
      line << " " << w.name << " " << int{window->corner} << "/" << window->step << "/"
           << int{window->sliding};
    }
    if (!any) return;
    const std::string text = line.str();
    cornerLog_ << std::setw(4) << ++frames_ << " (" << gMapScreenState.cursorX << ","
               << gMapScreenState.cursorY << ")" << text << "\n";
  }

  void DumpMaps(const char* what) {
    mapLog_ << "== " << what << "\n";
    for (int bg = 0; bg < 2; ++bg) {
      mapLog_ << "BG" << bg << "\n";
      const uint16_t* map = BgMapBuffer(bg);
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x)
          mapLog_ << std::hex << std::setw(4) << std::setfill('0') << map[y * 32 + x] << (x == 29 ? "" : " ");
        mapLog_ << std::dec << std::setfill(' ') << "\n";
      }
    }
  }

  // Walks the cursor to (x, y) and makes the keys there, then waits.
  void At(int x, int y, const KeyScript& then, const std::function<bool()>& done, const char* what) {
    KeyScript keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, x, y);
    keys.Then(then);
    for (const KeyRow& row : keys.Rows())
      for (int n = 0; n < row.frames; ++n) Frame(row.keys);
    WaitUntil(done, what);
  }

  // The chapter started and its player phase waited for.
  void StartToPlayerPhase() {
    Proc* controller = ProcSpawn(kMapWindowsE2eControllerScript, 1);
    gPlayState.chapter = kMapWindowsE2eChapter;
    ASSERT_TRUE(ArrangeChapterNodeKind(kStoryNode));
    recorder_.Start();
    StartChapter(controller);
    WaitUntil([&] { return Idle(); }, "the player phase");
  }

  void Rest() {
    for (int i = 0; i < kRestFrames; ++i) Frame();
  }

  // Walks the cursor to the stop and lets the windows come to rest there.
  void RestAt(const Stop& stop) {
    const KeyScript keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, stop.x, stop.y);
    for (const KeyRow& row : keys.Rows())
      for (int n = 0; n < row.frames; ++n) Frame(row.keys);
    Rest();
  }

  bool readable_ = false;  // the readable font and names in place of the test font
  std::vector<MapWindowsE2ePlacement> units_{std::begin(kMapWindowsE2eUnits), std::end(kMapWindowsE2eUnits)};
  MapPlayRecorder recorder_;
  std::ostringstream cornerLog_;
  std::ostringstream mapLog_;
  int frames_ = 0;
};

TEST_F(MapWindowsEndToEndTest, TheWindowsFollowTheCursorThroughTheFourQuadrants) {
  StartToPlayerPhase();
  ASSERT_FALSE(HasFatalFailure());
  Rest();
  DumpMaps("start");
  for (const Stop& stop : kStops) {
    cornerLog_ << "-- " << stop.what << "\n";
    RestAt(stop);
    ASSERT_EQ(gMapScreenState.cursorX, stop.x);
    ASSERT_EQ(gMapScreenState.cursorY, stop.y);
    for (const ProcCommand* script : {kTerrainWindowScript, kUnitWindowScript, kGoalWindowScript}) {
      if (const Proc* proc = ProcFindByScript(script)) {
        EXPECT_EQ(ProcUserArea<SideWindowProc>(const_cast<Proc*>(proc))->sliding, 0) << stop.what;
      }
    }
    DumpMaps(stop.what);
  }
  ExpectMatchesGolden("mapplay", "map_windows_e2e_corners.log", cornerLog_.str());
  ExpectMatchesGolden("mapplay", "map_windows_e2e_maps.log", mapLog_.str());
}

// The same walk read as a player reads it: the terrain window's name and
// bonuses, the unit window's name, the goal window's lines.
class MapWindowsTextTest : public MapWindowsEndToEndTest {
 protected:
  void SetUp() override {
    readable_ = true;
    MapWindowsEndToEndTest::SetUp();
    recorder_.WatchText();
  }
};

TEST_F(MapWindowsTextTest, TheWindowsReadWhatLiesUnderTheCursor) {
  StartToPlayerPhase();
  ASSERT_FALSE(HasFatalFailure());
  Rest();
  for (const Stop& stop : kStops) {
    recorder_.Note(stop.what);
    RestAt(stop);
  }
  ExpectMatchesGolden("mapplay", "map_windows_e2e_text.log", recorder_.Text());
}

class MapWindowsSelectionTest : public MapWindowsEndToEndTest {
 protected:
  void SetUp() override {
    units_.assign(std::begin(kSelectionUnits), std::end(kSelectionUnits));
    MapWindowsEndToEndTest::SetUp();
    StartToPlayerPhase();
    FindUnitByCharacter(1)->hp = 9;
  }

  // Selects the unit of `character` where it stands and opens its command.
  void OpenCommand(int character, int command) {
    const MapUnit* unit = FindUnitByCharacter(character);
    ASSERT_NE(unit, nullptr);
    const auto destination = [&] {
      return recorder_.PhaseRoutineName() == "destination" && MapCursorSettled();
    };
    const auto menuOpen = [] { return FindMenu() != nullptr; };
    At(unit->x, unit->y, TapA(), destination, "the move");
    At(unit->x, unit->y, TapA(), menuOpen, "the action menu");
    At(
        unit->x, unit->y, Pick(command), [&] { return menuOpen() || SelectionRunning(); }, "the command");
  }

  // The selection's info windows and its hint (told by its column count),
  // once it has rested on its first candidate; B then ends both.
  void ExpectSelectionShows(int windows, int hintColumns) {
    for (int i = 0; i < kRestFrames; ++i) Frame();
    int running = 0;
    for (const Proc& proc : gProcPool)
      running += ProcIsLive(&proc) && proc.scriptStart == kTargetInfoWindowScript;
    EXPECT_EQ(running, windows);
    ASSERT_TRUE(IsHelpMessageBoxShown());
    Proc* box = ProcFindByScript(kHelpMessageBoxScript);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ProcUserArea<HelpMessageBoxProc>(box)->columnCount, hintColumns);
    Frame(kKeyB);
    for (int i = 0; i < kRestFrames; ++i) Frame();
    EXPECT_FALSE(SelectionRunning());
    EXPECT_EQ(ProcFindByScript(kTargetInfoWindowScript), nullptr) << "the windows end with the selection";
    EXPECT_FALSE(IsHelpMessageBoxShown()) << "the hint ends with the selection";
  }
};

TEST_F(MapWindowsSelectionTest, AHealStaffSelectionShowsTheHpWindowAndItsHint) {
  ASSERT_FALSE(HasFatalFailure());
  OpenCommand(kMapWindowsE2eHealer, kMapWindowsE2eStaffCommand);
  WaitUntil([] { return FindMenu() != nullptr; }, "the staff list");
  Frame(kKeyA);
  WaitUntil(SelectionRunning, "the heal selection");
  ASSERT_FALSE(HasFatalFailure());
  ExpectSelectionShows(1, 2);
}

TEST_F(MapWindowsSelectionTest, ARescueSelectionShowsTheCompareWindowsAndItsHint) {
  ASSERT_FALSE(HasFatalFailure());
  OpenCommand(kRescuer, kRescueCommand);
  WaitUntil(SelectionRunning, "the rescue selection");
  ASSERT_FALSE(HasFatalFailure());
  ExpectSelectionShows(2, 3);
}

// The rescue selection read as a player reads it: the two compare windows,
// the rescuer's aid against the candidate's constitution.
class MapWindowsSelectionTextTest : public MapWindowsSelectionTest {
 protected:
  void SetUp() override {
    readable_ = true;
    MapWindowsSelectionTest::SetUp();
  }
};

TEST_F(MapWindowsSelectionTextTest, TheRescueCompareWindowsReadTheAidAndTheConstitution) {
  ASSERT_FALSE(HasFatalFailure());
  recorder_.Clear();
  recorder_.WatchText();
  recorder_.Start();
  recorder_.Note("the rescuer's commands, then Rescue");
  OpenCommand(kRescuer, kRescueCommand);
  WaitUntil(SelectionRunning, "the rescue selection");
  ASSERT_FALSE(HasFatalFailure());
  recorder_.Note("the rescue selection, resting on its first candidate");
  Rest();
  ExpectMatchesGolden("mapplay", "map_windows_e2e_rescue_text.log", recorder_.Text());
}

}  // namespace
