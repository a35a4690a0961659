// Battle animations outside the battle scene: the driver that runs their
// scripts in menus, a unit's animation shown small in a menu, and the
// platforms the units stand on.
#pragma once

#include <cstdint>

#include "battleanim/mini_efx.h"

struct Proc;
struct AnimInstance;

// A unit's battle animation in a menu; the screen that shows it owns the
// record.
struct MiniUnitAnim {
  uint8_t state;  // 1 once started
  uint8_t paletteIndex;
  int16_t x, y;
  int16_t animId;
  int16_t characterPalette;  // -1: none
  uint16_t mode;
  uint16_t side;  // 0 left, 1 right
  uint16_t tileBase;
  uint16_t objPalette;
  AnimInstance* main;
  AnimInstance* second;
  uint8_t* sheetBuffer;
  uint8_t* paletteBuffer;
  uint8_t* frameBuffer;
  uint8_t* scriptBuffer;
  uint32_t lastSheet;
  MiniEfxConfig efxConfig;
  Proc* proc;
};

// The ground pieces two units stand on, as sprites or background tiles.
struct BattlePlatformDescriptor {
  int16_t leftIndex;  // platform table row, -1: none
  int16_t leftPalette;
  int16_t leftTile;
  int16_t rightIndex;
  int16_t rightPalette;
  int16_t rightTile;
  int16_t layout;  // 0-4
  int16_t kind;    // -1: sprites; 0-3: background tiles
  uint16_t flag;
  Proc* leftSprite;
  Proc* rightSprite;
  uint32_t vramBase;
  uint8_t* buffer;  // 8 KB
};

void StartAnimDriver();  // runs animation scripts while no battle scene does
void EndAnimDriver();

void StartMiniUnitAnim(MiniUnitAnim* mini);  // loads and shows it; state 1
void EndMiniUnitAnim(MiniUnitAnim* mini);
void LoadMiniAnimModeSheets(MiniUnitAnim* mini);  // starts the action of the record's mode over
void SetMiniAnimPosition(MiniUnitAnim* mini, int x, int y);
bool IsMiniAnimDone(MiniUnitAnim* mini);  // its action waits for a release
void ReleaseMiniAnim(MiniUnitAnim* mini);

void LoadBattlePlatforms(BattlePlatformDescriptor* platforms);
void EndBattlePlatformProcs(BattlePlatformDescriptor* platforms);
void SetBattlePlatformPositions(BattlePlatformDescriptor* platforms, int leftX, int leftY, int rightX,
                                int rightY);
