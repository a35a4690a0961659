#include "rules/items.h"

#include "engine/message_text.h"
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
