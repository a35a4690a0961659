#include "events/text/dialogue_box.h"

#include <algorithm>
#include <cstring>

#include "battleanim/battle_anim.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/graphics/numbers.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_slots.h"
#include "flow/game_controller.h"
#include "port/core/log.h"

DialogueState gDialogue;

namespace {

int gDialogueChoice;

constexpr int kSpeakerX[kDialogueSpeakerCount] = {3, 6, 9, 21, 24, 27, -8, 38};
constexpr int kBattleLeftX = 4;
constexpr int kBattleRightX = 26;

bool IsEscapeWithOneByte(uint8_t n) { return (n >= 0x12 && n <= 0x15) || n == 0x22 || n == 0x23; }

// The width pass over one text; `depth` is 1 inside a substituted string,
// whose own substitutions are skipped (a shared string naming itself would
// otherwise never end).
struct WidthWalk {
  int speaker;
  int owner;
  bool changeSeen;
  bool stopAtFirstChange;
  int line;
  int widest;
};

void CloseLine(WidthWalk& walk) {
  if (walk.line > walk.widest) walk.widest = walk.line;
  walk.line = 0;
}

// A letter or a choice that would end past the widest line starts the next.
void AddToLine(WidthWalk& walk, int width) {
  if (walk.line > 0 && walk.line + width > kDialogueWidestLine) CloseLine(walk);
  walk.line += width;
}

// The glyph widths of a substituted string, within its buffer.
int SubstitutedWidth(const char* text, int bytes) {
  char bounded[kDialogueStringArgBytes + kDialogueNumberTextBytes + 16];
  const int size =
      bytes < static_cast<int>(sizeof bounded) - 1 ? bytes : static_cast<int>(sizeof bounded) - 1;
  std::memcpy(bounded, text, static_cast<size_t>(size));
  bounded[size] = 0;
  return TextWidth(bounded);
}

// The text read within its buffer: 0 at and past the end.
struct BoundedText {
  const uint8_t* p;
  const uint8_t* end;
  uint8_t operator[](int offset) const { return end && p + offset >= end ? 0 : p[offset]; }
  uint8_t operator*() const { return (*this)[0]; }
  BoundedText& operator+=(int n) {
    p = end && p + n > end ? end : p + n;
    return *this;
  }
  BoundedText& operator++() { return *this += 1; }
};

// A choice's room: never less than the box has always kept for one, and as
// wide as its options when they need more.
int ChoiceRoom(const DialogueChoiceDef& def) {
  const int options = MeasureDialogueChoiceWidth(static_cast<uint32_t>(def.options[0].messageId),
                                                 static_cast<uint32_t>(def.options[1].messageId));
  return options > kDialogueChoiceRoom ? options : kDialogueChoiceRoom;
}

// Walks until the end of the text or of the walk.
void Walk(WidthWalk& walk, const char* text) {
  BoundedText p{reinterpret_cast<const uint8_t*>(text),
                reinterpret_cast<const uint8_t*>(DialogueTextBufferEnd(text))};
  for (;;) {
    const uint8_t code = *p;
    switch (code) {
      case kCodeEnd:
      case kCodeCloseBox: return;
      case kCodeNewline:
      case kCodeNewPage:
        CloseLine(walk);
        ++p;
        continue;
      case kCodeWaitKey:
        // The arrow's room on a full line is on the next, where typing
        // puts the arrow.
        AddToLine(walk, kDialogueKeyArrowRoom);
        ++p;
        continue;
      case 0x04:
      case 0x05:
      case 0x06:
      case 0x07:
      case kCodeToggleMouth:
      case kCodeToggleSmile:
      case kCodeKeepPriority:
      case kCodeFreePriority: ++p; continue;
      case kCodeFace:
        // The face and any speakers and faces right after it.
        p += 3;
        while (*p == kCodeFace || (*p >= kCodeSpeaker0 && *p <= kCodeSpeaker7)) {
          if (*p == kCodeFace) {
            p += 3;
          } else {
            walk.speaker = *p - kCodeSpeaker0;
            ++p;
          }
        }
        continue;
      case kCodeRemoveFace:
        if (walk.speaker == walk.owner) return;
        ++p;
        continue;
      case 0x12:
      case 0x13:
      case 0x14:
        if (!walk.stopAtFirstChange) return;
        ++p;
        continue;
      case 0x18:
      case 0x19:
      case 0x1A:
      case 0x1B:
        AddToLine(walk, ChoiceRoom(code <= 0x19 ? kPlainDialogueChoice : kShopDialogueChoice));
        ++p;
        continue;
      default: break;
    }
    if (code >= kCodeSpeaker0 && code <= kCodeSpeaker7) {
      walk.speaker = code - kCodeSpeaker0;
      ++p;
      continue;
    }
    if (code == kCodeTwoByte && p[1] == 0x40) {
      walk.line += kHalfSpace;
      p += 2;
      continue;
    }
    if (code == kCodeEscape) {
      const uint8_t n = p[1];
      if (n <= kEscColorLast) {
        // The colour byte is skipped as printing skips it.
        p += 3;
        continue;
      }
      if (n == kEscNumber) {
        char wide[2 * kDialogueNumberTextBytes];
        FormatNumberWide(gDialogue.numberArg, wide);
        walk.line += TextWidth(wide);
      } else if (n == kEscString) {
        walk.line += SubstitutedWidth(gDialogue.stringArg, kDialogueStringArgBytes);
      } else if (n == kEscSharedString) {
        walk.line += SubstitutedWidth(GetTempStringBuffer(), 11);
      } else if (n >= kEscMoveFirst && n <= kEscMoveLast) {
        walk.speaker = n - kEscMoveFirst;
      } else if (IsEscapeWithOneByte(n)) {
        ++p;
        continue;
      }
      p += 2;
      continue;
    }
    // A glyph: the first speaker change is noted, the second ends the walk.
    if (walk.speaker != walk.owner && walk.speaker != kDialogueNoSpeaker) {
      walk.owner = walk.speaker;
      if (walk.changeSeen || walk.stopAtFirstChange) return;
      walk.changeSeen = true;
    }
    const char glyph[2] = {static_cast<char>(code), 0};
    int width = 0;
    DecodeGlyph(glyph, &width);
    AddToLine(walk, width);
    ++p;
  }
}

}  // namespace

