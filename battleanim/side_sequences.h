// The side sequences that show a unit as a large background picture: the
// dragon and the special sequence.
#pragma once

#include <cstdint>

struct AnimInstance;

// The dragon's body follows its animation's mode: called when a mode is set.
void RefreshDragonBodyMode(AnimInstance* anim);
// Draws the sequence background's picture of the unit.
void StartSpecialSequenceBg(int a, int b, int c);
// The sequences' starts: the side's record gets the started mark.
void StartSpecialSequence(AnimInstance* anim);
void StartDragonSequence(AnimInstance* anim);

// Writes 16 colours brightened by step (signed) on each channel, clamped to
// 0..31; colour 0 is the transparent slot and stays 0.
void BrightenPalette16(const uint16_t* source, uint16_t* destination, int step);
