#include "screens/status_screen.h"

#include <array>

#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "flow/screen_display.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"
#include "rules/unit_table.h"
#include "screens/kit/page_arrow_spin.h"
#include "screens/status_pages.h"

StatusScreenState gStatusScreen;
uint8_t gStatusScreenLastUnit;
uint16_t gStatusUnitFilter;

namespace {

constexpr uint8_t kStatusPageMask = 0x03;  // of the play state's flags byte

// Unit state bits the filter reads beside the named ones.
constexpr uint32_t kStatusState7 = 1u << 7;
constexpr uint32_t kStatusState9 = 1u << 9;
constexpr uint32_t kStatusAbility200 = 0x200;

constexpr int kStatusSoundPageTurn = 111;
constexpr int kStatusSoundUnitSwitch = 200;

// Display-control layer bits.
constexpr uint16_t kStatusBg1On = 0x0200;
constexpr uint16_t kStatusAllLayers = 0x1F00;
constexpr uint16_t kStatusWindow0On = 0x2000;

// ---- Graphics in the ROM ----
constexpr uint32_t kStatusBgTiles = 0x08A97A9C;
constexpr uint32_t kStatusBgTilesVram = kVramBase + 0x4400;
constexpr uint32_t kStatusBgPalette = 0x08A988D8;  // to palette 1
constexpr uint32_t kStatusPanelFrameMap = 0x08A987B8;
constexpr int kStatusPanelFrameBase = 0x1220;
constexpr uint32_t kStatusBackdropTiles = 0x08A94924;
constexpr uint32_t kStatusBackdropTilesVram = kVramBase + 0xB000;
constexpr uint32_t kStatusBackdropPalettes = 0x08A97A1C;  // four, to palettes 12-15
constexpr uint32_t kStatusBackdropMap = 0x08A974CC;
constexpr int kStatusBackdropBase = 0xC180;
constexpr uint32_t kStatusPageGraphicsTable = 0x08A8EDC8;  // per language
constexpr uint32_t kStatusPageGraphicsVram = kVramBase + 0x14800;
constexpr uint32_t kStatusPictureTiles = 0x08A91498;
constexpr uint32_t kStatusPictureTilesVram = kVramBase + 0x8800;
constexpr uint32_t kStatusPicturePalette = 0x08A91AFC;      // to palette 7
constexpr uint32_t kStatusLabelGraphicsTable = 0x08A8EDDC;  // per language
constexpr uint32_t kStatusLabelGraphicsVram = kVramBase + 0x0C00;
// The screen's own background layout: background 2 (the page frames, the
// gauges and the portrait) takes its tiles from the second block, where the
// items page's picture, the portrait's tiles (at 0x9C00, its tile 0xE0) and
// the gauges lie clear of the font, the text lines and the icon cache.
constexpr BgLayoutEntry kStatusBgLayout[kBgCount] = {
    {0x0000, 0x6000, 0},
    {0x0000, 0x6800, 0},
    {0x8000, 0x7000, 0},
    {0x8000, 0x7800, 0},
};
constexpr int kDefaultBg2TileBase = 0x0000;
constexpr int kStatusWindowPaletteB = 3;
constexpr int kStatusWindowPaletteC = 6;
constexpr int kStatusIconPalettes = 4;

// The page titles: per language 3 entries of {sprite list, x, y}; per page
// the tile base; per page 16 colours cycled through sprite palette 3.
constexpr uint32_t kStatusTitleTable = 0x08A8EC94;
constexpr uint32_t kStatusTitleTileBases = 0x08A8ED32;
constexpr int kStatusTitleAttribute = 0x3E40;
constexpr uint32_t kStatusTitleColors = 0x08A93870;
constexpr int kStatusTitleColorOffset = 512 + 3 * 32 + 14 * 2;  // sprite palette 3, colour 14
constexpr int kStatusOwnSpriteBankOffset = 512 + 3 * 32;        // sprite palette 3
constexpr int kStatusTitleAffineGroup = 8;

// Sprite tiles of the page graphics: the arrows, the digits and the marks
// are single objects of this program's own lists, each picture a pair of
// tiles one sprite tile row (32 tiles) apart, so each group has a pair of
// tile rows to itself: the arrows' frames from row 2, the digits and the
// separator from row 4, the marker and the fixed sprite from row 6.
// The arrows and the fixed sprites show both tiles, 8 x 16. The page number,
// its separator and count (y 17) and the rescue markers show the upper tile
// alone, 8 x 8: at 8 x 16 their lower halves lay over the page's first row
// (from y 24: the items' uses, the movement's bonus) and over the names and
// labels beside the markers, where a player reads them as scraps on the text.
constexpr int kStatusObjTile = 0x240;  // the page graphics' first sprite tile
constexpr int kStatusArrowTile = kStatusObjTile + 0x40;
constexpr int kStatusDigitTile = kStatusObjTile + 0x80;
constexpr int kStatusMarkerTile = kStatusObjTile + 0xC0;
constexpr int kStatusFixedTile = kStatusObjTile + 0xC4;
constexpr int kStatusSpriteLayer = 4;

// The shape word (y), size word (x) and tile word of one 8 x 16 object.
constexpr uint16_t kStatusTallShape = 0x8000;
const uint16_t kStatusOneObject[] = {1, kStatusTallShape, 0, 0};
const uint16_t kStatusSmallObject[] = {1, 0, 0, 0};  // 8 x 8
const uint16_t kStatusFlippedObject[] = {1, kStatusTallShape, 0x1000, 0};

// ---- Processes' records ----

struct StatusSlideProc {
  uint16_t direction;
  uint8_t index;
};

struct StatusSwitchProc {
  uint8_t newId;
  int8_t direction;
  uint8_t frame;
};

struct StatusGlowProc {
  int16_t counter;
  int16_t delta;
};

struct StatusTitleProc {
  uint8_t shownPage;
  uint8_t squash;  // 0 none; else the frame of the squash and growth, 1..11
  uint16_t frames;
};

void StatusSound(int song) { PlayInterfaceSound(song); }

bool StatusQualifies(const MapUnit* unit) {
  if (unit == nullptr || unit->character == nullptr) return false;
  const int klass = UnitClassNumber(unit);
  if (klass == kObjectClassA || klass == kObjectClassB) return false;
  return StatusUnitPassesFilter(unit);
}

// ---- Page slide ----

// Tile columns per frame; 127 draws the new page, 128 ends.
constexpr int8_t kStatusSlideMarkerDraw = 127;
constexpr int8_t kStatusSlideMarkerEnd = -128;
constexpr int8_t kStatusSlideTable[] = {-4, -7, -10, -12, -14, 127, 13, 9, 7, 5, 3, 2, 1, 0, -128};

void StatusSlideStep(Proc* proc) {
  StatusSlideProc* s = ProcUserArea<StatusSlideProc>(proc);
  int8_t value = kStatusSlideTable[s->index++];
  if (value == kStatusSlideMarkerDraw) {
    RedrawStatusPage(gStatusScreen.page);
    value = kStatusSlideTable[s->index++];
  }
  if (value == kStatusSlideMarkerEnd) {
    ProcStopRoutine(proc);
    return;
  }
  const int shift = s->direction == kStatusSlideLeft ? -value : value;
  CopyStatusPageToScreen(shift);
  if (value == 0) {
    gStatusScreen.changing = 0;
    ProcStopRoutine(proc);
  }
}

const ProcCommand kStatusSlideScript[] = {
    ProcCmdName("StatusPageSlide"),
    ProcCmdSetRoutine(StatusSlideStep),
    ProcCmdEnd(),
};

void StartStatusPageChange(Proc* parent, int direction) {
  gStatusScreen.page = static_cast<uint8_t>(NextStatusPage(gStatusScreen.page, direction));
  StatusSound(kStatusSoundPageTurn);
  const uint16_t slide = direction < 0 ? kStatusSlideLeft : kStatusSlideRight;
  Proc* proc = ProcSpawnBlocking(kStatusSlideScript, parent);
  if (proc != nullptr) *ProcUserArea<StatusSlideProc>(proc) = {slide, 0};
  gStatusScreen.slideDirection = slide;
  gStatusScreen.helpItem = nullptr;
  gStatusScreen.changing = 1;
}

// ---- Glow ----

constexpr int kStatusGlowTop = 64;

void StatusGlowStart(Proc* proc) {
  *ProcUserArea<StatusGlowProc>(proc) = {0, 1};
  gDisplayRegisterShadow.displayControl |= kStatusAllLayers;
}

void StatusGlowStep(Proc* proc) {
  StatusGlowProc* g = ProcUserArea<StatusGlowProc>(proc);
  // Leaving darkens the screen with background 1 off; the glow keeps off it.
  if (gDisplayRegisterShadow.displayControl & kStatusBg1On) {
    SetBlendEffect(kBlendAlpha, g->counter / 8, kBlendWeightMax, 0);
    SetBlendFirstTargets(0, 1, 0, 0, 0);
    SetBlendBackdropFirst(0);
    SetBlendSecondTargets(0, 0, 0, 1, 0);
  }
  g->counter = static_cast<int16_t>(g->counter + g->delta);
  if (g->counter >= kStatusGlowTop) g->delta = -1;
  if (g->counter <= 0) g->delta = 1;
}

const ProcCommand kStatusGlowScript[] = {
    ProcCmdName("StatusGlow"),
    ProcCmdCall(StatusGlowStart),
    ProcCmdSetRoutine(StatusGlowStep),
    ProcCmdEnd(),
};

// ---- Unit switch ----

constexpr int kStatusSwitchDistance = 60;
constexpr int kStatusSwitchFrames = 5;

void PlaceStatusSprite() {
  if (gStatusScreen.unitSprite != nullptr) {
    MoveUnitSetPixelPosition(gStatusScreen.unitSprite, kStatusFigureX,
                             kStatusFigureY + gStatusScreen.offsetY);
  }
}

void StatusSwitchBlend(int first, int second) {
  SetBlendEffect(kBlendAlpha, first, second, 0);
  SetBlendFirstTargets(0, 0, 0, 1, 0);
  SetBlendSecondTargets(1, 1, 1, 0, 1);
}

void StatusSwitchStart(Proc* proc) {
  ProcTerminateAllByScript(kStatusGlowScript);
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kStatusBg1On);
  SetBgPriority(3, 0);
  gStatusScreen.changing = 1;
  ProcUserArea<StatusSwitchProc>(proc)->frame = 0;
}

