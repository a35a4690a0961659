/*
 * Runs four cooperating process scripts that put new things on the world map. A node entry starts
 * a sparkle as its child, waits for it to end, then raises the node icon's blend weight step by
 * step. Sparkles share one palette cycler, which recolours and fades them and whose done flag ends
 * them. The light beam is separate: it idles in a halt until a play call fills its state and jumps
 * to a label, after which it rebuilds the per-line scroll and colour tables every frame. The entry
 * and the cycler each save the blend shadows at their start and restore them at their end, so the
 * order in which they end matters.
 */
#include "flow/world_map_entry_effects.h"

#include <algorithm>

#include "data/world_map_entry_tables.h"
#include "data/world_map_tables.h"
#include "engine/core/curves.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_player.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_units.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint8_t kEntryTag = kWorldMapProcTag;
constexpr int kBeamFactorOne = 4096;

// The beam's graphics.
constexpr uint32_t kBeamPaletteRom = 0x09121FB0;
constexpr uint32_t kBeamTilesRom = 0x09121F38;
constexpr uint32_t kBeamMapRom = 0x09121FD0;
constexpr uint32_t kBeamTilesVram = 0x06004C00;
constexpr int kBeamPaletteBank = 2;
constexpr int kBeamMapBase = 0x2260;  // palette 2, tile 0x260
constexpr int kBeamBg = 0;
constexpr int kBeamScrollChannel = 0;
constexpr int kBeamColorChannel = 1;
constexpr int kBeamClosedScroll = 16;  // a line table's value before the first frame
constexpr int kBeamShaftRow = 64;      // the picture row every shaft line shows
constexpr int kBeamBottomScroll = 200;
constexpr int kBeamColor = 0x5E2D;
constexpr int kBeamScrollMask = 0x1FF;
// Label numbers inside kGmapMuEntryScript; PlayBeam passes them to ProcGotoLabel, so the enum and
// the script have to agree.
enum BeamLabel : uint16_t { kBeamIdle = 0, kBeamAppear = 1, kBeamVanish = 2 };

// The sparkle's graphics.
constexpr uint32_t kSparklePaletteRom = 0x0911A000;
constexpr uint32_t kSparkleTilesRom = 0x09119E70;
constexpr uint32_t kSparkleRingRom = 0x0911A020;  // 32 colours
constexpr uint32_t kSparkleTilesVram = ObjTileAddress(0x180);
constexpr int kSparkleTileColumns = 6;
constexpr int kSparkleTileRows = 4;
constexpr int kSparkleRingColors = 32;
constexpr int kSparkleAttributes = 0x6980;     // palette 6, priority 2, tile 0x180
constexpr int kSparkleRegionPriority = 0x400;  // priority 3 over the region map
constexpr int kSparkleLayer = 13;
constexpr int kSparkleRegionLayer = 12;
constexpr int kSparkleLeft = -32;
constexpr int kSparkleRight = 240;
constexpr int kSparkleTop = -32;
constexpr int kSparkleBottom = 160;
// One cycle lasts 4 frames times 16 steps, 64 frames. kGmapBaseEntrySparkleWait has to match this
// product, because the entry uses it to end a repeating sparkle after one cycle.
constexpr int kCyclerDelay = 4;
constexpr int kCyclerSteps = 16;

WorldMapState& State() { return GetWorldMapState(); }
bool RegionMapShown() { return (State().flags & kWorldMapRegionMapShown) != 0; }

void PlaySound(int sound) {
  if (!SoundEffectsOff()) StartSong(sound);
}

// Copies the shadow registers into the effect's own user area, so a cycler nested in an entry can
// keep its copy beside the entry's. Whichever restores last decides the final state.
void SaveBlend(GmapSavedBlend* saved) {
  const DisplayRegisterShadow& s = gDisplayRegisterShadow;
  *saved = {s.blendControl, s.blendAlpha[0], s.blendAlpha[1], s.blendBrightness};
}

void RestoreBlend(const GmapSavedBlend& saved) {
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  s.blendControl = saved.control;
  s.blendAlpha[0] = saved.firstWeight;
  s.blendAlpha[1] = saved.secondWeight;
  s.blendBrightness = saved.brightness;
}

// Changes the two weights and leaves the blend targets and mode alone, so callers set those up
// beforehand.
void SetWeights(int first, int second) {
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(first);
  gDisplayRegisterShadow.blendAlpha[1] = static_cast<uint8_t>(second);
}

