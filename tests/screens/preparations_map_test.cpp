// The preparations map: the A key by the unit under the cursor and the mode,
// shop tiles, the formation swap and its arc, the leader placement, the
// formation kept over a save, and the end of the preparations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/text/font.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "rules/active_unit.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/preparations.h"
#include "screens/shops.h"
#include "tests/harness/event_script.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kPrepMapChapter = 1;
constexpr int kPrepMapOutClass = 2;
constexpr uint32_t kPrepMapForcedList = 0x090A7760;
constexpr int kPrepMapShopA = 6;
constexpr int kPrepMapShopB = 7;
constexpr int kPrepMapWidth = 12;
constexpr int kPrepMapHeight = 10;

struct PrepMapTile {
  int x;
  int y;
};

class PrepMapTest : public AsciiChapterTest {
 protected:
  // A plain 12 x 10 map with the shop terrains at (10, 1) and (10, 2); the
  // player-unit list gives the deployment tiles; `fixed` characters are
  // fixed in the formation; `location` is the location list (words).
  void Chapter(const std::vector<PrepMapTile>& tiles, const std::vector<int>& fixed = {},
               const std::vector<uint32_t>& location = {}) {
    if (!soundsAdded_) AddSilentSounds({97, 105, 106, 107, 108});
    soundsAdded_ = true;
    for (int c = 1; c <= kPlayerRecordCount; ++c) {
      CharacterSheet sheet = Character(c, 1);
      sheet.affinity = 1;  // kept in the play records
      rom_.PutCharacter(c, sheet);
    }
    ClassSheet out = Class(kPrepMapOutClass);
    out.abilities = kAbilityLord;
    rom_.PutClass(kPrepMapOutClass, out);
    PutWalkingClass(1, 5, FootCosts());
    std::vector<uint8_t> list(sizeof(UnitDefinition) * (tiles.size() + 1), 0);
    for (size_t i = 0; i < tiles.size(); ++i) {
      UnitDefinition d{};
      d.character = 1;
      const uint32_t word = static_cast<uint32_t>(tiles[i].x) << 8 | static_cast<uint32_t>(tiles[i].y) << 14;
      for (int n = 0; n < 4; ++n) d.word[n] = static_cast<uint8_t>(word >> (8 * n));
      std::memcpy(&list[sizeof(UnitDefinition) * i], &d, sizeof d);
    }
    std::vector<uint8_t> events(64, 0);
    auto putWord = [&events](int offset, uint32_t value) {
      for (int n = 0; n < 4; ++n)
        events[static_cast<size_t>(offset + n)] = static_cast<uint8_t>(value >> (8 * n));
    };
    putWord(40, rom_.Builder().Add(list));
    if (!location.empty()) {
      std::vector<uint8_t> bytes;
      for (uint32_t w : location)
        for (int n = 0; n < 4; ++n) bytes.push_back(static_cast<uint8_t>(w >> (8 * n)));
      for (int n = 0; n < 16; ++n) bytes.push_back(0);
      putWord(4 * kEventListLocation, rom_.Builder().Add(bytes));
    }
    std::vector<uint8_t> forced;
    for (int character : fixed) forced.insert(forced.end(), {static_cast<uint8_t>(character), 0, 255, 255});
    forced.insert(forced.end(), {0xFF, 0xFF, 0, 0});
    rom_.PutBytes(kPrepMapForcedList, forced);
    // A sine of 4096 at a quarter turn, 256 entries to the turn.
    std::vector<uint8_t> sine;
    for (int i = 0; i < 256; ++i) {
      const int v = static_cast<int>(std::lround(4096 * std::sin(2 * M_PI * i / 256)));
      sine.push_back(static_cast<uint8_t>(v));
      sine.push_back(static_cast<uint8_t>(v >> 8));
    }
    rom_.PutBytes(kRomSineTableAddress, sine);
    prepEvent_ = EventScript().Op(0x3E, 0).End().Place(rom_.Builder());
    EventScript().End().PlaceAt(rom_.Builder(), kEventEpilogueScript);
    PutHelpBoxGraphics(rom_.Builder());
    PutTestFont(rom_.Builder());
    MapPlan plan;
    plan.width = kPrepMapWidth;
    plan.height = kPrepMapHeight;
    plan.numbers.assign(kPrepMapWidth * kPrepMapHeight, ascii_terrain::kPlain);
    plan.numbers[1 * kPrepMapWidth + 10] = kPrepMapShopA;
    plan.numbers[2 * kPrepMapWidth + 10] = kPrepMapShopB;
    ChapterInfo info = AddChapterMap(kPrepMapChapter, plan);
    rom_.PutChapterAsset(info.eventDataAsset, rom_.Builder().Add(events));
    rom_.AddChapter(kPrepMapChapter, info);
    LoadMap(kPrepMapChapter);
    ProcSystemInit();
    InitKeyState(gKeyState);
    InitDefaultFont();
    gPlayState.chapter = kPrepMapChapter;
    gPlayState.phase = 0;
    gPlayState.flags = 0;
    WipeAllUnitRecords();
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
    SetCameraLimitsForMap(kPrepMapWidth, kPrepMapHeight);
    for (int id : {97, 105, 106, 107, 108}) TakeSound(id);
  }

