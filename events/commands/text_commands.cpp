/*
 * Runs the script commands for dialogue, speech bubbles, talk boxes and portraits. Arguments come
 * from the halfwords at the event's pc, and the returned code tells the interpreter whether to
 * move on, yield or report a bad argument. EvTextMode stores a type in the event, EvText later
 * picks the text engine from it, and EvTextWait holds the script until the engines stop. Message
 * numbers, the talk box position and the player's choice pass through shared event slots. No new
 * text opens while the event is skipping, and closing goes through CloseEventText, which can leave
 * the event blocked behind fading faces.
 */
#include "events/commands/text_commands.h"

#include <cstdint>

#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/text/messages.h"
#include "events/event_interpreter.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_slots.h"
#include "events/text/speech_bubble.h"
#include "events/text/talk_engine.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/move_unit.h"

namespace {

// Text types (0x1A).
constexpr int kTextDialogue = 0;
constexpr int kTextDialogueMapHidden = 1;
constexpr int kTextBubble = 2;
constexpr int kTextTalkAlt = 3;
constexpr int kTextTalk = 4;
constexpr int kTextTalkThreeLines = 5;
constexpr int kTextTypeLast = kTextTalkThreeLines;

// Variants of 0x1B.
constexpr int kTextNewPassage = 0;
constexpr int kTextAddedPassage = 1;
constexpr int kTextClose = 2;

// Face ids of 0x1E below 0.
constexpr int kFaceRemove = -2;
constexpr int kFaceClose = -3;

// Where event dialogue goes and how its lines are set up.
constexpr int kDialogueTileX = 1;
constexpr int kDialogueTileY = 1;
constexpr int kDialogueTileBase = 128;
constexpr int kDialogueLines = 2;

// The bubble an event starts: tail anchor, size, text tiles.
constexpr int kBubbleX = 3;
constexpr int kBubbleY = 18;
constexpr int kBubbleWidth = 20;
constexpr int kBubbleHeight = 4;
constexpr uint32_t kBubbleVram = ObjTileAddress(0x80);
// The no-skip value shares no bit with either fast-forward value, so StartEventBubble can add them
// as if it were setting bits. The two fast-forward values are alternatives, and a bubble gets
// exactly one of them.
constexpr int kBubbleAttrNoSkip = 0x40;
constexpr int kBubbleAttrNoFastForward = 11296;
constexpr int kBubbleAttrFastForward = 1024;

// The talk box: styles and the area it is centred in.
constexpr int kTalkStyleAlt = kTalkAltStyle;
constexpr int kTalkStyleThreeLines = kTalkAltStyle | kTalkThreeLines;
constexpr int kTalkCentreWidth = 224;
constexpr int kTalkCentreHeight = 144;
constexpr int kTalkCentreShift = 8;
constexpr int kSlotCentre = 255;

// Control-string pieces the face commands build: the face code's one
// argument after the id, and the escape that moves a face to 10 + p.
constexpr uint8_t kFaceCodeArgument = 1;
constexpr uint8_t kFaceMoveBase = 10;

// The blend the text engines need over the map while an event waits on them.
constexpr int kTextBlendFirst = 16;
constexpr int kTextBlendSecond = 1;

uint16_t Word(const EventProc* event) { return ReadEventHalf(event->pc); }
// The offset counts bytes from the command word, so the first argument is at 2. The sign must
// survive, because arguments below 0 select a slot value or a face action.
int16_t Half(const EventProc* event, int offset) {
  return static_cast<int16_t>(ReadEventHalf(event->pc + offset));
}
int Variant(const EventProc* event) { return EventVariant(Word(event)); }
bool Skipping(const EventProc* event) { return event->flags & kEventFlagSkipping; }
bool TextSkipped(const EventProc* event) { return event->flags & kEventFlagTextSkipped; }

// Portraits run under one of two scripts, so both must be searched before the faces can be called
// gone.
bool AnyFaceProc() {
  return ProcFindByScript(kFaceScript) != nullptr || ProcFindByScript(kFaceNoAnimScript) != nullptr;
}

// The event waits behind this child until every portrait has faded away.
void WaitEventFacesGone(Proc* proc) {
  if (!AnyFaceProc()) ProcTerminate(proc);
}

// The event is released only when the routine terminates this proc, so the proc must be spawned as
// a blocking child.
const ProcCommand kWaitFacesGoneScript[] = {
    ProcCmdSetRoutine(WaitEventFacesGone),
    ProcCmdEnd(),
};

// The flag makes this a one-time step: a second text type that hides the map does not lock the
// animations or pause the units again.
void HideMap(EventProc* event) {
  if (event->flags & kEventFlagMapHidden) return;
  LockMapAnimations();
  MoveUnitPauseAll();
  event->flags |= kEventFlagMapHidden;
}

// The callers build their strings in local arrays that end with the command, so the bytes are
// copied to a fixed address before the dialogue gets them. The count must include the closing
// kCodeEnd.
void OpenFaceString(const uint8_t* bytes, int count, uint32_t address) {
  char* text = ConsoleAddress<char>(address);
  for (int i = 0; i < count; ++i) text[i] = static_cast<char>(bytes[i]);
  OpenDialogueControlString(kDialogueTileX, kDialogueTileY, text);
}

}  // namespace

