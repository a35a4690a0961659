#include "desktop/second_screen_snapshot.h"

#include <cstring>
#include <vector>

#include "desktop/second_screen_assets.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/graphics/copy.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/player_phase.h"
#include "mapplay/windows/forecast_window.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/video/widescreen.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"

namespace {

constexpr int kTileHalfBytes = 0x4000;
constexpr int kMapColours = 160;
constexpr int kLargestMapSide = 64;

OverlaySnapshot gSnapshot;
uint32_t gAssetAddresses[3];  // tile graphics 1 and 2, map palette
uint8_t gTileGraphics[2 * kTileHalfBytes];
uint16_t gMapColours[kMapColours];
uint32_t gMapHash;
std::vector<uint32_t> gMapPixels;  // empty until the first redraw
int gPendingX = -1;
int gPendingY = -1;

bool PlayerPhaseWaits(const Proc* phase) {
  return phase != nullptr && phase->holdCount == 0 &&
         (phase->routine == PlayerPhaseIdleRoutine || phase->routine == PlayerPhaseChooseDestination);
}

int SideOf(int id) { return (id >> 6) & 3; }

// A compressed set into one 16 KB half of the tile buffer; a larger set is
// cut to the half rather than spilling into the other.
void LoadTileHalf(uint32_t address, uint8_t* half) {
  if (address == 0) return;
  if (!IsRomRange(address, 4)) return;
  const uint8_t* source = ConsoleAddress<const uint8_t>(address);
  uint32_t header;
  std::memcpy(&header, source, sizeof header);
  const uint32_t size = header >> 8;
  if (size <= kTileHalfBytes) {
    Decompress(source, half);
    return;
  }
  LogWarning("second screen: a tile set of %u bytes is cut to %d", size, kTileHalfBytes);
  std::vector<uint8_t> whole(size + 4);
  Decompress(source, whole.data());
  std::memcpy(half, whole.data(), kTileHalfBytes);
}

void LoadChapterGraphics(const ChapterInfo* info) {
  const uint32_t addresses[3] = {GetChapterAssetAddress(info->tilesetAsset),
                                 GetChapterAssetAddress(info->tileset2Asset),
                                 GetChapterAssetAddress(info->paletteAsset)};
  if (std::memcmp(addresses, gAssetAddresses, sizeof addresses) == 0) return;
  std::memcpy(gAssetAddresses, addresses, sizeof addresses);
  std::memset(gTileGraphics, 0, sizeof gTileGraphics);
  LoadTileHalf(addresses[0], gTileGraphics);
  LoadTileHalf(addresses[1], gTileGraphics + kTileHalfBytes);
  if (addresses[2] != 0 && IsRomRange(addresses[2], sizeof gMapColours))
    std::memcpy(gMapColours, ConsoleAddress<const uint8_t>(addresses[2]), sizeof gMapColours);
  gMapHash = 0;
}

uint32_t MapHash(int width, int height) {
  uint32_t h = 0x811C9DC5u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      h = (h ^ gMetatileMap[y][x]) * 16777619u;
      h = (h ^ (gBattleMapGrids.FogMap[y][x] != 0 ? 1u : 0u)) * 16777619u;
    }
  }
  return h ^ static_cast<uint32_t>((width << 8) | height) ^ gAssetAddresses[0];
}

void RedrawMapPicture(int width, int height) {
  if (gMapPixels.empty()) gMapPixels.assign(kOverlayMapPictureSide * kOverlayMapPictureSide, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int value = gMetatileMap[y][x];
      const uint16_t offset = gBattleMapGrids.FogMap[y][x] != 0 ? 0x6000 : 0xB000;
      for (int corner = 0; corner < 4; ++corner) {
        const auto entry = static_cast<uint16_t>(TileConfigEntry(value, corner) + offset);
        DrawOverlayMapTile(16 * x + 8 * (corner & 1), 16 * y + 8 * (corner >> 1), entry);
      }
    }
  }
  gSnapshot.mapPicture = gMapPixels.data();
  ++gSnapshot.mapRevision;
}

void FillUnitList(int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int id = gBattleMapGrids.UnitMap[y][x];
      if (id == 0 || gSnapshot.unitCount >= kOverlayMaxUnits) continue;
      MapUnit* unit = UnitBySlot(id);
      if (unit == nullptr || unit->character == nullptr || unit->unitClass == nullptr) continue;
      if (unit->state & (kUnitHidden | kUnitDead)) continue;
      FillOverlayUnitRecord(&gSnapshot.units[gSnapshot.unitCount++], unit);
    }
  }
}

