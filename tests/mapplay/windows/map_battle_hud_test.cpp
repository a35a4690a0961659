// The map battle's HP windows (gauges, row, ticking), the experience bar,
// the level-up box's reveal and the stat-gain markers.
#include "mapplay/windows/map_battle_hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/ui/common.h"
#include "mapplay/anims/map_battle.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/song_writer.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Drives the map battle's HUD processes frame by frame against a synthetic ROM and checks what
// they leave in background maps, palettes, scanline tables, display register shadows and sprite
// animation processes. A test places its data in the ROM, calls Boot, fills the actors with
// SetActor, starts a window and steps it with RunFrame. RunFrame also polls the music players: the
// sound at index i of this array is given player i, so a song number found in that player tells
// which sound was asked for and in which frame. The actors, battle units and logged-once flags are
// globals shared by the tests, so SetUp and SetActor reset them.
constexpr int kWatchedSounds[] = {91, 116, 117, 118, 717};
constexpr int kHealTick = 117;
constexpr int kExpFill = 116;
constexpr int kLevelReveal = 717;
constexpr int kStatReveal = 118;

constexpr uint32_t kMarkerAnimation = 0x08A48090;
constexpr uint32_t kDigitGlyphs = 0x08A5318C;
constexpr uint32_t kMinusGlyph = 0x08A5358C;
// Start of the GBA's sprite tile memory. A 16-colour tile takes 32 bytes, so tile 514 lies at
// kSpriteTiles + 32 * 514 = 0x06014040.
constexpr uint32_t kSpriteTiles = 0x06010000;
constexpr int kMarkerAnimations = 7;

// The halt keeps this process alive without doing anything, so the windows have a parent whose
// holdCount shows whether they are blocking it.
const ProcCommand kMapBattleHudHoldingParentScript[] = {
    ProcCmdName("PARENT"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// An animation file of kMarkerAnimations one-frame animations with an
// empty frame; animation k's script starts at byte 22 + 8k.
std::vector<uint8_t> MarkerAnimationFile() {
  // The header takes 8 bytes and the seven offsets 14, so the scripts begin at byte 22. The
  // offsets count from byte 8, which is why animation k stores 14 + 8k: animation 2 stores 30 and
  // its script sits at byte 38.
  std::vector<uint16_t> words = {4, 8, 2, 0};
  for (int k = 0; k < kMarkerAnimations; ++k) words.push_back(static_cast<uint16_t>(14 + 8 * k));
  for (int k = 0; k < kMarkerAnimations; ++k) {
    for (uint16_t word : {uint16_t(k + 1), uint16_t(0), uint16_t(0), uint16_t(0xFFFF)}) words.push_back(word);
  }
  std::vector<uint8_t> bytes(words.size() * 2);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

// What identifies a started marker: its animation's index in the file, its position and its sprite
// attribute base. That base packs the tile in the low ten bits, the priority from bit 10 and the
// palette from bit 12, so 512 + 3 * 4096 + 1024 means tile 512, palette 3, priority 1.
struct StartedMarker {
  int animation;
  int x;
  int y;
  int tileBase;
  bool operator==(const StartedMarker&) const = default;
};

// The sprite animation process keeps {handle, x, y} in its user area.
struct SpriteAnimProcView {
  SpriteAnimHandle* handle;
  int16_t x;
  int16_t y;
};

// Finds the running markers without help from the code under test. It lays SpriteAnimProcView over
// the user area of each live process, whatever kind it is, so the handle pointer may be garbage;
// it is compared with the pool's addresses first and followed only on a match. The file check then
// drops animations from other files. The index comes from the script's place: byte 46 gives (46 -
// 22) / 8 = 3.
std::vector<StartedMarker> StartedMarkers() {
  std::vector<StartedMarker> markers;
  const uint8_t* file = ConsoleAddress<const uint8_t>(kMarkerAnimation);
  for (Proc& proc : gProcPool) {
    if (!ProcIsLive(&proc)) continue;
    const SpriteAnimProcView* view = ProcUserArea<SpriteAnimProcView>(&proc);
    bool ours = false;
    for (const SpriteAnimHandle& handle : gSpriteAnimPool) ours = ours || view->handle == &handle;
    if (!ours || view->handle->file != file) continue;
    const int offset = static_cast<int>(reinterpret_cast<const uint8_t*>(view->handle->scriptStart) - file);
    markers.push_back({(offset - 22) / 8, view->x, view->y, view->handle->tileBase});
  }
  return markers;
}

// StartedMarkers returns pool order, which depends on which process slots were free. Sorting both
// sides by the same four fields lets a comparison ignore that order while still catching missing
// or doubled markers.
std::vector<StartedMarker> Sorted(std::vector<StartedMarker> markers) {
  std::sort(markers.begin(), markers.end(), [](const StartedMarker& a, const StartedMarker& b) {
    return std::tie(a.animation, a.x, a.y, a.tileBase) < std::tie(b.animation, b.x, b.y, b.tileBase);
  });
  return markers;
}

class MapBattleHudTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ResetSpriteAnimPool();
    for (int number : {1, 2}) {
      CharacterSheet character = Character(number, 1);
      character.nameTextId = static_cast<uint16_t>(0x100 + number);
      rom_.PutCharacter(number, character);
      rom_.SetText(0x100 + number, number == 1 ? "Ann" : "Bo");
    }
    ClassSheet klass = Class(1);
    klass.nameTextId = 0x110;
    rom_.PutClass(1, klass);
    rom_.SetText(0x110, "Lance");
    for (const LevelUpStatLine& line : LevelUpStatLayout) {
      rom_.SetText(line.label, "Lb");
      rom_.SetText(line.magicLabel, "Mg");
    }
    PutTestFont(rom_.Builder());
    songs_.SetAllPlayers();
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    // Gives each watched sound an otherwise empty song on a player of its own, so two sounds
    // started in the same frame don't overwrite each other before RunFrame looks.
    for (int i = 0; i < static_cast<int>(std::size(kWatchedSounds)); ++i) {
      songs_.SetSong(kWatchedSounds[i], songs_.AddSong({&track, 1}, 0), i);
    }
    gMapAnimState = {};
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    // These flags make a complaint appear once per run. Clearing them lets a test that captures
    // stderr see the first complaint even when an earlier test already caused it.
    gMapHudMissingDataLogged = 0;
    gMapExpBarRangeLogged = 0;
  }

  // Installs the ROM; the tests place what they need first.
  void Boot() {
    rom_.Install();
    SoundInit();
    InitDefaultFont();
    GameOptions() = 0;
    parent_ = ProcSpawn(kMapBattleHudHoldingParentScript, 3);
  }

  // Unit `id` of character `character` at tile (x, y) as the battle unit
  // of actor `actor` with its HP.
  void SetActor(int actor, int id, int character, int x, int y, int hp, int maxHp) {
    MapUnit* unit = PlainUnit(id);
    unit->id = static_cast<uint8_t>(id);
    unit->character = CharacterSheetOf(character);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = static_cast<int8_t>(maxHp);
    unit->hp = static_cast<int8_t>(hp);
    BattleUnit& battleUnit = actor == 0 ? gBattleActor : gBattleTarget;
    battleUnit = {};
    battleUnit.unit = *unit;
    MapAnimActor& a = gMapAnimState.actors[actor];
    a = {};
    a.unit = &battleUnit.unit;
    a.battleUnit = &battleUnit;
    a.hp = static_cast<uint8_t>(hp);
    a.maxHp = static_cast<uint8_t>(maxHp);
  }

  // Runs one frame of process tree 3, where Boot put parent_. The frame number goes up before the
  // players are read, so a sound asked for in the first frame is recorded as frame 1. Clearing the
  // song number afterwards makes a later request for the same sound count as a new one.
  void RunFrame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
    ++frame_;
    for (int i = 0; i < static_cast<int>(std::size(kWatchedSounds)); ++i) {
      MusicPlayer* player = GetMusicPlayer(i);
      if (player->song != 0) sounds_.push_back({frame_, kWatchedSounds[i]});
      player->song = 0;
    }
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) RunFrame();
  }
  std::vector<int> SoundsOf(int id) const {
    std::vector<int> frames;
    for (const auto& [frame, sound] : sounds_) {
      if (sound == id) frames.push_back(frame);
    }
    return frames;
  }

  Proc* Hud() { return ProcFindByScript(kMapBattleHudScript); }

  // The HP window of a started HUD is open and ticking after 10 frames.
  void OpenHud() {
    StartMapBattleHud(parent_);
    RunFrames(10);
    sounds_.clear();
  }

  // A background map row is 32 entries wide, wider than the 30 columns on screen.
  static uint16_t MapAt(int bg, int x, int y) { return BgMapBuffer(bg)[y * 32 + x]; }

  SongWriter songs_{rom_.Builder()};
  Proc* parent_ = nullptr;
  int frame_ = 0;
  std::vector<std::pair<int, int>> sounds_;  // frame, sound
};

