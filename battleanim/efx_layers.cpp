/*
 * Runs battle effects from constant descriptors. StartEfxMember starts a timeline proc for a
 * caster, and EfxTimelineStep counts its frames and carries out the rows due on each, such as
 * sounds, quakes, hits and new layers. A layer is a proc whose EffectProc points to its
 * descriptor; EfxLayerStep picks the step routine by kind, and most of those routines end the proc
 * when a table, script or lifetime runs out. EfxLayerOnEnd is the clean-up that drops an owned
 * sprite and gives back the live count. Starters fill fields the step routines read, so a layer
 * needs the starter of its own kind.
 */
#include "battleanim/efx_layers.h"

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/hit_sparks.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_palette.h"
#include "battleanim/round_table.h"
#include "battleanim/spell_cast_fx.h"
#include "data/weapon_skill_efx_rows.h"
#include "engine/core/curves.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kEfxBgFrameGfxSize = 0x2000;
constexpr int kEfxObjSwapGfxSize = 0x1000;
constexpr int kSoundCurve = 1;

// Every descriptor opens with its header, so the header's address is the
// descriptor's.
template <typename Layer>
const Layer& LayerOf(const EfxLayerHeader* header) {
  // Nothing checks the type, so the caller must pick Layer from the header's kind.
  return *reinterpret_cast<const Layer*>(header);
}

template <typename Layer>
const Layer& LayerOf(const EffectProc* e) {
  return LayerOf<Layer>(static_cast<const EfxLayerHeader*>(e->descriptor));
}

// A proc of `script` in `tree` with a cleared user area for `owner`,
// counted when asked. Null, counting nothing, when no proc is free.
Proc* SpawnEffectProc(const ProcCommand* script, int tree, AnimInstance* owner, EfxLayerKind kind,
                      bool counted) {
  Proc* proc = ProcTrySpawn(script, tree);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  *e = {};
  e->owner = owner;
  e->kind = kind;
  if (counted) {
    TakeEfxLiveSubProc();
    e->counted = 1;
  }
  return proc;
}

// A proc of the descriptor's script in its tree, counted unless the
// descriptor says otherwise.
Proc* SpawnEfxProc(const EfxLayerHeader& header, AnimInstance* owner) {
  Proc* proc = SpawnEffectProc(header.script.commands, header.tree, owner, header.kind,
                               !header.uncounted && header.kind != kEfxLayerTimeline);
  if (!proc) return nullptr;
  if (header.tag) ProcSetTag(proc, header.tag);
  // Only the address is stored, so the descriptor must outlive the proc.
  EfxProcOf(proc)->descriptor = &header;
  return proc;
}

int XOf(const AnimInstance* anim) { return anim ? anim->x : 0; }

AnimInstance* Opponent(AnimInstance* anim) { return anim ? GetOpponentAnim(anim) : nullptr; }

// The reset runs before the side offset, so rules that ask for both end with the offset. At
// distance mode 0 the side rules add nothing, except kEfxScrollSideAlways. An owner on the right
// gets 232 and one on the left 24; the reversed rules swap them. On a map 256 pixels wide, 232
// equals -24.
void ApplyScroll(EfxScrollRule rule, const AnimInstance* owner) {
  if (rule == kEfxScrollReset || rule == kEfxScrollResetThenSide || rule == kEfxScrollResetThenSideReversed) {
    ResetEfxBgOffset();
  }
  if ((rule == kEfxScrollSide || rule == kEfxScrollResetThenSide || rule == kEfxScrollSideEveryStep) &&
      BattleAnimDistanceMode() != 0) {
    SetEfxBgOffset(IsAnimOnRight(owner) ? 232 : 24, 0);
  }
  if ((rule == kEfxScrollSideReversed || rule == kEfxScrollResetThenSideReversed) &&
      BattleAnimDistanceMode() != 0) {
    SetEfxBgOffset(IsAnimOnRight(owner) ? 24 : 232, 0);
  }
  if (rule == kEfxScrollSideAlways) SetEfxBgOffset(IsAnimOnRight(owner) ? 232 : 24, 0);
}

