// The unit status screen: which unit it steps to, its pages kept in the play
// state, the unit switch's motion, the jump to the rescue partner and the
// help that resumes where it was left.
#include "screens/status_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "data/status_help_items.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/icons.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_player.h"
#include "engine/ui/help_box.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/status_pages.h"
#include "tests/harness/move_unit_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/song_writer.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kStatusTestPlainClass = 1;
constexpr int kStatusTestHiddenClass = 2;  // ability 0x200
constexpr int kStatusTestRecordCharacter = 3;
// Classes whose walking figures are 16 x 32 and 32 x 32 (the plain class's
// is 16 x 16), once FigureSizes() has given them their figures.
constexpr int kStatusTestTallClass = 9;
constexpr int kStatusTestWideClass = 10;
constexpr int kStatusTestFigureClasses[] = {kStatusTestPlainClass, kStatusTestTallClass,
                                            kStatusTestWideClass};
constexpr int kStatusTestSounds[] = {106, 107, 111, 200};

class StatusScreenTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    InitKeyState(gKeyState);
    gStatusScreen = {};
    gStatusScreenLastUnit = 0;
    gStatusUnitFilter = 0;
    gPlayState.flags = 0;
    for (int c = 1; c <= 8; ++c) rom_.PutCharacter(c, Character(c, kStatusTestPlainClass));
    CharacterSheet recorded = Character(kStatusTestRecordCharacter, kStatusTestPlainClass);
    recorded.affinity = 1;  // keeps a play record
    rom_.PutCharacter(kStatusTestRecordCharacter, recorded);
    rom_.PutClass(kStatusTestPlainClass, Class(kStatusTestPlainClass));
    ClassSheet hidden = Class(kStatusTestHiddenClass);
    hidden.abilities = 0x200;
    rom_.PutClass(kStatusTestHiddenClass, hidden);
    rom_.PutClass(kObjectClassA, Class(kObjectClassA));
    rom_.PutClass(kObjectClassB, Class(kObjectClassB));
    rom_.PutItem(0, ItemSheet{});  // the item tables reach into the image
    PutTestFont(rom_.Builder());
    PutHelpBoxGraphics(rom_.Builder());
    // The screen's sounds as silent songs, each on a player of its own.
    SongWriter songs(rom_.Builder());
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().End();
    for (int i = 0; i < static_cast<int>(std::size(kStatusTestSounds)); ++i) {
      songs.SetSong(kStatusTestSounds[i], songs.AddSong({&track, 1}, 0), 1 + i);
    }
    // Page titles of language 0: a one-sprite list per page at (120, 4).
    for (int page = 0; page < 3; ++page) {
      const std::vector<uint8_t> list = {1, 0, 0, 0, 0, 0, static_cast<uint8_t>(page), 0};
      titleLists_[page] = rom_.Builder().Add(list);
      rom_.Builder().Put32(0x08A8EC94 + 8 * page, titleLists_[page]);
      rom_.Builder().Put16(0x08A8EC94 + 8 * page + 4, 120);
      rom_.Builder().Put16(0x08A8EC94 + 8 * page + 6, 4);
      rom_.Builder().Put16(0x08A8ED32 + 2 * page, 0);
    }
    rom_.PutClass(kStatusTestTallClass, Class(kStatusTestTallClass));
    rom_.PutClass(kStatusTestWideClass, Class(kStatusTestWideClass));
    ExtendRomPastTables(rom_.Builder());
    rom_.Install();
    SoundInit();
  }

  void TearDown() override {
    BuildMoveUnitSpriteTable(nullptr);
    RulesTest::TearDown();
  }

  // Every class of each figure size named as wide as the class's line.
  void NameEveryFigureClassAtItsWidest() {
    for (const int klass : kStatusTestFigureClasses) {
      ClassSheet named = Class(klass);
      named.nameTextId = 1701;
      rom_.PutClass(klass, named);
    }
    rom_.SetText(1701, "WWWWWWWW");
  }

  // Walking figures for every class, the plain class's 16 x 16, the tall
  // class's 16 x 32 and the wide class's 32 x 32; installs the ROM.
  void FigureSizes() {
    move_unit_rom::Records records{};
    const uint32_t animations[3] = {rom_.Builder().Add(move_unit_rom::SizedCellAnimationFile(0)),
                                    rom_.Builder().Add(move_unit_rom::SizedCellAnimationFile(1)),
                                    rom_.Builder().Add(move_unit_rom::SizedCellAnimationFile(2))};
    for (int klass = 1; klass < move_unit_rom::kRecordCount; ++klass) {
      const int kind = klass == kStatusTestTallClass ? 1 : klass == kStatusTestWideClass ? 2 : 0;
      records[static_cast<size_t>(klass)] = {move_unit_rom::AddGraphics(rom_.Builder(), klass),
                                             animations[kind]};
    }
    const uint32_t table = rom_.Builder().Add(std::vector<uint8_t>(8 * move_unit_rom::kRecordCount, 0));
    move_unit_rom::PutTable(rom_.Builder(), table, records);
    rom_.Install();
    BuildMoveUnitSpriteTable(ConsoleAddress<const uint8_t>(table));
  }

  // The sounds started since the last call, in the order of kStatusTestSounds.
  static std::vector<int> TakeSounds() {
    std::vector<int> started;
    for (int i = 0; i < static_cast<int>(std::size(kStatusTestSounds)); ++i) {
      MusicPlayer* player = GetMusicPlayer(1 + i);
      if (player->song != 0) started.push_back(kStatusTestSounds[i]);
      player->song = 0;
    }
    return started;
  }

  static MapUnit* Unit(int id, uint32_t state = 0, int klass = kStatusTestPlainClass, int character = 1) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(klass);
    unit->state = state;
    unit->maxHp = unit->hp = 20;
    return unit;
  }

  // The screen over a halted parent in tree 3.
  Proc* Open(MapUnit* unit) {
    static constexpr ProcCommand kParent[] = {ProcCmdName("StatusParent"), ProcCmdHalt(), ProcCmdEnd()};
    parent_ = ProcSpawn(kParent, 3);
    OpenUnitStatusScreen(unit, parent_);
    return ProcFindByScript(kStatusScreenScript);
  }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);  // the unit's figure
  }

  // Frames until the screen reads keys.
  void SettleScreen() {
    for (int i = 0; i < 8; ++i) Frame();
  }

  // Frames without keys until the screen's page change or switch is over.
  void SettleChange() {
    for (int i = 0; i < 30 && gStatusScreen.changing; ++i) Frame();
    Frame();
    Frame();
  }

  // A press: one frame with the key, then one without.
  void Press(uint16_t key) {
    Frame(key);
    Frame();
  }

  bool ScreenOpen() const { return ProcFindByScript(kStatusScreenScript) != nullptr; }

  // The screen opened afresh on `page` for a plain unit, reading keys.
  void OpenOnPage(int page) {
    ProcSystemInit();
    WipeAllUnitRecords();
    MapUnit* unit = Unit(1);
    gPlayState.flags = static_cast<uint8_t>(page);
    Open(unit);
    SettleScreen();
  }

  Proc* parent_ = nullptr;
  uint32_t titleLists_[3] = {};

  // Opens the help browser at `item`, lets its hand come to rest, and hands
  // `look` the hand's sprite on each of the 32 phases of its wobble; with
  // `upload`, the queued graphics (the icons') reach the screen first.
  template <typename Look>
  void AtEveryHandPhase(const HelpItem* item, bool upload, Look look) {
    static constexpr ProcCommand kHolder[] = {ProcCmdHalt(), ProcCmdEnd()};
    Proc* holder = ProcSpawn(kHolder, 3);
    StartHelpItemBrowser(item, holder);
    for (int n = 0; n < 8; ++n) Frame();
    for (int phase = 0; phase < 32; ++phase) {
      TickPlayFrameCounter();
      Frame();
      if (upload) RunVramTransferQueue();
      ASSERT_EQ(QueuedInLayer(2).size(), 1u);
      look(QueuedInLayer(2)[0], phase);
    }
    ProcTerminate(holder);
    RemoveHelpBox();
    Frame();
  }
};

