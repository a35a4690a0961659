// The link packet framing and the packet reader, on untrusted word streams.
#include "link/link_packets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "link/serial_link.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/link_wire.h"

namespace {

using LinkPacketsWords = std::vector<uint16_t>;

// A ready packet's bytes are its kind, the sender and two zeros. Sender 2 sets bit 2 of
// `readyMask`, which is the 0b100 expected in the tests below.
const std::vector<uint8_t> kLinkPacketsReady2 = {kLinkKindReady, 2, 0, 0};
// The parser leaves a packet alone until two more words have arrived behind it, so streams meant
// to be taken end with this pair.
const LinkPacketsWords kLinkPacketsPad = {kLinkIdleWord, kLinkIdleWord};

LinkPacketsWords LinkPacketsJoin(std::initializer_list<LinkPacketsWords> parts) {
  LinkPacketsWords all;
  for (const LinkPacketsWords& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Builds a command's bytes: a six-byte header with the sender in byte 1, the sequence in byte 2
// and the payload length in byte 4, followed by the payload. The guard tests below spoil single
// header bytes by these positions.
std::vector<uint8_t> LinkPacketsCommand(int sender, int sequence, std::vector<uint8_t> payload) {
  std::vector<uint8_t> bytes = {kLinkKindCommand,
                                static_cast<uint8_t>(sender),
                                static_cast<uint8_t>(sequence),
                                0,
                                static_cast<uint8_t>(payload.size()),
                                0};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

class LinkPacketsTest : public ConsoleTest {
 protected:
  // The state is reset before the mode, stage and own id are set, so the reset cannot undo them.
  // Own id 0 makes packets from senders 1 to 3 come from others.
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetLinkState();
    gLinkState->transferMode = kLinkModePacket;
    gLinkState->stage = kLinkStageRunning;
    gLinkState->ownId = 0;
  }
};

// Checksum A of the ready packet is the sum of the header, the count and the payload: 0x4FFF + 2 +
// 0x0089 = 0x508A. In both goldens A and B add up to 0x4FFF in 16 bits.
TEST_F(LinkPacketsTest, FramingGoldens) {
  // The ready packet: n 2, both checksums.
  EXPECT_EQ(FrameLinkPacket({kLinkKindReady, 0, 0, 0}),
            (LinkPacketsWords{0x4FFF, 2, 0x508A, 0xFF75, 0x0089, 0}));
  // No payload: A is the header alone, B is 0.
  EXPECT_EQ(FrameLinkPacket({}), (LinkPacketsWords{0x4FFF, 0, 0x4FFF, 0}));
  // An odd last byte is not sent.
  EXPECT_EQ(FrameLinkPacket({1, 2, 3}).size(), 5u);
  // Counts above 128 are refused and queue nothing.
  std::vector<uint8_t> big(129, 1);
  EXPECT_EQ(QueueLinkPacket(big.data(), 129), -1);
  EXPECT_EQ(QueueLinkPacket(big.data(), 128), 64);
  // Four framing words and 64 payload words make 68. Words left behind by the refused packet would
  // have pushed the index further.
  EXPECT_EQ(gLinkRings->sendWrite, 68);
}

TEST_F(LinkPacketsTest, CommandOfFourBytesTravelsAsNineHalfwords) {
  // Six header bytes and four payload bytes make ten, or five halfwords, which is the count in
  // `words[1]`. The four framing words bring the total to nine.
  const uint8_t payload[4] = {1, 2, 3, 4};
  ASSERT_EQ(SendLinkCommand(payload, 4), 0);
  RunLinkResendRule();
  const LinkPacketsWords words = DrainLinkSendRing();
  ASSERT_EQ(words.size(), 9u);
  EXPECT_EQ(words[1], 5);
  EXPECT_EQ(SplitLinkPackets(words)[0], LinkPacketsCommand(0, 0, {1, 2, 3, 4}));
}

TEST_F(LinkPacketsTest, RingThatFillsMidPacketLeavesTheWriteIndex) {
  LinkRings& r = *gLinkRings;
  r.sendWrite = 100;
  // The packet needs six words, four of framing and two of payload, and the gap of six offers only
  // five. The write index must move only once the whole packet fits, or the sender would pick up a
  // truncated one. One more free place, with the read index at 107, is enough.
  r.sendRead = 106;  // room for five words, one place always left free
  const uint8_t bytes[4] = {kLinkKindReady, 0, 0, 0};
  EXPECT_EQ(QueueLinkPacket(bytes, 4), -1);
  EXPECT_EQ(r.sendWrite, 100);
  r.sendRead = 107;
  EXPECT_EQ(QueueLinkPacket(bytes, 4), 2);
  EXPECT_EQ(r.sendWrite, 106);
}

// `frames` is the number of parser calls, and `readIndex` is where the receive ring's read
// position must stand afterwards. It shows how many words were consumed even when the packet was
// dropped.
struct LinkPacketsParseCase {
  const char* name;
  LinkPacketsWords stream;
  int frames;
  uint8_t readyMask;
  int readIndex;
};

TEST_F(LinkPacketsTest, ParserTable) {
  const LinkPacketsWords ready = FrameLinkPacket(kLinkPacketsReady2);
  LinkPacketsWords badA = ready;
  badA[2] ^= 1;
  LinkPacketsWords badB = ready;
  badB[3] ^= 0x100;
  const LinkPacketsWords ready1 = FrameLinkPacket({kLinkKindReady, 1, 0, 0});
  const LinkPacketsWords sixBytes = FrameLinkPacket({kLinkKindReady, 2, 0, 0, 0, 0});
  const LinkPacketsWords empty = FrameLinkPacket({});
  const LinkPacketsWords readySender5 = FrameLinkPacket({kLinkKindReady, 5, 0, 0});
  // A packet with a bad checksum, size or sender is consumed whole: size 6 takes 4 + 3 = 7 words.
  // A count of 129 cannot be trusted as a length, so only the header word is skipped; the next
  // call then passes over the 129 and takes the packet behind it, ending at 2 + 6 = 8.
  const LinkPacketsParseCase cases[] = {
      {"plain", LinkPacketsJoin({ready, kLinkPacketsPad}), 1, 0b100, 6},
      {"garbage before the header", LinkPacketsJoin({{0x1234, 0x7FFF, 0}, ready, kLinkPacketsPad}), 1, 0b100,
       9},
      {"bad checksum A", LinkPacketsJoin({badA, kLinkPacketsPad}), 1, 0, 6},
      {"bad checksum B", LinkPacketsJoin({badB, kLinkPacketsPad}), 1, 0, 6},
      {"waits for two words past the packet", ready, 1, 0, 0},
      {"fewer than five words", {0x4FFF, 2, 0x508A, 0xFF75}, 1, 0, 0},
      {"n 129 skips one word", LinkPacketsJoin({{0x4FFF, 129, 0, 0, 0, 0, 0}, kLinkPacketsPad}), 1, 0, 1},
      {"n 129 then a packet", LinkPacketsJoin({{0x4FFF, 129}, ready, kLinkPacketsPad}), 2, 0b100, 8},
      {"size 6 refused", LinkPacketsJoin({sixBytes, kLinkPacketsPad}), 1, 0, 7},
      {"size 0 refused", LinkPacketsJoin({empty, kLinkPacketsPad}), 1, 0, 4},
      {"sender above 3 dropped", LinkPacketsJoin({readySender5, kLinkPacketsPad}), 1, 0, 6},
      {"one packet per frame", LinkPacketsJoin({ready1, ready, kLinkPacketsPad}), 1, 0b010, 6},
      {"the second next frame", LinkPacketsJoin({ready1, ready, kLinkPacketsPad}), 2, 0b110, 12},
  };
  for (const LinkPacketsParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    gLinkState->transferMode = kLinkModePacket;
    gLinkState->ownId = 0;
    // The words arrive on ring 1 although most packets name sender 2, so the mask bit comes from
    // the packet's sender byte and not from the ring.
    FeedLinkWords(1, c.stream);
    for (int f = 0; f < c.frames; ++f) ParseLinkPackets();
    EXPECT_EQ(gLinkState->readyMask, c.readyMask);
    EXPECT_EQ(gLinkRings->receiveRead[1], c.readIndex);
  }
}

TEST_F(LinkPacketsTest, IncompletePacketIsTakenWhenCompletedNextFrame) {
  const LinkPacketsWords ready = FrameLinkPacket(kLinkPacketsReady2);
  // Only the four framing words arrive at first. The read index has to stay at 0, because moving
  // past the header would make the rest of the packet unrecognisable in the next frame.
  FeedLinkWords(3, {ready.begin(), ready.begin() + 4});
  ParseLinkPackets();
  EXPECT_EQ(gLinkState->readyMask, 0);
  EXPECT_EQ(gLinkRings->receiveRead[3], 0);
  FeedLinkWords(3, LinkPacketsJoin({{ready.begin() + 4, ready.end()}, kLinkPacketsPad}));
  ParseLinkPackets();
  EXPECT_EQ(gLinkState->readyMask, 0b100);
}

TEST_F(LinkPacketsTest, ParserRunsOnlyInPacketMode) {
  gLinkState->transferMode = kLinkModeDirect;
  // The same stream is accepted in packet mode, so the mode alone explains why neither the mask
  // nor the read index changes.
  FeedLinkWords(1, LinkPacketsJoin({FrameLinkPacket(kLinkPacketsReady2), kLinkPacketsPad}));
  ParseLinkPackets();
  EXPECT_EQ(gLinkState->readyMask, 0);
  EXPECT_EQ(gLinkRings->receiveRead[1], 0);
}

TEST_F(LinkPacketsTest, OwnCommandIsIgnored) {
  // The command names sender 0, which is also the own id. It must neither take a receive slot nor
  // be acknowledged.
  FeedLinkWords(0,
                LinkPacketsJoin({FrameLinkPacket(LinkPacketsCommand(0, 0, {9, 9, 9, 9})), kLinkPacketsPad}));
  ParseLinkPackets();
  EXPECT_EQ(gLinkState->receiveWriteSlot, 0);
  EXPECT_EQ(gLinkState->receiveSlots[0].marker, 0);
  EXPECT_TRUE(DrainLinkSendRing().empty());
}

TEST_F(LinkPacketsTest, DuplicatesLetTheParserGoOnWithTheSamePosition) {
  // Sequences 3 and 4 lie behind the expected 5 and count as duplicates. They do not use up the
  // one packet handled per call, so a sender repeating old commands cannot hold up the new one;
  // sequence 5 does, and the ready packet waits for the second call.
  gLinkState->expectedSequence[2] = 5;
  const LinkPacketsWords old3 = FrameLinkPacket(LinkPacketsCommand(2, 3, {1, 2, 3, 4}));
  const LinkPacketsWords old4 = FrameLinkPacket(LinkPacketsCommand(2, 4, {1, 2, 3, 4}));
  const LinkPacketsWords fresh = FrameLinkPacket(LinkPacketsCommand(2, 5, {7, 7, 7, 7}));
  const LinkPacketsWords ready = FrameLinkPacket({kLinkKindReady, 2, 0, 0});
  FeedLinkWords(2, LinkPacketsJoin({old3, old4, fresh, ready, kLinkPacketsPad}));
  ParseLinkPackets();
  // Both duplicates answered with the current expected number, the new one
  // stored and answered with expected + 1; the ready packet waits.
  const std::vector<std::vector<uint8_t>> replies = SplitLinkPackets(DrainLinkSendRing());
  EXPECT_EQ(replies,
            (std::vector<std::vector<uint8_t>>{
                {kLinkKindAck, 0x02, 5, 0}, {kLinkKindAck, 0x02, 5, 0}, {kLinkKindAck, 0x02, 6, 0}}));
  EXPECT_EQ(gLinkState->receiveSlots[0].marker, kLinkKindCommand);
  EXPECT_EQ(gLinkState->receiveSlots[0].sequence, 5);
  EXPECT_EQ(gLinkState->readyMask, 0);
  ParseLinkPackets();
  EXPECT_EQ(gLinkState->readyMask, 0b100);
}

// Commands whose declared length does not fit, or that would overwrite a
// waiting command, are dropped unacknowledged.
TEST_F(LinkPacketsTest, CommandGuards) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool slotBusy;
  };
  std::vector<uint8_t> declaredTooLong = LinkPacketsCommand(1, 0, {1, 2, 3, 4});
  declaredTooLong[4] = 5;  // 5 + 6 bytes in a 10-byte packet
  // A packet holds at most 128 bytes, so a six-byte header leaves 122 for the payload; a declared
  // 123 is one too many.
  std::vector<uint8_t> over122(128, 0);
  over122[0] = kLinkKindCommand;
  over122[1] = 1;
  over122[4] = 123;
  std::vector<uint8_t> sender4 = LinkPacketsCommand(4, 0, {1, 2, 3, 4});
  const Case cases[] = {
      {"length beyond the packet", declaredTooLong, false},
      {"length above 122", over122, false},
      {"sender above 3", sender4, false},
      {"receive slot still full", LinkPacketsCommand(1, 0, {1, 2, 3, 4}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    gLinkState->transferMode = kLinkModePacket;
    gLinkState->ownId = 0;
    if (c.slotBusy) {
      // The waiting command carries sequence 77 and the arriving one 0, so an overwrite would show
      // in the slot's sequence.
      gLinkState->receiveSlots[0].marker = kLinkKindCommand;
      gLinkState->receiveSlots[0].sender = 3;
      gLinkState->receiveSlots[0].sequence = 77;
    }
    FeedLinkWords(1, LinkPacketsJoin({FrameLinkPacket(c.bytes), kLinkPacketsPad}));
    ParseLinkPackets();
    // No acknowledgement may go out for a dropped command, since the other side would then take it
    // as received.
    EXPECT_TRUE(DrainLinkSendRing().empty());
    EXPECT_EQ(gLinkState->receiveWriteSlot, 0);
    EXPECT_EQ(gLinkState->receiveSlots[0].sequence, c.slotBusy ? 77 : 0);
  }
}

}  // namespace