// Semi-transparent sprites blend over the four backgrounds.
void BlendSpritesOverBackgrounds() {
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(1, 1, 1, 1, 0);
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(0);
}

// --- Node entry ---------------------------------------------------------------

void EntryOnEnd(Proc* proc);
void EntryInit(Proc* proc);
void EntrySparkle(Proc* proc);
int EntryWaitSparkle(Proc* proc);
void EntryBegin(Proc* proc);
void EntryStep(Proc* proc);

GmapBaseEntryState* EntryOf(Proc* proc) { return ProcUserArea<GmapBaseEntryState>(proc); }

WorldMapNodeIcons* NodeIcons() {
  Proc* icons = ProcFindByScript(kWorldMapNodeIconsScript);
  return icons ? ProcUserArea<WorldMapNodeIcons>(icons) : nullptr;
}

// Sets or clears the node's bit in the icon process's translucent mask. Node numbers stop at 28,
// so the shift fits 32 bits. When no icon process runs there is nothing to mark and the call does
// nothing.
void SetFadeMaskBit(int node, bool on) {
  WorldMapNodeIcons* icons = NodeIcons();
  if (!icons) return;
  if (on) {
    icons->translucentNodes |= 1u << node;
  } else {
    icons->translucentNodes &= ~(1u << node);
  }
}

// The node shows; a node that is the story destination takes the marker.
void RevealNode(int node) {
  State().nodeStates[node] |= kWorldMapNodeShown;
  if (State().nodeStates[node] & kWorldMapNodeMarked) SetWorldMapNodeMarker(node, true);
}

// Does not read node or mode, because StartGmapBaseEntry fills them in after the spawn. The script
// yields before EntrySparkle, the first step that needs the node.
void EntryInit(Proc* proc) {
  GmapBaseEntryState* entry = EntryOf(proc);
  SaveBlend(&entry->blend);
  entry->waited = 0;
  entry->sparkle = nullptr;
  BlendSpritesOverBackgrounds();
}

// The sparkle is the entry's child rather than a blocking one, so that the
// entry can count the frames it waits.
void EntrySparkle(Proc* proc) {
  GmapBaseEntryState* entry = EntryOf(proc);
  const int node = entry->node;
  const WorldMapNodeIconDef* icon =
      GetWorldMapNodeIcon(node, (State().nodeStates[node] & kWorldMapNodeMarked) != 0);
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  const int width = icon->width;
  // The sparkle follows the icon's width: 32 gives the large one, 16 the medium one, and any other
  // width the small one.
  const int size = width == 32 ? kGmapEffectLarge : (width == 16 ? kGmapEffectMedium : kGmapEffectSmall);
  PlaySound(kGmapBaseEntrySound);
  // Without a free process the node shows without its sparkle.
  Proc* sparkle = ProcTrySpawn(kGmapEffectScript, proc);
  if (!sparkle) return;
  GmapEffect* effect = GmapEffectOf(sparkle);
  effect->size = static_cast<uint8_t>(size);
  effect->flags |= kGmapEffectVisible;
  // Aims at the middle of the icon rather than at the node's anchor point. With width 32 and
  // anchorX 16 the offset is 32 / 2 - 16 = 0; with anchorX 8 it would be 8 pixels to the right.
  effect->x = static_cast<int16_t>(def->x + width / 2 - icon->anchorX);
  effect->y = static_cast<int16_t>(def->y + icon->height / 2 - icon->anchorY);
  entry->sparkle = sparkle;
}

// The stored pointer can outlive the sparkle, and its process slot may since hold something else.
// Matching the script and the parent as well as the live state keeps the entry from waiting on, or
// ending, a stranger. A null pointer, left when the spawn failed, counts as ended.
bool SparkleLives(Proc* entryProc) {
  const Proc* sparkle = EntryOf(entryProc)->sparkle;
  return sparkle && ProcIsLive(sparkle) && !(sparkle->flags & kProcFlagEnded) &&
         sparkle->scriptStart == kGmapEffectScript && sparkle->parent == entryProc;
}

