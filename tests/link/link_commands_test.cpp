// The reliable command channel between two consoles on the link rig.
#include "link/link_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/main_loop.h"
#include "link/link_error_screen.h"
#include "link/link_packets.h"
#include "link/serial_link.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/link_rig.h"
#include "tests/harness/link_wire.h"

namespace {

using LinkCommandsBytes = std::vector<uint8_t>;

struct LinkCommandsTaken {
  LinkCommandsBytes bytes;
  int sender;
  bool operator==(const LinkCommandsTaken&) const = default;
};

int gLinkCommandsRefusals;
int LinkCommandsRefuseTwice(const uint8_t*, int) { return gLinkCommandsRefusals-- > 0 ? 0 : 1; }

class LinkCommandsTest : public ConsoleTest {
 protected:
  // Console 1 takes whatever is waiting, into a buffer of `capacity` bytes.
  void TakeOnConsole1(int capacity = 128, LinkCommandFilter filter = nullptr) {
    rig.Use(1);
    uint8_t buffer[128] = {};
    int sender = -1;
    for (;;) {
      const int length = ReceiveLinkCommand(buffer, capacity, &sender, filter);
      if (length == 0) break;
      taken.push_back({LinkCommandsBytes(buffer, buffer + length), sender});
    }
    rig.Use(0);
  }
  int SendFrom0(const LinkCommandsBytes& bytes) {
    rig.Use(0);
    return SendLinkCommand(bytes.data(), static_cast<int>(bytes.size()));
  }
  void RunFrames(int frames, int capacity = 128, LinkCommandFilter filter = nullptr) {
    for (int f = 0; f < frames; ++f) {
      rig.Frame();
      TakeOnConsole1(capacity, filter);
    }
  }

