// The link arena's entry and lobby.
#pragma once

void EraseAllSaveData();  // formats save memory and rewrites its default records
// Copies a zero-terminated string with its terminator; the characters before it.
int CopyStringReturnLength(const char* source, char* destination);

// The arena's four sounds: 0 refused, 1 back, 2 decide, 3 cursor.
constexpr int kArenaSoundRefused = 0;
constexpr int kArenaSoundBack = 1;
constexpr int kArenaSoundDecide = 2;
constexpr int kArenaSoundCursor = 3;
void PlayLinkArenaSe(int index);  // unless sound effects are off
void SetArenaFadeBusy();          // before a screen fades out: the sprite widgets stop cycling
void ClearArenaFadeBusy();        // after it has faded in
void SelectLinkArenaFont();       // the arena's glyph font becomes current
