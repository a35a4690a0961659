// The preparations' menu list: entries, callbacks, help; the header's chapter
// label; the Items screen's line scroll.
#include "screens/prep_menu_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/ui/help_box.h"
#include "port/core/io_registers.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Exercises the preparations' menu list by injecting key presses a frame at a time, then checks
// two helpers by table: the chapter label's sprites and the Items screen's line scroll. The list
// fixture opens entries 5, 6 and 7 under an idle parent, and the callbacks record their calls in
// globals that SetUp resets. Sounds are read back from the music players, and each read also
// clears them, so a test has to read them between the steps it wants to tell apart.
constexpr int kPrepMenuSounds[] = {102, 106, 107, 108, 112, 113};  // and the help box's
constexpr int kPrepMenuHelpA = 11;
constexpr int kPrepMenuHelpB = 12;

const ProcCommand kPrepMenuParentScript[] = {ProcCmdName("parent"), ProcCmdHalt(), ProcCmdEnd()};

int gPrepMenuSelected;
Proc* gPrepMenuSelectedBy;
int gPrepMenuAnswer;

void PrepMenuSelectFirst(Proc* parent) {
  gPrepMenuSelected = 1;
  gPrepMenuSelectedBy = parent;
}
void PrepMenuSelectSecond(Proc* parent) {
  gPrepMenuSelected = 2;
  gPrepMenuSelectedBy = parent;
}
// Serves as both the cancel and the Start callback. Zero refuses and a nonzero answer accepts,
// which is why the Start case can use 5 as well as 1.
int PrepMenuAnswerWith(Proc*) { return gPrepMenuAnswer; }

class PrepMenuListTest : public InterfaceTest {
 protected:
  // The ROM's font, messages, graphics and songs are all written before it is installed; sound,
  // keys, font and help box are set up only afterwards.
  void SetUp() override {
    InterfaceTest::SetUp();
    InstallFastRoutines();
    PutTestFont(rom);
    PlaceMessageTable(rom, {{1, "ONE"}, {2, "TWO"}, {kPrepMenuHelpA, "HELP A"}, {kPrepMenuHelpB, "HELP B"}});
    PutHelpBoxGraphics(rom);
    SongWriter songs(rom);
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    // Each sound gets a music player of its own, numbered by its place in the array (106 on player
    // 1), so Sounds() can tell from the player which sound was started.
    for (int i = 0; i < static_cast<int>(std::size(kPrepMenuSounds)); ++i) {
      songs.SetSong(kPrepMenuSounds[i], songs.AddSong({&track, 1}, 0), i);
    }
    ExtendRomPastTables(rom);
    rom.Install();
    SoundInit();
    InitKeyState(gKeyState);
    InitDefaultFont();
    LoadHelpBoxGfx(nullptr, -1);
    gPrepMenuSelected = 0;
    gPrepMenuSelectedBy = nullptr;
    parent = ProcSpawn(kPrepMenuParentScript, 3);
    StartPrepMenuList(parent);
    AddPrepMenuEntry(5, PrepMenuSelectFirst, false, 1, kPrepMenuHelpA);
    AddPrepMenuEntry(6, PrepMenuSelectSecond, false, 2, kPrepMenuHelpB);
    // The last entry has neither a callback nor a help text; the tests use it as the bottom of the
    // list.
    AddPrepMenuEntry(7, nullptr, false, 2, 0);
    ActivatePrepMenu();
    RunFrame();
    // Drops whatever opening the list played, so a test reads just its own sounds.
    Sounds();
  }

  // One frame with these new presses; moves also count as repeats.
  void Press(uint16_t fresh, uint16_t repeated = 0) {
    // Old presses are cleared first, so a key lasts a single frame. With fresh 0 and a repeated
    // key, the frame looks like a key being held down.
    ClearKeyPresses(gKeyState);
    gKeyState->newPresses = fresh;
    gKeyState->repeated = static_cast<uint16_t>(fresh | repeated);
    RunFrame();
  }
  // Returns the sounds started since the last call, in the array's order rather than the order
  // played; a sound started twice is listed once.
  static std::vector<int> Sounds() {
    std::vector<int> played;
    for (int i = 0; i < static_cast<int>(std::size(kPrepMenuSounds)); ++i) {
      MusicPlayer* player = GetMusicPlayer(i);
      if (player->song != 0) played.push_back(kPrepMenuSounds[i]);
      player->song = 0;
    }
    return played;
  }
  static int HelpText() {
    const HelpBoxProc* box = FindHelpBox();
    return box ? box->textId : -1;
  }

  RomBuilder rom;
  Proc* parent = nullptr;
};

