/*
 * Runs timed changes to the whole screen and offers direct drawing helpers. Brightness fades,
 * palette blends and background animations are procs: a start function spawns a script and fills
 * its user area, and a step function then advances the state and writes to the palette buffer, the
 * register shadows or video memory. Running procs are later found or ended by their script, so no
 * handle is kept. The rotation helpers build on one another through the affine shadow, so they are
 * called in the order configure, scale, offset. The bitmap helpers draw at once and keep no state.
 */
#include "engine/display/screen_effects.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

namespace {

// Levels run from 0 to 128 and are doubled into the fade value, where 256 is the end of a fade-in
// and the start of a fade-out.
constexpr int kFadeEndLevel = 128;

// ---- Brightness fades ----

void HideLayersForFade(uint32_t paletteMask) {
  HideAllLayers();
  // A background-only fade keeps the sprites on.
  if (paletteMask == kBackgroundPalettesMask) gDisplayRegisterShadow.displayControl |= kDisplaySprites;
}

// Mended: a speed that does not divide 128 ran past 128, never ended and
// overflowed the levels; the level now stops at 128.
int32_t AdvanceFadeLevel(BrightnessFade* fade) {
  fade->level = std::min(fade->level + fade->speed, kFadeEndLevel);
  return fade->level;
}

// Runs after the script's yield, so palettes loaded between the start and that frame are part of
// the snapshot.
void SnapshotForBrightnessFade(Proc*) { SnapshotPalettesForFade(); }

void StepBrightnessFadeIn(Proc* proc) {
  BrightnessFade* fade = ProcUserArea<BrightnessFade>(proc);
  // The speed must be above 0, or the level never reaches the end. Speed 16 takes eight steps,
  // with values 32, 64 and so on up to 256, or from white 480, 448 and so on down to 256.
  const int32_t level = AdvanceFadeLevel(fade);
  const int value = fade->fromWhite ? 512 - 2 * level : 2 * level;
  ApplyPaletteFade(value, value, value, fade->paletteMask);
  // The layers were hidden when the fade was started. They come back after the first dimmed
  // palette is applied, so the full colours are not requested first.
  ShowAllLayers();
  if (level == kFadeEndLevel) ProcTerminate(proc);
}

void ShowAndSnapshotForFadeOut(Proc*) {
  ShowAllLayers();
  SnapshotPalettesForFade();
}

void StepBrightnessFadeOut(Proc* proc) {
  BrightnessFade* fade = ProcUserArea<BrightnessFade>(proc);
  const int32_t level = AdvanceFadeLevel(fade);
  // Speed 32 gives 192, 128, 64, 0, or towards white 320, 384, 448, 512.
  const int value = fade->fromWhite ? 256 + 2 * level : 256 - 2 * level;
  ApplyPaletteFade(value, value, value, fade->paletteMask);
  if (level != kFadeEndLevel) return;
  // Hidden after the last values are applied. A background-only fade leaves the sprites on here as
  // well.
  HideLayersForFade(fade->paletteMask);
  ProcTerminate(proc);
}

constexpr ProcCommand kBrightnessFadeInScript[] = {
    ProcCmdYield(),
    ProcCmdCall(SnapshotForBrightnessFade),
    ProcCmdSetRoutine(StepBrightnessFadeIn),
    ProcCmdEnd(),
};

constexpr ProcCommand kBrightnessFadeOutScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ShowAndSnapshotForFadeOut),
    ProcCmdSetRoutine(StepBrightnessFadeOut),
    ProcCmdEnd(),
};

enum FadeDirection { kFadeIn, kFadeOut };

