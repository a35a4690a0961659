/*
 * Runs the title screen as one proc script, either going straight to the static title with its
 * blinking prompt or playing the crest animation first; both end in the same wait for a key or a
 * time-out. The static pictures are loaded on both paths, because the animation ends by uncovering
 * them. Multi-frame steps share stepCounter, which each must leave at 0 for the next. Pressing a
 * key in the animation's watched part sends the script back to its top in static mode. Display
 * changes go mostly through shadows and buffers, so a map can wait in its buffer until its upload
 * is requested.
 */
#include "flow/title_screen.h"

#include "data/title_screen_data.h"
#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "flow/game_controller.h"
#include "flow/palette_blend.h"
#include "flow/screen_display.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

namespace {

// The static title.
constexpr uint32_t kTitleBgTiles = 0x08B18958;
constexpr uint32_t kTitleBackTiles = 0x08B1A900;
constexpr uint32_t kTitleBackTilesVram = kVramBase + 0x3000;
constexpr uint32_t kTitleBackMap = 0x08B1C088;
constexpr uint32_t kTitleBackColors = 0x08B1C5EC;  // bank 14
constexpr uint32_t kTitleFrontTiles = 0x08B1C60C;
constexpr uint32_t kTitleFrontTilesVram = kVramBase + 0x5000;
constexpr uint32_t kTitleFrontMap = 0x08B1D49C;
constexpr uint32_t kTitleFrontColors = 0x08B1D784;  // bank 15
constexpr uint32_t kTitleSpriteTiles = 0x08B1D7A4;
constexpr uint32_t kTitlePromptTilesTable = 0x08B179C0;  // one address per language
constexpr uint32_t kTitlePromptTilesVram = kObjVramBase + 0x3000;
constexpr uint32_t kTitleSpriteColors = 0x08B21F04;
constexpr uint32_t kTitlePromptShades = 0x08B21F84;  // 16 shades of the prompt's colour

// The animation's pictures.
constexpr uint32_t kCrestBackTiles = 0x08B240B0;
constexpr uint32_t kTitleBg2TilesVram = kVramBase + 0x8000;
constexpr uint32_t kCrestZoomTiles = 0x08B242AC;
// This is the map base ResetTitleDisplay gives BG2, so the data unpacked here serve as the zooming
// layer's map and bypass its map buffer. An upload of BG2's buffer before the zoom ends would
// overwrite them.
constexpr uint32_t kCrestZoomTilesVram = kVramBase + 0xB000;
constexpr uint32_t kCrestZoomColors = 0x08B244B0;
constexpr uint32_t kSplitTiles = 0x08B21FA4;
constexpr uint32_t kSplitTilesVram = kVramBase + 0xC000;
constexpr uint32_t kSplitMap = 0x08B229B8;
constexpr uint32_t kSplitColors = 0x08B22C68;
constexpr uint32_t kTitleFlashTiles = 0x08B22C88;
constexpr uint32_t kTitleFlashTilesVram = kVramBase + 0xD000;
constexpr uint32_t kTitleFlashMap = 0x08B23CC4;
constexpr uint32_t kTitleFlashColors = 0x08B24090;
constexpr uint32_t kHalvesTiles = 0x08B25FC0;
constexpr uint32_t kHalvesTilesVram = kObjVramBase + 0x4400;
constexpr uint32_t kHalvesColors = 0x08B264A8;
constexpr uint32_t kTitleGlowTiles = 0x08B26508;
constexpr uint32_t kTitleGlowTilesVram = kObjVramBase + 0x5400;
constexpr uint32_t kTitleGlowColors = 0x08B26554;
constexpr uint32_t kTitleCrestTiles = 0x08B24EE0;
constexpr uint32_t kTitleCrestMap = 0x08B25C2C;
constexpr uint32_t kTitleCrestColors = 0x08B25FA0;
constexpr uint32_t kFinalTiles = 0x08B244D0;
constexpr uint32_t kFinalMap = 0x08B24DBC;
constexpr uint32_t kFinalColors = 0x08B24EC0;

constexpr int kSongTitle = 67;
constexpr int kSongTitleAnimation = 2;
constexpr int kSoundStart = 109;
constexpr int kSoundCrossFade = 791;
constexpr int kTimeOutFrames = 815;
constexpr int kTitleMusicSpeed = 0;

constexpr int kActionStart = 0;
constexpr int kActionTimeOut = 1;

constexpr int kTitleScreenLabelAnimation = 0;
constexpr int kTitleScreenLabelWait = 1;
constexpr int kTitleScreenLabelLeave = 2;
constexpr int kTitleScreenLabelRestart = 3;
constexpr int kTitleScreenLabelTop = 4;
constexpr int kTitleScreenLabelEnd = 5;

constexpr uint16_t kTitleWhite = 0x7FFF;
// The screen is 160 pixels high, 20 rows of 8-pixel tiles; the entries below them keep their
// values.
constexpr int kMapEntriesWithPicture = 640;  // 20 rows of 32
constexpr int kBgWrapAround = 0x2000;
constexpr int kCurveQuadratic = 1;
// Sprite palettes follow the 16 background banks in the palette buffer.
constexpr int kBankOffsetSprites = kPaletteBytes * 16;

// Sprite tile words.
constexpr int kCrestSpriteTile = 0x4220;
// The top four bits pick the sprite palette, the low ten the tile: 0x5224 is palette 5, tile
// 0x224. The crest's 0x220 x 32 bytes = 0x4400, where kHalvesTilesVram starts, so the tile words
// and that address must move together.
constexpr int kLeftHalfTile = 0x5224;
constexpr int kRightHalfTile = 0x6228;
constexpr int kSubtitleTile = 0x31A0;
// Palette 7, priority 1, tile 0x2A0; 0x2A0 x 32 = 0x5400, the offset of kTitleGlowTilesVram.
constexpr int kSparkleTile = 0x76A0;
constexpr int kCrestSpriteX = 104;
constexpr int kCrestSpriteY = 64;

constexpr uint16_t kLayerBg0 = kDisplayBg0;
constexpr uint16_t kLayerBg1 = kDisplayBg0 << 1;
constexpr uint16_t kLayerBg2 = kDisplayBg0 << 2;

TitleScreenState* StateOf(Proc* proc) { return ProcUserArea<TitleScreenState>(proc); }

void SetBrightness(int level) { gDisplayRegisterShadow.blendBrightness = static_cast<uint8_t>(level); }

// A map into a background's buffer, its colours into a bank, and the
// bank (with a tile offset) added to the picture's entries.
void LoadTitleMap(int bg, uint32_t map, uint32_t colors, int bank, int added) {
  // The map is loaded afresh before the addition, so the bank is not added twice. In 0xF280 the F
  // is bank 15 and 0x280 the tile offset: the front tiles lie 0x5000 bytes past BG0's tile base,
  // and 0x5000 / 32 = 0x280.
  LoadRomBgMap(map, bg);
  LoadRomColors(colors, kPaletteBytes * bank, kColorsPerPalette);
  uint16_t* entries = BgMapBuffer(bg);
  for (int i = 0; i < kMapEntriesWithPicture; ++i) entries[i] = static_cast<uint16_t>(entries[i] + added);
}

// A bank reloaded from the ROM, then blended toward a colour.
void LoadBlendedBank(uint32_t colors, int bank, uint16_t target, int weight) {
  // Starting from the ROM colours each time keeps the fade exact: blending the already blended
  // buffer again would add up from frame to frame and could not lead back to the picture's own
  // colours.
  LoadRomColors(colors, kPaletteBytes * bank, kColorsPerPalette);
  BlendPaletteTowardColor(gPaletteBuffer + kColorsPerPalette * bank, target, weight);
  RequestPaletteUpload();
}

// BG2's rotation and zoom about a centre: scale in 8.8, angle in 256ths
// of a turn.
void SetBg2Affine(int textureX, int textureY, int scale, int angle) {
  // The texture point given lands on (120, 80), the middle of the screen, and stays there while
  // the layer turns and scales. The BIOS call takes texture coordinates with 8 fraction bits and
  // the angle in the upper byte. Scale is the texture step per screen pixel, so 64 shows the
  // picture four times as large and 448 smaller than its own size.
  const BgAffineSource source = {textureX << 8,
                                 textureY << 8,
                                 120,
                                 80,
                                 static_cast<int16_t>(scale),
                                 static_cast<int16_t>(scale),
                                 static_cast<uint16_t>(angle << 8),
                                 0};
  BgAffineDest result;
  BiosBgAffineSetup(&source, &result, 1);
  AffineShadow& shadow = gDisplayRegisterShadow.bg2Affine;
  shadow = {result.pa, result.pb, result.pc, result.pd, result.x, result.y};
}

void SetTitleBg2Affine(int scale, int angle) { SetBg2Affine(256, 256, scale, angle); }

// Ends a multi-frame step after its last frame; otherwise counts it.
bool FinishStepAt(Proc* proc, int last) {
  // The counter runs from 0 to `last` inclusive, so a step with last = 12 is called 13 times and
  // its interpolations reach their end value. The reset to 0 is what lets the next step start at
  // its first frame.
  TitleScreenState* s = StateOf(proc);
  if (s->stepCounter == last) {
    s->stepCounter = 0;
    ProcStopRoutine(proc);
    return true;
  }
  ++s->stepCounter;
  return false;
}

// ---- The static title ----

void ResetTitleDisplay(Proc* proc) {
  SetDisplayMode(0);
  constexpr int kTileBases[kBgCount] = {0, 0, 0x8000, 0xC000};
  constexpr int kMapBases[kBgCount] = {0x6800, 0x7000, 0xB000, 0x7800};
  for (int bg = 0; bg < kBgCount; ++bg) {
    SetBgTileBase(bg, kTileBases[bg]);
    SetBgMapBase(bg, kMapBases[bg]);
    SetBgScreenSize(bg, 0);
    SetBgPriority(bg, bg);
    SetBgScroll(bg, 0, 0);
    FillBgMap(BgMapBuffer(bg), 0);
  }
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(0);
  SetBlendEffect(kBlendNone, 0, 0, 0);
  RequestBgMapUpload(0xF);
  TitleScreenState* s = StateOf(proc);
  // A key press can break off an animation step in mid-count; without this the loading step after
  // a restart would begin at a later case and leave pictures out.
  s->stepCounter = 0;
  s->waitCounter = 0;
}

// Spreads the unpacking over five calls, one picture set each. The last call loads and also ends
// the step, returning before the increment so that the counter stays 0.
void LoadTitleGraphicsStep(Proc* proc) {
  TitleScreenState* s = StateOf(proc);
  switch (s->stepCounter) {
    case 0: DecompressRomData(kTitleBgTiles, kVramBase); break;
    case 1:
      DecompressRomData(kTitleBackTiles, kTitleBackTilesVram);
      LoadTitleMap(1, kTitleBackMap, kTitleBackColors, 14, 0xE000);
      // The animation opens out of white, the static title out of black, so the backdrop is set to
      // match while loading goes on.
      if (s->mode == kTitleAnimated) {
        SetBackdropColor(31, 31, 31);
      } else {
        SetBackdropColor(0, 0, 0);
      }
      break;
    case 2:
      DecompressRomData(kTitleFrontTiles, kTitleFrontTilesVram);
      LoadTitleMap(0, kTitleFrontMap, kTitleFrontColors, 15, 0xF280);
      // Uploaded now, while BG0's map base is still 0x6800. The animation then moves BG0 to
      // another base and reuses its buffer, and BeginTitleFinalZoom finds this map in video memory
      // by moving the base back.
      RequestBgMapUpload(1);
      break;
    case 3: DecompressRomData(kTitleSpriteTiles, kObjVramBase); break;
    default: {
      // Table entries are 4 bytes, so language 2 is read at the table's start + 8. An entry
      // without an address gives 0, and the prompt's tiles are then not loaded.
      const uint32_t language = static_cast<uint32_t>(TextLanguage());
      if (const uint32_t tiles = RomAddressAt(kTitlePromptTilesTable + 4 * language))
        DecompressRomData(tiles, kTitlePromptTilesVram);
      LoadRomColors(kTitleSpriteColors, kBankOffsetSprites, 4 * kColorsPerPalette);
      s->stepCounter = 0;
      ProcStopRoutine(proc);
      return;
    }
  }
  ++s->stepCounter;
}

// In animated mode the jump passes over the static title's layer setup and fade; otherwise the
// script runs on into them with the prompt already spawned as a child.
void StartTitleAnimationOrPrompt(Proc* proc) {
  if (StateOf(proc)->mode == kTitleAnimated) {
    ProcGotoLabel(proc, kTitleScreenLabelAnimation);
  } else {
    ProcSpawn(kTitlePromptScript, proc);
  }
}

// The prompt sprites are semi-transparent over both backgrounds.
void BlendPromptOverBackgrounds() {
  // Weights of 8 and 8 sixteenths mix sprite and background half and half. The first-target list
  // stays empty because the hardware treats sprites marked semi-transparent as first targets by
  // themselves; listing sprites would blend the solid ones too.
  SetBlendEffect(kBlendAlpha, 8, 8, 0);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(1, 1, 0, 0, 0);
}

void ShowStaticTitleLayers(Proc*) {
  RequestBgMapUpload(0xF);
  ShowOnlyLayers(kLayerBg0 | kLayerBg1 | kDisplaySprites);
  BlendPromptOverBackgrounds();
}

void FadeTitleInFromBlack(Proc* proc) { StartChildBankFadeFromBlackSpeed32(proc); }
void FadeTitleOutToBlack(Proc* proc) { StartChildBankFadeToBlackSpeed32(proc); }
// The prompt's routine never stops by itself, so it goes on drawing until it is ended here, after
// the fade-out has been started.
void EndTitleChildren(Proc* proc) { EndChildProcs(proc); }

// Keys are tested before the time-out, so a press on the 815th call still counts as a start.
// Either way the next action is set before the routine stops and the script goes on to the leaving
// steps.
void WaitTitleInput(Proc* proc) {
  TitleScreenState* s = StateOf(proc);
  ++s->waitCounter;
  if (gKeyState->newPresses & (kKeyA | kKeyStart)) {
    PlayInterfaceSound(kSoundStart);
    SetGameCtrlNextAction(kActionStart);
    ProcStopRoutine(proc);
  } else if (s->waitCounter == kTimeOutFrames) {
    SetGameCtrlNextAction(kActionTimeOut);
    ProcStopRoutine(proc);
  }
}

// ---- The press-start prompt ----

void StartTitlePrompt(Proc* proc) { *ProcUserArea<TitlePromptState>(proc) = {0, 0}; }

constexpr int kPromptPhases = 32;
constexpr int kPromptShades = 16;
constexpr int kPromptColor = kPaletteCount / 2 * kColorsPerPalette + 8;  // colour 8 of sprite palette 0

void DrawTitlePrompt(Proc* proc) {
  QueueSprite(0, 4, 48, kTitleLayoutA, 0x2000);
  QueueSprite(0, 220, 41, kTitleSprite16x16, 0x201E);
  QueueSprite(2, 4, 53, kTitleLayoutASemiTransparent.data(), 0x2080);
  QueueSprite(1, 16, 85, kTitleLayoutB, kSubtitleTile);
  QueueSprite(1, 72, 124, kTitleLayoutD, 0x01BA);
  QueueSprite(1, 4, 148, kTitleLayoutC, 0x1180);
  TitlePromptState* s = ProcUserArea<TitlePromptState>(proc);
  // The phase moves every third frame, so a whole blink takes 32 x 3 = 96 frames. Phases 0 to 15
  // give shades 15 to 0 and phases 16 to 31 give 0 to 15, so both end shades last two phases.
  if (s->frameCounter % 3 == 0) s->blinkPhase = static_cast<uint16_t>((s->blinkPhase + 1) % kPromptPhases);
  // A triangle through the 16 shades: down, then up again.
  const int shade = s->blinkPhase >= kPromptShades ? s->blinkPhase & (kPromptShades - 1)
                                                   : kPromptShades - 1 - s->blinkPhase;
  // Each shade is one 2-byte colour, hence the factor 2 in the address; the palette offset is in
  // bytes too. Only this one colour changes, and the sprites need no new tiles.
  LoadRomColors(kTitlePromptShades + 2 * static_cast<uint32_t>(shade), 2 * kPromptColor, 1);
  ++s->frameCounter;
}

// ---- The skip watcher ----

void WatchTitleSkipKeys(Proc* proc) {
  // The jump is made on the parent, the title proc, because the watcher runs as its child beside
  // the animation. B works here, though not in WaitTitleInput.
  if (gKeyState->newPresses & (kKeyA | kKeyB | kKeyStart))
    ProcGotoLabel(proc->parent, kTitleScreenLabelRestart);
}

constexpr ProcCommand kTitleSkipWatcherScript[] = {
    ProcCmdSetRoutine(WatchTitleSkipKeys),
    ProcCmdEnd(),
};

void StartTitleSkipWatcher(Proc* proc) { ProcSpawn(kTitleSkipWatcherScript, proc); }
void EndTitleSkipWatcher(Proc*) { ProcTerminateAllByScript(kTitleSkipWatcherScript); }

// Setting the mode to static is what keeps the script, sent back to its top, from playing the
// animation again. The watcher and any other child are ended first, and the layers are hidden
// while the pictures are reloaded. The music changes here because the static path of the script
// starts none.
void RestartTitleScreen(Proc* proc) {
  EndChildProcs(proc);
  EndTitleSkipWatcher(proc);
  SetBackdropColor(0, 0, 0);
  StateOf(proc)->mode = kTitleStatic;
  ShowOnlyLayers(0);
  ChangeMusicWithFade(kSongTitle, kTitleMusicSpeed, nullptr);
}

// ---- The animation ----

void LoadTitleAnimationGraphicsStep(Proc* proc) {
  TitleScreenState* s = StateOf(proc);
  switch (s->stepCounter) {
    case 0:
      // BG0 gets its own tile and map areas for the animation, so the split and flash pictures
      // leave the front title's tiles and its map at 0x6800 untouched for the end.
      SetBgTileBase(0, 0xC000);
      SetBgMapBase(0, 0x7800);
      DecompressRomData(kCrestBackTiles, kTitleBg2TilesVram);
      DecompressRomData(kCrestZoomTiles, kCrestZoomTilesVram);
      LoadRomColors(kCrestZoomColors, 0, kColorsPerPalette);
      SetBackdropColor(31, 31, 31);
      break;
    case 1:
      DecompressRomData(kSplitTiles, kSplitTilesVram);
      LoadTitleMap(0, kSplitMap, kSplitColors, 1, 0x1000);
      // The split map must be uploaded before the next call puts the flash map into the same
      // buffer; BG0 is not among the shown layers until the cross-fade.
      RequestBgMapUpload(1);
      break;
    case 2:
      // Kept in BG0's buffer, unshown, until the white flash.
      DecompressRomData(kTitleFlashTiles, kTitleFlashTilesVram);
      LoadTitleMap(0, kTitleFlashMap, kTitleFlashColors, 2, 0x2080);
      break;
    case 3:
      DecompressRomData(kHalvesTiles, kHalvesTilesVram);
      // Sprite palettes 4 to 6 serve the crest and its two halves, matching the top digits of
      // their tile words; palette 7 below is the sparkles'.
      LoadRomColors(kHalvesColors, kBankOffsetSprites + 4 * kPaletteBytes, 3 * kColorsPerPalette);
      DecompressRomData(kTitleGlowTiles, kTitleGlowTilesVram);
      LoadRomColors(kTitleGlowColors, kBankOffsetSprites + 7 * kPaletteBytes, kColorsPerPalette);
      break;
    default:
      s->stepCounter = 0;
      ProcStopRoutine(proc);
      return;
  }
  ++s->stepCounter;
}

// Mode 1 makes BG2 the rotating layer, here 512 x 512 pixels, with its middle at (256, 256). With
// wrap-around off, what lies past its edge is transparent. At the largest scale, 448 / 256 = 1.75,
// the screen's corners lie about 144 x 1.75 = 252 texture pixels from the middle, just inside the
// edge at 256.
void BeginTitleLogoZoom(Proc*) {
  SetDisplayMode(1);
  SetBgScreenSize(2, 2);
  SetTitleBg2Affine(8, 0);
  ShowOnlyLayers(kLayerBg2 | kDisplaySprites);
  SetBgPriority(0, 1);
  SetBgPriority(1, 2);
  SetBgPriority(2, 0);
  *BgControlShadow(2) = static_cast<uint16_t>(*BgControlShadow(2) & ~kBgWrapAround);
  SetBgPriority(3, 3);
  // A white screen that the crest comes out of.
  SetBlendEffect(kBlendBrighten, 0, 0, 16);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBackdropColor(0, 0, 0);
}

// The crest zooms in turning a quarter turn, out of white; at full size its
// sprite joins it; towards the end the backgrounds darken.
void StepTitleLogoZoom(Proc* proc) {
  constexpr int kHalf = 45;
  constexpr int kFrames = 90;
  constexpr int kBrightFrames = 22;
  constexpr int kDarkenFrom = 68;
  // Scale goes from 64 at frame 0 through 256 at frame 45 to 448 at frame 90, while the angle
  // passes 32 (an eighth of a turn) halfway and ends at 64.
  const int t = StateOf(proc)->stepCounter;
  const int scale = t <= kHalf ? Interpolate(kCurveLinear, 64, 256, t, kHalf)
                               : Interpolate(kCurveLinear, 256, 448, t - kHalf, kHalf);
  SetTitleBg2Affine(scale, Interpolate(kCurveLinear, 0, 64, t, kFrames));
  if (scale >= 256) QueueSprite(0, kCrestSpriteX, kCrestSpriteY, kTitleSprite32x32, kCrestSpriteTile);
  if (t <= kBrightFrames) SetBrightness(Interpolate(kCurveLinear, 16, 0, t, kBrightFrames));
  // Darkening starts at 68 because its 22 frames then end exactly on frame 90. Brightness has been
  // 0 since frame 22, so the change of effect does not show. Sprites are no targets, which keeps
  // the crest sprite bright while the backgrounds go black.
  if (t == kDarkenFrom) {
    SetBlendEffect(kBlendDarken, 0, 0, 0);
    SetBlendFirstTargets(1, 1, 1, 1, 0);
  }
  if (t >= kDarkenFrom) SetBrightness(Interpolate(kCurveLinear, 0, 16, t - kDarkenFrom, kBrightFrames));
  FinishStepAt(proc, kFrames);
}

void BeginTitleLogoSplit(Proc*) {
  FillBgMap(BgMapBuffer(2), 0);
  // Only BG1 and BG2 are uploaded: BG0's buffer already holds the flash map, which must wait. The
  // layer bits sit 8 above the bits of the upload mask, hence the shifts.
  RequestBgMapUpload(kLayerBg1 >> 8 | kLayerBg2 >> 8);
  SetDisplayMode(0);
  SetBlendEffect(kBlendAlpha, 16, 16, 16);
  SetBlendFirstTargets(0, 0, 0, 0, 1);
  SetBlendSecondTargets(0, 1, 0, 0, 0);
  ShowOnlyLayers(kLayerBg1 | kDisplaySprites);
  // BG1 is shown from here on, so its bank must be black before the first step starts fading it
  // in; otherwise the picture could flash up in full colour.
  SetPaletteBlack(14);
  RequestPaletteUpload();
}

// The crest splits into two halves that fly apart; the back picture comes
// out of black and the title song starts.
void StepTitleLogoSplit(Proc* proc) {
  constexpr int kFrames = 48;
  constexpr int kSongAt = 20;
  constexpr int kFlyFrom = 24;
  constexpr int kFlyFrames = 8;
  const int t = StateOf(proc)->stepCounter;
  LoadBlendedBank(kTitleBackColors, 14, 0, Interpolate(kCurveLinear, 16, 0, t, kFrames));
  if (t == kSongAt) ChangeMusicWithFade(kSongTitleAnimation, kTitleMusicSpeed, nullptr);
  // The whole crest is drawn up to frame 19, the halves from 20 to 32: still in place until 24,
  // then moving 128 pixels each way. After that the remaining frames only finish the palette fade.
  if (t < kSongAt) {
    QueueSprite(0, kCrestSpriteX, kCrestSpriteY, kTitleSprite32x32, kCrestSpriteTile);
  } else if (t <= kFlyFrom + kFlyFrames) {
    const int d = t < kFlyFrom ? 0 : Interpolate(kCurveQuadratic, 0, 128, t - kFlyFrom, kFlyFrames);
    // The halves swap layers every frame, so neither stays in front.
    const int layer = t & 1;
    QueueSprite(layer, (kCrestSpriteX + d) & 511, kCrestSpriteY, kTitleSprite32x32, kLeftHalfTile);
    // Sprite x has 9 bits, so a position left of the screen wraps: 104 - 128 = -24 becomes 488,
    // which the hardware shows as -24.
    QueueSprite(1 - layer, (kCrestSpriteX - d) & 511, kCrestSpriteY, kTitleSprite32x32, kRightHalfTile);
  }
  FinishStepAt(proc, kFrames);
}

void BeginTitleCrossFade(Proc*) {
  ShowOnlyLayers(kLayerBg0 | kLayerBg1 | kDisplaySprites);
  // BG0 starts at weight 0, so it is invisible when its layer is switched on. BG1 keeps 16
  // throughout: the split picture is added to the back picture rather than replacing it, and sums
  // above the channel limit stay at full brightness.
  SetBlendEffect(kBlendAlpha, 0, 16, 0);
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 0, 0, 0);
  PlayInterfaceSound(kSoundCrossFade);
}