// A sparkle ends with its palette cycle, 64 frames after it started; under
// the region map the cycle repeats for ever, so after those 64 frames the
// entry ends it itself. That is the frame in which a sparkle ends on its
// own, so both take the same time.
int EntryWaitSparkle(Proc* proc) {
  GmapBaseEntryState* entry = EntryOf(proc);
  if (!SparkleLives(proc)) return 0;
  if (entry->waited >= kGmapBaseEntrySparkleWait) {
    ProcTerminate(entry->sparkle);
    // Still answers 1 after ending the sparkle; a later call finds it gone and answers 0, which
    // lets the script go on.
    return 1;
  }
  ++entry->waited;
  return 1;
}

// The node is marked shown and translucent together with weights 0 and 16, so its icon starts out
// fully see-through instead of flashing up solid. The blend targets are those EntryInit chose.
void EntryBegin(Proc* proc) {
  GmapBaseEntryState* entry = EntryOf(proc);
  RevealNode(entry->node);
  SetFadeMaskBit(entry->node, true);
  SetWeights(0, kBlendWeightMax);
  entry->speed = entry->mode == kGmapBaseEntrySlow ? 2 : 1;
  entry->delay = entry->speed;
  entry->level = 0;
}

// Slow mode adds 1 every 2 frames and reaches 16 after 32 frames; fast mode adds 2 each frame and
// gets there after 8. Level 16 is not written as a weight: clearing the node's translucent bit
// makes the icon solid instead.
void EntryStep(Proc* proc) {
  GmapBaseEntryState* entry = EntryOf(proc);
  if (--entry->delay != 0) return;
  entry->level = static_cast<uint8_t>(entry->level + (entry->mode == kGmapBaseEntrySlow ? 1 : 2));
  if (entry->level > 15) {
    SetFadeMaskBit(entry->node, false);
    ProcTerminate(proc);
    return;
  }
  SetWeights(entry->level, kBlendWeightMax - entry->level);
  entry->delay = entry->speed;
}

// Also covers an entry ended early: the node still becomes shown and its translucent bit is
// cleared. Ending the sparkles can end the cycler, which restores the blend state it saved after
// this entry had begun. The entry's older copy therefore has to be restored last.
void EntryOnEnd(Proc* proc) {
  const GmapBaseEntryState* entry = EntryOf(proc);
  SetFadeMaskBit(entry->node, false);
  RequestPaletteUpload();
  RevealNode(entry->node);
  EndAllGmapEffects();
  RestoreBlend(entry->blend);
}

// --- Light beam ----------------------------------------------------------------

void BeamInit(Proc* proc);
void BeginBeamAppear(Proc* proc);
void StepBeamAppear(Proc* proc);
void BeginBeamVanish(Proc* proc);
void StepBeamVanish(Proc* proc);

GmapBeam* BeamOf(Proc* proc) { return ProcUserArea<GmapBeam>(proc); }

void BeamInit(Proc* proc) {
  GmapBeam* beam = BeamOf(proc);
  *beam = {};
}

// Setup common to both directions. The extents come from the start and end values PlayBeam stored;
// a delta is negative when the beam closes, for example 0 - 16 = -16 for the top. Both tables are
// filled before their targets are set and the tables enabled, so no stale lines are shown.
void BeginBeam(Proc* proc) {
  GmapBeam* beam = BeamOf(proc);
  LoadRomColors(kBeamPaletteRom, kBeamPaletteBank * kPaletteBytes, kColorsPerPalette);
  DecompressRomData(kBeamTilesRom, kBeamTilesVram);
  LoadRomTileBlock(kBeamMapRom, kBeamBg, kBeamMapBase);
  RequestOneBgMapUpload(kBeamBg);
  beam->timer = 0;
  beam->top = beam->startTop;
  beam->bottom = beam->startBottom;
  beam->deltaTop = beam->endTop - beam->startTop;
  beam->deltaBottom = beam->endBottom - beam->startBottom;
  FillU16(GmapLineTableBuffer(kBeamScrollChannel, true), kGmapLineVisibleLines, kBeamClosedScroll);
  SetGmapLineTableTarget(kBeamScrollChannel, kGmapBeamScrollRegister);
  FillU16(GmapLineTableBuffer(kBeamColorChannel, true), kGmapLineVisibleLines, 0);
  SetGmapLineTableTarget(kBeamColorChannel, kGmapBeamColorAddress);
  GmapLineTablesArea().enable |= kGmapLineTablesEnabled;
}

