// The unit list screen ("bmenu"): the player army as a table, one row per
// unit and pages of columns, sorted by a column, opened from the map menu,
// Pick Units, the options' per-unit battle display, the link arena's team
// list and the world map.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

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

// The modes the list opens in.
constexpr uint8_t kUnitListModeMap = 0;
constexpr uint8_t kUnitListModePrep = 1;
constexpr uint8_t kUnitListModeAnimations = 3;
constexpr uint8_t kUnitListModeLinkArena = 4;
constexpr uint8_t kUnitListModeWorldMap = 5;

constexpr int kUnitListCapacity = 63;  // player ids 1..63
constexpr int kUnitListVisibleRows = 6;
constexpr int kUnitListRowHeight = 16;
constexpr int kUnitListSortKeys = 32;
constexpr int kUnitListFirstSupportsPage = 6;
constexpr int kUnitListLastPage = kUnitListPages - 1;
constexpr int kUnitListIconCacheSlots = 8;

// The per-unit battle display bits of a unit's state: 14 scenes, 15 scenes
// with the terrain background, neither the map.
constexpr int kUnitBattleDisplayShift = 14;
constexpr uint32_t kUnitBattleDisplayMask = 0xC000;
// A unit whose deployment the player cannot change (notice 3132).
constexpr uint32_t kUnitDeployLocked = 0x2000000;

struct UnitListEntry {
  MapUnit* unit;
  int16_t attack;  // the low byte as a signed value: 255 reads -1
  int16_t hit;
  int16_t avoid;
  uint8_t supportCount;  // partners whose per-turn support gain is not 0
};

// Input states.
constexpr uint8_t kUnitListRows = 0;
constexpr uint8_t kUnitListScrollingDown = 1;
constexpr uint8_t kUnitListScrollingUp = 2;
constexpr uint8_t kUnitListHeading = 3;
constexpr uint8_t kUnitListBackFromStatus = 4;

// The user area of the "bmenu" process.
struct UnitListState {
  uint8_t inputState;
  uint8_t sortedByUser;
  uint8_t helpOpen;
  uint8_t cursorRow;  // 0..5
  uint8_t headerColumn;
  uint8_t listPageCount;
  uint8_t currentPage;
  uint8_t selectedIndex;
  uint8_t scrollSpeed;  // 1, or 2 while L is held
  uint8_t sortKey;      // 1..32
  uint8_t nextSortDirection;
  uint8_t sortDirection;
  uint8_t sortColumn;
  uint8_t targetPage;
  uint8_t turnOldPage;
  uint8_t turnProgress;  // columns
  uint8_t listMode;
  uint8_t deployLimit;
  uint8_t deployedCount;
  uint16_t scrollY;
  Proc* view;       // "bmview"
  Proc* backdrop;   // the scrolling backdrop
  Proc* scrollBar;  // the list's own, ranged directly: a screen underneath may keep one
  // The page turn: frame of the slide, 0..8, and whether the new page slides in.
  uint8_t turnFrame;
  uint8_t turnIncoming;
  uint8_t heldFrame;                           // held up/down with L: acts on every other frame
  int16_t iconCache[kUnitListIconCacheSlots];  // icon ids, -1 free
  uint8_t highlightStep;                       // frames through the highlight ramp
};

// Labels of the list's scripts.
constexpr int kUnitListLabelInput = 1;
constexpr int kUnitListLabelPageTurn = 2;
constexpr int kUnitListLabelStatus = 3;
constexpr int kUnitListLabelLeave = 4;

extern const ProcCommand kUnitListMapScript[];
extern const ProcCommand kUnitListPrepScript[];
extern const ProcCommand kUnitListAnimationScript[];
extern const ProcCommand kUnitListWorldMapScript[];
extern const ProcCommand kUnitListViewScript[];  // "bmview"

// The link arena's team, in the order its members were picked: five
// character ids, 0 = free.
constexpr int kArenaTeamSize = 5;
extern uint8_t gArenaTeamMemberList[kArenaTeamSize];
void AppendArenaTeamMember(int character);  // into the first free place; nothing when full
void RemoveArenaTeamMember(int character);  // the later members move forward
void ClearArenaTeamMemberList();

// The x of a column for the language.
int GetLanguageTableByte(int page, int column);
int GetPartyLeaderCharacter();  // the character id leading the party

void StartUnitListScreen();                     // mode 0, in tree 3
void StartUnitListFromPrep(Proc* parent);       // mode 1; blocking child, or tree 3
void StartUnitListForAnimations(Proc* parent);  // mode 3
void StartUnitListFromLinkArena(Proc* parent);  // mode 4
void StartUnitListFromWorldMap(Proc* parent);   // mode 5

void SetupUnitListScreen(Proc* list);
// Sorts the list by key 1..32, direction 0 natural, 1 reversed; 1 when
// anything moved. A key outside 1..32 does nothing.
int SortUnitListByKey(int key, int direction);
void ShowUnitListPageTitle(int key);

// The list as built by the last set-up.
void BuildUnitList(UnitListState* state);
int UnitListCount();
UnitListEntry* UnitListAt(int index);
int FindUnitListIndex(const MapUnit* unit);  // -1 when not listed
// The play state's sort and page as the set-up reads them.
void ReadSavedUnitListSort(uint8_t* key, uint8_t* direction);
int ReadSavedUnitListPage();  // 0 when none is kept
// Moves the view so that entry `index` shows (first, last, middle rows).
void ShowUnitListEntry(UnitListState* state, int index);
// The battle display of a unit as the animation mode cycles it: +1 or +2
// modulo 3. False when the unit's display is fixed.
bool CycleUnitBattleDisplay(MapUnit* unit, int step);
// Mode 1: A on the highlighted unit.
void ToggleUnitListDeployment(Proc* list, UnitListState* state);
