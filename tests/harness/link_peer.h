// A scripted link partner for driver tests: it sets the port's status bits
// in SIOCNT (ready, position, master, error), puts the words of a transfer
// into SIOMULTI0-3 and calls the interrupt handlers, between frames only.
// Header-only.
#pragma once

#include <cstdint>

#include "link/serial_link.h"
#include "port/core/io_registers.h"

struct LinkScriptedPeer {
  // The status the port reports to this console.
  static void SetStatus(bool allReady, int position, bool master, bool error = false) {
    uint16_t& control = Reg16(kRegSerialControl);
    control = static_cast<uint16_t>((control & ~0x007C) | (allReady ? kSerialAllReady : 0) |
                                    (position << kSerialPositionShift) | (master ? 0 : kSerialNotMaster) |
                                    (error ? kSerialError : 0));
  }
  // A completed transfer with these four words.
  static void Transfer(uint16_t w0, uint16_t w1, uint16_t w2 = 0xFFFF, uint16_t w3 = 0xFFFF) {
    const uint16_t words[4] = {w0, w1, w2, w3};
    for (int k = 0; k < 4; ++k) Reg16(kRegSerialMulti0 + 2 * k) = words[k];
    SerialTransferIrq();
  }
  static void TimerExpires() { LinkTimerIrq(); }
};
