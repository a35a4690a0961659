#include "rules/items.h"

#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/text/rom_tables.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kItemSheets = 0x08F05DAC;
constexpr uint32_t kItemPrefixTable = 0x087A2AC0;

// Bit of the item sheet's alternative-form byte, by language.
constexpr uint8_t kAltPrefixBit[kTextLanguageCount] = {0, 2, 1, 3, 4};

// Item kinds whose names take no prefix.
constexpr uint8_t kUnprefixedKinds[] = {154, 155, 156, 157, 158, 159, 160, 167, 182, 184, 185, 204};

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

int ItemTakesAltPrefix(int item) {
  const int language = TextLanguage();
  if (language >= kTextLanguageCount) return 0;
  return (ItemSheetOf(item)->altPrefixForms >> kAltPrefixBit[language]) & 1;
}

const char* ItemPrefixText(int item, int flag) {
  const int index = (flag ? 1 : 0) + (ItemTakesAltPrefix(item) ? 2 : 0);
  return ConsoleAddress<const char>(ConsoleWord(kItemPrefixTable + 4u * static_cast<uint32_t>(index)));
}

void InsertPrefixText(char* string, const char* text, int item, int flag) {
  InsertText(string, text ? text : ItemPrefixText(item, flag));
}

char* PrefixItemArticleName(int item, int flag) {
  char* name = ItemNameText(item);
  const uint8_t kind = static_cast<uint8_t>(item);
  for (uint8_t unprefixed : kUnprefixedKinds) {
    if (kind == unprefixed) return name;
  }
  InsertPrefixText(name, nullptr, item, flag);
  return name;
}
