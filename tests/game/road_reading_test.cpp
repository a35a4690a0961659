// What a person sees of the synthetic road before the map, judged by the
// presented picture of the whole game: the start finds every table it
// looks for in the ROM; the opening never stays black for long and its text
// scenes read; every large letter of the class reel's name shows, and its
// gauges stand beside their statistics; the mode
// choice's hand is whole beside its panels; the prompt's words read beside
// their hand; and a start after a save shows the language choice again with
// its hand on the language chosen before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/opening_data.h"
#include "data/rom_table_finder.h"
#include "data/shop_data.h"
#include "data/sound_room_songs.h"
#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "flow/class_reel.h"
#include "flow/opening.h"
#include "flow/title_screen.h"
#include "link/link_arena_state.h"
#include "mapplay/menus/item_discard.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/items.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/language_select.h"
#include "screens/new_game_mode.h"
#include "screens/prep_item_use.h"
#include "screens/save_menu.h"
#include "screens/unit_list.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/boot_prompt_wait.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/game_loop.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/opening_stars_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_rom.h"

namespace {

constexpr int kRoadFrameLimit = 4000;  // for any one wait: a stuck road fails instead of hanging
constexpr int kFramesPerSecond = 60;

// A pixel of the presented picture (red in the low byte) in console colour
// `colour`.
bool RoadPixelShows(uint32_t pixel, uint16_t colour) {
  return (pixel >> 3 & 31) == (colour & 31) && (pixel >> 11 & 31) == (colour >> 5 & 31) &&
         (pixel >> 19 & 31) == (colour >> 10 & 31);
}
// Black to the eye: no channel above 3 of the console's 31.
bool RoadPixelBlack(uint32_t pixel) { return (pixel & 0xE0E0E0) == 0; }
bool RoadPixelWhite(uint32_t pixel) { return (pixel & 0xF8F8F8) == 0xF8F8F8; }

// Where a colour shows in a picture: its pixels' count and extent.
struct RoadColourSpan {
  int pixels = 0;
  int left = 240, right = -1, top = 160, bottom = -1;
};

// Each reading runs on the main road and on the full road (its names,
// numbers and lists at their limits, every picture sheet inked).
class RoadReadingTest : public ConsoleTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    if (GetParam())
      full_road::PutFullRoadContent(rom_);
    else
      main_road::PutMainRoadContent(rom_);
    rom_.Install();
    stepper_.SetPaced(false);
  }

  // The program started: on a blank save memory, or on the one the last
  // run left, as a start after quitting finds its save file.
  void StartProgram(bool blankSave) {
    if (blankSave) {
      std::memset(ConsoleAddress<uint8_t>(kSaveRamBase), 0xFF, kSaveRamSize);
    } else {
      ResetGameState();
      Reg16(kRegWaitControl) = 0;
    }
    stepper_.StartGame();
  }

  void Frame(uint16_t keys = 0) {
    stepper_.Host().boundKeys = keys;
    ASSERT_TRUE(stepper_.RunGameFrames(1));
  }
  void Tap(uint16_t keys) {
    for (int n = 0; n < 4; ++n) ASSERT_NO_FATAL_FAILURE(Frame(n < 2 ? keys : 0));
  }
  // Frames until `done`; a failure past the limit.
  void Until(const std::function<bool()>& done, const char* what, int limit = kRoadFrameLimit) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, limit) << "still waiting for " << what;
      ASSERT_NO_FATAL_FAILURE(Frame());
    }
  }

  const uint32_t* Picture() { return stepper_.Host().lastPixels; }
  // Whether a line of the picture reads `words` somewhere in it.
  bool Shows(const std::string& words) {
    if (!Picture()) return false;
    for (const PictureTextLine& line : ReadPictureText(Picture(), 240, 160))
      if (line.text.find(words) != std::string::npos) return true;
    return false;
  }
  // The lines of text between columns `left` and `right` of the picture.
  std::vector<std::string> TextIn(int left, int right) {
    std::vector<uint32_t> part(240 * 160, 0);
    for (int y = 0; Picture() && y < 160; ++y)
      std::copy(Picture() + y * 240 + left, Picture() + y * 240 + right,
                &part[static_cast<size_t>(y) * 240 + left]);
    std::vector<std::string> lines;
    for (const PictureTextLine& line : ReadPictureText(part.data(), 240, 160)) lines.push_back(line.text);
    return lines;
  }
  // Where `colour` shows, within columns `left` to `right` and rows `top` to
  // `bottom` (not included).
  RoadColourSpan SpanOf(uint16_t colour, int left = 0, int right = 240, int top = 0, int bottom = 160) {
    RoadColourSpan span;
    for (int y = top; Picture() && y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (!RoadPixelShows(Picture()[y * 240 + x], colour)) continue;
        ++span.pixels;
        span.left = std::min(span.left, x);
        span.right = std::max(span.right, x);
        span.top = std::min(span.top, y);
        span.bottom = std::max(span.bottom, y);
      }
    }
    return span;
  }

  // From the start to the boot prompt taking keys, the language taken as
  // it stands.
  void ToTheBootPrompt() {
    ASSERT_NO_FATAL_FAILURE(
        Until([] { return ProcFindByScript(LanguageSelectScript) != nullptr; }, "the language choice"));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Until(BootPromptTakesKeys, "the boot prompt"));
  }
  // On to the title waiting for a key, the opening skipped.
  void ToTheTitle() {
    ASSERT_NO_FATAL_FAILURE(ToTheBootPrompt());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Until([] { return ProcFindByScript(kOpeningScript) != nullptr; }, "the opening"));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyB));
    ASSERT_NO_FATAL_FAILURE(Until(
        [] {
          Proc* title = ProcFindByScript(kTitleScreenScript);
          return title && ProcUserArea<TitleScreenState>(title)->waitCounter > 0;
        },
        "the title"));
  }
  // The title's file menu taking keys in `state`.
  void UntilTheFileMenu(int state, const char* what) {
    ASSERT_NO_FATAL_FAILURE(Until(
        [state] {
          Proc* menu = FindTitleSaveMenu();
          if (!menu || !menu->routine || IsBrightnessFadeInRunning()) return false;
          const SaveMenuState* s = SaveMenuStateOf(menu);
          return s->screenState == state && s->animCounter == 0;
        },
        what));
  }

  static SaveMenuState* Menu() { return SaveMenuStateOf(FindTitleSaveMenu()); }

  // From a blank save memory to the new game's mode choice taking keys.
  void ToTheModeChoice() {
    StartProgram(true);
    ASSERT_NO_FATAL_FAILURE(ToTheTitle());
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
    ASSERT_NO_FATAL_FAILURE(UntilTheFileMenu(kSaveMenuLabelMainList, "the file menu"));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));  // new game
    ASSERT_NO_FATAL_FAILURE(Until(
        [] {
          Proc* modes = ProcFindByScript(kNewGameModeScript);
          return modes && modes->routine == NewGameModeInput && !IsBrightnessFadeInRunning();
        },
        "the mode choice"));
  }

  RulesRom rom_;
  FrameStepper stepper_{PreparedGameLoop()};
};

