// One whole frame of chapter 0's player phase on a 30 x 20 map with 30 units
// (10 of the player's, 20 enemies), as the program runs it: a pass of the
// game loop walks the process trees (the player phase and the map task among
// them), then the console frame renders the 160 lines and mixes the sound of
// the phase song. The game starts through its entry routine, holds its
// controller and starts the chapter, whose opening event loads the units.
// Goal: under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/mixer.h"
#include "events/event_interpreter.h"
#include "flow/chapter_start.h"
#include "flow/game_controller.h"
#include "game/game_entry.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/player_phase.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_task.h"
#include "rules/unit_table.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/game_loop.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/range_square_rom.h"
#include "tests/harness/song_writer.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kChapter = 0;
constexpr int kPlayerUnits = 10;
constexpr int kEnemyUnits = 20;
constexpr int kPlayerSide = 0;
constexpr int kEnemySide = 2;
constexpr int kPlayerSong = 30;
constexpr int kEnemySong = 31;
constexpr int kOtherSong = 32;
constexpr int kRiderClass = 2;
constexpr int kSmallSprite = 1;  // 16 x 16 in the example map-sprite table
constexpr int kTallSprite = 11;  // 16 x 32
constexpr int kSetUpFrameLimit = 3000;
// The four backgrounds and the sprites.
constexpr uint16_t kShownLayers =
    kDisplayBg0 | kDisplayBg0 << 1 | kDisplayBg0 << 2 | kDisplayBg0 << 3 | kDisplaySprites;

const std::vector<std::string> kMap = {
    "..............................",  //
    "....ff.........mm.............",  //
    "...fff........mmm.......~~....",  //
    "....f..........m........~~....",  //
    "........................~~....",  //
    "...........ff...........~~....",  //
    "..........fff.................",  //
    "...##.....................f...",  //
    "...##..........~~~~......fff..",  //
    "...............~~~~.......f...",  //
    "..............................",  //
    ".......mm.....................",  //
    "......mmm..........ff.........",  //
    "...................ff.....##..",  //
    "..............................",  //
    "..ff.............~~...........",  //
    "..ff.............~~......mm...",  //
    "..........................m...",  //
    "..............................",  //
    "..............................",  //
};

struct Placement {
  int side;
  int x, y;
};

// The player's two rows at the bottom left, the enemies in a grid to the
// upper right.
std::vector<Placement> Placements() {
  std::vector<Placement> units;
  for (int i = 0; i < kPlayerUnits; ++i) units.push_back({kPlayerSide, 2 + 2 * (i % 5), 16 + 2 * (i / 5)});
  for (int i = 0; i < kEnemyUnits; ++i) units.push_back({kEnemySide, 11 + 4 * (i % 5), 3 * (i / 5)});
  return units;
}

// A song of four sample tracks and two square tracks, each playing two
// notes with a slow vibrato, looping for ever.
uint32_t AddBusySong(SongWriter& songs) {
  std::vector<int8_t> samples(1024);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int8_t>((i * 37) % 200 - 100);
  const uint32_t wave = songs.AddWave(samples, 11025, true);
  const VoiceRecord table[] = {SampleVoice(wave), ToneVoice(1, 2, 1, 2, 10, 3), ToneVoice(2, 1, 1, 2, 10, 3)};
  const uint32_t voices = songs.AddVoices(table);
  const int trackVoices[] = {0, 0, 0, 0, 1, 2};
  std::vector<TrackWriter> tracks;
  for (int i = 0; i < 6; ++i) {
    TrackWriter track;
    track.Command(song::kVoice, {uint8_t(trackVoices[i])})
        .Command(song::kVolume, {90})
        .Command(song::kTempo, {75})
        .Command(song::kLfoSpeed, {12})
        .Command(song::kModDepth, {20});
    const TrackWriter::Label again = track.Here();
    track.Note(48, 48 + 5 * i, 100).Wait(48).Note(48, 52 + 5 * i, 90).Wait(48).Jump(again);
    tracks.push_back(track);
  }
  return songs.AddSong(tracks, voices);
}

class ChapterFrame : public MapPlayChapterTest {
 public:
  void TestBody() override {}

  // The ROM, the game's start and the chapter, run until the player phase
  // waits at its free cursor; false when it never gets there.
  bool Open() {
    SetUp();
    BuildRom();
    stepper_ = std::make_unique<FrameStepper>(WholeGameLoop());
    stepper_->SetPaced(false);
    PrepareGameData();
    stepper_->StartGame();
    // The controller the entry routine started, held as the tests hold theirs.
    Proc* controller = FindGameCtrl();
    ++controller->holdCount;
    ResetHeldGameCtrl(controller);
    gPlayState.chapter = kChapter;
    StartChapter(controller);
    for (int frame = 0; frame < kSetUpFrameLimit; ++frame) {
      if (PlayerPhaseIdle()) return true;
      if (!stepper_->RunGameFrames(1)) return false;
    }
    return false;
  }

