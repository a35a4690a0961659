// The link arena's entry and lobby: the arena chapter set up, the options
// forced, the arena block defaulted; the lobby's offered entries, cursor,
// practice opponents, leaving with B and coming back from a mode; and the
// shared helpers (key sequences, basic weapons, bounded string copies).
#include "link/link_lobby.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/link_arena_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/sound/music_player.h"
#include "link/arena_modes.h"
#include "link/arena_shapes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "port/core/io_registers.h"
#include "rules/chapter_data.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// The script names itself and then halts, so the starter stays alive for the whole test. That
// keeps the `controller` pointer valid and its `holdCount` readable both while the lobby blocks it
// and after the lobby has ended.
constexpr ProcCommand kLinkLobbyTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

// Fixture for the lobby tests. A case prepares save memory with `Save`, brings the lobby up with
// `Enter`, then drives keys through `driver` and reads the lobby's own proc data. `Fresh` is for
// tests that run several cases within one body, since `SetUp` runs once per test.
class LinkLobbyTest : public RulesTest {
 protected:
  // The songs, the chapter and the button glows all go into the ROM builder before `Install`, and
  // the chapter table is loaded only afterwards. A test that adds more pictures has to call
  // `Install` again for the same reason. The play frame counter starts at 1000 so that the
  // chapter's start time can be told from a plain zero.
  void SetUp() override {
    RulesTest::SetUp();
    AddSilentSongs(rom_.Builder(), {102, 106, 107, 108});
    const std::vector<uint16_t> metatiles(15 * 10, 0);
    rom_.AddPlainChapter(kLinkArenaChapter, 15, 10, metatiles);
    // The line the chosen button's pulse lights, so that the pulse is seen.
    road_extras_rom::PutLobbyButtonGlows(rom_.Builder());
    rom_.Install();
    LoadChapterTable();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    WritePlayFrameCounter(1000);
  }

  // A fresh lobby for the next case.
  void Fresh() {
    // Clears what one case could hand to the next: running procs, held keys, the arena's state,
    // the mode flag and the driver's recorded events. Save memory is left alone here, because
    // `Save` formats it for each case.
    ProcSystemInit();
    InitKeyState(gKeyState);
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    LeaveLinkArenaMode();
    driver = ScreenDriver{};
  }

  // The save image: a team in slot 0 when asked, the rules entry unlocked
  // when asked. Without either the arena block stays unwritten (invalid).
  static void Save(bool team, bool rulesUnlocked) {
    // The two flags decide which entries the lobby offers: neither gives {0}, a team alone {0, 1,
    // 2, 3}, the unlock alone {0, 4}, and both give all five.
    SaveImageBuilder image;
    FormatSaveRam();  // nothing left from an earlier case
    if (team) image.ArenaTeam(0, "AB", {1});
    if (rulesUnlocked) {
      // The unlock changes a settings byte inside the arena block, so the block has to be valid
      // first. When a team was just stored it already is, and skipping the initialisation leaves
      // team AB in place.
      if (!IsSaveBlockValid(kLinkArenaBlock)) InitLinkArenaSave();
      UnlockArenaRulesEntry();
    }
  }

  // Enters the arena and plays frames until the lobby takes keys.
  void Enter() {
    // The watches are set before the driver starts, so sounds and script labels are recorded from
    // the first frame. `RunUntil` gives a negative number when its limit of 200 frames passes
    // without the condition holding, which the assertion turns into a failure.
    controller = ProcSpawn(kLinkLobbyTestParent, ProcTree(3));
    StartLinkArena(controller);
    driver.WatchSounds({102, 106, 107, 108});
    driver.WatchScript(kArenaLobbyScript, "lobby");
    driver.Start();
    ASSERT_GE(driver.RunUntil([] { return IsArenaLobbyTakingInput(LobbyProc()); }, 200), 0);
  }