// The program's start on the road finds every table it looks for in the
// ROM, each once: its one line about them names none as missing or
// ambiguous.
TEST_P(RoadReadingTest, TheStartFindsEveryRomTable) {
  StderrCapture capture;
  StartProgram(true);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("ROM tables: all " + std::to_string(kRomTableRowCount) + " found"), std::string::npos)
      << log;
}

// From the boot prompt's A to the title the opening plays, about fifty
// seconds: no stretch of it is all black for five seconds, and its twelve
// text scenes show their portraits, each a card that says which it is.
TEST_P(RoadReadingTest, TheOpeningIsNeverBlackForLongAndItsTextScenesRead) {
  StartProgram(true);
  ASSERT_NO_FATAL_FAILURE(ToTheBootPrompt());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ProcFindByScript(kOpeningScript) != nullptr; }, "the opening"));
  int black = 0, longest = 0;
  std::set<int> scenes;
  for (int frame = 0; ProcFindByScript(kOpeningScript); ++frame) {
    ASSERT_LT(frame, kRoadFrameLimit) << "the opening did not end";
    ASSERT_NO_FATAL_FAILURE(Frame());
    const auto lit =
        std::count_if(Picture(), Picture() + 240 * 160, [](uint32_t p) { return !RoadPixelBlack(p); });
    black = lit ? 0 : black + 1;
    longest = std::max(longest, black);
    // The text scenes' cards stand on black; reading the other pictures of
    // the opening would only cost time.
    if (lit == 0 || lit > 240 * 160 * 7 / 10) continue;
    for (int scene = 1; scene <= 12; ++scene)
      if (!scenes.count(scene) && Shows(TextSceneWords(scene))) scenes.insert(scene);
  }
  EXPECT_LT(longest, 5 * kFramesPerSecond) << "frames all black in a row";
  std::string read;
  for (int scene : scenes) read += " " + std::to_string(scene);
  // The plates of the last, fastest scenes are still sliding in when they go.
  EXPECT_GE(scenes.size(), 8u) << "text scenes read:" << read;
  EXPECT_EQ(scenes.count(1), 1u) << "text scenes read:" << read;
}

