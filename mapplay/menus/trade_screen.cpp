/*
 * Runs the two-sided item exchange as one script process: it draws both inventories, takes a first
 * slot, then a second, swaps the two and loops until B is pressed at the first choice. The state
 * lives in the process's user area, and TradeScreenActive lets the title bar, the hands and the
 * event routines reach it. The cursor walks the presence flags, not the inventories, so these are
 * rebuilt whenever items change and may hold one marked free slot during the second choice. In the
 * tutorial a filter sees the keys before the normal handling and judges them by tutorialStep,
 * which is moved on partly here and partly by the routines at the end.
 */
#include "mapplay/menus/trade_screen.h"

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/display/icons.h"
#include "engine/display/shadows.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/text/face_slots.h"
#include "mapplay/camera_glide.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

// Set by OpenTradeScreen and cleared when that process ends. Helpers that can run without a trade
// test it for null first.
Proc* TradeScreenActive;

namespace {

constexpr int kTradeTree = 3;
constexpr int kEventKindSystem = 3;
constexpr int kTitleBarWidth = 12;
constexpr int kItemLineWidth = 7;
constexpr int kTutorialWaitFrames = 20;
constexpr int kTutorialItemKind = 108;  // the item the tutorial has the player pick

// Ignored-key masks of the tutorial.
constexpr uint16_t kTutorialKeysOpening = kKeyA | kKeyStart | kKeyUp | kKeyDown;  // 201
// Differs from the opening mask by letting A through. B, Left, Right and R are in neither mask, so
// TradeTutorialFilter has to answer them.
constexpr uint16_t kTutorialKeysLater = kKeyStart | kKeyUp | kKeyDown;            // 200

// The tutorial's event scripts in the ROM.
constexpr uint32_t kTutorialIntroEvent = 0x087ACF94;
constexpr uint32_t kTutorialPickEvent = 0x087ACFD8;
constexpr uint32_t kTutorialPlaceEvent = 0x087AD024;
constexpr uint32_t kTutorialLeaveEvent = 0x087AD070;

// Labels of the trade script.
constexpr uint16_t kLabelFirstChoice = 0;
constexpr uint16_t kLabelSecondChoice = 1;
constexpr uint16_t kTradeLabelClose = 2;
// Stands ahead of the introduction in the script, so a jump here plays it again.
constexpr uint16_t kLabelTutorial = 101;

// Tile column and row of each slot's hand and title bar, side x 5 + slot.
struct TradeSlotPosition {
  uint8_t column;
  uint8_t row;
};
constexpr TradeSlotPosition kTradeSlotPositions[kTradeSides * kTradeSlots] = {
    {2, 9},  {2, 11},  {2, 13},  {2, 15},  {2, 17},   // side 0
    {16, 9}, {16, 11}, {16, 13}, {16, 15}, {16, 17},  // side 1
};

// One line per slot, indexed like the positions. TradeSetUp initialises them after resetting the
// font, and each redraw reuses them.
TextLine gTradeItemLines[kTradeSides * kTradeSlots];

TradeScreenProc* TradeOf(Proc* proc) { return ProcUserArea<TradeScreenProc>(proc); }

// Side 1, slot 2 gives index 1 * 5 + 2 = 7, the entry {16, 13}. The side must be 0 or 1 and the
// slot 0 to 4; the sentinel index 5 has no position.
const TradeSlotPosition& SlotPosition(int side, int slot) {
  return kTradeSlotPositions[side * kTradeSlots + slot];
}

int SlotItem(const TradeScreenProc* trade, int side, int slot) { return trade->units[side]->items[slot]; }

// Copies the inventories into the flags the cursor walks. It also wipes the free slot
// BeginSecondChoice marked, since that slot holds no item.
void RebuildPresence(TradeScreenProc* trade) {
  for (int side = 0; side < kTradeSides; ++side) {
    for (int slot = 0; slot < kTradeSlots; ++slot)
      trade->presence[side][slot] = SlotItem(trade, side, slot) != 0;
    // The sentinel lets MoveTradeCursor look at slot + 1 from slot 4 and find it empty without a
    // bounds test.
    trade->presence[side][kTradeSlots] = 0;
  }
}

// The highest slot at or below `slot` that the presence flags mark, or -1.
int OccupiedSlotAtOrBelow(const TradeScreenProc* trade, int side, int slot) {
  for (int s = slot; s >= 0; --s) {
    if (trade->presence[side][s]) return s;
  }
  return -1;
}

// Gives -1 for an empty side, so that adding one yields slot 0 as the first free slot. During the
// second choice a marked free slot counts as occupied.
int LastOccupiedSlot(const TradeScreenProc* trade, int side) {
  return OccupiedSlotAtOrBelow(trade, side, kTradeSlots - 1);
}

void DrawTradeInventories(TradeScreenProc* trade) {
  uint16_t* map = BgMapBuffer(0);
  // Clearing starts at row 9, so the unit names TradeDecorate puts in the top row of the same map
  // survive the redraw after an exchange.
  ClearMapRect(map, 0, 9, 32, 11);
  for (int side = 0; side < kTradeSides; ++side) {
    for (int slot = 0; slot < kTradeSlots; ++slot) {
      const int item = SlotItem(trade, side, slot);
      if (item == 0) continue;
      const TradeSlotPosition& place = SlotPosition(side, slot);
      // The line's tiles still hold whatever text was drawn there before the
      // font was reset (the selection's item window, the other half of an
      // earlier drawing): the name is drawn over a clean line.
      TextLine* line = &gTradeItemLines[side * kTradeSlots + slot];
      ClearTextLine(line);
      // Usability is asked of the unit now holding the item, so an item that changed sides can be
      // drawn differently.
      PrintItemEntry(line, item, UnitMayUseItem(trade->units[side], item),
                     map + place.row * 32 + place.column);
    }
  }
  RequestBgMapUpload(1);
}

void StartTutorialEvent(uint32_t address) {
  StartEvent(ConsoleAddress<const uint8_t>(address), kEventKindSystem);
}

// The pointing hands of the tutorial.
void DrawHandAtCursor(const TradeScreenProc* trade) {
  const TradeSlotPosition& place = SlotPosition(trade->side, trade->slot);
  DrawStaticPointingHand(place.column * 8, place.row * 8);
}

void DrawHandAtFirstChoice(const TradeScreenProc* trade) {
  const TradeSlotPosition& place = SlotPosition(trade->firstSide, trade->firstSlot);
  DrawStaticPointingHand(place.column * 8, place.row * 8);
}

// Serves as the frame routine and as the end callback of the one-hand script, so the hand is drawn
// once more as its process ends.
void OneHandStep(Proc*) {
  if (TradeScreenActive) DrawHandAtCursor(TradeOf(TradeScreenActive));
}

void TwoHandStep(Proc*) {
  if (!TradeScreenActive) return;
  DrawHandAtCursor(TradeOf(TradeScreenActive));
  DrawHandAtFirstChoice(TradeOf(TradeScreenActive));
}

const ProcCommand kTradeOneHandScript[] = {
    ProcCmdName("TRADE_HAND1"),
    ProcCmdSetOnEnd(OneHandStep),
    ProcCmdSetRoutine(OneHandStep),
    ProcCmdEnd(),
};

const ProcCommand kTradeTwoHandScript[] = {
    ProcCmdName("TRADE_HAND2"),
    ProcCmdSetRoutine(TwoHandStep),
    ProcCmdEnd(),
};

int EventStillRunning(Proc*) { return IsEventRunning() ? 1 : 0; }
int KeyStillHeld(Proc*) { return gKeyState->held != 0 ? 1 : 0; }

// Loops until no hand is found, because more than one can exist: RunTutorialEvent spawns one, and
// an event may have added another through StartTradeHand.
void EndTutorialHands(Proc*) {
  while (Proc* hand = ProcFindByScript(kTradeOneHandScript)) ProcTerminate(hand);
  while (Proc* hand = ProcFindByScript(kTradeTwoHandScript)) ProcTerminate(hand);
}

// Waiting for the release of all keys after the event keeps a key held through its last text from
// being taken as an answer by the trade. The hands go last, just before the trade process runs
// again.
const ProcCommand kTradeEventWaitScript[] = {
    ProcCmdName("TRADE_EVWAIT"),
    ProcCmdRepeatWhile(EventStillRunning),
    ProcCmdRepeatWhile(KeyStillHeld),
    ProcCmdCall(EndTutorialHands),
    ProcCmdEnd(),
};

// The event, the wait for it as a blocking child of the trade proc, and the hands.
void RunTutorialEvent(Proc* proc, uint32_t address, const ProcCommand* hands) {
  // Started ahead of the wait, whose first test is IsEventRunning and would pass at once if no
  // event were running yet.
  StartTutorialEvent(address);
  ProcSpawnBlocking(kTradeEventWaitScript, proc);
  // The blocking wait holds the trade's own routine, which otherwise draws the hand, so a separate
  // process draws it meanwhile.
  ProcSpawn(hands, proc);
}

struct TutorialWaitProc {
  int16_t timer;
};

void TutorialWaitInit(Proc* proc) { ProcUserArea<TutorialWaitProc>(proc)->timer = kTutorialWaitFrames; }

void TutorialWaitStep(Proc* proc) {
  TutorialWaitProc* wait = ProcUserArea<TutorialWaitProc>(proc);
  // The count is tested after the decrement: twenty steps take 20 down to 0, and the next one
  // reaches -1 and ends the process.
  if (--wait->timer < 0) ProcTerminate(proc);
}

const ProcCommand kTradeTutorialWaitScript[] = {
    ProcCmdName("TRADE_TUTWAIT"),
    ProcCmdCall(TutorialWaitInit),
    ProcCmdSetRoutine(TutorialWaitStep),
    ProcCmdEnd(),
};

// The tutorial's hold on the keys; true when it swallows the frame.
bool TradeTutorialFilter(Proc* proc, TradeScreenProc* trade) {
  const uint16_t pressed = gKeyState->newPresses;
  // Step 4 acts without a key. The other steps judge new presses, and a frame without one goes to
  // the normal handling.
  if (trade->tutorialStep != 4 && pressed == 0) return false;
  // Returning false hands the same press on to the normal routine, which is how an accepted key
  // still moves the cursor or confirms.
  switch (trade->tutorialStep) {
    case 2:
      // Right is the wanted key. The event starts now, and MoveTradeCursor still gets the press in
      // this frame to cross to the other side.
      if (pressed & kKeyRight) {
        SetIgnoredKeys(kTutorialKeysLater);
        RunTutorialEvent(proc, kTutorialPickEvent, kTradeOneHandScript);
        return false;
      }
      PlayInterfaceSound(kSoundRefused);
      // This step replays the introduction through the script, where the later steps start their
      // event directly.
      ProcGotoLabel(proc, kLabelTutorial);
      return true;
    case 3: {
      const bool rightItem = ItemIndexOf(SlotItem(trade, trade->side, trade->slot)) == kTutorialItemKind;
      // The cursor moves before the normal routine reads A, so Up or Down in the same press could
      // carry it off the item just checked.
      if ((pressed & kKeyA) && rightItem && !(pressed & (kKeyUp | kKeyDown))) {
        SetIgnoredKeys(kTutorialKeysLater);
        // Set here so that the first frame of the second choice enters case 4 and explains the
        // placing before any key is pressed.
        trade->tutorialStep = 4;
        return false;
      }
      // A arrives here when the item is not the wanted one or Up or Down came with it. Keys
      // outside this set pass on unanswered.
      if (!(pressed & (kKeyA | kKeyB | kKeyLeft | kKeyR))) return false;
      PlayInterfaceSound(kSoundRefused);
      RunTutorialEvent(proc, kTutorialPickEvent, kTradeOneHandScript);
      return true;
    }
    // Runs whenever the step reads 4, so the event has to move the step on before the wait ends,
    // or it would start again.
    case 4: RunTutorialEvent(proc, kTutorialPlaceEvent, kTradeTwoHandScript); return true;
    case 5:
      // The accepted A goes on to TradeSecondChoice, which makes the exchange in the same frame
      // the leave event starts.
      if (pressed & kKeyA) {
        RunTutorialEvent(proc, kTutorialLeaveEvent, kTradeOneHandScript);
        return false;
      }
      PlayInterfaceSound(kSoundRefused);
      RunTutorialEvent(proc, kTutorialPlaceEvent, kTradeTwoHandScript);
      return true;
    case 8:
      // B ends the tutorial: the keys are freed and the flag lowered first, then the same press
      // reaches the normal handling.
      if (pressed & kKeyB) {
        SetIgnoredKeys(0);
        LowerEventFlag(kFlagNormalModeOnly);
        return false;
      }
      PlayInterfaceSound(kSoundRefused);
      RunTutorialEvent(proc, kTutorialLeaveEvent, kTradeOneHandScript);
      return true;
    default: return false;
  }
}

// The title bar under the cursor's slot, moved when the cursor moves.
struct TitleBarProc {
  // Where the bar is painted at present, or 0xFF in both fields before the first painting.
  uint8_t side;
  uint8_t slot;
};

void TitleBarInit(Proc* proc) {
  TitleBarProc* bar = ProcUserArea<TitleBarProc>(proc);
  // No real side or slot equals 0xFF, so the first step sees a difference and paints.
  bar->side = 0xFF;
  bar->slot = 0xFF;
}

void TitleBarStep(Proc* proc) {
  if (!TradeScreenActive) return;
  TitleBarProc* bar = ProcUserArea<TitleBarProc>(proc);
  const TradeScreenProc* trade = TradeOf(TradeScreenActive);
  if (bar->side == trade->side && bar->slot == trade->slot) return;
  // False on the first step, when there is no old bar to erase and 0xFF must not be used as an
  // index into the positions.
  if (bar->side < kTradeSides && bar->slot < kTradeSlots) {
    const TradeSlotPosition& old = SlotPosition(bar->side, bar->slot);
    ClearWindowRow(old.column, old.row, kTitleBarWidth);
  }
  const TradeSlotPosition& place = SlotPosition(trade->side, trade->slot);
  PaintTitleBar(place.column, place.row, kTitleBarWidth);
  bar->side = trade->side;
  bar->slot = trade->slot;
  RequestBgMapUpload(2);
}

const ProcCommand kTradeTitleBarScript[] = {
    ProcCmdName("TRADE_TITLEBAR"),
    ProcCmdCall(TitleBarInit),
    ProcCmdSetRoutine(TitleBarStep),
    ProcCmdEnd(),
};

// The item help under R: a box for the cursor's item until B or R.
struct TradeHelpProc {
  Proc* trade;
};

void PopUpTradeItemHelp(const TradeScreenProc* trade) {
  const TradeSlotPosition& place = SlotPosition(trade->side, trade->slot);
  PopUpItemHelpBox(place.column * 8, place.row * 8, SlotItem(trade, trade->side, trade->slot));
}

void TradeHelpInit(Proc* proc) {
  Proc* owner = proc->parent;
  // Stored before the empty-slot exit, because TradeHelpEnd is already registered and reads it
  // when the process is terminated.
  ProcUserArea<TradeHelpProc>(proc)->trade = owner;
  TradeScreenProc* trade = TradeOf(owner);
  if (SlotItem(trade, trade->side, trade->slot) == 0) {
    ProcTerminate(proc);
    return;
  }
  // The marked free slot has nothing to explain.
  if (trade->choosingSecond) trade->presence[trade->markedSide][trade->markedSlot] = 0;
  LoadHelpBoxGfx(nullptr, -1);
  PopUpTradeItemHelp(trade);
  // The R that opened the help is still a new press; left in place, TradeHelpStep could take it as
  // the key that closes the box.
  gKeyState->newPresses &= static_cast<uint16_t>(~(kKeyB | kKeyR));
}

void TradeHelpStep(Proc* proc) {
  TradeScreenProc* trade = TradeOf(ProcUserArea<TradeHelpProc>(proc)->trade);
  // Moves the trade's own cursor, so the choice goes on from the slot where the help was closed.
  if (MoveTradeCursor(trade)) PopUpTradeItemHelp(trade);
  if (gKeyState->newPresses & (kKeyB | kKeyR)) {
    ProcTerminate(proc);
    return;
  }
  // The help is a blocking child, so the trade's routine is not drawing the hand and this one
  // must.
  DrawHandAtCursor(trade);
  if (trade->choosingSecond || trade->side != trade->firstSide || trade->slot != trade->firstSlot) {
    DrawHandAtFirstChoice(trade);
  }
}

void TradeHelpEnd(Proc* proc) {
  TradeScreenProc* trade = TradeOf(ProcUserArea<TradeHelpProc>(proc)->trade);
  // Puts back the mark TradeHelpInit removed. After the empty-slot exit the mark was not touched,
  // and writing 1 again changes nothing.
  if (trade->choosingSecond) trade->presence[trade->markedSide][trade->markedSlot] = 1;
  DismissHelpBox();
}

const ProcCommand kTradeHelpScript[] = {
    ProcCmdName("TRADE_HELP"),
    ProcCmdSetOnEnd(TradeHelpEnd),
    ProcCmdCall(TradeHelpInit),
    ProcCmdSetRoutine(TradeHelpStep),
    ProcCmdEnd(),
};

void StartTradeItemHelp(Proc* proc) { ProcSpawnBlocking(kTradeHelpScript, proc); }

// The steps of the trade script.
void TradeOnEnd(Proc* proc) {
  SetIgnoredKeys(TradeOf(proc)->ignoredKeysAtOpening);
  // Tested against this process, so that a trade opened later is not forgotten when an earlier one
  // ends.
  if (TradeScreenActive == proc) TradeScreenActive = nullptr;
}

void TradePauseLogic(Proc*) { PauseLogicProcs(); }

int CameraGlideRunning(Proc*) { return ProcFindByScript(kCameraGlideScript) ? 1 : 0; }

void TradeSetUp(Proc* proc) {
  TradeScreenProc* trade = TradeOf(proc);
  // Each frame is 14 tiles wide and 12 high from row 8: columns 1 to 14 and 15 to 28. The hand
  // columns 2 and 16 thus lie one tile inside their frames.
  PaintWindowFrame(1, 8, 14, 12, 0);
  PaintWindowFrame(15, 8, 14, 12, 0);
  // The font is reset before the lines are initialised, since they take their tiles from it, and
  // the lines must exist before DrawTradeInventories prints into them.
  ResetFontTiles();
  ResetIconSlots();
  LoadIconPalettes(4);
  for (TextLine& line : gTradeItemLines) InitDoubleBufferedTextLine(&line, kItemLineWidth);
  DrawTradeInventories(trade);
  StartFace(0, UnitPortraitId(trade->units[0]), 64, -4, 3);
  StartFace(1, UnitPortraitId(trade->units[1]), 176, -4, 2);
  SetFaceSlotBlinkKind(0, 5);
  SetFaceSlotBlinkKind(1, 5);
  RequestBgMapUpload(1 | 2);
}

void TradeDecorate(Proc* proc) {
  TradeScreenProc* trade = TradeOf(proc);
  StartPageArrows(6, 0x4800, 8, 2048, 1024, proc);
  SetPageArrow(0, -40, 255, 1);  // frame 1: the mirrored arrow
  SetPageArrow(1, 184, 255, 0);
  SetBlendEffect(1, 12, 6, 0);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(1, 1, 1, 1, 1);
  // Each name gets six tiles, 48 pixels, in the top row: the left one from column 0, the right one
  // from column 24.
  constexpr int kNameColumns[kTradeSides] = {0, 24};
  for (int side = 0; side < kTradeSides; ++side) {
    const char* name = GetMessageText(trade->units[side]->character->nameTextId);
    PutStringInRoom(nullptr, BgMapBuffer(0) + kNameColumns[side], 0, 0, 48, 6, name);
  }
  RequestBgMapUpload(1);
}

// Label 101: the tutorial's introduction, waited for; 0 yields the frame.
int TradeTutorialIntro(Proc* proc) {
  if (TradeOf(proc)->tutorialStep == 0) return 1;
  RunTutorialEvent(proc, kTutorialIntroEvent, kTradeOneHandScript);
  return 0;
}

// An item chosen before the trade is the first choice; otherwise a frame passes.
int TradeCheckPreset(Proc* proc) {
  TradeScreenProc* trade = TradeOf(proc);
  const uint8_t preset = gMapScreenState.TradePresetSlot;
  // The high bit marks "no preset", which covers kNoTradePreset. Otherwise the number counts slots
  // across both sides: 7 gives side 7 / 5 = 1 and slot 7 % 5 = 2.
  if (preset & 0x80) return 0;
  trade->side = static_cast<uint8_t>(preset / kTradeSlots);
  trade->slot = static_cast<uint8_t>(preset % kTradeSlots);
  // The jump below skips TradeStartFirstChoice, so the flags BeginSecondChoice relies on must be
  // built here.
  RebuildPresence(trade);
  ProcGotoLabel(proc, kLabelSecondChoice);
  return 1;
}

void TradeStartFirstChoice(Proc* proc) {
  TradeScreenProc* trade = TradeOf(proc);
  RebuildPresence(trade);
  // Cleared for every round, because BeginSecondChoice sets it when it marks a free slot but does
  // not reset it when the other side is full.
  trade->choosingSecond = 0;
}

void TradeFirstChoice(Proc* proc) {
  TradeScreenProc* trade = TradeOf(proc);
  const TradeSlotPosition& place = SlotPosition(trade->side, trade->slot);
  // A swallowed frame still draws the hand, at the slot where the cursor stood.
  if (TradeTutorialFilter(proc, trade)) {
    DrawPointingHand(place.column * 8, place.row * 8);
    return;
  }
  MoveTradeCursor(trade);
  const TradeSlotPosition& now = SlotPosition(trade->side, trade->slot);
  DrawPointingHand(now.column * 8, now.row * 8);
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyA) {
    // With both inventories empty the cursor rests on an empty slot.
    if (SlotItem(trade, trade->side, trade->slot) == 0) {
      PlayInterfaceSound(kSoundRefused);
      return;
    }
    PlayInterfaceSound(kSoundConfirm);
    ProcGotoLabel(proc, kLabelSecondChoice);
    return;
  }
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kTradeLabelClose);
    return;
  }
  if (pressed & kKeyR) StartTradeItemHelp(proc);
}