// Background 0 blends over the other backgrounds and the sprites, starting at weights 0 and 16, so
// the beam is invisible until StepBeam raises the first weight.
void BeginBeamAppear(Proc* proc) {
  BeginBeam(proc);
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 1, 1, 1);
  SetBlendEffect(kBlendAlpha, 0, kBlendWeightMax, 0);
}

// Leaves the blend registers alone: a closing beam shrinks but does not fade.
void BeginBeamVanish(Proc* proc) { BeginBeam(proc); }

void BuildBeamTables(const GmapBeam* beam) {
  BuildGmapBeamTables(GmapLineTableBuffer(kBeamScrollChannel, true),
                      GmapLineTableBuffer(kBeamColorChannel, true), beam->top, beam->bottom);
  FlipGmapLineTables();
}

// Advances one frame and rebuilds the tables. For a 10-frame beam, calls 1 to 9 ease and the tenth
// sets the exact end values, so rounding cannot leave a cap a line short. A duration of 0 or 1
// frame goes straight to the end branch, which also keeps a zero duration out of the easing.
void StepBeam(Proc* proc, bool appear) {
  GmapBeam* beam = BeamOf(proc);
  beam->timer += kBeamFactorOne;
  if (beam->timer < beam->duration) {
    // The timer and duration are whole frames; eased in frames, a beam
    // longer than 127 frames does not overflow the 12-bit product.
    const int32_t e =
        PowerEaseOut12(beam->timer / kBeamFactorOne, beam->duration / kBeamFactorOne, beam->power);
    // The eased value is a fraction of 4096. At e = 2048 an opening beam has top 2048 * 16 / 4096
    // = 8 and bottom 28, with both weights at 8; a closing beam has top 16 - 8 = 8.
    beam->top = static_cast<uint8_t>(beam->startTop + e * beam->deltaTop / kBeamFactorOne);
    beam->bottom = static_cast<uint8_t>(beam->startBottom + e * beam->deltaBottom / kBeamFactorOne);
    if (appear) SetWeights(e / 256, kBlendWeightMax - e / 256);
  } else {
    SetGmapLineTableTarget(kBeamScrollChannel, 0);
    if (appear) SetBlendEffect(kBlendNone, 0, kBlendWeightMax, 0);
    beam->top = beam->endTop;
    beam->bottom = beam->endBottom;
    beam->flags &= static_cast<uint8_t>(~kGmapBeamBusy);
    // Stopping the routine lets the script go on to its jump back to the idle label. The busy bit
    // is already clear, so a new play call is accepted from here on.
    ProcStopRoutine(proc);
  }
  BuildBeamTables(beam);
}

void StepBeamAppear(Proc* proc) { StepBeam(proc, true); }
void StepBeamVanish(Proc* proc) { StepBeam(proc, false); }

Proc* IdleBeam(const char* routine) {
  Proc* proc = ProcFindByScript(kGmapMuEntryScript);
  if (proc) return proc;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("%s: no light beam runs; nothing is played. Further cases are not logged", routine);
  }
  return nullptr;
}

// Returns true when refused, because no beam exists or one is still playing, and false when
// started. The busy bit is set here rather than in the script, so a second call in the same frame
// is refused too. The state must be complete before the jump, since BeginBeam reads it.
bool PlayBeam(const char* routine, int label, int frames, int power, int startTop, int endTop,
              int startBottom, int endBottom) {
  Proc* proc = IdleBeam(routine);
  if (!proc) return true;
  GmapBeam* beam = BeamOf(proc);
  if (beam->flags & kGmapBeamBusy) return true;
  beam->startTop = static_cast<uint8_t>(startTop);
  beam->endTop = static_cast<uint8_t>(endTop);
  beam->startBottom = static_cast<uint8_t>(startBottom);
  beam->endBottom = static_cast<uint8_t>(endBottom);
  beam->power = power;
  beam->duration = frames * kBeamFactorOne;
  beam->flags |= kGmapBeamBusy;
  ProcGotoLabel(proc, static_cast<int16_t>(label));
  return false;
}

// --- Sparkle ----------------------------------------------------------------------

void EffectOnEnd(Proc* proc);
void EffectInit(Proc* proc);
void EffectStep(Proc* proc);
void CyclerOnEnd(Proc* proc);
void CyclerInit(Proc* proc);
void CyclerStep(Proc* proc);

