// Reads of the receive rings outside the packet proc: raw packets into a
// caller's buffer, direct words, and the presence bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/link_commands.h"
#include "link/link_packets.h"
#include "link/serial_link.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/link_wire.h"

namespace {

using LinkRawWords = std::vector<uint16_t>;

// Copies the parts into one stream in the order given, so a case can put stray words before a
// packet or idle words after it; an empty part adds nothing.
LinkRawWords LinkRawJoin(std::initializer_list<LinkRawWords> parts) {
  LinkRawWords all;
  for (const LinkRawWords& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each test starts from reset link state and empty queues. The read indices then start at 0, which
// is why the tests can compare them with plain word counts.
class LinkRawReadTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetLinkState();
    ClearLinkQueues();
  }
};

// Checks the return code together with the read index, since the index shows whether words were
// consumed or left for a later call. The ready packet has 4 payload bytes, or 2 words, and reading
// it moves the index by 2 + 4 = 6; two stray words in front make that 8.
TEST_F(LinkRawReadTest, ReturnCodesAndWhatIsTakenOffTheRing) {
  const LinkRawWords ready = FrameLinkPacket({kLinkKindReady, 1, 0, 0});
  LinkRawWords badSum = ready;
  // One flipped bit is enough to break the checksum while the length stays right, so the packet is
  // still consumed whole.
  badSum[3] ^= 1;
  const LinkRawWords pad = {kLinkIdleWord, kLinkIdleWord};
  // 22 bytes make 11 payload words, so dropping this packet moves the index by 11 + 4 = 15. The
  // destination holds 4 bytes, which forces the refusal.
  std::vector<uint8_t> status(22, 0x41);
  status[0] = kLinkKindStatus;
  struct Case {
    const char* name;
    LinkRawWords stream;
    int capacity;
    int result;
    int readAfter;
  };
  const Case cases[] = {
      {"empty ring", {}, 128, kLinkRawEmpty, 0},
      {"whole packet", LinkRawJoin({ready, pad}), 4, 4, 6},
      {"garbage before the header", LinkRawJoin({{1, 2}, ready, pad}), 4, 4, 8},
      {"incomplete stays for later", ready, 4, kLinkRawEmpty, 0},
      {"bad checksum is dropped", LinkRawJoin({badSum, pad}), 4, kLinkRawChecksum, 6},
      {"no header at all", {1, 2, 3}, 4, kLinkRawMalformed, 3},
      {"fewer than five words", {kLinkPacketHeader, 2, 0}, 4, kLinkRawMalformed, 0},
      {"count above 128 skips the header", {kLinkPacketHeader, 129, 0, 0, 0, 0}, 4, kLinkRawMalformed, 1},
      {"longer than the destination is dropped", LinkRawJoin({FrameLinkPacket(status), pad}), 4,
       kLinkRawMalformed, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLinkQueues();
    FeedLinkWords(2, c.stream);
    // The filler shows stray writes. The array is larger than the capacity passed in, so an
    // overrun lands in bytes that can be examined.
    uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(ReadRawLinkPacket(2, buffer, c.capacity), c.result);
    EXPECT_EQ(gLinkRings->receiveRead[2], c.readAfter);
    if (c.result > 0) {
      // Five bytes are compared for a four-byte packet: the fifth must still be filler.
      EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5),
                (std::vector<uint8_t>{kLinkKindReady, 1, 0, 0, 0xEE}));
    } else {
      EXPECT_EQ(buffer[0], 0xEE);
    }
  }
  // Other positions' rings are their own.
  ClearLinkQueues();
  // Only position 1 is fed, so position 0 must report an empty ring while position 1 returns its
  // packet.
  FeedLinkWords(1, LinkRawJoin({ready, pad}));
  uint8_t buffer[4];
  EXPECT_EQ(ReadRawLinkPacket(0, buffer, 4), kLinkRawEmpty);
  EXPECT_EQ(ReadRawLinkPacket(1, buffer, 4), 4);
}