// The opening's star field fills the sky star by star: at each frame every
// star whose time has come shows within its place, and none before.
TEST_P(RoadReadingTest, TheOpeningsStarFieldShowsItsStars) {
  StartProgram(true);
  ASSERT_NO_FATAL_FAILURE(ToTheBootPrompt());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  auto starFrame = [] {
    Proc* opening = ProcFindByScript(kOpeningScript);
    return opening && opening->routine == LoadOpeningBackdropRows
               ? static_cast<int>(ProcUserArea<OpeningState>(opening)->stepCounter)
               : -1;
  };
  ASSERT_NO_FATAL_FAILURE(Until([&] { return starFrame() >= 0; }, "the star field"));
  // Before the backdrop shows (t 82), and with every star out (t 142) but
  // before they fade (t 177).
  for (const int at : {20, 81, 150}) {
    SCOPED_TRACE(at);
    ASSERT_NO_FATAL_FAILURE(Until([&] { return starFrame() >= at; }, "the star field's frame"));
    int stars = 0;
    for (const OpeningStar& star : OpeningStarList) {
      if (star.frame >= at) continue;
      ++stars;
      const RoadColourSpan warm =
          SpanOf(kOpeningStarWarm, star.x, std::min(star.x + 64, 240), star.y, std::min(star.y + 40, 160));
      const RoadColourSpan cold =
          SpanOf(kOpeningStarCold, star.x, std::min(star.x + 64, 240), star.y, std::min(star.y + 40, 160));
      EXPECT_GT(warm.pixels + cold.pixels, 0) << "the star at (" << int{star.x} << ", " << int{star.y} << ")";
    }
    const int shown = SpanOf(kOpeningStarWarm).pixels + SpanOf(kOpeningStarCold).pixels;
    EXPECT_EQ(shown > 0, stars > 0) << stars << " stars due";
  }
}

// Left alone, the title plays the class reel: its first class spells
// "Class A" in large white letters. While the weapon icons come and go,
// their colours are swept into the fourth letter's palette too; no letter
// turns black.
TEST_P(RoadReadingTest, TheClassReelShowsEveryLetterOfTheName) {
  StartProgram(true);
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(kClassReelEnterScript) != nullptr; }, "the class reel"));
  // The name's letters, 12 apart from x 70, drawn at twice their size from y 24.
  constexpr int kLeft = 70, kRight = 70 + 12 * 7 + 32, kTop = 24, kBottom = 24 + 64;
  int shown = 0;
  for (int frame = 0; ProcFindByScript(kClassReelEnterScript); ++frame) {
    ASSERT_LT(frame, kRoadFrameLimit) << "the entrance did not end";
    ASSERT_NO_FATAL_FAILURE(Frame());
    int white = 0, black = 0;
    for (int y = kTop; y < kBottom; ++y) {
      for (int x = kLeft; x < kRight; ++x) {
        white += RoadPixelWhite(Picture()[y * 240 + x]);
        black += RoadPixelBlack(Picture()[y * 240 + x]);
      }
    }
    // Faded in or out the letters are not white, and the screen goes black.
    if (!white) continue;
    ++shown;
    ASSERT_EQ(black, 0) << "black letters in frame " << frame << " of the entrance";
  }
  EXPECT_GT(shown, kFramesPerSecond) << "frames that show the name";
}

