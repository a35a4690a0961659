/*
 * Runs the console's serial port in multi-player mode and keeps the record of who is connected. A
 * proc opens the port and polls a handshake until the own position is known; after that the serial
 * interrupt stores the four received words and loads the next one to send. In packet mode the
 * master's timer 3 starts the following transfer, while in the direct modes the per-frame watchdog
 * starts it. Interrupts and procs share gLinkDriver, gLinkState and gLinkRings, so the order in
 * which mode, stage and rings change matters.
 */
#include "link/serial_link.h"

#include <cstring>

#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "link/link_error_screen.h"
#include "link/link_packets.h"
#include "port/core/io_registers.h"

namespace {

LinkDriver gLinkDriverRecord = {kLinkSiocntBase, 0, -1, 0, 0, 0};

constexpr int kSerialRingMask = kLinkReceiveRingEntries - 1;

uint16_t SerialControl() { return Reg16(kRegSerialControl); }

// Bits 2-6 of SIOCNT are the port's status (master, all ready, position,
// error): on the console writes leave them alone, so they do here too.
constexpr uint16_t kSerialStatusBits = 0x007C;
void WriteSerialControl(uint16_t value) {
  uint16_t& control = Reg16(kRegSerialControl);
  control = static_cast<uint16_t>((value & ~kSerialStatusBits) | (control & kSerialStatusBits));
}

// The flag stays -1 until the handshake has read the port, so a console that does not yet know its
// role starts no transfer.
bool IsLinkMaster() { return gLinkDriver->masterFlag == 0; }

// Drops what is waiting in both directions: the send side's read index catches up with its write
// index, and each receive write index goes back to where the reader stands.
void EmptyLinkRings() {
  LinkRings& r = *gLinkRings;
  r.sendRead = r.sendWrite;
  for (int k = 0; k < kLinkPositions; ++k) r.receiveWrite[k] = r.receiveRead[k];
}

// Lost link: the own status goes and the error screen starts.
void DeclareLinkLost(int position) {
  if (position >= 0 && position < kLinkPositions) gLinkState->playerStatus[position] = kLinkPlayerNone;
  ShowLinkErrorScreen();
}

void EnterPacketModeWith(uint16_t reload) {
  LinkState& s = *gLinkState;
  s.stage = kLinkStageOpened;
  // With the mode off, a serial interrupt arriving during the change takes nothing from the send
  // ring and does not arm the timer. The packet mode is set once the rings are empty.
  s.transferMode = kLinkModeOff;
  s.timerReload = reload;
  EmptyLinkRings();
  s.transferMode = kLinkModePacket;
  s.stage = kLinkStageRunning;
  // This first transfer sets the chain going: the timer is armed in the serial interrupt, so
  // without one transfer from the master no other would follow.
  SendLinkWord(kLinkConnectWord, -1);
}

}  // namespace

LinkDriver* gLinkDriver = &gLinkDriverRecord;

void OpenSerialLink() {
  LinkDriver& d = *gLinkDriver;
  Reg16(kRegSerialMode) = 0;
  WriteSerialControl(static_cast<uint16_t>(gLinkState->siocntBase | kSerialMultiMode));
  Reg16(kRegTimer3Control) = 0;
  d.irqBusy = 0;
  d.transferSeen = 0;
  d.handshakePhase = 0;
  d.masterFlag = -1;
  // Both handlers are in place and the driver's variables reset before the two interrupts are
  // enabled, so the first interrupt finds them ready.
  SetInterruptHandler(kInterruptSlotSerial, SerialTransferIrq);
  SetInterruptHandler(kInterruptSlotTimer3, LinkTimerIrq);
  Reg16(kRegInterruptEnable) |= kIrqSerial | kIrqTimer3;
}

void CloseSerialLink() {
  LinkDriver& d = *gLinkDriver;
  // 0x8000 takes the port out of its serial modes into general-purpose mode.
  Reg16(kRegSerialMode) = 0x8000;
  WriteSerialControl(0);
  d.irqBusy = 0;
  d.transferSeen = 0;
  d.handshakePhase = 0;
  d.masterFlag = -1;
  SetInterruptHandler(kInterruptSlotSerial, NoInterruptHandler);
  SetInterruptHandler(kInterruptSlotTimer3, NoInterruptHandler);
  Reg16(kRegInterruptEnable) &= static_cast<uint16_t>(~(kIrqSerial | kIrqTimer3));
}

