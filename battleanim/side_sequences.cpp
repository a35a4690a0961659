/*
 * Two full-screen battle sequences, special and dragon, run as process scripts: each darkens the
 * scene, draws its picture on BG3 over the platforms, swaps in its own side animation, waits for
 * an end request, then fades out and brings the map back. The side's effect flags are the
 * handshake with the rest of the scene and with the other side. The dragon sequence also holds one
 * part process at a time: first the body, then the defeat or the blackening, whose done flag it
 * awaits. Picture maps pass through one shared effects buffer, so decompressing comes before
 * drawing.
 */
#include "battleanim/side_sequences.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_platforms.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "battleanim/battle_windows.h"
#include "battleanim/effects/quake_follower.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "data/battle_anim_modes.h"
#include "data/side_sequence_tables.h"
#include "engine/core/curves.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"

// Camera offset of the dragon scene. CameraRun writes it as the value saved at the start of the
// move plus the segment's offset, and the placement functions at the end add it to the left side's
// animation. StartDragonSequence sets it to zero, since a move builds on whatever stands here.
int32_t gDragonCameraX;
int32_t gDragonCameraY;

namespace {

// The platform palettes (BG banks 4-5) each sequence keeps while its
// picture covers the platforms.
uint16_t gSpecialSavedPalettes[2 * kColorsPerPalette];
// Full-colour copy that the base fades start from. It is filled by the first hide and again by
// DragonRestoreScene, after the platforms have been reloaded.
uint16_t gDragonPlatformPalettes[2 * kColorsPerPalette];
// Non-zero makes BaseHideStart keep the stored colours instead of copying the palette buffer,
// which may be darkened by then.
uint8_t gDragonPlatformPalettesSaved;

constexpr int kSequenceTree = 3;
constexpr int kPlatformBank = 4;
constexpr int kSequenceBgBank = 6;
constexpr int kDragonObjBank = kFirstSpritePalette + 7;
constexpr int kSequenceSoundX = 120;
constexpr uint32_t kSequenceTilesVram = kVramBase + 0x8000;  // BG3's tile base
constexpr int kSequenceTilesBytes = 0x8000;
constexpr int kFadeFrames = 8;  // 9 frames: levels at 0/8 .. 8/8
constexpr int kFullDark = 16;
constexpr int kSceneDim = 4;
// A map entry has its palette bank in the top four bits and its tile in the low ten, so this is
// bank 6, tile 0, and the next is bank 6, tile 31.
constexpr uint16_t kBg3Blank = 0x6000;
constexpr uint16_t kBg3Black = 0x601F;

// The special sequence.
constexpr uint32_t kSpecialTiles = 0x089CDE7C;
constexpr uint32_t kSpecialStandingMap = 0x089D17BC;
constexpr uint32_t kSpecialDefeatMap = 0x089D1990;
constexpr int kSpecialAnim = 192;
constexpr int kSpecialEffectIndex = 21;
constexpr int kSpecialPictureWait = 45;
constexpr int kSpecialFlashFrames = 16;
constexpr int kSpecialQuakeFrames = 45;
constexpr int kSpecialQuakePreset = 11;
constexpr uint16_t kSpecialIntroLabel = 5;

// The dragon sequence.
constexpr uint32_t kDragonTiles = 0x08A34FCC;
constexpr int kDragonStartSound = 896;
constexpr int kDragonAnim = 193;
constexpr int kDragonAnimWithItem = 194;
constexpr int kDragonItem = 168;
constexpr int kDragonEffectIndex = 64;
constexpr int kDragonRiseFrames = 120;
constexpr int kDragonPaletteFadeFrames = 120;
constexpr uint32_t kDragonSourceEntry = 0x0001;
// Two map entries packed in one word, both bank 6, tile 1.
constexpr uint32_t kDragonBufferEntries = 0x60016001;

// The defeat.
constexpr int kWhiteSound = 327;
constexpr int kDefeatQuakeSound = 322;
constexpr uint32_t kDissolveMap = 0x08A34E04;
constexpr uint32_t kFacePalette = 0x08A42014;
constexpr uint32_t kFaceGfx = 0x08A3FCBC;
constexpr uint32_t kFaceGfxLater = 0x08A40E80;
constexpr uint32_t kTunkFaceScript = 0x08A349B8;
constexpr uint32_t kTunkFaceScriptLater = 0x08A34B48;
constexpr int kFaceGfxBytes = 0x2000;
constexpr int kFaceFirstFrames = 4;
constexpr int kFacePriority = 20;
constexpr uint32_t kDissolveTiles = kEfxBgTilesAddress;
constexpr int kDissolveTileBytes = 0x1000;
constexpr int kDissolveColumns = 16;
// Less than the 32 frames a column takes to fill, so neighbouring columns overlap: the second
// starts when the first has 8 frames to go.
constexpr int kDissolveColumnInterval = 24;
constexpr int kDissolveTileRows = 6;
// Two pixels a frame for 32 frames make the 64 pixels of one 8 x 8 tile.
constexpr int kDissolveStepFrames = 32;
constexpr int kShudderFadeFrame = 479;
constexpr int kShudderFadeFrames = 240;

// The self-thunder.
constexpr int kSelfThunderSound = 894;
constexpr int kSelfThunderFrames = 70;
constexpr int kSelfThunderGfxBytes = 0xC00;
constexpr int kThunderMapColumns = 32;
constexpr int kThunderMapRows = 20;

const uint16_t kBlackColors[kColorsPerPalette] = {};

// The result serves as an array index, and 1 - side as the opponent's, so it has to be 0 or 1.
int SideOf(const AnimInstance* anim) { return IsAnimOnRight(anim); }
int DistanceMode() { return BattleAnimDistanceMode(); }
int ScrollBase() { return gBattleScreenScrollX; }
// A side owns two neighbouring slots and this takes the first: slot 0 for side 0, slot 2 for side
// 1. The mask keeps other values inside the array.
AnimInstance* MainAnimOf(int side) { return gBattleAnimSlots[2 * (side & 1)]; }
uint16_t OpponentFlags(const AnimInstance* anim) { return gSideEfxStates[1 - SideOf(anim)].flags; }
int16_t Next(int16_t value) { return static_cast<int16_t>(value + 1); }

bool HoldsDragonItem(const AnimInstance* anim) {
  const BattleUnit* unit = BattleAnimUnit(SideOf(anim));
  return unit && ItemIndexOf(unit->weaponBefore) == kDragonItem;
}

// The BG1 offset of the defeat's layers over the dragon's place.
int DefeatBg1Extra() { return DistanceMode() == 0 ? 8 : 32; }

// Maps are decompressed into the effects' 4 KB tile-map buffer, which the
// sequence background reads.
bool DecompressSequenceSource(uint32_t map) {
  const uint8_t* source = RomData(map, 4);
  // Without ROM data the buffer keeps its last map, so a caller that ignores the result draws that
  // older map again.
  if (!source) return false;
  const EfxResources& res = CurrentEfxResources();
  DecompressBounded(source, res.bgTileBuffer, res.bgTileCapacity);
  return true;
}

// The map has to be in the shared buffer before the background is reset from it; the scroll then
// places the picture.
void ShowSequencePicture(uint32_t map, int x, int y) {
  DecompressSequenceSource(map);
  ResetSequenceBackground();
  ScrollSequenceBackground(x, y);
}

// The size bound keeps an oversized picture out of the memory past the 32 KB, where sprite tiles
// begin in the console's tile modes.
void LoadSequenceTiles(uint32_t address) {
  if (const uint8_t* source = RomData(address, 4))
    DecompressBounded(source, ConsoleAddress<uint8_t>(kSequenceTilesVram), kSequenceTilesBytes);
}

// While a picture shows, BG3 (the picture) lies over BG2 (the platforms).
void SetSequencePriorities(bool picture) {
  // A lower number lies in front: with a picture BG3 gets 2 and BG2 gets 3, without one they
  // change places. BG0 and BG1 stay in front of both.
  SetBgPriority(0, 0);
  SetBgPriority(1, 1);
  SetBgPriority(2, picture ? 3 : 2);
  SetBgPriority(3, picture ? 2 : 3);
}

void SavePlatformPalettes(uint16_t* to) {
  std::memcpy(to, gPaletteBuffer + kPlatformBank * kColorsPerPalette,
              sizeof(uint16_t) * 2 * kColorsPerPalette);
}

// Copies the stored colours back before darkening them. The fade works in place on the buffer, so
// without the fresh copy each frame would darken colours that are already dark. Level 0 gives the
// stored colours, 16 gives black.
void PutPlatformPalettes(const uint16_t* from, int banks, int level) {
  std::memcpy(gPaletteBuffer + kPlatformBank * kColorsPerPalette, from,
              sizeof(uint16_t) * kColorsPerPalette * static_cast<size_t>(banks));
  FadePaletteToBlack(gPaletteBuffer, kPlatformBank, banks, level);
  RequestPaletteUpload();
}

// The special sequence's saved platform banks by distance: both near, one
// at the middle distance, none farther.
int SpecialPlatformBanks() {
  switch (DistanceMode()) {
    case 0: return 2;
    case 1: return 1;
    default: return 0;
  }
}

void FillBg3(uint16_t entry) {
  FillBgMap(BgMapBuffer(3), entry);
  RequestOneBgMapUpload(3);
}

// --- Shared steps ----------------------------------------------------------------

struct SequenceProc {
  // The steps of a script share this one record. A step that counts frames must set the timer back
  // to 0 before it stops, because the next one takes 0 as its first frame. The part field is used
  // by the dragon sequence, frameIndex by the special one.
  AnimInstance* anim;
  int16_t timer;
  int16_t frameIndex;
  Proc* part;
};

SequenceProc* SequenceOf(Proc* proc) { return ProcUserArea<SequenceProc>(proc); }

// Nine frames darkening the battle background from 4 to 16.
void DarkenSceneStep(Proc* proc) {
  SequenceProc* s = SequenceOf(proc);
  DarkenBattleBgPalettes(Interpolate(1, kSceneDim, kFullDark, s->timer, kFadeFrames));
  s->timer = Next(s->timer);
  // The test is on the advanced timer: frame 8 still draws level 16, then 9 ends the step.
  // Stopping the routine lets the script go on to its next command.
  if (s->timer <= kFadeFrames) return;
  s->timer = 0;
  ProcStopRoutine(proc);
}

// Nine frames bringing the map back from black to its dimmed level, the
// tiles reloaded in the first; the special sequence's platforms with it.
void BringBackMap(Proc* proc, bool withPlatforms) {
  SequenceProc* s = SequenceOf(proc);
  // The reload shares its frame with the level 16 darkening below, so the fresh map starts out
  // black.
  if (s->timer == 0) {
    LoadChapterTileset(gPlayState.chapter);
    RenderMapBg3();
  }
  DarkenBattleBgPalettes(Interpolate(4, kFullDark, kSceneDim, s->timer, kFadeFrames));
  // The platforms go all the way from 16 to 0, while the map stops at its dimmed level of 4. At
  // the farther distances there is no bank to restore.
  if (withPlatforms && SpecialPlatformBanks() > 0)
    PutPlatformPalettes(gSpecialSavedPalettes, SpecialPlatformBanks(),
                        Interpolate(4, kFullDark, 0, s->timer, kFadeFrames));
  s->timer = Next(s->timer);
  if (s->timer <= kFadeFrames) return;
  s->timer = 0;
  ProcStopRoutine(proc);
}

// Called as the last step of both scripts, once the map's return has run through, so nobody sees
// the flag while the sequence still draws.
void ReportEndDone(Proc* proc) { SetSideEfxFlags(SequenceOf(proc)->anim, kSideEfxEndDone); }

// --- SpecialSequence ------------------------------------------------------------

void SpecialSetUp(Proc* proc) {
  const EfxResources& res = CurrentEfxResources();
  std::memset(res.bgTileBuffer, 0, res.bgTileCapacity);
  ClearSequenceBgBuffer(0);
  // BG3 is blanked and its buffer cleared before the new tiles go in, so that the old map does not
  // show them as garbage.
  FillBg3(0);
  LoadSequenceTiles(kSpecialTiles);
  SetSequencePriorities(true);
  LoadSequencePaletteToBg(0);
  // The copy has to be taken while banks 4 and 5 still have their full colours: the fade out and
  // the map's return both work from it.
  SavePlatformPalettes(gSpecialSavedPalettes);
  SetSequencePaletteFlag(1);
  SequenceOf(proc)->frameIndex = 0;
}

// Shared by the far-distance shortcut and the end of the flight. The picture and the reloaded side
// animation change in the same call, so the two appear together.
void SpecialShowStanding(Proc* proc) {
  AnimInstance* anim = SequenceOf(proc)->anim;
  ShowSequencePicture(kSpecialStandingMap, ScrollBase(), 0);
  ReloadAnimForWeapon(anim, kSpecialAnim);
  ShowSideAnims(SideOf(anim));
  gBattleAnimSetup.state.effectIndex[0] = kSpecialEffectIndex;
}

void PlaySequenceSound(int sound) { PlayEfxSound(sound, kBattleSoundVolume, kSequenceSoundX, kLinearPan); }

// Walks the frame table one entry at a time. An entry keeps its map for its duration while the
// picture moves from its own point to that of the next entry; an entry with map 0 ends the flight
// with a flash and a quake. The last table entry must have map 0, since the step returns there
// before it reads entry index + 1.
void SpecialFlight(Proc* proc) {
  SequenceProc* s = SequenceOf(proc);
  // At the far distance there is no flight: the standing picture goes up at once, and the jump to
  // the label also passes over SpecialFinalPicture and its wait.
  if (DistanceMode() == kDistanceFar) {
    SpecialShowStanding(proc);
    ProcGotoLabel(proc, kSpecialIntroLabel);
    return;
  }
  const int index = std::clamp<int>(s->frameIndex, 0, kSpecialSequenceFrameCount - 1);
  const SpecialSequenceFrame& entry = kSpecialSequenceFrames[index];
  // Sound kind 0 is silence. The test stands before the one for the end marker, so the entry that
  // ends the flight can have a sound too.
  if (s->timer == 0 && entry.soundKind != 0) PlaySequenceSound(kSpecialSequenceSounds[entry.soundKind]);
  if (entry.map == 0) {
    StartFlashBgWhite(s->anim, kSpecialFlashFrames);
    StartDragonQuake(nullptr, kSpecialQuakeFrames, kSpecialQuakePreset);
    s->timer = 0;
    ProcStopRoutine(proc);
    return;
  }
  // The map is unpacked once per entry; the later frames just scroll it.
  if (s->timer == 0) {
    DecompressSequenceSource(static_cast<uint32_t>(entry.map));
    ResetSequenceBackground();
  }
  const SpecialSequenceFrame& next = kSpecialSequenceFrames[index + 1];
  // With a duration of 4 the timer runs through 0, 1, 2, 3 of 4, so the next entry's point is not
  // reached here but drawn by that entry's own first frame. This way no position is shown twice.
  ScrollSequenceBackground(Interpolate(0, entry.x, next.x, s->timer, entry.duration) + ScrollBase(),
                           Interpolate(0, entry.y, next.y, s->timer, entry.duration));
  s->timer = Next(s->timer);
  if (s->timer < entry.duration) return;
  s->timer = 0;
  s->frameIndex = Next(s->frameIndex);
}

void SpecialFinalPicture(Proc* proc) {
  SequenceProc* s = SequenceOf(proc);
  if (s->timer == 0) SpecialShowStanding(proc);
  s->timer = Next(s->timer);
  // The timer has to pass 45, so the picture stands for 46 frames, counting the one that put it
  // up.
  if (s->timer <= kSpecialPictureWait) return;
  s->timer = 0;
  ProcStopRoutine(proc);
}

// The intro is done once the other side's sequence is past its start.
void SpecialReportIntro(Proc* proc) {
  AnimInstance* anim = SequenceOf(proc)->anim;
  // An equality, not a bit test: the opponent holds this side back just while the start bit is its
  // sole flag. Flags of 0, or any further bit beside the start bit, let the intro be reported.
  if (OpponentFlags(anim) == kSideEfxStarted) return;
  SetSideEfxFlags(anim, kSideEfxIntroDone);
  ProcStopRoutine(proc);
}

void SpecialWaitEnd(Proc* proc) {
  AnimInstance* anim = SequenceOf(proc)->anim;
  const uint16_t flags = GetSideEfxFlags(anim);
  if (!(flags & kSideEfxEndRequested)) return;
  // Without kSideEfxDiedInSpecial the side's animation is hidden and the second picture takes its
  // place; with the flag the screen is left as it stands.
  if (!(flags & kSideEfxDiedInSpecial)) {
    HideSideAnims(SideOf(anim));
    ShowSequencePicture(kSpecialDefeatMap, ScrollBase(), 0);
  }
  ProcStopRoutine(proc);
}

void SpecialLeavePicture() {
  SetSequencePaletteFlag(0);
  SetSequencePriorities(false);
}

void SpecialFadeOut(Proc* proc) {
  SequenceProc* s = SequenceOf(proc);
  // With this flag the picture goes in a single frame, the platform banks are left alone and
  // sideAnimated keeps its value. SpecialBringBackMap tests the same flag, so the platforms stay
  // untouched there too.
  if (HasSideEfxFlag2000(s->anim)) {
    FillBg3(kBg3Blank);
    FadePaletteToBlack(gPaletteBuffer, kSequenceBgBank, 1, kFullDark);
    RequestPaletteUpload();
    SpecialLeavePicture();
    ProcStopRoutine(proc);
    return;
  }
  const int level = Interpolate(4, 0, kFullDark, s->timer, kFadeFrames);
  // The bank is loaded again on each frame because the fade changes the buffer in place; the level
  // always applies to full colours.
  LoadSequencePaletteToBg(0);
  FadePaletteToBlack(gPaletteBuffer, kSequenceBgBank, 1, level);
  RequestPaletteUpload();
  if (SpecialPlatformBanks() > 0) PutPlatformPalettes(gSpecialSavedPalettes, SpecialPlatformBanks(), level);
  s->timer = Next(s->timer);
  if (s->timer <= kFadeFrames) return;
  s->timer = 0;
  gBattleAnimSetup.sideAnimated[SideOf(s->anim)] = 0;
  // The picture is blanked, by now in black, before the priorities put BG2 back in front of BG3.
  FillBg3(kBg3Blank);
  SpecialLeavePicture();
  ProcStopRoutine(proc);
}

void SpecialBringBackMap(Proc* proc) { BringBackMap(proc, !HasSideEfxFlag2000(SequenceOf(proc)->anim)); }

// --- Dragon parts: base hide and appear, body black, defeat ------------------------

// The record every part of the dragon sequence keeps; `done` is the end
// flag the sequence waits for before it ends the part.
struct DragonPart {
  AnimInstance* anim;
  int16_t timer;
  uint8_t done;
  // Horizontal place of the body map during the defeat, set by StartDragonDefeat.
  int16_t xOffset;
  // The defeat owns the quake and the face. The face runs in the sequence tree, not under this
  // part, so TunkMain has to end both itself.
  Proc* quake;
  Proc* face;
  uint16_t colors[kColorsPerPalette];
};

DragonPart* PartOf(Proc* proc) { return ProcUserArea<DragonPart>(proc); }

void PartIdle(Proc*) {}

// The process stays alive in an idle routine, so that its record can still be read. DragonWaitPart
// sees the flag and then ends the process; stopping the routine here would let the script run out
// first.
void FinishPart(Proc* proc) {
  PartOf(proc)->done = 1;
  ProcSetRoutine(proc, PartIdle);
}

Proc* SpawnPart(const ProcCommand* script, AnimInstance* anim, Proc* parent) {
  Proc* proc = parent ? ProcSpawn(script, parent) : ProcSpawn(script, kSequenceTree);
  DragonPart* p = PartOf(proc);
  *p = {};
  p->anim = anim;
  return proc;
}

// Used in both directions, 0 to 16 to hide and 16 to 0 to appear, always from the saved colours.
// No one waits for these two parts, so the process simply runs to the end of its script.
void BaseFade(Proc* proc, int curve, int from, int to) {
  DragonPart* p = PartOf(proc);
  PutPlatformPalettes(gDragonPlatformPalettes, 2, Interpolate(curve, from, to, p->timer, kFadeFrames));
  p->timer = Next(p->timer);
  if (p->timer <= kFadeFrames) return;
  p->done = 1;
  ProcStopRoutine(proc);
}

// Nothing has saved the platform palettes before the first hide of a run:
// that one takes the banks as they are.
void BaseHideStart(Proc*) {
  if (gDragonPlatformPalettesSaved) return;
  SavePlatformPalettes(gDragonPlatformPalettes);
  gDragonPlatformPalettesSaved = 1;
}

void BaseHideStep(Proc* proc) { BaseFade(proc, 1, 0, kFullDark); }
void BaseAppearStep(Proc* proc) { BaseFade(proc, 4, kFullDark, 0); }

// Darkens the dragon animation's own colours, not whatever bank 7 holds when
// the darkening starts (a flash or a grey fade may have left it changed).
void BodyBlackStep(Proc* proc) {
  DragonPart* p = PartOf(proc);
  if (p->timer == 0) {
    // Without a current palette for the side, the colours now in the bank are taken instead. The
    // copy is made once, at timer 0, and serves all nine frames.
    const uint16_t* own = p->anim ? gBattleAnimCurrentPalette[SideOf(p->anim)] : nullptr;
    const uint16_t* from = own ? own : gPaletteBuffer + kDragonObjBank * kColorsPerPalette;
    std::memcpy(p->colors, from, sizeof p->colors);
  }
  // Both banks return to full colours before the level is applied, because the fade works in
  // place.
  const int level = Interpolate(4, 0, kFullDark, p->timer, kFadeFrames);
  LoadSequencePaletteToBg(0);
  FadePaletteToBlack(gPaletteBuffer, kSequenceBgBank, 1, level);
  std::memcpy(gPaletteBuffer + kDragonObjBank * kColorsPerPalette, p->colors, sizeof p->colors);
  FadePaletteToBlack(gPaletteBuffer, kDragonObjBank, 1, level);
  RequestPaletteUpload();
  p->timer = Next(p->timer);
  if (p->timer <= kFadeFrames) return;
  FinishPart(proc);
}

// A body map drawn mirrored into the sequence buffer at the defeat's x and
// shown on BG3 from the buffer's first column.
void ShowDefeatBody(int map, int xOffset) {
  DecompressSequenceSource(kDragonBodyMaps[map]);
  PlaceSequenceBackground(xOffset, 0);
  // The x offset is already part of the placement in the buffer, so BG3's own scroll is 0 here and
  // free for FollowDefeatQuake to use.
  SetBgScroll(3, 0, 0);
  CopySequenceBgWindow(BgMapBuffer(3), 0, 0, kMapBufferWidth, kMapBufferWidth);
  RequestOneBgMapUpload(3);
}

// --- ekrDragonTunkFace ---------------------------------------------------------------

struct TunkFace {
  AnimInstance* sprite;
  int16_t timer;
  int16_t x, y;
};

void TunkFaceStart(Proc* proc) {
  TunkFace* f = ProcUserArea<TunkFace>(proc);
  LoadEfxObjPalette(kFacePalette, kPaletteBytes);
  LoadEfxObjGfx(kFaceGfx, kFaceGfxBytes);
  // The position is not reset here: TunkMain writes x and y right after the spawn, and clearing
  // them in this step could lose that place.
  f->sprite = nullptr;
  f->timer = 0;
  if (const uint32_t* script = RomData<uint32_t>(kTunkFaceScript, 4)) {
    f->sprite = CreateAnim(script, kFacePriority);
    if (f->sprite) f->sprite->oamBase = CurrentEfxResources().oamBase;
  }
}

// Steps 0 to 3 play the first script; step 4 loads the later tiles and switches to the second. The
// timer stops at 5, so the switch happens once, while the position is copied to the sprite on each
// step.
void TunkFaceStep(Proc* proc) {
  TunkFace* f = ProcUserArea<TunkFace>(proc);
  if (f->timer == kFaceFirstFrames) {
    LoadEfxObjGfx(kFaceGfxLater, kFaceGfxBytes);
    const uint32_t* script = RomData<uint32_t>(kTunkFaceScriptLater, 4);
    if (f->sprite && script) {
      // Both pointers change, so that a loop in the new script comes back to its own start and not
      // to the old one. Clearing the timer drops what was left of the old frame's wait.
      f->sprite->pc = f->sprite->loopStart = script;
      f->sprite->timer = 0;
    }
  }
  if (f->timer <= kFaceFirstFrames) f->timer = Next(f->timer);
  if (f->sprite) {
    f->sprite->x = f->x;
    f->sprite->y = f->y;
  }
}

// Runs as the script's end handler, so the sprite goes away also when TunkMain terminates the
// process.
void TunkFaceEnd(Proc* proc) {
  TunkFace* f = ProcUserArea<TunkFace>(proc);
  if (f->sprite) DeleteAnim(f->sprite);
  f->sprite = nullptr;
}

// --- DragonDissolveScript ---------------------------------------------------------

struct DissolveProc {
  int16_t timer;
  int16_t column;
};

struct DissolveStep {
  int16_t column;
  int16_t timer;
};

// A bit set in a tile's nibble: pixel (x, y) of a 4-bit tile.
void SetTilePixel(int tileOffset, int x, int y) {
  if (x < 0 || x > 7 || y < 0 || y > 7) return;
  uint16_t* tile = ConsoleAddress<uint16_t>(kDissolveTiles + static_cast<uint32_t>(tileOffset));
  // A row of eight 4-bit pixels fills two halfwords. Pixel (5, 3) is in halfword 3 * 2 + 1 = 7 at
  // shift 4; its four bits are cleared and set to colour 1.
  uint16_t& halfword = tile[y * 2 + x / 4];
  const int shift = 4 * (x & 3);
  halfword = static_cast<uint16_t>((halfword & ~(0xF << shift)) | (1 << shift));
}

// Fills one column of six tiles, two pixels per tile and frame. Frame 0 sets positions 0 and 1 of
// the pixel order, frame 31 sets 62 and 63.
void DissolveStepRun(Proc* proc) {
  DissolveStep* d = ProcUserArea<DissolveStep>(proc);
  for (int n = 0; n < 2; ++n) {
    const int position = 2 * d->timer + n;
    for (int k = 0; k < kDissolveTileRows; ++k) {
      const DragonMotionRow row = DragonMotionRowOf(2 + k);
      // Each tile row has its own pixel order, in motion rows 2 to 7. When an order is shorter
      // than 64, the pixels past its end stay unset.
      if (row.count <= position) continue;
      // A tile takes 32 bytes and a row of 16 tiles 0x200, so column 3 of row 2 lies at 96 + 1024
      // = 1120.
      SetTilePixel(d->column * 32 + 0x200 * k, row.pairs[position].x, row.pairs[position].y);
    }
  }
  d->timer = Next(d->timer);
  if (d->timer >= kDissolveStepFrames) ProcStopRoutine(proc);
}

void DissolveStart(Proc* proc) {
  DissolveProc* d = ProcUserArea<DissolveProc>(proc);
  d->timer = 0;
  d->column = 0;
  if (DecompressSequenceSource(kDissolveMap)) {
    CopyTilemapRect(reinterpret_cast<const uint16_t*>(CurrentEfxResources().bgTileBuffer), BgMapBuffer(1),
                    kMapBufferWidth, kMapBufferWidth, kEfxBgPalette, kEfxBgTileBase);
    RequestOneBgMapUpload(1);
  }
  SetBgScroll(1, ScrollBase() + DefeatBg1Extra(), 0);
  SetPaletteBlack(kEfxBgPalette);
  RequestPaletteUpload();
  // Colour 0 is transparent, so the cleared tiles cover nothing at first. Each pixel later set to
  // colour 1 shows the bank that was just made black, and the picture below disappears bit by bit.
  std::memset(ConsoleAddress<uint8_t>(kDissolveTiles), 0, kDissolveTileBytes);
  SetupEfxBlend();
  if (DragonMotionRowOf(2).count <= 0)
    LogWarning("dragon dissolve: the ROM gave no pixel orders; the picture stays");
}

void DissolveRun(Proc* proc);
void DissolveEnd(Proc*) {
  SetPaletteBlack(kEfxBgPalette);
  RequestPaletteUpload();
}

// --- DragonShudderScript ------------------------------------------------------------

struct ShudderProc {
  int16_t counter;
  int16_t xOffset;
  uint8_t done;
};

void ShudderStart(Proc* proc) {
  ShudderProc* s = ProcUserArea<ShudderProc>(proc);
  s->counter = 0;
  s->xOffset = static_cast<int16_t>(DistanceMode() != 0 ? -32 : 0);
  s->done = 0;
}

void ShudderStep(Proc* proc);

// --- ekrDragonTunk -------------------------------------------------------------------

void TunkFlashes(Proc* proc);
void TunkMain(Proc* proc);

}  // namespace