void StatusSwitchOut(Proc* proc) {
  StatusSwitchProc* s = ProcUserArea<StatusSwitchProc>(proc);
  const int step = StatusSwitchOutStep(s->frame);
  StatusSwitchBlend(step, kBlendWeightMax - step);
  gStatusScreen.offsetY = static_cast<int16_t>(StatusSwitchOutOffset(s->direction, s->frame));
  PlaceStatusSprite();
  if (++s->frame == kStatusSwitchFrames) {
    s->frame = 0;
    ProcStopRoutine(proc);
  }
}

void StatusSwitchSwap(Proc* proc) {
  gStatusScreen.unit = UnitBySlot(ProcUserArea<StatusSwitchProc>(proc)->newId);
  DrawStatusScreenUnit(proc);
  PlaceStatusSprite();
}

void StatusSwitchIn(Proc* proc) {
  StatusSwitchProc* s = ProcUserArea<StatusSwitchProc>(proc);
  const int step = StatusSwitchInStep(s->frame);
  StatusSwitchBlend(kBlendWeightMax - step, step);
  gStatusScreen.offsetY = static_cast<int16_t>(StatusSwitchInOffset(s->direction, s->frame));
  PlaceStatusSprite();
  if (++s->frame == kStatusSwitchFrames) ProcStopRoutine(proc);
}