// After the letters, the class's statistics: each gauge's bar stands across
// its label's letters, not above them, and a statistic of 0 shows an empty
// bar, none of the fill's colours.
TEST_P(RoadReadingTest, TheClassReelsGaugesStandBesideTheirStatistics) {
  StartProgram(true);
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(kClassStatsViewScript) != nullptr; }, "the class's statistics"));
  Proc* view = ProcFindByScript(kClassStatsViewScript);
  ASSERT_NO_FATAL_FAILURE(Until([&] { return ProcUserArea<ClassStatsViewState>(view)->timer != nullptr; },
                                "the statistics' window open"));
  ASSERT_NO_FATAL_FAILURE(Frame());
  // Runs of picture rows that show something in the columns [left, right).
  auto runs = [&](int left, int right, bool (*shows)(uint32_t)) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < 120; ++y) {
      bool any = false;
      for (int x = left; x < right; ++x) any |= shows(Picture()[y * 240 + x]);
      if (!any) continue;
      if (!found.empty() && found.back().second == y - 1) {
        found.back().second = y;
      } else {
        found.push_back({y, y});
      }
    }
    return found;
  };
  const auto labels = runs(8, 56, RoadPixelWhite);  // "HP", ...
  // The gauges, right of the class name's small letters at the top.
  const auto bars = runs(104, 130, [](uint32_t p) { return !RoadPixelBlack(p); });
  ASSERT_EQ(labels.size(), static_cast<size_t>(kClassStatCount));
  ASSERT_EQ(bars.size(), static_cast<size_t>(kClassStatCount));
  const ClassStatsViewState* state = ProcUserArea<ClassStatsViewState>(view);
  const int bank = BgMapBuffer(0)[2 * 32 + 11] >> 12;  // the first gauge's cell, at y 16
  const uint16_t fill[] = {gPaletteBuffer[16 * bank + 1], gPaletteBuffer[16 * bank + 5]};
  for (int stat = 0; stat < kClassStatCount; ++stat) {
    SCOPED_TRACE(stat);
    EXPECT_GE(bars[stat].first, labels[stat].first);
    EXPECT_LE(bars[stat].second, labels[stat].second);
    if (state->stats[stat] != 0) continue;
    int filled = 0;
    for (int y = bars[stat].first; y <= bars[stat].second; ++y)
      for (int x = 104; x < 130; ++x)
        for (const uint16_t colour : fill) filled += RoadPixelShows(Picture()[y * 240 + x], colour);
    EXPECT_EQ(filled, 0) << "the bar of a statistic of 0";
  }
}

// The mode choice's hand shows whole, left of its panels, whose labels read;
// after a new game, a start on its save offers to erase it, and the prompt
// reads both its words with the hand on either.
TEST_P(RoadReadingTest, TheModeChoicesHandAndThePromptsWordsStandClearOfEachOther) {
  ASSERT_NO_FATAL_FAILURE(ToTheModeChoice());
  for (int n = 0; n < 8; ++n) ASSERT_NO_FATAL_FAILURE(Frame());
  // The labels read whole beside the hand (the descriptions, further
  // right, left out: they share the labels' lines).
  EXPECT_EQ(TextIn(0, 100), (std::vector<std::string>{"Easy", "Mid", "Hard"}));
  // The header, given at x 56, is 128 wide: it stands in the middle of the
  // picture, its word read there.
  const RoadColourSpan header = SpanOf(choice_screens_rom::kModeHeaderFrameColour, 0, 240, 0, 24);
  EXPECT_EQ(header.left, 56);
  EXPECT_EQ(header.right, 56 + 128 - 1);
  const std::vector<std::string> middle = TextIn(56, 184);
  ASSERT_FALSE(middle.empty());
  EXPECT_EQ(middle.front(), "Mode");
  const RoadColourSpan modeHand = SpanOf(choice_screens_rom::kHandColour);
  const RoadColourSpan otherPanels = SpanOf(choice_screens_rom::kOtherPanelFill);
  ASSERT_GT(modeHand.pixels, 0);
  EXPECT_LT(modeHand.right, otherPanels.left) << "the hand reaches into the panels";
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));  // mode 0
  ASSERT_NO_FATAL_FAILURE(UntilTheFileMenu(kSaveMenuLabelSlotList, "the slot list"));
  for (int n = 0; n < 8; ++n) ASSERT_NO_FATAL_FAILURE(Frame());
  // The slot list's hand is the same picture: the mode choice's shows whole.
  EXPECT_EQ(modeHand.pixels, SpanOf(choice_screens_rom::kHandColour).pixels);
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));  // the new game in slot 0
  ASSERT_NO_FATAL_FAILURE(Until([] { return IsSaveBlockValid(0); }, "the new game's save"));

  StartProgram(false);
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(UntilTheFileMenu(kSaveMenuLabelMainList, "the file menu after the save"));
  // Erase asks, its second word chosen first.
  for (int n = 0; n < 6 && CountEntryBitsBelow(kEntryErase, Menu()) != Menu()->cursor; ++n)
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(UntilTheFileMenu(kSaveMenuLabelSlotList, "erase's slot list"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  for (int chosen : {2, 1}) {
    SCOPED_TRACE(chosen == 1 ? "the first word chosen" : "the second word chosen");
    if (chosen == 1) {
      ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
    }
    for (int n = 0; n < 4; ++n) ASSERT_NO_FATAL_FAILURE(Frame());
    ASSERT_EQ(Menu()->prompt, chosen);
    // The prompt's window alone (the clock beside it shares its line): its
    // words, two spaces apart, and the hand beside them, over none of their
    // letters, on their line.
    const std::vector<std::string> lines = TextIn(44, 140);
    // The road's words (the full road's second as wide as its room, its
    // first wider than its room from x 72 to the second hand's place, cut on
    // a whole letter there), the first word before the second on one line.
    constexpr int kFirstWordRoom = 96 - 72 + 1;
    const std::string first = ReadableTextWithin(rom_.Texts().at(290), kFirstWordRoom);
    const std::string second = rom_.Texts().at(292);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) {
                             const size_t at = line.find(first);
                             return at == 0 && line.find(second, at + first.size()) != std::string::npos;
                           }),
              lines.end())
        << testing::PrintToString(lines);
    const RoadColourSpan hand = SpanOf(choice_screens_rom::kHandColour, 44, 140, 120);
    const RoadColourSpan words = SpanOf(Rgb(31, 31, 31), 44, 140, 120);
    ASSERT_GT(hand.pixels, 0);
    EXPECT_EQ(SpanOf(Rgb(31, 31, 31), hand.left, hand.right + 1, hand.top, hand.bottom + 1).pixels, 0)
        << "letters under the hand";
    EXPECT_TRUE(hand.top <= words.bottom && words.top <= hand.bottom) << "the hand beside the line";
  }
}

