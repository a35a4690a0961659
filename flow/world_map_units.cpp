/*
 * Runs the world map's unit sprites as processes and drives a display register line by line from
 * tables. A container process must exist before units can be created; it records which process
 * holds each slot, and callers reach a unit by container and slot number. The setters change the
 * unit's record or its animation handle, and UnitDraw turns these into a sprite when it next runs.
 * A unit fade mixes colours into one shared palette bank, then gives its units their own banks
 * back. The line fade writes the back table and flips, and the horizontal-blank hook picks the new
 * table up once per frame, so InitGmapLineTables has to install the hook first.
 */
#include "flow/world_map_units.h"

#include <cstring>

#include "data/world_map_class_sprites.h"
#include "engine/core/interrupts.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"

namespace {

// Inclusive limits for a unit's position after the camera is subtracted. The negative ones let a
// sprite hang partly over the left or top edge.
constexpr int kScreenLeft = -16;
constexpr int kScreenRight = 255;
constexpr int kScreenTop = -32;
constexpr int kScreenBottom = 191;
// Bit 10 of a sprite's first attribute word, which also holds y in its low eight bits, so it can
// be passed along with the y coordinate.
constexpr int kSemiTransparentY = 0x400;
// One in 12-bit fixed point: a factor of 2048 is half way from source to destination.
constexpr int kFactorOne = 4096;

void ContainerInit(Proc* proc);
void ContainerOnEnd(Proc* proc);
void UnitInit(Proc* proc);
void UnitOnEnd(Proc* proc);
void UnitDraw(Proc* proc);
void FadeInit(Proc* proc);
void FadeStep(Proc* proc);
void FadeOnEnd(Proc* proc);
void LineFadeInit(Proc* proc);
void LineFadeStep(Proc* proc);
void LineFadeOnEnd(Proc* proc);

constexpr ProcCommand kGmapUnitScript[] = {
    ProcCmdName("GmapUnit"), ProcCmdSetTag(kGmapUnitTag), ProcCmdSetOnEnd(UnitOnEnd),
    ProcCmdCall(UnitInit),   ProcCmdSetRoutine(UnitDraw), ProcCmdEnd(),
};

constexpr ProcCommand kGmapUnitContainerScript[] = {
    ProcCmdName("GmapUnit"),
    ProcCmdSetTag(kGmapUnitTag),
    ProcCmdSetOnEnd(ContainerOnEnd),
    ProcCmdCall(ContainerInit),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// The yield gives StartGmapUnitFade time to fill in the banks, duration and first slot after
// spawning, before FadeStep reads them. Once FadeStep stops its own routine the script reaches its
// end and FadeOnEnd restores the units.
constexpr ProcCommand kGmapUnitFadeScript[] = {
    ProcCmdName("Gmap Unit Fade"),
    ProcCmdSetTag(kGmapUnitTag),
    ProcCmdSetOnEnd(FadeOnEnd),
    ProcCmdYield(),
    ProcCmdCall(FadeInit),
    ProcCmdSetRoutine(FadeStep),
    ProcCmdEnd(),
};

constexpr ProcCommand kGmapLineFadeScript[] = {
    // The set-up runs from the start routine, which alone knows the mode.
    ProcCmdName("Gmap Line Fade"),   ProcCmdSetTag(kGmapUnitTag),
    ProcCmdSetOnEnd(LineFadeOnEnd),  ProcCmdYield(),
    ProcCmdSetRoutine(LineFadeStep), ProcCmdEnd(),
};

GmapUnitContainer* ContainerOf(Proc* proc) { return ProcUserArea<GmapUnitContainer>(proc); }
GmapUnitSprite* UnitOf(Proc* proc) { return ProcUserArea<GmapUnitSprite>(proc); }
GmapUnitFadeState* FadeOf(Proc* proc) { return ProcUserArea<GmapUnitFadeState>(proc); }

// A slot the callers name that holds no sprite is a fault of their data;
// nothing is done, and the first case is reported.
GmapUnitSprite* PresentUnit(Proc* container, int slot, const char* routine) {
  // The log flag below is shared by every caller of this function, so one bad slot in one routine
  // silences later reports from the others too. Routines that treat an empty slot as normal call
  // GmapUnitOf directly instead.
  GmapUnitSprite* unit = GmapUnitOf(container, slot);
  if (unit) return unit;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("%s: unit sprite slot %d outside 0..6 or empty ignored; further cases are not logged", routine,
               slot);
  }
  return nullptr;
}

// Points into the palette buffer, not at palette memory, so whoever writes through it must also
// call RequestPaletteUpload. Bank 0 is the first sprite palette.
uint16_t* SpriteBank(int bank) { return &gPaletteBuffer[(kFirstSpritePalette + bank) * kColorsPerPalette]; }

// A unit whose class change found no handle has none until the next change.
void RebuildAttributes(GmapUnitSprite* unit) {
  // Recomputes the handle's tile word, which is a stored copy: a change of bank or tile base does
  // not reach the walking sprite until this runs. With tile base 0, bank 12 and slot 2 it gives
  // 0xC000 + 0 + 8 + 0x800 = 0xC808.
  if (!unit->handle) return;
  unit->handle->tileBase = static_cast<uint16_t>((unit->paletteBank << 12) + unit->tileBase +
                                                 kGmapUnitTilesPerSlot * unit->slot + unit->attributeBase);
}

// The class's walking graphics into the slot's buffer and the handle fed
// from there; data that would not fit the buffer are refused by the
// decompressor, which keeps the buffer from overflowing.
void LoadWalkingGraphics(Proc* container, GmapUnitSprite* unit, int classId) {
  // The handle must exist already, which both callers check before they call. Class numbers start
  // at 1 and the table at 0, hence the minus one. When the graphics cannot be found the buffer
  // keeps what it held, and the handle is still pointed at it.
  const uint8_t* graphics = RomData(GmapUnitSpriteGfx(classId - 1), 4);
  uint8_t* buffer = GmapUnitGfxBuffer(unit->slot);
  if (graphics) Lz77DecompressToRam(graphics, buffer, kGmapUnitGfxBufferBytes);
  unit->handle->tileSource = buffer;
  unit->tileBase = ContainerOf(container)->tileBase;
  RebuildAttributes(unit);
}

// A handle for the class's walking animation, or null when none is free or
// the class's animation does not lie in the ROM.
SpriteAnimHandle* CreateWalkingHandle(int classId, int layer) {
  const uint8_t* file = RomData(GmapUnitSpriteAnim(classId - 1), 4);
  if (!file) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning(
          "world-map unit: the animation of class %d lies outside the ROM; further cases are not logged",
          classId);
    }
    return nullptr;
  }
  return SpriteAnimCreate(file, layer);
}

