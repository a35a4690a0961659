/*
 * Copies the state of the running battle map into a plain record for a second screen, and serves
 * the pictures, text and map entries needed to draw it. ReadSecondScreenFacts clears the record,
 * checks that a map is really up, then fills in chapter, phase and camera view before the helpers
 * add the units, the cell under the cursor and the battle forecast. The helpers lean on that check
 * and on the cleared record: whatever they skip stays zero. JumpSecondScreenCursor works the other
 * way and moves the game's own cursor.
 */
#include "game/second_screen_source.h"

#include <cstring>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/graphics/copy.h"
#include "engine/text/messages.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/player_phase.h"
#include "mapplay/windows/forecast_window.h"
#include "port/core/memory_map.h"
#include "port/video/widescreen.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"

namespace {

constexpr int kLargestMapSide = 64;

// True while the player phase is not held and is either idle or choosing a destination. Null gives
// false, so the result of a proc search can be passed straight in.
bool PlayerPhaseWaits(const Proc* phase) {
  return phase != nullptr && phase->holdCount == 0 &&
         (phase->routine == PlayerPhaseIdleRoutine || phase->routine == PlayerPhaseChooseDestination);
}

// The side is held in bits 6 and 7 of the unit id: 0x05 gives 0, 0x45 gives 1 and 0x85 gives 2.
int SideOf(int id) { return (id >> 6) & 3; }

// The unit's character and class must not be null; both callers check this first.
void ReadUnitFacts(SecondScreenUnitFacts* record, MapUnit* unit) {
  record->id = unit->id;
  record->side = static_cast<uint8_t>(SideOf(unit->id));
  record->x = unit->x;
  record->y = unit->y;
  record->hp = static_cast<uint8_t>(UnitHp(unit));
  record->maxHp = static_cast<uint8_t>(UnitMaxHp(unit));
  record->level = static_cast<uint8_t>(unit->level);
  record->acted = (unit->state & kUnitActed) ? 1 : 0;
  // The boss ability counts whether it comes from the class or from the character.
  record->boss = ((unit->unitClass->abilities | unit->character->abilities) & kAbilityBoss) ? 1 : 0;
  record->mapSpriteId = static_cast<uint8_t>(UnitMapSpriteId(unit));
  record->rescuing = (unit->state & kUnitCarrying) ? 1 : 0;
  record->nameTextId = unit->character->nameTextId;
  record->classTextId = unit->unitClass->nameTextId;
}

// Walks the map grid rather than the unit table, so a unit missing from the grid is not listed.
// The order is row by row from the top, and units found after the list is full are dropped.
void ReadUnitList(SecondScreenFacts* f, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int id = gBattleMapGrids.UnitMap[y][x];
      if (id == 0 || f->unitCount >= kSecondScreenMaxUnits) continue;
      MapUnit* unit = UnitBySlot(id);
      if (unit == nullptr || unit->character == nullptr || unit->unitClass == nullptr) continue;
      if (unit->state & (kUnitHidden | kUnitDead)) continue;
      ReadUnitFacts(&f->units[f->unitCount++], unit);
    }
  }
}