void ApplyFill(const EfxColumnFill& fill, const AnimInstance* owner, int value) {
  if (fill.width == 0) return;
  // modes is a bit set of distance modes: 6 allows modes 1 and 2, and 0 allows all.
  if (fill.modes && !(fill.modes & (1 << BattleAnimDistanceMode()))) return;
  const EfxResources& res = CurrentEfxResources();
  int column = fill.column;
  // Ignores the descriptor's column and blanks the outermost ones on the owner's own side: the
  // last for the right, the first for the left.
  if (fill.kind == kEfxFillBlankSide) column = IsAnimOnRight(owner) ? kMapBufferWidth - fill.width : 0;
  // Clamps the rectangle to the buffer, which is treated as having as many rows as columns. A fill
  // 5 wide that starts two columns before the edge is cut to 2, so it does not run into the next
  // row.
  column = column < kMapBufferWidth ? column : kMapBufferWidth - 1;
  const int row = fill.row < kMapBufferWidth ? fill.row : kMapBufferWidth - 1;
  const int width = column + fill.width > kMapBufferWidth ? kMapBufferWidth - column : fill.width;
  const int height = row + fill.height > kMapBufferWidth ? kMapBufferWidth - row : fill.height;
  uint16_t* const corner = res.bgMap + row * kMapBufferWidth + column;
  if (fill.kind == kEfxFillAddBank) {
    AddToTilemapRect(corner, width, height, res.bgPalette, res.bgTileBase);
  } else {
    // Only kEfxFillEntry with a table uses value; otherwise the cells get 0.
    const uint16_t entry = fill.kind == kEfxFillEntry && fill.entries ? fill.entries[value] : 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) corner[y * kMapBufferWidth + x] = entry;
    }
  }
  RequestBgMapUpload(1 << res.bg);
}

int BySide(int value, const AnimInstance* owner) { return IsAnimOnRight(owner) ? -value : value; }

// Adds to the scroll it finds, so both background starters call it after ApplyScroll has dealt
// with the offset.
void StartMotion(const EfxScrollMotion& m, const AnimInstance* owner) {
  if (m.startDx == 0 && m.startDy == 0) return;
  const int bg = CurrentEfxResources().bg;
  SetBgScroll(bg, GetBgScrollWord(bg) + BySide(m.startDx, owner), GetBgScrollY(bg) + m.startDy);
}

// One step of the motion; timer3 counts the steps.
void StepMotion(const EfxScrollMotion& m, EffectProc* e) {
  const int bg = CurrentEfxResources().bg;
  e->timer3 = static_cast<int16_t>(e->timer3 + 1);
  // The position comes from the step count and not from the last scroll: stepDx 3 with wrapX 8
  // gives 3, 6, 1. y is forced to 0.
  if (m.wrapX) {
    SetBgScroll(bg, e->timer3 * m.stepDx % m.wrapX, 0);
  } else if (m.stepDx || m.stepDy) {
    SetBgScroll(bg, GetBgScrollWord(bg) + m.stepDx, GetBgScrollY(bg) + m.stepDy);
  }
  // The sweep replaces the x set above. sweepFrom 10 with sweepSteps 5 covers steps 10 to 14 and
  // reaches sweepTo on the last; sweepFrom 0 means no sweep.
  const int sweepStep = e->timer3 - m.sweepFrom;
  if (m.sweepFrom && sweepStep >= 0 && sweepStep < m.sweepSteps) {
    const int last = m.sweepSteps > 1 ? m.sweepSteps - 1 : 1;
    SetBgScroll(bg, Interpolate(kCurveLinear, 0, BySide(m.sweepTo, e->owner), sweepStep, last),
                GetBgScrollY(bg));
  }
}

void WindowsOff(uint8_t off) {
  if (off) TurnEfxWindowsOff();
}

void LoadMap(EfxMapCopy copy, const AnimInstance* owner, uint32_t nearMap, uint32_t farMap, int width,
             int height) {
  switch (copy) {
    case kEfxMapCompressed: LoadEfxTilemap(owner, nearMap, farMap); break;
    case kEfxMapSized: LoadEfxTilemapSized(owner, nearMap, width, height); break;
    case kEfxMapSizedPlain: LoadEfxTilemapSizedPlain(nearMap, width, height); break;
    case kEfxMapFullScreen: LoadEfxTilemapFullScreen(owner, nearMap, farMap); break;
  }
}

void EndBackground(uint8_t end) {
  if (end & kEfxEndClearMap) ClearEfxBgMap();
  if (end & kEfxEndRestoreBlend) RestoreEfxBlend();
  if (end & kEfxEndResetOffset) ResetEfxBgOffset();
}

// BG layer.

void StartBg(const EfxBgLayer& d, AnimInstance* owner) {
  // A palette or gfx of 0 keeps what is already loaded. No map is drawn here; the first one comes
  // from StepBg.
  if (d.palette) LoadEfxBgPalette(d.palette, kPaletteBytes);
  if (d.gfx) LoadEfxBgGfx(d.gfx, d.gfxSize);
  if (d.blend) SetupEfxBlend();
  ApplyScroll(d.scroll, owner);
  StartMotion(d.motion, owner);
  WindowsOff(d.windowsOff);
}