const ProcCommand kDragonBaseHideScript[] = {
    ProcCmdName("ekrDragonBaseHide"),
    ProcCmdCall(BaseHideStart),
    ProcCmdSetRoutine(BaseHideStep),
    ProcCmdEnd(),
};

const ProcCommand kDragonBaseAppearScript[] = {
    ProcCmdName("ekrDragonBaseAppear"),
    ProcCmdSetRoutine(BaseAppearStep),
    ProcCmdEnd(),
};

const ProcCommand kDragonBodyBlackScript[] = {
    ProcCmdName("ekrDragonBodyBlack"),
    ProcCmdSetRoutine(BodyBlackStep),
    ProcCmdEnd(),
};

const ProcCommand kDragonTunkFaceScript[] = {
    ProcCmdName("ekrDragonTunkFace"),
    ProcCmdSetOnEnd(TunkFaceEnd),
    ProcCmdCall(TunkFaceStart),
    ProcCmdSetRoutine(TunkFaceStep),
    ProcCmdEnd(),
};

const ProcCommand kDragonDissolveStepScript[] = {
    ProcCmdSetRoutine(DissolveStepRun),
    ProcCmdEnd(),
};

const ProcCommand kDragonDissolveScript[] = {
    ProcCmdSetOnEnd(DissolveEnd),
    ProcCmdCall(DissolveStart),
    ProcCmdSetRoutine(DissolveRun),
    ProcCmdEnd(),
};

