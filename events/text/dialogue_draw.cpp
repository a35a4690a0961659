/*
 * Draws the dialogue box on background 1 and sets up, slides and layers the faces around it.
 * StartDialogueBoxOpen spawns a blocking process that draws the whole box once, then scrolls and
 * blends it into place while a separate process unpacks the frame's graphics. Faces are reached in
 * two ways: gDialogue.faces maps a speaker position to its face, while a slide searches gFaceSlots
 * for a face at a given pixel x. The box's text origin, style and flags are kept in gDialogue,
 * shared with the text engine.
 */
#include "events/text/dialogue_draw.h"

#include <algorithm>

#include "battleanim/battle_anim.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/core/timed_procs.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/unit_table.h"

namespace {

// The top four bits of a map entry pick the palette: this is palette 3, which DrawDialogueBox
// loads at byte 3 * 32.
constexpr uint16_t kFrameEntry = 0x3000;
constexpr uint16_t kFlipH = 0x400;
constexpr uint16_t kFlipV = 0x800;
constexpr uint16_t kCornerTile = 0x10;
constexpr uint16_t kEdgeTopTile = 0x11;
constexpr uint16_t kEdgeSideTile = 0x12;
constexpr uint16_t kInteriorTile = 0x13;

// One row for each tail kind, in the order upper left, upper right, lower left, lower right;
// palette and flips are already in the entries.
constexpr uint16_t kTails[6][4] = {
    {0x3014, 0x3414, 0x3416, 0x3415}, {0x3014, 0x3414, 0x3015, 0x3016}, {0x3418, 0x3417, 0x3419, 0x3C17},
    {0x3017, 0x3018, 0x3817, 0x3019}, {0x3C19, 0x3417, 0x3C18, 0x3C17}, {0x3017, 0x3819, 0x3817, 0x3818},
};

constexpr uint32_t kAltBoxPalette = 0x087B15C4;
constexpr uint32_t kAltBoxTextPalette = 0x087B15A4;

constexpr FaceSlotPlace kBattleFaceLayout[kFaceSlotCount] = {{0x800, 3}, {0x800, 3}, {0x800, 3}, {0x800, 3}};
constexpr int kFaceY = 80;

// Entries off the 32 by 32 map are dropped: unchecked, x = 32 would land at the start of the next
// row.
void PutEntry(uint16_t* map, int x, int y, uint16_t entry) {
  if (x < 0 || x >= 32 || y < 0 || y >= 32) return;
  map[y * 32 + x] = entry;
}

// At 32 bytes a tile, 0x200 bytes in is tile 0x10, which is kCornerTile, so the unpacked graphics
// land where the frame entries point.
void* BoxTiles() {
  return ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(1)) + 0x200);
}

// --- The unfolding frame graphics -----------------------------------------

struct BoxTileAnimProc {
  int16_t frame;
};

void BoxTileAnimStep(Proc* proc) {
  BoxTileAnimProc* anim = ProcUserArea<BoxTileAnimProc>(proc);
  const int frame = anim->frame++;
  // Even frames 0 to 10 unpack graphics 0 to 5, so each stands for two frames; the step that loads
  // the last one also ends the process.
  if (frame % 2 == 0) Decompress(ConsoleAddress<const void>(kDialogueBoxFrames[frame / 2]), BoxTiles());
  if (frame >= 10) ProcTerminate(proc);
}

// The first graphics go in as the box is drawn, so that the box's first
// frame on the screen shows its frame folded up: started a frame later, the
// box would show the finished frame the set-up or the box before left in
// these tiles for one frame, and then fold up and unfold again.
void BoxTileAnimStart(Proc* proc) {
  ProcUserArea<BoxTileAnimProc>(proc)->frame = 0;
  BoxTileAnimStep(proc);
}

const ProcCommand kBoxTileAnimScript[] = {
    ProcCmdCall(BoxTileAnimStart),
    ProcCmdSetRoutine(BoxTileAnimStep),
    ProcCmdEnd(),
};

// --- The box rising into place ----------------------------------------------

struct BoxOpenProc {
  int16_t anchorX;
  int16_t tailY;
  int16_t width;
  int16_t height;
  int16_t step;
};

constexpr int kBoxOpenSteps = 12;

// The box of the opening being started: its first steps run inside the start.
BoxOpenProc gPendingBoxOpen;