  // Unit `id` (character `id`, or `character`) at (x, y).
  static MapUnit* Unit(int id, int x, int y, uint32_t state = 0, int character = 0, int klass = 1) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character ? character : (id & 0x3F));
    unit->unitClass = ClassSheetOf(klass);
    unit->maxHp = unit->hp = 20;
    unit->state = state;
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    return unit;
  }

  // "SALLYCURSOR" asleep at its start, in `mode`, the preparations flag set.
  Proc* Sally(int32_t mode) {
    Proc* sally = ProcSpawn(kSallyCursorScript, 3);
    SallyCursorStateOf(sally)->mode = mode;
    SallyCursorStateOf(sally)->marker = nullptr;
    gMapScreenState.flags |= kMapFlagPreparations;
    RefreshUnitAndFogMaps();
    return sally;
  }

  static int LabelOf(const Proc* proc) {
    const ProcCommand* c = proc->currentCommand;
    return c->opcode == PROC_LABEL ? c->argument : -1;
  }

  // Which of the watched sounds started, in id order.
  std::vector<int> Sounds() {
    std::vector<int> started;
    for (int id : {97, 105, 106, 107, 108})
      if (TakeSound(id)) started.push_back(id);
    return started;
  }

  static void PressKeys(uint16_t keys) {
    std::memset(gKeyState, 0, sizeof *gKeyState);
    gKeyState->held = keys;
    gKeyState->newPresses = keys;
  }

  // Frames until `done`, pressing `keys` in the first.
  static int FramesUntil(const std::function<bool()>& done, int limit = 400) {
    return RunFramesUntil(done, limit, 0);
  }

  uint32_t prepEvent_ = 0;  // an event of command 0x3E alone

 private:
  bool soundsAdded_ = false;
};

// The key legend's sprites under the map menu show the two runs of ten
// sheet tiles (0x395-0x39E from x 16, 0x38B-0x394 from x 100), each tile
// once, in pieces that stand apart.
TEST_F(PrepMapTest, TheKeyLegendShowsEachOfItsTwoRunsOnce) {
  static constexpr int kWidths[3][4] = {{8, 16, 32, 64}, {16, 32, 32, 64}, {8, 8, 16, 32}};
  ProcSystemInit();
  ProcSpawn(PrepKeyLegendScript(), ProcTree(3));
  ResetSpriteLists();
  ProcRunTree(gProcTreeRoots[3]);
  ResetSpriteLists();
  ProcRunTree(gProcTreeRoots[3]);
  std::vector<int> tiles;
  std::vector<std::pair<int, int>> spans;
  for (const QueuedSprite& sprite : QueuedInLayer(4)) {
    if (sprite.y != 140 || sprite.tileBase >> 12 != 2) continue;
    const uint16_t* a = sprite.list + 1;
    const int width = kWidths[a[0] >> 14][a[1] >> 14];
    for (int n = 0; n < width / 8; ++n) tiles.push_back((sprite.tileBase & 0x3FF) + n);
    spans.emplace_back(sprite.x, sprite.x + width);
  }
  std::sort(tiles.begin(), tiles.end());
  std::vector<int> runs;
  for (int tile = 0x38B; tile <= 0x39E; ++tile) runs.push_back(tile);
  EXPECT_EQ(tiles, runs);
  std::sort(spans.begin(), spans.end());
  for (size_t n = 1; n < spans.size(); ++n)
    EXPECT_LE(spans[n - 1].second, spans[n].first) << "the piece at x " << spans[n].first;
  ProcTerminateAllByScript(PrepKeyLegendScript());
}

