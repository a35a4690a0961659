/*
 * Shows speaking faces as sprite processes, one to a slot. StartFace claims an entry of
 * gFaceSlots, loads the palette and spawns the face, normally with two children that animate the
 * mouth and the eyes. The face draws its sheet from the slot's part of sprite memory, and the
 * children lay small sprites from the same sheet over it. The face's display bits steer all three;
 * its sprite layout and attribute base are derived from them and the slot's place, so
 * ApplyDisplayBits must run when either changes. A slot stays taken until EndFaceSlot or the end
 * of a fade-out clears it.
 */
#include "events/text/face_slots.h"

#include <array>

#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "events/text/face_portraits.h"
#include "mapplay/camera_glide.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "screens/proc_hold.h"

// Null marks a free slot. StartFaceWith fills an entry, and both ending paths clear it before they
// terminate the process, so it is not left pointing at an ended face.
Proc* gFaceSlots[kFaceSlotCount];
const FaceSlotPlace kDefaultFaceSlotLayout[kFaceSlotCount] = {
    {0x6000, 6}, {0x5000, 7}, {0x4000, 8}, {0x7000, 9}};
FaceSlotPlace gFaceSlotLayout[kFaceSlotCount] = {{0x6000, 6}, {0x5000, 7}, {0x4000, 8}, {0x7000, 9}};