// The dissolve is started before the shudder's routine, because ShudderStep takes a missing
// dissolve process to mean that the dissolve is over.
const ProcCommand kDragonShudderScript[] = {
    ProcCmdCall(ShudderStart),
    ProcCmdStartChild(kDragonDissolveScript),
    ProcCmdSetRoutine(ShudderStep),
    ProcCmdEnd(),
};

// Both routines count with the same timer, which TunkFlashes sets back to 0 before it hands over
// to TunkMain.
const ProcCommand kDragonTunkScript[] = {
    ProcCmdName("ekrDragonTunk"),
    ProcCmdSetRoutine(TunkFlashes),
    ProcCmdSetRoutine(TunkMain),
    ProcCmdEnd(),
};

namespace {

void DissolveRun(Proc* proc) {
  DissolveProc* d = ProcUserArea<DissolveProc>(proc);
  // Columns start at frames 0, 24, 48 and so on up to 360 for the sixteenth. After that the
  // process stays until the last column's step is gone, since the shudder lasts as long as this
  // process is found.
  if (d->column < kDissolveColumns && d->timer % kDissolveColumnInterval == 0) {
    Proc* step = ProcSpawn(kDragonDissolveStepScript, proc);
    *ProcUserArea<DissolveStep>(step) = {d->column, 0};
    d->column = Next(d->column);
  }
  d->timer = Next(d->timer);
  if (d->column < kDissolveColumns || ProcFindByScript(kDragonDissolveStepScript)) return;
  ProcStopRoutine(proc);
}

void ShudderStep(Proc* proc) {
  ShudderProc* s = ProcUserArea<ShudderProc>(proc);
  // While the dissolve runs, the body follows motion row 0. On its end the offset goes back to
  // zero once, and done keeps later frames from writing it again.
  if (!s->done) {
    if (ProcFindByScript(kDragonDissolveScript)) {
      int x = 0, y = 0;
      GetDragonMotionOffset(&x, &y, s->counter, 0);
      SetDragonBackgroundOffset(x, y);
    } else {
      SetDragonBackgroundOffset(0, 0);
      s->done = 1;
    }
  }
  if (s->counter == kShudderFadeFrame) {
    // The fades are started under the shudder process, so they end with it. The counter stops at
    // 480 and does not pass this frame a second time.
    StartPaletteFade(kBlackColors, kDragonObjBank, kShudderFadeFrames, proc);
    StartPaletteFade(kBlackColors, kSequenceBgBank, kShudderFadeFrames, proc);
  }
  if (s->counter <= kShudderFadeFrame) s->counter = Next(s->counter);
}

void PlayWhiteFlash(int in, int hold, int out, bool sound) {
  StartWhiteInOut(in, hold, out);
  if (sound) PlaySequenceSound(kWhiteSound);
}

void TunkFlashes(Proc* proc) {
  DragonPart* p = PartOf(proc);
  switch (p->timer) {
    case 0:
    case 35:
    case 50: PlayWhiteFlash(3, 2, 3, true); break;
    // The flash begun at 50 takes 3 frames to turn white and holds for 2, so at 54 the screen is
    // white and hides the swap from the side's animation to the body map on BG3.
    case 54:
      HideSideAnims(SideOf(p->anim));
      ShowDefeatBody(0, p->xOffset);
      break;
    case 100:
      // The shudder lives under the defeat and ends with it.
      ProcSpawn(kDragonShudderScript, proc);
      FadeOutMusic(1);
      p->timer = 0;
      ProcStopRoutine(proc);
      return;
    default: break;
  }
  p->timer = Next(p->timer);
}

// The scene follows the quake: BG3 through the sequence buffer, the other
// layers and the windows by their scrolls.
void FollowDefeatQuake() {
  const int qx = gEfxFlags.efxQuakeOffsetX;
  const int qy = gEfxFlags.efxQuakeOffsetY;
  // BG3 takes just the part of the quake within a tile, for example 13 & 7 = 5; whole tiles are
  // handled by copying another window of the buffer. The plain layers take the full offset.
  SetBgScroll(3, qx & 7, qy & 7);
  CopySequenceBgWindow(BgMapBuffer(3), ScrollTileOf(qx), ScrollTileOf(qy), kMapBufferWidth, kMapBufferWidth);
  RequestOneBgMapUpload(3);
  SetBgScroll(2, qx, qy);
  SetBgScroll(0, gLowerWindowOffsetX + qx, gLowerWindowOffsetY + qy);
  SetBgScroll(1, qx + DefeatBg1Extra(), qy);
  // A larger scroll moves a layer to the left, so the gauge and the upper windows get the negated
  // sum to move along with the lower window.
  SetGaugeOffset(-(gLowerWindowOffsetX + qx), -(gLowerWindowOffsetY + qy));
  SetUpperWindowOffset(-(gLowerWindowOffsetX + qx), -(gLowerWindowOffsetY + qy));
}

// The quake is taken out of all layers, but the lower window keeps its own offset, and the gauge
// and upper windows keep its negative.
void RestDefeatScene() {
  SetBgScroll(0, gLowerWindowOffsetX, gLowerWindowOffsetY);
  SetBgScroll(1, 0, 0);
  SetBgScroll(2, 0, 0);
  SetBgScroll(3, 0, 0);
  SetGaugeOffset(-gLowerWindowOffsetX, -gLowerWindowOffsetY);
  SetUpperWindowOffset(-gLowerWindowOffsetX, -gLowerWindowOffsetY);
}

// The running quake is ended before the next preset starts, so the defeat has one at a time and
// always the handle to it.
void ReplaceQuake(DragonPart* p, int preset) {
  ProcTerminate(p->quake);
  p->quake = StartQuake(preset, 0);
}

// The times fit the last flash: begun at 240, it is white after 125 frames at 365 and holds for
// 30, until 395. At that frame the face and the quake are removed and BG3 turns black unseen; 120
// more frames of fading end at 515, where the part is done. Changing one of these numbers means
// changing the others.
void TunkMain(Proc* proc) {
  DragonPart* p = PartOf(proc);
  const int counter = p->timer;
  // Following stops one frame before 395, where RestDefeatScene sets the scrolls; a later call
  // would write over them.
  if (counter <= 394) FollowDefeatQuake();
  switch (counter) {
    case 2:
      ReplaceQuake(p, 12);
      PlaySequenceSound(kDefeatQuakeSound);
      break;
    case 120: ReplaceQuake(p, 13); break;
    case 180: ReplaceQuake(p, 14); break;
    case 230: {
      p->face = ProcSpawn(kDragonTunkFaceScript, kSequenceTree);
      TunkFace* f = ProcUserArea<TunkFace>(p->face);
      f->x = p->anim ? p->anim->x : 0;
      f->y = p->anim ? p->anim->y : 0;
      break;
    }
    case 231: ShowDefeatBody(2, p->xOffset); break;
    case 240: PlayWhiteFlash(125, 30, 120, false); break;
    case 395:
      ProcTerminate(p->face);
      // Clearing the pointer also keeps the block below from writing into the record of an ended
      // process.
      p->face = nullptr;
      ProcTerminate(p->quake);
      p->quake = nullptr;
      SetQuakeOffset(0, 0);
      FillBg3(kBg3Black);
      RestDefeatScene();
      break;
    case 515: FinishPart(proc); return;
    default: break;
  }
  // The face stays on the dragon's place. The quake is subtracted because a positive scroll moves
  // the layers left, and a sprite has to do the same in screen coordinates.
  if (p->face && p->anim) {
    TunkFace* f = ProcUserArea<TunkFace>(p->face);
    f->x = static_cast<int16_t>(p->anim->x - gEfxFlags.efxQuakeOffsetX);
    f->y = static_cast<int16_t>(p->anim->y - gEfxFlags.efxQuakeOffsetY);
  }
  p->timer = Next(p->timer);
}

// --- ekrDragonBodyAnime --------------------------------------------------------------

struct DragonBody {
  AnimInstance* anim;
  int16_t timer;
  int16_t mode;  // the mode last seen; -1: read it again
  int32_t frameIndex;
  // Null until a mode has chosen a table; until then BodyStep draws nothing.
  const EfxFrame* table;
  uint8_t armed;  // a marker's wait has begun
};

DragonBody* BodyOf(Proc* proc) { return ProcUserArea<DragonBody>(proc); }

void StartAttackFollower(Proc* body);
// Attack moves run in tree 3; the dodge under the body that holds it.
void StartCameraMove(const ProcCommand* script, Proc* parent = nullptr);

void DrawBodyFrame(int value) {
  // A value past the body maps unpacks nothing, so the buffer's last map is drawn again at its
  // home position.
  if (value < kDragonBodyMapCount) DecompressSequenceSource(kDragonBodyMaps[value]);
  ResetSequenceBackground();
  ScrollSequenceBackground(ScrollBase(), 0);
}

void FinishMarker(DragonBody* b) {
  b->armed = 0;
  b->timer = 0;
  ++b->frameIndex;
}

// Each frame first checks for a change of the animation's mode, which restarts the frame table,
// then takes one step in the table. The step gives a map to draw, nothing to do, or a marker that
// holds the table until an event in the battle lets FinishMarker move on.
void BodyStep(Proc* proc) {
  DragonBody* b = BodyOf(proc);
  AnimInstance* anim = b->anim;
  if (!anim) return;
  if (anim->mode != b->mode) {
    b->mode = anim->mode;
    b->timer = 0;
    b->frameIndex = 0;
    b->armed = 0;
    switch (anim->mode) {
      case kAnimModeAttackNear:
      case kAnimModeCriticalNear:
      case kAnimModeAttackFar:
      case kAnimModeCriticalFar:
      case kAnimModeAttackNoHit:
        // An attack begins on the standby table; the follower puts in the real one when the
        // animation's round state moves on.
        b->table = kDragonBodyFramesA;
        StartAttackFollower(proc);
        break;
      case kAnimModeStandbyNear:
      case kAnimModeStandby:
      case kAnimModeStandbyFar: b->table = kDragonBodyFramesA; break;
      case kAnimModeDodgeNear:
      case kAnimModeDodgeFar: b->table = kDragonBodyFramesF; break;
      // Any other mode keeps the table that was in use, but starts it again from frame 0.
      default: break;
    }
  }
  if (!b->table) return;
  const uint16_t value = StepEfxFrameTable(&b->timer, &b->frameIndex, b->table);
  switch (value) {
    case EFX_FRAME_WAIT:
    case EFX_FRAME_END: return;
    case kEfxFrameStopC:
      // The first step at a marker just arms it, so at least one more step passes before the HP
      // bars are asked.
      if (!b->armed) {
        b->armed = 1;
      } else if (AreHpBarEffectsIdle()) {
        FinishMarker(b);
      }
      return;
    case kEfxFrameStopB:
      if (!b->armed) {
        b->armed = 1;
      } else if (anim->roundState & 8) {
        StartCameraMove(kDragonCameraDodgeScript, proc);
        FinishMarker(b);
      }
      return;
    case kEfxFrameStopA: {
      const AnimInstance* opponent = MainAnimOf(1 - SideOf(anim));
      if (!b->armed) {
        // Here arming itself waits for the opponent's state bit 8; with no opponent the table
        // stays at this marker.
        if (opponent && (opponent->roundState & 8)) b->armed = 1;
      } else if (AreHpBarEffectsIdle()) {
        // Stopping the routine during the hold sends the dodge script on to its way back.
        ProcStopRoutineAllByScript(kDragonCameraDodgeScript);
        FinishMarker(b);
      }
      return;
    }
    default:
      if (value < kEfxFrameMarkers) DrawBodyFrame(value);
      return;
  }
}

// --- The attack follower -------------------------------------------------------------

struct AttackFollower {
  AnimInstance* anim;
};

// Waits while, of the two state bits 0x60, just 0x20 is set. Then it acts once: it restarts the
// body on the table for the attack, and for a critical adds the self-thunder. If the body process
// is gone, nothing is done.
void FollowerStep(Proc* proc) {
  AnimInstance* anim = ProcUserArea<AttackFollower>(proc)->anim;
  if ((anim->roundState & 0x60) == 0x20) return;
  ProcStopRoutine(proc);
  Proc* body = ProcFindByScript(kDragonBodyAnimeScript);
  if (!body) return;
  DragonBody* b = BodyOf(body);
  // The body's mode is left equal to the animation's. A difference would make BodyStep see a new
  // mode and go back to the standby table.
  b->timer = 0;
  b->frameIndex = 0;
  b->armed = 0;
  const bool item = HoldsDragonItem(anim);
  switch (anim->mode) {
    case kAnimModeAttackNear:
    case kAnimModeAttackFar:
    case kAnimModeAttackNoHit:
      // With the dragon item the body has a table of its own and the camera stays still; without
      // it the matching camera move starts as well.
      b->table = item ? kDragonBodyFramesB : kDragonBodyFramesD;
      if (!item) StartCameraMove(kDragonCameraShortScript);
      break;
    case kAnimModeCriticalNear:
    case kAnimModeCriticalFar:
      b->table = item ? kDragonBodyFramesC : kDragonBodyFramesE;
      if (!item) StartCameraMove(kDragonCameraLongScript);
      StartSelfThunder(anim);
      break;
    default: break;
  }
}

// --- Camera moves --------------------------------------------------------------------

enum CameraSegmentKind : uint8_t {
  kCameraHold,       // `frames` at (x0, y0)
  kCameraMove,       // `frames`: (x0, y0) to (x1, y1) over `total`, then (x1, y1)
  kCameraWaitIdle,   // at (x0, y0) until the HP bars are idle
  kCameraHoldUntil,  // at (x0, y0) until the body process stops it
};

struct CameraSegment {
  CameraSegmentKind kind;
  uint8_t curve;
  // A move may have more frames than its total: 51 frames over a total of 30 move during steps 0
  // to 30 and then rest at the end point for steps 31 to 50.
  int16_t frames, total;
  int16_t x0, x1, y0, y1;
  int16_t shakeFrom;  // from this step on the scene shakes by motion row 1; 0 none
};

// The dragon draws back to (-56, 16), strikes forward to (8, -8), waits there for the HP bars and
// returns to (0, 0). Every segment starts where the one before it ended; a break in that chain
// would show as a jump.
constexpr CameraSegment kCameraShortSegments[] = {
    {kCameraHold, 0, 8, 0, 0, 0, 0, 0, 0},       {kCameraMove, 5, 51, 30, 0, -56, 0, 16, 18},
    {kCameraMove, 0, 11, 10, -56, 8, 16, -8, 0}, {kCameraHold, 0, 10, 0, 8, 0, -8, 0, 0},
    {kCameraWaitIdle, 0, 0, 0, 8, 0, -8, 0, 0},  {kCameraHold, 0, 30, 0, 8, 0, -8, 0, 0},
    {kCameraMove, 5, 21, 20, 8, 0, -8, 0, 0},    {kCameraHold, 0, 22, 0, 0, 0, 0, 0, 0},
};
constexpr int kCameraShortCount = static_cast<int>(std::size(kCameraShortSegments));
constexpr int kCameraLongWait = 102;  // 12 + 90
// The short move after a longer wait. Reusing its entries keeps the two in step, and the assertion
// below catches a segment added to just one of them.
constexpr CameraSegment kCameraLongSegments[] = {
    {kCameraHold, 0, kCameraLongWait, 0, 0, 0, 0, 0, 0},
    kCameraShortSegments[0],
    kCameraShortSegments[1],
    kCameraShortSegments[2],
    kCameraShortSegments[3],
    kCameraShortSegments[4],
    kCameraShortSegments[5],
    kCameraShortSegments[6],
    kCameraShortSegments[7],
};
static_assert(std::size(kCameraLongSegments) == kCameraShortCount + 1);
constexpr CameraSegment kCameraDodgeSegments[] = {
    {kCameraMove, 5, 6, 5, 0, -20, 0, -10, 0},
    {kCameraHoldUntil, 0, 0, 0, -20, 0, -10, 0, 0},
    {kCameraMove, 5, 5, 4, -20, 0, -10, 0, 0},
};

struct CameraMove {
  const CameraSegment* segments;
  int16_t count;
  int16_t segment;
  int16_t timer;
  int16_t shakeIndex;
  // The camera as it stood when the move began. Segment offsets are added to it, and CameraEnd
  // returns to it.
  int32_t savedX, savedY;
};

CameraMove* CameraOf(Proc* proc) { return ProcUserArea<CameraMove>(proc); }

void NextSegment(CameraMove* c) {
  c->segment = Next(c->segment);
  c->timer = 0;
}

// Plays one frame of the current segment: works out the offset, shakes the scene if the segment
// asks for it, places the animations, then decides whether the segment is over.
void CameraRun(Proc* proc) {
  CameraMove* c = CameraOf(proc);
  if (c->segment >= c->count) {
    ProcStopRoutine(proc);
    return;
  }
  const CameraSegment& s = c->segments[c->segment];
  int x = s.x0, y = s.y0;
  if (s.kind == kCameraMove) {
    x = c->timer <= s.total ? Interpolate(s.curve, s.x0, s.x1, c->timer, s.total) : s.x1;
    y = c->timer <= s.total ? Interpolate(s.curve, s.y0, s.y1, c->timer, s.total) : s.y1;
  }
  gDragonCameraX = c->savedX + x;
  gDragonCameraY = c->savedY + y;
  if (s.shakeFrom != 0 && c->timer >= s.shakeFrom) {
    int dx = 0, dy = 0;
    // The shake has an index of its own, so motion row 1 is read from its start whatever the
    // segment's timer says.
    GetDragonMotionOffset(&dx, &dy, c->shakeIndex, 1);
    c->shakeIndex = Next(c->shakeIndex);
    SetDragonBackgroundOffset(dx, dy);
    ShakeDragonScene(dx, dy);
  }
  PlaceDragonSceneAnims();
  c->timer = Next(c->timer);
  // These two kinds take no notice of their frame count: one lasts until the body process stops
  // the routine, the other until the HP bars are idle.
  switch (s.kind) {
    case kCameraHoldUntil: return;
    case kCameraWaitIdle:
      if (AreHpBarEffectsIdle()) NextSegment(c);
      return;
    default: break;
  }
  if (c->timer < s.frames) return;
  // The shake is taken back before the next segment, which would not write these offsets itself.
  if (s.shakeFrom != 0) {
    SetDragonBackgroundOffset(0, 0);
    ShakeDragonScene(0, 0);
  }
  NextSegment(c);
  // Checked again here so that the move ends in the same frame as its last segment, without an
  // idle frame more.
  if (c->segment >= c->count) ProcStopRoutine(proc);
}

// The body process stopped the dodge's hold: go on to its way back.
void CameraPastHold(Proc* proc) { NextSegment(CameraOf(proc)); }

// The animations are placed once more, because no further CameraRun will show the restored camera.
void CameraEnd(Proc* proc) {
  CameraMove* c = CameraOf(proc);
  gDragonCameraX = c->savedX;
  gDragonCameraY = c->savedY;
  PlaceDragonSceneAnims();
}

}  // namespace