TEST_F(PrepMapTest, AKeyFollowsTheKindOfUnitAndTheMode) {
  Chapter({{1, 1}, {2, 1}}, {4});
  Unit(1, 1, 1);              // selectable
  Unit(2, 2, 1, kUnitActed);  // acted: kind 1
  Unit(0x81, 3, 1, 0, 30);    // another faction: kind 3
  Unit(4, 4, 1);              // fixed in the formation: kind 4
  struct Case {
    const char* name;
    int32_t mode;
    PrepMapTile cursor;
    int label;  // -1: stays
    std::vector<int> sounds;
    int lifted;  // the unit made active, 0 none
  };
  const Case cases[] = {
      {"view, nobody: the map menu", kSallyModeView, {6, 6}, kSallyLabelMapMenu, {105}, 0},
      {"formation, nobody: the map menu", kSallyModeFormation, {6, 6}, kSallyLabelMapMenu, {105}, 0},
      {"view, nobody on a shop", kSallyModeView, {10, 1}, kSallyLabelShop, {106}, 0},
      {"formation, nobody on the other shop", kSallyModeFormation, {10, 2}, kSallyLabelShop, {106}, 0},
      {"view, acted", kSallyModeView, {2, 1}, kSallyLabelMapMenu, {105}, 0},
      {"formation, acted", kSallyModeFormation, {2, 1}, kSallyLabelMapMenu, {105}, 0},
      {"view, selectable: ranges", kSallyModeView, {1, 1}, kSallyLabelSelected, {}, 1},
      {"formation, selectable: swap", kSallyModeFormation, {1, 1}, kSallyLabelSwap, {}, 1},
      {"view, another faction", kSallyModeView, {3, 1}, kSallyLabelSelected, {}, 0x81},
      {"formation, another faction", kSallyModeFormation, {3, 1}, kSallyLabelSelected, {}, 0x81},
      {"view, fixed: ranges", kSallyModeView, {4, 1}, kSallyLabelSelected, {}, 4},
      {"formation, fixed: refused", kSallyModeFormation, {4, 1}, -1, {108}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetActiveUnitPointer(nullptr);
    Proc* sally = Sally(c.mode);
    SetCursorTile(c.cursor.x, c.cursor.y);
    PressKeys(kKeyA);
    PrepMapCursorInput(sally);
    EXPECT_EQ(LabelOf(sally), c.label);
    EXPECT_EQ(Sounds(), c.sounds);
    MapUnit* active = ActiveUnit();
    EXPECT_EQ(active ? active->id : 0, c.lifted);
    if (active) {
      EXPECT_FALSE(active->state & kUnitHidden) << "lifted but still drawn";
    }
    if (c.label == kSallyLabelMapMenu || c.label == kSallyLabelShop) {
      EXPECT_EQ(gPlayState.cursorX, c.cursor.x) << "the cursor is remembered";
      EXPECT_EQ(gPlayState.cursorY, c.cursor.y);
    }
    ProcTerminate(sally);
  }
}

// A shop tile opens the shop its location event names, with its items and
// no customer; any other match opens nothing.
TEST_F(PrepMapTest, ShopTileOpensTheShopOfItsLocationEvent) {
  const uint32_t items = rom_.Builder().Add(std::vector<uint8_t>{5, 0, 9, 0, 0, 0});
  auto shop = [](int x, int y, int kind) { return static_cast<uint32_t>(x | y << 8 | kind << 16); };
  Chapter({{1, 1}}, {},
          {10u, items, shop(10, 1, kLocationVendor), 10u, items, shop(10, 2, kLocationArmory), 10u, items,
           shop(5, 5, kLocationSecretShop)});
  struct Case {
    const char* name;
    PrepMapTile cursor;
    int shopType;  // -1: nothing opens
  };
  const Case cases[] = {
      {"a vendor", {10, 1}, kShopVendor},
      {"an armory", {10, 2}, kShopArmory},
      {"a secret shop: nothing", {5, 5}, -1},
      {"no event: nothing", {3, 3}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Proc* sally = Sally(kSallyModeView);
    SetCursorTile(c.cursor.x, c.cursor.y);
    OpenPrepShopAtCursor(sally);
    Proc* opened = ProcFindByScript(kShopScript);
    ASSERT_EQ(opened != nullptr, c.shopType >= 0);
    if (!opened) continue;
    const ShopProc* state = ProcUserArea<ShopProc>(opened);
    EXPECT_EQ(state->shopType, c.shopType);
    EXPECT_EQ(state->unit, nullptr) << "no customer";
    EXPECT_EQ(state->stock[0] & 0xFF, 5) << "the entry's items";
    EXPECT_EQ(state->stock[1] & 0xFF, 9);
    EXPECT_EQ(state->stockCount, 2);
    EXPECT_EQ(sally->holdCount, 1) << "a blocking child";
  }
}

// A shop tile without its event fades out, opens nothing and comes back to
// the free cursor.
TEST_F(PrepMapTest, ShopTileWithoutAnEventReturnsToTheMap) {
  Chapter({{1, 1}});
  Unit(1, 1, 1);
  Proc* sally = Sally(kSallyModeView);
  ProcGotoLabel(sally, kSallyLabelShop);
  SetCursorTile(10, 1);
  bool opened = false;
  const int frames = FramesUntil([&] {
    opened = opened || ProcFindByScript(kShopScript) != nullptr;
    return sally->routine == PrepMapCursorInput;
  });
  EXPECT_GT(frames, 8) << "a fade to black and back";
  EXPECT_FALSE(opened);
  ProcTerminate(sally);
}

TEST_F(PrepMapTest, SwapArcLengthAndSwingFollowTheDistance) {
  struct Case {
    int d;
    int frames;
    int divisor;
  };
  // Past 512 pixels both carry on along their lines.
  const Case cases[] = {{0, 12, 4096}, {256, 30, 67584}, {512, 48, 131072}, {1024, 84, 258048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const SwapArcPlan plan = PlanSwapArc(c.d, 0);
    EXPECT_EQ(plan.distance, c.d);
    EXPECT_EQ(plan.duration, c.frames);
    EXPECT_EQ(plan.divisor, c.divisor);
  }
  EXPECT_EQ(PlanSwapArc(48, 64).distance, 80) << "the straight distance";
}

TEST_F(PrepMapTest, SwapArcSwingsSidewaysAndLandsOnTheTarget) {
  Chapter({{1, 1}});
  const SwapArcPlan plan = PlanSwapArc(256, 0);
  SwapArcState arc{nullptr, 16, 32, 16 + 256, 32, plan.divisor, plan.duration, 0};
  int x = 0;
  int y = 0;
  SwapArcPoint(arc, &x, &y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 32);
  arc.frame = plan.duration / 2;
  SwapArcPoint(arc, &x, &y);
  EXPECT_EQ(x, 16 + 128);
  EXPECT_EQ(y, 32 - 256 * 4096 / plan.divisor) << "swung to the left of the way";
  arc.frame = plan.duration;
  SwapArcPoint(arc, &x, &y);
  EXPECT_EQ(x, 16 + 256);
  EXPECT_EQ(y, 32);

  // The process: the unit stands on the target once the arc has run.
  MapUnit* unit = Unit(1, 2, 3);
  Proc* parent = Sally(kSallyModeFormation);
  StartSwapArc(parent, unit, 6, 3);
  const int frames = FramesUntil([] { return ProcFindByScript(kSwapArcScript) == nullptr; });
  EXPECT_LE(frames, PlanSwapArc(64, 0).duration + 2);
  EXPECT_GE(frames, PlanSwapArc(64, 0).duration);
  EXPECT_EQ(unit->x, 6);
  EXPECT_EQ(unit->y, 3);
  ProcTerminate(parent);
}

// The formation swap from the free cursor: A on a unit, the cursor on the
// target, A again. An empty deployment tile takes the unit; a unit there
// trades places; a fixed unit or a tile off the formation is refused.
TEST_F(PrepMapTest, FormationSwapExchangesOrRefuses) {
  struct Case {
    const char* name;
    PrepMapTile target;
    bool refused;
  };
  const Case cases[] = {
      {"an empty deployment tile", {5, 5}, false},
      {"a deployed unit's tile", {3, 5}, false},
      {"a fixed unit's tile", {1, 5}, true},
      {"off the formation", {8, 8}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unit 1 (fixed) takes the first tile; the others are free.
    Chapter({{1, 5}, {2, 5}, {3, 5}, {5, 5}}, {1});
    MapUnit* fixed = Unit(1, 1, 5);
    MapUnit* mover = Unit(2, 2, 5);
    MapUnit* other = Unit(3, 3, 5);
    Proc* sally = Sally(kSallyModeFormation);
    MarkFormationTiles();
    SetCursorTile(2, 5);
    PressKeys(kKeyA);
    PrepMapCursorInput(sally);
    ASSERT_EQ(LabelOf(sally), kSallyLabelSwap);
    FramesUntil([&] { return sally->routine != nullptr && ProcFindByScript(kSwapArcScript) == nullptr; }, 60);
    SetCursorTile(c.target.x, c.target.y);
    Sounds();
    RunMapPlayFrame(kKeyA);
    RunMapPlayFrame(0);  // the swap starts in the step after the choice
    if (c.refused) {
      EXPECT_EQ(Sounds(), std::vector<int>{108});
      RunMapPlayFrame(kKeyB);
      EXPECT_EQ(Sounds(), std::vector<int>{107});
    } else {
      EXPECT_EQ(Sounds(), std::vector<int>{97});
    }
    ASSERT_GE(FramesUntil([&] { return sally->routine == PrepMapCursorInput; }), 0);
    const bool exchange = !c.refused && c.target.x == 3;
    EXPECT_EQ(mover->x, c.refused ? 2 : c.target.x);
    EXPECT_EQ(other->x, exchange ? 2 : 3) << "the unit on the target takes the mover's tile";
    EXPECT_EQ(fixed->x, 1);
    for (const MapUnit* u : {fixed, mover, other}) {
      EXPECT_EQ(u->y, 5);
      EXPECT_EQ(gBattleMapGrids.UnitMap[u->y][u->x], u->id) << "the grid follows";
    }
    ProcTerminate(sally);
  }
}

TEST_F(PrepMapTest, CursorStartsOnTheLeaderOrTheFirstFreeDeploymentTile) {
  struct Case {
    const char* name;
    bool leaderPresent;
    bool anyDeployed;
    PrepMapTile cursor;
    bool leaderLeftOut = false;
  };
  // Character 1 leads; character 2 is fixed, so the first free tile is the
  // list's second. A leader the player left out keeps a tile off the map.
  const Case cases[] = {
      {"the leader", true, true, {7, 6}},
      {"no leader", false, true, {4, 2}},
      {"nobody deployed", true, false, {4, 2}},
      {"the leader left out", true, true, {4, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chapter({{3, 2}, {4, 2}, {5, 2}}, {2});
    const uint32_t out = c.anyDeployed ? 0 : kUnitUndeployed;
    Unit(1, c.leaderLeftOut ? 255 : 7, 6, c.leaderLeftOut ? kUnitUndeployed : out, c.leaderPresent ? 1 : 9);
    Unit(2, 3, 2, out);
    BuildPrepUnitList();
    PlacePrepCursorOnLeader();
    EXPECT_EQ(gMapScreenState.cursorX, c.cursor.x);
    EXPECT_EQ(gMapScreenState.cursorY, c.cursor.y);
  }
}

// The formation runs once per preparations: a save made during them keeps
// the flag, and the reload keeps the player's order and tiles.
TEST_F(PrepMapTest, SavedFormationSurvivesAReload) {
  Chapter({{3, 2}, {4, 2}}, {2});
  Unit(1, 0, 0);
  Unit(2, 0, 0);
  Unit(3, 0, 0);
  FaultySaveRam::Install();
  InitSaveRamFirstTime();
  PrepMapStartFormation();
  ASSERT_TRUE(gPlayState.flags & kPlayFlagFormationMade);
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(1)), 2) << "the fixed character first";
  EXPECT_EQ(UnitBySlot(1)->x, 3);
  EXPECT_TRUE(UnitBySlot(3)->state & kUnitUndeployed) << "past the chapter's limit";
  // The player moves a unit, then saves; the reload starts the chapter
  // again, which keeps the tiles of a formed army.
  UnitBySlot(2)->x = 6;
  UnitBySlot(2)->y = 6;
  SaveGame(1);
  WipeAllUnitRecords();
  gPlayState.flags = 0;
  LoadGame(1);
  ASSERT_TRUE(gPlayState.flags & kPlayFlagFormationMade);
  SaveDeploymentFlags();
  PrepMapStartFormation();
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(1)), 2);
  EXPECT_EQ(UnitBySlot(2)->x, 6) << "not formed again";
  EXPECT_EQ(UnitBySlot(2)->y, 6);
  EXPECT_TRUE(UnitBySlot(3)->state & kUnitUndeployed);
  EXPECT_TRUE(gMapScreenState.flags & kMapFlagPreparations);
}

TEST_F(PrepMapTest, FinishRecordsWhoWentOutAndEndsThePreparations) {
  Chapter({{1, 1}, {2, 1}});
  struct Case {
    const char* name;
    uint32_t state;
    int deployments;  // added to the record
    int score;        // the score's change: a deployment raises it, a chapter sat out lowers it
  };
  const Case cases[] = {
      {"deployed", kUnitActed, 1, 1}, {"undeployed", kUnitUndeployed, 0, -1},       {"dead", kUnitDead, 0, 0},
      {"gone", kUnitGone, 0, 0},      {"locked", kUnitUndeployed | 1u << 25, 0, 0},
  };
  constexpr uint32_t kStartScore = 1000;
  std::memset(gCharacterRecords, 0, sizeof gCharacterRecords);
  for (size_t i = 0; i < std::size(cases); ++i) {
    Unit(static_cast<int>(i + 1), 1, 1, cases[i].state);
    WriteRecordField(GetCharacterRecord(static_cast<int>(i + 1)), kRecordScore, kStartScore);
  }
  gPlayState.flags = kPlayFlagFormationMade;
  gMapScreenState.flags = kMapFlagPreparations;
  gPlayState.eventPending[0] = 0;
  FinishPreparations();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const int character = static_cast<int>(i + 1);
    const CharacterRecord* record = GetCharacterRecord(character);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ReadRecordField(record, kRecordDeployments), static_cast<uint32_t>(cases[i].deployments));
    const int64_t change = int64_t{ReadRecordField(record, kRecordScore)} - kStartScore;
    EXPECT_EQ((change > 0) - (change < 0), cases[i].score);
    EXPECT_FALSE(UnitBySlot(character)->state & kUnitActed) << "no unit stays greyed";
  }
  EXPECT_FALSE(gMapScreenState.flags & kMapFlagPreparations);
  EXPECT_FALSE(gPlayState.flags & kPlayFlagFormationMade);
  EXPECT_EQ(gPlayState.eventPending[0] & 1, 1) << "the battle map knows the preparations ran";
}

