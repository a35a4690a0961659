// The link arena screens' sprite widgets: the lobby's mode buttons, the team
// list's panels and scroll bar, the name-entry cursor, the rules pointer, the
// selection burst, the link players' markers and the result highlight. Each is
// a proc under its screen's proc, so it ends with the screen.
#pragma once

#include <cstdint>

#include "link/arena_frame.h"

struct Proc;

// Object tiles of the arena screens' frame graphics (VRAM 0x06014800).
constexpr int kArenaWidgetTiles = 0x240;

// Lobby buttons.
constexpr int kLobbyButtonLayer = 4;
constexpr int kLobbyArrowLayer = 0;
constexpr int kLobbyPracticeEntry = 1;
constexpr int kLobbyButtonPulseSteps = 32;
struct LobbyButtonState {
  int16_t x;
  int16_t y;
  uint8_t entry;
  uint8_t state;  // 0 not offered, 1 offered, 2 highlighted, 3
  uint8_t pulse;  // 0..31
  int8_t leftOffset;
  int8_t rightOffset;
  uint8_t leftSpeed;
  uint8_t rightSpeed;
  uint16_t leftFrames;  // frame accumulators, a frame per 32
  uint16_t rightFrames;
  uint8_t inFront;  // drawn a layer nearer, over the other buttons
};
Proc* StartLobbyButton(Proc* parent, int x, int y, int entry, int state);
void MoveLobbyButton(Proc* proc, int x, int y);
void SetLobbyButtonState(Proc* proc, int state);
// The chosen button in front of the others, which slide under it.
void SetLobbyButtonInFront(Proc* proc, bool inFront);
void KickLobbyButtonArrows(Proc* proc, int leftOffset, int rightOffset, int leftSpeed, int rightSpeed);
LobbyButtonState* LobbyButton(Proc* proc);

// Scroll bar: a track of L = 2 x visible - 2 pieces beside a list of `rows`
// rows, `position` pixels scrolled.
constexpr int kArenaScrollBarLayer = 4;
struct ArenaScrollBarState {
  int16_t x;
  int16_t y;
  uint8_t rows;
  uint8_t visible;
  uint8_t position;
  uint8_t lastPosition;
  int16_t thumbLength;  // T, pixels
  int16_t thumbStep;    // S, thumb pixels per position pixel in 1/256
  uint8_t upCounter;
  uint8_t downCounter;
};
struct ArenaScrollPiece {
  uint8_t shape;  // ArenaShape
  int16_t y;
};
constexpr int kMaxArenaScrollPieces = 64;
// The pieces of a bar as drawn, at the bar's x, in drawing order; the count.
int LayoutArenaScrollBar(const ArenaScrollBarState* bar, ArenaScrollPiece* pieces);
void ComputeArenaScrollThumb(ArenaScrollBarState* bar);
Proc* StartArenaScrollBar(int x, int y, int rows, int visible, int position, Proc* parent);
void UpdateArenaScrollBar(int rows, int position);
ArenaScrollBarState* FindArenaScrollBar();

// Team list panels.
constexpr int kTeamListPanelRows = 5;
constexpr int kTeamListSlideOut = -8;
constexpr int kTeamListFrameX = 88;
constexpr int kTeamListFrameY = 32;
constexpr int kTeamListFrameLayer = 0;
constexpr int kTeamListOtherFrameLayer = 11;
constexpr int kTeamListRowLayer = 2;
constexpr int kTeamListPracticeLayer = 4;
constexpr int kTeamListTeamRows = 10;
constexpr int kTeamListVisibleRows = 6;
constexpr int kTeamListPromptFull = 256;
struct TeamListPanelState {
  uint8_t actionRows;
  uint8_t practice;
  uint8_t actionActive;
  uint8_t marked[kTeamListPanelRows];
  int8_t offset[kTeamListPanelRows];
  int16_t teamMarkerY;     // negative: none
  uint16_t promptCounter;  // 0: no start prompt
};
// The panels follow the arena's mode (practice or not) and background 1's
// scroll (the rows already scrolled past) as they stand at the start.
Proc* StartTeamListPanels(Proc* parent, int actionRows, const bool markers[kTeamListPanelRows]);
TeamListPanelState* FindTeamListPanel();
// Each takes the panel proc, or null for the running one.
void SetTeamListActionColumn(Proc* panel, bool active);
void SetTeamListRowMarker(Proc* panel, int row);  // the one marked row; negative: none
void SetTeamListRowMarked(Proc* panel, int row, bool marked);
void SetTeamListTeamMarker(Proc* panel, int y);       // negative: none
void SetTeamListRowOffsets(Proc* panel, int offset);  // every row; the practice slides
bool IsTeamListStartPromptRunning(Proc* panel);
void StartTeamListStartPrompt(Proc* panel, int counter);  // grows by 16 a frame up to 256

constexpr int kTeamUnitPanelLayer = 4;
constexpr int kTeamUnitPanelAttribute = 0x400;
constexpr int kTeamUnitPanelX = 152;
constexpr int kTeamUnitSpacing = 14;
struct TeamUnitPanelState {
  int16_t x;
  int16_t firstRowY;
  int16_t lower;  // rows are drawn strictly between the limits
  int16_t upper;
};
Proc* StartTeamUnitPanel(Proc* parent, int x, int firstRowY, int lower, int upper);
void MoveTeamUnitPanel(int delta);

// Name-entry cursor.
constexpr int kNameCursorLayer = 4;
// The object bank of the name's frame and the button hints: the name entry
// loads their colours there (the cursor's pulsing pieces take their cycle's).
constexpr int kNameEntryFrameBank = 4;
struct NameEntryCursorState {
  int16_t x;
  int16_t y;
  int16_t targetX;
  int16_t targetY;
  int16_t caretOffset;
  uint8_t highlightSize;  // 0..4
  uint8_t page;
};
Proc* StartNameEntryCursor(Proc* parent, int x, int y);
void SetNameEntryCursor(Proc* proc, int targetX, int targetY, int caretOffset, int highlightSize, int page);

// Rules pointer.
constexpr int kRulesBulletLayer = 2;
struct RulesPointerState {
  uint8_t rule;
  uint8_t previousRule;
  int16_t x;
  int16_t y;
};
Proc* StartRulesPointer(Proc* parent);
void SetRulesPointer(Proc* proc, int rule, int x, int y);
Proc* StartRulesBullets();
void EndRulesBullets();

// Selection burst: 15 frames around a point; null when no proc is free.
constexpr int kSelectBurstLayer = 4;
struct SelectBurstState {
  int16_t x;
  int16_t y;
  uint8_t frame;
};
Proc* StartArenaSelectBurst(Proc* parent, int x, int y);

// Link player markers.
constexpr int kLinkPlayerPositions = 4;
constexpr int kLinkMarkerLayer = 4;
constexpr int kLinkLabelNatural = 256;
constexpr int kLinkLabelLarge = 336;
constexpr int kLinkLabelStep = 8;
struct LinkPlayerMarkersState {
  int16_t x;
  int16_t y;
  int8_t selection;  // -1: none
  int16_t scale[kLinkPlayerPositions];
};
Proc* StartLinkPlayerMarkers(int x, int y, Proc* parent);
void EndLinkPlayerMarkers();
Proc* FindLinkPlayerMarkers();
void SetLinkPlayerSelection(int selection);  // -1: none

// Result highlight.
constexpr int kRankHighlightLayer = 4;
struct RankHighlightState {
  int16_t x;
  int16_t y;
};
Proc* StartRankHighlight(int x, int y, Proc* parent);
RankHighlightState* FindRankHighlight();