void StatusSwitchFinish(Proc* proc);

const ProcCommand kStatusSwitchScript[] = {
    ProcCmdName("StatusUnitSwitch"),    ProcCmdCall(StatusSwitchStart),
    ProcCmdSetRoutine(StatusSwitchOut), ProcCmdCall(StatusSwitchSwap),
    ProcCmdSetRoutine(StatusSwitchIn),  ProcCmdSleep(1),
    ProcCmdCall(StatusSwitchFinish),    ProcCmdEnd(),
};

void StatusSwitchFinish(Proc* proc) {
  ProcTrySpawn(kStatusGlowScript, proc->parent);
  gStatusScreen.offsetY = 0;
  PlaceStatusSprite();
  SetBgPriority(3, 3);
  ClearBlendEffect();
  gStatusScreen.changing = 0;
}

void StartStatusUnitSwitch(Proc* parent, const MapUnit* to, int direction) {
  Proc* proc = ProcSpawnBlocking(kStatusSwitchScript, parent);
  if (proc == nullptr) return;
  StatusSwitchProc* s = ProcUserArea<StatusSwitchProc>(proc);
  s->newId = to->id;
  s->direction = static_cast<int8_t>(direction);
}

// ---- Panel offset ----

void StatusOffsetStep(Proc*) {
  SetBgScroll(0, 0, -gStatusScreen.offsetY);
  SetBgScroll(2, 0, -gStatusScreen.offsetY);
}