  // Looks the lobby up by its script on each call instead of keeping a pointer, so the result
  // turns null as soon as the lobby has ended. `Lobby` and `Offered` read through it and therefore
  // need a running lobby.
  static Proc* LobbyProc() { return ProcFindByScript(kArenaLobbyScript); }
  static ArenaLobbyState* Lobby() { return ProcUserArea<ArenaLobbyState>(LobbyProc()); }
  // An entry state of 0 means not offered, 1 offered, and 2 offered with the cursor on it. Both
  // nonzero states count here.
  static std::vector<int> Offered() {
    std::vector<int> offered;
    for (int entry = 0; entry < kLobbyEntryCount; ++entry) {
      if (Lobby()->entryState[entry] != 0) offered.push_back(entry);
    }
    return offered;
  }

  Proc* controller = nullptr;
  ScreenDriver driver;
};

TEST_F(LinkLobbyTest, EntrySetsUpTheArenaChapterOptionsAndDefaultBlock) {
  SaveImageBuilder image;  // formatted: the arena block is invalid
  ASSERT_FALSE(IsSaveBlockValid(kLinkArenaBlock));
  // The options, chapter, turn, last mode and opponent count are all set to stale values first. A
  // field that entry failed to write would keep its stale value and fail the checks below.
  GameOptions() = 0xFFFFFFFF;
  gPlayState.chapter = 3;
  gPlayState.turn = 9;
  gLinkArena.lastMode = 3;
  gLinkArena.practiceOpponents = 2;
  controller = ProcSpawn(kLinkLobbyTestParent, ProcTree(3));
  StartLinkArena(controller);
  // No frame has run yet, so everything from here to the hold count is done by `StartLinkArena`
  // itself. The start time is therefore exactly the 1000 frames written in `SetUp`.
  EXPECT_EQ(gPlayState.chapter, kLinkArenaChapter);
  EXPECT_EQ(gPlayState.phase, 0x40);
  EXPECT_EQ(gPlayState.turn, 0);
  EXPECT_EQ(gPlayState.chapterStartPlayFrames, 1000u);
  EXPECT_EQ(GetGameOption(OptionField::kWindowColor), 0u);
  EXPECT_TRUE(IsLinkArenaMode());
  EXPECT_EQ(gLinkArena.lastMode, 0);
  EXPECT_EQ(gLinkArena.practiceOpponents, 0);
  EXPECT_TRUE(IsSaveBlockValid(kLinkArenaBlock));
  uint8_t settings[2] = {};
  ReadLinkArenaSettings(settings);
  EXPECT_EQ(settings[0], kLinkArenaDefaultSettings);
  EXPECT_NE(LobbyProc(), nullptr);
  EXPECT_EQ(controller->holdCount, 1) << "the lobby blocks its starter";

  // The lobby forces the arena's options once it is set up.
  ASSERT_GE(driver.RunUntil([] { return IsArenaLobbyTakingInput(LobbyProc()); }, 200), 0);
  // Starting from all ones, the bits that end up clear are 0x001E0FA0: bits 5, 7 to 11 and 17 to
  // 20. Bits forced to one cannot be told apart from untouched ones with this starting value.
  EXPECT_EQ(GameOptions(), 0xFFE1F05Fu);
}

// The counterpart of the default block: entry writes defaults only over an invalid block.
// Initialising a valid one as well would lose the stored team name.
TEST_F(LinkLobbyTest, AValidBlockIsKept) {
  Save(true, false);
  Enter();
  char name[kLinkArenaNameBytes] = {};
  ASSERT_TRUE(ReadLinkArenaTeamName(0, name));
  EXPECT_STREQ(name, "AB");
}