void ResetLinkState() {
  LinkState& s = *gLinkState;
  s.groupTag = 0;
  s.transferMode = kLinkModeOff;
  s.lastSiocnt = 0;
  s.stage = kLinkStageOpened;
  s.playerCount = 0;
  s.presentMask = 0;
  s.activeMask = 0;
  s.readyMask = 0;
  s.ackMask = 0;
  s.resendTimer = 0;
  s.resendCount = 0;
  s.awaitingAck = 0;
  // Without a position SendLinkWord refuses every word, so nothing goes out between this reset and
  // the next handshake.
  s.ownId = kLinkNoPosition;
  s.handshakeWord = kLinkHandshakeWord;
  s.siocntBase = kLinkSiocntBase;
  s.timerReload = kLinkTimerReload;
  gLinkDriver->siocntBase = kLinkSiocntBase;
  s.watchdogLevel = 0;
  ClearLinkQueues();
}

// Empties queues, sequence numbers and the per-position records but keeps the mode, the stage, the
// own position and the masks. ResetLinkState clears those before it calls this.
void ClearLinkQueues() {
  LinkState& s = *gLinkState;
  gLinkDriver->irqBusy = 0;
  s.nextSequence = 0;
  s.ackedSequence = 0;
  s.framesSinceTransfer = 0;
  s.failedPolls = 0;
  s.nextWord = 0;
  s.oldestSendSlot = 0;
  s.sendWriteSlot = 0;
  s.receiveReadSlot = 0;
  s.receiveWriteSlot = 0;
  for (int k = 0; k < kLinkPositions; ++k) {
    s.lastWord[k] = 0;
    s.silence[k] = 0;
    s.expectedSequence[k] = 0;
    s.playerStatus[k] = kLinkPlayerNone;
  }
  std::memset(s.packetBuffer, 0, sizeof s.packetBuffer);
  std::memset(s.sendSlots, 0, sizeof s.sendSlots);
  std::memset(s.receiveSlots, 0, sizeof s.receiveSlots);
  std::memset(gLinkRings, 0, sizeof *gLinkRings);
}

void SetWatchdogLevel(int level) { gLinkState->watchdogLevel = static_cast<uint8_t>(level); }

int ReadLinkPlayerId() { return (SerialControl() >> kSerialPositionShift) & 3; }

int PollLinkHandshake() {
  LinkDriver& d = *gLinkDriver;
  LinkState& s = *gLinkState;
  const uint16_t inverted = static_cast<uint16_t>(~s.handshakeWord);
  switch (d.handshakePhase) {
    case 0: {
      Reg16(kRegSerialMode) = 0;
      // The inverted handshake word goes out, 0x93B4 for the usual 0x6C4B. The serial interrupt
      // puts the idle word in the register after each transfer, so phase 1 loads this word again
      // on every poll.
      Reg16(kRegSerialSend) = inverted;
      WriteSerialControl(static_cast<uint16_t>(s.siocntBase | kSerialMultiIrq));
      const uint16_t control = SerialControl();
      if ((control & kSerialAllReady) != 0) {
        d.masterFlag = (control & kSerialNotMaster) == 0 ? 0 : -1;
        d.transferSeen = 0;
        d.handshakePhase = 1;
      }
      return -1;
    }
    case 1: {
      const uint16_t control = SerialControl();
      // transferSeen guards the test of lastWord, which is 0 after a reset and so would pass
      // without any word received. Position 1 must have answered, because a master alone would
      // read the empty word there.
      if (d.transferSeen != 0 && (control & kSerialError) == 0 && s.lastWord[1] != kLinkEmptyWord) {
        d.handshakePosition = static_cast<uint8_t>((control >> kSerialPositionShift) & 3);
        d.handshakePhase = 2;
        return d.handshakePosition;
      }
      Reg16(kRegSerialSend) = inverted;
      WriteSerialControl(
          static_cast<uint16_t>(s.siocntBase | kSerialMultiIrq | (IsLinkMaster() ? kSerialStart : 0)));
      return -1;
    }
    default: return d.handshakePosition;
  }
}