void StepBg(Proc* proc, EffectProc* e) {
  const EfxBgLayer& d = LayerOf<EfxBgLayer>(e);
  // Set again before each step: another layer or starter may have moved
  // BG1 since.
  if (d.scroll == kEfxScrollSideEveryStep) ApplyScroll(d.scroll, e->owner);
  // Runs on waiting steps too, so the scroll moves between frame changes.
  StepMotion(d.motion, e);
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, d.frames);
  if (v == EFX_FRAME_END) {
    EndBackground(d.end);
    ProcTerminate(proc);
    return;
  }
  if (v >= kEfxFrameMarkers) return;
  // work[0] holds the value shown last, plus 1.
  if (d.valueSounds && e->work[0] != v + 1) {
    const EfxPlacedSound& s = d.valueSounds[v];
    PlayEfxSound(s.sound, kBattleSoundVolume, s.x, s.curve);
  }
  // The added 1 keeps frame value 0 apart from the cleared state, so a first frame of 0 still
  // sounds, while a held value does not sound again.
  e->work[0] = static_cast<int16_t>(v + 1);
  if (d.frameGfx && d.frameGfx[v] != e->loadedGfx) {
    e->loadedGfx = d.frameGfx[v];
    LoadEfxBgGfx(e->loadedGfx, kEfxBgFrameGfxSize);
  }
  if (d.framePalettes) LoadEfxBgPalette(d.framePalettes[v], kPaletteBytes);
  if (!d.nearMaps) return;
  LoadMap(d.copy, e->owner, d.nearMaps[v], d.farMaps ? d.farMaps[v] : d.nearMaps[v], d.width, d.height);
  ApplyFill(d.fill, e->owner, v);
}

// BGCOL layer.

void LoadStripPalette(const EfxBgColLayer& d, int v) {
  if (d.transform == kEfxColorsAsStored) {
    LoadEfxBgPalette(d.strip + kPaletteBytes * static_cast<uint32_t>(v), kPaletteBytes);
    return;
  }
  uint16_t colors[kColorsPerPalette];
  if (d.transform == kEfxColorsByRoutine) {
    if (!d.colors || !d.colors(v, colors)) return;
  } else {
    const uint16_t* stored = RomData<uint16_t>(d.strip, kPaletteBytes);
    if (!stored) return;
    for (int i = 0; i < kColorsPerPalette; ++i) colors[i] = stored[i];
    // In this mode v is the fade amount; the same stored palette is read for each frame.
    FadePaletteToWhite(colors, 0, 1, v);
  }
  LoadPaletteData(colors, CurrentEfxResources().bgPalette * kPaletteBytes, kPaletteBytes);
}

// With sleep 5 the first five steps do nothing and the sixth reads the table's first entry.
void StepBgCol(Proc* proc, EffectProc* e) {
  const EfxBgColLayer& d = LayerOf<EfxBgColLayer>(e);
  // work[0] counts the steps slept.
  if (e->work[0] < d.sleep) {
    ++e->work[0];
    return;
  }
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, d.frames);
  if (v == EFX_FRAME_END) {
    if (d.end & kEfxEndRestoreBlend) RestoreEfxBlend();
    ProcTerminate(proc);  // the palette stays loaded
    return;
  }
  if (v < kEfxFrameMarkers) LoadStripPalette(d, v);
}

// OBJ layer.

void PlaceSpriteX(EffectProc* e, const EfxObjLayer& d) {
  // The descriptor's offset and the one from StartObjAt add up, then flip for an owner on the left
  // unless dxEitherSide is set. For 10 + 5 and an owner at 100, the sprite stands at 115 on the
  // right and at 85 on the left.
  const int dx = d.dx + e->work[0];
  e->anim->x = static_cast<int16_t>(e->owner->x + (IsAnimOnRight(e->owner) || d.dxEitherSide ? dx : -dx));
}

void PlaceSprite(EffectProc* e, const EfxObjLayer& d) {
  if (!e->anim || !e->owner) return;
  PlaceSpriteX(e, d);
  e->anim->y = static_cast<int16_t>(e->owner->y + d.dy + e->work[1]);
}

void StartObj(Proc* proc, const EfxObjLayer& d, AnimInstance* owner) {
  EffectProc* e = EfxProcOf(proc);
  if (d.palette) LoadEfxObjPalette(d.palette, kPaletteBytes);
  if (d.gfx) LoadEfxObjGfx(d.gfx, d.gfxSize);
  const int priority = d.priority ? d.priority : 120;
  e->anim = d.onPlaceholder ? CreateEfxObjAnimOn(owner, kEfxPlaceholderScript, priority)
                            : CreateEfxObjAnimFrom(owner, d.scripts, priority);
  if (!e->anim) return;  // no instance: the layer keeps its time and draws nothing
  if (d.gfxFrom == kEfxObjUnitTiles && owner) {
    // Takes tiles, bank and priority from the unit; the next case takes only the palette bank in
    // the top four bits.
    e->anim->oamBase = owner->oamBase;
  } else if (d.gfxFrom == kEfxObjUnitPalette && owner) {
    e->anim->oamBase = static_cast<uint16_t>((e->anim->oamBase & 0x0FFF) | (owner->oamBase & 0xF000));
  } else if (d.gfxFrom == kEfxObjFacingTiles && owner) {
    // Of the base only the priority stays; the facing side's bank and tiles.
    const uint16_t facing = IsAnimOnRight(owner) ? 0x7000 | 512 : 0x9000 | 768;
    e->anim->oamBase = static_cast<uint16_t>((e->anim->oamBase & kAnimOamPriorityBits) | facing);
  }
  e->anim->oamAttrAdd += d.attrAdd;
  // Stored plus 1 so that 0 can mean unchanged: 3 puts priority 2 into the two bits from bit 10.
  if (d.attrPriority) {
    e->anim->oamBase =
        static_cast<uint16_t>((e->anim->oamBase & ~kAnimOamPriorityBits) | ((d.attrPriority - 1) << 10));
  }
  PlaceSprite(e, d);
}