// --- Gauges ------------------------------------------------------------------

TEST_F(MapBattleHudTest, GaugeCellsFillByValueOfMaximum) {
  struct Case {
    const char* name;
    const MapGaugeCell* gauge;
    int value;
    int maximum;
    std::vector<int> entries;
  };
  // The entries fill from left to right, and a cell's tile number rises by one per step. The HP
  // gauge has 5 steps in its first cell, 8 in each of five middle cells and 5 in the last, 50 in
  // total. At 22 of 44 that is 25 steps: 5 + 8 + 8 and 4 left over, so the fourth cell is 0x5031 +
  // 4 = 0x5035. The top digit 5 is the palette.
  const Case cases[] = {
      {"hp 1 of 44 shows one step",
       MapHpGauge,
       1,
       44,
       {0x502C, 0x5031, 0x5031, 0x5031, 0x5031, 0x5031, 0x503A}},
      {"hp 1 of 255 still shows one step",
       MapHpGauge,
       1,
       255,
       {0x502C, 0x5031, 0x5031, 0x5031, 0x5031, 0x5031, 0x503A}},
      {"hp 0 is empty", MapHpGauge, 0, 44, {0x502B, 0x5031, 0x5031, 0x5031, 0x5031, 0x5031, 0x503A}},
      {"half", MapHpGauge, 22, 44, {0x5030, 0x5039, 0x5039, 0x5035, 0x5031, 0x5031, 0x503A}},
      {"full at value = maximum where the scale falls short",
       MapHpGauge,
       3,
       3,
       {0x5030, 0x5039, 0x5039, 0x5039, 0x5039, 0x5039, 0x503F}},
      {"maximum 0 is empty", MapHpGauge, 0, 0, {0x502B, 0x5031, 0x5031, 0x5031, 0x5031, 0x5031, 0x503A}},
      {"negative maximum is empty",
       MapHpGauge,
       3,
       -5,
       {0x502B, 0x5031, 0x5031, 0x5031, 0x5031, 0x5031, 0x503A}},
      {"experience 5 of 99",
       MapExpGauge,
       5,
       99,
       {0x5212, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214,
        0x521E}},
      {"experience 99 of 99",
       MapExpGauge,
       99,
       99,
       {0x5213, 0x521D, 0x521D, 0x521D, 0x521D, 0x521D, 0x521D, 0x521D, 0x521D, 0x521D, 0x521D, 0x521D,
        0x5224}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One entry more than the gauge needs, filled with a marker value, so a write past the last
    // cell is noticed.
    std::vector<uint16_t> entries(c.entries.size() + 1, 0xEEEE);
    DrawMapGauge(entries.data(), c.gauge, kMapGaugePalette, c.value, c.maximum);
    EXPECT_EQ(std::vector<int>(entries.begin(), entries.end() - 1), c.entries);
    EXPECT_EQ(entries.back(), 0xEEEE) << "wrote past the gauge";
  }
}

// --- The HP windows -------------------------------------------------------------

TEST_F(MapBattleHudTest, RowFollowsTheActorsOnScreen) {
  Boot();
  struct Case {
    const char* name;
    int count;
    int row0;
    int row1;
    int cameraY;
    int row;
  };
  // Expected rows are in 8-pixel units, from screen positions of 16 * map row - cameraY; map row 9
  // with the camera at 32 gives 112. Below an actor, 24 pixels skip its tile and leave a gap of 8.
  // Above it, 40 pixels make room for the 32-line window and the same gap. For two close actors
  // the lower one decides the side: at 80 the windows go below it, at 112 or more they go above
  // the upper one, hence 48 - 40 in the last case.
  const Case cases[] = {
      {"one actor above the middle: below it", 1, 5, 0, 0, (80 + 24) / 8},
      {"one actor at the middle: above it", 1, 7, 0, 0, (112 - 40) / 8},
      {"one actor, the camera counted", 1, 9, 0, 32, (112 - 40) / 8},
      {"two actors 80 pixels apart: the middle", 2, 0, 5, 0, 8},
      {"two actors 80 pixels apart, the other way", 2, 9, 4, 0, 8},
      {"two actors close, above the middle", 2, 1, 5, 0, (80 + 24) / 8},
      {"two actors close, the lower at the middle", 2, 8, 7, 0, (112 - 40) / 8},
      {"two actors close, the lower past the middle", 2, 3, 7, 0, (48 - 40) / 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetActor(0, 1, 1, 3, c.row0, 10, 20);
    SetActor(1, 0x81, 2, 4, c.row1, 10, 20);
    gMapAnimState.actorCount = static_cast<uint8_t>(c.count);
    gMapScreenState.cameraY = static_cast<int16_t>(c.cameraY);
    StartMapBattleHud(parent_);
    ASSERT_NE(Hud(), nullptr);
    const MapBattleHudProc* hud = ProcUserArea<MapBattleHudProc>(Hud());
    EXPECT_EQ(hud->row, c.row);
    EXPECT_EQ(hud->baseColumn, 15);
    // The HUD has to be gone before the next case, because Hud() looks it up by script and would
    // otherwise find the old one.
    EndMapBattleHud();
    EXPECT_EQ(Hud(), nullptr);
  }
}

TEST_F(MapBattleHudTest, NoWindowsForStealsAndOneSidedDisplays) {
  Boot();
  SetActor(0, 1, 1, 3, 3, 10, 20);
  // The actor and the count are valid here, so the mode alone is what keeps the HUD from starting.
  gMapAnimState.actorCount = 1;
  for (int mode : {kMapAnimSteal, kMapAnimOneSided}) {
    SCOPED_TRACE(mode);
    gMapAnimState.mode = static_cast<uint8_t>(mode);
    StartMapBattleHud(parent_);
    EXPECT_EQ(Hud(), nullptr);
  }
}

TEST_F(MapBattleHudTest, DamageRunsDownSilentlyAndHealingTicksUp) {
  Boot();
  SetActor(0, 1, 1, 3, 3, 10, 20);
  SetActor(1, 0x81, 2, 4, 3, 20, 20);
  gMapAnimState.actorCount = 2;
  OpenHud();
  const MapAnimActor& a = gMapAnimState.actors[0];
  // shownHp counts sixteenths of an HP, which lets healing move by a fraction while damage moves
  // by whole points.
  EXPECT_EQ(a.shownHp, 10 * 16);
  EXPECT_EQ(a.hudX, 14);
  EXPECT_EQ(gMapAnimState.actors[1].hudX, 4);
  // Digits are tile 0x5020 plus the digit, tens at column hudX + 2 and ones at hudX + 3, so 10
  // reads 0x5021, 0x5020. Once the value falls to 7 the tens entry becomes 0 instead of showing a
  // zero digit.
  EXPECT_EQ(MapAt(0, a.hudX + 2, a.hudY + 3), 0x5021);
  EXPECT_EQ(MapAt(0, a.hudX + 3, a.hudY + 3), 0x5020);

  // Damage: one HP a frame, no sound; busy until a frame without change.
  gMapAnimState.actors[0].hp = 7;
  gMapAnimState.hpBarsBusy = 1;
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    RunFrame();
    shown.push_back(a.shownHp);
  }
  // 160 drops by 16 a frame to 112, which is 7 HP. The fourth frame finds nothing left to change,
  // and that is the frame that clears hpBarsBusy; code waiting on the flag therefore resumes one
  // frame after the last visible change.
  EXPECT_EQ(shown, (std::vector<int>{144, 128, 112, 112}));
  EXPECT_EQ(gMapAnimState.hpBarsBusy, 0);
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(MapAt(0, a.hudX + 2, a.hudY + 3), 0);
  EXPECT_EQ(MapAt(0, a.hudX + 3, a.hudY + 3), 0x5027);

  // Healing: a quarter HP a frame with a tick on every whole HP.
  gMapAnimState.actors[0].hp = 9;
  gMapAnimState.hpBarsBusy = 1;
  const int start = frame_;
  // From 112 to 144 at 4 sixteenths a frame takes 8 frames. Whole HP are reached at 128 and 144,
  // the fourth and eighth frames, where the ticks are expected. The flag stays set through the
  // eighth and clears in the ninth.
  for (int i = 0; i < 8; ++i) {
    RunFrame();
    EXPECT_EQ(gMapAnimState.hpBarsBusy, 1);
  }
  EXPECT_EQ(a.shownHp, 9 * 16);
  EXPECT_EQ(SoundsOf(kHealTick), (std::vector<int>{start + 4, start + 8}));
  RunFrame();
  EXPECT_EQ(gMapAnimState.hpBarsBusy, 0);

  // Quiet with sound effects off.
  GameOptions() = kOptionSoundEffectsOff;
  sounds_.clear();
  gMapAnimState.actors[0].hp = 10;
  // One HP of healing takes four frames; the fifth leaves room for a late tick to show up.
  RunFrames(5);
  EXPECT_EQ(a.shownHp, 10 * 16);
  EXPECT_TRUE(sounds_.empty());
}

TEST_F(MapBattleHudTest, HundredHpShowsDashesAndAFullBar) {
  Boot();
  SetActor(0, 1, 1, 3, 3, 120, 120);
  gMapAnimState.actorCount = 1;
  StderrCapture capture;
  OpenHud();
  const MapAnimActor& a = gMapAnimState.actors[0];
  EXPECT_EQ(a.hudX, 10);
  const int x = a.hudX + 3;
  const int y = a.hudY + 3;
  // Dashes fill the tens and ones columns, and no third column is used for the hundreds. The seven
  // gauge cells start right after the ones column, so x + 7 is the gauge's last cell.
  EXPECT_EQ(MapAt(0, x - 2, y), 0);
  EXPECT_EQ(MapAt(0, x - 1, y), 0x502A);
  EXPECT_EQ(MapAt(0, x, y), 0x502A);
  EXPECT_EQ(MapAt(0, x + 1, y), 0x5030);
  EXPECT_EQ(MapAt(0, x + 7, y), 0x503F);

  // The window frame is missing from this ROM: said once, however often the
  // windows open.
  EndMapBattleHud();
  OpenHud();
  const std::string log = capture.Take();
  EXPECT_NE(log.find("0x08A53BBC"), std::string::npos);
  // The first and the last match share one position when the message isn't repeated, so this fails
  // if the second opening logs it again.
  EXPECT_EQ(log.find("map battle windows"), log.rfind("map battle windows"));
}

TEST_F(MapBattleHudTest, WindowsTakeTheirSidesColoursAndPlaces) {
  RomBuilder& rom = rom_.Builder();
  // Player and enemy colours; window frames 2 x 1 entries.
  std::vector<uint8_t> player(32, 0x11), enemy(32, 0x22), other(32, 0x33);
  rom.PutBytes(0x08A53B3C, player);
  rom.PutBytes(0x08A53B5C, enemy);
  rom.PutBytes(0x08A53B7C, other);
  rom.PutBytes(0x08A53B9C, other);
  // The first two bytes are the width and height less one, here 2 by 1, followed by 16-bit map
  // entries 5 and 6. The second frame holds 7 and 8, so the two can be told apart on the map.
  const std::vector<uint8_t> frameA = {1, 0, 0x05, 0, 0x06, 0};
  const std::vector<uint8_t> frameB = {1, 0, 0x07, 0, 0x08, 0};
  PutCompressed(rom, 0x08A53C40, frameA);
  PutCompressed(rom, 0x08A53C08, frameB);
  Boot();
  SetActor(0, 1, 1, 3, 3, 10, 20);
  SetActor(1, 0x81, 2, 4, 3, 10, 20);
  gMapAnimState.actorCount = 2;
  OpenHud();
  const int row = gMapAnimState.actors[0].hudY;
  // Sixteen colours make a palette, so index 17 is colour 1 of background palette 1 and index 33
  // is colour 1 of palette 2. Actor 0 uses the first and actor 1 the second.
  EXPECT_EQ(gPaletteBuffer[16 + 1], 0x1111);
  EXPECT_EQ(gPaletteBuffer[32 + 1], 0x2222);
  // Each entry is the frame's own entry plus a tile base of 1 and the window's palette in the top
  // four bits: 0x1000 + 1 + 5 for actor 0. Column 14 is actor 0's hudX and column 4 is actor 1's.
  EXPECT_EQ(MapAt(1, 14, row), 0x1000 + 1 + 5);
  EXPECT_EQ(MapAt(1, 15, row), 0x1000 + 1 + 6);
  EXPECT_EQ(MapAt(1, 4, row), 0x2000 + 1 + 7);
  EXPECT_EQ(MapAt(1, 5, row), 0x2000 + 1 + 8);
  // Ending takes the text layers and the line hook with it.
  EndMapBattleHud();
  EXPECT_EQ(MapAt(1, 14, row), 0);
  EXPECT_EQ(MapAt(0, 17, row + 3), 0);
}

TEST_F(MapBattleHudTest, CurtainOpensAndTheBackdropDarkensDownwards) {
  RomBuilder& rom = rom_.Builder();
  std::vector<uint8_t> player(32, 0), enemy(32, 0);
  // Colours are stored low byte first with five bits a channel, so 0xFF, 0x7F is 0x7FFF.
  player[2] = 0xFF;  // colour 1: white
  player[3] = 0x7F;
  enemy[2] = 0x1F;  // colour 1: red
  rom.PutBytes(0x08A53B3C, player);
  rom.PutBytes(0x08A53B5C, enemy);
  Boot();
  SetActor(0, 1, 1, 3, 3, 10, 20);
  SetActor(1, 0x81, 2, 4, 3, 10, 20);
  gMapAnimState.actorCount = 2;
  StartMapBattleHud(parent_);
  const int row = ProcUserArea<MapBattleHudProc>(Hud())->row;
  const int middle = row * 8 + 16;
  std::vector<int> halfHeights;
  // Twelve frames are more than the curtain's eight, so the test also sees window 0 switched off
  // again. The vertical register holds the top line in its high byte and the bottom line in its
  // low byte; both must stay equally far from the middle of the 32-line HUD.
  for (int i = 0; i < 12; ++i) {
    RunFrame();
    const uint16_t vertical = gDisplayRegisterShadow.windowV[0];
    if (gDisplayRegisterShadow.displayControl & kDisplayWindow0) {
      EXPECT_EQ(middle - (vertical >> 8), (vertical & 0xFF) - middle);
      halfHeights.push_back(middle - (vertical >> 8));
    }
  }
  // The curtain widens by two lines a frame and lifts after 16 lines were open.
  EXPECT_EQ(halfHeights, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16}));
  // The low five bits enable backgrounds 0 to 3 and sprites. Inside the curtain everything shows;
  // outside, 0x1C leaves out backgrounds 0 and 1, the layers that hold the HUD.
  EXPECT_EQ(gDisplayRegisterShadow.windowIn & 0x1F, 0x1F);
  EXPECT_EQ(gDisplayRegisterShadow.windowOut & 0x1F, 0x1C);

  // Full colour above the windows, half from 32 lines below their top.
  const int top = row * 8;
  const uint16_t* table = gScanlineTables.front;
  EXPECT_EQ(table[top - 1], 0x7FFF);
  EXPECT_NE(table[top + 16], 0x7FFF);
  EXPECT_NE(table[top + 16], 0x3DEF);
  EXPECT_EQ(table[top + 32], 0x3DEF);
  EXPECT_EQ(table[top + 40], 0x3DEF);
  EXPECT_EQ(table[160 + top - 1], 0x001F);
  EXPECT_EQ(table[160 + top + 40], 0x000F);
  EXPECT_NE(kHBlankHookA.Get(), nullptr);
  EndMapBattleHud();
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
}

