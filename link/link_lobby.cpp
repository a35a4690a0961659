/*
 * Runs the arena's main menu and supplies helpers for arena screens, such as help lines, the face,
 * key sequences and the hold pointer. The lobby script sets up, spreads the buttons, takes input,
 * gathers them, fades out and runs the chosen mode as a blocking child, then returns to the menu
 * until the player leaves. The choice passes from the input step to the later ones in
 * gLinkArena.mode, and lastMode brings the cursor back to it. The steps share the process's user
 * area, whose frame counter must be 0 when a timed step begins.
 */
#include "link/link_lobby.h"

#include <array>
#include <cstring>

#include "data/link_arena_tables.h"
#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "flow/screen_display.h"
#include "link/arena_modes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/team_terminal.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_animations.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "screens/options_word.h"

// ---- Shared helpers ----

void EraseAllSaveData() {
  // The format comes first; run after the resets, it would wipe the records they had just written.
  FormatSaveRam();
  ResetCompletedGameRecords();
  ResetUnlockRecord();
  ResetSmallAuxRecord();
}

// Copies at most size - 1 characters and then the terminator: "abcdef" with size 4 leaves "abc"
// and answers 3. A size of 0 or less writes nothing.
int CopyStringReturnLength(const char* source, char* destination, int size) {
  if (size <= 0) return 0;
  int length = 0;
  while (length < size - 1 && source[length] != 0) {
    destination[length] = source[length];
    ++length;
  }
  destination[length] = 0;
  return length;
}

void ShowLinkArenaMessage(int id, int line) {
  TextLine* text = &gArenaWork.messageLines[line];
  ClearTextLine(text);
  if (id >= 0) DrawTextString(text, GetMessageText(id));
  PutTextLineOnMap(text, BgMapBuffer(2) + (16 + 2 * line) * 32 + 1);
  if (id >= 0) RequestBgMapUpload(1 << 2);
}

void ClearArenaTextSlots() {
  // Allocated anew: a screen set up again takes the same columns.
  ResetFontTiles();
  // The order of these loops decides which columns each line gets, so it has to stay the same from
  // screen to screen. Together they take 6 * 12 + 11 * 12 + 2 * 24 = 252 columns; practiceLines
  // gets none here.
  for (TextLine& line : gArenaWork.workLines) InitTextLine(&line, kArenaTextSlotColumns);
  for (TextLine& line : gLinkArena.textSlots) InitTextLine(&line, kArenaTextSlotColumns);
  for (TextLine& line : gArenaWork.messageLines) InitTextLine(&line, kArenaMessageColumns);
}

void PlayLinkArenaSe(int index) { PlayInterfaceSound(kArenaSounds[index]); }

namespace {
constexpr int kLobbyFace = 100;
constexpr int kLobbyFaceSlot = 3;
constexpr int kLobbyFaceX = 208;
constexpr int kLobbyFaceY = 80;
constexpr uint32_t kLobbyFaceDisplay = 2;
constexpr uint16_t kWaitScreenFacePalette = 7;
}  // namespace

void StartArenaFace() {
  SetFaceSlotLayout(nullptr);
  StartFace(kLobbyFaceSlot, kLobbyFace, kLobbyFaceX, kLobbyFaceY, kLobbyFaceDisplay);
}

void StartArenaFaceClearOfMarkers() {
  // The player markers' pointer pulses colours 1-15 of the bank the face
  // slot would take (401-415): the face takes bank 7, which the wait
  // screen leaves free, and keeps its own colours.
  FaceSlotPlace layout[kFaceSlotCount];
  // Starting from the default places changes only the arena face's palette and leaves the other
  // slots as they were.
  for (int slot = 0; slot < kFaceSlotCount; ++slot) layout[slot] = kDefaultFaceSlotLayout[slot];
  layout[kLobbyFaceSlot].palette = kWaitScreenFacePalette;
  SetFaceSlotLayout(layout);
  StartFace(kLobbyFaceSlot, kLobbyFace, kLobbyFaceX, kLobbyFaceY, kLobbyFaceDisplay);
}

