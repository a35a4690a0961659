/*
 * Sets up and animates the map effect chosen by the weather byte in the play state.
 * StartWeatherEffect removes the old scanline hook, reserves sprites and fills the shared particle
 * array, colour table or cloud texture for the kind. WeatherParticleTask then advances that data
 * once a frame, queueing sprites or refreshing video memory, while the two scanline hooks take
 * their colours from the table. Kinds 3 and 5 lay out gWeatherColorTable differently, so a kind
 * has to be started before its task or hook runs.
 */
#include "rules/mapview/weather.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/ui/common.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/video/widescreen.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"

EWRAM_DATA WeatherWorkArea gWeather;
EWRAM_DATA uint16_t gWeatherColorTable[kWeatherColorTableSize];

// Speeds before scaling, in three groups: six entries with sprite 0, seven with 1 and three with
// 2, each group falling faster than the one before. The sprite number also becomes the particle's
// layer.
const WeatherVelocity kWeatherParticleVelocities[] = {
    {176, 192, 0}, {176, 208, 0}, {176, 224, 0}, {176, 240, 0}, {176, 256, 0}, {176, 272, 0},
    {240, 320, 1}, {240, 336, 1}, {240, 352, 1}, {240, 368, 1}, {240, 384, 1}, {240, 400, 1},
    {240, 416, 1}, {256, 512, 2}, {240, 544, 2}, {224, 576, 2},
};
static_assert(std::size(kWeatherParticleVelocities) == kWeatherVelocityCount);

// Indexed by kind. Kinds 1, 2, 4 and 6 draw half of the 64 particles a frame, hence 32; kind 5
// draws at most its 16.
const uint8_t kWeatherSpriteReserve[] = {0, 32, 32, 0, 32, 16, 32, 0};
static_assert(std::size(kWeatherSpriteReserve) == kWeatherKindCount);