// Guards the class number before it is stored or used as classId - 1 in the sprite table. Zero
// fails here, so GmapUnitChangeClass replaces its special zero first.
bool ValidClass(int classId) {
  if (classId >= kWorldMapFirstSpriteClass && classId <= kWorldMapLastSpriteClass) return true;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("world-map unit: class %d outside 1..127 has no sprite; further cases are not logged",
               classId);
  }
  return false;
}

void SetFlag(GmapUnitSprite* unit, uint16_t flag, bool on) {
  if (on) {
    unit->flags |= flag;
  } else {
    unit->flags &= static_cast<uint16_t>(~flag);
  }
}

// --- Container --------------------------------------------------------------

void ContainerInit(Proc* proc) {
  for (Proc*& slot : ContainerOf(proc)->slots) slot = nullptr;
}

// Units are spawned under the container's parent, not under the container, so ending the container
// does not by itself end them as children. They are ended here one by one.
void ContainerOnEnd(Proc* proc) {
  for (Proc*& slot : ContainerOf(proc)->slots) {
    if (slot) ProcTerminate(slot);
    slot = nullptr;
  }
}

// --- Unit -------------------------------------------------------------------

void UnitInit(Proc* proc) {
  // GmapUnitCreate relies on this having run by the time ProcSpawn returns: it reads
  // unit->animation without setting it, and a later run would drop the handle it stores.
  GmapUnitSprite* unit = UnitOf(proc);
  unit->flags = 0;
  unit->animation = kGmapUnitStanding;
  unit->x = 0;
  unit->y = 0;
  unit->handle = nullptr;
  unit->blinkTimer = 0;
}

void UnitOnEnd(Proc* proc) {
  GmapUnitSprite* unit = UnitOf(proc);
  // Clearing the pointer after the release keeps a freed handle from being used or freed again.
  // GmapUnitRemove does the same before it terminates the process.
  SpriteAnimFree(unit->handle);
  unit->handle = nullptr;
}