void EndArenaFace() {
  EndFaceSlot(kLobbyFaceSlot);
  // The wait screen's own bank goes with its face.
  SetFaceSlotLayout(nullptr);
}

// A flag, not a count: a single clear ends it however often it was set. The lobby script sets it
// just before its fade to black and clears it once its fade from black has been started.
void SetArenaFadeBusy() { gArenaWork.fadeBusy = 1; }

void ClearArenaFadeBusy() { gArenaWork.fadeBusy = 0; }

bool IsArenaFadeBusy() { return gArenaWork.fadeBusy != 0; }

void DrawArenaNumber(TextLine* line, int x, int color, int value) {
  SetTextCursorAndColor(line, x, color);
  DrawNumberDigits(line, value);
}

// ---- Key sequences ----

// Neither sequence is known: both are empty, so neither ever completes.
const uint16_t kTeamListKeySequence[] = {kKeySequenceEnd};
namespace {
const uint16_t kFixedKeySequence[] = {kKeySequenceEnd};
}  // namespace

// The match position is shared by every sequence, so progress in one would count towards another
// unless it is reset between them.
void ResetKeySequenceMatcher() {
  gArenaWork.keyMatchPosition = 0;
  gArenaWork.keyIdleFrames = 0;
  gArenaWork.keyRingPosition = 0;
  std::memset(gArenaWork.keyRing, 0, sizeof gArenaWork.keyRing);
}

// Call it once per frame, since each call consumes that frame's new presses and counts idle time.
// The whole press mask must equal the next entry, so two keys pressed in the same frame count as
// one entry.
int MatchKeySequence(const uint16_t* sequence) {
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed == 0) {
    // Too many calls in a row without a new press drop the progress made so far.
    if (++gArenaWork.keyIdleFrames >= kKeySequenceIdleFrames) {
      gArenaWork.keyIdleFrames = 0;
      gArenaWork.keyMatchPosition = 0;
    }
    return 0;
  }
  gArenaWork.keyIdleFrames = 0;
  // Right and wrong presses alike are recorded; the write position wraps from 15 to 0.
  gArenaWork.keyRing[gArenaWork.keyRingPosition] = pressed;
  gArenaWork.keyRingPosition = (gArenaWork.keyRingPosition + 1) % kArenaKeyRingSize;
  // A wrong key sends the match back to the start and is not tried as a first key: for a sequence
  // A, B the presses A, A, B do not complete it.
  if (sequence[gArenaWork.keyMatchPosition] != pressed) {
    gArenaWork.keyMatchPosition = 0;
    return 0;
  }
  ++gArenaWork.keyMatchPosition;
  // The last key completes the sequence in the same call. The position is then rewound, so the
  // sequence can be entered again.
  if (sequence[gArenaWork.keyMatchPosition] != kKeySequenceEnd) return 0;
  gArenaWork.keyMatchPosition = 0;
  return 1;
}

int MatchFixedKeySequence() { return MatchKeySequence(kFixedKeySequence); }

// ---- The "HOLD" pointer ----

namespace {

struct HoldPointerState {
  int16_t x;
  int16_t value;
  int16_t upper;
  int16_t lower;
};

void HoldPointerStep(Proc* proc) {
  const HoldPointerState* s = ProcUserArea<HoldPointerState>(proc);
  // Both limits are exclusive: with lower 40 and upper 120 the hand shows at 41 to 119 and
  // disappears at 40 and 120.
  if (s->lower < s->value && s->value < s->upper) DrawStaticPointingHand(s->x, s->value);
}

}  // namespace

const ProcCommand kHoldPointerScript[] = {
    ProcCmdName("HOLD"),
    ProcCmdSetRoutine(HoldPointerStep),
    ProcCmdEnd(),
};

Proc* StartHoldPointer(Proc* parent, int x, int value, int upper, int lower) {
  Proc* proc = ProcSpawn(kHoldPointerScript, parent);
  HoldPointerState* s = ProcUserArea<HoldPointerState>(proc);
  s->x = static_cast<int16_t>(x);
  s->value = static_cast<int16_t>(value);
  s->upper = static_cast<int16_t>(upper);
  s->lower = static_cast<int16_t>(lower);
  return proc;
}

