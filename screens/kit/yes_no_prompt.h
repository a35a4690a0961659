// A yes/no prompt: Left and Right change the choice (SE 103 on a change),
// A answers the choice, B cancels; the boxes are sprite window boxes.
#pragma once

#include <cstdint>

// The two words of a yes/no choice, as the dialogue boxes' choices show them.
constexpr int kYesNoPromptWords[2] = {2085, 2086};

struct YesNoPromptDesc {
  int16_t x, y;  // box
  uint8_t width, height;
  uint16_t tileAttributes;
  int16_t yesX, noX, optionY;  // hand places
};

enum YesNoResult : uint8_t {
  kYesNoPending,
  kYesNoYes,
  kYesNoNo,
  kYesNoCancelled,
};

struct YesNoPrompt {
  uint8_t choice;  // 0 yes, 1 no
};

void StartYesNoPrompt(YesNoPrompt* prompt, int startChoice);
YesNoResult YesNoPromptInput(YesNoPrompt* prompt, uint16_t pressed, uint16_t repeated);
void DrawYesNoPrompt(const YesNoPromptDesc* desc, const YesNoPrompt* prompt);  // box and hand, this frame
