// The new-game mode choice: a pointing hand over three panels, a five-line
// description, and the choice handed to the file menu.
#include "screens/new_game_mode.h"

#include "data/save_menu_data.h"
#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "screens/save_menu.h"
#include "screens/save_menu_drawing.h"

namespace {

// Runs a choice among three modes as a blocking child of the save menu. The script hides the
// layers, builds the screen, fades in and hands over to NewGameModeInput, while a child process
// draws the sprites and glides the hand. The two share the cursor's state: input sets the target
// and the highlighted panel, the child moves and draws from them. The result is stored in the save
// menu's state before the fade-out begins.
constexpr int kModeLabelLine = 0;
constexpr int kModeCursorLayer = 4;
constexpr int kModeHandPalette = 3;
constexpr int kModeHandTile = 0x40;
constexpr int kModeHeaderX = 56;
constexpr int kModeHeaderY = 4;
constexpr int kModePanelX = 8;
constexpr int kModePanelY = 48;
constexpr int kModePanelStep = 32;
constexpr int kModePanelTile = 0x80;
constexpr int kModeLabelTile = 0xC0;
constexpr int kModeHeaderTile = 0x100;       // its frame, in palette 2
constexpr int kModeHeaderWordsTile = 0x110;  // its words over it, in palette 4
constexpr int kModeLineWidth = 14;
constexpr int kModeLineColumn = 15;
constexpr int kModeLineFirstRow = 5;
constexpr uint32_t kModeSpriteVram = ObjTileAddress(0x40);
constexpr uint32_t kModeFrameMap = 0x08B002E4;
constexpr uint32_t kModeColourTable = 0x08B00226;
constexpr int kModeFrameMapBase = 4096;
// One entry lasts 8 frames and a round 64; the 8-bit frame counter wraps at 256, four whole
// rounds, so the bob does not jump.
constexpr int8_t kModeBob[8] = {0, 1, 2, 3, 3, 2, 1, 0};
// The hand stands 16 below the place it is given, so that a hand given 16
// above a panel points at it from its left.
constexpr uint16_t kModeHand[] = {1, 16, 1 << 14, 0};
// A panel and its label are 64 x 16, two 32 x 16 pieces of the 8 tiles each
// has in the sheet: the hand at x 0 is 16 wide and the panel begins at x 8,
// so a panel's picture leaves its first columns to the hand.
constexpr uint16_t kModePanel[] = {2, 0x4000, 0x8000, 0, 0x4000, 0x8000 | 32, 4};

// The header and its words are 128 x 16 each, four 32 x 16 pieces of the
// 16 x 2 tiles each has in the sheet: given at x 56, the header stands in
// the middle of the 240-pixel picture, as wide as the file menu's frames.
constexpr uint16_t kModeHeader[] = {4,      0x4000,      0x8000, 0,      0x4000,      0x8000 | 32, 4,
                                    0x4000, 0x8000 | 64, 8,      0x4000, 0x8000 | 96, 12};

// Beside the menu's own palettes, the panels' (sprite palettes 2 to 11).
constexpr SaveMenuPaletteLoad kModePanelPalettes = {0x08B001A4, 544, 320};

ModeChoiceState* ChoiceOf(Proc* proc) { return ProcUserArea<ModeChoiceState>(proc); }
ModeCursorState* CursorOf(Proc* proc) { return ProcUserArea<ModeCursorState>(proc); }

// Lays the message out over five lines, with character 1 as the line break; text past the fifth
// line is dropped. All five lines are cleared and put back on the map, so a shorter text leaves
// nothing of a longer one. They start at map rows 5, 7, 9, 11 and 13.
void RedrawModeDescription(ModeChoiceState* s) {
  for (TextLine& line : s->lines) ClearTextLine(&line);
  const char* text = GetMessageText(kNewGameModeTexts[s->choice]);
  int line = 0;
  while (*text && line < 5) {
    if (*text == 1) {
      ++line;
      ++text;
      continue;
    }
    text = DrawNextCharacter(&s->lines[line], text);
  }
  uint16_t* map = BgMapBuffer(0);
  for (int i = 0; i < 5; ++i)
    PutTextLineOnMap(&s->lines[i], map + (kModeLineFirstRow + 2 * i) * 32 + kModeLineColumn);
  RequestBgMapUpload(1);
}

// Mode i owns sprite palettes 5 + 2i, for its lit panel, and 6 + 2i, for the unlit one, the same
// pairing ModeCursorStep draws with. Only colour 1 changes: with option 1 and frame 10, palette 7
// takes cycle entry 2 and the other five their stock colour.
void SetModeHighlightColours(int option, int frame) {
  uint16_t* objects = gPaletteBuffer + 256;
  const uint16_t* table = ConsoleAddress<const uint16_t>(kModeColourTable);
  const uint16_t* cycle = ConsoleAddress<const uint16_t>(kSaveMenuHighlightCycle);
  for (int i = 0; i < kNewGameModeCount; ++i) {
    for (int p = 5 + 2 * i; p <= 6 + 2 * i; ++p) {
      const bool lit = i == option && p == 5 + 2 * i;
      // The table starts 130 bytes into the panel palettes' data, four 32-byte palettes and one
      // colour, so index 16 * (p - 5) is colour 1 of palette p as loaded.
      objects[16 * p + 1] = lit ? cycle[(frame / 4) % 16] : table[16 * (p - 5)];
    }
  }
  RequestPaletteUpload();
}

void ModeChoiceSetup(Proc* proc) {
  ModeChoiceState* s = ChoiceOf(proc);
  s->choice = 0;
  ResetFontTiles();
  LoadWindowSkinPrimary();
  InitDefaultFont();
  for (TextLine& line : s->lines) InitTextLine(&line, kModeLineWidth);
  for (const SaveMenuPaletteLoad& load : kSaveMenuPalettes)
    LoadPaletteData(ConsoleAddress<const void>(load.source), load.offset, load.bytes);
  LoadPaletteData(ConsoleAddress<const void>(kModePanelPalettes.source), kModePanelPalettes.offset,
                  kModePanelPalettes.bytes);
  const uint32_t sheet = ConsoleAddress<const uint32_t>(kNewGameModeSheets)[TextLanguage()];
  if (IsInstalledRomRange(sheet, 4))
    Decompress(ConsoleAddress<const void>(sheet), ConsoleAddress<void>(kModeSpriteVram));
  SetSaveDrawVisible(false);
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  uint8_t* work = SharedWorkBuffer();
  work[0] = work[1] = 0;
  Decompress(ConsoleAddress<const void>(kModeFrameMap), work);
  CopyTileBlockWithBase(BgMapBuffer(1), work, kModeFrameMapBase);
  RedrawModeDescription(s);
  s->cursorProc = StartModeCursor(proc);
  RequestBgMapUpload(3);
}

// Set as the script's on-end step, it undoes the hiding of the save menu's drawing in
// ModeChoiceSetup.
void ModeChoiceEnd(Proc*) { SetSaveDrawVisible(true); }
void ModeHideLayers(Proc*) { HideAllLayers(); }
void ModeShowLayers(Proc*) { ShowAllLayers(); }
void ModeFadeIn(Proc*) { StartBrightnessFadeIn(8); }
void ModeFadeOut(Proc*) { StartBrightnessFadeOut(8); }
int ModeFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int ModeFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }

void ModeCursorStep(Proc* proc) {
  ModeCursorState* c = CursorOf(proc);
  ++c->frame;
  StepModeCursor(c);
  const int bob = kModeBob[(c->frame / 8) % 8];
  QueueSprite(kModeCursorLayer, c->x, c->y + bob, kModeHand, kModeHandPalette << 12 | kModeHandTile);
  QueueSprite(kModeCursorLayer, kModeHeaderX, kModeHeaderY, kModeHeader, 2 << 12 | kModeHeaderTile);
  QueueSprite(kModeCursorLayer, kModeHeaderX, kModeHeaderY, kModeHeader, 4 << 12 | kModeHeaderWordsTile);
  for (int i = 0; i < kNewGameModeCount; ++i) {
    const int palette = i == c->highlighted ? 5 + 2 * i : 6 + 2 * i;
    const int y = kModePanelY + kModePanelStep * i;
    QueueSprite(kModeCursorLayer, kModePanelX, y, kModePanel, palette << 12 | (kModePanelTile + 8 * i));
    QueueSprite(kModeCursorLayer, kModePanelX, y, kModePanel,
                4 << 12 | (kModeLabelTile + 8 * i + kModeLabelLine));
  }
  SetModeHighlightColours(c->highlighted, c->frame);
}

}  // namespace

const ProcCommand kModeCursorScript[] = {
    ProcCmdSetRoutine(ModeCursorStep),
    ProcCmdEnd(),
};

// The zeroed state highlights panel 0, matching the first choice in ModeChoiceSetup, and start,
// place and target coincide, so the hand stays at the first spot until a target is set.
Proc* StartModeCursor(Proc* parent) {
  Proc* proc = ProcSpawn(kModeCursorScript, parent);
  ModeCursorState* c = CursorOf(proc);
  *c = {};
  c->x = c->startX = c->targetX = kModeCursorSpots[0].x;
  c->y = c->startY = c->targetY = kModeCursorSpots[0].y;
  return proc;
}