// Remembers the pick and crosses to the other side. A full side keeps the same slot number, as any
// slot can be swapped with. Otherwise the slot after the last item is marked choosable and the
// cursor put on it: with three items LastOccupiedSlot gives 2 and slot 3 is marked; with none,
// slot 0.
void BeginSecondChoice(Proc* proc) {
  TradeScreenProc* trade = TradeOf(proc);
  trade->firstSide = trade->side;
  trade->firstSlot = trade->slot;
  trade->side = static_cast<uint8_t>(trade->side ^ 1);
  if (trade->presence[trade->side][kTradeSlots - 1]) return;
  const int free = LastOccupiedSlot(trade, trade->side) + 1;
  trade->slot = static_cast<uint8_t>(free);
  trade->presence[trade->side][free] = 1;
  trade->markedSide = trade->side;
  trade->markedSlot = static_cast<uint8_t>(free);
  trade->choosingSecond = 1;
}

// Swaps the two entries as they are, so a marked free slot gives its 0 back and the swap becomes a
// gift. The cursor may have returned to the first side; then both pointers name the same unit and
// its items are reordered.
void ExchangeItems(TradeScreenProc* trade) {
  MapUnit* from = trade->units[trade->firstSide];
  MapUnit* to = trade->units[trade->side];
  const uint16_t item = from->items[trade->firstSlot];
  from->items[trade->firstSlot] = to->items[trade->slot];
  to->items[trade->slot] = item;
  trade->traded = 1;
  gActionData.actionId = kTradeActionId;
  // A gift leaves a hole: giving slot 1 of three leaves items in 0 and 2, which must close up to 0
  // and 1. The cursor and the free-slot search count on items without gaps.
  CompactInventory(trade->units[0]);
  CompactInventory(trade->units[1]);
  DrawTradeInventories(trade);
}

