// Shared by the tests of the attract-loop screens: frames as the main loop
// runs them (keys read through the key register, so ignored keys stay
// out), a controller that starts a screen as its blocking child, the next
// actions the screens report.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "port/core/io_registers.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/not_built_recorder.h"
#include "tests/harness/ui/interface_test_support.h"

constexpr uint16_t kTenKeys[] = {kKeyA,    kKeyB,  kKeySelect, kKeyStart, kKeyRight,
                                 kKeyLeft, kKeyUp, kKeyDown,   kKeyR,     kKeyL};

class AttractScreenTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitKeyState(gKeyState);
    SetSoftResetFlag(0);
    ForgetNextActions();
  }

  // One frame: the keys held now, fresh sprite layers, process tree 3.
  void Frame(uint16_t held = 0) {
    Reg16(kRegKeyInput) = static_cast<uint16_t>(~held & 0x3FF);
    RefreshKeyState(gKeyState);
    RunFrame();
  }

  // A controller in tree 3 that starts the screen as its blocking child.
  Proc* StartUnderController(const ProcCommand* script) {
    controllerScript_[0] = ProcCmdStartChildBlocking(script);
    controllerScript_[1] = ProcCmdHalt();
    controllerScript_[2] = ProcCmdEnd();
    return ProcSpawn(controllerScript_, 3);
  }

  // The next actions the screens reported to the controller, in order.
  std::vector<int> NextActions() const {
    std::vector<int> actions;
    for (const NotBuiltRecorder::Call& call : recorder_.CallsOf({"game controller"})) {
      if (call.routine == "SetGameCtrlNextAction") actions.push_back(call.arguments.at(0));
    }
    return actions;
  }
  void ForgetNextActions() { recorder_.ClearCalls(); }

  RomBuilder rom;

 private:
  ProcCommand controllerScript_[3] = {};
  NotBuiltRecorder recorder_;
};
