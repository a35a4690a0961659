// The speech bubble: a message in a framed box drawn into a background
// layer, with a speech tail and an optional name plate, its text typed into
// sprite lines that follow the layer's scroll. The box fades in and out
// through an alpha blend that a horizontal-blank hook turns on only for the
// box's screen lines.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "port/core/memory_map.h"

// Bubble flags (one global word). Bits 0-4 and 5-9 hold the blend's first
// and last text rows; the caller's attributes (SetBubbleTextAttr) start at
// bit 10.
constexpr uint32_t kBubbleBlendStartMask = 0x1F;
constexpr int kBubbleBlendEndShift = 5;
constexpr uint32_t kBubbleNoBox = 0x400;
constexpr uint32_t kBubbleBoxLeft = 0x800;
constexpr uint32_t kBubbleHaltAtEnd = 0x1000;
constexpr uint32_t kBubbleClearPage = 0x2000;
constexpr uint32_t kBubbleSilent = 0x4000;
constexpr uint32_t kBubbleNoFastForward = 0x8000;
constexpr uint32_t kBubbleNoSkip = 0x10000;
constexpr uint32_t kBubbleNoFadeIn = 0x20000;
constexpr uint32_t kBubbleHighTiles = 0x40000;
constexpr uint32_t kBubbleAltChoice = 0x80000;
constexpr uint32_t kBubbleNoTail = 0x100000;
constexpr int kBubbleSpeedShift = 21;  // 3 bits; value - 1 frames a character
constexpr int kBubbleLayerShift = 24;  // 2 bits
constexpr uint32_t kBubbleNamePlate = 0x4000000;
constexpr uint32_t kBubbleFadeFaceOut = 0x8000000;
constexpr uint32_t kBubbleTailAlt = 0x10000000;
constexpr uint32_t kBubbleNoHBlank = 0x20000000;

constexpr int kBubbleLineCount = 6;  // one more than the rows can show
constexpr int kBubbleMaxRows = 2 * (kBubbleLineCount - 1);
// Tiles of text: the box is held to the screen, its frame's two columns and
// 28 of text, so that a line wider than that breaks onto the next.
constexpr int kBubbleMaxWidth = 28;
constexpr int kBubbleNameBytes = 32;
constexpr int kBubbleFadeSteps = 16;

// Blend weights: EVA in the low byte, EVB in the high one.
constexpr uint16_t kBubbleWeightsHidden = 0x1000;
constexpr uint16_t kBubbleWeightsShown = 0x0110;

// The user area of "BubbleMainProc".
struct BubbleMainProc {
  const char* text;
  uint32_t vram;
  uint16_t attributeBase;
  int8_t speed;
  int8_t perStep;
  int8_t currentLine;
  int8_t countdown;
  int8_t countdownSpare;
  uint8_t colorToggle;
  int16_t x;  // tiles: the tail's anchor, then the text's origin
  int16_t y;
  int16_t nextWidth;  // pixels of the next line to type
  int16_t nextYOffset;
  int8_t width;   // tiles
  int8_t height;  // rows of 8 pixels
  uint8_t scrollCount;
  uint8_t started;          // InitBubble has run
  uint8_t arrowBrokeLine;   // the waiting key arrow started the next line
  uint8_t choiceLineReady;  // the lines scrolled to give a choice its row
  int16_t fadeLevel;
  int16_t scrollFrame;
};

// Everything the bubble keeps outside its process.
struct BubbleState {
  uint32_t flags;
  uint16_t blendControl;
  uint16_t blendWeights;
  GlyphFont font;
  GlyphFont nameFont;
  TextLine lines[kBubbleLineCount];
  TextLine nameLine;
  char name[kBubbleNameBytes];
  char text[kDecodedMessageBytes];  // the bubble's own copy of its text
};

extern BubbleState gBubble;
extern const ProcCommand kBubbleMainScript[];
extern const ProcCommand kBubbleTextScript[];
extern const ProcCommand kBubbleChoiceScript[];

// The byte that says which face slot talks: 1 slot 1, anything else slot 0.
inline uint8_t& BubbleTalkerSlotByte() { return *ConsoleAddress<uint8_t>(0x030053A8); }

// x, y: the tail's anchor in tiles; width in tiles and height in rows of 8
// pixels, negative to measure; vram 0 for 0x06013000; palette negative for
// 21. A running bubble only takes the new text.
Proc* StartBubbleText(int x, int y, int width, int height, int messageId, uint32_t vram, int palette,
                      Proc* parent);
// The same for a text already in memory (it must outlive the bubble).
Proc* StartBubbleTextString(int x, int y, int width, int height, const char* text, uint32_t vram, int palette,
                            Proc* parent);
void SetBubbleTextAttr(uint32_t attributes);  // bits 10 and up of the flags
void EndBubbleText();
bool IsBubbleRunning();
// Two options (message ids in def[0] and def[1]) on a line after the words
// already on it; the result goes to the dialogue's choice.
Proc* StartBubbleChoice(const uint32_t* def, TextLine* line, int x, int y, int color, int preselected,
                        Proc* parent);

// Pieces the engines and tests read.
uint16_t BubbleBlendControl(int layer);  // alpha blend of the layer over the others
uint16_t BubbleFadeWeights(int level);   // level 0..16
// Pixels. A letter, or a key arrow, that would end past `room` pixels of
// text starts the next line, as typing breaks it.
void MeasureBubbleText(const char* text, int* width, int* height, int room = 8 * kBubbleMaxWidth);
// The tiles of text a box anchored at x holds with its frame wholly on the
// 30-column screen (the text's own columns when there is no box).
int BubbleRoomTiles(int x, uint32_t flags);
void BubbleHBlank();