namespace {

// Sprite shapes and sizes of the weather's sprites (attribute 0 shape,
// attribute 1 size).
constexpr uint16_t kShapeTall = 0x8000;
constexpr uint16_t kSize16x32 = 0x8000;  // with kShapeTall
constexpr uint16_t kSize32x32 = 0x8000;
constexpr uint16_t kSize64x32 = 0xC000;  // with kSpriteShapeWide

// A sprite list is a count followed by three attribute words for each sprite.
constexpr uint16_t kSprite8x16[] = {1, kShapeTall, 0, 0};
constexpr uint16_t kSprite32x32[] = {1, 0, kSize32x32, 0};

// Graphics and colours of the kinds in the user's ROM.
constexpr uint32_t kRainGraphics = 0x087B9BE0;                 // kind 2, compressed, 8 x 4 tiles
constexpr uint32_t kGlowGraphics = 0x087B9C78;                 // kind 5, compressed
constexpr uint32_t kGlowColors = 0x087B9CB4;                   // kind 5, 16 colours
constexpr uint32_t kStreakGraphics = 0x087B9B58;               // kind 6, 4 x 4 tiles
constexpr uint32_t kCloudGraphics = 0x087B9CF4;                // kind 7, compressed texture
constexpr uint32_t kCloudColors = 0x087BA210;                  // kind 7, 16 colours
constexpr uint32_t kWeatherSpriteVram = ObjTileAddress(0x18);  // kinds 2 and 5
constexpr uint32_t kStreakSpriteVram = ObjTileAddress(0x1C);   // kind 6
constexpr uint32_t kCloudSpriteVram = ObjTileAddress(0x12);    // kind 7
constexpr int kWeatherSpritePaletteBytes = (16 + 10) * 32;     // sprite palette 10

constexpr uint8_t kParticleTilesByLayer[] = {41, 9, 8};  // kind 1
static_assert(std::size(kParticleTilesByLayer) == 3);

constexpr int kGlowFirstLine = 95;
constexpr int kGlowLastLine = 158;
constexpr int kGlowAnimatedFirst = 156 - kWeatherGlowFirstColor;  // colours 156..159
constexpr int kGlowAnimatedCount = 4;
constexpr int kCloudLayer = 14;
constexpr uint16_t kCloudTileBase = 0xAC12;

uint16_t* PaletteRam() { return ConsoleAddress<uint16_t>(kPaletteBase); }

int WeatherKindNow() { return WeatherKindInEffect(gPlayState.weather); }

uint16_t Random16() { return static_cast<uint16_t>(NextSecondaryRandom()); }

// Decompresses fixed ROM data when its header lies in the ROM and it fits.
bool DecompressRomData(uint32_t address, void* destination, uint32_t capacity) {
  // The header holds the unpacked size, so its four bytes must lie in the ROM before they are
  // read. The size is compared first because Decompress is not told the capacity; on failure the
  // destination stays untouched.
  if (!IsRomRange(address, 4)) return false;
  const void* source = ConsoleAddress<const uint8_t>(address);
  if (CompressedDataSize(source) > capacity) {
    LogWarning("weather: graphics at 0x%08X too large, not loaded", address);
    return false;
  }
  Decompress(source, destination);
  return true;
}

void LoadWeatherColors(uint32_t address) {
  if (IsRomRange(address, 32))
    LoadPaletteData(ConsoleAddress<const uint8_t>(address), kWeatherSpritePaletteBytes, 32);
}

// Glow ramp entries of colours first..first + count - 1 of 112..175.
void BuildGlowRamp(int first, int count) {
  // Each colour gets eight rows with red rising by 2 a row and green and blue kept. Red 10 gives
  // 12, 14, 16 and so on up to 26; red 25 gives 27, 29, then 31 for the rest. The caps at 29 and
  // 27 stop red from carrying into green.
  for (int j = first; j < first + count; ++j) {
    const uint16_t color = gPaletteBuffer[kWeatherGlowFirstColor + j];
    const int rest = color & ~31;
    int red = color & 31;
    for (int s = 0; s < 4; ++s) {
      const int m = std::min(red, 29);
      const int next = m < 27 ? red + 4 : 31;
      gWeatherColorTable[(2 * s) * kWeatherGlowColors + j] = static_cast<uint16_t>(rest + m + 2);
      gWeatherColorTable[(2 * s + 1) * kWeatherGlowColors + j] = static_cast<uint16_t>(rest + next);
      red = next;
    }
  }
}

void SetUpFallingParticles(int xFactor, int yFactor, bool layerTiles) {
  for (int i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = gWeather.particles[i];
    const WeatherVelocity& v = kWeatherParticleVelocities[i % kWeatherVelocityCount];
    p.x = static_cast<int16_t>(Random16());
    p.y = static_cast<int16_t>(Random16());
    // A particle moves only every second frame, so a factor of 2 averages out to the table's
    // speed. With it, {176, 192} becomes 352 and 384, or 1.375 and 1.5 pixels a move.
    p.xSpeed = static_cast<int16_t>(v.x * xFactor);
    p.ySpeed = static_cast<int16_t>(v.y * yFactor);
    p.layer = v.sprite;
    p.tile = layerTiles ? kParticleTilesByLayer[v.sprite] : v.sprite;
  }
}

void SetUpRain() {
  // Unpacked into the work buffer first, since the tiles go to video memory as a block of 8 by 4.
  // The particles are set up even when this fails.
  if (DecompressRomData(kRainGraphics, SharedWorkBuffer(), kSharedWorkBufferSize))
    CopyTileRowsToVram(SharedWorkBuffer(), ConsoleAddress<void>(kWeatherSpriteVram), 8, 4);
  for (int i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = gWeather.particles[i];
    p.x = static_cast<int16_t>(Random16());
    p.y = static_cast<int16_t>(Random16());
    // Six of every eight particles are the small, slower sort at 7 to just under 9 pixels a move;
    // the other two are tall and cover 10 to just under 12.
    p.tile = (i % 8) < 6 ? 0 : 1;
    p.layer = 0;
    const int base = p.tile == 0 ? 0x700 : 0xA00;
    p.xSpeed = static_cast<int16_t>(base + NextSecondaryRandom() % 512);
    // From -256 to 767, so some particles drift up by as much as a pixel a move. The inner cast
    // keeps the subtraction signed.
    p.ySpeed = static_cast<int16_t>(static_cast<int>(NextSecondaryRandom() % 1024) - 256);
  }
}

void SetUpGradient() {
  // Blue drops one level every ten entries: entry 0 is 0x7C00, entry 25 is 0x7400 and entries 310
  // to 319 are 0. The table is complete before the hook that reads it is installed.
  for (int i = 0; i < kWeatherGradientEntries; ++i)
    gWeatherColorTable[i] = static_cast<uint16_t>(0x7C00 - (i / 10) * 1024);
  SetHBlankHookB(WeatherBackdropGradientLine);
}

void SetUpGlow() {
  // The ramp is computed from gPaletteBuffer, so the map palette is applied before it is built,
  // and the hook goes in only after both.
  ApplyChapterMapPalette();
  BuildGlowRamp(0, kWeatherGlowColors);
  SetHBlankHookB(WeatherGlowLine);
  // Video RAM from the weather's tiles to the end of sprite tiles.
  DecompressRomData(kGlowGraphics, ConsoleAddress<void>(kWeatherSpriteVram),
                    kVramBase + kVramSize - kWeatherSpriteVram);
  LoadWeatherColors(kGlowColors);
  for (int i = 0; i < kWeatherGlowParticleCount; ++i) {
    WeatherParticle& p = gWeather.particles[i];
    p.x = static_cast<int16_t>(Random16());
    p.y = static_cast<int16_t>(Random16());
    // Negated, so these particles drift up and to the left. The plain index works because there
    // are exactly as many velocities as glow particles.
    p.xSpeed = static_cast<int16_t>(-kWeatherParticleVelocities[i].x);
    p.ySpeed = static_cast<int16_t>(-kWeatherParticleVelocities[i].y);
    p.tile = 0;
    p.layer = 0;
  }
}

void SetUpStreaks() {
  if (IsRomRange(kStreakGraphics, 4 * 4 * 32))
    CopyTileRowsToVram(ConsoleAddress<const uint8_t>(kStreakGraphics),
                       ConsoleAddress<void>(kStreakSpriteVram), 4, 4);
  for (int i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = gWeather.particles[i];
    // For this kind x, y and speed count whole pixels, not 1/256. The y range is 240..255 and
    // 0..143, so a streak may start up to 16 lines above the screen.
    p.x = static_cast<int16_t>(Random16());
    p.y = static_cast<int16_t>((NextSecondaryRandom() % 160 + 240) % 256);
    p.xSpeed = static_cast<int16_t>(-32 + static_cast<int>(NextSecondaryRandom() % 8));
    p.ySpeed = 0;
    p.tile = 0;
    p.layer = 0;
  }
}

void SetUpClouds() {
  // Kept in work memory because StepClouds shifts the texture in place; video memory first
  // receives it at the end of a scroll cycle.
  DecompressRomData(kCloudGraphics, gWeather.cloudTexture, kCloudTextureBytes);
  LoadWeatherColors(kCloudColors);
}

int ScreenCoordinate(int16_t position, int camera) {
  // The unsigned cast makes the high byte a pixel from 0 to 255 even for negative positions.
  // Position -256 is pixel 255; with the camera at 300 the result is 211.
  return ((static_cast<uint16_t>(position) >> 8) - camera) & 0xFF;
}

void MoveParticle(WeatherParticle& p) {
  // Overflow is the wrap-around: 32700 + 100 becomes -32736, which ScreenCoordinate still reads as
  // pixel 128.
  p.x = static_cast<int16_t>(p.x + p.xSpeed);
  p.y = static_cast<int16_t>(p.y + p.ySpeed);
}

// Kinds 1, 2, 4 and 6: one half of the particles a frame.
void StepFallingParticles(int kind) {
  if (GetSpriteHeadCount() == 0) return;
  // Even frames take particles 0..31 and odd frames 32..63, which is why 32 reserved sprites are
  // enough and why speeds apply every second frame.
  const int first = (ReadPlayFrameCounter() & 1) ? kWeatherParticleCount / 2 : 0;
  const int cameraX = gMapScreenState.cameraX;
  const int cameraY = gMapScreenState.cameraY;
  for (int i = first; i < first + kWeatherParticleCount / 2; ++i) {
    WeatherParticle& p = gWeather.particles[i];
    if (kind == 6) {
      p.x = static_cast<int16_t>(p.x + p.xSpeed);
      // Maps 0..255 to -16..239 in the nine-bit sprite coordinate: 0 becomes 496, which is -16,
      // and 16 becomes 0. The camera plays no part, so streaks stay fixed to the screen.
      const int x = ((p.x & 0xFF) + 0x1F0) & 0x1FF;
      DrawSpriteListSecond(x, p.y & 0xFF, kSprite32x32, 0x101C);
      continue;
    }
    MoveParticle(p);
    switch (kind) {
      case 1: {
        // Parallax: with the camera at 160 the layers shift by 120, 160 and 200, so layer 2
        // appears nearest.
        const int layerCameraX = p.layer == 0   ? cameraX * 12 / 16
                                 : p.layer == 1 ? cameraX
                                                : cameraX * 20 / 16;
        DrawSpriteListSecond(ScreenCoordinate(p.x, layerCameraX), ScreenCoordinate(p.y, cameraY), kSprite8x8,
                             p.tile | 0x1000);
        break;
      }
      case 2:
        DrawSpriteListSecond(ScreenCoordinate(p.x, cameraX), ScreenCoordinate(p.y, cameraY),
                             p.tile == 0 ? kSprite8x8 : kSprite8x16, p.tile == 0 ? 0x102A : 0x100A);
        break;
      default:  // 4
        // A 32-pixel sprite is four tiles wide, so types 0, 1 and 2 start at tiles 0x18, 0x1C and
        // 0x20.
        DrawSpriteListSecond(ScreenCoordinate(p.x, cameraX), ScreenCoordinate(p.y, cameraY), kSprite32x32,
                             0x1018 + 4 * p.tile);
        break;
    }
  }
}

void StepGlow() {
  // WeatherGlowLine overwrites these colours directly in palette memory, so they are restored each
  // frame; otherwise the lines above the glow would keep the tints of the previous frame's bottom
  // rows.
  std::memcpy(PaletteRam() + kWeatherGlowFirstColor, gPaletteBuffer + kWeatherGlowFirstColor,
              kWeatherGlowColors * sizeof(uint16_t));
  // Only the four animated colours are recomputed here. When other colours of the range change,
  // BuildWeatherPalettes has to rebuild the ramp.
  BuildGlowRamp(kGlowAnimatedFirst, kGlowAnimatedCount);
  const int cameraX = gMapScreenState.cameraX;
  const int cameraY = gMapScreenState.cameraY;
  for (int i = 0; i < kWeatherGlowParticleCount; ++i) {
    WeatherParticle& p = gWeather.particles[i];
    MoveParticle(p);
    const int y = ScreenCoordinate(p.y, cameraY);
    if (y < 64 || y > 160) continue;
    // Selects tile 0x1F at y 64 and one tile lower for every 8 pixels further down, until 0x18
    // from y 120 on. At y 100 rise is 4, giving tile 0x1B.
    const int rise = std::min(7, ((y + 192) / 8) % 32);
    DrawSpriteListSecond(ScreenCoordinate(p.x, cameraX), y, kSprite8x8, 0xA01F - rise);
  }
}

// One pixel to the right, with wrap-around, for a strip of 14 tiles: each
// tile row takes the last pixel of the same row of the tile before it.
void ScrollCloudStrip(int block) {
  uint8_t* strip = gWeather.cloudTexture + block * kCloudTextureBlockTiles * 32;
  for (int row = 0; row < 8; ++row) {
    uint32_t last;
    std::memcpy(&last, strip + (kCloudTextureBlockTiles - 1) * 32 + row * 4, 4);
    // A tile row is four bytes of 4-bit pixels with the leftmost in the low bits, so the top four
    // bits are the rightmost pixel. Starting with the last tile's pixel closes the loop.
    uint32_t carry = last >> 28;
    for (int tile = 0; tile < kCloudTextureBlockTiles; ++tile) {
      uint8_t* cell = strip + tile * 32 + row * 4;
      uint32_t value;
      std::memcpy(&value, cell, 4);
      // A left shift moves the pixels right: 0x87654321 with carry 0xA becomes 0x7654321A, and 8
      // passes on to the next tile.
      const uint32_t shifted = (value << 4) | carry;
      carry = value >> 28;
      std::memcpy(cell, &shifted, 4);
    }
  }
}

void StepClouds() {
  const int phase = static_cast<int>(ReadPlayFrameCounter() % 8);
  // Phases 0, 2, 4 and 6 each shift one strip and phase 7 uploads all four, so the clouds move one
  // pixel in eight frames and no half-shifted texture reaches the screen.
  if (phase % 2 == 0) {
    ScrollCloudStrip(phase / 2);
  } else if (phase == 7) {
    CopyTileRowsFast(gWeather.cloudTexture, ConsoleAddress<void>(kCloudSpriteVram), kCloudTextureBlockTiles,
                     kCloudTextureBlocks);
  }
}

constexpr uint16_t CloudAttr0(int y, uint16_t shape) { return static_cast<uint16_t>(shape | y); }
constexpr uint16_t CloudAttr1(int x, uint16_t size) { return static_cast<uint16_t>(size | x); }

}  // namespace

