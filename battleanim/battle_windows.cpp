/*
 * Sets up the battle screen's backgrounds and name plates, slides the windows and platforms in and
 * out, and flies and scales the unit sprites between their map and battle positions. Each motion
 * is a proc: a Start function spawns it and fills its state, then its routine steps once per frame
 * and ends the proc itself. The three slides report completion through settled flags.
 * DrawBattleNameWindows prepares the plates' tiles; the ekrDispUP proc writes their map entries to
 * BG0, and the plate slide moves them by changing the position that proc reads.
 */
#include "battleanim/battle_windows.h"

#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_platforms.h"
#include "battleanim/battle_scene.h"
#include "battleanim/effects/hp_bar_colours.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "battleanim/spell_cast_fx.h"
#include "data/battle_anim_modes.h"
#include "data/map_sprite_flight_table.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/item_text.h"
#include "rules/unit_table.h"

// Refilled by InitBattleScreenBgs outside the arena; an arena set-up leaves the earlier contents.
BattlePlatformDescriptor gBattleScreenPlatforms;
// The current upper window, or null. The setters below do nothing while it is null, so they may be
// called with no window running.
Proc* gEkrDispUPProc;

namespace {

constexpr int kBattleScreenTree = 3;
constexpr int kUpperWindowTree = 5;
constexpr int kScreenMapColumns = 32;
// BG0 is cleared to this entry too, not to 0, so empty cells show tile 0x80 with palette 0.
constexpr uint16_t kPlateTileBase = 0x80;
constexpr int kLeftPlatePalette = 2;
constexpr int kRightPlatePalette = 3;

// The name plates.
constexpr uint32_t kPlateFactionPalettes = 0x08A42D8C;  // + 32 x faction
constexpr uint32_t kPlateFrameGraphics = 0x08A42448;
constexpr uint32_t kPlateFrameVram = kVramBase + kPlateTileBase * kObjTileBytes;  // BG0's tile 0x80
// 0x1880 / 32 = 0xC4 is the font's first tile, which leaves the frame graphics 68 tiles from 0x80
// on.
constexpr uint32_t kPlateTextVram = 0x06001880;
constexpr uint32_t kPlateEdgeMap = 0x08A42D3C;  // 2 x 20
constexpr uint32_t kUpperLeftMap = 0x08A42940;  // 15 x 6
constexpr uint32_t kUpperRightMap = 0x08A429F4;
constexpr int kUpperColumns = 15;
constexpr int kUpperRows = 6;

// One text line of a plate: its columns, the width its text is centred in,
// and the background tiles drawn under the text.
struct PlateLine {
  // Counted in 8-pixel tiles, while centreWidth is in pixels: 7 columns hold 56.
  int columns;
  int centreWidth;
  uint32_t tiles;
};
constexpr PlateLine kPlateLines[4] = {
    {7, 56, 0x08A427B0},  // left unit's name
    {8, 64, 0x08A42828},  // left weapon
    {7, 56, 0x08A42878},  // right unit's name
    {8, 62, 0x08A428F0},  // right weapon: centred in 62 pixels, not 64
};

// Slides.
constexpr int kWindowSlideDistance = 57;
// -49 >> 3 is -7, one row beyond the six-row plates, so DrawUpperWindow puts nothing on the map at
// this position.
constexpr int kNamewinSlideDistance = -49;
constexpr int kBaseAppearStart = -88;
constexpr int kBaseAppearDistance = -80;
constexpr int kCurveIn = 1;
constexpr int kCurveOut = 4;

// The flight and the growth.
constexpr int kBattleZoomFrames = 11;
constexpr uint32_t kFlightGraphicsVram = kObjVramBase;
constexpr int kFlightPaletteBank = 4;
constexpr int kFlightPriority = 100;
// Tile 0, priority 2, palette 4: this has to agree with kFlightGraphicsVram and
// kFlightPaletteBank.
constexpr uint16_t kFlightOamBase = 0x4800;
constexpr int kBattlePointY = 104;
// The scale works as a divisor: growing runs from 592 down to 256, and 256 / 592 is about 0.43 of
// full size.
constexpr int kZoomScaleSmall = 592;
constexpr int kZoomScaleFull = 256;
// Palettes 7 and 9 with tiles 0x200 and 0x300, so the right side's sheet must land 0x100 tiles
// after the left's in the copy to kZoomSheetVram.
constexpr uint16_t kZoomOamBase[2] = {0x7200, 0x9300};
constexpr uint32_t kZoomSheetVram = ObjTileAddress(0x200);  // the battle instances' tiles
// Units in these status kinds are shown grey while they grow or shrink.
constexpr int kGreyStatusKinds[] = {11, 13};

GlyphFont gPlateFont;
TextLine gPlateLines[4];

// 1 from the start of a slide to its last step, else 0; the zero it starts with means settled
// before any slide has run. The next two work alike.
uint8_t gWindowSettled;
uint8_t gNamewinSettled;
uint8_t gBaseAppearSettled;

enum class ScreenGuard { kFlightDirection, kCount };
bool gScreenGuardLogged[static_cast<int>(ScreenGuard::kCount)];

bool FirstTime(ScreenGuard guard) {
  bool& logged = gScreenGuardLogged[static_cast<int>(guard)];
  if (logged) return false;
  logged = true;
  return true;
}

// For indexing the per-mode tables: a mode outside their range is taken as near, so the index
// always fits.
int DistanceModeRow() {
  const int mode = BattleAnimDistanceMode();
  return mode >= 0 && mode < kBattleDistanceModes ? mode : kDistanceNear;
}

bool OneSidedLayout() {
  const int mode = BattleAnimDistanceMode();
  return mode == kDistanceOneAnimated || mode == kDistanceOneSided;
}

// Banks count the background palettes first and the sprite palettes from kFirstSpritePalette. An
// address outside the ROM leaves the bank's present colours.
void LoadRomColours(uint32_t address, int bank) {
  const uint8_t* colours = RomData(address, kPaletteBytes);
  if (colours) LoadPaletteData(colours, bank * kPaletteBytes, kPaletteBytes);
}

// The four bytes asked for are the stream's header. Output is limited to what is left of the
// destination's memory region.
void DecompressRomTo(uint32_t source, uint32_t destination) {
  const uint8_t* data = RomData(source, 4);
  if (!data) return;
  void* at = ConsoleAddress<void>(destination);
  Lz77DecompressToVram(data, at, ConsoleBytesToRegionEnd(at));
}

// --- Name plates ----------------------------------------------------------------

const char* UnitNameText(int side) {
  const BattleUnit* unit = BattleAnimUnit(side);
  if (!unit || !unit->unit.character) return "";
  return GetMessageText(unit->unit.character->nameTextId);
}

const char* WeaponNameText(int side) {
  const BattleUnit* unit = BattleAnimUnit(side);
  if (!unit || unit->weaponBefore == 0) return "";
  return ItemNameText(unit->weaponBefore);
}

// Lines run left name, left weapon, right name, right weapon, so a side's pair is 2 x side and 2 x
// side + 1. The background tiles go over the line's cells first, which also wipes the old text, so
// the text must come second. InitTextLine must have run before, since firstColumn picks the cells.
void DrawPlateLine(int n, const char* text) {
  const PlateLine& at = kPlateLines[n];
  TextLine* line = &gPlateLines[n];
  DecompressRomTo(at.tiles, gPlateFont.vramBase + static_cast<uint32_t>(line->firstColumn * kBgColumnBytes));
  DrawTextInRoom(line, 0, at.centreWidth, GetTextColor(line), text);
}

// --- "ekrDispUP" ----------------------------------------------------------------

EkrDispUPProc* UpperWindow() {
  return gEkrDispUPProc ? ProcUserArea<EkrDispUPProc>(gEkrDispUPProc) : nullptr;
}

// Copies `rows` rows of one half's map, from its row `skipped` on, to BG0 at `row`. The caller
// keeps skipped + rows within the six rows of the map.
void PutUpperHalf(uint32_t address, int column, int palette, int skipped, int row, int rows) {
  const uint16_t* map = RomData<uint16_t>(address, 2 * kUpperColumns * kUpperRows);
  if (!map) return;
  uint16_t* bg0 = BgMapBuffer(0);
  // Added to the entry, so its tile number moves up by 0x80 and its flip bits stay: entry 5 of the
  // left half becomes 0x2085.
  const uint16_t added = static_cast<uint16_t>(palette << 12 | kPlateTileBase);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kUpperColumns; ++c) {
      bg0[(row + r) * kScreenMapColumns + column + c] =
          static_cast<uint16_t>(map[(skipped + r) * kUpperColumns + c] + added);
    }
  }
}