// --- The experience bar ----------------------------------------------------------

TEST_F(MapBattleHudTest, ExperienceBarCountsToTheTargetAndLevelsUp) {
  Boot();
  struct Case {
    const char* name;
    int before;
    int gain;
    std::vector<int> counted;
    bool levelsUp;
    std::vector<int> cells;  // (7, 9) to (15, 9) once the count ends: number, then the gauge
  };
  // Number tiles are 0x5225 plus the digit, and 0x522F stands in the tens column of a one-digit
  // number. The gauge begins at column 9, so seven of its 13 cells are compared. At 43 of 99 it
  // has 48 of 111 steps: 6 in the first cell, 9 in each of the next four and 6 in the sixth,
  // giving 0x5214 + 6 = 0x521A.
  const Case cases[] = {
      {"95 + 10 wraps at 100 and ends on 5",
       95,
       10,
       {96, 97, 98, 99, 0, 1, 2, 3, 4, 5},
       true,
       {0x522F, 0x522A, 0x5212, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214, 0x5214}},
      {"40 + 3 ends on 43",
       40,
       3,
       {41, 42, 43},
       false,
       {0x5229, 0x5228, 0x5213, 0x521D, 0x521D, 0x521D, 0x521D, 0x521A, 0x5214}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetActor(0, 1, 1, 3, 3, 10, 20);
    SetActor(1, 0x81, 2, 4, 3, 10, 20);
    gMapAnimState.actorCount = 2;
    // SetActor left the other battle unit's gain at zero, so the bar has to pick actor 1.
    gBattleTarget.expBefore = static_cast<uint8_t>(c.before);
    gBattleTarget.expGained = static_cast<int8_t>(c.gain);
    sounds_.clear();
    StartMapExpBar(parent_);
    Proc* bar = ProcFindByScript(kMapExpBarScript);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ProcUserArea<MapExpBarProc>(bar)->actor, 1);
    EXPECT_EQ(parent_->holdCount, 1);
    std::vector<int> counted;
    std::vector<int> cells;
    int last = c.before;
    bool levelUpOpened = false;
    // The frame limit makes a bar that never ends fail the test rather than hang it. The loop
    // stops as soon as the level-up box opens, since the box's own run is tested separately.
    for (int i = 0; i < 400 && ProcFindByScript(kMapExpBarScript); ++i) {
      RunFrame();
      if (ProcFindByScript(kMapLevelUpBoxScript)) {
        levelUpOpened = true;
        break;
      }
      if (Proc* live = ProcFindByScript(kMapExpBarScript)) {
        const int shown = ProcUserArea<MapExpBarProc>(live)->shown;
        if (shown != last) counted.push_back(shown);
        // The cells are copied in the frame the number reaches its target, before the bar can
        // close and clear them. The remainder handles the wrap: (95 + 10) % 100 = 5.
        if (shown != last && shown == (c.before + c.gain) % 100) {
          for (int x = 7; x <= 15; ++x) cells.push_back(MapAt(0, x, 9));
        }
        last = shown;
      }
    }
    EXPECT_EQ(counted, c.counted);
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(levelUpOpened, c.levelsUp);
    EXPECT_EQ(SoundsOf(kExpFill).size(), 1u);
    // The loop left the bar running behind the open box. Ending the bar must release parent_ and
    // take the box along too, because the next case expects to see no level-up box.
    if (levelUpOpened) ProcTerminateAllByScript(kMapExpBarScript);
    EXPECT_EQ(parent_->holdCount, 0);
  }
}