void BeginBoxOpen(Proc* proc) {
  *ProcUserArea<BoxOpenProc>(proc) = gPendingBoxOpen;
  if (gDialogue.flags & kDialogueNoBoxBlend) return;
  SetBlendEffect(1, 0, 16, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  SetBlendBackdropSecond(1);
  // Bit 5 lets blending work inside and outside the window. DrawDialogueBox runs next but rewrites
  // only the low five bits, so it survives.
  gDisplayRegisterShadow.windowIn |= 0x20;
  gDisplayRegisterShadow.windowOut |= 0x20;
}

void DrawBoxStep(Proc* proc) {
  const BoxOpenProc* open = ProcUserArea<BoxOpenProc>(proc);
  DrawDialogueBox(open->anchorX, open->tailY, open->width, open->height);
}

void BoxOpenStep(Proc* proc) {
  BoxOpenProc* open = ProcUserArea<BoxOpenProc>(proc);
  const int step = ++open->step;
  // With e at -15 the box lies 15 pixels low and is blended 1 to 16 against what is behind it;
  // with e at 0 it is in place at 16 to 1.
  const int e = Interpolate(4, -30, 0, step, kBoxOpenSteps) / 2;
  SetBgScroll(1, 0, e);
  if (!(gDialogue.flags & kDialogueNoBoxBlend)) SetBlendEffect(1, 16 + e, 1 - e, 0);
  if (step >= kBoxOpenSteps) ProcTerminate(proc);
}

// BeginBoxOpen has to come first, because DrawBoxStep reads the measures it copies into the
// process.
const ProcCommand kBoxOpenScript[] = {
    ProcCmdSetTag(5), ProcCmdCall(BeginBoxOpen), ProcCmdCall(DrawBoxStep), ProcCmdSetRoutine(BoxOpenStep),
    ProcCmdEnd(),
};

// --- Face slides ------------------------------------------------------------

struct FaceSlideProc {
  Proc* face;
  int16_t startX;
  int16_t targetX;
  int16_t baseY;
  int16_t step;
  int16_t duration;
};

void FaceSlideStart(Proc* proc) {
  FaceSlideProc* slide = ProcUserArea<FaceSlideProc>(proc);
  FaceProc* face = FaceOf(slide->face);
  slide->startX = face->x;
  slide->baseY = face->y;
  const int distance =
      slide->targetX > slide->startX ? slide->targetX - slide->startX : slide->startX - slide->targetX;
  // Speaker positions 0 and 1 are 24 pixels apart outside battle and take 16 steps; 0 and 2 are 48
  // apart and take 32.
  slide->duration = static_cast<int16_t>(distance > 24 ? 32 : 16);
  slide->step = 0;
}

void FaceSlideStep(Proc* proc) {
  FaceSlideProc* slide = ProcUserArea<FaceSlideProc>(proc);
  FaceProc* face = FaceOf(slide->face);
  const int step = slide->step;
  const int duration = slide->duration;
  face->x = static_cast<int16_t>(Interpolate(4, slide->startX, slide->targetX, step, duration));
  if (duration == 32) {
    // A long slide dips one pixel at steps 4 and 20 and comes back up at 16 and at the end; a
    // short one dips once, from step 8.
    if (step == duration / 8 || step == 5 * duration / 8) face->y = static_cast<int16_t>(slide->baseY + 1);
    if (step == duration / 2) face->y = slide->baseY;
  } else if (step == duration / 2) {
    face->y = static_cast<int16_t>(slide->baseY + 1);
  }
  // Steps 0 to duration are all shown, then the exact target and the resting height are set.
  if (++slide->step > duration) {
    face->x = slide->targetX;
    face->y = slide->baseY;
    ProcTerminate(proc);
  }
}

const ProcCommand kFaceSlideScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(FaceSlideStart),
    ProcCmdSetRoutine(FaceSlideStep),
    ProcCmdEnd(),
};

// Slides the face standing at a pixel x (found by position, as drawn) to another.
void SlideFaceAt(int fromX, int toX) {
  // Only an exact x matches, so a face caught between two places is not found and no slide starts.
  for (Proc* face : gFaceSlots) {
    if (!face || FaceOf(face)->x != fromX) continue;
    Proc* proc = ProcSpawn(kFaceSlideScript, face);
    FaceSlideProc* slide = ProcUserArea<FaceSlideProc>(proc);
    *slide = {};
    slide->face = face;
    slide->targetX = static_cast<int16_t>(toX);
    return;
  }
}

}  // namespace

