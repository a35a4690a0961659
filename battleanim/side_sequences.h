// The side sequences that show a unit as a large background picture: the
// dragon and the special sequence.
#pragma once

struct AnimInstance;

// The dragon's body follows its animation's mode: called when a mode is set.
void RefreshDragonBodyMode(AnimInstance* anim);
// Draws the sequence background's picture of the unit.
void StartSpecialSequenceBg(int a, int b, int c);
// The sequences' starts: the side's record gets the started mark.
void StartSpecialSequence(AnimInstance* anim);
void StartDragonSequence(AnimInstance* anim);
