#include "battleanim/efx_framework.h"

#include <cstring>

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

EfxFlags gEfxFlags;
// NOT BUILT YET: the side sequences; the records are only kept.
SideEfxState gSideEfxStates[2];

namespace {

int32_t gSpellCommandStage;

// [shape][size]: square, wide, tall.
constexpr int8_t kSpriteWidths[3][4] = {{8, 16, 32, 64}, {16, 32, 32, 64}, {8, 8, 16, 32}};
constexpr int8_t kSpriteHeights[3][4] = {{8, 16, 32, 64}, {8, 8, 16, 32}, {16, 32, 32, 64}};

int SpriteDimension(const int8_t (&table)[3][4], uint32_t attributes) {
  const uint32_t shape = (attributes >> 14) & 3;
  const uint32_t size = (attributes >> 30) & 3;
  return shape == 3 ? -1 : table[shape][size];
}

}  // namespace

void ClearSideEfxStates() { std::memset(gSideEfxStates, 0, sizeof gSideEfxStates); }

SideEfxState* GetSideEfxState(const AnimInstance* anim) { return &gSideEfxStates[IsAnimOnRight(anim)]; }

int GetSpellCommandStage() { return gSpellCommandStage; }
void SetSpellCommandStage(int stage) { gSpellCommandStage = stage; }

int SpriteWidthOf(uint32_t attributes) { return SpriteDimension(kSpriteWidths, attributes); }
int SpriteHeightOf(uint32_t attributes) { return SpriteDimension(kSpriteHeights, attributes); }

// NOT BUILT YET: the hit reactions; the blow is only recorded.
void StartHitOnAnim(AnimInstance* target, int isMiss) {
  NotBuilt("battle effects", "StartHitOnAnim", {IsAnimOnRight(target), isMiss});
}