#define CLOUD_64x32(x, y, tile) CloudAttr0(y, kSpriteShapeWide), CloudAttr1(x, kSize64x32), tile
// The texture repeats every 14 tiles, or 112 pixels, and x and tile are matched so that
// overlapping sprites show the same pixels: in the top row x 48 uses tile 6 and x 112 tile 0
// again. From y 64 down only the left and right edges are covered.
const uint16_t kCloudLayerSprites[] = {
    kCloudLayerSpriteCount,
    CLOUD_64x32(0, 0, 0),
    CLOUD_64x32(48, 0, 6),
    CLOUD_64x32(112, 0, 0),
    CLOUD_64x32(160, 0, 6),
    CloudAttr0(0, kShapeTall),
    CloudAttr1(224, kSize16x32),
    0,
    CloudAttr0(32, 0),
    CloudAttr1(0, kSize32x32),
    10,
    CLOUD_64x32(32, 32, 0),
    CLOUD_64x32(80, 32, 6),
    CLOUD_64x32(144, 32, 0),
    CLOUD_64x32(192, 32, 6),
    CLOUD_64x32(0, 64, 0),
    CLOUD_64x32(176, 64, 0),
    CLOUD_64x32(0, 96, 4),
    CLOUD_64x32(176, 96, 4),
    CLOUD_64x32(0, 128, 0),
    CLOUD_64x32(176, 128, 0),
    CLOUD_64x32(0, 160, 0),
    CLOUD_64x32(176, 160, 0),
};
#undef CLOUD_64x32
static_assert(std::size(kCloudLayerSprites) == 1 + 3 * kCloudLayerSpriteCount);