TEST_F(StatusScreenTest, SteppingFindsTheNextUnitTheFilterLetsThrough) {
  struct Case {
    const char* name;
    std::vector<int> ids;
    int changedId;  // the unit given `state` and `klass`
    uint32_t state;
    int klass;
    int start;
    int step;
    int filter;
    int expected;
  };
  const Case cases[] = {
      {"down past the army's last unit", {1, 5, 62}, 0, 0, 1, 62, +1, 31, 1},
      {"up past the army's first unit", {1, 5, 62}, 0, 0, 1, 1, -1, 31, 62},
      {"enemies stay among enemies", {0x81, 0x90, 5}, 0, 0, 1, 0x90, +1, 31, 0x81},
      {"other armies are never reached", {5, 0x41, 0x81}, 0, 0, 1, 5, +1, 0, 5},
      {"a lone unit switches to itself", {7}, 0, 0, 1, 7, -1, 31, 7},
      {"the map skips the undeployed", {1, 2, 3}, 2, kUnitUndeployed, 1, 1, +1, 31, 3},
      {"pick units shows the undeployed", {1, 2, 3}, 2, kUnitUndeployed, 1, 1, +1, 17, 2},
      {"pick units skips the dead", {1, 2, 3}, 2, kUnitDead, 1, 1, +1, 17, 3},
      {"pick units skips the gone", {1, 2, 3}, 2, kUnitGone, 1, 1, +1, 17, 3},
      {"the map skips state bit 9", {1, 2, 3}, 2, 0x200, 1, 1, +1, 31, 3},
      {"the map skips state bit 7", {1, 2, 3}, 2, 0x80, 1, 1, +1, 31, 3},
      {"the items list skips ability 0x200", {1, 2, 3}, 2, 0, kStatusTestHiddenClass, 1, +1, 49, 3},
      {"the map shows ability 0x200", {1, 2, 3}, 2, 0, kStatusTestHiddenClass, 1, +1, 31, 2},
      {"class 0x34 is never shown", {1, 2, 3}, 2, 0, kObjectClassA, 1, +1, 0, 3},
      {"class 0x62 is never shown", {1, 2, 3}, 2, 0, kObjectClassB, 3, -1, 0, 1},
      // Unbounded, this start would loop for ever.
      {"an excluded lone start stays", {4}, 4, kUnitDead, 1, 4, +1, 31, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    for (int id : c.ids) Unit(id);
    if (c.changedId) Unit(c.changedId, c.state, c.klass);
    SetStatusScreenUnitFilter(c.filter);
    EXPECT_EQ(FindNextStatusScreenUnit(UnitBySlot(c.start), c.step)->id, c.expected);
  }
}

TEST_F(StatusScreenTest, StepsFromIndex63WrapToTheArmysFirstUnit) {
  // No record holds index 63 of the player army; a copy stands for one.
  Unit(2);
  Unit(9);
  MapUnit last = *UnitBySlot(9);
  last.id = 63;
  SetStatusScreenUnitFilter(31);
  EXPECT_EQ(FindNextStatusScreenUnit(&last, +1)->id, 2);
}

TEST_F(StatusScreenTest, PagesWrapAndAThreeReadsAsStatistics) {
  struct Case {
    int page;
    int direction;
    int expected;
  };
  const Case cases[] = {{0, +1, 1}, {2, +1, 0}, {0, -1, 2}, {1, -1, 0}, {3, -1, 2}, {3, +1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + (c.direction < 0 ? " left" : " right"));
    EXPECT_EQ(NextStatusPage(c.page, c.direction), c.expected);
  }
}

TEST_F(StatusScreenTest, TheUnitSwitchMovesThePanelFiveFramesOutAndFiveIn) {
  struct Case {
    const char* name;
    int direction;
    int out[5];
    int in[5];
  };
  // Out along t^3 towards +-60 at steps 4..16; in along 1 - (1 - t)^3 from
  // -+60 at steps 1..13.
  const Case cases[] = {
      {"up", -1, {0, 5, 14, 32, 60}, {-49, -25, -10, -3, 0}},
      {"down", +1, {0, -5, -14, -32, -60}, {49, 25, 10, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int frame = 0; frame < 5; ++frame) {
      EXPECT_EQ(StatusSwitchOutOffset(c.direction, frame), c.out[frame]) << "out " << frame;
      EXPECT_EQ(StatusSwitchInOffset(c.direction, frame), c.in[frame]) << "in " << frame;
    }
  }
  const int outSteps[] = {4, 7, 10, 13, 16};
  const int inSteps[] = {1, 4, 7, 10, 13};
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_EQ(StatusSwitchOutStep(frame), outSteps[frame]);
    EXPECT_EQ(StatusSwitchInStep(frame), inSteps[frame]);
  }
}

TEST_F(StatusScreenTest, DownSwitchesUnitsWithTheBlendAndOffsetSequence) {
  MapUnit* first = Unit(1);
  Unit(2);
  SetStatusScreenUnitFilter(31);
  Open(first);
  SettleScreen();
  Frame(kKeyDown);
  std::vector<int> offsets;
  std::vector<int> weights;
  for (int i = 0; i < 14 && gStatusScreen.changing; ++i) {
    offsets.push_back(gStatusScreen.offsetY);
    weights.push_back(gDisplayRegisterShadow.blendAlpha[0]);
    Frame();
  }
  EXPECT_EQ(offsets, (std::vector<int>{0, -5, -14, -32, -60, 49, 25, 10, 3, 0, 0}));
  EXPECT_EQ(weights, (std::vector<int>{4, 7, 10, 13, 16, 15, 12, 9, 6, 3, 3}));
  EXPECT_EQ(gStatusScreen.unit->id, 2);
  EXPECT_EQ(gStatusScreen.offsetY, 0);
  Frame();
  EXPECT_EQ(gDisplayRegisterShadow.blendControl >> 6 & 3, kBlendAlpha);  // the glow's again
}

TEST_F(StatusScreenTest, AJumpsFromTheCarrierToTheCarriedAndBack) {
  MapUnit* carrier = Unit(1, kUnitCarrying);
  MapUnit* carried = Unit(6, kUnitCarried);
  Unit(3);
  carrier->rescue = 6;
  carried->rescue = 1;
  SetStatusScreenUnitFilter(31);
  Open(carrier);
  SettleScreen();
  Frame(kKeyA);
  Frame();
  Frame();
  EXPECT_LT(gStatusScreen.offsetY, 0);  // the down animation
  SettleChange();
  EXPECT_EQ(gStatusScreen.unit, carried);
  Frame(kKeyA);
  Frame();
  Frame();
  EXPECT_GT(gStatusScreen.offsetY, 0);  // the up animation
  SettleChange();
  EXPECT_EQ(gStatusScreen.unit, carrier);
}

TEST_F(StatusScreenTest, AIgnoresAPartnerByteWithNoUnitBehindIt) {
  // Saves carry the byte: an empty slot, or one with no record at all.
  for (const int partner : {0, 9, 0x7F}) {
    SCOPED_TRACE(partner);
    ProcSystemInit();
    WipeAllUnitRecords();
    MapUnit* unit = Unit(1, kUnitCarrying);
    unit->rescue = static_cast<uint8_t>(partner);
    Open(unit);
    SettleScreen();
    Press(kKeyA);
    EXPECT_EQ(gStatusScreen.changing, 0);
    EXPECT_EQ(gStatusScreen.unit, unit);
  }
}

TEST_F(StatusScreenTest, ThePageAndTheLastUnitSurviveTheScreen) {
  MapUnit* first = Unit(1);
  MapUnit* second = Unit(2);
  SetStatusScreenUnitFilter(31);
  Open(first);
  SettleScreen();
  EXPECT_EQ(gStatusScreen.page, 0);
  Press(kKeyLeft);
  SettleChange();
  EXPECT_EQ(gStatusScreen.page, 2);
  Press(kKeyDown);
  SettleChange();
  Press(kKeyB);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_FALSE(ScreenOpen());
  EXPECT_EQ(gPlayState.flags & 3, 2);
  EXPECT_EQ(GetStatusScreenLastUnit(), second);
  // The flags byte goes with the play state into the save: after a save and
  // a load the next opening shows page 3 of 3.
  FaultySaveRam::Install();
  InitSaveRamFirstTime();
  SaveGame(0);
  gPlayState.flags = 0;
  LoadGame(0);
  ASSERT_EQ(gPlayState.flags & 3, 2);
  ProcTerminate(parent_);
  Open(first);
  EXPECT_EQ(gStatusScreen.page, 2);
}

TEST_F(StatusScreenTest, ASavedPageByteKeepsItsOtherBitsAndReadsItsLowTwo) {
  // A hostile byte: page 3 shows the statistics and turns to 2 and 1.
  gPlayState.flags = 0xFF;
  MapUnit* unit = Unit(1);
  Open(unit);
  EXPECT_EQ(gStatusScreen.page, 3);
  SettleScreen();
  Press(kKeyRight);
  SettleChange();
  EXPECT_EQ(gStatusScreen.page, 1);
  Press(kKeyB);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(gPlayState.flags, 0xFD);
}

TEST_F(StatusScreenTest, OpeningCountsALookInTheCharactersRecord) {
  MapUnit* unit = Unit(1, 0, kStatusTestPlainClass, kStatusTestRecordCharacter);
  CharacterRecord* record = GetCharacterRecord(kStatusTestRecordCharacter);
  ASSERT_NE(record, nullptr);
  *record = {};
  WriteRecordField(record, kRecordStatusViews, 199);
  Open(unit);
  ProcTerminate(parent_);
  Open(unit);
  EXPECT_EQ(ReadRecordField(record, kRecordStatusViews), 200u);  // stops at 200
  EXPECT_EQ(ReadRecordField(record, kRecordScore), 4u);
}

TEST_F(StatusScreenTest, EachKeyPlaysItsSoundUnlessSoundEffectsAreOff) {
  MapUnit* first = Unit(1);
  Unit(2);
  SetStatusScreenUnitFilter(31);
  Open(first);
  EXPECT_EQ(TakeSounds(), (std::vector<int>{106}));
  SettleScreen();
  Press(kKeyRight);
  EXPECT_EQ(TakeSounds(), (std::vector<int>{111}));
  SettleChange();
  Press(kKeyDown);
  EXPECT_EQ(TakeSounds(), (std::vector<int>{200}));
  SettleChange();
  Press(kKeyA);  // no rescue partner
  EXPECT_EQ(TakeSounds(), (std::vector<int>{}));
  GameOptions() |= kOptionSoundEffectsOff;
  Press(kKeyLeft);
  EXPECT_EQ(TakeSounds(), (std::vector<int>{}));
  SettleChange();
  GameOptions() &= ~kOptionSoundEffectsOff;
  Press(kKeyB);
  EXPECT_EQ(TakeSounds(), (std::vector<int>{107}));
}

TEST_F(StatusScreenTest, ThePageTitleSquashesAwayAndGrowsBackAsTheNewPage) {
  MapUnit* unit = Unit(1);
  Open(unit);
  SettleScreen();
  Frame(kKeyRight);
  // Per frame: the page whose title shows, and 0 when it is drawn whole or
  // the vertical scale in 256ths through affine group 8.
  std::vector<std::pair<int, int>> shown;
  for (int frame = 0; frame < 13; ++frame) {
    for (const QueuedSprite& sprite : QueuedInLayer(4)) {
      for (int page = 0; page < 3; ++page) {
        if (sprite.list != ConsoleAddress<const uint16_t>(titleLists_[page])) continue;
        const bool affine = (sprite.y & 0x100) != 0;
        if (affine) {
          EXPECT_EQ(sprite.x >> 9 & 31, 8);
        }
        shown.emplace_back(
            page, affine ? 256 * 256 / static_cast<int16_t>(ShadowSpriteTable()[4 * 8 + 3].affine) : 0);
      }
    }
    Frame();
  }
  const std::vector<std::pair<int, int>> expected = {
      {0, 213}, {0, 170}, {0, 128}, {0, 85},  {0, 42},           // 5/6 down to 1/6
      {1, 42},  {1, 85},  {1, 128}, {1, 170}, {1, 213}, {1, 0},  // and back up
      {1, 0},   {1, 0},
  };
  EXPECT_EQ(shown, expected);
}

// The x of the page arrow (its six frames' tiles from 0x280) queued at y 1
// on the left (x below 160) or right.
int StatusArrowX(bool right) {
  for (const QueuedSprite& sprite : QueuedInLayer(4)) {
    const int x = sprite.x & 0x1FF;
    const int tile = sprite.tileBase & 0x3FF;
    if (tile < 0x280 || tile >= 0x280 + 12) continue;
    if ((sprite.y & 0xFF) == 1 && (x >= 160) == right) return x;
  }
  return -1;
}

TEST_F(StatusScreenTest, APageTurnKicksItsArrowOutwardsAndItCreepsBack) {
  struct Case {
    const char* name;
    uint16_t key;
    bool right;
    int home, kicked;
  };
  const Case cases[] = {{"right", kKeyRight, true, 217, 223}, {"left", kKeyLeft, false, 103, 97}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Open(Unit(1));
    SettleScreen();
    EXPECT_EQ(StatusArrowX(c.right), c.home);
    Frame(c.key);
    EXPECT_EQ(gStatusScreen.slideDirection, 0);  // taken by the arrows
    EXPECT_NEAR(StatusArrowX(c.right), c.kicked, 1);
    EXPECT_EQ(StatusArrowX(!c.right), c.right ? 103 : 217);
    for (int i = 0; i < 4 * 6 + 1; ++i) Frame();
    EXPECT_EQ(StatusArrowX(c.right), c.home);
  }
}

TEST_F(StatusScreenTest, TheGlowBlendsBackground1OverBackground3UpAndDown) {
  Open(Unit(1));
  SettleScreen();
  std::vector<int> first;
  for (int i = 0; i < 130; ++i) {
    Frame();
    first.push_back(gDisplayRegisterShadow.blendAlpha[0]);
    ASSERT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16);
    ASSERT_EQ(gDisplayRegisterShadow.blendControl & 0x3F, 0x02);       // first target background 1
    ASSERT_EQ(gDisplayRegisterShadow.blendControl >> 8 & 0x1F, 0x08);  // second background 3
  }
  EXPECT_EQ(*std::max_element(first.begin(), first.end()), 8);
  EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0);
  for (size_t i = 1; i < first.size(); ++i) EXPECT_LE(std::abs(first[i] - first[i - 1]), 1);
  // The counter turns at 64 (weight 8) once in 128 frames; weight 7 lasts
  // eight frames on the way up and eight down.
  EXPECT_EQ(std::count(first.begin(), first.end(), 8), 1);
  EXPECT_EQ(std::count(first.begin(), first.end(), 7), 16);
}