void StepTitleCrossFade(Proc* proc) {
  const int t = StateOf(proc)->stepCounter;
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(Interpolate(kCurveLinear, 0, 13, t, 12));
  FinishStepAt(proc, 12);
}

void StepTitleWhiteFlash(Proc* proc) {
  const int t = StateOf(proc)->stepCounter;
  const int w = Interpolate(kCurveLinear, 0, 16, t, 12);
  // This brings in the flash map that has been waiting in BG0's buffer. It replaces the split map
  // as the whitening begins, and both visible banks reach full white on frame 12.
  if (t == 0) RequestBgMapUpload(1);
  LoadBlendedBank(kTitleFlashColors, 2, kTitleWhite, w);
  LoadBlendedBank(kTitleBackColors, 14, kTitleWhite, w);
  FinishStepAt(proc, 12);
}

// BG2 is hidden at this point, so its tiles and map can be replaced unseen; the script sleeps 8
// frames before showing it.
void LoadTitleCrestPicture(Proc*) {
  DecompressRomData(kTitleCrestTiles, kTitleBg2TilesVram);
  LoadTitleMap(2, kTitleCrestMap, kTitleCrestColors, 3, 0x3000);
  RequestBgMapUpload(kLayerBg2 >> 8);
}

void ShowTitleCrestOnly(Proc*) {
  ShowOnlyLayers(kLayerBg2);
  SetBlendEffect(kBlendNone, 0, 0, 0);
}

