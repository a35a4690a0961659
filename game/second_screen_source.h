// What the second screen shows of the game, read from the game's records once
// per drawn frame into plain numbers and text ids, as the widescreen view
// reads its map facts. The shell turns ids into text and tiles into pixels
// and keeps every cache: nothing here holds state, so a restart or a quick
// load never leaves the shell's pictures out of step.
#pragma once

#include <cstdint>

struct BattleUnit;

constexpr int kSecondScreenMaxUnits = 128;
constexpr int kSecondScreenItemLines = 5;

struct SecondScreenUnitNumbers {
  uint8_t id;
  uint8_t side;  // 0 player, 1 other army, 2 enemy, 3 fourth side
  uint8_t x;
  uint8_t y;
  uint8_t hp;
  uint8_t maxHp;
  uint8_t level;
  uint8_t acted;
  uint8_t boss;  // the ability word's 0x8000
  uint8_t mapSpriteId;
  uint8_t rescuing;
};

struct SecondScreenUnitFacts : SecondScreenUnitNumbers {
  int32_t nameTextId;
  int32_t classTextId;
};

// The hovered unit's statistics with its weapon's bonuses.
struct SecondScreenUnitStats {
  uint8_t experience;
  uint8_t power;
  uint8_t skill;
  uint8_t speed;
  uint8_t luck;
  uint8_t defense;
  uint8_t resistance;
  uint8_t constitution;
  uint8_t movement;
  uint8_t aid;
  uint8_t usesMagic;
};

struct SecondScreenItemFacts {
  int32_t nameTextId;  // 0 without an item sheet
  uint8_t uses;
  uint8_t maxUses;  // 0: unbreakable
  uint8_t icon;
  uint8_t equipped;
};

struct SecondScreenBattleFacts {
  int32_t nameTextId;
  int32_t weaponTextId;  // 0: no weapon before the battle
  uint8_t sideCode;      // as SecondScreenUnitFacts::side; 4 without a unit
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

struct SecondScreenFacts {
  int32_t valid;  // a battle map runs and its grids can be shown; nothing else is read without it
  int32_t chapterKnown;
  int32_t chapterTitleTextId;
  uint32_t mapAssets[3];  // ROM addresses of tile graphics 1 and 2 and the map palette, 0 for none
  int32_t turn;
  int32_t phaseSide;  // 0 player, 1 other army, 2 enemy
  int32_t gold;
  int32_t playerPhaseWaiting;
  int32_t mapWidth;
  int32_t mapHeight;
  int32_t cursorX;
  int32_t cursorY;
  int32_t viewLeft;  // map pixels; the view is 160 pixels high
  int32_t viewTop;
  int32_t viewWidth;
  int32_t terrainTextId;  // 0 with the cursor off the map
  int32_t unitCount;
  SecondScreenUnitFacts units[kSecondScreenMaxUnits];
  // A unit stands on the cursor's cell (or is being given orders): the
  // hovered fields below were read afresh, valid or not.
  int32_t hoveredRead;
  int32_t hoveredValid;
  SecondScreenUnitFacts hovered;
  SecondScreenUnitStats stats;
  int32_t statusTextId;  // 0 without a status
  int32_t itemCount;
  SecondScreenItemFacts items[kSecondScreenItemLines];
  int32_t forecastValid;
  SecondScreenBattleFacts forecast[2];  // actor, target
};

void ReadSecondScreenFacts(SecondScreenFacts* facts);
void ReadBattleSideFacts(SecondScreenBattleFacts* side, const BattleUnit* self, const BattleUnit* opponent,
                         int strikes, int effective);

// The battle map's look: width in cells, a hash of its metatiles and fog
// (seen or not) and size, and the map entry of corner 0..3 of a cell.
int SecondScreenMapWidth();
uint32_t SecondScreenMapLookHash(int width, int height);
uint16_t SecondScreenMapEntry(int x, int y, int corner);
// ROM address of the map sprites' palettes (player, enemy, other army, ...).
uint32_t SecondScreenMapSpritePalettes();

// A unit map sprite's size kind and compressed frames; false past the table
// or before it is found.
bool UnitMapSpriteSheet(int spriteId, int* sizeKind, const void** pictures);
// The game's decompressor, by the data's header.
void DecompressGameData(const void* source, void* destination);

// A text id as the current language's (the key texts are cached by), and the
// game's decoder of its texts into a 4 KB buffer.
int LocalizedTextKey(int textId);
char* DecodeGameText(int textId, char* buffer);

// Moves the map cursor to a cell when the player phase waits for orders and
// the cursor rests on a whole cell; otherwise nothing.
void JumpSecondScreenCursor(int x, int y);