const ProcCommand kStatusOffsetScript[] = {
    ProcCmdName("StatusPanelOffset"),
    ProcCmdSetRoutine(StatusOffsetStep),
    ProcCmdEnd(),
};

// ---- Page title ----

constexpr int kStatusTitleSquashFrames = 5;
constexpr int kStatusTitleGrowFrames = 6;
constexpr int kStatusTitleFixedX = 111;
constexpr int kStatusTitleFixedY = 1;
constexpr int kStatusTitleColorFrames = 4;
constexpr int kStatusTitleColorCount = 16;
constexpr int kStatusTitleEntryBytes = 8;
constexpr int kStatusTitleLanguageBytes = 24;

// A saved page value past the last page shows the statistics page.
int StatusShownTitlePage(int page) { return page < kStatusPageCount ? page : kStatusPageStatistics; }

// The page graphics (title, arrows, page number, fixed sprites) are drawn
// in sprite palette 3, which nothing else here loads: without this they
// take whatever the screen underneath left there. The screen's own colours
// for that bank are the shown page's row of the title's colour table, whose
// colour 14 the title process then keeps cycling. The whole row is loaded
// at set-up and again as the title turns to another page, so that a page
// turned to looks as it does opened directly.
void LoadStatusTitleColors(int page) {
  LoadRomColors(kStatusTitleColors + 32u * static_cast<uint32_t>(StatusShownTitlePage(page)),
                kStatusOwnSpriteBankOffset, 16);
}

void DrawStatusTitle(int page, int scaleSixths) {
  page = StatusShownTitlePage(page);
  const uint32_t entry = kStatusTitleTable +
                         kStatusTitleLanguageBytes * static_cast<uint32_t>(TextLanguage()) +
                         kStatusTitleEntryBytes * static_cast<uint32_t>(page);
  const uint8_t* bytes = RomData(entry, kStatusTitleEntryBytes);
  const uint16_t* base = RomData<uint16_t>(kStatusTitleTileBases + 2u * static_cast<uint32_t>(page), 2);
  if (bytes == nullptr || base == nullptr) return;
  const uint16_t* list = RomSpriteList(ReadUnaligned32(bytes));
  if (list == nullptr) return;
  const int x = bytes[4] | bytes[5] << 8;
  const int y = bytes[6] | bytes[7] << 8;
  const int attribute = *base + kStatusTitleAttribute;
  if (scaleSixths >= 6) {
    QueueSprite(kStatusSpriteLayer, x + gStatusScreen.offsetX, y, list, attribute);
    return;
  }
  // Squashed: through an affine group, the vertical scale in sixths.
  SetSpriteAffine(kStatusTitleAffineGroup, 256, 0, 0, 256 * 6 / (scaleSixths < 1 ? 1 : scaleSixths));
  QueueSpriteUnclipped(kStatusSpriteLayer, (x + gStatusScreen.offsetX) | kStatusTitleAffineGroup << 9,
                       (y & 0xFF) | 0x100, list, attribute);
}

void StatusTitleStart(Proc* proc) { *ProcUserArea<StatusTitleProc>(proc) = {gStatusScreen.page, 0, 0}; }

void StatusTitleStep(Proc* proc) {
  StatusTitleProc* t = ProcUserArea<StatusTitleProc>(proc);
  if (t->squash == 0 && t->shownPage != gStatusScreen.page) t->squash = 1;
  if (t->squash != 0) {
    if (t->squash <= kStatusTitleSquashFrames) {
      DrawStatusTitle(t->shownPage, kStatusTitleSquashFrames + 1 - t->squash);
    } else {
      if (t->shownPage != gStatusScreen.page) LoadStatusTitleColors(gStatusScreen.page);
      t->shownPage = gStatusScreen.page;
      DrawStatusTitle(t->shownPage, t->squash - kStatusTitleSquashFrames);
    }
    if (++t->squash > kStatusTitleSquashFrames + kStatusTitleGrowFrames) t->squash = 0;
  } else {
    DrawStatusTitle(t->shownPage, 6);
  }
  QueueSprite(kStatusSpriteLayer, kStatusTitleFixedX, kStatusTitleFixedY, kStatusOneObject,
              kStatusFixedTile | 0x3000);
  if (t->frames % kStatusTitleColorFrames == 0) {
    const int shown = StatusShownTitlePage(t->shownPage);
    const int k = t->frames / kStatusTitleColorFrames % kStatusTitleColorCount;
    const uint16_t* color = RomColors(kStatusTitleColors + 32u * static_cast<uint32_t>(shown) + 2u * k, 1);
    if (color != nullptr) {
      gPaletteBuffer[kStatusTitleColorOffset / 2] = *color;
      RequestPaletteUpload();
    }
  }
  ++t->frames;
}