void TradeSecondChoice(Proc* proc) {
  TradeScreenProc* trade = TradeOf(proc);
  if (TradeTutorialFilter(proc, trade)) {
    DrawHandAtCursor(trade);
    return;
  }
  MoveTradeCursor(trade);
  DrawHandAtCursor(trade);
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyA) {
    ExchangeItems(trade);
    PlayInterfaceSound(kSoundConfirm);
    // Stopping the routine lets the script go on to EndSecondChoice. B takes the same way, so here
    // it drops the pick and does not close the screen.
    ProcStopRoutine(proc);
    return;
  }
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    ProcStopRoutine(proc);
    return;
  }
  if (pressed & kKeyR) StartTradeItemHelp(proc);
}

// Returns the cursor to the first pick, then mends it for what the exchange took away. Giving slot
// 2 of three items leaves slots 0 and 1, so the cursor drops to 1. A side that gave its last item
// hands the cursor to the other side.
void EndSecondChoice(Proc* proc) {
  TradeScreenProc* trade = TradeOf(proc);
  trade->side = trade->firstSide;
  trade->slot = trade->firstSlot;
  RebuildPresence(trade);
  if (!trade->presence[trade->side][0]) trade->side = static_cast<uint8_t>(trade->side ^ 1);
  const int slot = OccupiedSlotAtOrBelow(trade, trade->side, trade->slot);
  trade->slot = static_cast<uint8_t>(slot < 0 ? 0 : slot);
}

