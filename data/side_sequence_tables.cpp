/*
 * Holds the constant tables behind the side sequences and fills two more from ROM bytes at run
 * time. Each table read from ROM has two functions: a fingerprint that decides whether a block of
 * bytes is the expected table, and a builder that copies it into a global array. The builders do
 * not look at what they copy, so a block has to pass its fingerprint first. Until a builder has
 * run with real bytes its global is zero, which shows as a row count or a duration of 0.
 * DragonMotionRowOf puts the compiled rows and the found ones behind one row number.
 */
#include "data/side_sequence_tables.h"

#include <array>
#include <cstring>

#include "engine/graphics/copy.h"
#include "port/core/memory_map.h"

// An entry is also the target of the one before it, so the end entry still needs a position: entry
// 13 moves from y 42 to the 40 held by entry 14. The durations add up to 49 frames: twelve of 3,
// one of 10 and one of 3.
const SpecialSequenceFrame kSpecialSequenceFrames[kSpecialSequenceFrameCount] = {
    {0x089D2370, 3, 97, 143, 0, {}},   // 0
    {0x089D1B70, 3, 73, 94, 0, {}},    // 1
    {0x089D1D54, 3, 48, 70, 0, {}},    // 2
    {0x089D1D54, 3, 28, 54, 0, {}},    // 3
    {0x089D1F6C, 3, 19, 48, 1, {}},    // 4
    {0x089D1F6C, 3, 9, 44, 0, {}},     // 5
    {0x089D217C, 3, 5, 43, 0, {}},     // 6
    {0x089D217C, 3, 1, 42, 0, {}},     // 7
    {0x089D217C, 3, -4, 41, 0, {}},    // 8
    {0x089D217C, 3, -8, 41, 0, {}},    // 9
    {0x089D217C, 3, -12, 42, 0, {}},   // 10
    {0x089D217C, 3, -14, 43, 0, {}},   // 11
    {0x089D217C, 10, -16, 44, 0, {}},  // 12
    {0x089D217C, 3, -16, 42, 0, {}},   // 13
    {0, 0, -16, 40, 2, {}},            // 14: the end
};
static_assert(std::size(kSpecialSequenceFrames) == kSpecialSequenceFrameCount);

const uint32_t kDragonBodyMaps[kDragonBodyMapCount] = {0x08A381C0, 0x08A38A04, 0x08A385FC};
static_assert(std::size(kDragonBodyMaps) == kDragonBodyMapCount);

const EfxFrame kDragonBodyFramesA[] = {{0, 1}, {EFX_FRAME_END, 0}};
const EfxFrame kDragonBodyFramesB[] = {
    {0, 2}, {2, 224}, {kEfxFrameStopC, 0}, {2, 9}, {0, 1}, {EFX_FRAME_END, 0},
};
// The B table with 90 more frames of map 2 after the first entry: 316 frames come before the stop
// here, against 226 there.
const EfxFrame kDragonBodyFramesC[] = {
    {0, 2}, {2, 90}, {2, 224}, {kEfxFrameStopC, 0}, {2, 9}, {0, 1}, {EFX_FRAME_END, 0},
};
const EfxFrame kDragonBodyFramesD[] = {
    {0, 2}, {0, 60}, {1, 11}, {1, 2}, {kEfxFrameStopC, 0}, {1, 52}, {0, 1}, {EFX_FRAME_END, 0},
};
// Against the D table this adds 90 frames of map 2 and 3 more of map 1, so the stop comes after
// 168 frames and not after 75.
const EfxFrame kDragonBodyFramesE[] = {
    {0, 2}, {2, 90}, {0, 60}, {1, 11}, {1, 5}, {kEfxFrameStopC, 0}, {1, 52}, {0, 1}, {EFX_FRAME_END, 0},
};
const EfxFrame kDragonBodyFramesF[] = {
    {0, 1}, {kEfxFrameStopB, 0}, {0, 2}, {0, 1}, {kEfxFrameStopA, 0}, {0, 1}, {EFX_FRAME_END, 0},
};

// DragonMotionTableFingerprint compares the ROM with this row and the next, so a changed value
// here also makes it turn down the table it is looking for.
const DragonMotionPair kDragonMotionRow0[5] = {{2, 2}, {-2, -2}, {1, 1}, {-1, -1}, {0, 0}};