const ProcCommand kStatusTitleScript[] = {
    ProcCmdName("StatusPageTitle"),
    ProcCmdCall(StatusTitleStart),
    ProcCmdSetRoutine(StatusTitleStep),
    ProcCmdEnd(),
};

// ---- Arrows, page number and rescue markers ----

constexpr int16_t kStatusArrowHomeX[2] = {103, 217};
constexpr int kStatusArrowJumpX[2] = {97, 223};
// The arrows stand two pixels above the title row's y 3: an 8 x 16 arrow
// there reached y 18, over the page number below the right one (8 x 8 at
// y 17, from x 215), which a turn's kick to x 223 crossed as well. From
// y 1 the arrows end at y 16, clear of the figures, still level with the
// title's fixed sprite.
constexpr int kStatusArrowY = 1;
constexpr int kStatusPageNumberY = 17;
constexpr int kStatusPageNumberX = 215;
constexpr int kStatusSeparatorX = 222;
constexpr int kStatusPageCountX = 228;
constexpr int kStatusSeparatorDigit = 10;
// The panel's fixed sprite stands beside the foot of the unit's figure,
// right of its widest (to x 87), before the page (x 96): in a column of
// its own, so that the figure sliding with the panel on a unit switch
// passes it by.
constexpr int kStatusFixedSpriteX = 88;
constexpr int kStatusFixedSpriteY = 128;

constexpr int kStatusMapMarkerX = 120;
constexpr int kStatusMapMarkerY[2] = {40, 56};
constexpr int kStatusCarriedMarkerX = 184;
constexpr int kStatusCarriedMarkerY = 78;
// The carrier's marker stands right of the name's 48 pixels (x 24-71),
// before the page: left of the name, at x 10, the name's help hand (x 4-23
// as it wobbles, y 82-97) stood on it.
constexpr int kStatusCarrierMarkerX = 76;
constexpr int kStatusCarrierMarkerY = 86;

// Sprite palettes of the marker by the other unit's army.
int StatusMarkerPalette(int id) {
  switch (id & kSideMask) {
    case kSidePlayer: return 12;
    case kSideOther: return 14;
    default: return 13;
  }
}

bool StatusMarkerBlinkedOut() {
  const uint32_t phase = ReadPlayFrameCounter() & 0x1C;
  return phase == 20 || phase == 24 || phase == 28;
}

void StatusArrowsStart(Proc* proc) {
  ResetPageArrowSpin(ProcUserArea<PageArrowSpin>(proc), kStatusArrowHomeX);
}

void DrawStatusMarkers() {
  KVD_SPRITE_DRAWER();
  const MapUnit* unit = gStatusScreen.unit;
  if (unit == nullptr || gStatusScreen.changing) return;
  const bool blinkOut = StatusMarkerBlinkedOut();
  if (gStatusScreen.page == kStatusPageStatistics && (unit->state & kUnitCarrying)) {
    for (int y : kStatusMapMarkerY) DrawMapMarkerSprite(kStatusMapMarkerX, y, 1);
    if (!blinkOut) {
      QueueSprite(kStatusSpriteLayer, kStatusCarriedMarkerX, kStatusCarriedMarkerY, kStatusSmallObject,
                  kStatusMarkerTile | StatusMarkerPalette(unit->rescue) << 12);
    }
  }
  if ((unit->state & kUnitCarried) && !blinkOut) {
    QueueSprite(kStatusSpriteLayer, kStatusCarrierMarkerX, kStatusCarrierMarkerY, kStatusSmallObject,
                kStatusMarkerTile | StatusMarkerPalette(unit->rescue) << 12);
  }
}