const ProcCommand kDragonCameraShortScript[] = {
    ProcCmdName("ekrDragonCameraShort"),
    ProcCmdSetRoutine(CameraRun),
    ProcCmdCall(CameraEnd),
    ProcCmdEnd(),
};

const ProcCommand kDragonCameraLongScript[] = {
    ProcCmdName("ekrDragonCameraLong"),
    ProcCmdSetRoutine(CameraRun),
    ProcCmdCall(CameraEnd),
    ProcCmdEnd(),
};

// The first run plays the way out and the hold, the second the way back. CameraPastHold goes just
// one segment on, so the move has to be in its hold when the body process stops the first run.
const ProcCommand kDragonCameraDodgeScript[] = {
    ProcCmdName("ekrDragonCameraDodge"), ProcCmdSetRoutine(CameraRun), ProcCmdCall(CameraPastHold),
    ProcCmdSetRoutine(CameraRun),        ProcCmdCall(CameraEnd),       ProcCmdEnd(),
};

const ProcCommand kDragonBodyAnimeScript[] = {
    ProcCmdName("ekrDragonBodyAnime"),
    ProcCmdSetRoutine(BodyStep),
    ProcCmdEnd(),
};

// The yield puts off the first look at the round state, as FollowerStep takes any value but 0x20
// as its signal to act.
const ProcCommand kDragonAttackFollowerScript[] = {
    ProcCmdName("ekrDragonAttackFollower"),
    ProcCmdYield(),
    ProcCmdSetRoutine(FollowerStep),
    ProcCmdEnd(),
};

