/*
 * Plays small spell effects beside a unit animation on a screen that lends its own background,
 * buffers and tiles. StartMiniEfxByIndex takes the effect kind from the unit animation's settings
 * and picks a starter, which spawns a main process and the parts listed in that kind's row. The
 * parts reuse the battle's effect loaders, so Borrow points the shared resource set at the
 * screen's memory for a few loads and GiveBack must follow before other code uses the loaders.
 * Each part then counts its own time, and its end handler removes what it left on screen. Two
 * pointers remember the processes that the End functions can stop early.
 */
#include "battleanim/mini_efx.h"

#include <array>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/effects/tome_effects.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "battleanim/mini_unit_anim.h"
#include "data/mini_efx_data.h"
#include "data/spell_effects_tomes.h"
#include "data/weapon_skill_efx_rows.h"
#include "engine/core/curves.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

// Neither pointer owns its process. The end handlers clear one only if it still names the process
// that is ending, so an older effect's late end does not erase a newer one.
Proc* gMiniEfxMainProc;    // the running effect's main process (Live: its background)
Proc* gMiniEfxColourProc;  // the palette cycling of Thunder and Live

constexpr int kMiniEfxTree = 3;
constexpr uint32_t kMiniObjTilesBase = kVramBase + 0x10000;
constexpr int kMiniTileBytes = 32;
// The low ten bits of a tile entry are the tile number, so masked bases stay within 1024 tiles, or
// 32 KB.
constexpr uint16_t kMiniTileMask = 0x3FF;
constexpr uint16_t kMiniSpritePriorityTwo = 0x800;
constexpr uint16_t kMiniPriorityMask = 0x0C00;
constexpr int kMiniPriorityShift = 10;
constexpr int kMiniDefaultSpritePriority = 120;
// The near-distance places of the right and left unit animations, from
// which the effect background's scroll is measured.
constexpr int kMiniRightUnitX = 148;
constexpr int kMiniLeftUnitX = 92;
constexpr int kMiniUnitBaseY = 88;
// The screen shows 30 tiles across, so columns 30 and 31 of the 32-wide map lie past its right
// edge until the background is scrolled.
constexpr int kMiniThunderColumn = 30;
constexpr int kMiniThunderColumns = 2;
constexpr int kMiniThunderRows = 20;
constexpr int kMiniThunderTileFirst = 31;
constexpr int kMiniThunderTileSecond = 80;

// Lives in the main process's user area. Parts get their own copy of the settings from here, and
// only Mistyrain's timeline uses the counter and obj2.
struct MiniEfxMain {
  MiniEfxConfig config;  // the screen's loan as it was at the start
  const MiniEfxKindRow* row;
  AnimInstance* anim;
  int16_t counter;
  Proc* obj2;  // Mistyrain's second sprite
};

// Lives in a part process's user area. Backgrounds and colour cycles hand timer and frameIndex to
// the frame table stepper, while sprites and blend ramps simply count timer up. The part owns its
// sprite and deletes it through DropSprite.
struct MiniEfxPartProc {
  MiniEfxConfig config;
  const MiniEfxPartHeader* part;  // null for Mistyrain's own sprites
  AnimInstance* sprite;
  int16_t timer;
  int32_t frameIndex;
  uint8_t finished;  // a background that reached its end marker
};

MiniEfxMain* MainOf(Proc* proc) { return ProcUserArea<MiniEfxMain>(proc); }
MiniEfxPartProc* PartOf(Proc* proc) { return ProcUserArea<MiniEfxPartProc>(proc); }

// Only valid when T matches the part's kind and the header sits at the very start of T, because
// the header pointer is reinterpreted as the whole description. The part pointer must not be null.
template <typename T>
const T& Described(const MiniEfxPartProc* p) {
  return *reinterpret_cast<const T*>(p->part);
}

// ---- The loan: the effect display resources pointed at the screen's ----

bool gLoanLogged;

// Null fails first. Otherwise the bytes from the pointer to the end of its memory region must
// cover the whole size, so a buffer that starts in range but would run over the end is refused
// too.
bool Holds(const void* buffer, size_t bytes) { return buffer && ConsoleBytesToRegionEnd(buffer) >= bytes; }

