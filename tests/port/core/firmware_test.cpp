/*
 * Checks the BIOS-style services: arithmetic, memory copies and resets, affine set-up,
 * decompression and the soft reset. Expected values come from hand-worked tables, from independent
 * calculation, or from encoding data and decoding it again. The decompressors take a source, a
 * destination and the destination's capacity, and report trouble on stderr, so their tests compare
 * both the bytes written and the captured log. Destinations are filled with a marker value first,
 * which makes a write past the allowed end visible.
 */
#include "port/core/firmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "port/core/rom_image.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"

namespace {

using FirmwareBytes = std::vector<uint8_t>;

// Gives the tests that work on console memory a fixture; those that need only native buffers use
// plain TEST.
class FirmwareTest : public ConsoleTest {};

// A small alphabet leaves few distinct symbols, such as three, which gives the encoders shorter
// codes and chance repeats; 256 gives nearly incompressible noise. The same seed gives the same
// bytes in each run.
FirmwareBytes RandomBytes(size_t size, uint32_t seed, unsigned alphabet = 256) {
  std::mt19937 rng(seed);
  FirmwareBytes bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() % alphabet);
  return bytes;
}

// Short random stretches repeated at random distances with random runs: the
// kind of data LZ77 and run-length coding have something to find in.
FirmwareBytes PatternedBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  FirmwareBytes bytes;
  while (bytes.size() < size) {
    const unsigned kind = rng() % 3;
    // An empty buffer has to start with literals: there is nothing to repeat yet, and the distance
    // below would be a remainder by zero.
    if (kind == 0 || bytes.empty()) {
      for (unsigned i = rng() % 8 + 1; i > 0; --i) bytes.push_back(static_cast<uint8_t>(rng() % 6));
    } else if (kind == 1) {
      bytes.insert(bytes.end(), rng() % 200 + 1, static_cast<uint8_t>(rng()));
    } else {
      // Distances reach 5000, beyond the 4096 bytes an LZ77 reference can go back, so some repeats
      // cannot be coded as one.
      const size_t distance = rng() % std::min<size_t>(bytes.size(), 5000) + 1;
      // The index is worked out anew for each byte, so a distance shorter than the length repeats
      // bytes that this loop has just added.
      for (unsigned i = rng() % 40 + 1; i > 0; --i) bytes.push_back(bytes[bytes.size() - distance]);
    }
  }
  // The last stretch may overshoot the size; the surplus is cut off.
  bytes.resize(size);
  return bytes;
}

// Layout shared by the compressed formats: the low field in bits 0-3, the type in bits 4-7 and the
// unpacked size from bit 8 up. Header(1, 10) is 0x00000A10. For Huffman data the low field is the
// number of bits per symbol.
uint32_t Header(uint32_t type, uint32_t size, uint32_t low = 0) { return size << 8 | type << 4 | low; }

// Copies the header in the host's byte order, which is the stream's own order on a little-endian
// machine.
FirmwareBytes WithHeader(uint32_t header, std::initializer_list<uint8_t> body) {
  FirmwareBytes bytes(4 + body.size());
  std::memcpy(bytes.data(), &header, 4);
  std::copy(body.begin(), body.end(), bytes.begin() + 4);
  return bytes;
}

int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// ---- Arithmetic ----

TEST(FirmwareArithmetic, DivisionTruncatesAndHandlesZeroAndOverflow) {
  struct Case {
    int32_t n, d, quotient, remainder;
  };
  const Case cases[] = {
      {7, 0, 1, 0},
      {-7, 0, -1, 0},
      {0, 0, 1, 0},
      {-7, 2, -3, -1},
      {7, -2, -3, 1},
      {-7, -2, 3, -1},
      {5, 0, 1, 0},
      {100, 7, 14, 2},
      {INT32_MIN, -1, INT32_MIN, 0},
      {INT32_MIN, 1, INT32_MIN, 0},
      {INT32_MAX, -1, -INT32_MAX, 0},
      {INT32_MIN, 3, -715827882, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " / " << c.d);
    EXPECT_EQ(BiosDivide(c.n, c.d), c.quotient);
    EXPECT_EQ(BiosModulo(c.n, c.d), c.remainder);
    // The swapped form takes the divisor first.
    EXPECT_EQ(BiosDivideSwapped(c.d, c.n), c.quotient);
  }
}

TEST(FirmwareArithmetic, SquareRootIsTheLargestRootNotAbove) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, 0},
      {1, 1},
      {3, 1},
      {15, 3},
      {16, 4},
      {0xFFFFFFFF, 65535},
      {0xFFFE0001, 65535},
      {0xFFFE0000, 65534},
      {0x7FFFFFFF, 46340},
  };
  for (const auto& [value, root] : cases) EXPECT_EQ(BiosSquareRoot(value), root) << value;
  // Around every 97th square: r*r - 1, r*r, r*r + 1.
  for (uint64_t r = 1; r <= 65535; r += 97) {
    for (int64_t delta : {-1, 0, 1}) {
      const uint64_t v = r * r + delta;
      if (v > 0xFFFFFFFF) continue;
      const uint64_t got = BiosSquareRoot(static_cast<uint32_t>(v));
      // The pair of tests pins the root down without computing it another way: its square is not
      // above the value and the next square is. Both are done in 64 bits, because (65535 + 1)
      // squared no longer fits in 32.
      EXPECT_LE(got * got, v);
      EXPECT_GT((got + 1) * (got + 1), v);
    }
  }
}

