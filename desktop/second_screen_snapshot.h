// The second screen's view of the game: a flat record of plain numbers and
// short ASCII strings made once per drawn frame from the facts the game's
// seam reads, so the drawing never reads game globals. Also the one path
// back into the game: a cursor jump the game loop applies between two frames.
#pragma once

#include <cstdint>

#include "game/second_screen_source.h"

constexpr int kOverlayMaxUnits = kSecondScreenMaxUnits;
constexpr int kOverlayItemLines = kSecondScreenItemLines;
constexpr int kOverlayMapPictureSide = 1024;  // 64 cells of 16 pixels

// The unit's numbers as the game reads them, with its texts.
struct OverlayUnitRecord : SecondScreenUnitNumbers {
  char name[16];
  char className[16];
};

struct OverlayItemLine {
  char name[16];
  uint8_t uses;
  uint8_t maxUses;  // 0: unbreakable
  uint8_t icon;
  uint8_t equipped;
};

struct OverlayBattleSide {
  char name[16];
  char weaponName[16];
  uint8_t sideCode;  // as OverlayUnitRecord::side; 4 without a unit
  int32_t hp;
  int32_t maxHp;
  int32_t damage;  // -1: cannot strike
  int32_t hit;
  int32_t critical;
  int32_t attackSpeed;
  int32_t defense;
  int32_t strikes;
  int32_t effective;
};

// The hovered unit's statistics come as the game reads them.
struct OverlaySnapshot : SecondScreenUnitStats {
  int32_t valid;
  char chapterTitle[32];
  int32_t turn;
  int32_t phaseSide;  // 0 player, 1 other army, 2 enemy
  int32_t gold;
  int32_t playerPhaseWaiting;
  int32_t mapWidth;
  int32_t mapHeight;
  const uint32_t* mapPicture;  // 16 x 16 pixels a cell, stride mapWidth x 16
  int32_t mapRevision;
  int32_t cursorX;
  int32_t cursorY;
  int32_t viewLeft;  // map pixels; the view is 160 pixels high
  int32_t viewTop;
  int32_t viewWidth;
  char terrainName[16];
  int32_t unitCount;
  OverlayUnitRecord units[kOverlayMaxUnits];
  int32_t hoveredValid;
  OverlayUnitRecord hovered;
  char statusName[16];
  int32_t itemCount;
  OverlayItemLine items[kOverlayItemLines];
  int32_t forecastValid;
  OverlayBattleSide forecast[2];  // actor, target
};

const OverlaySnapshot* BuildOverlaySnapshot();
void FillOverlayBattleSide(OverlayBattleSide* side, const BattleUnit* self, const BattleUnit* opponent,
                           int strikes, int effective);

// A jump to a map cell, replacing any earlier request; the next pass of the
// game loop consumes it whether or not it can apply it.
void RequestCursorJump(int x, int y);
void ApplyCursorJump();
bool CursorJumpPending();
// The requested cell; false when none waits.
bool PendingCursorJump(int* x, int* y);

// What the map picture is drawn from: the chapter's tile graphics (two 16 KB
// halves) and its map palettes 6 to 15 as console colours.
const uint8_t* OverlayTileGraphics();
const uint16_t* OverlayMapColours();
uint32_t* OverlayMapPixels();

// Forgets the loaded chapter graphics, the picture's hash and any pending
// jump, as at program start.
void ResetOverlaySnapshot();
