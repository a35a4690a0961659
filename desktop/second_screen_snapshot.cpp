#include "desktop/second_screen_snapshot.h"

#include <cstring>
#include <vector>

#include "desktop/second_screen_assets.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kTileHalfBytes = 0x4000;
constexpr int kMapColours = 160;

OverlaySnapshot gSnapshot;
SecondScreenFacts gFacts;
uint32_t gAssetAddresses[3];  // tile graphics 1 and 2, map palette
uint8_t gTileGraphics[2 * kTileHalfBytes];
uint16_t gMapColours[kMapColours];
uint32_t gMapHash;
std::vector<uint32_t> gMapPixels;  // empty until the first redraw
int gPendingX = -1;
int gPendingY = -1;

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
    DecompressGameData(source, half);
    return;
  }
  LogWarning("second screen: a tile set of %u bytes is cut to %d", size, kTileHalfBytes);
  std::vector<uint8_t> whole(size + 4);
  DecompressGameData(source, whole.data());
  std::memcpy(half, whole.data(), kTileHalfBytes);
}

void LoadChapterGraphics(const uint32_t (&addresses)[3]) {
  if (std::memcmp(addresses, gAssetAddresses, sizeof addresses) == 0) return;
  std::memcpy(gAssetAddresses, addresses, sizeof addresses);
  std::memset(gTileGraphics, 0, sizeof gTileGraphics);
  LoadTileHalf(addresses[0], gTileGraphics);
  LoadTileHalf(addresses[1], gTileGraphics + kTileHalfBytes);
  if (addresses[2] != 0 && IsRomRange(addresses[2], sizeof gMapColours))
    std::memcpy(gMapColours, ConsoleAddress<const uint8_t>(addresses[2]), sizeof gMapColours);
  gMapHash = 0;
}

void RedrawMapPicture(int width, int height) {
  if (gMapPixels.empty()) gMapPixels.assign(kOverlayMapPictureSide * kOverlayMapPictureSide, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int corner = 0; corner < 4; ++corner)
        DrawOverlayMapTile(16 * x + 8 * (corner & 1), 16 * y + 8 * (corner >> 1),
                           SecondScreenMapEntry(x, y, corner));
    }
  }
  gSnapshot.mapPicture = gMapPixels.data();
  ++gSnapshot.mapRevision;
}

void MakeUnitRecord(OverlayUnitRecord* record, const SecondScreenUnitFacts& unit) {
  static_cast<SecondScreenUnitNumbers&>(*record) = unit;
  TransliterateGameText(record->name, sizeof record->name, unit.nameTextId);
  TransliterateGameText(record->className, sizeof record->className, unit.classTextId);
}

// The hovered unit's fields are rewritten only when the game read them this
// frame; otherwise only hoveredValid says they are stale.
void MakeHoveredUnit(const SecondScreenFacts& f) {
  OverlaySnapshot& s = gSnapshot;
  std::memset(&s.hovered, 0, sizeof s.hovered);
  static_cast<SecondScreenUnitStats&>(s) = {};
  s.statusName[0] = '\0';
  s.itemCount = 0;
  std::memset(s.items, 0, sizeof s.items);
  if (!f.hoveredValid) return;
  s.hoveredValid = 1;
  MakeUnitRecord(&s.hovered, f.hovered);
  static_cast<SecondScreenUnitStats&>(s) = f.stats;
  TransliterateGameText(s.statusName, sizeof s.statusName, f.statusTextId);
  for (int n = 0; n < f.itemCount; ++n) {
    const SecondScreenItemFacts& item = f.items[n];
    OverlayItemLine& line = s.items[s.itemCount++];
    TransliterateGameText(line.name, sizeof line.name, item.nameTextId);
    line.maxUses = item.maxUses;
    line.uses = item.uses;
    line.icon = item.icon;
    line.equipped = item.equipped;
  }
}

void MakeBattleSide(OverlayBattleSide* side, const SecondScreenBattleFacts& f) {
  std::memset(side, 0, sizeof *side);
  TransliterateGameText(side->name, sizeof side->name, f.nameTextId);
  TransliterateGameText(side->weaponName, sizeof side->weaponName, f.weaponTextId);
  side->sideCode = f.sideCode;
  side->hp = f.hp;
  side->maxHp = f.maxHp;
  side->damage = f.damage;
  side->hit = f.hit;
  side->critical = f.critical;
  side->attackSpeed = f.attackSpeed;
  side->defense = f.defense;
  side->strikes = f.strikes;
  side->effective = f.effective;
}

}  // namespace

const OverlaySnapshot* BuildOverlaySnapshot() {
  OverlaySnapshot& s = gSnapshot;
  const SecondScreenFacts& f = gFacts;
  ReadSecondScreenFacts(&gFacts);
  s.valid = f.valid;
  s.unitCount = 0;
  s.hoveredValid = 0;
  s.forecastValid = 0;
  if (!s.valid) return &s;

  TransliterateGameText(s.chapterTitle, sizeof s.chapterTitle, f.chapterTitleTextId);
  s.phaseSide = f.phaseSide;
  s.turn = f.turn;
  s.gold = f.gold;
  s.playerPhaseWaiting = f.playerPhaseWaiting;
  s.mapWidth = f.mapWidth;
  s.mapHeight = f.mapHeight;
  s.cursorX = f.cursorX;
  s.cursorY = f.cursorY;
  s.viewLeft = f.viewLeft;
  s.viewWidth = f.viewWidth;
  s.viewTop = f.viewTop;

  if (f.chapterKnown) LoadChapterGraphics(f.mapAssets);
  const uint32_t hash = SecondScreenMapLookHash(f.mapWidth, f.mapHeight) ^ gAssetAddresses[0];
  if (hash != gMapHash || s.mapPicture == nullptr) {
    gMapHash = hash;
    RedrawMapPicture(f.mapWidth, f.mapHeight);
  }

  for (int n = 0; n < f.unitCount; ++n) MakeUnitRecord(&s.units[s.unitCount++], f.units[n]);
  TransliterateGameText(s.terrainName, sizeof s.terrainName, f.terrainTextId);
  if (f.hoveredRead) MakeHoveredUnit(f);
  if (f.forecastValid) {
    s.forecastValid = 1;
    MakeBattleSide(&s.forecast[0], f.forecast[0]);
    MakeBattleSide(&s.forecast[1], f.forecast[1]);
  }
  return &s;
}

void FillOverlayBattleSide(OverlayBattleSide* side, const BattleUnit* self, const BattleUnit* opponent,
                           int strikes, int effective) {
  SecondScreenBattleFacts facts;
  ReadBattleSideFacts(&facts, self, opponent, strikes, effective);
  MakeBattleSide(side, facts);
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
  JumpSecondScreenCursor(x, y);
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