void ShowTitleBackLayers(Proc*) {
  gDisplayRegisterShadow.displayControl |= kLayerBg1 | kDisplaySprites;
  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // The weights are handed back as the shadow holds them, so only the effect changes. BG0 stays
  // hidden, which lets BeginTitleFinalZoom move its bases.
  SetBlendEffect(kBlendAlpha, shadow.blendAlpha[0], shadow.blendAlpha[1], shadow.blendBrightness);
}

// The final zoom looks at the picture's middle from the screen's middle.
void SetFinalZoom(int scale) { SetBg2Affine(120, 80, scale, 0); }

void BeginTitleFinalZoom(Proc*) {
  SetDisplayMode(1);
  SetBgScreenSize(2, 1);
  SetFinalZoom(0x40);
  DecompressRomData(kFinalTiles, kTitleBg2TilesVram);
  LoadRomBgMap(kFinalMap, 2);
  LoadRomColors(kFinalColors, 0, kColorsPerPalette);
  RequestBgMapUpload(kLayerBg2 >> 8);
  // Both title pictures come back as white shapes: the front one needs only its old bases restored
  // below, since its tiles and map are still in video memory. StepTitleSparkles then fades the two
  // banks to their colours.
  SetPaletteWhite(14);
  SetPaletteWhite(15);
  RequestPaletteUpload();
  SetBgTileBase(0, 0);
  SetBgMapBase(0, 0x6800);
  ShowOnlyLayers(kLayerBg0 | kLayerBg1 | kLayerBg2 | kDisplaySprites);
}

