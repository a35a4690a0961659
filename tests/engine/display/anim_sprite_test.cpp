/*
 * Builds small animation files in memory and plays them through sprite handles and procs, checking
 * which frame is shown, what is queued for drawing and which tiles are uploaded. A file goes from
 * BuildAnimFile to a handle in a fixed pool; displaying the handle draws its current frame and
 * then steps the script. Tests that start a proc let RunFrame do that stepping and check that the
 * handle returns to the pool when the proc ends.
 */
#include "engine/display/anim_sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

using AnimSpriteWords = std::vector<uint16_t>;

// An animation file: header, frame table, animation list, scripts, frames.
AnimSpriteWords BuildAnimFile(const std::vector<AnimSpriteWords>& scripts,
                              const std::vector<AnimSpriteWords>& frames) {
  // Positions here count 16-bit words, but the file stores byte offsets, hence the factors of 2.
  // The two header words count from the file's start, and table entries count from the start of
  // their own table. With one script of six words and two frames, the frame table is at word 2,
  // the list at word 4 and the body at word 5. The script's entry is 2 x (5 - 4) = 2 and the first
  // frame's is 2 x (11 - 2) = 18.
  const size_t frameTable = 2;
  const size_t animList = frameTable + frames.size();
  size_t at = animList + scripts.size();
  AnimSpriteWords file = {static_cast<uint16_t>(2 * frameTable), static_cast<uint16_t>(2 * animList)};
  file.resize(at);
  AnimSpriteWords body;
  for (size_t i = 0; i < scripts.size(); ++i) {
    file[animList + i] = static_cast<uint16_t>(2 * (at + body.size() - animList));
    body.insert(body.end(), scripts[i].begin(), scripts[i].end());
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    file[frameTable + i] = static_cast<uint16_t>(2 * (at + body.size() - frameTable));
    body.insert(body.end(), frames[i].begin(), frames[i].end());
  }
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Frame n: one 8 x 8 sprite showing tile n, its source tile n.
AnimSpriteWords PlainFrame(uint16_t n) { return {1, 0, 0, n, n}; }

class AnimSpriteTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    ResetSpriteAnimPool();
    ClearVramTransferQueue();
  }
  // The tiles of the frames drawn over `frames` displays.
  static std::vector<int> Play(SpriteAnimHandle* handle, int frames) {
    std::vector<int> shown;
    for (int i = 0; i < frames; ++i) {
      // Read before the display call, because that call draws the current frame and then steps on.
      // Word 3 of a PlainFrame list is its tile, after the count and two attribute words.
      shown.push_back(handle->spriteList[3]);
      SpriteAnimDisplay(handle, 0, 0);
    }
    return shown;
  }
};

TEST_F(AnimSpriteTest, ALoopingScriptAlternatesItsFrames) {
  // A script is pairs of duration and frame. A duration of 0 makes the second word a control code:
  // 0xFFFF starts over, 1 ends the animation and 0 stops on the current frame. Here one round
  // takes 5 + 5 displays, so 22 displays cover two rounds and two more.
  const AnimSpriteWords file = BuildAnimFile({{5, 0, 5, 1, 0, 0xFFFF}}, {PlainFrame(0), PlainFrame(1)});
  SpriteAnimHandle* handle = SpriteAnimCreate(file.data(), 6);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Play(handle, 22),
            (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}));
  const std::vector<QueuedSprite> queued = QueuedInLayer(6);
  ASSERT_EQ(queued.size(), 22u);
  EXPECT_EQ(queued[5].list[3], 1);
}

