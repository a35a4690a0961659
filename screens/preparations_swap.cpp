// The arc a unit follows when the formation swaps it to another deployment
// tile: a straight line from tile to tile with a half sine swung sideways,
// longer and flatter the further it goes.
#include "engine/core/curves.h"
#include "engine/core/ram_layout.h"
#include "port/core/firmware.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"
#include "screens/preparations.h"

namespace {

// Over 0..512 pixels the arc lasts 12..48 frames and its swing's divisor
// grows from 4096 to 131072; further arcs carry on along the same lines.
constexpr int32_t kArcReferenceDistance = 512;
constexpr int32_t kArcShortestFrames = 12;
constexpr int32_t kArcReferenceFrames = 48;
constexpr int32_t kArcDivisorAtZero = 4096;
constexpr int32_t kArcDivisorAtReference = 131072;
constexpr int32_t kArcProgressEnd = 65536;
constexpr int kArcSineEntries = 256;

constexpr int kArcSpriteLayer = 4;
// The arrow stands in the marked unit's own cell, falling from its top edge
// to 2 pixels below it, over the top of the unit's figure. A design choice:
// above the cell it stood on the figure of a unit on the cell above (the
// formation tiles lie side by side), reading as marking that unit; in its
// own cell it points at the unit it marks and stands on no other.
constexpr int kShadowDrop = 2;
constexpr int kShadowCentre = 4;  // the 8-pixel arrow over the middle of the 16-pixel tile

SwapArcState* ArcOf(Proc* proc) { return ProcUserArea<SwapArcState>(proc); }

int16_t Sine(int index) {
  if (!IsRomRange(kRomSineTableAddress, 2 * kArcSineEntries)) return 0;
  return RomSineTable()[index & (kArcSineEntries - 1)];
}

bool OnScreen(int x, int y) { return x >= -16 && x <= 240 && y >= -32 && y <= 160; }

void SwapArcUpdate(Proc* proc) {
  SwapArcState* arc = ArcOf(proc);
  int x = 0;
  int y = 0;
  SwapArcPoint(*arc, &x, &y);
  x -= gMapScreenState.cameraX;
  y -= gMapScreenState.cameraY;
  if (OnScreen(x, y)) {
    DrawSwapShadow(x, y);
    PutUnitSpriteAt(kArcSpriteLayer, x, y, arc->unit);
  }
  if (++arc->frame > arc->duration) ProcStopRoutine(proc);
}

void SwapArcEnd(Proc* proc) {
  const SwapArcState* arc = ArcOf(proc);
  arc->unit->x = static_cast<uint8_t>(arc->endX / 16);
  arc->unit->y = static_cast<uint8_t>(arc->endY / 16);
}

}  // namespace

// Kept as a marker: the arrow that points down at the unit in the tile.
void DrawSwapShadow(int x, int y) { DrawMapMarkerSprite(x + kShadowCentre, y + kShadowDrop, 1); }

const ProcCommand kSwapArcScript[] = {
    ProcCmdName("PrepSwapArc"),
    ProcCmdSetRoutine(SwapArcUpdate),
    ProcCmdCall(SwapArcEnd),
    ProcCmdEnd(),
};

SwapArcPlan PlanSwapArc(int dx, int dy) {
  SwapArcPlan plan;
  plan.distance = static_cast<int32_t>(BiosSquareRoot(static_cast<uint32_t>(dx * dx + dy * dy)));
  plan.divisor = Interpolate(kCurveLinear, kArcDivisorAtZero, kArcDivisorAtReference, plan.distance,
                             kArcReferenceDistance);
  plan.duration = Interpolate(kCurveLinear, kArcShortestFrames, kArcReferenceFrames, plan.distance,
                              kArcReferenceDistance);
  return plan;
}

void SwapArcPoint(const SwapArcState& arc, int* x, int* y) {
  const int32_t p = Interpolate(kCurveLinear, 0, kArcProgressEnd, arc.frame, arc.duration);
  const int32_t s = Sine(p >> 9);
  const int32_t dx = arc.endX - arc.startX;
  const int32_t dy = arc.endY - arc.startY;
  *x = arc.startX + (p * dx >> 16) + dy * s / arc.divisor;
  *y = arc.startY + (p * dy >> 16) - dx * s / arc.divisor;
}

void StartSwapArc(Proc* parent, MapUnit* unit, int x, int y) {
  Proc* proc = ProcSpawn(kSwapArcScript, parent);
  SwapArcState* arc = ArcOf(proc);
  arc->unit = unit;
  arc->startX = unit->x * 16;
  arc->startY = unit->y * 16;
  arc->endX = x * 16;
  arc->endY = y * 16;
  const SwapArcPlan plan = PlanSwapArc(arc->endX - arc->startX, arc->endY - arc->startY);
  arc->divisor = plan.divisor;
  arc->duration = plan.duration;
  arc->frame = 0;
  HideUnitSprite(unit);
}