void DrawUpperWindow(Proc* proc) {
  const EkrDispUPProc& up = *ProcUserArea<EkrDispUPProc>(proc);
  // BG0 stays as last drawn: hiding stops the redraws and does not erase the plates.
  if (up.hidden || up.noRedraw) return;
  uint16_t* bg0 = BgMapBuffer(0);
  // Seven rows, one more than the plates have, so a move between rows 0 and 1 leaves no trail.
  // Columns 30 and 31 are spared because they hold the edge tiles.
  for (int row = 0; row <= kUpperRows; ++row) {
    for (int column = 0; column < 30; ++column) bg0[row * kScreenMapColumns + column] = kPlateTileBase;
  }
  // The shift rounds down, so y = -20 gives -3: four rows, the map's rows 2 to 5, go to the top of
  // BG0. From -1 to -8 all six rows are drawn at row 0, just as at 0.
  const int a = up.y >> 3;
  if (a >= -kUpperRows) {
    const int rows = a >= 0 ? kUpperRows : kUpperRows + 1 + a;
    const int skipped = a >= 0 ? 0 : -a - 1;
    const int row = a >= 0 ? a : 0;
    if (!up.leftHidden) {
      // In the one-sided layouts both halves use column 15. The right one is drawn second and
      // covers the left unless rightHidden is set.
      PutUpperHalf(kUpperLeftMap, OneSidedLayout() ? 15 : 0, kLeftPlatePalette, skipped, row, rows);
    }
    if (!up.rightHidden) PutUpperHalf(kUpperRightMap, 15, kRightPlatePalette, skipped, row, rows);
  }
  RequestBgMapUpload(1);
}

