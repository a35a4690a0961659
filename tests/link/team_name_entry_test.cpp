// The team name entry on a synthetic keyboard: typing up to the limit, R
// variants, deleting, neighbour skipping, Start and the end key, the quit
// dialog, the page switch's line hook, a stale user area, and key records
// that point outside the table or carry an overlong label.
#include "link/team_name_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/team_name_entry_grid.h"
#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/ui/window.h"
#include "link/arena_shapes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/link_arena_save.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/face_places.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kNameTestKeys = 0x080D941C;
constexpr int kNameTestSounds[4] = {108, 107, 106, 102};  // refused, back, decide, cursor
constexpr ProcCommand kNameTestParent[] = {ProcCmdHalt(), ProcCmdEnd()};

// One key record as the ROM holds it.
struct NameTestKey {
  std::string labels[12];  // page x 3 + variant; "" none
  int x = 0;
  int y = 0;
  int size = 0;
  int neighbours[4] = {-1, -1, -1, -1};  // up, down, left, right
  int type = 0;
};

// A keyboard: grid key (row r, column c) shows one character per page,
// '!' + k on page 0 and 'a' + k mod 26 on page 1; its
// neighbours are the grid's, each edge pointing back at the key itself.
// Keys 0-5: page 0, page 1, nothing, delete, nothing, end.
std::vector<NameTestKey> NameTestKeyboard() {
  std::vector<NameTestKey> keys(81);
  const int specialTypes[6] = {1, 2, 3, 4, 3, 5};
  for (int k = 0; k < 6; ++k) {
    keys[k].type = specialTypes[k];
    keys[k].labels[0] = keys[k].labels[3] = "#";
    keys[k].neighbours[0] = keys[k].neighbours[1] = keys[k].neighbours[2] = keys[k].neighbours[3] = k;
  }
  for (int r = 0; r < kTeamNameGridRows; ++r) {
    for (int c = 0; c < kTeamNameGridColumns; ++c) {
      NameTestKey& key = keys[kTeamNameKeyGrid[r][c]];
      const int k = kTeamNameKeyGrid[r][c];
      key.labels[0] = std::string(1, static_cast<char>(0x21 + k));
      key.labels[3] = std::string(1, static_cast<char>('a' + k % 26));
      key.x = 16 * c;
      key.y = 72 + 16 * r;
      key.size = c % 5;
      key.neighbours[0] = kTeamNameKeyGrid[r > 0 ? r - 1 : r][c];
      key.neighbours[1] = kTeamNameKeyGrid[r < 4 ? r + 1 : r][c];
      key.neighbours[2] = kTeamNameKeyGrid[r][c > 0 ? c - 1 : c];
      key.neighbours[3] = kTeamNameKeyGrid[r][c < 14 ? c + 1 : c];
    }
  }
  return keys;
}

class TeamNameEntryTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InstallFastRoutines();
    PutTestFont(rom);
    PlaceMessageTable(rom, {{291, "Yes"}, {296, "Quit?"}});
    AddSilentSongs(rom, {108, 107, 106, 102});
    keys = NameTestKeyboard();
  }

  // The keyboard into the ROM; the entry started in link arena mode (or not).
  void Open(bool linkMode = true) {
    for (int k = 0; k < 81 && !roadKeyboard; ++k) {
      const NameTestKey& key = keys[k];
      const uint32_t record = kNameTestKeys + 64 * k;
      for (int i = 0; i < 12; ++i) {
        if (key.labels[i].empty()) continue;
        std::vector<uint8_t> bytes(key.labels[i].begin(), key.labels[i].end());
        bytes.push_back(0);
        rom.Put32(record + 4 * i, rom.Add(bytes));
      }
      rom.Put16(record + 48, static_cast<uint16_t>(key.x));
      rom.Put16(record + 50, static_cast<uint16_t>(key.y));
      rom.Put8(record + 52, static_cast<uint8_t>(key.size));
      for (int d = 0; d < 4; ++d) rom.Put16(record + 54 + 2 * d, static_cast<uint16_t>(key.neighbours[d]));
      rom.Put8(record + 62, static_cast<uint8_t>(key.type));
    }
    ExtendRomPastTables(rom);
    rom.Install();
    SoundInit();
    InitKeyState(gKeyState);
    InitDefaultFont();
    SetUpLinkArenaFont();  // as the arena's entry does
    // The screen before (the terminal's save choice) leaves its lines in the font.
    if (earlierLines) ClearArenaTextSlots();
    if (linkMode) gMapScreenState.flags |= kMapFlagLinkArena;
    gLinkArena.chosenTeamSlot = 4;
    gLinkArena.mode = 7;
    driver.WatchSounds({108, 107, 106, 102});
    parent = ProcSpawn(kNameTestParent, ProcTree(3));
    entry = StartTeamNameEntry(parent);
    for (int i = 0; i < 200 && !AtInput(); ++i) Frame();
    ASSERT_TRUE(AtInput());
    driver.Poll();
    driver.Clear();
  }

  bool AtInput() const {
    return ProcIsLive(entry) && entry->holdCount == 0 && entry->routine &&
           ProcScriptLabel(entry) == kNameEntryLabelInput;
  }
  int Label() const { return ProcScriptLabel(entry); }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    RunFrame();
    driver.Poll();
  }
  // A press and its release.
  void Press(uint16_t key) {
    Frame(key);
    Frame();
  }

  TeamNameEntryState* S() { return ProcUserArea<TeamNameEntryState>(entry); }
  std::string Name() { return std::string(S()->name, strnlen(S()->name, kTeamNameBytes)); }

  // The arena sounds since the last call, by index, as the lobby plays them.
  std::vector<int> Sounds() {
    std::vector<int> sounds;
    for (int id : driver.Values(ScreenEvent::kSound)) {
      for (int i = 0; i < 4; ++i) {
        if (kNameTestSounds[i] == id) sounds.push_back(i);
      }
    }
    driver.Clear();
    return sounds;
  }

  RomBuilder rom;
  ScreenDriver driver;
  std::vector<NameTestKey> keys;
  Proc* parent = nullptr;
  Proc* entry = nullptr;
  bool earlierLines = false;
  bool roadKeyboard = false;  // the road's keys and window, put before Open
};

TEST_F(TeamNameEntryTest, NineCharactersReachTheEndKeyATenthReplacesTheNinthDeletesGoBack) {
  Open();
  EXPECT_EQ(S()->cursorKey, kNameEntryFirstKey);
  EXPECT_EQ(S()->limit, kNameEntryLinkLimit);
  EXPECT_EQ(gLinkArena.mode, 7) << "link arena mode leaves the lobby's mode";
  std::string expected;
  for (int i = 0; i < 9; ++i) {
    S()->cursorKey = static_cast<uint16_t>(6 + i);
    Press(kKeyA);
    expected += static_cast<char>(0x21 + 6 + i);
    EXPECT_EQ(Name(), expected) << i;
  }
  EXPECT_EQ(S()->position, 8);
  EXPECT_EQ(S()->cursorKey, kNameEntryEndKey) << "the ninth character moves the cursor to the end key";
  EXPECT_EQ(Sounds(), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 3}));

  S()->cursorKey = 20;
  Press(kKeyA);
  expected[8] = static_cast<char>(0x21 + 20);
  EXPECT_EQ(Name(), expected) << "a tenth character replaces the ninth";
  EXPECT_EQ(S()->position, 8);

  Press(kKeyB);
  EXPECT_EQ(Name(), expected.substr(0, 8));
  Press(kKeyL);
  EXPECT_EQ(Name(), expected.substr(0, 7));
  EXPECT_EQ(S()->position, 7);
  S()->cursorKey = 3;  // the delete key
  Press(kKeyA);
  EXPECT_EQ(Name(), expected.substr(0, 6));
  EXPECT_EQ(S()->keyCodes[6], 0);
  EXPECT_EQ(S()->keyCodes[5], NameKeyCode(0, 11));
}

