// The unit list screen.
#pragma once

#include <cstdint>

constexpr int kUnitListPages = 10;
constexpr int kUnitListPageColumns = 9;

struct UnitListPageColumn {
  uint32_t sortKey;  // 0 = no column
  uint32_t headingTextId;
  uint32_t x;  // pixels
  uint32_t helpTextId;
};
static_assert(sizeof(UnitListPageColumn) == 16);

extern const UnitListPageColumn kUnitListColumns[kUnitListPages][kUnitListPageColumns];

int GetLanguageTableByte(int page, int column);  // column x for the language; 0 = absent
int GetPartyLeaderCharacter();                   // the character id leading the party
void StartUnitListScreen();                      // opened from the map menu
struct Proc;
// The world-map mode (5): a blocking child of the parent, else in tree 3.
void StartUnitListFromWorldMap(Proc* parent);
