// The class reel: which classes each tier shows, how the list's end and a
// held key end it, class names with their abbreviation written out and
// their letters, the demo scripts against a synthetic animation, the stats
// view's timer and gauges, and the per-line priorities.
#include "flow/class_reel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/efx_framework.h"
#include "data/battle_platform_table.h"
#include "data/class_reel_data.h"
#include "engine/core/fast_routines.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "port/core/memory_map.h"
#include "rules/unit_table.h"
#include "screens/class_change.h"
#include "tests/flow/attract_screen_support.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle_platform_rom.h"
#include "tests/harness/class_reel_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/song_writer.h"

namespace {

constexpr uint32_t kClassSheets = 0x08F03400;
constexpr int kNameMessages = 0x900;

// Every battle animation of the reel's classes is one synthetic animation:
// each action shows its first frame for kClassReelActionFrames frames and
// then waits at a blocking command for the release, as a real one does.
constexpr int kClassReelActionFrames = 29;

AnimSetAddresses PlaceClassReelAnimation(RomBuilder& rom) {
  const uint32_t sheet = PlaceAnimSheet(rom, 0x40);
  AnimSetWriter set;
  AnimScriptWriter& s = set.Script();
  const auto action = s.Here();
  s.FrameWithSheet(kClassReelActionFrames, 0, sheet, 0).Command(1).Wait(200).End();
  const auto second = s.Here();
  s.Frame(0, 1).End();
  for (int section = 0; section < animset::kSections; ++section)
    set.Section(section, section == 1 ? second : action);
  AnimSpriteListWriter list;
  list.Square(1, 0, 0, 0);
  set.SpriteList(1, 0, list);
  set.Palettes(AnimPaletteBanks(0x200));
  return set.Place(rom, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BattleScriptBuffer(1))));
}

void UseClassReelAnimationForAll(const AnimSetAddresses& at) {
  for (BattleAnimEntry& entry : gBattleAnimEntries) {
    entry = {};
    entry.sectionOffsets = ConsoleAddress<const uint32_t>(at.sections);
    entry.script = ConsoleAddress<const uint8_t>(at.script);
    entry.rightSprites = ConsoleAddress<const uint8_t>(at.rightSprites);
    entry.leftSprites = ConsoleAddress<const uint8_t>(at.leftSprites);
    entry.palettes = ConsoleAddress<const uint8_t>(at.palettes);
  }
}

int LiveProcsNamed(const char* name) {
  int count = 0;
  for (Proc& proc : gProcPool) count += ProcIsLive(&proc) && proc.name && std::strcmp(proc.name, name) == 0;
  return count;
}

// The reel's frames run every tree, as the main loop and its vertical blank do.
constexpr int kTreeOrder[] = {1, 2, 3, 5, 4, 0};

class ClassReelTest : public AttractScreenTest {
 protected:
  void SetUp() override {
    AttractScreenTest::SetUp();
    frame_ = 0;
    InstallFastRoutines();
    for (int n = 0; n < kClassReelEntryCount; ++n) {
      const int klass = ClassReelEntries[n].classId;
      names_[klass] = "Class" + std::to_string(klass);
    }
  }

