// The serial link driver: opens and closes the port in multi-player mode,
// finds the own position, moves one word per transfer between the packet
// rings and the port, and watches the link once per frame.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

// Fixed words every console uses alike: each differs from the others, from
// the packet header, the idle and empty words and 0.
constexpr uint16_t kLinkHandshakeWord = 0x6C4B;
constexpr uint16_t kLinkConnectWord = 0x3A71;
constexpr uint16_t kLinkSyncWord = 0x2D96;
constexpr uint16_t kLinkNoDirectWord = 0x5FFF;

constexpr uint16_t kLinkSiocntBase = 3;
constexpr uint16_t kLinkTimerReload = 136;
constexpr uint16_t kLinkFastTimerReload = 24;
constexpr int kLinkSilenceLimit = 60;
constexpr int kLinkFrameLimit = 60;
constexpr int kLinkFailedPollLimit = 10;

// SIOCNT bits.
constexpr uint16_t kSerialNotMaster = 1 << 2;
constexpr uint16_t kSerialAllReady = 1 << 3;
constexpr int kSerialPositionShift = 4;
constexpr uint16_t kSerialError = 1 << 6;
constexpr uint16_t kSerialStart = 0x0080;
constexpr uint16_t kSerialMultiMode = 0x2000;
constexpr uint16_t kSerialMultiIrq = 0x6000;
constexpr uint16_t kTimer3StartIrq1024 = 0xC3;

// The driver's own variables beside `LinkState` (switched with it by a test rig).
struct LinkDriver {
  uint8_t siocntBase;      // byte copy for the interrupt handlers
  uint8_t handshakePhase;  // 0, 1, 2
  int8_t masterFlag;       // 0 master, -1 other or not yet known
  uint8_t transferSeen;    // set by every serial interrupt
  uint8_t irqBusy;         // 1 while the serial handler runs
  uint8_t handshakePosition;
};
extern LinkDriver* gLinkDriver;

void OpenSerialLink();
void CloseSerialLink();
void ResetLinkState();
void ClearLinkQueues();
void SetWatchdogLevel(int level);
int PollLinkHandshake();  // the own position, or -1
int ReadLinkPlayerId();
int SendLinkWord(uint16_t word, int start);
bool IsLinkAllReady();
void SetLinkParameters(uint16_t handshakeWord, uint16_t siocntBase, uint16_t timerReload);
void StopLinkTransfers();
void EnterSyncMode();
void EnterPacketMode();
void EnterFastPacketMode();
// Per-frame routine: sends the sync word until every joined position did.
void WaitLinkSync(Proc* proc);

// The two steps of "SIOCON": open the port and reset the record, then poll
// the handshake each frame until the own position is known.
void OpenLinkConnection(Proc* proc);
void WaitLinkPlayerId(Proc* proc);
// "SIOVSYNC" in tree 0, the packet proc "SIOMAIN" and "SIOCON" under the
// parent; then the connect word (refused while no position is known).
void StartLinkDriverProcs(Proc* parent);
void EndLinkDriverProcs();
// Leaves the link for good: the arena backgrounds cleared, the driver procs
// ended, the port closed and the record reset.
void ShutdownLinkSession();
extern const ProcCommand kLinkConnectScript[];
extern const ProcCommand kLinkVSyncScript[];
extern const ProcCommand kLinkPacketScript[];

// The ready barrier: every joined console sends ready packets until it has
// seen one from each. The poll answers true once (then starts over).
void ResetLinkReadyMask();
bool PollLinkAllReady();
void WaitLinkAllReady(Proc* proc);  // per-frame routine; ends when all are ready

// The interrupt handlers of slots 7 and 6.
void SerialTransferIrq();
void LinkTimerIrq();
// The per-frame check of "SIOVSYNC".
void LinkWatchdog();