// Loads the word for the next transfer. A negative start also makes the master begin that transfer
// now; on the other consoles the word waits for the master. Returns -1 when refused, 0 otherwise.
int SendLinkWord(uint16_t word, int start) {
  const LinkState& s = *gLinkState;
  if (s.ownId == kLinkNoPosition) return -1;
  Reg16(kRegSerialSend) = word;
  if (start < 0 && IsLinkMaster()) {
    WriteSerialControl(static_cast<uint16_t>(s.siocntBase | kSerialMultiIrq | kSerialStart));
  }
  return 0;
}

bool IsLinkAllReady() {
  LinkState& s = *gLinkState;
  const uint16_t last = s.lastSiocnt;
  // The status saved by the interrupt counts for one poll and is then cleared, so an old reading
  // cannot hide a pulled cable. Ten failed polls in a row are still answered with true; the
  // eleventh gives false.
  s.lastSiocnt = 0;
  if (((last | SerialControl()) & kSerialAllReady) != 0) {
    s.failedPolls = 0;
    return true;
  }
  s.failedPolls = static_cast<uint8_t>(s.failedPolls + 1);
  return s.failedPolls <= kLinkFailedPollLimit;
}

void SetLinkParameters(uint16_t handshakeWord, uint16_t siocntBase, uint16_t timerReload) {
  LinkState& s = *gLinkState;
  s.handshakeWord = handshakeWord;
  s.siocntBase = siocntBase;
  // The interrupt handlers use this copy, so it has to change together with the one in the link
  // state.
  gLinkDriver->siocntBase = static_cast<uint8_t>(siocntBase);
  s.timerReload = timerReload;
}

void StopLinkTransfers() {
  LinkState& s = *gLinkState;
  s.transferMode = kLinkModeOff;
  if (s.ownId != kLinkNoPosition) Reg16(kRegSerialSend) = kLinkIdleWord;
  EmptyLinkRings();
}

void EnterSyncMode() {
  LinkState& s = *gLinkState;
  StopLinkTransfers();
  // A reload of 0 keeps the timer from being armed, and syncSeen is cleared before the mode is set
  // so that an earlier sync does not count.
  s.timerReload = 0;
  s.syncSeen = 0;
  s.transferMode = kLinkModeDirectSync;
}

void EnterPacketMode() { EnterPacketModeWith(kLinkTimerReload); }
void EnterFastPacketMode() { EnterPacketModeWith(kLinkFastTimerReload); }

void WaitLinkSync(Proc* proc) {
  // Filled in again each frame, because the word is replaced by kLinkNoDirectWord as soon as it
  // has been handed to the port.
  gLinkState->nextWord = kLinkSyncWord;
  if (gLinkState->syncSeen != 0) ProcStopRoutine(proc);
}