TEST_F(TeamNameEntryTest, RTurnsTheLastCharacterIntoItsNextVariantAndIsSilentOnAnEmptyName) {
  keys[6].labels[1] = "1";  // variant 1
  keys[6].labels[2] = "2";  // variant 2
  keys[7].labels[2] = "Z";  // variant 2 only
  Open();
  Press(kKeyR);
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(Sounds(), std::vector<int>{}) << "R on an empty name does nothing, silently";

  Press(kKeyA);  // key 6
  Sounds();
  struct Step {
    const char* name;
    int variant;
  };
  for (const Step& step : {Step{"1", 1}, Step{"2", 2}, Step{"'", 0}, Step{"1", 1}}) {
    Press(kKeyR);
    EXPECT_EQ(Name(), step.name);
    EXPECT_EQ(S()->variant, step.variant);
    EXPECT_EQ(S()->position, 1) << "R does not move the position";
    EXPECT_EQ(Sounds(), std::vector<int>{2});
  }

  S()->cursorKey = 7;
  Press(kKeyA);  // typing resets the variant
  EXPECT_EQ(Name(), "1(");
  Sounds();
  Press(kKeyR);
  EXPECT_EQ(Name(), "1Z") << "a variant without a label is passed over";
  Press(kKeyR);
  EXPECT_EQ(Name(), "1(");
  Sounds();

  S()->cursorKey = 8;
  Press(kKeyA);
  Sounds();
  Press(kKeyR);
  EXPECT_EQ(Name(), "1()");
  EXPECT_EQ(Sounds(), std::vector<int>{}) << "no other variant: nothing, silently";
}

