/*
 * Tests the SHA-1 digest, the checks on a ROM image and its installation into console memory. An
 * image is made with the title at its place, its digest is declared the expected one, and the
 * code, the stderr text and the memory are compared after validating or installing. The digest
 * override and the environment variable hold for the whole process, so the fixture takes both back
 * after each test.
 */
#include "desktop/rom_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

// The buffer has one byte more than the digits, for the terminator.
std::string HexDigest(const uint8_t* bytes, size_t size) {
  char text[kSha1HexLength + 1];
  Sha1HexDigest(bytes, size, text);
  return text;
}

// The title's 11 bytes end at 0xA0 + 11 = 171, so a smaller size would write past the vector. The
// fill 0x5A is recognisable in memory later.
std::vector<uint8_t> TitledImage(size_t size) {
  std::vector<uint8_t> image(size, 0x5A);
  std::memcpy(image.data() + 0xA0, "KESTRUNEHRW", 11);
  return image;
}

uint16_t RomHalfword(uint32_t address) { return *ConsoleAddress<uint16_t>(address); }

class RomCheckTest : public ConsoleTest {
 protected:
  void TearDown() override {
    OverrideExpectedRomDigest(nullptr);
    unsetenv("KVD_DEV_SKIP_ROM_CHECK");
  }
};

// Published test vectors. The million letters run through many blocks, where an error in the
// carried state or in the length would show.
TEST(Sha1Test, MatchesTheStandardVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      // 56 bytes: the length no longer fits the padded block, two final blocks.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexDigest(reinterpret_cast<const uint8_t*>(c.message.data()), c.message.size()), c.digest)
        << c.message.size() << " bytes";
  }
}

TEST_F(RomCheckTest, RejectsBySizeTitleAndDigestInThatOrder) {
  const std::vector<uint8_t> good = TitledImage(4096);
  const std::string goodDigest = HexDigest(good.data(), good.size());
  OverrideExpectedRomDigest(goodDigest.c_str());

  std::vector<uint8_t> wrongTitle = good;
  // The last of the title's 11 bytes, so a comparison that stops early would miss it.
  wrongTitle[0xA0 + 10] = 'X';
  std::vector<uint8_t> otherDump = good;
  // Only the final byte differs: size and title pass, and the digest has to cover the whole image
  // to notice.
  otherDump.back() ^= 1;
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    int code;
  };
  // 512 bytes and exactly 32 MB get as far as the title check, so both limits belong to the
  // accepted range. Each later row passes the checks before the one that refuses it.
  const Case cases[] = {
      {"511 bytes", TitledImage(511), kRomNotQvk},
      {"32 MB and one byte", TitledImage(kMaxRomSize + 1), kRomNotQvk},
      {"32 MB, no title", std::vector<uint8_t>(kMaxRomSize), kRomNotThisGame},
      {"512 bytes, no title", std::vector<uint8_t>(512), kRomNotThisGame},
      {"wrong title", wrongTitle, kRomNotThisGame},
      {"other dump", otherDump, kRomWrongVersion},
      {"the dump", good, kRomOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StderrCapture log;
    EXPECT_EQ(ValidateRomImage(c.image.data(), c.image.size()), c.code) << c.name;
    const std::string logged = log.Take();
    // Both digests are logged in this case alone, the file's own first.
    if (c.code == kRomWrongVersion) {
      EXPECT_EQ(logged, "ROM SHA-1 " + HexDigest(otherDump.data(), otherDump.size()) + ", expected " +
                            goodDigest + " (EU)\n");
    } else {
      EXPECT_EQ(logged, "") << c.name;
    }
  }
}

// The skip leaves out the title and the digest but not the size: 511 bytes and one byte over the
// maximum are still refused, since such an image can't be installed.
TEST_F(RomCheckTest, DevSkipAcceptsAnyFileOfAPossibleSize) {
  setenv("KVD_DEV_SKIP_ROM_CHECK", "", 1);
  const std::vector<uint8_t> untitled(512);
  StderrCapture log;
  EXPECT_EQ(ValidateRomImage(untitled.data(), untitled.size()), kRomOk);
  EXPECT_EQ(log.Take(), "KVD_DEV_SKIP_ROM_CHECK set: not verifying the ROM\n");
  EXPECT_EQ(ValidateRomImage(untitled.data(), 511), kRomNotQvk);
  const std::vector<uint8_t> tooBig(kMaxRomSize + 1);
  EXPECT_EQ(ValidateRomImage(tooBig.data(), tooBig.size()), kRomNotQvk);
}

