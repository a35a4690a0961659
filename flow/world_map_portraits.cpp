/*
 * Runs the two portrait windows of the world map from one process that steps once per frame.
 * Showing or hiding a portrait only prepares its slot and sets the direction of the fade; the
 * per-frame step then slides each slot and afterwards moves the fade level on. The slots live in
 * the user area of a child process, while one fade level, one background map and one block of
 * frame tiles serve both. A leaving face is ended when the level is back at 0. StartGmapPortraits
 * has to run before a portrait can be shown.
 */
#include "flow/world_map_portraits.h"

#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "port/core/log.h"

namespace {

constexpr int kFaceTileBelowRegionMap = 640;
constexpr int kFaceTile = 192;
constexpr uint16_t kPortraitFrameBaseBelowRegionMap = 0x4280;  // palette 4, tile 640
constexpr uint16_t kPortraitFrameBase = 0x40C0;                // palette 4, tile 192
constexpr int kCounterWrap = 54;
constexpr int kNoWindowLevel = 16;
constexpr int kFaceBitsBase = 0x4483;  // hidden, semi-transparent, priority 1, large layout
constexpr int kFaceBlackFlag = 0x8000;
constexpr int kFaceNeverBlinks = 5;
// Equals the offset GmapPortraitSlideX computes at step 0 (16 * 16 * 32 / 256 = 32), so a slide
// out begins exactly at the base x.
constexpr int kSlideOutReach = 32;
constexpr int kMapRowEntries = 32;

bool RegionMapShown() { return (GetWorldMapState().flags & kWorldMapRegionMapShown) != 0; }

Proc* Window() { return ProcFindByScript(kGmapPortraitsScript); }
GmapPortraitWindow* WindowOf(Proc* proc) { return ProcUserArea<GmapPortraitWindow>(proc); }
GmapPortraitHolder* HolderOf(Proc* proc) { return ProcUserArea<GmapPortraitHolder>(proc); }

bool SlotInRange(int slot, const char* routine) {
  if (slot >= 0 && slot < kGmapPortraitSlotCount) return true;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("%s: portrait slot %d outside 0..1; nothing is shown or hidden", routine, slot);
  }
  return false;
}

// The slot's face, while it still holds its face slot: a skipped event ends
// face slots directly, and the pool entry of an ended face may already
// serve another process, even another face.
Proc* SlotFace(GmapPortraitSlot& s, int slot) {
  if (s.face == nullptr) return nullptr;
  // Registry entry, script and face id must all still match. If one differs the slot counts as
  // empty, so it can be filled again and no foreign face is moved or ended.
  if (gFaceSlots[slot] != s.face || s.face->scriptStart != kFaceNoAnimScript ||
      FaceOf(s.face)->faceId != s.portrait) {
    s.face = nullptr;
    s.portrait = kPortraitNone;
    s.state = kPortraitSteady;
  }
  return s.face;
}

// First target the windows' background; second the other of BG1 and BG2,
// BG3 and the sprites.
void SetWindowBlendTargets() {
  const bool bg2 = GmapPortraitBg() == 2;
  SetBlendFirstTargets(0, !bg2, bg2, 0, 0);
  SetBlendSecondTargets(0, bg2, !bg2, 1, 1);
}

void ClearWindowMap() { FillBgMap(BgMapBuffer(GmapPortraitBg()), 0); }

void ClearAndUploadWindowMap() {
  ClearWindowMap();
  RequestOneBgMapUpload(GmapPortraitBg());
}

void SetFaceBits(Proc* face, uint32_t set, uint32_t clear) {
  SetFaceDisplayBits(face, (GetFaceDisplayBits(face) | set) & ~clear);
}

