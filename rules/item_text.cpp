/*
 * Turns items into text and lays out an item's row on a tile map: name, uses, sometimes maximum
 * uses, and icon. Names start from ItemNameText, whose writable string the article and prefix
 * functions then edit in place. The row functions set the colour, draw the name within the room
 * its uses leave, and write the figures and icon into the map at fixed columns from the icon's
 * cell. Rank, range and weapon type come back as message ids, so the caller fetches the text.
 */
#include "rules/item_text.h"

#include <algorithm>
#include <array>

#include "engine/display/icons.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/rom_tables.h"
#include "port/core/memory_map.h"
#include "rules/items.h"

namespace {

// Four 32-bit string addresses in the order ItemPrefixText computes: the flag adds one to the
// index, the alternative form two.
constexpr uint32_t kItemPrefixTable = 0x087A2AC0;

// Bit of the item sheet's alternative-form byte, by language.
constexpr uint8_t kAltPrefixBit[kTextLanguageCount] = {0, 2, 1, 3, 4};

// Item kinds whose names take no prefix.
constexpr uint8_t kUnprefixedKinds[] = {154, 155, 156, 157, 158, 159, 160, 167, 182, 184, 185, 204};

// Item kinds whose names take no article in language 0 (mass nouns and
// proper names).
constexpr uint8_t kArticlelessKinds[] = {60,  62,  73,  74,  119, 120, 133, 135, 137, 140, 142, 143, 145,
                                         146, 147, 148, 154, 155, 156, 157, 158, 159, 160, 182, 184, 185};
static_assert(std::size(kArticlelessKinds) == 26);
constexpr int kSomeKind = 183;
constexpr int kPrefixLanguage = 2;

// The range byte is matched whole: 0x12, minimum 1 and maximum 2, gives message 1286.
struct RangeText {
  uint8_t range;
  uint16_t textId;
};
constexpr RangeText kRangeTexts[] = {{0x10, 1284}, {0x11, 1285}, {0x12, 1286}, {0x13, 1287}, {0x22, 1288},
                                     {0x23, 1289}, {0x3A, 1290}, {0x3F, 1291}, {0xFF, 1292}};
constexpr int kOtherRangeText = 1293;
constexpr int kLockedRankText = 1301;
constexpr int kNoRankText = 1294;
constexpr int kFirstRankText = 1295;
constexpr int kFirstWeaponTypeText = 1255;

constexpr int kIconTileBase = 0x4000;

// Compares the whole value, so callers strip the uses byte first; a packed item with uses left
// would match nothing.
bool KindIn(const uint8_t* kinds, size_t count, int kind) {
  for (size_t i = 0; i < count; ++i) {
    if (kinds[i] == kind) return true;
  }
  return false;
}

// The entries' places, in map columns from the icon: the name two tiles
// right of it, and the uses (two places, drawn leftwards from their last).
constexpr int kEntryNameColumn = kItemEntryNameColumn;
constexpr int kEntryUsesColumn = kItemEntryUsesColumn;
// One column further left than in the plain entry, which frees column 11 for the slash.
constexpr int kEntryShortUsesColumn = 10;  // the entry with uses and maximum
constexpr int kEntryFigurePlaces = 2;

// The room an item's name has from its column up to its uses, whose last
// place is `usesColumn`.
int ItemNameRoom(int usesColumn, int item) {
  // The uses column counts from the icon but the room counts from the name, hence the subtraction.
  return NameRoomBeforeNumber(usesColumn - kEntryNameColumn, ItemUsesLeft(item));
}

// The name into the line from its cursor, its whole letters within `room`;
// the line shown two tiles right of the icon.
void DrawItemName(TextLine* line, int item, uint16_t* map, int room) {
  DrawTextWithin(line, ItemNameText(item), room);
  PutTextLineOnMap(line, map + kEntryNameColumn);
}

}  // namespace

// Columns are 8 pixels wide. With the last place at column 9, a two-place number leaves 8 * (9 + 1
// - 2) = 64 pixels and a one-place number 72.
int NameRoomBeforeNumber(int lastColumn, int number) {
  return 8 * (lastColumn + 1 - NumberOrDashesPlaces(number));
}

// ExpandPlayerNameCode takes no argument and works on the message just decoded, so no other
// message may be fetched between the two calls.
char* ItemNameText(int item) {
  GetMessageText(ItemSheetOf(item)->nameTextId);
  return ExpandPlayerNameCode();
}

// Language 2 takes a prefix, language 0 an article, and the others the bare name.
char* ItemNameWithArticle(int kind, int capital) {
  const int language = TextLanguage();
  if (language == kPrefixLanguage) return PrefixItemArticleName(kind, capital);
  char* name = ItemNameText(kind);
  if (language != 0) return name;
  // The name lookup ignores the uses byte, but the comparisons below do not, so it is stripped
  // here.
  kind &= 0xFF;
  if (KindIn(kArticlelessKinds, std::size(kArticlelessKinds), kind)) return name;
  if (kind == kSomeKind) {
    InsertText(name, capital == 1 ? "Some " : "some ");
  } else {
    InsertArticle(name, nullptr, capital);
  }
  return name;
}

// Rank 1 has the first rank message, hence the -1: a required exp of 31 is rank 2 and gives 1296.
// Items requiring no exp are told apart by their lock attributes.
int ItemRankText(int item) {
  const int required = ItemRequiredRank(item);
  if (required == 0) return ItemAttributes(item) & kItemLockBits ? kLockedRankText : kNoRankText;
  return kFirstRankText + WeaponRankFromExp(required) - 1;
}

