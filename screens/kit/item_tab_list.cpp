// The tabbed item list.
#include "screens/kit/item_tab_list.h"

#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "screens/kit/item_rows.h"
#include "screens/prep_main_menu.h"
#include "screens/shop_helpers.h"

namespace {

constexpr int kBlockWidth = 13;
constexpr int kBlockRows = 32;
constexpr int kTabListMapStride = 32;
constexpr int kRowTextLines = 8;
constexpr int kRowRing = 16;
constexpr int kIconColumn = 1;
constexpr int kNameColumn = 3;
constexpr int kUsesColumn = 12;
constexpr int kIconPaletteBits = 4 << 12;
constexpr int kStripWidth = 15;

// The tab sheet and the marker drawn from it.
constexpr uint32_t kTabSheet = 0x08ADF030;
constexpr uint32_t kTabSheetVram = kObjVramBase + 32 * (kItemTabMarkerTiles & 0x3FF);
constexpr size_t kTabSheetCapacity = 0x800;
constexpr int kTabMarkerPalette = kItemTabMarkerTiles >> 12;
constexpr int kTabMarkerRampColor = 13;
constexpr int kTabMarkerRampSteps = 16;
constexpr int kTabMarkerRampFrames = 4;
constexpr int kTabMarkerX = 124;
constexpr int kTabMarkerStep = 12;
constexpr int kTabMarkerY = 24;
constexpr int kTabMarkerLayer = 4;

// Offsets of the old list leaving (frames 1-3); the new one comes in at
// (8 - k)^2 x 6. A positive horizontal offset moves the picture left.
constexpr int kSlideOutOffsets[] = {42, 72, 90};

uint16_t* RowMap(uint16_t* map, int row) { return map + 2 * (row % kRowRing) * kTabListMapStride; }

void ClearRowTiles(uint16_t* map, int row) {
  uint16_t* at = RowMap(map, row);
  FillU16(at, kBlockWidth, 0);
  FillU16(at + kTabListMapStride, kBlockWidth, 0);
}

void DrawRowContents(TextLine* lines, uint16_t* map, int row, const MapUnit* unit, const ItemTabRows* rows) {
  uint16_t* at = RowMap(map, row);
  TextLine* line = &lines[row % kRowTextLines];
  ClearTextLine(line);
  if (rows->count == 0) {
    if (row != 0) return;
    SetTextColor(line, 1);
    DrawTextString(line, GetMessageText(kEmptyItemTabMessage));
    PutTextLineOnMap(line, at + kNameColumn);
    return;
  }
  if (row < 0 || row >= rows->count) return;
  const int item = rows->items[row];
  const bool usable = unit == nullptr || UnitMayUseItem(unit, item);
  DrawIcon(at + kIconColumn, ItemIconId(item), kIconPaletteBits);
  SetTextColor(line, usable ? 0 : 1);
  DrawTextWithin(line, ItemNameText(item),
                 NameRoomBeforeNumber(kUsesColumn - kNameColumn, ItemUsesLeft(item)));
  PutTextLineOnMap(line, at + kNameColumn);
  PrintNumberOrDashes(at + kUsesColumn, usable ? 2 : 1, ItemUsesLeft(item));
}

bool OnWorldMap() { return (GetWorldMapState().flags & kWorldMapActive) != 0; }

}  // namespace

void ResetItemTabListState(ItemTabListState* state, int tab) {
  *state = {};
  state->tab = static_cast<uint8_t>(tab >= 0 && tab < kItemTabCount ? tab : 0);
}

int GetRememberedItemTab() {
  if (!OnWorldMap()) return GetPrepMenuItemListTab();
  Proc* menu = FindGmapBaseMenu();
  return menu ? GmapBaseMenuOf(menu)->itemListTab : 0;
}

void SetRememberedItemTab(int tab) {
  if (!OnWorldMap()) {
    SetPrepMenuItemListTab(tab);
    return;
  }
  if (Proc* menu = FindGmapBaseMenu()) GmapBaseMenuOf(menu)->itemListTab = static_cast<uint8_t>(tab);
}

int NextItemTab(int tab, int direction) {
  const int next = tab + (direction < 0 ? -1 : 1);
  if (next < 0) return kItemTabCount - 1;
  if (next >= kItemTabCount) return 0;
  return next;
}