// The common start of all the fades below; they differ in direction, colour, palette mask, parent
// and blocking.
void StartBrightnessFade(FadeDirection direction, bool white, uint32_t paletteMask, int speed, Proc* parent,
                         bool blocking) {
  const ProcCommand* script = direction == kFadeIn ? kBrightnessFadeInScript : kBrightnessFadeOutScript;
  Proc* proc = blocking ? ProcSpawnBlocking(script, parent) : ProcSpawn(script, parent);
  // Without a proc the layers must not be hidden, since no fade would run to bring them back.
  if (proc == nullptr) return;
  BrightnessFade* fade = ProcUserArea<BrightnessFade>(proc);
  fade->fromWhite = white;
  fade->level = 0;
  fade->speed = speed;
  fade->paletteMask = paletteMask;
  // A fade-in starts from a hidden screen, before its first-frame yield.
  if (direction == kFadeIn) HideLayersForFade(paletteMask);
}

// ---- Palette blends ----

void ResetPaletteBlendPhase(Proc* proc) { ProcUserArea<PaletteBlend>(proc)->phase = 0; }

void StepPaletteBlend(Proc* proc) {
  PaletteBlend* blend = ProcUserArea<PaletteBlend>(proc);
  blend->phase += blend->speed;
  // The phase goes back to 0 and not to the remainder, which keeps the weight within 0 to 128 for
  // a positive speed.
  if (blend->phase > 256) blend->phase = 0;
  // The weight rises and falls: speed 64 gives 64, 128, 64, 0 and, after the reset, 0 again.
  BlendPalettes(blend, blend->phase < 128 ? blend->phase : 256 - blend->phase);
}

constexpr ProcCommand kPaletteBlendScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ResetPaletteBlendPhase),
    ProcCmdSetRoutine(StepPaletteBlend),
    ProcCmdEnd(),
};

// ---- Background rotation ----

AffineShadow& RotationShadow(int bg) {
  // Any number other than 2 means background 3.
  return bg == 2 ? gDisplayRegisterShadow.bg2Affine : gDisplayRegisterShadow.bg3Affine;
}

void SetUpRotation(int bg, int32_t textureX, int32_t textureY, int scaleX, int scaleY, int angle) {
  // The screen centre is given as 0, 0, so the texture point lands in the top left corner until
  // one of the offset functions moves it.
  const BgAffineSource source = {textureX,
                                 textureY,
                                 0,
                                 0,
                                 static_cast<int16_t>(scaleX),
                                 static_cast<int16_t>(scaleY),
                                 static_cast<uint16_t>(angle),
                                 0};
  BgAffineDest result;
  BiosBgAffineSetup(&source, &result, 1);
  RotationShadow(bg) = {result.pa, result.pb, result.pc, result.pd, result.x, result.y};
}

void ScaleRotation(int bg, int a, int b, int divisor) {
  AffineShadow& affine = RotationShadow(bg);
  // The factor a scales the steps taken per screen line and b those per screen column. The origin
  // is not adjusted, so an offset function has to run after scaling. Factors up to 65536 keep the
  // product of a 16-bit entry within 32 bits.
  affine.pb = static_cast<int16_t>(BiosDivide(affine.pb * a, divisor));
  affine.pd = static_cast<int16_t>(BiosDivide(affine.pd * a, divisor));
  affine.pa = static_cast<int16_t>(BiosDivide(affine.pa * b, divisor));
  affine.pc = static_cast<int16_t>(BiosDivide(affine.pc * b, divisor));
}

// ---- Bitmap pages ----

constexpr int kBitmapWidth = 240;
constexpr int kBitmapHeight = 160;
// A page uses 240 * 160 = 38400 bytes, one per pixel, but pages start 40960 bytes apart.
constexpr uint32_t kBitmapPageBytes = 0xA000;

uint8_t* BitmapPage(int page) { return ConsoleAddress<uint8_t>(kVramBase + page * kBitmapPageBytes); }

// Pixel pairs outside the page are skipped, so no write leaves it.
bool InBitmap(int x, int y) { return x >= 0 && x + 1 < kBitmapWidth && y >= 0 && y < kBitmapHeight; }

// ---- Background animation player ----

