// Whole-screen effects: brightness fades of every (or only the background)
// palette to and from black or white, palette blends that pulse between two
// sets, background 2 and 3 rotation and zoom, bitmap-page blits, and the
// background animation player that streams tiles, maps and palettes.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

constexpr uint32_t kAllPalettesMask = 0xFFFFFFFF;
constexpr uint32_t kBackgroundPalettesMask = 0xFFFF;

// State of a brightness fade process.
struct BrightnessFade {
  uint8_t fromWhite;
  int32_t level;  // 0..128
  int32_t speed;  // added per frame
  uint32_t paletteMask;
};

// State of a palette blend process.
struct PaletteBlend {
  int32_t speed;
  int32_t firstBank;  // 0..31; 16-31 are the sprite palettes
  int32_t bankCount;
  int32_t phase;  // 0..256
  const uint16_t* palettesA;
  const uint16_t* palettesB;
};

// One command of a background animation script.
enum BgAnimOpcode : uint8_t {
  kBgAnimTiles = 0,
  kBgAnimCompressedTiles = 1,
  kBgAnimMap = 2,
  kBgAnimPalette = 3,
  kBgAnimLoopStart = 4,
  kBgAnimLoopEnd = 5,
  kBgAnimStop = 6,
  kBgAnimCallback = 8,
  kBgAnimEnd = 9,
  kBgAnimEndAndClear = 10,
};

struct BgAnimCommand {
  uint8_t opcode;
  const void* data;
  uint16_t size;     // bytes, palettes, or the loop count
  uint8_t duration;  // the command stays for duration + 1 frames
};

using BgAnimCallback = uint8_t (*)(Proc* player);  // non-zero skips the frame

// Brightness fades (level 0 at start; the speed must reach 128 in whole steps).
void StartBrightnessFadeIn(int speed);  // from black, all palettes, tree 4
void StartBrightnessFadeOut(int speed);
void StartChildBrightnessFadeIn(int speed, Proc* parent);
void StartChildBrightnessFadeOut(int speed, Proc* parent);
void StartBrightnessFadeInBgOnly(int speed);
void StartBrightnessFadeOutBgOnly(int speed);
void StartBrightnessFadeInFromWhite(int speed);
void StartBrightnessFadeOutToWhite(int speed);
void StartChildBrightnessFadeInFromWhite(int speed, Proc* parent);
void StartChildBrightnessFadeOutToWhite(int speed, Proc* parent);
void StartBrightnessFadeInFromWhiteBgOnly(int speed);
void StartBrightnessFadeOutToWhiteBgOnly(int speed);
bool IsBrightnessFadeInRunning();
bool IsBrightnessFadeOutRunning();
int RunningBrightnessFadeSpeed();  // the level added per frame by the fade under way; 0: none
void EndBrightnessFades();
void EndBrightnessFadeIns();  // fades out go on
void ClearPaletteBuffer();    // all 512 colours 0, upload requested
void HideAllLayers();         // display control bits 8-12 off
void ShowAllLayers();         // and on
void SetBackdropColor(int red, int green, int blue);

// Palette blends.
void StartPaletteBlendProc(const uint16_t* palettesA, const uint16_t* palettesB, int speed, int firstBank,
                           int bankCount, Proc* parent);
void EndPaletteBlendProc();
void BlendPalettes(const PaletteBlend* blend, int weight);  // weight 0..128 towards B

// Background rotation: bg 2 selects background 2, any other value background 3.
void ConfigureBgRotation(int bg, int angle, int centerX, int centerY, int zoomX, int zoomY);
void ScaleBgRotation(int bg, int a, int b);
void OffsetBgRotationOrigin(int bg, int screenX, int screenY, int textureX, int textureY);
void ConfigureBgRotationFine(int bg, int angle, int centerX, int centerY, int scaleX, int scaleY);
void ScaleBgRotationFine(int bg, int a, int b);
void OffsetBgRotationOriginFine(int bg, int screenX, int screenY, int textureX, int textureY);

// 8-bit bitmap pages, 240 pixels wide, 40 KB apart from the start of video RAM.
// Source images start with a 16-bit width and height.
void BlitToBitmapPage(int page, const void* source, int x, int y, int sourceX, int sourceY, int width,
                      int height);
void FillBitmapRect(int page, int x, int y, int width, int height, uint16_t value);

// Background animation player; parent null: root tree 3.
void StartSpriteScriptProc(const BgAnimCommand* script, int bg, int x, int y, int startOffset, int pageSize,
                           int paletteBank, BgAnimCallback callback, Proc* parent);
bool IsSpriteScriptRunning();
void ResumeSpriteScript();  // steps past a stop command
void SetSpriteScriptLooping(bool on);
void EndSpriteScriptProc();
