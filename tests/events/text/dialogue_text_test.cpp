// The dialogue's typing engine, frame by frame, over a synthetic font whose
// glyphs are all 8 pixels wide: a line's cursor tells how much was typed.
#include "events/text/dialogue_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "battleanim/battle_scene.h"
#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/window.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_draw.h"
#include "events/text/face_slots.h"
#include "flow/game_options.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/song_writer.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint16_t kA = 0x001;
constexpr uint16_t kB = 0x002;
constexpr uint16_t kStart = 0x008;
constexpr uint16_t kRight = 0x010;
constexpr uint16_t kLeft = 0x020;

constexpr int kDialogueTextSounds[] = {103, 106, 107, 110, 122};

class DialogueTest : public FaceTest {
 protected:
  void SetUp() override {
    FaceTest::SetUp();
    InstallFastRoutines();
    // Both glyph tables: every code 8 pixels wide.
    std::vector<uint8_t> record(72, 0);
    record[5] = 8;
    record[8] = 3;
    const uint32_t glyph = rom_.Add(record);
    for (const uint32_t table : {0x08798340u, 0x0879B248u}) {
      for (int code = 0; code < 256; ++code) rom_.Put32(table + 4 * static_cast<uint32_t>(code), glyph);
    }
    // '#' and '%': 11 and 10 pixels wide, every one of them inked, for
    // words that fill their room to its last pixel.
    for (const auto& [code, width] : {std::pair<int, int>{'#', 11}, {'%', 10}}) {
      std::vector<uint8_t> inked(72, 0);
      inked[5] = static_cast<uint8_t>(width);
      for (size_t row = 0; row < 16; ++row) {
        for (int x = 0; x < width; ++x) inked[8 + 4 * row + x / 4] |= static_cast<uint8_t>(3 << (x % 4 * 2));
      }
      const uint32_t inkedGlyph = rom_.Add(inked);
      for (const uint32_t table : {0x08798340u, 0x0879B248u})
        rom_.Put32(table + 4 * static_cast<uint32_t>(code), inkedGlyph);
    }
    // The shop's options are twice as long as the plain ones, so the line's
    // cursor tells which pair a choice code drew.
    PlaceMessageTable(rom_, {{0x825, "Y"}, {0x826, "N"}, {0x827, "BB"}, {0x828, "SS"}});
    SongWriter songs(rom_);
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    for (int i = 0; i < static_cast<int>(std::size(kDialogueTextSounds)); ++i) {
      songs.SetSong(kDialogueTextSounds[i], songs.AddSong({&track, 1}, 0), i);
    }
    rom_.Put32(0x08C00000, 0);
    rom_.Install();
    SoundInit();
    InitKeyState(gKeyState);
    GameOptions() = 0;
    gDialogue = {};
    SetupDialogueLines(0x80, 2, true);
  }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    TickPlayFrameCounter();
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[0]);
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[5]);
  }
  void Frames(int count) {
    for (int n = 0; n < count; ++n) Frame();
  }
  // Frames until the dialogue waits (a key-wait, choice or halt) or ends.
  int RunToWait(int limit = 400) {
    for (int n = 0; n < limit; ++n) {
      if (!IsDialogueRunning() || ProcFindByScript(kDialogueWaitKeyScript) ||
          ProcFindByScript(kDialogueChoiceScript) || IsDialogueHalted()) {
        return n;
      }
      Frame();
    }
    return limit;
  }
  // Opens a text at speed 0 with flags.
  void Open(const std::string& text, int speed = 0, int flags = 0) {
    text_ = text;
    OpenDialogue(1, 1, text_.c_str(), nullptr);
    SetDialogueSpeed(speed);
    SetDialogueFlags(flags);
  }
  // Opens a text on fresh lines (the sprite lines when the flags ask for
  // them), in a battle scene's box or not, and runs it to its first key wait.
  void OpenOnFreshLinesToTheWait(const std::string& text, int flags, bool battle = false) {
    ProcSystemInit();
    gBattleAnimDaemonActive = battle ? 1 : 0;
    if (flags & kDialogueSpriteText) {
      SetupSpriteDialogueLines(512, 2, 2);
    } else {
      SetupDialogueLines(0x80, 2, true);
      ClearDialogueLines();
    }
    Open(text, 0, flags | kDialogueNoSkip);
    RunToWait();
    Frames(9);
  }
  static int Typed(int line) { return TextCursorX(DialogueTextLine(line)) / 8; }
  int Offset() const { return static_cast<int>(gDialogue.text - text_.c_str()); }
  static std::vector<int> Sounds() {
    std::vector<int> played;
    for (int i = 0; i < static_cast<int>(std::size(kDialogueTextSounds)); ++i) {
      MusicPlayer* player = GetMusicPlayer(i);
      if (player->song != 0) played.push_back(kDialogueTextSounds[i]);
      player->song = 0;
    }
    return played;
  }

  std::string text_;
};

// The dialogue's state is one record: opening another ends the one running,
// so an event that opens dialogues without waiting cannot fill the process
// pool (40 dialogues of two processes each would).
TEST_F(DialogueTest, OpeningADialogueEndsTheOneRunning) {
  for (int i = 0; i < 40; ++i) Open("Hello");
  Frame();
  int mains = 0;
  ProcIterator it;
  ProcIteratorBegin(&it, kDialogueMainScript);
  while (ProcIteratorNext(&it)) ++mains;
  EXPECT_EQ(mains, 1);
}

TEST_F(DialogueTest, SpeedZeroTypesAPageInOneFrame) {
  Open(
      "ABC\x01"
      "DE\x03"
      "F");
  Frame();  // the main process's first sleep
  EXPECT_EQ(Typed(0), 0);
  Frame();
  EXPECT_EQ(Typed(0), 3);
  EXPECT_EQ(Typed(1), 2);
  EXPECT_EQ(gDialogue.currentLine, 1);
  EXPECT_NE(ProcFindByScript(kDialogueWaitKeyScript), nullptr);
  // Lines stand on the map at the text position, two rows apart.
  EXPECT_NE(BgMapBuffer(0)[1 * 32 + 1], 0);
  EXPECT_NE(BgMapBuffer(0)[3 * 32 + 1], 0);
  Frames(12);
  EXPECT_EQ(Typed(1), 2) << "the key wait holds the text";
  Frame(kA);
  Frames(4);
  EXPECT_EQ(Typed(1), 3);
  EXPECT_FALSE(IsDialogueRunning());
}