void DropSprite(EffectProc* e) {
  // State 0 marks an instance that is already gone. Clearing the pointer makes a second call do
  // nothing.
  if (e->anim && e->anim->state != 0) DeleteAnim(e->anim);
  e->anim = nullptr;
}

void StepObj(Proc* proc, EffectProc* e) {
  const EfxObjLayer& d = LayerOf<EfxObjLayer>(e);
  // Counted up first, so frame numbers in sounds and swaps start at 1.
  e->timer = static_cast<int16_t>(e->timer + 1);
  for (int i = 0; i < d.soundCount; ++i) {
    const EfxTimedSound& s = d.sounds[i];
    if (s.frame != e->timer) continue;
    PlayEfxSound(s.sound, kBattleSoundVolume, XOf(s.at == kEfxAtCaster ? e->owner : Opponent(e->owner)),
                 kSoundCurve);
  }
  for (int i = 0; i < d.swapCount; ++i) {
    if (d.swaps[i].frame != e->timer || !e->anim) continue;
    // Four scripts in the order near left, near right, far left, far right.
    const uint32_t address =
        d.swaps[i].scripts[(BattleAnimDistanceMode() == 0 ? 0 : 2) + IsAnimOnRight(e->owner)];
    if (const uint32_t* script = RomData<uint32_t>(address, 4)) {
      // loopStart moves too, so a loop returns into the new script and not the old one; a zero
      // timer drops the old script's remaining wait.
      e->anim->pc = e->anim->loopStart = script;
      e->anim->timer = 0;
    }
    if (d.swaps[i].palette) LoadEfxObjPalette(d.swaps[i].palette, kPaletteBytes);
    if (d.swaps[i].gfx) LoadEfxObjGfx(d.swaps[i].gfx, kEfxObjSwapGfxSize);
  }
  // Only x follows: a quake shakes the owner up and down, and the sprite
  // keeps the height it started at.
  if (d.follow && e->anim && e->owner) PlaceSpriteX(e, d);
  // With no lifetime the script decides, and a missing sprite counts as finished; a lifetime above
  // 0 ignores the script's end.
  const bool scriptDone = !e->anim || e->anim->state == 0 || (e->anim->control & kAnimSignalEnd);
  if (d.lifetime > 0 ? e->timer >= d.lifetime : scriptDone) {
    // Letting go of the pointer first means that DropSprite, and EfxLayerOnEnd after it, leave the
    // sprite alive.
    if (d.keepSprite) e->anim = nullptr;
    DropSprite(e);
    ProcTerminate(proc);
  }
}

// Static BG layer.

// The width and height of a static layer's map in the effect tile buffer.
bool IsSizedCopy(EfxMapCopy copy) { return copy == kEfxMapSized || copy == kEfxMapSizedPlain; }
int StaticMapWidth(const EfxStaticBgLayer& d) { return IsSizedCopy(d.copy) ? d.width : kEfxMapWidth; }
int StaticMapHeight(const EfxStaticBgLayer& d) { return IsSizedCopy(d.copy) ? d.height : kEfxMapHeight; }

void StartStaticBg(const EfxStaticBgLayer& d, AnimInstance* owner) {
  if (d.palette) LoadEfxBgPalette(d.palette, kPaletteBytes);
  if (d.gfx) LoadEfxBgGfx(d.gfx, d.gfxSize);
  // A map with copySteps is unpacked once into the tile buffer, and StepStaticBg puts it on screen
  // during the first steps. Clearing the BG map keeps the previous one from showing until then.
  if (d.copySteps) {
    ClearEfxBgMap();
    const bool near = IsSizedCopy(d.copy) || BattleAnimDistanceMode() == 0 || !d.farMap;
    DecompressEfxTilemap(near ? d.nearMap : d.farMap);
  } else {
    LoadMap(d.copy, owner, d.nearMap, d.farMap ? d.farMap : d.nearMap, d.width, d.height);
  }
  ApplyScroll(d.scroll, owner);
  StartMotion(d.motion, owner);
  if (d.blend) SetupEfxBlend();
  WindowsOff(d.windowsOff);
  ApplyFill(d.fill, owner, 0);
}