// The language choice comes at every start, as the game has it: after a
// language was chosen, the next start shows it with its hand on that one.
TEST_P(RoadReadingTest, TheLanguageChoiceComesBackOnTheLanguageChosen) {
  const auto handLine = [&] { return SpanOf(map_interface_rom::kHandColor).top; };
  StartProgram(true);
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(LanguageSelectScript) != nullptr; }, "the language choice"));
  for (int n = 0; n < 8; ++n) ASSERT_NO_FATAL_FAILURE(Frame());
  const int first = handLine();
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
  const int second = handLine();
  EXPECT_GT(second, first);
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Until([] { return ProcFindByScript(LanguageSelectScript) == nullptr; }, "its end"));

  StartProgram(false);
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(LanguageSelectScript) != nullptr; }, "the language choice again"));
  for (int n = 0; n < 8; ++n) ASSERT_NO_FATAL_FAILURE(Frame());
  EXPECT_NEAR(handLine(), second, 4) << "the hand bobs by up to 3";
}

// The rules screen's options share message ids with four of the sound
// room's song names: the road hears none of those songs, and the rules keep
// their words.
TEST_P(RoadReadingTest, TheRulesOptionsKeepTheirWordsOverTheSongNames) {
  InstallFastRoutines();
  int shared = 0;
  for (const SoundRoomSong& song : kSoundRoomSongs) {
    const auto arena = LinkArenaTexts().find(static_cast<int>(song.nameId));
    if (song.song < 0 || arena == LinkArenaTexts().end()) continue;
    ++shared;
    EXPECT_EQ(std::string(GetMessageText(arena->first)), arena->second) << arena->first;
  }
  EXPECT_GT(shared, 0);
}

// The road's words where a player reads them on the map: the heal staff's
// item window gives its use (a staff shows words where a weapon shows its
// figures), the heal's target choice has its line in the band, and Pick
// Units' count in languages 1-3 reads words of its own, not the guide's
// first category, which shares message 1442 in language 0: the road's
// words, those of language 0's count, as every other screen of those
// languages reads the road's words, so that the screen reads in one
// language.
TEST_P(RoadReadingTest, TheRoadGivesWordsWhereTheMapAndPickUnitsReadThem) {
  InstallFastRoutines();
  const int staff = road_battle::kHealStaff;
  ASSERT_NE(ItemSheetOf(staff), nullptr);
  EXPECT_NE(ItemSheetOf(staff)->useTextId, 0);
  EXPECT_STRNE(GetMessageText(ItemSheetOf(staff)->useTextId), "");
  EXPECT_STRNE(GetMessageText(2134), "") << "the heal's target band";
  const std::string guideCategory = GetMessageText(1442);
  const std::string before = GetMessageText(1411), after = GetMessageText(1412);
  for (int language = 1; language <= 3; ++language) {
    SCOPED_TRACE(testing::Message() << "language " << language);
    SetLanguage(language);
    EXPECT_STRNE(GetMessageText(1441), "");
    EXPECT_NE(std::string(GetMessageText(1442)), guideCategory);
    // The full road widens language 0's words to their lines: its own
    // begin with the words they widen.
    EXPECT_EQ(before.rfind(GetMessageText(1441), 0), 0u) << GetMessageText(1441) << " / " << before;
    EXPECT_EQ(after.rfind(GetMessageText(1442), 0), 0u) << GetMessageText(1442) << " / " << after;
  }
  SetLanguage(0);
}