  // The classes of the list, each with a name and its stats; `names`
  // replaces the names of some.
  void InstallRom(const std::map<int, std::string>& names = {},
                  const std::map<int, std::vector<int>>& stats = {}) {
    for (const auto& [klass, name] : names) names_[klass] = name;
    std::map<int, std::string> texts;
    for (const auto& [klass, name] : names_) {
      ClassSheet sheet = {};
      sheet.nameTextId = static_cast<uint16_t>(kNameMessages + klass);
      sheet.number = static_cast<uint8_t>(klass);
      sheet.baseHp = 18;
      sheet.basePower = 5;
      sheet.weaponExp[0] = 1;
      if (auto it = stats.find(klass); it != stats.end()) {
        int8_t* base = &sheet.baseHp;
        for (size_t i = 0; i < it->second.size(); ++i) base[i] = static_cast<int8_t>(it->second[i]);
      }
      rom.PutRecord(kClassSheets + sizeof(ClassSheet) * static_cast<uint32_t>(klass - 1), sheet);
      texts[kNameMessages + klass] = name;
    }
    PlaceMessageTable(rom, texts);
    SongWriter songs(rom);
    songs.SetAllPlayers();
    class_reel_rom::PutLetterGlyphs(rom);
    class_reel_rom::PutLetterTable(rom);
    const AnimSetAddresses anim = PlaceClassReelAnimation(rom);
    platform_rom::PutTable(rom, kBattlePlatformNames);
    ExtendRomPastTables(rom);
    rom.Install();
    UseClassReelAnimationForAll(anim);
    BuildBattlePlatformTable(ConsoleAddress<const uint8_t>(platform_rom::kTableAddress));
    SoundInit();
    BuildClassNameLetterGlyphs(ConsoleAddress<const uint8_t>(class_reel_rom::kLetterTable));
  }

  void Frame(uint16_t held = 0) {
    Reg16(kRegKeyInput) = static_cast<uint16_t>(~held & 0x3FF);
    RefreshKeyState(gKeyState);
    ResetSpriteLists();
    for (int tree : kTreeOrder) RunTree(tree);
  }

  // Frames until the condition holds after one; false after `limit`.
  bool RunUntil(const std::function<bool()>& done, int limit, uint16_t held = 0) {
    for (int i = 0; i < limit; ++i) {
      Frame(held);
      ++frame_;
      if (done()) return true;
    }
    return false;
  }

  Proc* StartReel(int tier) {
    controller_ = FindGameCtrl();
    StartClassReel(tier, controller_);
    return FindClassReel();
  }

  // The list entries the reel picked, in order, until it ended.
  std::vector<int> RunReelToItsEnd(int limit) {
    std::vector<int> shown;
    const ClassReelEntry* last = nullptr;
    RunUntil(
        [&] {
          Proc* reel = FindClassReel();
          if (!reel) return true;
          const ClassReelEntry* entry = ProcUserArea<ClassReelState>(reel)->entry;
          if (entry && entry != last) shown.push_back(static_cast<int>(entry - ClassReelEntries));
          last = entry;
          return false;
        },
        limit);
    return shown;
  }

  // A stats view under a stand-in reel that has `entry` as its current
  // class and `next` as its next index into tier 9's list.
  Proc* StartStatsView(int entry, int next) {
    StartAnimDriver();  // the reel's own start runs it
    Proc* reel = ProcSpawn(kHoldScript, 3);
    *ProcUserArea<ClassReelState>(reel) = {kClassReelWaiting, 9, static_cast<uint8_t>(next),
                                           &ClassReelEntries[entry]};
    return ProcSpawn(kClassStatsViewScript, reel);
  }

  static Proc* Timer() {
    for (Proc& proc : gProcPool) {
      if (ProcIsLive(&proc) && proc.name && std::strcmp(proc.name, "opinfotimer") == 0) return &proc;
    }
    return nullptr;
  }

  static int LiveProcs() { return ProcCountByScript(nullptr); }

  static constexpr ProcCommand kHoldScript[] = {ProcCmdHalt(), ProcCmdEnd()};
  Proc* controller_ = nullptr;
  int frame_ = 0;

 private:
  std::map<int, std::string> names_;
};

// ---- The list ----

TEST_F(ClassReelTest, EachTierStartsAtItsPlaceAndRunsToTheListsEnd) {
  struct Case {
    int tier;
    int first;
    int count;
  };
  const Case cases[] = {{0, 53, 11}, {5, 24, 40}, {9, 0, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tier);
    SetUp();
    InstallRom();
    ASSERT_NE(StartReel(c.tier), nullptr);
    const std::vector<int> shown = RunReelToItsEnd(1000 * c.count);
    ASSERT_EQ(static_cast<int>(shown.size()), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], c.first + i);
    EXPECT_EQ(NextActions(), std::vector<int>{1});
    EXPECT_EQ(GetMusicPlayer(0)->fadeInterval, 3) << "the list's end fades the music out with speed 3";
    EXPECT_EQ(controller_->holdCount, 1) << "the controller goes on (the test itself holds it)";
    EXPECT_EQ(LiveProcsNamed("ekrUnitMainMini"), 0);
    EXPECT_EQ(LiveProcsNamed("ekrAnimeDrvProc"), 0) << "the driver ended with the reel";
    EXPECT_EQ(gAnimListHead, nullptr) << "every animation of the reel deleted";
  }
}