TEST_F(MapBattleHudTest, ExperienceBarChoosesTheActorThatGained) {
  Boot();
  struct Case {
    const char* name;
    int count;
    int gain0;
    int gain1;
    int actor;  // -1: no bar
  };
  // With one actor the target's gain must be ignored even when it is set, as in the second case.
  // With two, actor 0 has precedence when both gained.
  const Case cases[] = {
      {"one actor that gained", 1, 5, 0, 0},       {"one actor without gain", 1, 0, 7, -1},
      {"two, neither gained", 2, 0, 0, -1},        {"two, the target gained", 2, 0, 7, 1},
      {"two, both gained: the actor", 2, 5, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetActor(0, 1, 1, 3, 3, 10, 20);
    SetActor(1, 0x81, 2, 4, 3, 10, 20);
    gMapAnimState.actorCount = static_cast<uint8_t>(c.count);
    gBattleActor.expGained = static_cast<int8_t>(c.gain0);
    gBattleTarget.expGained = static_cast<int8_t>(c.gain1);
    StartMapExpBar(parent_);
    Proc* bar = ProcFindByScript(kMapExpBarScript);
    if (c.actor < 0) {
      EXPECT_EQ(bar, nullptr);
    } else {
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(ProcUserArea<MapExpBarProc>(bar)->actor, c.actor);
    }
    ProcTerminateAllByScript(kMapExpBarScript);
  }
}

TEST_F(MapBattleHudTest, ExperienceBarOutsideTheGaugeIsNotShown) {
  Boot();
  SetActor(0, 1, 1, 3, 3, 10, 20);
  gMapAnimState.actorCount = 1;
  gBattleActor.expBefore = 255;
  gBattleActor.expGained = 10;
  StderrCapture capture;
  StartMapExpBar(parent_);
  // The second start checks that the refusal is logged once, while the bar is refused both times.
  StartMapExpBar(parent_);
  EXPECT_EQ(ProcFindByScript(kMapExpBarScript), nullptr);
  EXPECT_EQ(parent_->holdCount, 0);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("255"), std::string::npos);
  EXPECT_EQ(log.find("experience bar"), log.rfind("experience bar"));
}

