// The arena: the bet, the keeper's answers to it, the pay-out for each
// result, the music after the duel, a resumed duel's aftermath, and the
// suspend save events ask for.
#include "screens/arena.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battleanim/battle_anim.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "events/text/dialogue_box.h"
#include "rules/action_data.h"
#include "rules/arena.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// A step-by-step stand-in for the arena's process: it only holds still.
constexpr ProcCommand kArenaTestHolderScript[] = {
    ProcCmdLabel(2),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// One-letter texts keep the keeper's lines short. The bet question is set after the loop, so the
// loop's plain text cannot replace its yes/no choice.
std::map<int, std::string> ArenaTestMessages() {
  std::map<int, std::string> texts;
  for (int id = 2227; id <= 2237; ++id) texts[id] = "L";
  texts[kArenaLineBetQuestion] = "Q\x18";  // yes/no, yes first
  texts[0x825] = "Y";
  texts[0x826] = "N";
  texts[1225] = "Lv";
  return texts;
}

// Fixture that runs the arena without a battle. Tests either call one step directly, passing the
// holder process, or spawn a script and let RunArena press keys until it ends. The wager, the
// result and the gold are set by hand, so each step can be tested without the ones that normally
// come before it.
class ArenaTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    PutTestFont(rom_.Builder(), 0, 256);
    PlaceMessageTable(rom_.Builder(), ArenaTestMessages());
    PutHelpBoxGraphics(rom_.Builder());
    ExtendRomPastTables(rom_.Builder());
    // A 10 by 10 map needs exactly 100 tile entries, all zero here.
    rom_.AddPlainChapter(2, 10, 10, std::vector<uint16_t>(100, 0));
    rom_.Install();
    InitDefaultFont();  // as start-up does, before any screen draws text
    LoadChapterTable();
    gPlayState.chapter = 2;
    InitKeyState(gKeyState);
    GameOptions() = 0;
    // These globals outlive a test, so the dialogue, the speech counter, the action and the arena
    // state start from zero each time.
    gDialogue = {};
    gArenaSpeech = {};
    gActionData = {};
    gArenaState = {};
    holder_ = ProcSpawn(kArenaTestHolderScript, 3);
  }

  // Runs one frame: the keys are fed first so that the processes see them in the same frame, and
  // the sprite lists are emptied before the processes run. The six process trees run in ascending
  // order.
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    TickPlayFrameCounter();
    ResetSpriteLists();
    for (int tree = 0; tree < 6; ++tree) ProcRunTree(gProcTreeRoots[tree]);
  }

  // Sets the wager directly, bypassing the computation from strengths, along with the party's
  // gold.
  static void Bet(int bet, int gold) {
    gArenaState.wager = static_cast<uint16_t>(bet);
    SetPartyGold(gold);
  }

  // Runs the arena's scripts to their end, pressing A (or the key given
  // for the bet question) now and then; the keeper's lines in order.
  std::vector<int> RunArena(uint16_t answer = kKeyA) {
    std::vector<int> lines;
    // A new line is recognised by the speech counter changing, not by its message id, so a line
    // said twice in a row is recorded twice. Starting from the current count leaves out lines said
    // before the call.
    uint16_t said = gArenaSpeech.said;
    // The frame limit keeps a script that never ends from hanging the test. The two checks after
    // the loop then report it.
    for (int n = 0;
         n < 3000 && (ProcFindByScript(kArenaBetScript) || ProcFindByScript(kArenaAftermathScript)); ++n) {
      const bool asked = !lines.empty() && lines.back() == kArenaLineBetQuestion;
      // A key is held for one frame in eight and released for the other seven, so every press
      // counts as a new one. The given answer is used only while the bet question is the latest
      // line.
      Frame(n % 8 == 0 ? (asked ? answer : kKeyA) : 0);
      if (gArenaSpeech.said != said) {
        said = gArenaSpeech.said;
        lines.push_back(gArenaSpeech.messageId);
      }
    }
    EXPECT_EQ(ProcFindByScript(kArenaBetScript), nullptr) << "the bet script ends";
    EXPECT_EQ(ProcFindByScript(kArenaAftermathScript), nullptr) << "the aftermath ends";
    return lines;
  }

  Proc* holder_ = nullptr;
};

// The bet is 800 plus ten times half the difference in strength, the half rounded towards zero. An
// opponent 3 stronger adds 10 * 1. A unit 159 stronger gives -79, not -80, and so 800 - 790 = 10.
// At 200 stronger the sum would be -200, and the bet is held at 1.
TEST_F(ArenaTest, TheBetFollowsTheHalvedDifferenceOfStrengths) {
  struct Case {
    const char* name;
    int unitScore;
    int opponentScore;
    int bet;
  };
  const Case cases[] = {
      {"equal strengths", 300, 300, 800},
      {"opponent 20 stronger", 300, 320, 900},
      {"opponent 3 stronger: the half truncates", 300, 303, 810},
      {"unit 158 stronger", 458, 300, 10},
      {"unit 159 stronger: truncated towards zero", 459, 300, 10},
      {"unit 200 stronger: below -798 gives 1", 500, 300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArenaWager(c.unitScore, c.opponentScore), c.bet);
  }
}

