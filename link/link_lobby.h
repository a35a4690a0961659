// The link arena's entry and lobby.
#pragma once

void EraseAllSaveData();  // formats save memory and rewrites its default records