void StatusArrowsStep(Proc* proc) {
  PageArrowSpin* a = ProcUserArea<PageArrowSpin>(proc);
  const uint16_t slide = gStatusScreen.slideDirection;
  if (slide & kStatusSlideLeft) KickPageArrow(a, 0, kStatusArrowJumpX[0]);
  if (slide & kStatusSlideRight) KickPageArrow(a, 1, kStatusArrowJumpX[1]);
  gStatusScreen.slideDirection = 0;
  int frames[2];
  StepPageArrowSpin(a, kStatusArrowHomeX, frames);
  for (int i = 0; i < 2; ++i) {
    QueueSprite(kStatusSpriteLayer, a->x[i] + gStatusScreen.offsetX, kStatusArrowY,
                i == 0 ? kStatusOneObject : kStatusFlippedObject,
                (kStatusArrowTile + 2 * frames[i]) | 0x3000);
  }
  QueueSprite(kStatusSpriteLayer, kStatusPageNumberX, kStatusPageNumberY, kStatusSmallObject,
              (kStatusDigitTile + 2 * ((gStatusScreen.page + 1) % 10)) | 0x3000);
  QueueSprite(kStatusSpriteLayer, kStatusSeparatorX, kStatusPageNumberY, kStatusSmallObject,
              (kStatusDigitTile + 2 * kStatusSeparatorDigit) | 0x3000);
  QueueSprite(kStatusSpriteLayer, kStatusPageCountX, kStatusPageNumberY, kStatusSmallObject,
              (kStatusDigitTile + 2 * gStatusScreen.pageCount) | 0x3000);
  QueueSprite(kStatusSpriteLayer, kStatusFixedSpriteX, kStatusFixedSpriteY, kStatusOneObject,
              kStatusFixedTile | 0x3000);
  DrawStatusMarkers();
}

const ProcCommand kStatusArrowsScript[] = {
    ProcCmdName("StatusPageArrows"),
    ProcCmdCall(StatusArrowsStart),
    ProcCmdSetRoutine(StatusArrowsStep),
    ProcCmdEnd(),
};

// ---- The main script's steps ----

void StatusScreenInit(Proc*) {
  HideAllLayers();
  SetBlendEffect(kBlendDarken, 0, 0, 16);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendBackdropFirst(1);
  SetBackdropColor(0, 0, 0);
  RequestPaletteUpload();
}

void StatusLockMap(Proc*) { LockMapAnimations(); }

void LoadStatusScreenGraphics(Proc*) {
  ConfigureBackgrounds(kStatusBgLayout);
  LoadWindowPaletteB(kStatusWindowPaletteB);
  FillBgMap(BgMapBuffer(2), 0);
  ResetMapUiGraphics();
  ApplyMapSpritePalettes();
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = static_cast<uint16_t>(96 << 8 | 99);
  d.windowV[0] = static_cast<uint16_t>(0 << 8 | 160);
  d.windowIn = 0x38;   // background 3, sprites, blending
  d.windowOut = 0x3F;  // everything
  d.displayControl |= kStatusWindow0On;
  DecompressRomData(kStatusBgTiles, kStatusBgTilesVram);
  LoadRomColors(kStatusBgPalette, 1 * 32, 16);
  LoadRomTileBlockToMap(kStatusPanelFrameMap, BgMapBuffer(1) + 12, 32, kStatusPanelFrameBase);
  DecompressRomData(kStatusBackdropTiles, kStatusBackdropTilesVram);
  LoadRomColors(kStatusBackdropPalettes, 12 * 32, 4 * 16);
  LoadRomTileBlock(kStatusBackdropMap, 3, kStatusBackdropBase);
  DecompressRomData(RomAddressAt(kStatusPageGraphicsTable + 4u * TextLanguage()), kStatusPageGraphicsVram);
  LoadStatusTitleColors(gStatusScreen.page);
  LoadIconPalettes(kStatusIconPalettes);
  LoadWindowPaletteC(kStatusWindowPaletteC);
  DecompressRomData(kStatusPictureTiles, kStatusPictureTilesVram);
  LoadRomColors(kStatusPicturePalette, 7 * 32, 16);
  DecompressRomData(RomAddressAt(kStatusLabelGraphicsTable + 4u * TextLanguage()), kStatusLabelGraphicsVram);
  SetBgPriority(0, 1);
  SetBgPriority(1, 3);
  SetBgPriority(2, 2);
  SetBgPriority(3, 3);
  RequestBgMapUpload(0xF);
  gStatusScreen.unitSprite = nullptr;
  gStatusScreen.changing = 0;
}