TEST_F(AnimSpriteTest, SpeedScalesDurationsAndCarriesFractions) {
  // A speed of 256 is normal, and durations are multiplied by speed / 256. In the second case the
  // first command keeps its 1 frame, then 2 becomes 4 and 1 becomes 2, which gives 0, 1, 1, 1, 1,
  // 2, 2. In the third, two commands of half a frame add up to one display, so only the second of
  // each pair is seen.
  struct Case {
    uint16_t speed;
    AnimSpriteWords script;
    std::vector<int> shown;
  };
  // Selecting the animation reads its first command at normal speed.
  const Case cases[] = {
      // 5 x 128 / 256 = 2.5 frames: 2, then 3 with the carried half.
      {128, {5, 0, 5, 1, 5, 2, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 2, 2, 2}},
      {512, {1, 0, 2, 1, 1, 2, 0, 0}, {0, 1, 1, 1, 1, 2, 2}},
      // Commands of half a frame: every second one is skipped.
      {128, {1, 0, 1, 1, 1, 2, 1, 3, 0, 0xFFFF}, {0, 2, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases << ", speed " << c.speed);
    const AnimSpriteWords file =
        BuildAnimFile({c.script}, {PlainFrame(0), PlainFrame(1), PlainFrame(2), PlainFrame(3)});
    SpriteAnimHandle* handle = SpriteAnimCreate(file.data(), 0);
    handle->speed = c.speed;
    SpriteAnimSetAnimation(handle, 0);  // at normal speed, then c.speed again
    EXPECT_EQ(handle->speed, c.speed);
    EXPECT_EQ(Play(handle, static_cast<int>(c.shown.size())), c.shown) << c.speed;
    SpriteAnimFree(handle);
  }
}

TEST_F(AnimSpriteTest, TheEndCodeFreesTheHandleAndEndsItsProcessWhileStopKeepsDrawing) {
  const AnimSpriteWords file = BuildAnimFile({{2, 0, 0, 1}, {2, 1, 0, 0}}, {PlainFrame(0), PlainFrame(1)});
  Proc* ending = SpriteAnimStartProc(file.data(), 10, 20, 0x40, 0, 5);
  Proc* stopping = SpriteAnimStartProc(file.data(), 30, 40, 0x1080, 1, 7);
  ASSERT_NE(ending, nullptr);
  EXPECT_TRUE(IsSpriteAnimProcRunning());
  // Five frames outlast the two of either script. Animation 0 then meets its end code and its proc
  // goes away, while animation 1 stops on frame 1 and is still drawn. The separate layers 5 and 7
  // tell the two apart.
  for (int frame = 0; frame < 5; ++frame) RunFrame();
  EXPECT_FALSE(ProcIsLive(ending));
  EXPECT_TRUE(ProcIsLive(stopping));
  // Both handles used the same file. The first was freed, so the search now finds the second one,
  // in pool slot 1.
  EXPECT_EQ(FindSpriteAnimHandle(file.data()), &gSpriteAnimPool[1]);
  const std::vector<QueuedSprite> drawn = QueuedInLayer(7);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].x, 30);
  EXPECT_EQ(drawn[0].tileBase, 0x1080);
  MoveSpriteAnimProc(stopping, 50, 60, -1);
  SpriteAnimEndAllProcs();
  EXPECT_FALSE(IsSpriteAnimProcRunning());
  EXPECT_EQ(FindSpriteAnimHandle(file.data()), nullptr);  // its on-end freed the handle
}

// Creating a handle steps animation 0 at once; when that one ends there,
// the wanted animation still plays, and one that ends at once starts nothing.
TEST_F(AnimSpriteTest, AnAnimationEndingAtItsFirstStepStartsNoProcess) {
  const AnimSpriteWords file = BuildAnimFile({{0, 1}, {2, 0, 0, 0}}, {PlainFrame(0)});
  Proc* wanted = SpriteAnimStartProc(file.data(), 10, 20, 0x40, 1, 5);
  ASSERT_NE(wanted, nullptr);
  RunFrame();
  EXPECT_TRUE(ProcIsLive(wanted));
  EXPECT_EQ(QueuedInLayer(5).size(), 1u);
  SpriteAnimEndAllProcs();

  // Animation 0 ends during the start itself, so the caller gets null and the handle must already
  // be back in the pool.
  EXPECT_EQ(SpriteAnimStartProc(file.data(), 10, 20, 0x40, 0, 5), nullptr);
  EXPECT_FALSE(IsSpriteAnimProcRunning());
  EXPECT_EQ(FindSpriteAnimHandle(file.data()), nullptr);
}

