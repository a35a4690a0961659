// The link arena's lobby "SIOMENU" and the helpers every arena screen
// shares: message and text lines, sounds, the fade-busy flag, the key
// sequence matcher and the "HOLD" pointer.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct TextLine;

void EraseAllSaveData();  // formats save memory and rewrites its default records
// Copies a zero-terminated string into `size` bytes, cut short when it does
// not fit; the copy always ends with a terminator. The characters copied.
int CopyStringReturnLength(const char* source, char* destination, int size);

// Message line 0 or 1 cleared and put on BG2; a message id not negative is
// drawn into it first.
void ShowLinkArenaMessage(int id, int line);
void ClearArenaTextSlots();  // the work-area, arena and message lines, allocated anew
// The arena's four sounds.
constexpr int kArenaSoundRefused = 0;
constexpr int kArenaSoundBack = 1;
constexpr int kArenaSoundDecide = 2;
constexpr int kArenaSoundCursor = 3;
void PlayLinkArenaSe(int index);  // unless sound effects are off
void SetArenaFadeBusy();
void ClearArenaFadeBusy();
bool IsArenaFadeBusy();
void DrawArenaNumber(TextLine* line, int x, int color, int value);
// The arena's face portrait at the right of the lobby and the wait screen.
void StartArenaFace();
void StartArenaFaceClearOfMarkers();  // the wait screen's: in a bank no cycle writes
void EndArenaFace();

// Key sequences: key masks ended by kKeySequenceEnd. One call per frame;
// 1 on the frame the last key of the sequence is pressed.
constexpr uint16_t kKeySequenceEnd = 0xFFFF;
constexpr int kKeySequenceIdleFrames = 60;
void ResetKeySequenceMatcher();
int MatchKeySequence(const uint16_t* sequence);
int MatchFixedKeySequence();
// The team list's sequence.
extern const uint16_t kTeamListKeySequence[];

// The "HOLD" pointer: a still pointing hand drawn at (x, value) while
// lower < value < upper.
Proc* StartHoldPointer(Proc* parent, int x, int value, int upper, int lower);
void MoveHoldPointer(Proc* hold, int delta);
void EndHoldPointer();
extern const ProcCommand kHoldPointerScript[];

// The lobby.
struct ArenaLobbyState {
  Proc* buttons[5];
  uint8_t entryState[5];  // 0 not offered, 1 offered, 2 highlighted
  uint8_t minEntry;
  uint8_t maxEntry;  // 3, or 4 once the rules entry is unlocked
  uint8_t cursor;
  int16_t frame;
  uint8_t hasTeam;
  uint8_t rulesUnlocked;
};
extern const ProcCommand kArenaLobbyScript[];
constexpr int kArenaLobbyLabelFirst = 0;
constexpr int kArenaLobbyLabelReturn = 1;
constexpr int kArenaLobbyLabelMenu = 2;
// The lobby's help message for an entry's line, -1 for none.
int LobbyEntryHelpText(const ArenaLobbyState* lobby, int entry, int line);
// One cursor step from the keys of this frame; true when it moved.
bool MoveArenaLobbyCursor(Proc* lobby);
// True while the lobby waits for the player's choice.
bool IsArenaLobbyTakingInput(const Proc* lobby);