namespace {

constexpr DragonMotionPair MakeRow1Pair(int i) {
  // Six rounds of two steps down and two up by 2, then four rounds by 1.
  const int16_t step = i < 24 ? 2 : 1;
  // For i = 26 the step is 1 and 26 % 4 is 2, which gives {0, -1}. The cast is needed because
  // -step is an int, and braces refuse to narrow that to int16_t.
  return {0, static_cast<int16_t>(i % 4 < 2 ? step : -step)};
}

}  // namespace

const DragonMotionPair kDragonMotionRow1[40] = {
    MakeRow1Pair(0),  MakeRow1Pair(1),  MakeRow1Pair(2),  MakeRow1Pair(3),  MakeRow1Pair(4),
    MakeRow1Pair(5),  MakeRow1Pair(6),  MakeRow1Pair(7),  MakeRow1Pair(8),  MakeRow1Pair(9),
    MakeRow1Pair(10), MakeRow1Pair(11), MakeRow1Pair(12), MakeRow1Pair(13), MakeRow1Pair(14),
    MakeRow1Pair(15), MakeRow1Pair(16), MakeRow1Pair(17), MakeRow1Pair(18), MakeRow1Pair(19),
    MakeRow1Pair(20), MakeRow1Pair(21), MakeRow1Pair(22), MakeRow1Pair(23), MakeRow1Pair(24),
    MakeRow1Pair(25), MakeRow1Pair(26), MakeRow1Pair(27), MakeRow1Pair(28), MakeRow1Pair(29),
    MakeRow1Pair(30), MakeRow1Pair(31), MakeRow1Pair(32), MakeRow1Pair(33), MakeRow1Pair(34),
    MakeRow1Pair(35), MakeRow1Pair(36), MakeRow1Pair(37), MakeRow1Pair(38), MakeRow1Pair(39),
};
static_assert(std::size(kDragonMotionRow1) == 40);

DragonMotionPair gDragonMotionPixelRows[kDragonMotionPixelRows][kDragonMotionPixels];
int16_t gDragonMotionPixelRowCount;
SelfThunderBgFrame gSelfThunderBgFrames[kSelfThunderBgFrameCount];

// Rows 2-7 sit at index row - 2, so row 7 is gDragonMotionPixelRows[5]. Before a successful build
// they come back with a valid pointer but a count of 0, so a caller must test the count, not the
// pointer, before taking i mod count.
DragonMotionRow DragonMotionRowOf(int row) {
  switch (row) {
    case 0: return {static_cast<int16_t>(std::size(kDragonMotionRow0)), kDragonMotionRow0};
    case 1: return {static_cast<int16_t>(std::size(kDragonMotionRow1)), kDragonMotionRow1};
    default:
      if (row < 2 || row >= kDragonMotionRowCount) return {0, nullptr};
      return {gDragonMotionPixelRowCount, gDragonMotionPixelRows[row - 2]};
  }
}