DialogueBoxPlace PlaceDialogueBox(int anchorX, int tailY, int width, int height, bool battle) {
  DialogueBoxPlace place{};
  // Wholly on the screen, a left speaker's box as a right one's.
  width = std::clamp(width, 1, kDialogueMaxBoxTiles);
  place.kind = (anchorX < 16 ? 0 : 1) + (battle ? 2 : 0);
  // The tail's row is the box's bottom row: tailY 8 and height 6 give rows 3 to 8.
  place.top = tailY - height + 1;
  place.width = width;
  place.tailY = tailY;
  switch (place.kind) {
    case 0:
      place.left = std::clamp(anchorX + 3 - width / 2, 1, 30 - width);
      place.tailX = anchorX + 3;
      break;
    case 1:
      // A box that would reach column 30 is pushed back: anchor 27 and width 20 give 10 + 22 = 32,
      // so left is 9 instead of 12.
      place.left = (width + 1) / 2 + anchorX - 5 >= 30 ? 29 - width : anchorX - 5 - width / 2;
      place.tailX = anchorX - 5;
      break;
    // In battle the place is fixed: the anchor only picks the side, and the width and tail row
    // passed in are dropped.
    case 2: place = {2, 9, 14, 20, 8, 16}; break;
    default: place = {3, 1, 14, 20, 20, 16}; break;
  }
  return place;
}

void DrawWindowFrameTiles(int bg, int left, int top, int width, int height) {
  uint16_t* map = BgMapBuffer(bg);
  if (!map) return;
  for (int row = 0; row < height; ++row) {
    const bool topRow = row == 0;
    const bool bottomRow = row == height - 1;
    for (int column = 0; column < width; ++column) {
      const bool leftColumn = column == 0;
      const bool rightColumn = column == width - 1;
      uint16_t tile = kInteriorTile;
      if ((topRow || bottomRow) && (leftColumn || rightColumn)) {
        tile = kCornerTile;
      } else if (topRow || bottomRow) {
        tile = kEdgeTopTile;
      } else if (leftColumn || rightColumn) {
        tile = kEdgeSideTile;
      }
      uint16_t entry = static_cast<uint16_t>(kFrameEntry | tile);
      // Four tiles make the whole frame by mirroring; the lower right corner takes both flips and
      // becomes 0x3C10.
      if (rightColumn && tile != kEdgeTopTile && tile != kInteriorTile) entry |= kFlipH;
      if (bottomRow && tile != kEdgeSideTile && tile != kInteriorTile) entry |= kFlipV;
      PutEntry(map, left + column, top + row, entry);
    }
  }
}

void DrawSpeechTail(int bg, int x, int y, int kind) {
  uint16_t* map = BgMapBuffer(bg);
  if (!map || kind < 0 || kind > 5) return;
  PutEntry(map, x, y, kTails[kind][0]);
  PutEntry(map, x + 1, y, kTails[kind][1]);
  PutEntry(map, x, y + 1, kTails[kind][2]);
  PutEntry(map, x + 1, y + 1, kTails[kind][3]);
}

void DrawDialogueBox(int anchorX, int tailY, int width, int height) {
  FillBgMap(BgMapBuffer(1), 0);
  const DialogueBoxPlace place = PlaceDialogueBox(anchorX, tailY, width, height, IsBattleAnimActive());
  gDialogue.textX = static_cast<uint8_t>(place.left + 1);
  gDialogue.textY = static_cast<uint8_t>(place.top + 1);
  DrawWindowFrameTiles(1, place.left, place.top, place.width, height);
  // Bit 1 of the style asks for the palettes and is cleared once they are loaded; bit 0, the
  // alternative look, stays set.
  if (gDialogue.boxStyle & 2) {
    const bool alternative = gDialogue.boxStyle & 1;
    LoadPaletteData(ConsoleAddress<const void>(alternative ? kAltBoxPalette : kDialogueBoxPalette), 3 * 32,
                    32);
    LoadPaletteData(ConsoleAddress<const void>(alternative ? kAltBoxTextPalette : kFontPaletteRom), 2 * 32,
                    32);
    gDialogue.boxStyle = static_cast<uint8_t>(gDialogue.boxStyle & ~2);
  }
  // Drawn after the frame, since the tail's upper half replaces part of the bottom edge.
  if (!(gDialogue.boxStyle & 1)) DrawSpeechTail(1, place.tailX, place.tailY, place.kind);

  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // The window covers the inside of the frame, first edge in the high byte: left 4 and width 10
  // give pixels 40 to 104, or 0x2868.
  shadow.windowH[0] =
      static_cast<uint16_t>(((place.left + 1) * 8) << 8 | ((place.left + place.width - 1) * 8 & 0xFF));
  shadow.windowV[0] =
      static_cast<uint16_t>(((place.top + 1) * 8) << 8 | ((place.top + height - 1) * 8 & 0xFF));
  shadow.displayControl = static_cast<uint16_t>((shadow.displayControl & ~0xE000) | 0x2000);
  shadow.windowIn = static_cast<uint16_t>((shadow.windowIn & ~0x1F) | 0x1F);
  // Background 0, which holds the text, is the one layer left out here, so letters are cut off at
  // the frame.
  shadow.windowOut = static_cast<uint16_t>((shadow.windowOut & ~0x1F) | 0x1E);

  ProcSpawn(kBoxTileAnimScript, 3);
  if (!(gDialogue.flags & kDialogueSpriteText)) RequestOneBgMapUpload(1);
}

