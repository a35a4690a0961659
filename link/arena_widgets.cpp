/*
 * Draws the moving sprite pieces of the link arena screens. A widget here is a proc whose script
 * installs one draw routine; its Start function spawns the proc and, where the widget keeps state,
 * fills the proc's user area. Setters and Update functions change that state between frames, and
 * the draw routine reads it, queues sprites and advances its own counters, slides and fades.
 * Functions without a proc argument look the widget up by its script and do nothing when none
 * runs. The widgets share one tile base, and several take their palette from a named colour cycle
 * that their draw routine also steps.
 */
#include "link/arena_widgets.h"

#include <algorithm>

#include "data/arena_frame_tables.h"
#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/ui/window.h"
#include "link/arena_frame.h"
#include "link/arena_markers.h"
#include "link/arena_shapes.h"
#include "link/link_arena_state.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"

namespace {

constexpr int kArrowCycle = 48;  // the scroll bar's arrow counters: six frames of 8
// Sprite attributes here are sums of separate bit fields: palette bank from bit 12, priority from
// bit 10 and the tile number below that. This one is bank 3.
constexpr uint16_t kWidgetPalette = 0x3000;
constexpr uint16_t kNameEntryFramePalette = kNameEntryFrameBank << 12;
constexpr int kPriorityShift = 10;
// Pieces that are the ground of a text stand behind the layer the text is
// written on, as the practice entries do while their column is active: the
// action rows and the name's frame behind background 0 (priority 0), the
// result highlight and the name entry's key highlight behind the rows of
// background 1 (priority 1: the ranking rows, the key labels) and over the
// list's frame or the keyboard on background 2.
constexpr int kUnderBg0 = 1 << kPriorityShift;
constexpr int kUnderBg1 = 2 << kPriorityShift;

// An affine group at angle 0, scaled down by `horizontal` and `vertical`
// (256 = natural size). Nothing when the ROM lacks the table.
void SetAngleZeroAffine(int group, int horizontal, int vertical) {
  const int16_t* cosine = RomData<int16_t>(kRomCosineTableAddress);
  const int16_t* sine = RomData<int16_t>(kRomSineTableAddress);
  // Both scales are divisors below, so a zero scale leaves the group as it was.
  if (!cosine || !sine || horizontal == 0 || vertical == 0) return;
  // The factor of 16 is applied before the division to keep precision. The scales divide, so a
  // larger argument gives smaller matrix entries: at 336 an entry is 256/336 of its value at 256.
  const int c = *cosine * 16;
  const int s = *sine * 16;
  SetSpriteAffine(group, c / horizontal, -s / horizontal, s / vertical, c / vertical);
}

void Queue(int layer, int x, int y, ArenaShape shape, int attribute) {
  QueueSprite(layer, x, y, ArenaShapeList(shape), attribute);
}

// ---- Lobby buttons ----

void LobbyButtonArrows(LobbyButtonState* button) {
  // The speed is added to an accumulator whose frame number is its value shifted right by 5. At
  // the resting speed of 4 a picture lasts 8 calls; at a kicked speed of 32 it changes on each
  // call, then slows as the speed drops by one a call down to 4.
  button->leftFrames = static_cast<uint16_t>(button->leftFrames + button->leftSpeed);
  button->rightFrames = static_cast<uint16_t>(button->rightFrames + button->rightSpeed);
  if (button->leftSpeed > 4) --button->leftSpeed;
  if (button->rightSpeed > 4) --button->rightSpeed;
  // The arrows drift back one pixel every fourth frame: the left one rises to 0, the right one
  // falls to 52, the same resting offsets StartLobbyButton sets. A left offset above 0 or a right
  // one below 52 is not corrected.
  if (ReadPlayFrameCounter() % 4 == 0) {
    if (button->leftOffset < 0) ++button->leftOffset;
    if (button->rightOffset >= 53) --button->rightOffset;
  }
  const int attribute = kArenaLobbyButtonAttributes[button->state] + kArenaWidgetTiles;
  const int leftFrame = (button->leftFrames >> 5) % kArenaArrowFrames;
  const int rightFrame = (button->rightFrames >> 5) % kArenaArrowFrames;
  // At rest the arrows stand at x + 75 and x + 125, on either side of the opponent count at x +
  // 80.
  Queue(kLobbyArrowLayer, button->x + button->leftOffset + 75, button->y + 8,
        ArenaShapeAt(kArenaShapeLeftArrow0, leftFrame), attribute);
  Queue(kLobbyArrowLayer, button->x + button->rightOffset + 73, button->y + 8,
        ArenaShapeAt(kArenaShapeRightArrow0, rightFrame), attribute);
  // Capped at 2, the last count shape used here, so 3 opponents show the same picture as 2.
  const int opponents = std::min<int>(gLinkArena.practiceOpponents, 2);
  Queue(kLobbyArrowLayer, button->x + 80, button->y + 9, ArenaShapeAt(kArenaShapeOpponentCount0, opponents),
        attribute);
}

void DrawLobbyButton(Proc* proc) {
  LobbyButtonState* button = LobbyButton(proc);
  const int state = button->state % kArenaLobbyButtonStates;
  Queue(kLobbyButtonLayer - (button->inFront ? 1 : 0), button->x, button->y,
        ArenaShapeAt(kArenaShapeLobbyButton0, button->entry % 5),
        kArenaLobbyButtonAttributes[state] + kArenaWidgetTiles);
  // The step counter runs in every state, from 0 to 31 and round again, but only a highlighted
  // button passes it on. A button that becomes highlighted therefore joins the pulse wherever its
  // counter stands.
  const int pulse = button->pulse;
  button->pulse = static_cast<uint8_t>((pulse + 1) % kLobbyButtonPulseSteps);
  if (state != 2) return;
  PulseArenaButtonGrey(pulse);
  // Arrow offsets and speeds advance only in this call, so a kick given to a button that is not
  // highlighted waits until it is.
  if (button->entry == kLobbyPracticeEntry) LobbyButtonArrows(button);
}

constexpr ProcCommand kLobbyButtonScript[] = {
    ProcCmdSetRoutine(DrawLobbyButton),
    ProcCmdEnd(),
};

// ---- Scroll bar ----

void DrawArenaScrollBar(Proc* proc) {
  ArenaScrollBarState* bar = ProcUserArea<ArenaScrollBarState>(proc);
  // A list that fits its window has no bar, and its arrow counters stand still meanwhile.
  if (bar->visible < bar->rows) {
    // The arrow pointing the way the list has moved since the last draw runs three times as fast.
    // Position 16 after 20 means scrolling up, so the up counter gains 3 and the down counter 1.
    const int up = bar->position < bar->lastPosition ? 3 : 1;
    const int down = bar->position > bar->lastPosition ? 3 : 1;
    bar->upCounter = static_cast<uint8_t>(bar->upCounter + up);
    bar->downCounter = static_cast<uint8_t>(bar->downCounter + down);
    // The counters reach at most 51 before this reset, so the 8-bit fields cannot overflow.
    if (bar->upCounter > kArrowCycle) bar->upCounter = 0;
    if (bar->downCounter > kArrowCycle) bar->downCounter = 0;
    ArenaScrollPiece pieces[kMaxArenaScrollPieces];
    const int count = LayoutArenaScrollBar(bar, pieces);
    for (int i = 0; i < count; ++i) {
      Queue(kArenaScrollBarLayer, bar->x, pieces[i].y, static_cast<ArenaShape>(pieces[i].shape),
            kWidgetPalette + kArenaWidgetTiles);
    }
  }
  // Stored after the comparison, and also while the bar is hidden, so that a bar which reappears
  // does not take an old move for a new one.
  bar->lastPosition = bar->position;
}

constexpr ProcCommand kArenaScrollBarScript[] = {
    ProcCmdSetRoutine(DrawArenaScrollBar),
    ProcCmdEnd(),
};

// ---- Team list panels ----

void DrawTeamListPanel(Proc* proc) {
  TeamListPanelState* panel = ProcUserArea<TeamListPanelState>(proc);
  // The marked and offset arrays hold five rows, so a larger count must not reach the loops.
  const int rows = std::min<int>(panel->actionRows, kTeamListPanelRows);
  if (panel->practice) {
    Queue(kTeamListFrameLayer, kTeamListFrameX, kTeamListFrameY, kArenaShapeListFrame,
          ArenaColorCycleAttribute(kArenaCycleListPractice) + kArenaWidgetTiles);
    // A higher priority number lies further back. Priority 1 leaves only background 0 and other
    // priority 0 pieces in front; 3 puts the entries behind the backgrounds of lower number as
    // well.
    const int priority = panel->actionActive ? 1 : 3;
    for (int i = 0; i < rows; ++i) {
      const int attribute =
          ((kArenaTeamColorBank + i) << 12) + (priority << kPriorityShift) + kArenaWidgetTiles;
      // The practice branch only reads the offsets; sliding these entries is up to callers of
      // SetTeamListRowOffsets. The resting offset of -8 puts an entry at x = -2.
      Queue(kTeamListPracticeLayer, panel->offset[i] + 6, 32 + 24 * i, kArenaShapePracticeEntry, attribute);
      if (panel->marked[i]) {
        Queue(kTeamListPracticeLayer, panel->offset[i] + 6, 32 + 24 * i, kArenaShapePracticeHighlight,
              attribute);
      }
    }
    StepArenaColorCycle(kArenaCycleListPractice);
    if (panel->promptCounter != 0) {
      StepArenaColorCycle(kArenaCycleStartPrompt);
      // The counter stays at 256 once full and keeps the prompt on screen. Started at 1 it goes
      // 17, 33 and so on to 241, then is capped at 256, 16 draws in all.
      panel->promptCounter = static_cast<uint16_t>(std::min(panel->promptCounter + 16, kTeamListPromptFull));
      // Only the vertical scale follows the counter, so the prompt opens in height at its full
      // width. The counter is at least 16 here, never the zero that SetAngleZeroAffine refuses.
      SetAngleZeroAffine(0, 256, panel->promptCounter);
      Queue(kTeamListPracticeLayer, 120, 0, kArenaShapeStartPrompt,
            ArenaColorCycleAttribute(kArenaCycleStartPrompt) + kArenaWidgetTiles);
    }
  } else {
    Queue(kTeamListOtherFrameLayer, kTeamListFrameX, kTeamListFrameY, kArenaShapeListFrame,
          ArenaColorCycleAttribute(kArenaCycleListOther) + kArenaWidgetTiles);
    for (int i = 0; i < rows; ++i) {
      Queue(kTeamListRowLayer, panel->offset[i], 48 + 16 * i,
            panel->marked[i] ? kArenaShapeActionRowMarked : kArenaShapeActionRow,
            kWidgetPalette + kUnderBg0 + kArenaWidgetTiles);
      // A marked row slides out to 0 a pixel a frame; an unmarked one back to -8.
      const int target = panel->marked[i] ? 0 : kTeamListSlideOut;
      // Both tests may stand in a row because a step of one cannot pass the target. The full slide
      // from -8 to 0 takes 8 frames, and a change of mark midway turns the row round from where it
      // is.
      if (panel->offset[i] < target) ++panel->offset[i];
      if (panel->offset[i] > target) --panel->offset[i];
    }
    StepArenaColorCycle(kArenaCycleListOther);
  }
  if (panel->actionActive) DrawArenaMarker(192, 16);
  if (panel->teamMarkerY >= 0) {
    // The marker takes priority 1 in practice and priority 2 otherwise.
    const int attribute = (panel->practice ? 0x400 : 0x800) + kArenaWidgetTiles;
    Queue(kTeamListPracticeLayer, 80, panel->teamMarkerY + 8, kArenaShapeTeamMarker, attribute);
  }
}

constexpr ProcCommand kTeamListPanelScript[] = {
    ProcCmdSetRoutine(DrawTeamListPanel),
    ProcCmdEnd(),
};

// A row's five figures stand 14 pixels apart on 16-pixel rows, between the
// names' column and the scroll bar. A design choice: a figure larger than
// its 16 x 16 cell is drawn whole at half its size in the cell, since at its
// own size it would reach into the rows above, past the list's top, onto the
// name before it and past the bar, and its neighbours' figures would merge
// with it.
void DrawTeamUnitPanel(Proc* proc) {
  const TeamUnitPanelState* panel = ProcUserArea<TeamUnitPanelState>(proc);
  for (int row = 0; row < kTeamListTeamRows; ++row) {
    const int y = panel->firstRowY + 16 * row;
    // Both limits are exclusive. With the start values of an unscrolled list, first row 40 and
    // limits 39 and 136, the rows at 40 to 120 are drawn, six in all, and the seventh at 136 is
    // not. Rows appear and vanish whole.
    if (y <= panel->lower || y >= panel->upper) continue;
    for (int k = 0; k < 5; ++k) {
      // Unit numbers start at 1 and run five to a row: row 2, k = 3 is unit 14. A number not in
      // use leaves a gap, and the figures after it keep their columns.
      if (const MapUnit* unit = UnitInUse(5 * row + k + 1)) {
        PutUnitCellFigureGrey(kTeamUnitPanelLayer, panel->x + kTeamUnitSpacing * k, y,
                              kTeamUnitPanelAttribute, unit);
      }
    }
  }
}

constexpr ProcCommand kTeamUnitPanelScript[] = {
    ProcCmdSetRoutine(DrawTeamUnitPanel),
    ProcCmdEnd(),
};

// ---- Name-entry cursor ----

void DrawNameEntryCursor(Proc* proc) {
  NameEntryCursorState* cursor = ProcUserArea<NameEntryCursorState>(proc);
  // Each frame covers half of the remaining way, with the fraction dropped. For a target of 56, a
  // start at 72 gives 64, 60, 58, 57, 56, while a start at 40 gives 48, 52, 54, 55 and rests
  // there.
  cursor->x = static_cast<int16_t>((cursor->x + cursor->targetX) / 2);
  cursor->y = static_cast<int16_t>((cursor->y + cursor->targetY) / 2);
  // The key highlight and the caret pulse: they take the cycle's bank. The
  // highlight is its key's ground, a sheet may ink its squares whole.
  const int pulsing = ArenaColorCycleAttribute(kArenaCycleNameCursor) + kArenaWidgetTiles;
  {
    // Only these two point; the frame and the hints below are the screen's.
    KVD_SPRITE_DRAWER();
    Queue(kNameCursorLayer, cursor->x, cursor->y,
          ArenaShapeAt(kArenaShapeKeyHighlight0, cursor->highlightSize % kArenaKeyHighlightSizes),
          pulsing + kUnderBg1);
    // The caret does not glide: it jumps with its offset along the line under the name. It has no
    // priority bits, so it stands in front of the name's frame.
    Queue(kNameCursorLayer, 96 + cursor->caretOffset, 48, kArenaShapeCaret, pulsing);
  }
  // The name is written on its frame. The frame and the hints take the
  // colours the name entry loads for them into their own bank.
  const int framed = kNameEntryFramePalette + kArenaWidgetTiles;
  Queue(kNameCursorLayer, 96, 32, kArenaShapeNameFrameRight, framed + kUnderBg0);
  Queue(kNameCursorLayer, 80, 32, kArenaShapeNameFrameLeft, framed + kUnderBg0);
  Queue(kNameCursorLayer, 196, 120, kArenaShapeButtonHint, framed);
  Queue(kNameCursorLayer, 196, 136, kArenaShapeButtonHint, framed);
  StepArenaColorCycle(kArenaCycleNameCursor);
}

constexpr ProcCommand kNameEntryCursorScript[] = {
    ProcCmdSetRoutine(DrawNameEntryCursor),
    ProcCmdEnd(),
};

// ---- Rules pointer and bullets ----

void DrawRuleBullets() {
  for (int i = 0; i < 3; ++i) {
    Queue(kRulesBulletLayer, 32, 48 + 24 * i, kArenaShapeRuleBullet, kWidgetPalette + kArenaWidgetTiles);
  }
}

void DrawRulesPointer(Proc* proc) {
  RulesPointerState* pointer = ProcUserArea<RulesPointerState>(proc);
  DrawRuleBullets();
  // The sum of this frame's and the last frame's rule: a change shows one
  // frame half-way.
  DrawStaticPointingHand(32, 48 + 12 * (pointer->rule + pointer->previousRule));
  DrawPointingHand(pointer->x, pointer->y);
  DrawArenaMarker(192, 16);
  // This must follow the drawing above; done earlier, the sum would hold the new rule twice and
  // the half-way frame would be lost.
  pointer->previousRule = pointer->rule;
}

constexpr ProcCommand kRulesPointerScript[] = {
    ProcCmdSetRoutine(DrawRulesPointer),
    ProcCmdEnd(),
};

// Gives DrawRuleBullets the signature a proc routine needs. The bullets are at fixed places, so
// the proc keeps no state.
void DrawRuleBulletsProc(Proc*) { DrawRuleBullets(); }

constexpr ProcCommand kRulesBulletsScript[] = {
    ProcCmdSetRoutine(DrawRuleBulletsProc),
    ProcCmdEnd(),
};

// ---- Selection burst ----

void DrawSelectBurst(Proc* proc) {
  SelectBurstState* burst = ProcUserArea<SelectBurstState>(proc);
  // Tested before the spread table is read, so the frame is a valid index below. The call after
  // the last spread draws nothing and stops the routine.
  if (burst->frame >= kArenaBurstFrames) {
    ProcStopRoutine(proc);
    return;
  }
  StepArenaColorCycle(kArenaCycleSelectBurst, burst->frame);
  const ArenaBurstSpread spread = kArenaBurstSpreads[burst->frame];
  const int attribute = ArenaColorCycleAttribute(kArenaCycleSelectBurst) + kArenaWidgetTiles;
  const int x = burst->x;
  const int y = burst->y;
  // The four pieces move apart by c sideways and b up and down; the right pair has 16 more, so at
  // c = 0 it starts 16 pixels from the left pair. With c = 8 and b = 4 around (100, 60) the pieces
  // are at x 92 and 124, y 56 and 64.
  Queue(kSelectBurstLayer, x - spread.c, y - spread.b, kArenaShapeBurstTopLeft, attribute);
  Queue(kSelectBurstLayer, x + spread.c + 16, y - spread.b, kArenaShapeBurstTopRight, attribute);
  Queue(kSelectBurstLayer, x - spread.c, y + spread.b, kArenaShapeBurstBottomLeft, attribute);
  Queue(kSelectBurstLayer, x + spread.c + 16, y + spread.b, kArenaShapeBurstBottomRight, attribute);
  ++burst->frame;
}

constexpr ProcCommand kSelectBurstScript[] = {
    ProcCmdSetRoutine(DrawSelectBurst),
    ProcCmdEnd(),
};

// ---- Link player markers ----

void DrawLinkPlayerMarkers(Proc* proc) {
  KVD_SPRITE_DRAWER();
  LinkPlayerMarkersState* markers = ProcUserArea<LinkPlayerMarkersState>(proc);
  for (int i = 0; i < kLinkPlayerPositions; ++i) {
    int16_t& scale = markers->scale[i];
    // The selected label grows by 8 a frame from 256 to 336, ten frames, while the others shrink
    // at the same rate. A selection of -1 matches no position, so all labels return to natural
    // size.
    if (markers->selection == i) {
      scale = static_cast<int16_t>(std::min(scale + kLinkLabelStep, kLinkLabelLarge));
    } else {
      scale = static_cast<int16_t>(std::max(scale - kLinkLabelStep, kLinkLabelNatural));
    }
    // Each position uses the affine group of its own number, 0 to 3. DrawTeamListPanel writes
    // group 0 as well, for its start prompt.
    SetAngleZeroAffine(i, scale, scale);
    const int y = markers->y + 24 * i;
    const int bank = (kArenaTeamColorBank + i) << 12;
    Queue(kLinkMarkerLayer, markers->x, y, kArenaShapePlayerMarker, bank + kArenaWidgetTiles);
    Queue(kLinkMarkerLayer, markers->x - 48, y, ArenaShapeAt(kArenaShapePlayerLabel0, i),
          bank + kArenaWidgetTiles);
  }
  // The range test keeps the pointer away when nobody is selected. The colour cycle is stepped
  // inside it, so it also pauses then.
  if (markers->selection >= 0 && markers->selection < kLinkPlayerPositions) {
    const int y = markers->y + 24 * markers->selection + 8;
    const int pointer = ArenaColorCycleAttribute(kArenaCyclePlayerMarkers) + kArenaWidgetTiles;
    Queue(kLinkMarkerLayer, markers->x - 72, y, kArenaShapePlayerPointerLeft, pointer);
    Queue(kLinkMarkerLayer, markers->x - 72 + 18, y, kArenaShapePlayerPointerRight, pointer);
    StepArenaColorCycle(kArenaCyclePlayerMarkers);
  }
}

constexpr ProcCommand kLinkPlayerMarkersScript[] = {
    ProcCmdSetRoutine(DrawLinkPlayerMarkers),
    ProcCmdEnd(),
};

// ---- Result highlight ----

void DrawRankHighlight(Proc* proc) {
  const RankHighlightState* highlight = ProcUserArea<RankHighlightState>(proc);
  // The highlight shows only for y from 31 to 152. Outside that range the routine returns before
  // the step below, so the colour cycle waits too.
  if (highlight->y <= 30 || highlight->y > 152) return;
  Queue(kRankHighlightLayer, highlight->x, highlight->y, kArenaShapeRankHighlight,
        ArenaColorCycleAttribute(kArenaCycleRankHighlight) + kUnderBg1 + kArenaWidgetTiles);
  StepArenaColorCycle(kArenaCycleRankHighlight);
}

constexpr ProcCommand kRankHighlightScript[] = {
    ProcCmdSetRoutine(DrawRankHighlight),
    ProcCmdEnd(),
};

// Finds a running widget's state by the script that started it; null when no such proc runs, which
// callers must test. T must be the state type that script's draw routine uses, as nothing checks
// it.
template <typename T>
T* StateOf(const ProcCommand* script) {
  Proc* proc = ProcFindByScript(script);
  return proc ? ProcUserArea<T>(proc) : nullptr;
}

// The panel of a proc, or of the running panel proc when none is given.
TeamListPanelState* PanelOf(Proc* proc) {
  // A proc that is passed in is taken to be a team list panel without a look at its script;
  // another widget's proc would have its user area read as panel state.
  return proc ? ProcUserArea<TeamListPanelState>(proc) : StateOf<TeamListPanelState>(kTeamListPanelScript);
}

}  // namespace

