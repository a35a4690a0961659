// The epilogue's own tables: the two orders in which characters get their
// pages, each character's title, which kind of text a fallen character
// gets, and the steps of a page sliding in.
#pragma once

#include <array>
#include <cstdint>

// Kinds of an epilogue entry.
constexpr uint8_t kEpilogueEnd = 0;
constexpr uint8_t kEpilogueSingle = 1;
constexpr uint8_t kEpiloguePair = 2;

// One page: a character, or two joined by their support.
struct EpilogueEntry {
  uint8_t kind;
  uint8_t characterA;
  uint8_t characterB;  // 0 for a single page
  uint8_t zero;
  uint32_t message;  // the epilogue text
};
static_assert(sizeof(EpilogueEntry) == 8);

// Each list ends with an entry of kind kEpilogueEnd.
constexpr int kEpilogueListEntries = 67;
// List A serves routes 1 and 2; list B (route 3) moves the lord played to the end.
extern const std::array<EpilogueEntry, kEpilogueListEntries + 1> EpilogueListA;
extern const std::array<EpilogueEntry, kEpilogueListEntries + 1> EpilogueListB;

struct EpilogueTitle {
  uint8_t character;  // 0 ends the table
  uint8_t zero[3];
  uint32_t message;
};
static_assert(sizeof(EpilogueTitle) == 8);
constexpr int kEpilogueTitleCount = 33;
extern const std::array<EpilogueTitle, kEpilogueTitleCount + 1> EpilogueTitleTable;

// Kinds of fallen text.
constexpr uint8_t kFallenTextPlain = 0;
constexpr uint8_t kFallenTextAlt = 2;
struct FallenTextKind {
  uint8_t character;  // 0 ends the table
  uint8_t kind;
};
constexpr int kFallenTextKindCount = 33;
extern const std::array<FallenTextKind, kFallenTextKindCount + 1> FallenTextKindTable;

// How far (in tiles) a page has slid in at each frame; the last step is in place.
constexpr int kEpilogueSlideSteps = 20;
constexpr int kEpilogueSlideInPlace = 30;
extern const std::array<uint8_t, kEpilogueSlideSteps> EpilogueSlideTable;