TEST_F(LinkLobbyTest, CursorMovesOverOfferedEntriesAndWrapsOnlyOnAFreshPress) {
  // `cursor` is where the case starts and `expected` where it ends; `offered` lists the entries
  // with a nonzero state after entry, before any key is played.
  struct Case {
    const char* name;
    bool team;
    bool rulesUnlocked;
    int cursor;
    KeyScript keys;
    int expected;
    std::vector<int> offered;
  };
  // A held key repeats but stops at the last offered entry, while a new press there goes round to
  // the other end. In the last case the states of 1 to 3 are zero, so one Down from 0 passes over
  // them and lands on 4.
  const std::vector<Case> cases = {
      {"no team: fresh Down stays", false, false, 0, KeyScript().Tap(kKeyDown), 0, {0}},
      {"no team: fresh Up stays", false, false, 0, KeyScript().Tap(kKeyUp), 0, {0}},
      {"locked rules: held Down stops at 3", true, false, 0, KeyScript().Hold(60, kKeyDown), 3, {0, 1, 2, 3}},
      {"locked rules: fresh Down on 3 wraps", true, false, 3, KeyScript().Tap(kKeyDown), 0, {0, 1, 2, 3}},
      {"locked rules: fresh Up on 0 wraps to 3", true, false, 0, KeyScript().Tap(kKeyUp), 3, {0, 1, 2, 3}},
      {"held Up stops at 0", true, true, 4, KeyScript().Hold(60, kKeyUp), 0, {0, 1, 2, 3, 4}},
      {"unlocked: fresh Down on 4 wraps", true, true, 4, KeyScript().Tap(kKeyDown), 0, {0, 1, 2, 3, 4}},
      {"no team, rules unlocked: 1-3 skipped", false, true, 0, KeyScript().Tap(kKeyDown), 4, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Save(c.team, c.rulesUnlocked);
    Enter();
    EXPECT_EQ(Offered(), c.offered);
    // The upper limit follows the rules unlock alone and is 3 even with no team. What keeps the
    // cursor off entries 1 to 3 in that case is their zero state, not this limit.
    EXPECT_EQ(Lobby()->maxEntry, c.rulesUnlocked ? 4 : 3);
    // Placing the cursor by hand means keeping the states in step with it: the old entry drops to
    // 1 before the new one becomes 2. In this order a case that starts on the current entry still
    // ends with a 2 there.
    Lobby()->entryState[Lobby()->cursor] = 1;
    Lobby()->cursor = static_cast<uint8_t>(c.cursor);
    Lobby()->entryState[c.cursor] = 2;
    driver.Play(c.keys);
    EXPECT_EQ(Lobby()->cursor, c.expected);
    EXPECT_EQ(Lobby()->entryState[c.expected], 2);
    // With no team kept, the same help text is given for every entry, whether offered or not,
    // including the unlocked rules entry. The second text index gives -1.
    if (!c.team) {
      for (int entry = 0; entry < kLobbyEntryCount; ++entry) {
        EXPECT_EQ(LobbyEntryHelpText(Lobby(), entry, 0), kLobbyNoTeamHelp);
        EXPECT_EQ(LobbyEntryHelpText(Lobby(), entry, 1), -1);
      }
    }
  }
}

TEST_F(LinkLobbyTest, ButtonsSpreadToTheirHomesAndGatherOnTheChosenEntry) {
  Save(true, false);
  Enter();
  // Compares one button's position with the home of a possibly different entry, so the same check
  // serves both the spread-out layout and the gathered one.
  const auto at = [](int entry, int home) {
    const LobbyButtonState* b = LobbyButton(Lobby()->buttons[entry]);
    return b->x == kLobbyEntries[home].homeX && b->y == kLobbyEntries[home].homeY;
  };
  for (int entry = 0; entry < kLobbyEntryCount; ++entry) EXPECT_TRUE(at(entry, entry)) << entry;
  driver.Play(KeyScript().Tap(kKeyDown).Tap(kKeyDown));
  driver.Frame(kKeyA);
  for (int frame = 0; frame < 20; ++frame) driver.Frame();
  // The positions are only meaningful during the slide. The script still being on its menu label
  // shows that the 20 frames have not run on into the chosen mode.
  ASSERT_EQ(ProcScriptLabel(LobbyProc()), kArenaLobbyLabelMenu) << "still sliding out";
  // The buttons that are not offered gather too: entry 4 is locked here and still has to reach the
  // chosen entry's home.
  for (int entry = 0; entry < kLobbyEntryCount; ++entry) EXPECT_TRUE(at(entry, kArenaModeLinked)) << entry;
}

// Gathered in one place, the buttons show one: the chosen entry's, in front,
// for Teams (the first) as for Rules (the last), not the last button started.
TEST_F(LinkLobbyTest, TheGatheredButtonsShowTheChosenEntryInFront) {
  for (const int chosen : {0, 2, 4}) {
    SCOPED_TRACE(chosen);
    Save(true, true);
    Enter();
    // A team and the unlocked rules make all five entries offered, so each tap moves exactly one
    // entry and `chosen` taps end on `chosen`.
    for (int i = 0; i < chosen; ++i) driver.Play(KeyScript().Tap(kKeyDown));
    ASSERT_EQ(Lobby()->cursor, chosen);
    driver.Frame(kKeyA);
    for (int frame = 0; frame < 20; ++frame) driver.Frame();
    ASSERT_EQ(ProcScriptLabel(LobbyProc()), kArenaLobbyLabelMenu) << "still sliding out";
    // The front-most button: the lowest layer, and in it the last queued.
    int front = -1;
    for (int layer = 0; layer < 16 && front < 0; ++layer) {
      const std::vector<QueuedSprite> queued = QueuedInLayer(layer);
      for (auto it = queued.rbegin(); it != queued.rend(); ++it) {
        const QueuedSprite& s = *it;
        for (int entry = 0; entry < kLobbyEntryCount; ++entry) {
          // Each entry has its own button shape, so the sprite's shape list tells which button was
          // queued. Sprites with other lists are passed over, and `front` stays -1 if no button is
          // found in any layer.
          if (s.list == ArenaShapeList(ArenaShapeAt(kArenaShapeLobbyButton0, entry))) {
            front = entry;
            break;
          }
        }
        if (front >= 0) break;
      }
    }
    EXPECT_EQ(front, chosen);
    // Ends this round's lobby and its starter before `Enter` spawns new ones. Otherwise the search
    // by script could find the previous round's lobby.
    ProcSystemInit();
    LeaveLinkArenaMode();
  }
}

// The road's buttons read whole through the chosen button's pulse: with no
// team kept, Teams chosen and the others greyed, every name reads on every
// frame of two pulse cycles (the chosen button's glowing line, brightest,
// stands in no text line's rows).
TEST_F(LinkLobbyTest, TheRoadsButtonsReadOnEveryFrameOfThePulse) {
  // `SetUp` has already installed the ROM, so the added pictures need a second `Install` before
  // the lobby is entered.
  road_extras_rom::PutLobbyButtonPictures(rom_.Builder());
  rom_.Install();
  Save(false, false);
  Enter();
  for (int frame = 0; frame < 2 * 32; ++frame) {
    driver.Frame();
    std::string shown;
    for (const PictureTextLine& line : ReadShownText()) shown += "\"" + line.text + "\" ";
    // Each line read from the screen is wrapped in quotes and looked up with them, so a name must
    // make up a whole line and not just part of one. Rules is not in the list because it is locked
    // in this case.
    for (const char* name : {"Teams", "Practice", "Linked", "Results"})
      EXPECT_NE(shown.find(std::string("\"") + name + "\""), std::string::npos) << frame << ": " << shown;
  }
}

// The practice button's count and its two arrows, on the road's pictures:
// at rest and through both arrows' kicks and frames, a blank column stands
// between the count's ink and an arrow's, and the count's digit keeps a
// blank line from its box's frame all round.
TEST_F(LinkLobbyTest, ThePracticeCountStandsBetweenItsArrowsItsDigitInsideItsBox) {
  road_extras_rom::PutLobbyButtonPictures(rom_.Builder());
  road_extras_rom::PutArenaWidgetSheets(rom_.Builder());  // the burst's colours
  rom_.Install();
  Save(true, false);
  Enter();
  driver.Play(KeyScript().Tap(kKeyDown).Idle(30));
  ASSERT_EQ(Lobby()->cursor, kArenaModePractice);
  constexpr int kWordsColour = 3;
  constexpr int kFrameColour = 2;
  // Composes the current frame's sprites afresh on each call, so one check serves the resting
  // picture and every frame of the arrows' movement.
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const LobbyButtonState* button = LobbyButton(Lobby()->buttons[kArenaModePractice]);
    PictureSources sources;
    ComposePictureSources(&sources);
    // The three sprites by their places: the count (16 x 16), the arrows (8 x 8).
    int count = -1;
    std::vector<int> arrows;
    for (int n = 0; n < kPictureSprites; ++n) {
      const PictureSprite& sprite = sources.sprites[n];
      // The count sits one pixel lower than the arrows, at the button's y + 9 against y + 8. The
      // arrows are matched by row and size only, so a sideways shift does not lose them; the count
      // must also stand exactly 80 pixels right of the button.
      if (!sprite.drawn || sprite.y != button->y + 8 + (sprite.width == 16 ? 1 : 0)) continue;
      if (sprite.width == 16 && sprite.height == 16 && sprite.x == button->x + 80) count = n;
      if (sprite.width == 8 && sprite.height == 8) arrows.push_back(n);
    }
    ASSERT_GE(count, 0);
    ASSERT_EQ(arrows.size(), 2u);
    // A blank column at least between the count's ink and an arrow's.
    std::vector<bool> arrowInk(kPicturePixels, false);
    for (const int n : arrows) {
      for (const int p : SpritePicturePixels(n)) arrowInk[static_cast<size_t>(p)] = true;
    }
    int touching = 0;
    // Pixels are numbered row by row, so p - 1 and p + 1 are the horizontal neighbours. A count
    // pixel under or directly beside an arrow's ink adds to `touching`, which makes zero mean at
    // least one blank column.
    for (const int p : SpritePicturePixels(count)) {
      for (const int d : {-1, 0, 1}) {
        const int q = p + d;
        if (q >= 0 && q < kPicturePixels && arrowInk[static_cast<size_t>(q)]) ++touching;
      }
    }
    EXPECT_EQ(touching, 0) << "count pixels on or beside an arrow's";
    // The count's own colours where it is the front sprite.
    const auto colour = [&](int x, int y) {
      const size_t p = static_cast<size_t>(y * kScreenWidth + x);
      return sources.sprite[p] == count ? sources.spriteColour[p] & 15 : -1;
    };
    const PictureSprite& box = sources.sprites[count];
    int digit = 0;
    for (int y = box.y; y < box.y + 16; ++y) {
      for (int x = box.x; x < box.x + 16; ++x) {
        if (colour(x, y) != kWordsColour) continue;
        ++digit;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx)
            EXPECT_NE(colour(x + dx, y + dy), kFrameColour) << "the digit's pixel (" << x << ", " << y << ")";
        }
      }
    }
    // Without this the frame check could pass on an empty box, having found no digit pixel to
    // test.
    EXPECT_GT(digit, 0);
  };
  check("at rest");
  // The digit changes as well as the arrows: Left takes the count from 0 to 2 and Right takes it
  // back to 0. The 24 frames after each press are checked one by one.
  for (const uint16_t key : {kKeyLeft, kKeyRight}) {
    driver.Frame(key);
    for (int frame = 0; frame < 24; ++frame) {
      driver.Frame();
      check(key == kKeyLeft ? "after Left" : "after Right");
    }
  }
}