// Points the effect loaders at the screen's background, buffers and tiles;
// false, with the battle's set kept, when the screen lent no map or no whole
// work buffers in console memory.
bool Borrow(const MiniEfxConfig& c) {
  // After a true result the caller must call GiveBack; after false nothing was changed and
  // GiveBack is not needed.
  if (!c.bgMap || !Holds(c.bgGfx, kMiniEfxBgGfxBytes) || !Holds(c.mapBuffer, kMiniEfxMapBufferBytes) ||
      !Holds(c.objGfx, kMiniEfxObjGfxBytes)) {
    // Logged once only, since several parts may try to borrow on every frame they draw.
    if (!gLoanLogged) {
      LogWarning(
          "mini spell effect: the screen lent no whole buffers in console memory; the effect draws nothing");
      gLoanLogged = true;
    }
    return false;
  }
  const uint16_t bgTile = c.bgTile & kMiniTileMask;
  const uint16_t objTile = c.objTile & kMiniTileMask;
  EfxResources loan = {};
  loan.bg = static_cast<uint8_t>(c.bg & 3);
  loan.bgPalette = static_cast<uint8_t>(c.bgPalette & 15);
  loan.objPalette = static_cast<uint8_t>(c.objPalette & 15);
  // Keeps the unmasked value for map entries, while the address below is worked out from the low
  // ten bits alone.
  loan.bgTileBase = c.bgTile;
  // Palette in bits 12-15, priority 2 in bits 10-11, tile below: palette 3 and tile 0x40 give
  // 0x3000 + 0x800 + 0x40 = 0x3840.
  loan.oamBase = static_cast<uint16_t>(loan.objPalette << 12 | objTile | kMiniSpritePriorityTwo);
  loan.bgMap = c.bgMap;
  // Each tile takes 32 bytes, so tile 0x100 lands 0x2000 bytes into video memory. Sprite tiles are
  // counted the same way from 0x10000.
  loan.bgTiles = ConsoleAddress<uint8_t>(kVramBase + kMiniTileBytes * bgTile);
  loan.objTiles = ConsoleAddress<uint8_t>(kMiniObjTilesBase + kMiniTileBytes * objTile);
  loan.bgGfxBuffer = c.bgGfx;
  loan.bgTileBuffer = c.mapBuffer;
  loan.objGfxBuffer = c.objGfx;
  loan.bgGfxCapacity = kMiniEfxBgGfxBytes;
  loan.bgTileCapacity = kMiniEfxMapBufferBytes;
  loan.objGfxCapacity = kMiniEfxObjGfxBytes;
  BorrowEfxResources(loan);
  return true;
}

void GiveBack() { UseBattleEfxResources(); }

// Sprite tiles only where the whole 4 KB fits the sprite video memory.
void LoadObjGfx(uint32_t gfx) {
  // A base near the end of sprite memory skips the load instead of running over: tile 896 leaves
  // exactly 128 tiles, or 4 KB, and 897 is already too high.
  if (ConsoleBytesToRegionEnd(CurrentEfxResources().objTiles) >= kMiniEfxObjGfxBytes) {
    LoadEfxObjGfx(gfx, kMiniEfxObjGfxBytes);
  }
}

// Replaces only bits 10-11, so tile and palette stay: 0x3840 with priority 1 becomes 0x3440. The
// priority is not masked and must be 0 to 3.
void SetSpritePriority(AnimInstance* sprite, int priority) {
  sprite->oamBase =
      static_cast<uint16_t>((sprite->oamBase & ~kMiniPriorityMask) | (priority << kMiniPriorityShift));
}

// Call it between Borrow and GiveBack, as the palette, the tiles and the new sprite all use the
// current resource set. One script fills all four slots, so the sprite looks the same whichever
// slot is picked.
AnimInstance* CreateSprite(const AnimInstance* anim, uint32_t script, uint32_t palette, uint32_t gfx,
                           int priority) {
  const uint32_t scripts[4] = {script, script, script, script};
  if (palette) LoadEfxObjPalette(palette, kPaletteBytes);
  if (gfx) LoadObjGfx(gfx);
  return CreateEfxObjAnimFrom(anim, scripts, priority);
}

// A sprite whose state is 0 is already gone and is not deleted twice. Clearing the pointer lets a
// step function drop the sprite and the end handler call this again without effect.
void DropSprite(MiniEfxPartProc* p) {
  if (p->sprite && p->sprite->state != 0) DeleteAnim(p->sprite);
  p->sprite = nullptr;
}

// ---- Backgrounds ----

const EfxFrame* FramesOf(const MiniEfxBgPart& d) { return d.frames ? d.frames : d.source->frames; }

