// Display register shadows, the four background map buffers with their upload
// flags, and background set-up. The vertical-blank routine moves all of it to
// the console's registers, video RAM and palette RAM after a finished frame.
#pragma once

#include <cstdint>

constexpr int kBgCount = 4;
constexpr int kBgMapEntries = 32 * 32;

struct AffineShadow {
  int16_t pa, pb, pc, pd;
  int32_t x, y;
};

struct BgOffsetShadow {
  uint16_t x, y;
};

struct DisplayRegisterShadow {
  uint16_t displayControl;
  uint16_t displayStatus;
  uint16_t bgControl[kBgCount];
  BgOffsetShadow bgOffset[kBgCount];
  uint16_t windowH[2];
  uint16_t windowV[2];
  uint16_t windowIn;
  uint16_t windowOut;
  uint16_t mosaic;
  uint16_t blendControl;
  uint8_t blendAlpha[2];
  uint8_t blendBrightness;
  AffineShadow bg2Affine;
  AffineShadow bg3Affine;
};

extern DisplayRegisterShadow gDisplayRegisterShadow;

// Background control fields.
constexpr uint16_t kBgPriorityMask = 0x0003;
constexpr uint16_t kBgTileBaseMask = 0x000C;
constexpr uint16_t kBgColor256 = 0x0080;
constexpr uint16_t kBgMapBaseMask = 0x1F00;
constexpr uint16_t kBgScreenSizeMask = 0xC000;

// One entry of a background layout table: video-RAM offsets from 0x6000000.
struct BgLayoutEntry {
  uint16_t tileBase;
  uint16_t mapBase;
  uint16_t screenSize;
};

// ConfigureBackgrounds has the game set the battle map's background
// priorities (by the weather) through this hook, installed at start; the
// hook returns the weather. While it is null the priorities stay 0.
using MapBgPrioritiesHook = int (*)();
extern MapBgPrioritiesHook gMapBgPrioritiesHook;

void FlushDisplayRegisters();                      // every shadow field to its register
void UploadBgMapsAndPalette();                     // requested maps and palette to the console
uint16_t* BgControlShadow(int bg);                 // null above 3
int BgTileBaseOffset(int bg);                      // tile-data base in bytes
int BgTileIndexOfAddress(int bg, int vramOffset);  // tile number from the tile-data base
int BgMapBaseOffset(int bg);                       // map base in bytes
void SetDisplayMode(int mode);                     // 0..5
void ShowOnlyLayers(uint16_t layers);              // display-control layer bits; the others hidden
void SetBgTileBase(int bg, int offset);
void SetBgMapBase(int bg, int offset);  // only multiples of 0x800
void SetBgScreenSize(int bg, int size);
void SetBgColorMode(int bg, int bitsPerPixel);  // 256 colours for 8
void SetBgPriority(int bg, int priority);
int GetBgPriority(int bg);
void SetBgScroll(int bg, int x, int y);                  // ignored above 3
void ConfigureBackgrounds(const BgLayoutEntry* layout);  // null: the default layout
uint16_t* BgMapBuffer(int bg);                           // 32 x 32 map entries
int BgMapBufferIndexOf(const void* address);             // -1 when in none
void FillBgMap(uint16_t* map, uint16_t entry);
void RequestBgMapUpload(int mask);
void RequestOneBgMapUpload(int bg);
void CancelBgMapUpload(int mask);
void RequestPaletteUpload();
void CancelPaletteUpload();
// Blend effects.
constexpr int kBlendNone = 0;
constexpr int kBlendAlpha = 1;
constexpr int kBlendBrighten = 2;
constexpr int kBlendDarken = 3;
constexpr int kBlendWeightMax = 16;  // an alpha weight of 16 takes a target whole
void SetBlendEffect(int effect, int firstWeight, int secondWeight, int brightness);
void SetBlendFirstTargets(int bg0, int bg1, int bg2, int bg3, int sprites);
void SetBlendSecondTargets(int bg0, int bg1, int bg2, int bg3, int sprites);
void SetBlendBackdropFirst(int flag);
void SetBlendBackdropSecond(int flag);
void ClearBlendEffect();  // no effect, weights 16 and 0, brightness 0
void StampTilemapBlock(uint16_t* map, const void* block, int x, int y, int added);  // clipped to 32 x 32
// A width x height block of a 32-wide source from (sourceColumn, sourceRow)
// into background (bg & 3)'s map buffer at (x, y), clipped to the map on
// every side; returns that map buffer.
uint16_t* BlitTileRectToBgMap(const uint16_t* source, int sourceColumn, int sourceRow, int bg, int x, int y,
                              int width, int height);
void StampByteTilemap(uint8_t* destination, const void* block, int added, int rowShift);
void ClearBg0MapBuffer();  // zeroed and its upload requested

int GetBgScrollWord(int bg);  // horizontal scroll of background 0..3 from the shadow; 0 otherwise
int GetBgScrollY(int bg);     // vertical scroll likewise
