// Two to four consoles in one program for link tests: each has its own link
// record, rings and driver variables, switched in through the global
// pointers, and the rig carries each transfer's words between them through
// the serial registers and the serial interrupt handler. Header-only.
#pragma once

#include <cstdint>
#include <memory>

#include "link/link_commands.h"
#include "link/link_packets.h"
#include "link/serial_link.h"
#include "port/core/io_registers.h"

class LinkRig {
 public:
  static constexpr int kMaxConsoles = kLinkPositions;

  // Every console joined and running in packet mode; console 0 is the master.
  explicit LinkRig(int consoles = 2)
      : count_(consoles < 2              ? 2
               : consoles > kMaxConsoles ? kMaxConsoles
                                         : consoles) {
    for (int i = 0; i < count_; ++i) {
      Console& c = consoles_[i];
      c.state = std::make_unique<LinkState>();
      c.rings = std::make_unique<LinkRings>();
      c.driver = std::make_unique<LinkDriver>();
      Use(i);
      ResetLinkState();
      LinkState& s = *gLinkState;
      s.ownId = static_cast<uint8_t>(i);
      s.stage = kLinkStageRunning;
      s.transferMode = kLinkModePacket;
      s.activeMask = static_cast<uint8_t>((1 << count_) - 1);
      for (int k = 0; k < count_; ++k) s.playerStatus[k] = kLinkPlayerJoined;
      gLinkDriver->masterFlag = i == 0 ? 0 : -1;
      c.send = kLinkIdleWord;
    }
    // Left as found: the fixture's first set-up may still take the game
    // data snapshot, which must not keep these pointers.
    Restore();
  }
  ~LinkRig() { Restore(); }
  void Restore() {
    gLinkState = saved_.state;
    gLinkRings = saved_.rings;
    gLinkDriver = saved_.driver;
  }
  LinkRig(const LinkRig&) = delete;
  LinkRig& operator=(const LinkRig&) = delete;

  // Makes console i the one the game code sees (every rig step leaves
  // console 0 in).
  void Use(int i) {
    gLinkState = consoles_[i].state.get();
    gLinkRings = consoles_[i].rings.get();
    gLinkDriver = consoles_[i].driver.get();
  }
  LinkState& State(int i) { return *consoles_[i].state; }
  LinkRings& Rings(int i) { return *consoles_[i].rings; }
  LinkDriver& Driver(int i) { return *consoles_[i].driver; }
  int Count() const { return count_; }

  // While set, console i's words do not arrive anywhere (an empty position).
  void Silence(int i, bool silent) { consoles_[i].silent = silent; }

  // One transfer: every console's send word reaches every console.
  void Transfer() {
    uint16_t words[kLinkPositions] = {kLinkEmptyWord, kLinkEmptyWord, kLinkEmptyWord, kLinkEmptyWord};
    for (int i = 0; i < count_; ++i) words[i] = consoles_[i].silent ? kLinkEmptyWord : consoles_[i].send;
    for (int i = 0; i < count_; ++i) {
      Use(i);
      for (int k = 0; k < kLinkPositions; ++k) Reg16(kRegSerialMulti0 + 2 * k) = words[k];
      Reg16(kRegSerialControl) = static_cast<uint16_t>(
          0x6000 | kSerialAllReady | (i << kSerialPositionShift) | (i != 0 ? kSerialNotMaster : 0));
      Reg16(kRegSerialSend) = consoles_[i].send;
      SerialTransferIrq();
      consoles_[i].send = Reg16(kRegSerialSend);
    }
    Use(0);
  }

  // One frame: the transfers between frames, then each console's packet
  // reader and watchdog (with its resend rule).
  void Frame(int transfers = 4) {
    for (int t = 0; t < transfers; ++t) Transfer();
    for (int i = 0; i < count_; ++i) {
      Use(i);
      ParseLinkPackets();
      LinkWatchdog();
    }
    Use(0);
  }

 private:
  struct Console {
    std::unique_ptr<LinkState> state;
    std::unique_ptr<LinkRings> rings;
    std::unique_ptr<LinkDriver> driver;
    uint16_t send = kLinkIdleWord;  // this console's SIOMLT_SEND
    bool silent = false;
  };
  struct Saved {
    LinkState* state = gLinkState;
    LinkRings* rings = gLinkRings;
    LinkDriver* driver = gLinkDriver;
  };
  Saved saved_;
  int count_;
  Console consoles_[kMaxConsoles];
};
