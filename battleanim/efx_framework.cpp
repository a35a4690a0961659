#include "battleanim/efx_framework.h"

#include <cstring>

#include "battleanim/anim_instance.h"
#include "engine/core/proc.h"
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

// NOT BUILT YET: the battle background's buffer; the fill is recorded.
uint16_t gBattleBgBuffer[kBattleBgBufferRows * kBattleBgBufferColumns];

void FillBattleBgBuffer(uint32_t value) {
  NotBuilt("battle effects", "FillBattleBgBuffer", {static_cast<int32_t>(value)});
  for (int n = 0; n < kBattleBgBufferRows * kBattleBgBufferColumns; ++n) {
    gBattleBgBuffer[n] = static_cast<uint16_t>(n % 2 ? value >> 16 : value);
  }
}

namespace {

constexpr ProcCommand kSubAnimPlayerScript[] = {
    ProcCmdName("ekrsubAnimeEmulator"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

}  // namespace

// NOT BUILT YET: the sub-animation player; the start is recorded and the
// player keeps its record but draws nothing.
Proc* StartSubAnimPlayer(int x, int y, const uint32_t* frames, int loopMode, uint32_t attr2Base,
                         uint32_t attrAddend, Proc* parent) {
  NotBuilt("battle effects", "StartSubAnimPlayer",
           {x, y, static_cast<int32_t>(reinterpret_cast<uintptr_t>(frames)), loopMode,
            static_cast<int32_t>(attr2Base)});
  Proc* proc = ProcSpawn(kSubAnimPlayerScript, parent);
  SubAnimPlayer* player = ProcUserArea<SubAnimPlayer>(proc);
  *player = {};
  player->loopMode = static_cast<uint8_t>(loopMode);
  player->baseX = static_cast<int16_t>(x);
  player->baseY = static_cast<int16_t>(y);
  player->frames = frames;
  player->attr2Base = attr2Base;
  player->attrAddend = attrAddend;
  return proc;
}

// NOT BUILT YET: the side sequences never run, so none is active; a test
// may answer otherwise.
int GetActiveEfxValue() { return NotBuiltAnswer("battle effects", "GetActiveEfxValue", 0); }