// ---- Lobby buttons ----

Proc* StartLobbyButton(Proc* parent, int x, int y, int entry, int state) {
  Proc* proc = ProcSpawn(kLobbyButtonScript, parent);
  LobbyButtonState* button = LobbyButton(proc);
  *button = {};
  button->x = static_cast<int16_t>(x);
  button->y = static_cast<int16_t>(y);
  button->entry = static_cast<uint8_t>(entry);
  button->state = static_cast<uint8_t>(state);
  // Offsets 0 and 52 and speeds of 4 are the resting values of LobbyButtonArrows, so the arrows
  // turn slowly in place until KickLobbyButtonArrows disturbs them.
  button->leftOffset = 0;
  button->rightOffset = 52;
  button->leftSpeed = 4;
  button->rightSpeed = 4;
  return proc;
}

// Passes null through, which makes the setters below do nothing for a button that was not started.
LobbyButtonState* LobbyButton(Proc* proc) { return proc ? ProcUserArea<LobbyButtonState>(proc) : nullptr; }

void MoveLobbyButton(Proc* proc, int x, int y) {
  if (LobbyButtonState* button = LobbyButton(proc)) {
    button->x = static_cast<int16_t>(x);
    button->y = static_cast<int16_t>(y);
  }
}

void SetLobbyButtonState(Proc* proc, int state) {
  if (LobbyButtonState* button = LobbyButton(proc)) button->state = static_cast<uint8_t>(state);
}

