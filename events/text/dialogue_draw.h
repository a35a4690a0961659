// The dialogue's speech box (frame, tail, clipping window, rise and the
// unfolding frame graphics) and the portraits at its speaker positions.
#pragma once

#include <cstdint>

struct Proc;

// The dialogue box's ROM graphics: the compressed steps of its frame (the
// dialogue lines draw the last one) and its palette.
constexpr int kDialogueBoxFrameSteps = 6;
constexpr uint32_t kDialogueBoxFrames[kDialogueBoxFrameSteps] = {0x08A8E978, 0x08A8E928, 0x08A8E8D4,
                                                                 0x08A8E878, 0x08A8E7D4, 0x08A8E72C};
constexpr uint32_t kDialogueBoxPalette = 0x08A8E9C8;

// Where a box goes for an anchor column.
struct DialogueBoxPlace {
  int kind;  // tail kind: 0 left speaker, 1 right, 2 and 3 the same in a battle scene
  int left;
  int top;
  int width;
  int tailX;
  int tailY;
};

// `battle`: while a battle scene is shown.
DialogueBoxPlace PlaceDialogueBox(int anchorX, int tailY, int width, int height, bool battle);

void DrawWindowFrameTiles(int bg, int left, int top, int width, int height);
void DrawSpeechTail(int bg, int x, int y, int kind);  // kinds 0-5
void DrawDialogueBox(int anchorX, int tailY, int width, int height);

// The box for a speaker, opening as a blocking child of the dialogue.
Proc* StartDialogueBoxOpen(Proc* parent, int anchorX, int tailY, int width, int height);

// Pixel x of a speaker position's face.
int DialogueSpeakerPixelX(int position);
// Code 0x10 at the text position: the face at the current speaker position.
void LoadDialogueFace(Proc* main);
// Faces at two positions exchange places, sliding.
void MoveDialogueFace(int from, int to);
bool IsDialogueFaceSliding();
bool IsDialogueBoxOpening();
// Faces of the speaker's side: the speaker's on layer 5, the others on 6.
void SetDialogueSideLayers(int speaker);
