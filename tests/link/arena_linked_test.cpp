// The linked battle: the master's parameters and what a partner accepts,
// the roulette, the shared random state and the team exchange between two
// consoles on the link rig (each console with its own arena record, random
// state and unit table, switched in with its link record), the checks on a
// partner's units, the error screen after 600 frames without the exchange's
// acknowledgements, and the wait screen with no partner at all.
#include "link/arena_linked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/arena_frame_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/messages.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "link/arena_modes.h"
#include "link/arena_practice.h"
#include "link/arena_shapes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "link/link_error_screen.h"
#include "link/link_packets.h"
#include "link/serial_link.h"
#include "link/team_list.h"
#include "port/core/io_registers.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/unit_table.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/link_rig.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint16_t kLinkedTestItem = 0x0305;
constexpr uint32_t kLinkedTestCovered = 0x200;  // a covered unit's state bit

const ProcCommand kLinkedTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

class ArenaLinkedTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutCharacter(2, Character(2, 1));
    rom_.PutClass(1, Class(1));
    rom_.SetText(242, "----");
    if (readable_) PutReadableFont(rom_.Builder());
    const std::vector<uint16_t> metatiles(15 * 10, 0);
    rom_.AddPlainChapter(kLinkArenaChapter, 15, 10, metatiles);
    rom_.Install();
    LoadChapterTable();
    InitChapterMap(kLinkArenaChapter);
    ProcSystemInit();
    InitKeyState(gKeyState);
    WritePlayFrameCounter(1000);
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    SetUpLinkArenaFont();
    // Team slot t holds five units of characters 1 and 2 in turn, armed.
    SaveImageBuilder image;
    InitLinkArenaSave();
    for (int slot = 0; slot < 2; ++slot) {
      MapUnit units[kLinkArenaTeamUnits] = {};
      for (int k = 0; k < kLinkArenaTeamUnits; ++k) {
        units[k].character = CharacterSheetOf(1 + (k + slot) % 2);
        units[k].unitClass = ClassSheetOf(1);
        units[k].level = static_cast<int8_t>(1 + k);
        units[k].maxHp = 20;
        units[k].weaponExp[0] = 1;
        units[k].items[0] = kLinkedTestItem;
      }
      char name[kLinkArenaNameBytes] = {};
      std::snprintf(name, sizeof name, "Team%d", slot);
      WriteLinkArenaTeam(slot, units, name);
    }
  }
  static bool TeamListAt(int label) {
    Proc* list = ProcFindByScript(kTeamListScript);
    return list && list->holdCount == 0 && list->routine && ProcScriptLabel(list) == label;
  }
  // The linked mode started and led through its team list (A on Choose, A
  // on the first team) to its wait screen.
  static void ToTheWaitScreen(ScreenDriver& driver, Proc** linked) {
    gLinkArena.mode = kArenaModeLinked;
    gLinkArena.chosenTeamSlot = 0;
    *linked = ProcSpawnBlocking(kLinkedModeScript, ProcSpawn(kLinkedTestParent, ProcTree(3)));
    driver.Start();
    ASSERT_GE(driver.RunUntil([] { return TeamListAt(kTeamListAtActions); }, 200), 0);
    driver.Play(KeyScript().Tap(kKeyA));
    ASSERT_GE(driver.RunUntil([] { return TeamListAt(kTeamListAtTeams); }, 200), 0);
    driver.Play(KeyScript().Tap(kKeyA));
    Proc* mode = *linked;
    ASSERT_GE(driver.RunUntil([&] { return mode->holdCount == 0 && mode->routine == LinkWaitLoop; }, 200), 0);
  }
  bool readable_ = false;  // the road's font, whose glyphs have ink
};

class ArenaLinkedReadTest : public ArenaLinkedTest {
 protected:
  ArenaLinkedReadTest() { readable_ = true; }
};

