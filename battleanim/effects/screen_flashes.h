// Whole-screen flashes and fades over the flash palette (vertical-blank
// tree, rows of the effect framework's fade layer), and the flashes of a
// struck side's HP bar and unit (tree 4).
#pragma once

struct AnimInstance;
struct ProcCommand;

// The screen in one colour for `frames` vertical blanks, then the palette
// buffer's colours again. StartFlashBg keeps what the flash palette holds.
void StartFlashBgWhite(AnimInstance* anim, int frames);
void StartFlashBgRed(AnimInstance* anim, int frames);
void StartFlashBgBlack(AnimInstance* anim, int frames);
void StartFlashBg(AnimInstance* anim, int frames);

// `hold` + 1 frames at the start level, `fade` + 1 frames fading, then the
// palette buffer's colours again: OUT from the colours to white or black,
// IN back from white or black.
void StartWhiteOut(AnimInstance* anim, int hold, int fade);
void StartWhiteIn(AnimInstance* anim, int hold, int fade);
void StartBlackOut(AnimInstance* anim, int hold, int fade);
void StartBlackIn(AnimInstance* anim, int hold, int fade);

// The side's HP bar in its flash colours for `frames` frames after `delay`.
void StartEfxFlashHPBar(AnimInstance* anim, int delay, int frames);
// The unit (and a running special sequence's background) in the flash
// colours from frame `delay` to frame `frames`. The EffectEnd variant also
// freezes the unit meanwhile and lets the executor go on (roundState 0x40).
void StartFlashUnit(AnimInstance* anim, int delay, int frames, int value);
void StartFlashUnitEffectEnd(AnimInstance* anim, int delay, int frames, int value);

extern const ProcCommand kEfxFlashHpBarScript[];          // "efxFlashHPBar"
extern const ProcCommand kEfxFlashUnitScript[];           // "efxFlashUnit"
extern const ProcCommand kEfxFlashUnitEffectEndScript[];  // "efxFlashUnitEffectEnd"
