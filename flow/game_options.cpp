#include "flow/game_options.h"

#include "engine/core/play_state.h"
#include "rules/save/save_memory.h"

namespace {

constexpr uint32_t kOptionBit12 = 1u << 12;

}  // namespace

int IsOptionBit12Set() {
  if (!IsHeaderCompletionBitSet()) return 1;
  if (gPlayState.flags & kPlayStateOnExtraMap) return 0;
  return (GameOptions() & kOptionBit12) ? 1 : 0;
}

int GetTextSpeedFrames() {
  constexpr int kFrames[4] = {8, 4, 1, 0};
  return kFrames[GameOptions() >> 5 & 3];
}