// The window frame follows the face to the pixel: its tiles go to the
// column left of it and the background's scroll makes up the rest.
void DrawWindowFrame(int x, uint16_t animation) {
  const int bg = GmapPortraitBg();
  uint16_t* map = BgMapBuffer(bg);
  FillBgMap(map, 0);
  // For x = 100 the column is 52 >> 3 = 6, pixel 48, and the scroll of 96 - 100 = -4 shifts it to
  // 52, which is x - 48. A negative column stays inside the map because the frame starts at row 3:
  // x = -32 gives column -10 and entry 96 - 10 = 86.
  const int column = (x - 48) >> 3;  // towards minus infinity
  BuildFaceTileLayout(map + kPortraitFrameRow * kMapRowEntries + column, GmapPortraitFrameBase(),
                      (animation & kPortraitLarge) != 0);
  RequestOneBgMapUpload(bg);
  // Row 3 begins at pixel 24; the vertical scroll of -4 lowers the frame to 28, level with
  // kPortraitFaceY.
  SetBgScroll(bg, (x & ~7) - x, -4);
}

// One slot's slide; true when no further slot is handled this frame.
bool SlideSlot(GmapPortraitSlot& s, int slot) {
  Proc* face = SlotFace(s, slot);
  if (face == nullptr) return false;
  const int t = s.animation & kPortraitStepMask;
  // A finished slide rests at step 16, so a standing portrait is left alone until a hide sets the
  // step back to 0.
  if (t >= kPortraitSlideSteps) return false;
  if (s.animation & kPortraitSlidingIn) {
    const int x = GmapPortraitSlideX(s.animation, s.baseX, t);
    SetFacePosition(slot, x, kPortraitFaceY);
    DrawWindowFrame(x, s.animation);
    ++s.animation;
    // The face started hidden and only the window frame was seen moving; the face appears as the
    // frame is cleared.
    if (t + 1 == kPortraitSlideSteps) {
      SetFaceBits(face, 0, kFaceHidden);
      s.animation &= static_cast<uint16_t>(~kPortraitSlidingIn);
      ClearAndUploadWindowMap();
    }
    return false;
  }
  if (s.animation & kPortraitSlidingOut) {
    if (t == 0) SetFaceBits(face, kFaceHidden, 0);
    const int x = GmapPortraitSlideX(s.animation, s.baseX, t);
    SetFacePosition(slot, x, kPortraitFaceY);
    DrawWindowFrame(x, s.animation);
    ++s.animation;
    if (t + 1 == kPortraitSlideSteps) {
      ClearAndUploadWindowMap();
      // Ends the caller's loop, so slot 1 cannot draw over the map that slot 0 has just cleared.
      return true;
    }
  }
  return false;
}

// Writes the weights of the current level, then moves the level. From 0, sixteen steps of 2 write
// first weights 0 to 15 and end at level 32. A slide takes sixteen steps as well, so a slide and a
// full fade begun together end in the same frame.
void FadeStep(GmapPortraitWindow* w) {
  SetBlendEffect(kBlendAlpha, w->level / 2, kBlendWeightMax - w->level / 2, 0);
  const int level = w->level + w->fadeStep;
  GmapPortraitHolder* holder = HolderOf(w->holder);
  if (level <= 0) {
    w->level = 0;
    for (int slot = 0; slot < kGmapPortraitSlotCount; ++slot) {
      GmapPortraitSlot& s = holder->slots[slot];
      if (s.state != kPortraitLeaving) continue;
      // SlotFace is asked first so that a face slot meanwhile taken by another face is not ended.
      if (SlotFace(s, slot) != nullptr) EndFaceSlot(slot);
      s.face = nullptr;
      s.portrait = kPortraitNone;
      s.state = kPortraitSteady;
    }
    w->fadeStep = 0;
  } else if (level >= kPortraitLevelFull) {
    w->level = kPortraitLevelFull;
    for (int slot = 0; slot < kGmapPortraitSlotCount; ++slot) {
      GmapPortraitSlot& s = holder->slots[slot];
      if (s.state != kPortraitFadingIn) continue;
      // Once opaque, the face no longer depends on the shared weights, which a later fade for the
      // other slot changes.
      if (Proc* face = SlotFace(s, slot)) SetFaceBits(face, 0, kFaceTranslucent);
      s.state = kPortraitSteady;
    }
    w->fadeStep = 0;
  } else {
    w->level = static_cast<uint8_t>(level);
  }
}

void HolderInit(Proc* proc) {
  for (GmapPortraitSlot& s : HolderOf(proc)->slots) s = {0, 0, nullptr, kPortraitNone, kPortraitSteady};
}

