/*
 * Runs two independent generators held in file-level state. The percentage, range and roll
 * functions all draw through NextRandom, so adding, dropping or reordering a call changes the
 * later results. Capturing and restoring cover the main generator only.
 */
#include "engine/core/random.h"

namespace {

constexpr uint16_t kSeedTable[8] = {0xA36E, 0x924E, 0xB784, 0x4F67, 0x8092, 0x592D, 0x8E70, 0xA794};

RandomState gRandomState;
uint32_t gSecondaryRandom;

}  // namespace

uint16_t NextRandom() {
  const uint16_t s0 = gRandomState.s0;
  const uint16_t s1 = gRandomState.s1;
  const uint16_t s2 = gRandomState.s2;
  // The cast drops the bits shifted past 16. A state of three zeros would yield zero for good; no
  // seed table entry is zero.
  const uint16_t mixed = static_cast<uint16_t>(((s1 << 11) | (s0 >> 5)) ^ ((s2 << 1) | (s1 >> 15)));
  gRandomState.s2 = s1;
  gRandomState.s1 = s0;
  gRandomState.s0 = mixed;
  return mixed;
}

int RandomPercent() { return (NextRandom() * 100) >> 16; }

int RandomBelow(int n) {
  // Kept: the product wraps as a 32-bit value and the quotient truncates.
  const int32_t product = static_cast<int32_t>(uint32_t{NextRandom()} * static_cast<uint32_t>(n));
  // A draw of 32768 with n = 6 gives 196608 / 65536 = 3. Up to n = 32768 the product stays below
  // 2^31.
  return product / 65536;
}

bool RollPercent(int chance) { return RandomPercent() < chance; }

bool RollPercentTwice(int chance) {
  const int first = RandomPercent();
  const int second = RandomPercent();
  return (first + second) / 2 < chance;
}

void SeedRandom(int n) {
  const int r = n % 7;
  const int k = n % 23;
  // The mask wraps the triple round the table: n = 6 takes entries 6, 7 and 0.
  gRandomState.s0 = kSeedTable[r & 7];
  gRandomState.s1 = kSeedTable[(r + 1) & 7];
  gRandomState.s2 = kSeedTable[(r + 2) & 7];
  for (int i = 0; i < k; ++i) NextRandom();
}

void CaptureRandomState(RandomState* record) { *record = gRandomState; }

void RestoreRandomState(const RandomState* record) { gRandomState = *record; }

void SeedSecondaryRandom(uint32_t value) { gSecondaryRandom = value; }

uint32_t NextSecondaryRandom() {
  const uint32_t x = gSecondaryRandom;
  gSecondaryRandom = ((4 * x + 2) * (4 * x + 3)) >> 2;
  return gSecondaryRandom;
}