// The value is not clamped: a pointer moved past a limit is only hidden, and shows again once
// moved back between them. A null or ended process is ignored.
void MoveHoldPointer(Proc* hold, int delta) {
  if (!hold || !ProcIsLive(hold)) return;
  ProcUserArea<HoldPointerState>(hold)->value += static_cast<int16_t>(delta);
}

// Ends the pointers by their script, so the caller needs no handle and every running one goes.
void EndHoldPointer() { ProcTerminateAllByScript(kHoldPointerScript); }

// ---- The lobby ----

namespace {

constexpr uint32_t kLobbyButtonGraphicsTable = 0x087C0108;  // per language
constexpr uint32_t kLobbyButtonPalettes = 0x087CE3C8;
constexpr int kLobbyButtonPaletteOffset = 608;
constexpr int kLobbyButtonPaletteColors = 3 * 16;
constexpr int kLobbyStartX = 176;
constexpr int kLobbyStartY = 160;
constexpr int kLobbySlideFrames = 32;
constexpr int kLobbySpreadFrames = 16;
constexpr int kLobbySlideOutEnd = 32;
constexpr int kLobbySong = 56;
constexpr int kCurveEaseOut2 = 4;
constexpr int kCurveEaseOut3 = 5;
constexpr int kLastEntry = kLobbyEntryCount - 1;

// The modes' scripts, by mode.
const ProcCommand* const kArenaModeScripts[kArenaModeCount] = {
    kTeamTerminalScript,  // 0 team terminal
    kPracticeModeScript,  // 1 practice
    kLinkedModeScript,    // 2 linked battle
    kResultsScript,       // 3 results
    kRulesScreenScript,   // 4 rules
};
static_assert(std::size(kArenaModeScripts) == kArenaModeCount);

ArenaLobbyState* Lobby(Proc* proc) { return ProcUserArea<ArenaLobbyState>(proc); }

void ShowLobbyHelp(const ArenaLobbyState* s) {
  ShowLinkArenaMessage(LobbyEntryHelpText(s, s->cursor, 0), 0);
  ShowLinkArenaMessage(LobbyEntryHelpText(s, s->cursor, 1), 1);
}

void MoveAllButtons(ArenaLobbyState* s, int x, int y) {
  for (Proc* button : s->buttons) MoveLobbyButton(button, x, y);
}

// The lobby script calls this on first entry but not on the way back from a mode, so
// anyGameProgress is not worked out again between modes.
void ResetArenaLobbyState(Proc*) {
  gLinkArena.anyGameProgress = static_cast<uint8_t>(AnyGameSlotHasProgress());
  ResetKeySequenceMatcher();
  std::memset(gArenaWork.scratch, 0, sizeof gArenaWork.scratch);
}

void LoadLobbyGraphics(Proc* proc) {
  ResetLinkArenaDisplay();
  StartScrollingBackdropBanded(proc, nullptr, 16, 4, 0);
  // The table holds one 4-byte address per language: language 2 reads the entry at 0x087C0108 + 8
  // = 0x087C0110.
  DecompressRomData(RomAddressAt(kLobbyButtonGraphicsTable + 4u * TextLanguage()), kArenaSpriteGraphicsVram);
  LoadRomColors(kLobbyButtonPalettes, kLobbyButtonPaletteOffset, kLobbyButtonPaletteColors);
  // The arena font must be current before the palette, tile and text line set-up below, as those
  // calls name no font of their own.
  SelectLinkArenaFont();
  ReloadFontPalette();
  ResetFontTiles();
  ClearArenaTextSlots();
}

// Entry states are 0 for not offered, 1 for offered and 2 for the one under the cursor. Entry 0 is
// open from the start, entries 1 to 3 need a saved team and entry 4 the unlock bit: with neither,
// the states before the cursor is placed are 1, 0, 0, 0, 0.
void ChooseLobbyEntries(ArenaLobbyState* s) {
  ReadArenaSettingsToWork();
  s->rulesUnlocked = (gArenaWork.settings[0] & kArenaSettingsRulesUnlocked) ? 1 : 0;
  s->hasTeam = FindFirstLinkArenaTeam(nullptr) ? 1 : 0;
  s->entryState[0] = 1;
  for (int entry = 1; entry <= 3; ++entry) s->entryState[entry] = s->hasTeam;
  s->entryState[4] = s->rulesUnlocked;
  s->minEntry = 0;
  s->maxEntry = s->rulesUnlocked ? 4 : 3;
  s->cursor = gLinkArena.lastMode < kLobbyEntryCount ? gLinkArena.lastMode : 0;
  s->entryState[s->cursor] = 2;
}

void StartLobbyButtons(Proc* proc, int x, int y) {
  ArenaLobbyState* s = Lobby(proc);
  for (int entry = 0; entry < kLobbyEntryCount; ++entry) {
    // Each button takes its state as it starts, so ChooseLobbyEntries has to run before this.
    s->buttons[entry] = StartLobbyButton(proc, x, y, entry, s->entryState[entry]);
  }
  StartArenaTitlePicture(proc, 0, 0);
  SetArenaBlendNoWindows();
}

void SetupArenaLobby(Proc* proc) {
  ArenaLobbyState* s = Lobby(proc);
  LoadLobbyGraphics(proc);
  ChooseLobbyEntries(s);
  StartLobbyButtons(proc, kLobbyStartX, kLobbyStartY);
  StartArenaFace();
  s->frame = 0;
  ChangeMusic(kLobbySong, nullptr);
  ForceArenaOptions();
}

// Coming back skips the slide-in: the buttons start stacked at the cursor entry's home, just where
// SpreadArenaLobbyButtons picks them up, and the help text is shown at once.
void SetupArenaLobbyReturn(Proc* proc) {
  ArenaLobbyState* s = Lobby(proc);
  LoadLobbyGraphics(proc);
  ChooseLobbyEntries(s);
  const LobbyEntryDef& home = kLobbyEntries[s->cursor];
  StartLobbyButtons(proc, home.homeX, home.homeY);
  StartArenaFace();
  ShowLobbyHelp(s);
  s->frame = 0;
  ForceArenaOptions();
  ChangeMusic(kLobbySong, nullptr);
}

// Moves the whole stack from (-80, 160) to entry 0's home, with a different curve for each axis.
// The buttons are placed before the frame test, so frame 32 still draws them at the exact end
// point.
void SlideInArenaLobby(Proc* proc) {
  ArenaLobbyState* s = Lobby(proc);
  MoveAllButtons(
      s, Interpolate(kCurveEaseOut2, -80, kLobbyEntries[0].homeX, s->frame, kLobbySlideFrames),
      Interpolate(kCurveEaseOut3, kLobbyStartY, kLobbyEntries[0].homeY, s->frame, kLobbySlideFrames));
  if (s->frame < kLobbySlideFrames) {
    ++s->frame;
    return;
  }
  s->frame = 0;
  ShowLobbyHelp(s);
  ProcStopRoutine(proc);
}

// Every button between the `from` entry's home and the `to` entry's home
// (each button's own when negative) at the step.
void PlaceButtonsBetween(ArenaLobbyState* s, int from, int to, int step) {
  // From the cursor's entry to -1 fans the buttons out of one home; from -1 to the chosen mode
  // gathers them into one.
  for (int entry = 0; entry < kLobbyEntryCount; ++entry) {
    const LobbyEntryDef& a = kLobbyEntries[from < 0 ? entry : from];
    const LobbyEntryDef& b = kLobbyEntries[to < 0 ? entry : to];
    MoveLobbyButton(s->buttons[entry],
                    Interpolate(kCurveEaseOut2, a.homeX, b.homeX, step, kLobbySpreadFrames),
                    Interpolate(kCurveEaseOut2, a.homeY, b.homeY, step, kLobbySpreadFrames));
  }
}

void SpreadArenaLobbyButtons(Proc* proc) {
  ArenaLobbyState* s = Lobby(proc);
  PlaceButtonsBetween(s, s->cursor, -1, s->frame);
  if (s->frame < kLobbySpreadFrames) {
    ++s->frame;
    return;
  }
  s->frame = 0;
  ProcStopRoutine(proc);
}

void ArenaLobbyInput(Proc* proc) {
  ArenaLobbyState* s = Lobby(proc);
  const int old = s->cursor;
  // The cursor moves before A is looked at, so a direction and A pressed in the same frame take
  // the new entry.
  if (MoveArenaLobbyCursor(proc)) {
    PlayLinkArenaSe(kArenaSoundCursor);
    // StepLobbyCursor reads entryState and the buttons are told separately, so both must change
    // together.
    s->entryState[old] = 1;
    s->entryState[s->cursor] = 2;
    SetLobbyButtonState(s->buttons[old], 1);
    SetLobbyButtonState(s->buttons[s->cursor], 2);
    StartArenaSelectBurst(proc, kLobbyEntries[s->cursor].homeX, kLobbyEntries[s->cursor].homeY);
    ShowLobbyHelp(s);
  }
  if (gKeyState->newPresses & kKeyA) {
    // SlideOutArenaLobby brings the chosen button to the front only on frame 0, so it has to start
    // from there.
    s->frame = 0;
    PlayLinkArenaSe(kArenaSoundDecide);
    // Entry numbers and mode numbers are the same, which lets the cursor serve as the index into
    // kArenaModeScripts later.
    gLinkArena.mode = s->cursor;
    ProcStopRoutine(proc);
    return;
  }
  // Reached only without A, which returns above: both keys together count as a choice.
  if (gKeyState->newPresses & kKeyB) {
    PlayLinkArenaSe(kArenaSoundBack);
    FadeOutMusic(2);
    gLinkArena.mode = kArenaModeLeave;
    ProcStopRoutine(proc);
  }
}

void SlideOutArenaLobby(Proc* proc) {
  ArenaLobbyState* s = Lobby(proc);
  // Leaving has no chosen button to gather around, and 255 is not an entry, so the step ends at
  // once and the script goes on to the fade.
  if (gLinkArena.mode == kArenaModeLeave) {
    ProcStopRoutine(proc);
    return;
  }
  // The buttons gather at the chosen one's place and stay there until the
  // screen fades: the chosen button stands in front, so that the pile shows
  // the entry taken (highlighted), not the last entry's.
  if (s->frame == 0) SetLobbyButtonInFront(s->buttons[gLinkArena.mode % kLobbyEntryCount], true);
  // Frames 0 to 16 move the buttons and frames 17 to 32 hold the pile still before the step ends.
  if (s->frame <= kLobbySpreadFrames) PlaceButtonsBetween(s, -1, gLinkArena.mode, s->frame);
  if (++s->frame > kLobbySlideOutEnd) ProcStopRoutine(proc);
}

void RunLinkArenaMode(Proc* proc) {
  ArenaLobbyState* s = Lobby(proc);
  EndScrollingBackdrop();
  EndArenaFace();
  // Taking each pointer by reference lets the loop null the array's own entry, so no handle to an
  // ended button is left behind.
  for (Proc*& button : s->buttons) {
    ProcTerminate(button);
    button = nullptr;
  }
  // The range test also protects the script table lookup below. Label 3 leads to the script's end,
  // so the lobby is not set up again.
  if (gLinkArena.mode == kArenaModeLeave || gLinkArena.mode >= kArenaModeCount) {
    EndMapTileAnimations();
    LeaveLinkArenaMode();
    ProcGotoLabel(proc, 3);
    return;
  }
  // Kept for ChooseLobbyEntries, which puts the cursor on this entry when the lobby returns.
  gLinkArena.lastMode = gLinkArena.mode;
  ProcSpawnBlocking(kArenaModeScripts[gLinkArena.mode], proc);
}

// One step of the cursor by `direction`; a move past either end wraps only
// when `wrap`, and entries not offered are passed over.
bool StepLobbyCursor(ArenaLobbyState* s, int direction, bool wrap) {
  int c = s->cursor;
  for (int steps = 0; steps < kLobbyEntryCount; ++steps) {
    if (direction < 0) {
      if (c > s->minEntry) {
        --c;
      } else if (wrap) {
        c = kLastEntry;
      } else {
        return false;
      }
    } else {
      if (c < s->maxEntry) {
        ++c;
      } else if (wrap) {
        c = (c + 1) % kLobbyEntryCount;
      } else {
        return false;
      }
    }
    if (s->entryState[c] != 0) {
      // The search came full circle to where it began, so nothing moved and the caller plays no
      // cursor sound.
      if (c == s->cursor) return false;
      s->cursor = static_cast<uint8_t>(c);
      return true;
    }
  }
  return false;
}

}  // namespace