void WindowInit(Proc* proc) {
  GmapPortraitWindow* w = WindowOf(proc);
  *w = {};
  w->holder = ProcSpawn(kGmapPortraitHolderScript, proc);
}

void GmapPortraitWindowStep(Proc* proc) {
  GmapPortraitWindow* w = WindowOf(proc);
  w->counter = static_cast<uint8_t>((w->counter + 1) % kCounterWrap);
  if (w->holder == nullptr) return;
  GmapPortraitHolder* holder = HolderOf(w->holder);
  for (int slot = 0; slot < kGmapPortraitSlotCount; ++slot) {
    if (SlideSlot(holder->slots[slot], slot)) break;
  }
  // The fade comes after the slides, so a face is still there for its last slide step before
  // FadeStep ends it.
  if (w->fadeStep != 0) FadeStep(w);
}

// Sets the level for the fade's direction when it stands at the other end.
void RestartFade(GmapPortraitWindow* w, int from, int blendEffect) {
  // A fade under way keeps its level and merely turns round: a hide at level 20 counts down from
  // 20.
  if (w->level != from) return;
  w->level = static_cast<uint8_t>(kPortraitLevelFull - from);
  const int first = from == 0 ? kBlendWeightMax : 0;
  SetBlendEffect(blendEffect, first, kBlendWeightMax - first, 0);
}

}  // namespace

