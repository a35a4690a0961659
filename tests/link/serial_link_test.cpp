// The serial link driver: with no partner on this port's plain I/O, and
// against a scripted partner.
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "link/link_error_screen.h"
#include "link/link_packets.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/link_peer.h"

namespace {

// Halts at once and stays alive, giving the driver's procs something to be started under.
const ProcCommand kSerialLinkParentScript[] = {
    ProcCmdName("link test parent"),
    ProcCmdHalt(),
};

// Ends when WaitLinkSync gives up its place as the routine, so the number of live procs with this
// script tells whether the wait is over.
const ProcCommand kSerialLinkSyncWaitScript[] = {
    ProcCmdName("link test sync wait"),
    ProcCmdSetRoutine(WaitLinkSync),
    ProcCmdEnd(),
};

// Drives the link procs and the serial interrupt separately: RunFrame stands for a frame, while
// LinkScriptedPeer supplies port status, transfers and timer expiry. Tests can therefore place a
// transfer before or after a given frame.
class SerialLinkTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The proc system has to be set up before the parent is spawned below.
    ProcSystemInit();
    ResetInterruptHandlers();
    ResetLinkState();
    parent = ProcSpawn(kSerialLinkParentScript, 3);
  }
  // Runs tree 0 and then tree 3, the one that holds the parent; the other trees stay idle.
  static void RunFrame() {
    ProcRunTree(gProcTreeRoots[0]);
    ProcRunTree(gProcTreeRoots[3]);
  }
  // Starts the driver's procs and runs frames until the port is open.
  void StartDriver() {
    StartLinkDriverProcs(parent);
    RunFrame();
  }
  // A console in the running link: packet mode, position known.
  static void Running(int own, bool master) {
    LinkState& s = *gLinkState;
    s.ownId = static_cast<uint8_t>(own);
    s.stage = kLinkStageRunning;
    s.transferMode = kLinkModePacket;
    // The flag is 0 on the master and -1 on the others.
    gLinkDriver->masterFlag = master ? 0 : -1;
    LinkScriptedPeer::SetStatus(true, own, master);
  }

  Proc* parent = nullptr;
};

// Without a partner the handshake must keep polling for as long as it is left alone, with no
// transfer started and the watchdog not counting.
TEST_F(SerialLinkTest, NoPartnerStaysInPhaseZeroAndSendsNothing) {
  StartDriver();
  // The complement is computed as an int, so it is cut back to 16 bits to compare equal to the
  // register.
  const uint16_t inverted = static_cast<uint16_t>(~kLinkHandshakeWord);
  for (int frame = 0; frame < 600; ++frame) {
    RunFrame();
    // Only the handshake poll's inverted word: no connect or packet word,
    // and no transfer is ever started.
    ASSERT_EQ(Reg16(kRegSerialSend), inverted) << frame;
    ASSERT_EQ(Reg16(kRegSerialControl), kLinkSiocntBase | kSerialMultiIrq) << frame;
    ASSERT_EQ(gLinkDriver->handshakePhase, 0) << frame;
    ASSERT_EQ(gLinkState->ownId, kLinkNoPosition) << frame;
  }
  EXPECT_NE(ProcFindByScript(kLinkConnectScript), nullptr);
  EXPECT_NE(ProcFindByScript(kLinkVSyncScript), nullptr);
  EXPECT_NE(ProcFindByScript(kLinkPacketScript), nullptr);
  EXPECT_EQ(gLinkState->framesSinceTransfer, 0) << "watchdog idle";
  EXPECT_EQ(gLinkState->stage, kLinkStageOpened);
  EXPECT_EQ(gLinkRings->sendWrite, 0);
  EXPECT_EQ(Reg16(kRegInterruptEnable) & (kIrqSerial | kIrqTimer3), kIrqSerial | kIrqTimer3);
  EXPECT_EQ(gInterruptHandlerTable.slots[kInterruptSlotSerial], SerialTransferIrq);
}