int LobbyEntryHelpText(const ArenaLobbyState* lobby, int entry, int line) {
  // Without a saved team each entry shows the same first line, and -1 blanks the second.
  if (!lobby->hasTeam) return line == 0 ? kLobbyNoTeamHelp : -1;
  return line == 0 ? kLobbyEntries[entry].helpLine0 : kLobbyEntries[entry].helpLine1;
}

bool IsArenaLobbyTakingInput(const Proc* lobby) {
  // The routine pointer tells which step is running: during the slides and the spread it is a
  // different function.
  return lobby && ProcIsLive(lobby) && lobby->holdCount == 0 && lobby->routine == ArenaLobbyInput;
}

// Answers only whether the cursor changed entry. Left and Right on the practice entry change the
// number of opponents, with their own sound and arrows, and do not count as a move.
bool MoveArenaLobbyCursor(Proc* proc) {
  ArenaLobbyState* s = Lobby(proc);
  const uint16_t fresh = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  if (s->cursor == kArenaModePractice) {
    uint8_t& opponents = gLinkArena.practiceOpponents;
    if (fresh & kKeyLeft) {
      // Left runs 2, 1, 0 and back to 2, and Right the other way round. With 2 + this many teams,
      // a practice battle has 2 to 4.
      opponents = (opponents == 1 || opponents == 2) ? opponents - 1 : 2;
      KickLobbyButtonArrows(s->buttons[kArenaModePractice], -6, 52, 31, 4);
      PlayLinkArenaSe(kArenaSoundCursor);
    } else if (fresh & kKeyRight) {
      opponents = (opponents + 1) % 3;
      KickLobbyButtonArrows(s->buttons[kArenaModePractice], 0, 58, 4, 31);
      PlayLinkArenaSe(kArenaSoundCursor);
    }
  }
  // A held key stops at the end of the list; only a fresh press may wrap around. Up wins when both
  // directions are down.
  if (repeated & kKeyUp) return StepLobbyCursor(s, -1, (fresh & kKeyUp) != 0);
  if (repeated & kKeyDown) return StepLobbyCursor(s, +1, (fresh & kKeyDown) != 0);
  return false;
}