namespace {

constexpr int kFaceStartLayer = 5;
constexpr int kFaceFadeFrames = 12;
constexpr int kMouthSheetTile = 28;
constexpr int kEyesHalfTile = 24;
constexpr int kEyesClosedTile = 88;
constexpr int kWinkHalfTile = 26;
constexpr int kWinkClosedTile = 90;
constexpr int32_t kNeverBlink = 0x7FFFFFFF;

// --- Sprite compositions ----------------------------------------------------

// Sprite shape (attribute 0) and size (attribute 1) of each piece size.
struct PieceSize {
  int width;
  int height;
  uint16_t shape;
  uint16_t size;
};
constexpr PieceSize kFaceSizes[] = {
    {64, 32, 0x4000, 0xC000}, {32, 16, 0x4000, 0x8000}, {16, 32, 0x8000, 0x8000}, {32, 8, 0x4000, 0x4000},
    {8, 16, 0x8000, 0x0000},  {8, 8, 0x0000, 0x0000},   {16, 16, 0x0000, 0x4000}, {16, 8, 0x4000, 0x0000},
};
enum : uint8_t { k64x32, k32x16, k16x32, k32x8, k8x16, k8x8, k16x16, k16x8 };

struct Piece {
  int8_t x;
  int8_t y;
  uint8_t size;
  uint8_t tile;
};

constexpr int kMaxPieces = 8;
using SpriteList = std::array<uint16_t, 1 + 3 * kMaxPieces>;

template <size_t N>
constexpr SpriteList MakeList(const Piece (&pieces)[N], bool mirrored) {
  SpriteList list{};
  list[0] = N;
  for (size_t n = 0; n < N; ++n) {
    const PieceSize& size = kFaceSizes[pieces[n].size];
    // Mirroring flips each piece and exchanges the left and right ones.
    const int x = mirrored ? -pieces[n].x - size.width : pieces[n].x;
    // Negative positions wrap into their fields, 8 bits for y and 9 for x. A 16-wide piece at -48
    // gets x 0x1D0; mirrored it moves to 48 - 16 = 32 and gains the flip bit 0x1000.
    list[1 + 3 * n] = static_cast<uint16_t>(size.shape | (pieces[n].y & 0xFF));
    list[2 + 3 * n] = static_cast<uint16_t>(size.size | (mirrored ? 0x1000 : 0) | (x & 0x1FF));
    list[3 + 3 * n] = pieces[n].tile;
  }
  return list;
}

constexpr Piece kPortrait[] = {
    {-32, 0, k64x32, 0}, {-32, 32, k64x32, 8}, {-32, 64, k32x16, 16}, {0, 64, k32x16, 80}};
constexpr Piece kShoulders[] = {{-32, 0, k64x32, 0}, {-32, 32, k64x32, 8},  {-32, 64, k32x16, 16},
                                {0, 64, k32x16, 80}, {-48, 48, k16x32, 20}, {32, 48, k16x32, 22}};
constexpr Piece kNarrow[] = {{-32, 0, k64x32, 0}, {-32, 32, k64x32, 8}, {-32, 64, k32x8, 16},
                             {0, 64, k32x8, 80},  {-40, 48, k8x16, 21}, {32, 48, k8x16, 22},
                             {-40, 64, k8x8, 85}, {32, 64, k8x8, 86}};
constexpr Piece kWide[] = {{-32, 0, k64x32, 0},  {-32, 32, k64x32, 8},  {-32, 64, k32x16, 16},
                           {0, 64, k32x16, 80},  {-48, 48, k16x16, 20}, {32, 48, k16x16, 22},
                           {-48, 64, k16x8, 84}, {32, 64, k16x8, 86}};

// Even entries are plain and odd ones mirrored, an order FaceSpriteLayout relies on when it uses
// the layout bits as an index.
constexpr SpriteList kLayouts[8] = {
    MakeList(kPortrait, false), MakeList(kPortrait, true), MakeList(kShoulders, false),
    MakeList(kShoulders, true), MakeList(kNarrow, false),  MakeList(kNarrow, true),
    MakeList(kWide, false),     MakeList(kWide, true),
};

// The mouth and the eye overlays: one 32 x 16 or 16 x 16 sprite, plain or flipped.
constexpr uint16_t kWideSprite[2][4] = {{1, 0x4000, 0x8000, 0}, {1, 0x4000, 0x9000, 0}};
constexpr uint16_t kSquareSprite[2][4] = {{1, 0x0000, 0x4000, 0}, {1, 0x0000, 0x5000, 0}};

bool Mirrored(uint32_t bits) { return bits & kFaceMirrored; }

// For slot 0 of the default layout with priority 2, tile 0x6000 / 32 = 0x300, plus 0x800 for the
// priority and 0x6000 for palette 6, gives 0x6B00.
uint16_t AttributeBase(int slot, uint32_t bits) {
  const FaceSlotPlace& place = gFaceSlotLayout[slot];
  return static_cast<uint16_t>(place.vramOffset / 32 + FacePriority(bits) * 0x400 + place.palette * 0x1000);
}

// Keeps the derived fields in step with the bits; face->slot must be set already.
void ApplyDisplayBits(FaceProc* face, uint32_t bits) {
  face->bits = bits;
  face->layout = FaceSpriteLayout(bits);
  face->attributeBase = AttributeBase(face->slot, bits);
}

void* SheetAt(const FaceProc* face, int tile) {
  return ConsoleAddress<void>(kObjVramBase + gFaceSlotLayout[face->slot].vramOffset +
                              32u * static_cast<uint32_t>(tile));
}

int SlotPaletteIndex(const FaceProc* face) { return 16 + gFaceSlotLayout[face->slot].palette; }

bool ValidSlot(int slot) {
  if (slot >= 0 && slot < kFaceSlotCount) return true;
  LogWarning("Face slot %d is not one of 0..%d", slot, kFaceSlotCount - 1);
  return false;
}

Proc* SlotFace(int slot) { return slot >= 0 && slot < kFaceSlotCount ? gFaceSlots[slot] : nullptr; }

// An overlay or mouth sprite at a tile position of the face data (in tiles
// from the portrait's left edge of 4 and from its top).
void QueueFeature(const FaceProc* face, int tileX, int tileY, int tile, bool square, int rightShift) {
  // For a face at x 120, tileX 5 gives 112 plain and 96 mirrored: the same 32-pixel sprite on
  // either side of the face's centre.
  const bool mirrored = Mirrored(face->bits);
  int x = face->x + 8 * (mirrored ? 4 - tileX : tileX - 4) - 16;
  // A 16-pixel piece for the right half of the 32-pixel area moves right by the shift. Mirrored,
  // that half is on the left, so no shift is needed.
  if (!mirrored) x += rightShift;
  const int y = ((face->y + 8 * tileY) & 0xFF) | static_cast<int>(face->bits & kFaceTranslucent);
  const uint16_t* list = square ? kSquareSprite[mirrored] : kWideSprite[mirrored];
  QueueSpriteUnclipped(face->layer, x & 0x1FF, y, list, face->attributeBase + tile);
}

// --- E_FACE -----------------------------------------------------------------

void LoadFaceSheet(Proc* proc) {
  FaceProc* face = FaceOf(proc);
  VideoWriterScope writer("face", 0);
  if (face->data && face->data->portrait) Decompress(face->data->portrait, SheetAt(face, 0));
}

void DrawFace(Proc* proc) {
  const FaceProc* face = FaceOf(proc);
  if (face->bits & kFaceHidden) return;
  QueueSpriteUnclipped(face->layer, face->x & 0x1FF,
                       (face->y & 0xFF) | static_cast<int>(face->bits & kFaceTranslucent), face->layout,
                       face->attributeBase);
}

// --- Mouth ------------------------------------------------------------------

void CopyMouthFrame(const FaceProc* face, int frame) {
  if (!face->data || !face->data->mouthFrames) return;
  const uint8_t* frames = static_cast<const uint8_t*>(face->data->mouthFrames);
  VideoWriterScope writer("face", 0);
  // The frame replaces the tiles at kMouthSheetTile, so the mouth sprite keeps one tile number
  // while its picture changes. The frame number is an offset in tiles of 32 bytes.
  CopyTileRowsToVram(frames + 32 * frame, SheetAt(face, kMouthSheetTile), 4, 2);
}

void MouthStep(Proc* proc) {
  FaceMouthProc* mouth = ProcUserArea<FaceMouthProc>(proc);
  const FaceProc* face = FaceOf(mouth->face);
  // Frames 0, 8 and 16 belong to the smile; 24, 32 and 40 to the plain mouth.
  const int base = face->bits & kFaceSmile ? 0 : 24;
  if (face->bits & (kFaceTalking | kFaceTalkingAlt)) {
    // The new count is 1 to 8 and must fall below zero, so each picture stays for 2 to 9 talking
    // steps. MouthStart's zero makes the first change come on the first talking step, with phase
    // 1.
    if (--mouth->countdown < 0) {
      constexpr int kPhaseFrames[4] = {0, 8, 16, 8};
      mouth->countdown = static_cast<int16_t>(((NextSecondaryRandom() >> 16) & 7) + 1);
      mouth->phase = static_cast<int16_t>((mouth->phase + 1) & 3);
      CopyMouthFrame(face, base + kPhaseFrames[mouth->phase]);
    }
  } else {
    // A silent mouth is copied again on each step, so a changed smile bit or portrait takes effect
    // without waiting for speech.
    CopyMouthFrame(face, base + 16);
  }
  if (face->bits & kFaceHidden || !face->data) return;
  QueueFeature(face, face->data->mouthX, face->data->mouthY, kMouthSheetTile, false, 0);
}

// The mouth and blink processes start as children of their face, which
// has its fields set by then.
void MouthStart(Proc* proc) {
  FaceMouthProc* mouth = ProcUserArea<FaceMouthProc>(proc);
  mouth->face = proc->parent;
  mouth->phase = 0;
  mouth->countdown = 0;
}

const ProcCommand kFaceMouthScript[] = {
    ProcCmdCall(MouthStart),
    ProcCmdSetRoutine(MouthStep),
    ProcCmdEnd(),
};

// --- Blink ------------------------------------------------------------------

enum : int16_t {
  // BlinkStep enters the closed, half-closed and wink labels straight from the requested eye mode,
  // so these must keep the same values as the matching kEyeMode constants.
  kBlinkWait = 0,
  kBlinkBlink = 1,
  kBlinkClose = 2,
  kBlinkHalf = 3,
  kBlinkWink = 4,
  kBlinkShut = 97
};
enum Overlay { kOverlayNone, kOverlayHalf, kOverlayClosed };

// Starts a new wait with the kind from the face record, replacing one given by SetFaceBlinkKind.
// Kind 6 keeps the eyes shut: it goes to kBlinkShut and is stored as kind 5, whose delay is
// kNeverBlink as well.
void BlinkRestart(FaceBlinkProc* blink) {
  const FaceProc* face = FaceOf(blink->face);
  blink->kind = face->data ? face->data->blinkKind : 0;
  if (blink->kind == 6) {
    blink->kind = 5;
    blink->requested = kEyeModeClosed;
    blink->delay = kNeverBlink;
    blink->counter = 6;
    blink->label = kBlinkShut;
    return;
  }
  blink->delay = FaceBlinkDelay(blink->kind);
  blink->requested = kEyeModeBlink;
  blink->label = kBlinkWait;
}

void DrawEyes(const FaceBlinkProc* blink, Overlay overlay, bool wink) {
  const FaceProc* face = FaceOf(blink->face);
  if (overlay == kOverlayNone || face->bits & kFaceHidden || !face->data) return;
  // A wink covers one eye, so it takes a 16 x 16 piece, shifted by 16 pixels on an unmirrored
  // face.
  if (wink) {
    QueueFeature(face, face->data->eyesX, face->data->eyesY,
                 overlay == kOverlayHalf ? kWinkHalfTile : kWinkClosedTile, true, 16);
  } else {
    QueueFeature(face, face->data->eyesX, face->data->eyesY,
                 overlay == kOverlayHalf ? kEyesHalfTile : kEyesClosedTile, false, 0);
  }
}

// One frame of a blink or wink by its counter 0..10; true when it is over.
bool BlinkFrame(FaceBlinkProc* blink, bool wink) {
  // Counters 0 to 2 draw half-shut eyes, 3 to 5 closed, 6 to 8 half-shut and 9 nothing; the step
  // that finds 10 reports the end.
  const int counter = blink->counter++;
  if (counter >= 10) return true;
  Overlay overlay = kOverlayNone;
  if (counter <= 2 || (counter >= 6 && counter <= 8)) overlay = kOverlayHalf;
  if (counter >= 3 && counter <= 5) overlay = kOverlayClosed;
  DrawEyes(blink, overlay, wink);
  return false;
}

void EnterLabel(FaceBlinkProc* blink, int label) {
  blink->label = static_cast<int16_t>(label);
  // A plain blink keeps the counter it finds. Coming from closed eyes that is 6, so the blink goes
  // on with its opening half; from half-shut eyes it is 3, so the eyes close first and then open.
  if (label == kBlinkClose || label == kBlinkHalf || label == kBlinkWink) blink->counter = 0;
}

// One step of the eyes at the current label. When a requested mode changes the label, the function
// calls itself so that the new label draws in the same step; otherwise held eyes would show open
// for one step.
void BlinkStep(Proc* proc) {
  FaceBlinkProc* blink = ProcUserArea<FaceBlinkProc>(proc);
  switch (blink->label) {
    case kBlinkWait:
      --blink->delay;
      // A requested mode goes before the timer, so it is taken up however long the delay still is.
      if (blink->requested == kEyeModeClosed || blink->requested == kEyeModeHalfClosed ||
          blink->requested == kEyeModeWink) {
        EnterLabel(blink, blink->requested);
        BlinkStep(proc);
      } else if (blink->delay < 0) {
        blink->delay = FaceBlinkDelay(blink->kind);
        blink->counter = 0;
        EnterLabel(blink, kBlinkBlink);
      }
      return;
    case kBlinkBlink:
    case kBlinkWink:
      if (BlinkFrame(blink, blink->label == kBlinkWink)) {
        if (blink->label == kBlinkWink) blink->requested = kEyeModeBlink;
        BlinkRestart(blink);
      }
      return;
    case kBlinkClose:
      // Three steps half-shut and three closed, then closed on each step until blinking or
      // half-shut eyes are requested. A wink request leaves them closed.
      if (blink->counter < 6) {
        DrawEyes(blink, blink->counter < 3 ? kOverlayHalf : kOverlayClosed, false);
        ++blink->counter;
        return;
      }
      if (blink->requested == kEyeModeBlink) {
        EnterLabel(blink, kBlinkBlink);
        BlinkStep(proc);
      } else if (blink->requested == kEyeModeHalfClosed) {
        EnterLabel(blink, kBlinkHalf);
        BlinkStep(proc);
      } else {
        DrawEyes(blink, kOverlayClosed, false);
      }
      return;
    case kBlinkHalf:
      if (blink->counter < 3) {
        DrawEyes(blink, kOverlayHalf, false);
        ++blink->counter;
        return;
      }
      if (blink->requested == kEyeModeBlink) {
        EnterLabel(blink, kBlinkBlink);
        BlinkStep(proc);
      } else if (blink->requested == kEyeModeClosed) {
        EnterLabel(blink, kBlinkClose);
        BlinkStep(proc);
      } else {
        DrawEyes(blink, kOverlayHalf, false);
      }
      return;
    // kBlinkShut lands here: requests are not looked at, and only BlinkRestart leads out.
    default: DrawEyes(blink, kOverlayClosed, false); return;
  }
}

void BlinkStart(Proc* proc) {
  FaceBlinkProc* blink = ProcUserArea<FaceBlinkProc>(proc);
  blink->face = proc->parent;
  BlinkRestart(blink);
}

const ProcCommand kFaceBlinkScript[] = {
    ProcCmdCall(BlinkStart),
    ProcCmdSetRoutine(BlinkStep),
    ProcCmdEnd(),
};

// --- Starting and ending ----------------------------------------------------

Proc* StartFaceWith(const ProcCommand* script, int slot, int faceId, int x, int y, uint32_t bits,
                    bool animate) {
  // A taken slot is refused without a log line, so the old face must be ended first. The slot and
  // palette are left alone until the face id has been checked too.
  if (!ValidSlot(slot) || gFaceSlots[slot]) return nullptr;
  const FaceData* data = GetFaceData(faceId);
  if (!data) return nullptr;
  Proc* proc = ProcSpawn(script, 5);
  gFaceSlots[slot] = proc;
  FaceProc* face = FaceOf(proc);
  *face = {};
  // The data and slot are filled in before the steps that depend on them: the palette index and
  // attribute base come from the slot, and BlinkRestart reads the blink kind from the data.
  face->data = data;
  face->x = static_cast<int16_t>(x);
  face->y = static_cast<int16_t>(y);
  face->faceId = static_cast<uint16_t>(faceId);
  face->slot = static_cast<uint8_t>(slot);
  face->layer = kFaceStartLayer;
  if (bits & kFaceStartBlack) {
    SetPaletteBlack(SlotPaletteIndex(face));
    RequestPaletteUpload();
  } else {
    LoadPaletteData(data->palette, SlotPaletteIndex(face) * 32, 32);
  }
  // Without animation both pointers stay null from the clearing above, which BlinkOf and the
  // portrait exchange test for.
  if (animate && !(bits & kFaceNoAnimation)) {
    face->mouth = ProcSpawn(kFaceMouthScript, proc);
    face->blink = ProcSpawn(kFaceBlinkScript, proc);
  }
  ApplyDisplayBits(face, bits);
  return proc;
}

// Looks the face up in the slots again after the wait: if its slot has been cleared meanwhile,
// nothing is terminated a second time.
void EndFaceAfterFade(Proc* proc) {
  Proc* face = *ProcUserArea<Proc*>(proc);
  for (int slot = 0; slot < kFaceSlotCount; ++slot) {
    if (gFaceSlots[slot] != face) continue;
    gFaceSlots[slot] = nullptr;
    ProcTerminate(face);
  }
}

const ProcCommand kFaceEndLaterScript[] = {
    ProcCmdSleep(8),
    ProcCmdCall(EndFaceAfterFade),
    ProcCmdEnd(),
};

// --- Portrait exchange ------------------------------------------------------

struct FaceExchangeProc {
  Proc* face;
  int faceId;
};

// Both children are held so that no mouth or eye overlay is drawn while the sheet beneath is
// replaced.
void ExchangeHold(Proc* proc) {
  FaceProc* face = FaceOf(ProcUserArea<FaceExchangeProc>(proc)->face);
  if (face->blink) ProcHold(face->blink);
  if (face->mouth) ProcHold(face->mouth);
}

void ExchangeLoad(Proc* proc) {
  const FaceExchangeProc* exchange = ProcUserArea<FaceExchangeProc>(proc);
  FaceProc* face = FaceOf(exchange->face);
  const FaceData* data = GetFaceData(exchange->faceId);
  // An unknown id leaves the old portrait in place, and the release step still follows.
  if (!data) return;
  face->data = data;
  face->faceId = static_cast<uint16_t>(exchange->faceId);
  VideoWriterScope writer("face", 0);
  if (data->portrait) Decompress(data->portrait, SheetAt(face, 0));
  LoadPaletteData(data->palette, SlotPaletteIndex(face) * 32, 32);
}

void ExchangeRelease(Proc* proc) {
  FaceProc* face = FaceOf(ProcUserArea<FaceExchangeProc>(proc)->face);
  // The new record may have another blink kind, so the eyes start over with it before their
  // process runs again.
  if (face->blink) {
    BlinkRestart(ProcUserArea<FaceBlinkProc>(face->blink));
    ProcRelease(face->blink);
  }
  if (face->mouth) ProcRelease(face->mouth);
}

// The first yield stands before the steps that read the face and id, which ChangeFacePortrait
// writes only after ProcSpawn has returned. The sleep lets frames pass without overlays before the
// tiles change.
const ProcCommand kFaceExchangeScript[] = {
    ProcCmdYield(), ProcCmdCall(ExchangeHold),    ProcCmdSleep(2), ProcCmdCall(ExchangeLoad),
    ProcCmdYield(), ProcCmdCall(ExchangeRelease), ProcCmdEnd(),
};

// The blink process of a face; null (with a log line) for no face or a face
// started without animation.
FaceBlinkProc* BlinkOf(Proc* face, const char* caller) {
  Proc* blink = face ? FaceOf(face)->blink : nullptr;
  if (!blink) {
    LogWarning("%s: %s; the eyes are left alone", caller, face ? "the face has no blink process" : "no face");
    return nullptr;
  }
  return ProcUserArea<FaceBlinkProc>(blink);
}

}  // namespace

