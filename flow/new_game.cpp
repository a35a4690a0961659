#include "flow/new_game.h"

#include <cstring>

#include "engine/core/play_state.h"

namespace {

constexpr uint8_t kPlayStateHardMode = 0x40;
constexpr uint32_t kStartingOptions = 0x20;
constexpr int kOptionDifficultyBit = 21;

}  // namespace

// NOT BUILT YET: the game controller's new-game step, exactly as its
// services describe it.
void ResetPlayStateForNewGame(bool hardMode, int difficultyBit) {
  std::memset(&gPlayState, 0, sizeof gPlayState);
  gPlayState.chapter = 0;
  if (hardMode) gPlayState.flags |= kPlayStateHardMode;
  gPlayState.gameOptions = kStartingOptions | static_cast<uint32_t>(difficultyBit & 1)
                                                  << kOptionDifficultyBit;
}
