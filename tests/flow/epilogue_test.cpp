/*
 * Checks which pages the epilogue picks, what texts, counters and portraits they carry, and how
 * they slide, blend, type and end frame by frame. The usual order is SetUp for clean save memory,
 * Build for the ROM, army and route, then either a direct call to the selection and text functions
 * or BeginEpilogue under a halted parent. From there Frame feeds the keys and runs the proc trees,
 * and the results are read from proc states, map buffers, the palette and the display register
 * shadows. Much of that state is global, so tests that vary the army go through SetUp and Build
 * again for each case.
 */
#include "flow/epilogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/world_map_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/text/line.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/ui/interface_test_support.h"

namespace epilogue_test {

// Halts at once, so the parent stays alive and its holdCount can be read both while the epilogue
// runs and after it.
constexpr ProcCommand kEpilogueParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

// Chapters whose titles the fallen texts name.
constexpr int kPlainTitleChapter = 7;
constexpr int kBangTitleChapter = 8;
constexpr int kDoubleBangTitleChapter = 9;
// Chapter c gets text kTitleTextBase + c, so the plain title of chapter 7 is text 607.
constexpr int kTitleTextBase = 600;
constexpr int kNodeWithName = 5;
// Points the cases count as level 3; they use 200 for a level 2 support.
constexpr int kLevel3 = 241;
constexpr int kLastCharacter = 45;
// Build gives this character affinity 0 and the others 1; the fallen text test expects no text for
// it.
constexpr int kCharacterWithoutRecord = 44;

// A unit of the army: its character, state bits and supports {partner, points}.
struct Member {
  int character;
  uint32_t state = 0;
  // The index is the support slot: the partner goes to the character's sheet and the points to the
  // unit, both at this position.
  std::vector<std::pair<int, int>> supports = {};
};

// Gives "P4+18" for a pair and "S4" for anything else. An end mark would also read as "S", so the
// list test checks its kind directly.
std::string Describe(const EpilogueEntry& entry) {
  if (entry.kind == kEpiloguePair)
    return "P" + std::to_string(entry.characterA) + "+" + std::to_string(entry.characterB);
  return "S" + std::to_string(entry.characterA);
}

class EpilogueTest : public MapTest {
 protected:
  // Also called by hand inside loops over cases. Clearing texts_ there matters because
  // SetDefaultText keeps whatever is already in the map, so one case's texts would carry over into
  // the next.
  void SetUp() override {
    MapTest::SetUp();
    FaultySaveRam::Install();
    // Comes after the install so that the first-time set-up is done on the save RAM the test will
    // use.
    InitSaveRamFirstTime();
    texts_.clear();
  }