// Sprites queued on the screen's layer at a place.
int StatusMarkersAt(int x, int y) {
  int count = 0;
  for (const QueuedSprite& sprite : QueuedInLayer(4))
    count += (sprite.x & 0x1FF) == x && (sprite.y & 0xFF) == y;
  return count;
}

TEST_F(StatusScreenTest, RescueMarkersBlinkAndTakeThePartnersArmyPalette) {
  struct Case {
    const char* name;
    uint32_t state;
    int partner;
    int page;
    uint32_t clock;
    int x, y;  // where the marker shows, or -1
    int palette;
  };
  const Case cases[] = {
      {"carrying a player unit", kUnitCarrying, 6, 0, 0, 184, 78, 12},
      {"carrying an other-army unit", kUnitCarrying, 0x41, 0, 0, 184, 78, 14},
      {"carrying an enemy", kUnitCarrying, 0x81, 0, 0, 184, 78, 13},
      {"carrying, on the items page", kUnitCarrying, 6, 1, 0, -1, -1, 0},
      {"carrying, blinked out", kUnitCarrying, 6, 0, 20, -1, -1, 0},
      {"carried on any page", kUnitCarried, 0x81, 2, 4, 76, 86, 13},
      {"carried, blinked out", kUnitCarried, 0x81, 2, 28, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    WipeAllUnitRecords();
    Unit(6);
    Unit(0x41);
    Unit(0x81);
    MapUnit* unit = Unit(1, c.state);
    unit->rescue = static_cast<uint8_t>(c.partner);
    gPlayState.flags = static_cast<uint8_t>(c.page);
    Open(unit);
    SettleScreen();
    WritePlayFrameCounter(c.clock);
    Frame();
    const int shown = StatusMarkersAt(184, 78) + StatusMarkersAt(76, 86);
    if (c.x < 0) {
      EXPECT_EQ(shown, 0);
      continue;
    }
    EXPECT_EQ(StatusMarkersAt(c.x, c.y), 1);
    for (const QueuedSprite& sprite : QueuedInLayer(4)) {
      if ((sprite.x & 0x1FF) == c.x && (sprite.y & 0xFF) == c.y) {
        EXPECT_EQ(sprite.tileBase >> 12, c.palette);
      }
    }
  }
}

// The halved skill and speed of a carrier (20 or more before halving, so
// two digits) read whole: the falling arrows that mark them, in every frame
// of their motion, stand left of the tens digit (the value's last digit at
// page column 5, screen x 136-143, the tens at x 128-135) on their rows.
TEST_F(StatusScreenTest, TheHalvedFiguresMarkersStandLeftOfTheirTensDigit) {
  constexpr int kTensDigitX = 96 + 8 * 4;
  MapUnit* carrier = Unit(1, kUnitCarrying);
  Unit(2, kUnitCarried);
  carrier->rescue = 2;
  carrier->skill = 30;
  carrier->speed = 30;
  Open(carrier);
  SettleScreen();
  for (uint32_t clock = 0; clock < 24; ++clock) {
    WritePlayFrameCounter(clock);
    Frame();
    int seen = 0;
    for (const QueuedSprite& sprite : QueuedInLayer(4)) {
      if (sprite.list != MapMarkerFrame(1, static_cast<int>(clock / 8 % kMapMarkerFrames))) continue;
      ++seen;
      const int offset = sprite.list[2] & 0x1FF;
      const int left = (sprite.x & 0x1FF) + (offset >= 0x100 ? offset - 0x200 : offset);
      EXPECT_LE(left + 8, kTensDigitX) << "clock " << clock << ", the arrow at x " << left;
    }
    EXPECT_EQ(seen, 2) << "clock " << clock;
  }
}

TEST_F(StatusScreenTest, HelpResumesAtTheLastEntryUntilThePageChanges) {
  MapUnit* unit = Unit(1);
  Open(unit);
  SettleScreen();
  Press(kKeyR);
  Frame();
  EXPECT_EQ(LastHelpItemShown(), &kStatusHelpPage0[kStatusHelpPower]);
  Press(kKeyDown);
  Press(kKeyRight);
  EXPECT_EQ(LastHelpItemShown(), &kStatusHelpPage0[kStatusHelpConstitution]);
  Press(kKeyB);
  SettleScreen();
  EXPECT_EQ(gStatusScreen.helpItem, &kStatusHelpPage0[kStatusHelpConstitution]);
  Press(kKeyR);
  Frame();
  EXPECT_EQ(LastHelpItemShown(), &kStatusHelpPage0[kStatusHelpConstitution]);
  Press(kKeyB);
  SettleScreen();
  Press(kKeyLeft);
  SettleChange();
  EXPECT_EQ(gStatusScreen.helpItem, nullptr);
  Press(kKeyR);
  Frame();
  EXPECT_EQ(LastHelpItemShown(), &kStatusHelpPage2[kStatusHelpRank1]);
}

}  // namespace