const ProcCommand kFaceScript[] = {
    ProcCmdName("E_FACE"), ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdYield(),        ProcCmdCall(LoadFaceSheet),
    ProcCmdCall(DrawFace), ProcCmdSetRoutine(DrawFace),
    ProcCmdEnd(),
};

const ProcCommand kFaceNoAnimScript[] = {
    ProcCmdName("E_FACE"), ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdSleep(1),       ProcCmdCall(LoadFaceSheet),
    ProcCmdCall(DrawFace), ProcCmdSetRoutine(DrawFace),
    ProcCmdEnd(),
};

int FacePriority(uint32_t bits) {
  switch (bits & kFacePriorityMask) {
    case 0x40: return 0;
    case 0x80: return 1;
    case 0x200: return 3;
    default: return 2;
  }
}

const uint16_t* FaceSpriteLayout(uint32_t bits) {
  const uint32_t layout = bits & kFaceLayoutMask;
  // Flag 0x800 chooses the wide layout, and then only bit 0, mirrored or not, still counts.
  if (layout & 0x800) return kLayouts[6 + (layout & 1)].data();
  // Layout values 6 and 7 have no composition of their own: they draw as 4 and 5.
  return kLayouts[layout < 6 ? layout : layout - 2].data();
}

// Steps to wait before a blink. With a 32-bit random value, kind 1 gives 30 to 541, kind 2 30 to
// 157 and kind 3 300 to 811. BlinkStep counts until below zero, so a delay of 1 runs out on the
// second waiting step.
int FaceBlinkDelay(int kind) {
  switch (kind) {
    case 1: return static_cast<int>((NextSecondaryRandom() >> 23) + 30);
    case 2: return static_cast<int>((NextSecondaryRandom() >> 25) + 30);
    case 3: return static_cast<int>((NextSecondaryRandom() >> 23) + 300);
    case 4: return 1;
    case 5: return kNeverBlink;
    default: return 0;
  }
}

