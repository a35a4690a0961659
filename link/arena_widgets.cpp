#include "link/arena_widgets.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the arena's frame and sprite widgets. Each stand-in is only
// recorded; starters start nothing and answer null, and every other routine
// takes a null proc.
void ResetLinkArenaDisplay() { NotBuilt("arena widgets", "ResetLinkArenaDisplay"); }
void SetArenaBlend() { NotBuilt("arena widgets", "SetArenaBlend"); }
void SetArenaBlendNoWindows() { NotBuilt("arena widgets", "SetArenaBlendNoWindows"); }
void StartArenaTitlePicture(Proc*, int picture, int tileOffset) {
  NotBuilt("arena widgets", "StartArenaTitlePicture", {picture, tileOffset});
}
Proc* StartLobbyButton(Proc*, int x, int y, int entry, int state) {
  NotBuilt("arena widgets", "StartLobbyButton", {x, y, entry, state});
  return nullptr;
}
void MoveLobbyButton(Proc*, int x, int y) { NotBuilt("arena widgets", "MoveLobbyButton", {x, y}); }
void SetLobbyButtonState(Proc*, int state) { NotBuilt("arena widgets", "SetLobbyButtonState", {state}); }
void KickLobbyButtonArrows(Proc*, int leftOffset, int rightOffset, int leftSpeed, int rightSpeed) {
  NotBuilt("arena widgets", "KickLobbyButtonArrows", {leftOffset, rightOffset, leftSpeed, rightSpeed});
}
void StartArenaSelectBurst(Proc*, int x, int y) {
  NotBuilt("arena widgets", "StartArenaSelectBurst", {x, y});
}
Proc* StartTeamListPanels(Proc*, int actionRows, const bool*) {
  NotBuilt("arena widgets", "StartTeamListPanels", {actionRows});
  return nullptr;
}
void SetTeamListActionColumn(Proc*, bool active) {
  NotBuilt("arena widgets", "SetTeamListActionColumn", {active ? 1 : 0});
}
void SetTeamListRowMarker(Proc*, int row) { NotBuilt("arena widgets", "SetTeamListRowMarker", {row}); }
void SetTeamListTeamMarker(Proc*, int y) { NotBuilt("arena widgets", "SetTeamListTeamMarker", {y}); }
void SetTeamListRowOffsets(Proc*, int offset) {
  NotBuilt("arena widgets", "SetTeamListRowOffsets", {offset});
}
bool IsTeamListStartPromptRunning(Proc*) {
  return NotBuiltAnswer("arena widgets", "IsTeamListStartPromptRunning", 0) != 0;
}
void StartTeamListStartPrompt(Proc*, int counter) {
  NotBuilt("arena widgets", "StartTeamListStartPrompt", {counter});
}
void MoveTeamUnitPanel(int delta) { NotBuilt("arena widgets", "MoveTeamUnitPanel", {delta}); }
void UpdateArenaScrollBar(int rows, int position) {
  NotBuilt("arena widgets", "UpdateArenaScrollBar", {rows, position});
}
void LoadArenaWindowGraphics() { NotBuilt("arena widgets", "LoadArenaWindowGraphics"); }
void DrawArenaWindow(int x, int y) { NotBuilt("arena widgets", "DrawArenaWindow", {x, y}); }