// hoveredRead is set as soon as there is a unit to read, hoveredValid only when its character and
// class are known; the other fields mean something only with the latter.
void ReadHoveredUnit(SecondScreenFacts* f, MapUnit* unit) {
  f->hoveredRead = 1;
  if (unit->character == nullptr || unit->unitClass == nullptr) return;
  f->hoveredValid = 1;
  ReadUnitFacts(&f->hovered, unit);
  SecondScreenUnitStats& stats = f->stats;
  stats.experience = unit->exp;
  stats.power = static_cast<uint8_t>(UnitPower(unit));
  stats.skill = static_cast<uint8_t>(UnitSkill(unit));
  stats.speed = static_cast<uint8_t>(UnitSpeed(unit));
  stats.luck = static_cast<uint8_t>(UnitLuck(unit));
  stats.defense = static_cast<uint8_t>(UnitDefense(unit));
  stats.resistance = static_cast<uint8_t>(UnitResistance(unit));
  stats.constitution =
      static_cast<uint8_t>(unit->character->conBonus + unit->unitClass->constitution + unit->conBonus);
  stats.movement = static_cast<uint8_t>(unit->unitClass->movement + unit->moveBonus);
  stats.aid = static_cast<uint8_t>(UnitAid(unit));
  stats.usesMagic = UnitUsesMagic(unit) ? 1 : 0;
  // Only the low four bits name the status; the rest of the field is masked off.
  const int status = unit->status & 15;
  f->statusTextId = status != 0 ? StatusNameTextId(status) : 0;
  const int equipped = UnitActiveWeaponSlot(unit);
  // Stops at the first empty slot, so items are expected to be packed from slot 0 without gaps.
  for (int slot = 0; slot < kSecondScreenItemLines && unit->items[slot] != 0; ++slot) {
    const int item = unit->items[slot];
    SecondScreenItemFacts& line = f->items[f->itemCount++];
    const ItemSheet* sheet = ItemSheetOf(item);
    if (sheet != nullptr) {
      line.nameTextId = sheet->nameTextId;
      // Attribute bit 0x8 makes the line report 0 maximum uses, whatever the sheet's own count.
      line.maxUses = (sheet->attributes & 0x8) ? 0 : sheet->maxUses;
    }
    // The uses left are in the high byte of the item value: 0x2D01 gives 0x2D, or 45.
    line.uses = static_cast<uint8_t>(item >> 8);
    line.icon = static_cast<uint8_t>(ItemIconId(item));
    // Compares slots, not item values, so that of two equal weapons only the one in the active
    // slot is marked.
    line.equipped = slot == equipped ? 1 : 0;
  }
}

// The unit the cursor shows: the one on its cell, or, on an empty cell
// while the player works through a unit's menus, the active unit.
MapUnit* CursorUnit(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  if (id != 0) return UnitBySlot(id);
  const Proc* phase = ProcFindByScript(kPlayerPhaseScript);
  // While the phase waits, choosing a destination included, an empty cell shows nobody. The same
  // holds when no player phase is running.
  if (phase != nullptr && !PlayerPhaseWaits(phase)) return ActiveUnit();
  return nullptr;
}

void ReadCursorCell(SecondScreenFacts* f, int width, int height) {
  // The grids are indexed with the cursor position below, so a cursor off the map leaves terrain
  // and hovered unit at zero.
  if (f->cursorX < 0 || f->cursorX >= width || f->cursorY < 0 || f->cursorY >= height) return;
  // The table holds one 16-bit text id per terrain, so terrain 5 is found 10 bytes in.
  const uint32_t nameAddress = kTerrainNameTable + 2u * gBattleMapGrids.TerrainMap[f->cursorY][f->cursorX];
  if (IsRomRange(nameAddress, 2)) {
    uint16_t textId;
    std::memcpy(&textId, ConsoleAddress<const uint8_t>(nameAddress), sizeof textId);
    f->terrainTextId = textId;
  }
  if (MapUnit* unit = CursorUnit(f->cursorX, f->cursorY)) ReadHoveredUnit(f, unit);
}

void ReadForecast(SecondScreenFacts* f) {
  const Proc* window = ProcFindByScript(kForecastWindowScript);
  // The battle units are globals that exist with or without a forecast; the open window is what
  // shows that their numbers are meant for display.
  if (window == nullptr || gBattleActor.unit.character == nullptr || gBattleTarget.unit.character == nullptr)
    return;
  const auto* marks = reinterpret_cast<const ForecastWindowProc*>(window->userArea);
  f->forecastValid = 1;
  // Each side is read with the other as its opponent, since damage depends on the opponent's
  // defense. The window's marks become the strike count.
  ReadBattleSideFacts(&f->forecast[0], &gBattleActor, &gBattleTarget, static_cast<int8_t>(marks->actorMarks),
                      marks->actorEffective);
  ReadBattleSideFacts(&f->forecast[1], &gBattleTarget, &gBattleActor, static_cast<int8_t>(marks->targetMarks),
                      marks->targetEffective);
}

}  // namespace