Proc* StartFace(int slot, int faceId, int x, int y, uint32_t bits) {
  return StartFaceWith(kFaceScript, slot, faceId, x, y, bits, true);
}

Proc* StartFaceNoAnim(int slot, int faceId, int x, int y, uint32_t bits) {
  return StartFaceWith(kFaceNoAnimScript, slot, faceId, x, y, bits, false);
}

Proc* StartFaceInFreeSlot(int faceId, int x, int y, uint32_t bits) {
  for (int slot = 0; slot < kFaceSlotCount; ++slot) {
    if (!gFaceSlots[slot]) return StartFace(slot, faceId, x, y, bits);
  }
  LogWarning("StartFaceInFreeSlot: all %d face slots are in use", kFaceSlotCount);
  return nullptr;
}

void EndFaceSlot(int slot) {
  Proc* face = SlotFace(slot);
  if (!face) return;
  gFaceSlots[slot] = nullptr;
  ProcTerminate(face);
}

void EndAllFaces() {
  for (int slot = 0; slot < kFaceSlotCount; ++slot) EndFaceSlot(slot);
  SetFaceSlotLayout(nullptr);
}

// Copies the table, which must have an entry for every slot; null restores the default. Sheets
// already loaded are not moved, so a new layout belongs before the faces are started.
void SetFaceSlotLayout(const FaceSlotPlace* table) {
  const FaceSlotPlace* from = table ? table : kDefaultFaceSlotLayout;
  for (int slot = 0; slot < kFaceSlotCount; ++slot) gFaceSlotLayout[slot] = from[slot];
}