void SerialTransferIrq() {
  LinkDriver& d = *gLinkDriver;
  LinkState& s = *gLinkState;
  LinkRings& r = *gLinkRings;
  d.transferSeen = 1;
  d.irqBusy = 1;
  s.framesSinceTransfer = 0;
  s.presentMask = 0;
  Reg16(kRegTimer3Control) = 0;
  const uint16_t control = SerialControl();
  s.lastSiocnt = control;
  if (s.stage != kLinkStageRunning) s.ownId = static_cast<uint8_t>((control >> kSerialPositionShift) & 3);
  uint16_t words[kLinkPositions];
  for (int k = 0; k < kLinkPositions; ++k) words[k] = Reg16(kRegSerialMulti0 + 2 * k);
  WriteSerialControl(static_cast<uint16_t>(d.siocntBase | kSerialMultiIrq));
  // The idle word is the default for the next transfer; the mode code below replaces it when there
  // is something to send.
  Reg16(kRegSerialSend) = kLinkIdleWord;
  bool onlySync = true;
  for (int k = 0; k < kLinkPositions; ++k) {
    const uint16_t word = words[k];
    if (word != kLinkEmptyWord && word != 0) {
      s.presentMask |= static_cast<uint8_t>(1 << k);
      if (s.playerStatus[k] == kLinkPlayerNone) s.playerStatus[k] = kLinkPlayerSeen;
    } else if ((s.activeMask & (1 << k)) != 0) {
      // Compares with the previous word, so the first empty word after a real one sets the count
      // to 0 and the second makes it 1. A count of 61, the first above the limit of 60, therefore
      // takes 62 empty words in a row.
      s.silence[k] = s.lastWord[k] == kLinkEmptyWord ? static_cast<uint8_t>(s.silence[k] + 1) : 0;
    }
    if ((s.activeMask & (1 << k)) != 0 && word != kLinkSyncWord) onlySync = false;
    const int at = r.receiveWrite[k] & kSerialRingMask;
    r.receive[at][k] = word;
    r.receiveWrite[k] = static_cast<uint16_t>((at + 1) & kSerialRingMask);
    s.lastWord[k] = word;
  }
  if (s.stage >= kLinkStagePositionKnown) {
    if (s.transferMode == kLinkModePacket) {
      const int read = r.sendRead & (kLinkSendRingWords - 1);
      if (read != (r.sendWrite & (kLinkSendRingWords - 1))) {
        const uint16_t word = r.send[read];
        r.sendRead = static_cast<uint16_t>((read + 1) & (kLinkSendRingWords - 1));
        if (s.ownId != kLinkNoPosition) Reg16(kRegSerialSend) = word;
      }
      if (IsLinkMaster() && s.timerReload != 0) {
        // The timer counts up to overflow, so the reload is negated: 136 becomes 0xFF78. At 1024
        // cycles a tick that is 139264 cycles, a little under half a frame.
        Reg16(kRegTimer3Reload) = static_cast<uint16_t>(-s.timerReload);
        Reg16(kRegTimer3Control) = kTimer3StartIrq1024;
      }
    } else if (s.transferMode == kLinkModeDirectSync) {
      if (s.ownId == kLinkNoPosition) s.nextWord = kLinkNoDirectWord;
      // The others load their word here, ready for the master's next start. The master's own word
      // is loaded in LinkWatchdog.
      if (!IsLinkMaster()) {
        Reg16(kRegSerialSend) = s.nextWord;
        s.nextWord = kLinkNoDirectWord;
      }
      if (onlySync) s.syncSeen = 1;
    }
  }
  d.irqBusy = 0;
}

void LinkTimerIrq() {
  // Stopping the timer makes it fire once per arming; the serial interrupt of the transfer started
  // here arms it again.
  Reg16(kRegTimer3Control) = 0;
  WriteSerialControl(static_cast<uint16_t>(gLinkDriver->siocntBase | kSerialMultiIrq | kSerialStart));
}

// The checks build up with the level: 1 looks for silent positions, 2 adds the all-ready poll and
// 3 the frames since the last transfer. They apply while the stage is running; direct sends and
// packet resends below go on at earlier stages too.
void LinkWatchdog() {
  LinkState& s = *gLinkState;
  if (s.stage < kLinkStagePositionKnown || s.transferMode == kLinkModeOff) return;
  s.framesSinceTransfer = static_cast<uint8_t>(s.framesSinceTransfer + 1);
  if (s.stage == kLinkStageRunning) {
    const int level = s.watchdogLevel;
    bool pollCheck = level >= 2;
    if (level >= 3 && s.framesSinceTransfer > kLinkFrameLimit) {
      DeclareLinkLost(s.ownId);
      // Declaring the link lost may have switched the mode off, and then the poll is skipped so
      // that the loss is not declared twice in one frame.
      if (s.transferMode == kLinkModeOff) pollCheck = false;
    }
    if (pollCheck) {
      const uint16_t last = s.lastSiocnt;
      s.lastSiocnt = 0;
      if (((last | SerialControl()) & kSerialAllReady) != 0) {
        s.failedPolls = 0;
      } else {
        s.failedPolls = static_cast<uint8_t>(s.failedPolls + 1);
        // Equality rather than "greater than" declares the loss on the eleventh failed poll and
        // not again on the twelfth.
        if (s.failedPolls == kLinkFailedPollLimit + 1) DeclareLinkLost(s.ownId);
      }
    }
    if (level >= 1) {
      for (int k = 0; k < kLinkPositions; ++k) {
        if (s.silence[k] > kLinkSilenceLimit) {
          s.playerStatus[k] = kLinkPlayerNone;
          ShowLinkErrorScreen();
        }
      }
    }
  }
  if (s.transferMode == kLinkModeDirect || s.transferMode == kLinkModeDirectSync) {
    if (IsLinkMaster()) {
      Reg16(kRegSerialSend) = s.nextWord;
      WriteSerialControl(static_cast<uint16_t>(s.siocntBase | kSerialMultiIrq | kSerialStart));
      s.nextWord = kLinkNoDirectWord;
    }
  } else if (s.transferMode == kLinkModePacket) {
    RunLinkResendRule();
  }
}