GmapEffectPa* CyclerOf(Proc* proc) { return ProcUserArea<GmapEffectPa>(proc); }

void LoadSparkleGraphics() {
  LoadRomColors(kSparklePaletteRom, (kFirstSpritePalette + kGmapEffectPalette) * kPaletteBytes,
                kColorsPerPalette);
  const uint8_t* packed = RomData(kSparkleTilesRom, 4);
  if (!packed) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("world-map sparkle: no tiles at 0x%08X in the ROM; the sparkle shows none",
                 kSparkleTilesRom);
    }
    return;
  }
  DecompressBounded(packed, SharedWorkBuffer(), kSharedWorkBufferSize);
  CopyTileRowsFast(SharedWorkBuffer(), ConsoleAddress<void>(kSparkleTilesVram), kSparkleTileColumns,
                   kSparkleTileRows);
}

// A sparkle without a palette cycler would never end; it starts one.
Proc* CyclerFor(Proc* sparkle) {
  Proc* cycler = ProcFindByScript(kGmapEffectPaScript);
  return cycler ? cycler : ProcSpawn(kGmapEffectPaScript, sparkle);
}

void EffectInit(Proc* proc) {
  // The count includes this sparkle, so below 2 means it is the first one and the shared palette
  // and tiles have to be loaded. Later sparkles reuse them, and the running colour cycle is not
  // reset.
  if (ProcCountByScript(kGmapEffectScript) < 2) LoadSparkleGraphics();
  CyclerFor(proc);
  *GmapEffectOf(proc) = {};
}

void DrawSparkle(const GmapEffect* effect) {
  int cameraX = State().cameraX;
  int cameraY = State().cameraY;
  const bool region = RegionMapShown();
  if (region) GetGmapRmCamera(&cameraX, &cameraY);
  // A size outside the part table falls back to the small sparkle instead of reading past its end.
  const int size = effect->size < kGmapSparkleSizeCount ? effect->size : kGmapEffectSmall;
  for (const GmapSparklePart& part : kGmapSparklePartTable[size]) {
    const int sx = effect->x + part.dx - cameraX;
    const int sy = effect->y + part.dy - cameraY;
    // Skips parts off the 240 by 160 screen, with 32 pixels of margin at the left and top because
    // a part's position is its upper left corner: sx = -32 is still queued, -33 is not.
    if (sx < kSparkleLeft || sx > kSparkleRight || sy < kSparkleTop || sy > kSparkleBottom) continue;
    QueueSprite(region ? kSparkleRegionLayer : kSparkleLayer, sx, sy, part.sprite,
                kSparkleAttributes + part.tileOffset + (region ? kSparkleRegionPriority : 0));
  }
}

// The done test comes before drawing, so all sparkles sharing the cycler end on its flag without
// being drawn once more in the base colours.
void EffectStep(Proc* proc) {
  const GmapEffectPa* cycler = CyclerOf(CyclerFor(proc));
  if (cycler->done & kGmapEffectPaDone) {
    ProcTerminate(proc);
    return;
  }
  const GmapEffect* effect = GmapEffectOf(proc);
  if (effect->flags & kGmapEffectVisible) DrawSparkle(effect);
}

// The ending sparkle is still counted here, so a count of 1 means it is the last. Ending the
// cycler then restores the blend registers.
void EffectOnEnd(Proc*) {
  if (ProcCountByScript(kGmapEffectScript) == 1) ProcTerminateAllByScript(kGmapEffectPaScript);
}

void CyclerInit(Proc* proc) {
  GmapEffectPa* cycler = CyclerOf(proc);
  cycler->step = 0;
  cycler->delay = kCyclerDelay;
  cycler->delayReload = kCyclerDelay;
  // Read once at the start: a cycler begun under the region map repeats for ever, even if that map
  // closes later, until its process is ended.
  const bool repeat = RegionMapShown();
  cycler->flags = repeat ? kGmapEffectPaRepeat : 0;
  cycler->repeatCount = static_cast<int8_t>(repeat ? -1 : 0);
  cycler->done = 0;
  SaveBlend(&cycler->blend);
  BlendSpritesOverBackgrounds();
  // With no effect selected the backgrounds do not blend, but the hardware still blends
  // semi-transparent sprites using these weights.
  SetBlendEffect(kBlendNone, kBlendWeightMax, kBlendWeightMax, gDisplayRegisterShadow.blendBrightness);
}