TEST_F(LinkLobbyTest, LeftAndRightCycleThePracticeOpponents) {
  struct Case {
    int before;
    uint16_t key;
    int after;
  };
  Save(true, false);
  Enter();
  Lobby()->cursor = kArenaModePractice;
  // There are three values and both directions wrap: Left runs 0, 2, 1, 0 and Right goes from 2 to
  // 0 and from 0 to 1. Each case writes its own starting value, so none depends on the one before.
  for (const Case& c : {Case{0, kKeyLeft, 2}, Case{2, kKeyLeft, 1}, Case{1, kKeyLeft, 0},
                        Case{2, kKeyRight, 0}, Case{0, kKeyRight, 1}}) {
    SCOPED_TRACE(testing::Message() << c.before << " key " << c.key);
    gLinkArena.practiceOpponents = static_cast<uint8_t>(c.before);
    // Drops the sounds recorded so far, so the comparison below sees exactly one 102 for this tap.
    driver.Clear();
    driver.Play(KeyScript().Tap(c.key));
    EXPECT_EQ(gLinkArena.practiceOpponents, c.after);
    EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{102});
    EXPECT_EQ(Lobby()->cursor, kArenaModePractice);
  }
}

TEST_F(LinkLobbyTest, BLeavesWithoutTheSlideOutAndClearsTheModeFlag) {
  Save(true, false);
  Enter();
  driver.Clear();
  // The sound and the leave mode are both expected within the single frame that carries the key.
  driver.Frame(kKeyB);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{107});
  EXPECT_EQ(gLinkArena.mode, kArenaModeLeave);
  // Every button stays at its own home until the lobby ends.
  for (int frame = 0; frame < 60 && LobbyProc(); ++frame) {
    for (int entry = 0; entry < kLobbyEntryCount; ++entry) {
      Proc* button = Lobby()->buttons[entry];
      if (!button) continue;
      EXPECT_EQ(LobbyButton(button)->x, kLobbyEntries[entry].homeX) << entry;
      EXPECT_EQ(LobbyButton(button)->y, kLobbyEntries[entry].homeY) << entry;
    }
    driver.Frame();
  }
  EXPECT_EQ(LobbyProc(), nullptr);
  EXPECT_FALSE(IsLinkArenaMode());
  EXPECT_EQ(controller->holdCount, 0) << "the starter goes on";
}

