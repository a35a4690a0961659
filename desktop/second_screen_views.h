// The second screen's three views of a snapshot (MAP, UNIT, ARMY), its idle
// page and the key bar under them, plus what a drawn frame leaves for the
// pointer: the rectangles it can hit and the map's published geometry.
#pragma once

#include <cstddef>
#include <cstdint>

struct OverlaySnapshot;
struct OverlayUnitRecord;
struct OverlayBattleSide;

enum SecondScreenRegionKind : int32_t {
  kRegionViewTab = 0,
  kRegionKeyButton = 1,
  kRegionMap = 2,
  kRegionArmyRow = 3,
  kRegionFactionTab = 4,
  kRegionListScroll = 5,
};

// Covers x <= px < x + w, y <= py < y + h. value: view number, key bits,
// cell x or faction; secondValue: cell y for army rows, else 0.
struct SecondScreenHitRegion {
  int32_t x, y, w, h;
  int32_t kind;
  int32_t value;
  int32_t secondValue;
};

constexpr int kSecondScreenMaxRegions = 96;

// What one drawn frame leaves behind, and what persists between frames.
struct SecondScreenViewState {
  // Replaced every frame; in drawing order, searched last-first.
  SecondScreenHitRegion regions[kSecondScreenMaxRegions];
  int32_t regionCount;
  const OverlaySnapshot* snapshot;
  // Kept across frames, views and chapters; the pointer changes them too.
  int32_t listScroll;  // pixels
  int32_t faction;     // 0 allies, 1 enemies, 2 others
  // The MAP view's geometry as last drawn.
  int32_t mapOriginX;
  int32_t mapOriginY;
  float cellSize;
  int32_t firstColumn;
  int32_t firstRow;
};

extern SecondScreenViewState gSecondScreenView;

// Records a region of the frame being drawn; beyond the 96th, nothing.
void AddSecondScreenHitRegion(const SecondScreenHitRegion& region);

// Which cells the MAP view shows and at what size.
struct SecondScreenMapWindow {
  float cellSize;
  int firstColumn, firstRow;
  int columns, rows;
};
SecondScreenMapWindow SecondScreenMapLayout(const OverlaySnapshot& snapshot, int width, int height);

struct SecondScreenButton {
  const char* label;
  uint16_t keys;
};
constexpr int kSecondScreenButtonCount = 6;
extern const SecondScreenButton SecondScreenButtonTable[kSecondScreenButtonCount];

// Frames since start for the blink and the sprites' standing cycle (and the
// keys' deadlines); tests may swap the clock, null restores FrameCounter.
uint64_t SecondScreenClock();
void SetSecondScreenClock(uint64_t (*clock)());
// Where the scaled map's memory comes from (blocks are given back with
// free); tests may make it fail, null restores malloc.
void SetSecondScreenAllocator(void* (*allocate)(size_t bytes));

// Draws a snapshot into the canvas: what DrawSecondScreen does once it has
// taken the snapshot. Any view other than 2 or 3 is the MAP view.
void DrawSecondScreenSnapshot(const OverlaySnapshot* snapshot, uint32_t* canvas, int width, int height,
                              int view);

void DrawSecondScreenUnitSprite(const OverlayUnitRecord& record, int x, int y, float size);
void DrawSecondScreenForecastColumn(const OverlayBattleSide& side, const OverlayBattleSide& opponent, int x,
                                    int y, int width);
void DrawSecondScreenForecastLine(int y, int right, const OverlayBattleSide& side);

// Back to program start: no regions, scroll 0, allies, no scaled map.
void ResetSecondScreenView();