void StatusStartColorCycle(Proc* proc) { StartTextColorCycle(proc); }

void StatusDrawUnit(Proc* proc) { DrawStatusScreenUnit(proc); }

// The glow, the title and the arrows are looks: a full pool leaves them out.
void StatusStartChildren(Proc* proc) {
  ProcTrySpawn(kStatusGlowScript, proc);
  ProcTrySpawn(kStatusTitleScript, proc);
  ProcTrySpawn(kStatusArrowsScript, proc);
  ProcSpawn(kStatusOffsetScript, proc);
}

// The unit the A key jumps to: the shown unit's rescue partner, when its
// slot holds a unit (the byte comes from saves).
const MapUnit* StatusRescuePartner(const MapUnit* unit) {
  if (unit == nullptr || unit->rescue == 0) return nullptr;
  return UnitInUse(unit->rescue);
}

void StatusScreenInput(Proc* proc) {
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  if (pressed & kKeyB) {
    gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kStatusBg1On);
    SetBlendEffect(kBlendDarken, 0, 0, 16);
    SetBlendFirstTargets(0, 0, 0, 0, 0);
    SetBlendBackdropFirst(1);
    SetBackdropColor(0, 0, 0);
    ProcStopRoutine(proc);
    StatusSound(kSoundCancel);
    return;
  }
  if (repeated & kKeyLeft) {
    StartStatusPageChange(proc, -1);
    return;
  }
  if (repeated & kKeyRight) {
    StartStatusPageChange(proc, +1);
    return;
  }
  if (repeated & (kKeyUp | kKeyDown)) {
    const int step = (repeated & kKeyUp) ? -1 : +1;
    StartStatusUnitSwitch(proc, FindNextStatusScreenUnit(gStatusScreen.unit, step), step);
    StatusSound(kStatusSoundUnitSwitch);
    return;
  }
  if (repeated & kKeyA) {
    const MapUnit* partner = StatusRescuePartner(gStatusScreen.unit);
    if (partner != nullptr) {
      StartStatusUnitSwitch(proc, partner, (gStatusScreen.unit->state & kUnitCarrying) ? +1 : -1);
      StatusSound(kStatusSoundUnitSwitch);
    }
    return;
  }
  if (pressed & kKeyR) ProcGotoLabel(proc, 0);
}

void StartStatusScreenHelp(Proc* proc) {
  LoadHelpBoxGfx(nullptr, -1);
  if (gStatusScreen.helpItem == nullptr) gStatusScreen.helpItem = StatusPageFirstHelpItem(gStatusScreen.page);
  StartHelpItemBrowser(gStatusScreen.helpItem, proc);
}

void StatusScreenAfterHelp(Proc*) {
  if (LastHelpItemShown() != nullptr) gStatusScreen.helpItem = LastHelpItemShown();
}

void StatusEndGlow(Proc*) { ProcTerminateAllByScript(kStatusGlowScript); }

void StatusScreenEnd(Proc*) {
  gPlayState.flags =
      static_cast<uint8_t>((gPlayState.flags & ~kStatusPageMask) | (gStatusScreen.page & kStatusPageMask));
  gStatusScreenLastUnit = gStatusScreen.unit != nullptr ? gStatusScreen.unit->id : 0;
  InstallVCountHandler(nullptr);
  HideAllLayers();
  // The starters come back to the default layout they opened the screen in.
  SetBgTileBase(2, kDefaultBg2TileBase);
}

void StatusUnlockMap(Proc*) { UnlockMapAnimations(); }
void StatusEndSprites(Proc*) {
  MoveUnitEndAll();
  gStatusScreen.unitSprite = nullptr;
}
void StatusEndColorCycle(Proc*) { EndTextColorCycle(); }

constexpr int kStatusScreenLabelHelp = 0;
constexpr int kStatusScreenLabelInput = 1;
constexpr int kStatusScreenLabelEnd = 10;

}  // namespace