TEST_F(ArenaLinkedTest, PartnerParametersAreChecked) {
  struct Case {
    const char* name;
    LinkedBattleParams params;
    int teams;
    bool ok;
  };
  const Case cases[] = {
      {"plain", {1, 0, 1, 1, 9, 0, {}, {}}, 2, true},
      {"most steps", {0, 0, 0, 1, 1 + 7 * 2, 0, {}, {}}, 2, true},
      {"four teams, last first", {0, 1, 0, 3, 3 + 4 * 4, 0, {}, {}}, 4, true},
      {"one step too many", {0, 0, 0, 1, 1 + 7 * 2 + 1, 0, {}, {}}, 2, false},
      {"first at the team count", {0, 0, 0, 2, 10, 0, {}, {}}, 2, false},
      {"rule byte 2", {2, 0, 0, 0, 8, 0, {}, {}}, 2, false},
      {"second rule byte 2", {0, 0, 2, 0, 8, 0, {}, {}}, 2, false},
      {"third rule byte 255", {0, 255, 0, 0, 8, 0, {}, {}}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckLinkedBattleParams(&c.params, c.teams), c.ok);
  }
  // The roulette's steps always pass: four to seven rounds past `first`.
  for (int teams = 2; teams <= 4; ++teams) {
    for (int first = 0; first < teams; ++first) {
      for (uint32_t random = 0; random < 4; ++random) {
        const int steps = LinkedRouletteSteps(first, teams, random);
        EXPECT_EQ(steps % teams, first);
        EXPECT_GE(steps, first + 4 * teams);
        LinkedBattleParams params{};
        params.firstTeam = static_cast<uint8_t>(first);
        params.rouletteSteps = static_cast<uint8_t>(steps);
        EXPECT_TRUE(CheckLinkedBattleParams(&params, teams));
      }
    }
  }
}

// With nobody on the cable the handshake never completes: the wait screen
// keeps message 1834 up until B goes back to the team list.

TEST_F(ArenaLinkedTest, WithoutAPartnerTheWaitScreenHoldsUntilB) {
  // Face 100, the arena's portrait, in the portrait table.
  const FaceData savedFace = gFaceTable[100];
  const int savedFound = gFaceTableFound;
  static const uint16_t kFacePalette[16] = {};
  gFaceTable[100] = {};
  gFaceTable[100].palette = kFacePalette;
  gFaceTableFound = 1;
  for (Proc*& slot : gFaceSlots) slot = nullptr;
  struct Restore {
    FaceData face;
    int found;
    ~Restore() {
      gFaceTable[100] = face;
      gFaceTableFound = found;
    }
  } restore{savedFace, savedFound};
  ScreenDriver driver;
  Proc* linked = nullptr;
  ASSERT_NO_FATAL_FAILURE(ToTheWaitScreen(driver, &linked));
  auto waiting = [&] { return linked->holdCount == 0 && linked->routine == LinkWaitLoop; };
  EXPECT_EQ(ProcScriptLabel(linked), kLinkedAtWaitLoop);
  ASSERT_NE(gFaceSlots[3], nullptr) << "the arena's portrait";
  EXPECT_EQ(FaceOf(gFaceSlots[3])->faceId, 100);
  EXPECT_EQ(FaceOf(gFaceSlots[3])->x, 208);
  EXPECT_EQ(FaceOf(gFaceSlots[3])->y, 80);
  // The player markers' pointer pulses colours 401-415 (sprite bank 9):
  // the portrait keeps its colours in a bank of its own.
  EXPECT_NE(gFaceSlotLayout[3].palette, kArenaColorCycles[kArenaCyclePlayerMarkers].firstColor / 16 - 16);
  for (int frame = 0; frame < 600; ++frame) {
    driver.Frame();
    ASSERT_TRUE(waiting()) << "frame " << frame;
    ASSERT_EQ(ProcUserArea<LinkedBattleState>(linked)->shownMessage, kLinkedMsgWaiting) << "frame " << frame;
  }
  EXPECT_NE(ProcFindByScript(kLinkConnectScript), nullptr);
  driver.Play(KeyScript().Tap(kKeyB));
  ASSERT_GE(driver.RunUntil([] { return TeamListAt(kTeamListAtActions); }, 200), 0);
  EXPECT_EQ(ProcScriptLabel(linked), kLinkedAtTeamList);
  EXPECT_EQ(gFaceSlots[3], nullptr) << "the portrait leaves with the wait screen";
  EXPECT_EQ(ProcFindByScript(kLinkConnectScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kLinkPacketScript), nullptr);
}