  void Close() {
    stepper_.reset();
    TearDown();
  }

  FrameStepper& Stepper() { return *stepper_; }

  static bool PlayerPhaseIdle() {
    const Proc* phase = ProcFindByScript(kPlayerPhaseScript);
    return phase && phase->routine == PlayerPhaseIdleRoutine && logicLock == 0 && !IsEventRunning() &&
           MapCursorSettled();
  }

 private:
  void PutClass(int number, int mapSprite) {
    ClassSheet sheet = Class(number);
    sheet.movement = 5;
    sheet.mapSprite = static_cast<uint8_t>(mapSprite);
    const auto costs = FootCosts();
    rom_.AddClassMoveCosts(sheet, costs, costs, costs);
    rom_.PutClass(number, sheet);
  }

  void BuildRom() {
    PutClass(kFootClass, kSmallSprite);
    PutClass(kRiderClass, kTallSprite);
    std::vector<std::string> rows = kMap;
    std::vector<uint8_t> list;
    int character = 0;
    for (const Placement& p : Placements()) {
      ++character;
      const int klass = character % 3 == 0 ? kRiderClass : kFootClass;
      CharacterSheet sheet = Character(character, klass);
      sheet.baseHp = 18;
      sheet.portraitId = static_cast<uint16_t>(character);  // no face table: shown without one
      rom_.PutCharacter(character, sheet);
      AppendUnitDefinition(list, character, klass, p.side, p.x, p.y);
      rows[p.y][p.x] = '.';
    }
    const uint32_t units = PlaceUnitList(list);
    const uint32_t opening = LoadUnitsAndWait(units).End().Place(rom_.Builder());
    AddMapPlayChapter(kChapter, rows, opening, {kPlayerSong, kEnemySong, kOtherSong});
    AddSilentSongs(rom_.Builder(), {101, 103, 104, 105, 106, 107, 108, 115});
    SongWriter songs(rom_.Builder());
    songs.SetSong(kPlayerSong, AddBusySong(songs), 0);
    map_sprite_rom::PutFullTable(rom_.Builder(), rom_.Builder().Allocate(map_sprite_rom::kRecordCount * 8));
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
  }

  std::unique_ptr<FrameStepper> stepper_;
};

int UnitsOnMap() {
  int count = 0;
  for (int id = 1; id < 0xC0; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & (kUnitHidden | kUnitDead | kUnitUndeployed))) ++count;
  }
  return count;
}

// The cursor's roam: held directions, each for a stretch of frames, that
// walk it across the map and back so that the camera scrolls.
uint16_t RoamKeys(uint64_t frame) {
  static const struct {
    uint16_t keys;
    int frames;
  } kLegs[] = {
      {kKeyRight, 90}, {kKeyUp, 60}, {kKeyLeft, 90}, {kKeyDown, 60}, {0, 30},
  };
  int total = 0;
  for (const auto& leg : kLegs) total += leg.frames;
  int at = static_cast<int>(frame % static_cast<uint64_t>(total));
  for (const auto& leg : kLegs) {
    if (at < leg.frames) return leg.keys;
    at -= leg.frames;
  }
  return 0;
}

void RunChapterFrames(benchmark::State& state, bool roam) {
  ChapterFrame chapter;
  if (!chapter.Open()) {
    state.SkipWithError("the chapter never reached the player phase's free cursor");
    chapter.Close();
    return;
  }
  if (ProcCountByScript(kMapTaskScript) != 1) state.SkipWithError("the map task is not running");
  if (UnitsOnMap() != kPlayerUnits + kEnemyUnits) state.SkipWithError("not every unit stands on the map");
  if ((Reg16(kRegDisplayControl) & kShownLayers) != kShownLayers) state.SkipWithError("the map is not shown");
  HeadlessHost& host = chapter.Stepper().Host();
  uint64_t frame = 0;
  for (auto _ : state) {
    host.boundKeys = roam ? RoamKeys(frame++) : 0;
    chapter.Stepper().RunGameFrames(1);
  }
  host.boundKeys = 0;
  if (!ProcFindByScript(kPlayerPhaseScript)) state.SkipWithError("the player phase ended");
  state.counters["units"] = UnitsOnMap();
  int sounding = 0;
  for (const MixChannel& channel : CurrentSoundArea()->channels)
    sounding += (channel.status & kChannelActive) != 0;
  state.counters["sample_channels"] = sounding;
  chapter.Close();
}

void PlayerPhaseFrameIdle(benchmark::State& state) { RunChapterFrames(state, false); }
BENCHMARK(PlayerPhaseFrameIdle)->Unit(benchmark::kMicrosecond);

void PlayerPhaseFrameCursorRoaming(benchmark::State& state) { RunChapterFrames(state, true); }
BENCHMARK(PlayerPhaseFrameCursorRoaming)->Unit(benchmark::kMicrosecond);

}  // namespace