struct BgAnimPlayer {
  const BgAnimCommand* script;
  int32_t position;  // command index
  uint8_t bg;
  uint8_t paletteBank;
  int8_t loopCounter;
  // The tile page last written, 0 or 1. It flips before the first tiles of a frame, so the first
  // frame of a player goes to page 1.
  uint8_t page;
  uint16_t hold;  // wider than the duration it is compared with, so a duration of 255 still ends
  // Lets the callback tell the call made at the start of a step (0) from one made by a script
  // command (1).
  uint8_t calledByCommand;
  uint8_t looping;
  int32_t tileBaseOffset;
  int32_t startOffset;
  // Bytes written to the page since the last map command; 0 means that the next tile command
  // begins a new frame.
  int32_t writeOffset;
  int32_t pageSize;
  // A plain sum over the script: the extra frame of each command and the repeats of loops are not
  // in it, and a loop end adds its count.
  int32_t totalDuration;
  int32_t framesPlayed;
  int32_t callbackCalls;
  BgAnimCallback callback;
  int16_t scrollX;
  int16_t scrollY;
};

// Bit 26 of the copy control selects 32-bit units, so the count beside it is in words.
constexpr uint32_t kFillWordUnits = 1u << 26;
// A loop without any command that takes a frame would spin for ever within
// one step; a step gives up after this many commands.
constexpr int kMaxCommandsPerStep = 4096;

bool IsEndCommand(uint8_t opcode) { return opcode >= kBgAnimEnd; }

void PerformBgAnimCommand(BgAnimPlayer* player, const BgAnimCommand& command) {
  switch (command.opcode) {
    case kBgAnimTiles:
    case kBgAnimCompressedTiles: {
      // Consecutive frames alternate between two tile pages.
      if (player->writeOffset == 0) player->page ^= 1;
      // The page being filled is not the one the last map refers to, so a half-loaded frame stays
      // out of sight until the next map command. This needs a pageSize other than 0, as otherwise
      // both pages are the same place.
      uint8_t* tiles = ConsoleAddress<uint8_t>(kVramBase + player->tileBaseOffset + player->startOffset +
                                               player->writeOffset + player->page * player->pageSize);
      if (command.opcode == kBgAnimTiles) {
        BiosBlockCopy(command.data, tiles, (command.size / 4) | kFillWordUnits);
      } else {
        Decompress(command.data, tiles);
      }
      // Further tile commands append to the same page. For compressed tiles too the advance is
      // command.size, so size has to be the unpacked length when more tiles follow.
      player->writeOffset += command.size;
      break;
    }
    case kBgAnimMap: {
      // A map entry can address 1024 tiles of 32 bytes, exactly 0x8000. With pages of that size
      // the second is out of reach, so the tile base moves to it instead.
      if (player->pageSize == 0x8000)
        SetBgTileBase(player->bg, player->page * 0x8000 + player->tileBaseOffset);
      // Page 1 of 0x4000 bytes with start offset 0x800 gives tile 576. With 0x8000 pages the
      // remainder drops the page part, which the moved tile base already covers.
      const int firstTile = (player->page * player->pageSize + player->startOffset) / 32 % 1024;
      CopyTileBlockWithBase(BgMapBuffer(player->bg), static_cast<const uint8_t*>(command.data),
                            player->paletteBank * 4096 + firstTile);
      // Closes the frame: the next tile command flips the page.
      player->writeOffset = 0;
      RequestOneBgMapUpload(player->bg);
      break;
    }
    // Here size counts whole palettes, not bytes.
    case kBgAnimPalette:
      LoadPaletteData(command.data, player->paletteBank * kColorsPerPalette * 2,
                      command.size * kColorsPerPalette * 2);
      break;
    default: break;
  }
}

