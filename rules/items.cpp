#include "rules/items.h"

#include "engine/text/messages.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kItemSheets = 0x08F05DAC;

}  // namespace

// NOT BUILT YET: item records; only the record lookup and the name that
// message codes need.
const ItemSheet* ItemSheetOf(int item) {
  return ConsoleAddress<const ItemSheet>(kItemSheets + sizeof(ItemSheet) * (item & 0xFF));
}

char* ItemNameText(int item) {
  GetMessageText(ItemSheetOf(item)->nameTextId);
  return ExpandPlayerNameCode();
}

// NOT BUILT YET: the texts of item ranks, ranges and weapon types; no text.
int ItemRankText(int) { return 0; }
int ItemRangeText(int) { return 0; }
int WeaponTypeNameText(int) { return 0; }