// An item's use reads whole where it is shown: in the map's item window
// (the staff list's) and in the item-use screen's description, each line
// within its line's room and no more lines than the place holds. A line one
// letter too wide loses its last letter ("Restores HP to a").
TEST_P(RoadReadingTest, EachItemsUseReadsWholeInTheWindowsThatShowIt) {
  InstallFastRoutines();
  const int room = 8 * std::min(kItemStatLineTiles, kPrepDescriptionTiles);
  const int places = std::min(kItemStatWindowLines, kPrepDescriptionLines);
  int uses = 0;
  for (int kind = 1; kind < rules_rom::kItemCount; ++kind) {
    const ItemSheet* item = ItemSheetOf(kind);
    if (!item || item->number == 0 || item->useTextId == 0) continue;
    ++uses;
    const std::string text = GetMessageText(item->useTextId);
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '\x01', '/');
    SCOPED_TRACE("item " + std::to_string(kind) + ": " + shown);
    int lines = 0;
    for (size_t from = 0; from <= text.size(); ++lines) {
      const size_t end = std::min(text.find('\x01', from), text.size());
      const std::string line = text.substr(from, end - from);
      EXPECT_LE(ReadableTextWidth(line), room) << line;
      from = end + 1;
    }
    EXPECT_LE(lines, places);
  }
  EXPECT_GT(uses, 0);
}

// Each shop's keeper says its own lines. A line's id is its base plus the
// shop's type, and the browsing lines' bases lie two apart: the secret
// shop's browsing greeting is the armory's browsing farewell, and its
// browsing farewell the armory's greeting (which asks to buy or sell). The
// secret shop opened without a unit greeted with "Come again.".
TEST_P(RoadReadingTest, EachShopsKeeperGreetsAndTakesLeaveInWordsOfItsLine) {
  InstallFastRoutines();
  struct Case {
    ShopType type;
    ShopLine line;
    const char* words;
  };
  const Case cases[] = {
      {kShopArmory, kShopLineBrowseGreeting, "Have a look."},
      {kShopVendor, kShopLineBrowseGreeting, "Have a look."},
      {kShopSecret, kShopLineBrowseGreeting, "Good day."},
      {kShopArmory, kShopLineBrowseFarewell, "Good day."},
      {kShopVendor, kShopLineBrowseFarewell, "Good day."},
      {kShopArmory, kShopLineGreeting, "Buy or sell?\x1A"},
      {kShopVendor, kShopLineGreeting, "Buy or sell?\x1A"},
      {kShopSecret, kShopLineGreeting, "Buy or sell?\x1A"},
      {kShopSecret, kShopLineFarewell, "Farewell."},
  };
  for (const Case& c : cases) {
    const int id = c.line + kShopTypes[c.type].messageOffset;
    EXPECT_EQ(std::string(GetMessageText(id)), c.words)
        << "type " << static_cast<int>(c.type) << ", line " << c.line;
  }
}

// R on a column of the unit list explains that column. Several columns'
// help texts are the status pages' or the preparations menu's too (the
// experience column's is the sword rank's help): each reads its column's
// words beside the other screen's.
TEST_P(RoadReadingTest, EachUnitListColumnsHelpSpeaksOfItsColumn) {
  InstallFastRoutines();
  struct Case {
    uint32_t sortKey;
    const char* words;
  };
  const Case cases[] = {
      {3, "level"},    {4, "experience"}, {5, "hit points"}, {8, "skill"},  {9, "speed"}, {10, "luck"},
      {11, "defence"}, {15, "damage"},    {23, "sword"},     {24, "lance"}, {25, "axe"},
  };
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (const Case& c : cases) {
    const UnitListPageColumn* found = nullptr;
    for (const auto& page : kUnitListColumns)
      for (const UnitListPageColumn& column : page)
        if (column.sortKey == c.sortKey) found = &column;
    ASSERT_NE(found, nullptr) << c.sortKey;
    const std::string help = GetMessageText(static_cast<int>(found->helpTextId));
    EXPECT_NE(lower(help).find(c.words), std::string::npos)
        << "key " << c.sortKey << " reads \"" << help << '"';
  }
}