void SetLobbyButtonInFront(Proc* proc, bool inFront) {
  if (LobbyButtonState* button = LobbyButton(proc)) button->inFront = inFront ? 1 : 0;
}

void KickLobbyButtonArrows(Proc* proc, int leftOffset, int rightOffset, int leftSpeed, int rightSpeed) {
  if (LobbyButtonState* button = LobbyButton(proc)) {
    // Values are narrowed to 8 bits, signed for offsets and unsigned for speeds. A left offset of
    // -6 or a right one of 58 takes six steps to come back, about 24 frames of being highlighted.
    button->leftOffset = static_cast<int8_t>(leftOffset);
    button->rightOffset = static_cast<int8_t>(rightOffset);
    button->leftSpeed = static_cast<uint8_t>(leftSpeed);
    button->rightSpeed = static_cast<uint8_t>(rightSpeed);
  }
}

// ---- Scroll bar ----

void ComputeArenaScrollThumb(ArenaScrollBarState* bar) {
  // A list without rows has no thumb: both values divide by the rows.
  if (bar->rows == 0) {
    bar->thumbLength = 0;
    bar->thumbStep = 0;
    return;
  }
  // The length is in track pieces of 8 pixels. For 10 rows with 6 visible it is 10, an 80-pixel
  // track, and the thumb is 10 * 6 * 8 / 10 = 48 pixels, the visible share of the track.
  const int length = 2 * bar->visible - 2;
  bar->thumbLength = static_cast<int16_t>(length * bar->visible * 8 / bar->rows);
  // Track pixels over list pixels (16 a row) in 1/256, hence 8 * 256 = 2048. For 10 rows and
  // length 10 this is 128, half a pixel of thumb per pixel scrolled; at the end of the list,
  // position 64, the thumb has moved 32 and its 48 pixels end exactly at 80.
  bar->thumbStep = static_cast<int16_t>(length * 2048 / (16 * bar->rows));
}

