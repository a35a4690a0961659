/*
 * Zeroes the whole play state and then sets what a new game needs, the wipe first because it would
 * erase the hard-mode flag.
 */
#include "flow/new_game.h"

#include <cstring>

#include "engine/core/play_state.h"

namespace {

constexpr uint32_t kStartingOptions = 1u << kOptionTextSpeedFirst;  // text speed 1, all else 0

}  // namespace

void ResetPlayStateForNewGame(bool hardMode, int difficultyBit) {
  std::memset(&gPlayState, 0, sizeof gPlayState);
  gPlayState.chapter = 0;
  if (hardMode) gPlayState.flags |= kPlayStateHard;
  GameOptions() = kStartingOptions;
  SetGameOption(OptionField::kDifficulty, static_cast<uint32_t>(difficultyBit));
}
