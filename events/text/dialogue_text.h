// The dialogue's typing engine: the main process that interprets a text's
// codes and escapes and types its glyphs into the dialogue's text lines, and
// the small processes it waits on (pauses, key waits, halts, scrolls, page
// clears, choices and the sprite-text page shift).
#pragma once

#include <cstdint>

#include "port/core/io_registers.h"

struct Proc;
struct ProcCommand;
struct TextLine;

constexpr int kDialogueMaxLines = 4;
constexpr int kDialogueLineTiles = 30;
constexpr int kDialogueProcTag = 5;

// Keys held to type a text at once, and keys that skip it.
constexpr uint16_t kFastForwardKeys = kKeyA | kKeyB | kKeyRight | kKeyLeft | kKeyUp | kKeyDown;
constexpr uint16_t kSkipKeys = kKeyB | kKeyStart;

// Results of InterpretDialogueCode.
constexpr int kDialogueEnd = 0;
constexpr int kDialogueGlyph = 1;
constexpr int kDialogueGoOn = 2;
constexpr int kDialogueWait = 3;

// Typing sounds.
constexpr int kSoundTyping = 110;
constexpr int kSoundTypingSprite = 122;

// One option of a choice: its message and what runs when it is highlighted.
struct DialogueChoiceOption {
  uint64_t messageId;
  void (*highlight)();
};
struct DialogueChoiceDef {
  DialogueChoiceOption options[2];
};
extern const DialogueChoiceDef kPlainDialogueChoice;
extern const DialogueChoiceDef kShopDialogueChoice;

extern const ProcCommand kDialogueMainScript[];
extern const ProcCommand kDialogueKeyWatchScript[];
extern const ProcCommand kDialoguePauseScript[];
extern const ProcCommand kDialogueWaitKeyScript[];
extern const ProcCommand kDialogueHaltScript[];
extern const ProcCommand kDialogueClearPageScript[];
extern const ProcCommand kDialogueScrollLineScript[];
extern const ProcCommand kDialogueChoiceScript[];
extern const ProcCommand kSpriteTextScrollScript[];
extern const ProcCommand kSpriteTextShiftScript[];

// The end of the buffer a text lies in (message area, substituted strings,
// event control strings); null for a caller's own zero-ended string.
const char* DialogueTextBufferEnd(const char* text);

// Set-up before opening.
void SetupDialogueLines(int tileBase, int lines, bool boxGraphics);
void SetupSpriteDialogueLines(int tileBase, int lines, int objPalette);
void SelectDialogueFont();
TextLine* DialogueTextLine(int index);  // the text line index (0..lines-1); null past them

// Starting and ending.
Proc* OpenDialogue(int x, int y, const char* text, Proc* parent);  // null parent: tree 3
Proc* OpenDialogueById(int x, int y, int messageId);
Proc* OpenDialogueControlString(int x, int y, const char* text);
void CloseDialogue();           // every main process; text and box stay
void ClearDialogueLines();      // text lines cleared, maps untouched
void ClearDialogueTextLines();  // every text line cleared and given the current colour

void SetDialogueTextColor(int color);
void ToggleDialogueTextColor();
bool IsDialogueRunning();
bool IsDialogueHalted();
void ResumeDialogue();
// Where a two-line sprite box stands on the screen: its lines `shift`
// pixels below the places the text position gives, its lowest pixel row at
// `bottom`. The key arrow and a choice's hand follow the box there, and
// neither reaches below it, however the arrow bobs. Opening a dialogue
// forgets the box: its owner places it again.
void PlaceDialogueSpriteBox(int shift, int bottom);
Proc* StartDialogueWaitKey(Proc* parent, int x, int y);
Proc* StartDialogueWaitKeyAt(Proc* parent, int x, int y, int extra);  // extra: added to the arrow's base
void StartDialogueChoice(const DialogueChoiceDef* def, TextLine* line, uint16_t* mapPosition, int preselected,
                         int color, Proc* parent);

// One code at the text position: the results above.
int InterpretDialogueCode(Proc* main);
// Before each glyph in box mode: 1 when a blocking child was started.
int PrepareDialogueLine(Proc* main);
void DialogueMainStep(Proc* main);

// Draws a string's lines (split at 0x01) into lines[0], putting each on the
// map two tile rows apart, at most count lines.
void DrawTextLinesFromString(TextLine* lines, const char* text, uint16_t* mapPosition, int count);
