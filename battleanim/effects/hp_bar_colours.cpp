/*
 * Makes the HP bars pulse by rewriting their sprite palettes each frame. Starting the pulse
 * unpacks both sides' colours and computes the steps between them; the proc then walks two frame
 * tables, one for the blend level and one for the high-HP palette, and ShowBarColours picks per
 * side which of the two is shown. Hold and Resume freeze the proc through the global pointer to
 * it, and the last functions tell other code which bank and colours a bar uses.
 */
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

// Set while the pulse lives and cleared by the proc's end hook, so Hold and Resume can be called
// when no pulse is running.
Proc* gEfxHpBarColorChangeProc;

namespace {

constexpr int kLeftHpBarBank = 11;
constexpr int kRightHpBarBank = 12;
constexpr uint32_t kHpBarTargetColours = 0x08A43684;
constexpr uint32_t kHpBarFlashColours = 0x08A43644;
constexpr int kPulseLevels = 5;  // level 5: the target colours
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

// The pulse's user area: the hold flag in `isMiss`; the level table stepped
// with `timer` and `frameIndex`, the high-HP table with `timer2` and
// `frameIndex2`; the current level in work[0], the high-HP frame in work[1].
constexpr int kLevelWork = 0;
constexpr int kHighHpFrameWork = 1;

uint32_t SideColours(uint32_t base, int side) {
  // The colour sets lie one palette apart by faction: faction 2 starts two palettes past the base.
  return base + kPaletteBytes * gBattleAnimSetup.factionPalette[side];
}

bool IsHighHp(int side) { return gBattleAnimSetup.gauge.currentHp[side] > kHighHpThreshold; }

const uint16_t* RomColours(uint32_t address) {
  const uint16_t* colours = RomData<uint16_t>(address, kPaletteBytes);
  if (!colours) {
    // One flag serves all addresses, so a missing palette is reported once and not on every frame.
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
  // With either set missing the steps are not computed, and ShowBarColours then leaves the side's
  // bank as it is.
  pulse.present = own && target;
  if (!pulse.present) return;
  UnpackPaletteChannels(own, pulse.own, kColorsPerPalette);
  UnpackPaletteChannels(target, pulse.target, kColorsPerPalette);
  ComputeColorSteps(pulse.own, pulse.target, pulse.steps, kColorsPerPalette, kPulseLevels);
}

void ShowBarColours(int side, const EffectProc& pulse) {
  uint16_t* bank = &gPaletteBuffer[HpBarPaletteBank(side) * kColorsPerPalette];
  // Checked on each frame against the gauge's moving value, so a bar that drains past the
  // threshold changes from the high-HP colours to the pulse on the way.
  if (IsHighHp(side)) {
    if (const uint16_t* colours = RomColours(kHighHpColours + kPaletteBytes * pulse.work[kHighHpFrameWork])) {
      for (int i = 0; i < kColorsPerPalette; ++i) bank[i] = colours[i];
    }
    return;
  }
  const HpBarPulseColours& colours = gHpBarPulseColours[side];
  if (colours.present) {
    PackPaletteChannels(bank, colours.own, colours.target, colours.steps, kColorsPerPalette,
                        pulse.work[kLevelWork], kPulseLevels);
  }
}

void HpBarColourChange(Proc* proc) {
  EffectProc* pulse = EfxProcOf(proc);
  // Returning before the tables are stepped freezes both of them, and the pulse later goes on from
  // where it stopped.
  if (pulse->isMiss) return;
  const uint16_t level = StepEfxFrameTable(&pulse->timer, &pulse->frameIndex, kHpBarColourLevelFrames);
  // Values from kEfxFrameMarkers up are not levels, so the last real level stays in use on such
  // frames. The second table below follows the same rule.
  if (level < kEfxFrameMarkers) pulse->work[kLevelWork] = static_cast<int16_t>(level);
  const uint16_t frame = StepEfxFrameTable(&pulse->timer2, &pulse->frameIndex2, kHpBarHighHpFrames);
  if (frame < kEfxFrameMarkers) pulse->work[kHighHpFrameWork] = static_cast<int16_t>(frame);
  for (int side = 0; side < kBattleSides; ++side) ShowBarColours(side, *pulse);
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
  *EfxProcOf(proc) = {};
  // The faction colours are read once here, so a later change of factionPalette does not reach a
  // pulse that is already running.
  for (int side = 0; side < kBattleSides; ++side) BuildPulseColours(side);
}

void EndEfxHPBarColorChange() { ProcTerminate(gEfxHpBarColorChangeProc); }

void HoldHPBarColorChange() {
  if (gEfxHpBarColorChangeProc) EfxProcOf(gEfxHpBarColorChangeProc)->isMiss = 1;
}

void ResumeHPBarColorChange() {
  if (gEfxHpBarColorChangeProc) EfxProcOf(gEfxHpBarColorChangeProc)->isMiss = 0;
}

int HpBarPaletteBank(int side) { return kFirstSpritePalette + (side ? kRightHpBarBank : kLeftHpBarBank); }

// The flash set is shared by both sides and has no faction offset. Above the threshold this and
// HpBarRestColours return the same address.
uint32_t HpBarFlashColours(int side) { return IsHighHp(side) ? kHighHpColours : kHpBarFlashColours; }

uint32_t HpBarRestColours(int side) {
  return IsHighHp(side) ? kHighHpColours : SideColours(kHpBarOwnColours, side);
}