void StepStaticBg(Proc* proc, EffectProc* e) {
  const EfxStaticBgLayer& d = LayerOf<EfxStaticBgLayer>(e);
  StepMotion(d.motion, e);
  e->timer = static_cast<int16_t>(e->timer + 1);
  // The timer is at least 1 here, so copySteps 0 copies nothing and 3 copies on steps 1 to 3.
  if (e->timer <= d.copySteps) PutEfxTileBuffer(e->owner, StaticMapWidth(d), StaticMapHeight(d));
  if (e->timer < d.lifetime) return;
  EndBackground(d.end);
  ProcTerminate(proc);
}

// Particle emitter.

Proc* StartObjAt(const EfxObjLayer& d, AnimInstance* owner, int dx, int dy) {
  Proc* proc = SpawnEfxProc(d.header, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  // The offsets must be in place before StartObj, whose PlaceSprite reads them.
  e->work[0] = static_cast<int16_t>(dx);
  e->work[1] = static_cast<int16_t>(dy);
  StartObj(proc, d, owner);
  return proc;
}

// The x offset handed to a particle placed from the owner: the particle's
// placement negates it on the left side.
int EmitterDx(EfxEmitPlace place, int x, const AnimInstance* owner) {
  // Followed through PlaceSpriteX with x = 10, no descriptor dx and dxEitherSide unset: mirrored
  // lands at +10 for a right owner and -10 for a left one, facing at -10 and +10, and the default
  // at +10 for both, because its own sign change cancels the later one.
  switch (place) {
    case kEfxEmitFromOwnerMirrored: return x;
    case kEfxEmitFromOwnerFacing: return -x;
    default: return IsAnimOnRight(owner) ? x : -x;
  }
}

void StepEmitter(Proc* proc, EffectProc* e) {
  const EfxEmitterLayer& d = LayerOf<EfxEmitterLayer>(e);
  e->timer = static_cast<int16_t>(e->timer + 1);
  const int interval = d.interval ? d.interval : 1;
  const int sinceFirst = e->timer - (d.firstStep ? d.firstStep : 1);
  // With firstStep 3, interval 4 and count 3 it emits on steps 3, 7 and 11.
  if (e->emitted < d.count && sinceFirst >= 0 && sinceFirst % interval == 0) {
    const int n = e->emitted;
    EfxPoint at = {0, 0};
    // Positions repeat when there are fewer of them than particles: with 3, particle 4 uses
    // position 1, both counted from 0.
    if (d.positions && d.positionCount) at = d.positions[n % d.positionCount];
    if (d.particle && d.place == kEfxEmitOnScreen) {
      Proc* particle = StartEfxObjLayer(*d.particle, e->owner);
      if (AnimInstance* sprite = particle ? EfxProcOf(particle)->anim : nullptr) {
        sprite->x = at.x;
        sprite->y = at.y;
      }
    } else if (d.particle) {
      StartObjAt(*d.particle, e->owner, EmitterDx(d.place, at.x, e->owner), at.y);
    }
    if (d.emit) d.emit(d, e->owner, n);
    if (const uint16_t sound = d.sounds[n & 1]) {
      PlayEfxSound(sound, kBattleSoundVolume, XOf(e->owner), kSoundCurve);
    }
    ++e->emitted;
  }
  // A lifetime above 0 ends the emitter even if particles are still due; otherwise it ends with
  // the last one.
  if (d.lifetime > 0 ? e->timer >= d.lifetime : e->emitted >= d.count) ProcTerminate(proc);
}

// Sound follower.

void StepSoundFollower(Proc*, EffectProc* e) {
  // There is no end test here, so the follower runs until something else ends its proc. An
  // interval of 8 plays on steps 8, 16 and so on.
  const EfxSoundFollower& d = LayerOf<EfxSoundFollower>(e);
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer < d.interval) return;
  e->timer = 0;
  int x = XOf(e->owner);
  const int32_t centre = e->owner ? GetAnimSpriteCentreX(e->owner) : kNoAnimCentre;
  if (centre != kNoAnimCentre) x += centre;
  PlayEfxSound(d.sound, kBattleSoundVolume, x, kSoundCurve);
}

// Whole-screen fade over the flash palette.

constexpr int16_t kFadeHold = 0;
constexpr int16_t kFadeRamp = 1;
constexpr int16_t kFadeDone = 2;

