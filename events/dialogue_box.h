// The dialogue-box text engine.
#pragma once

int GetDialogueChoice();  // 1 first option, 2 second, 0 cancelled
void SetDialogueFlags(int flags);