namespace {

void StartAttackFollower(Proc* body) {
  // The follower is not a child of the body and may outlive it. That is why it keeps the animation
  // itself and looks the body up again when it acts.
  Proc* proc = ProcSpawn(kDragonAttackFollowerScript, kSequenceTree);
  ProcUserArea<AttackFollower>(proc)->anim = BodyOf(body)->anim;
}

void StartCameraMove(const ProcCommand* script, Proc* parent) {
  Proc* proc = parent ? ProcSpawn(script, parent) : ProcSpawn(script, kSequenceTree);
  CameraMove* c = CameraOf(proc);
  *c = {};
  if (script == kDragonCameraDodgeScript) {
    c->segments = kCameraDodgeSegments;
    c->count = static_cast<int16_t>(std::size(kCameraDodgeSegments));
  } else if (script == kDragonCameraLongScript) {
    c->segments = kCameraLongSegments;
    c->count = static_cast<int16_t>(std::size(kCameraLongSegments));
  } else {
    c->segments = kCameraShortSegments;
    c->count = kCameraShortCount;
  }
  c->savedX = gDragonCameraX;
  c->savedY = gDragonCameraY;
}

// --- DragonSequence -----------------------------------------------------------------

void DragonStartBaseHide(Proc* proc) { SpawnPart(kDragonBaseHideScript, SequenceOf(proc)->anim, nullptr); }

void DragonSetUp(Proc* proc) {
  const EfxResources& res = CurrentEfxResources();
  // The capacity is in bytes, the fill in halfwords. The body map unpacked below overwrites as
  // much as it covers, and the rest stays tile 1.
  FillU16(reinterpret_cast<uint16_t*>(res.bgTileBuffer), res.bgTileCapacity / 2, kDragonSourceEntry);
  ClearSequenceBgBuffer(kDragonBufferEntries);
  FillBg3(1);
  LoadSequenceTiles(kDragonTiles);
  DecompressSequenceSource(kDragonBodyMaps[0]);
  ResetSequenceBackground();
  // The same point as the first frame of DragonRise, so the picture does not jump when the rise
  // begins.
  ScrollSequenceBackground(ScrollBase() - 32, -80);
  SetSequencePriorities(true);
  // The bank starts black and fades to its colours in 120 frames, the same length as the rise, so
  // the dragon brightens as it comes up.
  SetPaletteBlack(kSequenceBgBank);
  RequestPaletteUpload();
  if (const uint16_t* colors = RomData<uint16_t>(GetSequenceBgPalette(), kPaletteBytes))
    StartPaletteFade(colors, kSequenceBgBank, kDragonPaletteFadeFrames, proc);
  SetSequencePaletteFlag(1);
}

void DragonRise(Proc* proc) {
  SequenceProc* s = SequenceOf(proc);
  ScrollSequenceBackground(Interpolate(5, -32, 0, s->timer, kDragonRiseFrames) + ScrollBase(),
                           Interpolate(5, -80, 0, s->timer, kDragonRiseFrames));
  s->timer = Next(s->timer);
  if (s->timer <= kDragonRiseFrames) return;
  s->timer = 0;
  ProcStopRoutine(proc);
}

void DragonShow(Proc* proc) {
  AnimInstance* anim = SequenceOf(proc)->anim;
  ReloadAnimForWeapon(anim, HoldsDragonItem(anim) ? kDragonAnimWithItem : kDragonAnim);
  ShowSideAnims(SideOf(anim));
  gBattleAnimSetup.state.effectIndex[0] = kDragonEffectIndex;
  SetSideEfxFlags(anim, kSideEfxIntroDone);
}

void DragonStartBody(Proc* proc) {
  SequenceProc* s = SequenceOf(proc);
  s->part = StartDragonBodyAnime(s->anim);
  SetSideEfxFlags(s->anim, kSideEfxIntroDone);
}

void DragonWaitEnd(Proc* proc) {
  SequenceProc* s = SequenceOf(proc);
  const uint16_t flags = GetSideEfxFlags(s->anim);
  // Two conditions: the end has been requested, and the opponent is no longer at its bare start
  // flag.
  if (!(flags & kSideEfxEndRequested) || OpponentFlags(s->anim) == kSideEfxStarted) return;
  // The body process has to go first, since it would go on drawing its frames to BG3 over the
  // defeat or the blackening.
  ProcTerminate(s->part);
  if (flags & kSideEfxDiedInDragon) {
    s->part = StartDragonDefeat(s->anim);
    FadeOutMusic(1);
  } else {
    // Both kinds of part finish through FinishPart, so DragonWaitPart can wait for either in the
    // same way.
    s->part = SpawnPart(kDragonBodyBlackScript, s->anim, nullptr);
  }
  ProcStopRoutine(proc);
}

void DragonWaitPart(Proc* proc) {
  SequenceProc* s = SequenceOf(proc);
  if (!IsDragonPartDone(s->part)) return;
  ProcTerminate(s->part);
  s->part = nullptr;
  ProcStopRoutine(proc);
}

void DragonRestoreScene(Proc* proc) {
  AnimInstance* anim = SequenceOf(proc)->anim;
  SetSequencePaletteFlag(0);
  SetSequencePriorities(false);
  HideSideAnims(SideOf(anim));
  gBattleAnimSetup.sideAnimated[SideOf(anim)] = 0;
  SpawnPart(kDragonBaseAppearScript, anim, nullptr);
  FillBgMap(BgMapBuffer(2), 0);
  RequestOneBgMapUpload(2);
  LoadBattlePlatforms(&gBattleScreenPlatforms);
  // The order matters: the freshly loaded platform colours are saved before the buffer is made
  // black. The base-appear part fades up from this copy, and saving after the darkening would keep
  // the platforms black.
  SavePlatformPalettes(gDragonPlatformPalettes);
  gDragonPlatformPalettesSaved = 1;
  FadePaletteToBlack(gPaletteBuffer, kPlatformBank, 2, kFullDark);
  FillBg3(kBg3Black);
  DarkenBattleBgPalettes(kFullDark);
}

// The platforms are left out here because the base-appear part brings them back on its own.
void DragonBringBackMap(Proc* proc) { BringBackMap(proc, false); }

}  // namespace