void EndedEkrDispUP(Proc* proc) {
  // The test keeps the end of an older window from clearing the pointer to a newer one.
  if (gEkrDispUPProc == proc) gEkrDispUPProc = nullptr;
}

constexpr ProcCommand kEkrDispUPScript[] = {
    ProcCmdName("ekrDispUP"),
    ProcCmdSetOnEnd(EndedEkrDispUP),
    ProcCmdSetRoutine(DrawUpperWindow),
    ProcCmdEnd(),
};

// --- Slides -----------------------------------------------------------------------

struct SlideProc {
  // 0 slides in, other values slide out; for the plates, 2 also ends the upper window afterwards.
  int16_t direction;
  int16_t counter;
  int16_t total;
  // Frames to wait before moving; only the plates' slide reads it.
  int16_t delay;
};

SlideProc& SlideOf(Proc* proc) { return *ProcUserArea<SlideProc>(proc); }

// The slide's value this frame: from `from` to `to` along the curve of its
// direction.
int SlideValue(const SlideProc& slide, int in0, int in1) {
  // Both directions share the same two ends: with 57 and 0, a slide in runs from 57 to 0 and a
  // slide out from 0 to 57, on the other curve.
  const bool in = slide.direction == 0;
  return Interpolate(in ? kCurveIn : kCurveOut, in ? in0 : in1, in ? in1 : in0, slide.counter, slide.total);
}

// One frame of a slide: true on its last.
bool StepSlide(SlideProc& slide) {
  // The counter moves before the value is worked out, so the first frame already shows step 1. The
  // start position itself has to be set by the Start function.
  if (slide.counter < slide.total) ++slide.counter;
  return slide.counter >= slide.total;
}

// The windows stop redrawing one frame after the slide's last step, so that
// their owners draw them once where they settle: the gauge runs before the
// slides in a frame, and a window frozen in the step that places it would
// stay where the step before left it, a row off.
void WindowFreezeStep(Proc* proc) {
  FreezeEkrGaugeBg();
  ProcTerminate(proc);
}

void WindowAppearStep(Proc* proc) {
  SlideProc& slide = SlideOf(proc);
  const bool last = StepSlide(slide);
  // The offsets are read again each frame, so the window follows if they change during the slide.
  SetEkrGaugePosition(gLowerWindowOffsetX, gLowerWindowOffsetY + SlideValue(slide, kWindowSlideDistance, 0));
  if (!last) return;
  // Cleared one frame before WindowFreezeStep runs, so the proc is still alive when
  // IsEkrWindowSettled first answers true.
  gWindowSettled = 0;
  ProcSetRoutine(proc, WindowFreezeStep);
}

constexpr ProcCommand kEkrWindowAppearScript[] = {
    ProcCmdName("ekrWindowAppear"),
    ProcCmdSetRoutine(WindowAppearStep),
    ProcCmdEnd(),
};

// As the windows below: the plates are drawn where they settle first.
void NamewinFreezeStep(Proc* proc) {
  FreezeUpperWindow();
  // Ending the window does not clear BG0. Waiting for this step lets it first redraw at -49, which
  // wipes its rows; ended sooner, the last visible ones would stay on screen.
  if (SlideOf(proc).direction == 2) EndEkrDispUP();
  ProcTerminate(proc);
}

void NamewinAppearStep(Proc* proc) {
  SlideProc& slide = SlideOf(proc);
  // A delay of 3 waits two frames, places the plates on the third and takes the first slide step
  // on the fourth.
  if (slide.delay > 0) {
    if (--slide.delay > 0) return;
    SetUpperWindowPosition(0, slide.direction == 0 ? kNamewinSlideDistance : 0);
    return;
  }
  const bool last = StepSlide(slide);
  SetUpperWindowPosition(0, SlideValue(slide, kNamewinSlideDistance, 0));
  if (!last) return;
  gNamewinSettled = 0;
  ProcSetRoutine(proc, NamewinFreezeStep);
}

constexpr ProcCommand kEkrNamewinAppearScript[] = {
    ProcCmdName("ekrNamewinAppear"),
    ProcCmdSetRoutine(NamewinAppearStep),
    ProcCmdEnd(),
};

void BaseAppearStep(Proc* proc) {
  SlideProc& slide = SlideOf(proc);
  const bool last = StepSlide(slide);
  // A negative vertical scroll shows the layer lower, so -80 puts the platforms 80 pixels down.
  // The horizontal scroll is passed back unchanged.
  SetBgScroll(2, GetBgScrollWord(2), SlideValue(slide, kBaseAppearDistance, 0));
  if (!last) return;
  gBaseAppearSettled = 0;
  ProcTerminate(proc);
}