Proc* StartDialogueBoxOpen(Proc* parent, int anchorX, int tailY, int width, int height) {
  gPendingBoxOpen = {static_cast<int16_t>(anchorX), static_cast<int16_t>(tailY), static_cast<int16_t>(width),
                     static_cast<int16_t>(height), 0};
  return ProcSpawnBlocking(kBoxOpenScript, parent);
}

int DialogueSpeakerPixelX(int position) {
  if (IsBattleAnimActive()) return position >= 0 && position <= 2 ? 32 : 208;
  return DialogueSpeakerX(position) * 8;
}

// Handles only the speaker's own side of three positions. Positions 6 and 7 fall to the left group
// and match none of it, so all three get layer 6.
void SetDialogueSideLayers(int speaker) {
  const int first = speaker >= 3 && speaker <= 5 ? 3 : 0;
  for (int position = first; position < first + 3; ++position) {
    Proc* face = gDialogue.faces[position];
    if (face) FaceOf(face)->layer = static_cast<uint8_t>(position == speaker ? 5 : 6);
  }
}

void LoadDialogueFace(Proc* main) {
  const uint8_t* code = reinterpret_cast<const uint8_t*>(gDialogue.text);
  const int value = code[1] | code[2] << 8;
  int faceId;
  if (value == 0xFFFF) {
    const MapUnit* unit = ActiveUnit();
    faceId = unit ? UnitPortraitId(unit) : 0;
  } else {
    // The sum wraps at 16 bits, so 0xFF02 gives face 2 and 0x0005 gives face 0x105; 0xFFFF was
    // taken above for the active unit.
    faceId = (value + 0x100) & 0xFFFF;
  }
  if (gDialogue.speaker == kDialogueNoSpeaker) gDialogue.speaker = 1;
  const int speaker = gDialogue.speaker < kDialogueSpeakerCount ? gDialogue.speaker : 1;
  uint32_t bits = 2;
  if (IsBattleAnimActive()) {
    SetFaceSlotLayout(kBattleFaceLayout);
    bits = 0;
  }
  // An occupied position only changes its portrait: no fade, no layering and no wait follow.
  if (gDialogue.faces[speaker]) {
    ChangeFacePortrait(gDialogue.faces[speaker], faceId);
    return;
  }
  const int tileX = DialogueSpeakerX(speaker);
  if (tileX < 15) bits |= 1;
  Proc* face = StartFaceInFreeSlot(faceId, DialogueSpeakerPixelX(speaker), kFaceY, bits);
  gDialogue.faces[speaker] = face;
  if (face) {
    FadeInFace(face);
  } else {
    LogWarning("dialogue: no free face slot for face %d; the text goes on", faceId);
  }
  if (!(gDialogue.flags & kDialogueKeepFacePriority)) SetDialogueSideLayers(speaker);
  if (main) StartWaitFrames(main, 8);
}

void MoveDialogueFace(int from, int to) {
  if (from < 0 || from >= kDialogueSpeakerCount || to < 0 || to >= kDialogueSpeakerCount) return;
  const int fromX = DialogueSpeakerPixelX(from);
  const int toX = DialogueSpeakerPixelX(to);
  // Both searches go by pixel x, so they must be done before either face moves; the slide script's
  // first frame of sleep leaves time for that.
  if (gDialogue.faces[to]) SlideFaceAt(toX, fromX);
  SlideFaceAt(fromX, toX);
  Proc* moved = gDialogue.faces[from];
  gDialogue.faces[from] = gDialogue.faces[to];
  gDialogue.faces[to] = moved;
}

bool IsDialogueBoxOpening() { return ProcFindByScript(kBoxOpenScript) != nullptr; }

// The frame graphics play on, being a process of their own.
void EndDialogueBoxOpening() { ProcTerminateAllByScript(kBoxOpenScript); }

// Already true in the frame of sleep before the face moves.
bool IsDialogueFaceSliding() { return ProcFindByScript(kFaceSlideScript) != nullptr; }
