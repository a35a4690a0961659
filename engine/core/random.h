// The game's two random generators: the main one, whose state is saved with
// the game so that a resumed game rolls the same future, and the secondary
// one for cosmetic variety and the main generator's start-up seed.
#pragma once

#include <cstdint>

// Main generator state: s0 is the newest value. Saved as three little-endian
// halfwords in this order.
struct RandomState {
  uint16_t s0;
  uint16_t s1;
  uint16_t s2;
};
static_assert(sizeof(RandomState) == 6);

uint16_t NextRandom();                               // one step; the new s0
int RandomPercent();                                 // one step; 0..99
int RandomBelow(int n);                              // one step; 0..n-1 for positive n
bool RollPercent(int chance);                        // one step; percent < chance
bool RollPercentTwice(int chance);                   // two steps; mean percent < chance
void SeedRandom(int n);                              // start triple from the seed table, then n mod 23 steps
void CaptureRandomState(RandomState* record);        // stores s0, s1, s2
void RestoreRandomState(const RandomState* record);  // loads s0, s1, s2
void SeedSecondaryRandom(uint32_t value);            // sets the secondary state
uint32_t NextSecondaryRandom();                      // one quadratic step; the new state (below 2^30)
