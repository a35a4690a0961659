// The link packet reader and the command channel on arbitrary transfers.
// The input's first bytes set the own position, the joined positions, the
// link stage, the acknowledgement wait and how commands are taken (filter,
// destination size); the rest are transfers of four 16-bit words, one per
// position, delivered through the serial interrupt with the words in
// SIOMULTI0-3. Every four transfers a frame reads packets and takes
// commands, for a bounded number of frames.
//
// Seeds: KVD_FUZZ_SEEDS=<directory> writes inputs whose position 1 carries
// a packet of every kind, as the send ring frames them, and exits.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_seed.h"
#include "link/link_commands.h"
#include "link/link_packets.h"
#include "link/serial_link.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

struct Input {
  uint8_t ownId;  // mod 5; 4 is no position yet
  uint8_t activeMask;
  uint8_t stage;
  uint8_t awaitingAck;
  uint8_t take;  // bit 0 filter, bits 1-7 destination size
};

constexpr int kTransfersPerFrame = 4;
constexpr int kMaxFrames = 256;

int RefuseOddFirstBytes(const uint8_t* payload, int length) { return length == 0 || (payload[0] & 1) == 0; }

void RunInput(const Input& in, const uint8_t* data, size_t size) {
  ResetLinkState();
  LinkState& s = *gLinkState;
  s.ownId = in.ownId % 5 == 4 ? kLinkNoPosition : static_cast<uint8_t>(in.ownId % 5);
  s.activeMask = in.activeMask;
  s.stage = static_cast<uint16_t>(in.stage % 7);
  s.awaitingAck = in.awaitingAck;
  s.transferMode = kLinkModePacket;
  const int position = s.ownId == kLinkNoPosition ? 0 : s.ownId;
  Reg16(kRegSerialControl) = static_cast<uint16_t>(kSerialAllReady | (position << kSerialPositionShift));
  const int capacity = in.take >> 1;
  const LinkCommandFilter filter = (in.take & 1) != 0 ? RefuseOddFirstBytes : nullptr;
  const size_t transfers = size / 8;
  size_t t = 0;
  for (int frame = 0; frame < kMaxFrames && t < transfers; ++frame) {
    for (int i = 0; i < kTransfersPerFrame && t < transfers; ++i, ++t) {
      for (int k = 0; k < kLinkPositions; ++k) {
        uint16_t word;
        std::memcpy(&word, data + t * 8 + k * 2, 2);
        Reg16(kRegSerialMulti0 + 2 * k) = word;
      }
      SerialTransferIrq();
    }
    ParseLinkPackets();
    // Every third frame a raw read of one position, into the small capacity.
    if (frame % 3 == 2) {
      uint8_t raw[128];
      ReadRawLinkPacket(frame % kLinkPositions, raw, capacity < 128 ? capacity : 128);
    }
    uint8_t destination[128];
    int sender = -1;
    for (int taken = 0; taken < 32 && ReceiveLinkCommand(destination, capacity, &sender, filter) > 0;
         ++taken) {
    }
  }
}

std::vector<uint8_t> SeedFor(const std::vector<uint8_t>& payload) {
  ResetLinkState();
  QueueLinkPacket(payload.data(), static_cast<int>(payload.size()));
  std::vector<uint16_t> words(gLinkRings->send, gLinkRings->send + gLinkRings->sendWrite);
  words.push_back(kLinkIdleWord);
  words.push_back(kLinkIdleWord);
  const Input header = {0, 0b0011, 6, 1, 128 | 0};
  std::vector<uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  for (uint16_t word : words) {
    const uint16_t transfer[4] = {kLinkIdleWord, word, 0xFFFF, 0xFFFF};
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(transfer);
    bytes.insert(bytes.end(), raw, raw + sizeof transfer);
  }
  return bytes;
}

void WriteSeeds(const char* directory) {
  std::vector<uint8_t> status(22, 0);
  status[0] = kLinkKindStatus;
  status[1] = 1;
  std::vector<uint8_t> command = {kLinkKindCommand, 1, 0, 0, 4, 0, 1, 2, 3, 4};
  std::vector<uint8_t> longCommand(46, 0x40);
  longCommand[0] = kLinkKindCommand;
  longCommand[1] = 1;
  longCommand[2] = 0;
  longCommand[3] = 0;
  longCommand[4] = 40;
  longCommand[5] = 0;
  const std::vector<std::vector<uint8_t>> payloads = {
      {kLinkKindSoundCall, 1, 0, 0},
      {kLinkKindRefusedRunning, 0, 1, 0},
      {kLinkKindJoined, 0, 1, 0},
      {kLinkKindRefusedTag, 0, 2, 0},
      {kLinkKindReady, 1, 0, 0},
      {kLinkKindAck, 0x10, 1, 0},
      status,
      command,
      longCommand,
  };
  int n = 0;
  for (const std::vector<uint8_t>& payload : payloads) WriteFuzzSeed(directory, n++, SeedFor(payload));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnsureConsoleReady();
  if (const char* seeds = std::getenv("KVD_FUZZ_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(Input)) return 0;
  Input header;
  std::memcpy(&header, data, sizeof header);
  RunInput(header, data + sizeof header, size - sizeof header);
  return 0;
}
