// Checking the user's ROM dump (size, header title, SHA-1 of the whole file)
// and installing it into the console's ROM region.
#pragma once

#include <cstddef>
#include <cstdint>

enum RomCheckCode {
  kRomOk = 0,
  kRomNotSelected = 1,  // never produced by the check itself
  kRomNotQvk = 2,
  kRomNotThisGame = 3,
  kRomWrongVersion = 4,
};

constexpr size_t kMinRomSize = 512;
constexpr size_t kMaxRomSize = 0x2000000;
constexpr size_t kSha1Bytes = 20;

int ValidateRomImage(const uint8_t* bytes, size_t size);
// Validates, and on success copies the dump into the read-only ROM region.
int InstallRomImage(const uint8_t* bytes, size_t size);
const char* RomCheckMessage(int code);

constexpr size_t kSha1HexLength = 2 * kSha1Bytes;

void Sha1Digest(const uint8_t* bytes, size_t length, uint8_t out[kSha1Bytes]);
// The digest as lower-case hex digits, as the check compares it.
void Sha1HexDigest(const uint8_t* bytes, size_t length, char out[kSha1HexLength + 1]);
const char* RequiredRomRegion();  // "EU"
// 40 lower-case hex digits, set when the program is built.
const char* ExpectedRomDigest();
// The digest of the last file the check turned away as the wrong version
// (empty: none): the chooser shows it beside the one the build needs.
const char* RejectedRomDigest();
// Tests check against a digest of their own; null restores the built-in one.
// Either forgets the rejected digest.
void OverrideExpectedRomDigest(const char* digest);
