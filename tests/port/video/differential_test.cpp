// The scanline renderer against the plain reference renderer, over thousands
// of seeded random scenes. KVD_VIDEO_SEED=<n> runs that one seed only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "tests/harness/console_fixture.h"
#include "tests/port/video/random_scene.h"
#include "tests/port/video/reference_renderer.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang's check needs its own nested #if, because a compiler without __has_feature could not parse
// the call inside the outer condition.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Shards run as separate tests, so ctest spreads them over its jobs.
constexpr int kShards = 8;
// That makes 8 * 400 = 3200 scenes in a plain build and 800 under AddressSanitizer.
constexpr int kSeedsPerShard = kSanitized ? 100 : 400;
constexpr int kMostFailingSeeds = 3;

struct SeedRange {
  uint64_t first;
  int count;
};

// With KVD_VIDEO_SEED set, shard 0 takes that seed and the other shards get an empty range, so
// they pass without rendering. Base 0 lets the seed be decimal or 0x hexadecimal. Otherwise the
// ranges are adjacent: shard 2 covers seeds 800 to 1199 in a plain build.
SeedRange SeedsOfShard(int shard) {
  if (const char* only = std::getenv("KVD_VIDEO_SEED")) {
    return shard == 0 ? SeedRange{std::strtoull(only, nullptr, 0), 1} : SeedRange{0, 0};
  }
  return {static_cast<uint64_t>(shard) * kSeedsPerShard, kSeedsPerShard};
}

PpuMemoryBinding ConsoleVideoMemory() {
  return {ConsoleAddress(kIoBase), ConsoleAddress(kVramBase), ConsoleAddress<uint16_t>(kPaletteBase),
          ConsoleAddress<uint16_t>(kPaletteBase + 0x200), ConsoleAddress(kOamBase)};
}

class VideoDifferentialTest : public ConsoleTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    const PpuMemoryBinding binding = ConsoleVideoMemory();
    bind_qvk_memory(&binding);
  }
  void TearDown() override { SetPpuLineCallback(nullptr); }

  // Passing the width as the stride too packs the lines without gaps, so one copy takes the whole
  // frame. out must hold width * kReferenceLines pixels.
  static void RenderReal(int width, uint8_t layerSet, PpuLineCallback callback, uint32_t* out) {
    SetPpuLineCallback(callback);
    RenderFrameScanlines({static_cast<uint16_t>(width), static_cast<uint16_t>(width), layerSet});
    std::memcpy(out, PpuOutputBuffer(), sizeof(uint32_t) * width * kReferenceLines);
  }
};

TEST_P(VideoDifferentialTest, RendererMatchesTheReferenceOnRandomScenes) {
  const SeedRange seeds = SeedsOfShard(GetParam());
  const PpuMemoryBinding memory = ConsoleVideoMemory();
  auto scene = std::make_unique<RandomScene>();
  std::vector<uint32_t> real(kReferenceLines * kReferenceMaxWidth);
  std::vector<uint32_t> expected(kReferenceLines * kReferenceMaxWidth);
  int failingSeeds = 0;
  for (uint64_t seed = seeds.first; seed < seeds.first + seeds.count; ++seed) {
    MakeRandomScene(seed, scene.get());
    // Scenes without line writes pass no callback, so rendering without one is compared as well.
    const PpuLineCallback callback = scene->lineWrites.empty() ? nullptr : SceneLineCallback;
    const int width = scene->width;
    ApplyScene(*scene);
    RenderReal(width, scene->layerSet, callback, real.data());
    // The callback's writes changed registers or palette in console memory during the first
    // render, so the scene is restored before the reference runs.
    ApplyScene(*scene);
    RenderReferenceFrame(memory, width, scene->layerSet, callback, expected.data());

    for (int i = 0; i < width * kReferenceLines; ++i) {
      if (real[i] == expected[i]) continue;
      // Only the first differing pixel of a seed is reported. At width 240, index 2500 is x 100, y
      // 10.
      ADD_FAILURE() << "seed " << seed << " (KVD_VIDEO_SEED=" << seed << "; width " << width << ", layer set "
                    << int{scene->layerSet} << ", display control 0x" << std::hex
                    << (scene->io[0] | scene->io[1] << 8) << std::dec << ", " << scene->lineWrites.size()
                    << " line writes): first difference at x " << i % width << ", y " << i / width
                    << ": renderer 0x" << std::hex << real[i] << ", reference 0x" << expected[i];
      ++failingSeeds;
      break;
    }
    if (failingSeeds == kMostFailingSeeds) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, VideoDifferentialTest, ::testing::Range(0, kShards));

}  // namespace
