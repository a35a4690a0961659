#include "desktop/second_screen_input.h"

#include <algorithm>
#include <cstdlib>

#include "desktop/second_screen.h"
#include "desktop/second_screen_snapshot.h"
#include "desktop/second_screen_views.h"
#include "port/core/io_registers.h"

namespace {

enum PointerKind { kPress = 0, kMove = 1, kRelease = 2 };

constexpr int kDragThreshold = 6;
constexpr uint64_t kHeldFrames = 3;

struct PointerState {
  bool pressed;
  SecondScreenHitRegion region;  // the region the press hit, kept until release
  int pressX, pressY;
  bool moved;
  int scrollAtPress;
};

PointerState gPointer;
uint16_t gPointerHeldKeys;
uint16_t gTimedKeys;
uint64_t gDeadlines[16];

const SecondScreenHitRegion* RegionAt(int x, int y) {
  const SecondScreenViewState& v = gSecondScreenView;
  for (int i = std::min(v.regionCount, kSecondScreenMaxRegions) - 1; i >= 0; --i) {
    const SecondScreenHitRegion& r = v.regions[i];
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return &r;
  }
  return nullptr;
}

int Press(int x, int y) {
  const SecondScreenHitRegion* region = RegionAt(x, y);
  if (region == nullptr) {
    gPointer.pressed = false;
    return -1;
  }
  SecondScreenViewState& v = gSecondScreenView;
  gPointer = {true, *region, x, y, false, v.listScroll};
  switch (region->kind) {
    case kRegionViewTab: return region->value;
    case kRegionKeyButton:
      gPointerHeldKeys = static_cast<uint16_t>(gPointerHeldKeys | region->value);
      PressSecondScreenKeys(static_cast<uint16_t>(region->value));
      break;
    case kRegionFactionTab:
      v.faction = region->value;
      v.listScroll = 0;
      break;
    default: break;
  }
  return -1;
}

// A tap on the map: the cell under the press, as the last frame showed it.
void TapMap() {
  const SecondScreenViewState& v = gSecondScreenView;
  const OverlaySnapshot* s = v.snapshot;
  if (s == nullptr || !s->valid || !(v.cellSize > 0)) return;
  const int x =
      v.firstColumn + static_cast<int>(static_cast<float>(gPointer.pressX - v.mapOriginX) / v.cellSize);
  const int y =
      v.firstRow + static_cast<int>(static_cast<float>(gPointer.pressY - v.mapOriginY) / v.cellSize);
  if (x < 0 || y < 0 || x >= s->mapWidth || y >= s->mapHeight || s->playerPhaseWaiting != 1) return;
  if (x == s->cursorX && y == s->cursorY) {
    // A tap on the cursor selects what is under it.
    gDeadlines[0] = SecondScreenClock() + kHeldFrames;
    gTimedKeys |= kKeyA;
    return;
  }
  RequestCursorJump(x, y);
}

void Release() {
  gPointer.pressed = false;
  const SecondScreenHitRegion& r = gPointer.region;
  switch (r.kind) {
    case kRegionKeyButton: gPointerHeldKeys = static_cast<uint16_t>(gPointerHeldKeys & ~r.value); break;
    case kRegionArmyRow:
      if (!gPointer.moved) RequestCursorJump(r.value, r.secondValue);
      break;
    case kRegionMap:
      if (!gPointer.moved) TapMap();
      break;
    default: break;
  }
}

}  // namespace

int SecondScreenPointerEvent(int x, int y, int kind) {
  if (kind == kPress) return Press(x, y);
  if (!gPointer.pressed) return -1;
  if (std::abs(y - gPointer.pressY) > kDragThreshold || std::abs(x - gPointer.pressX) > kDragThreshold)
    gPointer.moved = true;
  if (kind == kMove) {
    if (gPointer.region.kind == kRegionArmyRow || gPointer.region.kind == kRegionListScroll) {
      // Dragging up scrolls the list down; drawing clamps the far end.
      gSecondScreenView.listScroll = std::max(0, gPointer.scrollAtPress + (gPointer.pressY - y));
    }
  } else if (kind == kRelease) {
    Release();
  }
  return -1;
}

void PressSecondScreenKeys(uint16_t bits) {
  const uint64_t deadline = SecondScreenClock() + kHeldFrames;
  for (int k = 0; k < 16; ++k)
    if (bits & (1u << k)) gDeadlines[k] = deadline;
  gTimedKeys |= bits;
}

uint16_t SecondScreenHeldKeys() {
  const uint64_t now = SecondScreenClock();
  for (int k = 0; k < 16; ++k)
    if ((gTimedKeys & (1u << k)) && gDeadlines[k] <= now)
      gTimedKeys = static_cast<uint16_t>(gTimedKeys & ~(1u << k));
  return static_cast<uint16_t>(gTimedKeys | gPointerHeldKeys);
}

void CancelSecondScreenPress() {
  gPointer.pressed = false;
  gPointerHeldKeys = 0;
}

void ResetSecondScreenInput() {
  gPointer = {};
  gPointerHeldKeys = 0;
  gTimedKeys = 0;
  for (uint64_t& deadline : gDeadlines) deadline = 0;
}
