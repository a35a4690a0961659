// The CrimsonEye boss member's own routines: five affine orbs circling the
// target on a tilted ring drawn with depth, their spread and collapse, the
// spark burst and the first finishing background. Its fades, stretch hook
// and last background are the Gorgon member's.
#pragma once

#include <cstdint>

struct AnimInstance;
struct EffectProc;
struct EfxEmitterLayer;
struct EfxTimelineRow;
struct Proc;

void BeginCrimsonEyeEffect(AnimInstance* anim);  // index 66

constexpr int kCrimsonEyeOrbCount = 5;

// Ring and depth helpers, phase h in 0-89.
int CrimsonEyeWrapPhase(int a);      // any integer to 0-89
int CrimsonEyeDepthPriority(int h);  // 120 in front (h < 22 or h > 66), else 20
int CrimsonEyeDepthFactor(int h);    // 256 at the front down to 128 at the back
void SetCrimsonEyeDepthPriority(AnimInstance* sprite, int h);
void SetCrimsonEyeDepthScale(int group, int size, int h);
int CrimsonEyeRingX(int h, int s);  // s x x(h) / 256
int CrimsonEyeRingY(int h, int s);  // s x y(h) / 1024
int CrimsonEyeSpreadX(int amplitude, int h);
int CrimsonEyeSpreadY(int amplitude, int h);
int CrimsonEyeSpreadScale(int amplitude, int h);  // the size SetCrimsonEyeSpreadScale applies
void SetCrimsonEyeSpreadScale(int group, int amplitude, int h);
// The spark a run of the burst starts: its five low bits reversed.
int CrimsonEyeSparkIndex(int timer);

Proc* StartCrimsonEyeObj(AnimInstance* target);
Proc* StartCrimsonEyeFinishPiece(AnimInstance* owner, int lifetimeLess1, int point, int flag);
Proc* StartCrimsonEyeBgFinish1(AnimInstance* owner);

void StepCrimsonEyeObj(Proc* proc, EffectProc* e);
// The burst's own part: spark n at the ring point CrimsonEyeSparkIndex(n).
void StartCrimsonEyeSpark(const EfxEmitterLayer& layer, AnimInstance* owner, int n);
void StepCrimsonEyeFinishPiece(Proc* proc, EffectProc* e);

// The orbs of a running "efxCrimsonEyeOBJ" (null when gone).
AnimInstance* CrimsonEyeOrb(Proc* proc, int i);

// Timeline calls.
void CrimsonEyeObjRow(Proc* mainProc, const EfxTimelineRow& row);
void CrimsonEyeBgFinish1Row(Proc* mainProc, const EfxTimelineRow& row);
void CrimsonEyeBgFinishRow(Proc* mainProc, const EfxTimelineRow& row);