int ItemTabSlideOffset(int frame, int direction) {
  int magnitude = 0;
  if (frame >= 1 && frame < kItemTabSwitchFrame) {
    magnitude = kSlideOutOffsets[frame - 1];
    return direction > 0 ? magnitude : -magnitude;
  }
  if (frame >= kItemTabSwitchFrame && frame <= kItemTabSlideFrames) {
    magnitude = (kItemTabSlideFrames - frame) * (kItemTabSlideFrames - frame) * 6;
    return direction > 0 ? -magnitude : magnitude;
  }
  return 0;
}

void DrawItemTabListRows(TextLine* lines, uint16_t* map, int firstRow, const MapUnit* unit,
                         const ItemTabRows* rows) {
  for (int row = 0; row < kBlockRows; ++row) FillU16(map + row * kTabListMapStride, kBlockWidth, 0);
  for (int row = firstRow; row < firstRow + kItemTabVisibleRows; ++row) {
    DrawRowContents(lines, map, row, unit, rows);
    if (rows->count == 0) break;
  }
}

void DrawItemTabListRow(TextLine* lines, uint16_t* map, int row, const MapUnit* unit,
                        const ItemTabRows* rows) {
  // A glide up towards the top asks for the row above row 0: there is none,
  // and its place would lie before the list's map and text lines.
  if (row < 0) return;
  ClearRowTiles(map, row);
  DrawRowContents(lines, map, row, unit, rows);
}

void RedrawItemTabListIcons(uint16_t* map, int firstRow, const ItemTabRows* rows) {
  for (int row = firstRow; row < firstRow + kItemTabVisibleRows && row < rows->count; ++row) {
    DrawIcon(RowMap(map, row) + kIconColumn, ItemIconId(rows->items[row]), kIconPaletteBits);
  }
}

void RefreshItemTabListIcons(uint16_t* map, int firstRow, const ItemTabRows* rows, uint16_t* panelMap,
                             const MapUnit* unit) {
  ResetIconSlots();
  RedrawItemTabListIcons(map, firstRow, rows);
  DrawUnitItemIcons(panelMap, unit);
}

void FillTileStrip15x2(uint16_t* map, int vramOffset, int palette) {
  const int first = vramOffset / 32;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < kStripWidth; ++column) {
      map[row * kTabListMapStride + column] =
          static_cast<uint16_t>((palette << 12) + first + row * kStripWidth + column);
    }
  }
}

Proc* StartItemTabArrows(Proc* parent) {
  // The arrows stand beside the strip's ends one tile row below the tabs'
  // letters: on the letters' row the left one would cover the first tab's
  // letter and stand in the ticker's line (the ticker's sprites span x 48-175
  // over y 16-31). So placed, the left one is clear of the list's frame and
  // hand (x 120 on) and of the convoy's Give/Take box (to x 111), the right
  // one right of the scroll bar (x 225-232).
  Proc* arrows = StartScrollArrows(parent);
  SetScrollArrowsGfx(0, kItemTabArrowsVram, kItemTabArrowsPalette);
  SetScrollArrowsPosition(kItemTabArrowLeftX, kItemTabArrowY, kItemTabArrowRightX, kItemTabArrowY);
  SetScrollArrowsShown(3);
  return arrows;
}

void LoadItemTabMarkerSprites() {
  if (IsRomRange(kTabSheet, 4))
    DecompressBounded(ConsoleAddress<const void>(kTabSheet), ConsoleAddress<uint8_t>(kTabSheetVram),
                      kTabSheetCapacity);
  if (IsRomRange(kMenuSpritePalette, 32))
    LoadPaletteData(ConsoleAddress<const void>(kMenuSpritePalette), (16 + kTabMarkerPalette) * 32, 32);
}

void DrawItemTabMarker(int tab) {
  KVD_SPRITE_DRAWER();
  const uint32_t step = PlayFrameCounter() / kTabMarkerRampFrames % kTabMarkerRampSteps;
  const uint32_t color = kItemTabMarkerRamp + 2 * step;
  if (IsRomRange(color, 2)) {
    gPaletteBuffer[(16 + kTabMarkerPalette) * 16 + kTabMarkerRampColor] =
        *ConsoleAddress<const uint16_t>(color);
    RequestPaletteUpload();
  }
  QueueSprite(kTabMarkerLayer, kTabMarkerX + kTabMarkerStep * tab, kTabMarkerY,
              SpritePieceList(kPiece16x16, kFlipNone), kItemTabMarkerTiles);
}