TEST_F(TeamNameEntryTest, DirectionsSkipKeysWithoutALabelOnThePage) {
  keys[7].labels[0] = "";  // row 0, column 1: blank on page 0 only
  keys[8].labels[0] = "";
  keys[11].labels[0] = "";  // row 1, column 0
  keys[11].labels[3] = "";
  Open();
  struct Case {
    const char* name;
    int page;
    int from;
    uint16_t key;
    int to;
  };
  const Case cases[] = {
      {"right over two blanks", 0, 6, kKeyRight, 9},
      {"left over two blanks", 0, 9, kKeyLeft, 6},
      {"down over a blank", 0, 6, kKeyDown, 16},
      {"up over a blank", 0, 16, kKeyUp, 6},
      {"page 1 shows the key", 1, 6, kKeyRight, 7},
      {"page 1 still skips", 1, 6, kKeyDown, 16},
      {"an edge stays", 0, 6, kKeyUp, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S()->page = static_cast<uint8_t>(c.page);
    S()->cursorKey = static_cast<uint16_t>(c.from);
    Sounds();
    Press(c.key);
    EXPECT_EQ(S()->cursorKey, c.to);
    EXPECT_EQ(Sounds(), c.to == c.from ? std::vector<int>{} : std::vector<int>{3});
  }
}

TEST_F(TeamNameEntryTest, StartGoesToTheEndKeyWhichRefusesAnEmptyNameAndStoresANamedTeam) {
  Open();
  Press(kKeyStart);
  EXPECT_EQ(S()->cursorKey, kNameEntryEndKey);
  // The cursor sound starts twice in the frame; the second start restarts the first.
  EXPECT_EQ(Sounds(), (std::vector<int>{3}));
  Press(kKeyA);
  EXPECT_EQ(Sounds(), std::vector<int>{0}) << "an empty name is refused";
  EXPECT_EQ(Label(), kNameEntryLabelInput);

  SaveImageBuilder image;  // formatted save memory
  InitLinkArenaSave();
  S()->cursorKey = 6;
  Press(kKeyA);
  Press(kKeyStart);
  Sounds();
  Frame(kKeyA);
  char stored[kLinkArenaNameBytes + 1] = {};
  ASSERT_TRUE(ReadLinkArenaTeamName(4, stored)) << "the team is stored in the chosen slot";
  EXPECT_EQ(std::string(stored), "'");
  EXPECT_EQ(Sounds(), std::vector<int>{2});
  EXPECT_EQ(Label(), kNameEntryLabelEnd);
  EXPECT_EQ(gLinkArena.nameEntryCancelled, 0);
  for (int i = 0; i < 100 && ProcIsLive(entry); ++i) Frame();
  EXPECT_FALSE(ProcIsLive(entry));
  EXPECT_EQ(parent->holdCount, 0) << "the parent goes on";
}

TEST_F(TeamNameEntryTest, OutsideTheArenaTheLimitIsFiveAndBOnAnEmptyNameDoesNothing) {
  Open(false);
  EXPECT_EQ(S()->limit, kNameEntryOtherLimit);
  EXPECT_EQ(gLinkArena.mode, 0);
  for (int i = 0; i < 5; ++i) Press(kKeyA);
  EXPECT_EQ(Name(), "'''''");
  EXPECT_EQ(S()->cursorKey, kNameEntryEndKey);
  for (int i = 0; i < 5; ++i) Press(kKeyB);
  EXPECT_EQ(Name(), "");
  Sounds();
  Press(kKeyB);
  EXPECT_EQ(Label(), kNameEntryLabelInput);
  EXPECT_EQ(Sounds(), std::vector<int>{});
}

TEST_F(TeamNameEntryTest, TheQuitDialogStartsOnNoAndOnlyYesCancels) {
  struct Case {
    const char* name;
    std::vector<uint16_t> presses;
    int label;  // after the dialog
    std::vector<int> sounds;
  };
  const Case cases[] = {
      {"B closes", {kKeyB}, kNameEntryLabelInput, {1}},
      {"A on no closes", {kKeyA}, kNameEntryLabelInput, {1}},
      {"Right on no stays", {kKeyRight, kKeyA}, kNameEntryLabelInput, {1}},
      {"Left, Right, A: no", {kKeyLeft, kKeyRight, kKeyA}, kNameEntryLabelInput, {3, 3, 1}},
      {"Left, A: yes", {kKeyLeft, kKeyA}, kNameEntryLabelEnd, {3, 2}},  // last: the entry ends
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Press(kKeyB);
    EXPECT_EQ(Label(), kNameEntryLabelQuitDialog);
    EXPECT_EQ(S()->quitCursor, 1);
    EXPECT_EQ(Sounds(), std::vector<int>{1});
    EXPECT_NE(BgMapBuffer(0)[12 * 32 + 11], 0) << "the question is shown";
    // The hand points at no, at the place the words left it.
    EXPECT_EQ(S()->quitHandX[0], 80);
    EXPECT_GE(S()->quitHandX[1], 80 + 40);
    EXPECT_EQ(GetPointingHandX(), S()->quitHandX[1]);
    // In front of the window: of two sprites the first in the table is
    // drawn over the other.
    HideAllSpriteEntries(ShadowSpriteTable(), kSpriteTableEntries);
    gSpriteWritePosition = ShadowSpriteTable();
    FlushSpriteLayer(0);
    int hand = -1, window = -1;
    const SpriteEntry* table = ShadowSpriteTable();
    for (int n = kSpriteTableEntries - 1; n >= 0; --n) {
      if ((table[n].attr0 & 0xFF) == kHiddenSpriteY) continue;
      const int tile = table[n].attr2 & 0x3FF;
      if (tile == 0) hand = n;
      if (tile >= 0x180 && tile < 0x1C0) window = n;  // the window picture at 0x06013000
    }
    ASSERT_GE(hand, 0);
    ASSERT_GE(window, 0);
    EXPECT_LT(hand, window) << "the hand before the window";
    for (uint16_t key : c.presses) Press(key);
    EXPECT_EQ(Label(), c.label);
    EXPECT_EQ(gLinkArena.nameEntryCancelled, c.label == kNameEntryLabelEnd ? 1 : 0);
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(BgMapBuffer(0)[12 * 32 + 11], 0) << "the dialog's tiles are cleared";
  }
}

// The arena font's tiles run from tile 192 up to the background maps at
// tile 768 (video RAM 0x06006000): a line past them would be overwritten by
// every map upload.
TEST_F(TeamNameEntryTest, EveryLineGetsFontTilesBelowTheMapsWhateverTheScreenBeforeTook) {
  static constexpr int kFirstMapTile = 0x6000 / 32;
  auto expectShown = [](int bg, int row, int column, int count, const char* what) {
    int shown = 0;
    for (int c = column; c < column + count; ++c) {
      const int tile = BgMapBuffer(bg)[row * 32 + c] & 0x3FF;
      if (tile == 0) continue;
      ++shown;
      EXPECT_LT(tile, kFirstMapTile) << what << " row " << row << " column " << c;
    }
    EXPECT_GT(shown, 0) << what << " row " << row;
  };
  earlierLines = true;
  Open();
  S()->cursorKey = 1;  // page 1: the second set of label lines
  Press(kKeyA);
  for (int i = 0; i < 40 && Label() != kNameEntryLabelInput; ++i) Frame();
  ASSERT_EQ(S()->labelSet, 1);
  for (int row = 9; row <= 17; row += 2) expectShown(1, row, 0, 26, "labels");
  Press(kKeyB);
  ASSERT_EQ(Label(), kNameEntryLabelQuitDialog);
  expectShown(0, 12, 11, 12, "the quit dialog");
}

TEST_F(TeamNameEntryTest, ThePageSwitchFadesTheLabelsBelowLine40) {
  Open();
  S()->cursorKey = 0;  // page 0 while on page 0
  Press(kKeyA);
  EXPECT_EQ(Sounds(), std::vector<int>{0});
  EXPECT_EQ(Label(), kNameEntryLabelInput);

  S()->cursorKey = 1;
  Frame(kKeyA);
  Frame();  // the script goes on at the next step
  EXPECT_EQ(Sounds(), std::vector<int>{2});
  EXPECT_EQ(S()->page, 1);
  const uint16_t labelsBefore = BgMapBuffer(1)[9 * 32];
  struct Line {
    int counter;  // the line before
    uint16_t control;
    uint16_t alpha;
  };
  auto check = [](int level) {
    SetNameEntryBlendLevel(level);
    const Line lines[] = {
        {0, 0x0840, 0x0F08},
        {38, 0x0840, 0x0F08},
        {39, 0x1442, static_cast<uint16_t>((15 - level) << 8 | level)},
        {159, 0x1442, static_cast<uint16_t>((15 - level) << 8 | level)},
        {160, 0x0840, 0x0F08},
        {227, 0x0840, 0x0F08},
    };
    for (const Line& line : lines) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line.counter);
      RunHBlankHooks();
      EXPECT_EQ(Reg16(kRegBlendControl), line.control) << line.counter << " level " << level;
      EXPECT_EQ(Reg16(kRegBlendAlpha), line.alpha) << line.counter << " level " << level;
    }
  };
  EXPECT_EQ(kHBlankHookA.Get(), &NameEntryPageSwitchHook);
  // The labels fade into whatever stands right behind them, the key
  // highlight on the chosen key as much as the keyboard elsewhere: with a
  // sprite drawn behind background 1, the sprites must be among the second
  // targets, or the label on the highlighted key pops instead of fading.
  const int labelPriority = gDisplayRegisterShadow.bgControl[1] & 3;
  int behindLabels = 0;
  for (const QueuedSprite& sprite : QueuedInLayer(kNameCursorLayer))
    behindLabels += (sprite.tileBase >> 10 & 3) > labelPriority;
  ASSERT_GT(behindLabels, 0) << "the key highlight stands behind the labels";
  Reg16(kRegLineCounter) = 100;
  RunHBlankHooks();
  EXPECT_NE(Reg16(kRegBlendControl) & 0x1000, 0) << "sprites are a second target of the fade";
  check(15);
  check(6);
  check(0);
  int frames = 0;
  while (Label() == kNameEntryLabelPageSwitch && frames < 40) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 18) << "nine frames out, nine in";
  EXPECT_EQ(S()->labelSet, 1);
  EXPECT_NE(BgMapBuffer(1)[9 * 32], labelsBefore) << "the other label set is shown";
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
  S()->cursorKey = 6;
  Press(kKeyA);
  EXPECT_EQ(Name(), "g");
  EXPECT_EQ(S()->keyCodes[0], NameKeyCode(1, 6));
}