int DialogueSpeakerX(int position) {
  if (position < 0 || position >= kDialogueSpeakerCount) return kSpeakerX[0];
  if (IsBattleAnimActive()) return position <= 2 ? kBattleLeftX : kBattleRightX;
  return kSpeakerX[position];
}

int MeasureDialogueChoiceWidth(uint32_t firstMessage, uint32_t secondMessage) {
  // Decoded aside: the text being measured may lie in the shared buffer.
  char option[kDecodedMessageBytes];
  int width = 2 * kDialogueChoiceHandRoom;
  width += TextWidth(GetMessageTextInto(static_cast<int>(firstMessage), option));
  width += TextWidth(GetMessageTextInto(static_cast<int>(secondMessage), option));
  return width;
}

int MeasureDialogueWidth(const char* text, bool stopAtFirstChange) {
  WidthWalk walk{gDialogue.speaker, static_cast<uint8_t>(gDialogue.boxOwner), false, stopAtFirstChange, 0, 0};
  if (text) Walk(walk, text);
  CloseLine(walk);
  return std::clamp(walk.widest, kDialogueMinWidth, kDialogueWidestLine);
}

void SetDialogueSpeakerSlot(int position) { gDialogue.speaker = static_cast<uint8_t>(position); }
void SetDialogueFlags(int flags) { gDialogue.flags = static_cast<uint16_t>(gDialogue.flags | flags); }
void ClearDialogueFlags() { gDialogue.flags = 0; }
void SetDialogueSpeed(int framesPerCharacter) {
  gDialogue.speed = static_cast<int8_t>(framesPerCharacter & 0x80 ? 0 : framesPerCharacter);
}
void SetDialogueNumberArg(int n) { gDialogue.numberArg = n; }

void SetDialogueStringArg(const char* text) {
  size_t length = text ? strnlen(text, kDialogueStringArgBytes) : 0;
  if (length == kDialogueStringArgBytes) {
    LogWarning("SetDialogueStringArg: the string is cut to %d bytes", kDialogueStringArgBytes - 1);
    length = kDialogueStringArgBytes - 1;
  }
  if (length) std::memcpy(gDialogue.stringArg, text, length);
  gDialogue.stringArg[length] = 0;
}

int GetDialogueChoice() { return gDialogueChoice; }
void SetDialogueChoice(int result) { gDialogueChoice = result; }
int SkipVetoQuery() { return 0; }

void ClearDialogueFaceSlots() {
  for (Proc*& face : gDialogue.faces) face = nullptr;
}

bool IsAnyFaceActive() {
  return ProcFindByScript(kFaceScript) != nullptr || ProcFindByScript(kFaceNoAnimScript) != nullptr;
}

Proc* PutDialogueFace(int faceId, int x, int y, uint32_t bits, int position) {
  Proc* face = StartFaceInFreeSlot(faceId, x, y, bits);
  if (position >= 0 && position < kDialogueSpeakerCount) gDialogue.faces[position] = face;
  return face;
}

void ResetDialogueBox() {
  gDialogue.boxOwner = -1;
  FillBgMap(BgMapBuffer(1), 0);
  FillBgMap(BgMapBuffer(0), 0);
  if (!(gDialogue.flags & kDialogueSpriteText)) RequestBgMapUpload(0x3);
  gDialogue.currentLine = 0;
  gDialogue.soundPlayed = 0;
  gDialogue.lineStarted = 0;
  gDialogue.firstLine = 0;
  ClearDialogueTextLines();
  gDisplayRegisterShadow.displayControl =
      static_cast<uint16_t>(gDisplayRegisterShadow.displayControl & ~0xE000);
}

void ClearTalkAndFaces() {
  ResetDialogueBox();
  ProcTerminateAllByScript(kFaceScript);
  ProcTerminateAllByScript(kFaceNoAnimScript);
  EndAllFaces();
  ClearDialogueFaceSlots();
}