// The first entry and the return path meet at the menu label with the buttons stacked at the
// cursor's home. RunLinkArenaMode then either starts a mode, after which the script loops to the
// return label, or jumps to label 3, which no other step here does.
const ProcCommand kArenaLobbyScript[] = {
    ProcCmdName("SIOMENU"),
    ProcCmdLabel(kArenaLobbyLabelFirst),
    ProcCmdCall(ResetArenaLobbyState),
    ProcCmdCall(SetupArenaLobby),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall([](Proc*) { ClearArenaFadeBusy(); }),
    ProcCmdSetRoutine(SlideInArenaLobby),
    ProcCmdGoto(kArenaLobbyLabelMenu),

    ProcCmdLabel(kArenaLobbyLabelReturn),
    ProcCmdCall(SetupArenaLobbyReturn),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall([](Proc*) { ClearArenaFadeBusy(); }),

    ProcCmdLabel(kArenaLobbyLabelMenu),
    ProcCmdSetRoutine(SpreadArenaLobbyButtons),
    ProcCmdSetRoutine(ArenaLobbyInput),
    ProcCmdSetRoutine(SlideOutArenaLobby),
    ProcCmdCall([](Proc*) { SetArenaFadeBusy(); }),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(RunLinkArenaMode),
    ProcCmdYield(),
    ProcCmdGoto(kArenaLobbyLabelReturn),

    ProcCmdLabel(3),  // left with B
    ProcCmdEnd(),
};