// Every word the road gives stands in language 0's block of messages and
// reads in each language the road copies it to as in language 0: an id
// past the block is another language's message, which that language reads
// in place of its own words (so the booster's result, message 19, read an
// armory weapon's name in Deutsch). The items', classes' and characters'
// names, descriptions and uses, the item-use screen's results and the Items
// header's lines; and the only words of a language's own are Pick Units'
// count.
TEST_P(RoadReadingTest, EachLanguageReadsTheRoadsWordsInItsOwnBlock) {
  InstallFastRoutines();
  std::vector<std::pair<int, std::string>> ids;
  const auto add = [&ids](int id, const std::string& what) {
    if (id != 0) ids.emplace_back(id, what);
  };
  for (int kind = 1; kind < rules_rom::kItemCount; ++kind) {
    const ItemSheet* item = ItemSheetOf(kind);
    if (!item || item->number == 0) continue;
    const std::string what = "item " + std::to_string(kind);
    add(item->nameTextId, what + "'s name");
    add(item->descriptionTextId, what + "'s description");
    add(item->useTextId, what + "'s use");
  }
  for (int klass = 1; klass < 128; ++klass) {
    const ClassSheet* sheet = ClassSheetOf(klass);
    if (!sheet || sheet->number == 0) continue;
    add(sheet->nameTextId, "class " + std::to_string(klass) + "'s name");
    add(sheet->descriptionTextId, "class " + std::to_string(klass) + "'s description");
  }
  for (int character = 1; character <= 256; ++character) {
    const CharacterSheet* sheet = CharacterSheetOf(character);
    if (!sheet || sheet->number == 0) continue;
    add(sheet->nameTextId, "character " + std::to_string(character) + "'s name");
  }
  for (const int id : {19, 20, 1381, 1382, 1383}) add(id, "message " + std::to_string(id));
  ASSERT_FALSE(ids.empty());
  const int lastLanguage = GetParam() ? kLanguageCount - 1 : 3;
  for (const auto& [id, what] : ids) {
    SCOPED_TRACE(what);
    EXPECT_LT(id, kMessagesPerLanguage);
    SetLanguage(0);
    const std::string words = GetMessageText(id);
    for (int language = 1; language <= lastLanguage; ++language) {
      SetLanguage(language);
      EXPECT_EQ(GetMessageText(id), words) << "language " << language;
    }
  }
  SetLanguage(0);
  // Any other word in a language's block is a copy of language 0's.
  for (const auto& [id, text] : rom_.Texts()) {
    const int language = id / kMessagesPerLanguage, own = id % kMessagesPerLanguage;
    if (language == 0 || own == 1441 || own == 1442) continue;
    EXPECT_LE(language, lastLanguage) << "message " << id;
    const auto first = rom_.Texts().find(own);
    EXPECT_TRUE(first != rom_.Texts().end() && first->second == text)
        << "language " << language << "'s message " << own << " reads \"" << text << "\"";
  }
}

// The sound room's songs have sound on the road: a song the room plays
// reaches the sampled mix its level meters read, so the meters move and a
// window plays it. The menus' sounds stay silent.
TEST_P(RoadReadingTest, TheSoundRoomsSongsReachTheMixTheMetersRead) {
  InstallFastRoutines();
  SoundInit();
  const auto peakOver = [](int frames) {
    int peak = 0;
    for (int frame = 0; frame < frames; ++frame) {
      RestartSoundDmaOnVBlank();
      SoundVSync();
      const SoundArea* area = CurrentSoundArea();
      for (int i = 0; i < kMixBufferSize; ++i) {
        peak = std::max(peak, std::abs(int{static_cast<int8_t>(area->mixBufferA[i])}));
        peak = std::max(peak, std::abs(int{static_cast<int8_t>(area->mixBufferB[i])}));
      }
    }
    return peak;
  };
  for (const int index : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "the room's song " << kSoundRoomSongs[index].song);
    StartSong(kSoundRoomSongs[index].song);
    EXPECT_GT(peakOver(30), 8);
  }
}

// The practice list's entries rest 2 pixels left of the screen's edge: the
// road draws each entry's square and the mark of the entry being filled
// where the screen shows them.
TEST_P(RoadReadingTest, ThePracticeEntriesMarksLieWhereTheirPiecesShow) {
  // A reading of the main road's own sheet: the full road inks every tile.
  if (GetParam())
    GTEST_SKIP() << "the main road's sheet alone leaves the columns left of the shown part blank";
  InstallFastRoutines();
  std::vector<uint8_t> sheet(32 * 32 * 6);
  DecompressBounded(ConsoleAddress<const void>(*ConsoleAddress<const uint32_t>(kArenaFrameGraphicsTable)),
                    sheet.data(), sheet.size());
  auto ink = [&](int x, int y) {
    const uint8_t pair = sheet[static_cast<size_t>(32 * (y / 8 * 32 + x / 8) + 4 * (y % 8) + x % 8 / 2)];
    return (x % 2 ? pair >> 4 : pair & 15) != 0;
  };
  constexpr int kShownFrom = 2;
  for (const int left : {8 * 16, 8 * 24}) {  // the entry's piece, then the mark's
    int shown = 0;
    for (int y = 16; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (!ink(left + x, y)) continue;
        EXPECT_GE(x, kShownFrom) << left << ": " << x << "," << y;
        ++shown;
      }
    }
    EXPECT_GT(shown, 0) << left;
  }
}

