// The talk engine: a message in a rounded box made entirely of sprites. The
// box grows out of a small rectangle, the text is typed into up to five
// sprite text lines, full boxes scroll line by line and the box shrinks away
// at the end. It shares the dialogue's control codes but reads only part of
// them and has no faces of its own.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "port/core/memory_map.h"

// Talk flags (`SetTalkFlags`).
constexpr uint16_t kTalkPlain = 0x0001;          // no frame; flags >> 8 lines; full size at once
constexpr uint16_t kTalkPauseAtEnd = 0x0002;     // halts at the end; B and Start do not skip
constexpr uint16_t kTalkAnimateFace = 0x0004;    // face slot 0 talks while characters print
constexpr uint16_t kTalkNoFastForward = 0x0008;  // keys do not speed the text
constexpr uint16_t kTalkAltStyle = 0x0010;       // other frame, palette and sounds; pages clear at once
constexpr uint16_t kTalkThreeLines = 0x0020;     // with the alternative style: three lines, not five
constexpr uint16_t kTalkUnclamped = 0x0040;      // the box is not kept on the screen
constexpr uint16_t kTalkNoSkip = 0x0080;         // B and Start do not skip
constexpr uint16_t kTalkCentred = 0x0100;        // centred box; in plain mode also part of the line count

constexpr int kTalkLineCount = 5;
constexpr int kTalkMaxWidth = 192;  // pixels
constexpr int kTalkMaxHeight = 80;
constexpr int kTalkBurst = 128;  // characters a key press may print in one frame
constexpr uint32_t kTalkDefaultVram = ObjTileAddress(0x180);
constexpr int kTalkDefaultPalette = 21;  // sprite palette 5
constexpr int kTalkSpriteLayer = 2;
// The talk's own copy of its text: the expanded message buffer and room for
// the end marks that every escape may look past.
constexpr int kTalkTextBytes = kExpandedMessageBytes + 4;

// The talk's font, lines and text.
struct TalkGraphics {
  GlyphFont font;
  TextLine lines[kTalkLineCount];
  uint16_t attributeBase;  // palette << 12 | the talk tiles' first sprite tile
  uint8_t lineCount;       // lines created for this talk
  uint8_t textGiven;       // the text was handed over, not read from the messages
  char text[kTalkTextBytes];
};

extern TalkGraphics gTalk;
extern uint16_t gTalkFlags;

struct TalkMainProc {
  int16_t x;
  int16_t y;
  int32_t messageId;
  uint8_t palette;  // 255: the default
  uint8_t animate;  // 0: the whole text at once
  uint32_t vram;    // 0: the default
};

struct TalkBoxProc {
  int16_t x;
  int16_t y;
  int16_t startWidth;
  int16_t startHeight;
  int16_t targetWidth;
  int16_t targetHeight;
  int16_t step;
  int16_t duration;
  int32_t messageId;
  int16_t drawnWidth;
  int16_t drawnHeight;
};

struct TalkTextStarterProc {
  int32_t messageId;
  uint8_t widthTiles;
  uint8_t lines;
};

struct TalkTextProc {
  const char* text;  // next byte to read
  const char* end;   // reading stops here
  int16_t currentLine;
  int16_t countdown;
  int16_t speed;
  int16_t perStep;
  int16_t lineWidth;  // the width of the line the next key wait ends, + 2
  uint8_t widthTiles;
  uint8_t lines;
  int16_t oldWidth;
  int16_t oldHeight;
  int16_t newWidth;
  int16_t newHeight;
  int16_t counter;
  uint8_t colorToggle;
};

extern const ProcCommand kTalkMainScript[];
extern const ProcCommand kTalkBoxScript[];
extern const ProcCommand kTalkTextStarterScript[];
extern const ProcCommand kTalkTextScript[];
extern const ProcCommand kTalkLockScript[];

// Starts a talk on a message as a blocking child of parent (null: in tree
// 3); x and y place the box. Its processes run in trees 3 and 0: walking
// both once a frame, after the keys are read, runs the talk frame by frame.
void StartTalk(int x, int y, int messageId, Proc* parent);
// The same on a text of the caller's, copied (cut to the talk's buffer).
void StartTalkOnText(int x, int y, const char* text, Proc* parent);
void SetTalkFlags(int flags);  // in the frame of the start
void EndTalk();                // every talk process
bool IsTalkRunning();          // a main process exists
bool IsTalkLocked();           // the lock exists: typing, not yet shrunk away or paused

// Widest line and height of a text, both in pixels, as the box sizes itself;
// a choice's options count on the line they share.
void MeasureTalkText(const char* text, int* width, int* height);
// The width of the line up to the next key wait or end, + 2 for the arrow.
int MeasureTalkLineWidth(const char* text);

// The box's sprites on layer 2 at a size; the talk flags choose the style.
void DrawTalkBox(int x, int y, int width, int height);
