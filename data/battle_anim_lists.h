// The battle animations some characters use in place of their class's:
// 18 lists chosen by a byte of the character record, each in the ROM lists'
// own form, {key, animation id + 1} ended by key 0. A key below 256 is an
// item number, 256 + n weapon type n.
#pragma once

#include <cstdint>

struct BattleAnimListEntry {
  uint16_t key;
  uint16_t animIdPlusOne;
};
static_assert(sizeof(BattleAnimListEntry) == 4);

constexpr int kCharacterAnimListCount = 18;  // numbers 1..18

// The list of number 1..18, null for any other.
const BattleAnimListEntry* CharacterAnimList(int number);