TEST_F(DialogueTest, SpeedCountsFramesPerCharacter) {
  Open("ABCD", 4);
  Frames(2);  // the first step counts 1
  const int start = Offset();
  std::vector<int> offsets;
  for (int n = 0; n < 12; ++n) {
    Frame();
    offsets.push_back(Offset() - start);
  }
  EXPECT_EQ(offsets, (std::vector<int>{0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
}

TEST_F(DialogueTest, TypingSounds) {
  struct Case {
    const char* name;
    uint32_t options;
    int flags;
    int speed;
    std::vector<int> want;  // frames on which a typing sound played, of the first six typed
  };
  const Case cases[] = {
      {"every character at speed 4 option", 0x20, 0, 1, {110, 110, 110, 110, 110, 110}},
      {"odd play frames at the 1-frame option", 0x40, 0, 1, {0, 110, 0, 110, 0, 110}},
      {"silent", 0x20, kDialogueSilent, 1, {0, 0, 0, 0, 0, 0}},
      {"sprite box sound", 0x40, kDialogueTwoLineSprites, 1, {122, 122, 122, 122, 122, 122}},
      {"sound effects off", 0x220, 0, 1, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    GameOptions() = c.options;
    if (c.flags & kDialogueTwoLineSprites) SetupSpriteDialogueLines(512, 2, 2);
    Open("ABCDEFGH", c.speed, c.flags | (c.flags & kDialogueTwoLineSprites ? kDialogueSpriteText : 0));
    // Even play frames first.
    while (ReadPlayFrameCounter() % 2 != 0) TickPlayFrameCounter();
    Frame();
    Sounds();
    std::vector<int> got;
    for (int n = 0; n < 6; ++n) {
      Frame();
      const std::vector<int> played = Sounds();
      got.push_back(played.empty() ? 0 : played.back());
    }
    EXPECT_EQ(got, c.want);
    SetupDialogueLines(0x80, 2, true);
  }
}

TEST_F(DialogueTest, FastForwardSoundsOncePerPage) {
  Open(
      "ABC\x03"
      "DEF\x03",
      8);
  Frames(2);
  Sounds();
  Frame(kA);  // the key watch runs after the main step
  Frame();
  EXPECT_EQ(Sounds(), std::vector<int>{110});
  EXPECT_EQ(Typed(0), 3);
  EXPECT_EQ(gDialogue.fastForward, 0) << "the wait ends fast forward";
  EXPECT_EQ(gDialogue.soundPlayed, 1);
  Frames(9);
  Frame(kA);
  for (int n = 0; n < 8 && Typed(0) < 4; ++n) Frame();
  ASSERT_EQ(Typed(0), 4);
  EXPECT_EQ(Sounds(), std::vector<int>{110}) << "typed without fast forward";
  Frame(kA);
  Frame();
  EXPECT_EQ(Typed(0), 6);
  EXPECT_TRUE(Sounds().empty()) << "the page already had its sound";
}

TEST_F(DialogueTest, PausesAndHalfSpaces) {
  struct Case {
    const char* name;
    std::string text;
    int speed;
    int frames;  // until the final character is typed
  };
  const Case cases[] = {
      {"pause 8", "A\x04X", 0, 13},
      {"pause 64", "A\x07X", 0, 69},
      {"half space pauses", "A\x81\x40X", 1, 14},
      {"half space at speed 0 goes on", "A\x81\x40X", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ClearDialogueLines();
    Open(c.text, c.speed);
    int frames = 0;
    while (Offset() < static_cast<int>(c.text.size()) && frames < 200) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
  }
  EXPECT_EQ(TextCursorX(DialogueTextLine(0)), 8 + 6 + 8);
}

TEST_F(DialogueTest, NewlinesMoveDownAtMostOneEmptyLine) {
  struct Case {
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"A\x01\x03", 1},
      {"A\x01\x01\x03", 2},
      {"A\x01\x01\x01\x03", 2},
      {"\x01\x01\x03", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    ProcSystemInit();
    ClearDialogueLines();
    Open(c.text);
    RunToWait();
    EXPECT_EQ(gDialogue.currentLine, c.line);
  }
}

TEST_F(DialogueTest, AFullPageScrollsByALine) {
  Open(
      "A\x01"
      "BB\x01"
      "CCC");
  Frames(2);
  ASSERT_NE(ProcFindByScript(kDialogueScrollLineScript), nullptr);
  EXPECT_EQ(Typed(1), 2);
  std::vector<int> scroll = {GetBgScrollY(0)};
  for (int n = 0; n < 15; ++n) {
    Frame();
    scroll.push_back(GetBgScrollY(0));
  }
  EXPECT_EQ(scroll, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));
  EXPECT_EQ(gDialogue.firstLine, 1);
  for (int n = 0; n < 8 && IsDialogueRunning(); ++n) Frame();
  // The second line moved up; the third is typed into the first line's text line.
  EXPECT_EQ(TextCursorX(DialogueTextLine(1)), 16);
  EXPECT_EQ(TextCursorX(DialogueTextLine(0)), 24);
  EXPECT_FALSE(IsDialogueRunning());
}

TEST_F(DialogueTest, PageClearScrollsThePageAway) {
  struct Case {
    const char* name;
    std::string text;
    int flags;
    int frames;  // until the first character of the new page
  };
  const Case cases[] = {
      {"one line", "AB\x02X", 0, 17},
      {"two lines",
       "A\x01"
       "B\x02X",
       0, 33},
      {"cleared in place", "AB\x02X", kDialogueClearInPlace, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ClearDialogueLines();
    Open(c.text, 0, c.flags);
    Frames(2);
    int frames = 0;
    while (Offset() < static_cast<int>(c.text.size()) && frames < 100) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Typed(0), 1);
    EXPECT_EQ(Typed(1), 0);
  }
}

TEST_F(DialogueTest, SpriteTextPageCodeTakesTheNextByte) {
  SetupSpriteDialogueLines(512, 2, 2);
  Open("AB\x02XCD", 0, kDialogueSpriteText | kDialogueTwoLineSprites);
  RunToWait();
  EXPECT_EQ(TextCursorX(DialogueTextLine(0)), 4 + 16);
  EXPECT_EQ(GetTextColor(DialogueTextLine(0)), 0);
}

// The sprite box shows 28 columns of each line: set-up clears the 28th too
// (both tile rows), so nothing an earlier picture left there shows.
TEST_F(DialogueTest, SpriteLinesAreClearedAsFarAsTheBoxShows) {
  constexpr uint32_t kLinesVram = 0x06014000;  // sprite tile 512
  std::memset(ConsoleAddress<uint8_t>(kLinesVram), 0x11, 128 * 32);
  SetupSpriteDialogueLines(512, 2, 2);
  for (const int tile : {27, 32 + 27, 64 + 27, 96 + 27}) {
    const uint8_t* bytes = ConsoleAddress<const uint8_t>(kLinesVram + 32u * static_cast<uint32_t>(tile));
    EXPECT_TRUE(std::all_of(bytes, bytes + 32, [](uint8_t b) { return b == 0; })) << "tile " << tile;
  }
  const uint8_t* past = ConsoleAddress<const uint8_t>(kLinesVram + 32u * 28);
  EXPECT_EQ(past[0], 0x11) << "the column past the box is left alone";
  SetupDialogueLines(0x80, 2, true);
}

// Lines asked for at the end of sprite video memory, where a full-width
// line does not fit: the font refuses them, and their clear, the extra last
// column too, writes nothing (the column lay past the memory's end).
TEST_F(DialogueTest, SpriteLinesAtTheEndOfVideoMemoryWriteNothingPastIt) {
  constexpr uint32_t kLastTiles = 0x06017D00;  // sprite tile 1000 of 1024
  std::memset(ConsoleAddress<uint8_t>(kLastTiles), 0x11, 24 * 32);
  SetupSpriteDialogueLines(1000, 2, 2);
  EXPECT_EQ(DialogueTextLine(0)->width, 0);
  const uint8_t* bytes = ConsoleAddress<const uint8_t>(kLastTiles);
  EXPECT_TRUE(std::all_of(bytes, bytes + 24 * 32, [](uint8_t b) { return b == 0x11; }));
  SetupDialogueLines(0x80, 2, true);
}

TEST_F(DialogueTest, SpriteTextShiftsAFullPage) {
  SetupSpriteDialogueLines(512, 2, 2);
  Open(
      "A\x01"
      "B\x01"
      "C",
      0, kDialogueSpriteText);
  Frames(2);
  ASSERT_NE(ProcFindByScript(kSpriteTextScrollScript), nullptr);
  ASSERT_NE(ProcFindByScript(kSpriteTextShiftScript), nullptr);
  Frames(16);
  EXPECT_EQ(ProcFindByScript(kSpriteTextShiftScript), nullptr);
  for (int n = 0; n < 8 && IsDialogueRunning(); ++n) Frame();
  EXPECT_EQ(GetTextColor(DialogueTextLine(1)), 6);
  EXPECT_EQ(TextCursorX(DialogueTextLine(1)), 4 + 8);
  EXPECT_FALSE(IsDialogueRunning());
}

TEST_F(DialogueTest, SpeakersOpenTheirBoxes) {
  Open(
      "\x08"
      "AB\x09"
      "CDEFGHIJKLMNOPQRSTUV\x03");
  Frames(3);
  EXPECT_EQ(gDialogue.boxOwner, 0);
  EXPECT_EQ(gDialogue.width, 5) << "24 pixels: the least width";
  EXPECT_TRUE(IsDialogueBoxOpening());
  for (int n = 0; n < 20 && gDialogue.boxOwner != 1; ++n) Frame();
  EXPECT_EQ(gDialogue.boxOwner, 1) << "a new speaker closes the box and opens one";
  EXPECT_TRUE(IsDialogueBoxOpening());
  EXPECT_EQ(gDialogue.width, (20 * 8 + 12 + 7) / 8 + 2) << "the text up to the key arrow";
  EXPECT_EQ(Typed(0), 0) << "the new box starts with empty lines";
  RunToWait();
  EXPECT_EQ(Typed(0), 20);
}

// Each box unfolds from the first of its six frame graphics on the frame
// its map is drawn: it never shows, even for one frame, the finished frame
// the set-up or the box before left in its tiles and then folds up again.
// The box before is gone from the map by the frame the next one unfolds.
TEST_F(DialogueTest, EachSpeakersBoxShowsItsFrameUnfoldingFromItsFirstFrame) {
  constexpr int kSheetBytes = 10 * 32;  // the frame's tiles 0x10-0x19
  for (int step = 0; step < kDialogueBoxFrameSteps; ++step) {
    const std::vector<uint8_t> sheet(kSheetBytes, static_cast<uint8_t>(0x11 * (step + 1)));
    rom_.PutBytes(kDialogueBoxFrames[step], EncodeLz77(sheet));
  }
  rom_.Install();
  SetupDialogueLines(0x80, 2, true);
  const uint8_t* tiles = ConsoleAddress<const uint8_t>(kVramBase + BgTileBaseOffset(1) + 0x200);
  ASSERT_EQ(tiles[0], 0x66) << "the set-up leaves the finished frame";
  Open(
      "\x08"
      "AB\x0d"
      "CD\x03");
  struct Shown {
    int owner;
    int step;       // the frame graphics in the tiles, 0-5
    int corners;    // top-left corners on the box layer
    int ownCorner;  // the entry at the current box's top-left corner
  };
  std::vector<Shown> shown;
  for (int n = 0; n < 40 && IsDialogueRunning() && !ProcFindByScript(kDialogueWaitKeyScript); ++n) {
    Frame();
    const uint16_t* map = BgMapBuffer(1);
    const int corners = static_cast<int>(std::count(map, map + 32 * 32, uint16_t{0x3010}));
    shown.push_back({gDialogue.boxOwner, tiles[0] / 0x11 - 1, corners,
                     map[(gDialogue.textY - 1) * 32 + gDialogue.textX - 1]});
  }
  std::vector<int> owners;
  for (size_t n = 0; n < shown.size(); ++n) {
    const Shown& now = shown[n];
    if (now.owner < 0) continue;
    SCOPED_TRACE(testing::Message() << "frame " << n << ", the box of speaker " << now.owner);
    EXPECT_EQ(now.corners, 1) << "one box on the layer";
    EXPECT_EQ(now.ownCorner, 0x3010);
    if (owners.empty() || owners.back() != now.owner) {
      owners.push_back(now.owner);
      EXPECT_EQ(now.step, 0) << "its first frame shows the frame's first graphics";
    } else {
      EXPECT_GE(now.step, shown[n - 1].step) << "the frame never folds up again";
    }
  }
  EXPECT_EQ(owners, (std::vector<int>{0, 5}));
  EXPECT_EQ(shown.back().step, kDialogueBoxFrameSteps - 1) << "the second box ends finished";
}

TEST_F(DialogueTest, OffScreenPositionsAnchorAtTheEdges) {
  struct Case {
    std::string text;
    int textX;
  };
  const Case cases[] = {
      {"\x0e"
       "AAAAAAAAAA",
       2},
      {"\x0f"
       "AAAAAAAAAA",
       29 - 12 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    ProcSystemInit();
    Open(c.text);
    Frames(3);
    EXPECT_EQ(gDialogue.width, 12);
    EXPECT_EQ(gDialogue.textX, c.textX);
  }
}

TEST_F(DialogueTest, Choices) {
  struct Case {
    const char* name;
    char code;
    std::vector<uint16_t> keys;
    int result;
    std::vector<int> sounds;
    int optionLength;  // 1 for the plain pair, 2 for the shop's
  };
  const Case cases[] = {
      {"first preselected", '\x18', {kA}, 1, {106}, 1},
      {"second preselected", '\x19', {kA}, 2, {106}, 1},
      {"right then A", '\x18', {kRight, kA}, 2, {103, 106}, 1},
      {"left on the first does nothing", '\x18', {kLeft, kA}, 1, {106}, 1},
      {"right on the second does nothing", '\x19', {kRight, kA}, 2, {106}, 1},
      {"B cancels", '\x19', {kB}, 0, {107}, 1},
      {"shop choice", '\x1a', {kRight, kLeft, kA}, 1, {103, 103, 106}, 2},
      {"shop choice, second preselected", '\x1b', {kA}, 2, {106}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ClearDialogueLines();
    SetDialogueChoice(9);
    Open(std::string("Q") + c.code + "Z", 0, kDialogueNoSkip);
    Frames(2);
    ASSERT_NE(ProcFindByScript(kDialogueChoiceScript), nullptr);
    EXPECT_EQ(Typed(0), (8 + 2 * kDialogueChoiceHandRoom + 2 * 8 * c.optionLength) / 8)
        << "each option past its hand's place after Q";
    Frames(9);
    Sounds();
    std::vector<int> sounds;
    for (uint16_t key : c.keys) {
      Frame(key);
      Frame();
      for (int s : Sounds()) sounds.push_back(s);
    }
    EXPECT_EQ(GetDialogueChoice(), c.result);
    EXPECT_EQ(sounds, c.sounds);
    Frames(2);
    EXPECT_FALSE(IsDialogueRunning());
  }
}

// Each option stands in its half of the choice's room: with both options
// as wide as their room and the line inked up to the choice, neither hand,
// at any phase of its wobble, lies on the words before the choice or on
// either option, and both options show whole.
TEST_F(DialogueTest, TheChoicesHandsStandBesideBothOptionsAtEveryPhase) {
  static_assert(3 * 11 + 10 == kDialogueChoiceWordRoom);
  PlaceMessageTable(rom_, {{0x825, "###%"}, {0x826, "###%"}});
  rom_.Install();
  ProcSystemInit();
  ClearDialogueLines();
  Open("##\x18", 0, kDialogueNoSkip);
  Frames(2);
  ASSERT_NE(ProcFindByScript(kDialogueChoiceScript), nullptr);
  Frames(9);
  for (const uint16_t key : {kLeft, kRight}) {
    Frame(key);
    Frames(8);  // the glide
    for (int phase = 0; phase < 32; ++phase) {
      Frame();
      const std::vector<QueuedSprite> hands = QueuedInLayer(kPointingHandLayer);
      ASSERT_EQ(hands.size(), 1u);
      const int row = (hands[0].y + 4) / 8;
      if (phase == 0) {
        EXPECT_EQ(BgInkColumns(0, row, 0, 240).size(),
                  static_cast<size_t>(2 * 11 + 2 * kDialogueChoiceWordRoom))
            << "the words before the choice and both options whole";
      }
      EXPECT_EQ(BgInkColumns(0, row, hands[0].x, hands[0].x + 16), std::vector<int>{})
          << (key == kLeft ? "first" : "second") << " option, phase " << phase;
    }
  }
}

// A speaker's box holding a choice is as wide as the words before it and
// both options, each past its hand's place, when the options need more
// than the room the box keeps for a choice: with options as wide as the
// widest box the screen holds leaves them, the second shows whole inside
// the box and the box on the screen.
TEST_F(DialogueTest, TheBoxHoldsItsChoicesWidestOptions) {
  // 28 columns across the screen, 26 inside the frame: 8 + 42 + 2 x 77 <= 208.
  const std::string widest = "#######";
  static_assert(8 + 2 * kDialogueChoiceHandRoom + 2 * 7 * 11 <= 26 * 8);
  PlaceMessageTable(rom_, {{0x825, widest}, {0x826, widest}, {0x827, widest}, {0x828, widest}});
  rom_.Install();
  for (const char code : {'\x18', '\x1a'}) {
    SCOPED_TRACE(static_cast<int>(code));
    ProcSystemInit();
    ClearDialogueLines();
    Open(std::string("\x08Q") + code, 0, kDialogueNoSkip);
    RunToWait();
    ASSERT_NE(ProcFindByScript(kDialogueChoiceScript), nullptr);
    const int optionsEnd = TextCursorX(DialogueTextLine(0));
    EXPECT_EQ(optionsEnd, 8 + 2 * kDialogueChoiceHandRoom + 2 * 7 * 11);
    EXPECT_GE(8 * (gDialogue.boxWidth - 2), optionsEnd) << "the second option inside the box";
    const int left = gDialogue.textX - 1;
    EXPECT_GE(left, 0);
    EXPECT_LE(left + gDialogue.boxWidth, 30) << "the box on the screen";
  }
}

// A text measured wider than the screen holds gives a box of 28 tiles at
// most, wholly on the screen, for a left or a right speaker; its words
// break after the last whole letter that fits inside the frame, none lost,
// and a choice that would run past the frame after its words starts the
// next line.
TEST_F(DialogueTest, ABoxWiderThanTheScreenIsHeldToItAndItsLinesBreakInside) {
  struct Case {
    const char* name;
    std::string text;
    int boxWidth;
    int typed[2];  // the two lines' cursors
  };
  const std::string word(30, 'A');
  const Case cases[] = {
      {"a left speaker", "\x0a" + word + "\x03", 28, {26 * 8, 4 * 8}},
      {"a right speaker", "\x0d" + word + "\x03", 28, {26 * 8, 4 * 8}},
      {"a choice past the frame after its words",
       "\x0a" + std::string(20, 'A') + "\x18",
       22,
       {20 * 8, 2 * kDialogueChoiceHandRoom + 2 * 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ClearDialogueLines();
    Open(c.text, 0, kDialogueNoSkip);
    RunToWait();
    EXPECT_EQ(gDialogue.boxWidth, c.boxWidth);
    const int left = gDialogue.textX - 1;
    EXPECT_GE(left, 0);
    EXPECT_LE(left + gDialogue.boxWidth, 30) << "the box on the screen";
    for (int line = 0; line < 2; ++line) {
      EXPECT_EQ(TextCursorX(DialogueTextLine(line)), c.typed[line]) << "line " << line;
      EXPECT_LE(TextCursorX(DialogueTextLine(line)), 8 * (gDialogue.boxWidth - 2)) << "line " << line;
    }
  }
}

// A line whose letters end at the frame, then a key wait: the arrow stands
// wholly inside the box, after the line's last letter, never on the frame
// nor past the screen: on a line too full for it, it starts the next line,
// after a scroll when it must. The same holds in a battle scene's fixed box
// and in the sprite box, whose lines break inside the columns it shows.
TEST_F(DialogueTest, TheKeyArrowOfAFullLineStaysInsideTheBox) {
  struct Case {
    const char* name;
    std::string text;
    int flags;
    bool battle;
    int arrowLine;     // the box line the arrow stands on
    int arrowAfter;    // that line's letters before it
    int lettersShown;  // the letters on the box's lines
  };
  const auto letters = [](int n) { return std::string(static_cast<size_t>(n), 'A'); };
  constexpr int kSprites = kDialogueSpriteText | kDialogueTwoLineSprites;
  const Case cases[] = {
      {"a line one arrow short of the widest box", "\x0a" + letters(24) + "\x03", 0, false, 0, 24, 24},
      {"a line ending at the widest box's frame", "\x0a" + letters(26) + "\x03", 0, false, 1, 0, 26},
      {"a right speaker's", "\x0d" + letters(26) + "\x03", 0, false, 1, 0, 26},
      {"a full second line scrolls for it", "\x0a" + letters(52) + "\x03", 0, false, 1, 0, 26},
      {"a battle scene's box", "\x0a" + letters(18) + "\x03", 0, true, 1, 0, 18},
      {"the sprite box's 28 columns", letters(28) + "\x03", kSprites, false, 1, 1, 28},
      {"a sprite line ending at its last column", letters(27) + "\x03", kSprites, false, 1, 0, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOnFreshLinesToTheWait(c.text, c.flags, c.battle);
    const bool sprites = c.flags & kDialogueSpriteText;
    const std::vector<QueuedFaceSprite> arrows = QueuedOnLayer(sprites ? 0 : 2);
    ASSERT_EQ(arrows.size(), 1u);
    const int start = sprites ? 4 : 0;
    // The text's room: the box's width less its frame, or the sprite
    // box's 28 columns.
    const int room = sprites ? 8 * 28 : 8 * ((c.battle ? 20 : gDialogue.boxWidth) - 2);
    const int left = 8 * gDialogue.textX;
    EXPECT_LE(arrows[0].x + 8, left + room) << "the arrow inside the frame";
    EXPECT_LE(arrows[0].x + 8, 240) << "and on the screen";
    const int line = (arrows[0].y - 8 * gDialogue.textY - 8) / 16;
    EXPECT_EQ(line, c.arrowLine);
    const TextLine* under =
        sprites ? DialogueTextLine(line) : DialogueTextLine((gDialogue.firstLine + line) % 2);
    EXPECT_EQ(TextCursorX(under), start + 8 * c.arrowAfter);
    EXPECT_EQ(arrows[0].x, left + TextCursorX(under) + 4) << "after the line's last letter";
    int shown = 0;
    for (int i = 0; i < 2; ++i) {
      const int cursor = TextCursorX(DialogueTextLine(i));
      EXPECT_LE(cursor, room) << "line " << i << "'s letters inside the frame";
      shown += (cursor - start) / 8;
    }
    EXPECT_EQ(shown, c.lettersShown);
  }
  gBattleAnimDaemonActive = 0;
  SetupDialogueLines(0x80, 2, true);
}

// A choice after words on a sprite line that cannot hold its options (as
// wide as their room) starts the next line, after a scroll when both lines
// are taken, as a letter and the key arrow do: the options end inside the
// sprite box's 28 columns, after the words.
TEST_F(DialogueTest, AChoicePastTheSpriteLinesColumnsStartsTheNextLine) {
  PlaceMessageTable(rom_, {{0x825, "###%"}, {0x826, "###%"}});
  rom_.Install();
  const auto letters = [](int n) { return std::string(static_cast<size_t>(n), 'A'); };
  constexpr int kSprites = kDialogueSpriteText | kDialogueTwoLineSprites;
  constexpr int kStart = 4;  // a sprite line's first pixel
  struct Case {
    const char* name;
    std::string text;
    int firstLine;  // its cursor: a scroll moves the lines' pixels up, not their cursors
  };
  const Case cases[] = {
      {"after the first line's words", letters(12) + "\x18", kStart + 12 * 8},
      {"after the second line's words, which scrolls", letters(27 + 12) + "\x18", kStart + 27 * 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOnFreshLinesToTheWait(c.text, kSprites);
    ASSERT_NE(ProcFindByScript(kDialogueChoiceScript), nullptr);
    EXPECT_EQ(TextCursorX(DialogueTextLine(0)), c.firstLine);
    EXPECT_EQ(TextCursorX(DialogueTextLine(1)), kStart + kDialogueChoiceRoom) << "the options under them";
    for (int line = 0; line < 2; ++line)
      EXPECT_LE(TextCursorX(DialogueTextLine(line)), 8 * 28) << "line " << line << " inside the columns";
  }
  SetupDialogueLines(0x80, 2, true);
}

TEST_F(DialogueTest, SkipEndsTheDialogueUnlessForbidden) {
  struct Case {
    const char* name;
    uint16_t key;
    int flags;
    bool ends;
  };
  const Case cases[] = {
      {"B skips", kB, 0, true},
      {"Start skips", kStart, 0, true},
      {"B fast-forwards with flag 0x04", kB, kDialogueNoSkip, false},
      {"no fast forward with flag 0x08", kA, kDialogueNoFastForward, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ClearDialogueLines();
    Open("ABCDEFGH\x03", 8, c.flags);
    Frames(10);
    BgMapBuffer(1)[0] = 0x1234;
    Frame(c.key);
    EXPECT_EQ(IsDialogueRunning(), !c.ends);
    Frame();
    if (c.ends) {
      EXPECT_EQ(BgMapBuffer(1)[0], 0);
      EXPECT_EQ(BgMapBuffer(0)[1 * 32 + 1], 0);
      EXPECT_EQ(ProcFindByScript(kDialogueKeyWatchScript), nullptr);
    } else if (c.flags & kDialogueNoFastForward) {
      EXPECT_EQ(Typed(0), 1);
    } else {
      EXPECT_EQ(Typed(0), 8);
    }
  }
}

TEST_F(DialogueTest, EscapesAndSubstitutions) {
  struct Case {
    const char* name;
    std::string text;
    int typed;  // characters on line 0 when the text ends
    int color;
  };
  SetDialogueNumberArg(1234);
  SetDialogueStringArg("XYZ");
  std::strcpy(gPlayState.playerName, "NAME");
  const Case cases[] = {
      {"an unknown escape ends the text",
       std::string("AB\x80\x30"
                   "CD"),
       2, 1},
      {"number",
       "A\x80\x05"
       "B",
       6, 1},
      {"string",
       "A\x80\x06"
       "B",
       5, 1},
      {"shared string",
       "A\x80\x20"
       "B",
       6, 1},
      {"colour",
       std::string("A\x80\x02\x05"
                   "B",
                   5),
       2, 5},
      {"colour toggle",
       "A\x80\x21"
       "B",
       2, 4},
      {"a colour without a table is ignored",
       "A\x80\x02\x40"
       "B",
       2, 1},
      {"nothing escapes",
       "A\x80\x07\x80\x08"
       "B",
       2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ClearDialogueLines();
    Open(c.text);
    Frames(6);
    EXPECT_FALSE(IsDialogueRunning());
    EXPECT_EQ(Typed(0), c.typed);
    EXPECT_EQ(gDialogue.color, c.color);
  }
}

TEST_F(DialogueTest, SubstitutedStringsNeverSubstituteAgain) {
  // The player's name holds the shared-string escape itself and fills its
  // buffer without an end.
  std::memset(gPlayState.playerName, 'N', sizeof gPlayState.playerName);
  gPlayState.playerName[2] = '\x80';
  gPlayState.playerName[3] = '\x20';
  StderrCapture capture;
  Open(
      "A\x80\x20"
      "B");
  Frames(3);
  EXPECT_FALSE(IsDialogueRunning());
  EXPECT_EQ(Typed(0), 1 + (kPlayerNameBytes - 2) + 1);
  EXPECT_NE(capture.Take().find("substitution"), std::string::npos);
}

TEST_F(DialogueTest, HaltWaitsForResume) {
  Open(
      "A\x80\x04"
      "B");
  Frames(2);
  EXPECT_TRUE(IsDialogueHalted());
  Frames(5);
  EXPECT_EQ(Typed(0), 1);
  ResumeDialogue();
  Frames(2);
  EXPECT_EQ(Typed(0), 2);
  EXPECT_FALSE(IsDialogueRunning());
}

// A new line right after a wait whose arrow broke its full line onto the
// next: the words after the key stand on the arrow's line, under the full
// line, with no empty line between them and no scroll that takes the full
// line away.
TEST_F(DialogueTest, ANewLineAfterAnArrowThatBrokeItsLineLeavesNoEmptyLine) {
  struct Case {
    const char* name;
    std::string text;
    int flags;
    int shown[2];  // the box's rows' cursors after the key
  };
  const auto letters = [](int n) { return std::string(static_cast<size_t>(n), 'A'); };
  constexpr int kSprites = kDialogueSpriteText | kDialogueTwoLineSprites;
  const Case cases[] = {
      {"the first line full", "\x0a" + letters(26) + "\x03\x01" + "BBB\x03", 0, {26 * 8, 3 * 8}},
      {"the second line full, which scrolls",
       "\x0a" + letters(52) + "\x03\x01" + "BBB\x03",
       0,
       {26 * 8, 3 * 8}},
      {"a sprite line full", letters(27) + "\x03\x01" + "BBB\x03", kSprites, {4 + 27 * 8, 4 + 3 * 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOnFreshLinesToTheWait(c.text, c.flags);
    const bool sprites = c.flags & kDialogueSpriteText;
    Frame(kA);
    Frames(2);
    RunToWait();
    Frames(20);
    for (int row = 0; row < 2; ++row) {
      const TextLine* line =
          sprites ? DialogueTextLine(row) : DialogueTextLine((gDialogue.firstLine + row) % 2);
      EXPECT_EQ(TextCursorX(line), c.shown[row]) << "row " << row;
    }
  }
  SetupDialogueLines(0x80, 2, true);
}

TEST_F(DialogueTest, KeyArrowPlacementAndBob) {
  Open("AB\x03");
  Frames(2);
  Frames(8);
  std::vector<int> ys;
  for (int n = 0; n < 32; ++n) {
    Frame();
    const std::vector<QueuedFaceSprite> arrows = QueuedOnLayer(2);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].x, 16 + 8 + 4);
    EXPECT_EQ(arrows[0].tileBase, 4);
    ys.push_back(arrows[0].y - (8 + 8));
  }
  const uint32_t frame = ReadPlayFrameCounter();
  for (int n = 0; n < 32; ++n) {
    const int index = static_cast<int>((frame - 31 + static_cast<uint32_t>(n)) / 2 % 16);
    EXPECT_EQ(ys[static_cast<size_t>(n)], index < 10 ? 0 : index == 10 || index == 15 ? 1 : 2);
  }
}

TEST_F(DialogueTest, CloseEndsTheDialogueAndLeavesTheText) {
  Open("AB\x03");
  Frames(2);
  CloseDialogue();
  EXPECT_FALSE(IsDialogueRunning());
  EXPECT_EQ(ProcFindByScript(kDialogueKeyWatchScript), nullptr);
  EXPECT_NE(BgMapBuffer(0)[1 * 32 + 1], 0);
}

TEST_F(DialogueTest, FacesAtSpeakers) {
  // Face 1 at speaker 0, then speaker 3 with face 2; the talking bit while typing.
  Open(std::string("\x08\x10\x01\xff\x0b\x10\x02\xff"
                   "AB\x03",
                   11),
       1);
  Frames(2);
  Frames(20);
  ASSERT_NE(gDialogue.faces[0], nullptr);
  ASSERT_NE(gDialogue.faces[3], nullptr);
  EXPECT_EQ(gDialogue.speaker, 3);
  RunToWait();
  EXPECT_EQ(GetFaceDisplayBits(gDialogue.faces[3]) & 0x38, 0u) << "the speaker rests at the wait";
}

TEST_F(DialogueTest, HostileTexts) {
  struct Case {
    const char* name;
    std::string text;
    const char* log;  // null: none expected
  };
  const Case cases[] = {
      {"removing a face nobody shows",
       "\x08\x11"
       "A",
       "no face"},
      {"a blink kind with no face",
       "\x08\x80\x17"
       "A",
       "no face"},
      {"an eye mode with no face",
       "\x08\x80\x1d"
       "A",
       "no face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ClearDialogueLines();
    StderrCapture capture;
    Open(c.text, 0, kDialogueNoSpeakerBoxes);
    Frames(24);
    EXPECT_FALSE(IsDialogueRunning());
    EXPECT_EQ(Typed(0), 1);
    EXPECT_NE(capture.Take().find(c.log), std::string::npos);
  }
}

TEST_F(DialogueTest, AFifthFaceStoresNull) {
  for (int slot = 0; slot < kFaceSlotCount; ++slot) StartFace(slot, 1, 0, 0, 0);
  StderrCapture capture;
  Open(std::string("\x0a\x10\x02\x00"
                   "A",
                   5),
       0, kDialogueNoSpeakerBoxes);
  Frames(16);
  EXPECT_EQ(gDialogue.faces[2], nullptr);
  EXPECT_FALSE(IsDialogueRunning());
  EXPECT_EQ(Typed(0), 1);
  EXPECT_NE(capture.Take().find("no free face slot"), std::string::npos);
}

TEST_F(DialogueTest, TextStopsAtTheEndOfItsBuffer) {
  // A decoded text without an end.
  std::memset(gMessageTextArea.decoded, 'A', sizeof gMessageTextArea.decoded);
  gMessageTextArea.decoded[10] = '\x80';
  gMessageTextArea.decoded[11] = '\x02';  // a colour escape whose colour byte is 'A' (65)
  StderrCapture capture;
  SetupDialogueLines(0x80, 4, true);
  OpenDialogue(1, 1, gMessageTextArea.decoded, nullptr);
  SetDialogueSpeed(0);
  SetDialogueFlags(kDialogueNoSkip);
  EXPECT_GE(MeasureDialogueWidth(gMessageTextArea.decoded, false), 24);
  for (int n = 0; n < 4000 && IsDialogueRunning(); ++n) Frame(n % 2 ? 0 : kA);
  EXPECT_FALSE(IsDialogueRunning());
  EXPECT_EQ(gDialogue.text, gMessageTextArea.decoded + sizeof gMessageTextArea.decoded);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("end of its buffer"), std::string::npos);
  EXPECT_NE(log.find("colour"), std::string::npos);
}

TEST_F(DialogueTest, AFaceCodeCutByItsControlString) {
  char* control = ConsoleAddress<char>(0x03000430);
  const char cut[4] = {'A', '\x01', '\x10', '\x05'};
  std::memcpy(control, cut, sizeof cut);
  StderrCapture capture;
  OpenDialogueControlString(1, 1, control);
  SetDialogueSpeed(0);
  SetDialogueFlags(kDialogueNoSpeakerBoxes);
  Frames(4);
  EXPECT_FALSE(IsDialogueRunning());
  EXPECT_EQ(gDialogue.faces[1], nullptr);
  EXPECT_NE(capture.Take().find("cut"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(DialogueTest, FaceGroupsStayBounded) {
  struct Case {
    const char* name;
    bool slotsFull;
    std::string group;  // repeated
  };
  const Case cases[] = {
      {"one position again and again", false, std::string("\x08\x10\x01\xff", 4)},
      {"every position with no free slot", true,
       std::string("\x08\x10\x01\xff\x09\x10\x01\xff\x0a\x10\x01\xff\x0b\x10\x01\xff"
                   "\x0c\x10\x01\xff\x0d\x10\x01\xff\x0e\x10\x01\xff\x0f\x10\x01\xff",
                   32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    for (Proc*& slot : gFaceSlots) slot = nullptr;
    ClearDialogueFaceSlots();
    ClearDialogueLines();
    if (c.slotsFull) {
      for (int slot = 0; slot < kFaceSlotCount; ++slot) StartFace(slot, 1, 0, 0, 0);
    }
    std::string text;
    for (int n = 0; n < 24; ++n) text += c.group;
    StderrCapture capture;
    Open(text + "A", 0, kDialogueNoSpeakerBoxes);
    // A process pool run dry would end the program here.
    for (int n = 0; n < 2000 && IsDialogueRunning(); ++n) Frame();
    EXPECT_FALSE(IsDialogueRunning());
    EXPECT_EQ(Typed(0), 1);
    capture.Take();
  }
}

// One face code runs its whole group: after an exchange of portraits the
// speaker byte and the next face that follow are read in the same step.
TEST_F(DialogueTest, AFaceGroupRunsOnAfterAnExchange) {
  Open(std::string("\x08\x10\x01\xff"
                   "A\x10\x01\xff\x09\x10\x01\xff"
                   "B",
                   14),
       0, kDialogueNoSpeakerBoxes);
  bool stoppedInside = false;
  bool secondFace = false;
  for (int n = 0; n < 200 && IsDialogueRunning(); ++n) {
    Frame();
    if (!IsDialogueRunning()) break;
    stoppedInside = stoppedInside || *gDialogue.text == 0x09;
    secondFace = secondFace || gDialogue.faces[1] != nullptr;
  }
  EXPECT_FALSE(stoppedInside);
  EXPECT_TRUE(secondFace);
  EXPECT_EQ(Typed(0), 2);
}

TEST_F(DialogueTest, AnEndedFaceIsNotTouched) {
  Open(std::string("\x08\x10\x01\xff"
                   "AB\x03",
                   7),
       0, kDialogueNoSpeakerBoxes);
  RunToWait();
  ASSERT_NE(gDialogue.faces[0], nullptr);
  EndAllFaces();  // ended elsewhere; the dialogue's pointer stays
  CloseDialogue();
  ClearDialogueLines();
  StderrCapture capture;
  Open(std::string("\x08"
                   "A\x10\x02\xff"
                   "B",
                   6),
       0, kDialogueNoSpeakerBoxes);
  for (int n = 0; n < 30 && IsDialogueRunning(); ++n) Frame();
  EXPECT_FALSE(IsDialogueRunning());
  EXPECT_EQ(Typed(0), 2);
  EXPECT_NE(capture.Take().find("had ended"), std::string::npos);
}

TEST_F(DialogueTest, DrawTextLinesFromString) {
  TextLine lines[3];
  for (TextLine& line : lines) InitTextLine(&line, 8);
  uint16_t* map = BgMapBuffer(2);
  FillBgMap(map, 0);
  DrawTextLinesFromString(lines,
                          "AB\x01"
                          "C\x01"
                          "DEF",
                          map + 32 + 2, 2);
  EXPECT_EQ(TextCursorX(&lines[0]), 16);
  EXPECT_EQ(TextCursorX(&lines[1]), 8);
  EXPECT_EQ(TextCursorX(&lines[2]), 0) << "two lines at most";
  EXPECT_NE(map[32 + 2], 0);
  EXPECT_NE(map[96 + 2], 0);
  EXPECT_EQ(map[160 + 2], 0);
}

}  // namespace

namespace {

void CountCallback(Proc* main) {
  ++gDialogue.numberArg;
  EXPECT_EQ(main, ProcFindByScript(kDialogueMainScript));
}

TEST_F(DialogueTest, TheSpeakersMouthAndSmile) {
  Open(std::string("\x08\x10\x01\xff"
                   "AB\x16"
                   "CD\x16\x17"
                   "EF\x03\0",
                   16),
       1, kDialogueNoSpeakerBoxes);
  // The talking bits of the speaker's face as each character is typed.
  std::vector<uint32_t> bits;
  int typed = 0;
  for (int n = 0; n < 80 && !ProcFindByScript(kDialogueWaitKeyScript); ++n) {
    Frame();
    if (Typed(0) != typed) {
      typed = Typed(0);
      ASSERT_NE(gDialogue.faces[0], nullptr);
      bits.push_back(GetFaceDisplayBits(gDialogue.faces[0]) & 0x38);
    }
  }
  EXPECT_EQ(bits, (std::vector<uint32_t>{0x10, 0x10, 0, 0, 0x18, 0x18}));
  Frame();
  EXPECT_EQ(GetFaceDisplayBits(gDialogue.faces[0]) & 0x38, 0x08u) << "resting, smiling";
}

TEST_F(DialogueTest, CallbackBoxStyleAndRemeasure) {
  Open(
      "\x80\x24\x80\x25"
      "A\x80\x24\x80\x25\x03");
  gDialogue.callback = CountCallback;
  gDialogue.numberArg = 0;
  Frames(3);
  EXPECT_EQ(gDialogue.numberArg, 1);
  EXPECT_EQ(gDialogue.boxStyle, 3) << "the other style, graphics to reload";
  RunToWait();
  EXPECT_EQ(gDialogue.numberArg, 2);
  EXPECT_EQ(gDialogue.boxStyle & 1, 0);

  // A new measure point: the box opens again at the width of what follows.
  ProcSystemInit();
  ClearDialogueLines();
  Open(
      "\x08"
      "AB\x12"
      "CDEFGHIJKLMNOPQ\x03");
  Frames(3);
  EXPECT_EQ(gDialogue.width, 5);
  for (int n = 0; n < 30 && gDialogue.width == 5; ++n) Frame();
  EXPECT_EQ(gDialogue.width, (15 * 8 + 12 + 7) / 8 + 2);
  RunToWait();
  EXPECT_EQ(gDialogue.boxWidth, gDialogue.width);
  EXPECT_EQ(Typed(0), 15);
}

TEST_F(DialogueTest, AFaceMovesToAnotherPosition) {
  Open(std::string("\x08\x10\x01\xff\x80\x0f"
                   "A\x03",
                   8),
       0, kDialogueNoSpeakerBoxes);
  RunToWait(200);
  EXPECT_EQ(gDialogue.speaker, 5);
  EXPECT_EQ(gDialogue.faces[0], nullptr);
  ASSERT_NE(gDialogue.faces[5], nullptr);
  EXPECT_EQ(FaceOf(gDialogue.faces[5])->x, DialogueSpeakerPixelX(5));
}

// A screen may select its own fonts while its dialogue still runs (a class
// choice opens its menu's confirmation while the description scrolls): the
// dialogue's later steps draw into the dialogue's lines all the same, never
// into the selected font's columns, and leave that font selected.
TEST_F(DialogueTest, WhileItRunsTheDialogueDrawsOnlyIntoItsOwnLines) {
  constexpr uint32_t kOtherFontVram = kVramBase + 0x4000;
  constexpr int kOtherFontBytes = 0x1000;
  GlyphFont other{};
  SetUpGlyphFont(&other, kOtherFontVram, 0x200, 5);
  std::memset(ConsoleAddress<uint8_t>(kOtherFontVram), 0, kOtherFontBytes);
  ClearDialogueLines();
  Open(
      "A\x01"
      "BB\x01"
      "CCC");
  Frames(2);
  ASSERT_NE(ProcFindByScript(kDialogueScrollLineScript), nullptr) << "the third line waits for a scroll";
  SelectFont(&other);
  for (int n = 0; n < 40 && IsDialogueRunning(); ++n) {
    Frame();
    EXPECT_EQ(CurrentFont(), &other) << "frame " << n;
  }
  EXPECT_FALSE(IsDialogueRunning());
  EXPECT_EQ(TextCursorX(DialogueTextLine(0)), 24) << "the third line typed into the dialogue's own line";
  const uint8_t* bytes = ConsoleAddress<const uint8_t>(kOtherFontVram);
  EXPECT_TRUE(std::all_of(bytes, bytes + kOtherFontBytes, [](uint8_t b) { return b == 0; }))
      << "the other font's columns written";
}

// A dialogue that opens no box of its own (a shop keeper's words, a class's
// description) breaks its lines inside the widest box's room and the columns
// they have on the screen, never at the room of a box an earlier dialogue
// opened.
TEST_F(DialogueTest, ALineWithNoBoxOfItsOwnBreaksAtTheScreensEdgeNotAnEarlierBox) {
  struct Case {
    const char* name;
    int x;
    int letters;
    int typed[2];
  };
  const Case cases[] = {
      {"a description from column 2 as wide as the widest box", 2, 26, {26 * 8, 0}},
      {"a description from column 2 a letter wider", 2, 27, {26 * 8, 8}},
      {"a keeper from column 8, a letter past the screen", 8, 23, {22 * 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ClearDialogueLines();
    Open("\x0a" + std::string(3, 'A') + "\x03", 0, kDialogueNoSkip);  // a narrow box
    RunToWait();
    ASSERT_GE(gDialogue.boxWidth, 3);
    ASSERT_LT(gDialogue.boxWidth, 20);
    ProcSystemInit();
    ClearDialogueLines();
    text_ = std::string(static_cast<size_t>(c.letters), 'A');
    OpenDialogue(c.x, 15, text_.c_str(), nullptr);
    SetDialogueSpeed(0);
    SetDialogueFlags(kDialogueNoSpeakerBoxes | kDialogueNoSkip);
    RunToWait();
    for (int line = 0; line < 2; ++line)
      EXPECT_EQ(TextCursorX(DialogueTextLine(line)), c.typed[line]) << "line " << line;
  }
}

}  // namespace