void ClearEventFaces(Proc* event) {
  if (EventOf(event)->flags & kEventFlagScreenFaded) {
    // Nothing shows: the faces go at once.
    ClearTalkAndFaces();
    return;
  }
  // With no portrait alive there is nothing to wait for: the box is not reset here and no child is
  // started.
  if (!AnyFaceProc()) return;
  ResetDialogueBox();
  ProcForEachWithScript(kFaceScript, FadeOutFace);
  ProcForEachWithScript(kFaceNoAnimScript, FadeOutFace);
  // An event that is ending (its end routine closes the text) has nothing
  // left to hold: a child started under it would outlive it unreachable.
  if (!(event->flags & kProcFlagEnded)) ProcSpawnBlocking(kWaitFacesGoneScript, event);
}

// Closes all three engines without looking at the text type, so it is correct whichever one is
// open. The faces come last because they may start the child that holds the event.
void CloseEventText(Proc* event) {
  CloseDialogue();
  EndBubbleText();
  EndTalk();
  const EventProc* record = EventOf(event);
  if (record->kind == kEventKindMap) LoadEventUnitPalettes(record->unitPaletteStyle);
  ClearEventFaces(event);
}

// Only a fresh passage sets up the lines; an added one keeps those already there. The two option
// flags of the event are then applied to the dialogue just opened.
void OpenEventDialogue(Proc* event, int t, bool fresh) {
  EventProc* record = EventOf(event);
  if (fresh) SetupDialogueLines(kDialogueTileBase, kDialogueLines, true);
  record->textSpeed = 255;
  OpenDialogueById(kDialogueTileX, kDialogueTileY, t);
  if (record->flags & kEventFlagTextOptionA) SetDialogueFlags(kDialogueNoSkip);
  if (record->flags & kEventFlagTextOptionB) SetDialogueFlags(kDialogueNoFastForward);
}

void StartEventBubble(Proc* event, int t) {
  const EventProc* record = EventOf(event);
  // Both windows and the sprite window are switched off in the shadow register, leaving its other
  // bits as they were.
  gDisplayRegisterShadow.displayControl = static_cast<uint16_t>(
      gDisplayRegisterShadow.displayControl & ~(kDisplayWindow0 | kDisplayWindow1 | kDisplaySpriteWindow));
  LoadMapSpriteGraphics();
  SetupDialogueLines(kDialogueTileBase, 0, true);
  RequestBgMapUpload(1 << 0);
  StartBubbleText(kBubbleX, kBubbleY, kBubbleWidth, kBubbleHeight, t, kBubbleVram, -1, nullptr);
  int attributes = 0;
  if (record->flags & kEventFlagTextOptionA) attributes += kBubbleAttrNoSkip;
  attributes += (record->flags & kEventFlagTextOptionB) ? kBubbleAttrNoFastForward : kBubbleAttrFastForward;
  SetBubbleTextAttr(attributes);
}

// The position slot holds x in bits 0-7 and y in bits 16-23, and 255 asks for centring on that
// axis. If both are 255, the talk engine is told to centre the box; if only one is, that axis is
// worked out here from the measured text.
void StartEventTalk(Proc* event, int t, int style) {
  const EventProc* record = EventOf(event);
  const uint32_t tile = GetEventSlot(kEventSlotTile);
  int x = tile & 0xFF;
  int y = (tile >> 16) & 0xFF;
  if (x == kSlotCentre && y == kSlotCentre) {
    x = 0;
    y = 0;
    style |= kTalkCentred;
  } else {
    // ExpandMessageCodes takes no message number, so the text has to be fetched first even though
    // the result is not used here.
    GetMessageText(t);
    int width = 0;
    int height = 0;
    MeasureTalkText(ExpandMessageCodes(), &width, &height);
    // A text 96 wide gives x = (224 - 96) / 2 - 8 = 56, and one 48 high gives y = (144 - 48) / 2 =
    // 48.
    if (x == kSlotCentre) x = (kTalkCentreWidth - width) / 2 - kTalkCentreShift;
    if (y == kSlotCentre) y = (kTalkCentreHeight - height) / 2;
  }
  StartTalk(x, y, t, nullptr);
  if (record->flags & kEventFlagTextOptionA) style |= kTalkNoSkip;
  if (record->flags & kEventFlagTextOptionB) style |= kTalkNoFastForward;
  SetTalkFlags(style);
}

int EvTextMode(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int type = Variant(event);
  // The old text is closed before the new type is stored. Repeating the current type, or changing
  // to the three-line talk box, leaves what is open on screen.
  if (type != event->textType && type != kTextTalkThreeLines) CloseEventText(proc);
  event->textType = static_cast<uint8_t>(type);
  if (type == kTextDialogueMapHidden || type == kTextBubble) HideMap(event);
  return type > kTextTypeLast ? kEventBadArgument : kEventAdvanceYield;
}