void ReadSecondScreenFacts(SecondScreenFacts* facts) {
  SecondScreenFacts& f = *facts;
  // Zero stands for absent throughout the record, which lets the readers below simply return
  // early.
  std::memset(facts, 0, sizeof *facts);
  const int width = gBattleMapGrids.width;
  const int height = gBattleMapGrids.height;
  // Every later read depends on this test: the grid pointers are dereferenced without another null
  // check, and the size limits bound the loops over the cells.
  f.valid = ProcFindByScript(kBattleMapMainScript) != nullptr && gBattleMapGrids.UnitMap != nullptr &&
            gBattleMapGrids.FogMap != nullptr && gMetatileMap != nullptr && width >= 1 &&
            width <= kLargestMapSide && height >= 1 && height <= kLargestMapSide;
  if (!f.valid) return;

  const ChapterInfo* info = GetChapterInfo(gPlayState.chapter);
  f.chapterTitleTextId = info != nullptr ? info->titleTextId : 0;
  if (info != nullptr) {
    f.chapterKnown = 1;
    f.mapAssets[0] = GetChapterAssetAddress(info->tilesetAsset);
    f.mapAssets[1] = GetChapterAssetAddress(info->tileset2Asset);
    f.mapAssets[2] = GetChapterAssetAddress(info->paletteAsset);
  }
  // Gives the same side numbers as SideOf: 0x40 is 1, 0x80 is 2, and any other phase counts as 0.
  f.phaseSide = gPlayState.phase == 0x40 ? 1 : gPlayState.phase == 0x80 ? 2 : 0;
  f.turn = gPlayState.turn;
  f.gold = static_cast<int32_t>(gPlayState.gold);
  f.playerPhaseWaiting = PlayerPhaseWaits(ProcFindByScript(kPlayerPhaseScript)) ? 1 : 0;
  f.mapWidth = width;
  f.mapHeight = height;
  f.cursorX = gMapScreenState.cursorX;
  f.cursorY = gMapScreenState.cursorY;

  // The visible strip in map pixels, cut to the map. With the camera at 16, 40 extra pixels on
  // each side and a map 15 tiles wide, it starts as left -24, width 320; the left cut makes that 0
  // and 296, and the right cut leaves 240.
  f.viewLeft = gMapScreenState.cameraX - WidescreenLeftExtra();
  f.viewWidth = 240 + WidescreenLeftExtra() + WidescreenRightExtra();
  // The left edge is cut first because the right cut measures from the corrected left.
  if (f.viewLeft < 0) {
    f.viewWidth += f.viewLeft;
    f.viewLeft = 0;
  }
  if (f.viewLeft + f.viewWidth > 16 * width) f.viewWidth = 16 * width - f.viewLeft;
  f.viewTop = gMapScreenState.cameraY;

  ReadUnitList(facts, width, height);
  ReadCursorCell(facts, width, height);
  ReadForecast(facts);
}

