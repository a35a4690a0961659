// The link arena's entry and lobby.
#pragma once

void EraseAllSaveData();  // formats save memory and rewrites its default records
// Copies a zero-terminated string with its terminator; the characters before it.
int CopyStringReturnLength(const char* source, char* destination);
void SetArenaFadeBusy();    // before a screen fades out: the sprite widgets stop cycling
void ClearArenaFadeBusy();  // after it has faded in
bool IsArenaFadeBusy();
