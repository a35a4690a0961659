/*
 * Runs the language screen on a built ROM, frame by frame, and checks what it shows and what it
 * leaves behind. The fixture places labels, pictures and backdrop before installing the ROM. Each
 * test then sets the current language, spawns a controller that starts the screen as a blocking
 * child, and drives it with Frame and Press. One test follows a choice into the save header; the
 * other starts from a language out of range, with sound effects off and no valid header.
 */
#include "screens/language_select.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "game/game_entry.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kLabels[kLanguageSelectCount] = {0x08412CA8, 0x08412CB0, 0x08B94188, 0x08B94191,
                                                    0x08412CB8};
constexpr uint32_t kPictureTable = 0x08B94174;
// Bits 0 and 6 lie outside the language's place, which starts at bit 1, so a write that disturbed
// them would show in the saved byte.
constexpr uint8_t kOtherHeaderBits = 0x41;

class LanguageSelectTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InstallFastRoutines();
    InstallGameHooks();
    ProbeSaveRam();
    PutTestFont(rom);
    for (int language = 0; language < kLanguageSelectCount; ++language) {
      rom.PutText(kLabels[language], "LANG");
      // Four letters and this zero take five bytes, which fit because the closest labels are 8
      // bytes apart.
      rom.Put8(kLabels[language] + 4, 0);
      // Language n's picture: one sprite of tile n.
      const uint16_t picture[] = {1, 0, 0, static_cast<uint16_t>(language)};
      // Slots are 32-bit addresses: language 3's is at 0x08B94174 + 12 = 0x08B94180.
      rom.Put32(kPictureTable + 4 * language,
                rom.Add({reinterpret_cast<const uint8_t*>(picture), sizeof picture}));
    }
    // The backdrop map: a block of two entries, one row.
    const std::vector<uint8_t> block = {1, 0, 0x21, 0x00, 0x22, 0x00};
    PutCompressed(rom, 0x08B94610, block);
    ExtendRomPastTables(rom);
    rom.Install();
    sounds.Boot();
    InitKeyState(gKeyState);
  }

  // A valid save header holding `language` beside other bits of its byte.
  static void WriteHeaderWithLanguage(int language) {
    SaveHeader header{};
    std::memcpy(header.signature, "QVK-KVD", 8);
    header.version = 0x40624;
    header.marker = 0x200A;
    header.endingAndLanguage = static_cast<uint8_t>(kOtherHeaderBits | language << 1);
    WriteSaveHeader(&header);
  }
  static uint8_t SavedLanguageByte() { return ConsoleAddress<const uint8_t>(kSaveRamBase)[15]; }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    RunFrame();
  }
  // The released frame lets the same key count as a new press next time, as the run of Ups below
  // needs.
  void Press(uint16_t key) {
    Frame(key);
    Frame();
  }
  int HandY() { return GetPointingHandY(); }

  RomBuilder rom;
  InterfaceSoundProbe sounds{rom};
};

// The controller's holdCount stays above 0 while the screen lives, and the halt keeps the
// controller alive afterwards so that the count can still be read.
constexpr ProcCommand kController[] = {ProcCmdStartChildBlocking(LanguageSelectScript), ProcCmdHalt(),
                                       ProcCmdEnd()};

TEST_F(LanguageSelectTest, TheChoiceGoesIntoTheSaveHeaderAndTheScreenFadesOut) {
  WriteHeaderWithLanguage(2);
  SetLanguage(2);
  Proc* controller = ProcSpawn(kController, 3);
  Frame();
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0x1F00, 0x1F00);
  EXPECT_EQ(BgMapBuffer(2)[1], 0x22 + 4096);
  EXPECT_NE(BgMapBuffer(0)[3 * 32 + 19], 0) << "the first label";
  // Labels are three map rows apart, 3 + 3 * 4 = 15, which matches the hand's 24-pixel steps.
  EXPECT_NE(BgMapBuffer(0)[15 * 32 + 19], 0) << "the fifth label";
  EXPECT_EQ(HandY(), 24 + 24 * 2);
  const std::vector<QueuedSprite> picture = QueuedInLayer(4);
  ASSERT_EQ(picture.size(), 1u);
  EXPECT_EQ(picture[0].list[3], 2);
  EXPECT_EQ(picture[0].x, 48);
  EXPECT_EQ(picture[0].tileBase, 8192);

  struct Step {
    uint16_t key;
    int selection;
    std::vector<int> sounds;
  };
  const Step steps[] = {
      {kKeyUp, 1, {102}},
      {kKeyUp, 0, {102}},
      {kKeyUp, 0, {102}},             // stays at the top, with its sound
      {kKeyDown | kKeyUp, 0, {102}},  // Up wins
      {kKeyDown, 1, {102}},
      {kKeyDown, 2, {102}},
      {kKeyDown, 3, {102}},
  };
  sounds.Take();
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "step " << &step - steps);
    Press(step.key);
    EXPECT_EQ(HandY(), 24 + 24 * step.selection) << step.key;
    EXPECT_EQ(sounds.Take(), step.sounds) << step.key;
  }
  // Frame rather than Press, so that the sound and the stored language are checked on the very
  // frame A goes down.
  Frame(kKeyA);
  EXPECT_EQ(sounds.Take(), (std::vector<int>{106}));
  // Language 3 beside the kept bits: 0x41 | 6 = 0x47.
  EXPECT_EQ(SavedLanguageByte(), kOtherHeaderBits | 3 << 1);
  EXPECT_EQ(TextLanguage(), 3);
  EXPECT_EQ(LoadSavedLanguage(), 3);
  int frames = 0;
  while (controller->holdCount != 0 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(controller->holdCount, 0) << "the screen ended after its fade";
  EXPECT_GT(frames, 2);
  EXPECT_EQ(ProcCountByScript(nullptr), 1) << "the backdrop and the picture ended with it";
}

TEST_F(LanguageSelectTest, ALanguageOutOfRangeStartsAtTheFirstAndSoundsCanBeOff) {
  SetLanguage(9);
  GameOptions() = kOptionSoundEffectsOff;
  ProcSpawn(kController, 3);
  Frame();
  EXPECT_EQ(QueuedInLayer(4)[0].list[3], 0);
  EXPECT_EQ(HandY(), 24);
  Press(kKeyDown);
  Frame(kKeyA);
  EXPECT_EQ(TextLanguage(), 1);
  // Nothing has drained the probe in this test, so the silence covers opening, moving and
  // choosing.
  EXPECT_EQ(sounds.Take(), std::vector<int>{});
  EXPECT_EQ(SavedLanguageByte(), 0xFF) << "without a valid header nothing is written";
}

}  // namespace