// On the road's words and font each position line of the wait screen reads
// its status (a joined position its team's name, as wide as a name goes),
// and the player markers beside the lines stand clear of every cell a line
// has ink in.
TEST_F(ArenaLinkedReadTest, TheWaitScreensLinesReadAndItsMarkersStandClearOfThem) {
  for (int id = 1872; id <= 1875; ++id) rom_.SetText(id, LinkArenaTexts().at(id));
  rom_.Install();
  ScreenDriver driver;
  Proc* linked = nullptr;
  ASSERT_NO_FATAL_FAILURE(ToTheWaitScreen(driver, &linked));
  // Every status: nobody, seen, refused, and a joined team whose name fills
  // the line's ten columns.
  struct Line {
    uint8_t status;
    int text;  // -1: the name
  };
  const Line lines[kLinkPositions] = {{5, -1}, {0, 1872}, {1, 1873}, {2, 1874}};
  std::string name;
  while (name.size() + 1 < kLinkArenaNameBytes && ReadableTextWidth(name + "W") <= 80) name += "W";
  std::strcpy(gLinkArena.teamNames[0], name.c_str());
  for (int position = 0; position < kLinkPositions; ++position)
    gLinkState->playerStatus[position] = lines[position].status;
  for (int frame = 0; frame < 2; ++frame) driver.Frame();
  // The cells of background 0 with ink, by their tile's pixels.
  const int charBase = (gDisplayRegisterShadow.bgControl[0] >> 2 & 3) * 0x4000;
  auto inked = [&](int column, int row) {
    const int tile = BgMapBuffer(0)[row * 32 + column] & 0x3FF;
    const uint8_t* bytes = ConsoleAddress<const uint8_t>(kVramBase + charBase + 32 * tile);
    return std::any_of(bytes, bytes + 32, [](uint8_t b) { return b != 0; });
  };
  std::vector<SpritePieceBox> markers;
  for (const QueuedSprite& s : QueuedInLayer(kLinkMarkerLayer)) {
    if (s.list != ArenaShapeList(kArenaShapePlayerMarker)) continue;
    for (const SpritePieceBox& box : QueuedPieceBoxes(s)) markers.push_back(box);
  }
  ASSERT_GE(markers.size(), static_cast<size_t>(kLinkPositions)) << "a marker for each position";
  for (int position = 0; position < kLinkPositions; ++position) {
    SCOPED_TRACE(position);
    if (lines[position].text >= 0) {
      EXPECT_LE(ReadableTextWidth(LinkArenaTexts().at(lines[position].text)), 80)
          << "within the line's 10 columns";
    }
    int cells = 0;
    const int row = 5 + 3 * position;  // each line two tile rows high
    for (int y = row; y < row + 2; ++y) {
      for (int x = 0; x < 30; ++x) {
        if (!inked(x, y)) continue;
        ++cells;
        const SpritePieceBox cell{8 * x, 8 * y, 8 * x + 8, 8 * y + 8};
        for (const SpritePieceBox& marker : markers) {
          EXPECT_FALSE(marker.Meets(cell))
              << "a marker at (" << marker.x0 << "," << marker.y0 << ") over the line's cell at (" << cell.x0
              << "," << cell.y0 << ")";
        }
      }
    }
    EXPECT_GT(cells, 0) << "the line reads";
  }
  ProcSystemInit();
}

// The exchange's message stands on BG2, the layer its blend pulses.
TEST_F(ArenaLinkedTest, TheExchangeMessageStandsOnThePulsingLayer) {
  rom_.SetText(1888, "Exchanging");
  rom_.Install();
  SetUpLinkArenaFont();
  std::memset(BgMapBuffer(0), 0, 2 * 32 * 32);
  std::memset(BgMapBuffer(2), 0, 2 * 32 * 32);
  ClearScreenFade();  // as the fade to black after the rules leaves the display
  SetupLinkedExchangeScreen(ProcSpawn(kLinkedTestParent, ProcTree(3)));
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, kDisplayAllLayers)
      << "every layer shown again";
  int onBg2 = 0;
  for (int i = 0; i < 32 * 32; ++i) {
    EXPECT_EQ(BgMapBuffer(0)[i], 0) << "entry " << i;
    onBg2 += BgMapBuffer(2)[i] != 0 ? 1 : 0;
  }
  EXPECT_GT(onBg2, 0);
  for (int column = 9; column < 9 + 12; ++column) EXPECT_NE(BgMapBuffer(2)[9 * 32 + column], 0) << column;
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x1F, 1 << 2) << "BG2 the first target";
}

