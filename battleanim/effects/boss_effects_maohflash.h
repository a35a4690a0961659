// The boss attack "efxMaohFlash": its own routines beside its rows in
// data/spell_effects_bosses_a. Four backgrounds, the eyes, and after a hit
// a pulsing palette, a thunder shower and a white-out that hands the
// effect's count on to the white fade-in.
#pragma once

#include <cstdint>

struct AnimInstance;
struct EfxTimelineRow;
struct EffectProc;
struct Proc;

void BeginMaohFlashEffect(AnimInstance* anim);  // index 64

// σ: 24 in distance mode 0, else 0; GetMaohFlashShift gives σ for a set
// flag and -σ otherwise.
int MaohFlashSigma();
int GetMaohFlashShift(int flag);
// A point x0 given for a target (or caster) on the left, for one on the
// right mirrored to 240 - x0, and moved σ away from that side.
int MaohFlashMirrorX(int x0, bool onRight);

void LoadMaohFlashObjGfx();
Proc* StartMaohFlashBg2(AnimInstance* owner);
Proc* StartMaohFlashBgCol(AnimInstance* owner);
Proc* StartMaohFlashEyeR(AnimInstance* caster, int lifetime, int x, int y);
Proc* StartMaohFlashEyeL(AnimInstance* caster, int lifetime, int x, int y);
Proc* StartMaohFlashThunder(AnimInstance* caster, int lifetime);
Proc* StartMaohFlashThunderBolt(AnimInstance* caster, int lifetime, int x, int y);
Proc* StartMaohFlashWout(AnimInstance* anim, int ignored, int duration);
// Column 28 of rows 0-15 of the effect map copied into columns 29-31.
void FillMaohFlashBgEdge();

// Timeline calls.
void MaohFlashEyesRow(Proc* mainProc, const EfxTimelineRow& row);
void MaohFlashStrikeRow(Proc* mainProc, const EfxTimelineRow& row);