TEST_F(PrepMenuListTest, AnExistingIdIsUpdatedInPlace) {
  // Adding id 5 again replaces its callback and greys it, while the count stays at 3 and the
  // cursor stays on it.
  AddPrepMenuEntry(5, PrepMenuSelectSecond, true, 2, 0);
  EXPECT_EQ(CountPrepMenuEntries(), 3);
  EXPECT_EQ(GetPrepMenuEntry(), 5) << "still first";
  Press(kKeyA);
  EXPECT_EQ(gPrepMenuSelected, 0) << "greyed";
  EXPECT_EQ(Sounds(), std::vector<int>{108});
  Press(kKeyDown);
  EXPECT_EQ(GetPrepMenuEntry(), 6);
  EXPECT_EQ(Sounds(), std::vector<int>{102});
  Press(kKeyA);
  EXPECT_EQ(gPrepMenuSelected, 2);
  EXPECT_EQ(gPrepMenuSelectedBy, parent);
  EXPECT_EQ(Sounds(), std::vector<int>{106});
  Press(kKeyDown);
  EXPECT_EQ(GetPrepMenuEntry(), 6) << "the select sent the list to rest";
}

TEST_F(PrepMenuListTest, ANinthEntryIsLeftOut) {
  // Ids 8 to 12 join the fixture's three entries and fill the list to its limit of eight.
  for (int id = 8; id <= 12; ++id) AddPrepMenuEntry(id, nullptr, false, 1, 0);
  EXPECT_EQ(CountPrepMenuEntries(), 8);
  StderrCapture err;
  AddPrepMenuEntry(13, nullptr, false, 1, 0);
  EXPECT_EQ(CountPrepMenuEntries(), 8);
  EXPECT_NE(err.Take().find("entry 13 left out"), std::string::npos);
  AddPrepMenuEntry(12, PrepMenuSelectFirst, false, 1, 0);
  EXPECT_EQ(CountPrepMenuEntries(), 8) << "updating still works";
}

TEST_F(PrepMenuListTest, CancelAndStartAnswers) {
  struct Case {
    const char* name;
    uint16_t key;
    int answer;
    int sound;
    bool rests;
  };
  const Case cases[] = {
      {"B accepted", kKeyB, 1, 107, true},
      {"B refused", kKeyB, 0, 108, false},
      {"Start accepted", kKeyStart, 5, 106, true},
      {"Start refused", kKeyStart, 0, 108, false},
  };
  SetPrepMenuCancel(PrepMenuAnswerWith);
  SetPrepMenuStart(PrepMenuAnswerWith);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wakes the list again, since an accepted answer in the case before left it at rest.
    ActivatePrepMenu();
    SelectPrepMenuEntry(5);
    gPrepMenuAnswer = c.answer;
    Press(c.key);
    EXPECT_EQ(Sounds(), std::vector<int>{c.sound});
    // Down probes whether the list still takes keys: from entry 5 it reaches 6 only if the answer
    // was refused.
    Press(kKeyDown);
    EXPECT_EQ(GetPrepMenuEntry(), c.rests ? 5 : 6);
    // Discards the probe's move sound, which would otherwise show up in the next case.
    Sounds();
  }
}