void FillHoveredUnit(MapUnit* unit) {
  OverlaySnapshot& s = gSnapshot;
  s.hoveredValid = 0;
  std::memset(&s.hovered, 0, sizeof s.hovered);
  s.experience = s.power = s.skill = s.speed = s.luck = s.defense = s.resistance = 0;
  s.constitution = s.movement = s.aid = s.usesMagic = 0;
  s.statusName[0] = '\0';
  s.itemCount = 0;
  std::memset(s.items, 0, sizeof s.items);
  if (unit->character == nullptr || unit->unitClass == nullptr) return;
  s.hoveredValid = 1;
  FillOverlayUnitRecord(&s.hovered, unit);
  s.experience = unit->exp;
  s.power = static_cast<uint8_t>(UnitPower(unit));
  s.skill = static_cast<uint8_t>(UnitSkill(unit));
  s.speed = static_cast<uint8_t>(UnitSpeed(unit));
  s.luck = static_cast<uint8_t>(UnitLuck(unit));
  s.defense = static_cast<uint8_t>(UnitDefense(unit));
  s.resistance = static_cast<uint8_t>(UnitResistance(unit));
  s.constitution =
      static_cast<uint8_t>(unit->character->conBonus + unit->unitClass->constitution + unit->conBonus);
  s.movement = static_cast<uint8_t>(unit->unitClass->movement + unit->moveBonus);
  s.aid = static_cast<uint8_t>(UnitAid(unit));
  s.usesMagic = UnitUsesMagic(unit) ? 1 : 0;
  const int status = unit->status & 15;
  if (status != 0) TransliterateGameText(s.statusName, sizeof s.statusName, StatusNameTextId(status));
  const int equipped = UnitActiveWeaponSlot(unit);
  for (int slot = 0; slot < kOverlayItemLines && unit->items[slot] != 0; ++slot) {
    const int item = unit->items[slot];
    OverlayItemLine& line = s.items[s.itemCount++];
    const ItemSheet* sheet = ItemSheetOf(item);
    if (sheet != nullptr) {
      TransliterateGameText(line.name, sizeof line.name, sheet->nameTextId);
      line.maxUses = (sheet->attributes & 0x8) ? 0 : sheet->maxUses;
    }
    line.uses = static_cast<uint8_t>(item >> 8);
    line.icon = static_cast<uint8_t>(ItemIconId(item));
    line.equipped = slot == equipped ? 1 : 0;
  }
}

// The unit the cursor shows: the one on its cell, or, on an empty cell
// while the player works through a unit's menus, the active unit.
MapUnit* CursorUnit(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  if (id != 0) return UnitBySlot(id);
  const Proc* phase = ProcFindByScript(kPlayerPhaseScript);
  if (phase != nullptr && !PlayerPhaseWaits(phase)) return ActiveUnit();
  return nullptr;
}

void FillCursorCell(int width, int height) {
  OverlaySnapshot& s = gSnapshot;
  s.terrainName[0] = '\0';
  if (s.cursorX < 0 || s.cursorX >= width || s.cursorY < 0 || s.cursorY >= height) return;
  const uint32_t nameAddress = kTerrainNameTable + 2u * gBattleMapGrids.TerrainMap[s.cursorY][s.cursorX];
  if (IsRomRange(nameAddress, 2)) {
    uint16_t textId;
    std::memcpy(&textId, ConsoleAddress<const uint8_t>(nameAddress), sizeof textId);
    TransliterateGameText(s.terrainName, sizeof s.terrainName, textId);
  }
  if (MapUnit* unit = CursorUnit(s.cursorX, s.cursorY)) FillHoveredUnit(unit);
}

void FillForecast() {
  const Proc* window = ProcFindByScript(kForecastWindowScript);
  if (window == nullptr || gBattleActor.unit.character == nullptr || gBattleTarget.unit.character == nullptr)
    return;
  const auto* marks = reinterpret_cast<const ForecastWindowProc*>(window->userArea);
  gSnapshot.forecastValid = 1;
  FillOverlayBattleSide(&gSnapshot.forecast[0], &gBattleActor, &gBattleTarget,
                        static_cast<int8_t>(marks->actorMarks), marks->actorEffective);
  FillOverlayBattleSide(&gSnapshot.forecast[1], &gBattleTarget, &gBattleActor,
                        static_cast<int8_t>(marks->targetMarks), marks->targetEffective);
}

}  // namespace

const OverlaySnapshot* BuildOverlaySnapshot() {
  OverlaySnapshot& s = gSnapshot;
  const int width = gBattleMapGrids.width;
  const int height = gBattleMapGrids.height;
  s.valid = ProcFindByScript(kBattleMapMainScript) != nullptr && gBattleMapGrids.UnitMap != nullptr &&
            gBattleMapGrids.FogMap != nullptr && gMetatileMap != nullptr && width >= 1 &&
            width <= kLargestMapSide && height >= 1 && height <= kLargestMapSide;
  s.unitCount = 0;
  s.hoveredValid = 0;
  s.forecastValid = 0;
  if (!s.valid) return &s;

  const ChapterInfo* info = GetChapterInfo(gPlayState.chapter);
  TransliterateGameText(s.chapterTitle, sizeof s.chapterTitle, info != nullptr ? info->titleTextId : 0);
  s.phaseSide = gPlayState.phase == 0x40 ? 1 : gPlayState.phase == 0x80 ? 2 : 0;
  s.turn = gPlayState.turn;
  s.gold = static_cast<int32_t>(gPlayState.gold);
  s.playerPhaseWaiting = PlayerPhaseWaits(ProcFindByScript(kPlayerPhaseScript)) ? 1 : 0;
  s.mapWidth = width;
  s.mapHeight = height;
  s.cursorX = gMapScreenState.cursorX;
  s.cursorY = gMapScreenState.cursorY;

  s.viewLeft = gMapScreenState.cameraX - WidescreenLeftExtra();
  s.viewWidth = 240 + WidescreenLeftExtra() + WidescreenRightExtra();
  if (s.viewLeft < 0) {
    s.viewWidth += s.viewLeft;
    s.viewLeft = 0;
  }
  if (s.viewLeft + s.viewWidth > 16 * width) s.viewWidth = 16 * width - s.viewLeft;
  s.viewTop = gMapScreenState.cameraY;

  if (info != nullptr) LoadChapterGraphics(info);
  const uint32_t hash = MapHash(width, height);
  if (hash != gMapHash || s.mapPicture == nullptr) {
    gMapHash = hash;
    RedrawMapPicture(width, height);
  }

  FillUnitList(width, height);
  FillCursorCell(width, height);
  FillForecast();
  return &s;
}