int LayoutArenaScrollBar(const ArenaScrollBarState* bar, ArenaScrollPiece* pieces) {
  int n = 0;
  auto put = [&](ArenaShape shape, int y) {
    // The caller's array must hold kMaxArenaScrollPieces entries; pieces beyond that are dropped.
    if (n < kMaxArenaScrollPieces) pieces[n++] = {static_cast<uint8_t>(shape), static_cast<int16_t>(y)};
  };
  // Repeats the test of DrawArenaScrollBar because this function can also be called directly.
  if (bar->rows == 0 || bar->visible >= bar->rows) return 0;
  const int length = 2 * bar->visible - 2;
  const int y = bar->y;
  const int position = bar->position;
  // An arrow is shown only when there is something to scroll to on its side.
  if (position != 0)
    put(ArenaShapeAt(kArenaShapeScrollUpArrow0, (bar->upCounter / 8) % kArenaArrowFrames), y - 1);
  // Position counts pixels and is cut down to whole rows. With 10 rows and 6 visible the down
  // arrow stays up to position 63 (3 + 6 < 10) and goes at 64.
  if (position / 16 + bar->visible < bar->rows) {
    put(ArenaShapeAt(kArenaShapeScrollDownArrow0, (bar->downCounter / 8) % kArenaArrowFrames),
        y + 8 * length + 9);
  }
  for (int i = 0; i < length; ++i) put(kArenaShapeScrollTrack, y + 8 + 8 * i);
  const int thumb = bar->thumbLength;
  // The step is in 1/256, so the shift brings the product back to pixels: position 64 with step
  // 128 gives 32.
  const int u = y + 8 + ((position * bar->thumbStep) >> 8);
  if (thumb > 7) {
    // Whole pieces are 8 pixels high, and the end piece is set back from the thumb's bottom edge
    // to cover the remainder. A thumb of 20 has pieces at u and u + 8 and its end at u + 12,
    // overlapping the second. Below 8 pixels no thumb is laid out.
    const int pieceCount = thumb < 16 ? 1 : thumb / 8;
    for (int i = 0; i < pieceCount; ++i) put(kArenaShapeScrollThumb, u + 8 * i);
    put(kArenaShapeScrollThumbEnd, u + thumb - 8);
  }
  put(kArenaShapeScrollTopCap, y);
  put(kArenaShapeScrollBottomCap, y + 8 * length + 1);
  return n;
}

