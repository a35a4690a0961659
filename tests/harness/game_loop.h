// The whole game's loop for FrameStepper: the entry routine's start-up and
// one pass of its endless loop. Tests that link the game use it.
#pragma once

#include "tests/harness/frame_stepper.h"

GameLoop WholeGameLoop();

// The same on a ROM installed by the test: the program prepares the game
// data it finds in the ROM once, before the snapshot that every start
// (soft resets included) begins from; the tests' snapshot holds an empty
// ROM's, so every start here prepares them first.
GameLoop PreparedGameLoop();