void FillOverlayUnitRecord(OverlayUnitRecord* record, MapUnit* unit) {
  record->id = unit->id;
  record->side = static_cast<uint8_t>(SideOf(unit->id));
  record->x = unit->x;
  record->y = unit->y;
  record->hp = static_cast<uint8_t>(UnitHp(unit));
  record->maxHp = static_cast<uint8_t>(UnitMaxHp(unit));
  record->level = static_cast<uint8_t>(unit->level);
  record->acted = (unit->state & kUnitActed) ? 1 : 0;
  record->boss = ((unit->unitClass->abilities | unit->character->abilities) & kAbilityBoss) ? 1 : 0;
  record->mapSpriteId = static_cast<uint8_t>(UnitMapSpriteId(unit));
  record->rescuing = (unit->state & kUnitCarrying) ? 1 : 0;
  TransliterateGameText(record->name, sizeof record->name, unit->character->nameTextId);
  TransliterateGameText(record->className, sizeof record->className, unit->unitClass->nameTextId);
}

void FillOverlayBattleSide(OverlayBattleSide* side, const BattleUnit* self, const BattleUnit* opponent,
                           int strikes, int effective) {
  const bool canStrike = self->weapon != 0 || self->weaponBroke != 0;
  std::memset(side, 0, sizeof *side);
  const CharacterSheet* character = self->unit.character;
  TransliterateGameText(side->name, sizeof side->name, character != nullptr ? character->nameTextId : 0);
  if (self->weaponBefore != 0) {
    if (const ItemSheet* sheet = ItemSheetOf(self->weaponBefore))
      TransliterateGameText(side->weaponName, sizeof side->weaponName, sheet->nameTextId);
  }
  side->sideCode = static_cast<uint8_t>(self->unit.id == 0 ? 4 : SideOf(self->unit.id));
  side->hp = static_cast<int8_t>(self->hpBefore);
  side->maxHp = self->unit.maxHp;
  side->attackSpeed = self->attackSpeed;
  side->defense = self->defense;
  if (canStrike) {
    const int damage = self->attack - opponent->defense;
    side->damage = damage > 0 ? damage : 0;
    side->hit = self->battleHit;
    side->critical = self->battleCritical > 0 ? self->battleCritical : 0;
  } else {
    side->damage = side->hit = side->critical = -1;
    strikes = 0;
  }
  side->strikes = strikes;
  side->effective = effective;
}

void RequestCursorJump(int x, int y) {
  gPendingX = x;
  gPendingY = y;
}

bool CursorJumpPending() { return gPendingX >= 0; }

bool PendingCursorJump(int* x, int* y) {
  *x = gPendingX;
  *y = gPendingY;
  return gPendingX >= 0;
}

void ApplyCursorJump() {
  const int x = gPendingX;
  if (x < 0) return;
  const int y = gPendingY;
  gPendingX = gPendingY = -1;
  Proc* phase = ProcFindByScript(kPlayerPhaseScript);
  if (!PlayerPhaseWaits(phase)) return;
  if (x >= gBattleMapGrids.width || y >= gBattleMapGrids.height) return;
  if (gMapScreenState.cursorShownX % 16 != 0 || gMapScreenState.cursorShownY % 16 != 0) return;
  StartCameraScrollTo(phase, x, y);
  SetCursorTile(x, y);
}

const uint8_t* OverlayTileGraphics() { return gTileGraphics; }
const uint16_t* OverlayMapColours() { return gMapColours; }
uint32_t* OverlayMapPixels() {
  if (gMapPixels.empty()) gMapPixels.assign(kOverlayMapPictureSide * kOverlayMapPictureSide, 0);
  return gMapPixels.data();
}

void ResetOverlaySnapshot() {
  std::memset(gAssetAddresses, 0, sizeof gAssetAddresses);
  std::memset(gTileGraphics, 0, sizeof gTileGraphics);
  std::memset(gMapColours, 0, sizeof gMapColours);
  gMapHash = 0;
  gSnapshot.mapPicture = nullptr;
  gPendingX = gPendingY = -1;
  ClearOverlayTextCache();
}