void StepTitleFinalZoom(Proc* proc) {
  // Scale 32 shows the picture eight times as large, and 256 on the last frame at its own size.
  SetFinalZoom(Interpolate(kCurveQuadratic, 32, 256, StateOf(proc)->stepCounter, 16));
  FinishStepAt(proc, 16);
}

void BeginTitleSparkles(Proc*) {
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(1, 1, 0, 0, 0);
}

constexpr int kSparkleFrames = 24;

void DrawTitleSparkles(int t) {
  constexpr int kCentreX = 116;
  constexpr int kCentreY = 56;
  for (const TitleSparkle& sparkle : TitleSparkleTable) {
    // A start radius of 0 ends the table, so entries after it are not drawn.
    if (sparkle.startRadius == 0) break;
    const TitleRay ray = TitleRayDirections[sparkle.direction];
    // Directions have 8 fraction bits: radius 64 along 128 gives 64 x 128 >> 8 = 32 pixels. Both
    // ends are scaled first and the position is interpolated between them.
    const int x = Interpolate(kCurveLinear, sparkle.startRadius * ray.x >> 8, sparkle.endRadius * ray.x >> 8,
                              t, kSparkleFrames);
    const int y = Interpolate(kCurveLinear, sparkle.startRadius * ray.y >> 8, sparkle.endRadius * ray.y >> 8,
                              t, kSparkleFrames);
    QueueSprite(4, (kCentreX + x) & 511, (kCentreY + y) & 255, kTitleSprite8x8SemiTransparent,
                kSparkleTile + sparkle.tile);
  }
}