// Every 4 frames, turns the 16 palette colours one place round the 32-colour ring and lowers the
// sprite weight. If the ring cannot be read, the fade and the step count still run, so the
// sparkles still end.
void CyclerStep(Proc* proc) {
  GmapEffectPa* cycler = CyclerOf(proc);
  if (--cycler->delay != 0) return;
  if (const uint16_t* ring = RomColors(kSparkleRingRom, kSparkleRingColors)) {
    uint16_t* colors = &gPaletteBuffer[(kFirstSpritePalette + kGmapEffectPalette) * kColorsPerPalette];
    for (int i = 0; i < kColorsPerPalette; ++i) {
      const int at = (cycler->flags & kGmapEffectPaReverse) ? i + cycler->step : i - cycler->step;
      // The mask wraps both ways: at step 1, colour 0 takes ring[-1 & 31], which is ring[31], and
      // colour 1 takes ring[0].
      colors[i] = ring[at & (kSparkleRingColors - 1)];
    }
  }
  // The sparkle's weight falls from 15 at step 0 to 0 at step 15, while what lies behind keeps
  // full weight, so the glow is added to the map and dies away.
  SetWeights(15 - cycler->step, kBlendWeightMax);
  cycler->delay = cycler->delayReload;
  RequestPaletteUpload();
  if (++cycler->step < kCyclerSteps) return;
  // A positive count is used up one cycle at a time; -1 is neither zero nor decremented, so it
  // repeats without end.
  if ((cycler->flags & kGmapEffectPaRepeat) && cycler->repeatCount != 0) {
    if (cycler->repeatCount > 0) --cycler->repeatCount;
    cycler->step = 0;
    return;
  }
  cycler->done |= kGmapEffectPaDone;
  ProcStopRoutine(proc);
}

void CyclerOnEnd(Proc* proc) { RestoreBlend(CyclerOf(proc)->blend); }

}  // namespace

// The on-end handler is registered before EntryInit, so it runs however the entry ends. EntryStep
// ends the process itself.
const ProcCommand kGmapBaseEntryScript[] = {
    ProcCmdName("Gmap Base Entry"),
    ProcCmdSetTag(kEntryTag),
    ProcCmdSetOnEnd(EntryOnEnd),
    ProcCmdCall(EntryInit),
    ProcCmdYield(),
    ProcCmdCall(EntrySparkle),
    ProcCmdRepeatWhile(EntryWaitSparkle),
    ProcCmdCall(EntryBegin),
    ProcCmdSetRoutine(EntryStep),
    ProcCmdEnd(),
};

// The halt under the idle label parks the beam between plays, and both runs jump back to it, so
// one process serves any number of plays until EndGmapMuEntry.
const ProcCommand kGmapMuEntryScript[] = {
    ProcCmdName("Gmap Mu Entry"),
    ProcCmdSetTag(kEntryTag),
    ProcCmdCall(BeamInit),
    ProcCmdYield(),
    ProcCmdLabel(kBeamIdle),
    ProcCmdHalt(),
    ProcCmdLabel(kBeamAppear),
    ProcCmdCall(BeginBeamAppear),
    ProcCmdSetRoutine(StepBeamAppear),
    ProcCmdGoto(kBeamIdle),
    ProcCmdLabel(kBeamVanish),
    ProcCmdCall(BeginBeamVanish),
    ProcCmdSetRoutine(StepBeamVanish),
    ProcCmdGoto(kBeamIdle),
    ProcCmdEnd(),
};

const ProcCommand kGmapEffectScript[] = {
    ProcCmdName("Gmap Effect"),
    ProcCmdSetTag(kEntryTag),
    ProcCmdSetOnEnd(EffectOnEnd),
    ProcCmdCall(EffectInit),
    ProcCmdYield(),
    ProcCmdSetRoutine(EffectStep),
    ProcCmdEnd(),
};

