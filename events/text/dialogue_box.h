// The dialogue-box text engine: one dialogue at a time, all of its state in
// one record, shared with the talk and speech-bubble engines.
#pragma once

#include <cstdint>

struct Proc;

constexpr int kDialogueSpeakerCount = 8;
constexpr int kHalfSpace = 6;  // pixels a half-width space advances
constexpr int kDialogueNoSpeaker = 255;
constexpr int kDialogueNumberTextBytes = 24;  // a formatted 32-bit number with room to spare
constexpr int kDialogueStringArgBytes = 32;   // a caller's string argument, zero-ended
constexpr int kDialogueMinWidth = 24;         // pixels
// The box is held to the screen: 28 tiles at most, its frame's two columns
// and 26 of text, so that a line wider than that breaks onto the next.
constexpr int kDialogueMaxBoxTiles = 28;
constexpr int kDialogueWidestLine = 8 * (kDialogueMaxBoxTiles - 2);  // pixels
// The key arrow stands 4 pixels after a line's last letter and is 8 wide.
constexpr int kDialogueKeyArrowRoom = 12;

// Dialogue flags.
constexpr uint16_t kDialogueClearInPlace = 0x0001;
constexpr uint16_t kDialogueNoSpeakerBoxes = 0x0002;
constexpr uint16_t kDialogueNoSkip = 0x0004;
constexpr uint16_t kDialogueNoFastForward = 0x0008;
constexpr uint16_t kDialogueKeepFacePriority = 0x0010;
constexpr uint16_t kDialogueSpriteText = 0x0020;
constexpr uint16_t kDialogueSilent = 0x0040;
constexpr uint16_t kDialogueTwoLineSprites = 0x0080;
constexpr uint16_t kDialogueNoBoxBlend = 0x0100;

// Text control codes.
enum DialogueCode : uint8_t {
  kCodeEnd = 0x00,
  kCodeNewline = 0x01,
  kCodeNewPage = 0x02,
  kCodeWaitKey = 0x03,
  kCodePause8 = 0x04,
  kCodePause64 = 0x07,
  kCodeSpeaker0 = 0x08,
  kCodeSpeaker7 = 0x0F,
  kCodeFace = 0x10,
  kCodeRemoveFace = 0x11,
  kCodeRemeasureFirst = 0x12,
  kCodeRemeasureLast = 0x14,
  kCodeCloseBox = 0x15,
  kCodeToggleMouth = 0x16,
  kCodeToggleSmile = 0x17,
  kCodeChoiceFirst = 0x18,
  kCodeChoiceLast = 0x1B,
  kCodeKeepPriority = 0x1C,
  kCodeFreePriority = 0x1D,
  kCodeEscape = 0x80,
  kCodeTwoByte = 0x81,
};

// Escapes (0x80 n).
enum DialogueEscape : uint8_t {
  kEscColorLast = 0x03,
  kEscHalt = 0x04,
  kEscNumber = 0x05,
  kEscString = 0x06,
  kEscMoveFirst = 0x0A,
  kEscMoveLast = 0x11,
  kEscSharedString = 0x20,
};

struct DialogueState {
  const char* text;    // next byte to interpret
  const char* resume;  // the escape a substituted string was entered from; null otherwise
  uint8_t color;
  uint8_t currentLine;
  uint8_t lines;
  uint8_t firstLine;
  uint8_t textX;
  uint8_t textY;
  uint8_t width;  // tiles
  int8_t boxOwner;
  uint8_t boxWidth;
  uint8_t speaker;
  uint8_t fastForward;
  int8_t speed;
  int8_t speedCounter;
  uint8_t lineStarted;
  uint8_t mouthOn;
  uint8_t smileToggle;
  Proc* faces[kDialogueSpeakerCount];
  void (*callback)(Proc* main);
  int32_t numberArg;
  char numberText[kDialogueNumberTextBytes];
  char stringArg[kDialogueStringArgBytes];
  uint16_t flags;
  uint8_t soundPlayed;
  uint8_t boxStyle;
  // The port reads a text no further than the buffer it lies in: the ends
  // of the text position's and the return position's buffers (null: a
  // caller's own string, ended by its zero).
  const char* textEnd;
  const char* resumeEnd;
};

extern DialogueState gDialogue;

// The x tile of a speaker position (face centre and box anchor).
int DialogueSpeakerX(int position);

// The widest line of a text in pixels (at least 24, at most
// kDialogueWidestLine: a letter or a choice that would end past that starts
// the next line, as drawing breaks it), walking speaker changes from the
// current speaker and box owner; stopAtFirstChange ends the walk at the
// first change of speaker instead of the second.
int MeasureDialogueWidth(const char* text, bool stopAtFirstChange);

void SetDialogueSpeakerSlot(int position);
void SetDialogueFlags(int flags);
void ClearDialogueFlags();
void SetDialogueSpeed(int framesPerCharacter);  // bit 7 set: 0
void SetDialogueNumberArg(int n);
void SetDialogueStringArg(const char* text);  // copied with a bound
// A two-option choice takes up to kDialogueChoiceRoom pixels of its line
// (the width measure counts them): each option stands past the place of the
// moving hand that points at it, kDialogueChoiceHandRoom, the first from
// the choice's start and the second from the first's end, so that neither
// hand ever lies on either option's words. The hand points at its option
// from x - kPointingHandClearance; its place holds its box at every phase of
// its wobble, and a pixel more on the left, where a hand that glides in
// from the left comes to rest. Options up to kDialogueChoiceWordRoom wide
// keep within that room; wider ones widen it to their own measure.
constexpr int kDialogueChoiceRoom = 128;
constexpr int kDialogueChoiceHandRoom = 21;
constexpr int kDialogueChoiceWordRoom = kDialogueChoiceRoom / 2 - kDialogueChoiceHandRoom;
// The pixels a choice's two options take from its start, each past its
// hand's place, in the current font; every box that holds a choice counts
// them when it measures its text.
int MeasureDialogueChoiceWidth(uint32_t firstMessage, uint32_t secondMessage);
int GetDialogueChoice();  // 1 first option, 2 second, 0 cancelled
void SetDialogueChoice(int result);
int SkipVetoQuery();  // the event skip asks before fading; never vetoed

void ClearDialogueFaceSlots();  // the eight face pointers, faces untouched
bool IsAnyFaceActive();
Proc* PutDialogueFace(int faceId, int x, int y, uint32_t bits, int position);

// The dialogue's box and text maps cleared, its windows off, no box open.
void ResetDialogueBox();
// Every text, the faces and their slots cleared; talk and bubble stay.
void ClearTalkAndFaces();