// At a loop end: true when the player goes back to the loop's start.
bool LoopsBack(BgAnimPlayer* player, const BgAnimCommand& command) {
  // With looping off, the script runs on past the loop end, and the cleared counter makes a later
  // loop count afresh.
  if (!player->looping) {
    player->loopCounter = 0;
    return false;
  }
  if (player->loopCounter == 0) {
    // The first arrival loads the count. A duration of 2 goes back twice, so the body plays three
    // times; 0 does not go back, and 255 becomes -1. The player has one counter, so loops must not
    // be nested.
    player->loopCounter = static_cast<int8_t>(command.duration);
    return player->loopCounter != 0;
  }
  if (player->loopCounter > 0) return --player->loopCounter != 0;
  return true;  // a negative count loops for ever
}

int LoopStartAfter(const BgAnimPlayer* player) {
  // Finds the nearest loop start before the loop end. Without one the script restarts at its first
  // command.
  for (int i = player->position - 1; i >= 0; --i) {
    if (player->script[i].opcode == kBgAnimLoopStart) return i + 1;
  }
  return 0;
}

void StepBgAnimPlayer(Proc* proc) {
  BgAnimPlayer* player = ProcUserArea<BgAnimPlayer>(proc);
  if (player->callback) {
    player->calledByCommand = 0;
    // A callback that returns a nonzero value holds the animation for this step. The result of a
    // call made by a script command is ignored.
    if (player->callback(proc) != 0) return;
  }
  // Markers and callback commands take no frame, so the loop goes on until a command that does, or
  // a stop or end.
  for (int visits = 0; visits < kMaxCommandsPerStep; ++visits) {
    const BgAnimCommand& command = player->script[player->position];
    switch (command.opcode) {
      case kBgAnimLoopStart: ++player->position; continue;
      case kBgAnimLoopEnd:
        player->position = LoopsBack(player, command) ? LoopStartAfter(player) : player->position + 1;
        continue;
      case kBgAnimCallback:
        if (player->callback) {
          player->calledByCommand = 1;
          ++player->callbackCalls;
          player->callback(proc);
        }
        ++player->position;
        continue;
      // The position stays on the stop command, so the player waits here until ResumeSpriteScript
      // moves it on.
      case kBgAnimStop: return;
      case kBgAnimEnd: ProcStopRoutine(proc); return;
      case kBgAnimEndAndClear:
        ProcStopRoutine(proc);
        // Pages of 0x8000 bytes may have moved the tile base, so it is put back before the map is
        // cleared.
        SetBgTileBase(player->bg, player->tileBaseOffset);
        FillBgMap(BgMapBuffer(player->bg), 0);
        RequestOneBgMapUpload(player->bg);
        return;
      default: break;
    }
    // The command acts on its first frame alone; later visits just count.
    if (player->hold == 0) PerformBgAnimCommand(player, command);
    // A command stays for duration + 1 frames.
    if (player->hold++ <= command.duration) {
      ++player->framesPlayed;
      return;
    }
    ++player->position;
    // The next command starts in this same step, so no frame is lost between the two.
    player->hold = 0;
  }
}

constexpr ProcCommand kBgAnimScript[] = {
    ProcCmdSetRoutine(StepBgAnimPlayer),
    ProcCmdEnd(),
};

// With several players running, this reaches the one that ProcFindByScript returns, while
// EndSpriteScriptProc ends them all.
BgAnimPlayer* RunningBgAnimPlayer() {
  Proc* proc = ProcFindByScript(kBgAnimScript);
  return proc != nullptr ? ProcUserArea<BgAnimPlayer>(proc) : nullptr;
}

}  // namespace