void OpenLinkConnection(Proc*) {
  OpenSerialLink();
  ResetLinkState();
  // ResetLinkState has just turned the mode off, so it is set after that call.
  gLinkState->transferMode = kLinkModePacket;
  gLinkState->stage = kLinkStageOpened;
}

void WaitLinkPlayerId(Proc* proc) {
  if (PollLinkHandshake() < 0) return;
  LinkState& s = *gLinkState;
  s.resendCount = 0;
  s.stage = kLinkStagePositionKnown;
  // The position has to be stored before the connect word is sent, or SendLinkWord would refuse
  // it.
  s.ownId = static_cast<uint8_t>(ReadLinkPlayerId());
  SendLinkWord(kLinkConnectWord, -1);
  ProcStopRoutine(proc);
}

namespace {

void RunLinkWatchdog(Proc*) { LinkWatchdog(); }
void RunLinkPacketReader(Proc*) { ParseLinkPackets(); }

uint8_t OwnLinkBit() {
  const uint8_t own = gLinkState->ownId;
  return own < kLinkPositions ? static_cast<uint8_t>(1 << own) : 0;
}

}  // namespace

const ProcCommand kLinkConnectScript[] = {
    ProcCmdName("SIOCON"),
    ProcCmdCall(OpenLinkConnection),
    ProcCmdSetRoutine(WaitLinkPlayerId),
    ProcCmdEnd(),
};

const ProcCommand kLinkVSyncScript[] = {
    ProcCmdName("SIOVSYNC"),
    ProcCmdSetRoutine(RunLinkWatchdog),
    ProcCmdEnd(),
};

const ProcCommand kLinkPacketScript[] = {
    ProcCmdName("SIOMAIN"),
    ProcCmdSetRoutine(RunLinkPacketReader),
    ProcCmdEnd(),
};

void StartLinkDriverProcs(Proc* parent) {
  ProcSpawn(kLinkVSyncScript, 0);
  ProcSpawn(kLinkPacketScript, parent);
  ProcSpawn(kLinkConnectScript, parent);
  SendLinkWord(kLinkConnectWord, -1);  // refused while no position is known
}

void EndLinkDriverProcs() {
  EndProcsOfScript(kLinkConnectScript);
  EndProcsOfScript(kLinkVSyncScript);
  EndProcsOfScript(kLinkPacketScript);
}

void ShutdownLinkSession() {
  ClearLinkArenaBgs();
  // The watchdog proc goes first, since it could still start a transfer, and the record is reset
  // last, when the interrupts that write to it are off.
  EndLinkDriverProcs();
  CloseSerialLink();
  ResetLinkState();
}

void ResetLinkReadyMask() { gLinkState->readyMask = OwnLinkBit(); }

bool PollLinkAllReady() {
  LinkState& s = *gLinkState;
  const uint8_t ready[4] = {kLinkKindReady, s.ownId, 0, 0};
  QueueLinkPacket(ready, 4);
  // Each call queues a ready packet, the successful one included. With active mask 7 and ready
  // mask 3, bit 4 is still missing and the answer is false.
  if ((s.activeMask & ~s.readyMask) != 0) return false;
  s.readyMask = OwnLinkBit();
  return true;
}

void WaitLinkAllReady(Proc* proc) {
  if (PollLinkAllReady()) ProcStopRoutine(proc);
}