// --- The level-up box ---------------------------------------------------------------

TEST_F(MapBattleHudTest, LevelUpRevealsEachGainInTurn) {
  rom_.Builder().PutBytes(kMarkerAnimation, MarkerAnimationFile());
  Boot();
  SetActor(0, 1, 1, 3, 3, 10, 20);
  gMapAnimState.actorCount = 1;
  MapUnit* live = UnitBySlot(1);
  live->maxHp = 20;
  live->skill = 7;
  live->defense = 4;
  gBattleActor.levelBefore = 5;
  // HP, power, skill, speed, defence, resistance, luck, constitution.
  const int8_t gains[8] = {1, 0, 2, 0, 1, 0, 0, 0};
  std::memcpy(gBattleActor.gains, gains, sizeof gains);

  StartMapLevelUpBox(0, parent_);
  std::vector<std::pair<int, int>> reveals;  // frame, line
  std::vector<uint16_t> shownMap;
  int firstScroll = 0;
  std::vector<StartedMarker> firstMarkers;
  int next = 0;
  for (int i = 0; i < 600 && ProcFindByScript(kMapLevelUpBoxScript); ++i) {
    RunFrame();
    if (Proc* box = ProcFindByScript(kMapLevelUpBoxScript)) {
      const int now = ProcUserArea<MapLevelUpBoxProc>(box)->nextStat;
      if (now != next) reveals.push_back({frame_, now - 1});
      if (now == 1 && next == 0) {
        firstScroll = static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[0].y);
        firstMarkers = StartedMarkers();
      }
      if (now == 7 && next != 7) shownMap.assign(BgMapBuffer(0), BgMapBuffer(0) + kBgMapEntries);
      next = now;
    }
  }
  EXPECT_EQ(ProcFindByScript(kMapLevelUpBoxScript), nullptr);
  EXPECT_EQ(parent_->holdCount, 0);
  ASSERT_EQ(reveals.size(), 4u);
  const int first = reveals[0].first;
  // Twenty frames of pause after each reveal; lines without a gain cost none.
  EXPECT_EQ(reveals, (std::vector<std::pair<int, int>>{
                         {first, 0}, {first + 21, 1}, {first + 42, 3}, {first + 63, 6}}));
  // The box has slid up to 48 lines from the top; the level's glow sits
  // by its line.
  EXPECT_EQ(firstScroll, -48);
  EXPECT_EQ(firstMarkers,
            (std::vector<StartedMarker>{{0, 9 * 8 + 62 - 18, 48 + 23 - 4, 512 + 3 * 4096 + 1024}}));
  EXPECT_EQ(SoundsOf(kLevelReveal), (std::vector<int>{first}));
  EXPECT_EQ(SoundsOf(kStatReveal), (std::vector<int>{first + 21, first + 42, first + 63}));

  // The revealed values include their gains: level 6, max HP 21, skill 9,
  // defence 5; an unrevealed line keeps its value (power 0 stays 0).
  ASSERT_EQ(shownMap.size(), static_cast<size_t>(kBgMapEntries));
  struct Shown {
    int column, row, value;
  };
  for (const Shown& s : {Shown{9, 0, 6}, Shown{1, 4, 21}, Shown{1, 8, 9}, Shown{9, 6, 5}, Shown{1, 6, 0}}) {
    SCOPED_TRACE(s.value);
    // The expected digits are printed by the same routine into a scratch map. Starting at entry 40
    // leaves room for the tens digit one entry to the left and for the lower halves one map row,
    // 32 entries, further on; the furthest entry read is 72 of 80.
    uint16_t expected[80] = {};
    PrintNumberOrDashes(expected + 40, 2, s.value);
    const uint16_t* shown = shownMap.data() + (1 + s.row) * 32 + 1 + s.column + 4;
    for (int offset : {0, -1, 32, 31}) EXPECT_EQ(shown[offset], expected[40 + offset]) << offset;
  }
}