TEST_F(LinkLobbyTest, AModeRunsAsABlockingChildAndTheLobbyComesBackOnItsEntry) {
  Save(true, false);
  Enter();
  driver.Play(KeyScript().Tap(kKeyDown).Tap(kKeyDown).Tap(kKeyDown));
  ASSERT_EQ(Lobby()->cursor, kArenaModeResults);
  // Clearing here removes the labels recorded on entry, so the list checked at the end holds only
  // the return to the lobby: first the return label, then the menu.
  driver.Clear();
  driver.Play(KeyScript().Tap(kKeyA));
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{106});
  // The rankings run until B.
  ASSERT_GE(driver.RunUntil([] { return ProcFindByScript(kResultsScript) != nullptr; }, 300), 0);
  // The rankings get 40 idle frames before B is pressed, so the key does not fall in their first
  // frames.
  driver.Play(KeyScript().Idle(40).Tap(kKeyB));
  ASSERT_GE(driver.RunUntil([] { return IsArenaLobbyTakingInput(LobbyProc()); }, 300), 0);
  EXPECT_EQ(ProcFindByScript(kResultsScript), nullptr);
  EXPECT_EQ(driver.Values(ScreenEvent::kLabel),
            (std::vector<int>{kArenaLobbyLabelReturn, kArenaLobbyLabelMenu}));
  // The mode that ran is remembered in `lastMode`, and the cursor comes back to that entry instead
  // of 0. The offered entries and the state of 2 under the cursor must be restored with it.
  EXPECT_EQ(gLinkArena.lastMode, kArenaModeResults);
  EXPECT_EQ(Lobby()->cursor, kArenaModeResults);
  EXPECT_EQ(Offered(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Lobby()->entryState[kArenaModeResults], 2);
  EXPECT_TRUE(IsLinkArenaMode());
}