// A, B or Start held when the reel starts ends it: only the controller
// remains. Other keys do nothing.
TEST_F(ClassReelTest, AKeyHeldFromTheFirstFrameAbortsWithNextAction0) {
  struct Case {
    uint16_t key;
    bool aborts;
  };
  const Case cases[] = {{kKeyA, true}, {kKeyB, true}, {kKeyStart, true}, {kKeySelect, false}, {kKeyL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUp();
    InstallRom();
    StartReel(0);
    const bool ended = RunUntil([] { return FindClassReel() == nullptr; }, 200, c.key);
    EXPECT_EQ(ended, c.aborts);
    if (!c.aborts) continue;
    EXPECT_EQ(NextActions(), std::vector<int>{0});
    EXPECT_EQ(GetMusicPlayer(0)->fadeInterval, 1);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, 0) << "all layers hidden";
    ASSERT_EQ(LiveProcs(), 1);
    EXPECT_EQ(FindGameCtrl() != nullptr, true);
    EXPECT_STREQ(FindGameCtrl()->name, "GAMECTRL");
  }
}

// A key pressed while a class's stats show ends the reel there, and
// everything that class started is ended.
TEST_F(ClassReelTest, AbortingDuringTheStatsViewEndsTheAnimationAndPlatforms) {
  InstallRom();
  StartReel(9);
  ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 1000));
  ASSERT_TRUE(RunUntil([] { return FindClassReel() == nullptr; }, 100, kKeyB));
  EXPECT_EQ(NextActions(), std::vector<int>{0});
  EXPECT_EQ(gClassStatsMiniAnim.proc, nullptr);
  EXPECT_EQ(gClassStatsMiniAnim.main, nullptr);
  EXPECT_EQ(gClassStatsPlatforms.leftSprite, nullptr);
  EXPECT_EQ(gAnimListHead, nullptr);
  ASSERT_EQ(LiveProcs(), 1) << "the platforms' sprites ended too";
  EXPECT_STREQ(FindGameCtrl()->name, "GAMECTRL");
}

// ---- Names ----

TEST_F(ClassReelTest, TheAbbreviationIsWrittenOutAndCutToTheBuffer) {
  struct Case {
    const char* text;
    int size;
    const char* name;
  };
  const Case cases[] = {
      {"Kn.", 32, "Knight"},
      {"Kn. Lord", 32, "Knight"},
      {"Great Kn.", 32, "Great Knight"},
      {"Pal Kn. X", 32, "Pal Knight"},
      {"Archer", 32, "Archer"},
      {"", 32, ""},
      {"Great Kn.", 10, "Great Kni"},
      {"Archers all", 7, "Archer"},
      {"Kn.", 1, ""},
      {"Kn", 32, "Kn"},
      {"kn.", 32, "kn."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char name[40];
    std::memset(name, '#', sizeof name);
    ExpandClassNameAbbreviation(c.text, name, c.size);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(name[c.size], '#') << "nothing written past the buffer";
  }
}

// Letter slot i's glyph sits in two tile columns from sprite tile 2i, in
// rows of 32 tiles; the test glyphs are bytes of their character code.
uint8_t LetterByte(int slot, int row) {
  return *ConsoleAddress<uint8_t>(kObjVramBase + static_cast<uint32_t>(slot * 64 + row * 1024));
}

TEST_F(ClassReelTest, LargeLettersSpellTheWrittenOutNameWithXForCharactersWithoutAGlyph) {
  const int klass = ClassReelEntries[53].classId;
  InstallRom({{klass, "Gr8 Kn."}});
  StartReel(0);
  ASSERT_TRUE(RunUntil([] { return ProcFindByScript(kClassReelEnterScript) && LetterByte(0, 0) != 0; }, 100));
  const std::string want = "GrX Knight";
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(LetterByte(static_cast<int>(i), row), want[i]);
  }
  EXPECT_EQ(LetterByte(static_cast<int>(want.size()), 0), 0);
  EXPECT_EQ(ClassNameLetterGlyph('8'), class_reel_rom::kLetterXGlyph);
  EXPECT_EQ(ClassNameLetterGlyph(200), class_reel_rom::kLetterXGlyph);
  EXPECT_EQ(ClassNameLetterGlyph('-'), gClassNameLetterGlyphs[int{'-'}]);

  ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 1000));
  const ClassStatsViewState* view =
      ProcUserArea<ClassStatsViewState>(ProcFindByScript(kClassStatsViewScript));
  EXPECT_STREQ(view->name, "Gr8 Knight") << "the gauge view shows the written-out name too";
  EXPECT_EQ(view->nameWidth, 18 + 7 + 4 + 4 + 21 + 9 + 6 + 10 + 8 + 6)
      << "small glyphs by their edges; 4 pixels for a character without one";
}