// A full turn is 65536, so 0x4000 is a quarter. Only the low 16 bits of the arguments count:
// 0x10001 acts as 1, and 0x10000 acts as 0, which puts (-7, 0x10000) on the negative x axis at
// 0x8000. The origin, which has no direction, gives 0.
TEST(FirmwareArithmetic, ArcTanAxesDiagonalsAndSixteenBitArguments) {
  struct Case {
    int32_t x, y;
    uint16_t angle;
  };
  const Case cases[] = {
      {1, 0, 0},
      {-1, 0, 0x8000},
      {0, 0, 0},
      {0, 5, 0x4000},
      {0, -5, 0xC000},
      {100, 100, 0x2000},
      {-100, 100, 0x6000},
      {-100, -100, 0xA000},
      {100, -100, 0xE000},
      {-32768, 0, 0x8000},
      {0x10001, 0, 0},
      {-7, 0x10000, 0x8000},
      {0x10000, 3, 0x4000},
  };
  for (const Case& c : cases) EXPECT_EQ(BiosArcTan2(c.x, c.y), c.angle) << c.x << ", " << c.y;
}

TEST(FirmwareArithmetic, ArcTanFollowsTheTrueAngleInEveryOctant) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const int32_t x = static_cast<int32_t>(rng() % 65536) - 32768;
    const int32_t y = static_cast<int32_t>(rng() % 65536) - 32768;
    if (x == 0 && y == 0) continue;
    double expected = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 32768.0 / std::numbers::pi;
    // atan2 returns -pi to pi; negative angles are moved up by one turn to match the unsigned
    // result.
    if (expected < 0) expected += 65536.0;
    double error = std::fabs(BiosArcTan2(x, y) - expected);
    // Measures the distance the short way round, so that 65535 against 0 counts as one unit and
    // not as almost a full turn.
    error = std::min(error, 65536.0 - error);
    ASSERT_LE(error, 2.0) << x << ", " << y;
  }
}

// ---- Copies, fills and resets ----

TEST(FirmwareCopy, BlockCopyMovesUnitsAndFillsFromTheSource) {
  struct Case {
    const char* name;
    uint32_t control;
    size_t sourceAt;
    size_t destinationAt;
    FirmwareBytes expected;  // the first 12 bytes of a buffer holding 0..11
  };
  const Case cases[] = {
      {"three halfwords", 0x00000003, 0, 6, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}},
      {"two words", 0x04000002, 4, 0, {4, 5, 6, 7, 8, 9, 10, 11, 8, 9, 10, 11}},
      {"overlap upward", 0x00000004, 0, 2, {0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 10, 11}},
      {"overlap downward", 0x04000002, 2, 0, {2, 3, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11}},
      {"halfword fill", 0x01000003, 10, 0, {10, 11, 10, 11, 10, 11, 6, 7, 8, 9, 10, 11}},
      {"word fill", 0x05000002, 8, 0, {8, 9, 10, 11, 8, 9, 10, 11, 8, 9, 10, 11}},
      {"fill of none", 0x01000000, 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"copy of none", 0x04000000, 0, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"count above bit 20 ignored", 0x00E00001, 0, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four bytes longer than the part compared, so that a unit too many shows in byte 12.
    FirmwareBytes buffer(16);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i);
    BiosBlockCopy(buffer.data() + c.sourceAt, buffer.data() + c.destinationAt, c.control);
    EXPECT_EQ(FirmwareBytes(buffer.begin(), buffer.begin() + 12), c.expected);
    EXPECT_EQ(buffer[12], 12);  // nothing past the units
  }
}

// The count goes up to the next multiple of eight words: 9 becomes 16, 1 becomes 8 and 0 stays 0.
// In 0x00200010 the bit above the 21-bit count is ignored, which leaves 16. With 24 words in the
// buffer there is always an untouched block of eight to check.
TEST(FirmwareCopy, FastBlockCopyRoundsTheWordCountUpToEight) {
  struct Case {
    uint32_t control;
    size_t words;
  };
  for (const Case& c : {Case{9, 16}, Case{8, 8}, Case{1, 8}, Case{0, 0}, Case{0x00200010, 16}}) {
    SCOPED_TRACE(c.control);
    std::vector<uint32_t> source(24), destination(24, 0xEEEEEEEE);
    for (size_t i = 0; i < source.size(); ++i) source[i] = 0x01010101u * static_cast<uint32_t>(i + 1);
    BiosFastBlockCopy(source.data(), destination.data(), c.control);
    for (size_t i = 0; i < destination.size(); ++i) {
      EXPECT_EQ(destination[i], i < c.words ? source[i] : 0xEEEEEEEE) << i;
    }

    std::vector<uint32_t> filled(24, 0xEEEEEEEE);
    const uint32_t value = 0xCAFEF00D;
    // In fill mode a single word is read, so the address of one local value is enough even when 16
    // words are written.
    BiosFastBlockCopy(&value, filled.data(), c.control | 0x01000000);
    for (size_t i = 0; i < filled.size(); ++i) EXPECT_EQ(filled[i], i < c.words ? value : 0xEEEEEEEE) << i;
  }
}

