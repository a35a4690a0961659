/*
 * Plays the closing screen of the game as a proc script that sets up the graphics, fades them in,
 * waits for a key or a timeout, and fades them out. The steps share one GameEndSceneProc, whose
 * counter must be back at zero before each timed step begins, and a step hands over by stopping
 * its own routine. A second proc drifts two mirrored pattern layers while an HBlank hook rewrites
 * their blend weights line by line. The end handler removes that hook and blanks the display.
 */
#include "events/game_end_scene.h"

#include <algorithm>

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_animations.h"

namespace {

constexpr uint32_t kPictureTable = 0x087AC674;  // one address per language
// Tiles take 32 bytes, so this offset is tile 0x80 and has to agree with kTextBlockBase, just as
// the 0x2000 of kPatternVram is tile 0x100 and has to agree with kPatternFirstTile.
constexpr uint32_t kPictureVram = kVramBase + 0x1000;
constexpr uint32_t kPicturePalette = 0x08A9D930;
constexpr int kPictureBgPalette = 4;
constexpr uint32_t kPatternGraphics = 0x08A99B60;
constexpr uint32_t kPatternVram = kVramBase + 0x2000;
constexpr uint32_t kPatternPalette = 0x08A9D910;
constexpr int kPatternBgPalette = 0;
constexpr uint32_t kTextBlockTable = 0x080D8708;  // x, y, tile block per language
constexpr int kTextBlockBase = 0x80;

constexpr int kPatternFirstTile = 0x100;
constexpr int kPatternAltTile = 0x110;
constexpr uint16_t kMapEntryHFlip = 0x400;

constexpr int kMusicFadeSpeed = 4;
constexpr int kFadeInSteps = 32;
constexpr int kFadeInAtOnce = 10;
constexpr int kFadeInInterval = 8;
constexpr int kFadeOutFrames = 32;
constexpr int kBlendWeight = 14;
constexpr int kMaxLineWeight = 16;
constexpr int kLastLine = 160;
constexpr uint16_t kEndKeys = kKeyA | kKeyB | kKeyStart;

// Positions and steps are in 1/256 pixel; index 0 drives BG2 and index 1 BG3. A step of 46 is
// about 0.18 pixel a frame.
constexpr int32_t kScrollStartX[2] = {1234, 6346};
constexpr int32_t kScrollStartY[2] = {5678, 8536};
constexpr int32_t kScrollStepX[2] = {46, -16};
constexpr int32_t kScrollStepY[2] = {-90, -53};

uint32_t RomWord(uint32_t address) { return *ConsoleAddress<const uint32_t>(address); }

void DecompressToVram(uint32_t source, uint32_t destination, const char* what) {
  // Four bytes cover the compression header, which gives the unpacked size needed for the check on
  // the destination.
  if (!IsRomRange(source, 4)) {
    LogWarning("game end: %s at 0x%08X lies outside the ROM", what, source);
    return;
  }
  const uint32_t size = CompressedDataSize(ConsoleAddress<const void>(source));
  if (!VramSpanFits(ConsoleAddress<const void>(destination), size)) {
    LogWarning("game end: %s (%u bytes) does not fit video RAM", what, size);
    return;
  }
  Decompress(ConsoleAddress<const void>(source), ConsoleAddress<void>(destination));
}

void StampTextBlock() {
  const uint32_t entry = kTextBlockTable + 12u * static_cast<uint32_t>(TextLanguage());
  const int x = static_cast<int>(RomWord(entry));
  const int y = static_cast<int>(RomWord(entry + 4));
  const uint32_t block = RomWord(entry + 8);
  if (!IsRomRange(block, 2)) {
    LogWarning("game end: the text block at 0x%08X lies outside the ROM", block);
    return;
  }
  const uint8_t* bytes = ConsoleAddress<const uint8_t>(block);
  // Each size byte is one less than its dimension, and every cell takes two bytes: sizes 9 and 3
  // mean 10 x 4 cells, 82 bytes with the header.
  if (!IsRomRange(block, 2 + 2u * (bytes[0] + 1u) * (bytes[1] + 1u))) {
    LogWarning("game end: the text block at 0x%08X runs past the ROM", block);
    return;
  }
  StampTilemapBlock(BgMapBuffer(0), bytes, x, y, kTextBlockBase);
}

// Two 16 x 8-tile blocks alternating every eight rows; BG2 shows them mirrored.
void FillPatternMaps() {
  uint16_t* bg2 = BgMapBuffer(2);
  uint16_t* bg3 = BgMapBuffer(3);
  for (int row = 0; row < 32; ++row) {
    const int first = (row / 8) % 2 ? kPatternAltTile : kPatternFirstTile;
    for (int column = 0; column < 32; ++column) {
      // Row 9, column 17 gives tile 0x110 + 32 + 1 = 0x131. BG2 gets the same tile at column 14
      // with the flip bit set; a true mirror image needs both the swapped column and the flipped
      // tile.
      const uint16_t entry =
          static_cast<uint16_t>(kPictureBgPalette << 12 | (first + 32 * (row % 8) + column % 16));
      bg3[32 * row + column] = entry;
      bg2[32 * row + 31 - column] = static_cast<uint16_t>(entry | kMapEntryHFlip);
    }
  }
}

// Restarts the fade from level base, moving by step on each FadeStep. The palettes must already be
// loaded, since their colors are captured here.
void CaptureFadeBanks(int base, int step) {
  ClearPaletteFadeSteps();
  CapturePaletteFadeColors(kPatternBgPalette, 1, base, step);
  CapturePaletteFadeColors(kPictureBgPalette, 1, base, step);
}

void FadeStep() {
  StepPaletteBankFades();
  RequestPaletteUpload();
}

void GameEndScrollStep(Proc* proc) {
  GameEndScrollProc* s = ProcUserArea<GameEndScrollProc>(proc);
  for (int k = 0; k < 2; ++k) {
    // Dividing before the step is added makes the first frame show the start position. The negated
    // scroll moves a layer right or down as its position grows.
    SetBgScroll(2 + k, -(s->x[k] / 256), -(s->y[k] / 256));
    s->x[k] += kScrollStepX[k];
    s->y[k] += kScrollStepY[k];
  }
}

constexpr ProcCommand kGameEndScrollScript[] = {
    ProcCmdSetRoutine(GameEndScrollStep),
    ProcCmdEnd(),
};

void GameEndSceneStart(Proc* proc) {
  LockMapAnimations();
  ChangeMusic(kGameEndSong, nullptr);
  for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, bg);
  SetBgTileBase(2, 0);
  SetBgTileBase(3, 0);
  const uint32_t picture = kPictureTable + 4u * static_cast<uint32_t>(TextLanguage());
  // A table entry outside the ROM becomes address 0, which DecompressToVram logs and skips.
  DecompressToVram(IsRomRange(picture, 4) ? RomWord(picture) : 0, kPictureVram, "the picture");
  LoadPaletteData(ConsoleAddress<const void>(kPicturePalette), kPictureBgPalette * kPaletteBytes,
                  kPaletteBytes);
  DecompressToVram(kPatternGraphics, kPatternVram, "the pattern");
  LoadPaletteData(ConsoleAddress<const void>(kPatternPalette), kPatternBgPalette * kPaletteBytes,
                  kPaletteBytes);
  SetBgScroll(0, 0, 0);
  ClearTextLayers();
  StampTextBlock();
  FillPatternMaps();
  RequestBgMapUpload(1 << 0 | 1 << 2 | 1 << 3);
  SetHBlankHookA(GameEndLineBlend);
  SetBlendEffect(1, kBlendWeight, kBlendWeight, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);

