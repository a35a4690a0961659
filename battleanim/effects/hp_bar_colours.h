// The HP bars' colours: the pulse between each side's own colours and its
// target colours while the battle waits, the cycling colours of a bar above
// 80 HP, and where the flash of a struck bar takes its colours.
#pragma once

#include <cstdint>

struct AnimInstance;
struct Proc;
struct ProcCommand;

constexpr int kHighHpThreshold = 80;  // above it a bar cycles its own colours

// The bars' colours in the ROM, 16 each; the gauge loads them too.
constexpr uint32_t kHpBarOwnColours = 0x08A435C4;  // + 32 x faction palette
constexpr uint32_t kHighHpColours = 0x08A43744;    // + 32 x frame 0..4; frame 0 also flashes

// The running "efxHPBarColorChange", null when none; the battle scene's
// start clears it with the effect flags.
extern Proc* gEfxHpBarColorChangeProc;

void StartEfxHPBarColorChange(AnimInstance* anim);
void EndEfxHPBarColorChange();
// While held (the level-up screen) the bars keep their last colours.
void HoldHPBarColorChange();
void ResumeHPBarColorChange();

int HpBarPaletteBank(int side);        // palette-buffer bank: sprite bank 11 left, 12 right
uint32_t HpBarFlashColours(int side);  // ROM colours of a struck bar
uint32_t HpBarRestColours(int side);   // ROM colours the bar returns to after its flash

extern const ProcCommand kEfxHpBarColorChangeScript[];  // "efxHPBarColorChange"