// The white banks and the background blend fade out while the sparkles fly.
void StepTitleSparkles(Proc* proc) {
  const int t = StateOf(proc)->stepCounter;
  const int w = Interpolate(kCurveLinear, 16, 0, t, kSparkleFrames);
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(w);
  LoadBlendedBank(kTitleBackColors, 14, kTitleWhite, w);
  LoadBlendedBank(kTitleFrontColors, 15, kTitleWhite, w);
  // The same sprite at the same place as in DrawTitlePrompt, so it is already there when the
  // prompt takes over.
  QueueSprite(1, 16, 85, kTitleLayoutB, kSubtitleTile);
  DrawTitleSparkles(t);
  FinishStepAt(proc, kSparkleFrames);
}

// Hides BG2 and returns to mode 0, leaving the same layers, prompt and blending as the static
// path, so both can share the wait that follows.
void ShowTitlePrompt(Proc* proc) {
  SetDisplayMode(0);
  SetBgScreenSize(2, 0);
  ShowOnlyLayers(kLayerBg0 | kLayerBg1 | kDisplaySprites);
  ProcSpawn(kTitlePromptScript, proc);
  BlendPromptOverBackgrounds();
}

Proc* StartTitle(Proc* controller, TitleScreenMode mode) {
  Proc* title = ProcSpawnBlockingOrTree3(kTitleScreenScript, controller);
  // Set after the spawn, but the script yields once before LoadTitleGraphicsStep first reads it.
  if (title) StateOf(title)->mode = mode;
  return title;
}

}  // namespace

