// The whole game's loop for FrameStepper: the entry routine's start-up and
// one pass of its endless loop. Tests that link the game use it.
#pragma once

#include "tests/harness/frame_stepper.h"

GameLoop WholeGameLoop();
