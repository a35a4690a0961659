// The Gorgon and DarkLongMons boss members' own routines beside their rows
// in data/, and the pieces the CrimsonEye member shares with them: the
// palette-bank fades that leave the battle gauge alone, the hook that
// stretches BG1 to twice its height, the edge-filled finishing background
// and the affine scale of effect sprites.
#pragma once

#include <cstdint>

struct AnimInstance;
struct EffectProc;
struct EfxFrame;
struct EfxTimelineRow;
struct Proc;

// Bytes of an effect's BG graphics and sprite graphics loads.
constexpr int kBossBgGfxBytes = 8192;
constexpr int kBossObjGfxBytes = 4096;

// Starters (indexes 68 and 69).
void BeginDarkLongMonsEffect(AnimInstance* anim);
void BeginGorgonEffect(AnimInstance* anim);

// --- Palette-bank fades -------------------------------------------------------

// Bit n: palette bank n (BG banks 0-15, then sprite banks 16-31).
constexpr uint32_t PaletteBankBit(int bank) { return uint32_t{1} << bank; }

// One routine of a fade: for c from firstC to lastC, every bank outside the
// keep set darkened by Interpolate(linear, from, to, c, span) (16 black),
// or whitened.
enum BankFadeOp : uint8_t { kBankFadeDarken, kBankFadeWhite };
struct BankFadeStep {
  BankFadeOp op;
  uint8_t from, to, span;
  uint8_t firstC, lastC;
  uint32_t keep;
};

// Builds the flash palette from the palette buffer: colour 0 of bank 0 and
// every kept bank copied, colours 1-15 of the other banks darkened by the
// level (or white); colour 0 of a bank not kept is left as it was. Then the
// whole flash palette goes into palette RAM and the pending upload is
// cancelled.
void ApplyBankFade(BankFadeOp op, int level, uint32_t keep);

// A fade's proc runs its steps one frame each in the vertical-blank tree,
// then requests a normal palette upload and ends. Started uncounted.
void StepBankFade(Proc* proc, EffectProc* e);
Proc* StartGorgonFade1();
Proc* StartGorgonFade2();
Proc* StartDarkLongMonsFade();
Proc* StartCrimsonEyeFade();

// --- BG1 stretch, the edge fill, the affine scale ------------------------------

// The horizontal-blank hook: line L (the line counter + 1) below 160 shows
// BG1's row L / 2.
void StretchBg1Double();
void ClearStretchHook();

// LoadEfxTilemap, then columns 30 and 31 of rows 0-19 take the source column
// (29 for an animation on the right with flag 1 or on the left with flag 0,
// else 0); outside distance mode 0 the opposite edge column takes it too.
void LoadEfxTilemapEdgeFilled(const AnimInstance* anim, uint32_t nearMap, uint32_t farMap, int flag);

// Affine group `group` scaled to s / 256 (the inverse matrix 4096 x 16 / s),
// divided as the firmware divides: a scale of 0 gives +-1.
void SetEfxAffineScale(int group, int s);

// 24 pixels towards the instance's side in distance mode 1 (+24 on the
// right, -24 on the left), else 0.
int EfxMiddleDistanceShift(const AnimInstance* anim);

// --- Backgrounds run by a routine of their own ---------------------------------

// A background whose per-value graphics, palette and tile map are loaded for
// the owner's opponent; it ends at its end marker or after `runs` runs. A
// finishing one restores the blend and, a frame later, removes the stretch
// hook.
struct HookedBgLayerData {
  const EfxFrame* frames;
  const uint32_t* maps;
  const uint32_t* gfx;
  const uint32_t* palettes;  // null: none per value
  uint8_t edgeFilled;        // 1: LoadEfxTilemapEdgeFilled with flag 1
  uint8_t runs;              // 0: until the end marker
  uint8_t finishing;         // 1: restore the blend and remove the hook
  uint8_t mapFirst;          // 1: map before graphics
  uint8_t ownerSide;         // 1: the maps face the owner's side, else its opponent's
};
void StepHookedBg(Proc* proc, EffectProc* e);

// "efxGorgonBGFinish" on `owner` with its palette and BG1 at (x, 0); the
// stretch hook is installed.
Proc* StartGorgonBgFinish(AnimInstance* owner, uint32_t palette, int x);
Proc* StartCrimsonEyeBgFinish(AnimInstance* owner);

// --- Gorgon and DarkLongMons layers --------------------------------------------

Proc* StartGorgonEye(AnimInstance* target);
Proc* StartGorgonObjTwister(AnimInstance* owner);
Proc* StartGorgonTwisterPiece(AnimInstance* owner, int affine, int direction, int lifetime);
Proc* StartDarkLongMonsObj(AnimInstance* target, int lifetime);
Proc* StartDarkLongMonsBg01(AnimInstance* owner);

void StepGorgonEye(Proc* proc, EffectProc* e);
void StepGorgonObjTwister(Proc* proc, EffectProc* e);
void StepGorgonTwisterPiece(Proc* proc, EffectProc* e);
void StepDarkLongMonsObj(Proc* proc, EffectProc* e);

// Timeline calls.
void GorgonEyeRow(Proc* mainProc, const EfxTimelineRow& row);
void GorgonObjTwisterRow(Proc* mainProc, const EfxTimelineRow& row);
void GorgonBgFinishRow(Proc* mainProc, const EfxTimelineRow& row);
// BG1 at (-shift of the opponent, 0): towards the target's side in mode 1.
void SideShiftScrollRow(Proc* mainProc, const EfxTimelineRow& row);
// The twister's BG1: -24 (target on the right) or 40 in mode 1, else 0 or 16.
void GorgonTwisterScrollRow(Proc* mainProc, const EfxTimelineRow& row);
void DarkLongMonsObjRow(Proc* mainProc, const EfxTimelineRow& row);
void DarkLongMonsBg01Row(Proc* mainProc, const EfxTimelineRow& row);
// On a miss the member ends here (with the glow); a hit goes on.
void EndOnMissRow(Proc* mainProc, const EfxTimelineRow& row);
void EndGlowRow(Proc* mainProc, const EfxTimelineRow& row);  // EndSpellCastFx only
void FadeRow(Proc* mainProc, const EfxTimelineRow& row);     // args[0]: which fade (BossFadeKind)

enum BossFadeKind : int16_t { kFadeGorgon1, kFadeGorgon2, kFadeDarkLongMons, kFadeCrimsonEye };
