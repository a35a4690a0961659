// Three effects the world-map events use when something new shows up: the
// node entry ("Gmap Base Entry"), in which a location marker fades in after
// a sparkle; the light beam (the entry "Gmap Mu Entry"), a column of light
// on background 0 that opens or closes through the per-line tables; and the
// sparkle itself ("Gmap Effect", with its palette cycler "Gmap Effect Pa"),
// a round glow of three sizes that the region effects use too.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

// The blend registers an effect saves and gives back.
struct GmapSavedBlend {
  uint16_t control;
  uint8_t firstWeight;
  uint8_t secondWeight;
  uint8_t brightness;
};

// --- Node entry ---------------------------------------------------------------

constexpr int kGmapBaseEntrySlow = 0;  // 32 frames
constexpr int kGmapBaseEntryFast = 1;  // 8 frames
constexpr int kGmapBaseEntrySound = 785;
// Under the region map the sparkle's colours cycle for ever; the entry
// waits one cycle for it, then ends it.
constexpr int kGmapBaseEntrySparkleWait = 64;

struct GmapBaseEntryState {
  uint8_t node;
  uint8_t mode;
  uint8_t speed;  // frames per step
  uint8_t delay;
  uint8_t level;  // 0..16
  GmapSavedBlend blend;
  int16_t waited;  // frames spent waiting for the sparkle
  Proc* sparkle;
};

extern const ProcCommand kGmapBaseEntryScript[];

// A blocking child of the parent, or a process of tree 3.
Proc* StartGmapBaseEntry(int node, int mode, Proc* parent);
bool IsGmapBaseEntryActive();
void EndGmapBaseEntry();

// --- Light beam ----------------------------------------------------------------

constexpr uint8_t kGmapBeamBusy = 0x1;
constexpr int kGmapBeamTop = 16;                          // lines of the top cap when open
constexpr int kGmapBeamBottom = 56;                       // lines of the bottom cap when open
constexpr uint32_t kGmapBeamScrollRegister = 0x04000012;  // background 0's vertical offset
constexpr uint32_t kGmapBeamColorAddress = 0x05000054;    // background palette 2, colour 10

struct GmapBeam {
  uint8_t flags;
  uint8_t top;  // lines
  uint8_t bottom;
  uint8_t startTop;
  uint8_t endTop;
  uint8_t startBottom;
  uint8_t endBottom;
  int32_t power;
  int32_t duration;  // frames × 4096
  int32_t timer;     // the same unit; + 4096 a frame
  int32_t deltaTop;
  int32_t deltaBottom;
};

extern const ProcCommand kGmapMuEntryScript[];

Proc* StartGmapMuEntry(Proc* parent);  // null: tree 3; the beam then idles
void EndGmapMuEntry();                 // every beam
bool IsGmapMuEntryBusy();
// Both refuse (true) while the beam plays, or when no beam idles; otherwise
// they play over `frames` frames and answer false.
bool PlayGmapMuEntryAppear(int frames, int power);
bool PlayGmapMuEntryVanish(int frames, int power);
// The per-line tables of one frame for the extents: background 0's vertical
// offset and colour 10 of palette 2 for each of the 160 lines.
void BuildGmapBeamTables(uint16_t* scroll, uint16_t* color, int top, int bottom);

// --- Sparkle ----------------------------------------------------------------------

constexpr uint8_t kGmapEffectVisible = 0x1;
constexpr int kGmapEffectSmall = 0;   // 16 by 16
constexpr int kGmapEffectMedium = 1;  // 32 by 32
constexpr int kGmapEffectLarge = 2;   // 64 by 64
constexpr int kGmapEffectPalette = 6;
constexpr int kGmapEffectCycleFrames = 64;

struct GmapEffect {
  uint8_t flags;
  uint8_t size;
  int16_t x;  // world-map pixels, region-map pixels while the region map is shown
  int16_t y;
};

constexpr uint8_t kGmapEffectPaReverse = 0x1;
constexpr uint8_t kGmapEffectPaRepeat = 0x2;
constexpr uint8_t kGmapEffectPaDone = 0x1;

struct GmapEffectPa {
  uint8_t flags;
  int8_t repeatCount;  // negative: for ever
  uint8_t done;
  uint16_t delay;
  uint16_t delayReload;
  uint16_t step;  // 0..16
  GmapSavedBlend blend;
};

extern const ProcCommand kGmapEffectScript[];
extern const ProcCommand kGmapEffectPaScript[];

// A blocking child of the parent, or a process of tree 3; the caller then
// places it and sets its visible bit.
Proc* StartGmapEffect(Proc* parent, int size);
GmapEffect* GmapEffectOf(Proc* sparkle);
void EndGmapEffect(Proc* sparkle);  // ignored unless a sparkle
void EndAllGmapEffects();