Proc* StartArenaScrollBar(int x, int y, int rows, int visible, int position, Proc* parent) {
  Proc* proc = ProcSpawn(kArenaScrollBarScript, parent);
  ArenaScrollBarState* bar = ProcUserArea<ArenaScrollBarState>(proc);
  *bar = {};
  bar->x = static_cast<int16_t>(x);
  bar->y = static_cast<int16_t>(y);
  bar->rows = static_cast<uint8_t>(rows);
  bar->visible = static_cast<uint8_t>(visible);
  bar->position = static_cast<uint8_t>(position);
  // Equal at the start, so the first draw does not take the opening position for a scroll.
  bar->lastPosition = bar->position;
  ComputeArenaScrollThumb(bar);
  return proc;
}

ArenaScrollBarState* FindArenaScrollBar() { return StateOf<ArenaScrollBarState>(kArenaScrollBarScript); }

void UpdateArenaScrollBar(int rows, int position) {
  if (ArenaScrollBarState* bar = FindArenaScrollBar()) {
    // The thumb must be worked out again whenever the rows change. The last position is left
    // alone, since the next draw compares with it to see which way the list moved.
    bar->rows = static_cast<uint8_t>(rows);
    bar->position = static_cast<uint8_t>(position);
    ComputeArenaScrollThumb(bar);
  }
}