int ItemRangeText(int item) {
  const uint8_t range = ItemSheetOf(item)->range;
  for (const RangeText& entry : kRangeTexts) {
    if (entry.range == range) return entry.textId;
  }
  return kOtherRangeText;
}

int WeaponTypeNameText(int type) { return kFirstWeaponTypeText + type; }

int ItemTakesAltPrefix(int item) {
  const int language = TextLanguage();
  // Keeps a language beyond the table from indexing past kAltPrefixBit.
  if (language >= kTextLanguageCount) return 0;
  // For language 1 the bit is 2, so a forms byte of 0x04 gives 1 there and 0 in the other
  // languages.
  return (ItemSheetOf(item)->altPrefixForms >> kAltPrefixBit[language]) & 1;
}

const char* ItemPrefixText(int item, int flag) {
  const int index = (flag ? 1 : 0) + (ItemTakesAltPrefix(item) ? 2 : 0);
  // The table entry is itself a console address, so it is read as a word first and then converted
  // to a pointer.
  return ConsoleAddress<const char>(ConsoleWord(kItemPrefixTable + 4u * static_cast<uint32_t>(index)));
}

void InsertPrefixText(char* string, const char* text, int item, int flag) {
  InsertText(string, text ? text : ItemPrefixText(item, flag));
}

char* PrefixItemArticleName(int item, int flag) {
  char* name = ItemNameText(item);
  if (KindIn(kUnprefixedKinds, std::size(kUnprefixedKinds), item & 0xFF)) return name;
  InsertPrefixText(name, nullptr, item, flag);
  return name;
}

void PrintItemEntry(TextLine* line, int item, bool usable, uint16_t* map) {
  PrintItemEntryWithUsesAt(line, item, usable, map, kEntryUsesColumn);
}

// Neither clears the line nor resets its cursor, so the caller must pass a line ready for drawing.
// An unusable item has name and uses in colour 1; a usable one has 0 and 2.
void PrintItemEntryWithUsesAt(TextLine* line, int item, bool usable, uint16_t* map, int usesColumn) {
  SetTextColor(line, usable ? 0 : 1);
  DrawItemName(line, item, map, ItemNameRoom(usesColumn, item));
  PrintNumberOrDashes(map + usesColumn, usable ? 2 : 1, ItemUsesLeft(item));
  DrawIcon(map, ItemIconId(item), kIconTileBase);
}

// The room before uses of two places, the most they take.
int ItemEntryNameRoom() { return 8 * (kEntryUsesColumn + 1 - kEntryFigurePlaces - kEntryNameColumn); }

void RedrawItemEntryName(TextLine* line, int item, bool usable, uint16_t* map, int room, int columns) {
  ClearTextLine(line);
  SetTextColor(line, usable ? 0 : 1);
  // The caller's room can only narrow the name; it still ends before the uses already on the map,
  // which are not redrawn.
  DrawTextWithin(line, ItemNameText(item), std::min(room, ItemNameRoom(kEntryUsesColumn, item)));
  PutTextLineOnMapClipped(line, map + kEntryNameColumn, columns);
}

void DrawItemEntryWithUses(TextLine* line, int item, bool usable, uint16_t* map) {
  SetTextColor(line, usable ? 0 : 1);
  DrawItemName(line, item, map, ItemNameRoom(kEntryShortUsesColumn, item));
  PrintNumberOrDashes(map + kEntryShortUsesColumn, usable ? 2 : 1, ItemUsesLeft(item));
  // Sits between the uses, ending at column 10, and the maximum, ending at column 13.
  PutSpecialGlyph(map + 11, usable ? 0 : 1, kSlashGlyph);
  PrintNumberOrDashes(map + 13, usable ? 2 : 1, ItemMaxUses(item));
  DrawIcon(map, ItemIconId(item), kIconTileBase);
}

// Keeps the colour the line already has and gives the uses the same one, so the caller sets it
// beforehand.
void DrawItemEntryShort(TextLine* line, int item, uint16_t* map) {
  SetTextCursorX(line, 0);
  DrawItemName(line, item, map, ItemNameRoom(kEntryUsesColumn, item));
  PrintNumberOrDashes(map + kEntryUsesColumn, GetTextColor(line), ItemUsesLeft(item));
  DrawIcon(map, ItemIconId(item), kIconTileBase);
}

void DrawItemEntryForStatus(TextLine* line, int item, int color, uint16_t* map) {
  ClearTextLine(line);
  SetTextColor(line, color);
  DrawTextWithin(line, ItemNameText(item), ItemNameRoom(kEntryUsesColumn, item));
  // Colour 1 greys the figures along with the name; with another colour only the name takes it,
  // and the figures keep their usual colours.
  const bool grey = color == 1;
  PutSpecialGlyph(map + kEntryUsesColumn + 1, grey ? 1 : 0, kSlashGlyph);
  PrintNumberOrDashes(map + kEntryUsesColumn, grey ? 1 : 2, ItemUsesLeft(item));
  PrintNumberOrDashes(map + kEntryUsesColumn + 3, grey ? 1 : 2, ItemMaxUses(item));
  PutTextLineOnMap(line, map + kEntryNameColumn);
  DrawIcon(map, ItemIconId(item), kIconTileBase);
}
