// What each packet kind does to the link record, and the master's answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/sound/music_player.h"
#include "link/link_arena_state.h"
#include "link/link_packets.h"
#include "link/serial_link.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/link_wire.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/song_writer.h"

namespace {

using LinkKindsBytes = std::vector<uint8_t>;

// Song 108 is entered for this player, so the sound test can tell from this one player whether the
// song started.
constexpr int kLinkKindsSoundPlayer = 5;

// No second console runs here: each test writes framed packets straight into a receive ring, has
// them parsed, and then looks at the link record, the arena and whatever was put in the send ring.
class LinkKindsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Fresh();
  }
  // The table tests call this again before every case, because their cases share one fixture.
  // Clearing the arena as well keeps a cached status or team name of one case from satisfying the
  // next. The record is left as position 0, not yet running.
  static void Fresh() {
    ResetLinkState();
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    gLinkState->transferMode = kLinkModePacket;
    gLinkState->stage = kLinkStagePositionKnown;
    gLinkState->ownId = 0;
  }
  // One packet arrives from position k and is read.
  static std::vector<LinkKindsBytes> Deliver(int k, const LinkKindsBytes& bytes) {
    FeedLinkWords(k, FrameLinkPacket(bytes));
    FeedLinkWords(k, {kLinkIdleWord, kLinkIdleWord});
    ParseLinkPackets();
    // Draining returns just the replies and also empties the send ring, so they can't show up in a
    // later delivery.
    return SplitLinkPackets(DrainLinkSendRing());
  }
};

TEST_F(LinkKindsTest, SoundCallPlaysUnlessSoundEffectsAreOff) {
  RomBuilder rom;
  SongWriter songs(rom);
  songs.SetAllPlayers();
  // A track holding only the end command is enough, since the test looks at the player's song
  // field and not at any notes.
  const TrackWriter track = TrackWriter().Command(song::kEnd);
  songs.SetSong(108, songs.AddSong({&track, 1}, 0), kLinkKindsSoundPlayer);
  rom.Install();
  // Effects on has to come first: the loop sets the option bit but never clears it.
  for (bool off : {false, true}) {
    SCOPED_TRACE(off);
    // Initialised in each round, so that the song started in the first round isn't still on the
    // player when the second expects none.
    SoundInit();
    Fresh();
    if (off) GameOptions() |= kOptionSoundEffectsOff;
    Deliver(2, {kLinkKindSoundCall, 2, 0, 0});
    EXPECT_EQ(GetMusicPlayer(kLinkKindsSoundPlayer)->song != 0, !off);
  }
}