// Loads the first palette and tiles, then places the background. The hook, scroll and blend are
// applied even when the loan is refused; only the loads are skipped.
void StartBgPart(MiniEfxPartProc* p, const MiniEfxBgPart& d, const AnimInstance* anim) {
  const MiniEfxConfig& c = p->config;
  const EfxBgLayer& from = *d.source;
  if (Borrow(c)) {
    // The first source present wins: another part's colour strip, then the layer's own palette,
    // then the first of its per-frame palettes. Zero means nothing to load.
    const uint32_t palette = d.paletteFrom        ? d.paletteFrom->strip
                             : from.palette       ? from.palette
                             : from.framePalettes ? from.framePalettes[0]
                                                  : 0;
    const uint32_t gfx = from.gfx ? from.gfx : from.frameGfx ? from.frameGfx[0] : 0;
    if (palette) LoadEfxBgPalette(palette, kPaletteBytes);
    if (gfx) LoadEfxBgGfx(gfx, kMiniEfxBgGfxBytes);
    GiveBack();
  }
  // Runs after the loan is returned, so the hook sees the battle's resource set again.
  if (c.hook) c.hook();
  const bool right = IsAnimOnRight(anim) != 0;
  const int x = anim ? anim->x : 0, y = anim ? anim->y : 0;
  // The picture is drawn for a unit at its battle place, and the scroll makes up the difference. A
  // right-side unit at x 40 gives 148 - 40 = 108, which moves the picture 108 pixels left to meet
  // it.
  const int sx = right ? kMiniRightUnitX - x : x - kMiniLeftUnitX;
  SetBgScroll(c.bg & 3, sx - c.bgX, kMiniUnitBaseY - (y + c.bgY));
  // Adds to background 1's scroll shadow whatever background was lent, so it has to follow
  // SetBgScroll, which would overwrite the shift.
  if (d.sideShift) {
    BgOffsetShadow& bg1 = gDisplayRegisterShadow.bgOffset[1];
    bg1.x = static_cast<uint16_t>(bg1.x + (right ? -4 : 4));
    bg1.y = static_cast<uint16_t>(bg1.y + 8);
  }
  if (d.blend) SetBlendEffect(kBlendAlpha, d.blendFirst, d.blendSecond, 0);
}

// The blend is restored even if the loan is refused, because StartBgPart may have set it in that
// case too.
void ClearBgPart(MiniEfxPartProc* p) {
  if (Borrow(p->config)) {
    ClearEfxBgMap();
    GiveBack();
  }
  RestoreEfxBlend();
}

// An uncompressed 30 x 20 map, copied plain.
void PutPlainFullScreenMap(const MiniEfxConfig& c, uint32_t map) {
  // The whole map is 30 * 20 entries of 2 bytes, 1200 bytes. If that range cannot be read, the old
  // picture stays.
  const uint16_t* source = RomData<uint16_t>(map, kEfxMapWidth * kEfxMapHeight * 2);
  if (!source) return;
  CopyTilemapRect(source, c.bgMap, kEfxMapWidth, kEfxMapHeight, c.bgPalette & 15, c.bgTile);
  // One bit per background: background 2 asks for upload with the value 4.
  RequestBgMapUpload(1 << (c.bg & 3));
}

// The value v from the frame table indexes the layer's tiles, palettes and maps alike, so those
// lists must run in step. Lists that are absent leave what is already loaded.
void ShowBgFrame(MiniEfxPartProc* p, const MiniEfxBgPart& d, uint16_t v) {
  const MiniEfxConfig& c = p->config;
  const EfxBgLayer& from = *d.source;
  if (Borrow(c)) {
    if (from.frameGfx) LoadEfxBgGfx(from.frameGfx[v], kMiniEfxBgGfxBytes);
    if (d.palettesByValue && from.framePalettes) LoadEfxBgPalette(from.framePalettes[v], kPaletteBytes);
    if (from.nearMaps) {
      if (d.fullScreen) {
        PutPlainFullScreenMap(c, from.nearMaps[v]);
      } else {
        LoadEfxTilemapForSide(!d.mirrored, from.nearMaps[v], from.nearMaps[v]);
      }
    }
    if (d.thunderColumns) {
      // Value 0 fills the two edge columns with the tile 31 past the base, value 1 with the one 80
      // past it, and other values with entry 0.
      const int tile = v == 0   ? c.bgTile + kMiniThunderTileFirst
                       : v == 1 ? c.bgTile + kMiniThunderTileSecond
                                : 0;
      FillTilemapRect(c.bgMap + kMiniThunderColumn, kMiniThunderColumns, kMiniThunderRows, c.bgPalette, tile);
    }
    GiveBack();
  }
  // These go to the battle's effect palette bank whatever the loan.
  for (uint16_t value : d.bankOneValues) {
    // Zero marks an unused entry in the list, so frame value 0 can never ask for this load.
    if (value != 0 && value == v && from.framePalettes)
      LoadEfxBgPalette(from.framePalettes[v], kPaletteBytes);
  }
}