TEST_F(SerialLinkTest, LeavingClosesEverything) {
  // Counted after SetUp spawned the parent, so an equal count at the end means the driver's own
  // procs were given back.
  const int freeBefore = ProcFreeCount();
  StartDriver();
  for (int frame = 0; frame < 10; ++frame) RunFrame();
  EndLinkDriverProcs();
  CloseSerialLink();
  ResetLinkState();
  EXPECT_EQ(Reg16(kRegSerialMode), 0x8000);
  EXPECT_EQ(Reg16(kRegSerialControl), 0);
  // Both the enable bits and the handlers are checked: either one left behind would keep the
  // link's interrupts partly installed.
  EXPECT_EQ(Reg16(kRegInterruptEnable) & (kIrqSerial | kIrqTimer3), 0);
  EXPECT_EQ(gInterruptHandlerTable.slots[kInterruptSlotSerial], NoInterruptHandler);
  EXPECT_EQ(gInterruptHandlerTable.slots[kInterruptSlotTimer3], NoInterruptHandler);
  EXPECT_EQ(ProcFreeCount(), freeBefore);
  EXPECT_EQ(ProcCountByScript(kLinkConnectScript) + ProcCountByScript(kLinkVSyncScript) +
                ProcCountByScript(kLinkPacketScript),
            0);
}

TEST_F(SerialLinkTest, ShutdownClearsTheArenaEndsTheProcsAndClosesThePort) {
  const int freeBefore = ProcFreeCount();
  StartDriver();
  Running(2, false);
  // The scroll and the map cell are given non-zero values first, so the zeroes below prove that
  // the shutdown cleared them.
  SetBgScroll(1, 8, 16);
  BgMapBuffer(2)[40] = 0x1234;
  ShutdownLinkSession();
  EXPECT_EQ(GetBgScrollWord(1) | GetBgScrollY(1), 0);
  EXPECT_EQ(BgMapBuffer(2)[40], 0);
  EXPECT_EQ(ProcFreeCount(), freeBefore);
  EXPECT_EQ(Reg16(kRegSerialMode), 0x8000);
  EXPECT_EQ(Reg16(kRegInterruptEnable) & (kIrqSerial | kIrqTimer3), 0);
  EXPECT_EQ(gInterruptHandlerTable.slots[kInterruptSlotSerial], NoInterruptHandler);
  // Running left position 2, the running stage and packet mode here, so these three checks show a
  // real reset.
  EXPECT_EQ(gLinkState->ownId, kLinkNoPosition);
  EXPECT_EQ(gLinkState->stage, kLinkStageOpened);
  EXPECT_EQ(gLinkState->transferMode, kLinkModeOff);
}

// Follows the handshake one phase at a time. A connected port moves it from phase 0 to 1, a
// transfer carrying the inverted handshake word moves it to 2, and one more frame lets the connect
// proc end.
TEST_F(SerialLinkTest, HandshakeFindsThePositionFromTheScriptedPeer) {
  StartDriver();
  RunFrame();
  EXPECT_EQ(gLinkDriver->handshakePhase, 0);
  LinkScriptedPeer::SetStatus(true, 1, false);
  RunFrame();
  EXPECT_EQ(gLinkDriver->handshakePhase, 1);
  EXPECT_EQ(gLinkDriver->masterFlag, -1);
  RunFrame();  // no transfer seen yet: polls again
  EXPECT_EQ(gLinkDriver->handshakePhase, 1);
  // Words are given by position: position 0 sends 0x1234 and position 1, this console, the
  // inverted handshake word.
  LinkScriptedPeer::Transfer(0x1234, static_cast<uint16_t>(~kLinkHandshakeWord));
  RunFrame();
  EXPECT_EQ(gLinkDriver->handshakePhase, 2);
  EXPECT_EQ(gLinkState->stage, kLinkStagePositionKnown);
  EXPECT_EQ(gLinkState->ownId, 1);
  EXPECT_EQ(Reg16(kRegSerialSend), kLinkConnectWord);
  EXPECT_EQ(Reg16(kRegSerialControl) & kSerialStart, 0) << "only the master starts transfers";
  RunFrame();
  EXPECT_EQ(ProcFindByScript(kLinkConnectScript), nullptr) << "ends once the position is known";
  EXPECT_NE(ProcFindByScript(kLinkVSyncScript), nullptr);
}