TEST_F(RomCheckTest, InstallCopiesTheDumpAndFillsTheOpenBus) {
  const std::vector<uint8_t> dump = TitledImage(0x1000000);  // 16 MB
  const std::string digest = HexDigest(dump.data(), dump.size());
  OverrideExpectedRomDigest(digest.c_str());
  StderrCapture log;
  EXPECT_EQ(InstallRomImage(dump.data(), dump.size()), kRomOk);
  EXPECT_EQ(log.Take(), "ROM EU OK (16384 KiB)\n");
  EXPECT_EQ(InstalledRomSize(), dump.size());
  EXPECT_EQ(std::memcmp(ConsoleAddress(kRomBase), dump.data(), dump.size()), 0);
  // Past the dump, each halfword holds its offset divided by 2, cut to 16 bits. This is the first
  // one: 0x1000000 / 2 = 0x800000, whose low half is 0.
  EXPECT_EQ(RomHalfword(0x09000000), 0x0000);
  EXPECT_EQ(RomHalfword(0x09000002), 0x0001);  // 0x1000002 / 2 = 0x800001, cut to 16 bits
  // The last halfword: 0x1FFFFFE / 2 = 0xFFFFFF, cut to 0xFFFF.
  EXPECT_EQ(RomHalfword(0x09FFFFFE), 0xFFFF);
}

TEST_F(RomCheckTest, OddDumpLosesItsLastByteToTheOpenBus) {
  setenv("KVD_DEV_SKIP_ROM_CHECK", "1", 1);
  std::vector<uint8_t> dump = TitledImage(513);
  // A value other than the fill, so that its loss can be seen.
  dump[512] = 0xEE;
  StderrCapture log;
  ASSERT_EQ(InstallRomImage(dump.data(), dump.size()), kRomOk);
  EXPECT_EQ(RomHalfword(0x080001FE), 0x5A5A);
  // Offset 0x200 / 2 = 0x100 covers the byte at 512, while the installed size is still reported as
  // 513.
  EXPECT_EQ(RomHalfword(0x08000200), 0x0100);  // kept: the fill starts at the size rounded down to even
  EXPECT_EQ(InstalledRomSize(), 513u);
}

// An image is already installed when a titled one fails on its digest. Its data and its size must
// both survive, so nothing may be written before validation has passed.
TEST_F(RomCheckTest, RejectedDumpInstallsNothing) {
  RomBuilder installed;
  installed.Put32(0x08000200, 0x12345678);
  installed.Install();
  const std::vector<uint8_t> other = TitledImage(1024);
  StderrCapture log;
  EXPECT_EQ(InstallRomImage(other.data(), other.size()), kRomWrongVersion);
  EXPECT_EQ(*ConsoleAddress<uint32_t>(0x08000200), 0x12345678u);
  EXPECT_EQ(InstalledRomSize(), installed.Bytes().size());
}

// Plain numbers, so that renumbering a code is noticed here; a number outside 0 to 4 gives "?".
TEST(RomCheckMessageTest, EveryCodeHasItsText) {
  EXPECT_STREQ(RomCheckMessage(0), "OK");
  EXPECT_STREQ(RomCheckMessage(1), "No ROM selected");
  EXPECT_STREQ(RomCheckMessage(2), "The file is not a QVK ROM");
  EXPECT_STREQ(RomCheckMessage(3), "The file is not Kestrune: Harrowdeep");
  EXPECT_STREQ(RomCheckMessage(4), "Wrong version of Kestrune: Harrowdeep (this build needs the EU ROM)");
  EXPECT_STREQ(RomCheckMessage(5), "?");
  EXPECT_STREQ(RomCheckMessage(-1), "?");
}

// Sha1HexDigest also writes forty lower-case digits, so the two can be compared as text.
TEST(RomCheckMessageTest, BuiltInDigestIsFortyLowerCaseHexDigits) {
  const std::string digest = ExpectedRomDigest();
  EXPECT_EQ(digest.size(), 40u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
