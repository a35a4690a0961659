#include "link/link_arena.h"

#include "events/event_interpreter.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/not_built.h"

namespace {

constexpr uint32_t kEraseSaveEventScript = 0x087C021C;

}  // namespace

// NOT BUILT YET: the link arena never runs.
bool IsLinkArenaMode() { return NotBuiltAnswer("link arena", "IsLinkArenaMode", 0) != 0; }

// NOT BUILT YET: the team terminal's source slot; nothing is kept.
void ResetArenaTeamSourceSlot() { NotBuilt("link arena", "ResetArenaTeamSourceSlot"); }

// NOT BUILT YET: the link arena's menus; the call is noted and the
// controller goes on at once.
void StartLinkArena(Proc* controller) { NotBuilt("link arena", "StartLinkArena", {controller != nullptr}); }

void StartEraseSaveEvent() {
  const uint8_t* script = RomData(kEraseSaveEventScript);
  if (!script) {
    LogWarning("the erase-save event is not in the ROM");
    return;
  }
  StartEvent(script, kEventKindScreen);
}

// NOT BUILT YET: the link arena's screen; only recorded.
void ReloadArenaSpriteTiles() { NotBuilt("link arena", "ReloadArenaSpriteTiles", {}); }
