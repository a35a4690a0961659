// Battle animations outside the battle scene: the driver that runs their
// scripts in menus, and a unit's animation shown small in a menu with the
// small command executor that answers its command bytes without a battle.
#pragma once

#include <cstdint>

#include "battleanim/mini_efx.h"

struct Proc;
struct AnimInstance;

// A unit's battle animation in a menu; the screen that shows it owns the
// record and its buffers (console memory: the instances name sprite lists
// by console address).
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
  AnimInstance* second;    // none for kMiniAnimWithoutSecondLayer
  uint8_t* sheetBuffer;    // 8 KB
  uint8_t* paletteBuffer;  // five 16-colour banks
  uint8_t* frameBuffer;    // the sprite lists, 0x5800 bytes
  uint8_t* scriptBuffer;   // 0x2A00 bytes
  uint32_t lastSheet;      // the sheet last sent to sprite memory; 0 after loading
  MiniEfxConfig efxConfig;
  Proc* proc;
};

// The one animation shown without a second layer.
constexpr int kMiniAnimWithoutSecondLayer = 196;
// `round` of an instance that waits at a blocking command for a release.
constexpr uint16_t kMiniAnimWaiting = 0xFFFE;
constexpr uint16_t kMiniAnimEnded = 0xFFFF;

void StartAnimDriver();  // runs animation scripts while no battle scene does
void EndAnimDriver();

void StartMiniUnitAnim(MiniUnitAnim* mini);  // loads and shows it; state 1
void EndMiniUnitAnim(MiniUnitAnim* mini);
void LoadMiniAnimModeSheets(MiniUnitAnim* mini);  // starts the action of the record's mode over
void SetMiniAnimIdAndPalette(MiniUnitAnim* mini, int animId, int characterPalette);
void SetMiniAnimPosition(MiniUnitAnim* mini, int x, int y);
bool IsMiniAnimDone(const MiniUnitAnim* mini);  // its action waits for a release
void ReleaseMiniAnim(MiniUnitAnim* mini);
void PauseMiniAnim(MiniUnitAnim* mini);  // both instances stay on their frame

// The record an instance of a mini unit animation belongs to; null for any
// other instance.
MiniUnitAnim* MiniUnitAnimOf(const AnimInstance* anim);
