/*
 * Round-trips synthetic data through the encoders and the firmware's decompression routines, so an
 * encoding counts as right when the decoder gives back the input. Decode picks the routine from
 * the type in the stream's header and also fails the test if anything reached stderr. Pattern,
 * Random and FromCounts build inputs with a known amount of repetition, and size limits beside the
 * round trips show that repeats were really used, which a correct but literal-only stream would
 * not reveal. The generators are seeded, so a failure can be repeated.
 */
#include "tests/harness/encoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "port/core/firmware.h"
#include "tests/harness/console_fixture.h"

namespace {

using EncodersBytes = std::vector<uint8_t>;

// The stream must hold at least 4 bytes. They are copied in host byte order, which matches the
// format on a little-endian host.
uint32_t HeaderOf(const EncodersBytes& stream) {
  uint32_t header;
  std::memcpy(&header, stream.data(), 4);
  return header;
}

// Decodes with the firmware routines into a buffer of exactly the size
// rounded up to a word, and insists on a silent decode.
EncodersBytes Decode(const EncodersBytes& stream) {
  const uint32_t header = HeaderOf(stream);
  const size_t size = header >> 8;
  // A size of 6 gives a buffer of 8, because the Huffman decoder writes whole words. The 0xEE
  // filler makes bytes the decoder left unwritten differ from the input, unless the input has 0xEE
  // there too.
  EncodersBytes out((size + 3) & ~size_t{3}, 0xEE);
  StderrCapture capture;
  switch ((header >> 4) & 0xF) {
    case 1: Lz77DecompressToRam(stream.data(), out.data(), out.size()); break;
    case 2: HuffUnComp(stream.data(), out.data(), out.size()); break;
    case 3: RunLengthDecompressToRam(stream.data(), out.data(), out.size()); break;
    default: ADD_FAILURE() << "unexpected type"; break;
  }
  EXPECT_EQ(capture.Take(), "");
  // Drops the rounding bytes, so callers compare only the real data.
  out.resize(size);
  return out;
}

// Walks an LZ77 stream and counts its back-references, checking each one's fields.
int CountLzReferences(const EncodersBytes& stream) {
  const size_t size = HeaderOf(stream) >> 8;
  size_t at = 4, produced = 0;
  int references = 0;
  while (produced < size) {
    const uint8_t flags = stream.at(at++);
    // Flags are taken from the top bit down. Reaching the size ends the group early, as the flag
    // bits left over in the last group stand for nothing.
    for (int bit = 7; bit >= 0 && produced < size; --bit) {
      if (flags & (1 << bit)) {
        // The bytes 0x21 0x05 mean length 2 + 3 = 5 and distance 0x105 + 1 = 262. Reading with
        // at() turns a truncated stream into an exception instead of an overrun.
        const size_t length = (stream.at(at) >> 4) + 3;
        const size_t distance = ((stream.at(at) & 0xF) << 8 | stream.at(at + 1)) + 1;
        // A larger distance would point before the start of the output.
        EXPECT_LE(distance, produced);
        produced += length;
        at += 2;
        ++references;
      } else {
        ++at;
        ++produced;
      }
    }
  }
  EXPECT_EQ(produced, size) << "the last reference may not run past the size";
  return references;
}

// The factor 37 is odd, so values within one period are distinct for periods up to 256 and repeats
// come only from the period itself. A period of 0 would divide by zero.
EncodersBytes Pattern(size_t size, size_t period) {
  EncodersBytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i % period) * 37 + 11);
  return bytes;
}

