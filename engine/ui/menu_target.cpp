// The per-frame routine of the map target selection: a ring of candidates
// walked with the direction keys, answered like a menu.
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/ui/common.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"

namespace {

// Runs one frame of the target selection: it follows the candidates' links, reports a change of
// target, lets at most one key callback answer and carries out the action bits that come back. The
// move comes before the keys A, B and R, so a callback gets the candidate reached in the same
// frame.
constexpr uint16_t kTargetBackKeys = kKeyLeft | kKeyUp;
constexpr uint16_t kTargetForwardKeys = kKeyRight | kKeyDown;
constexpr int kCursorStyleFrozen = 4;
constexpr int kCursorStyleGliding = 2;

void DrawTargetCursor(const TargetCandidate* entry, int style) {
  // Candidates are placed in 16-pixel map squares: x 5, y 3 is drawn at 80, 48.
  if (gInterfaceHooks.drawMapCursor) gInterfaceHooks.drawMapCursor(entry->x * 16, entry->y * 16, style);
}

TargetAction ChosenCallback(const TargetSelectionState* s, uint16_t pressed) {
  // An override replaces the definition's onSelect; the two are not both called.
  if (pressed & kKeyA) return s->selectOverride ? s->selectOverride : s->definition->onSelect;
  if (pressed & kKeyB) return s->definition->onCancel;
  if (pressed & kKeyR) return s->definition->onHelp;
  return nullptr;
}

}  // namespace

void TargetSelectionLoop(Proc* proc) {
  TargetSelectionState* s = ProcUserArea<TargetSelectionState>(proc);
  if (s->flags & kTargetFlagFrozen) {
    DrawTargetCursor(s->current, kCursorStyleFrozen);
    return;
  }
  TargetCandidate* old = s->current;
  const uint16_t repeated = gKeyState->repeated;
  // A null link stops the walk at that candidate. Back is applied before forward, so with both
  // held the two steps cancel out where the links mirror each other, and no switch is reported.
  if ((repeated & kTargetBackKeys) && s->current->previous) s->current = s->current->previous;
  if ((repeated & kTargetForwardKeys) && s->current->next) s->current = s->current->next;
  if (s->current != old) {
    // The state already names the new candidate here, so the one being left is passed from the
    // saved pointer.
    if (s->definition->onSwitchOut) s->definition->onSwitchOut(proc, old);
    if (s->definition->onSwitchIn) s->definition->onSwitchIn(proc, s->current);
    PlayInterfaceSound(kSoundTargetChange);
  }

  // Only the highest of A, B and R counts, even when it has no callback.
  const TargetAction callback = ChosenCallback(s, gKeyState->newPresses);
  const MenuAction action = callback ? callback(proc, s->current) : 0;
  const bool ended = action & kMenuActionClose;
  if (ended) {
    // onEnd runs while the process still exists. After ProcTerminate only local values are used,
    // and the return below comes before the state is read again.
    if (s->definition->onEnd) s->definition->onEnd(proc);
    if (s->flags & kTargetFlagPausedLogic) ResumeLogicProcs();
    ProcTerminate(proc);
  }
  if (action & kMenuActionSoundConfirm) PlayInterfaceSound(kSoundConfirm);
  if (action & kMenuActionSoundCancel) PlayInterfaceSound(kSoundCancel);
  if (action & kMenuActionClearLayers) ClearTextLayers();
  if ((action & kMenuActionEndFace) && gInterfaceHooks.endFaceSlot) gInterfaceHooks.endFaceSlot(0);
  // An ended selection neither scrolls the camera nor draws its cursor.
  if (ended || (action & kMenuActionHandled)) return;

  const TargetCandidate* entry = s->current;
  const auto startScroll = gInterfaceHooks.startCameraScroll;
  if (startScroll && startScroll(proc, entry->x, entry->y)) return;
  DrawTargetCursor(entry, kCursorStyleGliding);
}