namespace {

// The screen's own 8 x 16 objects (the arrows, the page number and count,
// the separator, the fixed sprite and the rescue markers) are laid out as
// the display reads sprites, two tile rows of 32 tiles per row of objects:
// on every page and every arrow frame, no tile shows in two of them.
TEST_F(StatusScreenTest, ThePageSpritesEachKeepTheirOwnTiles) {
  MapUnit* carrier = Unit(1, kUnitCarrying);
  Unit(2, kUnitCarried);
  carrier->rescue = 2;
  Open(carrier);
  SettleScreen();
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    for (int frame = 0; frame < 48; ++frame) {
      Frame();
      std::vector<std::pair<int, int>> owners;  // tile, the object's first tile
      for (const QueuedSprite& s : QueuedInLayer(4)) {
        if (s.list[0] != 1 || (s.list[1] != 0x8000 && s.list[1] != 0)) continue;  // one 8 x 16 or 8 x 8
        const int top = s.tileBase & 0x3FF;
        for (const int tile : {top, top + 32}) {
          for (const auto& [owned, owner] : owners)
            EXPECT_FALSE(owned == tile && owner != top)
                << "tile " << tile << " in " << owner << " and " << top;
          owners.push_back({tile, top});
        }
      }
    }
    Press(kKeyRight);
    SettleChange();
  }
}

// The height of the first object of a queued sprite list.
int StatusObjectHeight(const uint16_t* list) {
  static constexpr int kHeights[3][4] = {{8, 16, 32, 64}, {8, 8, 16, 32}, {16, 32, 32, 64}};
  return kHeights[list[1] >> 14 & 3][list[2] >> 14 & 3];
}

// The width of the first object of a queued sprite list.
int StatusObjectWidth(const uint16_t* list) {
  static constexpr int kWidths[3][4] = {{8, 16, 32, 64}, {16, 32, 32, 64}, {8, 8, 16, 32}};
  return kWidths[list[1] >> 14 & 3][list[2] >> 14 & 3];
}