uint32_t GetFaceDisplayBits(Proc* face) { return face ? FaceOf(face)->bits : 0; }
uint32_t GetFaceSlotDisplayBits(int slot) { return GetFaceDisplayBits(SlotFace(slot)); }

// Replaces the whole word: to change one flag, read the bits with GetFaceDisplayBits and pass them
// back altered. The result is 0 when there is no face.
uint32_t SetFaceDisplayBits(Proc* face, uint32_t bits) {
  if (!face) return 0;
  ApplyDisplayBits(FaceOf(face), bits);
  return bits;
}

uint32_t SetFaceSlotDisplayBits(int slot, uint32_t bits) { return SetFaceDisplayBits(SlotFace(slot), bits); }

void SetFacePosition(int slot, int x, int y) {
  Proc* face = SlotFace(slot);
  if (!face) return;
  FaceOf(face)->x = static_cast<int16_t>(x);
  FaceOf(face)->y = static_cast<int16_t>(y);
}

void FadeInFace(Proc* face) {
  if (!face) return;
  const FaceProc* record = FaceOf(face);
  // Black first, so the fade starts from nothing instead of from colours already loaded.
  SetPaletteBlack(SlotPaletteIndex(record));
  RequestPaletteUpload();
  if (record->data) {
    StartPaletteFade(static_cast<const uint16_t*>(record->data->palette), SlotPaletteIndex(record),
                     kFaceFadeFrames, face);
  }
}

