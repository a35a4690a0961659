// The title screen, started from the controller's script; what the player
// chose comes back through the controller's next action.
#pragma once

struct Proc;

void StartTitleScreen(Proc* controller);          // static title, title song
void StartTitleScreenAnimated(Proc* controller);  // animated title, music unchanged
void StartTitleScreenQuiet(Proc* controller);     // static title, music unchanged