// The halt after the routine is needed: the finished cycler has to stay alive so that sparkles can
// read its done flag. If it ended itself, they would start a new cycle instead.
const ProcCommand kGmapEffectPaScript[] = {
    ProcCmdName("Gmap Effect Pa"),
    ProcCmdSetTag(kEntryTag),
    ProcCmdSetOnEnd(CyclerOnEnd),
    ProcCmdCall(CyclerInit),
    ProcCmdSetRoutine(CyclerStep),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// --- Node entry ---------------------------------------------------------------

Proc* StartGmapBaseEntry(int node, int mode, Proc* parent) {
  if (node < 0 || node >= kWorldMapNodeCount) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("StartGmapBaseEntry: node %d outside 0..28 ignored; further cases are not logged", node);
    }
    return nullptr;
  }
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapBaseEntryScript, parent);
  if (!proc) return nullptr;
  GmapBaseEntryState* entry = EntryOf(proc);
  entry->node = static_cast<uint8_t>(node);
  // Not range-checked: any mode other than kGmapBaseEntrySlow runs as the fast one.
  entry->mode = static_cast<uint8_t>(mode);
  return proc;
}

bool IsGmapBaseEntryActive() { return ProcFindByScript(kGmapBaseEntryScript) != nullptr; }

void EndGmapBaseEntry() { ProcTerminateAllByScript(kGmapBaseEntryScript); }

// --- Light beam ----------------------------------------------------------------

Proc* StartGmapMuEntry(Proc* parent) { return ProcSpawnBlockingOrTree3(kGmapMuEntryScript, parent); }

void EndGmapMuEntry() { ProcTerminateAllByScript(kGmapMuEntryScript); }

// Answers false when no beam exists, whereas the play calls answer true (refused) in that case.
bool IsGmapMuEntryBusy() {
  Proc* proc = ProcFindByScript(kGmapMuEntryScript);
  return proc && (BeamOf(proc)->flags & kGmapBeamBusy);
}

bool PlayGmapMuEntryAppear(int frames, int power) {
  return PlayBeam("PlayGmapMuEntryAppear", kBeamAppear, frames, power, 0, kGmapBeamTop, 0, kGmapBeamBottom);
}

bool PlayGmapMuEntryVanish(int frames, int power) {
  return PlayBeam("PlayGmapMuEntryVanish", kBeamVanish, frames, power, kGmapBeamTop, 0, kGmapBeamBottom, 0);
}

// Fills all lines as shaft first, then lays the caps over the top and bottom. An extent of 0 skips
// its loop, and with it the division by that extent.
void BuildGmapBeamTables(uint16_t* scroll, uint16_t* color, int top, int bottom) {
  // The extents never leave 0..56; kept within the tables all the same.
  top = std::clamp(top, 0, kGmapLineVisibleLines);
  bottom = std::clamp(bottom, 0, kGmapLineVisibleLines);
  for (int line = 0; line < kGmapLineVisibleLines; ++line) {
    scroll[line] = static_cast<uint16_t>((kBeamShaftRow - line) & kBeamScrollMask);
    color[line] = 0;
  }
  // The caps fade darker towards the screen's edges.
  for (int line = 0; line < top; ++line) {
    const int k = top - line;
    scroll[line] = static_cast<uint16_t>(kGmapBeamTop - top);
    color[line] =
        static_cast<uint16_t>(kBeamColor + (-7 * k / top) * 1024 + (-10 * k / top) * 32 + (-6 * k / top));
  }
  for (int j = 0; j < bottom; ++j) {
    const int line = kGmapLineVisibleLines - bottom + j;
    scroll[line] = static_cast<uint16_t>(bottom + kBeamBottomScroll);
    color[line] = static_cast<uint16_t>(kBeamColor + (-7 * j / bottom) * 1024 + (-10 * j / bottom) * 32 +
                                        (-6 * j / bottom));
  }
}

// --- Sparkle ----------------------------------------------------------------------

Proc* StartGmapEffect(Proc* parent, int size) {
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapEffectScript, parent);
  if (!proc) return nullptr;
  // Set after the spawn because EffectInit zeroes the whole state, which would wipe a size written
  // before it ran.
  GmapEffectOf(proc)->size = static_cast<uint8_t>(size);
  return proc;
}

GmapEffect* GmapEffectOf(Proc* sparkle) { return ProcUserArea<GmapEffect>(sparkle); }

void EndGmapEffect(Proc* sparkle) {
  // Checks the script as well as the live state, so a pointer to some other kind of process is
  // left alone.
  if (sparkle && ProcIsLive(sparkle) && sparkle->scriptStart == kGmapEffectScript) ProcTerminate(sparkle);
}

void EndAllGmapEffects() { ProcTerminateAllByScript(kGmapEffectScript); }