TEST_F(AnimSpriteTest, AffineFramesFillTheirGroupsAndCarryTheGroupInX) {
  RomBuilder rom;
  // The rotation reads a table of 16-bit sines with 256 angles to a turn, where 4096 stands for 1.
  // The cosine of angle 64 is the sine a quarter turn further on, at 128.
  rom.Put16(0x080D80DC + 2 * 64, 4096);  // sine of a quarter turn
  rom.Put16(0x080D80DC + 2 * 128, 0);    // its cosine
  rom.Install();
  // The high bit of 0x8001 marks affine entries and the low bits say that one follows: angle 64
  // and two scales of 256. The ordinary sprite list begins after it, with the count 1.
  const AnimSpriteWords file = BuildAnimFile({{4, 0, 0, 0}}, {{0x8001, 64, 256, 256, 1, 0, 0x0100, 0, 0}});
  SpriteAnimHandle* handle = SpriteAnimCreate(file.data(), 3);
  handle->firstAffineGroup = 2;
  SpriteAnimDraw(handle, 40, 50);
  const SpriteEntry* table = ShadowSpriteTable();
  // A group spreads its four matrix values over the affine fields of four table entries, so group
  // 2 fills entries 8 to 11. With sine 1, cosine 0 and scale 256 the values are 0, -256, 256, 0.
  EXPECT_EQ(static_cast<int16_t>(table[8].affine), 0);
  EXPECT_EQ(static_cast<int16_t>(table[9].affine), -256);
  EXPECT_EQ(static_cast<int16_t>(table[10].affine), 256);
  EXPECT_EQ(static_cast<int16_t>(table[11].affine), 0);
  const std::vector<QueuedSprite> queued = QueuedInLayer(3);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].x, 40 + 2 * 512);
  EXPECT_EQ(queued[0].list[0], 1);  // the sprite list after the affine entries
}

TEST_F(AnimSpriteTest, APoolOfTwentyReportsExhaustion) {
  const AnimSpriteWords file = BuildAnimFile({{1, 0, 0, 0}}, {PlainFrame(0)});
  for (int i = 0; i < kSpriteAnimHandleCount; ++i) ASSERT_NE(SpriteAnimCreate(file.data(), 0), nullptr);
  StderrCapture capture;
  EXPECT_EQ(SpriteAnimCreate(file.data(), 0), nullptr);
  EXPECT_EQ(SpriteAnimStartProc(file.data(), 0, 0, 0, 0, 0), nullptr);
  EXPECT_NE(capture.Take().find("handles are in use"), std::string::npos);
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
  // Slot 7 is now the only free one, so the next create must return exactly that handle.
  SpriteAnimFree(&gSpriteAnimPool[7]);
  EXPECT_EQ(SpriteAnimCreate(file.data(), 0), &gSpriteAnimPool[7]);
}

TEST_F(AnimSpriteTest, TileUploadsFollowTheSpriteTileMapping) {
  // A 16 x 16 sprite (source tile 3) and a 32 x 8 one (source tile 10).
  const AnimSpriteWords frame = {2, 0, 0x4000, 0, 0x4000, 0x4000, 4, 3, 10};
  const AnimSpriteWords file = BuildAnimFile({{1, 0, 0, 0}}, {frame});
  // Holds source tiles 0 to 15; the frame reads 3 to 6 and 10 to 13.
  static uint8_t tiles[32 * 16];
  for (const bool oneDimensional : {false, true}) {
    SCOPED_TRACE(oneDimensional ? "one-dimensional tiles" : "two-dimensional tiles");
    gDisplayRegisterShadow.displayControl = oneDimensional ? 0x40 : 0;
    ClearVramTransferQueue();
    SpriteAnimHandle* handle = SpriteAnimCreate(file.data(), 0);
    handle->tileSource = tiles;
    // Only the low ten bits choose the tile, so 1024 + 20 uploads to tile 20, which is 640 bytes
    // into sprite memory.
    handle->tileBase = 0x1000 | 1024 | 20;  // palette and a tile past 1023
    SpriteAnimDraw(handle, 0, 0);
    SpriteAnimDraw(handle, 0, 0);  // nothing pending any more
    const uint64_t base = 0x06010000 + 32 * 20;
    // The first sprite has four tiles, two of them across. The second sprite's tiles therefore
    // start 128 bytes on with one-dimensional mapping and 64 bytes on with two-dimensional
    // mapping.
    const uint64_t second = base + (oneDimensional ? 4 * 32 : 2 * 32);
    ASSERT_EQ(gVramTransferQueue.count, 3u) << oneDimensional;
    const VramTransfer* t = gVramTransferQueue.entries;
    EXPECT_EQ(t[0].source, reinterpret_cast<uintptr_t>(tiles + 32 * 3));
    EXPECT_EQ(t[0].destination, base);
    EXPECT_EQ(t[0].size, 64);
    EXPECT_EQ(t[1].destination, base + 1024);
    EXPECT_EQ(t[2].source, reinterpret_cast<uintptr_t>(tiles + 32 * 10));
    EXPECT_EQ(t[2].destination, second) << oneDimensional;
    EXPECT_EQ(t[2].size, 128);
    SpriteAnimFree(handle);
  }
}

}  // namespace