// The camera the units are drawn against: the region map's while it is
// shown, else the one their parent, the background screen, took for this
// frame (the world map's own under any other parent).
void UnitCamera(Proc* proc, int* x, int* y) {
  // The region map's camera wins only if its flag is set and GetGmapRmCamera also delivers one;
  // otherwise the choice falls through to the cases below.
  if ((GetWorldMapState().flags & kWorldMapRegionMapShown) && GetGmapRmCamera(x, y)) return;
  Proc* parent = proc->parent;
  // The tree test comes first so that scriptStart is read only from a parent that is a process.
  // This lookup is why units must be spawned directly under the background screen to follow its
  // camera.
  if (!ProcIsTree(parent) && parent->scriptStart == kGmapScreenScript) {
    const WorldMapScreen* screen = WorldMapScreenOf(parent);
    *x = screen->cameraX;
    *y = screen->cameraY;
    return;
  }
  const WorldMapState& state = GetWorldMapState();
  *x = state.cameraX;
  *y = state.cameraY;
}

// Draws one frame of the unit. The tests run from cheap to costly: hidden, blinked out, off
// screen, then the pose. A standing unit is drawn from its class's map sprite, a walking one
// through its animation handle.
void UnitDraw(Proc* proc) {
  GmapUnitSprite* unit = UnitOf(proc);
  if (!(unit->flags & kGmapUnitVisible)) return;
  if (unit->flags & kGmapUnitBlinking) {
    // Phases 0 to 7 are drawn and 8 to 15 are not. The 8-bit timer wraps from 255 to 0 without a
    // jump, since 256 is a multiple of 16. It stands still while the unit is hidden but runs on
    // while it is off screen.
    const int phase = unit->blinkTimer++;
    if (phase & kGmapUnitBlinkHalf) return;
  }
  int cameraX;
  int cameraY;
  UnitCamera(proc, &cameraX, &cameraY);
  const int sx = static_cast<int16_t>(unit->x - cameraX);
  const int sy = static_cast<int16_t>(unit->y - cameraY);
  // Needed before the coordinates are masked: an sx of 520 would otherwise become 520 & 0x1FF = 8
  // and bring a distant unit back onto the screen.
  if (sy < kScreenTop || sy > kScreenBottom || sx < kScreenLeft || sx > kScreenRight) return;
  const bool translucent = (unit->flags & kGmapUnitTranslucent) != 0;
  const int column = kGmapUnitTilesPerSlot * unit->slot;
  // The standing pose uses the baseClass map sprite that GmapUnitCreate loaded for this slot and
  // needs no handle, so it is handled before the handle test. A class change therefore shows only
  // while the unit walks.
  if (unit->animation == kGmapUnitStanding) {
    // Kept: the standing pose is placed on the masked coordinates, so a unit
    // just off the left or top edge is not drawn standing.
    CopyMapSpriteAnimFrame(column, ConsoleAddress<void>(ObjTileAddress(unit->tileBase)));
    PutClassSpriteClipped(unit->baseClass, unit->layer, sx & 0x1FF, sy & 0xFF,
                          ((unit->paletteBank & 15) << 12) + unit->tileBase + column + unit->attributeBase,
                          translucent);
    return;
  }
  if (!unit->handle) return;
  // The refresh request is used up only here, so one made while the unit is hidden, off screen or
  // standing waits until it is next drawn walking.
  if (unit->flags & kGmapUnitRefreshTiles) {
    unit->handle->uploadPending = 1;
    unit->flags &= static_cast<uint16_t>(~kGmapUnitRefreshTiles);
  }
  // A frame whose tiles end beyond the slot's buffer would be copied from memory that does not
  // belong to it. Dropping the pending copy leaves the sprite displayed with the tiles already in
  // video memory.
  if (unit->handle->uploadPending && SpriteAnimFrameSourceBytes(unit->handle) > kGmapUnitGfxBufferBytes) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning(
          "world-map unit: a frame of class %d reads past its graphics buffer; its tiles are not copied",
          unit->shownClass);
    }
    unit->handle->uploadPending = 0;
  }
  // y is masked to eight bits before the translucency bit is added; the sign bits of a negative sy
  // would otherwise set the other attribute bits. An sy of -32 becomes 224, which the hardware
  // wraps back above the top edge.
  SpriteAnimDisplay(unit->handle, sx & 0x1FF, (sy & 0xFF) | (translucent ? kSemiTransparentY : 0));
}

// --- Unit fade --------------------------------------------------------------

void FadeInit(Proc* proc) { FadeOf(proc)->timer = 0; }

// Gives a negative bank 16 colours of zero, which is black, so that fades from and to black run
// through the same mixing loop as any other.
const uint16_t* BankOrBlack(int bank) {
  static const uint16_t kBlack[kColorsPerPalette] = {};
  return bank < 0 ? kBlack : SpriteBank(bank);
}