TEST_F(TeamNameEntryTest, TheCursorFollowsTheKeyAndItsCaretStopsBeforeTheLimit) {
  PutReadableFont(rom);  // letters with ink
  Open();
  struct Step {
    uint16_t key;
    int cursorKey;
    int caret;  // characters before the caret, counted up to the limit - 1
  };
  const Step steps[] = {
      {0, 6, 0},      {kKeyRight, 7, 0}, {kKeyA, 7, 1},  {kKeyA, 7, 2},  {kKeyDown, 12, 2},
      {kKeyA, 12, 3}, {kKeyA, 12, 4},    {kKeyA, 12, 5}, {kKeyA, 12, 6}, {kKeyA, 12, 7},
      {kKeyA, 12, 8}, {kKeyA, 5, 8},     {kKeyB, 5, 8},  {kKeyB, 5, 7},
  };
  for (const Step& step : steps) {
    Press(step.key);
    ASSERT_EQ(S()->cursorKey, step.cursorKey);
    const NameEntryCursorState* cursor = ProcUserArea<NameEntryCursorState>(S()->cursor);
    const NameTestKey& key = keys[step.cursorKey];
    EXPECT_EQ(cursor->targetX, key.x - 4);
    EXPECT_EQ(cursor->targetY, key.y + 1);
    EXPECT_EQ(cursor->highlightSize, key.size);
    EXPECT_EQ(cursor->caretOffset, 7 * step.caret) << Name();
    // The caret is a bar under the name's line: over none of the cells the
    // name's letters ink, the last letter of a full name included.
    int carets = 0;
    for (const QueuedSprite& s : QueuedInLayer(kNameCursorLayer)) {
      if (s.list != ArenaShapeList(kArenaShapeCaret)) continue;
      ++carets;
      for (const PictureBox& bar : QueuedPieceBoxes(s.x, s.y, s.list))
        for (const PictureBox& cell : InkedCells(0, 0, 8))
          EXPECT_FALSE(BoxesMeet(bar, cell))
              << Name() << ": the caret from (" << bar.x0 << "," << bar.y0 << ") on the inked cell at ("
              << cell.x0 << "," << cell.y0 << ")";
    }
    EXPECT_EQ(carets, 1) << Name();
  }
}