// These packets all arrive on position 1's ring, yet the position acted on is the one named inside
// the packet. Kinds 0x85 to 0x87 name it in bytes 2 and 3, low byte first, so 0x2C, 1 is 0x12C =
// 300; kind 0x89 names it in byte 1, so sender 3 sets bit 3 of the ready mask.
TEST_F(LinkKindsTest, ShortKinds) {
  struct Case {
    const char* name;
    LinkKindsBytes bytes;
    std::function<void(LinkState&)> before;
    std::function<void(const LinkState&)> check;
  };
  auto none = [](LinkState&) {};
  const uint8_t unchanged[4] = {0, 0, 0, 0};
  // Relies on the cleared record: status and ready mask must still be zero, and the stage must be
  // the one the set-up gave.
  auto untouched = [&](const LinkState& s) {
    EXPECT_EQ(s.stage, kLinkStagePositionKnown);
    EXPECT_EQ(std::memcmp(s.playerStatus, unchanged, 4), 0);
    EXPECT_EQ(s.readyMask, 0);
  };
  const Case cases[] = {
      {"0x85 for a position not joined",
       {0x85, 0, 2, 0},
       none,
       [](const LinkState& s) {
         EXPECT_EQ(s.playerStatus[2], kLinkPlayerRefused);
         EXPECT_EQ(s.stage, kLinkStageRunning);
       }},
      {"0x85 for a joined position",
       {0x85, 0, 1, 0},
       [](LinkState& s) { s.activeMask = 3; },
       [](const LinkState& s) {
         // Mask 3 already holds position 1, so the refusal changes neither its status nor the
         // stage.
         EXPECT_EQ(s.playerStatus[1], 0);
         EXPECT_EQ(s.stage, kLinkStagePositionKnown);
       }},
      {"0x86 joins",
       {0x86, 0, 2, 0},
       [](LinkState& s) { s.silence[2] = 9; },
       [](const LinkState& s) {
         EXPECT_EQ(s.playerStatus[2], kLinkPlayerJoined);
         EXPECT_EQ(s.activeMask, 0b100);
         // The count was set to 9 beforehand, so a zero shows that joining restarts it.
         EXPECT_EQ(s.silence[2], 0);
         EXPECT_EQ(gLinkArena.cachedStatus[2], 1);
       }},
      {"0x87 for a position not joined",
       {0x87, 0, 2, 0},
       [](LinkState& s) {
         s.ownId = 1;
         s.lastSiocnt = 3 << kSerialPositionShift;
       },
       [](const LinkState& s) {
         // The packet names position 2 only, but positions 1 to 3 all take status 2, while
         // position 0 keeps its 0.
         const uint8_t want[4] = {0, 2, 2, 2};
         EXPECT_EQ(std::memcmp(s.playerStatus, want, 4), 0);
         EXPECT_EQ(s.stage, kLinkStageRunning);
       }},
      {"0x87 for a joined position",
       {0x87, 0, 2, 0},
       [](LinkState& s) { s.activeMask = 4; },
       [](const LinkState& s) {
         EXPECT_EQ(s.playerStatus[2], 0);
         EXPECT_EQ(s.stage, kLinkStagePositionKnown);
       }},
      {"0x89 ready", {0x89, 3, 0, 0}, none, [](const LinkState& s) { EXPECT_EQ(s.readyMask, 0b1000); }},
      {"0x85 position 4 dropped", {0x85, 0, 4, 0}, none, untouched},
      {"0x86 position 300 dropped",
       {0x86, 0, 0x2C, 1},
       none,
       [](const LinkState& s) { EXPECT_EQ(s.activeMask, 0); }},
      {"0x87 position 5 dropped", {0x87, 0, 5, 0}, none, untouched},
      {"0x89 sender 8 dropped", {0x89, 8, 0, 0}, none, untouched},
      {"0x88 ignored", {0x88, 0, 2, 0}, none, untouched},
      {"0x8D ignored", {0x8D, 0, 2, 0}, none, untouched},
      {"0x8F at 4 bytes ignored",
       {0x8F, 1, 0, 0},
       none,
       [](const LinkState& s) { EXPECT_EQ(s.receiveWriteSlot, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.before(*gLinkState);
    // None of these kinds is answered, whether it is acted on or dropped.
    EXPECT_TRUE(Deliver(1, c.bytes).empty());
    c.check(*gLinkState);
  }
}

TEST_F(LinkKindsTest, AcknowledgementConditions) {
  struct Case {
    const char* name;
    LinkKindsBytes bytes;
    uint8_t activeMask;
    uint8_t awaitingAck;
    uint8_t wantAckMask;  // after the reader's own bit
    uint16_t wantAckedSequence;
  };
  // Byte 1 holds the acknowledging position in its high half and the command's sender in its low
  // half; byte 2 holds the sequence, which must be one past the 4 already acknowledged. So 0x10
  // with 5 is position 1 answering position 0: its bit joins the reader's own, 0b001 | 0b010 =
  // 0b011. With active mask 0b0111 position 2 still owes; with 0b0011 all have answered, and the
  // mask returns to 0 as the sequence becomes 5.
  const Case cases[] = {
      {"taken, others still owing", {0x8E, 0x10, 5, 0}, 0b0111, 1, 0b011, 4},
      {"completes the command", {0x8E, 0x10, 5, 0}, 0b0011, 1, 0, 5},
      {"not awaiting", {0x8E, 0x10, 5, 0}, 0b0011, 0, 0b001, 4},
      {"own acknowledgement", {0x8E, 0x00, 5, 0}, 0b0011, 1, 0b001, 4},
      {"for another sender", {0x8E, 0x12, 5, 0}, 0b0011, 1, 0b001, 4},
      {"stale value", {0x8E, 0x10, 4, 0}, 0b0011, 1, 0b001, 4},
      {"acker above 3", {0x8E, 0x50, 5, 0}, 0b0011, 1, 0b001, 4},
      {"sender above 3", {0x8E, 0x14, 5, 0}, 0b0011, 1, 0b001, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    LinkState& s = *gLinkState;
    s.activeMask = c.activeMask;
    s.awaitingAck = c.awaitingAck;
    s.ackedSequence = 4;
    s.resendCount = 3;
    // Slot 7 is the single outstanding command, so completing it moves the oldest slot to 8, level
    // with the write slot.
    s.oldestSendSlot = 7;
    s.sendWriteSlot = 8;
    s.sendSlots[7].marker = kLinkKindCommand;
    Deliver(1, c.bytes);
    EXPECT_EQ(s.ackMask, c.wantAckMask);
    EXPECT_EQ(s.ackedSequence, c.wantAckedSequence);
    const bool done = c.wantAckedSequence == 5;
    EXPECT_EQ(s.oldestSendSlot, done ? 8 : 7);
    EXPECT_EQ(s.sendSlots[7].marker, done ? 0 : kLinkKindCommand);
    EXPECT_EQ(s.resendCount, done ? 0 : 3);
    if (c.wantAckMask == 0b011) {
      EXPECT_EQ(s.sendSlots[7].acked, 0b011);
    }
  }
}

TEST_F(LinkKindsTest, StatusIsAnsweredOnlyByTheMaster) {
  struct Case {
    const char* name;
    uint8_t ownId;
    uint16_t stage;
    uint8_t activeMask;
    uint8_t tag;
    int size;
    std::vector<LinkKindsBytes> replies;
  };
  // A position already in the active mask is welcomed again even with another tag and a running
  // link, so a repeated status gets the same 0x86. For one not joined, a different tag gives 0x87,
  // and a matching tag gives 0x85 once running or 0x86 before. Byte 2 of the reply repeats the
  // asking position.
  const Case cases[] = {
      {"same tag, not running: joins", 0, 5, 0, 0, 22, {{0x86, 0, 2, 0}}},
      {"already joined", 0, 6, 0b100, 7, 22, {{0x86, 0, 2, 0}}},
      {"same tag, running: refused", 0, 6, 0, 0, 22, {{0x85, 0, 2, 0}}},
      {"other tag: refused", 0, 5, 0, 7, 10, {{0x87, 0, 2, 0}}},
      {"not the master", 1, 5, 0, 0, 22, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    gLinkState->ownId = c.ownId;
    gLinkState->stage = c.stage;
    gLinkState->activeMask = c.activeMask;
    LinkKindsBytes bytes(static_cast<size_t>(c.size), 0);
    bytes[0] = kLinkKindStatus;
    bytes[1] = 2;
    bytes[2] = c.tag;
    // The name starts at byte 6, and its 15 characters end at byte 20, leaving byte 21 as the
    // terminating zero of the 22.
    if (c.size == 22) std::memcpy(&bytes[6], "TEAM-NAME-ABCDE", 15);
    EXPECT_EQ(Deliver(2, bytes), c.replies);
    // The name is stored even by a console that isn't the master and sends no reply; the 10-byte
    // form leaves it empty.
    EXPECT_STREQ(gLinkArena.teamNames[2], c.size == 22 ? "TEAM-NAME-ABCDE" : "");
  }
}

TEST_F(LinkKindsTest, GroupQueries) {
  struct Case {
    uint8_t activeMask;
    int joined;  // positions 0.. with status 5
    int count;
    bool complete;
  };
  // Only the low four bits count, so 0xF3 is two players. In 0b0101 with two joined, positions 0
  // and 1 have the status but active position 2 does not, so the group is incomplete. An empty
  // group is not complete either.
  const Case cases[] = {
      {0b0011, 2, 2, true},  {0b0011, 1, 2, false}, {0b0111, 3, 3, true}, {0b1111, 4, 4, true},
      {0b1111, 3, 4, false}, {0b0101, 2, 2, false}, {0xF3, 2, 2, false},  {0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.activeMask} << " joined " << c.joined);
    Fresh();
    gLinkState->activeMask = c.activeMask;
    for (int k = 0; k < c.joined; ++k) gLinkState->playerStatus[k] = kLinkPlayerJoined;
    EXPECT_EQ(CountActiveLinkPlayers(), c.count);
    EXPECT_EQ(IsLinkGroupComplete(), c.complete);
    EXPECT_EQ(IsLinkPlayerActive(1), (c.activeMask & 2) != 0);
    // Mask 0xF3 has bit 4 set, so this also shows that the position is range-checked before the
    // bit is read.
    EXPECT_FALSE(IsLinkPlayerActive(4));
  }
}

TEST_F(LinkKindsTest, ReplyIsDroppedWhenTheSendRingIsFull) {
  gLinkRings->sendWrite = 100;
  gLinkRings->sendRead = 104;  // room for three words
  LinkKindsBytes status(22, 0);
  status[0] = kLinkKindStatus;
  status[1] = 2;
  // Fed by hand because Deliver would drain the send ring, whose nearly full state is what is
  // being tested.
  FeedLinkWords(2, FrameLinkPacket(status));
  FeedLinkWords(2, {kLinkIdleWord, kLinkIdleWord});
  ParseLinkPackets();
  // An unmoved write position means that the reply was dropped whole, with no part of it queued.
  EXPECT_EQ(gLinkRings->sendWrite, 100);
  EXPECT_EQ(gLinkRings->receiveRead[2], 15) << "the status packet itself was taken";
}

TEST_F(LinkKindsTest, EachGuardKindIsLoggedOnce) {
  StderrCapture capture;
  // Sender 9 here and acknowledging position 7 below are both out of range: five dropped packets
  // that may add one log line at most.
  for (int i = 0; i < 3; ++i) Deliver(1, {kLinkKindReady, 9, 0, 0});
  for (int i = 0; i < 2; ++i) Deliver(1, {kLinkKindAck, 0x70, 0, 0});
  const std::string log = capture.Take();
  size_t lines = 0;
  for (size_t at = log.find("position above 3"); at != std::string::npos;
       at = log.find("position above 3", at + 1)) {
    ++lines;
  }
  // Once per program run: an earlier test of this executable may have logged it.
  EXPECT_LE(lines, 1u);
  EXPECT_EQ(gLinkState->readyMask, 0);
}

}  // namespace