// The label stands after the final picture, so the far distance joins the script at the intro
// report. From there on all distances take the same path.
const ProcCommand kSpecialSequenceScript[] = {
    ProcCmdYield(),
    ProcCmdSetRoutine(DarkenSceneStep),
    ProcCmdCall(SpecialSetUp),
    ProcCmdSetRoutine(SpecialFlight),
    ProcCmdSetRoutine(SpecialFinalPicture),
    ProcCmdLabel(kSpecialIntroLabel),
    ProcCmdSetRoutine(SpecialReportIntro),
    ProcCmdSetRoutine(SpecialWaitEnd),
    ProcCmdSetRoutine(SpecialFadeOut),
    ProcCmdSetRoutine(SpecialBringBackMap),
    ProcCmdCall(ReportEndDone),
    ProcCmdEnd(),
};

// The base hide runs as a separate process beside the darkening, so platforms and map go dark
// together before the set-up replaces the picture.
const ProcCommand kDragonSequenceScript[] = {
    ProcCmdYield(),
    ProcCmdCall(DragonStartBaseHide),
    ProcCmdSetRoutine(DarkenSceneStep),
    ProcCmdCall(DragonSetUp),
    ProcCmdSetRoutine(DragonRise),
    ProcCmdCall(DragonShow),
    ProcCmdCall(DragonStartBody),
    ProcCmdSetRoutine(DragonWaitEnd),
    ProcCmdSetRoutine(DragonWaitPart),
    ProcCmdCall(DragonRestoreScene),
    ProcCmdSetRoutine(DragonBringBackMap),
    ProcCmdCall(ReportEndDone),
    ProcCmdEnd(),
};