// The set-up loads two sprite banks: the frame sheet's colours into bank 3
// and a second set into bank 4. The name's frame and the button hints are
// the screen's only sprites left for the second: they are drawn in it.
TEST_F(TeamNameEntryTest, TheNameFrameAndTheHintsTakeTheSecondBanksColours) {
  constexpr uint32_t kFrameColours = 0x087CE428;
  constexpr uint32_t kHintColours = 0x087CE648;
  for (uint32_t i = 0; i < 16; ++i) {
    rom.Put16(kFrameColours + 2 * i, static_cast<uint16_t>(0x0400 + i));
    rom.Put16(kHintColours + 2 * i, static_cast<uint16_t>(0x2000 + i));
  }
  Open();
  Frame();
  int found = 0;
  for (const ArenaShape piece :
       {kArenaShapeNameFrameRight, kArenaShapeNameFrameLeft, kArenaShapeButtonHint}) {
    for (const QueuedSprite& s : QueuedInLayer(kNameCursorLayer)) {
      if (s.list != ArenaShapeList(piece)) continue;
      ++found;
      const int bank = s.tileBase >> 12;
      for (int i = 1; i < 16; ++i) {
        EXPECT_EQ(gPaletteBuffer[(16 + bank) * 16 + i], 0x2000 + i)
            << "piece " << static_cast<int>(piece) << " colour " << i;
      }
    }
  }
  EXPECT_EQ(found, 4) << "two frame pieces and two hints";
}