TEST_F(FirmwareTest, FastBlockCopyFillsAllOfExternalRam) {
  std::memset(ConsoleAddress(kEwramBase), 0x5A, kEwramSize);
  const uint32_t zero = 0;
  // Fill bit plus a count of 0x10000 words, which is 256 KB. The count needs bit 16, so a count
  // cut to 16 bits would be zero and leave the 0x5A bytes standing.
  BiosFastBlockCopy(&zero, ConsoleAddress(kEwramBase), 0x01010000);
  const uint8_t* ram = ConsoleAddress(kEwramBase);
  EXPECT_EQ(std::count(ram, ram + kEwramSize, 0), static_cast<long>(kEwramSize));
}

class ResetRegionsTest : public ConsoleTest {
 protected:
  struct Area {
    const char* name;
    uint32_t address;
    uint32_t size;
  };
  // Every byte the reset may touch, plus the neighbours it must not.
  static constexpr Area kAreas[] = {
      {"ewram", kEwramBase, kEwramSize},
      {"iwram", kIwramBase, 0x7E00},
      {"iwram top", kIwramBase + 0x7E00, 0x200},
      {"palette", kPaletteBase, kPaletteSize},
      {"vram", kVramBase, kVramSize},
      {"oam", kOamBase, kOamSize},
      {"display registers", kIoBase, 0x60},
      {"sound registers", kIoBase + 0x60, 0x50},
      {"dma and timer registers", kIoBase + 0xB0, 0x70},
      {"serial and key registers", kIoBase + 0x120, 0xE0},
      {"interrupt registers", kIoBase + 0x200, 0x200},
  };

  // Each case starts from this fill, because the one before has left zeros in the regions it
  // cleared.
  static void FillAll() {
    for (const Area& a : kAreas) std::memset(ConsoleAddress(a.address), 0xA5, a.size);
  }
  static bool IsAll(const Area& a, uint8_t value) {
    const uint8_t* p = ConsoleAddress(a.address);
    return std::all_of(p, p + a.size, [value](uint8_t b) { return b == value; });
  }
};

// Flags 0x20 and 0x40 are expected to change nothing, and the register flag 0x80 leaves the sound
// registers alone. 0xFD is every flag except the one for internal RAM.
TEST_F(ResetRegionsTest, EachFlagClearsItsRegionOnly) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> cleared;
  };
  const Case cases[] = {
      {0x01, {"ewram"}},
      {0x02, {"iwram"}},
      {0x04, {"palette"}},
      {0x08, {"vram"}},
      {0x10, {"oam"}},
      {0x60, {}},
      {0x80, {"display registers", "dma and timer registers", "interrupt registers"}},
      {0xFD,
       {"ewram", "palette", "vram", "oam", "display registers", "dma and timer registers",
        "interrupt registers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
    FillAll();
    BiosResetRegions(c.flags);
    const bool registers = (c.flags & 0x80) != 0;
    for (const Area& a : kAreas) {
      const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), a.name) != c.cleared.end();
      // The register reset sets the key input to 0x03FF, all ten keys released, inside a block
      // that otherwise keeps its fill. Once checked, the halfword gets the fill value back so that
      // the whole block can be compared with 0xA5 below.
      if (registers && std::string(a.name) == "serial and key registers") {
        EXPECT_EQ(Reg16(kRegKeyInput), 0x03FF);
        Reg16(kRegKeyInput) = 0xA5A5;
      }
      EXPECT_TRUE(IsAll(a, cleared ? 0x00 : 0xA5)) << a.name;
    }
  }
}

// ---- Affine set-up ----

struct ExpectedAffine {
  int16_t pa, pb, pc, pd;
  int32_t x, y;
};