void StepBgPart(Proc* proc, MiniEfxPartProc* p) {
  const MiniEfxBgPart& d = Described<MiniEfxBgPart>(p);
  // Gives a picture number on ticks where the frame changes and a marker value otherwise; the end
  // marker is tested first because it is one of the markers.
  const uint16_t v = StepEfxFrameTable(&p->timer, &p->frameIndex, FramesOf(d));
  if (v == EFX_FRAME_END) {
    ClearBgPart(p);
    // Must be set before ProcTerminate, whose end handler would otherwise clear the background a
    // second time.
    p->finished = 1;
    ProcTerminate(proc);
    return;
  }
  if (v < kEfxFrameMarkers) ShowBgFrame(p, d, v);
}

// ---- Palette cycling ----

void StepColourPart(Proc* proc, MiniEfxPartProc* p) {
  const MiniEfxColourPart& d = Described<MiniEfxColourPart>(p);
  const uint16_t v = StepEfxFrameTable(&p->timer, &p->frameIndex, d.frames);
  if (v == EFX_FRAME_END) {
    ProcTerminate(proc);  // its end forgets the colour pointer
    return;
  }
  if (v >= kEfxFrameMarkers) return;
  // The strip holds palettes back to back, so value 3 starts three palettes in.
  const uint32_t at = d.source->strip + kPaletteBytes * static_cast<uint32_t>(v);
  if (const uint16_t* colors = RomData<uint16_t>(at, kPaletteBytes)) {
    // Writes straight to the lent background palette, so this part needs no loan.
    LoadPaletteData(colors, (p->config.bgPalette & 15) * kPaletteBytes, kPaletteBytes);
  }
}

// ---- Sprites ----

void StartSpritePart(MiniEfxPartProc* p, const MiniEfxSpritePart& d, const AnimInstance* anim) {
  if (!Borrow(p->config)) return;  // no sprite: the part keeps its time
  const EfxObjLayer& from = *d.source;
  p->sprite = CreateSprite(anim, from.scripts[d.scriptIndex & 3], from.palette, from.gfx,
                           d.priority ? d.priority : kMiniDefaultSpritePriority);
  // Given back before the null check, so a failed creation cannot leave the loan in place.
  GiveBack();
  if (!p->sprite) return;
  const bool right = IsAnimOnRight(anim) != 0;
  const int objX = d.addObjOffset ? p->config.objX : 0, objY = d.addObjOffset ? p->config.objY : 0;
  p->sprite->x = static_cast<int16_t>((anim ? anim->x : 0) + (right ? d.dxRight : d.dxLeft) + objX);
  p->sprite->y = static_cast<int16_t>((anim ? anim->y : 0) + d.dy + objY);
  // Stored one higher than the real priority so that 0 can mean "leave as created": 3 here sets
  // priority 2.
  if (d.attrPriority) SetSpritePriority(p->sprite, d.attrPriority - 1);
}

// The timer starts at 0 and is raised before the test, so a lifetime of 30 ends the part on its
// 30th step. It counts even without a sprite.
void StepSpritePart(Proc* proc, MiniEfxPartProc* p) {
  p->timer = static_cast<int16_t>(p->timer + 1);
  if (p->timer < Described<MiniEfxSpritePart>(p).lifetime) return;
  DropSprite(p);
  ProcTerminate(proc);
}

// ---- Blend ramps ----

void StepAlphaPart(Proc* proc, MiniEfxPartProc* p) {
  // With a delay of 5 and 10 steps, the first five ticks do nothing, the sixth sets the starting
  // weight, and the sixteenth sets the final weight and ends the part. The second weight stays at
  // its maximum throughout.
  const MiniEfxAlphaPart& d = Described<MiniEfxAlphaPart>(p);
  const int step = p->timer - d.delay;
  p->timer = static_cast<int16_t>(p->timer + 1);
  if (step < 0) return;
  SetBlendEffect(kBlendAlpha, Interpolate(kCurveLinear, d.from, d.to, step, d.steps), kBlendWeightMax, 0);
  if (step >= d.steps) ProcTerminate(proc);
}