void FadeStep(Proc* proc) {
  GmapUnitFadeState* fade = FadeOf(proc);
  uint16_t* into = SpriteBank(kGmapUnitFadeBank);
  const uint16_t* source = BankOrBlack(fade->sourceBank);
  const uint16_t* destination = BankOrBlack(fade->destinationBank);
  // The timer is raised before it is used, so with a duration of 50 the first step has factor 1 *
  // 4096 / 50 = 81 and the fiftieth copies the destination exactly. A duration of 0 goes straight
  // to the copy and never reaches the division.
  ++fade->timer;
  if (fade->timer < fade->duration) {
    const int factor = fade->timer * kFactorOne / fade->duration;
    for (int i = 0; i < kColorsPerPalette; ++i) into[i] = MixGmapUnitColor(source[i], destination[i], factor);
  } else {
    std::memcpy(into, destination, kPaletteBytes);
    ProcStopRoutine(proc);
  }
  RequestPaletteUpload();
}

void FadeOnEnd(Proc* proc) {
  const GmapUnitFadeState* fade = FadeOf(proc);
  Proc* container = FindGmapUnitContainer();
  // Each unit returns from the shared bank to the one its palette type names. A fade to black
  // hides the units as well, because their own bank still has its full colours and would show them
  // again. Slots emptied during the fade are skipped.
  for (int i = 0; i < fade->slotCount && i < kGmapUnitSlotCount; ++i) {
    GmapUnitSprite* unit = GmapUnitOf(container, fade->slots[i]);
    if (!unit) continue;
    if (fade->destinationBank < 0) SetFlag(unit, kGmapUnitVisible, false);
    unit->paletteBank = static_cast<uint8_t>(GmapUnitPaletteBankOfType(unit->paletteType));
    RebuildAttributes(unit);
  }
}

// A unit joining a fade borrows bank 10 and is shown.
void JoinFade(GmapUnitSprite* unit) {
  // Units in one fade share this bank, so until it ends they all wear the colours of the unit that
  // started it, whatever their own palette type.
  unit->paletteBank = kGmapUnitFadeBank;
  RebuildAttributes(unit);
  unit->flags |= kGmapUnitVisible;
}

void FadeUnit(int slot, int duration, Proc* parent, bool in) {
  GmapUnitSprite* unit =
      PresentUnit(FindGmapUnitContainer(), slot, in ? "FadeInGmapUnit" : "FadeOutGmapUnit");
  if (!unit) return;
  if (FindGmapUnitFade()) {
    // Kept: the running fade's direction holds for the newcomer, so a unit
    // faded in during a fade-out ends hidden with the others.
    AddToGmapUnitFade(slot);
  } else {
    // A unit of palette type 1 owns bank 13, so fading in runs from -1 (black) to 13 and fading
    // out from 13 to -1. StartGmapUnitFade fills the shared bank with the source colours before
    // JoinFade shows the unit, so a unit fading in does not flash up at full colour.
    const int own = GmapUnitPaletteBankOfType(unit->paletteType);
    StartGmapUnitFade(slot, in ? -1 : own, in ? own : -1, duration, parent);
  }
  JoinFade(unit);
}

// --- Line fade --------------------------------------------------------------

constexpr uint32_t kBrightnessRegister = kIoBase + kRegBlendBrightness;
constexpr int kLineFadeLongMode = 2;

struct LineFadeState {
  int16_t mode;
  uint16_t duration;
  uint16_t timer;
};

LineFadeState* LineFadeOf(Proc* proc) { return ProcUserArea<LineFadeState>(proc); }

// Sets up the screen fully dark and hands the brightness register to line table channel 0. It
// reads the mode, so StartGmapLineFade must store that first.
void LineFadeInit(Proc* proc) {
  LineFadeState* fade = LineFadeOf(proc);
  const bool long_ = fade->mode == kLineFadeLongMode;
  fade->duration = long_ ? 100 : 50;
  StartBrightnessFadeIn(long_ ? 1 : 2);
  fade->timer = 0;
  // The front buffer is filled because it is the one the hook will latch next. Without this the
  // frames before the first flip would show whatever the table held earlier.
  FillU16(GmapLineTableBuffer(0, false), kGmapLineVisibleLines, kBlendWeightMax);
  SetGmapLineTableTarget(0, kBrightnessRegister);
  SetBlendEffect(kBlendDarken, kBlendWeightMax, kBlendWeightMax, kBlendWeightMax);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendSecondTargets(0, 0, 0, 0, 0);
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(0);
  // Replaces the five layer bits only: background 0 goes off, backgrounds 1 to 3 and sprites go
  // on, and the mode and other bits stay.
  gDisplayRegisterShadow.displayControl =
      static_cast<uint16_t>((gDisplayRegisterShadow.displayControl & ~0x1F00) | 0x1E00);
  // Enabling comes last, when table, target and blend settings are ready. The hook acts on it when
  // it next latches, after the last visible line.
  GmapLineTablesArea().enable |= kGmapLineTablesEnabled;
}