TEST_F(ClassReelTest, WithoutTheLetterTableNoLettersAreDrawn) {
  InstallRom();
  BuildClassNameLetterGlyphs(nullptr);
  StartReel(0);
  ASSERT_TRUE(RunUntil([] { return QueuedInLayer(4).size() >= 1; }, 200));
  for (int slot = 0; slot < kClassReelLetterSlots; ++slot) EXPECT_EQ(LetterByte(slot, 0), 0);
}

// A name longer than the letter slots: 14 letters, one log line, and the
// rest is left alone (the sanitizer build checks nothing is written past).
TEST_F(ClassReelTest, ATwentyLetterNameShowsFourteenLettersAndLogsOnce) {
  const int klass = ClassReelEntries[53].classId;
  const int secondClass = ClassReelEntries[54].classId;
  InstallRom({{klass, "Abcdefghijklmnopqrst"}, {secondClass, "Tuvwxyzabcdefghijklm"}});
  StderrCapture capture;
  StartReel(0);
  int mostLetters = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        int letters = 0;
        for (Proc& proc : gProcPool)
          letters += ProcIsLive(&proc) && proc.name && std::strcmp(proc.name, "opinfoview") == 0;
        mostLetters = std::max(mostLetters, letters);
        Proc* reel = FindClassReel();
        return reel && ProcUserArea<ClassReelState>(reel)->next == 2 &&
               ProcFindByScript(kClassReelEnterScript) && LetterByte(0, 0) == 'T';
      },
      2000));
  EXPECT_EQ(mostLetters, kClassReelLetterSlots);
  EXPECT_EQ(LetterByte(13, 0), 'g');
  EXPECT_EQ(LetterByte(14, 0), 0) << "no 15th letter was ever loaded";
  const std::string log = capture.Take();
  size_t lines = 0;
  for (size_t at = log.find("class reel:"); at != std::string::npos; at = log.find("class reel:", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;
}

// ---- The stats view ----

struct DemoEvent {
  std::string routine;  // LoadMiniAnimModeSheets (an action's start) or ReleaseMiniAnim
  int mode;
  int gap;  // frames since the previous event, or since the timer's start for the first
  bool operator==(const DemoEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DemoEvent& e) {
  return out << e.routine << "(" << e.mode << ") +" << e.gap;
}

// Each wait takes its frames; a start or a release one frame; the
// animation waits at its blocking command from the 30th frame after a start,
// and the view sees it in the 31st.
TEST_F(ClassReelTest, DemoScriptsDriveTheAnimationInOrderWithTheirWaits) {
  const std::string kStart = "start";
  const std::string kRelease = "release";
  struct Case {
    char letter;
    std::vector<DemoEvent> events;
  };
  const Case cases[] = {
      {'A', {{kStart, 0, 31}, {kRelease, 0, 71}, {kStart, 0, 81}, {kRelease, 0, 71}}},
      {'B', {{kStart, 0, 41}, {kRelease, 0, 71}, {kStart, 0, 101}, {kRelease, 0, 71}}},
      {'C', {{kStart, 0, 41}, {kRelease, 0, 121}}},
      {'D', {{kStart, 2, 61}, {kRelease, 2, 101}}},
      {'E', {{kStart, 0, 61}, {kRelease, 0, 71}}},
      {'F', {{kStart, 2, 41}, {kRelease, 2, 71}, {kStart, 2, 73}, {kRelease, 2, 71}}},
      {'G', {{kStart, 2, 41}, {kRelease, 2, 71}}},
      {'H', {{kStart, 2, 81}, {kRelease, 2, 121}}},
      {'I', {{kStart, 2, 81}, {kRelease, 2, 121}}},
      {'J', {{kStart, 0, 81}, {kRelease, 0, 131}}},
      {'K', {{kStart, 0, 121}, {kRelease, 0, 71}}},
      {'L', {{kStart, 2, 41}, {kRelease, 2, 201}}},
      {'M', {{kStart, 2, 61}, {kRelease, 2, 127}}},
      {'N', {{kStart, 2, 41}, {kRelease, 2, 231}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    const ClassReelDemoCommand* script = ClassReelDemoScripts[c.letter - 'A'];
    int entry = -1;
    for (int n = 0; n < kClassReelEntryCount && entry < 0; ++n) {
      if (ClassReelEntries[n].demoScript == script) entry = n;
    }
    ASSERT_GE(entry, 0);
    SetUp();
    InstallRom();
    Proc* view = StartStatsView(entry, entry + 1);
    ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 100));
    const ClassStatsViewState* state = ProcUserArea<ClassStatsViewState>(view);
    std::vector<DemoEvent> events;
    int last = 0;
    int position = state->demoPosition;
    for (int frame = 1; frame <= 390 && ProcIsLive(view); ++frame) {
      Frame();
      for (; position < state->demoPosition; ++position) {
        const uint8_t command = script[position].command;
        const bool start = command == kClassDemoStartMode0 || command == kClassDemoStartMode1 ||
                           command == kClassDemoStartMode2 || command == kClassDemoStartMode4;
        const bool release = command == kClassDemoRelease || command == kClassDemoReleaseToo;
        if (!start && !release) continue;
        events.push_back({start ? kStart : kRelease, start ? gClassStatsMiniAnim.mode : 0, frame - last});
        last = frame;
      }
    }
    std::vector<DemoEvent> want = c.events;
    for (DemoEvent& e : want) {
      if (e.routine == kRelease) e.mode = 0;
    }
    EXPECT_EQ(events, want);
  }
}

// 400 frames after the window has opened the view fades out: quickly to
// the next class, slowly with the music after the last one.
TEST_F(ClassReelTest, TheTimerEndsTheViewAfter400Frames) {
  struct Case {
    int entry;
    int next;
    int fadeFrames;
    int musicFade;
  };
  const Case cases[] = {{10, 11, 16, 0}, {63, 64, 64, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SetUp();
    InstallRom();
    Proc* view = StartStatsView(c.entry, c.next);
    ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 100));
    int frames = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
          ++frames;
          return !ProcIsLive(view) || view->scriptStart != kClassStatsViewScript;
        },
        600));
    EXPECT_EQ(frames, 400 + c.fadeFrames);
    EXPECT_EQ(GetMusicPlayer(0)->fadeInterval, c.musicFade);
    Proc* reel = ProcFindByScript(kHoldScript);
    ASSERT_NE(reel, nullptr);
    EXPECT_EQ(ProcUserArea<ClassReelState>(reel)->state, kClassReelPickNext);
    EXPECT_EQ(Timer(), nullptr);
    EXPECT_EQ(gClassStatsMiniAnim.proc, nullptr) << "the animation ended with the view";
    EXPECT_EQ(LiveProcsNamed("ekrUnitMainMini"), 0);
  }
}