// ---- Team list panels ----

Proc* StartTeamListPanels(Proc* parent, int actionRows, const bool markers[kTeamListPanelRows]) {
  // Ends an earlier panel first, so a lookup by script with a null proc finds the one started
  // here.
  EndProcsOfScript(kTeamListPanelScript);
  Proc* proc = ProcSpawn(kTeamListPanelScript, parent);
  TeamListPanelState* panel = ProcUserArea<TeamListPanelState>(proc);
  *panel = {};
  panel->actionRows = static_cast<uint8_t>(actionRows);
  panel->practice = gLinkArena.mode == kArenaModePractice ? 1 : 0;
  panel->actionActive = 1;
  // Clearing alone would leave 0, which counts as a marker to draw.
  panel->teamMarkerY = -1;
  for (int i = 0; i < kTeamListPanelRows; ++i) {
    // A null markers array means that no row is marked.
    panel->marked[i] = markers && markers[i] ? 1 : 0;
    panel->offset[i] = kTeamListSlideOut;
  }
  // The list's rows stand on background 1, scrolled 40 pixels up at the top.
  const int position = (40 + GetBgScrollY(1)) & 0xFF;
  StartArenaScrollBar(225, 40, kTeamListTeamRows, kTeamListVisibleRows, position, proc);
  // The unit rows start shifted by the same position: at 16 the first row is at 24, outside the
  // limits. Both children read the scroll only here, so later scrolling must be passed on through
  // UpdateArenaScrollBar and MoveTeamUnitPanel.
  StartTeamUnitPanel(proc, kTeamUnitPanelX, 40 - position, 39, 136);
  return proc;
}

