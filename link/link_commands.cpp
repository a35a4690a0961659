/*
 * Carries numbered commands over link packets with two rings of slots in the shared link state.
 * Sending only fills a slot; RunLinkResendRule transmits the oldest one and repeats it until
 * HandleLinkAckPacket has an acknowledgement from every active console and frees it. Arriving
 * commands are checked against the number expected from their sender, stored and acknowledged at
 * once, and ReceiveLinkCommand hands them out later. The expected number moves on when a command
 * is taken, not when it arrives.
 */
#include "link/link_commands.h"

#include <cstring>

#include "link/link_error_screen.h"
#include "link/link_packets.h"

namespace {

uint16_t CommandReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// An acknowledgement of `sender`'s commands carrying `value`, the next
// sequence number this console expects from it.
void QueueLinkAck(int sender, uint16_t value) {
  // The second byte packs the acknowledging console above the sender: console 2 answering sender 1
  // with value 0x0105 sends the kind, then 0x21, 0x05, 0x01.
  const uint8_t ack[4] = {kLinkKindAck, static_cast<uint8_t>((gLinkState->ownId << 4) | sender),
                          static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  QueueLinkPacket(ack, 4);  // dropped when the ring is full; duplicates repair it
}

// `slot` must be the one at receiveReadSlot, since the read position moves on by one whichever
// slot is passed.
void FreeReceiveSlot(LinkCommandSlot& slot) {
  slot.marker = 0;
  gLinkState->receiveReadSlot = static_cast<uint8_t>((gLinkState->receiveReadSlot + 1) % kLinkReceiveSlots);
}

}  // namespace

int SendLinkCommand(const void* payload, int length) {
  LinkState& s = *gLinkState;
  // A command whose packet the readers drop would be sent again and again
  // until the link is declared lost, holding back every command after it.
  if (length < 0 || !IsLinkPacketSizeAccepted(length + kLinkCommandHeaderBytes)) {
    LogLinkGuard(kLinkGuardSendLength);
    return -1;
  }
  const int index = s.sendWriteSlot % kLinkSendSlots;
  LinkCommandSlot& slot = s.sendSlots[index];
  // With 32 outstanding the next slot is the oldest, still unacknowledged.
  if (slot.marker == kLinkKindCommand) {
    LogLinkGuard(kLinkGuardSendFull);
    return -1;
  }
  slot.acked = 0;
  slot.marker = kLinkKindCommand;
  slot.sender = s.ownId;
  slot.sequence = s.nextSequence;
  slot.length = static_cast<uint16_t>(length);
  // The payload is copied, so the caller may reuse its buffer at once.
  if (length > 0) std::memcpy(slot.payload, payload, static_cast<size_t>(length));
  s.nextSequence = static_cast<uint16_t>(s.nextSequence + 1);
  s.sendWriteSlot = static_cast<uint8_t>((index + 1) % kLinkSendSlots);
  return index;
}

int PendingLinkCommands() {
  const LinkState& s = *gLinkState;
  // Adding the ring size keeps the difference positive after a wrap: with 32 slots, write 2 and
  // oldest 30 give 4 pending.
  const int pending = (s.sendWriteSlot - s.oldestSendSlot + kLinkSendSlots) % kLinkSendSlots;
  // Equal positions mean either an empty or a full ring; the oldest slot's marker tells which.
  if (pending == 0 && s.sendSlots[s.oldestSendSlot % kLinkSendSlots].marker == kLinkKindCommand) {
    return kLinkSendSlots;
  }
  return pending;
}

int ReceiveLinkCommand(void* destination, int capacity, int* sender, LinkCommandFilter filter) {
  LinkState& s = *gLinkState;
  for (;;) {
    LinkCommandSlot& slot = s.receiveSlots[s.receiveReadSlot % kLinkReceiveSlots];
    if (slot.marker != kLinkKindCommand || slot.sender == s.ownId) return 0;
    const int from = slot.sender;  // checked on arrival
    // A command sent again before the first copy was taken is stored twice, because the expected
    // number has not moved yet. Once the first copy is taken, the second no longer matches: it is
    // acknowledged again and thrown away here.
    if (slot.sequence != s.expectedSequence[from]) {
      QueueLinkAck(from, s.expectedSequence[from]);
      FreeReceiveSlot(slot);
      continue;
    }
    const int length = slot.length;
    if (length > capacity) {
      // Taken and acknowledged, so the sender moves on, but dropped.
      LogLinkGuard(kLinkGuardCapacity);
      FreeReceiveSlot(slot);
      s.expectedSequence[from] = static_cast<uint16_t>(s.expectedSequence[from] + 1);
      QueueLinkAck(from, s.expectedSequence[from]);
      return 0;
    }
    // The copy comes before the filter, so a refused command has already overwritten `destination`
    // although the call answers 0.
    if (length > 0) std::memcpy(destination, slot.payload, static_cast<size_t>(length));
    // The arrival was already acknowledged and the sender has let the
    // command go: a refused command stays first in line for the next call.
    if (filter != nullptr && filter(static_cast<const uint8_t*>(destination), length) == 0) return 0;
    FreeReceiveSlot(slot);
    s.expectedSequence[from] = static_cast<uint16_t>(s.expectedSequence[from] + 1);
    if (sender != nullptr) *sender = from;
    QueueLinkAck(from, s.expectedSequence[from]);
    return length;
  }
}

// The timer runs 0 to 37 and acts only at 0. The count grows only when a packet was queued, so a
// command is sent up to 61 times (counts 0 to 60); the next turn at 0 finds 61 > 60 and declares
// the link lost.
void RunLinkResendRule() {
  LinkState& s = *gLinkState;
  if (s.resendTimer == 0) {
    if (s.resendCount > kLinkResendLimit) {
      ShowLinkErrorScreen();
      s.stage = kLinkStageLost;
    } else {
      LinkCommandSlot& oldest = s.sendSlots[s.oldestSendSlot % kLinkSendSlots];
      // The packet is read straight out of the slot from `marker` on, so the slot's fields must
      // keep the layout HandleLinkCommandPacket expects: sender at byte 1, sequence at 2, length
      // at 4, then the payload.
      if (oldest.marker == kLinkKindCommand &&
          QueueLinkPacket(&oldest.marker, oldest.length + kLinkCommandHeaderBytes) >= 0) {
        s.resendCount = static_cast<uint8_t>(s.resendCount + 1);
        s.awaitingAck = 1;
      }
    }
  }
  s.resendTimer = static_cast<uint8_t>((s.resendTimer + 1) % kLinkResendPeriod);
}

void HandleLinkAckPacket(const uint8_t* bytes) {
  LinkState& s = *gLinkState;
  const int acker = bytes[1] >> 4;
  const int sender = bytes[1] & 15;
  if (acker >= kLinkPositions || sender >= kLinkPositions) {
    LogLinkGuard(kLinkGuardPosition);
    return;
  }
  const uint16_t value = CommandReadU16(bytes + 2);
  // An acknowledgement carries the number after the command it confirms: with ackedSequence at 7
  // only the value 8 counts, and late answers to earlier commands are ignored.
  if (s.awaitingAck != 1 || acker == s.ownId || sender != s.ownId ||
      value != static_cast<uint16_t>(s.ackedSequence + 1)) {
    return;
  }
  s.ackMask |= static_cast<uint8_t>(1 << acker);
  LinkCommandSlot& oldest = s.sendSlots[s.oldestSendSlot % kLinkSendSlots];
  oldest.acked = s.ackMask;
  // The command stays until each active console has answered: active 0b0110 with 0b0010
  // acknowledged still waits for 0b0100.
  if ((s.activeMask & ~s.ackMask) != 0) return;
  s.ackedSequence = static_cast<uint16_t>(s.ackedSequence + 1);
  oldest.marker = 0;
  s.oldestSendSlot = static_cast<uint8_t>((s.oldestSendSlot + 1) % kLinkSendSlots);
  s.awaitingAck = 0;
  s.ackMask = 0;
  // A zero timer lets the next waiting command go out on the next run of the resend rule instead
  // of after the rest of the period.
  s.resendTimer = 0;
  s.resendCount = 0;
}

bool StoreReceivedCommand(int sender, uint16_t sequence, const void* payload, int length) {
  LinkState& s = *gLinkState;
  if (sender < 0 || sender >= kLinkPositions) {
    LogLinkGuard(kLinkGuardPosition);
    return false;
  }
  if (length < 0 || length > kLinkCommandMaxBytes) {
    LogLinkGuard(kLinkGuardLength);
    return false;
  }
  LinkCommandSlot& slot = s.receiveSlots[s.receiveWriteSlot % kLinkReceiveSlots];
  // A full ring refuses the newcomer rather than overwrite a command not yet taken.
  // HandleLinkCommandPacket then sends no acknowledgement, so the sender will try again.
  if (slot.marker == kLinkKindCommand) {
    LogLinkGuard(kLinkGuardReceiveFull);
    return false;
  }
  slot.acked = 0;
  slot.marker = kLinkKindCommand;
  slot.sender = static_cast<uint8_t>(sender);
  slot.sequence = sequence;
  slot.length = static_cast<uint16_t>(length);
  if (length > 0) std::memcpy(slot.payload, payload, static_cast<size_t>(length));
  s.receiveWriteSlot = static_cast<uint8_t>((s.receiveWriteSlot + 1) % kLinkReceiveSlots);
  return true;
}

bool HandleLinkCommandPacket(const uint8_t* bytes, int size) {
  LinkState& s = *gLinkState;
  const int from = bytes[1];
  if (from >= kLinkPositions) {
    LogLinkGuard(kLinkGuardPosition);
    return false;
  }
  if (from == s.ownId) return false;
  const uint16_t sequence = CommandReadU16(bytes + 2);
  const int length = CommandReadU16(bytes + 4);
  // The claimed length must fit both a slot's payload and the bytes that really came with the
  // packet.
  if (length > kLinkCommandMaxBytes || length + kLinkCommandHeaderBytes > size) {
    LogLinkGuard(kLinkGuardLength);
    return false;
  }
  // Repeating the expected number lets a sender whose acknowledgement was lost stop resending.
  if (sequence != s.expectedSequence[from]) {
    QueueLinkAck(from, s.expectedSequence[from]);
    return true;
  }
  if (!StoreReceivedCommand(from, sequence, bytes + kLinkCommandHeaderBytes, length)) return false;
  // Acknowledges one past the stored command while expectedSequence itself stays put until
  // ReceiveLinkCommand takes it.
  QueueLinkAck(from, static_cast<uint16_t>(s.expectedSequence[from] + 1));
  return false;
}