constexpr ProcCommand kEkrBaseAppearScript[] = {
    ProcCmdName("ekrBaseAppear"),
    ProcCmdSetRoutine(BaseAppearStep),
    ProcCmdEnd(),
};

// Sets up the proc alone: the settled flag and the start position are left to the callers.
Proc* StartSlide(const ProcCommand* script, int direction, int frames, int delay) {
  Proc* proc = ProcSpawn(script, kBattleScreenTree);
  SlideProc& slide = SlideOf(proc);
  slide.direction = static_cast<int16_t>(direction);
  slide.counter = 0;
  slide.total = static_cast<int16_t>(frames);
  slide.delay = static_cast<int16_t>(delay);
  return proc;
}

// --- "ekrBaseKaiten" ----------------------------------------------------------------

struct FlightProc {
  int16_t counter;
  int16_t total;
  int16_t fromX, fromY;
  int16_t toX, toY;
  AnimInstance* anim;  // null: no sprite flies
};

int TileCentre(int tile) { return tile * 16 + 8; }

void FlightStep(Proc* proc) {
  FlightProc& flight = *ProcUserArea<FlightProc>(proc);
  ++flight.counter;
  if (flight.counter > flight.total) {
    // The proc owns the sprite. Steps 1 to 11 move it, the last one onto its target, and step 12
    // deletes it.
    if (flight.anim) DeleteAnim(flight.anim);
    flight.anim = nullptr;
    ProcTerminate(proc);
    return;
  }
  if (!flight.anim) return;
  flight.anim->x =
      static_cast<int16_t>(Interpolate(kCurveLinear, flight.fromX, flight.toX, flight.counter, flight.total));
  flight.anim->y =
      static_cast<int16_t>(Interpolate(kCurveLinear, flight.fromY, flight.toY, flight.counter, flight.total));
}

constexpr ProcCommand kEkrBaseKaitenScript[] = {
    ProcCmdName("ekrBaseKaiten"),
    ProcCmdSetRoutine(FlightStep),
    ProcCmdEnd(),
};

// The same two points serve both ways: direction 0 flies from map to battle position, other values
// fly back. With a script of 0, one outside the ROM or a failed CreateAnim, anim stays null and
// the proc just counts out its frames.
void StartFlight(int direction, uint32_t script, int mapX, int mapY, int battleX, int battleY) {
  Proc* proc = ProcSpawn(kEkrBaseKaitenScript, kBattleScreenTree);
  FlightProc& flight = *ProcUserArea<FlightProc>(proc);
  const bool opening = direction == 0;
  flight.counter = 0;
  flight.total = kBattleZoomFrames;
  flight.fromX = static_cast<int16_t>(opening ? mapX : battleX);
  flight.fromY = static_cast<int16_t>(opening ? mapY : battleY);
  flight.toX = static_cast<int16_t>(opening ? battleX : mapX);
  flight.toY = static_cast<int16_t>(opening ? battleY : mapY);
  flight.anim = nullptr;
  const uint32_t* words = script ? RomData<uint32_t>(script, 4) : nullptr;
  if (!words) return;
  AnimInstance* anim = CreateAnim(words, kFlightPriority);
  if (!anim) return;
  anim->oamBase = kFlightOamBase;
  // Makes the sprite blend with what lies behind it, by the weights StartEkrBaseKaiten sets.
  anim->oamAttrAdd = kAnimOamSemiTransparent;
  anim->x = flight.fromX;
  anim->y = flight.fromY;
  flight.anim = anim;
}

// --- "ekrUnitKakudai" ----------------------------------------------------------------

struct ZoomProc {
  int16_t direction;
  int16_t counter;
  int16_t total;
  // Chosen by StartEkrUnitKakudai; ZoomLoad loads a frame only for the sides marked here.
  uint8_t drawn[2];
  int16_t mapX[2], mapY[2];
  int16_t battleX[2];
  // Points into the side's sprite buffer, so that buffer must keep its contents while the zoom
  // runs.
  const uint8_t* frame[2];  // the standby frame's sprite list; null: nothing to draw
};