void LineFadeStep(Proc* proc) {
  LineFadeState* fade = LineFadeOf(proc);
  ++fade->timer;
  // The last frame builds no table, so the builder is called with a timer below the duration and
  // never with a duration of 0. At 49 of 50 just the outermost lines still have weight 1, and
  // LineFadeOnEnd then removes the effect altogether.
  if (fade->timer >= fade->duration) {
    ProcStopRoutine(proc);
    return;
  }
  BuildGmapLineFadeTable(GmapLineTableBuffer(0, true), fade->timer, fade->duration);
  FlipGmapLineTables();
}

void LineFadeOnEnd(Proc*) {
  GmapLineTablesArea().enable &= static_cast<uint8_t>(~kGmapLineTablesEnabled);
  SetBlendEffect(kBlendNone, 0, 0, 0);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 0, 0);
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(0);
}

}  // namespace

// --- Container and slots ----------------------------------------------------

Proc* StartGmapUnitContainer(Proc* parent, int tileBase, int second) {
  // The caller's values are stored after the spawn, while ContainerInit empties the slots.
  // tileBase has to be right before units are created, since each unit copies it when its graphics
  // are loaded.
  Proc* proc = ProcSpawn(kGmapUnitContainerScript, parent);
  if (!proc) return nullptr;
  GmapUnitContainer* container = ContainerOf(proc);
  container->tileBase = tileBase;
  container->second = second;
  return proc;
}

Proc* FindGmapUnitContainer() { return ProcFindByScript(kGmapUnitContainerScript); }

GmapUnitSprite* GmapUnitOf(Proc* container, int slot) {
  // The one place where slot numbers are checked. A null container is accepted, so the result of
  // FindGmapUnitContainer can be passed in unchecked.
  if (!container || slot < 0 || slot >= kGmapUnitSlotCount) return nullptr;
  Proc* proc = ContainerOf(container)->slots[slot];
  return proc ? UnitOf(proc) : nullptr;
}

// Takes the lowest free slot and builds the unit around it: process, record, standing graphics,
// then walking handle and graphics. The new unit is at 0, 0, standing and not yet visible, so the
// caller still has to place and show it.
int GmapUnitCreate(Proc* container, int classId, int paletteType) {
  if (!container || !ValidClass(classId)) return kGmapUnitNoProc;
  GmapUnitContainer* slots = ContainerOf(container);
  int slot = 0;
  while (slot < kGmapUnitSlotCount && slots->slots[slot]) ++slot;
  if (slot == kGmapUnitSlotCount) return kGmapUnitNoSlot;
  // Spawned beside the container rather than below it, because UnitCamera looks at the unit's
  // direct parent to find the screen's camera.
  Proc* proc = ProcSpawn(kGmapUnitScript, container->parent);
  if (!proc) return kGmapUnitNoProc;
  GmapUnitSprite* unit = UnitOf(proc);
  unit->attributeBase = kGmapUnitAttributeBase;
  unit->paletteType = static_cast<uint8_t>(paletteType);
  unit->paletteBank = static_cast<uint8_t>(GmapUnitPaletteBankOfType(paletteType));
  unit->slot = static_cast<int8_t>(slot);
  unit->baseClass = static_cast<uint16_t>(classId);
  unit->shownClass = static_cast<uint16_t>(classId);
  LoadClassMapSpriteAt(ClassMapSpriteId(classId), slot, kGmapUnitTilesPerSlot * slot);
  unit->layer = kGmapUnitLayer;
  unit->handle = CreateWalkingHandle(classId, kGmapUnitLayer);
  // The slot has not been filled in yet, so ending the process is enough to leave it free for the
  // next creation.
  if (!unit->handle) {
    ProcTerminate(proc);
    return kGmapUnitNoHandle;
  }
  SpriteAnimSetAnimation(unit->handle, unit->animation);
  LoadWalkingGraphics(container, unit, classId);
  // Recorded only after every step that can fail, so a filled slot is one whose creation went
  // through.
  slots->slots[slot] = proc;
  return slot;
}

void GmapUnitRemove(Proc* container, int slot) {
  if (!GmapUnitOf(container, slot)) return;
  Proc*& proc = ContainerOf(container)->slots[slot];
  GmapUnitSprite* unit = UnitOf(proc);
  // The handle is released and cleared before the process ends, so UnitOnEnd finds null instead of
  // a handle that is already freed.
  SpriteAnimFree(unit->handle);
  unit->handle = nullptr;
  ProcTerminate(proc);
  proc = nullptr;
}