TEST_F(ClassReelTest, TheFirstTwoGaugesStopAt30) {
  const int klass = ClassReelEntries[20].classId;
  InstallRom({}, {{klass, {45, 31, 33, 20, 50, -3}}});
  Proc* view = StartStatsView(20, 21);
  ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 100));
  const ClassStatsViewState* state = ProcUserArea<ClassStatsViewState>(view);
  const uint8_t want[kClassStatCount] = {30, 30, 33, 20, 50, 0};
  for (int stat = 0; stat < kClassStatCount; ++stat) {
    SCOPED_TRACE(stat);
    EXPECT_EQ(state->gauges[stat], want[stat]);
  }
  EXPECT_EQ(state->stats[0], 45) << "the number stays as it is";
}

// Each gauge stands beside its statistic: on the lower row of the label's
// two-row line, across its letters. It is drawn in the window skin's gauge
// colours (the first skin's, at 0x087D9DF4), whose empty bar differs from a
// full one, so a statistic of 0 shows an empty bar.
TEST_F(ClassReelTest, EachGaugeStandsBesideItsStatisticInTheGaugeColours) {
  constexpr uint32_t kGaugeColours = 0x087D9DF4;
  std::vector<uint8_t> colours;
  for (int i = 0; i < 16; ++i) {
    colours.push_back(static_cast<uint8_t>(0x40 + i));
    colours.push_back(0x02);
  }
  rom.PutBytes(kGaugeColours, colours);
  const int klass = ClassReelEntries[20].classId;
  InstallRom({}, {{klass, {0, 5, 10, 0, 20, 0}}});
  StartStatsView(20, 21);
  ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 100));
  const uint16_t* map = BgMapBuffer(0);
  for (int stat = 0; stat < kClassStatCount; ++stat) {
    SCOPED_TRACE(stat);
    const int gaugeRow = 2 + 2 * stat;  // y 16, 32, ... 96
    const uint16_t gauge = map[gaugeRow * 32 + 11];
    ASSERT_NE(gauge, 0);
    EXPECT_NE(map[(gaugeRow - 1) * 32 + 1], 0) << "the label's line starts a row above its gauge";
    const int bank = gauge >> 12;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gPaletteBuffer[16 * bank + i], 0x0240 + i) << "colour " << i;
  }
}

