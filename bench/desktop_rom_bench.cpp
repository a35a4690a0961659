// The start-up cost of a ROM: SHA-1 over a whole 32 MB dump and the open-bus
// fill of the ROM region. Goal: both together under 150 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "desktop/rom_check.h"
#include "port/core/rom_image.h"
#include "tests/harness/console_fixture.h"

namespace {

const std::vector<uint8_t>& FullSizeDump() {
  static const std::vector<uint8_t> dump = [] {
    std::vector<uint8_t> bytes(kMaxRomSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return bytes;
  }();
  return dump;
}

void BM_Sha1Of32Mb(benchmark::State& state) {
  const std::vector<uint8_t>& dump = FullSizeDump();
  char digest[kSha1HexLength + 1];
  for (auto _ : state) {
    Sha1HexDigest(dump.data(), dump.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dump.size()));
}
BENCHMARK(BM_Sha1Of32Mb)->Unit(benchmark::kMillisecond);

// A minimal dump leaves almost the whole region to the fill.
void BM_OpenBusFill(benchmark::State& state) {
  EnsureConsoleReady();
  const std::vector<uint8_t>& dump = FullSizeDump();
  for (auto _ : state) WriteRomImage(dump.data(), kMinRomSize);
}
BENCHMARK(BM_OpenBusFill)->Unit(benchmark::kMillisecond);

void BM_Sha1AndFill(benchmark::State& state) {
  EnsureConsoleReady();
  const std::vector<uint8_t>& dump = FullSizeDump();
  char digest[kSha1HexLength + 1];
  for (auto _ : state) {
    Sha1HexDigest(dump.data(), dump.size(), digest);
    WriteRomImage(dump.data(), kMinRomSize);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_Sha1AndFill)->Unit(benchmark::kMillisecond);

}  // namespace
