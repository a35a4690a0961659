// The link arena's entry and lobby.
#pragma once

void EraseAllSaveData();  // formats save memory and rewrites its default records
// Copies a zero-terminated string with its terminator; the characters before it.
int CopyStringReturnLength(const char* source, char* destination);
