#include "link/arena_frame.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the arena screen frame and its widgets; each call is
// recorded and draws nothing.
void ResetLinkArenaDisplay() { NotBuilt("arena frame", "ResetLinkArenaDisplay"); }
void SetArenaBlend() { NotBuilt("arena frame", "SetArenaBlend"); }
void StartArenaTitlePicture(Proc* parent, int picture, int tileOffset) {
  NotBuilt("arena frame", "StartArenaTitlePicture", {parent != nullptr, picture, tileOffset});
}
Proc* StartNameEntryCursor(Proc* parent, int x, int y) {
  NotBuilt("arena frame", "StartNameEntryCursor", {parent != nullptr, x, y});
  return nullptr;
}
void SetNameEntryCursor(Proc* cursor, int x, int y, int caretOffset, int highlightSize, int page) {
  NotBuilt("arena frame", "SetNameEntryCursor", {cursor != nullptr, x, y, caretOffset, highlightSize, page});
}
void LoadArenaWindowGraphics() { NotBuilt("arena frame", "LoadArenaWindowGraphics"); }
void DrawArenaWindow(int x, int y) { NotBuilt("arena frame", "DrawArenaWindow", {x, y}); }