// The first frame with a sheet of the side's standby section: its sheet is
// unpacked into the side's sheet buffer; answers its sprite list.
const uint8_t* LoadStandbyFrame(int side) {
  const uint32_t* table = gBattleAnimSectionTable[side];
  if (!table) return nullptr;
  const int section = kAnimModeTable[kStandbyModeTable[DistanceModeRow()]].mainSection;
  if (section < 0) return nullptr;
  const uint32_t bytes = gBattleAnimScriptBytes[side];
  const uint8_t* script = BattleScriptBuffer(side);
  // The table holds byte offsets into the script. A frame command is 12 bytes long (command, sheet
  // address, sprite list offset), so all three words must lie inside the script before they are
  // read. A misaligned start finds no frame.
  for (uint32_t at = table[section]; at % 4 == 0 && at + 12 <= bytes;) {
    const uint32_t word = ReadUnaligned32(script + at);
    if ((word >> 24) == (kAnimWordEnd >> 24)) return nullptr;
    // Commands are told apart by their top byte alone; other words are passed over one at a time
    // until a frame or the end command turns up.
    if ((word >> 24) != (kAnimWordFrameWithSheet >> 24)) {
      at += 4;
      continue;
    }
    const uint32_t sheet = ReadUnaligned32(script + at + 4);
    const uint32_t offset = ReadUnaligned32(script + at + 8);
    const void* source = ConsoleAddress<const void>(sheet);
    const size_t readable = AnimReadableBytes(source);
    // When the sheet cannot be read the buffer keeps what it had, and the sprite list is still
    // returned.
    if (readable >= 4) DecompressWithin(source, readable, BattleSheetBuffer(side), kBattleSheetBufferBytes);
    if (offset >= kBattleSpriteBufferBytes) return nullptr;
    return BattleSpriteBuffer(side) + offset;
  }
  return nullptr;
}

void ZoomDrawSide(const ZoomProc& zoom, int side, int scale, int n) {
  if (!zoom.drawn[side] || !zoom.frame[side]) return;
  uint8_t* scaled = BattleScaledSpriteList(side);
  // Scaled afresh from the original list each frame, so rounding does not build up from step to
  // step.
  BuildScaledSpriteList(zoom.frame[side], scaled, scale, scale);
  const bool growing = zoom.direction == 0;
  const int fromX = growing ? zoom.mapX[side] : zoom.battleX[side];
  const int toX = growing ? zoom.battleX[side] : zoom.mapX[side];
  const int fromY = growing ? zoom.mapY[side] : kBattleAnimBaseY;
  const int toY = growing ? kBattleAnimBaseY : zoom.mapY[side];
  // A temporary that is drawn at once and is gone when the function returns; it is never created
  // through CreateAnim, so there is nothing to delete.
  AnimInstance anim = {};
  anim.x = static_cast<int16_t>(Interpolate(kCurveLinear, fromX, toX, n, zoom.total));
  anim.y = static_cast<int16_t>(Interpolate(kCurveLinear, fromY, toY, n, zoom.total));
  anim.oamBase = kZoomOamBase[side];
  anim.spriteList = scaled;
  DrawAnimSpritesNow(&anim);
}

void ZoomStep(Proc* proc) {
  ZoomProc& zoom = *ProcUserArea<ZoomProc>(proc);
  ++zoom.counter;
  // Steps 1 to 11 draw, the last at the final size and place; step 12 draws nothing and ends the
  // proc.
  if (zoom.counter > zoom.total) {
    ProcTerminate(proc);
    return;
  }
  const bool growing = zoom.direction == 0;
  const int scale = Interpolate(kCurveLinear, growing ? kZoomScaleSmall : kZoomScaleFull,
                                growing ? kZoomScaleFull : kZoomScaleSmall, zoom.counter, zoom.total);
  for (int side = 0; side < kBattleSides; ++side) ZoomDrawSide(zoom, side, scale, zoom.counter);
}

// The proc's first step: it loads and works out everything but draws nothing, then hands over to
// ZoomStep.
void ZoomLoad(Proc* proc) {
  ZoomProc& zoom = *ProcUserArea<ZoomProc>(proc);
  LoadBattleAnimData();
  if (gBattleSceneDone) {
    for (int side = 0; side < kBattleSides; ++side) EndEfxStatusUnit(gBattleAnimSlots[2 * side]);
  }
  for (int side = 0; side < kBattleSides; ++side) {
    const BattleUnit* unit = BattleAnimUnit(side);
    const int status = unit ? UnitStatusKind(&unit->unit) : 0;
    // Greying rewrites the colours already in the palette buffer, so it has to come after they are
    // loaded.
    if (status == kGreyStatusKinds[0] || status == kGreyStatusKinds[1]) {
      GrayscalePaletteBanks(gPaletteBuffer, kFirstSpritePalette + BattleAnimPaletteBank(side), 1);
    }
  }
  // Applies only while growing, and to the left unit alone.
  if (zoom.direction == 0 && (gBattleConfig & kBattleItemEffect)) {
    GrayscalePaletteBanks(gPaletteBuffer, kFirstSpritePalette + kLeftAnimPaletteBank, 1);
  }
  const BattleAnimPosition& at = kBattleAnimPositions[DistanceModeRow()];
  const int scroll = BattleScrollForCameraSide();
  // The places the sprites grow towards or shrink from: the table's position less the camera
  // scroll, with leftShift taken off the left side only.
  const int baseX[2] = {at.leftX - at.leftShift - scroll, at.rightX - scroll};
  for (int side = 0; side < kBattleSides; ++side) {
    // A side that is not drawn has no sheet unpacked; its null frame makes ZoomDrawSide skip it.
    zoom.frame[side] = zoom.drawn[side] ? LoadStandbyFrame(side) : nullptr;
    const BattleAnimTile& tile = gBattleAnimSetup.state.tile[side];
    zoom.mapX[side] = static_cast<int16_t>(TileCentre(tile.x));
    zoom.mapY[side] = static_cast<int16_t>(TileCentre(tile.y));
    zoom.battleX[side] = static_cast<int16_t>(baseX[side]);
  }
  // One copy covers both sides, so the right side's buffer must directly follow the left's. It is
  // queued once both sheets are unpacked.
  QueueVramCopy(BattleSheetBuffer(0), ConsoleAddress<void>(kZoomSheetVram), 2 * kBattleSheetBufferBytes);
  zoom.counter = 0;
  zoom.total = kBattleZoomFrames;
  ProcSetRoutine(proc, ZoomStep);
}