// A new passage clears the text-skipped flag, while an added passage obeys it. Once a player has
// skipped a passage, its additions stay closed until the next new passage or a close.
int EvText(Proc* proc) {
  EventProc* event = EventOf(proc);
  const int variant = Variant(event);
  if (variant == kTextClose) {
    event->flags &= static_cast<uint16_t>(~kEventFlagTextSkipped);
    CloseEventText(proc);
    return kEventAdvanceYield;
  }
  const int16_t argument = Half(event, 2);
  const int t = argument < 0 ? static_cast<int>(GetEventSlot(kEventSlotArgument)) : argument;
  // Message 0 opens nothing and returns before the text-skipped flag is touched.
  if (t == 0) return kEventAdvance;
  if (variant == kTextNewPassage) {
    // Cleared before the skipping test, so the flag is reset even when the passage itself is not
    // shown.
    event->flags &= static_cast<uint16_t>(~kEventFlagTextSkipped);
    if (Skipping(event)) return kEventAdvance;
  } else if (variant == kTextAddedPassage) {
    if (Skipping(event) || TextSkipped(event)) return kEventAdvance;
  } else {
    return kEventAdvance;  // no other variant opens a text
  }
  switch (event->textType) {
    case kTextDialogue:
    case kTextDialogueMapHidden: OpenEventDialogue(proc, t, variant == kTextNewPassage); break;
    case kTextBubble: StartEventBubble(proc, t); break;
    case kTextTalkAlt: StartEventTalk(proc, t, kTalkStyleAlt); break;
    case kTextTalk: StartEventTalk(proc, t, 0); break;
    case kTextTalkThreeLines: StartEventTalk(proc, t, kTalkStyleThreeLines); break;
  }
  return kEventAdvance;
}

int EvTextContinue(Proc* proc) {
  if (Skipping(EventOf(proc))) {
    CloseEventText(proc);
  } else {
    ResumeDialogue();
  }
  return kEventAdvanceYield;
}

int EvTextWait(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (Skipping(event)) {
    CloseEventText(proc);
    SetEventResultSlot(0);
    return kEventAdvanceYield;
  }
  // A halted dialogue counts as finished here, so the script can act in the middle of a message
  // and then call EvTextContinue. Bubbles and talk boxes have no such exception.
  if ((IsDialogueRunning() && !IsDialogueHalted()) || IsBubbleRunning() || IsTalkRunning()) {
    if (event->kind != kEventKindWorldMap && event->kind != kEventKindWorldMapEnded &&
        event->textType <= kTextBubble) {
      SetBlendEffect(kBlendAlpha, kTextBlendFirst, kTextBlendSecond, 0);
    }
    // Yields without advancing, so this same command runs again and repeats the test.
    return kEventYield;
  }
  SetEventResultSlot(static_cast<uint32_t>(GetDialogueChoice()));
  return kEventAdvanceYield;
}

int EvFace(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const uint8_t speaker = static_cast<uint8_t>(kCodeSpeaker0 + Variant(event));
  const int16_t argument = Half(event, 2);
  // Closing and removing are handled before the skipping test, so faces still go away in a skipped
  // event. Other negative arguments take the face id from the argument slot.
  if (argument == kFaceClose) {
    CloseEventText(proc);
    return kEventAdvanceYield;
  }
  if (argument == kFaceRemove) {
    const uint8_t text[] = {speaker, kCodeRemoveFace, kCodeNewline, kCodeEnd};
    ResetDialogueBox();
    OpenFaceString(text, sizeof text, kEventFaceStringAddress);
    return kEventAdvance;
  }
  if (Skipping(event)) return kEventAdvance;
  const int face = argument < 0 ? static_cast<int>(GetEventSlot(kEventSlotArgument)) : argument;
  // Only the low byte reaches the dialogue: its face code takes one byte.
  const uint8_t text[] = {speaker,           kCodeFace,    static_cast<uint8_t>(face),
                          kFaceCodeArgument, kCodeNewline, kCodeEnd};
  SetupDialogueLines(kDialogueTileBase, kDialogueLines, true);
  OpenFaceString(text, sizeof text, kEventFaceStringAddress);
  return kEventAdvance;
}

int EvFaceMove(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (Skipping(event) || TextSkipped(event)) return kEventAdvance;
  // The low byte is the speaker slot and the high byte the position. 0x0301 moves the face of slot
  // 1 and sends 3 + 10 = 13 after the escape code.
  const uint16_t argument = static_cast<uint16_t>(Half(event, 2));
  const uint8_t slot = static_cast<uint8_t>(argument & 0xFF);
  const uint8_t position = static_cast<uint8_t>(argument >> 8);
  const uint8_t text[] = {static_cast<uint8_t>(kCodeSpeaker0 + slot), kCodeEscape,
                          static_cast<uint8_t>(position + kFaceMoveBase), kCodeEnd};
  OpenFaceString(text, sizeof text, kEventFaceMoveStringAddress);
  return kEventAdvance;
}

int EvClearDialogue(Proc*) {
  ResetDialogueBox();
  return kEventAdvance;
}