// The arena's pieces whose colours a cycle turns while they are drawn have
// ink on the road's widget sheet: a blank piece leaves its cycle turning a
// bank that nothing on the screen shows.
TEST_P(RoadReadingTest, TheArenaPiecesWhoseColoursTurnAreInkedOnTheSheet) {
  InstallFastRoutines();
  std::vector<uint8_t> sheet(32 * 32 * 6);
  DecompressBounded(ConsoleAddress<const void>(*ConsoleAddress<const uint32_t>(kArenaFrameGraphicsTable)),
                    sheet.data(), sheet.size());
  struct Piece {
    const char* name;
    int column;  // the sheet's tile column and row of its top left corner
    int row;
    int columns;
    int rows;
  };
  const Piece pieces[] = {
      {"the wait screen's pointer", 14, 0, 2, 2},
      {"the result's highlight", 16, 0, 4, 2},
      {"the name entry's key highlight", 8, 4, 6, 2},
      {"the team list's frame", 0, 4, 8, 1},
  };
  for (const Piece& piece : pieces) {
    int ink = 0;
    for (int row = piece.row; row < piece.row + piece.rows; ++row)
      for (int column = piece.column; column < piece.column + piece.columns; ++column)
        for (int b = 0; b < 32; ++b) ink += sheet[static_cast<size_t>(32 * (32 * row + column) + b)] != 0;
    EXPECT_GT(ink, 0) << piece.name;
  }
}

// The rankings' rank numerals and the rule icons tell apart: each rank's
// block and each icon is a picture of its own.
TEST_P(RoadReadingTest, EachRankNumeralAndRuleIconIsAPictureOfItsOwn) {
  InstallFastRoutines();
  std::vector<uint8_t> tiles(32 * (0xC0 - 0x78));
  DecompressBounded(ConsoleAddress<const void>(*ConsoleAddress<const uint32_t>(kArenaRankingGraphicsTable)),
                    tiles.data(), tiles.size());
  auto picture = [&](std::initializer_list<int> numbers) {
    std::vector<uint8_t> bytes;
    for (const int tile : numbers) {
      const auto from = tiles.begin() + 32 * (tile - 0x78);
      bytes.insert(bytes.end(), from, from + 32);
    }
    return bytes;
  };
  std::set<std::vector<uint8_t>> seen = {picture({0x78, 0x79, 0x7A, 0x7B}),
                                         picture({0x7C, 0x7D, 0x7E, 0x7F})};
  for (int rank = 0; rank < 10; ++rank) {
    const int top = 0x80 + 3 * rank;
    seen.insert(picture({top, top + 1, top + 2, top + 0x20, top + 0x21, top + 0x22}));
  }
  EXPECT_EQ(seen.size(), 12u);
}

}  // namespace

namespace {

// Two saves of the road's chapters tell their chapters apart: each slot's
// panel names its own.
TEST_P(RoadReadingTest, TwoSavesOfDifferentChaptersReadTheirChapters) {
  ASSERT_NO_FATAL_FAILURE(ToTheModeChoice());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(UntilTheFileMenu(kSaveMenuLabelSlotList, "the slot list"));
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));  // the new game in slot 0: chapter 0
  ASSERT_NO_FATAL_FAILURE(Until([] { return IsSaveBlockValid(0); }, "the new game's save"));
  gPlayState.chapter = main_road::kNextChapter;
  SaveGame(1);

  StartProgram(false);
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(UntilTheFileMenu(kSaveMenuLabelMainList, "the file menu after the saves"));
  ASSERT_EQ(NthEntryBit(Menu()->entryBits, Menu()->cursor), kEntryContinue);
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  ASSERT_NO_FATAL_FAILURE(UntilTheFileMenu(kSaveMenuLabelSlotList, "continue's slots"));
  for (int n = 0; n < 8; ++n) ASSERT_NO_FATAL_FAILURE(Frame());
  const std::vector<std::string> panels = TextIn(28, 156);
  EXPECT_NE(std::find(panels.begin(), panels.end(), "Chapter 0"), panels.end())
      << testing::PrintToString(panels);
  EXPECT_NE(std::find(panels.begin(), panels.end(), "Chapter " + std::to_string(main_road::kNextChapter)),
            panels.end())
      << testing::PrintToString(panels);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadReadingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "fullroad" : "mainroad");
                         });

}  // namespace