  // The ROM, the army and the route; texts_ may replace the default texts first.
  void Build(const std::vector<Member>& army, int route = 1) {
    for (int c = 1; c <= kLastCharacter; ++c) {
      CharacterSheet sheet = Character(c, 1);
      sheet.affinity = c == kCharacterWithoutRecord ? 0 : 1;
      // Spreads the characters over portraits 1 to 4: character 4 gets 1 and character 18 gets 3,
      // so the two faces of that pair differ.
      sheet.portraitId = static_cast<uint16_t>(1 + c % 4);
      for (const Member& m : army) {
        if (m.character != c || m.supports.empty()) continue;
        CharacterSupports supports{};
        // Partner i here belongs to the points written to unit->supports[i] below; the two loops
        // must keep the same order.
        for (size_t i = 0; i < m.supports.size(); ++i)
          supports.partners[i] = static_cast<uint8_t>(m.supports[i].first);
        supports.partnerCount = static_cast<uint8_t>(m.supports.size());
        sheet.supportList = rom_.AddSupportList(supports);
      }
      rom_.PutCharacter(c, sheet);
    }
    rom_.PutClass(1, Class(1));
    // Each message the lists name gets some text, so that a page can be shown for whichever entry
    // is selected.
    for (const EpilogueEntry& entry : EpilogueListA) SetDefaultText(static_cast<int>(entry.message), "Ab");
    for (const EpilogueTitle& title : EpilogueTitleTable)
      SetDefaultText(static_cast<int>(title.message), "Tt");
    SetDefaultText(1281, "B");
    SetDefaultText(1282, "W");
    SetDefaultText(1283, "L");
    // A fallen text is an opening, a break, the place and a closing. Texts 1972 and 72 make the
    // first kind, 1973 and 1974 the second. The closings start with a full stop, which is dropped
    // after a title ending in "!".
    SetDefaultText(1972, "Fell at");
    SetDefaultText(72, ". Gone");
    SetDefaultText(1973, "Lost at");
    SetDefaultText(1974, ". Missed");
    // Shown as the place for a skirmish at a node above 28, such as 40 in the cases below.
    SetDefaultText(1615, "Nowhere");
    SetDefaultText(GetWorldMapNodeDef(kNodeWithName)->name, "Glade");
    const std::pair<int, const char*> titles[] = {
        {kPlainTitleChapter, "Ford"}, {kBangTitleChapter, "Ford!"}, {kDoubleBangTitleChapter, "Ford!!"}};
    for (const auto& [chapter, title] : titles) {
      rom_.AddChapter(chapter, AddChapterMap(chapter, {}));
      // The title is found through a text number in the chapter's ROM record: chapter 7 gets 607
      // here, and the next line makes text 607 "Ford".
      rom_.Builder().Put16(kRomChapterTextFields + kRomChapterRecordSize * static_cast<uint32_t>(chapter),
                           static_cast<uint16_t>(kTitleTextBase + chapter));
      SetDefaultText(kTitleTextBase + chapter, title);
    }
    // Only now does texts_ hold both the test's own texts and the defaults, so each id is written
    // once with its final text.
    for (const auto& [id, text] : texts_) rom_.SetText(id, text);
    face_rom::PutTable(rom_.Builder());
    PutTestFont(rom_.Builder());
    AddChapterMap(0, {});
    LoadMap(0);
    BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
    // The slots are global: a pointer left by an earlier case would look like a live face to FaceX
    // and to the check that the epilogue clears them.
    for (Proc*& slot : gFaceSlots) slot = nullptr;
    for (size_t i = 0; i < army.size(); ++i) {
      MapUnit* unit = PlainUnit(static_cast<int>(i) + 1);
      unit->character = CharacterSheetOf(army[i].character);
      unit->state = army[i].state;
      for (size_t slot = 0; slot < army[i].supports.size(); ++slot)
        unit->supports[slot] = static_cast<uint8_t>(army[i].supports[slot].second);
    }
    // Selects the entry list: with route 3 the first lord's entries come before the second lord's,
    // with route 1 after them.
    gPlayState.route = static_cast<uint8_t>(route);
    ProcSystemInit();
    InitKeyState(gKeyState);
    // Spawned after ProcSystemInit, which sets up the proc system it lives in, and in tree 3,
    // which Frame runs first.
    parent_ = ProcSpawn(kEpilogueParentScript, 3);
  }

  // emplace leaves an existing entry alone, so a text the test put in texts_ before Build wins
  // over the default.
  void SetDefaultText(int id, const std::string& text) { texts_.emplace(id, text); }

  // Runs the selection alone, without procs or frames, and describes each entry in the order it is
  // chosen. The limit of 100 pages turns a selection that never ends into a failed comparison.
  static std::vector<std::string> Pages() {
    EpilogueState state{};
    ResetEpilogueSelection(&state);
    std::vector<std::string> pages;
    while (SelectEpilogueEntry(&state) && pages.size() < 100) pages.push_back(Describe(*state.current));
    return pages;
  }

  // Keys are fed before the trees run, so the procs see them in the same frame. frames_ is not
  // reset by SetUp; use only differences between two readings.
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    for (int tree : {3, 4, 5}) {
      if (gProcTreeRoots[tree]) ProcRunTree(gProcTreeRoots[tree]);
    }
    ++frames_;
  }