// Starts from where the hand is now, so a new target during a move causes no jump. Only the
// request is noted here; StepModeCursor works out the distance.
void SetModeCursorTarget(ModeCursorState* c, int x, int y) {
  c->startX = c->x;
  c->startY = c->y;
  c->targetX = static_cast<int16_t>(x);
  c->targetY = static_cast<int16_t>(y);
  c->moveFlags |= kModeCursorStartMove;
}

// A move takes five calls: the first fixes the distance and leaves the hand in place, the next
// three ease it along, and the fifth lands on the exact target, whatever the rounding. A new
// request is tested first and restarts a move under way.
void StepModeCursor(ModeCursorState* c) {
  if (c->moveFlags & kModeCursorStartMove) {
    c->deltaX = static_cast<int16_t>(c->targetX - c->startX);
    c->deltaY = static_cast<int16_t>(c->targetY - c->startY);
    c->x = c->startX;
    c->y = c->startY;
    c->moveFrame = 0;
    c->moveFlags = kModeCursorMoving;
  } else if (c->moveFlags & kModeCursorMoving) {
    ++c->moveFrame;
    if (c->moveFrame >= 4) {
      c->x = c->targetX;
      c->y = c->targetY;
      c->moveFlags &= static_cast<uint8_t>(~kModeCursorMoving);
    } else {
      // On this scale 4096 is the whole way: a distance of 32 with f at 2048 gives 16.
      const int f = PowerEaseInOut12(c->moveFrame, 4, 0);
      c->x = static_cast<int16_t>(c->startX + c->deltaX * f / 4096);
      c->y = static_cast<int16_t>(c->startY + c->deltaY * f / 4096);
    }
  }
}

// Mode is 0 to 2, or kNewGameModeCancelled, which lies just past the last real mode.
void SetNewGameMode(int mode, int extra) {
  Proc* menu = ProcFindByScript(kTitleSaveMenuScript);
  if (!menu) return;
  SaveMenuStateOf(menu)->newGameMode = static_cast<uint8_t>(mode);
  SaveMenuStateOf(menu)->modeExtra = static_cast<uint8_t>(extra);
}

void NewGameModeInput(Proc* proc) {
  ModeChoiceState* s = ChoiceOf(proc);
  ModeCursorState* cursor = CursorOf(s->cursorProc);
  const uint16_t pressed = gKeyState->newPresses;
  // Up and down win over A and B in the same frame, and work on key repeat even while the hand
  // moves. The ends join: up from 0 goes to 2, down from 2 to 0.
  if (gKeyState->repeated & (kKeyUp | kKeyDown)) {
    if (gKeyState->repeated & kKeyUp)
      s->choice = static_cast<uint8_t>(s->choice == 0 ? kNewGameModeCount - 1 : s->choice - 1);
    else
      s->choice = static_cast<uint8_t>(s->choice == kNewGameModeCount - 1 ? 0 : s->choice + 1);
    PlayInterfaceSound(kSoundCursor);
    cursor->highlighted = s->choice;
    SetModeCursorTarget(cursor, kModeCursorSpots[s->choice].x, kModeCursorSpots[s->choice].y);
    RedrawModeDescription(s);
    return;
  }
  // A, B and Start count only once the hand has arrived; a press during the move is dropped, as
  // nothing stores it.
  if (cursor->moveFlags & kModeCursorMoving) return;
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    SetNewGameMode(kNewGameModeCancelled, 0);
    // Label 2 goes straight to the fade-out, skipping the ten-frame pause a confirmed choice gets
    // at label 1.
    ProcGotoLabel(proc, 2);
    ProcStopRoutine(proc);
  } else if (pressed & (kKeyA | kKeyStart)) {
    PlayInterfaceSound(kSoundConfirm);
    SetNewGameMode(s->choice, 0);
    ProcGotoLabel(proc, 1);
    ProcStopRoutine(proc);
  }
}

// The layers are off while ModeChoiceSetup unpacks sprite tiles straight into video memory, and
// input starts only once the fade-in has ended. NewGameModeInput then holds the script until it
// picks label 1 or 2.
const ProcCommand kNewGameModeScript[] = {
    ProcCmdSetOnEnd(ModeChoiceEnd),
    ProcCmdCall(ModeHideLayers),
    ProcCmdYield(),
    ProcCmdCall(ModeChoiceSetup),
    ProcCmdSleep(1),
    ProcCmdCall(ModeShowLayers),
    ProcCmdCall(ModeFadeIn),
    ProcCmdRepeatWhile(ModeFadeInRunning),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(NewGameModeInput),
    ProcCmdLabel(1),
    ProcCmdSleep(10),
    ProcCmdLabel(2),
    ProcCmdCall(ModeFadeOut),
    ProcCmdRepeatWhile(ModeFadeOutRunning),
    ProcCmdEnd(),
};

void StartNewGameModeChoice(Proc* menu) { ProcSpawnBlocking(kNewGameModeScript, menu); }
