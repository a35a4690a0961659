// The text, face and unit-palette routines an event's end and skip call.
#pragma once

#include <cstdint>

struct Proc;

void CloseDialogue();
void EndBubbleText();  // events/text/speech_bubble.cpp
void EndTalk();
void EndDialogueBoxOpening();  // every box-opening process
void ClearEventFaces(Proc* event);
void LoadEventUnitPalettes(uint16_t style);  // three nibbles; 0 the standard palettes