// The fades without a parent argument hang under ProcTree(4) and do not block.
void StartBrightnessFadeIn(int speed) {
  StartBrightnessFade(kFadeIn, false, kAllPalettesMask, speed, ProcTree(4), false);
}
void StartBrightnessFadeOut(int speed) {
  StartBrightnessFade(kFadeOut, false, kAllPalettesMask, speed, ProcTree(4), false);
}
// The child versions are spawned as blocking procs under the caller's own parent.
void StartChildBrightnessFadeIn(int speed, Proc* parent) {
  StartBrightnessFade(kFadeIn, false, kAllPalettesMask, speed, parent, true);
}
void StartChildBrightnessFadeOut(int speed, Proc* parent) {
  StartBrightnessFade(kFadeOut, false, kAllPalettesMask, speed, parent, true);
}
void StartBrightnessFadeInBgOnly(int speed) {
  StartBrightnessFade(kFadeIn, false, kBackgroundPalettesMask, speed, ProcTree(4), false);
}
void StartBrightnessFadeOutBgOnly(int speed) {
  StartBrightnessFade(kFadeOut, false, kBackgroundPalettesMask, speed, ProcTree(4), false);
}
void StartBrightnessFadeInFromWhite(int speed) {
  StartBrightnessFade(kFadeIn, true, kAllPalettesMask, speed, ProcTree(4), false);
}
void StartBrightnessFadeOutToWhite(int speed) {
  StartBrightnessFade(kFadeOut, true, kAllPalettesMask, speed, ProcTree(4), false);
}
void StartChildBrightnessFadeInFromWhite(int speed, Proc* parent) {
  StartBrightnessFade(kFadeIn, true, kAllPalettesMask, speed, parent, true);
}
void StartChildBrightnessFadeOutToWhite(int speed, Proc* parent) {
  StartBrightnessFade(kFadeOut, true, kAllPalettesMask, speed, parent, true);
}
void StartBrightnessFadeInFromWhiteBgOnly(int speed) {
  StartBrightnessFade(kFadeIn, true, kBackgroundPalettesMask, speed, ProcTree(4), false);
}
void StartBrightnessFadeOutToWhiteBgOnly(int speed) {
  StartBrightnessFade(kFadeOut, true, kBackgroundPalettesMask, speed, ProcTree(4), false);
}

bool IsBrightnessFadeInRunning() { return ProcFindByScript(kBrightnessFadeInScript) != nullptr; }
bool IsBrightnessFadeOutRunning() { return ProcFindByScript(kBrightnessFadeOutScript) != nullptr; }

int RunningBrightnessFadeSpeed() {
  // A running fade-in is reported before a fade-out; 0 means that neither runs.
  for (const ProcCommand* script : {kBrightnessFadeInScript, kBrightnessFadeOutScript}) {
    if (Proc* proc = ProcFindByScript(script)) return ProcUserArea<BrightnessFade>(proc)->speed;
  }
  return 0;
}

void EndBrightnessFadeIns() { ProcTerminateAllByScript(kBrightnessFadeInScript); }

// Nothing is finished or restored: palettes and layer bits stay as the last step left them, so
// layers hidden for a fade-in that has not stepped yet remain hidden.
void EndBrightnessFades() {
  ProcTerminateAllByScript(kBrightnessFadeInScript);
  ProcTerminateAllByScript(kBrightnessFadeOutScript);
}

void ClearPaletteBuffer() {
  std::fill(std::begin(gPaletteBuffer), std::end(gPaletteBuffer), 0);
  RequestPaletteUpload();
}

void HideAllLayers() { gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers); }
void ShowAllLayers() { gDisplayRegisterShadow.displayControl |= kDisplayAllLayers; }

void SetBackdropColor(int red, int green, int blue) {
  // Colour 0 is the backdrop. Five bits per channel are kept, so 31, 0, 31 gives 0x7C1F and a
  // value of 32 counts as 0.
  gPaletteBuffer[0] = static_cast<uint16_t>((red & 31) + 32 * (green & 31) + 1024 * (blue & 31));
  RequestPaletteUpload();
}

void StartPaletteBlendProc(const uint16_t* palettesA, const uint16_t* palettesB, int speed, int firstBank,
                           int bankCount, Proc* parent) {
  Proc* proc = ProcSpawn(kPaletteBlendScript, parent);
  PaletteBlend* blend = ProcUserArea<PaletteBlend>(proc);
  blend->speed = speed;
  blend->firstBank = firstBank;
  blend->bankCount = bankCount;
  blend->phase = 0;
  // The pointers are kept and read on each step, so both sets of palettes must outlive the proc.
  blend->palettesA = palettesA;
  blend->palettesB = palettesB;
}