constexpr ProcCommand kEkrUnitKakudaiScript[] = {
    ProcCmdName("ekrUnitKakudai"),
    ProcCmdSetRoutine(ZoomLoad),
    ProcCmdEnd(),
};

}  // namespace

// --- Layers and plates ------------------------------------------------------------------

void InitBattleScreenBgs() {
  SetDisplayMode(0);
  // Bits 8 to 12: the four backgrounds and the sprites.
  ShowOnlyLayers(0x1F00);
  for (int bg = 0; bg < 3; ++bg) SetBgTileBase(bg, 0);
  // BG3 gets a tile block of its own, the one the terrain tiles are unpacked to. The other three
  // share block 0, whose tiles must stay below the maps at 0x6000.
  SetBgTileBase(3, 0x8000);
  SetBgMapBase(0, 0x6000);
  SetBgMapBase(1, 0x6800);
  SetBgMapBase(2, 0x7000);
  SetBgMapBase(3, 0x7800);
  for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, bg);
  // These loops stop before BG3: its scroll and its map are left as they are.
  for (int bg = 0; bg < 3; ++bg) SetBgScroll(bg, 0, 0);
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  if (!IsArenaBattleAnim()) {
    const BattleAnimState& state = gBattleAnimSetup.state;
    BattlePlatformDescriptor& platforms = gBattleScreenPlatforms;
    platforms = {};
    platforms.leftIndex = state.platform[0];
    platforms.leftPalette = 4;
    // 0x280 x 32 = 0x5000, so 0x80 tiles fit between here and BG0's map at 0x6000.
    platforms.leftTile = 0x280;
    platforms.rightIndex = state.platform[1];
    platforms.rightPalette = 5;
    platforms.rightTile = 0x280;
    platforms.layout = state.distanceMode;
    platforms.kind = 2;
    platforms.flag = gBattleAnimSetup.weatherTint;
    LoadBattlePlatforms(&platforms);
  }
  // Refills BG0 with its own blank entry, so it has to come after the clearing above.
  DrawBattleNameWindows();
  RequestPaletteUpload();
  RequestBgMapUpload(7);
  ClearBlendEffect();
}

void DrawBattleNameWindows() {
  // Font colours go in first, and the faction palettes replace both banks at the end. If a faction
  // palette lies outside the ROM, these colours remain.
  LoadRomColours(kFontPaletteRom, kLeftPlatePalette);
  LoadRomColours(kFontPaletteRom, kRightPlatePalette);
  SetUpGlyphFont(&gPlateFont, kPlateTextVram, static_cast<int>((kPlateTextVram - kVramBase) / kObjTileBytes),
                 kLeftPlatePalette);
  SelectFont(&gPlateFont);
  UseAltGlyphRenderer();
  DecompressRomTo(kPlateFrameGraphics, kPlateFrameVram);
  for (int n = 0; n < 4; ++n) InitTextLine(&gPlateLines[n], kPlateLines[n].columns);
  const BattleAnimSetup& setup = gBattleAnimSetup;
  for (int side = 0; side < kBattleSides; ++side) {
    // A side that is not animated gets empty text, but its plate background is still unpacked, so
    // no name from an earlier battle is left on it.
    const bool shown = setup.sideAnimated[side] != 0;
    DrawPlateLine(2 * side, shown ? UnitNameText(side) : "");
    DrawPlateLine(2 * side + 1, shown ? WeaponNameText(side) : "");
  }
  SelectFont(nullptr);

  uint16_t* bg0 = BgMapBuffer(0);
  FillBgMap(bg0, kPlateTileBase);
  if (const uint16_t* edge = RomData<uint16_t>(kPlateEdgeMap, 2 * 2 * 20)) {
    for (int row = 0; row < 20; ++row) {
      // The screen is 30 tiles wide and the map wraps at 32: column 30 continues the right half,
      // while column 31 lies just left of column 0, so each takes its neighbour's palette. They
      // come into view when BG0 is scrolled sideways. The mask drops the entry's own palette bits
      // and keeps its tile and flips.
      bg0[row * kScreenMapColumns + 30] =
          static_cast<uint16_t>(((edge[row * 2] + kPlateTileBase) & 0x0FFF) | kRightPlatePalette << 12);
      bg0[row * kScreenMapColumns + 31] =
          static_cast<uint16_t>(((edge[row * 2 + 1] + kPlateTileBase) & 0x0FFF) | kLeftPlatePalette << 12);
    }
  }
  RequestBgMapUpload(1);
  for (int side = 0; side < kBattleSides; ++side) {
    LoadRomColours(
        kPlateFactionPalettes + static_cast<uint32_t>(kPaletteBytes * (setup.factionPalette[side] & 0xFF)),
        side ? kRightPlatePalette : kLeftPlatePalette);
  }
  RequestPaletteUpload();
  gLowerWindowOffsetX = 0;
  gLowerWindowOffsetY = 0;
  SetBgScroll(0, 0, 0);
}