const ProcCommand kStatusScreenScript[] = {
    ProcCmdName("StatusScreen"),
    ProcCmdCall(StatusScreenInit),
    ProcCmdCall(StatusLockMap),
    ProcCmdSleep(2),
    ProcCmdCall(LoadStatusScreenGraphics),
    ProcCmdCall(StatusStartColorCycle),
    ProcCmdCall(StatusDrawUnit),
    ProcCmdCall(StatusStartChildren),

    ProcCmdLabel(kStatusScreenLabelInput),
    ProcCmdSleep(2),
    ProcCmdSetRoutine(StatusScreenInput),
    ProcCmdGoto(kStatusScreenLabelEnd),

    ProcCmdLabel(kStatusScreenLabelHelp),
    ProcCmdCall(StartStatusScreenHelp),
    ProcCmdYield(),
    ProcCmdCall(StatusScreenAfterHelp),
    ProcCmdGoto(kStatusScreenLabelInput),

    ProcCmdLabel(kStatusScreenLabelEnd),
    ProcCmdSleep(2),
    ProcCmdCall(StatusEndGlow),
    ProcCmdCall(StatusScreenEnd),
    ProcCmdCall(StatusUnlockMap),
    ProcCmdCall(StatusEndSprites),
    ProcCmdCall(StatusEndColorCycle),
    ProcCmdEnd(),
};

const MapUnit* StatusScreenUnit() { return gStatusScreen.unit; }

void OpenUnitStatusScreen(MapUnit* unit, Proc* parent) {
  StatusScreenState& s = gStatusScreen;
  s.offsetY = 0;
  s.page = gPlayState.flags & kStatusPageMask;
  s.pageCount = kStatusPageCount;
  s.unit = unit;
  s.helpItem = nullptr;
  s.slideDirection = 0;
  s.offsetX = 0;
  s.changing = 0;
  BumpCharacterRecordCounters(UnitCharacterNumber(unit));
  StatusSound(kSoundConfirm);
  ProcSpawnBlocking(kStatusScreenScript, parent);
}

void SetStatusScreenUnitFilter(int filter) { gStatusUnitFilter = static_cast<uint16_t>(filter); }

MapUnit* GetStatusScreenLastUnit() {
  if (gStatusScreenLastUnit == 0) return nullptr;
  return UnitInUse(gStatusScreenLastUnit);
}

void SetStatusScreenLastUnit(int id) { gStatusScreenLastUnit = static_cast<uint8_t>(id); }

bool StatusUnitPassesFilter(const MapUnit* unit) {
  const uint16_t f = gStatusUnitFilter;
  const uint32_t s = unit->state;
  if ((f & kStatusSkipDead) && (s & kUnitDead)) return false;
  if ((f & kStatusSkipUndeployed) && (s & kUnitUndeployed)) return false;
  if ((f & kStatusSkipState9) && (s & kStatusState9)) return false;
  if ((f & kStatusSkipState7) && (s & kStatusState7)) return false;
  if ((f & kStatusSkipGone) && (s & kUnitGone)) return false;
  if ((f & kStatusSkipAbility200) && (UnitAbilities(unit) & kStatusAbility200)) return false;
  return true;
}

MapUnit* FindNextStatusScreenUnit(MapUnit* unit, int step) {
  const int army = unit->id & kSideMask;
  int index = unit->id & (kSideSize - 1);
  // Bounded: a start unit the filter excludes would otherwise loop for ever;
  // when none qualifies the screen stays on the unit shown.
  for (int n = 0; n < kSideSize; ++n) {
    index = (index + step) & (kSideSize - 1);
    MapUnit* next = UnitBySlot(army | index);
    if (StatusQualifies(next)) return next;
  }
  return unit;
}

int NextStatusPage(int page, int direction) {
  return (page + kStatusPageCount + (direction < 0 ? -1 : 1)) % kStatusPageCount;
}

int StatusSwitchOutStep(int frame) { return 4 + 3 * frame; }
int StatusSwitchInStep(int frame) { return 1 + 3 * frame; }

int StatusSwitchOutOffset(int direction, int frame) {
  const int end = direction < 0 ? kStatusSwitchDistance : -kStatusSwitchDistance;
  return Interpolate(2, 0, end, StatusSwitchOutStep(frame), kBlendWeightMax);
}

int StatusSwitchInOffset(int direction, int frame) {
  const int start = direction < 0 ? -kStatusSwitchDistance : kStatusSwitchDistance;
  return Interpolate(5, start, 0, StatusSwitchInStep(frame), kBlendWeightMax);
}
