// The preparations' chapter status, headless: no entry of the main menu
// chooses it, so the run hands the menu's dispatch that choice as an entry
// would, on the preparations round of six units. The screen shows the
// leader and the counts, Right the boss's place (this chapter has none),
// Left the leader again; B goes back to the main menu. The log holds what
// the picture reads as it settles, the sounds and the screens' labels; it
// equals the pinned log in golden/.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/display/screen_effects.h"
#include "rules/chapter_data.h"
#include "screens/chapter_status.h"
#include "screens/prep_main_menu.h"
#include "tests/harness/encoders.h"
#include "tests/harness/golden.h"
#include "tests/harness/preparations_round.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/screen_driver.h"

namespace {

constexpr int kPrepStatusChapter = 5;
constexpr uint32_t kPrepStatusMarkerTiles = 0x08B0A658;
constexpr int kPrepStatusGoal = 0xB70;

class PrepChapterStatusEndToEndTest : public PreparationsRoundTest {
 protected:
  void SetUp() override {
    PreparationsRoundTest::SetUp();
    BuildPreparationsRound(kPrepStatusChapter);
    ReadScreens();
    rom_.SetText(1307, "/");  // between the unit's HP and its maximum
    // The chapter's goal text: the ROM record holds the fields from byte 8
    // of the chapter record on, after a 4-byte name address.
    rom_.SetText(kPrepStatusGoal, "Hold the gate");
    rom_.Builder().Put16(rules_rom::kChapterRecords + kRomChapterRecordSize * kPrepStatusChapter +
                             offsetof(ChapterInfo, textField140) - 4,
                         kPrepStatusGoal);
    // The selection marker's tiles, blank: a 64 x 32 sprite of four rows of
    // eight tiles, 32 tiles a row apart; without them the marker shows what
    // the preparations left in its tiles.
    const std::vector<uint8_t> marker = EncodeLz77(std::vector<uint8_t>(3 * 0x400 + 8 * 32, 0));
    rom_.Builder().PutBytes(kPrepStatusMarkerTiles, marker);
    PutReadableChapterStatusLabels(rom_.Builder());
    BootPreparationsRound();
    driver_.WatchScript(kChapterStatusPrepScript, "status");
  }

  static bool StatusTakesKeys() {
    const Proc* status = ProcFindByScript(kChapterStatusPrepScript);
    return status && status->holdCount == 0 && status->routine && status->routine != ProcSleepRoutine;
  }
};

TEST_F(PrepChapterStatusEndToEndTest, ChapterStatusFromTheMainMenuMatchesThePinnedLog) {
  ASSERT_NO_FATAL_FAILURE(RunToAtMenu());
  driver_.Clear();
  driver_.Note("the main menu dispatches chapter status");
  Proc* menu = FindAtMenu();
  ProcUserArea<AtMenuState>(menu)->choice = kAtMenuChoiceChapterStatus;
  ProcGotoLabel(menu, kAtMenuLabelDispatch);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(StatusTakesKeys, "the chapter status"));
  Idle(30);
  driver_.Note("Right: the boss's place");
  Tap(kKeyRight, 12);
  driver_.Note("Left: the leader");
  Tap(kKeyLeft, 12);
  driver_.Note("B: back to the main menu");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return !ProcFindByScript(kChapterStatusPrepScript) && FindAtMenu() && MenuTakesKeys(); },
                "the main menu again"));
  Idle(30);
  ExpectMatchesGolden("screens", "prep_chapter_status_e2e.log", driver_.Text());
}

}  // namespace
