// Number text and digit tiles, digit counts and the halfword checksum.
#include "engine/graphics/numbers.h"

#include <cstdint>

#include "engine/core/curves.h"
#include "port/core/firmware.h"

namespace {

// Digits a number takes by its magnitude: 1..6.
int DigitPlaces(uint32_t magnitude) {
  int places = 1;
  for (uint32_t threshold = 10; places < 6 && magnitude >= threshold; threshold *= 10) ++places;
  return places;
}

uint32_t Magnitude(int value) {
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Wide characters for the text engine: the full-width digits and the
// prolonged-sound mark as two-byte codes.
constexpr char kWideLead = static_cast<char>(0x82);
constexpr uint8_t kWideDigitBase = 0x4F;
constexpr char kWideMinus[2] = {static_cast<char>(0x81), static_cast<char>(0x5B)};

constexpr int kDashTile = 10;

}  // namespace

int FormatNumber(int value, char* buffer) {
  uint32_t magnitude = Magnitude(value);
  const int places = DigitPlaces(magnitude);
  if (value < 0) *buffer++ = '-';
  for (int i = places - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  buffer[places] = '\0';
  return places;
}

int FormatNumberWide(int value, char* buffer) {
  uint32_t magnitude = Magnitude(value);
  const int places = DigitPlaces(magnitude);
  int count = places;
  if (value < 0) {
    *buffer++ = kWideMinus[0];
    *buffer++ = kWideMinus[1];
    ++count;
  }
  for (int i = places - 1; i >= 0; --i) {
    buffer[2 * i] = kWideLead;
    buffer[2 * i + 1] = static_cast<char>(kWideDigitBase + magnitude % 10);
    magnitude /= 10;
  }
  buffer[2 * places] = '\0';
  return count;
}

void PutNumberStringTiles(uint16_t* map, const char* lastChar, int tileBase, int fieldWidth) {
  for (int i = 0; i < fieldWidth; ++i) map[-i] = 0;
  // The walk stops at the space before the number, and never leaves the field.
  for (int i = 0; i < fieldWidth && lastChar[-i] != ' '; ++i) {
    map[-i] = static_cast<uint16_t>(tileBase + (lastChar[-i] - '0'));
  }
}

void PutNumberStringTilesOrDashes(uint16_t* map, const char* lastChar, int tileBase, int fieldWidth,
                                  bool dashes) {
  if (!dashes) {
    PutNumberStringTiles(map, lastChar, tileBase, fieldWidth);
    return;
  }
  for (int i = 0; i < fieldWidth; ++i) map[-i] = 0;
  map[0] = static_cast<uint16_t>(tileBase + kDashTile);
  map[-1] = static_cast<uint16_t>(tileBase + kDashTile);
}

uint32_t SumAndXorHalfwords(const void* data, int byteCount) {
  // One halfword is read even for a length of 0 or 1: stored checksums of
  // empty blocks depend on it, so a caller with fewer than two bytes still
  // hands over two readable ones.
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint16_t sum = 0;
  uint16_t parity = 0;
  const int halfwords = byteCount < 2 ? 1 : byteCount / 2;
  for (int i = 0; i < halfwords; ++i) {
    const uint16_t halfword = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    sum = static_cast<uint16_t>(sum + halfword);
    parity ^= halfword;
  }
  return static_cast<uint32_t>(parity) << 16 | sum;
}

int CountDecimalDigits(int n) {
  int digits = 1;
  while (n > 9 || n < -9) {
    n /= 10;
    ++digits;
  }
  return digits;
}