// The set-up formula computed independently in single precision.
ExpectedAffine ReferenceAffine(int16_t scaleX, int16_t scaleY, uint16_t angle, int32_t textureX = 0,
                               int32_t textureY = 0, int16_t displayX = 0, int16_t displayY = 0) {
  // Only the upper byte of the angle counts, which gives 256 steps to the turn: 0x2AFF is treated
  // as 0x2A00.
  const float theta = static_cast<float>(angle >> 8) * std::numbers::pi_v<float> / 128.0f;
  const float c = std::cos(theta), s = std::sin(theta);
  const float sx = scaleX / 256.0f, sy = scaleY / 256.0f;
  // Cuts toward zero and then narrows to 16 bits. The results are compared for equality, so the
  // reference has to stay in single precision: a double could land on the other side of a whole
  // number and be cut differently.
  auto to16 = [](float v) { return static_cast<int16_t>(static_cast<int32_t>(v)); };
  // The start point is the texture centre minus the transformed display centre. In the first
  // record below that is 100 - 10 = 90 and 50 - 20 = 30, in units of 1/256.
  const float x = (textureX / 256.0f - (c * sx * displayX - s * sx * displayY)) * 256.0f;
  const float y = (textureY / 256.0f - (s * sy * displayX + c * sy * displayY)) * 256.0f;
  return {to16(c * sx * 256.0f), to16(-s * sx * 256.0f),  to16(s * sy * 256.0f),
          to16(c * sy * 256.0f), static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

TEST(FirmwareAffine, BackgroundSetUpOfKnownAndGeneralRecords) {
  const BgAffineSource sources[] = {
      {100 * 256, 50 * 256, 10, 20, 256, 256, 0x0000, 0},
      {0, 0, 0, 0, 256, 256, 0x4000, 0},
      {0, 0, 0, 0, 256, 256, 0x8000, 0},
      {-3 * 256 + 77, 2000 * 256, -120, 80, 0x180, 0x0C0, 0x2AFF, 0},
      {12345, -54321, 7, -9, -0x100, 0x7FF, 0xD300, 0},
  };
  BgAffineDest out[6];
  // The array has one record more than is converted; its marker bytes show whether the set-up
  // stops after the count.
  std::memset(out, 0x77, sizeof out);
  BiosBgAffineSetup(sources, out, 5);

  auto check = [](const BgAffineDest& got, const ExpectedAffine& want) {
    EXPECT_EQ(got.pa, want.pa);
    EXPECT_EQ(got.pb, want.pb);
    EXPECT_EQ(got.pc, want.pc);
    EXPECT_EQ(got.pd, want.pd);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
  };
  check(out[0], {256, 0, 0, 256, 90 * 256, 30 * 256});
  check(out[1], {0, -256, 256, 0, 0, 0});
  check(out[2], {-256, 0, 0, -256, 0, 0});
  for (int i = 3; i < 5; ++i) {
    SCOPED_TRACE(i);
    const BgAffineSource& s = sources[i];
    check(out[i],
          ReferenceAffine(s.scaleX, s.scaleY, s.angle, s.textureX, s.textureY, s.displayX, s.displayY));
  }
  const uint8_t* untouched = reinterpret_cast<const uint8_t*>(&out[5]);
  EXPECT_TRUE(std::all_of(untouched, untouched + sizeof(BgAffineDest), [](uint8_t b) { return b == 0x77; }));

  BiosBgAffineSetup(sources, out, 0);
  // A count of zero or below converts nothing. The output pointer is at the spare record, so a
  // single record written by mistake would be noticed.
  BiosBgAffineSetup(sources, out + 5, -1);
  EXPECT_TRUE(std::all_of(untouched, untouched + sizeof(BgAffineDest), [](uint8_t b) { return b == 0x77; }));
}

TEST(FirmwareAffine, SpriteSetUpWritesAtTheStride) {
  const ObjAffineSource sources[] = {
      {256, 256, 0x4000, 0xFFFF},
      {0x140, 0x0A0, 0x1700, 0},
      {-0x200, 0x333, 0xF1FF, 0},
  };
  // The stride is the distance in bytes between two parameters: 2 packs them together, 8 places
  // them in the last halfword slots of successive 8-byte sprite entries when the caller passes
  // that address.
  for (int32_t stride : {2, 8}) {
    SCOPED_TRACE(stride);
    // Room for four records of four parameters, while three are converted; the fourth must still
    // read 0x7777.
    const size_t bytes = static_cast<size_t>(4 * stride * 4);
    FirmwareBytes out(bytes, 0x77);
    BiosObjAffineSetup(sources, out.data(), 3, stride);
    for (int record = 0; record < 4; ++record) {
      const ExpectedAffine want =
          record < 3 ? ReferenceAffine(sources[record].scaleX, sources[record].scaleY, sources[record].angle)
                     : ExpectedAffine{0x7777, 0x7777, 0x7777, 0x7777, 0, 0};
      const int16_t wanted[] = {want.pa, want.pb, want.pc, want.pd};
      for (int k = 0; k < 4; ++k) {
        int16_t got;
        // Copied out with memcpy because the output is a plain byte buffer, not an array of
        // int16_t.
        std::memcpy(&got, out.data() + (record * 4 + k) * stride, 2);
        EXPECT_EQ(got, wanted[k]) << "record " << record << " parameter " << k;
      }
    }
    if (stride == 8) {
      // The sprite attributes between the parameters stay as they were.
      for (size_t i = 0; i < out.size(); ++i) {
        if (i % 8 >= 2) {
          EXPECT_EQ(out[i], 0x77) << i;
        }
      }
    }
  }
  FirmwareBytes out(8, 0x77);
  BiosObjAffineSetup(sources, out.data(), 0, 2);
  EXPECT_EQ(out, FirmwareBytes(8, 0x77));
}

// ---- Decompression of hand-made streams ----

TEST_F(FirmwareTest, HandMadeStreamsDecodeToTheirBytes) {
  struct Case {
    const char* name;
    void (*decode)(const void*, void*, size_t);
    FirmwareBytes stream;
    std::string expected;  // then the destination's fill byte '.'
  };
  const Case cases[] = {
      // Literals A, B, then 8 bytes from 2 back: the overlapping copy repeats "AB".
      {"lz77 overlapping reference", Lz77DecompressToRam,
       WithHeader(Header(1, 10), {0x20, 'A', 'B', 0x50, 0x01}), "ABABABABAB"},
      {"lz77 reference cut at the size", Lz77DecompressToVram,
       WithHeader(Header(1, 5), {0x20, 'A', 'B', 0x50, 0x01}), "ABABA"},
      {"lz77 second block", Lz77DecompressToRam,
       WithHeader(Header(1, 11), {0x01, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x00, 0x06, 0x00, 'z'}),
       "abcdefgabcz"},
      {"run-length run and literals", RunLengthDecompressToRam,
       WithHeader(Header(3, 7), {0x81, 'x', 0x02, 'a', 'b', 'c'}), "xxxxabc"},
      {"run-length run cut at the size", RunLengthDecompressToVram,
       WithHeader(Header(3, 5), {0x02, 'a', 'b', 'c', 0xFF, 'q'}), "abcqq"},
      {"run-length type not checked", RunLengthDecompressToRam, WithHeader(Header(7, 3), {0x80, 'r'}), "rrr"},
      // Root: both children data ('a' left, 'b' right); "abba" = bits 0110.
      {"huffman 8-bit", HuffUnComp, WithHeader(Header(2, 4, 8), {0x01, 0xC0, 'a', 'b', 0, 0, 0, 0x60}),
       "abba"},
      // Root: 'a' left, node X right; X (at an odd offset) has offset 1: 'b', 'c' two bytes further.
      {"huffman child offset", HuffUnComp,
       WithHeader(Header(2, 4, 8), {0x03, 0x80, 'a', 0xC1, 0xEE, 0xEE, 'b', 'c', 0, 0, 0, 0x58}), "abca"},
      // Nibbles 1, 2 alternate, low nibble first: bytes 0x21.
      {"huffman 4-bit", HuffUnComp, WithHeader(Header(2, 4, 4), {0x01, 0xC0, 0x01, 0x02, 0, 0, 0, 0x55}),
       "!!!!"},
      // 5 bytes of output: two whole words are written.
      {"huffman whole words", HuffUnComp,
       WithHeader(Header(2, 5, 8), {0x01, 0xC0, 'a', 'b', 0x00, 0x00, 0x00, 0x6F}), "abbabbbb"},
      {"huffman size zero", HuffUnComp, WithHeader(Header(2, 0, 8), {0x01, 0xC0, 'a', 'b'}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t* destination = ConsoleAddress(kEwramBase + 0x100);
    // Longer than the longest expected text, so that the dots after it show that decoding stopped
    // in time.
    std::memset(destination, '.', 32);
    StderrCapture capture;
    c.decode(c.stream.data(), destination, ConsoleBytesToRegionEnd(destination));
    EXPECT_EQ(capture.Take(), "");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(destination), 16),
              (c.expected + std::string(16, '.')).substr(0, 16));
  }
}

// ---- Round trips through the encoders ----

struct Format {
  const char* name;
  std::vector<uint8_t> (*encode)(std::span<const uint8_t>);
  void (*toRam)(const void*, void*, size_t);
  void (*toVram)(const void*, void*, size_t);
  size_t wordRounding;
};

// These wrappers fix the symbol width, so that both variants fit the one-argument encode pointer.
FirmwareBytes EncodeHuffman4(std::span<const uint8_t> b) { return EncodeHuffman(b, 4); }
FirmwareBytes EncodeHuffman8(std::span<const uint8_t> b) { return EncodeHuffman(b, 8); }

const Format kFormats[] = {
    {"lz77", EncodeLz77, Lz77DecompressToRam, Lz77DecompressToVram, 1},
    {"run-length", EncodeRunLength, RunLengthDecompressToRam, RunLengthDecompressToVram, 1},
    {"huffman 4", EncodeHuffman4, HuffUnComp, HuffUnComp, 4},
    {"huffman 8", EncodeHuffman8, HuffUnComp, HuffUnComp, 4},
};

TEST_F(FirmwareTest, EncodedDataRoundTripIntoRamAndVram) {
  // The sizes sit around the limits of the formats: empty and partial words, the eight items under
  // one LZ77 flag byte, and 4095 and 4097 on either side of its 4096-byte window.
  const size_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 17, 31, 32, 33, 255, 256, 1000, 4095, 4097, 9000, 40000};
  uint32_t seed = 1;
  for (const Format& format : kFormats) {
    for (size_t size : sizes) {
      for (int kind = 0; kind < 3; ++kind) {
        // A new seed for each combination, so that no two sizes or formats share their data.
        ++seed;
        const FirmwareBytes data = kind == 0   ? RandomBytes(size, seed)
                                   : kind == 1 ? PatternedBytes(size, seed)
                                               : RandomBytes(size, seed, 3);
        const FirmwareBytes stream = format.encode(data);
        // For Huffman a size of 5 becomes (5 + 3) / 4 x 4 = 8; with a rounding of 1 the size stays
        // as it is.
        const size_t written = (size + format.wordRounding - 1) / format.wordRounding * format.wordRounding;
        for (uint32_t base : {kEwramBase + 0x1000, kVramBase + 0x20}) {
          SCOPED_TRACE(testing::Message()
                       << format.name << " size " << size << " kind " << kind << " at " << std::hex << base);
          uint8_t* destination = ConsoleAddress(base);
          // Sixteen marker bytes beyond the expected end catch a decoder that writes too far.
          std::memset(destination, 0xEE, written + 16);
          const auto decode = base == kVramBase + 0x20 ? format.toVram : format.toRam;
          decode(stream.data(), destination, ConsoleBytesToRegionEnd(destination));
          ASSERT_TRUE(std::equal(data.begin(), data.end(), destination));
          // Padding completes the last word with zero bytes; nothing past it.
          ASSERT_TRUE(
              std::all_of(destination + size, destination + written, [](uint8_t b) { return b == 0; }));
          ASSERT_TRUE(std::all_of(destination + written, destination + written + 16,
                                  [](uint8_t b) { return b == 0xEE; }));
        }
      }
    }
  }
}

// Capacity equal to the unpacked size has to be accepted, as only a larger size is refused. Both
// sizes are multiples of 4, so the whole-word output of Huffman fits exactly too.
TEST_F(FirmwareTest, DecompressionFillsADestinationExactly) {
  // Whole VRAM, and the exact capacity of a native buffer.
  const FirmwareBytes data = PatternedBytes(kVramSize, 99);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const FirmwareBytes stream = format.encode(data);
    std::memset(ConsoleAddress(kVramBase), 0, kVramSize);
    format.toVram(stream.data(), ConsoleAddress(kVramBase),
                  ConsoleBytesToRegionEnd(ConsoleAddress(kVramBase)));
    EXPECT_EQ(std::memcmp(ConsoleAddress(kVramBase), data.data(), kVramSize), 0);

    FirmwareBytes native(1000);
    format.toRam(format.encode(std::span(data).first(1000)).data(), native.data(), native.size());
    EXPECT_TRUE(std::equal(native.begin(), native.end(), data.begin()));
  }
}