// ---- Starting parts ----

Proc* StartPart(const MiniEfxPartHeader* part, Proc* main, AnimInstance* anim, const MiniEfxConfig& config) {
  // A part under the main process is its child and ends with it; the others stand alone in the
  // tree and run to their own end.
  Proc* proc = part->underMain ? ProcTrySpawn(part->script.commands, main)
                               : ProcTrySpawn(part->script.commands, kMiniEfxTree);
  if (!proc) return nullptr;
  if (part->tag) ProcSetTag(proc, part->tag);
  // Cleared and filled before the kind's own start code, which reads its settings and description
  // from here.
  MiniEfxPartProc* p = PartOf(proc);
  *p = {};
  p->config = config;
  p->part = part;
  switch (part->kind) {
    case kMiniEfxBgPart: {
      const MiniEfxBgPart& d = Described<MiniEfxBgPart>(p);
      // Replaces a main process recorded earlier, so EndMiniEfxProc then stops this background
      // instead.
      if (d.recordAsMain) gMiniEfxMainProc = proc;
      StartBgPart(p, d, anim);
      break;
    }
    case kMiniEfxColourPart: gMiniEfxColourProc = proc; break;
    case kMiniEfxSpritePart: StartSpritePart(p, Described<MiniEfxSpritePart>(p), anim); break;
    case kMiniEfxAlphaPart: break;
  }
  return proc;
}

// ---- Mistyrain's own sprites ----

// The battle sprite's three looks in order: its own script first, unless
// its swaps give every look from the start.
struct MistyrainLook {
  uint32_t script, palette, gfx;
};
MistyrainLook MistyrainLookOf(int n) {
  const EfxObjLayer& battle = kMistyrainObjLayer;
  // If the first swap comes at frame 0 or 1, the layer's own script would hardly be seen, so look
  // 0 is swap 0. Otherwise look 0 is the layer's own and look 1 is swap 0.
  const bool swapsOnly = battle.swapCount > 0 && battle.swaps[0].frame <= 1;
  const int swap = swapsOnly ? n : n - 1;
  if (swap < 0) return {battle.scripts[0], battle.palette, battle.gfx};
  // Past the last swap the look is all zeros, and the caller skips loading its palette and tiles.
  if (swap >= battle.swapCount) return {};
  const EfxScriptSwap& look = battle.swaps[swap];
  return {look.scripts[0], look.palette, look.gfx};
}

// Changes looks on fixed ticks and drops the sprite at the end tick. The sprite starts on a
// placeholder script, so its first real picture comes from the first look.
void StepMistyrainObj(Proc* proc) {
  MiniEfxPartProc* p = PartOf(proc);
  p->timer = static_cast<int16_t>(p->timer + 1);
  if (p->timer >= kMiniMistyrainObjEnd) {
    DropSprite(p);
    ProcTerminate(proc);
    return;
  }
  for (int i = 0; i < kMiniMistyrainObjLooks; ++i) {
    if (kMiniMistyrainObjLookFrames[i] != p->timer) continue;
    const MistyrainLook look = MistyrainLookOf(i);
    const uint32_t* script = RomData<uint32_t>(look.script, 4);
    if (p->sprite && script) {
      // Both the reading position and the loop start move, or the sprite would fall back to the
      // old script at its next loop. The zero timer makes it read the new script without waiting
      // out the old frame.
      p->sprite->pc = p->sprite->loopStart = script;
      p->sprite->timer = 0;
    }
    if (Borrow(p->config)) {
      if (look.palette) LoadEfxObjPalette(look.palette, kPaletteBytes);
      if (look.gfx) LoadObjGfx(look.gfx);
      GiveBack();
    }
  }
}

constexpr ProcCommand kMiniMistyrainObjProc[] = {
    ProcCmdName("efxopMistyrainOBJ"),
    ProcCmdSetOnEnd(MiniEfxPartOnEnd),
    ProcCmdSetRoutine(StepMistyrainObj),
    ProcCmdEnd(),
};