// The name in small letters is drawn from the class choice's sprite font,
// which this view loads itself (the fade before it left every palette
// black, and the first sprite tiles held the entrance's large letters):
// its tiles and its colours in sprite palettes 4 and 5, each glyph in
// palette 4 from the font's first tile, and the name centred over the
// animation's half, clear of the stat rows' labels, numbers and gauges.
TEST_F(ClassReelTest, TheSmallNameTakesTheSpriteFontsTilesAndColoursClearOfTheStatRows) {
  constexpr uint32_t kFontTiles = 0x08B0DECD;
  constexpr uint32_t kFontColours = 0x08B0E1CD;
  constexpr int kStatRowsRight = 136;  // the gauges end at x 88 + 48
  // Marked tiles that pack into the room the ROM leaves before the colours.
  std::vector<uint8_t> tiles(64 * 32);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i / 32 % 3 + 1);
  ASSERT_LT(EncodeLz77(tiles).size(), kFontColours - kFontTiles);
  rom.PutBytes(kFontTiles, EncodeLz77(tiles));
  std::vector<uint8_t> colours;
  for (int i = 0; i < 32; ++i) {
    colours.push_back(static_cast<uint8_t>(0x20 + i));
    colours.push_back(0x03);
  }
  rom.PutBytes(kFontColours, colours);
  const int klass = ClassReelEntries[20].classId;
  InstallRom({{klass, "Lance"}});
  StartStatsView(20, 21);
  ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 100));
  EXPECT_EQ(std::memcmp(ConsoleAddress<uint8_t>(kObjVramBase), tiles.data(), tiles.size()), 0)
      << "the font's tiles from the first sprite tile";
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(gPaletteBuffer[(16 + 4) * 16 + i], 0x0320 + i) << "sprite palette " << 4 + i / 16;
  std::vector<const uint16_t*> lists;
  for (const char c : std::string("Lance")) lists.push_back(FindClassNameGlyph(c)->sprites);
  int drawn = 0;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node; node = node->next) {
    if (std::find(lists.begin(), lists.end(), node->list) == lists.end()) continue;
    ++drawn;
    EXPECT_EQ(node->tileBase, 0x4000) << "palette 4, the font's first tile";
    EXPECT_GE(node->x, kStatRowsRight) << "clear of the stat rows";
    EXPECT_LT(node->x + 16, 240);
  }
  EXPECT_EQ(drawn, 5) << "one composition a letter";
}