// work[0] goes from hold to ramp to done. With timer2 = 2 and timer3 = 4 a fade out shows level 0
// for three steps, then 0, 4, 8, 12, 16, because both tests use greater-than. One more step asks
// for the normal palette again and ends the proc.
void StepFade(Proc* proc, EffectProc* e) {
  const EfxFadeLayer& d = LayerOf<EfxFadeLayer>(e);
  int16_t& step = e->work[0];
  if (step == kFadeDone) {
    RequestPaletteUpload();  // the palette buffer's colours come back
    ProcTerminate(proc);
    return;
  }
  if (d.fadeKind == kEfxFadeFlash) {
    WriteFlashPaletteToHardware(d.keptBanks);
    e->timer = static_cast<int16_t>(e->timer + 1);
    // A flash has no ramp: it writes the same colours for timer2 steps, and at least once.
    if (e->timer >= e->timer2) step = kFadeDone;
    return;
  }
  const bool out = d.fadeKind == kEfxFadeWhiteOut || d.fadeKind == kEfxFadeBlackOut;
  const bool white = d.fadeKind == kEfxFadeWhiteOut || d.fadeKind == kEfxFadeWhiteIn;
  int level;
  if (step == kFadeHold) {
    level = out ? 0 : 16;
  } else {
    level = out ? Interpolate(kCurveLinear, 0, 16, e->timer, e->timer3)
                : Interpolate(kCurveLinear, 16, 0, e->timer, e->timer3);
  }
  if (white) {
    WhitenFlashPaletteFromBuffer(level);
  } else {
    DarkenFlashPaletteFromBuffer(level);
  }
  WriteFlashPaletteToHardware(d.keptBanks);
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (step == kFadeHold && e->timer > e->timer2) {
    e->timer = 0;
    step = kFadeRamp;
  } else if (step == kFadeRamp && e->timer > e->timer3) {
    step = kFadeDone;
  }
}

// Timeline.

void RunHit(EffectProc* e, AnimInstance* caster, AnimInstance* opponent, int kind) {
  if (opponent) opponent->roundState |= kRoundStateHitMark;
  switch (kind) {
    case kEfxHitStandard: StartHitOnAnim(opponent, e->isMiss); break;
    case kEfxHitWeapon:
      StartHitOnAnim(opponent, e->isMiss);
      // Sparks need a change in HP. A critical one is started on the opponent without asking
      // isMiss; the normal one is started from the caster and only on a hit.
      if (opponent && GetRoundHpOutcome(opponent) != kHpUnchanged) {
        if (caster && IsCriticalAnimMode(caster)) {
          StartCriticalHitEffect(opponent);
        } else if (!e->isMiss) {
          StartNormalHitEffect(caster);
        }
      }
      // Stands outside the HP test, so a blow without damage still sounds.
      if (!e->isMiss && opponent) PlayHitSound(opponent);
      break;
    case kEfxHitDrain: StartHitMissReaction(opponent, e->isMiss); break;
    case kEfxHitHeal: StartHpBarLive(opponent); break;
    case kEfxHitStatus: StartStatusHitOnAnim(opponent, e->isMiss); break;
    default: break;
  }
}

// Clears the active flag that StartEfxMember set and returns false, so no further row runs on this
// step.
bool RunEnd(Proc* proc, AnimInstance* opponent, int bits) {
  ClearEfxActive();
  if (bits & kEfxEndGlow) EndSpellCastFx();
  const bool mark = (bits & kEfxEndTurnMarkAlways) ||
                    ((bits & kEfxEndTurnMark) && opponent && GetRoundKind(opponent) != kRoundNone);
  if (mark && opponent) opponent->roundState |= kRoundStateNextRound;
  ProcStopRoutine(proc);
  return false;
}

}  // namespace

void EfxLayerOnEnd(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  // Only these kinds own the sprite in anim. A fade keeps the caller's instance there, which must
  // not be deleted.
  if (e->kind == kEfxLayerObj || e->kind == kEfxLayerRoutine) {
    // Covers a layer ended from outside before StepObj let go of the sprite.
    if (e->kind == kEfxLayerObj && LayerOf<EfxObjLayer>(e).keepSprite) e->anim = nullptr;
    DropSprite(e);
  }
  if (e->counted) {
    e->counted = 0;
    GiveBackEfxLiveSubProc();
  }
}

// A timeline does not belong here: it has its own step in EfxTimelineStep, and this switch would
// end it.
void EfxLayerStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  switch (e->kind) {
    case kEfxLayerBg: StepBg(proc, e); break;
    case kEfxLayerBgCol: StepBgCol(proc, e); break;
    case kEfxLayerObj: StepObj(proc, e); break;
    case kEfxLayerStaticBg: StepStaticBg(proc, e); break;
    case kEfxLayerEmitter: StepEmitter(proc, e); break;
    case kEfxLayerSoundFollower: StepSoundFollower(proc, e); break;
    case kEfxLayerFade: StepFade(proc, e); break;
    case kEfxLayerRoutine: LayerOf<EfxRoutineLayer>(e).step(proc, e); break;
    default: ProcTerminate(proc); break;
  }
}