// Choice 1 is yes, 2 is no and 0 is a cancelled question. Yes leads to a duel only if the gold
// covers the bet, and exactly 800 is enough. The gold is checked here but taken in a separate
// step.
TEST_F(ArenaTest, TheAnswerToTheBetDecidesTheDuel) {
  struct Case {
    const char* name;
    int choice;
    int gold;
    bool duel;
    int line;  // -1: nothing said
  };
  const Case cases[] = {
      {"yes with the gold", 1, 800, true, -1},
      {"yes with more than the gold", 1, 5000, true, -1},
      {"yes one short", 1, 799, false, kArenaLineShortOfGold},
      {"yes with nothing", 1, 0, false, kArenaLineShortOfGold},
      {"no", 2, 5000, false, kArenaLineDeclined},
      {"cancelled", 0, 5000, false, kArenaLineDeclined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the counter below shows whether this answer alone made the
    // keeper speak.
    gArenaSpeech = {};
    Bet(800, c.gold);
    SetDialogueChoice(c.choice);
    EXPECT_EQ(ArenaCheckBetAnswer(holder_), c.duel);
    EXPECT_EQ(GetPartyGold(), c.gold) << "the answer alone moves no gold";
    EXPECT_EQ(gArenaSpeech.said, c.line < 0 ? 0 : 1);
    if (c.line >= 0) {
      EXPECT_EQ(gArenaSpeech.messageId, c.line);
    }
  }
}

TEST_F(ArenaTest, TakingTheBetLeavesTheRest) {
  Bet(800, 1000);
  ArenaTakeBet(holder_);
  EXPECT_EQ(GetPartyGold(), 200);
}

// The bet has already left the gold here, so a win pays double: 200 + 1600 = 1800. Result 3 only
// gives the stake back, 200 + 800 = 1000. Near the cap, 999000 + 1600 stops at 999999, yet the
// number handed to the dialogue is still the full 1600.
TEST_F(ArenaTest, EachResultPaysOnTheGoldLeftAfterTheBet) {
  struct Case {
    const char* name;
    int result;
    int gold;    // after the bet was taken
    int paid;    // gold afterwards
    int line;    // -1: nothing said
    int number;  // the dialogue's number, -1 untouched
  };
  const Case cases[] = {
      {"1 the opponent fell: twice the bet", 1, 200, 1800, kArenaLineWon, 1600},
      {"1 near the cap: capped", 1, 999000, 999999, kArenaLineWon, 1600},
      {"2 the unit fell: nothing", 2, 200, 200, kArenaLineLost, -1},
      {"3 the bet returned", 3, 200, 1000, kArenaLineBetReturned, -1},
      {"4 broken off: nothing", 4, 200, 200, kArenaLineYielded, -1},
      {"0 undecided: nothing at all", 0, 200, 200, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gArenaSpeech = {};
    // Marks the number as untouched, so a result that writes 0 can be told from one that writes
    // nothing.
    gDialogue.numberArg = -1;
    Bet(800, c.gold);
    SetArenaMatchState(c.result);
    PayArenaResult(holder_);
    EXPECT_EQ(GetPartyGold(), c.paid);
    EXPECT_EQ(gArenaSpeech.said, c.line < 0 ? 0 : 1);
    if (c.line >= 0) {
      EXPECT_EQ(gArenaSpeech.messageId, c.line);
    }
    EXPECT_EQ(gDialogue.numberArg, c.number);
  }
}

// The music script stays alive after a win to let the win song play out. After any other result
// listed here it starts the arena song and ends within its first frame.
TEST_F(ArenaTest, AWonDuelPlaysTheWinSongFor210Frames) {
  struct Case {
    const char* name;
    int result;
    bool musicOff;
    int first;  // the song right after the child starts; -1 none started
    bool lingers;
  };
  const Case cases[] = {
      {"won", 1, false, kArenaWinSong, true},
      {"lost", 2, false, kArenaSong, false},
      {"broken off", 4, false, kArenaSong, false},
      {"won with music off", 1, true, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    EndMusicNow();
    // Song 1 is a known starting point: when music is off and nothing new starts, it must still be
    // the playing song.
    PlaySongNow(1, nullptr);
    GameOptions() = c.musicOff ? kOptionMusicOff : 0;
    SetArenaMatchState(c.result);
    ProcSpawn(kArenaMusicScript, 3);
    Frame();
    EXPECT_EQ(GetPlayingSongId(), c.first < 0 ? 1 : c.first);
    EXPECT_EQ(ProcFindByScript(kArenaMusicScript) != nullptr, c.lingers);
    if (!c.lingers || c.musicOff) continue;
    // Counting starts at 1 because one frame has already run above. That makes 210 in all, during
    // which the win song must hold.
    for (int n = 1; n < kArenaWinSongFrames; ++n) Frame();
    EXPECT_EQ(GetPlayingSongId(), kArenaWinSong) << "still the win song after 210 frames";
    EXPECT_NE(ProcFindByScript(kArenaMusicScript), nullptr);
    // A few more frames give the script room to end without pinning the exact frame.
    for (int n = 0; n < 4; ++n) Frame();
    EXPECT_EQ(ProcFindByScript(kArenaMusicScript), nullptr);
  }
}

// A resumed duel starts with the bet already taken and the result known. Taking the bet again or
// paying twice would miss 200 + 1600 = 1800. The pause depth must return to its earlier value, or
// game logic would stay paused after the visit.
TEST_F(ArenaTest, AResumeRunsTheAftermathAlone) {
  Bet(800, 200);
  SetArenaMatchState(1);
  const int depth = LogicPauseDepth();
  StartArenaResume();
  EXPECT_EQ(ProcFindByScript(kArenaBetScript), nullptr);
  EXPECT_EQ(RunArena(), std::vector<int>{kArenaLineWon}) << "no greeting, no bet";
  EXPECT_EQ(GetPartyGold(), 1800) << "paid once, nothing taken";
  EXPECT_EQ(LogicPauseDepth(), depth);
}

TEST_F(ArenaTest, TheAftermathWaitsUntilTheDuelsSceneEnds) {
  Bet(800, 200);
  SetArenaMatchState(1);
  const int depth = LogicPauseDepth();
  StartBattleAnimDaemon();  // the scene takes the lock before the aftermath starts
  StartArenaResume();
  // A is pressed on four of these frames, so the test also shows that keys cannot push the
  // aftermath past a running duel.
  for (int n = 0; n < 30; ++n) Frame(n % 8 == 0 ? kKeyA : 0);
  EXPECT_EQ(gArenaSpeech.said, 0) << "nothing said during the duel";
  EXPECT_EQ(GetPartyGold(), 200) << "nothing paid during the duel";
  // Ending the scene releases its lock. Only then may the aftermath go on, and it must still pay
  // the full amount.
  EndBattleAnimDaemon();
  EXPECT_EQ(RunArena(), std::vector<int>{kArenaLineWon});
  EXPECT_EQ(GetPartyGold(), 1800);
  EXPECT_EQ(LogicPauseDepth(), depth);
}

// Runs the whole bet script for visits without a duel. A confirms yes, the first choice, and B
// cancels. Four earlier visits still bring the ordinary greeting, five the one for regulars.
TEST_F(ArenaTest, ADeclinedOrShortBetEndsTheVisitUnchanged) {
  struct Case {
    const char* name;
    uint16_t answer;
    int gold;
    int line;
    int visits;  // the unit's arena count; a regular from the fifth on
    int greeting;
  };
  const Case cases[] = {
      {"B at the question", kKeyB, 5000, kArenaLineDeclined, 0, kArenaLineGreeting},
      {"yes, one short of the bet", kKeyA, 799, kArenaLineShortOfGold, 4, kArenaLineGreeting},
      {"a regular declines", kKeyB, 5000, kArenaLineDeclined, 5, kArenaLineGreetingRegular},
      {"the count at its top", kKeyB, 5000, kArenaLineDeclined, 7, kArenaLineGreetingRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gArenaSpeech = {};
    gActionData = {};
    MapUnit* unit = PlainUnit(1);
    // The visit count sits in three bits from bit 17 up, so 7 is the highest it can hold; 5 visits
    // give 0xA0000.
    unit->state = static_cast<uint32_t>(c.visits) << 17;
    gArenaState.unit = unit;
    Bet(800, c.gold);
    const int depth = LogicPauseDepth();
    ProcSpawn(kArenaBetScript, 3);
    // Comparing the complete list shows that nothing is said beyond the greeting, the question and
    // the answer to it.
    EXPECT_EQ(RunArena(c.answer), (std::vector<int>{c.greeting, kArenaLineBetQuestion, c.line}));
    EXPECT_EQ(GetPartyGold(), c.gold);
    EXPECT_EQ(gActionData.actionId, 0) << "no duel";
    EXPECT_EQ(LogicPauseDepth(), depth);
  }
}

// The suspend point is set to a different value before the save and again before the load. The
// first shows that the save itself changes it to player idle, the second that loading brings back
// the stored value instead of leaving what was in memory.
TEST_F(ArenaTest, TheEventSuspendSaveIsOfKindZero) {
  FaultySaveRam::Install();
  InitSaveRamFirstTime();
  gActionData.suspendPoint = kSuspendPointArena;
  SuspendSaveFromEvent();
  EXPECT_EQ(gActionData.suspendPoint, kSuspendPointPlayerIdle);
  // Asserted rather than expected, because the load below makes sense only if slot 3 holds a valid
  // save.
  ASSERT_TRUE(IsSuspendSaveValid(3));
  gActionData.suspendPoint = kSuspendPointPhaseChange;
  LoadSuspendedGame(3);
  EXPECT_EQ(gActionData.suspendPoint, kSuspendPointPlayerIdle) << "the stored kind";
}

}  // namespace
