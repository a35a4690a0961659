#include "events/promoted_auto_level.h"

#include "engine/core/play_state.h"

namespace {
constexpr uint8_t kHardMode = 0x40;
}

// NOT BUILT YET: the difficulty rules; until then hard mode alone decides.
int PromotedAutoLevelCount() { return gPlayState.flags & kHardMode ? 19 : 9; }