// A partner's units: the sender's next id, never past its fifth.
TEST_F(ArenaLinkedTest, PartnerUnitsArePlacedByCountAndHostileOnesDropped) {
  LinkRig rig;
  rig.Use(0);
  WipeAllUnitRecords();
  gLinkArena.rulesByte = kArenaRuleOwnItems;
  std::memset(gLinkArena.cachedStatus, 0, sizeof gLinkArena.cachedStatus);
  uint8_t team[kLinkArenaTeamBytes + 4] = {};
  ReadLinkArenaTeamSlot(1, team);
  uint8_t command[kLinkedUnitCommandBytes];
  for (int k = 0; k < 5; ++k) {
    std::memcpy(command, team + kLinkArenaTeamUnitsOffset + k * kSavedUnitBytes, sizeof command);
    ASSERT_TRUE(TakeLinkedUnitCommand(1, command, sizeof command));
    const MapUnit* unit = UnitBySlot(kSideSize + 1 + k);
    EXPECT_EQ(UnitCharacterNumber(unit), 1 + (k + 1) % 2);
    EXPECT_EQ(unit->level, 1 + k);
    EXPECT_EQ(unit->id, kSideSize + 1 + k);
    EXPECT_NE(unit->state & kLinkedTestCovered, 0u);
    EXPECT_EQ(unit->items[0], 0xFF05);
  }
  EXPECT_TRUE(LinkedExchangeComplete() == false);  // the own team counts none yet
  struct Case {
    const char* name;
    int sender;
    int length;
  };
  for (const Case& c :
       {Case{"a sixth unit", 1, kLinkedUnitCommandBytes}, Case{"from the own position", 0, 40},
        Case{"from position 4", 4, 40}, Case{"from a position not joined", 2, 40},
        Case{"too short", 1, kSavedUnitBytes - 1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(TakeLinkedUnitCommand(c.sender, command, c.length));
  }
  EXPECT_EQ(UnitBySlot(kSideSize + 6)->character, nullptr);
  EXPECT_EQ(UnitBySlot(2 * kSideSize + 1)->character, nullptr);
  EXPECT_EQ(gLinkArena.cachedStatus[1], 5);
}

// Two consoles run the parameters, the roulette and the exchange.
int gLinkedRigDone[kLinkPositions];
void LinkedRigStart(Proc* proc) {
  *ProcUserArea<LinkedBattleState>(proc) = {};
  ProcUserArea<LinkedBattleState>(proc)->shownMessage = -1;
}
void LinkedRigLoadTeam(Proc*) { LoadOwnArenaTeamForLink(); }
void LinkedRigDone(Proc*) { gLinkedRigDone[gLinkState->ownId] = 1; }
const ProcCommand kLinkedRigScript[] = {
    ProcCmdCall(LinkedRigStart),
    ProcCmdCall(StartLinkedParams),
    ProcCmdSetRoutine(ExchangeLinkedParams),
    ProcCmdCall(StartLinkedRoulette),
    ProcCmdSetRoutine(WaitLinkAllReady),
    ProcCmdSetRoutine(RunLinkedRoulette),
    ProcCmdCall(LinkedRigLoadTeam),
    ProcCmdSetRoutine(RunLinkedExchange),
    ProcCmdSetRoutine(FinishLinkedExchange),
    ProcCmdCall(LinkedRigDone),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

class ArenaLinkedRigTest : public ArenaLinkedTest {
 protected:
  struct Console {
    LinkArenaState arena{};
    RandomState random{};
    std::vector<MapUnit> units = std::vector<MapUnit>(kUnitRecordCount);
    Proc* proc = nullptr;
  };

  void In(int i) {
    rig_.Use(i);
    gLinkArena = consoles_[i].arena;
    RestoreRandomState(&consoles_[i].random);
    std::memcpy(gUnitRecords, consoles_[i].units.data(), sizeof gUnitRecords);
  }
  void Out(int i) {
    consoles_[i].arena = gLinkArena;
    CaptureRandomState(&consoles_[i].random);
    std::memcpy(consoles_[i].units.data(), gUnitRecords, sizeof gUnitRecords);
    rig_.Use(0);
  }
  // The rig with `count` consoles, each with a fresh record.
  void UseConsoles(int count) {
    std::destroy_at(&rig_);
    std::construct_at(&rig_, count);
    count_ = count;
    for (Console& console : consoles_) console = Console{};
  }
  void Start(const ProcCommand* script) {
    for (int i = 0; i < count_; ++i) {
      In(i);
      consoles_[i].proc = ProcSpawn(script, 3 + i);
      Out(i);
    }
  }
  void Frame() {
    rig_.Frame();
    for (int i = 0; i < count_; ++i) {
      In(i);
      ProcRunTree(gProcTreeRoots[3 + i]);
      Out(i);
    }
    TickPlayFrameCounter();
  }
  LinkedBattleState* State(int i) { return ProcUserArea<LinkedBattleState>(consoles_[i].proc); }

  LinkRig rig_;
  int count_ = 2;
  Console consoles_[kLinkPositions];
};

TEST_F(ArenaLinkedRigTest, ParametersRouletteAndExchangeAgreeOnBothConsoles) {
  const RandomState master = {0x1234, 0x5678, 0x9ABC};
  consoles_[0].random = master;
  consoles_[1].random = {1, 2, 3};
  consoles_[0].arena.rulesByte = kArenaRuleOwnItems | kArenaRuleBySurvival;
  consoles_[1].arena.rulesByte = kArenaRuleShowUnits;
  for (int i = 0; i < 2; ++i) {
    consoles_[i].arena.teamCount = 2;
    consoles_[i].arena.chosenTeamSlot = static_cast<uint8_t>(i);
  }
  gLinkedRigDone[0] = gLinkedRigDone[1] = 0;
  Start(kLinkedRigScript);

  int moves = 0;
  int last = 0;
  int frames = 0;
  for (; frames < 3000 && !(gLinkedRigDone[0] && gLinkedRigDone[1]); ++frames) {
    Frame();
    const LinkedBattleState* s = State(0);
    if (s->highlight != last) ++moves;
    last = s->highlight;
  }
  ASSERT_TRUE(gLinkedRigDone[0] && gLinkedRigDone[1]) << "frames " << frames;

  const int first = State(0)->first;
  EXPECT_EQ(State(1)->first, first);
  EXPECT_EQ(State(0)->highlight, first);
  EXPECT_EQ(State(1)->highlight, first);
  // Four rounds or more, each a change of the highlight's position.
  EXPECT_GE(moves, 4 * 2);
  EXPECT_LE(moves, first + 7 * 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("console " + std::to_string(i));
    EXPECT_EQ(consoles_[i].arena.firstTeam, first);
    EXPECT_EQ(std::string(consoles_[i].arena.teamNames[i]), "Team" + std::to_string(i));
    EXPECT_EQ(consoles_[i].arena.rulesByte, kArenaRuleOwnItems | kArenaRuleBySurvival);
    // The master's random state, on both.
    EXPECT_EQ(consoles_[i].random.s0, master.s0);
    EXPECT_EQ(consoles_[i].random.s1, master.s1);
    EXPECT_EQ(consoles_[i].random.s2, master.s2);
    // Both teams, five units each: the own shown, the partner's covered.
    for (int team = 0; team < 2; ++team) {
      for (int k = 0; k < 5; ++k) {
        In(i);
        const MapUnit* u = UnitBySlot(team * kSideSize + 1 + k);
        EXPECT_EQ(UnitCharacterNumber(u), 1 + (k + team) % 2) << "team " << team << " unit " << k;
        EXPECT_EQ(u->level, 1 + k);
        EXPECT_EQ(u->items[0], 0xFF05);
        EXPECT_EQ((u->state & kLinkedTestCovered) != 0, team != i);
        EXPECT_EQ(UnitBySlot(team * kSideSize + 6)->character, nullptr);
        Out(i);
      }
    }
  }
}

// Four consoles exchange their teams: each takes fifteen units, one every
// 38 frames, so the exchange alone runs past 532 frames; a unit command sent
// again once (the receivers missed it) must not end the battle in the
// communication-error screen. The 600 frames count only the wait for the
// acknowledgements after the exchange.
TEST_F(ArenaLinkedRigTest, FourConsolesExchangeWithOneUnitSentAgain) {
  const ProcCommand script[] = {
      ProcCmdCall(LinkedRigStart),
      ProcCmdCall(LinkedRigLoadTeam),
      ProcCmdSetRoutine(RunLinkedExchange),
      ProcCmdSetRoutine(FinishLinkedExchange),
      ProcCmdCall(LinkedRigDone),
      ProcCmdHalt(),
      ProcCmdEnd(),
  };
  UseConsoles(4);
  for (int i = 0; i < 4; ++i) {
    consoles_[i].arena.teamCount = 4;
    consoles_[i].arena.chosenTeamSlot = static_cast<uint8_t>(i % 2);
  }
  InstallMainLoopRoutine(nullptr);
  std::memset(gLinkedRigDone, 0, sizeof gLinkedRigDone);
  Start(script);
  // Console 3's first unit command is lost once: its receivers hear nothing
  // from it for a few frames, and it sends the command again.
  rig_.Silence(3, true);
  int frames = 0;
  for (; frames < 2000; ++frames) {
    if (frames == 4) rig_.Silence(3, false);
    Frame();
    if (mainLoopRoutine != nullptr) break;
    if (gLinkedRigDone[0] && gLinkedRigDone[1] && gLinkedRigDone[2] && gLinkedRigDone[3]) break;
  }
  EXPECT_EQ(mainLoopRoutine, nullptr) << "the error screen after " << frames << " frames";
  EXPECT_GT(frames, kLinkedTimeoutFrames - 68) << "the exchange itself took this long";
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("console " + std::to_string(i));
    EXPECT_EQ(gLinkedRigDone[i], 1);
    for (int position = 0; position < 4; ++position) EXPECT_EQ(consoles_[i].arena.cachedStatus[position], 5);
  }
}

// Three consoles: a partner's parameter command, which arrives first, is
// dropped; the master's, after it, is taken.
TEST_F(ArenaLinkedTest, OnlyTheMastersParametersAreTaken) {
  const ProcCommand script[] = {
      ProcCmdCall(LinkedRigStart),
      ProcCmdSetRoutine(ExchangeLinkedParams),
      ProcCmdHalt(),
      ProcCmdEnd(),
  };
  LinkRig rig(3);
  LinkedBattleParams partner{};
  partner.rule0 = partner.rule1 = partner.rule2 = 1;
  partner.firstTeam = 1;
  partner.rouletteSteps = 1 + 3 * 4;
  LinkedBattleParams master{};
  master.rule1 = 1;
  master.firstTeam = 2;
  master.rouletteSteps = 2 + 3 * 4;
  master.random[0] = 0x4321;
  rig.Use(2);
  ASSERT_GE(SendLinkCommand(&partner, sizeof partner), 0);
  for (int frame = 0; frame < 20; ++frame) rig.Frame();
  rig.Use(0);
  ASSERT_GE(SendLinkCommand(&master, sizeof master), 0);
  rig.Use(1);
  gLinkArena.teamCount = 3;
  gLinkArena.rulesByte = 0;
  Proc* proc = ProcSpawn(script, 3);
  const LinkedBattleState* s = ProcUserArea<LinkedBattleState>(proc);
  int taken = -1;
  for (int frame = 0; frame < 200 && !s->paramsDone; ++frame) {
    rig.Frame();
    rig.Use(1);
    ProcRunTree(gProcTreeRoots[3]);
    TickPlayFrameCounter();
    if (s->paramsDone) taken = frame;
  }
  rig.Use(1);
  ASSERT_GE(taken, 0) << "the master's parameters never came";
  EXPECT_GE(taken, kLinkedCommandPeriod) << "the partner's, arriving first, were not taken";
  EXPECT_EQ(s->first, 2);
  EXPECT_EQ(s->steps, 2 + 3 * 4);
  EXPECT_EQ(gLinkArena.rulesByte, kArenaRuleBySurvival);
  RandomState random;
  CaptureRandomState(&random);
  EXPECT_EQ(random.s0, 0x4321);
  rig.Restore();
}

// An exchange that does not complete: 600 frames waiting for its
// acknowledgements, then the communication-error screen; the master without
// acknowledgements of its parameters goes back to the wait screen. The
// exchange itself counts nothing: a partner that sends no units is left to
// the link's watchdog.
int gLinkedRigBackToWait;
void LinkedRigBackToWait(Proc*) { gLinkedRigBackToWait = 1; }

TEST_F(ArenaLinkedRigTest, SixHundredFramesWithoutTheExchangeShowTheErrorScreen) {
  enum Outcome { kErrorScreen, kWaitScreen, kStillWaiting };
  struct Case {
    const char* name;
    int console;  // the one running the step
    ProcRoutine step;
    std::function<void()> arrange;
    Outcome outcome;
  };
  const Case cases[] = {
      {"an unacknowledged unit", 0, FinishLinkedExchange,
       [this] {
         rig_.Use(0);
         const uint8_t unit[kLinkedUnitCommandBytes] = {};
         ASSERT_GE(SendLinkCommand(unit, sizeof unit), 0);
         rig_.Silence(1, true);
       },
       kErrorScreen},
      {"a partner that sends no units", 0, RunLinkedExchange, [] {}, kStillWaiting},
      {"parameters that fail their check", 1, ExchangeLinkedParams,
       [this] {
         consoles_[1].arena.teamCount = 2;
         consoles_[1].arena.rulesByte = kArenaRuleShowUnits;
         rig_.Use(0);
         LinkedBattleParams params{};
         params.firstTeam = 2;  // past the team count
         params.rule1 = 1;
         ASSERT_GE(SendLinkCommand(&params, sizeof params), 0);
       },
       kErrorScreen},
      {"parameters never acknowledged", 0, ExchangeLinkedParams, [this] { rig_.Silence(1, true); },
       kWaitScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    std::destroy_at(&rig_);
    std::construct_at(&rig_);
    for (Console& console : consoles_) console = Console{};
    c.arrange();
    gLinkedRigBackToWait = 0;
    const ProcCommand script[] = {
        ProcCmdCall(LinkedRigStart),
        ProcCmdCall(LinkedRigLoadTeam),
        ProcCmdCall(StartLinkedParams),
        ProcCmdSetRoutine(c.step),
        ProcCmdHalt(),
        ProcCmdLabel(kLinkedAtWaitLoop),
        ProcCmdCall(LinkedRigBackToWait),
        ProcCmdHalt(),
        ProcCmdEnd(),
    };
    InstallMainLoopRoutine(nullptr);
    In(c.console);
    consoles_[c.console].proc = ProcSpawn(script, 3 + c.console);
    Out(c.console);
    for (int f = 0; f < 600; ++f) Frame();
    EXPECT_EQ(mainLoopRoutine, nullptr);
    EXPECT_EQ(gLinkedRigBackToWait, 0);
    for (int f = 0; f < 10; ++f) Frame();
    if (c.outcome == kErrorScreen) {
      EXPECT_EQ(mainLoopRoutine, LinkErrorScreenFirstFrame) << "the error screen takes over";
      EXPECT_EQ(consoles_[c.console].arena.rulesByte & kArenaRuleBits,
                c.console == 1 ? kArenaRuleShowUnits : 0)
          << "nothing taken";
    } else {
      EXPECT_EQ(mainLoopRoutine, nullptr);
      EXPECT_EQ(gLinkedRigBackToWait, c.outcome == kWaitScreen ? 1 : 0);
    }
  }
}

}  // namespace