// The master paces the link: a finished transfer loads the next word and starts timer 3, whose
// expiry stops the timer and starts the next transfer.
TEST_F(SerialLinkTest, MasterReloadsTheTimerAfterEachTransfer) {
  Running(0, true);
  const uint8_t ready[4] = {kLinkKindReady, 0, 0, 0};
  QueueLinkPacket(ready, 4);
  for (int t = 0; t < 3; ++t) {
    // Cleared by hand so that the value checked below was set by this transfer.
    Reg16(kRegTimer3Control) = 0;
    LinkScriptedPeer::Transfer(0x7FFF, 0x7FFF);
    // The timer counts up to its overflow, so the negated count makes it expire after
    // kLinkTimerReload ticks.
    EXPECT_EQ(Reg16(kRegTimer3Reload), static_cast<uint16_t>(-kLinkTimerReload));
    EXPECT_EQ(Reg16(kRegTimer3Control), kTimer3StartIrq1024);
    // Framed words leave in order: the header, then 2 as the payload's length in words for its 4
    // bytes, then the third word.
    EXPECT_EQ(Reg16(kRegSerialSend), t == 0 ? kLinkPacketHeader : t == 1 ? 2 : 0x508A);
    LinkScriptedPeer::TimerExpires();
    EXPECT_EQ(Reg16(kRegTimer3Control), 0);
    EXPECT_EQ(Reg16(kRegSerialControl) & kSerialStart, kSerialStart);
  }
  // Another console does not run the timer.
  Running(1, false);
  Reg16(kRegTimer3Control) = 0;
  LinkScriptedPeer::Transfer(0x7FFF, 0x7FFF);
  EXPECT_EQ(Reg16(kRegTimer3Control), 0);
}

// The limit is more than 60 empty transfers in a row. At 60 the watchdog still waits; at 61 it
// drops the position.
TEST_F(SerialLinkTest, SilenceCountsEmptyTransfersOfJoinedPositions) {
  Running(0, true);
  gLinkState->activeMask = 0b011;
  gLinkState->playerStatus[1] = kLinkPlayerJoined;
  SetWatchdogLevel(1);
  for (int t = 0; t < 61; ++t) LinkScriptedPeer::Transfer(0x7FFF, 0xFFFF);
  EXPECT_EQ(gLinkState->silence[1], 60);  // the first empty word follows a non-empty one
  EXPECT_EQ(gLinkState->silence[2], 0) << "not joined";
  LinkWatchdog();
  EXPECT_NE(mainLoopRoutine, LinkErrorScreenFirstFrame);
  LinkScriptedPeer::Transfer(0x7FFF, 0x1234);
  LinkScriptedPeer::Transfer(0x7FFF, 0xFFFF);
  EXPECT_EQ(gLinkState->silence[1], 0) << "reset by a non-empty word";
  // The count is one higher than after the first run of 61, because the empty word before this
  // loop already followed the non-empty one.
  for (int t = 0; t < 61; ++t) LinkScriptedPeer::Transfer(0x7FFF, 0xFFFF);
  EXPECT_EQ(gLinkState->silence[1], 61);
  LinkWatchdog();
  EXPECT_EQ(gLinkState->playerStatus[1], kLinkPlayerNone);
  EXPECT_EQ(mainLoopRoutine, LinkErrorScreenFirstFrame) << "the error screen takes over";
}