// The page arrows (8 x 16 at y 1, from x 103 and 217, kicked outwards on a
// turn) and the page number, separator and count (8 x 8 at y 17, from
// x 215): in every frame of a turn either way on every page, no arrow's
// box meets a figure's, and each stays on the screen.
TEST_F(StatusScreenTest, ThePageArrowsKeepOffThePageNumber) {
  constexpr int kArrowTiles = 0x280;  // six frames of two tiles
  constexpr int kDigitTiles = 0x2C0;  // ten digits and the separator
  struct Box {
    int x, y, width, height;
  };
  const auto meet = [](const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  for (const uint16_t key : {kKeyRight, kKeyLeft}) {
    for (int page = 0; page < 3; ++page) {
      SCOPED_TRACE(testing::Message() << (key == kKeyRight ? "right" : "left") << " from page " << page);
      OpenOnPage(page);
      Frame(key);
      for (int frame = 0; frame < 32; ++frame) {
        std::vector<Box> arrows;
        std::vector<Box> figures;
        for (const QueuedSprite& sprite : QueuedInLayer(4)) {
          const int tile = sprite.tileBase & 0x3FF;
          const Box box = {sprite.x & 0x1FF, sprite.y & 0xFF, StatusObjectWidth(sprite.list),
                           StatusObjectHeight(sprite.list)};
          if (tile >= kArrowTiles && tile < kArrowTiles + 12) arrows.push_back(box);
          if (tile >= kDigitTiles && tile < kDigitTiles + 22) figures.push_back(box);
        }
        ASSERT_EQ(arrows.size(), 2u) << "frame " << frame;
        ASSERT_EQ(figures.size(), 3u) << "frame " << frame;
        for (const Box& arrow : arrows) {
          EXPECT_GE(arrow.y, 0);
          EXPECT_LE(arrow.x + arrow.width, 240);
          for (const Box& figure : figures)
            EXPECT_FALSE(meet(arrow, figure))
                << "frame " << frame << ": the arrow at (" << arrow.x << ", " << arrow.y
                << ") over the figure at (" << figure.x << ", " << figure.y << ")";
        }
        Frame();
      }
    }
  }
}

// The page number, its separator and count stand at y 17 above the page,
// whose first row starts at y 24; the rescue markers stand beside names and
// labels: each keeps to an 8 x 8 box, clear of the rows below it.
TEST_F(StatusScreenTest, TheNumberAndMarkerSpritesKeepOffTheRowsBelowThem) {
  struct Place {
    const char* name;
    int x, y;
    int page;
    uint32_t state;
  };
  const Place places[] = {
      {"page number", 215, 17, 0, 0},
      {"separator", 222, 17, 1, 0},
      {"page count", 228, 17, 2, 0},
      {"carried unit's marker", 184, 78, 0, kUnitCarrying},
      {"carrier's marker", 76, 86, 1, kUnitCarried},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    ProcSystemInit();
    WipeAllUnitRecords();
    Unit(6);
    MapUnit* unit = Unit(1, place.state);
    unit->rescue = 6;
    gPlayState.flags = static_cast<uint8_t>(place.page);
    Open(unit);
    SettleScreen();
    WritePlayFrameCounter(0);
    Frame();
    int found = 0;
    for (const QueuedSprite& sprite : QueuedInLayer(4)) {
      if ((sprite.x & 0x1FF) != place.x || (sprite.y & 0xFF) != place.y) continue;
      ++found;
      EXPECT_EQ(sprite.list[0], 1);
      EXPECT_LE(place.y + StatusObjectHeight(sprite.list), place.y + 8) << "the box reaches the row below";
    }
    EXPECT_EQ(found, 1);
  }
}

// The screen's own sprites take sprite palette 3, which the screen loads at
// set-up: whatever the screen underneath left in that bank, the same colours
// show.
TEST_F(StatusScreenTest, ItsOwnSpriteColoursDoNotDependOnTheScreenBeneath) {
  for (int page = 0; page < 3; ++page) {
    for (int k = 0; k < 16; ++k)
      rom_.Builder().Put16(0x08A93870 + 32 * page + 2 * k, static_cast<uint16_t>(0x1000 + 0x100 * page + k));
  }
  rom_.Install();
  struct Starter {
    const char* name;
    uint16_t fill;
  };
  std::vector<std::vector<uint16_t>> seen;
  for (const Starter starter : {Starter{"left dark", 0x0000}, Starter{"left bright", 0x7FFF}}) {
    SCOPED_TRACE(starter.name);
    ProcSystemInit();
    WipeAllUnitRecords();
    MapUnit* unit = Unit(1);
    gPlayState.flags = 1;
    for (int c = 0; c < 16; ++c) gPaletteBuffer[256 + 3 * 16 + c] = starter.fill;
    Open(unit);
    SettleScreen();
    seen.emplace_back(gPaletteBuffer + 256 + 3 * 16, gPaletteBuffer + 256 + 4 * 16);
    EXPECT_EQ(seen.back()[1], 0x1101) << "the items page's own colour 1";
  }
  EXPECT_EQ(seen[0], seen[1]);
}

// Each page's row of the title colours is its own: a page turned to shows
// the colours of the same page opened directly, every colour of the bank
// but the cycling 14, whichever way it is turned to.
TEST_F(StatusScreenTest, APageTurnedToShowsTheColoursOfThePageOpenedDirectly) {
  for (int page = 0; page < 3; ++page) {
    for (int k = 0; k < 16; ++k)
      rom_.Builder().Put16(0x08A93870 + 32 * page + 2 * k, static_cast<uint16_t>(0x1000 + 0x100 * page + k));
  }
  rom_.Install();
  const auto bank = [] {
    std::vector<uint16_t> colors(gPaletteBuffer + 256 + 3 * 16, gPaletteBuffer + 256 + 4 * 16);
    colors[14] = 0;
    return colors;
  };
  struct Case {
    const char* name;
    int from;
    uint16_t key;
    int to;
  };
  const Case cases[] = {
      {"right from 1/3 to 2/3", 0, kKeyRight, 1}, {"right from 2/3 to 3/3", 1, kKeyRight, 2},
      {"right from 3/3 to 1/3", 2, kKeyRight, 0}, {"left from 1/3 to 3/3", 0, kKeyLeft, 2},
      {"left from 3/3 to 2/3", 2, kKeyLeft, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOnPage(c.to);
    const std::vector<uint16_t> direct = bank();
    EXPECT_EQ(direct[1], 0x1001 + 0x100 * c.to);
    OpenOnPage(c.from);
    Press(c.key);
    SettleChange();
    ASSERT_EQ(gStatusScreen.page, c.to);
    EXPECT_EQ(bank(), direct);
  }
}

// The bytes of every tile the ranks page's frames layer shows, as the
// layer's own tile block gives them.
std::vector<uint8_t> PageFrameTilesSeen() {
  const uint8_t* block =
      ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(2)));
  std::vector<uint8_t> seen;
  for (int row = kStatusPageScreenRow; row < kStatusPageScreenRow + kStatusPageRows; ++row) {
    for (int column = kStatusPageScreenColumn; column < kStatusPageScreenColumn + kStatusPageColumns;
         ++column) {
      const uint16_t entry = BgMapBuffer(2)[row * 32 + column];
      if (entry == 0) continue;
      seen.insert(seen.end(), block + 32 * (entry & 0x3FF), block + 32 * (entry & 0x3FF) + 32);
    }
  }
  return seen;
}

// The icons the three pages load for one unit (sixteen and more with five
// items, four weapon kinds, the affinity and the supports) leave the rank
// gauges whole.
TEST_F(StatusScreenTest, TheRankGaugesSurviveEveryIconSlotInUse) {
  MapUnit* unit = Unit(1);
  for (int kind = 0; kind < 4; ++kind) unit->weaponExp[kind] = static_cast<uint8_t>(10 + 5 * kind);
  gPlayState.flags = static_cast<uint8_t>((gPlayState.flags & ~3) | kStatusPageRanks);
  Open(unit);
  SettleScreen();
  ASSERT_EQ(gStatusScreen.page, kStatusPageRanks);
  const std::vector<uint8_t> gauges = PageFrameTilesSeen();
  ASSERT_FALSE(gauges.empty());
  for (int icon = 0; icon < kIconSlotCount; ++icon) GetIconTileBase(icon);
  RunVramTransferQueue();
  EXPECT_EQ(PageFrameTilesSeen(), gauges);
}

}  // namespace

