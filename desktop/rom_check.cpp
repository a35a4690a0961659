/*
 * Checks a dump against the size limits, header title and SHA-1 this build expects, and copies it
 * into the ROM region once the check returns kRomOk. The tests run from cheap to costly, and the
 * first to fail picks the result code. A digest mismatch also leaves the computed digest in a
 * static buffer, which the next validation or override clears.
 */
#include "desktop/rom_check.h"

#include <nettle/sha1.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/core/log.h"
#include "port/core/rom_image.h"

#ifndef KVD_EXPECTED_ROM_DIGEST
#error "KVD_EXPECTED_ROM_DIGEST comes from the build (CMake cache variable)"
#endif

namespace {

constexpr size_t kTitleOffset = 0xA0;
constexpr char kTitle[] = "KESTRUNEHRW";
constexpr size_t kTitleLength = sizeof kTitle - 1;

static_assert(sizeof KVD_EXPECTED_ROM_DIGEST == kSha1HexLength + 1, "the expected digest is 40 hex digits");

const char* gDigestOverride = nullptr;
char gRejectedDigest[kSha1HexLength + 1] = "";

}  // namespace

void Sha1Digest(const uint8_t* bytes, size_t length, uint8_t out[kSha1Bytes]) {
  sha1_ctx context;
  sha1_init(&context);
  sha1_update(&context, length, bytes);
  sha1_digest(&context, kSha1Bytes, out);
}

void Sha1HexDigest(const uint8_t* bytes, size_t length, char out[kSha1HexLength + 1]) {
  uint8_t digest[kSha1Bytes];
  Sha1Digest(bytes, length, digest);
  // Each call writes two digits and a NUL that the next overwrites; the last, at i = 19, fills
  // out[38] to out[40].
  for (size_t i = 0; i < kSha1Bytes; ++i) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
}

const char* RequiredRomRegion() { return "EU"; }

const char* ExpectedRomDigest() { return gDigestOverride ? gDigestOverride : KVD_EXPECTED_ROM_DIGEST; }

const char* RejectedRomDigest() { return gRejectedDigest; }

void OverrideExpectedRomDigest(const char* digest) {
  // Only the pointer is kept, so the string must outlive its use here.
  gDigestOverride = digest;
  gRejectedDigest[0] = '\0';  // compared with another digest, it says nothing
}

int ValidateRomImage(const uint8_t* bytes, size_t size) {
  // Cleared before any return, so a size or title failure can't leave an earlier file's digest
  // showing.
  gRejectedDigest[0] = '\0';
  // Must come before the title compare, which reads bytes 0xA0 to 0xAA: the 512-byte minimum keeps
  // them inside the image.
  if (size < kMinRomSize || size > kMaxRomSize) return kRomNotQvk;
  if (std::getenv("KVD_DEV_SKIP_ROM_CHECK")) {
    LogWarning("KVD_DEV_SKIP_ROM_CHECK set: not verifying the ROM");
    return kRomOk;
  }
  if (std::memcmp(bytes + kTitleOffset, kTitle, kTitleLength) != 0) return kRomNotThisGame;
  char text[kSha1HexLength + 1];
  Sha1HexDigest(bytes, size, text);
  if (std::strcmp(text, ExpectedRomDigest()) != 0) {
    LogWarning("ROM SHA-1 %s, expected %s (%s)", text, ExpectedRomDigest(), RequiredRomRegion());
    std::memcpy(gRejectedDigest, text, sizeof text);
    return kRomWrongVersion;
  }
  return kRomOk;
}

int InstallRomImage(const uint8_t* bytes, size_t size) {
  const int code = ValidateRomImage(bytes, size);
  // A refused image leaves the ROM region as it was.
  if (code != kRomOk) return code;
  WriteRomImage(bytes, size);
  LogWarning("ROM %s OK (%zu KiB)", RequiredRomRegion(), size / 1024);
  return kRomOk;
}

const char* RomCheckMessage(int code) {
  switch (code) {
    case kRomOk: return "OK";
    case kRomNotSelected: return "No ROM selected";
    case kRomNotQvk: return "The file is not a QVK ROM";
    case kRomNotThisGame: return "The file is not Kestrune: Harrowdeep";
    case kRomWrongVersion: return "Wrong version of Kestrune: Harrowdeep (this build needs the EU ROM)";
    default: return "?";
  }
}