EncodersBytes Random(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  EncodersBytes bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

EncodersBytes EncodeHuffman4(std::span<const uint8_t> b) { return EncodeHuffman(b, 4); }
EncodersBytes EncodeHuffman8(std::span<const uint8_t> b) { return EncodeHuffman(b, 8); }

struct Encoder {
  const char* name;
  EncodersBytes (*encode)(std::span<const uint8_t>);
  uint32_t headerLow;  // type and bits per symbol
};
const Encoder kEncoders[] = {
    {"lz77", EncodeLz77, 0x10},
    {"run-length", EncodeRunLength, 0x30},
    {"huffman 4", EncodeHuffman4, 0x24},
    {"huffman 8", EncodeHuffman8, 0x28},
};

// For 777 bytes (0x309) the LZ77 header must be 0x30910. The raw stream stores 9 for 5 bytes,
// since its size includes the header, and is then padded from 9 to 12 bytes.
TEST(Encoders, HeadersSizesAndWordPadding) {
  for (const Encoder& e : kEncoders) {
    for (size_t size : {0u, 1u, 6u, 777u}) {
      SCOPED_TRACE(testing::Message() << e.name << " " << size);
      const EncodersBytes stream = e.encode(Random(size, 5));
      EXPECT_EQ(HeaderOf(stream), static_cast<uint32_t>(size) << 8 | e.headerLow);
      EXPECT_EQ(stream.size() % 4, 0u);
    }
  }
  const EncodersBytes raw = EncodeRaw(EncodersBytes{1, 2, 3, 4, 5});
  EXPECT_EQ(raw, (EncodersBytes{0x00, 9, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(Encoders, RefuseWhatTheFormatsCannotHold) {
  // One byte more than the 24-bit size field can express.
  const EncodersBytes tooLarge(size_t{1} << 24);
  EXPECT_THROW(EncodeLz77(tooLarge), std::length_error);
  EXPECT_THROW(EncodeRunLength(tooLarge), std::length_error);
  EXPECT_THROW(EncodeRaw(tooLarge), std::length_error);
  EXPECT_THROW(EncodeHuffman(EncodersBytes{1, 2}, 2), std::invalid_argument);
}

TEST(Encoders, Lz77FindsReferencesWithinTheWindow) {
  struct Case {
    const char* name;
    EncodersBytes data;
    size_t maxEncoded;  // bound showing the repeats were found
  };
  // 32 bytes that repeat exactly 4096 back (the farthest reference), then 32
  // whose only earlier copy lies 4097 back, out of reach.
  EncodersBytes farRepeat = Random(5000, 1);
  const EncodersBytes near(farRepeat.begin() + 904, farRepeat.begin() + 936);
  // Starts at 935, not 936: written at 5032 it lies 5032 - 935 = 4097 back, whereas 936 would
  // continue the first repeat at distance 4096 and be reachable.
  const EncodersBytes far(farRepeat.begin() + 935, farRepeat.begin() + 967);
  farRepeat.insert(farRepeat.end(), near.begin(), near.end());
  farRepeat.insert(farRepeat.end(), far.begin(), far.end());
  // Literals cost 9 bits per byte with their flag, hence the 9 / 8 in the last bound. The
  // reachable 32 bytes fit in two references (18 + 14), 4 bytes instead of 32, which is what the
  // subtracted 20 checks for.
  const Case cases[] = {
      {"one byte repeated", EncodersBytes(5000, 0x42), 700},
      {"short period", Pattern(3000, 7), 500},
      {"period longer than a reference", Pattern(3000, 50), 600},
      {"repeats at the window's edge", farRepeat, 5064 * 9 / 8 - 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodersBytes stream = EncodeLz77(c.data);
    EXPECT_GT(CountLzReferences(stream), 0);
    EXPECT_LE(stream.size(), c.maxEncoded);
    EXPECT_EQ(Decode(stream), c.data);
  }
  // Incompressible data comes through as literals.
  const EncodersBytes noise = Random(3000, 3);
  EXPECT_EQ(Decode(EncodeLz77(noise)), noise);
}

TEST(Encoders, RunLengthRunBoundaries) {
  struct Case {
    const char* name;
    EncodersBytes data;
    size_t encodedBody;  // bytes after the header, before padding
  };
  auto concat = [](std::initializer_list<EncodersBytes> parts) {
    EncodersBytes out;
    for (const EncodersBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // A run takes 2 bytes and a literal block one more than its contents. So 131 equal bytes need a
  // run of 130 plus a single literal, 4 bytes, and 1000 need seven full runs and one of 90, 16
  // bytes.
  const Case cases[] = {
      {"pairs stay literal", concat({EncodersBytes(2, 1), EncodersBytes(2, 2), EncodersBytes(2, 3)}), 7},
      {"three make a run", EncodersBytes(3, 9), 2},
      {"longest run", EncodersBytes(130, 9), 2},
      {"one past the longest run", EncodersBytes(131, 9), 4},
      {"long run", EncodersBytes(1000, 0), 16},
      {"128 literals per block", Pattern(129, 2), 131},
      {"literals around a run", concat({EncodersBytes{1, 2}, EncodersBytes(5, 7), EncodersBytes{3}}), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodersBytes stream = EncodeRunLength(c.data);
    EXPECT_EQ(stream.size(), (4 + c.encodedBody + 3) & ~size_t{3});
    EXPECT_EQ(Decode(stream), c.data);
  }
}

// Symbol counts the tree is built from; the data is those symbols shuffled.
EncodersBytes FromCounts(const std::vector<size_t>& counts, uint32_t seed) {
  // The index is the symbol, so more than 256 counts would wrap in the cast. The shuffled order
  // may differ between standard libraries, but symbol frequencies, on which the Huffman code
  // lengths depend, do not.
  EncodersBytes data;
  for (size_t s = 0; s < counts.size(); ++s) data.insert(data.end(), counts[s], static_cast<uint8_t>(s));
  std::shuffle(data.begin(), data.end(), std::mt19937(seed));
  return data;
}

TEST(Encoders, HuffmanTreesOfEveryShapeDecode) {
  std::vector<size_t> uniform(256, 40);
  std::vector<size_t> fibonacci(256, 1);  // a deep, one-sided tree
  // make_pair computes a + b before tie assigns, so both values advance together: 2, 3, 5 and on
  // to 121393 at index 25. The other 230 symbols keep a count of 1.
  for (size_t i = 2, a = 1, b = 1; i < 26; ++i, std::tie(a, b) = std::make_pair(b, a + b))
    fibonacci[i] = a + b;
  std::vector<size_t> fewSymbols(256, 0);
  fewSymbols[3] = 1000;
  fewSymbols[200] = 1;
  std::vector<size_t> oneSymbol(256, 0);
  oneSymbol[0x99] = 56;  // a multiple of 4: no zero padding joins the alphabet
  std::vector<size_t> allNibbles(256, 0);
  // Multiples of 17 are the bytes 0x00, 0x11 up to 0xFF, whose two nibbles are equal, so each
  // nibble value occurs with its own count.
  for (size_t s = 0; s < 256; s += 17) allNibbles[s] = 10 + s;

  struct Case {
    const char* name;
    EncodersBytes data;
    unsigned bits;
    size_t maxEncoded;
  };
  // Bounds add up header, tree and bit stream. With 256 equal counts the tree takes 512 bytes and
  // each symbol 8 bits, so the first case has no slack.
  const Case cases[] = {
      {"all 256 equally often", FromCounts(uniform, 1), 8, 4 + 512 + 256 * 40},
      {"all 256 equally often in nibbles", FromCounts(uniform, 2), 4, 4 + 32 + 256 * 40 + 4},
      {"fibonacci counts", FromCounts(fibonacci, 3), 8, 200000},
      {"two symbols", FromCounts(fewSymbols, 4), 8, 4 + 8 + 1001 / 8 + 8},
      {"one symbol", FromCounts(oneSymbol, 5), 8, 4 + 4 + 56 / 8 + 4},
      {"one symbol in nibbles", FromCounts(oneSymbol, 6), 4, 4 + 8 + 112 / 8 + 4},
      {"all nibbles", FromCounts(allNibbles, 7), 4, 100000},
      {"empty", {}, 8, 8},
      {"empty in nibbles", {}, 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodersBytes stream = EncodeHuffman(c.data, c.bits);
    EXPECT_LE(stream.size(), c.maxEncoded);
    // The byte after the header gives the tree's size as 2 * (n + 1) bytes, itself included: n = 3
    // means 8, and the bits start at offset 12.
    EXPECT_EQ((4 + 2 * (stream.at(4) + 1)) % 4, 0u) << "bit stream starts on a word";
    EXPECT_EQ(Decode(stream), c.data);
  }
}

TEST(Encoders, HuffmanLayoutHoldsForManyRandomAlphabets) {
  std::mt19937 rng(11);
  for (int i = 0; i < 150; ++i) {
    std::vector<size_t> counts(256, 0);
    const unsigned symbols = 2 + rng() % 255;
    const unsigned skew = rng() % 4;
    // A symbol drawn twice keeps only its last count, so the alphabet can be smaller than
    // `symbols`. The skews range from nearly flat counts to 1001, 501, 334 and so on.
    for (unsigned s = 0; s < symbols; ++s) {
      const unsigned symbol = rng() % 256;
      counts[symbol] = skew == 0   ? 1 + rng() % 4
                       : skew == 1 ? 1 + rng() % 300
                       : skew == 2 ? 1 + (1u << (rng() % 12))
                                   : 1 + 1000 / (s + 1);
    }
    const EncodersBytes data = FromCounts(counts, static_cast<uint32_t>(i));
    SCOPED_TRACE(testing::Message() << "alphabet " << i << " of " << data.size() << " bytes");
    // Stops at the first failing alphabet instead of reporting up to 150 large mismatches.
    ASSERT_EQ(Decode(EncodeHuffman(data, 8)), data);
  }
}

}  // namespace
