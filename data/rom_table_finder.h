// Program data that the user's ROM carries at an address the program does
// not know: each such table is found once at start-up by its fingerprint,
// and its native records are built from the one match. Every table of this
// kind is a row of one list, searched by one routine.
#pragma once

#include <cstdint>

// A value a table holds at a fixed place, tested before anything else by its
// fingerprint: the word at `byteOffset` from the table's start, masked.
struct RomTableAnchor {
  uint32_t byteOffset;
  uint32_t mask;
  uint32_t value;
};

struct RomTableRow {
  const char* name;  // for the summary line
  int recordSize;    // bytes per ROM record
  int count;         // records in the table
  int alignment;     // the table starts on a multiple of this
  // Whether `count` records at `records` (console address `address`, all of
  // them inside the installed ROM) are the table.
  bool (*fingerprint)(const uint8_t* records, uint32_t address);
  // Builds the native records from the match; called with null when there is
  // no single match, so the destination falls back to "nothing found".
  void (*build)(const uint8_t* records);
  // 1: copies with equal contents count as one match (address lists, whose
  // words may be stored twice).
  uint8_t equalCopiesAsOne;
  // Optional: fills the table's anchor (false: it has none). The search then
  // reads only the anchor at each offset and asks the fingerprint where it
  // holds, which spares start-up a call per row and word of the ROM.
  bool (*anchor)(RomTableAnchor* anchor);
};

// How a search for one row ended.
struct RomTableResult {
  int matches;       // 0, 1, or 2 for "two or more" (the search stops there)
  uint32_t address;  // the first match, 0 without one
};

// Whether a compressed tile map starts at `address`: its stored size fits its
// own width and height (the first two bytes, which the compressed stream
// must carry as plain bytes), 2 + 2 x width x height rounded up to a word
// at most. Fingerprints of frame-map tables use it.
bool IsFrameMapHeader(uint32_t address);
// Whether `count` words at `records` (console address `address`) are frame
// maps (IsFrameMapHeader) that stand alone: the words just before and just
// after are not frame maps too, so that part of a longer list (another
// effect's) never counts as a match.
bool IsFrameMapListAlone(const uint8_t* records, uint32_t address, int count);

// --- Address lists -----------------------------------------------------------
// A list of N consecutive 32-bit ROM words, each the address of compressed
// data of one kind (tile maps up to 2 KB, graphics up to 8 KB), known by the
// words the program is sure of (pins) and by equal pairs. The finder fills
// the list's destination from the match, or clears it without one: layers
// reading a cleared list keep their timing and draw nothing.
enum RomAddressKind : uint8_t {
  kRomAddressMap,  // compressed tile map, up to 2 KB
  kRomAddressGfx,  // compressed graphics, up to 8 KB
};
struct RomAddressPin {
  uint16_t index;
  uint32_t address;
};
struct RomAddressList {
  const char* name;
  uint16_t count;
  RomAddressKind kind;
  const RomAddressPin* pins;
  uint8_t pinCount;
  const uint16_t (*equalPairs)[2];  // entries that hold one word
  uint8_t pairCount;
  uint16_t unreadFirst, unreadCount;  // entries never read, left unchecked and cleared
  uint32_t* destination;              // count words
};
bool RomAddressListFingerprint(const RomAddressList& list, const uint8_t* words);
void BuildRomAddressList(const RomAddressList& list, const uint8_t* words);
// A list's row: {name, 4, count, 4, RomAddressListRowFingerprint<list>,
// RomAddressListRowBuild<list>, 1, RomAddressListRowAnchor<list>}; its
// anchor is its first pin.
bool RomAddressListAnchor(const RomAddressList& list, RomTableAnchor* anchor);
template <const RomAddressList& List>
bool RomAddressListRowFingerprint(const uint8_t* words, uint32_t) {
  return RomAddressListFingerprint(List, words);
}
template <const RomAddressList& List>
void RomAddressListRowBuild(const uint8_t* words) {
  BuildRomAddressList(List, words);
}
template <const RomAddressList& List>
bool RomAddressListRowAnchor(RomTableAnchor* anchor) {
  return RomAddressListAnchor(List, anchor);
}
// Searches the installed ROM for one table. Exactly one match is required.
RomTableResult FindRomTable(const RomTableRow& row);

// Start-up: searches every table of the list, builds each destination, and
// logs one line: how many were found and the name of each that was not
// (missing or ambiguous). Returns how many were found.
int FindRomTables();

// The list itself (later tables add rows).
extern const RomTableRow kRomTableRows[];
extern const int kRomTableRowCount;
constexpr int kRomTableRowCapacity = 64;  // rows the list may grow to