  // Frames until the condition holds; false after `limit`.
  template <typename F>
  bool FramesUntil(F done, int limit = 2000) {
    // The condition is tested before each frame, so one that already holds costs no frame, and
    // once more after the last. Callers may also use it to watch every frame.
    for (int n = 0; n < limit; ++n) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  static Proc* Main() { return ProcFindByScript(kEpilogueScript); }
  static Proc* SinglePage() { return ProcFindByScript(kSingleEpiloguePageScript); }
  static Proc* PairedPage() { return ProcFindByScript(kPairedEpiloguePageScript); }
  static Proc* Text() { return ProcFindByScript(kEpilogueTextScript); }
  // An empty slot gives -1, which can't equal an expected position, since those are multiples of 8
  // from 0 to 504.
  static int FaceX(int slot) { return gFaceSlots[slot] ? FaceOf(gFaceSlots[slot])->x : -1; }

  std::map<int, std::string> texts_;
  Proc* parent_ = nullptr;
  int frames_ = 0;
};

// ---- Selection ----

TEST_F(EpilogueTest, PagesFollowTheArmyAndItsLevel3Supports) {
  struct Case {
    const char* name;
    std::vector<Member> army;
    int route;
    std::vector<std::string> pages;
  };
  const uint32_t dead = kUnitDead;
  const uint32_t gone = kUnitGone;
  // A pair page needs a living character whose first level 3 slot names a partner that has a
  // living unit, and a pair entry for the two. Its members then get no single page: 4 and 18 give
  // just "P4+18". If one condition fails, each unit still in the army falls back to its own single
  // page.
  const std::vector<Case> cases = {
      {"the pair 4 + 18 instead of both singles",
       {{4, 0, {{18, kLevel3}}}, {18, 0, {{4, kLevel3}}}},
       1,
       {"P4+18"}},
      {"a level 2 support joins nobody", {{4, 0, {{18, 200}}}, {18, 0, {{4, 200}}}}, 1, {"S4", "S18"}},
      {"the first level-3 slot is the partner",
       {{4, 0, {{6, 100}, {18, kLevel3}}}, {18, 0, {{4, kLevel3}}}, {6}},
       1,
       {"P4+18", "S6"}},
      {"a partner without a pair entry gives the single",
       {{4, 0, {{6, kLevel3}}}, {6, 0, {{4, kLevel3}}}},
       1,
       {"S4", "S6"}},
      {"dead with a partner gives the single",
       {{4, dead, {{18, kLevel3}}}, {18, 0, {{4, kLevel3}}}},
       1,
       {"S4", "S18"}},
      {"a dead partner leaves the single", {{4, 0, {{18, kLevel3}}}, {18, dead}}, 1, {"S4", "S18"}},
      {"left the army or never recruited", {{5, gone}, {6}, {3, gone}}, 1, {"S6"}},
      {"route 1 ends with lord 2's entries", {{1}, {15}, {2}}, 1, {"S2", "S15", "S1"}},
      {"route 3 ends with lord 1's entries", {{1}, {15}, {2}}, 3, {"S2", "S1", "S15"}},
      {"a partner without a unit counts as none", {{4, 0, {{18, kLevel3}}}}, 1, {"S4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Build(c.army, c.route);
    EXPECT_EQ(Pages(), c.pages);
  }
}

// Reads only the constant tables, so it needs no fixture. Both lists agree up to entry 55 and
// differ in the order of the two lords after it.
TEST(EpilogueLists, ListBMovesTheFirstLordsEntriesBeforeTheSecondLords) {
  for (size_t i = 0; i < 56; ++i) EXPECT_EQ(Describe(EpilogueListB[i]), Describe(EpilogueListA[i])) << i;
  EXPECT_EQ(EpilogueListB[55].characterA, EpilogueListA[55].characterA);
  // Character 1 starts at 56 and ends with its single at 61; character 15 follows from 62 to its
  // single at 66. Only the ends of the two runs are checked.
  EXPECT_EQ(EpilogueListB[56].characterA, 1);
  EXPECT_EQ(Describe(EpilogueListB[61]), "S1");
  EXPECT_EQ(EpilogueListB[62].characterA, 15);
  EXPECT_EQ(Describe(EpilogueListB[66]), "S15");
  EXPECT_EQ(EpilogueListB[67].kind, kEpilogueEnd);
}

TEST_F(EpilogueTest, RouteZeroTakesListAAndSaysSo) {
  // Started before Build, so the message is caught whichever step logs it.
  StderrCapture capture;
  Build({{1}, {15}, {2}}, 0);
  EXPECT_EQ(Pages(), (std::vector<std::string>{"S2", "S15", "S1"}));
  EXPECT_NE(capture.Take().find("route byte 0"), std::string::npos);
}

TEST_F(EpilogueTest, APartnerWithoutAUnitIsLoggedAndItsPageRuns) {
  StderrCapture capture;
  Build({{4, kUnitDead, {{18, kLevel3}}}});
  EXPECT_EQ(Pages(), (std::vector<std::string>{"S4"}));
  EXPECT_NE(capture.Take().find("has no unit"), std::string::npos);
  // Selection alone does not prove the page can be shown, so the epilogue is also run to its end,
  // where the parent must be released.
  BeginEpilogue(parent_);
  ASSERT_TRUE(FramesUntil([] { return Main() == nullptr; }, 3000));
  EXPECT_EQ(parent_->holdCount, 0);
}

// ---- Fallen texts ----

TEST_F(EpilogueTest, FallenTextsNameWhereTheCharacterFell) {
  struct Case {
    const char* name;
    int character;
    // A chapter, or a world map node when skirmish is set.
    int place;
    bool skirmish;
    const char* text;
  };
  // The literals are split after \x01 because a hex escape takes in every hex digit that follows:
  // "\x01Ford" would read the F as part of the code. One character of the closing is skipped
  // however many "!" end the title, so "Ford!!" and ". Gone" give "Ford!! Gone".
  const Case cases[] = {
      {"a chapter's title", 4, kPlainTitleChapter, false,
       "Fell at\x01"
       "Ford. Gone"},
      {"a title ending in !", 4, kBangTitleChapter, false,
       "Fell at\x01"
       "Ford! Gone"},
      {"a title ending in !! skips one", 4, kDoubleBangTitleChapter, false,
       "Fell at\x01"
       "Ford!! Gone"},
      {"a skirmish's node", 4, kNodeWithName, true,
       "Fell at\x01"
       "Glade. Gone"},
      {"a node above 28", 4, 40, true,
       "Fell at\x01"
       "Nowhere. Gone"},
      {"the second kind", 2, kPlainTitleChapter, false,
       "Lost at\x01"
       "Ford. Missed"},
      {"an unlisted character", 40, kPlainTitleChapter, false,
       "Fell at\x01"
       "Ford. Gone"},
  };
  // An empty army is enough, as these texts come from the character records. One Build serves the
  // whole loop because each case writes both fields again.
  Build({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterRecord* record = GetCharacterRecord(c.character);
    ASSERT_NE(record, nullptr);
    WriteRecordField(record, kRecordDefeatChapter, static_cast<uint32_t>(c.place));
    WriteRecordField(record, kRecordDefeatInSkirmish, c.skirmish);
    const char* text = GetFallenEpilogueText(c.character);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.text);
  }
  EXPECT_EQ(GetFallenEpilogueText(kCharacterWithoutRecord), nullptr) << "no record, no fallen text";
}

TEST_F(EpilogueTest, ALongFallenTextIsCutAtItsBuffersEnd) {
  // The opening alone overruns the buffer by 100 bytes, so the cut falls inside it whatever the
  // place and closing are.
  texts_[1972] = std::string(kFallenTextBufferSize + 100, 'x');
  Build({});
  StderrCapture capture;
  const char* text = GetFallenEpilogueText(4);
  ASSERT_EQ(text, gFallenTextBuffer);
  // The last byte of the buffer is kept for the terminating zero.
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(kFallenTextBufferSize - 1));
  EXPECT_NE(capture.Take().find("is cut"), std::string::npos);
}

TEST_F(EpilogueTest, TitlesComeFromTheTableAndAnUnlistedCharacterGetsMessage0) {
  EXPECT_EQ(GetEpilogueTitleMessage(2), 0x7B9);
  EXPECT_EQ(GetEpilogueTitleMessage(1), 0x7B7);
  EXPECT_EQ(GetEpilogueTitleMessage(15), 0x7D3);
  EXPECT_EQ(GetEpilogueTitleMessage(27), 0);
  // A null unit is accepted and counts as having no partner.
  EXPECT_EQ(GetEpiloguePartner(nullptr), 0);
}

// ---- Pages ----

TEST_F(EpilogueTest, ASinglePageSlidesInOver20Frames) {
  Build({{4}});
  BeginEpilogue(parent_);
  ASSERT_TRUE(FramesUntil([] { return SinglePage() != nullptr; }));
  Proc* page = SinglePage();
  const EpiloguePage* p = ProcUserArea<EpiloguePage>(page);
  // The page is drawn once into these buffers, and each step copies it to the maps further left:
  // the words to BG0 at the same row, the frame to BG2 one row lower.
  const uint16_t* words = gEpiloguePageBuffers[kEpiloguePageBufferA];
  const uint16_t* frame = gEpiloguePageBuffers[kEpiloguePageBufferC];
  // The page came in its first frame, with its first step.
  int steps = 0;
  // The page's proc ends with the slide, and p may be read only while it lives. The bound stops
  // the loop if the page stays longer.
  while (SinglePage() == page && steps <= kEpilogueSlideSteps) {
    ASSERT_EQ(p->slideStep, steps + 1) << "one step a frame";
    const int s = EpilogueSlideTable[static_cast<size_t>(steps)];
    // The table counts columns of 8 pixels. At s = 30 the face stands at 416 - 240 = 176, its
    // final place; at s = 0 it would be at 416, right of the 240-pixel screen.
    EXPECT_EQ(FaceX(0), (416 - 8 * s) & 0x1F8) << "step " << steps;
    const int x = 30 - s;
    // x is the map column of the page's left edge, so map column c shows page column c - x. The
    // loop runs to 32, the width of a map row, two columns past the screen's edge.
    for (int column = x; column < 32; ++column) {
      EXPECT_EQ(BgMapBuffer(0)[3 * 32 + column], words[3 * 32 + column - x]) << "step " << steps;
      EXPECT_EQ(BgMapBuffer(2)[5 * 32 + column], frame[4 * 32 + column - x]) << "step " << steps;
    }
    ++steps;
    Frame();
  }
  EXPECT_EQ(steps, kEpilogueSlideSteps);
  // The face outlives the page's proc and keeps its last position.
  EXPECT_EQ(FaceX(0), 176);
  // Empty buffers would have matched empty maps in the loop above; a word that is not zero shows
  // something was really drawn.
  EXPECT_NE(words[3 * 32 + 1], 0) << "the title is on the page";
}

TEST_F(EpilogueTest, APagesCountersComeFromTheRecordWithBattlesAndWinsCappedAt999) {
  struct Case {
    uint32_t battles, wins, third;
    uint16_t shownBattles, shownWins;
  };
  // Values below, on and above the cap: 998 and 999 stay, 1000 and 1023 become 999. The third
  // counter is expected just as it was written.
  const Case cases[] = {
      {998, 998, 7, 998, 998},
      {999, 999, 0, 999, 999},
      {1000, 1023, 200, 999, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.battles);
    SetUp();
    Build({{4}});
    CharacterRecord* record = GetCharacterRecord(4);
    ASSERT_NE(record, nullptr);
    WriteRecordField(record, kRecordBattles, c.battles);
    WriteRecordField(record, kRecordKills, c.wins);
    WriteRecordField(record, kRecordLosses, c.third);
    BeginEpilogue(parent_);
    ASSERT_TRUE(FramesUntil([] { return SinglePage() != nullptr; }));
    const EpilogueCounters& shown = ProcUserArea<EpiloguePage>(SinglePage())->a;
    EXPECT_EQ(shown.battles, c.shownBattles);
    EXPECT_EQ(shown.wins, c.shownWins);
    EXPECT_EQ(shown.third, c.third);
  }
}

TEST_F(EpilogueTest, ADeadCharactersPageIsGreyedAndTellsWhereItFell) {
  // The army is the same both times and only character 4's state changes: alive it shares a page
  // with 18, dead it gets its own.
  const bool deadCases[] = {false, true};
  for (bool dead : deadCases) {
    SCOPED_TRACE(dead);
    SetUp();
    Build({{4, dead ? kUnitDead : 0u, {{18, kLevel3}}}, {18, 0, {{4, kLevel3}}}});
    WriteRecordField(GetCharacterRecord(4), kRecordDefeatChapter, kPlainTitleChapter);
    BeginEpilogue(parent_);
    ASSERT_TRUE(FramesUntil([] { return SinglePage() != nullptr || PairedPage() != nullptr; }));
    if (!dead) {
      EXPECT_NE(PairedPage(), nullptr) << "the pair's page is the first";
      continue;
    }
    ASSERT_TRUE(FramesUntil([] { return Text() != nullptr; }, 3000));
    Frame();
    const int portrait = 1 + 4 % 4;
    // Checks the face's colours scaled by 192/256, three quarters, rounded down: with portrait 1,
    // colour 0 goes from 1 to 0 and colour 15 from 16 to 12.
    for (int n = 0; n < 16; ++n)
      EXPECT_EQ(gPaletteBuffer[22 * 16 + n], (portrait + n) * 192 / 256) << "colour " << n;
    const EpilogueTextState* t = ProcUserArea<EpilogueTextState>(Text());
    // A position inside this buffer shows that the page types the fallen text and not the entry's
    // own message.
    EXPECT_GE(t->position, gFallenTextBuffer);
    EXPECT_LT(t->position, gFallenTextBuffer + kFallenTextBufferSize);
    EXPECT_EQ(std::string(gFallenTextBuffer),
              "Fell at\x01"
              "Ford. Gone");
  }
}

TEST_F(EpilogueTest, APairedPageSlidesBothPortraitsThenBlendsOver33Frames) {
  Build({{4, 0, {{18, kLevel3}}}, {18, 0, {{4, kLevel3}}}});
  BeginEpilogue(parent_);
  ASSERT_TRUE(FramesUntil([] { return PairedPage() != nullptr; }));
  Proc* page = PairedPage();
  EpiloguePage* p = ProcUserArea<EpiloguePage>(page);
  // The page came in its first frame, with its first step.
  std::vector<std::pair<int, int>> faces = {{FaceX(0), FaceX(1)}};
  std::vector<std::pair<int, int>> weights;
  int lastStep = p->slideStep;
  // Starts at -1 so that the first counter value, 0, is recorded too.
  int lastBlend = -1;
  for (int n = 0; n < 200 && PairedPage() == page; ++n) {
    Frame();
    // The page may have ended in this frame, and its state must not be read after that.
    if (PairedPage() != page) break;
    if (p->slideStep != lastStep) {
      faces.emplace_back(FaceX(0), FaceX(1));
      lastStep = p->slideStep;
    }
    // Bits 6 and 7 hold the blend mode and bit 10 makes BG2 a second target, so 0x440 under this
    // mask means alpha blending onto BG2. Frames with other blend settings are left out of the
    // weights.
    const bool alphaOnBg2 = (gDisplayRegisterShadow.blendControl & 0x4C0) == 0x440;
    if (alphaOnBg2 && p->blendCounter != lastBlend) {
      weights.emplace_back(gDisplayRegisterShadow.blendAlpha[0], gDisplayRegisterShadow.blendAlpha[1]);
      lastBlend = p->blendCounter;
    }
  }
  ASSERT_EQ(faces.size(), static_cast<size_t>(kEpilogueSlideSteps));
  for (size_t i = 0; i < faces.size(); ++i) {
    const int s = EpilogueSlideTable[i];
    // The left portrait starts 112 pixels before the right one and keeps that distance: at s = 30
    // they stand at 64 and 176.
    EXPECT_EQ(faces[i], std::make_pair((304 - 8 * s) & 0x1F8, (416 - 8 * s) & 0x1F8)) << "step " << i;
  }
  ASSERT_EQ(weights.size(), 33u);
  // One weight moves from the first target to the second every 4 frames: 16 and 0 at c = 0, 15 and
  // 1 at c = 5, 8 and 8 at c = 32.
  for (int c = 0; c < 33; ++c)
    EXPECT_EQ(weights[static_cast<size_t>(c)], std::make_pair(16 - c / 4, c / 4)) << "frame " << c;
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x1F, 0) << "no first targets";
}

TEST_F(EpilogueTest, TextIsTypedAByteEvery4FramesSkippingCodes4To7) {
  // Set before Build, so it replaces the default "Ab" of character 4's message. The literal is
  // split because C and D are hex digits and would join the escape before them.
  texts_[0x7BE] =
      "Ab\x01"
      "C\x04\x05\x06\x07"
      "D";
  Build({{4}});
  BeginEpilogue(parent_);
  ASSERT_TRUE(FramesUntil([] { return Text() != nullptr; }, 3000));
  Proc* text = Text();
  const EpilogueTextState* t = ProcUserArea<EpilogueTextState>(text);
  Frame();
  const char* start = t->position;
  ASSERT_EQ(std::string(start), texts_[0x7BE]);
  std::vector<int> readAt;  // frame of each byte read
  std::vector<int> cursors;
  const char* last = start;
  for (int n = 1; n < 100 && Text() == text; ++n) {
    Frame();
    if (Text() != text) break;
    // The position moves when a byte is read, so each change marks one byte, including those that
    // draw nothing.
    if (t->position != last) {
      readAt.push_back(n);
      cursors.push_back(TextCursorX(&gEpilogueLines[t->line]) + 1000 * t->line);
      last = t->position;
    }
  }
  // A, b, the break, C, four codes and D make nine bytes.
  ASSERT_EQ(readAt.size(), 9u);
  for (size_t i = 1; i < readAt.size(); ++i) EXPECT_EQ(readAt[i] - readAt[i - 1], 4) << "byte " << i;
  // A, b on line 0; the break starts line 1; C; 4-7 draw nothing; D.
  EXPECT_GT(cursors[0], 0);
  EXPECT_GT(cursors[1], cursors[0]);
  EXPECT_EQ(cursors[2], 1000);
  EXPECT_GT(cursors[3], 1000);
  // Codes 4 to 7 take their 4 frames each but leave the cursor where C put it.
  for (size_t i = 4; i < 8; ++i) EXPECT_EQ(cursors[i], cursors[3]) << "code " << i;
  EXPECT_GT(cursors[8], cursors[3]);
}

TEST_F(EpilogueTest, StartEndsTheEpilogueOnlyOnceTheGameWasCompleted) {
  const bool marks[] = {false, true};
  for (bool completed : marks) {
    SCOPED_TRACE(completed);
    SetUp();
    // At 4 frames a letter this takes about 160 frames, so the text is still being typed when
    // Start is pressed after 10.
    texts_[0x7BE] = std::string(40, 'a');
    Build({{4}, {6}});
    // Must come after SetUp, which sets the save RAM up afresh, and before the epilogue starts.
    if (completed) SetHeaderCompletionBit();
    ASSERT_EQ(HasCompletedGameMark(), completed);
    BeginEpilogue(parent_);
    ASSERT_TRUE(FramesUntil([] { return Text() != nullptr; }, 3000));
    for (int n = 0; n < 10; ++n) Frame();
    Frame(kKeyStart);
    if (!completed) {
      ASSERT_NE(Text(), nullptr) << "Start does nothing before the game was completed";
      // Without the mark the text runs on to its natural end and the next page belongs to
      // character 6.
      ASSERT_TRUE(FramesUntil([] { return Text() == nullptr; }, 3000));
      ASSERT_TRUE(FramesUntil([] { return SinglePage() != nullptr || Main() == nullptr; }, 3000));
      EXPECT_EQ(Describe(*ProcUserArea<EpiloguePage>(SinglePage())->entry), "S6") << "on to the next page";
      continue;
    }
    // With the mark the text must be gone within 2 frames of the key, long before its letters run
    // out.
    ASSERT_TRUE(FramesUntil([] { return Text() == nullptr; }, 2));
    Frame();
    EXPECT_TRUE(IsBrightnessFadeOutRunning());
    const int from = frames_;
    ASSERT_TRUE(FramesUntil([] { return Main() == nullptr; }, 3000));
    EXPECT_LE(frames_ - from, 70) << "a fade-out at speed 2";
    EXPECT_EQ(SinglePage(), nullptr) << "no second page";
    EXPECT_EQ(parent_->holdCount, 0);
    // 0xC0 is the darkening mode and 0x1F takes the four backgrounds and the objects as targets; a
    // brightness of 16 is full black.
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xFF, 0xC0 | 0x1F) << "darkened to black";
    EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 16);
  }
}