// On the road's keyboard the highlight of every key of the last row (the
// words, End among them) ends inside the keyboard's window, above the line
// that closes it, not on it.
TEST_F(TeamNameEntryTest, TheRoadsLastRowHighlightsEndInsideTheKeyboardsWindow) {
  road_extras_rom::PutNameEntryKeyboard(rom);
  road_extras_rom::PutArenaWidgetSheets(rom);
  roadKeyboard = true;
  Open();
  Press(kKeyStart);  // to End; then left along the row's words
  for (int word = 0; word < 4; ++word) {
    SCOPED_TRACE(testing::Message() << "key " << S()->cursorKey);
    for (int i = 0; i < 12; ++i) Frame();
    const NameEntryCursorState* cursor = ProcUserArea<NameEntryCursorState>(S()->cursor);
    int pieces = 0;
    for (const QueuedSprite& piece : QueuedInLayer(kNameCursorLayer)) {
      if (piece.x != cursor->x || piece.y != cursor->y) continue;
      // Its squares, 16 high: below each, the window's last row there.
      for (int n = 0; n < piece.list[0]; ++n) {
        const int x = piece.x + (piece.list[2 + 3 * n] & 0x1FF);
        for (int column = x / 8; column < (x + 16) / 8 && column < 30; ++column) {
          int lastRow = -1;
          for (int row = 0; row < 20; ++row) {
            if (BgMapBuffer(2)[32 * row + column] != 0) lastRow = row;
          }
          SCOPED_TRACE(testing::Message() << "column " << column);
          EXPECT_LE(piece.y + 16, 8 * lastRow + 7) << "the window's closing line";
        }
        ++pieces;
      }
    }
    EXPECT_GT(pieces, 0) << "the highlight's squares";
    Press(kKeyLeft);
  }
}

TEST_F(TeamNameEntryTest, AStaleUserAreaIsClearedAtTheStart) {
  for (Proc& proc : gProcPool) std::memset(proc.userArea, 0x5A, sizeof proc.userArea);
  Open();
  EXPECT_EQ(Name(), "");
  for (int i = 0; i < kTeamNameBytes; ++i) EXPECT_EQ(S()->keyCodes[i], 0) << i;
  for (int i = 0; i < 7; ++i) Press(kKeyA);
  EXPECT_EQ(Name(), "'''''''");
  Press(kKeyB);
  EXPECT_EQ(Name(), "''''''") << "stale codes behind the name would make the delete miss";
  Press(kKeyB);
  EXPECT_EQ(Name(), "'''''");
}

TEST_F(TeamNameEntryTest, RomKeysOutsideTheTableOrWithAnOverlongLabelStayInBounds) {
  keys[6].neighbours[3] = -5;
  keys[6].neighbours[2] = 300;
  keys[9].labels[0] = std::string(40, 'X');
  // Row 2 without labels, its right neighbours a ring.
  for (int c = 0; c < kTeamNameGridColumns; ++c) {
    NameTestKey& key = keys[kTeamNameKeyGrid[2][c]];
    key.labels[0].clear();
    key.neighbours[3] = kTeamNameKeyGrid[2][(c + 1) % kTeamNameGridColumns];
  }
  Open();
  Press(kKeyRight);
  EXPECT_EQ(S()->cursorKey, 6) << "a neighbour of -5 stops the move";
  Press(kKeyLeft);
  EXPECT_EQ(S()->cursorKey, 6) << "a neighbour of 300 stops the move";
  S()->cursorKey = kTeamNameKeyGrid[2][0];
  Press(kKeyRight);
  EXPECT_EQ(S()->cursorKey, kTeamNameKeyGrid[2][0]) << "a ring of blank keys stops the walk";
  Press(kKeyDown);
  EXPECT_EQ(S()->cursorKey, kTeamNameKeyGrid[3][0]);

  S()->cursorKey = 9;
  Press(kKeyA);
  EXPECT_EQ(Name(), std::string(kTeamNameBytes - 1, 'X')) << "the label is cut to the name's buffer";
  EXPECT_EQ(S()->position, 1);
  S()->position = 8;
  Press(kKeyA);
  EXPECT_EQ(Name(), std::string(kTeamNameBytes - 1, 'X'));
  EXPECT_EQ(S()->name[kTeamNameBytes - 1], 0);
}

}  // namespace