// The halt keeps the process, and with it the slots in its user area, alive after the init.
const ProcCommand kGmapPortraitHolderScript[] = {
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdCall(HolderInit),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

const ProcCommand kGmapPortraitsScript[] = {
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdCall(WindowInit),
    ProcCmdSetRoutine(GmapPortraitWindowStep),
    ProcCmdEnd(),
};

Proc* StartGmapPortraits(Proc* parent) {
  return ProcSpawn(kGmapPortraitsScript, parent != nullptr ? parent : ProcTree(3));
}

void EndGmapPortraits() { ProcTerminateAllByScript(kGmapPortraitsScript); }

int GetGmapPortraitBlendLevel() {
  Proc* proc = Window();
  return proc != nullptr ? WindowOf(proc)->level / 2 : kNoWindowLevel;
}

GmapPortraitWindow* GetGmapPortraitWindow() {
  Proc* proc = Window();
  return proc != nullptr ? WindowOf(proc) : nullptr;
}

GmapPortraitSlot* GetGmapPortraitSlot(int slot) {
  GmapPortraitWindow* w = GetGmapPortraitWindow();
  if (w == nullptr || w->holder == nullptr || slot < 0 || slot >= kGmapPortraitSlotCount) return nullptr;
  return &HolderOf(w->holder)->slots[slot];
}

int GmapPortraitBg() { return RegionMapShown() ? 2 : 1; }
int GmapPortraitFaceTile() { return RegionMapShown() ? kFaceTileBelowRegionMap : kFaceTile; }
int GmapPortraitFrameBase() {
  return RegionMapShown() ? kPortraitFrameBaseBelowRegionMap : kPortraitFrameBase;
}

// The offset shrinks with the square of the steps left, so a slide slows towards its end: 32 at t
// = 0, 8 at t = 8, 0 at t = 15. A slide in ends at baseX; a slide out starts there and ends 32
// pixels away. The direction bits name the side of entry: on the way out kPortraitFromRight moves
// the face to the left.
int GmapPortraitSlideX(uint16_t animation, int baseX, int t) {
  const int left = kPortraitSlideSteps - t;
  const int offset = left * left * 32 / 256;
  if (animation & kPortraitSlidingIn) {
    if (animation & kPortraitFromRight) return baseX + ((left * left / 8) & 0xFF);
    if (animation & kPortraitFromLeft) return baseX - offset;
    return baseX;
  }
  if (animation & kPortraitFromRight) return baseX + offset - kSlideOutReach;
  if (animation & kPortraitFromLeft) return baseX - offset + kSlideOutReach;
  return baseX;
}

void ShowWorldMapPortrait(int slot, int portrait, int flags) {
  if (!SlotInRange(slot, "ShowWorldMapPortrait")) return;
  SetWindowBlendTargets();
  GmapPortraitSlot* s = GetGmapPortraitSlot(slot);
  GmapPortraitWindow* w = GetGmapPortraitWindow();
  // A slot pointer that is not null implies a window process, so w needs no check of its own. An
  // occupied slot is left as it is.
  if (s == nullptr || SlotFace(*s, slot) != nullptr) return;
  s->portrait = static_cast<uint16_t>(portrait);
  s->baseX = static_cast<int16_t>(flags & 0xFF);
  // The mask drops the base x, so the step starts at 0. The addition relies on bit 11 of flags
  // being clear.
  s->animation = static_cast<uint16_t>((flags & 0xFF00) + kPortraitSlidingIn);
  LoadFaceGfx(GmapPortraitFaceTile(), portrait);
  LoadFacePalette(kPortraitFacePalette, portrait);
  ClearWindowMap();
  // The black flag moves from bit 15 to bit 13: 0x4483 + 0x2000 = 0x6483. A small window takes 1
  // off, which gives 0x4482 without the black flag.
  uint32_t bits = kFaceBitsBase + ((flags & kFaceBlackFlag) >> 2);
  if (!(flags & kPortraitLarge)) bits -= 1;
  s->face = StartFaceNoAnim(slot, portrait, s->baseX, kPortraitFaceY, bits);
  if (s->face != nullptr) {
    const int layerBits = flags & 0x6000;
    FaceOf(s->face)->layer = static_cast<uint8_t>(layerBits == 0x6000   ? 6
                                                  : layerBits == 0x4000 ? 5
                                                  : layerBits == 0x2000 ? 4
                                                                        : 3);
    // A face started without animation has no blink process to tell.
    if (FaceOf(s->face)->blink != nullptr) SetFaceSlotBlinkKind(slot, kFaceNeverBlinks);
  }
  s->state = kPortraitFadingIn;
  w->fadeStep = kPortraitFadeStep;
  RestartFade(w, kPortraitLevelFull, kBlendAlpha);
}

void HideWorldMapPortrait(int slot, int direction) {
  if (!SlotInRange(slot, "HideWorldMapPortrait")) return;
  SetWindowBlendTargets();
  GmapPortraitSlot* s = GetGmapPortraitSlot(slot);
  GmapPortraitWindow* w = GetGmapPortraitWindow();
  if (s == nullptr || SlotFace(*s, slot) == nullptr || (s->animation & kPortraitSlidingOut)) return;
  // Both slots load into the same tiles and palette, so the other portrait may have replaced this
  // one since it was shown.
  LoadFaceGfx(GmapPortraitFaceTile(), s->portrait);
  LoadFacePalette(kPortraitFacePalette, s->portrait);
  ClearWindowMap();
  // Drops the step and the old direction but keeps the size: a large window that came from the
  // right stands at 0x0510 and with direction 0x200 becomes 0x1600.
  s->animation = static_cast<uint16_t>(((s->animation & 0xFC00) | (direction & kPortraitDirectionMask)) +
                                       kPortraitSlidingOut);
  s->state = kPortraitLeaving;
  w->fadeStep = -kPortraitFadeStep;
  RestartFade(w, 0, kBlendAlpha);
}

// Sends out the portraits not yet leaving, with the direction bit they came in with, so one that
// entered from the right leaves to the left. FadeStep turns alpha blending on again at its next
// step.
void HideAllGmapPortraits() {
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  GmapPortraitWindow* w = GetGmapPortraitWindow();
  if (w == nullptr || w->holder == nullptr) return;
  for (int slot = 0; slot < kGmapPortraitSlotCount; ++slot) {
    GmapPortraitSlot& s = *GetGmapPortraitSlot(slot);
    Proc* face = SlotFace(s, slot);
    if (face == nullptr || (s.animation & kPortraitSlidingOut)) continue;
    SetFaceBits(face, kFaceHidden, 0);
    s.animation = static_cast<uint16_t>((s.animation + kPortraitSlidingOut) & 0xFF00);
    s.state = kPortraitLeaving;
    w->fadeStep = -kPortraitFadeStep;
    RestartFade(w, 0, kBlendNone);
  }
}
