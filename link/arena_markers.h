// The small marker sprite the arena screens share, the rankings' rank
// numeral and rule icon tile blocks, and the bob of the covered units'
// markers on the arena map.
#pragma once

#include <cstdint>

struct Proc;

constexpr int kArenaMarkerLayer = 4;
constexpr uint16_t kArenaMarkerAttribute = 0x3000 + 0x240;  // palette 3, the frame graphics

void DrawArenaMarker(int x, int y);
Proc* StartArenaMarker(int x, int y, Proc* parent);  // ends any running marker first
void EndArenaMarker();

// Rank numerals: a 3 x 2 block of tiles 0x80 + 3 rank.. over 0xA0 + 3 rank..;
// rule-2 icons: a 2 x 2 block of tiles 0x78-0x7B (off) or 0x7C-0x7F (on).
// Both in palette bank 6, written at `map` (a 32-wide map buffer entry).
constexpr int kRankNumeralCount = 10;
void PutRankNumeralBlock(uint16_t* map, int rank);
void PutRuleIconBlock(uint16_t* map, bool on);

// How far the covered marker's upper part rises and its lower part sinks at
// a play clock value.
struct ArenaCoveredBob {
  int up;
  int down;
};
ArenaCoveredBob ArenaCoveredMarkerBob(uint32_t clock);