namespace {

// A backdrop of 320 tiles, each of its own, fills background 3's tiles from
// 0x0600B000: the gauges of every page are drawn elsewhere, and the backdrop
// is whole after each page has been shown.
TEST_F(StatusScreenTest, TheGaugesLeaveAFullSizeBackdropWhole) {
  constexpr uint32_t kBackdropTiles = 0x08A94924;
  constexpr uint32_t kBackdropVram = 0x0600B000;
  std::vector<uint8_t> backdrop(320 * 32);
  for (size_t i = 0; i < backdrop.size(); ++i) backdrop[i] = static_cast<uint8_t>(i / 32 * 7 + i % 32 + 1);
  rom_.PutBytes(kBackdropTiles, EncodeLz77(backdrop));
  rom_.Install();
  MapUnit* unit = Unit(1);
  unit->power = 3;
  for (int kind = 0; kind < 4; ++kind) unit->weaponExp[kind] = static_cast<uint8_t>(10 + 5 * kind);
  gPlayState.flags = static_cast<uint8_t>((gPlayState.flags & ~3) | kStatusPageStatistics);
  Open(unit);
  SettleScreen();
  const auto whole = [&] {
    const uint8_t* shown = ConsoleAddress<const uint8_t>(kBackdropVram);
    return std::equal(backdrop.begin(), backdrop.end(), shown);
  };
  EXPECT_FALSE(PageFrameTilesSeen().empty()) << "the statistics page's gauges";
  EXPECT_TRUE(whole()) << "after the statistics page";
  for (int page = 0; page < 3; ++page) {
    Press(kKeyRight);
    SettleChange();
    EXPECT_TRUE(whole()) << "after page " << gStatusScreen.page;
  }
}

}  // namespace

namespace {

// Each page's help entries and their count, for the cases that walk them all.
const HelpItem* const kStatusHelpPages[3] = {kStatusHelpPage0, kStatusHelpPage1, kStatusHelpPage2};
const int kStatusHelpPageCounts[3] = {kStatusHelpPage0Count, kStatusHelpPage1Count, kStatusHelpPage2Count};

// The help browser's hand stands beside the words of the entry it points
// at, and of the entries around it, at every phase of its wobble: on every
// page, for every entry.
TEST_F(StatusScreenTest, TheHelpHandStandsBesideEveryEntrysWordsAtEveryPhase) {
  // Every label as wide as its line, the name as wide as its room.
  for (int id = 1230; id <= 1260; ++id) rom_.SetText(id, "WWWWWWWWWWWWWWWW");
  CharacterSheet named = Character(1, kStatusTestPlainClass);
  named.nameTextId = 1700;
  rom_.SetText(1700, "WWWWWWWWWWWW");
  rom_.PutCharacter(1, named);
  rom_.Install();
  for (int page = 0; page < 3; ++page) {
    ProcSystemInit();
    MapUnit* unit = Unit(1);
    for (int slot = 0; slot < kUnitItemSlots; ++slot) unit->items[slot] = 0;
    gPlayState.flags = static_cast<uint8_t>(page);
    Open(unit);
    SettleScreen();
    for (int entry = 0; entry < kStatusHelpPageCounts[page]; ++entry) {
      const HelpItem* item = &kStatusHelpPages[page][entry];
      AtEveryHandPhase(item, false, [&](const QueuedSprite& hand, int phase) {
        EXPECT_EQ(BgInkColumns(0, hand.y / 8, hand.x, hand.x + 16), std::vector<int>{})
            << "page " << page << ", entry " << entry << " at " << int(item->x) << ", phase " << phase;
      });
    }
  }
}

}  // namespace

namespace {

// The item rows, the weapon ranks and the supports each begin with an icon:
// the hand pointing at one stands clear of its ink, and of every other
// icon's, at every phase of its wobble, on every page. Every icon here is
// inked whole, five items fill the list and a partner fills a support row.
TEST_F(StatusScreenTest, TheHelpHandStandsBesideEveryIconAtEveryPhase) {
  constexpr uint32_t kIconGraphicsRom = 0x087A39C0;
  constexpr int kInkedIcons = 160;  // past the weapon kinds' and the affinities'
  constexpr int kIconBytes = 128;
  rom_.PutBytes(kIconGraphicsRom, std::vector<uint8_t>(kInkedIcons * kIconBytes, 0x11));
  ItemSheet weapon{};
  weapon.number = 1;
  weapon.iconId = 1;
  weapon.maxUses = 45;
  rom_.PutItem(1, weapon);
  CharacterSheet partner = Character(2, kStatusTestPlainClass);
  partner.affinity = 1;
  rom_.PutCharacter(2, partner);
  CharacterSupports supports{};
  supports.partners[0] = 2;
  supports.partnerCount = 1;
  CharacterSheet supported = Character(1, kStatusTestPlainClass);
  supported.affinity = 1;
  supported.supportList = rom_.AddSupportList(supports);
  rom_.PutCharacter(1, supported);
  rom_.Install();
  for (int page = 0; page < 3; ++page) {
    ProcSystemInit();
    MapUnit* unit = Unit(1);
    for (int slot = 0; slot < kUnitItemSlots; ++slot) unit->items[slot] = static_cast<uint16_t>(1 | 45 << 8);
    for (int kind = 0; kind < 8; ++kind) unit->weaponExp[kind] = 40;
    unit->supports[0] = 200;
    gPlayState.flags = static_cast<uint8_t>(page);
    Open(unit);
    SettleScreen();
    for (int entry = kStatusHelpPanelCount; entry < kStatusHelpPageCounts[page]; ++entry) {
      const HelpItem* item = &kStatusHelpPages[page][entry];
      // With the icons' graphics uploaded.
      AtEveryHandPhase(item, true, [&](const QueuedSprite& hand, int phase) {
        // The hand's 16 rows reach into a third map row when they do not
        // start on one.
        for (int row = hand.y / 8; row <= (hand.y + 15) / 8 - 1; ++row) {
          EXPECT_EQ(BgInkColumns(0, row, hand.x, hand.x + 16), std::vector<int>{})
              << "page " << page << ", entry " << entry << " at " << int(item->x) << ", phase " << phase;
        }
      });
    }
  }
}

}  // namespace

namespace {

// A sprite's box on the screen: its first object's place and size.
struct ScreenBox {
  int x, y, width, height;
};

bool Meet(const ScreenBox& a, const ScreenBox& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Describe(const ScreenBox& box) {
  return "(" + std::to_string(box.x) + "," + std::to_string(box.y) + ")-(" +
         std::to_string(box.x + box.width - 1) + "," + std::to_string(box.y + box.height - 1) + ")";
}

ScreenBox BoxOf(const QueuedSprite& sprite) {
  const uint16_t* list = sprite.list;
  // A sprite's x is kept in nine bits, its y in eight.
  const int x = ((sprite.x + list[2]) & 0x1FF) ^ 0x100;
  const int y = (sprite.y + list[1]) & 0xFF;
  return {x - 0x100, y >= 224 ? y - 256 : y, StatusObjectWidth(list), StatusObjectHeight(list)};
}

// The unit's walking figure: the one sprite of the moving units' layer.
std::vector<ScreenBox> FigureBoxes() {
  std::vector<ScreenBox> boxes;
  for (const QueuedSprite& sprite : QueuedInLayer(10)) boxes.push_back(BoxOf(sprite));
  return boxes;
}

// The screen's own sprites on the left panel (x below the page at 96): the
// fixed sprite and the carrier's marker.
std::vector<ScreenBox> PanelSpriteBoxes() {
  std::vector<ScreenBox> boxes;
  for (const QueuedSprite& sprite : QueuedInLayer(4)) {
    const ScreenBox box = BoxOf(sprite);
    if (box.x < 8 * kStatusPageScreenColumn) boxes.push_back(box);
  }
  return boxes;
}

// The panel's inked cells of background 0 (its columns 0-11), each a box.
std::vector<ScreenBox> PanelInkCells() {
  const auto* tiles = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(0)));
  std::vector<ScreenBox> cells;
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < kStatusPageScreenColumn; ++column) {
      const size_t tile = BgMapBuffer(0)[row * 32 + column] & 0x3FF;
      bool ink = false;
      for (size_t at = 32 * tile; at < 32 * tile + 32; ++at) ink |= tiles[at] != 0;
      if (ink) cells.push_back({8 * column, 8 * row, 8, 8});
    }
  }
  return cells;
}

