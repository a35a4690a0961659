/*
 * Draws the squares that show where a unit can move, strike or use a staff, blends them over the
 * map and cycles their colours. A unit's grids are filled first, then a mask of kinds goes to a
 * display process, which starts the appear animation, draws the squares once and then only
 * rewrites palettes. A request made while that process runs redraws the squares but keeps the old
 * mask, so callers end the display before changing kinds. Cleanup hangs on the end of the process.
 * The frame table has to be built before the first animation.
 */
#include "mapplay/range_display.h"

#include <cstring>

#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/movement_ranges.h"
#include "rules/unit_actions.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

uint32_t gRangeSquareFrames[kRangeSquareFrameCount];

namespace {

constexpr int kRangeBg = 2;
constexpr int kRangeDisplayTree = 4;
constexpr uint8_t kRangeProcTag = 1;
constexpr uint16_t kWindowEnableBits = 0xE000;
constexpr int kFirstAnimatedFrame = 2;
constexpr int kRampColors = 16;

// Where the ramps go, as byte offsets into the palette: slots 8 and 10 of
// eight colours are background palettes 4 and 5, those of the blue and the
// red squares' entries, from their colour 1 (colour 0 stays clear).
constexpr int kSlot8Entry = 0x82;
// 0xA2 is 5 * 32 + 2: 32 bytes for each palette, plus two to pass colour 0.
constexpr int kSlot10Entry = 0xA2;

struct RampRow {
  uint16_t kind;
  uint32_t ramp;
  int entry;
};
// Three rows write to the same slot 10, so a mask should hold one of those kinds at most; with
// several, the last row wins.
constexpr RampRow kRampRows[] = {
    {kRangeKindMove, kRangeBlueRampRom, kSlot8Entry},
    {kRangeKindBlueInSlot10, kRangeBlueRampRom, kSlot10Entry},
    {kRangeKindAttack, kRangeRedRampRom, kSlot10Entry},
    {kRangeKindStaff, kRangeGreenRampRom, kSlot10Entry},
};

// A ROM that lacks the squares' data leaves them blank; it is said once, not
// every frame the colours cycle.
uint8_t sMissingRomDataLogged;

// Null means the caller skips its copy. Tiles and ramps share the one log flag, so only the first
// missing address is reported.
const uint8_t* SquareData(uint32_t address, uint32_t size) {
  if (const uint8_t* data = RomData(address, size)) return data;
  if (!sMissingRomDataLogged) {
    sMissingRomDataLogged = 1;
    LogWarning("range display: no square data at 0x%08X in this ROM", address);
  }
  return nullptr;
}

void CopyFrame(uint32_t frame, uint32_t vram) {
  if (const uint8_t* tiles = SquareData(frame, kRangeSquareFrameBytes))
    CopyData(tiles, ConsoleAddress<void>(vram), kRangeSquareFrameBytes);
}

void CopyFirstFrame(uint32_t vram) { CopyFrame(kRangeSquareFirstFrameRom, vram); }

RangeDisplayState* DisplayOf(Proc* proc) { return ProcUserArea<RangeDisplayState>(proc); }

void DrawRangeDisplayStep(Proc*) { DrawRangeDisplay(); }

void RangePaletteCycle(Proc* proc) {
  const uint16_t mask = DisplayOf(proc)->mask;
  // The ramp's start moves one colour for every two counts: at count 70, 35 % 32 gives 3, so
  // colours 3 to 18 are loaded. The last start, 31, ends at colour 46, inside the ramp's 48.
  const uint32_t t = ReadPlayFrameCounter() / 2 % 32;
  for (const RampRow& row : kRampRows) {
    if (!(mask & row.kind)) continue;
    if (const uint8_t* colors = SquareData(row.ramp + 2 * t, 2 * kRampColors))
      LoadPaletteData(colors, row.entry, 2 * kRampColors);
  }
}

// Also drops the cursor flag, so a caller that wants it must set it after ending the old display.
void ClearRangeDisplay(Proc* proc) {
  if (DisplayOf(proc)->mask & (kRangeKindMove | kRangeKindBlueInSlot10)) {
    FillBgMap(BgMapBuffer(kRangeBg), 0);
    RequestOneBgMapUpload(kRangeBg);
  }
  gMapScreenState.flags &= static_cast<uint8_t>(~(kMapFlagRangeSquares | kMapFlagCursorInRange));
  SetMapBgPriorities();
}

void AppearStart(Proc* proc) {
  CopyFirstFrame(kRangeSquareOverTilesVram);
  if (gMapScreenState.flags & kMapFlagRangeSquares) {
    // Already on screen: the squares show whole at once.
    CopyFirstFrame(kRangeSquareTilesVram);
    // Ends the process before AppearStep can run, so the frame index needs no value here.
    ProcTerminate(proc);
    return;
  }
  ProcUserArea<RangeSquaresAppearState>(proc)->frame = kFirstAnimatedFrame;
}

void AppearStep(Proc* proc) {
  RangeSquaresAppearState* appear = ProcUserArea<RangeSquaresAppearState>(proc);
  // Entries 2 to 7 go out one per call, so the animation takes six calls.
  CopyFrame(gRangeSquareFrames[appear->frame], kRangeSquareTilesVram);
  if (++appear->frame >= kRangeSquareFrameCount) ProcTerminate(proc);
}

}  // namespace