TeamListPanelState* FindTeamListPanel() { return StateOf<TeamListPanelState>(kTeamListPanelScript); }

void SetTeamListActionColumn(Proc* proc, bool active) {
  if (TeamListPanelState* panel = PanelOf(proc)) panel->actionActive = active ? 1 : 0;
}

void SetTeamListRowMarker(Proc* proc, int row) {
  if (TeamListPanelState* panel = PanelOf(proc)) {
    // Marking one row clears the others; a row outside 0 to 4 clears them all.
    // SetTeamListRowMarked changes a single row instead and ignores one out of range.
    for (int i = 0; i < kTeamListPanelRows; ++i) panel->marked[i] = i == row ? 1 : 0;
  }
}

void SetTeamListRowMarked(Proc* proc, int row, bool marked) {
  TeamListPanelState* panel = PanelOf(proc);
  if (panel && row >= 0 && row < kTeamListPanelRows) panel->marked[row] = marked ? 1 : 0;
}

void SetTeamListTeamMarker(Proc* proc, int y) {
  if (TeamListPanelState* panel = PanelOf(proc)) panel->teamMarkerY = static_cast<int16_t>(y);
}

void SetTeamListRowOffsets(Proc* proc, int offset) {
  if (TeamListPanelState* panel = PanelOf(proc)) {
    // Outside practice the offsets do not stay as set: DrawTeamListPanel moves them a pixel a
    // frame towards their resting place.
    for (int8_t& row : panel->offset) row = static_cast<int8_t>(offset);
  }
}

bool IsTeamListStartPromptRunning(Proc* proc) {
  const TeamListPanelState* panel = PanelOf(proc);
  // Still true after the prompt has reached full size, since the counter never falls by itself.
  return panel && panel->promptCounter != 0;
}

void StartTeamListStartPrompt(Proc* proc, int counter) {
  if (TeamListPanelState* panel = PanelOf(proc)) {
    // Zero or a negative counter removes the prompt. Outside practice the counter is stored but
    // neither drawn nor advanced.
    panel->promptCounter = static_cast<uint16_t>(std::clamp(counter, 0, kTeamListPromptFull));
  }
}

Proc* StartTeamUnitPanel(Proc* parent, int x, int firstRowY, int lower, int upper) {
  Proc* proc = ProcSpawn(kTeamUnitPanelScript, parent);
  TeamUnitPanelState* panel = ProcUserArea<TeamUnitPanelState>(proc);
  // All four fields are set here, so the state needs no clearing first.
  panel->x = static_cast<int16_t>(x);
  panel->firstRowY = static_cast<int16_t>(firstRowY);
  panel->lower = static_cast<int16_t>(lower);
  panel->upper = static_cast<int16_t>(upper);
  return proc;
}

