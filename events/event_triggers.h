// Chapter event triggers: the lists of a chapter's event data, tested at
// the moments of play that can start a map event (phase start, a unit
// picked, a destination chosen, the action menu, an action finished, a
// talk, a location used), the scripted event a script can arm for one of
// those moments, and the run list of scripts the last scan started.
#pragma once

#include <cstdint>

#include "events/event_quotes.h"

// Routines the rules, the menus and the computer players call.
bool HasTalkEvent(int characterA, int characterB);       // a talk entry with a script matches
bool RunCharacterEvent(int characterA, int characterB);  // starts the first talk match
void RunTileEvent(int x, int y);
void RunTileEventIfChest(int x, int y);
void RunTileEventIfKind18(int x, int y);  // a door
bool IsDoorEventAt(int x, int y);
bool IsChestEventAt(int x, int y);
int GetTileEventKind(int x, int y);  // the matching location kind, 0 when none
// StartSupportConversation lives with the conversation tables.

// The chapter's event data: ten 32-bit console addresses, then the unit
// groups and the opening and ending events.
enum ChapterEventList : int {
  kEventListTurn = 0,
  kEventListTalk = 1,
  kEventListLocation = 2,
  kEventListAfterAction = 3,
  kEventListUnitSelected = 4,
  kEventListMoveChoice = 5,
  kEventListAfterMove = 6,
  kEventListScripted = 7,
  kEventListTraps = 8,
  kEventListHardModeTraps = 9,
};
constexpr int kChapterEventOpeningOffset = 72;
constexpr int kChapterEventEndingOffset = 76;
constexpr int kChapterEventDataBytes = 80;

// Entry kinds 0..16; a list ends with kind 0.
constexpr int kEventCheckKindCount = 17;

// Location kinds of the location list.
constexpr int kLocationVillage = 16;
constexpr int kLocationVisit = 17;
constexpr int kLocationDoor = 18;
constexpr int kLocationGate = 19;
constexpr int kLocationChest = 20;
constexpr int kLocationArmory = 22;
constexpr int kLocationVendor = 23;
constexpr int kLocationSecretShop = 24;
constexpr int kLocationMapChange = 32;

// Chest items with a meaning of their own.
constexpr int kChestRandomItem = 0;
constexpr int kChestGold = 119;
constexpr int kUniqueChestItem = 114;
constexpr int kUniqueChestItemSecond = 116;

// Script value of a match that starts nothing.
constexpr uint32_t kEventMatchedWithoutScript = 1;

// The scratch record of one scan.
struct EventCheck {
  const uint8_t* entry;  // the list; after a match, the matching entry
  uint32_t script;       // 0 no match, 1 matched without a script
  uint32_t flag;
  uint32_t locationKind;
  uint32_t extra;  // 3: apply the tile's map change after the event
  uint32_t item;
  int8_t x;
  int8_t y;
  uint8_t characterA;
  uint8_t characterB;
};

// Entry sizes in 32-bit words, by kind; 0 past the last kind.
int EventCheckEntryWords(int kind);

// Walks the list from check->entry: entries whose flag is clear are tested
// by their kind; returns the check at the first match that stored a script
// (check->entry then points at that entry), or null at the end of the list,
// at a kind past the last or at an entry outside the ROM.
EventCheck* FindFirstTriggeredEvent(EventCheck* check);

// The list's console address from the current chapter's event data; 0 when
// the chapter has none or it lies outside the ROM.
uint32_t GetChapterEventList(int list);
uint32_t GetChapterEventField(int offset);

// The chapter's other records: the trap lists (the hard-mode one only in
// hard mode), the player unit group by mode or, on a skirmish node, by the
// world map's choice, the three skirmish groups' group for the world map's
// choice, and the class byte of each skirmish group. Null when absent or
// outside the ROM.
constexpr int kChapterPlayerGroupOffset = 40;
constexpr int kChapterHardPlayerGroupOffset = 44;
constexpr int kChapterSkirmishPlayerGroupOffset = 48;
constexpr int kChapterSkirmishGroupOffset = 60;
constexpr int kSkirmishGroupChoices = 3;
const uint8_t* GetChapterTrapList();
const uint8_t* GetChapterHardModeTrapList();
// A unit group is read only when a full army of definitions fits in the ROM.
constexpr int kUnitGroupMaxDefinitions = 64;
struct UnitDefinition;
const UnitDefinition* ChapterUnitGroup();
const uint8_t* ChapterSkirmishUnitGroup();
void GetChapterWorldMapBytes(int chapter, uint8_t out[kSkirmishGroupChoices]);

// Trigger points of the armed scripted event.
enum ScriptedEventPoint : int {
  kScriptedPointPhaseStart = 0,
  kScriptedPointAfterAction = 1,
  kScriptedPointUnitSelected = 2,
  kScriptedPointMoveChoice = 3,
  kScriptedPointAfterMove = 4,
  kScriptedPointForecast = 5,
  kScriptedPointPlayerIdle = 6,
};
void ArmScriptedEvent(const uint8_t* script, int triggerPoint);

// The run list: the scripts the last scan started with their flags.
constexpr int kRunListCapacity = 10;
int GetRunListFlag(const uint8_t* script);  // 0 when the script is not in the run list
int GetRunListCount();
void ClearRunList();

// Runners, by trigger point. On a skirmish node none of them starts
// anything.
bool RunTurnEvents();
bool RunSelectEvents();
bool RunMoveChoiceEvents();
bool RunAfterMoveEvents();
bool MiscEventPending();
void RunMiscEvents();
bool IsPendingChapterEventKind5();
void RunPendingForecastEvent();
void RunPlayerIdleEvents();
bool IsChapterGoalReached();
void RunChapterEndEvent();

// The skirmish victory event.
constexpr uint32_t kSkirmishVictoryScript = 0x090B9EF0;
// Songs of the defeat and of a character quote.
constexpr int kDefeatSong = 62;
constexpr int kPlayerQuoteSong = 63;

// Hooks the turn loop and the menus call; none does anything.
int AttackMenuSelectHook();
int WeaponSelectHook();
int MapMenuOpenHook();
int PhaseEndHook();
int IsPhaseEndHookPending();
void PrepEndHook();  // when the preparations end