// Blanks both backgrounds and lowers the lock TradePauseLogic raised at the start of the script.
void TradeClose(Proc*) {
  EndFaceSlot(0);
  EndFaceSlot(1);
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  RequestBgMapUpload(1 | 2);
  ResumeLogicProcs();
}

}  // namespace

// A routine holds the script at its line until it is stopped or a label is jumped to. The normal
// round runs from label 0 through the second choice and back; B in the first choice leaves it for
// kTradeLabelClose.
const ProcCommand kTradeScreenScript[] = {
    ProcCmdName("TRADE"),
    ProcCmdSetOnEnd(TradeOnEnd),
    ProcCmdCall(TradePauseLogic),
    ProcCmdSleep(1),
    ProcCmdRepeatWhile(CameraGlideRunning),
    ProcCmdCall(TradeSetUp),
    ProcCmdCall(TradeDecorate),
    ProcCmdStartChild(kTradeTitleBarScript),
    ProcCmdLabel(kLabelTutorial),
    ProcCmdCallOrYield(TradeTutorialIntro),
    ProcCmdCallOrYield(TradeCheckPreset),
    ProcCmdLabel(kLabelFirstChoice),
    ProcCmdCall(TradeStartFirstChoice),
    ProcCmdSetRoutine(TradeFirstChoice),
    ProcCmdLabel(kLabelSecondChoice),
    ProcCmdCall(BeginSecondChoice),
    ProcCmdSetRoutine(TradeSecondChoice),
    ProcCmdCall(EndSecondChoice),
    ProcCmdGoto(kLabelFirstChoice),
    ProcCmdLabel(kTradeLabelClose),
    ProcCmdCall(TradeClose),
    ProcCmdEnd(),
};

