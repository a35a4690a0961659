// Item texts: names with their articles or prefixes, rank, range and weapon
// type texts, and the item lines of menus and the status screen.
#pragma once

#include <cstdint>

struct TextLine;

char* ItemNameText(int item);  // decoded, with the player-name code expanded
char* ItemNameWithArticle(int kind, int capital);
int ItemRankText(int item);        // message id of the rank the item requires
int ItemRangeText(int item);       // message id of its range
int WeaponTypeNameText(int type);  // message id

// The item prefixes of the languages that put one before an item's name.
char* PrefixItemArticleName(int item, int flag);  // the item's name behind its prefix
const char* ItemPrefixText(int item, int flag);   // the prefix alone
int ItemTakesAltPrefix(int item);                 // the alternative-form flag
void InsertPrefixText(char* string, const char* text, int item, int flag);  // null text: the prefix

// Item lines: the icon at `map`, the name two tiles to its right, the uses
// and maximum uses further right.
void PrintItemEntry(TextLine* line, int item, bool usable, uint16_t* map);
// The uses' last place in PrintItemEntry's line, in map columns from the
// icon; the uses take at most two places.
constexpr int kItemEntryUsesColumn = 11;
// PrintItemEntry with the uses' last place at `usesColumn` (at most
// kItemEntryUsesColumn), for a list whose figures further right need the
// room: the name ends before the uses there.
void PrintItemEntryWithUsesAt(TextLine* line, int item, bool usable, uint16_t* map, int usesColumn);
// The name's first map column from the icon, and the pixels its whole
// letters may take in PrintItemEntry's line (up to a gap before the uses).
constexpr int kItemEntryNameColumn = 2;
int ItemEntryNameRoom();
// The pixels an item's name may take from its line's start up to the first
// place of its uses (drawn from their last place leftwards), whose last place
// is `lastColumn` map columns from the name's first: the name's line runs up
// to them, so a name as wide as its line reads whole (its last letter's blank
// column parts it from the uses, which stand in their own colour), and uses
// of one place leave it a column more than two.
int NameRoomBeforeNumber(int lastColumn, int number);
// The name of PrintItemEntry's line alone again, its whole letters within
// `room` pixels, the line shown on at most `columns` map columns from the
// name's: for a list over whose line's far part another window stands for a
// while, whose map cells there it leaves as they are.
void RedrawItemEntryName(TextLine* line, int item, bool usable, uint16_t* map, int room, int columns);
void DrawItemEntryWithUses(TextLine* line, int item, bool usable, uint16_t* map);
void DrawItemEntryShort(TextLine* line, int item, uint16_t* map);
void DrawItemEntryForStatus(TextLine* line, int item, int color, uint16_t* map);
