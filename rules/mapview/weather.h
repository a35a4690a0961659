// The battle map's weather: particles drawn as sprites in the reserved head
// of the sprite table, the backdrop gradient and glow ramp set per scanline,
// and the scrolling cloud texture. The kind is PlayState's weather byte.
#pragma once

#include <cstdint>

constexpr int kWeatherKindCount = 8;  // kinds 0..7; events may set more, which act as 0
constexpr int kWeatherParticleCount = 64;
constexpr int kWeatherGlowParticleCount = 16;
constexpr int kWeatherVelocityCount = 16;
constexpr int kWeatherColorTableSize = 512;  // eight rows of 64
constexpr int kWeatherGradientEntries = 320;
constexpr int kCloudTextureBlocks = 4;
constexpr int kCloudTextureBlockTiles = 14;
constexpr int kCloudTextureBytes = kCloudTextureBlocks * kCloudTextureBlockTiles * 32;
constexpr int kCloudLayerSpriteCount = 18;

// The glow ramp reads and animates BG colours 112..175.
constexpr int kWeatherGlowFirstColor = 112;
constexpr int kWeatherGlowColors = 64;

// Position in 1/256 pixel (the field wraps at 256 pixels), speed likewise.
struct WeatherParticle {
  int16_t x;
  int16_t y;
  int16_t xSpeed;
  int16_t ySpeed;
  uint8_t tile;   // tile or type, by kind
  uint8_t layer;  // depth layer
};
static_assert(sizeof(WeatherParticle) == 10);

struct WeatherVelocity {
  int16_t x;
  int16_t y;
  uint8_t sprite;
};

struct WeatherWorkArea {
  WeatherParticle particles[kWeatherParticleCount];
  uint8_t cloudTexture[kCloudTextureBytes];  // four strips of 14 tiles
};

extern WeatherWorkArea gWeather;
extern uint16_t gWeatherColorTable[kWeatherColorTableSize];

extern const WeatherVelocity kWeatherParticleVelocities[kWeatherVelocityCount];
extern const uint8_t kWeatherSpriteReserve[kWeatherKindCount];
extern const uint16_t kCloudLayerSprites[1 + 3 * kCloudLayerSpriteCount];

int WeatherKindInEffect(int kind);  // kinds above 7 act as 0
void SetWeather(int kind);
void ReserveWeatherSprites(int kind);
void StartWeatherEffect();
void BuildWeatherPalettes();  // the glow ramp from BG colours 112..175
void WeatherParticleTask();   // one frame of the current kind
void DrawCloudLayer();
void WeatherBackdropGradientLine();  // horizontal-blank hooks
void WeatherGlowLine();