// ---- Refused data ----

TEST_F(FirmwareTest, RefusedHeadersWriteNothingAndLogOnce) {
  struct Case {
    const char* name;
    void (*decode)(const void*, void*, size_t);
    FirmwareBytes stream;
    size_t capacity;
    std::string messageStart;
  };
  const FirmwareBytes validLz = WithHeader(Header(1, 10), {0x20, 'A', 'B', 0x50, 0x01});
  FirmwareBytes wrongType = validLz;
  // Turns the type from 1 into 2 and leaves the size of 10, hence 00000A20 in the message.
  wrongType[0] = 0x20;
  const Case cases[] = {
      {"lz77 wrong type", Lz77DecompressToRam, wrongType, 64, "LZ77: bad header 00000A20 at "},
      {"lz77 type 0", Lz77DecompressToVram, WithHeader(Header(0, 8), {0, 1, 2, 3}), 64,
       "LZ77: bad header 00000800 at "},
      {"lz77 above capacity", Lz77DecompressToRam, validLz, 9, "LZ77: 10 bytes do not fit in 9 at "},
      {"run-length above capacity", RunLengthDecompressToVram, WithHeader(Header(3, 4), {0x81, 'x'}), 3,
       "RunLength: 4 bytes do not fit in 3 at "},
      {"huffman 2 bits", HuffUnComp, WithHeader(Header(2, 4, 2), {0x01, 0xC0, 'a', 'b', 0, 0, 0, 0x60}), 64,
       "HuffUnComp: unsupported 2 bits per symbol\n"},
      {"huffman 0 bits", HuffUnComp, WithHeader(Header(2, 4, 0), {0x01, 0xC0, 'a', 'b', 0, 0, 0, 0x60}), 64,
       "HuffUnComp: unsupported 0 bits per symbol\n"},
      // Five bytes are decoded as two whole words: eight bytes.
      {"huffman rounded size above capacity", HuffUnComp,
       WithHeader(Header(2, 5, 8), {0x01, 0xC0, 'a', 'b', 0, 0, 0, 0x60, 0, 0, 0, 0}), 7,
       "HuffUnComp: 8 bytes do not fit in 7 at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirmwareBytes destination(64, 0xEE);
    StderrCapture capture;
    c.decode(c.stream.data(), destination.data(), c.capacity);
    const std::string log = capture.Take();
    // rfind with position 0 tests for a prefix; the address that follows in some messages differs
    // from run to run.
    EXPECT_EQ(log.rfind(c.messageStart, 0), 0u) << log;
    EXPECT_EQ(CountLines(log), 1);
    EXPECT_EQ(destination, FirmwareBytes(64, 0xEE));
  }
}

// A fault in the installed ROM's data comes back each time the game reads
// them: it is logged once, until another ROM is installed; the same data in
// work memory, which may change, are reported each time.
TEST_F(FirmwareTest, AFaultInRomDataIsLoggedOncePerInstalledRom) {
  std::vector<uint8_t> image(0x1000, 0);
  constexpr uint32_t kAt = 0x200;
  // Together with the next byte this makes the header 0x00000820: type 2, size 8.
  image[kAt] = 0x20;  // type 2 in an LZ77 header
  image[kAt + 1] = 8;
  const void* rom = ConsoleAddress<const void>(kRomBase + kAt);
  FirmwareBytes destination(64, 0);
  // Decodes the same source several times under one capture and returns the number of messages
  // logged.
  auto lines = [&](const void* source, int reads) {
    StderrCapture capture;
    for (int n = 0; n < reads; ++n) Lz77DecompressToRam(source, destination.data(), destination.size());
    return CountLines(capture.Take());
  };
  WriteRomImage(image.data(), image.size());
  EXPECT_EQ(lines(rom, 3), 1);
  // The same eight bytes outside the ROM region: both reads must be reported.
  const FirmwareBytes copy(image.begin() + kAt, image.begin() + kAt + 8);
  EXPECT_EQ(lines(copy.data(), 2), 2) << "data outside the ROM";
  // Writing the identical image again is enough to have the fault reported anew, so it is the
  // installation that counts and not a change in the data.
  WriteRomImage(image.data(), image.size());
  EXPECT_EQ(lines(rom, 2), 1) << "a ROM installed anew";
}

// Here the header is good and the fault comes later, so the output decoded before it remains:
// after flag byte 0x40 the literal 'A' stays, and the reference 3 bytes back is refused with only
// one byte written.
TEST_F(FirmwareTest, DamagedStreamsStopWithAWarning) {
  struct Case {
    const char* name;
    void (*decode)(const void*, void*, size_t);
    FirmwareBytes stream;
    std::string written;
    std::string messageStart;
  };
  const Case cases[] = {
      // One literal, then a reference 3 bytes back.
      {"lz77 reference before the start", Lz77DecompressToRam,
       WithHeader(Header(1, 8), {0x40, 'A', 0x00, 0x02}), "A",
       "LZ77: reference 3 bytes back at output byte 1 at "},
      {"lz77 reference at the start", Lz77DecompressToVram, WithHeader(Header(1, 8), {0x80, 0xF0, 0x00}), "",
       "LZ77: reference 1 bytes back at output byte 0 at "},
      // Root offset 63 points far past a one-pair tree.
      {"huffman node outside the tree", HuffUnComp,
       WithHeader(Header(2, 4, 8), {0x01, 0x3F, 'a', 'b', 0, 0, 0, 0}), "",
       "HuffUnComp: tree node outside the tree at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirmwareBytes destination(16, '.');
    StderrCapture capture;
    c.decode(c.stream.data(), destination.data(), destination.size());
    const std::string log = capture.Take();
    EXPECT_EQ(log.rfind(c.messageStart, 0), 0u) << log;
    EXPECT_EQ(CountLines(log), 1);
    EXPECT_EQ(std::string(destination.begin(), destination.end()),
              (c.written + std::string(16, '.')).substr(0, 16));
  }
}

// The end of the source's memory region bounds the reading, since the streams carry no length of
// their own. Output made before the cut stays, down to the literals already copied from a
// half-present group, and the warning names its exact byte count.
TEST_F(FirmwareTest, StreamsEndingAtTheirRegionsEndStopThere) {
  struct Case {
    const char* name;
    void (*decode)(const void*, void*, size_t);
    FirmwareBytes blob;  // placed so that its last byte is the region's last
    std::string written;
    const char* decoder;  // as the warning names it
  };
  auto first = [](FirmwareBytes bytes, size_t count) {
    bytes.resize(count);
    return bytes;
  };
  // One stream word of the one-pair trees gives 32 symbols (8-bit) or 32 nibbles (4-bit).
  const std::string word8 = "abba" + std::string(28, 'a');
  const std::string word4 = "!!!!" + std::string(12, '\x11');
  const Case cases[] = {
      {"lz77 header cut", Lz77DecompressToRam, first(WithHeader(Header(1, 10), {}), 3), "", "LZ77"},
      {"lz77 flags missing", Lz77DecompressToVram, WithHeader(Header(1, 10), {}), "", "LZ77"},
      {"lz77 literal missing", Lz77DecompressToRam, WithHeader(Header(1, 10), {0x00, 'A', 'B'}), "AB",
       "LZ77"},
      {"lz77 reference cut in half", Lz77DecompressToVram, WithHeader(Header(1, 10), {0x20, 'A', 'B', 0x50}),
       "AB", "LZ77"},
      {"lz77 literal after a reference missing", Lz77DecompressToRam,
       WithHeader(Header(1, 12), {0x20, 'A', 'B', 0x50, 0x01}), "ABABABABAB", "LZ77"},
      {"run-length header cut", RunLengthDecompressToRam, first(WithHeader(Header(3, 10), {}), 2), "",
       "RunLength"},
      {"run-length run byte missing", RunLengthDecompressToVram, WithHeader(Header(3, 10), {0x81}), "",
       "RunLength"},
      {"run-length flag missing", RunLengthDecompressToRam, WithHeader(Header(3, 10), {0x80, 'r'}), "rrr",
       "RunLength"},
      {"run-length literals cut", RunLengthDecompressToVram,
       WithHeader(Header(3, 10), {0x81, 'x', 0x04, 'a', 'b'}), "xxxxab", "RunLength"},
      {"huffman header cut", HuffUnComp, first(WithHeader(Header(2, 40, 8), {}), 3), "", "HuffUnComp"},
      {"huffman tree size missing", HuffUnComp, WithHeader(Header(2, 40, 8), {}), "", "HuffUnComp"},
      {"huffman stream missing", HuffUnComp, WithHeader(Header(2, 40, 8), {0x01, 0xC0, 'a', 'b'}), "",
       "HuffUnComp"},
      {"huffman tree larger than what remains", HuffUnComp,
       WithHeader(Header(2, 40, 8), {0x7F, 0xC0, 'a', 'b', 0, 0, 0, 0x60}), "", "HuffUnComp"},
      {"huffman second word missing", HuffUnComp,
       WithHeader(Header(2, 40, 8), {0x01, 0xC0, 'a', 'b', 0, 0, 0, 0x60}), word8, "HuffUnComp"},
      {"huffman second word cut", HuffUnComp,
       WithHeader(Header(2, 40, 8), {0x01, 0xC0, 'a', 'b', 0, 0, 0, 0x60, 0, 0}), word8, "HuffUnComp"},
      {"huffman 4-bit second word missing", HuffUnComp,
       WithHeader(Header(2, 40, 4), {0x01, 0xC0, 0x01, 0x02, 0, 0, 0, 0x55}), word4, "HuffUnComp"},
  };
  // Nothing is mapped right after these regions: a read past their end faults.
  const uint32_t regionEnds[] = {kEwramBase + kEwramSize, kVramBase + kVramSize, kRomBase + kRomRegionSize};
  uint8_t* romTail = ConsoleAddress(kRomBase + kRomRegionSize - 64);
  // The cases overwrite the end of the ROM region, so its last 64 bytes, more than the longest
  // blob, are kept and put back at the end.
  FirmwareBytes savedRomTail(romTail, romTail + 64);
  // Each case's data in the ROM are new ROM data: their faults are logged.
  auto writeRom = [](uint8_t* at, const FirmwareBytes& bytes) {
    // ROM memory is normally read-only, so writing to it without this would fault; protection
    // comes back before the decoder runs.
    SetRomReadOnly(false);
    std::memcpy(at, bytes.data(), bytes.size());
    SetRomReadOnly(true);
    ForgetRomDataFaults();
  };
  // Greater than the longest output, 32 bytes, so there are always untouched dots to compare.
  constexpr size_t kShown = 48;
  for (const Case& c : cases) {
    for (uint32_t end : regionEnds) {
      SCOPED_TRACE(testing::Message() << c.name << " ending at " << std::hex << end);
      uint8_t* source = ConsoleAddress(end - static_cast<uint32_t>(c.blob.size()));
      if (end == kRomBase + kRomRegionSize) {
        writeRom(source, c.blob);
      } else {
        std::memcpy(source, c.blob.data(), c.blob.size());
      }
      // Internal RAM is not among the source regions, so the output can never overwrite the stream
      // being read.
      uint8_t* destination = ConsoleAddress(kIwramBase + 0x100);
      std::memset(destination, '.', kShown);
      StderrCapture capture;
      c.decode(source, destination, ConsoleBytesToRegionEnd(destination));
      char expected[160];
      std::snprintf(expected, sizeof expected,
                    "%s: data at %p run past the end of their memory region after %zu output bytes\n",
                    c.decoder, static_cast<void*>(source), c.written.size());
      // The whole log is compared, not just its start, so a second message would fail the test as
      // well.
      EXPECT_EQ(capture.Take(), expected);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(destination), kShown),
                c.written + std::string(kShown - c.written.size(), '.'));
    }
  }
  writeRom(romTail, savedRomTail);
}