  CaptureFadeBanks(0, 1);
  // The picture appears at level 10 of 32 instead of black; steps starts at the same 10 so that
  // the total still ends at 32.
  for (int n = 0; n < kFadeInAtOnce; ++n) FadeStep();
  GameEndSceneProc* scene = ProcUserArea<GameEndSceneProc>(proc);
  scene->counter = 0;
  scene->steps = kFadeInAtOnce;

  Proc* scroll = ProcSpawn(kGameEndScrollScript, proc);
  GameEndScrollProc* s = ProcUserArea<GameEndScrollProc>(scroll);
  for (int k = 0; k < 2; ++k) {
    s->x[k] = kScrollStartX[k];
    s->y[k] = kScrollStartY[k];
  }
}

// The remaining 22 steps come one every eight frames, so the fade-in lasts 176 frames.
void GameEndFadeInStep(Proc* proc) {
  GameEndSceneProc* scene = ProcUserArea<GameEndSceneProc>(proc);
  if (++scene->counter % kFadeInInterval != 0) return;
  FadeStep();
  if (++scene->steps >= kFadeInSteps) {
    scene->counter = 0;
    ProcStopRoutine(proc);
  }
}

void GameEndWaitStep(Proc* proc) {
  GameEndSceneProc* scene = ProcUserArea<GameEndSceneProc>(proc);
  // Only new presses count, so a key held since the fade-in does not skip the wait.
  if ((gKeyState->newPresses & kEndKeys) || ++scene->counter >= kGameEndWaitFrames) ProcStopRoutine(proc);
}

void GameEndFadeOutStart(Proc* proc) {
  FadeOutMusic(kMusicFadeSpeed);
  CaptureFadeBanks(32, -1);
  ProcUserArea<GameEndSceneProc>(proc)->counter = 0;
}

void GameEndFadeOutStep(Proc* proc) {
  GameEndSceneProc* scene = ProcUserArea<GameEndSceneProc>(proc);
  FadeStep();
  if (++scene->counter >= kFadeOutFrames) ProcStopRoutine(proc);
}

void GameEndSceneEnd(Proc*) {
  SetHBlankHookA(nullptr);
  SetHBlankHookB(nullptr);
  // Bits 8 to 12 enable the four backgrounds and the sprites; with them off, only the backdrop,
  // color 0, is left.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~0x1F00);
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
}

}  // namespace

const ProcCommand kGameEndSceneScript[] = {
    ProcCmdName("GameEndScene"),           ProcCmdSetOnEnd(GameEndSceneEnd),
    ProcCmdCall(GameEndSceneStart),        ProcCmdSetRoutine(GameEndFadeInStep),
    ProcCmdSetRoutine(GameEndWaitStep),    ProcCmdCall(GameEndFadeOutStart),
    ProcCmdSetRoutine(GameEndFadeOutStep), ProcCmdEnd(),
};

void StartGameEndScene(Proc* parent) { ProcSpawnBlockingOrTree3(kGameEndSceneScript, parent); }

int GameEndLineWeight(int lineCounter) {
  int line = lineCounter + 1;
  if (line > kLastLine) line = 0;
  const int distance = std::min(line, kLastLine - line);
  return std::min(distance / 3, kMaxLineWeight);
}

// Both layers get the same weight, the first target in the low byte and the second in the high
// byte, so they brighten together toward the middle of the screen.
void GameEndLineBlend() {
  const int weight = GameEndLineWeight(Reg16(kRegLineCounter));
  Reg16(kRegBlendAlpha) = static_cast<uint16_t>(weight | weight << 8);
}