void GmapUnitSetPosition(Proc* container, int slot, int x, int y) {
  GmapUnitSprite* unit = GmapUnitOf(container, slot);
  if (!unit) return;
  unit->x = static_cast<int16_t>(x);
  unit->y = static_cast<int16_t>(y);
}

void GmapUnitGetPosition(Proc* container, int slot, int* x, int* y) {
  const GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitGetPosition");
  *x = unit ? unit->x : 0;
  *y = unit ? unit->y : 0;
}

void GmapUnitMoveBy(Proc* container, int slot, int dx, int dy) {
  GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitMoveBy");
  if (!unit) return;
  unit->x = static_cast<int16_t>(unit->x + dx);
  unit->y = static_cast<int16_t>(unit->y + dy);
}

int GmapUnitGetAnim(Proc* container, int slot) {
  const GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitGetAnim");
  return unit ? unit->animation : kGmapUnitStanding;
}

void GmapUnitSetAnim(Proc* container, int slot, int animation) {
  GmapUnitSprite* unit = GmapUnitOf(container, slot);
  if (!unit) return;
  // Stored even when there is no handle: a later successful class change starts its new handle
  // from this value.
  unit->animation = static_cast<int8_t>(animation);
  if (unit->handle) SpriteAnimSetAnimation(unit->handle, animation);
}

void GmapUnitSetVisible(Proc* container, int slot, bool on) {
  GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitSetVisible");
  if (unit) SetFlag(unit, kGmapUnitVisible, on);
}

bool GmapUnitIsTranslucent(Proc* container, int slot) {
  const GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitIsTranslucent");
  return unit && (unit->flags & kGmapUnitTranslucent);
}

void GmapUnitSetTranslucent(Proc* container, int slot, bool on) {
  GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitSetTranslucent");
  if (unit) SetFlag(unit, kGmapUnitTranslucent, on);
}

int GmapUnitGetLayer(Proc* container, int slot) {
  const GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitGetLayer");
  return unit ? unit->layer : kGmapUnitLayer;
}

void GmapUnitSetLayer(Proc* container, int slot, int layer) {
  GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitSetLayer");
  if (!unit) return;
  // The layer is kept twice because the standing pose is drawn from unit->layer and the walking
  // pose from the handle's drawList.
  unit->layer = static_cast<uint16_t>(layer);
  if (unit->handle) unit->handle->drawList = static_cast<uint16_t>(layer);
}

int GmapUnitGetPaletteType(Proc* container, int slot) {
  const GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitGetPaletteType");
  return unit ? unit->paletteType : 0;
}

void GmapUnitSetPaletteType(Proc* container, int slot, int type) {
  GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitSetPaletteType");
  if (!unit) return;
  // A negative type leaves the stored one and just works out its bank again, which undoes
  // GmapUnitSetPaletteBank. During a fade this also takes the unit off the shared bank early.
  if (type >= 0) unit->paletteType = static_cast<uint8_t>(type);
  unit->paletteBank = static_cast<uint8_t>(GmapUnitPaletteBankOfType(unit->paletteType));
  RebuildAttributes(unit);
}

void GmapUnitSetPaletteBank(Proc* container, int slot, int bank) {
  GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitSetPaletteBank");
  if (!unit) return;
  // paletteType is left alone, so the change is temporary: the end of a fade or a call of
  // GmapUnitSetPaletteType puts the type's own bank back.
  unit->paletteBank = static_cast<uint8_t>(bank);
  RebuildAttributes(unit);
}

int GmapUnitPaletteBankOfType(int type) { return type == 2 ? 14 : (type == 1 ? 13 : 12); }

void GmapUnitRefreshGfx(Proc* container, int slot) {
  // Only marks the units; the copy happens in UnitDraw. Empty slots are expected when all are
  // asked for, so they are passed over without a log entry.
  if (slot < 0) {
    for (int k = 0; k < kGmapUnitSlotCount; ++k) {
      if (GmapUnitSprite* unit = GmapUnitOf(container, k)) unit->flags |= kGmapUnitRefreshTiles;
    }
    return;
  }
  if (GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitRefreshGfx")) {
    unit->flags |= kGmapUnitRefreshTiles;
  }
}

void GmapUnitSetBlink(Proc* container, int slot, bool on) {
  GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitSetBlink");
  if (!unit) return;
  // Restarting the timer makes blinking begin with its eight visible frames.
  unit->blinkTimer = 0;
  SetFlag(unit, kGmapUnitBlinking, on);
}