// --- efxSelfThunder ------------------------------------------------------------------

namespace {

struct SelfThunderBg {
  AnimInstance* anim;
  int16_t timer;
  int16_t index;
};

void DrawSelfThunderFrame(const AnimInstance* anim, const SelfThunderBgFrame& frame) {
  // An address of 0 for tiles or palette means that the ones from an earlier frame stay in use; a
  // missing map leaves the layer as it is.
  if (frame.gfx) LoadEfxBgGfx(frame.gfx, kSelfThunderGfxBytes);
  if (frame.palette) LoadEfxBgPalette(frame.palette, kPaletteBytes);
  const uint32_t map = DistanceMode() != 0 ? frame.farMap : frame.nearMap;
  if (!map || !DecompressSequenceSource(map)) return;
  const EfxResources& res = CurrentEfxResources();
  const uint16_t* source = reinterpret_cast<const uint16_t*>(res.bgTileBuffer);
  // The maps are drawn for the left side, so the right side gets them mirrored.
  if (SideOf(anim)) {
    CopyTilemapRectFlipped(source, res.bgMap, kThunderMapColumns, kThunderMapRows, res.bgPalette,
                           res.bgTileBase);
  } else {
    CopyTilemapRect(source, res.bgMap, kThunderMapColumns, kThunderMapRows, res.bgPalette, res.bgTileBase);
  }
  RequestBgMapUpload(1 << res.bg);
}

// Sixteen frames of four; a table the ROM did not give keeps the timing
// and draws nothing.
void SelfThunderBgStep(Proc* proc) {
  SelfThunderBg* t = ProcUserArea<SelfThunderBg>(proc);
  if (t->timer == 0) {
    // The end is seen one step after the last frame has had its full time. The bank is made black
    // and the blending restored here, by the layer's own process.
    if (t->index >= kSelfThunderBgFrameCount) {
      SetPaletteBlack(CurrentEfxResources().bgPalette);
      RequestPaletteUpload();
      RestoreEfxBlend();
      ProcStopRoutine(proc);
      return;
    }
    DrawSelfThunderFrame(t->anim, gSelfThunderBgFrames[t->index]);
  }
  t->timer = Next(t->timer);
  const int32_t stored = gSelfThunderBgFrames[t->index].duration;
  // A frame of length 4 stays for timer values 0 to 3. A stored duration of 0 or less takes the
  // default length, so that an empty table still moves on.
  if (t->timer < (stored > 0 ? stored : kSelfThunderBgFrameLength)) return;
  t->timer = 0;
  t->index = Next(t->index);
}

struct SelfThunder {
  AnimInstance* anim;
  int16_t timer;
};

void SelfThunderStep(Proc* proc);

}  // namespace