Proc* StartEfxLayer(const EfxLayerHeader* layer, AnimInstance* owner) {
  if (!layer) return nullptr;
  switch (layer->kind) {
    case kEfxLayerBg: return StartEfxBgLayer(LayerOf<EfxBgLayer>(layer), owner);
    case kEfxLayerBgCol: return StartEfxBgColLayer(LayerOf<EfxBgColLayer>(layer), owner);
    case kEfxLayerObj: return StartEfxObjLayer(LayerOf<EfxObjLayer>(layer), owner);
    case kEfxLayerStaticBg: return StartEfxStaticBgLayer(LayerOf<EfxStaticBgLayer>(layer), owner);
    case kEfxLayerEmitter: return StartEfxEmitter(LayerOf<EfxEmitterLayer>(layer), owner);
    case kEfxLayerSoundFollower: return StartEfxSoundFollower(LayerOf<EfxSoundFollower>(layer), owner);
    // Started this way, a fade has no hold or ramp time; timeline rows give the times through
    // kEfxActFlash.
    case kEfxLayerFade: return StartEfxFade(LayerOf<EfxFadeLayer>(layer), owner, 0, 0);
    case kEfxLayerRoutine: return StartEfxRoutineLayer(LayerOf<EfxRoutineLayer>(layer), owner);
    default: return nullptr;
  }
}