Proc* OpenTradeScreen(MapUnit* unit, MapUnit* other) {
  Proc* proc = ProcSpawn(kTradeScreenScript, kTradeTree);
  TradeScreenProc* trade = TradeOf(proc);
  *trade = {};
  trade->units[0] = unit;
  trade->units[1] = other;
  // Read before the tutorial changes the mask, so that TradeOnEnd restores what the map had.
  trade->ignoredKeysAtOpening = GetIgnoredKeys();
  TradeScreenActive = proc;
  if (IsPermanentFlag135SetInNormalMode()) {
    SetIgnoredKeys(kTutorialKeysOpening);
    trade->tutorialStep = 1;
  }
  // An acting unit without items would leave the cursor on an empty slot, so it starts on the
  // other side.
  if (unit->items[0] == 0) trade->side = 1;
  return proc;
}

bool MoveTradeCursor(TradeScreenProc* trade) {
  const uint16_t keys = gKeyState->repeated;
  // True when the reported keys are all new presses and not repeats of a held key. Wrapping around
  // needs this, so holding Up or Down stops at the end of the list.
  const bool fresh = gKeyState->repeated == gKeyState->newPresses;
  const int side = trade->side;
  const int slot = trade->slot;
  if ((keys & kKeyLeft) && side == 1) {
    // Lands on the same row or the nearest item above it: from slot 4 to a side with two items
    // gives slot 1. An empty side gives -1, and the key is ignored.
    const int target = OccupiedSlotAtOrBelow(trade, 0, slot);
    if (target >= 0) {
      trade->side = 0;
      trade->slot = static_cast<uint8_t>(target);
      PlayInterfaceSound(kSoundTargetChange);
      return true;
    }
  }
  if ((keys & kKeyRight) && side == 0) {
    const int target = OccupiedSlotAtOrBelow(trade, 1, slot);
    if (target >= 0) {
      trade->side = 1;
      trade->slot = static_cast<uint8_t>(target);
      PlayInterfaceSound(kSoundTargetChange);
      return true;
    }
  }
  int next = slot;
  if (keys & kKeyUp) {
    if (slot > 0) {
      next = slot - 1;
    } else if (fresh) {
      const int last = LastOccupiedSlot(trade, side);
      next = last < 0 ? slot : last;
    }
  }
  if (keys & kKeyDown) {
    if (trade->presence[side][slot + 1]) {
      next = slot + 1;
    } else if (fresh) {
      next = 0;
    }
  }
  // Also true when a wrap leads back to the same slot, as with a single item, so no sound plays.
  if (next == slot) return false;
  trade->slot = static_cast<uint8_t>(next);
  PlayInterfaceSound(kSoundCursor);
  return true;
}

