#include "battleanim/battle_anim.h"

#include "battleanim/battle_scene.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the battle scene; every battle is shown on the map.
bool PrepareBattleAnim() { return NotBuiltAnswer("battle scene", "PrepareBattleAnim", 0) != 0; }
// NOT BUILT YET: the battle scene; nothing begins.
void BeginBattleAnim() { NotBuilt("battle scene", "BeginBattleAnim"); }
void SetBattleAnimLinkMode(int mode) { gBattleAnimLinkMode = mode; }
int GetBattleAnimLinkMode() { return gBattleAnimLinkMode; }

// NOT BUILT YET: the battle scene; none is ever shown.
bool IsBattleAnimActive() { return NotBuiltAnswer("battle scene", "IsBattleAnimActive", 0) != 0; }

namespace {

constexpr int kBankColors = 16;

int LightenChannel(int channel, int level) { return channel + (31 - channel) * 2 * level / 32; }
int DarkenChannel(int channel, int level) { return channel - ((channel * (level * 32 / 16)) >> 5); }

}  // namespace

void FadePaletteToWhite(uint16_t* palette, int firstBank, int count, int level) {
  for (int i = firstBank * kBankColors; i < (firstBank + count) * kBankColors; ++i) {
    const int color = palette[i];
    palette[i] = static_cast<uint16_t>(LightenChannel(color & 31, level) |
                                       LightenChannel(color >> 5 & 31, level) << 5 |
                                       LightenChannel(color >> 10 & 31, level) << 10);
  }
}

void FadePaletteToBlack(uint16_t* palette, int firstBank, int count, int level) {
  for (int i = firstBank * kBankColors; i < (firstBank + count) * kBankColors; ++i) {
    const int color = palette[i];
    palette[i] =
        static_cast<uint16_t>(DarkenChannel(color & 31, level) | DarkenChannel(color >> 5 & 31, level) << 5 |
                              DarkenChannel(color >> 10 & 31, level) << 10);
  }
}
