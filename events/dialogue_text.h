// The dialogue's typing engine.
#pragma once

struct Proc;

// The key-wait arrow at (x, y) as a blocking child of parent.
Proc* StartDialogueWaitKey(Proc* parent, int x, int y);

// Set-up of the dialogue font and lines before a dialogue opens.
void SetupDialogueLines(int tileBase, int lines, bool boxGraphics);
// A dialogue on a message, or on a caller's control string, in tree 3.
void OpenDialogueById(int x, int y, int messageId);
void OpenDialogueControlString(int x, int y, const char* text);
bool IsDialogueRunning();  // a main process exists
bool IsDialogueHalted();   // the dialogue waits on its halt code
void ResumeDialogue();     // a halted dialogue goes on