void EndPaletteBlendProc() { ProcTerminateAllByScript(kPaletteBlendScript); }

// Weight 0 gives palettesA and 128 gives palettesB. Banks outside the palette are skipped without
// shifting the rest: with firstBank -1, bank 0 takes the second source palette.
void BlendPalettes(const PaletteBlend* blend, int weight) {
  const int firstBank = std::max(blend->firstBank, 0);
  const int endBank = std::min(blend->firstBank + blend->bankCount, kPaletteCount);
  for (int bank = firstBank; bank < endBank; ++bank) {
    const int source = (bank - blend->firstBank) * kColorsPerPalette;
    for (int i = 0; i < kColorsPerPalette; ++i) {
      const int a = blend->palettesA[source + i];
      const int b = blend->palettesB[source + i];
      int color = 0;
      // The channels are blended in place, and the mask cuts off the fraction that falls into the
      // channel below. Green 0x03E0 against 0 at weight 64 gives 0x01F0, masked to 0x01E0, which
      // is 15.
      for (int mask : {0x001F, 0x03E0, 0x7C00})
        color |= ((a & mask) * (128 - weight) + (b & mask) * weight) / 128 & mask;
      gPaletteBuffer[bank * kColorsPerPalette + i] = static_cast<uint16_t>(color);
    }
  }
  RequestPaletteUpload();
}

void ConfigureBgRotation(int bg, int angle, int centerX, int centerY, int zoomX, int zoomY) {
  // The inverse scale must fit 16 signed bits and the divisor must not be 0. Zoom 4 gives 16384;
  // 256 gives 256, which is full size, and 128 gives 512, which is half size.
  zoomX = zoomX < 5 ? 4 : zoomX;
  zoomY = zoomY < 5 ? 4 : zoomY;
  // A full turn is 4096 angle units, since the setup call counts 65536 to a turn.
  SetUpRotation(bg, centerX * 256, centerY * 256, BiosDivide(65536, zoomX), BiosDivide(65536, zoomY),
                angle * 16);
}

void ScaleBgRotation(int bg, int a, int b) { ScaleRotation(bg, a, b, 256); }

void OffsetBgRotationOrigin(int bg, int screenX, int screenY, int textureX, int textureY) {
  AffineShadow& affine = RotationShadow(bg);
  // Solves for the origin that puts the texture point under the screen point. With pa 256, pb 0,
  // screenX 120 and textureX 64, x is 16384 - 30720 = -14336, and 120 steps of 256 lead back to
  // 16384.
  affine.x = 256 * textureX - affine.pa * screenX - affine.pb * screenY;
  affine.y = 256 * textureY - affine.pc * screenX - affine.pd * screenY;
}

void ConfigureBgRotationFine(int bg, int angle, int centerX, int centerY, int scaleX, int scaleY) {
  // Finer units than ConfigureBgRotation: 65536 is full size, the centre already carries eight
  // fraction bits, and the angle has four more bits. The floor of 1024 again limits the scale to
  // 16384.
  SetUpRotation(bg, centerX, centerY, BiosDivide(16777216, std::max(scaleX, 1024)),
                BiosDivide(16777216, std::max(scaleY, 1024)), BiosDivide(angle, 16));
}

void ScaleBgRotationFine(int bg, int a, int b) { ScaleRotation(bg, a, b, 65536); }

void OffsetBgRotationOriginFine(int bg, int screenX, int screenY, int textureX, int textureY) {
  AffineShadow& affine = RotationShadow(bg);
  // Screen and texture points carry eight fraction bits here, so the products are divided by 256
  // before the texture point is added.
  affine.x = BiosDivide(-affine.pa * screenX - affine.pb * screenY, 256) + textureX;
  affine.y = BiosDivide(-affine.pc * screenX - affine.pd * screenY, 256) + textureY;
}