TEST_F(LinkLobbyTest, RulesUnlockSetsBitThreeAndKeepsTheRuleToggles) {
  SaveImageBuilder image;
  InitLinkArenaSave();
  UnlockArenaRulesEntry();
  uint8_t settings[2] = {};
  ReadLinkArenaSettings(settings);
  EXPECT_EQ(settings[0], kLinkArenaDefaultSettings | kArenaSettingsRulesUnlocked);
  // The settings byte lies in a block that is checked for validity, so the unlock has to leave the
  // block valid after changing it.
  EXPECT_TRUE(IsSaveBlockValid(kLinkArenaBlock));
}

// ---- Shared helpers ----

class LinkHelpersTest : public RulesTest {
 protected:
  // These helpers work on plain data, so the ROM is enough and no procs or sound are started.
  void SetUp() override {
    RulesTest::SetUp();
    rom_.Install();
  }
};

TEST_F(LinkHelpersTest, KeySequenceMatchesResetsOnAMismatchAndAfterSixtyIdleFrames) {
  const uint16_t sequence[] = {kKeyA, kKeyB, kKeyUp, kKeySequenceEnd};
  struct Press {
    int idleBefore;
    uint16_t key;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    int matches;
  };
  // Every accepted key starts the idle count again, which is why two gaps of 59 frames still
  // match. With a gap of 60, the A and B already matched are forgotten and Up alone completes
  // nothing.
  const std::vector<Case> cases = {
      {"in order", {{0, kKeyA}, {0, kKeyB}, {0, kKeyUp}}, 1},
      {"slow but in time", {{0, kKeyA}, {59, kKeyB}, {59, kKeyUp}}, 1},
      {"a wrong key starts again", {{0, kKeyA}, {0, kKeyUp}, {0, kKeyB}, {0, kKeyUp}}, 0},
      {"a wrong key, then in order", {{0, kKeyB}, {0, kKeyA}, {0, kKeyB}, {0, kKeyUp}}, 1},
      {"sixty idle frames start again", {{0, kKeyA}, {0, kKeyB}, {60, kKeyUp}}, 0},
      {"twice", {{0, kKeyA}, {0, kKeyB}, {0, kKeyUp}, {0, kKeyA}, {0, kKeyB}, {0, kKeyUp}}, 2},
  };
  // The global is pointed at a local key state, so the test decides directly which new presses the
  // matcher sees on each call.
  KeyState keys{};
  gKeyState = &keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Progress is kept between calls, so a half-finished sequence from one case would otherwise
    // carry over into the next.
    ResetKeySequenceMatcher();
    int matches = 0;
    for (const Press& p : c.presses) {
      keys.newPresses = 0;
      for (int frame = 0; frame < p.idleBefore; ++frame) EXPECT_EQ(MatchKeySequence(sequence), 0);
      keys.newPresses = p.key;
      matches += MatchKeySequence(sequence);
    }
    EXPECT_EQ(matches, c.matches);
  }
  // The team list's sequence is unknown: empty, it never completes.
  ResetKeySequenceMatcher();
  for (uint16_t key : {kKeyA, kKeyB, kKeyUp, kKeyDown, kKeyL, kKeyR, kKeySelect, kKeyStart}) {
    keys.newPresses = key;
    EXPECT_EQ(MatchKeySequence(kTeamListKeySequence), 0);
    EXPECT_EQ(MatchFixedKeySequence(), 0);
  }
}