void FadeOutFace(Proc* face) {
  if (!face) return;
  StartPaletteFadeToBlack(SlotPaletteIndex(FaceOf(face)), kFaceFadeFrames, face);
  // Started in tree 3 rather than under the face, since it is the process that ends that face.
  Proc* later = ProcSpawn(kFaceEndLaterScript, 3);
  *ProcUserArea<Proc*>(later) = face;
}

void ChangeFacePortrait(Proc* face, int faceId) {
  if (!face) return;
  Proc* proc = ProcSpawn(kFaceExchangeScript, face);
  *ProcUserArea<FaceExchangeProc>(proc) = {face, faceId};
}

void SetFaceBlinkKind(Proc* face, int kind) {
  FaceBlinkProc* blink = BlinkOf(face, "SetFaceBlinkKind");
  if (!blink) return;
  const FaceData* data = FaceOf(face)->data;
  // Kind 0 goes back to the record's own. The label is not changed, so eyes held at kBlinkShut
  // stay shut.
  blink->kind = static_cast<int16_t>(kind != 0 ? kind : (data ? data->blinkKind : 0));
  blink->delay = FaceBlinkDelay(blink->kind);
}

void SetFaceSlotBlinkKind(int slot, int kind) { SetFaceBlinkKind(SlotFace(slot), kind); }

void SetFaceEyeMode(Proc* face, int mode) {
  FaceBlinkProc* blink = BlinkOf(face, "SetFaceEyeMode");
  // Only notes the request; BlinkStep acts on it when its current label next looks at requests.
  if (blink) blink->requested = static_cast<int16_t>(mode);
}

void SetFaceSlotEyeMode(int slot, int mode) { SetFaceEyeMode(SlotFace(slot), mode); }

// Applies each face's own bits again, so that a changed gFaceSlotLayout or a directly written bits
// field reaches the sprite layout and attribute base.
void UpdateFaceSlotsPerFrame() {
  for (Proc* face : gFaceSlots) {
    if (face) ApplyDisplayBits(FaceOf(face), FaceOf(face)->bits);
  }
}