void ResetEfxFlags() {
  // The procs are only forgotten here, not ended, so one that is still running goes on without its
  // pointer.
  gEfxFlags = {};
  gSpellCastFxProc = nullptr;
  gStatusEfxProcs[0] = nullptr;
  gStatusEfxProcs[1] = nullptr;
  gEfxHpBarColorChangeProc = nullptr;
}

int GetBattleSceneBg0OffsetX() { return gLowerWindowOffsetX; }
int GetBattleSceneBg0OffsetY() { return gLowerWindowOffsetY; }

// --- The upper window ---------------------------------------------------------------------

void StartEkrDispUP() {
  // The zeroed state shows both halves at 0, 0 and redraws them every frame until the window is
  // frozen or hidden.
  Proc* proc = ProcSpawn(kEkrDispUPScript, kUpperWindowTree);
  gEkrDispUPProc = proc;
  *ProcUserArea<EkrDispUPProc>(proc) = {};
}

void EndEkrDispUP() {
  // A second call does nothing. BG0 keeps the plates as they were last drawn.
  if (gEkrDispUPProc) ProcTerminate(gEkrDispUPProc);
  gEkrDispUPProc = nullptr;
}

void ShowUpperWindow() {
  // Clears the hidden flag alone: a frozen window is not redrawn until SetUpperWindowPosition is
  // called.
  if (EkrDispUPProc* up = UpperWindow()) up->hidden = 0;
}

void HideUpperWindow() {
  if (EkrDispUPProc* up = UpperWindow()) up->hidden = 1;
}

void SetUpperWindowPosition(int x, int y) {
  if (EkrDispUPProc* up = UpperWindow()) {
    up->x = static_cast<int16_t>(x);
    up->y = static_cast<int16_t>(y);
    // Undoes FreezeUpperWindow, so the plates are drawn again at the new place.
    up->noRedraw = 0;
  }
}

// Records the position without moving the plates on BG0: unlike SetUpperWindowPosition, it leaves
// the window frozen.
void SetUpperWindowOffset(int x, int y) {
  if (EkrDispUPProc* up = UpperWindow()) {
    up->x = static_cast<int16_t>(x);
    up->y = static_cast<int16_t>(y);
    up->noRedraw = 1;
  }
}

void FreezeUpperWindow() {
  if (EkrDispUPProc* up = UpperWindow()) up->noRedraw = 1;
}

void HideUpperWindowLeft() {
  // Takes effect at the next redraw, so a frozen window keeps showing this half until then. The
  // right half works the same way.
  if (EkrDispUPProc* up = UpperWindow()) up->leftHidden = 1;
}

void HideUpperWindowRight() {
  if (EkrDispUPProc* up = UpperWindow()) up->rightHidden = 1;
}

// --- Slides ---------------------------------------------------------------------------------

void StartEkrWindowAppear(int direction, int frames) {
  gWindowSettled = 1;
  // Shown until the first step moves it. A slide out needs no placing, as it begins at the offsets
  // themselves.
  if (direction == 0) SetEkrGaugePosition(gLowerWindowOffsetX, gLowerWindowOffsetY + kWindowSlideDistance);
  // Lifts the freeze an earlier slide ended with; otherwise the gauge would not be redrawn as it
  // moves.
  ResumeEkrGaugeBg();
  StartSlide(kEkrWindowAppearScript, direction, frames, 0);
}

bool IsEkrWindowSettled() { return gWindowSettled == 0; }

void StartEkrNamewinAppear(int direction, int frames, int delay) {
  gNamewinSettled = 1;
  Proc* proc = StartSlide(kEkrNamewinAppearScript, direction, frames, delay);
  // With nothing to wait for, the start position is set here; after a delay NamewinAppearStep sets
  // it. A negative delay counts as 0.
  if (delay <= 0) {
    SlideOf(proc).delay = 0;
    SetUpperWindowPosition(0, direction == 0 ? kNamewinSlideDistance : 0);
  }
}

bool IsEkrNamewinSettled() { return gNamewinSettled == 0; }