int WeatherKindInEffect(int kind) { return kind >= 0 && kind < kWeatherKindCount ? kind : 0; }

void ReserveWeatherSprites(int kind) { SplitSpriteBuffer(kWeatherSpriteReserve[WeatherKindInEffect(kind)]); }

void SetWeather(int kind) {
  // Stored first because StartWeatherEffect reads the kind from the play state.
  gPlayState.weather = static_cast<uint8_t>(kind);
  ReserveWeatherSprites(kind);
  StartWeatherEffect();
}

void StartWeatherEffect() {
  const int raw = gPlayState.weather;
  const int kind = WeatherKindInEffect(raw);
  if (kind != raw) LogWarning("weather: kind %d is unknown, no weather shown", raw);
  // The old hook goes before any setup rewrites the table it may be reading; only kinds 3 and 5
  // install a new one.
  SetHBlankHookB(nullptr);
  SplitSpriteBuffer(kWeatherSpriteReserve[kind]);
  switch (kind) {
    case 1: SetUpFallingParticles(2, 2, true); break;
    case 2: SetUpRain(); break;
    case 3: SetUpGradient(); break;
    case 4: SetUpFallingParticles(6, 16, false); break;
    case 5: SetUpGlow(); break;
    case 6: SetUpStreaks(); break;
    case 7: SetUpClouds(); break;
    default: break;
  }
}

