// What a new game starts from.
#pragma once

// Clears the play state for a new game: chapter 0, hard mode as asked, and
// the options word at its starting value with the difficulty bit.
void ResetPlayStateForNewGame(bool hardMode, int difficultyBit);