// Swaps the walking look while position, slot, palette and current animation stay. Returns 1 when
// the class is shown or was already, 0 when nothing could be loaded; an invalid class leaves the
// old look untouched.
int GmapUnitChangeClass(Proc* container, int slot, int classId) {
  GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitChangeClass");
  if (!unit) return 0;
  if (classId == 0) classId = unit->baseClass;
  // A unit left without a handle by a failed change may try the same class
  // again.
  if (classId == unit->shownClass && unit->handle) return 1;
  if (!ValidClass(classId)) return 0;
  // The old handle goes back before a new one is requested, so the change can succeed even if no
  // other handle is free. The price is that a failure leaves the unit with none.
  SpriteAnimFree(unit->handle);
  unit->shownClass = static_cast<uint16_t>(classId);
  unit->handle = CreateWalkingHandle(classId, unit->layer);
  if (!unit->handle) return 0;  // drawn standing only, until a class can be loaded again
  SpriteAnimSetAnimation(unit->handle, unit->animation);
  LoadWalkingGraphics(container, unit, classId);
  return 1;
}

int GmapUnitGetBaseClass(Proc* container, int slot) {
  const GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitGetBaseClass");
  return unit ? unit->baseClass : 0;
}

int GmapUnitGetShownClass(Proc* container, int slot) {
  const GmapUnitSprite* unit = PresentUnit(container, slot, "GmapUnitGetShownClass");
  return unit ? unit->shownClass : 0;
}

uint32_t GmapUnitSpriteGfx(int index) {
  if (index < 0 || index >= kWorldMapClassSpriteCount) return 0;
  return kWorldMapClassSpriteTable[index].graphics;
}

uint32_t GmapUnitSpriteAnim(int index) {
  if (index < 0 || index >= kWorldMapClassSpriteCount) return 0;
  return kWorldMapClassSpriteTable[index].animation;
}

uint8_t* GmapUnitGfxBuffer(int slot) { return GmapUnitGfxBufferArea(slot); }

// --- Unit fade --------------------------------------------------------------

uint16_t MixGmapUnitColor(uint16_t source, uint16_t destination, int factor) {
  // Mixes the three 5-bit channels separately so that none spills into its neighbour, which holds
  // for factors from 0 to 4096. Division truncates toward zero: at 2048 a channel going from 0 to
  // 31 gives 15, and one going from 31 to 0 gives 31 - 15 = 16.
  int mixed = 0;
  for (int shift = 0; shift <= 10; shift += 5) {
    const int s = source >> shift & 0x1F;
    const int d = destination >> shift & 0x1F;
    mixed |= (s + (d - s) * factor / kFactorOne) << shift;
  }
  return static_cast<uint16_t>(mixed);
}

void FadeInGmapUnit(int slot, int duration, Proc* parent) { FadeUnit(slot, duration, parent, true); }
void FadeOutGmapUnit(int slot, int duration, Proc* parent) { FadeUnit(slot, duration, parent, false); }

Proc* StartGmapUnitFade(int slot, int sourceBank, int destinationBank, int duration, Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapUnitFadeScript, parent);
  if (!proc) return nullptr;
  GmapUnitFadeState* fade = FadeOf(proc);
  fade->sourceBank = static_cast<int8_t>(sourceBank < 0 ? -1 : sourceBank);
  fade->destinationBank = static_cast<int8_t>(destinationBank < 0 ? -1 : destinationBank);
  fade->duration = static_cast<uint16_t>(duration);
  fade->slots[0] = static_cast<uint8_t>(slot);
  fade->slotCount = 1;
  // Puts the source colours into the shared bank at once, so units switched to it look right in
  // the frames before the first FadeStep.
  std::memcpy(SpriteBank(kGmapUnitFadeBank), BankOrBlack(fade->sourceBank), kPaletteBytes);
  RequestPaletteUpload();
  return proc;
}

Proc* FindGmapUnitFade() { return ProcFindByScript(kGmapUnitFadeScript); }

void AddToGmapUnitFade(int slot) {
  Proc* proc = FindGmapUnitFade();
  if (!proc) return;
  // A newcomer shares the running timer: one that joins at frame 40 of 50 has only the last ten
  // frames of the fade.
  GmapUnitFadeState* fade = FadeOf(proc);
  for (int i = 0; i < fade->slotCount; ++i) {
    if (fade->slots[i] == slot) return;  // a unit fades once, however often it is asked
  }
  // With every slot listed once the list cannot be full here; a slot
  // number outside 0..6 never reaches it.
  if (fade->slotCount >= kGmapUnitSlotCount) return;
  fade->slots[fade->slotCount++] = static_cast<uint8_t>(slot);
}