TEST_F(PrepMapTest, FinishOnTheExtraMapKeepsOnlyTheDeployed) {
  Chapter({{1, 1}});
  Unit(1, 1, 1, kUnitUndeployed);
  Unit(2, 2, 1);
  Unit(3, 3, 1, kUnitDead);
  Unit(4, 4, 1);
  gPlayState.flags = kPlayStateOnExtraMap;
  FinishPreparations();
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(1)), 2);
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(2)), 4);
  EXPECT_EQ(UnitBySlot(3)->character, nullptr);
}

// Start in the map menu: state 55 ends "SALLYCURSOR" once from inside its
// own step, and the event that started it goes on.
const ProcCommand kPrepMapEventScript[] = {
    ProcCmdName("PrepMapEvent"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// Back from Options or Save the map menu opens on the entry just used, and
// the mode stays what that entry set.
TEST_F(PrepMapTest, MapMenuReopensOnTheEntryJustUsed) {
  for (int32_t mode : {kSallyModeOptions, kSallyModeSave}) {
    SCOPED_TRACE(mode);
    Chapter({{1, 1}});
    Unit(1, 1, 1);
    Proc* sally = Sally(mode);
    ProcGotoLabel(sally, kSallyLabelMenuBack);
    ASSERT_GE(FramesUntil([] { return IsPrepMenuOpen(); }), 0);
    EXPECT_EQ(GetPrepMenuEntry(), mode);
    EXPECT_EQ(SallyCursorStateOf(sally)->mode, mode);
    ProcTerminate(sally);
  }
}

TEST_F(PrepMapTest, BeginEndsTheScriptOnceAndReleasesTheEvent) {
  Chapter({{1, 1}});
  Unit(1, 1, 1);
  Proc* event = ProcSpawn(kPrepMapEventScript, 3);
  Proc* sally = ProcSpawnBlocking(kSallyCursorScript, event);
  ASSERT_NE(sally, nullptr);
  ASSERT_EQ(event->holdCount, 1);
  ProcGotoLabel(sally, kSallyLabelBegin);
  const int frames = FramesUntil([] { return FindSallyCursor() == nullptr; });
  EXPECT_GT(frames, 0);
  EXPECT_EQ(event->holdCount, 0) << "released once, not twice";
  EXPECT_TRUE(ProcIsLive(event));
  EXPECT_EQ(gPlayState.eventPending[0] & 1, 1);
  ProcTerminate(event);
}

}  // namespace

namespace {

// Command 0x3E: the main menu first. Start there, or B to the map and Start
// in the map menu, ends "SALLYCURSOR" once, and the event goes on to its end.
TEST_F(PrepMapTest, TheEventWaitsForStartInTheMainMenuOrOnTheMap) {
  for (bool fromMap : {false, true}) {
    SCOPED_TRACE(fromMap ? "Start in the map menu" : "Start in the main menu");
    Chapter({{2, 2}, {3, 2}});
    Unit(1, 0, 0);
    Unit(2, 0, 0);
    Unit(3, 0, 0);
    gPlayState.eventPending[0] = 0;
    StartEvent(ConsoleAddress<const uint8_t>(prepEvent_), kEventKindMap);
    ASSERT_GE(FramesUntil([] { return FindAtMenu() != nullptr && IsPrepMenuOpen(); }), 0);
    EXPECT_TRUE(gPlayState.flags & kPlayFlagFormationMade);
    EXPECT_EQ(UnitBySlot(1)->x, 2) << "the formation took the deployment tiles";
    EXPECT_EQ(UnitBySlot(2)->x, 3);
    FramesUntil([] { return false; }, 60);
    Proc* event = FindSallyCursor()->parent;
    Sounds();
    if (fromMap) {
      RunMapPlayFrame(kKeyB);
      EXPECT_EQ(Sounds(), std::vector<int>{107});
      ASSERT_GE(FramesUntil([] { return FindAtMenu() == nullptr && IsPrepMenuOpen(); }), 0)
          << "the map menu on the map";
      EXPECT_EQ(gMapScreenState.cursorX, 2) << "on the leader";
      EXPECT_EQ(gMapScreenState.cursorY, 2);
      FramesUntil([] { return false; }, 40);
    }
    RunMapPlayFrame(kKeyStart);
    EXPECT_EQ(Sounds(), std::vector<int>{106});
    ASSERT_GE(FramesUntil([] { return FindSallyCursor() == nullptr; }), 0);
    EXPECT_EQ(event->holdCount, 0) << "released once";
    ASSERT_GE(FramesUntil([] { return !IsEventRunning(); }), 0) << "the event went on";
    EXPECT_EQ(gPlayState.eventPending[0] & 1, 1);
    EXPECT_FALSE(gMapScreenState.flags & kMapFlagPreparations);
    EXPECT_FALSE(UnitBySlot(1)->state & kUnitHidden) << "the deployed stand on the map";
    EXPECT_TRUE(UnitBySlot(3)->state & kUnitUndeployed);
  }
}

}  // namespace
