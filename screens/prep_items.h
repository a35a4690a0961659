// The preparations Items screen: the unit grid, the six item commands of the
// chosen unit and their child screens; on the world map also the base menu's
// unit picker for its shops.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

// Labels of the script.
enum PrepItemsLabel : uint16_t {
  kPrepItemsLabelRedraw = 0,
  kPrepItemsLabelGrid = 1,
  kPrepItemsLabelCommandPanel = 2,
  kPrepItemsLabelCommands = 3,
  kPrepItemsLabelPartnerSetUp = 4,
  kPrepItemsLabelPartner = 5,
  kPrepItemsLabelTrade = 6,
  kPrepItemsLabelList = 8,
  kPrepItemsLabelUse = 9,
  kPrepItemsLabelSupply = 10,
  kPrepItemsLabelSell = 11,
  kPrepItemsLabelArmory = 12,
  kPrepItemsLabelLeave = 13,
  kPrepItemsLabelChild = 14,
  kPrepItemsLabelGridStatus = 15,
  kPrepItemsLabelPartnerStatus = 16,
};

// Commands of the command window.
enum PrepItemsCommand : uint8_t {
  kPrepItemsTrade = 0,
  kPrepItemsList = 1,
  kPrepItemsUse = 2,
  kPrepItemsGiveAll = 3,
  kPrepItemsSupply = 4,
  kPrepItemsShop = 5,  // the armory in preparations, the sell screen on the world map
  kPrepItemsCommandCount = 6,
};

constexpr uint8_t kPrepItemsNone = 255;        // chosen unit and help: none
constexpr uint8_t kPrepItemsLeftWithB = 1;     // exit flags
constexpr int kPrepItemsSecretShopItem = 114;  // what the secret shop's customer carries
constexpr int kPrepItemsColumns = 3;
constexpr int kPrepItemsRowHeight = 16;

struct PrepItemsFace {
  const MapUnit* unit;
  int16_t x;
  int16_t y;
  uint32_t bits;
};

// The Items process's user area.
struct PrepItemsProc {
  uint8_t exitFlags;
  uint8_t cursor;           // index in the preparations' unit list
  uint8_t chosen;           // list index of the unit whose commands are open
  uint8_t convoyReachable;  // fixed at start
  uint8_t help;             // the command whose help is shown
  uint8_t command;          // 0..5
  uint8_t scrollStep;       // 4, 8 while L is held
  uint8_t commandWindow;    // the chosen unit's panel covers the grid's lower left
  int16_t scroll;           // pixels, a multiple of 16 at rest
  uint8_t child;            // the label of the child screen being opened
  PrepItemsFace faces[2];
};
static_assert(sizeof(PrepItemsProc) <= kProcUserAreaSize, "the Items screen fits its proc");

// The armory of the preparations: eight kinds, 0-terminated.
inline constexpr uint16_t PrepItemsArmoryList[] = {1, 20, 31, 45, 56, 69, 63, 75, 0};
static_assert(std::size(PrepItemsArmoryList) == 8 + 1);

extern const ProcCommand kPrepItemsScript[];

// A blocking child of the parent. On the world map the base menu's choice
// decides what A on a unit does, and the base menu's character is the picked
// unit's (0 when the player leaves with B).
Proc* StartPrepItems(Proc* parent);

// Moves the unit's items to the convoy from slot 0 on while the convoy holds
// fewer than 100; true when anything moved.
bool GiveAllItemsToConvoy(MapUnit* unit);

// The grid cursor after the direction keys (Up, Down, Left, Right in turn).
int MovePrepItemsCursorIndex(int cursor, int count, uint16_t keys);
// Where the cursor goes after A on a unit: the first trade-partner candidate.
int PrepItemsPartnerCandidate(int index, int count);
// The partner choice's cursor after the direction keys: as the grid's, but
// never onto the chosen unit, which is no partner of its own.
int MovePrepItemsPartnerIndex(int cursor, int chosen, int count, uint16_t keys);
// The view's scroll that shows the cursor.
int ScrollPrepItemsToCursor(int cursor, int scroll, int count);

// Whether the command is drawn grey for the screen's chosen unit.
bool IsPrepItemsCommandGreyed(Proc* screen, int command);
// A on a command: its refusal (sound 108, notice 2158) or its start.
void RunPrepItemsCommand(Proc* screen, int command);