// Without a font at its address (as where the ROM keeps the letters'
// colours there and nothing else: an empty plain block), the small name is
// not drawn: its glyphs would show the sprite tiles' earlier contents, the
// entrance's large letters, as scraps where the name would stand.
TEST_F(ClassReelTest, WithoutTheSpriteFontTheSmallNameIsNotDrawn) {
  constexpr uint32_t kFontTiles = 0x08B0DECD;
  rom.Put16(kFontTiles, 0);
  rom.Put16(kFontTiles + 2, 0);
  rom.Put16Run(kFontTiles + 4, 14, 0x7FFF);
  const int klass = ClassReelEntries[20].classId;
  InstallRom({{klass, "Lance"}});
  std::memset(ConsoleAddress<uint8_t>(kObjVramBase), 0x11, 64 * 32);  // what the entrance left
  StartStatsView(20, 21);
  ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 100));
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kObjVramBase), 0x11) << "nothing was loaded as a font";
  std::vector<const uint16_t*> lists;
  for (const char c : std::string("Lance")) lists.push_back(FindClassNameGlyph(c)->sprites);
  int drawn = 0;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node; node = node->next)
    drawn += std::find(lists.begin(), lists.end(), node->list) != lists.end();
  EXPECT_EQ(drawn, 0);
  const ClassStatsViewState* view =
      ProcUserArea<ClassStatsViewState>(ProcFindByScript(kClassStatsViewScript));
  EXPECT_EQ(view->nameWidth, 17 + 8 + 9 + 6 + 8) << "the name is still measured";
}

// The animation and the platforms slide in from the right as the window
// opens, and rest at x 180.
TEST_F(ClassReelTest, TheWindowOpensAndTheAnimationComesToRestAt180) {
  InstallRom();
  Proc* view = StartStatsView(2, 3);
  ASSERT_TRUE(RunUntil([] { return Timer() != nullptr; }, 100));
  EXPECT_EQ(ProcUserArea<ClassStatsViewState>(view)->animX, 180);
  EXPECT_EQ(gClassStatsMiniAnim.x, 180);
  EXPECT_EQ(gDisplayRegisterShadow.windowV[0], 0 << 8 | 160);
  ASSERT_NE(gClassStatsPlatforms.leftSprite, nullptr);
  ASSERT_NE(gClassStatsPlatforms.rightSprite, nullptr);
  const SubAnimPlayer* left = ProcUserArea<SubAnimPlayer>(gClassStatsPlatforms.leftSprite);
  const SubAnimPlayer* right = ProcUserArea<SubAnimPlayer>(gClassStatsPlatforms.rightSprite);
  EXPECT_EQ((std::vector<int>{left->baseX, left->baseY, right->baseX, right->baseY}),
            (std::vector<int>{132, 104, 228, 104}));
  const ClassReelEntry& entry = ClassReelEntries[2];
  EXPECT_EQ(gClassStatsPlatforms.leftIndex, entry.platformLeft);
  EXPECT_EQ(gClassStatsPlatforms.rightIndex, entry.platformRight);
  EXPECT_EQ(gClassStatsPlatforms.kind, -1);
  EXPECT_EQ(gClassStatsMiniAnim.animId, entry.battleAnim);
  EXPECT_EQ(gClassStatsMiniAnim.y, 88);
  ASSERT_NE(gClassStatsMiniAnim.main, nullptr);
  EXPECT_EQ(gClassStatsMiniAnim.main->x, 180);
}

