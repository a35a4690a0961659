// The tabbed item list of the convoy and the party item list: nine tabs of
// weapon types, each with its own cursor and scroll, the slide between tabs,
// the help state, and the rows drawn on a background that wraps every 16
// rows.
#pragma once

#include <cstdint>

struct MapUnit;
struct Proc;
struct TextLine;

constexpr int kItemTabCount = 9;
constexpr int kItemTabVisibleRows = 7;
constexpr int kItemTabSlideFrames = 8;
constexpr int kItemTabSwitchFrame = 4;
constexpr int kEmptyItemTabMessage = 1418;
// The ROM ramp of 16 colours the tab marker of the item lists cycles through.
constexpr uint32_t kItemTabMarkerRamp = 0x08AE51B4;
// The tab marker: a 16 x 16 sprite over the tab, from the tab sheet at
// sprite tile 0x280 in object palette 4.
constexpr int kItemTabMarkerTiles = 4 << 12 | 0x280;
// The lists' scroll bar, 12 tiles high beside the 7 rows: it ends above the
// lower frame.
constexpr int kItemTabScrollBarTiles = 12;
// The item lists' frame: a tile block for background 1, over the window
// tiles at 0x5000 in the window palette's bank 5 once 0x1000 is added.
constexpr uint32_t kItemListFrameMap = 0x08AE4E40;
constexpr int kItemListWindowTilesVram = 0x5000;
constexpr int kItemListWindowPalette = 5;
constexpr int kItemListFrameMapBase = 0x1000;
// The supply panel's strip: tile rows 3 and 4 of background 0 from column 15.
constexpr int kItemListStripRow = 3;
constexpr int kItemListStripColumn = 15;

// Help states.
constexpr uint16_t kItemHelpClosed = 0;
constexpr uint16_t kItemHelpOpen = 1;
constexpr uint16_t kItemHelpSuspended = 255;  // closed because the list became empty

struct ItemTabListState {
  uint8_t tab;
  uint8_t slideFrame;  // 0..8
  uint16_t helpState;
  int16_t cursor[kItemTabCount];
  int16_t scroll[kItemTabCount];
};

void ResetItemTabListState(ItemTabListState* state, int tab);
// The tab remembered between visits: in the world map's base menu while the
// world map is shown (0 when none runs), else in the preparations main menu.
int GetRememberedItemTab();
void SetRememberedItemTab(int tab);
int NextItemTab(int tab, int direction);  // wraps 8 -> 0 and 0 -> 8
// Background horizontal offset of the list at slide frame k (1..8). Towards
// the next tab (direction 1) the old list leaves to the left (a positive
// offset) and the new one comes in from the right; towards the previous
// tab (direction -1) the mirror image.
int ItemTabSlideOffset(int frame, int direction);

// Rows of a tab: item values, and the unit whose use greys them.
struct ItemTabRows {
  const uint16_t* items;
  int count;
};

void DrawItemTabListRows(TextLine* lines, uint16_t* map, int firstRow, const MapUnit* unit,
                         const ItemTabRows* rows);
void DrawItemTabListRow(TextLine* lines, uint16_t* map, int row, const MapUnit* unit,
                        const ItemTabRows* rows);
void RedrawItemTabListIcons(uint16_t* map, int firstRow, const ItemTabRows* rows);
// The icon slots given back, then the icons of the rows shown from
// `firstRow` and of the unit's panel drawn again: a list that draws the rows
// scrolling in takes a slot per new icon, and a long tab would fill the 32.
void RefreshItemTabListIcons(uint16_t* map, int firstRow, const ItemTabRows* rows, uint16_t* panelMap,
                             const MapUnit* unit);
void FillTileStrip15x2(uint16_t* map, int vramOffset, int palette);

// The two tab arrows (the scroll-arrow process's side arrows, 8 x 16) with
// their own picture: 12 sprite tiles from 0x4800 in object palette 12,
// which neither list screen uses for anything else.
constexpr int kItemTabArrowsVram = 0x4800;
constexpr int kItemTabArrowsPalette = 12;
constexpr int kItemTabArrowLeftX = 112;
// The right arrow's 8 pixels are the picture's last: from x 233 its last
// column would lie past the edge (and its nudge stops at the edge).
constexpr int kItemTabArrowRightX = 232;
constexpr int kItemTabArrowY = 32;
Proc* StartItemTabArrows(Proc* parent);
// R's help hint (40 x 16) in the top band's right end, above the title and
// the tab strip: inside the list's window (x 128-223, y 40-151) it would
// stand over the seventh row's uses, which end at the window's right edge.
constexpr int kItemTabHintX = 195;
constexpr int kItemTabHintY = 0;

// The tab sheet's tiles and colours where the marker takes them.
void LoadItemTabMarkerSprites();
// Every frame: the marker's highlight colour takes the ramp's next step and
// the marker is drawn over the tab.
void DrawItemTabMarker(int tab);