void BlitToBitmapPage(int page, const void* source, int x, int y, int sourceX, int sourceY, int width,
                      int height) {
  const uint8_t* image = static_cast<const uint8_t*>(source);
  uint16_t sourceWidth;
  uint16_t sourceHeight;
  // The image starts with its width and height as 16-bit values, followed by one byte per pixel,
  // row by row.
  std::memcpy(&sourceWidth, image, 2);
  std::memcpy(&sourceHeight, image + 2, 2);
  // A width of -1 takes both sizes from the image and ignores the height passed in.
  if (width == -1) {
    width = sourceWidth;
    height = sourceHeight;
  }
  // Pixels are handled in pairs from an even column: x = 5 draws from column 4, and an odd width
  // loses its last column. The source column is not moved along.
  x &= ~1;
  width &= ~1;
  uint8_t* bitmap = BitmapPage(page);
  for (int row = 0; row < height; ++row) {
    const uint8_t* pixels = image + 4 + (sourceY + row) * sourceWidth + sourceX;
    for (int column = 0; column < width; column += 2) {
      if (!InBitmap(x + column, y + row)) continue;
      uint8_t* to = bitmap + (y + row) * kBitmapWidth + x + column;
      to[0] = pixels[column];
      to[1] = pixels[column + 1];
    }
  }
}

// The value holds two neighbouring pixels, so 0x0505 fills with colour 5 alone.
void FillBitmapRect(int page, int x, int y, int width, int height, uint16_t value) {
  x &= ~1;
  width &= ~1;
  uint8_t* bitmap = BitmapPage(page);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; column += 2) {
      if (InBitmap(x + column, y + row))
        std::memcpy(bitmap + (y + row) * kBitmapWidth + x + column, &value, 2);
    }
  }
}

void StartSpriteScriptProc(const BgAnimCommand* script, int bg, int x, int y, int startOffset, int pageSize,
                           int paletteBank, BgAnimCallback callback, Proc* parent) {
  Proc* proc = ProcSpawn(kBgAnimScript, parent != nullptr ? parent : ProcTree(3));
  BgAnimPlayer* player = ProcUserArea<BgAnimPlayer>(proc);
  *player = {};
  player->script = script;
  player->bg = static_cast<uint8_t>(bg);
  player->paletteBank = static_cast<uint8_t>(paletteBank);
  player->looping = 1;
  player->tileBaseOffset = BgTileBaseOffset(bg);
  player->startOffset = std::max(startOffset, 0);
  // A negative size selects 0x4000, while 0 is kept and puts both pages in the same place.
  player->pageSize = pageSize < 0 ? 0x4000 : pageSize;
  player->callback = callback;
  // Scrolling moves the picture the opposite way, so the position is negated; x = 40 becomes 216
  // on a map that repeats after 256 pixels.
  player->scrollX = static_cast<int16_t>(-x & 255);
  player->scrollY = static_cast<int16_t>(-y & 255);
  SetBgScroll(bg, player->scrollX, player->scrollY);
  // The total sums the durations of the commands before the first end
  // command, 9 or 10. Kept on purpose: the console's sum ran on past a 9 until
  // an opcode of 10 or more, but a script here is an array that may stop at
  // its 9, and reading on would run past its end.
  for (const BgAnimCommand* command = script; !IsEndCommand(command->opcode); ++command) {
    player->totalDuration += command->duration;
  }
}

bool IsSpriteScriptRunning() { return RunningBgAnimPlayer() != nullptr; }

void ResumeSpriteScript() {
  BgAnimPlayer* player = RunningBgAnimPlayer();
  // Has no effect unless the player is waiting at a stop command.
  if (player == nullptr || player->script[player->position].opcode != kBgAnimStop) return;
  ++player->position;
  player->hold = 0;
}

void SetSpriteScriptLooping(bool on) {
  // Read at the next loop end, so switching it off lets the current pass play out first.
  if (BgAnimPlayer* player = RunningBgAnimPlayer()) player->looping = on;
}

void EndSpriteScriptProc() { ProcTerminateAllByScript(kBgAnimScript); }
