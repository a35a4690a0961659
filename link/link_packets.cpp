/*
 * Moves link data between the word rings and the shared link record. Outgoing payloads are framed
 * with a header, a count and two checksums by QueueLinkPacket; arriving ones are unframed by
 * TakeLinkPacketWords, which serves both ParseLinkPackets and ReadRawLinkPacket. ParseLinkPackets
 * passes accepted packets to the short, status or command handlers, which record masks and player
 * statuses or queue a reply on the send ring. The queries at the end read those masks and
 * statuses. ReadLinkWordsDirect consumes the same receive rings without framing, so a word taken
 * by one reader is gone for the others.
 */
#include "link/link_packets.h"

#include <cstring>

#include "engine/core/play_state.h"
#include "engine/sound/music_player.h"
#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "port/core/log.h"

namespace {

LinkState gLinkStateRecord;
LinkRings gLinkRingsRecord;
// One bit per LinkGuard value. It lives outside LinkState, so pointing gLinkState at another
// record does not make the messages appear again.
uint8_t gLinkGuardsLogged;

// Works as a wrap because the rings have 512 entries, a power of two. Distances wrap too: write 5
// and read 510 give (5 - 510) & 511 = 7 waiting words.
constexpr int kLinkRingMask = 511;
constexpr int kLinkSoundCallSong = 108;

uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// The value goes out low byte first, the order ReadU16 expects in HandleShortPacket.
void QueueLinkReply(uint8_t kind, uint8_t second, uint16_t value) {
  const uint8_t reply[4] = {kind, second, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  QueueLinkPacket(reply, 4);  // dropped when the ring is full
}

// Takes the next framed packet of position k off its receive ring into
// `words` (room for 128): the payload halfword count, or one of the raw
// read codes. Only a complete packet, or garbage before a header, or an
// impossible count is taken off the ring.
int TakeLinkPacketWords(int k, uint16_t* words) {
  LinkRings& r = *gLinkRings;
  int read = r.receiveRead[k] & kLinkRingMask;
  const int write = r.receiveWrite[k] & kLinkRingMask;
  if (read == write) return kLinkRawEmpty;
  while (read != write && r.receive[read][k] != kLinkPacketHeader) read = (read + 1) & kLinkRingMask;
  // Stored before the length checks, so skipped garbage stays skipped while an incomplete packet
  // keeps its header at the read index for the next call.
  r.receiveRead[k] = static_cast<uint16_t>(read);
  if (read == write) return kLinkRawMalformed;
  const int avail = (write - read) & kLinkRingMask;
  if (avail < 5) return kLinkRawMalformed;
  const int n = r.receive[(read + 1) & kLinkRingMask][k];
  if (n > kLinkPacketMaxBytes) {
    // Steps over the header alone: the count can't be relied on to find the packet's end, so the
    // next call searches again from the count word.
    r.receiveRead[k] = static_cast<uint16_t>((read + 1) & kLinkRingMask);
    return kLinkRawMalformed;
  }
  // Framing and payload take n + 4 words, yet two more must be waiting: a 4-byte packet (n = 2)
  // spans 6 words and is taken once 8 are there.
  if (avail < n + 6) return kLinkRawEmpty;
  const uint16_t wantA = r.receive[(read + 2) & kLinkRingMask][k];
  const uint16_t wantB = r.receive[(read + 3) & kLinkRingMask][k];
  read = (read + kLinkPacketFramingWords) & kLinkRingMask;
  for (int i = 0; i < n; ++i) {
    words[i] = r.receive[read][k];
    read = (read + 1) & kLinkRingMask;
  }
  // Advanced before the checksums are compared, so a damaged packet is consumed and can't block
  // the ring.
  r.receiveRead[k] = static_cast<uint16_t>(read);
  uint16_t a;
  uint16_t b;
  LinkPacketChecksums(words, n, &a, &b);
  if (a != wantA || b != wantB) return kLinkRawChecksum;
  return n;
}

// A master's answer to a status packet from position k.
void HandleStatusPacket(const uint8_t* bytes, int size, int k) {
  LinkState& s = *gLinkState;
  if (size >= kLinkStatusBytes) {
    // Bytes 6 to 20 of the 22 hold the name; the terminator then goes to index 15. Shorter status
    // packets leave the stored name alone.
    std::memcpy(gLinkArena.teamNames[k], bytes + 6, kLinkTeamNameBytes);
    gLinkArena.teamNames[k][kLinkTeamNameBytes] = 0;
  }
  // Position 0 alone answers; the others just keep the name.
  if (s.ownId != 0) return;
  const uint16_t tag = ReadU16(bytes + 2);
  uint8_t answer;
  // A position already active is told it joined whatever its tag or the stage, so a repeated
  // status packet gets the same answer. A newcomer needs the matching tag and a stage no later
  // than kLinkStagePositionKnown.
  if ((s.activeMask & (1 << k)) != 0 || (tag == s.groupTag && s.stage <= kLinkStagePositionKnown)) {
    answer = kLinkKindJoined;
  } else if (tag == s.groupTag) {
    answer = kLinkKindRefusedRunning;
  } else {
    answer = kLinkKindRefusedTag;
  }
  QueueLinkReply(answer, 0, static_cast<uint16_t>(k));
}

// The 4-byte kinds; a position or sender above 3 drops the packet.
void HandleShortPacket(const uint8_t* bytes) {
  LinkState& s = *gLinkState;
  const uint8_t kind = bytes[0];
  const int sender = bytes[1];
  const int position = ReadU16(bytes + 2);
  // Leaving the switch by break means a bad position or sender and reaches the guard log; handled
  // and ignored kinds return instead.
  switch (kind) {
    case kLinkKindSoundCall:
      if (sender >= kLinkPositions) break;
      PlayLinkSoundCall();
      return;
    case kLinkKindRefusedRunning:
      if (position >= kLinkPositions) break;
      // A refusal counts only for a position not yet active, so it can't undo an earlier join.
      if ((s.activeMask & (1 << position)) == 0) {
        s.playerStatus[position] = kLinkPlayerRefused;
        s.stage = kLinkStageRunning;
      }
      return;
    case kLinkKindJoined:
      if (position >= kLinkPositions) break;
      gLinkArena.cachedStatus[position] = 1;
      s.playerStatus[position] = kLinkPlayerJoined;
      s.activeMask |= static_cast<uint8_t>(1 << position);
      s.silence[position] = 0;
      return;
    case kLinkKindRefusedTag:
      if (position >= kLinkPositions) break;
      if ((s.activeMask & (1 << position)) == 0) {
        // ownId can be kLinkNoPosition (255), which would index far outside playerStatus.
        if (s.ownId < kLinkPositions) s.playerStatus[s.ownId] = kLinkPlayerRefused;
        // Bits 4 and 5 of SIOCNT carry the console's multiplayer ID, so the mask with 3 always
        // gives a valid index.
        s.playerStatus[(s.lastSiocnt >> 4) & 3] = kLinkPlayerRefused;
        s.playerStatus[position] = kLinkPlayerRefused;
        s.stage = kLinkStageRunning;
      }
      return;
    case kLinkKindReady:
      if (sender >= kLinkPositions) break;
      s.readyMask |= static_cast<uint8_t>(1 << sender);
      return;
    case kLinkKindAck: HandleLinkAckPacket(bytes); return;
    default: return;  // other 4-byte kinds are ignored
  }
  LogLinkGuard(kLinkGuardPosition);
}

}  // namespace

LinkState* gLinkState = &gLinkStateRecord;

// Apart from the 4-byte kinds, these are the command lengths 4, 16, 36, 40 and 122 plus the 6
// header bytes. Status packets of 10 and 22 bytes fit the same list.
bool IsLinkPacketSizeAccepted(int bytes) {
  return bytes == 4 || bytes == 10 || bytes == 22 || bytes == 42 || bytes == 46 || bytes == 128;
}
LinkRings* gLinkRings = &gLinkRingsRecord;

void LogLinkGuard(LinkGuard guard) {
  static const char* const kMessages[kLinkGuardCount] = {
      "link packet names a position above 3; dropped",
      "link command length exceeds its packet or 122 bytes; dropped",
      "link receive slot still holds a command; arrival dropped",
      "link send slots full (32 outstanding); command refused",
      "link command longer than the destination; discarded",
      "link command of a length no console takes (only 4, 16, 36, 40 or 122 bytes travel); refused",
  };
  // The flags are 8 bits wide, so guard values must stay below 8.
  const uint8_t bit = static_cast<uint8_t>(1 << guard);
  if ((gLinkGuardsLogged & bit) != 0) return;
  gLinkGuardsLogged |= bit;
  LogWarning("%s", kMessages[guard]);
}

// Each word is weighted by its place, so swapped words change the sums. All arithmetic wraps at 16
// bits. For words {1, 2} the products are 1 and 4: a = 0x4FFF + 2 + 5 = 0x5006, and b = 0xFFFE +
// 0xFFFB = 0xFFF9.
void LinkPacketChecksums(const uint16_t* words, int n, uint16_t* a, uint16_t* b) {
  uint16_t sumA = static_cast<uint16_t>(kLinkPacketHeader + n);
  uint16_t sumB = 0;
  for (int i = 0; i < n; ++i) {
    const uint16_t product = static_cast<uint16_t>((i + 1) * words[i]);
    sumA = static_cast<uint16_t>(sumA + product);
    sumB = static_cast<uint16_t>(sumB + static_cast<uint16_t>(~product));
  }
  *a = sumA;
  *b = sumB;
}

int QueueLinkPacket(const void* bytes, int byteCount) {
  if (byteCount > kLinkPacketMaxBytes || byteCount < 0) return -1;
  LinkRings& r = *gLinkRings;
  const int n = byteCount / 2;
  uint16_t words[kLinkPacketMaxWords];
  if (n > 0) std::memcpy(words, bytes, static_cast<size_t>(n) * 2);
  uint16_t a;
  uint16_t b;
  LinkPacketChecksums(words, n, &a, &b);
  int at = r.sendWrite;
  // Fails when the advanced index meets sendRead, because equal indices mean an empty ring. One
  // entry therefore stays unused, leaving room for 511 words.
  auto store = [&](uint16_t word) {
    r.send[at] = word;
    at = (at + 1) & kLinkRingMask;
    return at != r.sendRead;
  };
  if (!store(kLinkPacketHeader) || !store(static_cast<uint16_t>(n)) || !store(a) || !store(b)) return -1;
  for (int i = 0; i < n; ++i) {
    if (!store(words[i])) return -1;
  }
  // Published last: until here the new words lie beyond sendWrite, so an early return leaves
  // nothing half queued.
  r.sendWrite = static_cast<uint16_t>(at);
  return n;
}

void DropPendingLinkOutput() { gLinkRings->sendWrite = gLinkRings->sendRead; }

void ParseLinkPackets() {
  LinkState& s = *gLinkState;
  if (s.transferMode != kLinkModePacket) return;
  // The console's own bit is set on every pass, as it sends itself no acknowledgement through this
  // path.
  if (s.ownId < kLinkPositions) s.ackMask |= static_cast<uint8_t>(1 << s.ownId);
  for (int k = 0; k < kLinkPositions; ++k) {
    for (;;) {
      const int n = TakeLinkPacketWords(k, s.packetBuffer);
      if (n < 0) break;
      const int size = n * 2;
      // Also stops an empty payload before its kind byte is read. The packet is already off the
      // ring, and this position's turn ends for the frame.
      if (!IsLinkPacketSizeAccepted(size)) break;
      // Sized for 128 halfwords, the largest count TakeLinkPacketWords lets through, not for 128
      // bytes.
      uint8_t bytes[kLinkPacketMaxBytes * 2];
      std::memcpy(bytes, s.packetBuffer, static_cast<size_t>(size));
      const uint8_t kind = bytes[0];
      if (size == 4) {
        if (kind >= kLinkKindSoundCall && kind <= kLinkKindAck) HandleShortPacket(bytes);
        break;
      }
      if (kind == kLinkKindStatus) {
        HandleStatusPacket(bytes, size, k);
        break;
      }
      // A true result from the command handler lets the next packet of the same position be read
      // at once; anything else ends its turn.
      if (kind == kLinkKindCommand && HandleLinkCommandPacket(bytes, size)) continue;
      break;
    }
  }
}

int ReadLinkWordsDirect(uint16_t words[kLinkPositions]) {
  LinkRings& r = *gLinkRings;
  // All four rings are checked before any is advanced, so the positions stay in step: either each
  // gives up one word or none does.
  for (int k = 0; k < kLinkPositions; ++k) {
    if ((r.receiveRead[k] & kLinkRingMask) == (r.receiveWrite[k] & kLinkRingMask)) {
      for (int j = 0; j < kLinkPositions; ++j) words[j] = kLinkIdleWord;
      return -2;
    }
  }
  for (int k = 0; k < kLinkPositions; ++k) {
    const int read = r.receiveRead[k] & kLinkRingMask;
    words[k] = r.receive[read][k];
    r.receiveRead[k] = static_cast<uint16_t>((read + 1) & kLinkRingMask);
  }
  return 0;
}

int ReadRawLinkPacket(int position, void* destination, int capacity) {
  if (position < 0 || position >= kLinkPositions) return kLinkRawEmpty;
  // Holds 128 halfwords, the room TakeLinkPacketWords requires. The size list of ParseLinkPackets
  // is not applied here, so payloads up to 256 bytes, or of 0 bytes, can be returned.
  uint16_t words[kLinkPacketMaxBytes];
  const int n = TakeLinkPacketWords(position, words);
  if (n < 0) return n;
  const int size = n * 2;
  if (size > capacity) {
    // Taken off the ring so the next packet can follow, but dropped.
    LogLinkGuard(kLinkGuardCapacity);
    return kLinkRawMalformed;
  }
  if (size > 0) std::memcpy(destination, words, static_cast<size_t>(size));
  return size;
}

const LinkCommandSlot* PeekOldestSendSlot() {
  const LinkState& s = *gLinkState;
  // The modulo keeps any index value inside the 32 slots; the marker then tells a held command
  // from a free slot.
  const LinkCommandSlot& oldest = s.sendSlots[s.oldestSendSlot % kLinkSendSlots];
  return oldest.marker == kLinkKindCommand ? &oldest : nullptr;
}

void PlayLinkSoundCall() {
  if (!SoundEffectsOff()) StartSong(kLinkSoundCallSong);
}

LinkState* GetLinkState() { return gLinkState; }

bool IsLinkPlayerPresent(int position) {
  // The range test must come before the shift, as a position such as 255 would make the shift
  // undefined.
  return position >= 0 && position < kLinkPositions && (gLinkState->presentMask & (1 << position)) != 0;
}

int CountPresentLinkPlayers() {
  int count = 0;
  for (int k = 0; k < kLinkPositions; ++k) count += (gLinkState->presentMask >> k) & 1;
  return count;
}

bool IsLinkPlayerActive(int position) {
  return position >= 0 && position < kLinkPositions && (gLinkState->activeMask & (1 << position)) != 0;
}

int CountActiveLinkPlayers() {
  int count = 0;
  for (int k = 0; k < kLinkPositions; ++k) count += (gLinkState->activeMask >> k) & 1;
  return count;
}

// Needs at least two active positions, filled from 0 without a gap: mask 5 (positions 0 and 2) is
// never complete. Joined statuses are counted over all four positions, so mask 3 with three joined
// also gives false.
bool IsLinkGroupComplete() {
  const LinkState& s = *gLinkState;
  int expected;
  switch (s.activeMask) {
    case 3: expected = 2; break;
    case 7: expected = 3; break;
    case 15: expected = 4; break;
    default: return false;
  }
  int joined = 0;
  for (int k = 0; k < kLinkPositions; ++k) joined += s.playerStatus[k] == kLinkPlayerJoined;
  return joined == expected;
}