void ReadBattleSideFacts(SecondScreenBattleFacts* side, const BattleUnit* self, const BattleUnit* opponent,
                         int strikes, int effective) {
  // A side whose weapon is gone but has weaponBroke set still counts as able to strike, so its
  // numbers are shown.
  const bool canStrike = self->weapon != 0 || self->weaponBroke != 0;
  std::memset(side, 0, sizeof *side);
  const CharacterSheet* character = self->unit.character;
  side->nameTextId = character != nullptr ? character->nameTextId : 0;
  if (self->weaponBefore != 0) {
    if (const ItemSheet* sheet = ItemSheetOf(self->weaponBefore)) side->weaponTextId = sheet->nameTextId;
  }
  // Id 0 gets its own code, 4, because SideOf would put it on side 0 with the player's units.
  side->sideCode = static_cast<uint8_t>(self->unit.id == 0 ? 4 : SideOf(self->unit.id));
  side->hp = static_cast<int8_t>(self->hpBefore);
  side->maxHp = self->unit.maxHp;
  side->attackSpeed = self->attackSpeed;
  side->defense = self->defense;
  if (canStrike) {
    // Attack 12 against defense 15 would give -3 and is shown as 0.
    const int damage = self->attack - opponent->defense;
    side->damage = damage > 0 ? damage : 0;
    side->hit = self->battleHit;
    side->critical = self->battleCritical > 0 ? self->battleCritical : 0;
  } else {
    // -1 marks a side that cannot strike, which keeps it apart from one that strikes for 0. The
    // strike count passed in is overridden as well.
    side->damage = side->hit = side->critical = -1;
    strikes = 0;
  }
  side->strikes = strikes;
  side->effective = effective;
}

int SecondScreenMapWidth() { return gBattleMapGrids.width; }

// An FNV-1a style hash over the cells, used to tell whether the map looks different. Fog enters
// only as seen or unseen, so a change between two nonzero fog values leaves the hash alone. The
// caller must keep width and height within the grids.
uint32_t SecondScreenMapLookHash(int width, int height) {
  uint32_t h = 0x811C9DC5u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      h = (h ^ gMetatileMap[y][x]) * 16777619u;
      h = (h ^ (gBattleMapGrids.FogMap[y][x] != 0 ? 1u : 0u)) * 16777619u;
    }
  }
  // The size is mixed in so that the same run of cells laid out as 4 by 6 and as 6 by 4 does not
  // hash alike.
  return h ^ static_cast<uint32_t>((width << 8) | height);
}

uint16_t SecondScreenMapEntry(int x, int y, int corner) {
  // Seen cells in palettes 6 and up, cells under fog in palettes 11 and up.
  const uint16_t offset = gBattleMapGrids.FogMap[y][x] != 0 ? 0x6000 : 0xB000;
  // The palette number fills the top four bits of a tile entry, so the offset moves only the
  // palette: 0x1234 becomes 0x7234 when seen and 0xC234 under fog.
  return static_cast<uint16_t>(TileConfigEntry(gMetatileMap[y][x], corner) + offset);
}

// When this returns false, neither output has been written, so the caller must test the result
// before using them.
bool UnitMapSpriteSheet(int spriteId, int* sizeKind, const void** pictures) {
  // Ids up to 127 are asked for, but the table ends before that.
  if (!gMapSpriteTableFound || spriteId < 0 || spriteId >= kMapSpriteTableCount) return false;
  const MapSpriteRecord& record = gMapSpriteTable[spriteId];
  *sizeKind = record.sizeKind;
  *pictures = record.pictures;
  return true;
}

void DecompressGameData(const void* source, void* destination) { Decompress(source, destination); }

int LocalizedTextKey(int textId) { return LocalizeTextId(textId); }

char* DecodeGameText(int textId, char* buffer) { return GetMessageTextInto(textId, buffer); }

// A jump is taken only while the player phase waits for input; at any other time the request is
// dropped, not kept for later.
void JumpSecondScreenCursor(int x, int y) {
  Proc* phase = ProcFindByScript(kPlayerPhaseScript);
  if (!PlayerPhaseWaits(phase)) return;
  if (x >= gBattleMapGrids.width || y >= gBattleMapGrids.height) return;
  // The shown position is in pixels, 16 to a tile. A remainder means the drawn cursor is still
  // between tiles, as at 40, where 8 is left over, and the jump is refused until it has arrived.
  if (gMapScreenState.cursorShownX % 16 != 0 || gMapScreenState.cursorShownY % 16 != 0) return;
  StartCameraScrollTo(phase, x, y);
  SetCursorTile(x, y);
}

uint32_t SecondScreenMapSpritePalettes() { return kMapSpritePalettesRom; }