TEST_F(PrepMenuListTest, UpAndDownWrapOnAFreshPressOnly) {
  struct Case {
    const char* name;
    int from;
    uint16_t fresh, repeated;
    int to;
  };
  const Case cases[] = {
      {"up from the top, fresh", 5, kKeyUp, 0, 7},        {"up from the top, repeat", 5, 0, kKeyUp, 5},
      {"down from the bottom, fresh", 7, kKeyDown, 0, 5}, {"down from the bottom, repeat", 7, 0, kKeyDown, 7},
      {"down in the middle, repeat", 6, 0, kKeyDown, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectPrepMenuEntry(c.from);
    Press(c.fresh, c.repeated);
    EXPECT_EQ(GetPrepMenuEntry(), c.to);
  }
}

// With the help open, moving changes its text and A and Start do nothing
// until B closes it.
TEST_F(PrepMenuListTest, HelpFollowsTheCursorAndHoldsAAndStart) {
  SetPrepMenuStart(PrepMenuAnswerWith);
  gPrepMenuAnswer = 1;
  Press(kKeyR);
  EXPECT_EQ(HelpText(), kPrepMenuHelpA);
  Sounds();
  Press(kKeyDown);
  EXPECT_EQ(HelpText(), kPrepMenuHelpB);
  // Only the front is compared because the help box may add sounds of its own; 102 comes first in
  // the array, so it is listed before them.
  EXPECT_EQ(Sounds().front(), 102);
  Press(kKeyA);
  Press(kKeyStart);
  EXPECT_EQ(gPrepMenuSelected, 0);
  EXPECT_TRUE(Sounds().empty());
  Press(kKeyB);
  // The cursor moved to entry 6 while the help was open, so A now calls the second callback.
  Press(kKeyA);
  EXPECT_EQ(gPrepMenuSelected, 2);
}

// Names from two columns right of the frame, one entry every two rows; the
// close clears the frame's rows.
TEST_F(PrepMenuListTest, NamesAreDrawnInTheFrameAndClearedOnClose) {
  // With the frame at column 3, row 4, names start at column 5 on rows 5, 7 and 9, and column 4
  // stays empty.
  PlacePrepMenu(3, 4);
  const uint16_t* bg0 = BgMapBuffer(0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(bg0[(5 + 2 * i) * 32 + 5], 0);
    EXPECT_EQ(bg0[(5 + 2 * i) * 32 + 4], 0);
  }
  ClosePrepMenu();
  for (int row = 4; row < 4 + 9; ++row) {
    for (int column = 3; column < 13; ++column) {
      EXPECT_EQ(BgMapBuffer(0)[row * 32 + column], 0);
      EXPECT_EQ(BgMapBuffer(1)[row * 32 + column], 0);
    }
  }
}

TEST_F(PrepMenuListTest, ClosingEndsTheListAndCallsItsOnEnd) {
  SetPrepMenuOnEnd(PrepMenuSelectFirst);
  ClosePrepMenu();
  EXPECT_FALSE(IsPrepMenuOpen());
  EXPECT_EQ(gPrepMenuSelected, 1);
  EXPECT_EQ(gPrepMenuSelectedBy, parent);
  // With no list open, the current entry reads as 0.
  EXPECT_EQ(GetPrepMenuEntry(), 0);
}

TEST(PrepHeaderTest, ChapterLabelGlyphs) {
  struct Case {
    const char* name;
    int kind, n;
    std::vector<PrepHeaderSprite> sprites;
  };
  // n is twice the chapter, plus one for a half: 14 gives 7, and 47 gives 23 and a half. A half
  // adds the shape 1 sprite in front and moves the others 4 pixels left. A one-digit chapter has
  // glyph 10 in the tens place, kind 4 shows no number, and kind 0 yields no sprites.
  const Case cases[] = {
      {"chapter 7", 1, 14, {{0, 1, 160, 8}, {2, 10, 208, 8}, {2, 7, 216, 8}}},
      {"chapter 7, half", 1, 15, {{1, 0, 220, 8}, {0, 1, 156, 8}, {2, 10, 204, 8}, {2, 7, 212, 8}}},
      {"chapter 12", 2, 24, {{0, 2, 160, 8}, {2, 1, 208, 8}, {2, 2, 216, 8}}},
      {"kind 3, chapter 23", 3, 46, {{0, 3, 164, 8}, {2, 2, 208, 8}, {2, 3, 216, 8}}},
      {"kind 3, half", 3, 47, {{1, 0, 216, 8}, {0, 3, 160, 8}, {2, 2, 204, 8}, {2, 3, 212, 8}}},
      {"label alone", 4, 15, {{0, 4, 160, 8}}},
      {"none", 0, 14, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepHeaderSprite out[kPrepHeaderLabelSpriteMax] = {};
    const int count = ComputePrepChapterLabel(c.kind, c.n, out);
    // Stops on a wrong count, because the loop below indexes the expected sprites by it.
    ASSERT_EQ(count, static_cast<int>(c.sprites.size()));
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(out[i].shape, c.sprites[i].shape);
      EXPECT_EQ(out[i].glyph, c.sprites[i].glyph);
      EXPECT_EQ(out[i].x, c.sprites[i].x);
      EXPECT_EQ(out[i].y, c.sprites[i].y);
    }
  }
}

class PrepLineScrollTest : public ConsoleTest {};

TEST_F(PrepLineScrollTest, TheItemsScreenShiftsBg0AtLines71And160) {
  const struct {
    int line, before, after;
  } cases[] = {{71, 248, 252},  {72, 248, 248},  {160, 252, 248},
               {200, 252, 248}, {100, 252, 252}, {0, 248, 248}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Reg16(kRegLineCounter) = static_cast<uint16_t>(c.line);
    Reg16(kRegBgOffset + 2) = static_cast<uint16_t>(c.before);
    PrepItemsHBlankScroll();
    EXPECT_EQ(Reg16(kRegBgOffset + 2), c.after);
  }
}

}  // namespace