void MoveTeamUnitPanel(int delta) {
  if (TeamUnitPanelState* panel = StateOf<TeamUnitPanelState>(kTeamUnitPanelScript)) {
    panel->firstRowY = static_cast<int16_t>(panel->firstRowY + delta);
  }
}

// ---- Name-entry cursor ----

Proc* StartNameEntryCursor(Proc* parent, int x, int y) {
  Proc* proc = ProcSpawn(kNameEntryCursorScript, parent);
  NameEntryCursorState* cursor = ProcUserArea<NameEntryCursorState>(proc);
  *cursor = {};
  // Position and target start equal, so the cursor appears in place instead of gliding in.
  cursor->x = cursor->targetX = static_cast<int16_t>(x);
  cursor->y = cursor->targetY = static_cast<int16_t>(y);
  return proc;
}

void SetNameEntryCursor(Proc* proc, int targetX, int targetY, int caretOffset, int highlightSize, int page) {
  if (!proc) return;
  NameEntryCursorState* cursor = ProcUserArea<NameEntryCursorState>(proc);
  // Only the target is set; DrawNameEntryCursor moves the cursor there over the next frames. The
  // caret and highlight size change at once.
  cursor->targetX = static_cast<int16_t>(targetX);
  cursor->targetY = static_cast<int16_t>(targetY);
  cursor->caretOffset = static_cast<int16_t>(caretOffset);
  cursor->highlightSize = static_cast<uint8_t>(highlightSize);
  cursor->page = static_cast<uint8_t>(page);
}

// ---- Rules pointer ----

Proc* StartRulesPointer(Proc* parent) {
  Proc* proc = ProcSpawn(kRulesPointerScript, parent);
  *ProcUserArea<RulesPointerState>(proc) = {};
  return proc;
}

void SetRulesPointer(Proc* proc, int rule, int x, int y) {
  if (!proc) return;
  RulesPointerState* pointer = ProcUserArea<RulesPointerState>(proc);
  // The previous rule is left to DrawRulesPointer, which needs the old value for its half-way
  // frame.
  pointer->rule = static_cast<uint8_t>(rule);
  pointer->x = static_cast<int16_t>(x);
  pointer->y = static_cast<int16_t>(y);
}

// Takes no parent from the caller, so it does not hang under a given screen's proc;
// EndRulesBullets ends it. The rules pointer draws the same bullets itself.
Proc* StartRulesBullets() { return ProcSpawn(kRulesBulletsScript, ProcTree(3)); }

void EndRulesBullets() { EndProcsOfScript(kRulesBulletsScript); }

// ---- Selection burst ----

Proc* StartArenaSelectBurst(Proc* parent, int x, int y) {
  Proc* proc = ProcTrySpawn(kSelectBurstScript, parent);
  // Unlike the other Start functions, this one can return null, and callers must allow for that.
  if (!proc) return nullptr;
  SelectBurstState* burst = ProcUserArea<SelectBurstState>(proc);
  burst->x = static_cast<int16_t>(x);
  burst->y = static_cast<int16_t>(y);
  burst->frame = 0;
  return proc;
}

// ---- Link player markers ----

Proc* StartLinkPlayerMarkers(int x, int y, Proc* parent) {
  Proc* proc = ProcSpawn(kLinkPlayerMarkersScript, parent);
  LinkPlayerMarkersState* markers = ProcUserArea<LinkPlayerMarkersState>(proc);
  *markers = {};
  markers->x = static_cast<int16_t>(x);
  markers->y = static_cast<int16_t>(y);
  // Cleared state would select position 0, so none is set explicitly.
  markers->selection = -1;
  for (int16_t& scale : markers->scale) scale = kLinkLabelNatural;
  return proc;
}

void EndLinkPlayerMarkers() { EndProcsOfScript(kLinkPlayerMarkersScript); }

Proc* FindLinkPlayerMarkers() { return ProcFindByScript(kLinkPlayerMarkersScript); }

void SetLinkPlayerSelection(int selection) {
  if (LinkPlayerMarkersState* markers = StateOf<LinkPlayerMarkersState>(kLinkPlayerMarkersScript)) {
    // Only the selection changes here; the labels grow and shrink in the draw routine, so a quick
    // change of selection carries on from their present sizes.
    markers->selection = static_cast<int8_t>(selection);
  }
}

// ---- Result highlight ----

Proc* StartRankHighlight(int x, int y, Proc* parent) {
  Proc* proc = ProcSpawn(kRankHighlightScript, parent);
  RankHighlightState* highlight = ProcUserArea<RankHighlightState>(proc);
  highlight->x = static_cast<int16_t>(x);
  highlight->y = static_cast<int16_t>(y);
  return proc;
}

// Callers get the live state and can move the highlight by writing to it; null when none is
// running.
RankHighlightState* FindRankHighlight() { return StateOf<RankHighlightState>(kRankHighlightScript); }
