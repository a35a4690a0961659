/*
 * Keeps the item store as a flat array in which 0 marks a free entry, and the party's gold in the
 * play state. Adding fills the first free entry, so entry order follows the gaps, and an item that
 * finds no room goes to the map screen state instead.
 */
#include "rules/convoy.h"

#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "flow/world_map.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"

EWRAM_DATA uint16_t gConvoy[kConvoySize];

namespace {

constexpr uint32_t kAbilityLord = 0x200;
// The chapters whose army has no convoy.
constexpr int kNoConvoyChapterA = 5;
constexpr int kNoConvoyChapterB = 56;
constexpr int kGoldlessChapter = 5;

}  // namespace

uint16_t* GetConvoyItems() { return gConvoy; }

void ClearConvoy() {
  for (uint16_t& item : gConvoy) item = 0;
}

int AddToConvoy(uint16_t item) {
  // Cleared first, so a nonzero overflow item after the call means this very add failed.
  gMapScreenState.ConvoyOverflowItem = 0;
  for (int i = 0; i < kConvoySize; ++i) {
    if (gConvoy[i] == 0) {
      gConvoy[i] = item;
      return i;
    }
  }
  gMapScreenState.ConvoyOverflowItem = item;
  return -1;
}

int CountConvoyItems() {
  int count = 0;
  for (uint16_t item : gConvoy) count += item != 0;
  return count;
}

int FindInConvoy(uint16_t item) {
  for (int i = 0; i < kConvoySize; ++i) {
    // The low byte alone decides a match: 0x0512 finds 0x1E12. A low byte of 0 matches the first
    // free entry.
    if ((gConvoy[i] & 0xFF) == (item & 0xFF)) return i;
  }
  return -1;
}

bool CanAccessConvoy() {
  const int chapter =
      (GetWorldMapState().flags & kWorldMapActive) ? GetChapterOfCurrentNode() : gPlayState.chapter;
  return chapter > 1 && chapter != kNoConvoyChapterA && chapter != kNoConvoyChapterB;
}

MapUnit* FindLordUnit() {
  for (int id = 1; id < 64; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && (UnitAbilities(unit) & kAbilityLord)) return unit;
  }
  return nullptr;
}

int GetPartyGold() { return gPlayState.chapter == kGoldlessChapter ? 0 : static_cast<int>(gPlayState.gold); }

void SetPartyGold(int value) {
  if (value > kMaxPartyGold) value = kMaxPartyGold;
  gPlayState.gold = static_cast<uint32_t>(value);
}

// Adds to the stored gold, not to the 0 that GetPartyGold reports in chapter 5.
void AddPartyGold(int amount) { SetPartyGold(static_cast<int>(gPlayState.gold) + amount); }