void EndGmapUnitFade() { ProcTerminateAllByScript(kGmapUnitFadeScript); }

// --- Line tables ------------------------------------------------------------

void InitGmapLineTables() {
  GmapLineTables& tables = GmapLineTablesArea();
  // Resets the switches, targets and buffer choice but not the table lines, so a producer has to
  // fill the front buffer before it sets the enable bit, as LineFadeInit does.
  tables.enable = 0;
  for (int c = 0; c < kGmapLineChannels; ++c) {
    tables.targets[c] = 0;
    tables.latchedTargets[c] = 0;
  }
  tables.toggle = 0;
  tables.latchedBuffer = 0;
  tables.active = 0;
  SetHBlankHookA(nullptr);
  SetHBlankHookA(GmapLineTableHBlank);
}

void EndGmapLineTables() {
  // The hook is taken out first, so it cannot run in the middle of the clearing and write
  // half-cleared lines to a register.
  SetHBlankHookA(nullptr);
  std::memset(GmapLineTablesArea().lines, 0, sizeof GmapLineTablesArea().lines);
  GmapLineTablesArea().enable = 0;
}

uint16_t* GmapLineTableBuffer(int channel, bool back) {
  // Bit 0 of toggle names the front buffer and the other one is the back. A pointer from here
  // changes its role at the next flip, so fetch it again for each frame.
  const int front = GmapLineTablesArea().toggle & 1;
  return GmapLineTablesArea().lines[back ? front ^ 1 : front][channel];
}

// Only changes which buffer will be latched next; the hook goes on reading its latched one to the
// end of the frame, so a flip in mid-screen does not tear the picture.
void FlipGmapLineTables() { GmapLineTablesArea().toggle ^= 1; }

void SetGmapLineTableTarget(int channel, uint32_t ioAddress) {
  GmapLineTablesArea().targets[channel] = ioAddress;
}

void GmapLineTableHBlank() {
  GmapLineTables& tables = GmapLineTablesArea();
  // In the blank after a line the value for the following one is written, so it is in place before
  // drawing starts. The counter wraps after 227, where next becomes 228 and then 0, which is how
  // the top line gets its value.
  int next = Reg16(kRegLineCounter) + 1;
  if (next == kGmapLineFrameLines) next = 0;
  if (next < kGmapLineVisibleLines) {
    if (!tables.active) return;
    const uint16_t(&lines)[kGmapLineChannels][kGmapLineVisibleLines] = tables.lines[tables.latchedBuffer & 1];
    for (int c = 0; c < kGmapLineChannels; ++c) {
      if (tables.latchedTargets[c]) *ConsoleAddress<uint16_t>(tables.latchedTargets[c]) = lines[c][next];
    }
  } else if (next == kGmapLineVisibleLines) {
    tables.active = (tables.enable & kGmapLineTablesEnabled) != 0;
    if (!tables.active) return;
    tables.latchedBuffer = tables.toggle & 1;
    for (int c = 0; c < kGmapLineChannels; ++c) tables.latchedTargets[c] = tables.targets[c];
  }
}

// --- Line fade --------------------------------------------------------------

void BuildGmapLineFadeTable(uint16_t* lines, int timer, int duration) {
  constexpr int kHalf = kGmapLineVisibleLines / 2;
  constexpr int kEdge = 48;
  // Grows from 0 to 128, which is the half height of 80 plus the soft edge of 48, so the edge has
  // just left the screen at the end. At timer 25 of 50 it is 2048 * 128 / 4096 = 64.
  const int opened = timer * kFactorOne / duration * 128 / kFactorOne;
  for (int i = 0; i < kHalf; ++i) {
    int value = 0;
    if (i < kHalf - opened) {
      value = kBlendWeightMax;
    } else if (i < kHalf + kEdge - opened) {
      const int j = i - (kHalf - opened);
      value = (65536 - 16 * (j * kFactorOne / kEdge)) / kFactorOne;
    }
    lines[i] = static_cast<uint16_t>(value);
    lines[kGmapLineVisibleLines - 1 - i] = static_cast<uint16_t>(value);
  }
}

void StartGmapLineFade(int mode, Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapLineFadeScript, parent);
  if (!proc) return;
  // The mode goes into the new process before LineFadeInit reads it to choose the duration; the
  // script's yield keeps LineFadeStep from running before that.
  LineFadeOf(proc)->mode = static_cast<int16_t>(mode);
  LineFadeInit(proc);
}

bool IsGmapLineFadeActive() { return ProcFindByScript(kGmapLineFadeScript) != nullptr; }

void EndGmapLineFade() { ProcTerminateAllByScript(kGmapLineFadeScript); }
