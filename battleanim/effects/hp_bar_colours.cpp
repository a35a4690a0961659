#include "battleanim/effects/hp_bar_colours.h"

#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "data/hit_spark_tables.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

Proc* gEfxHpBarColorChangeProc;

namespace {

constexpr int kLeftHpBarBank = 11;
constexpr int kRightHpBarBank = 12;
constexpr uint32_t kHpBarOwnColours = 0x08A435C4;  // + 32 x faction palette
constexpr uint32_t kHpBarTargetColours = 0x08A43684;
constexpr uint32_t kHpBarFlashColours = 0x08A43644;
constexpr uint32_t kHighHpColours = 0x08A43744;  // + 32 x frame 0..4; frame 0 also flashes
constexpr int kPulseLevels = 5;                  // level 5: the target colours
constexpr uint8_t kHpBarColourTag = 10;
constexpr int kPulseChannels = 3 * kColorsPerPalette;

// Each side's colours unpacked to channels, and the per-level steps from
// the own colours to the target ones; built once when the pulse starts.
struct HpBarPulseColours {
  uint8_t own[kPulseChannels];
  uint8_t target[kPulseChannels];
  int16_t steps[kPulseChannels];
  uint8_t present;  // both colour sets were in the ROM
};
HpBarPulseColours gHpBarPulseColours[kBattleSides];

struct HpBarColourState {
  uint8_t hold;
  int16_t levelTimer;
  int16_t highHpTimer;
  int32_t levelIndex;
  int32_t highHpIndex;
  int16_t level;
  int16_t highHpFrame;
};

uint32_t SideColours(uint32_t base, int side) {
  return base + kPaletteBytes * gBattleAnimSetup.factionPalette[side];
}

bool IsHighHp(int side) { return gBattleAnimSetup.gauge.currentHp[side] > kHighHpThreshold; }

const uint16_t* RomColours(uint32_t address) {
  const uint16_t* colours = RomData<uint16_t>(address, kPaletteBytes);
  if (!colours) {
    static bool logged;
    if (!logged) LogWarning("HP bar colours: colours at 0x%08X are not in the ROM; not shown", address);
    logged = true;
  }
  return colours;
}

void BuildPulseColours(int side) {
  HpBarPulseColours& pulse = gHpBarPulseColours[side];
  const uint16_t* own = RomColours(SideColours(kHpBarOwnColours, side));
  const uint16_t* target = RomColours(SideColours(kHpBarTargetColours, side));
  pulse.present = own && target;
  if (!pulse.present) return;
  UnpackPaletteChannels(own, pulse.own, kColorsPerPalette);
  UnpackPaletteChannels(target, pulse.target, kColorsPerPalette);
  ComputeColorSteps(pulse.own, pulse.target, pulse.steps, kColorsPerPalette, kPulseLevels);
}

void ShowBarColours(int side, const HpBarColourState& state) {
  uint16_t* bank = &gPaletteBuffer[HpBarPaletteBank(side) * kColorsPerPalette];
  if (IsHighHp(side)) {
    if (const uint16_t* colours = RomColours(kHighHpColours + kPaletteBytes * state.highHpFrame)) {
      for (int i = 0; i < kColorsPerPalette; ++i) bank[i] = colours[i];
    }
    return;
  }
  const HpBarPulseColours& pulse = gHpBarPulseColours[side];
  if (pulse.present) {
    PackPaletteChannels(bank, pulse.own, pulse.target, pulse.steps, kColorsPerPalette, state.level,
                        kPulseLevels);
  }
}

void HpBarColourChange(Proc* proc) {
  HpBarColourState* state = ProcUserArea<HpBarColourState>(proc);
  if (state->hold) return;
  const uint16_t level = StepEfxFrameTable(&state->levelTimer, &state->levelIndex, kHpBarColourLevelFrames);
  if (level < kEfxFrameMarkers) state->level = static_cast<int16_t>(level);
  const uint16_t frame = StepEfxFrameTable(&state->highHpTimer, &state->highHpIndex, kHpBarHighHpFrames);
  if (frame < kEfxFrameMarkers) state->highHpFrame = static_cast<int16_t>(frame);
  for (int side = 0; side < kBattleSides; ++side) ShowBarColours(side, *state);
  RequestPaletteUpload();
}

void ForgetHpBarColourChange(Proc*) { gEfxHpBarColorChangeProc = nullptr; }

}  // namespace

const ProcCommand kEfxHpBarColorChangeScript[] = {
    ProcCmdName("efxHPBarColorChange"),
    ProcCmdSetTag(kHpBarColourTag),
    ProcCmdSetOnEnd(ForgetHpBarColourChange),
    ProcCmdSetRoutine(HpBarColourChange),
    ProcCmdEnd(),
};

void StartEfxHPBarColorChange(AnimInstance*) {
  Proc* proc = ProcSpawn(kEfxHpBarColorChangeScript, 3);
  gEfxHpBarColorChangeProc = proc;
  *ProcUserArea<HpBarColourState>(proc) = {};
  for (int side = 0; side < kBattleSides; ++side) BuildPulseColours(side);
}

void EndEfxHPBarColorChange() { ProcTerminate(gEfxHpBarColorChangeProc); }

void HoldHPBarColorChange() {
  if (gEfxHpBarColorChangeProc) ProcUserArea<HpBarColourState>(gEfxHpBarColorChangeProc)->hold = 1;
}

void ResumeHPBarColorChange() {
  if (gEfxHpBarColorChangeProc) ProcUserArea<HpBarColourState>(gEfxHpBarColorChangeProc)->hold = 0;
}

int HpBarPaletteBank(int side) { return kFirstSpritePalette + (side ? kRightHpBarBank : kLeftHpBarBank); }

uint32_t HpBarFlashColours(int side) { return IsHighHp(side) ? kHighHpColours : kHpBarFlashColours; }

uint32_t HpBarRestColours(int side) {
  return IsHighHp(side) ? kHighHpColours : SideColours(kHpBarOwnColours, side);
}
