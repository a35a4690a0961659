// The communication-error screen: when the link fails it takes the whole
// game over, shows a still message and waits for A or Start, which restart
// the game through the soft reset.
#pragma once

// Switches the game to the error screen from the next main-loop pass; the
// caller's flow never resumes (every process is dropped).
void ShowLinkErrorScreen();

// The screen's main-loop routines: the set-up (one pass), then the keys.
void LinkErrorScreenFirstFrame();
void LinkErrorScreenKeys();