TEST_F(LinkHelpersTest, BasicWeaponsFollowTheRankBytes) {
  struct Case {
    const char* name;
    std::vector<int> ranked;  // weapon kinds with a rank
    std::vector<uint16_t> items;
  };
  // Items are given in ascending kind order, whatever order the ranks were set in. In the last
  // case kind 4 gives nothing, so kind 5 takes the fifth slot and kinds 6 and 7 find no room.
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"kind 0", {0}, {0xFF01}},
      {"kind 1", {1}, {0xFF14}},
      {"kind 2", {2}, {0xFF1F}},
      {"kind 3", {3}, {0xFF2D}},
      {"kind 4 gives nothing", {4}, {}},
      {"kind 5", {5}, {0xFF38}},
      {"kind 6", {6}, {0xFF3F}},
      {"kind 7", {7}, {0xFF45}},
      {"in kind order", {7, 5, 4}, {0xFF38, 0xFF45}},
      {"five slots: the sixth and seventh are dropped",
       {0, 1, 2, 3, 4, 5, 6, 7},
       {0xFF01, 0xFF14, 0xFF1F, 0xFF2D, 0xFF38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit unit{};
    for (uint16_t& item : unit.items) item = 0x0A05;  // emptied first
    for (int kind : c.ranked) unit.weaponExp[kind] = 31;
    GiveBasicWeapons(&unit);
    std::vector<uint16_t> items;
    // Empty slots are left out, so the comparison covers the items and their order. A slot still
    // holding the 0x0A05 filler would show up as an extra item.
    for (uint16_t item : unit.items) {
      if (item) items.push_back(item);
    }
    EXPECT_EQ(items, c.items);
  }
}