// A direct read succeeds only when every position has a word waiting; otherwise it returns -2,
// fills the output with idle words and leaves the rings alone.
TEST_F(LinkRawReadTest, DirectWordsTakeOneEntryOfEachPositionOrNone) {
  uint16_t words[kLinkPositions] = {};
  EXPECT_EQ(ReadLinkWordsDirect(words), -2);
  for (uint16_t word : words) EXPECT_EQ(word, kLinkIdleWord);
  // One position still empty: nothing is taken from the others.
  for (int k = 0; k < 3; ++k) FeedLinkWords(k, {static_cast<uint16_t>(0x100 + k), 0x200});
  EXPECT_EQ(ReadLinkWordsDirect(words), -2);
  EXPECT_EQ(gLinkRings->receiveRead[0], 0);
  FeedLinkWords(3, {0x103});
  EXPECT_EQ(ReadLinkWordsDirect(words), 0);
  EXPECT_EQ(std::vector<uint16_t>(words, words + 4), (std::vector<uint16_t>{0x100, 0x101, 0x102, 0x103}));
  // Positions 0 to 2 still hold 0x200, but position 3 was given a single word, so the set is
  // incomplete again.
  EXPECT_EQ(ReadLinkWordsDirect(words), -2);  // position 3 ran dry
}

TEST_F(LinkRawReadTest, PresenceAndTheOldestSendSlot) {
  struct Case {
    uint8_t mask;
    int count;
  };
  // 0x0A has bits 1 and 3 set and counts 2. 0xF4 counts 1, because bits 4 to 7 lie outside the
  // four positions.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{0x0A, 2}, Case{0x0F, 4}, Case{0xF4, 1}}) {
    SCOPED_TRACE(c.mask);
    gLinkState->presentMask = c.mask;
    EXPECT_EQ(CountPresentLinkPlayers(), c.count);
    for (int k = 0; k < kLinkPositions; ++k) EXPECT_EQ(IsLinkPlayerPresent(k), ((c.mask >> k) & 1) != 0);
    EXPECT_FALSE(IsLinkPlayerPresent(-1));
    // With mask 0xF4 bit 4 is set, so this passes only if the position's range is checked before
    // the mask is.
    EXPECT_FALSE(IsLinkPlayerPresent(4));
  }
  EXPECT_EQ(GetLinkState(), gLinkState);
  EXPECT_EQ(PeekOldestSendSlot(), nullptr);
  const uint8_t payload[4] = {9, 8, 7, 6};
  const int slot = SendLinkCommand(payload, 4);
  // The slot is used as an array index below, so a refused send has to stop the test here.
  ASSERT_GE(slot, 0);
  EXPECT_EQ(PeekOldestSendSlot(), &gLinkState->sendSlots[slot]);
}

TEST_F(LinkRawReadTest, StoredCommandsAreTakenInOrderAndAFullSlotRefuses) {
  gLinkState->ownId = 0;
  const uint8_t a[2] = {1, 2};
  struct Case {
    int sender;
    int length;
    bool stored;
  };
  // Senders 4 and -1 lie just outside positions 0 to 3; lengths 123 and -1 are refused for a valid
  // sender.
  for (const Case& c : {Case{4, 2, false}, Case{-1, 2, false}, Case{2, 123, false}, Case{2, -1, false}}) {
    EXPECT_EQ(StoreReceivedCommand(c.sender, 0, a, c.length), c.stored);
  }
  // A refused command must not use up a slot, or the fill below would run out early.
  EXPECT_EQ(gLinkState->receiveWriteSlot, 0);
  for (int i = 0; i < kLinkReceiveSlots; ++i) {
    const uint8_t payload[1] = {static_cast<uint8_t>(i)};
    ASSERT_TRUE(StoreReceivedCommand(2, static_cast<uint16_t>(i), payload, 1));
  }
  EXPECT_FALSE(StoreReceivedCommand(2, 16, a, 2)) << "the oldest is still waiting";
  uint8_t buffer[4];
  int sender = -1;
  // Taking the oldest command frees its slot, so the store that was just refused succeeds
  // afterwards.
  ASSERT_EQ(ReceiveLinkCommand(buffer, 4, &sender, nullptr), 1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(sender, 2);
  EXPECT_TRUE(StoreReceivedCommand(2, 16, a, 2));
}

}  // namespace
