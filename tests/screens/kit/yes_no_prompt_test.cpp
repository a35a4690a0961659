/*
 * Checks the yes/no prompt in two steps: input, fed keys directly with no frames run, and drawing,
 * judged by the sprites it queues. Both start from StartYesNoPrompt, where choice 0 is yes and 1
 * is no.
 */
#include "screens/kit/yes_no_prompt.h"

#include <gtest/gtest.h>

#include "port/core/io_registers.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

class YesNoPromptTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    rom.Install();
    sounds.Boot();
  }
  RomBuilder rom;
  InterfaceSoundProbe sounds{rom};
};

TEST_F(YesNoPromptTest, LeftAndRightChangeTheChoiceWithASoundAndAOrBAnswer) {
  struct Case {
    const char* name;
    int start;
    // A and B arrive in pressed, while a direction acts from repeated alone: the case "left from
    // no, repeated" has pressed at 0 and still moves the choice.
    uint16_t pressed, repeated;
    YesNoResult result;
    int choice;
    bool sound;
  };
  const Case cases[] = {
      {"right from yes", 0, kKeyRight, kKeyRight, kYesNoPending, 1, true},
      {"right on no: no change, no sound", 1, 0, kKeyRight, kYesNoPending, 1, false},
      {"left from no, repeated", 1, 0, kKeyLeft, kYesNoPending, 0, true},
      {"left on yes", 0, kKeyLeft, kKeyLeft, kYesNoPending, 0, false},
      {"A on yes", 0, kKeyA, kKeyA, kYesNoYes, 0, false},
      {"A on no", 1, kKeyA, kKeyA, kYesNoNo, 1, false},
      {"B", 0, kKeyB, kKeyB, kYesNoCancelled, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YesNoPrompt prompt;
    StartYesNoPrompt(&prompt, c.start);
    // Drains the probe so that the check below sees only what the input step played.
    sounds.Take();
    EXPECT_EQ(YesNoPromptInput(&prompt, c.pressed, c.repeated), c.result);
    EXPECT_EQ(prompt.choice, c.choice);
    EXPECT_EQ(sounds.Take(), c.sound ? std::vector<int>{103} : std::vector<int>{});
  }
}

TEST_F(YesNoPromptTest, TheBoxIsDrawnWithItsCornersAndEdges) {
  const YesNoPromptDesc desc = {40, 60, 3, 2, 0xA440, 56, 88, 68};
  YesNoPrompt prompt;
  StartYesNoPrompt(&prompt, 1);
  DrawYesNoPrompt(&desc, &prompt);
  int pieces = 0;
  for (int layer = 0; layer < 16; ++layer) {
    for (const QueuedSprite& s : QueuedInLayer(layer)) {
      // Pieces are told apart by tile base, 0xA440 to 0xA44D, in whichever layer they were queued.
      if (s.tileBase >= 0xA440 && s.tileBase <= 0xA440 + 13) ++pieces;
    }
  }
  EXPECT_EQ(pieces, 4 * 3);
}

}  // namespace
