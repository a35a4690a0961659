// Shared by the tests of the attract-loop screens: frames as the main loop
// runs them (keys read through the key register, so ignored keys stay
// out), a parent that starts a screen as its blocking child, and the game
// controller, held, which takes the next action the screens report.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "port/core/io_registers.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/ui/interface_test_support.h"

constexpr uint16_t kTenKeys[] = {kKeyA,    kKeyB,  kKeySelect, kKeyStart, kKeyRight,
                                 kKeyLeft, kKeyUp, kKeyDown,   kKeyR,     kKeyL};

class AttractScreenTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitKeyState(gKeyState);
    SetSoftResetFlag(0);
    gameCtrl_ = StartHeldGameCtrl();
  }

  // One frame: the keys held now, fresh sprite layers, process tree 3.
  void Frame(uint16_t held = 0) {
    Reg16(kRegKeyInput) = static_cast<uint16_t>(~held & 0x3FF);
    RefreshKeyState(gKeyState);
    RunFrame();
  }

  // A parent in tree 3 that starts the screen as its blocking child.
  Proc* StartUnderController(const ProcCommand* script) {
    controllerScript_[0] = ProcCmdStartChildBlocking(script);
    controllerScript_[1] = ProcCmdHalt();
    controllerScript_[2] = ProcCmdEnd();
    return ProcSpawn(controllerScript_, 3);
  }

  // The next action the screens reported to the controller, if any.
  std::vector<int> NextActions() const {
    const uint8_t action = GameCtrlStateOf(gameCtrl_)->nextAction;
    if (action == kUntouchedCtrlByte) return {};
    return {action};
  }
  void ForgetNextActions() { ResetHeldGameCtrl(gameCtrl_); }

  RomBuilder rom;

 private:
  ProcCommand controllerScript_[3] = {};
  Proc* gameCtrl_ = nullptr;
};