// A unit at the panel's limits: its figures at the most places they take,
// or at the dashes of 100 hit points and more and the experience of a unit
// that gains none.
struct PanelFigures {
  const char* name;
  int level, exp, hp;
};
constexpr PanelFigures kPanelLimits[] = {{"two places each", 99, 99, 99}, {"dashes", 99, 255, 100}};

// The hand stands clear of the figures beside the words it points at:
// with the digits inked and every figure at its widest (the items page's
// battle figures at three digits), the hand of each entry keeps off the
// text layer's ink, and on the ranks page off the gauges too, at every
// phase of its wobble; the class name fills its line and the name its
// room. Nor does it stand on the unit's figure (every size) or on the
// panel's fixed sprite. The help box it opens stays on the screen. The
// left panel's entries are judged on every page, each size of figure and
// each kind of the panel's figures on one page of the three.
TEST_F(StatusScreenTest, TheHelpHandStandsClearOfTheFiguresAndGaugesAtEveryPhase) {
  PutReadableFont(rom_.Builder());
  NameEveryFigureClassAtItsWidest();
  CharacterSheet character = Character(1, kStatusTestPlainClass);
  character.nameTextId = 1702;
  rom_.PutCharacter(1, character);
  rom_.SetText(1702, ReadableWidened("Brisa", 48));
  FigureSizes();
  int round = 0;
  for (const int klass : kStatusTestFigureClasses) {
    for (const PanelFigures& figures : kPanelLimits) {
      const int page = round++ % 3;
      SCOPED_TRACE(std::string(figures.name) + ", class " + std::to_string(klass));
      MoveUnitEndAll();  // the last round's figure gives back its slot
      ProcSystemInit();
      MapUnit* unit = Unit(1, 0, klass);
      unit->level = static_cast<int8_t>(figures.level);
      unit->exp = static_cast<uint8_t>(figures.exp);
      unit->hp = unit->maxHp = static_cast<int8_t>(figures.hp);
      for (int slot = 0; slot < kUnitItemSlots; ++slot) unit->items[slot] = 0;
      for (int kind = 0; kind < 8; ++kind) unit->weaponExp[kind] = 250;
      gPlayState.flags = static_cast<uint8_t>(page);
      Open(unit);
      SettleScreen();
      if (page == kStatusPageItems) {
        gBattleActor.attack = gBattleActor.hit = gBattleActor.critical = gBattleActor.avoid = 188;
        RedrawStatusPage(page);
        CopyStatusPageToScreen(0);
        Frame();
      }
      ASSERT_EQ(FigureBoxes().size(), 1u);
      for (int entry = 0; entry < kStatusHelpPageCounts[page]; ++entry) {
        const HelpItem* item = &kStatusHelpPages[page][entry];
        AtEveryHandPhase(item, false, [&](const QueuedSprite& hand, int phase) {
          const ScreenBox handBox = BoxOf(hand);
          const std::string where = "page " + std::to_string(page) + ", entry " + std::to_string(entry) +
                                    " at " + std::to_string(item->x) + ", phase " + std::to_string(phase);
          EXPECT_GE(handBox.x, 0) << where;
          EXPECT_LE(handBox.x + 16, 240) << where;
          EXPECT_LE(handBox.y + 16, 160) << where;
          if (phase == 31) {
            const HelpBoxProc* box = FindHelpBox();
            ASSERT_NE(box, nullptr);
            EXPECT_GE(box->x, 0) << where;
            EXPECT_LE(box->x + box->width, 240) << where;
          }
          const int bgs = page == kStatusPageRanks ? 2 : 1;
          for (int bg = 0; bg <= bgs; bg += 2) {
            for (int row = hand.y / 8; row <= (hand.y + 15) / 8 - 1; ++row) {
              EXPECT_EQ(BgInkColumns(bg, row, hand.x, hand.x + 16), std::vector<int>{})
                  << where << ", BG" << bg;
            }
          }
          for (const ScreenBox& figure : FigureBoxes())
            EXPECT_FALSE(Meet(handBox, figure)) << where << ": on the figure " << Describe(figure);
          for (const ScreenBox& sprite : PanelSpriteBoxes())
            EXPECT_FALSE(Meet(handBox, sprite)) << where << ": on the sprite " << Describe(sprite);
        });
      }
    }
  }
}

// The left panel's elements each have a place of their own: the texts'
// inked cells (a widest name and class, the figures at their limits), the
// unit's figure of every size, the fixed sprite beside it, the carrier's
// marker and each entry's help hand at every phase meet none of the
// others, and all lie on the screen. While the panel slides to the next
// unit, the figure slides with it past the fixed sprite, which stays.
TEST_F(StatusScreenTest, ThePanelsElementsEachStandApartForEveryFigureSize) {
  PutReadableFont(rom_.Builder());
  NameEveryFigureClassAtItsWidest();
  for (const int c : {1, 2}) {
    CharacterSheet character = Character(c, kStatusTestPlainClass);
    character.nameTextId = 1702;
    rom_.PutCharacter(c, character);
  }
  rom_.SetText(1702, ReadableWidened("Brisa", 48));
  FigureSizes();
  for (const int klass : kStatusTestFigureClasses) {
    for (const PanelFigures& figures : kPanelLimits) {
      SCOPED_TRACE(std::string(figures.name) + ", class " + std::to_string(klass));
      MoveUnitEndAll();  // the last round's figure gives back its slot
      ProcSystemInit();
      WipeAllUnitRecords();
      MapUnit* units[2] = {Unit(1, kUnitCarried, klass, 1), Unit(2, 0, klass, 2)};
      for (MapUnit* unit : units) {
        unit->level = static_cast<int8_t>(figures.level);
        unit->exp = static_cast<uint8_t>(figures.exp);
        unit->hp = unit->maxHp = static_cast<int8_t>(figures.hp);
      }
      units[0]->rescue = 2;
      Open(units[0]);
      SettleScreen();
      WritePlayFrameCounter(0);  // the marker shown
      Frame();
      const std::vector<ScreenBox> cells = PanelInkCells();
      const std::vector<ScreenBox> figure = FigureBoxes();
      const std::vector<ScreenBox> sprites = PanelSpriteBoxes();
      ASSERT_EQ(figure.size(), 1u);
      ASSERT_EQ(sprites.size(), 2u) << "the fixed sprite and the marker";
      std::vector<std::pair<std::string, ScreenBox>> boxes = {{"the figure", figure[0]}};
      for (const ScreenBox& sprite : sprites)
        boxes.push_back({sprite.height == 8 ? "the carrier's marker" : "the fixed sprite", sprite});
      for (const auto& [name, box] : boxes) {
        EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= 8 * kStatusPageScreenColumn &&
                    box.y + box.height <= 160)
            << name << " " << Describe(box) << " off the panel";
        for (const ScreenBox& cell : cells)
          EXPECT_FALSE(Meet(box, cell))
              << name << " " << Describe(box) << " on the text at " << Describe(cell);
        for (const auto& [other, otherBox] : boxes) {
          if (&otherBox != &box) {
            EXPECT_FALSE(Meet(box, otherBox))
                << name << " " << Describe(box) << " on " << other << " " << Describe(otherBox);
          }
        }
      }
      for (int entry = 0; entry < kStatusHelpPanelCount; ++entry) {
        const HelpItem* item = &kStatusHelpPage0[entry];
        AtEveryHandPhase(item, false, [&](const QueuedSprite& hand, int phase) {
          const ScreenBox handBox = BoxOf(hand);
          const std::string where = "entry " + std::to_string(entry) + ", phase " + std::to_string(phase);
          EXPECT_TRUE(handBox.x >= 0 && handBox.y >= 0 && handBox.y + handBox.height <= 160)
              << where << ": the hand " << Describe(handBox) << " off the screen";
          for (const ScreenBox& cell : cells)
            EXPECT_FALSE(Meet(handBox, cell)) << where << ": on the text at " << Describe(cell);
          for (const auto& [name, box] : boxes)
            EXPECT_FALSE(Meet(handBox, box)) << where << ": on " << name << " " << Describe(box);
        });
      }
      // The switch to the next unit: the figure slides past the fixed sprite.
      Frame(kKeyDown);
      for (int frame = 0; frame < 30 && gStatusScreen.changing; ++frame) {
        for (const ScreenBox& slid : FigureBoxes()) {
          for (const ScreenBox& sprite : PanelSpriteBoxes())
            EXPECT_FALSE(Meet(slid, sprite)) << "frame " << frame << ": the figure " << Describe(slid)
                                             << " on the sprite " << Describe(sprite);
        }
        Frame();
      }
      EXPECT_EQ(gStatusScreen.unit, units[1]);
    }
  }
}

}  // namespace

