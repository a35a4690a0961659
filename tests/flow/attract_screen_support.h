// Shared by the tests of the attract-loop screens: frames as the main loop
// runs them (keys read through the key register, so ignored keys stay
// out), a controller that starts a screen as its blocking child, the next
// actions the screens report, and small synthetic pictures placed at the
// ROM addresses the screens read.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "port/core/io_registers.h"
#include "tests/harness/not_built_recorder.h"
#include "tests/harness/ui/interface_test_support.h"

constexpr uint16_t kTenKeys[] = {kKeyA,    kKeyB,  kKeySelect, kKeyStart, kKeyRight,
                                 kKeyLeft, kKeyUp, kKeyDown,   kKeyR,     kKeyL};

constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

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

  // `size` bytes of one value, compressed, at a ROM address.
  void PutPicture(uint32_t address, size_t size, uint8_t value) {
    PutCompressed(rom, address, std::vector<uint8_t>(size, value));
  }
  // A compressed tile block (width x 1) of the given entries.
  void PutTileBlock(uint32_t address, std::initializer_list<uint16_t> entries) {
    std::vector<uint8_t> block = {static_cast<uint8_t>(entries.size() - 1), 0};
    for (const uint16_t entry : entries) {
      block.push_back(static_cast<uint8_t>(entry));
      block.push_back(static_cast<uint8_t>(entry >> 8));
    }
    PutCompressed(rom, address, block);
  }
  void PutColors(uint32_t address, int count, uint16_t color) {
    for (int i = 0; i < count; ++i) rom.Put16(address + 2 * static_cast<uint32_t>(i), color);
  }

  RomBuilder rom;

 private:
  ProcCommand controllerScript_[3] = {};
  NotBuiltRecorder recorder_;
};
