#include "events/dialogue_text.h"

// NOT BUILT YET: the key-wait arrow; nothing waits.
Proc* StartDialogueWaitKey(Proc*, int, int) { return nullptr; }
// NOT BUILT YET: the dialogue's set-up and opening; no dialogue runs.
void SetupDialogueLines(int, int, bool) {}
void OpenDialogueById(int, int, int) {}
void OpenDialogueControlString(int, int, const char*) {}
bool IsDialogueRunning() { return false; }
bool IsDialogueHalted() { return false; }
void ResumeDialogue() {}