// Ten failed polls still answer true and the eleventh answers false. A ready value saved in
// lastSiocnt then counts as success although the port still reports failure; it clears the
// failures and is used up by that one poll.
TEST_F(SerialLinkTest, AllReadyForgivesTenFailedPolls) {
  LinkScriptedPeer::SetStatus(false, 0, true);
  for (int poll = 1; poll <= 10; ++poll) EXPECT_TRUE(IsLinkAllReady()) << poll;
  EXPECT_FALSE(IsLinkAllReady());
  gLinkState->lastSiocnt = kSerialAllReady;
  EXPECT_TRUE(IsLinkAllReady());
  EXPECT_EQ(gLinkState->failedPolls, 0);
  EXPECT_EQ(gLinkState->lastSiocnt, 0);
}

TEST_F(SerialLinkTest, PositionIsFrozenOnceRunning) {
  Running(2, false);
  // Steps back from the running stage, since a transfer may change the position only before it.
  gLinkState->stage = kLinkStagePositionKnown;
  LinkScriptedPeer::SetStatus(true, 1, false);
  LinkScriptedPeer::Transfer(0x7FFF, 0x7FFF);
  EXPECT_EQ(gLinkState->ownId, 1);
  gLinkState->stage = kLinkStageRunning;
  LinkScriptedPeer::SetStatus(true, 3, false);
  LinkScriptedPeer::Transfer(0x7FFF, 0x7FFF);
  EXPECT_EQ(gLinkState->ownId, 1);
}

// Levels add up: 1 watches for silent positions, 2 adds failed polls and 3 adds missing transfers.
// Each condition is tried at each level, so one that acts too early fails as well as one that does
// not act.
TEST_F(SerialLinkTest, WatchdogLevelsAndConditions) {
  enum Condition { kNoTransfers, kFailedPolls, kSilentPosition, kTransferAtTheLimit };
  for (int level = 0; level <= 3; ++level) {
    for (Condition condition : {kNoTransfers, kFailedPolls, kSilentPosition, kTransferAtTheLimit}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " condition " << condition);
      ResetLinkState();
      // Removes the error screen a previous case may have installed, which would otherwise count
      // as a loss here.
      InstallMainLoopRoutine(nullptr);
      Running(0, true);
      gLinkState->activeMask = 0b011;
      gLinkState->playerStatus[0] = kLinkPlayerJoined;
      gLinkState->playerStatus[1] = kLinkPlayerJoined;
      SetWatchdogLevel(level);
      // The watchdog adds this frame before comparing, so 60 becomes 61 and passes the limit,
      // while 59 becomes 60 and does not.
      if (condition == kNoTransfers) gLinkState->framesSinceTransfer = 60;
      // This frame makes 60 frames without a transfer: not yet too many.
      if (condition == kTransferAtTheLimit) gLinkState->framesSinceTransfer = 59;
      if (condition == kFailedPolls) {
        LinkScriptedPeer::SetStatus(false, 0, true);
        // With ten failures already forgiven, the poll made by the watchdog is the eleventh.
        gLinkState->failedPolls = 10;
      }
      if (condition == kSilentPosition) gLinkState->silence[1] = 61;
      LinkWatchdog();
      const bool lost = (condition == kNoTransfers && level >= 3) ||
                        (condition == kFailedPolls && level >= 2) ||
                        (condition == kSilentPosition && level >= 1);
      EXPECT_EQ(mainLoopRoutine == LinkErrorScreenFirstFrame, lost) << "the error screen";
      // Silence costs the silent position its place; the other conditions are checked on this
      // console's own position, 0.
      const int position = condition == kSilentPosition ? 1 : 0;
      EXPECT_EQ(gLinkState->playerStatus[position], lost ? kLinkPlayerNone : kLinkPlayerJoined);
    }
  }
  // Before the position is known the watchdog does nothing.
  ResetLinkState();
  InstallMainLoopRoutine(nullptr);
  gLinkState->transferMode = kLinkModePacket;
  SetWatchdogLevel(3);
  gLinkState->framesSinceTransfer = 200;
  LinkWatchdog();
  // The count staying at 200 shows that the watchdog left before counting the frame.
  EXPECT_EQ(gLinkState->framesSinceTransfer, 200);
  EXPECT_EQ(mainLoopRoutine, nullptr);
}