Proc* StartEfxBgLayer(const EfxBgLayer& layer, AnimInstance* owner) {
  Proc* proc = SpawnEfxProc(layer.header, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  // StepBg reads the descriptor and not these copies, so changing them does not change the layer.
  e->frameTable = layer.frames;
  e->gfxTableA = layer.nearMaps;
  e->gfxTableB = layer.farMaps ? layer.farMaps : layer.nearMaps;
  e->link2.anim = owner;
  StartBg(layer, owner);
  return proc;
}

Proc* StartEfxBgColLayer(const EfxBgColLayer& layer, AnimInstance* owner) {
  Proc* proc = SpawnEfxProc(layer.header, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->frameTable = layer.frames;
  e->link1.anim = owner;
  // Stored plus 1, so 1 loads strip 0. The colours are then there while the layer still sleeps.
  if (layer.loadFirst) LoadStripPalette(layer, layer.loadFirst - 1);
  return proc;
}

Proc* StartEfxObjLayer(const EfxObjLayer& layer, AnimInstance* owner) {
  return StartObjAt(layer, owner, 0, 0);
}

Proc* StartEfxStaticBgLayer(const EfxStaticBgLayer& layer, AnimInstance* owner) {
  Proc* proc = SpawnEfxProc(layer.header, owner);
  if (!proc) return nullptr;
  EfxProcOf(proc)->link2.anim = owner;
  StartStaticBg(layer, owner);
  return proc;
}

Proc* StartEfxEmitter(const EfxEmitterLayer& layer, AnimInstance* owner) {
  return SpawnEfxProc(layer.header, owner);
}

Proc* StartEfxSoundFollower(const EfxSoundFollower& layer, AnimInstance* sprite) {
  return SpawnEfxProc(layer.header, sprite);
}

Proc* StartEfxFade(const EfxFadeLayer& layer, AnimInstance* anim, int hold, int fade) {
  Proc* proc = SpawnEfxProc(layer.header, anim);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->anim = anim;
  e->timer2 = static_cast<int16_t>(hold);
  e->timer3 = static_cast<int16_t>(fade);
  // With noFill the colours already in gFlashPalette are used, so they must be set elsewhere.
  if (layer.fadeKind == kEfxFadeFlash && !layer.noFill) {
    for (uint16_t& color : gFlashPalette) color = layer.color;
  }
  return proc;
}

// Sets no descriptor, so script must bring its own step routine and not use EfxLayerStep. Because
// of the emitter kind, EfxLayerOnEnd gives back the count but leaves any sprite in anim alone.
Proc* StartEfxCountedProc(const ProcCommand* script, AnimInstance* owner, int tree) {
  return SpawnEffectProc(script, tree, owner, kEfxLayerEmitter, true);
}

Proc* StartEfxRoutineLayer(const EfxRoutineLayer& layer, AnimInstance* owner) {
  Proc* proc = SpawnEfxProc(layer.header, owner);
  if (proc && layer.start) layer.start(proc, EfxProcOf(proc));
  return proc;
}

Proc* StartEfxScreenSprite(const EfxRoutineLayer& layer, AnimInstance* owner, uint32_t script, int lifetime,
                           int x, int y, int attrPriority) {
  Proc* proc = StartEfxRoutineLayer(layer, owner);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->timer2 = static_cast<int16_t>(lifetime);
  e->anim = CreateEfxObjAnim(owner, script, script, script, script);
  if (e->anim) {
    e->anim->x = static_cast<int16_t>(x);
    e->anim->y = static_cast<int16_t>(y);
    if (attrPriority >= 0) {
      e->anim->oamBase =
          static_cast<uint16_t>((e->anim->oamBase & ~kAnimOamPriorityBits) | (attrPriority << 10));
    }
  }
  return proc;
}

void EfxScreenSpriteStep(Proc* proc, EffectProc* e) {
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer >= e->timer2) ProcTerminate(proc);
}

Proc* StartEfxMember(const EfxStarterRow& starter, AnimInstance* anim) {
  // Tested before any state changes, so the active flag is not left on without a timeline to clear
  // it.
  if (!starter.timeline || ProcFreeCount() <= 0) return nullptr;
  SetEfxActive();
  if (starter.glow) StartSpellCastFx();
  ResetEfxBgOffset();
  Proc* proc = SpawnEfxProc(starter.timeline->header, nullptr);
  EffectProc* e = EfxProcOf(proc);
  e->anim = anim;
  e->variant = starter.variant;
  e->frameIndex = starter.variantNumber;
  if (starter.missFlag && anim) e->isMiss = IsMissRoundKind(GetRoundKindOpponentPrev(anim)) ? 1 : 0;
  return proc;
}

AnimInstance* EfxMainOpponent(Proc* mainProc) { return Opponent(EfxProcOf(mainProc)->anim); }

AnimInstance* EfxRowInstance(Proc* mainProc, const EfxTimelineRow& row) {
  return row.at == kEfxAtCaster ? EfxProcOf(mainProc)->anim : EfxMainOpponent(mainProc);
}

// For frame 20 in distance mode 2 the plus-D rules give 20 + 24 = 44; the near-column rules use
// nearFrame at mode 0 instead.
int EfxTimelineRowFrame(const EfxTimelineRow& row) {
  switch (row.rule) {
    case kEfxFramePlusD: return row.frame + GetEfxDistanceOffset();
    case kEfxFrameNearColumn: return BattleAnimDistanceMode() == 0 ? row.nearFrame : row.frame;
    case kEfxFramePlusDNearColumn:
      return BattleAnimDistanceMode() == 0 ? row.nearFrame : row.frame + GetEfxDistanceOffset();
    default: return row.frame;
  }
}

// False stops the remaining rows of this step only; the timeline itself goes on unless the row was
// kEfxActEnd.
bool RunEfxTimelineRow(Proc* mainProc, const EfxTimelineRow& row) {
  EffectProc* e = EfxProcOf(mainProc);
  AnimInstance* caster = e->anim;
  AnimInstance* opponent = EfxMainOpponent(mainProc);
  AnimInstance* at = EfxRowInstance(mainProc, row);
  const int16_t* a = row.args;
  switch (row.action) {
    case kEfxActLayer: StartEfxLayer(row.layer, at); break;
    case kEfxActSound: PlayEfxSound(a[0], kBattleSoundVolume, XOf(at), kSoundCurve); break;
    case kEfxActPan: StartFarAttackPan(at, a[0]); break;
    case kEfxActFlash:
      if (row.layer && row.layer->kind == kEfxLayerFade)
        StartEfxFade(LayerOf<EfxFadeLayer>(row.layer), at, a[0], a[1]);
      break;
    case kEfxActAlpha: StartEfxAlpha(at, a[0], a[1], a[2], a[3], a[4]); break;
    case kEfxActRaster: StartRestRst(at, a[0], a[1], a[2], a[3]); break;
    case kEfxActRestWin:
      StartRestWin(at, a[0], a[1]);
      if (a[2]) StartTwobaiRst(at, a[2]);
      break;
    case kEfxActQuake: StartEfxQuake(a[0]); break;
    case kEfxActMagicQuake: StartMagicQuake(at, a[0], a[1]); break;
    case kEfxActBlend: SetBlendEffect(a[0], a[1], a[2], a[3]); break;
    case kEfxActScroll: SetBgScroll(a[0], a[1], a[2]); break;
    case kEfxActHit: RunHit(e, caster, opponent, a[0]); break;
    case kEfxActHitSound:
      if (opponent) PlayHitSound(opponent);
      break;
    case kEfxActEnd: return RunEnd(mainProc, opponent, a[0]);
    // On a miss the rows after this one that share its frame are skipped; rows on later frames
    // still run.
    case kEfxActMissBranch: return e->isMiss == 0;
    case kEfxActCall:
      if (row.call) row.call(mainProc, row);
      break;
  }
  return true;
}

void EfxTimelineStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  const EfxTimeline& timeline = LayerOf<EfxTimeline>(e);
  e->timer = static_cast<int16_t>(e->timer + 1);
  // The table is scanned from the top on each step, so row order matters only among rows that fall
  // on the same frame.
  for (int i = 0; i < timeline.rowCount; ++i) {
    const EfxTimelineRow& row = timeline.rows[i];
    // variants is a bit set: 5 keeps the row for variants 0 and 2, and 0 keeps it for all.
    if (row.variants && !(row.variants >> e->variant & 1)) continue;
    if (EfxTimelineRowFrame(row) != e->timer) continue;
    if (!RunEfxTimelineRow(proc, row)) break;
  }
}
