// The yes/no prompt.
#include "screens/kit/yes_no_prompt.h"

#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "screens/prep_windows.h"

void StartYesNoPrompt(YesNoPrompt* prompt, int startChoice) {
  prompt->choice = static_cast<uint8_t>(startChoice ? 1 : 0);
}

YesNoResult YesNoPromptInput(YesNoPrompt* prompt, uint16_t pressed, uint16_t repeated) {
  // A is tested before B and before the directions, so it wins over B and answers the choice as it
  // stood before this frame.
  if (pressed & kKeyA) return prompt->choice == 0 ? kYesNoYes : kYesNoNo;
  if (pressed & kKeyB) return kYesNoCancelled;
  int choice = prompt->choice;
  if (repeated & kKeyLeft) choice = 0;
  // Right is tested last and wins when both directions are down. The sound depends on a real
  // change, so pressing towards the current choice is silent.
  if (repeated & kKeyRight) choice = 1;
  if (choice != prompt->choice) {
    prompt->choice = static_cast<uint8_t>(choice);
    PlayInterfaceSound(kSoundTargetChange);
  }
  return kYesNoPending;
}

void DrawYesNoPrompt(const YesNoPromptDesc* desc, const YesNoPrompt* prompt) {
  DrawSpriteWindowBox(desc->x, desc->y, desc->width, desc->height, desc->tileAttributes);
  DrawPointingHand(prompt->choice == 0 ? desc->yesX : desc->noX, desc->optionY);
}