const ProcCommand kRangeSquaresAppearScript[] = {
    ProcCmdName("MLVCHC"),
    ProcCmdSetTag(kRangeProcTag),
    ProcCmdCall(AppearStart),
    ProcCmdSetRoutine(AppearStep),
    ProcCmdEnd(),
};

// The child comes before the draw step because drawing sets kMapFlagRangeSquares; the other way
// round, AppearStart would find the flag set and skip the animation.
const ProcCommand kRangeDisplayScript[] = {
    ProcCmdName("E_MOVELIMITVIEW"),
    ProcCmdSetTag(kRangeProcTag),
    ProcCmdSetOnEnd(ClearRangeDisplay),
    ProcCmdStartChild(kRangeSquaresAppearScript),
    ProcCmdCall(DrawRangeDisplayStep),
    ProcCmdSetRoutine(RangePaletteCycle),
    ProcCmdEnd(),
};

void ShowUnitRanges(MapUnit* unit) {
  // Class movement 5, bonus 2 and 3 already spent leave 4. The unit itself must not be null; only
  // its class may be.
  const int move = (unit->unitClass ? unit->unitClass->movement : 0) + unit->moveBonus;
  GenerateUnitMovementMapWithValue(unit, move - gActionData.movementSpent);
  uint16_t mask = kRangeKindMove;
  if (!(unit->state & kUnitDoneForTurn)) {
    FillMapGrid(gBattleMapGrids.AuxMap, 0);
    if (UnitUsesMagic(unit)) MarkRangeOfFlaggedEnemies(1);
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    const int usability = UnitWeaponStaffUsability(unit);
    bool weapons = (usability & kUsableWeapon) != 0;
    const bool staves = (usability & kUsableStaff) != 0;
    // A unit with both shows one at a time; the player toggles the counter.
    if (weapons && staves) weapons = (gMapScreenState.rangeViewCounter & 1) == 0;
    // An even counter shows weapons and an odd one staves, but only for a unit with both.
    if (weapons) {
      PaintItemRangeShape(unit);
      mask |= kRangeKindAttack;
    } else if (staves) {
      PaintStaffRange(unit);
      mask |= kRangeKindStaff;
    }
  }
  ShowRangesInMode(mask);
}

void ShowRangesInMode(uint16_t mask) {
  if (ProcFindByScript(kRangeDisplayScript)) {
    // The running display keeps its kinds; only the squares are redrawn.
    DrawRangeDisplay();
    CopyFirstFrame(kRangeSquareOverTilesVram);
    CopyFirstFrame(kRangeSquareTilesVram);
    return;
  }
  Proc* proc = ProcSpawn(kRangeDisplayScript, kRangeDisplayTree);
  // Nothing reads the kinds before the display's first frame or its end.
  DisplayOf(proc)->mask = mask;
}

void DrawRangeDisplay() {
  MapScreenState& s = gMapScreenState;
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kWindowEnableBits);
  s.flags |= kMapFlagRangeSquares;
  RenderMapBg3();
  uint16_t* buffer = BgMapBuffer(kRangeBg);
  // Grid positions are offset by the draw origin: with drawOriginX 3, column 2 shows map column 5.
  for (int row = kViewRows - 1; row >= 0; --row) {
    for (int column = kViewColumns - 1; column >= 0; --column)
      DrawRangeSquareTiles(buffer, s.drawOriginX + column, s.drawOriginY + row, column, row);
  }
  RequestOneBgMapUpload(kRangeBg);
  SetBgScroll(kRangeBg, 0, 0);
  // Alpha blending: the squares weigh 10/16 and what lies behind them 6/16, which add up to one,
  // so the picture does not brighten.
  SetBlendEffect(1, 10, 6, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(1);
  SetMapBgPriorities();
}

void EndRangeDisplay() { ProcTerminateAllByScript(kRangeDisplayScript); }

// Reads 32 bytes. The first entry must match exactly, while the other seven need only point at a
// whole frame inside the installed ROM.
bool RangeSquareFrameTableFingerprint(const uint8_t* records, uint32_t) {
  if (ReadUnaligned32(records) != kRangeSquareFirstFrameRom) return false;
  for (int n = 1; n < kRangeSquareFrameCount; ++n) {
    if (!IsInstalledRomRange(ReadUnaligned32(records + 4 * n), kRangeSquareFrameBytes)) return false;
  }
  return true;
}

void BuildRangeSquareFrameTable(const uint8_t* records) {
  // Cleared first so that a null table leaves zeros rather than entries from an earlier build.
  std::memset(gRangeSquareFrames, 0, sizeof gRangeSquareFrames);
  if (!records) return;
  for (int n = 0; n < kRangeSquareFrameCount; ++n) gRangeSquareFrames[n] = ReadUnaligned32(records + 4 * n);
}
