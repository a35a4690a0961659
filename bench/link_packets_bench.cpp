// The link's per-frame packet reader over four full receive rings (status
// packets of 128 bytes, and words with no header at all to scan), and one
// serial interrupt on the master in packet mode with words waiting to go.
// Targets: the reader under 20 us a frame, the interrupt under 0.5 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "link/link_packets.h"
#include "link/serial_link.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

void ReadyLink() {
  EnsureConsoleReady();
  ResetLinkState();
  gLinkState->transferMode = kLinkModePacket;
  gLinkState->stage = kLinkStageRunning;
  gLinkState->ownId = 1;  // not the master: status packets get no answer
}

// Fills every position's ring with `words` repeated (up to 511 entries).
void FillRings(const std::vector<uint16_t>& words) {
  LinkRings& r = *gLinkRings;
  for (int i = 0; i < kLinkReceiveRingEntries - 1; ++i) {
    for (int k = 0; k < kLinkPositions; ++k) r.receive[i][k] = words[i % words.size()];
  }
  for (int k = 0; k < kLinkPositions; ++k) r.receiveWrite[k] = kLinkReceiveRingEntries - 1;
}

void ParseFullRings(benchmark::State& state) {
  ReadyLink();
  std::vector<uint16_t> words;
  if (state.range(0) == 0) {
    std::vector<uint8_t> status(128, 0x41);
    status[0] = kLinkKindStatus;
    status[1] = 2;
    QueueLinkPacket(status.data(), 128);
    words.assign(gLinkRings->send, gLinkRings->send + gLinkRings->sendWrite);
  } else {
    words = {0x1234};
  }
  FillRings(words);
  for (auto _ : state) {
    for (int k = 0; k < kLinkPositions; ++k) gLinkRings->receiveRead[k] = 0;
    ParseLinkPackets();
    benchmark::DoNotOptimize(gLinkRings->receiveRead[3]);
  }
}
BENCHMARK(ParseFullRings)->Arg(0)->Arg(1);

void SerialInterrupt(benchmark::State& state) {
  ReadyLink();
  gLinkState->ownId = 0;
  gLinkDriver->masterFlag = 0;
  Reg16(kRegSerialControl) = kSerialAllReady;
  for (int k = 0; k < kLinkPositions; ++k)
    Reg16(kRegSerialMulti0 + 2 * k) = static_cast<uint16_t>(0x1000 + k);
  for (auto _ : state) {
    gLinkRings->sendWrite = static_cast<uint16_t>((gLinkRings->sendRead + 8) % kLinkSendRingWords);
    SerialTransferIrq();
    benchmark::DoNotOptimize(gLinkRings->receiveWrite[0]);
  }
}
BENCHMARK(SerialInterrupt);

}  // namespace
