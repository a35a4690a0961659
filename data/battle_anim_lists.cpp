/*
 * Turns a character's list number into a list of weapon keys and animations. The lists are
 * constant and end with key 0, and a pointer table lets several numbers share one list.
 */
#include "data/battle_anim_lists.h"

#include <array>

namespace {

// Lifts weapon types above the item numbers: type 5 becomes 261. Type 0 becomes 256, so it cannot
// be mistaken for the ending key 0.
constexpr uint16_t Type(int type) { return static_cast<uint16_t>(256 + type); }

// The second value is the animation id plus one, so 143 stands for animation 142.
constexpr BattleAnimListEntry kList1[] = {
    {Type(5), 143}, {Type(6), 143}, {Type(7), 143}, {Type(9), 143}, {0, 0}};
constexpr BattleAnimListEntry kList2[] = {{Type(4), 149}, {Type(9), 150}, {Type(5), 148},
                                          {Type(6), 148}, {Type(7), 148}, {0, 0}};
constexpr BattleAnimListEntry kList3[] = {{Type(0), 144}, {Type(9), 147}, {Type(2), 145},
                                          {40, 146},      {41, 146},      {0, 0}};
constexpr BattleAnimListEntry kList6[] = {{Type(0), 55}, {Type(9), 56}, {0, 0}};
constexpr BattleAnimListEntry kList9[] = {{Type(0), 77}, {Type(9), 79}, {Type(2), 75}, {40, 76},
                                          {41, 76},      {Type(1), 78}, {0, 0}};
constexpr BattleAnimListEntry kList10[] = {{Type(5), 94}, {Type(6), 94}, {Type(7), 94},
                                           {Type(9), 94}, {Type(4), 95}, {0, 0}};
constexpr BattleAnimListEntry kList11[] = {{Type(0), 123}, {Type(9), 124}, {0, 0}};
constexpr BattleAnimListEntry kList12[] = {{Type(0), 63}, {Type(9), 64}, {0, 0}};
constexpr BattleAnimListEntry kList14[] = {{Type(0), 153}, {Type(9), 154}, {0, 0}};
constexpr BattleAnimListEntry kList15[] = {{Type(0), 155}, {Type(9), 156}, {0, 0}};
constexpr BattleAnimListEntry kList16[] = {{Type(2), 27}, {Type(9), 29}, {40, 28}, {41, 28}, {0, 0}};

// Each list is named after the first number that uses it. Numbers 3, 4, 5 and 13 share kList3, so
// an edit there reaches all four.
constexpr const BattleAnimListEntry* kCharacterAnimLists[] = {
    kList1,   // 1
    kList2,   // 2
    kList3,   // 3
    kList3,   // 4
    kList3,   // 5
    kList6,   // 6
    kList6,   // 7
    kList6,   // 8
    kList9,   // 9
    kList10,  // 10
    kList11,  // 11
    kList12,  // 12
    kList3,   // 13
    kList14,  // 14
    kList15,  // 15
    kList16,  // 16
    kList12,  // 17
    kList12,  // 18
};
static_assert(std::size(kCharacterAnimLists) == kCharacterAnimListCount);

}  // namespace

// Numbers start at 1, so 1 reads index 0 and 18 reads index 17. For 0 or 19 the result is null,
// which callers must check before walking the list to its key 0.
const BattleAnimListEntry* CharacterAnimList(int number) {
  if (number < 1 || number > kCharacterAnimListCount) return nullptr;
  return kCharacterAnimLists[number - 1];
}
