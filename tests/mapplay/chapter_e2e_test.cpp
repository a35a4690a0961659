// A chapter for playing headless by injected keys: a 15 x 10 map with two
// player units and two enemies, loaded by its opening event, and the steps
// that drive the player phase through the map-play harness.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/player_phase.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/map_screen_state.h"
#include "rules/move_unit.h"
#include "rules/save_memory.h"
#include "rules/suspend_save.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/rules/ascii_chapter.h"
#include "tests/rules/faulty_save_ram.h"

namespace {

constexpr int kChapter = 5;
constexpr int kPlayerSong = 30;
constexpr int kEnemySong = 31;
constexpr int kOtherSong = 32;
constexpr int kSounds[] = {101, 103, 104, 105, 106, 107, 108, 115};
constexpr int kPlayerSide = 0;
constexpr int kEnemySide = 2;
constexpr int kFrameLimit = 3000;  // for any one wait; a stuck chapter fails instead of hanging

struct Placement {
  int id;  // the slot the loading gives it, watched by the recorder
  int character;
  int side;
  int x, y;
};
constexpr Placement kUnits[] = {
    {0x01, 1, kPlayerSide, 2, 3},
    {0x02, 2, kPlayerSide, 3, 6},
    {0x81, 3, kEnemySide, 12, 2},
    {0x82, 4, kEnemySide, 12, 7},
};

const std::vector<std::string> kMap = {
    "...............",  //
    "..........f....",  //
    "...............",  //
    "......f........",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "......f....f...",  //
    "...............",  //
    "...............",  //
};

// What a step waits for before its keys.
enum class Wait {
  kIdle,         // the player phase's free cursor, not between tiles
  kDestination,  // the destination choice
  kMenu,         // a menu holding game logic
};

// One step of play: a note for the log, a wait, the cursor walked to a
// tile (x < 0: where it is), then keys.
struct Step {
  const char* note;
  Wait wait;
  int x, y;
  KeyScript keys;
};

class ChapterEndToEndTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    PutWalkingClass(kFootClass, 5, FootCosts());
    for (int character = 1; character <= 4; ++character)
      rom_.PutCharacter(character, Character(character, kFootClass));
    BuildRom();
    rom_.Install();
    SoundInit();
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    ProcSystemInit();
    InitKeyState(gKeyState);
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    WipeAllUnitRecords();
    GameOptions() = 0;
    logicLock = 0;
    SeedRandom(11);
    recorder_.WatchSongs({kPlayerSong, kEnemySong, kOtherSong});
    for (int id : kSounds) recorder_.WatchSongs({id});
    for (const Placement& p : kUnits) recorder_.WatchUnits({p.id});
  }

  // The chapter: its map, the phase songs, and event data whose opening
  // event loads the four units where they stand.
  void BuildRom() {
    std::vector<uint8_t> list;
    for (const Placement& p : kUnits) {
      UnitDefinition definition{};
      definition.character = static_cast<uint8_t>(p.character);
      definition.unitClass = kFootClass;
      WriteBitField(definition.word, 1, 2, static_cast<uint32_t>(p.side));
      WriteBitField(definition.word, 3, 5, 1);
      WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(p.x));
      WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(p.y));
      const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
      list.insert(list.end(), raw, raw + sizeof definition);
    }
    list.resize(list.size() + sizeof(UnitDefinition), 0);
    const uint32_t units = rom_.Builder().Add(list);
    const uint32_t opening =
        EventScript().OpWord(0x2C, 0, {0}, units).Op(0x30, 0).End().Place(rom_.Builder());
    const uint32_t emptyList = rom_.Builder().Add(std::vector<uint8_t>(16, 0));
    std::vector<uint8_t> eventData(kChapterEventDataBytes, 0);
    for (int list = 0; list < 10; ++list) std::memcpy(&eventData[4 * list], &emptyList, 4);
    std::memcpy(&eventData[kChapterEventOpeningOffset], &opening, 4);
    std::memcpy(&eventData[kChapterEventEndingOffset], &opening, 4);

    MapPlan plan;
    plan.width = 15;
    plan.height = 10;
    for (const std::string& row : kMap)
      for (char c : row) plan.numbers.push_back(TerrainOf(c));
    plan.eventData = eventData;
    ChapterInfo info = AddChapterMap(kChapter, plan);
    info.playerSong = kPlayerSong;
    info.enemySong = kEnemySong;
    info.otherSong = kOtherSong;
    info.introSong = 0xFFFF;
    rom_.AddChapter(kChapter, info);

    AddSilentSongs(rom_.Builder(), {kPlayerSong, kEnemySong, kOtherSong});
    AddSilentSongs(rom_.Builder(), {101, 103, 104, 105, 106, 107, 108, 115});
    // Every event ends through the epilogue script.
    EventScript().End().PlaceAt(rom_.Builder(), kEventEpilogueScript);
  }

  void Frame(uint16_t keys = 0) {
    RunMapPlayFrame(keys);
    recorder_.Poll();
    AfterPoll();
  }

  // Frames until `done`; fails the test on the limit.
  void WaitUntil(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kFrameLimit) << "still waiting: " << what << "\n" << recorder_.Text();
      Frame();
    }
  }

  static bool CursorSettled() {
    return gMapScreenState.cursorShownX % 16 == 0 && gMapScreenState.cursorShownY % 16 == 0 &&
           gMapScreenState.cursorShownX == gMapScreenState.cursorTargetX &&
           gMapScreenState.cursorShownY == gMapScreenState.cursorTargetY;
  }

  bool Waited(Wait wait) const {
    switch (wait) {
      case Wait::kIdle: return recorder_.PhaseRoutineName() == "idle" && logicLock == 0 && CursorSettled();
      case Wait::kDestination: return recorder_.PhaseRoutineName() == "destination" && CursorSettled();
      case Wait::kMenu: return logicLock != 0;
    }
    return false;
  }

  void PlaySteps(const std::vector<Step>& steps, size_t first) {
    for (size_t i = first; i < steps.size(); ++i) {
      const Step& step = steps[i];
      WaitUntil([&] { return Waited(step.wait); }, step.note);
      if (HasFatalFailure()) return;
      recorder_.Note(step.note);
      KeyScript keys;
      if (step.x >= 0) keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, step.x, step.y);
      keys.Then(step.keys);
      stepsStarted_ = i + 1;
      for (const KeyRow& row : keys.Rows())
        for (int n = 0; n < row.frames; ++n) Frame(row.keys);
    }
  }

  // The end of the run: the fourth turn's player phase at its free cursor.
  void RunToTurnFour() {
    WaitUntil([&] { return gPlayState.turn == 4 && Waited(Wait::kIdle); }, "the fourth turn");
  }

  // Keeps the save memory of the latest idle suspend save written while
  // keys were still to come, and the steps that had begun by then.
  void AfterPoll() {
    const std::vector<MapPlayEntry>& entries = recorder_.Entries();
    for (; seenEntries_ < entries.size(); ++seenEntries_) {
      const MapPlayEntry& entry = entries[seenEntries_];
      if (entry.kind != MapPlayEvent::kSuspend || entry.value != 0 || !keepSaves_) continue;
      const uint8_t* save = ConsoleAddress<const uint8_t>(kSaveRamBase);
      lastIdleSave_.assign(save, save + kSaveRamSize);
      lastIdleSaveStep_ = stepsStarted_;
    }
  }

  MapPlayRecorder recorder_;
  size_t stepsStarted_ = 0;  // steps whose keys began
  size_t seenEntries_ = 0;
  bool keepSaves_ = true;
  std::vector<uint8_t> lastIdleSave_;
  size_t lastIdleSaveStep_ = 0;
};

TEST_F(ChapterEndToEndTest, TheOpeningEventLoadsTheFourUnits) {
  LoadMap(kChapter);
  uint32_t opening;
  std::memcpy(&opening,
              static_cast<const uint8_t*>(GetChapterEventData(kChapter)) + kChapterEventOpeningOffset,
              sizeof opening);
  StartEvent(ConsoleAddress<const uint8_t>(opening), kEventKindMap);
  WaitUntil([] { return !IsEventRunning(); }, "the opening event");
  for (const Placement& p : kUnits) {
    SCOPED_TRACE(p.id);
    const MapUnit* unit = UnitBySlot(p.id);
    ASSERT_NE(unit->character, nullptr);
    EXPECT_EQ(unit->character->number, p.character);
    EXPECT_EQ(unit->x, p.x);
    EXPECT_EQ(unit->y, p.y);
    EXPECT_EQ(gBattleMapGrids.UnitMap[p.y][p.x], p.id);
  }
}

}  // namespace