void StartTradeHand(Proc*) {
  // Hangs the hand on the trade process and not on the calling event, and does nothing when no
  // trade is open.
  if (TradeScreenActive) ProcSpawn(kTradeOneHandScript, TradeScreenActive);
}

// Meant for polling: a step the event waits for is returned at once, otherwise the caller is held
// by a short blocking wait and gets 0. Without a trade the step counts as 0.
int TradeTutorialWait(Proc* proc) {
  const int step = TradeScreenActive ? TradeOf(TradeScreenActive)->tutorialStep : 0;
  if (step == 3 || step == 5 || step == 8) return step;
  ProcSpawnBlocking(kTradeTutorialWaitScript, proc);
  return 0;
}

namespace {

// An event calling this after the trade has closed changes nothing.
void SetTutorialStep(int step) {
  if (TradeScreenActive) TradeOf(TradeScreenActive)->tutorialStep = static_cast<uint8_t>(step);
}

}  // namespace

// Event scripts call routines that take just a process, so each step number has a routine of its
// own.
void SetTradeTutorialStep2(Proc*) { SetTutorialStep(2); }
void SetTradeTutorialStep3(Proc*) { SetTutorialStep(3); }
void SetTradeTutorialStep5(Proc*) { SetTutorialStep(5); }
void SetTradeTutorialStep7(Proc*) { SetTutorialStep(7); }
void SetTradeTutorialStep8(Proc*) { SetTutorialStep(8); }