void BuildWeatherPalettes() { BuildGlowRamp(0, kWeatherGlowColors); }

void WeatherParticleTask() {
  SetCurrentSpriteTag(kSpriteTagWrapping);
  switch (const int kind = WeatherKindNow()) {
    case 1:
    case 2:
    case 4:
    case 6: StepFallingParticles(kind); break;
    case 5: StepGlow(); break;
    case 7: StepClouds(); break;
    default: break;
  }
  // Reached for every kind, so sprites queued afterwards do not inherit the wrapping tag.
  SetCurrentSpriteTag(kSpriteTagInterface);
}

void DrawCloudLayer() {
  // About a fifth of the camera's movement, rounded toward zero: camera 100 gives -20 and 99 gives
  // -19.
  const int y = gMapScreenState.cameraY * -0x6667 / 131072;
  QueueSprite(kCloudLayer, 0, y, kCloudLayerSprites, kCloudTileBase);
}

void WeatherBackdropGradientLine() {
  const int line = Reg16(kRegLineCounter);
  const int n = (line > 159 ? 0 : line + 1) + gMapScreenState.cameraY / 2;
  PaletteRam()[0] = n >= 1 && n <= kWeatherGradientEntries - 1 ? gWeatherColorTable[n - 1] : 0;
}

void WeatherGlowLine() {
  const int line = Reg16(kRegLineCounter);
  if (line < kGlowFirstLine || line > kGlowLastLine) return;
  const int position = 8 * (line - kGlowFirstLine);
  const int color = position % kWeatherGlowColors;
  // Sixteen colours, but never past colour 175 (the row's end).
  const int count = std::min(16, kWeatherGlowColors - color);
  std::memcpy(PaletteRam() + kWeatherGlowFirstColor + color, gWeatherColorTable + position,
              static_cast<size_t>(count) * sizeof(uint16_t));
}