// The frame bars stand in the ROM as plain tile blocks: the top one on BG2's
// row 0, the bottom one on row 18, with the frame tiles' base.
TEST_F(EpilogueTest, TheFrameBarsAreCopiedAsTheyStand) {
  rom_.Builder().PutBytes(0x090C1188, std::vector<uint8_t>{1, 0, 0x05, 0, 0x06, 0});
  rom_.Builder().PutBytes(0x090C1204, std::vector<uint8_t>{0, 0, 0x07, 0});
  Build({{4}}, 2);
  BeginEpilogue(parent_);
  ASSERT_TRUE(FramesUntil([] { return SinglePage() != nullptr; }));
  // The base is added to each tile word, so 5 becomes 0xC265. A map row has 32 entries, which puts
  // row 18 at index 18 * 32.
  EXPECT_EQ(BgMapBuffer(2)[0], 0xC260 + 0x05);
  EXPECT_EQ(BgMapBuffer(2)[1], 0xC260 + 0x06);
  EXPECT_EQ(BgMapBuffer(2)[18 * 32], 0xC260 + 0x07);
}

TEST_F(EpilogueTest, TheEpilogueShowsEachPageThenReleasesItsParentInTheDark) {
  Build({{4}, {6}}, 2);
  BeginEpilogue(parent_);
  // The parent is held as soon as BeginEpilogue returns, before a frame has run.
  EXPECT_EQ(parent_->holdCount, 1);
  std::vector<std::string> pages;
  Proc* lastPage = nullptr;
  // The condition doubles as an observer called before each frame. It notes a page when its proc
  // first appears, and as lastPage also turns null between pages, a new page at the same address
  // still counts.
  ASSERT_TRUE(FramesUntil(
      [&] {
        Proc* page = SinglePage();
        if (page && page != lastPage) pages.push_back(Describe(*ProcUserArea<EpiloguePage>(page)->entry));
        lastPage = page;
        return Main() == nullptr;
      },
      5000));
  EXPECT_EQ(pages, (std::vector<std::string>{"S4", "S6"}));
  EXPECT_EQ(parent_->holdCount, 0);
  EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 16);
  // The portraits must be gone too, or they would stay in the slots for whatever the parent does
  // next.
  for (Proc* slot : gFaceSlots) EXPECT_EQ(slot, nullptr);
}

}  // namespace epilogue_test
