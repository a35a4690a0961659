/*
 * Holds the epilogue's constant tables, built and checked at compile time, then copied into the
 * objects that the header declares. List A is written out by hand; list B is derived from it by
 * swapping its last two blocks, so an edit to a page in list A reaches both. The lists and the two
 * character tables close with a blank entry, which has to stand last and nowhere else.
 */
#include "data/epilogue_data.h"

#include <array>
#include <cstddef>

namespace {

constexpr EpilogueEntry S(int character, uint32_t message) {
  return {kEpilogueSingle, static_cast<uint8_t>(character), 0, 0, message};
}
constexpr EpilogueEntry P(int a, int b, uint32_t message) {
  return {kEpiloguePair, static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0, message};
}
constexpr EpilogueEntry kEnd = {kEpilogueEnd, 0, 0, 0, 0};

// List A's entries shared by both lists, then the two lords' entries.
constexpr int kSharedEntries = 56;
// These counts follow the block order of list A, where character 15's pages stand before character
// 1's: 56 + 5 + 6 = 67. P(15, 1) belongs to the block of its character A.
constexpr int kSecondLordEntries = 5;  // character A 15
constexpr int kFirstLordEntries = 6;   // character A 1
static_assert(kSharedEntries + kSecondLordEntries + kFirstLordEntries == kEpilogueListEntries);

// A table written short is filled with zeros, which read as its end: every
// entry before the last must be filled.
template <typename Table, typename Filled>
constexpr bool AllFilledBeforeEnd(const Table& table, Filled filled) {
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    if (!filled(table[i])) return false;
  }
  // The last entry must be blank too, or a reader looking for the end would run off the table.
  return !filled(table[table.size() - 1]);
}

using EpilogueList = std::array<EpilogueEntry, kEpilogueListEntries + 1>;

// A character's pair pages stand directly before that character's single page: 17 has pairs with
// 16, 33 and 12, then S(17). The character in second place may have had a single page earlier, as
// 7 has before P(10, 7).
constexpr EpilogueList kListA = {{
    P(2, 13, 0x801),  S(2, 0x7BA),      P(4, 18, 0x802),  S(4, 0x7BE),
    P(3, 33, 0x803),  S(3, 0x7BC),      S(5, 0x7C0),      S(6, 0x7C2),
    P(7, 18, 0x814),  S(7, 0x7C4),      P(10, 7, 0x806),  S(10, 0x7CA),
    P(9, 8, 0x807),   S(9, 0x7C8),      S(8, 0x7C6),      P(19, 12, 0x808),
    S(19, 0x7DC),     S(12, 0x7CE),     P(32, 22, 0x812), P(32, 20, 0x816),
    P(32, 13, 0x80A), S(32, 0x7F4),     S(13, 0x7D0),     P(16, 6, 0x805),
    S(16, 0x7D6),     P(17, 16, 0x80B), P(17, 33, 0x819), P(17, 12, 0x809),
    S(17, 0x7D8),     P(34, 14, 0x80C), S(34, 0x7F8),     P(11, 25, 0x80D),
    P(11, 6, 0x804),  S(11, 0x7CC),     P(33, 6, 0x817),  S(33, 0x7F6),
    S(18, 0x7DA),     P(29, 18, 0x81A), S(29, 0x7EE),     S(31, 0x7F2),
    S(14, 0x7D2),     P(25, 26, 0x813), S(25, 0x7E8),     S(26, 0x7EA),
    S(28, 0x7EC),     P(20, 21, 0x80E), P(20, 22, 0x80F), S(20, 0x7DE),
    S(21, 0x7E0),     P(24, 18, 0x815), S(24, 0x7E6),     S(22, 0x7E2),
    P(23, 24, 0x811), S(23, 0x7E4),     P(30, 23, 0x810), S(30, 0x7F0),
    P(15, 1, 0x7F9),  P(15, 30, 0x7FE), P(15, 25, 0x7FF), P(15, 34, 0x800),
    S(15, 0x7D4),     P(1, 2, 0x7FA),   P(1, 23, 0x7FB),  P(1, 34, 0x7FC),
    P(1, 16, 0x7FD),  P(1, 11, 0x818),  S(1, 0x7B8),      kEnd,
}};
// Checks that the blocks begin at indexes 56 and 61, since BuildListB copies by position and would
// otherwise split a block unnoticed.
static_assert(kListA[kSharedEntries].characterA == 15);
static_assert(kListA[kSharedEntries + kSecondLordEntries].characterA == 1);

constexpr bool IsEntry(const EpilogueEntry& e) { return e.kind != kEpilogueEnd; }
static_assert(AllFilledBeforeEnd(kListA, IsEntry));