TEST_F(MapBattleHudTest, MarkersShowArrowsAndDigitsForTheGain) {
  RomBuilder& rom = rom_.Builder();
  rom.PutBytes(kMarkerAnimation, MarkerAnimationFile());
  // Digit d has its upper tile filled with 0x10 + d and its lower tile, 1024 bytes or 32 tiles
  // later, with 0x20 + d. The first byte of an uploaded tile thus tells both the digit and the
  // half.
  for (int d = 0; d < 10; ++d) {
    rom.PutBytes(kDigitGlyphs + 32 * d, std::vector<uint8_t>(32, static_cast<uint8_t>(0x10 + d)));
    rom.PutBytes(kDigitGlyphs + 1024 + 32 * d, std::vector<uint8_t>(32, static_cast<uint8_t>(0x20 + d)));
  }
  rom.PutBytes(kMinusGlyph + 32 * 10, std::vector<uint8_t>(32, 0x5A));
  Boot();
  // The tile, palette and priority given here are what the markers drawn afterwards build on, so
  // this comes before any draw call.
  StartStatGainArrows(512, 3, 1, parent_);
  const int base = 512 + 3 * 4096 + 1 * 1024;
  struct Case {
    const char* name;
    int line;
    int gain;
    std::vector<StartedMarker> markers;
    int digitTile;
    int glyph;
    bool minus;
  };
  const Case cases[] = {
      {"+3 on line 2: rising arrow, digits, the glow",
       2,
       3,
       {{1, 100, 50, base}, {3, 97, 50, base + 2}, {0, 82, 46, base}},
       514,
       3,
       false},
      {"0 on line 4: falling arrow in the next palette",
       4,
       0,
       {{2, 100, 50, base + 4096}, {4, 97, 50, base + 6}},
       518,
       0,
       false},
      {"-2 on line 5: falling arrow and a minus",
       5,
       -2,
       {{2, 100, 50, base + 4096}, {4, 97, 50, base + 8}},
       520,
       2,
       true},
      {"line 0: the glow only", 0, 1, {{0, 82, 46, base}}, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the previous case's markers, which would otherwise still be found by StartedMarkers.
    SpriteAnimEndAllProcs();
    DrawLevelUpStatMarker(100, 50, c.line, c.gain);
    EXPECT_EQ(Sorted(StartedMarkers()), Sorted(c.markers));
    if (c.digitTile < 0) continue;
    const uint8_t* tile = ConsoleAddress<const uint8_t>(kSpriteTiles + 32u * c.digitTile);
    EXPECT_EQ(tile[0], 0x10 + c.glyph);
    EXPECT_EQ(tile[1024], 0x20 + c.glyph);
    if (c.minus) {
      EXPECT_EQ(std::memcmp(tile + 32, ConsoleAddress<const uint8_t>(kMinusGlyph), 32), 0);
      EXPECT_EQ(std::memcmp(tile + 32 + 1024, ConsoleAddress<const uint8_t>(kMinusGlyph + 1024), 32), 0);
    }
  }

  // The screens' marker: a signed value without a stat line.
  SpriteAnimEndAllProcs();
  DrawStatGainMarker(60, 40, 3);
  // Unlike the stat lines, this marker has arrow animations 5 and 6, keeps the base palette when
  // falling and shows the glow for a negative value as well.
  EXPECT_EQ(Sorted(StartedMarkers()), Sorted({{5, 60, 40, base}, {3, 57, 40, base + 4}, {0, 42, 36, base}}));
  SpriteAnimEndAllProcs();
  DrawStatGainMarker(60, 40, -2);
  EXPECT_EQ(Sorted(StartedMarkers()), Sorted({{6, 60, 40, base}, {3, 57, 40, base + 16}, {0, 42, 36, base}}));
  EXPECT_EQ(ConsoleAddress<const uint8_t>(kSpriteTiles + 32u * (512 + 16))[0], 0x12);

  // Ending the arrows ends their markers.
  DrawStatGainMarker(60, 40, 3);
  EndStatGainArrows();
  EXPECT_TRUE(StartedMarkers().empty());
  EXPECT_EQ(ProcFindByScript(kStatGainArrowsScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kStatGainArrowCycleScript), nullptr);
}

// The gain markers' arrow and number are drawn frames later by their
// animations: a test's observer of sprite drawing learns them by the routine
// that started them, and the glow over the value by none.
std::vector<std::string> gHudMarkerDrawers;
// Records one name per sprite drawn. Calls with an upload address are skipped, and a missing name
// is stored as an empty string so that the nameless glow can still be counted.
void NoteHudMarkerDrawer(uint32_t, int, const char* drawer, uint32_t uploadedTo) {
  if (uploadedTo == 0) gHudMarkerDrawers.push_back(drawer ? drawer : "");
}

TEST_F(MapBattleHudTest, TheArrowAndItsNumberAreDrawnUnderTheNameOfTheRoutineThatStartedThem) {
  rom_.Builder().PutBytes(kMarkerAnimation, MarkerAnimationFile());
  Boot();
  StartStatGainArrows(512, 3, 1, parent_);
  struct Case {
    const char* starter;
    void (*draw)();
  };
  const Case cases[] = {
      {"DrawLevelUpStatMarker", [] { DrawLevelUpStatMarker(100, 50, 2, 3); }},
      {"DrawStatGainMarker", [] { DrawStatGainMarker(60, 40, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.starter);
    SpriteAnimEndAllProcs();
    gHudMarkerDrawers.clear();
    gSpriteDrawObserver = NoteHudMarkerDrawer;
    c.draw();
    // Starting a marker draws nothing yet. The frame lets the animations queue their sprites, and
    // the flushes after it turn the queue into draws that the observer sees. The observer is a
    // global, so it is removed before the checks.
    RunFrame();
    SplitSpriteBuffer(0);
    UploadSpriteTail();
    FlushSpriteLayer(0);
    FlushSpriteLayer(13);
    gSpriteDrawObserver = nullptr;
    EXPECT_EQ(std::count(gHudMarkerDrawers.begin(), gHudMarkerDrawers.end(), c.starter), 2);
    EXPECT_EQ(std::count(gHudMarkerDrawers.begin(), gHudMarkerDrawers.end(), ""), 1);
  }
  SpriteAnimEndAllProcs();
}

TEST_F(MapBattleHudTest, ArrowColoursCycleEveryFourFrames) {
  RomBuilder& rom = rom_.Builder();
  // Both tables hold a rising sequence, so the colour found in a palette tells which table entry
  // it came from.
  for (int i = 0; i < 32; ++i) {
    rom.Put16(0x08A52148 + 2 * i, static_cast<uint16_t>(0x100 + i));
    rom.Put16(0x08A52188 + 2 * i, static_cast<uint16_t>(0x200 + i));
  }
  Boot();
  StartStatGainArrows(512, 3, 1, parent_);
  std::vector<int> first, second;  // colour 9 of sprite palettes 3 and 4, as they change
  for (int i = 0; i < 66; ++i) {
    RunFrame();
    // Sprite palettes follow the 16 background palettes, hence 16 + 3. The first sample is colour
    // 9 of palette 3; the second is colour 15 of palette 4, six entries further along its table.
    const int a = gPaletteBuffer[(16 + 3) * 16 + 9];
    const int b = gPaletteBuffer[(16 + 4) * 16 + 15];
    if (first.empty() || first.back() != a) first.push_back(a);
    if (second.empty() || second.back() != b) second.push_back(b);
  }
  std::vector<int> expectedFirst, expectedSecond;
  // At step k, colour 9 shows entry k and colour 15 shows entry k + 6. The step wraps at 16 but
  // the entry doesn't: step 15 reads entry 21, and step 16 is back at entry 6. Sixteen changes at
  // four frames each take 64 frames, so 66 frames are enough to see the wrap.
  for (int k = 0; k <= 16; ++k) {
    expectedFirst.push_back(0x100 + k % 16);
    expectedSecond.push_back(0x200 + k % 16 + 6);
  }
  EXPECT_EQ(first, expectedFirst);
  EXPECT_EQ(second, expectedSecond);
}

}  // namespace
