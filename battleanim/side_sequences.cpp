#include "battleanim/side_sequences.h"

#include <algorithm>

#include "battleanim/anim_instance.h"
#include "battleanim/efx_framework.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the dragon sequence; there is no body to refresh.
void RefreshDragonBodyMode(AnimInstance* anim) {
  NotBuilt("battle scene", "RefreshDragonBodyMode", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the sequence background's picture; nothing is drawn.
void StartSpecialSequenceBg(int a, int b, int c) {
  NotBuilt("battle sequences", "StartSpecialSequenceBg", {a, b, c});
}

namespace {

// What the sequences' stand-in leaves: started, its intro and its end done.
void MarkSequenceDoneAtOnce(AnimInstance* anim) {
  SetSideEfxFlags(anim, kSideEfxStarted | kSideEfxIntroDone | kSideEfxEndDone);
}

}  // namespace

// NOT BUILT YET: the special sequence; its intro and end are done at once.
void StartSpecialSequence(AnimInstance* anim) {
  NotBuilt("battle sequences", "StartSpecialSequence", {IsAnimOnRight(anim)});
  MarkSequenceDoneAtOnce(anim);
}

// NOT BUILT YET: the dragon sequence; its intro and end are done at once.
void StartDragonSequence(AnimInstance* anim) {
  NotBuilt("battle sequences", "StartDragonSequence", {IsAnimOnRight(anim)});
  MarkSequenceDoneAtOnce(anim);
}

void BrightenPalette16(const uint16_t* source, uint16_t* destination, int step) {
  for (int i = 0; i < 16; ++i) {
    const int color = source[i];
    if (color == 0) {
      destination[i] = 0;
      continue;
    }
    int result = 0;
    for (int shift = 0; shift <= 10; shift += 5) {
      const int channel = std::clamp(((color >> shift) & 31) + step, 0, 31);
      result |= channel << shift;
    }
    destination[i] = static_cast<uint16_t>(result);
  }
}