namespace {

// The items page's battle figures at their limits: three digits, the
// labels of the road's texts and its widest range. Each label ends before
// its row's figure starts (a figure overwrites the cells of its label's
// line, so a longer label would lose its last letters), and the right
// column's ink ends at x 215, where its mirrored hand's box begins.
TEST_F(StatusScreenTest, TheItemsPagesFiguresLeaveTheirLabelsWholeAndTheRightHandRoom) {
  PutReadableFont(rom_.Builder());
  struct Row {
    int textId;
    std::string label;
    int pageRow;
    int labelX;   // on the screen
    int figureX;  // the first pixel of the row's figure
  };
  constexpr int kRange = 1293;  // the range text of no weapon
  const std::string range = "3-15";
  const Row rows[] = {
      {1237, ReadableLabelWord("Atk"), 13, 118, 144},         {1238, ReadableLabelWord("Hit"), 15, 118, 144},
      {1250, "Rng", 11, 170, 216 - ReadableTextWidth(range)}, {1251, ReadableLabelWord("Crit"), 13, 170, 192},
      {1239, ReadableLabelWord("Avo"), 15, 170, 192},
  };
  for (const Row& row : rows) rom_.SetText(row.textId, row.label);
  rom_.SetText(kRange, range);
  rom_.Install();
  OpenOnPage(kStatusPageItems);
  gBattleActor.attack = gBattleActor.hit = gBattleActor.critical = gBattleActor.avoid = 188;
  RedrawStatusPage(kStatusPageItems);
  CopyStatusPageToScreen(0);
  Frame();
  for (const Row& row : rows) {
    const int screenRow = kStatusPageScreenRow + row.pageRow;
    EXPECT_LT(row.labelX + ReadableTextWidth(row.label), row.figureX) << row.label;
    const std::vector<int> ink = BgInkColumns(0, screenRow, row.labelX, 240);
    ASSERT_FALSE(ink.empty()) << row.label;
    if (row.labelX > 160) {
      EXPECT_LT(ink.back(), 216) << row.label;
    }
    EXPECT_GE(ink.back(), row.figureX) << row.label << ": the figure is shown";
  }
}

}  // namespace

namespace {

// The colour index a background shows at screen pixel (x, y) (the pages
// rest unscrolled), and its map entry there.
uint16_t BgEntryAt(int bg, int x, int y) { return BgMapBuffer(bg)[(y / 8 % 32) * 32 + x / 8 % 32]; }

int BgColourAt(int bg, int x, int y) {
  const auto* tiles = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg)));
  const size_t tile = BgEntryAt(bg, x, y) & 0x3FF;
  return tiles[32 * tile + 4 * static_cast<size_t>(y % 8) + static_cast<size_t>(x % 8 / 2)] >> (x % 2 * 4) &
         15;
}

// A gauge's pixel: the frames layer's ink in the gauges' palette bank.
constexpr int kStatusTestGaugeBank = 6;
bool GaugeInkAt(int x, int y) {
  return BgEntryAt(2, x, y) >> 12 == kStatusTestGaugeBank && BgColourAt(2, x, y);
}

// A figure and its gauge read apart on every page: a carrier (its skill and
// speed halved, their falling markers shown) with every figure at two
// digits and at its cap, two-digit bonuses, and weapon ranks at every
// rank, the full road's widest: no gauge pixel lies on the text layer's
// ink (a digit, a bonus, a rank letter, a label), and no sprite's box (the
// halved figures' markers at every frame of their fall, the page number)
// on a gauge.
TEST_F(StatusScreenTest, EveryGaugeReadsApartFromTheFiguresAndMarkersOnEveryPage) {
  PutReadableFont(rom_.Builder());
  ClassSheet capped = Class(kStatusTestPlainClass);
  capped.maxPower = capped.maxSkill = capped.maxSpeed = capped.maxDefense = capped.maxResistance = 30;
  capped.movement = 8;
  capped.constitution = 12;
  capped.maxConstitution = 25;
  rom_.PutClass(kStatusTestPlainClass, capped);
  rom_.Install();
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ProcSystemInit();
    WipeAllUnitRecords();
    MapUnit* carrier = Unit(1, kUnitCarrying);
    Unit(2, kUnitCarried);
    carrier->rescue = 2;
    carrier->power = 25;
    carrier->skill = carrier->speed = 30;  // 15 of 15 halved
    carrier->luck = 30;
    carrier->defense = 29;
    carrier->resistance = 30;
    carrier->moveBonus = 7;
    carrier->conBonus = 12;
    const uint8_t ranks[4] = {30, 95, 250, 251};
    for (int kind = 0; kind < 4; ++kind) carrier->weaponExp[kind] = ranks[kind];
    gPlayState.flags = static_cast<uint8_t>(page);
    Open(carrier);
    SettleScreen();
    int gaugePixels = 0;
    for (int y = 8 * kStatusPageScreenRow; y < 160; ++y) {
      for (int x = 8 * kStatusPageScreenColumn; x < 240; ++x) {
        if (!GaugeInkAt(x, y)) continue;
        ++gaugePixels;
        EXPECT_EQ(BgColourAt(0, x, y), 0)
            << "a gauge's pixel on the text's ink at (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(gaugePixels > 0, page != kStatusPageItems) << "the page's gauges are drawn";
    for (uint32_t clock = 0; clock < 24; ++clock) {
      WritePlayFrameCounter(clock);
      Frame();
      for (const QueuedSprite& sprite : QueuedInLayer(4)) {
        const ScreenBox box = BoxOf(sprite);
        if (box.y < 8 * kStatusPageScreenRow - 8 || box.x < 8 * kStatusPageScreenColumn - 8) continue;
        for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, 160); ++y) {
          for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, 240); ++x)
            EXPECT_FALSE(GaugeInkAt(x, y)) << "clock " << clock << ": the sprite " << Describe(box)
                                           << " on a gauge at (" << x << ", " << y << ")";
        }
      }
    }
  }
}

}  // namespace
