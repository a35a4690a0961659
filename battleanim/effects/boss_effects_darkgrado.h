// The boss attack "efxDarkGrado": its own routines beside its rows in
// data/spell_effects_bosses_a. The battle background darkens, an effect
// background is squashed line by line through horizontal-blank hooks, a
// second background runs with a magenta and black flash of the whole
// palette, and pieces fly along fixed curves and diagonals.
#pragma once

#include <cstdint>

struct AnimInstance;
struct EfxTimelineRow;
struct Proc;

void BeginDarkGradoEffect(AnimInstance* anim);  // index 65

// The base the stretch hooks count from; set to 16 when the first
// background starts.
extern int32_t gDarkGradoStretchBase;

// The stretch hooks, run between lines: for line L (the line counter + 1)
// below 160, BG1's vertical offset becomes -((B + 63 - L) / k) - B, the
// division truncating toward zero; the flat hook writes -B.
template <int k>
void StretchBg1Hook();
void StretchBg1HookFlat();
constexpr int kDarkGradoHookGroups = 4;      // the first background's entries 1-4
constexpr int kDarkGradoHookCountdowns = 4;  // by the entry's countdown 0-3

// Path entry `point` (0-19) of a piece path (numbers above 5 take path 6)
// times scale / 256, an arithmetic shift.
int DarkGradoPathX(int point, int path, int scale);
int DarkGradoPathY(int point, int path, int scale);

// Layer starters; the counted ones take one of efxLiveSubProcs.
Proc* StartDarkGradoMapFadeOut(AnimInstance* owner);
Proc* StartDarkGradoBg01(AnimInstance* owner);
Proc* StartDarkGradoBg02(AnimInstance* owner);
Proc* StartDarkGradoObj01(AnimInstance* owner);  // not counted
Proc* StartDarkGradoObj02(AnimInstance* owner);  // not counted
Proc* StartDarkGradoFlash();                     // vertical-blank tree, not counted
Proc* StartDarkGradoObj01Piece(AnimInstance* owner, int script, int path, int scale, int lifetime);
Proc* StartDarkGradoObj02PieceA(AnimInstance* owner, int shift, int y, int speed, int lifetime);
Proc* StartDarkGradoObj02PieceB(AnimInstance* owner, int shift, int y, int speed, int lifetime);
// The battle background's colours back after the map fade.
void RestoreDarkGradoBattlePalette();

// One frame of the colour flash at count c: the flash palette from the
// palette buffer, tinted by the strength of c.
int DarkGradoFlashStrength(int c);
void BuildDarkGradoFlashPalette(int strength);

// Timeline calls of "efxDarkGrado".
void DarkGradoMapFadeRow(Proc* mainProc, const EfxTimelineRow& row);
void DarkGradoBg01Row(Proc* mainProc, const EfxTimelineRow& row);
void DarkGradoBg02Row(Proc* mainProc, const EfxTimelineRow& row);
void DarkGradoObj02Row(Proc* mainProc, const EfxTimelineRow& row);
void DarkGradoStrikeRow(Proc* mainProc, const EfxTimelineRow& row);  // the white flash, palette and glow
void DarkGradoMissEndRow(Proc* mainProc, const EfxTimelineRow& row);
void DarkGradoGespenstRow(Proc* mainProc, const EfxTimelineRow& row);
// StartMagicQuake(caster, args[0], args[1]).
void DarkGradoQuakeRow(Proc* mainProc, const EfxTimelineRow& row);