const ProcCommand kSelfThunderBgScript[] = {
    ProcCmdName("efxSelfThunderBG"),
    ProcCmdSetRoutine(SelfThunderBgStep),
    ProcCmdEnd(),
};

const ProcCommand kSelfThunderScript[] = {
    ProcCmdName("efxSelfThunder"),
    ProcCmdSetRoutine(SelfThunderStep),
    ProcCmdEnd(),
};

namespace {

void SelfThunderStep(Proc* proc) {
  SelfThunder* t = ProcUserArea<SelfThunder>(proc);
  if (t->timer == 0) {
    // Cosmetic: with no process free the thunder is left out.
    if (Proc* bg = ProcTrySpawn(kSelfThunderBgScript, kSequenceTree))
      *ProcUserArea<SelfThunderBg>(bg) = {t->anim, 0, 0};
    SetupEfxBlend();
  }
  t->timer = Next(t->timer);
  if (t->timer >= kSelfThunderFrames) ProcStopRoutine(proc);
}

}  // namespace

// --- Interfaces ----------------------------------------------------------------------

void StartSelfThunder(AnimInstance* anim) {
  // The sound and the offset reset come before the spawn, so they happen even when no process is
  // free for the picture.
  PlaySequenceSound(kSelfThunderSound);
  ResetEfxBgOffset();
  if (Proc* proc = ProcTrySpawn(kSelfThunderScript, kSequenceTree))
    *ProcUserArea<SelfThunder>(proc) = {anim, 0};
}

namespace {

Proc* StartSequence(const ProcCommand* script, AnimInstance* anim) {
  Proc* proc = ProcSpawn(script, kSequenceTree);
  SequenceProc* s = SequenceOf(proc);
  *s = {};
  s->anim = anim;
  SideEfxState* state = GetSideEfxState(anim);
  state->sequenceProc = proc;
  state->anim = anim;
  // The start bit is added to the flags already set. The other side's waits compare the whole
  // value with this bit, so a further flag set here means that this sequence is past its start.
  state->flags = static_cast<uint16_t>(state->flags | kSideEfxStarted);
  return proc;
}

}  // namespace

// The caller owns the returned process: it stays idle after its last frame until IsDragonPartDone
// has been seen and it is terminated.
Proc* StartDragonDefeat(AnimInstance* anim) {
  Proc* proc = SpawnPart(kDragonTunkScript, anim, nullptr);
  PartOf(proc)->xOffset = static_cast<int16_t>(DistanceMode() != 0 ? -32 : -8);
  return proc;
}

// Valid just for parts made by SpawnPart. The body process has a different record, in which this
// field would be read from the wrong place.
bool IsDragonPartDone(Proc* part) { return part && PartOf(part)->done; }

void StartSpecialSequence(AnimInstance* anim) { StartSequence(kSpecialSequenceScript, anim); }

void StartDragonSequence(AnimInstance* anim) {
  // Offsets left from an earlier run would shift the new scene, as the camera moves add to the
  // value they find.
  SetDragonBackgroundOffset(0, 0);
  gDragonCameraX = gDragonCameraY = 0;
  PlaySequenceSound(kDragonStartSound);
  StartSequence(kDragonSequenceScript, anim);
}

void StartSpecialSequenceBg(int x, int y, int which) {
  // A value of 1 picks the second picture, any other the standing one.
  ShowSequencePicture(which == 1 ? kSpecialDefeatMap : kSpecialStandingMap, x + ScrollBase(), y);
}

void RefreshDragonBodyMode(AnimInstance* anim) {
  if (gSideEfxStates[SideOf(anim)].kind != kSideEfxDragon) return;
  // The value -1 differs from the animation's mode, so BodyStep starts its table again even when
  // two rounds in a row have the same mode.
  if (Proc* body = ProcFindByScript(kDragonBodyAnimeScript)) BodyOf(body)->mode = -1;
}

Proc* StartDragonBodyAnime(AnimInstance* anim) {
  Proc* body = ProcSpawn(kDragonBodyAnimeScript, kSequenceTree);
  DragonBody* b = BodyOf(body);
  *b = {};
  b->anim = anim;
  b->mode = -1;
  return body;
}

int DragonBodyMode() {
  Proc* body = ProcFindByScript(kDragonBodyAnimeScript);
  // A result of -2 means that there is no body process, -1 that the mode is still to be read.
  return body ? BodyOf(body)->mode : -2;
}

const EfxFrame* DragonBodyFrameTable() {
  Proc* body = ProcFindByScript(kDragonBodyAnimeScript);
  return body ? BodyOf(body)->table : nullptr;
}

void SetDragonBackgroundOffset(int x, int y) {
  gDragonBodyX = static_cast<int16_t>(x);
  gDragonBodyY = static_cast<int16_t>(y);
}

void GetDragonMotionOffset(int* outX, int* outY, int i, int row) {
  const DragonMotionRow motion = DragonMotionRowOf(row);
  if (motion.count <= 0 || !motion.pairs) {
    *outX = *outY = 0;
    return;
  }
  // Wraps the index both ways, since % keeps the sign: with a count of 10, an index of -1 becomes
  // (-1 + 10) % 10 = 9, and 23 becomes 3.
  const int n = ((i % motion.count) + motion.count) % motion.count;
  *outX = motion.pairs[n].x;
  *outY = motion.pairs[n].y;
}

namespace {

int HomeX(int side) {
  const BattleAnimPosition& at =
      kBattleAnimPositions[std::clamp(DistanceMode(), 0, kBattleDistanceModes - 1)];
  return side ? at.rightX : at.leftX - at.leftShift;
}

// The left side is also the answer when neither side has a dragon.
int DragonSide() { return gSideEfxStates[1].kind == kSideEfxDragon ? 1 : 0; }

}  // namespace

// Places the side animations from home position, camera, quake and body offset. The camera applies
// to the left side alone. At the near distance both sides are placed, otherwise just the dragon's;
// modes past the far one leave the positions as they are.
void PlaceDragonSceneAnims() {
  const int mode = DistanceMode();
  if (mode > kDistanceFar) return;
  const int b = ScrollBase();
  const int qx = gEfxFlags.efxQuakeOffsetX, qy = gEfxFlags.efxQuakeOffsetY;
  const int dx = gDragonBodyX, dy = gDragonBodyY;
  const int leftX = HomeX(0) + gDragonCameraX, leftY = kBattleAnimBaseY + gDragonCameraY;
  const int rightX = HomeX(1), rightY = kBattleAnimBaseY;
  // With a sequence active, a quake of 4 puts the left side 4 to the left of its place and the
  // right side 4 to the right; without one the left side goes right as well, and it ignores the
  // body offset.
  const bool sequence = GetActiveEfxValue() != 0;
  const bool left = mode == kDistanceNear || DragonSide() == 0;
  const bool right = mode == kDistanceNear || DragonSide() == 1;
  if (left) {
    if (sequence) {
      SetSideAnimPositions(0, leftX - (b + qx + dx), leftY - (qy + dy));
    } else {
      SetSideAnimPositions(0, leftX + qx - b, leftY - qy);
    }
  }
  if (right) SetSideAnimPositions(1, qx + rightX - (dx + b), rightY - (qy + dy));
}

// Moves layers, windows, gauge and both side animations by one offset. A call with (0, 0) puts
// them back at rest, which CameraRun does after a shaking segment.
void ShakeDragonScene(int x, int y) {
  SetBgScroll(2, x, y);
  SetBgScroll(0, gLowerWindowOffsetX + x, gLowerWindowOffsetY + y);
  SetGaugeOffset(-gLowerWindowOffsetX - x, -gLowerWindowOffsetY - y);
  SetUpperWindowOffset(-gLowerWindowOffsetX - x, -gLowerWindowOffsetY - y);
  SetBgScroll(3, x, y);
  const int b = ScrollBase();
  SetSideAnimPositions(0, HomeX(0) + gDragonCameraX - x - b, kBattleAnimBaseY + gDragonCameraY - y);
  SetSideAnimPositions(1, x + HomeX(1) - b, kBattleAnimBaseY - y);
}

void BrightenPalette16(const uint16_t* source, uint16_t* destination, int step) {
  for (int i = 0; i < 16; ++i) {
    const int color = source[i];
    // Colour 0 is passed through unchanged, so pure black entries do not brighten with the rest.
    if (color == 0) {
      destination[i] = 0;
      continue;
    }
    int result = 0;
    for (int shift = 0; shift <= 10; shift += 5) {
      // Each 5-bit channel is limited on its own, so none carries into the next. With a step of 4,
      // 0x7C1F becomes 0x7C9F: red and blue stay at 31 and green goes from 0 to 4. A negative step
      // darkens.
      const int channel = std::clamp(((color >> shift) & 31) + step, 0, 31);
      result |= channel << shift;
    }
    destination[i] = static_cast<uint16_t>(result);
  }
}
