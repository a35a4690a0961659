// Work the shell asks for that must not run inside a console frame: quick
// saves and loads from hotkeys, and the modal options menu. The shell sets
// the requests; the game loop serves them once per pass.
#pragma once

void RequestStateSlot(int request);  // +N saves quick-save slot N, -N loads it
void RequestOptionsMenu();
void SetOptionsMenuAvailable(bool available);  // set once the overlay exists
void ServicePortRequests();                    // once per pass of the game loop
void ClearPortRequests();                      // drops what is pending, serving nothing
