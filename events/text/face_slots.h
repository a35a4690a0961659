// Animated face portraits: up to four faces at once, each in a face slot with
// its own sprite-tile area and sprite palette, drawn as sprite compositions
// that blink at random, move their mouths while their owner talks, and can be
// mirrored, hidden, faded and exchanged in place.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct FaceData;

constexpr int kFaceSlotCount = 4;

// Display bits of a face.
constexpr uint32_t kFaceLayoutMask = 0x807;  // bits 0-2 and 0x800; odd values are mirrored
constexpr uint32_t kFaceMirrored = 0x001;
constexpr uint32_t kFaceSmile = 0x008;
constexpr uint32_t kFaceTalking = 0x010;
constexpr uint32_t kFaceTalkingAlt = 0x020;
constexpr uint32_t kFacePriorityMask = 0x3C0;
constexpr uint32_t kFaceTranslucent = 0x400;
constexpr uint32_t kFaceNoAnimation = 0x1000;
constexpr uint32_t kFaceStartBlack = 0x2000;
constexpr uint32_t kFaceHidden = 0x4000;

// Requested eye modes of the blink process.
constexpr int kEyeModeBlink = 0;
constexpr int kEyeModeClosed = 2;
constexpr int kEyeModeHalfClosed = 3;
constexpr int kEyeModeWink = 4;

// Where one slot's face goes: its sheet in sprite video memory (offset from
// the start of sprite tiles) and its sprite palette.
struct FaceSlotPlace {
  uint32_t vramOffset;
  uint16_t palette;  // 0-15 among the sprite palettes
};

// The user area of an "E_FACE" process.
struct FaceProc {
  const FaceData* data;
  uint32_t bits;
  int16_t x;  // the portrait's horizontal centre
  int16_t y;  // its top
  const uint16_t* layout;
  uint16_t attributeBase;
  uint16_t faceId;
  uint8_t slot;
  uint8_t layer;
  Proc* mouth;  // children; null without animation
  Proc* blink;
};

struct FaceBlinkProc {
  Proc* face;
  int16_t kind;
  int16_t requested;  // eye mode
  int16_t counter;
  int16_t label;  // the step the process is at (0 wait, 1 blink, 2, 3, 4, 97)
  int32_t delay;
};

struct FaceMouthProc {
  Proc* face;
  int16_t phase;
  int16_t countdown;
};

extern Proc* gFaceSlots[kFaceSlotCount];
extern FaceSlotPlace gFaceSlotLayout[kFaceSlotCount];
extern const FaceSlotPlace kDefaultFaceSlotLayout[kFaceSlotCount];
extern const ProcCommand kFaceScript[];
extern const ProcCommand kFaceNoAnimScript[];

inline FaceProc* FaceOf(Proc* face) { return ProcUserArea<FaceProc>(face); }

Proc* StartFace(int slot, int faceId, int x, int y, uint32_t bits);
Proc* StartFaceNoAnim(int slot, int faceId, int x, int y, uint32_t bits);
Proc* StartFaceInFreeSlot(int faceId, int x, int y, uint32_t bits);
void EndFaceSlot(int slot);
void EndAllFaces();
void SetFaceSlotLayout(const FaceSlotPlace* table);  // null: the default layout

uint32_t GetFaceDisplayBits(Proc* face);
uint32_t GetFaceSlotDisplayBits(int slot);
uint32_t SetFaceDisplayBits(Proc* face, uint32_t bits);
uint32_t SetFaceSlotDisplayBits(int slot, uint32_t bits);
void SetFacePosition(int slot, int x, int y);

void FadeInFace(Proc* face);
void FadeOutFace(Proc* face);  // the face ends 8 frames later
void ChangeFacePortrait(Proc* face, int faceId);

void SetFaceBlinkKind(Proc* face, int kind);  // 0: the face data's kind
void SetFaceSlotBlinkKind(int slot, int kind);
void SetFaceEyeMode(Proc* face, int mode);
void SetFaceSlotEyeMode(int slot, int mode);

// Each occupied slot's sprite layout and attribute base computed again from
// its display bits and the slot layout (after the map's interface graphics
// were reloaded).
void UpdateFaceSlotsPerFrame();

// Pieces of the work above that tests and other engines read.
int FacePriority(uint32_t bits);                  // 0-3 from the priority bits
const uint16_t* FaceSpriteLayout(uint32_t bits);  // the composition for the layout bits
int FaceBlinkDelay(int kind);                     // draws from the secondary generator
