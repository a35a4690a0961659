// The link's shared record, its word rings and the packet framing: every
// console moves 16-bit words through the serial port, and packets are
// framed runs of those words with two checksums. Words from the link are
// untrusted: positions, senders and lengths are checked before use.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kLinkPositions = 4;
constexpr uint8_t kLinkNoPosition = 255;

// Link stages.
constexpr uint16_t kLinkStageOpened = 0;
constexpr uint16_t kLinkStageLost = 2;
constexpr uint16_t kLinkStagePositionKnown = 5;
constexpr uint16_t kLinkStageRunning = 6;

// Transfer modes.
constexpr uint8_t kLinkModeOff = 0;
constexpr uint8_t kLinkModePacket = 1;
constexpr uint8_t kLinkModeDirect = 2;
constexpr uint8_t kLinkModeDirectSync = 3;

// Player statuses.
constexpr uint8_t kLinkPlayerNone = 0;
constexpr uint8_t kLinkPlayerSeen = 1;
constexpr uint8_t kLinkPlayerRefused = 2;
constexpr uint8_t kLinkPlayerJoined = 5;

// Packet framing.
constexpr uint16_t kLinkPacketHeader = 0x4FFF;
constexpr int kLinkPacketFramingWords = 4;
constexpr int kLinkPacketMaxBytes = 128;
constexpr int kLinkPacketMaxWords = kLinkPacketMaxBytes / 2;
constexpr uint16_t kLinkEmptyWord = 0xFFFF;
constexpr uint16_t kLinkIdleWord = 0x7FFF;

// Packet kinds (first payload byte).
constexpr uint8_t kLinkKindSoundCall = 0x84;
constexpr uint8_t kLinkKindRefusedRunning = 0x85;
constexpr uint8_t kLinkKindJoined = 0x86;
constexpr uint8_t kLinkKindRefusedTag = 0x87;
constexpr uint8_t kLinkKindReady = 0x89;
constexpr uint8_t kLinkKindStatus = 0x8C;
constexpr uint8_t kLinkKindAck = 0x8E;
constexpr uint8_t kLinkKindCommand = 0x8F;

constexpr int kLinkStatusShortBytes = 10;
constexpr int kLinkStatusBytes = 22;
constexpr int kLinkTeamNameBytes = 15;

// Command slots.
constexpr int kLinkSendSlots = 32;
constexpr int kLinkReceiveSlots = 16;
constexpr int kLinkCommandMaxBytes = 122;
constexpr int kLinkCommandHeaderBytes = 6;  // marker, sender, sequence, length

// One command: bytes 4 onward are exactly the command packet's payload, so
// a send slot is queued as a packet of length + 6 bytes from its marker.
struct LinkCommandSlot {
  uint8_t acked;  // bit k: position k acknowledged this command
  uint8_t ackedSpare[3];
  uint8_t marker;  // kLinkKindCommand while the slot holds a command, 0 when free
  uint8_t sender;
  uint16_t sequence;
  uint16_t length;
  uint8_t payload[130];
};
static_assert(sizeof(LinkCommandSlot) == 140);
static_assert(offsetof(LinkCommandSlot, marker) == 4);
static_assert(offsetof(LinkCommandSlot, sequence) == 6);
static_assert(offsetof(LinkCommandSlot, length) == 8);
static_assert(offsetof(LinkCommandSlot, payload) == 10);

struct LinkState {
  uint8_t groupTag;
  uint8_t transferMode;
  uint16_t lastSiocnt;
  uint16_t stage;
  uint8_t ownId;
  uint8_t playerCount;
  uint8_t presentMask;
  uint8_t activeMask;
  uint8_t readyMask;
  uint8_t playerStatus[kLinkPositions];
  uint8_t ackMask;
  uint8_t resendTimer;
  uint8_t resendCount;
  uint16_t lastWord[kLinkPositions];
  uint8_t silence[kLinkPositions];
  uint8_t framesSinceTransfer;
  uint8_t spare1;
  uint8_t failedPolls;
  uint8_t watchdogLevel;
  uint16_t nextSequence;
  uint16_t ackedSequence;
  uint16_t expectedSequence[kLinkPositions];
  uint8_t awaitingAck;
  uint8_t spare2;
  uint16_t nextWord;
  uint16_t packetBuffer[kLinkPacketMaxWords * 2];
  LinkCommandSlot sendSlots[kLinkSendSlots];
  LinkCommandSlot receiveSlots[kLinkReceiveSlots];
  uint8_t oldestSendSlot;
  uint8_t sendWriteSlot;
  uint8_t receiveReadSlot;
  uint8_t receiveWriteSlot;
  uint16_t handshakeWord;
  uint16_t siocntBase;
  uint16_t timerReload;
  uint16_t syncSeen;
};
static_assert(offsetof(LinkState, lastSiocnt) == 2);
static_assert(offsetof(LinkState, stage) == 4);
static_assert(offsetof(LinkState, ownId) == 6);
static_assert(offsetof(LinkState, activeMask) == 9);
static_assert(offsetof(LinkState, playerStatus) == 11);
static_assert(offsetof(LinkState, ackMask) == 15);
static_assert(offsetof(LinkState, resendCount) == 17);
static_assert(offsetof(LinkState, lastWord) == 18);
static_assert(offsetof(LinkState, silence) == 26);
static_assert(offsetof(LinkState, framesSinceTransfer) == 30);
static_assert(offsetof(LinkState, failedPolls) == 32);
static_assert(offsetof(LinkState, watchdogLevel) == 33);
static_assert(offsetof(LinkState, nextSequence) == 34);
static_assert(offsetof(LinkState, ackedSequence) == 36);
static_assert(offsetof(LinkState, expectedSequence) == 38);
static_assert(offsetof(LinkState, awaitingAck) == 46);
static_assert(offsetof(LinkState, nextWord) == 48);
static_assert(offsetof(LinkState, packetBuffer) == 50);
static_assert(offsetof(LinkState, sendSlots) == 306);
static_assert(offsetof(LinkState, receiveSlots) == 306 + 32 * 140);
static_assert(offsetof(LinkState, oldestSendSlot) == 7026);
static_assert(offsetof(LinkState, receiveWriteSlot) == 7029);
static_assert(offsetof(LinkState, handshakeWord) == 7030);
static_assert(offsetof(LinkState, syncSeen) == 7036);
static_assert(sizeof(LinkState) == 7038);

