// The world map's unit sprites: seven slots of walking armies, lords and
// monsters held by a container process, the fade that brings units in from
// black or takes them out to black, and the per-line register tables with
// their horizontal-blank hook on which the opening line fade is built.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"

struct SpriteAnimHandle;

constexpr int kGmapUnitSlotCount = 7;
constexpr int kGmapUnitStanding = 4;           // animation: 0..3 walk in the four directions
constexpr int kGmapUnitLayer = 8;              // sprite layer after creation
constexpr int kGmapUnitAttributeBase = 0x800;  // priority 2
constexpr int kGmapUnitTilesPerSlot = 4;       // a 4 by 4 tile block per slot
constexpr int kGmapUnitTag = 8;
constexpr int kGmapUnitFadeBank = 10;  // the sprite palette bank every fading unit borrows

// Unit flags.
constexpr uint16_t kGmapUnitVisible = 0x1;
constexpr uint16_t kGmapUnitTranslucent = 0x2;
constexpr uint16_t kGmapUnitRefreshTiles = 0x4;
constexpr uint16_t kGmapUnitBlinking = 0x8;
constexpr int kGmapUnitBlinkHalf = 8;  // frames shown, then frames hidden

// GmapUnitCreate's failures.
constexpr int kGmapUnitNoSlot = -1;
constexpr int kGmapUnitNoProc = -2;  // also: a class the table does not hold
constexpr int kGmapUnitNoHandle = -3;

struct GmapUnitContainer {
  int32_t tileBase;                 // object tile of the first slot's first column
  int32_t second;                   // kept for the caller
  Proc* slots[kGmapUnitSlotCount];  // null: free
};

struct GmapUnitSprite {
  uint16_t flags;
  uint16_t layer;
  uint16_t attributeBase;
  int32_t tileBase;
  int8_t slot;
  uint8_t paletteType;
  uint8_t paletteBank;
  int8_t animation;
  uint16_t baseClass;
  uint16_t shownClass;
  int16_t x;  // world pixels
  int16_t y;
  SpriteAnimHandle* handle;
  uint8_t blinkTimer;
};

// The unit graphics: one buffer per slot that its animation copies frames
// from.
constexpr int kGmapUnitGfxBufferBytes = 0x2200;
static_assert(kGmapUnitGfxBufferBytes == kGmapUnitGfxBufferSize);  // GmapUnitGfxBufferArea(slot)

// Per-line register tables: two buffers of three channels of one value per
// visible line; producers write the back buffer, then flip.
constexpr int kGmapLineChannels = 3;
constexpr int kGmapLineVisibleLines = 160;
constexpr int kGmapLineFrameLines = 228;
constexpr uint8_t kGmapLineTablesEnabled = 0x4;
struct GmapLineTables {
  uint8_t enable;
  uint16_t lines[2][kGmapLineChannels][kGmapLineVisibleLines];
  uint8_t toggle;  // bit 0: the front buffer
  uint8_t latchedBuffer;
  uint8_t active;
  uint32_t targets[kGmapLineChannels];  // console address of a 16-bit register; 0: off
  uint32_t latchedTargets[kGmapLineChannels];
};
static_assert(sizeof(GmapLineTables) <= kGmapLineTablesRoom);  // GmapLineTablesArea()

// Container and slots. Slot arguments are 0..6; a negative one means every
// present slot where stated.
Proc* StartGmapUnitContainer(Proc* parent, int tileBase, int second);
Proc* FindGmapUnitContainer();                                      // null when none runs
int GmapUnitCreate(Proc* container, int classId, int paletteType);  // slot, or a failure above
void GmapUnitRemove(Proc* container, int slot);
GmapUnitSprite* GmapUnitOf(Proc* container, int slot);  // null: outside 0..6 or empty
void GmapUnitSetPosition(Proc* container, int slot, int x, int y);
void GmapUnitGetPosition(Proc* container, int slot, int* x, int* y);
void GmapUnitMoveBy(Proc* container, int slot, int dx, int dy);
int GmapUnitGetAnim(Proc* container, int slot);
void GmapUnitSetAnim(Proc* container, int slot, int animation);
void GmapUnitSetVisible(Proc* container, int slot, bool on);
bool GmapUnitIsTranslucent(Proc* container, int slot);
void GmapUnitSetTranslucent(Proc* container, int slot, bool on);
int GmapUnitGetLayer(Proc* container, int slot);
void GmapUnitSetLayer(Proc* container, int slot, int layer);
int GmapUnitGetPaletteType(Proc* container, int slot);
void GmapUnitSetPaletteType(Proc* container, int slot, int type);  // negative: the stored one again
void GmapUnitSetPaletteBank(Proc* container, int slot, int bank);
int GmapUnitPaletteBankOfType(int type);                    // 2: 14, 1: 13, else 12
void GmapUnitRefreshGfx(Proc* container, int slot);         // the current frame's tiles again; negative: all
void GmapUnitSetBlink(Proc* container, int slot, bool on);  // hidden every other 8 frames
int GmapUnitChangeClass(Proc* container, int slot, int classId);  // 0: the base class; 0 result: no handle
int GmapUnitGetBaseClass(Proc* container, int slot);
int GmapUnitGetShownClass(Proc* container, int slot);
uint32_t GmapUnitSpriteGfx(int index);   // ROM address for class index + 1
uint32_t GmapUnitSpriteAnim(int index);  // ROM address for class index + 1
uint8_t* GmapUnitGfxBuffer(int slot);

// Unit fades through sprite palette bank 10. A negative bank is black.
struct GmapUnitFadeState {
  int8_t sourceBank;
  int8_t destinationBank;  // black also hides the units at the end
  uint16_t duration;
  uint16_t timer;
  uint8_t slots[kGmapUnitSlotCount];
  uint8_t slotCount;
};
void FadeInGmapUnit(int slot, int duration, Proc* parent);  // null parent: tree 3
void FadeOutGmapUnit(int slot, int duration, Proc* parent);
Proc* StartGmapUnitFade(int slot, int sourceBank, int destinationBank, int duration, Proc* parent);
Proc* FindGmapUnitFade();
void AddToGmapUnitFade(int slot);
void EndGmapUnitFade();
uint16_t MixGmapUnitColor(uint16_t source, uint16_t destination, int factor);  // factor / 4096

// Line tables.
void InitGmapLineTables();
void EndGmapLineTables();
uint16_t* GmapLineTableBuffer(int channel, bool back);
void FlipGmapLineTables();
void SetGmapLineTableTarget(int channel, uint32_t ioAddress);
void GmapLineTableHBlank();

// The opening line fade: mode 2 over 100 frames, others over 50.
void StartGmapLineFade(int mode, Proc* parent);  // null parent: tree 3
bool IsGmapLineFadeActive();
void EndGmapLineFade();
void BuildGmapLineFadeTable(uint16_t* lines, int timer, int duration);
