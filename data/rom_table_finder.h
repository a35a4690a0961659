// Program data that the user's ROM carries at an address the program does
// not know: each such table is found once at start-up by its fingerprint,
// and its native records are built from the one match. Every table of this
// kind is a row of one list, searched by one routine.
#pragma once

#include <cstdint>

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

// Searches the installed ROM for one table. Exactly one match is required.
RomTableResult FindRomTable(const RomTableRow& row);

// Start-up: searches every table of the list, builds each destination, and
// logs one summary line of what it found. Returns how many were found.
int FindRomTables();

// The list itself (later tables add rows).
extern const RomTableRow kRomTableRows[];
extern const int kRomTableRowCount;