// A two-entry tile block as the ROM stores it (not compressed).
std::vector<uint8_t> ClassReelPlainBlock(uint8_t first, uint8_t second) {
  return {1, 0, first, 0, second, 0};
}

// The entrance's two frame blocks and the stats view's two window blocks
// are read as they stand in the ROM onto their maps with their bases.
TEST_F(ClassReelTest, TheFrameAndWindowBlocksAreCopiedAsTheyStand) {
  rom.PutBytes(0x08B0E0E9, ClassReelPlainBlock(0x11, 0x12));
  rom.PutBytes(0x08B0E0BD, ClassReelPlainBlock(0x21, 0x22));
  rom.PutBytes(0x08B12874, ClassReelPlainBlock(0x31, 0x32));
  rom.PutBytes(0x08B0DD64, ClassReelPlainBlock(0x41, 0x42));
  InstallRom();
  StartReel(0);
  ASSERT_TRUE(RunUntil([] { return BgMapBuffer(1)[0] != 0; }, 60)) << "the entrance never drew BG1's block";
  EXPECT_EQ(BgMapBuffer(0)[7 * 32], 0x4000 + 0x11);
  EXPECT_EQ(BgMapBuffer(0)[7 * 32 + 1], 0x4000 + 0x12);
  EXPECT_EQ(BgMapBuffer(1)[1], 0x5040 + 0x22);

  SetUp();
  InstallRom();
  StartStatsView(2, 3);
  ASSERT_TRUE(RunUntil([] { return BgMapBuffer(3)[0] != 0; }, 60)) << "the stats view never drew BG3's block";
  EXPECT_EQ(BgMapBuffer(3)[1], 0x7000 + 0x32);
  EXPECT_EQ(BgMapBuffer(2)[0], 0x6000 + 0x41);
}

// The weapon icons are drawn in the palette their fade sweeps (4), so they
// fade in and out as the letters do.
TEST_F(ClassReelTest, TheWeaponIconsShowInThePaletteTheirFadeSweeps) {
  InstallRom();
  StartReel(0);
  ASSERT_TRUE(RunUntil([] { return LiveProcsNamed("opinfoicon") > 0; }, 200));
  Frame();
  UploadSpriteTail();  // the write position back at the table's start
  FlushSpriteLayer(0);
  FlushSpriteLayer(13);
  int icons = 0;
  for (const SpriteEntry* sprite = ShadowSpriteTable(); sprite < gSpriteWritePosition; ++sprite) {
    const int tile = sprite->attr2 & 0x3FF;
    if (tile < 0x300 || tile >= 0x310) continue;
    ++icons;
    EXPECT_EQ(sprite->attr2 >> 12, 4) << "tile " << tile;
  }
  EXPECT_GT(icons, 0);
}

// The hook's write lands in the next line: the priority of line 110 on is 2.
TEST_F(ClassReelTest, TheLineHookLowersBg0AndBg2FromLine110) {
  struct Case {
    int counter;
    int priority;
  };
  const Case cases[] = {{0, 1}, {108, 1}, {109, 2}, {159, 2}, {160, 1}, {227, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    Reg16(kRegLineCounter) = static_cast<uint16_t>(c.counter);
    Reg16(kRegBgControl + 2) = 3;
    ClassStatsLineHook();
    EXPECT_EQ(Reg16(kRegBgControl) & 3, c.priority);
    EXPECT_EQ(Reg16(kRegBgControl + 4) & 3, c.priority);
    EXPECT_EQ(Reg16(kRegBgControl + 2) & 3, 3) << "BG1 untouched";
  }
}

}  // namespace