TEST_F(FirmwareTest, RandomStreamsNeverWritePastTheSize) {
  std::mt19937 rng(2024);
  for (int i = 0; i < 3000; ++i) {
    const uint32_t size = rng() % 64;
    const unsigned which = i % 3;
    // Type and symbol width are kept valid and the size is below 64, so the stream gets past the
    // header checks and the decoder has to cope with random contents.
    uint32_t header = Header(which == 0 ? 1 : which == 1 ? 3 : 2, size, which == 2 ? (rng() % 2 ? 4 : 8) : 0);
    FirmwareBytes stream = RandomBytes(8192, rng());
    std::memcpy(stream.data(), &header, 4);
    FirmwareBytes destination(80, 0xEE);
    StderrCapture capture;
    if (which == 0) Lz77DecompressToRam(stream.data(), destination.data(), 64);
    if (which == 1) RunLengthDecompressToRam(stream.data(), destination.data(), 64);
    if (which == 2) HuffUnComp(stream.data(), destination.data(), 64);
    const std::string log = capture.Take();
    EXPECT_LE(CountLines(log), 1);
    // Huffman may fill its last word: a size of 63 reaches 64, the capacity given, and the 16
    // bytes after that must stay 0xEE in every case.
    const size_t limit = which == 2 ? (size + 3) / 4 * 4 : size;
    ASSERT_TRUE(std::all_of(destination.begin() + static_cast<ptrdiff_t>(limit), destination.end(),
                            [](uint8_t b) { return b == 0xEE; }))
        << "case " << i;
  }
}

// ---- Soft reset ----

TEST_F(FirmwareTest, SoftResetJumpsToTheSoftResetPoint) {
  // volatile because the value changes between setjmp and the jump back; an ordinary local would
  // be indeterminate afterwards.
  volatile int passes = 0;
  // setjmp returns 0 the first time and something else when BiosSoftReset jumps here, so the block
  // is skipped on the second arrival and passes stays at 1.
  if (setjmp(SoftResetPoint()) == 0) {
    passes = passes + 1;
    MarkRestartPointsRecorded(true);
    BiosSoftReset();
  }
  // The recorded point belongs to this function's stack frame and is no longer valid once the test
  // returns.
  MarkRestartPointsRecorded(false);
  EXPECT_EQ(passes, 1);
}

}  // namespace