// Restarts the second script on a fixed first tick and then once per period. It never ends itself;
// the timeline stops it.
void StepMistyrainObj2(Proc* proc) {
  MiniEfxPartProc* p = PartOf(proc);
  p->timer = static_cast<int16_t>(p->timer + 1);
  const int since = p->timer - kMiniMistyrainObj2First;
  if (since < 0 || since % kMiniMistyrainObj2Period != 0 || !p->sprite) return;
  if (const uint32_t* script = RomData<uint32_t>(MistyrainObj2Scripts()[1], 4)) {
    p->sprite->pc = p->sprite->loopStart = script;
    p->sprite->timer = 0;
  }
}

constexpr ProcCommand kMiniMistyrainObj2Proc[] = {
    ProcCmdName("efxopMistyrainOBJ2"),
    ProcCmdSetOnEnd(MiniEfxPartOnEnd),
    ProcCmdSetRoutine(StepMistyrainObj2),
    ProcCmdEnd(),
};

// Mistyrain's own sprites, children of its main process at the unit
// animation's place + (dx, dy); `script` null: made on the placeholder.
Proc* StartMistyrainSprite(Proc* main, const ProcCommand* partScript, const uint32_t* script, int dx, int dy,
                           int priority) {
  MiniEfxMain* m = MainOf(main);
  Proc* proc = ProcTrySpawn(partScript, main);
  if (!proc) return nullptr;
  MiniEfxPartProc* p = PartOf(proc);
  *p = {};
  p->config = m->config;
  // Without a script or a loan the process still runs and keeps its time, just with no sprite.
  if (script && Borrow(p->config)) {
    if (AnimInstance* sprite = CreateAnim(script, priority)) {
      // Must be read while the loan is active, because it carries the screen's sprite tile and
      // palette.
      sprite->oamBase = CurrentEfxResources().oamBase;
      p->sprite = sprite;
    }
    GiveBack();
  }
  if (p->sprite && m->anim) {
    p->sprite->x = static_cast<int16_t>(m->anim->x + dx);
    p->sprite->y = static_cast<int16_t>(m->anim->y + dy);
  }
  return proc;
}

// Called once per tick, and starts each piece when the counter reaches its frame. The counter
// begins at 0, so the first background starts on the first tick.
void RunMistyrainTimeline(Proc* proc) {
  MiniEfxMain* m = MainOf(proc);
  switch (m->counter) {
    case 0: StartPart(&kMiniMistyrainBg1.header, proc, m->anim, m->config); break;
    case kMiniMistyrainObjFrame:
      StartMistyrainSprite(proc, kMiniMistyrainObjProc, kEfxPlaceholderScript, 0, 0,
                           kMiniDefaultSpritePriority);
      break;
    case kMiniMistyrainObj2Frame:
      m->obj2 =
          StartMistyrainSprite(proc, kMiniMistyrainObj2Proc, RomData<uint32_t>(MistyrainObj2Scripts()[0], 4),
                               kMiniMistyrainObj2X, kMiniMistyrainObj2Y, kMiniMistyrainObj2Priority);
      break;
    case kMiniMistyrainBg2Frame: StartPart(&kMiniMistyrainBg2.header, proc, m->anim, m->config); break;
    case kMiniMistyrainStopFrame:
      // The stored process may have ended and its slot may have been taken by another. It is
      // stopped only if it is live and still runs the second sprite's script.
      if (m->obj2 && ProcIsLive(m->obj2) && m->obj2->scriptStart == kMiniMistyrainObj2Proc)
        ProcTerminate(m->obj2);
      m->obj2 = nullptr;
      // Stopping the routine lets the script move on to its closing sleep; the return leaves the
      // counter where it is.
      ProcStopRoutine(proc);
      return;
    default: break;
  }
  ++m->counter;
}

// ---- Main processes ----

void EndMainProc(Proc*) { EndMiniEfxProc(); }

// Covers an effect that is ended from outside. EndMiniEfxProc has already cleared the pointer by
// then, so this finds nothing to do on that path.
void ForgetMainProc(Proc* proc) {
  if (gMiniEfxMainProc == proc) gMiniEfxMainProc = nullptr;
}

// Called by the two nameless scripts between their sleeps; a row without a delayed part just waits
// through both.
void StartDelayedPart(Proc* proc) {
  MiniEfxMain* m = MainOf(proc);
  if (m->row->delayed) StartPart(m->row->delayed, proc, m->anim, m->config);
}