namespace {

constexpr int kPixelRowBytes = 2 * (1 + 2 * kDragonMotionPixels);
// Rows 0 and 1 take 22 and 162 bytes, so row 2 starts at 184. Row 7 starts at 184 + 5 * 258 = 1474
// and ends at 1732, which is kDragonMotionRomBytes.
constexpr int kFirstPixelRowOffset = 2 * (1 + 2 * 5) + 2 * (1 + 2 * 40);

// Puts the value together from single bytes, low byte first, so the address needs no alignment.
// The bytes FE FF give -2.
int16_t Read16(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

// Whether a stored row is `count` followed by exactly these pairs.
bool RowEquals(const uint8_t* at, const DragonMotionPair* pairs, int count) {
  if (Read16(at) != count) return false;
  for (int i = 0; i < count; ++i) {
    if (Read16(at + 2 + 4 * i) != pairs[i].x || Read16(at + 4 + 4 * i) != pairs[i].y) return false;
  }
  return true;
}

// A row of 64 pairs that names every pixel of an 8 x 8 tile once.
bool IsPixelOrder(const uint8_t* at) {
  if (Read16(at) != kDragonMotionPixels) return false;
  uint64_t seen = 0;
  for (int i = 0; i < kDragonMotionPixels; ++i) {
    const int x = Read16(at + 2 + 4 * i);
    const int y = Read16(at + 4 + 4 * i);
    // Must come before the shift below: it keeps the bit number within 0-63, and a larger or
    // negative shift is undefined.
    if (x < 0 || x > 7 || y < 0 || y > 7) return false;
    seen |= uint64_t{1} << (y * 8 + x);
  }
  // With exactly 64 pairs read, a repeated pixel leaves some other bit clear, so a full mask
  // proves there are no repeats and no gaps.
  return seen == ~uint64_t{0};
}

const uint8_t* PixelRowAt(const uint8_t* records, int n) {
  return records + kFirstPixelRowOffset + n * kPixelRowBytes;
}

}  // namespace

bool DragonMotionTableFingerprint(const uint8_t* records, uint32_t) {
  if (!RowEquals(records, kDragonMotionRow0, 5)) return false;
  if (!RowEquals(records + 2 * (1 + 2 * 5), kDragonMotionRow1, 40)) return false;
  for (int n = 0; n < kDragonMotionPixelRows; ++n) {
    if (!IsPixelOrder(PixelRowAt(records, n))) return false;
  }
  // Rows 3, 4 and 5 are one order, and so are rows 2 and 7.
  const auto same = [records](int a, int b) {
    // Takes row numbers as DragonMotionRowOf does, hence the - 2, and compares the stored count
    // along with the pairs.
    return std::memcmp(PixelRowAt(records, a - 2), PixelRowAt(records, b - 2), kPixelRowBytes) == 0;
  };
  return same(3, 4) && same(4, 5) && same(2, 7);
}

void BuildDragonMotionTable(const uint8_t* records) {
  std::memset(gDragonMotionPixelRows, 0, sizeof gDragonMotionPixelRows);
  gDragonMotionPixelRowCount = 0;
  if (!records) return;
  for (int n = 0; n < kDragonMotionPixelRows; ++n) {
    const uint8_t* row = PixelRowAt(records, n);
    for (int i = 0; i < kDragonMotionPixels; ++i)
      gDragonMotionPixelRows[n][i] = {Read16(row + 2 + 4 * i), Read16(row + 4 + 4 * i)};
  }
  // Set last and to the fixed 64, not to the counts stored in the ROM. The null path returns
  // earlier and so leaves the count at 0.
  gDragonMotionPixelRowCount = kDragonMotionPixels;
}

namespace {

constexpr uint32_t kSelfThunderFirstGfx = 0x08A38E30;
constexpr uint32_t kSelfThunderFirstNearMap = 0x08A3D174;
constexpr uint32_t kSelfThunderFirstFarMap = 0x08A3E748;
constexpr uint32_t kSelfThunderPalette = 0x08A3FC7C;
constexpr uint32_t kSelfThunderLastPalette = 0x08A3FC9C;  // frames 14 and 15

SelfThunderBgFrame ReadSelfThunderFrame(const uint8_t* at) {
  return {static_cast<int32_t>(ReadUnaligned32(at)), ReadUnaligned32(at + 4), ReadUnaligned32(at + 8),
          ReadUnaligned32(at + 12), ReadUnaligned32(at + 16)};
}

}  // namespace

bool SelfThunderBgTableFingerprint(const uint8_t* records, uint32_t) {
  const SelfThunderBgFrame first = ReadSelfThunderFrame(records);
  if (first.gfx != kSelfThunderFirstGfx || first.nearMap != kSelfThunderFirstNearMap ||
      first.farMap != kSelfThunderFirstFarMap)
    return false;
  // Record 16, at byte 320, must be the end mark, so the block has to be readable for 4 bytes past
  // the sixteen frames.
  if (ReadSelfThunderFrame(records + kSelfThunderBgFrameCount * kSelfThunderBgRomRecordBytes).duration != -1)
    return false;
  for (int i = 0; i < kSelfThunderBgFrameCount; ++i) {
    const SelfThunderBgFrame f = ReadSelfThunderFrame(records + i * kSelfThunderBgRomRecordBytes);
    const uint32_t palette = i < 14 ? kSelfThunderPalette : kSelfThunderLastPalette;
    if (f.duration != kSelfThunderBgFrameLength || f.palette != palette) return false;
    // A size of 0 turns the table down. The plain comparisons above come first, so data is looked
    // up only for a record whose duration and palette already fit.
    if (RomCompressedSizeAt(f.gfx) == 0 || RomCompressedSizeAt(f.nearMap) == 0 ||
        RomCompressedSizeAt(f.farMap) == 0)
      return false;
  }
  return true;
}

// The end record is not copied. With null the durations stay 0, which a real frame, always 4 long,
// never has.
void BuildSelfThunderBgTable(const uint8_t* records) {
  std::memset(gSelfThunderBgFrames, 0, sizeof gSelfThunderBgFrames);
  if (!records) return;
  for (int i = 0; i < kSelfThunderBgFrameCount; ++i)
    gSelfThunderBgFrames[i] = ReadSelfThunderFrame(records + i * kSelfThunderBgRomRecordBytes);
}