// Kept: the platforms start 8 pixels further down than the first step of
// their slide takes them, so they jump on the first frame.
void StartEkrBaseAppear(int direction, int frames) {
  gBaseAppearSettled = 1;
  // A slide out begins at 0, where its curve starts too, so the jump belongs to direction 0.
  SetBgScroll(2, GetBgScrollWord(2), direction == 0 ? kBaseAppearStart : 0);
  StartSlide(kEkrBaseAppearScript, direction, frames, 0);
}

bool IsEkrBaseAppearSettled() { return gBaseAppearSettled == 0; }

// --- The opening zoom ---------------------------------------------------------------------

int GetMapSpriteFlightDirection(int x1, int y1, int x2, int y2) {
  if (x1 == x2) return y1 < y2 ? 2 : 6;
  if (y1 == y2) return x1 < x2 ? 0 : 4;
  if (x1 < x2) return y1 < y2 ? 1 : 7;
  return y1 < y2 ? 3 : 5;
}

void StartEkrBaseKaiten(int direction) {
  // The mode is none, but the weights still count: the hardware blends semi-transparent sprites in
  // any mode, here 10/16 of the sprite with 6/16 of the BG2, BG3 or backdrop pixel behind it.
  SetBlendEffect(kBlendNone, 10, 6, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 0);
  SetBlendBackdropSecond(1);
  const BattleAnimState& state = gBattleAnimSetup.state;
  const int x1 = state.tile[0].x, y1 = state.tile[0].y;
  const int x2 = state.tile[1].x, y2 = state.tile[1].y;
  const int d = GetMapSpriteFlightDirection(x1, y1, x2, y2);
  const MapSpriteFlightRow& row = kMapSpriteFlightRows[d];
  const int mode = DistanceModeRow();
  // In these two modes one sprite stands for both units, as in the default case below.
  const bool near = mode == kDistanceNear || mode == kDistanceOneSided;
  const uint32_t graphics = near ? row.graphicsNear : row.graphicsFar;
  const bool in = direction == 0;
  if (graphics == 0) {
    // At near distance two units stand side by side or one above the other;
    // a diagonal has no sprite. The proc still runs its frames.
    if (FirstTime(ScreenGuard::kFlightDirection)) {
      LogWarning("battle opening: flight direction %d has no map sprite at distance mode %d; none flies", d,
                 mode);
    }
  } else {
    DecompressRomTo(graphics, kFlightGraphicsVram);
    LoadRomColours(kMapSpriteFlightPalette, kFirstSpritePalette + kFlightPaletteBank);
  }
  const BattleAnimPosition& at = kBattleAnimPositions[mode];
  switch (mode) {
    case kDistanceMiddle:
    case kDistanceFar: {
      // The targets lie 48 pixels either side of the screen's centre at 120. With camera side 1
      // the left one moves a further leftShift to the left, with side 0 the right one as far to
      // the right.
      const int leftX = gBattleCameraSide == 1 ? 72 - at.leftShift : 72;
      const int rightX = gBattleCameraSide == 0 ? 168 + at.leftShift : 168;
      StartFlight(direction, in ? row.scriptLeftIn : row.scriptLeftOut, TileCentre(x1), TileCentre(y1), leftX,
                  kBattlePointY);
      StartFlight(direction, in ? row.scriptRightIn : row.scriptRightOut, TileCentre(x2), TileCentre(y2),
                  rightX, kBattlePointY);
      break;
    }
    case kDistanceOneAnimated:
      // Only the right unit flies, to the centre of the screen.
      StartFlight(direction, in ? row.scriptRightIn : row.scriptRightOut, TileCentre(x2), TileCentre(y2), 120,
                  kBattlePointY);
      break;
    default:
      // The midpoint of the two tile centres: tiles 4 and 5 have theirs at 72 and 88, and 9 x 8 +
      // 8 = 80.
      StartFlight(direction, in ? row.scriptNearIn : row.scriptNearOut, (x1 + x2) * 8 + 8, (y1 + y2) * 8 + 8,
                  120, kBattlePointY);
      break;
  }
}

void StartEkrUnitKakudai(int direction) {
  Proc* proc = ProcSpawn(kEkrUnitKakudaiScript, kBattleScreenTree);
  ZoomProc& zoom = *ProcUserArea<ZoomProc>(proc);
  // Everything ZoomLoad reads from the proc, direction and drawn, has to be in place before its
  // first step.
  zoom = {};
  zoom.direction = static_cast<int16_t>(direction);
  const BattleAnimSetup& setup = gBattleAnimSetup;
  if (BattleAnimDistanceMode() == kDistanceOneSided) {
    // Only one unit is drawn each way: the right one grows on opening and the left one shrinks on
    // closing.
    zoom.drawn[0] = direction != 0;
    zoom.drawn[1] = direction == 0;
  } else {
    const uint8_t sequence = GetActiveEfxValue();
    // The special and dragon sequences leave out the left unit only; the right one depends on its
    // animation alone.
    zoom.drawn[0] = setup.sideAnimated[0] && sequence != kSideEfxSpecial && sequence != kSideEfxDragon;
    zoom.drawn[1] = setup.sideAnimated[1] != 0;
  }
}