  LinkRig rig;
  std::vector<LinkCommandsTaken> taken;
};

TEST_F(LinkCommandsTest, DeliveredOnceAndInOrder) {
  const LinkCommandsBytes a = {1, 2, 3, 4};
  const LinkCommandsBytes b(16, 0x22);
  const LinkCommandsBytes c(122, 0x33);
  const int slotA = SendFrom0(a);
  SendFrom0(b);
  SendFrom0(c);
  rig.Use(0);
  EXPECT_EQ(PendingLinkCommands(), 3);
  RunFrames(3 * 38);
  EXPECT_EQ(taken, (std::vector<LinkCommandsTaken>{{a, 0}, {b, 0}, {c, 0}}));
  rig.Use(0);
  EXPECT_EQ(PendingLinkCommands(), 0);
  EXPECT_EQ(rig.State(0).sendSlots[slotA].acked, rig.State(0).activeMask);
  EXPECT_EQ(rig.State(0).ackedSequence, 3);
  EXPECT_EQ(rig.State(1).expectedSequence[0], 3);
}

TEST_F(LinkCommandsTest, LostAcknowledgementIsRepairedByTheDuplicate) {
  const LinkCommandsBytes a = {9, 8, 7, 6};
  SendFrom0(a);
  rig.Silence(1, true);  // nothing console 1 sends arrives
  RunFrames(30);
  EXPECT_EQ(taken.size(), 1u);
  rig.Use(0);
  EXPECT_EQ(PendingLinkCommands(), 1);
  rig.Silence(1, false);
  RunFrames(60);
  rig.Use(0);
  EXPECT_EQ(PendingLinkCommands(), 0);
  EXPECT_EQ(rig.State(0).resendCount, 0);
  EXPECT_EQ(taken, (std::vector<LinkCommandsTaken>{{a, 0}}));
}

// The arrival is acknowledged, so the sender lets the command go; a command
// the filter leaves stays first in line and is taken by a later call.
TEST_F(LinkCommandsTest, FilterRefusalIsTakenLater) {
  const LinkCommandsBytes a = {1, 1, 1, 1};
  const LinkCommandsBytes b = {2, 2, 2, 2};
  SendFrom0(a);
  SendFrom0(b);
  gLinkCommandsRefusals = 1000;
  RunFrames(80, 128, LinkCommandsRefuseTwice);
  rig.Use(0);
  EXPECT_EQ(PendingLinkCommands(), 1);  // only the first went: the second waits its turn at the sender
  EXPECT_TRUE(taken.empty());
  gLinkCommandsRefusals = 1;
  RunFrames(80, 128, LinkCommandsRefuseTwice);
  EXPECT_EQ(taken, (std::vector<LinkCommandsTaken>{{a, 0}, {b, 0}}));
  rig.Use(0);
  EXPECT_EQ(PendingLinkCommands(), 0);
}

TEST_F(LinkCommandsTest, LongerCommandThanTheBufferIsTakenAndDiscarded) {
  const LinkCommandsBytes big(40, 0x44);
  const LinkCommandsBytes small = {5, 5, 5, 5};
  SendFrom0(big);
  SendFrom0(small);
  RunFrames(80, 4);
  EXPECT_EQ(taken, (std::vector<LinkCommandsTaken>{{small, 0}}));
  rig.Use(0);
  EXPECT_EQ(PendingLinkCommands(), 0);
}

TEST_F(LinkCommandsTest, SixtyOneSendsLoseTheLink) {
  SendFrom0({1, 2, 3, 4});
  rig.Use(0);
  int sends = 0;
  for (int frame = 0; frame <= 61 * 38; ++frame) {
    EXPECT_EQ(gLinkState->stage, kLinkStageRunning) << frame;
    LinkWatchdog();
    sends += static_cast<int>(SplitLinkPackets(DrainLinkSendRing()).size());
  }
  EXPECT_EQ(sends, 61);
  EXPECT_EQ(gLinkState->stage, kLinkStageLost);
  EXPECT_EQ(mainLoopRoutine, LinkErrorScreenFirstFrame) << "the error screen takes over";
}

TEST_F(LinkCommandsTest, ThirtyThirdOutstandingIsRefused) {
  rig.Use(0);
  const uint8_t payload[4] = {};
  for (int i = 0; i < kLinkSendSlots; ++i) EXPECT_EQ(SendLinkCommand(payload, 4), i);
  EXPECT_EQ(PendingLinkCommands(), 32);
  EXPECT_EQ(SendLinkCommand(payload, 4), -1);
  EXPECT_EQ(gLinkState->sendSlots[0].sequence, 0);  // the oldest is kept
  EXPECT_EQ(gLinkState->nextSequence, 32);
  EXPECT_EQ(SendLinkCommand(payload, kLinkCommandMaxBytes + 1), -1);
}

// The reader takes command packets of 10, 22, 42, 46 and 128 bytes only. A
// command of any other length would be sent again and again, never taken,
// and hold back every command after it: the sender refuses it, and the
// commands around it travel in order.
TEST_F(LinkCommandsTest, OnlyLengthsTheReaderTakesAreSentAndNoneHoldsUpTheRest) {
  struct LengthCase {
    int length;
    bool travels;
  };
  const LengthCase cases[] = {
      {0, false}, {1, false},  {2, false}, {3, false}, {4, true},   {5, false},   {8, false},  {15, false},
      {16, true}, {17, false}, {36, true}, {40, true}, {41, false}, {121, false}, {122, true}, {123, false},
  };
  std::vector<LinkCommandsTaken> expected;
  for (const LengthCase& c : cases) {
    const LinkCommandsBytes bytes(static_cast<size_t>(c.length), static_cast<uint8_t>(c.length));
    const LinkCommandsBytes marker = {0xEE, static_cast<uint8_t>(c.length), 0, 0};
    EXPECT_EQ(SendFrom0(bytes) >= 0, c.travels) << "length " << c.length;
    ASSERT_GE(SendFrom0(marker), 0);
    if (c.travels) expected.push_back({bytes, 0});
    expected.push_back({marker, 0});
  }
  RunFrames(600);
  EXPECT_EQ(taken, expected);
  rig.Use(0);
  EXPECT_EQ(PendingLinkCommands(), 0);
  EXPECT_EQ(gLinkState->stage, kLinkStageRunning);
}

}  // namespace