// The word rings, beside the record: the send ring of halfwords and the
// receive ring whose entry i holds the four positions' words of transfer i.
// All indices run mod 512. The serial interrupt alone moves the send ring's
// read index and the receive write indices; the main loop the others.
constexpr int kLinkSendRingWords = 512;
constexpr int kLinkReceiveRingEntries = 512;
struct LinkRings {
  uint16_t send[kLinkSendRingWords];
  uint16_t sendWrite;
  uint16_t sendRead;
  uint16_t receive[kLinkReceiveRingEntries][kLinkPositions];
  uint16_t receiveWrite[kLinkPositions];
  uint16_t receiveRead[kLinkPositions];
};
static_assert(sizeof(LinkRings::send) == 1024);
static_assert(sizeof(LinkRings::receive) == 4096);

// The record and its rings, reached through these pointers (a test rig
// switches them to run two consoles in one program).
extern LinkState* gLinkState;
extern LinkRings* gLinkRings;

// Appends one framed packet of `byteCount` payload bytes (an odd last byte
// is not sent) to the send ring: the payload halfword count, or -1 when the
// count exceeds 128 or the ring has no room (nothing is then queued).
int QueueLinkPacket(const void* bytes, int byteCount);
// Both checksums over n payload words.
void LinkPacketChecksums(const uint16_t* words, int n, uint16_t* a, uint16_t* b);
// Whether the packet reader takes a payload of `bytes` bytes: 4, 10, 22,
// 42, 46 or 128. Every other size is dropped on arrival.
bool IsLinkPacketSizeAccepted(int bytes);
// The packet proc's per-frame routine: takes at most one packet per
// position (more after duplicate commands) and acts on it.
void ParseLinkPackets();
void DropPendingLinkOutput();

// Direct-word modes: one receive-ring entry of each position into `words`;
// 0, or -2 with 0x7FFF in all four when any position's ring is empty.
int ReadLinkWordsDirect(uint16_t words[kLinkPositions]);
// Raw read codes.
constexpr int kLinkRawEmpty = -2;      // ring empty or packet incomplete
constexpr int kLinkRawChecksum = -3;   // a checksum differs; the packet is dropped
constexpr int kLinkRawMalformed = -4;  // no header, fewer than five words, or a count above 128
// Takes the next packet of `position` into `destination` (`capacity`
// bytes): its payload byte length or a raw read code. A payload longer than
// the destination is taken off the ring and dropped (-4).
int ReadRawLinkPacket(int position, void* destination, int capacity);
// The oldest command not yet acknowledged by all, or null.
const LinkCommandSlot* PeekOldestSendSlot();
// Sound effect 108 unless sound effects are off.
void PlayLinkSoundCall();
LinkState* GetLinkState();

bool IsLinkPlayerPresent(int position);
int CountPresentLinkPlayers();
bool IsLinkPlayerActive(int position);
int CountActiveLinkPlayers();
bool IsLinkGroupComplete();

// Kinds of untrusted link data that are dropped; each is logged once.
enum LinkGuard {
  kLinkGuardPosition,     // a position, acker or sender above 3
  kLinkGuardLength,       // a command longer than its packet, or than 122 bytes
  kLinkGuardReceiveFull,  // the next receive slot still holds a command
  kLinkGuardSendFull,     // 32 commands outstanding
  kLinkGuardCapacity,     // a command longer than the caller's buffer
  kLinkGuardSendLength,   // a command length whose packet no reader takes
  kLinkGuardCount,
};
void LogLinkGuard(LinkGuard guard);
