// The region map ("Gmap RM"): a half-scale map of the continent that
// world-map events lay over the world map, pan over, outline regions on with
// pulsing borders and mark points on with blinking region effects.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;
struct SpriteAnimHandle;

// GmapRmState::flags.
constexpr uint8_t kGmapRmFadeIn = 0x1;
constexpr uint8_t kGmapRmFadeOut = 0x2;
constexpr uint8_t kGmapRmEndRequested = 0x4;
constexpr uint8_t kGmapRmLordWasVisible = 0x8;

constexpr int kGmapRmFadeFrames = 75;
constexpr int kGmapRmBorderFadeFrames = 22;
constexpr int kGmapRmBorderSlots = 3;
constexpr int kGmapRmBorderPulseFrames = 45;
constexpr int kGmapRmEffectPulseFrames = 30;
constexpr int kGmapRmBorderLayer = 13;
constexpr int kGmapRmEffectLayer = 11;
constexpr int kGmapRmEffectIdCount = 256;  // ids fit the effect's 8-bit field

// ROM data of the region map.
constexpr uint32_t kGmapRmTilesRom = 0x0911CB34;
constexpr uint32_t kGmapRmPalettesRom = 0x09121EB8;  // BG palettes 5-8
constexpr uint32_t kGmapRmMapRom = 0x09121968;
constexpr uint32_t kGmapRmBorderPaletteRom = 0x0912207C;
constexpr uint32_t kGmapRmBorderTilesTable = 0x08412444;  // region x 7 + language
constexpr uint32_t kGmapRmMarkerTilesRom = 0x0912DA80;
constexpr uint32_t kGmapRmMarkerColorsRom = 0x0912DAE4;
constexpr uint32_t kGmapRmMarkerPulseColorsRom = 0x0912DAC4;

// User area of "Gmap RM".
struct GmapRmState {
  uint8_t flags;
  uint16_t timer;
  int16_t cameraX;
  int16_t cameraY;
};

// User area of a pan ("Gmap RM update", second script).
struct GmapRmPan {
  int16_t startX;
  int16_t startY;
  int16_t endX;
  int16_t endY;
  int16_t delay;
  int16_t step;
  int16_t duration;
};

// User area of a border ("Gmap RM border", first script).
struct GmapRmBorder {
  uint8_t finish;
  uint8_t region;
  uint8_t slot;  // sprite slot 0..2
  uint16_t step;
  SpriteAnimHandle* glow;     // animation 0, semi-transparent
  SpriteAnimHandle* outline;  // animation 1, opaque
};

// User area of a region effect ("Gmap RM border", second script).
struct GmapRmEffect {
  uint8_t finish;
  uint8_t flags;  // bit 0 the pulsing palette, bit 1 a world-map sparkle too
  uint8_t id;
  uint8_t tileOffset;
  int16_t x;  // region-map pixels
  int16_t y;
  Proc* sparkle;
};
constexpr uint8_t kGmapRmEffectPulsing = 0x1;
constexpr uint8_t kGmapRmEffectSparkle = 0x2;

// User area of both pulses ("Gmap RM ba pal anim").
struct GmapRmPulse {
  uint16_t step;
  uint8_t low;  // 1 at the pulse's low point
};

extern const ProcCommand kGmapRmScript[];
extern const ProcCommand kGmapRmScrollScript[];
extern const ProcCommand kGmapRmPanScript[];
extern const ProcCommand kGmapRmBorderScript[];
extern const ProcCommand kGmapRmBorderPulseScript[];
extern const ProcCommand kGmapRmEffectScript[];
extern const ProcCommand kGmapRmEffectPulseScript[];

// A blocking child of parent, or in tree 3 without one.
Proc* StartGmapRm(int x, int y, int flags, Proc* parent);
bool IsGmapRmActive();
void RequestGmapRmEnd();
void EndGmapRm();     // closes at once
void EndAllGmapRm();  // only the on-ends run
// 1 and the camera while a region map runs; 0 otherwise.
int GetGmapRmCamera(int* x, int* y);
void SetGmapRmCamera(int x, int y);

Proc* StartGmapRmUpdate(int startX, int startY, int endX, int endY, int duration, int delay, Proc* parent);
void EndGmapRmPans();

// Regions 0..7; a negative region means every border. A fourth border finds
// no sprite slot and is not started (null).
Proc* StartGmapRmBorder(int region, Proc* parent);
void FadeGmapRmBorders(int region);
void EndGmapRmBorder(int region);
bool IsGmapRmBorderActive(int region);

// Effect ids 0..255; a negative id means every effect.
Proc* StartGmapRmRegionEffect(int id, int tileOffset, int x, int y, int flags, Proc* parent);
void FinishGmapRmRegionEffects(int id);
void EndGmapRmRegionEffect(int id);
bool IsGmapRmRegionEffectActive(int id);