// This console is position 1, so its mask starts at 0b010 and must grow to 0b111. The successful
// poll puts it back to 0b010, ready for the next barrier.
TEST_F(SerialLinkTest, ReadyBarrierWaitsForEveryJoinedPosition) {
  Running(1, false);
  gLinkState->activeMask = 0b111;
  ResetLinkReadyMask();
  EXPECT_EQ(gLinkState->readyMask, 0b010);
  EXPECT_FALSE(PollLinkAllReady());
  gLinkState->readyMask |= 0b001;
  EXPECT_FALSE(PollLinkAllReady());
  gLinkState->readyMask |= 0b100;
  EXPECT_TRUE(PollLinkAllReady());
  EXPECT_EQ(gLinkState->readyMask, 0b010);
  int packets = 0;
  // Empties the send ring as transfers would, wrapping the index at the ring's end, and counts
  // packets by their header words.
  while (gLinkRings->sendRead != gLinkRings->sendWrite) {
    packets += gLinkRings->send[gLinkRings->sendRead] == kLinkPacketHeader;
    gLinkRings->sendRead = static_cast<uint16_t>((gLinkRings->sendRead + 1) % kLinkSendRingWords);
  }
  EXPECT_EQ(packets, 3) << "a ready packet every poll";
}

TEST_F(SerialLinkTest, SyncModeSeesEveryJoinedPositionSendTheSyncWord) {
  Running(1, false);
  gLinkState->activeMask = 0b011;
  EnterSyncMode();
  EXPECT_EQ(gLinkState->transferMode, kLinkModeDirectSync);
  EXPECT_EQ(Reg16(kRegSerialSend), kLinkIdleWord);
  // The word waits here until a transfer's interrupt moves it to the send register and leaves
  // kLinkNoDirectWord in its place.
  gLinkState->nextWord = kLinkSyncWord;
  LinkScriptedPeer::Transfer(kLinkSyncWord, 0x1234, 0x4444);
  EXPECT_EQ(gLinkState->syncSeen, 0);
  EXPECT_EQ(Reg16(kRegSerialSend), kLinkSyncWord) << "another console sends its word from the interrupt";
  EXPECT_EQ(gLinkState->nextWord, kLinkNoDirectWord);
  // Positions 0 and 1 are in the active mask and both send the sync word; position 2 sends 0x4444
  // but is outside the mask.
  LinkScriptedPeer::Transfer(kLinkSyncWord, kLinkSyncWord, 0x4444);
  EXPECT_EQ(gLinkState->syncSeen, 1) << "positions not joined do not count";
}

TEST_F(SerialLinkTest, SyncWaitSendsTheSyncWordUntilSeen) {
  Running(1, false);
  EnterSyncMode();
  ProcSpawn(kSerialLinkSyncWaitScript, parent);
  for (int frame = 0; frame < 3; ++frame) {
    // No transfer runs in this test, so the word is cleared by hand. The wait must supply it again
    // on the next frame, or the partners would stop seeing it.
    gLinkState->nextWord = kLinkNoDirectWord;  // the interrupt sent it
    RunFrame();
    EXPECT_EQ(gLinkState->nextWord, kLinkSyncWord);
    EXPECT_EQ(ProcCountByScript(kSerialLinkSyncWaitScript), 1);
  }
  gLinkState->syncSeen = 1;
  RunFrame();
  RunFrame();
  EXPECT_EQ(ProcCountByScript(kSerialLinkSyncWaitScript), 0);
}

}  // namespace