// The shared entries, then the first lord's, then the second lord's.
constexpr EpilogueList BuildListB() {
  EpilogueList list{};
  size_t to = 0;
  for (size_t i = 0; i < kSharedEntries; ++i) list[to++] = kListA[i];
  // Entries 61 to 66 of list A land at 56 to 61, and the next loop puts 56 to 60 at 62 to 66. That
  // leaves to at 67, the slot of the end entry.
  for (size_t i = 0; i < kFirstLordEntries; ++i) list[to++] = kListA[kSharedEntries + kSecondLordEntries + i];
  for (size_t i = 0; i < kSecondLordEntries; ++i) list[to++] = kListA[kSharedEntries + i];
  list[to] = kEnd;
  return list;
}
static_assert(AllFilledBeforeEnd(BuildListB(), IsEntry));

}  // namespace

const EpilogueList EpilogueListA = kListA;
const EpilogueList EpilogueListB = BuildListB();

namespace {

constexpr EpilogueTitle T(int character, uint32_t message) {
  return {static_cast<uint8_t>(character), {0, 0, 0}, message};
}

constexpr FallenTextKind F(int character, uint8_t kind) { return {static_cast<uint8_t>(character), kind}; }
constexpr uint8_t k0 = kFallenTextPlain;
constexpr uint8_t k2 = kFallenTextAlt;

// Characters follow the order of the single pages in list A, and each title's message is one below
// that page's: 0x7B9 for character 2, whose page is 0x7BA.
constexpr std::array<EpilogueTitle, kEpilogueTitleCount + 1> kTitles = {{
    T(2, 0x7B9),  T(4, 0x7BD),  T(3, 0x7BB),  T(5, 0x7BF),  T(6, 0x7C1),  T(7, 0x7C3),  T(10, 0x7C9),
    T(9, 0x7C7),  T(8, 0x7C5),  T(19, 0x7DB), T(12, 0x7CD), T(32, 0x7F3), T(13, 0x7CF), T(16, 0x7D5),
    T(17, 0x7D7), T(34, 0x7F7), T(11, 0x7CB), T(33, 0x7F5), T(18, 0x7D9), T(29, 0x7ED), T(31, 0x7F1),
    T(14, 0x7D1), T(25, 0x7E7), T(26, 0x7E9), T(28, 0x7EB), T(20, 0x7DD), T(21, 0x7DF), T(24, 0x7E5),
    T(22, 0x7E1), T(23, 0x7E3), T(30, 0x7EF), T(15, 0x7D3), T(1, 0x7B7),  T(0, 0),
}};
static_assert(AllFilledBeforeEnd(kTitles, [](const EpilogueTitle& e) { return e.character != 0; }));

constexpr std::array<FallenTextKind, kFallenTextKindCount + 1> kFallenKinds = {{
    F(1, k0),  F(15, k0), F(2, k2),  F(4, k0),  F(3, k0),  F(5, k0),  F(6, k0),  F(7, k0),  F(10, k0),
    F(9, k0),  F(8, k0),  F(19, k0), F(12, k0), F(32, k0), F(13, k0), F(16, k0), F(17, k0), F(34, k0),
    F(11, k2), F(33, k0), F(18, k0), F(29, k0), F(31, k0), F(14, k0), F(25, k2), F(26, k0), F(28, k0),
    F(20, k0), F(21, k0), F(24, k0), F(22, k0), F(23, k0), F(30, k2), F(0, k0),
}};
// The test looks at the character because kind 0 is also a real value, kFallenTextPlain.
static_assert(AllFilledBeforeEnd(kFallenKinds, [](const FallenTextKind& e) { return e.character != 0; }));

}  // namespace

const std::array<EpilogueTitle, kEpilogueTitleCount + 1> EpilogueTitleTable = kTitles;
const std::array<FallenTextKind, kFallenTextKindCount + 1> FallenTextKindTable = kFallenKinds;

namespace {

// The page slows as it arrives: two steps of 3 tiles, seven of 2, then ten of 1, which is 6 + 14 +
// 10 = 30.
constexpr std::array<uint8_t, kEpilogueSlideSteps> kEpilogueSlideStepList = {
    0, 3, 6, 8, 10, 12, 14, 16, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
};
static_assert(kEpilogueSlideStepList[kEpilogueSlideSteps - 1] == kEpilogueSlideInPlace);
static_assert(kEpilogueSlideStepList[kEpilogueSlideSteps - 2] != 0, "no step left out");

}  // namespace

const std::array<uint8_t, kEpilogueSlideSteps> EpilogueSlideTable = kEpilogueSlideStepList;
