// Interpolation, number text and digit tiles, strings and the halfword checksum.
#include <cstdint>

#include "engine/curves.h"
#include "engine/graphics.h"
#include "port/core/firmware.h"

namespace {

// The sum goes through uint32_t because signed overflow is undefined in C++, while unsigned wraps
// modulo 2^32.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Keeps the low 32 bits of the power. The loop starts at 1, so a power of 1 returns the value
// itself.
int32_t WrapPow(int32_t value, int power) {
  int32_t result = value;
  for (int i = 1; i < power; ++i) result = WrapMul(result, value);
  return result;
}

// Digits a number takes by its magnitude: 1..6.
int DigitPlaces(uint32_t magnitude) {
  int places = 1;
  // The cap of six places also ends the loop before threshold can overflow. For 1234 the
  // thresholds 10, 100 and 1000 pass and 10000 fails, giving 4.
  for (uint32_t threshold = 10; places < 6 && magnitude >= threshold; threshold *= 10) ++places;
  return places;
}

// Negating as unsigned also covers the lowest int, whose magnitude 2147483648 has no positive int.
uint32_t Magnitude(int value) {
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Wide characters for the text engine: the full-width digits and the
// prolonged-sound mark as two-byte codes.
constexpr char kWideLead = static_cast<char>(0x82);
// Second byte of the full-width 0; the digits follow in order, so 7 is 0x56.
constexpr uint8_t kWideDigitBase = 0x4F;
constexpr char kWideMinus[2] = {static_cast<char>(0x81), static_cast<char>(0x5B)};

// The dash sits right after the ten digit tiles.
constexpr int kDashTile = 10;

}  // namespace

// Kind 0 is linear, 1 to 3 start slowly (powers 2 to 4), and 4 and 5 slow down towards the end by
// working back from it with the steps left. From 0 to 100 at step 5 of 10, kind 0 gives 50, kind 1
// gives 25 and kind 4 gives 75.
int32_t Interpolate(int kind, int32_t start, int32_t end, int32_t step, int32_t total) {
  // Tested first because each curve divides by total or a power of it.
  if (total == 0) return end;
  const int32_t span = WrapSub(end, start);
  const int32_t left = WrapSub(total, step);
  switch (kind) {
    case 0: return WrapAdd(start, BiosDivide(WrapMul(span, step), total));
    case 1: return WrapAdd(start, BiosDivide(WrapMul(span, WrapPow(step, 2)), WrapPow(total, 2)));
    case 2: return WrapAdd(start, BiosDivide(WrapMul(span, WrapPow(step, 3)), WrapPow(total, 3)));
    case 3: return WrapAdd(start, BiosDivide(WrapMul(span, WrapPow(step, 4)), WrapPow(total, 4)));
    case 4: return WrapSub(end, BiosDivide(WrapMul(span, WrapPow(left, 2)), WrapPow(total, 2)));
    case 5: return WrapSub(end, BiosDivide(WrapMul(span, WrapPow(left, 3)), WrapPow(total, 3)));
    default: return 0;
  }
}

int32_t EvalAccelCurveFraction(int32_t step, int32_t total, int32_t accel, int32_t decel) {
  // Scales progress so that 4096 is the whole way: step 15 of 60 gives 1024.
  return AccelDecelProfile(BiosDivide(WrapMul(step, 4096), total), accel, decel);
}

// Returns the digit count without the sign: -42 writes "-42" and returns 2. Above six digits the
// low six are kept, so 1234567 becomes "234567". The buffer needs up to 8 bytes.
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

// Returns characters, not bytes, and counts the minus, unlike FormatNumber: -42 returns 3 after
// writing six bytes and the terminator. The buffer needs up to 15 bytes.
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

// Both pointers name the rightmost place and the walk goes left. With "  42", tileBase 100 and a
// field of 3, map[0] is 102, map[-1] is 104 and map[-2] stays 0.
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
  // Two cells are written whatever fieldWidth is, so the field should have at least two.
  map[0] = static_cast<uint16_t>(tileBase + kDashTile);
  map[-1] = static_cast<uint16_t>(tileBase + kDashTile);
}

// True means equal, the reverse of strcmp's zero. A shorter string differs at its terminator, so
// neither is read past its end.
bool CompareStrings(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == '\0') return true;
  }
}

void StringCopy(char* destination, const char* source) {
  while ((*destination++ = *source++) != '\0') {
  }
}

// The sum is in the low half and the exclusive-or in the high half; an odd last byte is left out.
// Bytes 01 02 03 04 form 0x0201 and 0x0403 and give 0x06020604.
uint32_t SumAndXorHalfwords(const void* data, int byteCount) {
  // Mended: the console read one halfword even for a length of 0 (or 1);
  // such data now read nothing.
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint16_t sum = 0;
  uint16_t parity = 0;
  for (int i = 0; i < byteCount / 2; ++i) {
    // Built from single bytes, low byte first, so data needs no alignment and the host's byte
    // order does not matter.
    const uint16_t halfword = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    sum = static_cast<uint16_t>(sum + halfword);
    parity ^= halfword;
  }
  return static_cast<uint32_t>(parity) << 16 | sum;
}

int PanFromScreenX(int x) {
  if (x < 0) return -96;
  if (x >= 240) return 95;
  // Maps the 240-pixel width onto -96..95: x 120 gives 0 and x 239 gives 95, which meets the clamp
  // for the right side.
  return x * 192 / 240 - 96;
}