TEST_F(LinkHelpersTest, StringCopiesStayInsideTheDestinationAndEndWithATerminator) {
  struct Case {
    std::string source;
    int size;
    int length;
    std::string copied;
  };
  // The size counts the terminator: 16 letters into 15 bytes leave 14, and a size of 1 leaves just
  // the terminator and a length of 0.
  for (const Case& c : {Case{"ABC", 16, 3, "ABC"}, Case{"ABCDEFGHIJKLMNOP", 15, 14, "ABCDEFGHIJKLMN"},
                        Case{"ABC", 4, 3, "ABC"}, Case{"ABC", 3, 2, "AB"}, Case{"ABC", 1, 0, ""}}) {
    SCOPED_TRACE(c.source + " into " + std::to_string(c.size));
    char destination[20];
    std::memset(destination, 0x7E, sizeof destination);
    EXPECT_EQ(CopyStringReturnLength(c.source.c_str(), destination, c.size), c.length);
    EXPECT_EQ(std::string(destination), c.copied);
    // The filler from index `size` onwards must be untouched, which catches a terminator written
    // one byte too far.
    for (int i = c.size; i < static_cast<int>(sizeof destination); ++i) EXPECT_EQ(destination[i], 0x7E) << i;
  }
}

TEST_F(LinkHelpersTest, StoredNamesWithoutATerminatorReadBackCutAtFourteen) {
  SaveImageBuilder image;
  InitLinkArenaSave();
  MapUnit units[kLinkArenaTeamUnits] = {};
  units[0].character = CharacterSheetOf(1);
  units[0].unitClass = ClassSheetOf(1);
  // Fifteen letters fill the name field and leave no room for a terminator. Reading back gives the
  // first 14, A to N, with the terminator in place of the O.
  const char full[kLinkArenaNameBytes] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                                          'I', 'J', 'K', 'L', 'M', 'N', 'O'};
  WriteLinkArenaTeam(4, units, full);
  char name[kLinkArenaNameBytes + 4];
  std::memset(name, 0x7E, sizeof name);
  ASSERT_TRUE(ReadLinkArenaTeamName(4, name));
  EXPECT_STREQ(name, "ABCDEFGHIJKLMN");
  // The buffer has four spare bytes of filler, so a terminator written after the full field would
  // change this one.
  EXPECT_EQ(name[kLinkArenaNameBytes], 0x7E);
}

TEST_F(LinkHelpersTest, EraseAllSaveDataFormatsSaveMemory) {
  SaveImageBuilder image;
  image.ArenaTeam(0, "AB", {1});
  ASSERT_TRUE(IsSaveBlockValid(kLinkArenaBlock));
  EraseAllSaveData();
  // The memory is formatted and not just blanked: the arena block no longer counts as valid, yet
  // the save header still reads.
  EXPECT_FALSE(IsSaveBlockValid(kLinkArenaBlock));
  EXPECT_TRUE(ReadSaveHeader(nullptr));
}

}  // namespace
