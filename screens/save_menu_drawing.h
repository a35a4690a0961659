// What the save-file menu shows: the "savedraw" process with its hand
// cursor "savedrawcursor" (panels, lists, prompt, play clock, resume
// marker, sparks), the per-line scanline table that waves the background,
// and the standalone wave background other screens start.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "port/core/memory_map.h"

struct SaveMenuState;

// Per-line values for up to three display registers, double-buffered: a
// writer fills the buffer that is not current and swaps; the hook takes the
// completed buffer at line 159, so it shows from the next frame on.
constexpr int kScanlineChannels = 3;
struct ScanlineTable {
  uint16_t lines[2][kScanlineChannels][160];
  uint16_t* pendingTarget[kScanlineChannels];
  uint16_t* activeTarget[kScanlineChannels];
  uint8_t mode[kScanlineChannels];
  uint8_t current;
  uint8_t shown;
  uint8_t activeThisFrame;
  uint8_t enabled;
};

// The table lives at the start of external work RAM; a pointer in internal
// work RAM holds its address.
inline ScanlineTable*& ScanlineTablePointer() {
  return *ConsoleAddress<ScanlineTable*>(kSaveMenuScanlineTablePointerAddress);
}
inline ScanlineTable* SaveMenuScanlineTable() {
  return ConsoleAddress<ScanlineTable>(kSaveMenuScanlineTableAddress);
}

void SetSaveBackgroundLineEffect(ScanlineTable* table);  // records it, clears it, installs the hook
void ClearSaveBackgroundLineEffect(Proc* proc = nullptr);
void ScanlineHBlankHook();
void RunScanlineHook(ScanlineTable* table, int line);  // the hook's work for line counter `line`
uint16_t* ScanlineWriteBuffer(int channel, int back);
void SwapScanlineBuffers();
void SetScanlineTarget(int channel, uint16_t* target);
void ClearScanlineTarget(int channel);

// The wave: both counters advanced, the back buffer of channel 0 filled for
// BG2's horizontal offset, BG2's scroll set and the buffers swapped.
struct WaveCounters {
  uint16_t scrollX;
  uint16_t scrollY;
};
void StepSaveMenuWave(WaveCounters* counters);
int WaveLineOffset(int scrollX, int scrollY, int line);  // 0..511

// The standalone wave background (tree 3).
void StartSaveMenuBackground();
void EndSaveMenuBackground();

// The slot prompt's window (96 x 24 from (44, 128), its frame's tiles 8
// pixels) and the places of the hand that points at its first or second
// word (16 x 16, at y 136, its finger in its last column). A design choice:
// the second hand stands 48 pixels past the first, not 44, so that a word
// of five letters (29 pixels) fits between the hands with two blank columns
// on either side; 44 apart, a word that wide would touch the first hand's
// finger and the second hand's back, and the second word the second
// hand's finger.
constexpr int kPromptWindowX = 44;
constexpr int kPromptWindowY = 128;
constexpr int kPromptWindowWidth = 96;
constexpr int kPromptWindowBorder = 8;
constexpr int kPromptHandX[2] = {52, 100};
constexpr int kPromptHandWidth = 16;
constexpr int kPromptHandY = 136;

// The "savedraw" process (tag 12) of a menu.
constexpr uint8_t kSaveDrawTag = 12;
extern const ProcCommand kSaveDrawScript[];
Proc* StartSaveDraw(Proc* menu);
void SetSaveDrawVisible(bool visible);  // the mode choice pauses the drawing
void LoadSaveMenuGraphics();
void LoadSlotTitleImages(const SaveMenuState* menu);
// One game slot's title image (0..2), as its panel data names it.
void LoadSlotTitleImage(const SaveMenuState* menu, int slot);
void DrawSlotPanelPalettes(int selected);
void PulseHardModePanels(int frame, int selected);
void CycleHighlightColour(int frame, int selected);
void DrawSavePlayTime(const SaveMenuState* menu);
// Palette variant of a panel: the chapter-title palette flags; a panel not
// selected takes the grey variant, kTitlePlateGreyVariant added.
constexpr int kTitlePlateGreyVariant = 2;
int SlotPanelPaletteVariant(uint8_t flags, uint8_t route, uint32_t options, bool selected);
// The sprite lists of a slot panel's plate and of its title 8 lower, as a
// still panel shows them (the bonus items' header shows the loaded game's).
const uint16_t* SlotPanelPlateList();
const uint16_t* SlotPanelTitleList();

// Sparks.
struct SparkRecord {
  int32_t x, y;    // twelfths of a pixel
  int16_t vx, vy;  // twelfths per frame
  int8_t ax, ay;
  uint8_t active;
  uint8_t pad;
};
static_assert(sizeof(SparkRecord) == 16);
constexpr int kSparkCount = 20;
extern SparkRecord gSparks[kSparkCount];
void ResetSparks();
void StepSparks(int frame);  // moves, draws, retires and starts them