// The end handler is set before the sleep so that an early end also clears the pointer.
constexpr ProcCommand kEfxopFireScript[] = {
    ProcCmdName("efxopFire"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxShortLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
constexpr ProcCommand kEfxopThunderScript[] = {
    ProcCmdName("efxopThunder"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxShortLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
// If the row records the background as main, EndMainProc stops that background and this process
// then ends by its own script.
constexpr ProcCommand kEfxopLiveScript[] = {
    ProcCmdName("efxopLive"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxLiveLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
constexpr ProcCommand kEfxopLightningScript[] = {
    ProcCmdName("efxopLightning"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxShortLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
// The timeline routine holds the script here until it stops itself; only then does the tail sleep
// begin.
constexpr ProcCommand kEfxopMistyrainScript[] = {
    ProcCmdName("efxopMistyrain"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSetRoutine(RunMistyrainTimeline),
    ProcCmdSleep(kMiniEfxMistyrainTail),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
constexpr ProcCommand kEfxopMyrrhScript[] = {
    ProcCmdName("efxopMyrrh"),
    ProcCmdSetOnEnd(ForgetMainProc),
    ProcCmdSleep(kMiniEfxShortLife),
    ProcCmdCall(EndMainProc),
    ProcCmdEnd(),
};
// The two effects whose scripts carry no name.
constexpr ProcCommand kMiniEfxKind7Script[] = {
    ProcCmdSetOnEnd(ForgetMainProc), ProcCmdSleep(kMiniEfxKind7Wait), ProcCmdCall(StartDelayedPart),
    ProcCmdSleep(kMiniEfxKind7Tail), ProcCmdCall(EndMainProc),        ProcCmdEnd(),
};
constexpr ProcCommand kMiniEfxKind8Script[] = {
    ProcCmdSetOnEnd(ForgetMainProc), ProcCmdSleep(kMiniEfxKind8Wait), ProcCmdCall(StartDelayedPart),
    ProcCmdSleep(kMiniEfxKind8Tail), ProcCmdCall(EndMainProc),        ProcCmdEnd(),
};

// The kind indexes the row table without a check here, so script and number must belong together.
// Returns null if the animation has no unit record or no process was free; parts that fail to
// start do not change the result.
Proc* StartMiniEfxMain(const ProcCommand* script, int kind, AnimInstance* anim) {
  const MiniUnitAnim* mini = MiniUnitAnimOf(anim);
  if (!mini) return nullptr;
  Proc* main = ProcTrySpawn(script, kMiniEfxTree);
  if (!main) return nullptr;
  MiniEfxMain* m = MainOf(main);
  *m = {};
  // A copy, so the running effect keeps these settings even if the screen changes its own.
  m->config = mini->efxConfig;
  m->row = &kMiniEfxKindRows[kind];
  m->anim = anim;
  // Recorded before the parts start, so that a background marked as main can take the place over.
  if (m->row->recordMain) gMiniEfxMainProc = main;
  if (m->row->liveBlend) SetBlendEffect(kBlendAlpha, 0, kBlendWeightMax, 0);
  for (const MiniEfxPartHeader* part : m->row->parts) {
    // The first null closes the list; entries after a gap would not start.
    if (!part) break;
    StartPart(part, main, anim, m->config);
  }
  return main;
}

// Myrrh: the second palette of the winged form's animation into sprite banks 2 and 3.
void LoadMyrrhPalettes() {
  const uint8_t* packed = gBattleAnimEntries[kMiniMyrrhAnim].palettes;
  if (!packed) return;
  const size_t readable = ConsoleBytesToRegionEnd(packed);
  uint8_t unpacked[kBattlePaletteBufferBytes] = {};
  // The header needs 4 readable bytes. The unpacked size is capped at the local buffer, and on
  // failure the sprite palettes stay as they were.
  if (readable < 4 || !DecompressWithin(packed, readable, unpacked, sizeof unpacked)) return;
  const uint8_t* second = unpacked + kMiniMyrrhPaletteIndex * kPaletteBytes;
  // Sprite palettes follow the 16 background ones, so sprite bank 2 is palette 18 overall.
  for (int bank : kMiniMyrrhBanks)
    LoadPaletteData(second, (kFirstSpritePalette + bank) * kPaletteBytes, kPaletteBytes);
}

void StartMiniEfxNone(AnimInstance*) {}
void StartEfxopFire(AnimInstance* anim) { StartMiniEfxMain(kEfxopFireScript, 1, anim); }
void StartEfxopThunder(AnimInstance* anim) { StartMiniEfxMain(kEfxopThunderScript, 2, anim); }
void StartEfxopLive(AnimInstance* anim) { StartMiniEfxMain(kEfxopLiveScript, 3, anim); }
void StartEfxopLightning(AnimInstance* anim) { StartMiniEfxMain(kEfxopLightningScript, 4, anim); }
void StartEfxopMistyrain(AnimInstance* anim) { StartMiniEfxMain(kEfxopMistyrainScript, 5, anim); }
// The palettes are changed only when the effect really started.
void StartEfxopMyrrh(AnimInstance* anim) {
  if (StartMiniEfxMain(kEfxopMyrrhScript, 6, anim)) LoadMyrrhPalettes();
}
void StartMiniEfxKind7(AnimInstance* anim) { StartMiniEfxMain(kMiniEfxKind7Script, 7, anim); }
void StartMiniEfxKind8(AnimInstance* anim) { StartMiniEfxMain(kMiniEfxKind8Script, 8, anim); }

using MiniEfxStarter = void (*)(AnimInstance* anim);
// Indexed by kind. Each starter also passes its own number to pick the row, so a new kind needs
// its entry at the same position in both tables.
constexpr MiniEfxStarter kMiniEfxStarterTable[] = {
    StartMiniEfxNone,     // 0
    StartEfxopFire,       // 1
    StartEfxopThunder,    // 2
    StartEfxopLive,       // 3
    StartEfxopLightning,  // 4
    StartEfxopMistyrain,  // 5
    StartEfxopMyrrh,      // 6
    StartMiniEfxKind7,    // 7
    StartMiniEfxKind8,    // 8
};
// Catches a missing or extra entry, but not two entries in the wrong order.
static_assert(std::size(kMiniEfxStarterTable) == kMiniEfxKinds);

}  // namespace

// Runs for any end of a part, natural or forced, and also for Mistyrain's own sprites, whose part
// is null.
void MiniEfxPartOnEnd(Proc* proc) {
  MiniEfxPartProc* p = PartOf(proc);
  // A background ended with its effect before its end marker still takes
  // its picture away.
  if (p->part && p->part->kind == kMiniEfxBgPart && !p->finished) ClearBgPart(p);
  DropSprite(p);
  if (gMiniEfxMainProc == proc) gMiniEfxMainProc = nullptr;
  if (gMiniEfxColourProc == proc) gMiniEfxColourProc = nullptr;
}

// The part must not be null here; Mistyrain's own sprites have their own step routines instead.
void MiniEfxPartStep(Proc* proc) {
  MiniEfxPartProc* p = PartOf(proc);
  switch (p->part->kind) {
    case kMiniEfxBgPart: StepBgPart(proc, p); break;
    case kMiniEfxColourPart: StepColourPart(proc, p); break;
    case kMiniEfxSpritePart: StepSpritePart(proc, p); break;
    case kMiniEfxAlphaPart: StepAlphaPart(proc, p); break;
  }
}

void StartMiniEfxByIndex(AnimInstance* anim) {
  const MiniUnitAnim* mini = MiniUnitAnimOf(anim);
  if (!mini) return;
  // Kept: a screen's kind past the table starts nothing.
  const uint16_t kind = mini->efxConfig.kind;
  // Kind 0 passes this test and reaches a starter that does nothing.
  if (kind >= kMiniEfxKinds) return;
  kMiniEfxStarterTable[kind](anim);
}

// The pointer is cleared before the process is ended, so the end handlers find it already null.
// Calling this with no effect running does nothing.
void EndMiniEfxProc() {
  Proc* proc = gMiniEfxMainProc;
  gMiniEfxMainProc = nullptr;
  if (proc && ProcIsLive(proc)) ProcTerminate(proc);
}

// Stops only the palette cycling; the main process and its other parts go on.
void EndMiniEfx() {
  Proc* proc = gMiniEfxColourProc;
  gMiniEfxColourProc = nullptr;
  if (proc && ProcIsLive(proc)) ProcTerminate(proc);
}

// Forgets both processes without ending them. One still running carries on, but the End functions
// can no longer reach it.
void ClearMiniEfxPointers() {
  gMiniEfxMainProc = nullptr;
  gMiniEfxColourProc = nullptr;
}

// Null when no effect is running; may be a background rather than the main process.
Proc* MiniEfxMainProc() { return gMiniEfxMainProc; }
Proc* MiniEfxColourProc() { return gMiniEfxColourProc; }