const ProcCommand kTitlePromptScript[] = {
    ProcCmdCall(StartTitlePrompt),
    ProcCmdSetRoutine(DrawTitlePrompt),
    ProcCmdEnd(),
};

const ProcCommand kTitleScreenScript[] = {
    ProcCmdLabel(kTitleScreenLabelTop),
    ProcCmdYield(),
    ProcCmdCall(ResetTitleDisplay),
    ProcCmdSetRoutine(LoadTitleGraphicsStep),
    ProcCmdCall(StartTitleAnimationOrPrompt),
    ProcCmdCall(ShowStaticTitleLayers),
    ProcCmdCall(FadeTitleInFromBlack),
    ProcCmdYield(),
    ProcCmdGoto(kTitleScreenLabelWait),

    ProcCmdLabel(kTitleScreenLabelAnimation),
    ProcCmdYield(),
    ProcCmdCall(StartTitleSkipWatcher),
    ProcCmdSetRoutine(LoadTitleAnimationGraphicsStep),
    ProcCmdCall(BeginTitleLogoZoom),
    ProcCmdSetRoutine(StepTitleLogoZoom),
    ProcCmdCall(BeginTitleLogoSplit),
    ProcCmdSetRoutine(StepTitleLogoSplit),
    ProcCmdCall(BeginTitleCrossFade),
    ProcCmdSetRoutine(StepTitleCrossFade),
    ProcCmdSetRoutine(StepTitleWhiteFlash),
    ProcCmdYield(),
    ProcCmdCall(LoadTitleCrestPicture),
    ProcCmdSleep(8),
    ProcCmdCall(ShowTitleCrestOnly),
    ProcCmdSleep(2),
    ProcCmdCall(ShowTitleBackLayers),
    ProcCmdSleep(8),
    ProcCmdCall(EndTitleSkipWatcher),
    ProcCmdCall(BeginTitleFinalZoom),
    ProcCmdSetRoutine(StepTitleFinalZoom),
    ProcCmdCall(BeginTitleSparkles),
    ProcCmdSetRoutine(StepTitleSparkles),
    ProcCmdCall(ShowTitlePrompt),

    ProcCmdLabel(kTitleScreenLabelWait),
    ProcCmdSetRoutine(WaitTitleInput),

    ProcCmdLabel(kTitleScreenLabelLeave),
    ProcCmdCall(FadeTitleOutToBlack),
    ProcCmdYield(),
    ProcCmdCall(EndTitleChildren),
    ProcCmdGoto(kTitleScreenLabelEnd),

    ProcCmdLabel(kTitleScreenLabelRestart),
    ProcCmdCall(RestartTitleScreen),
    ProcCmdGoto(kTitleScreenLabelTop),

    ProcCmdLabel(kTitleScreenLabelEnd),
    ProcCmdEnd(),
};

void StartTitleScreen(Proc* controller) {
  StartTitle(controller, kTitleStatic);
  ChangeMusicWithFade(kSongTitle, kTitleMusicSpeed, nullptr);
}

// No music is started here; StepTitleLogoSplit does that on its frame 20.
void StartTitleScreenAnimated(Proc* controller) { StartTitle(controller, kTitleAnimated); }

// Leaves the music that is playing as it is.
void StartTitleScreenQuiet(Proc* controller) { StartTitle(controller, kTitleStatic); }
