/*
 * Answers queries about two game options; for the first, the save header and play state can
 * override the stored bit.
 */
#include "flow/game_options.h"

#include "engine/core/play_state.h"
#include "rules/save/save_memory.h"

int IsOptionBit12Set() {
  if (!IsHeaderCompletionBitSet()) return 1;
  if (gPlayState.flags & kPlayStateOnExtraMap) return 0;
  return static_cast<int>(GetGameOption(OptionField::kBit12));
}

int GetTextSpeedFrames() {
  constexpr int kFrames[4] = {8, 4, 1, 0};
  return kFrames[GetGameOption(OptionField::kTextSpeed)];
}
