// Event commands that put words and faces on screen (bank 1, opcodes
// 0x1A-0x20): the text type chooses the dialogue box, the speech bubble or
// the talk box; the face commands hand short control strings to the
// dialogue; the wait command holds the script until the text is done.
#pragma once

struct Proc;

int EvTextMode(Proc* proc);
int EvText(Proc* proc);
int EvTextContinue(Proc* proc);
int EvTextWait(Proc* proc);
int EvFace(Proc* proc);
int EvFaceMove(Proc* proc);
int EvClearDialogue(Proc* proc);

// Every text engine closed and the faces removed (faded out unless the
// screen is black, the event then waiting until they are gone).
void CloseEventText(Proc* event);
// A dialogue box at tile (1, 1) on message t; fresh sets its lines up anew.
void OpenEventDialogue(Proc* event, int t, bool fresh);
void StartEventBubble(Proc* event, int t);
// A talk box placed by slot B (255: centred on that axis) in a style.
void StartEventTalk(Proc* event, int t, int style);
