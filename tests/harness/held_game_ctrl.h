// A game controller for tests of the screens and events that hand it a next
// action or chapter: started as the game starts it, then held so that it
// shows nothing of its own. Its two bytes start at a value no writer uses.
#pragma once

#include "engine/core/proc.h"
#include "flow/game_controller.h"

constexpr uint8_t kUntouchedCtrlByte = 0xEE;

inline void ResetHeldGameCtrl(Proc* controller) {
  GameCtrlState* state = GameCtrlStateOf(controller);
  state->nextAction = kUntouchedCtrlByte;
  state->nextChapter = kUntouchedCtrlByte;
}

inline Proc* StartHeldGameCtrl() {
  StartGameCtrl();
  Proc* controller = FindGameCtrl();
  ++controller->holdCount;
  ResetHeldGameCtrl(controller);
  return controller;
}
