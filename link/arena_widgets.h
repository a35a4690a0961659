// The arena screens' shared frame and sprite widgets: background layout,
// blends, the screen title, the lobby's buttons, the team list's panels and
// scroll bar, the selection burst and the small window.
#pragma once

struct Proc;

void ResetLinkArenaDisplay();   // the arena background layout and priorities
void SetArenaBlend();           // alpha 16/4, BG2 over BG3
void SetArenaBlendNoWindows();  // the same, windows off
void StartArenaTitlePicture(Proc* parent, int picture, int tileOffset);  // offset 0: 0x5C00

// The lobby's mode buttons.
Proc* StartLobbyButton(Proc* parent, int x, int y, int entry, int state);
void MoveLobbyButton(Proc* button, int x, int y);
void SetLobbyButtonState(Proc* button, int state);  // 0 not offered, 1 offered, 2 highlighted
void KickLobbyButtonArrows(Proc* button, int leftOffset, int rightOffset, int leftSpeed, int rightSpeed);
void StartArenaSelectBurst(Proc* parent, int x, int y);

// The team list's panels: action rows, unit sprites and the scroll bar.
constexpr int kTeamListPanelRows = 5;
Proc* StartTeamListPanels(Proc* parent, int actionRows, const bool markers[kTeamListPanelRows]);
void SetTeamListActionColumn(Proc* panel, bool active);  // inactive: no row marker
void SetTeamListRowMarker(Proc* panel, int row);         // the marked action row
void SetTeamListTeamMarker(Proc* panel, int y);          // negative: none
void SetTeamListRowOffsets(Proc* panel, int offset);     // all five rows
bool IsTeamListStartPromptRunning(Proc* panel);
void StartTeamListStartPrompt(Proc* panel, int counter);
void MoveTeamUnitPanel(int delta);
void UpdateArenaScrollBar(int rows, int position);

void LoadArenaWindowGraphics();
void DrawArenaWindow(int x, int y);
