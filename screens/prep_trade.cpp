// The preparations trade screen.
#include "screens/prep_trade.h"

#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/display/icons.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/kit/item_rows.h"
#include "screens/notice_box.h"
#include "screens/party_item_list.h"
#include "screens/prep_menu_list.h"

namespace {

constexpr int kTradeSoundSideChange = 103;
constexpr int kTradeRowMask = 7;
constexpr int kTradeSideStepX = 112;
constexpr int kTradeHandX = 16;
constexpr int kTradeHandTop = 72;
constexpr int kTradeRowHeight = 16;
constexpr int kTradeMapStride = 32;
constexpr int kTradePanelRow = 9;
constexpr int kTradePanelColumns[2] = {2, 16};
constexpr int kTradeWindowColumns[2] = {1, 15};
constexpr int kTradeWindowRow = 8;
constexpr int kTradeWindowWidth = 14;
constexpr int kTradeWindowHeight = 12;
// The faces and the names above the windows. Each portrait stands 80 pixels
// tall from y -4, mirrored on the left, with its shoulders and at priority
// 3, so that its lower rows lie behind its window (from y 64). A name's
// 16-pixel line fits only in the 16 rows above the windows, across the
// portraits' chests and shoulders (x 16-111 and 126-221) wherever it stands
// there: each name stands at the outer end of its window on a plate of the
// window's body, which covers the chest behind it as the window covers the
// portrait's lower rows, and its letters read on the plate.
constexpr int kTradeNameRow = 6;
constexpr int kTradeNameRows = 2;
constexpr int kTradeNameWidth = 48;
constexpr int kTradeNameColumns[2] = {1, 23};
constexpr int kTradeFaceX[2] = {64, 174};
constexpr int kTradeFaceY = -4;
constexpr uint32_t kTradeFaceBits[2] = {515, 514};
// R's help hint (40 x 16). At y 147 it would stand over the right window's
// fifth row, whose uses end at x 223, whenever that unit holds five items:
// the rows fill the windows down to y 151 and nothing fits below them. So it
// stands in the top band, between the two portraits (x 96-141 above their
// shoulders), clear of both and of the names (from y 48).
constexpr int kTradeHintX = 100;
constexpr int kTradeHintY = 0;
constexpr int kTradeHintPalette = 2;
constexpr int kTradePickedMarker = 0;

struct PrepTradeText {
  TextLine items[2][kUnitItemSlots];
  TextLine names[2];
};
EWRAM_DATA PrepTradeText sPrepTradeText;

PrepTradeProc* StateOf(Proc* proc) { return ProcUserArea<PrepTradeProc>(proc); }

int SideOf(int position) { return (position & kPrepTradeRightSide) ? 1 : 0; }
int RowOf(int position) { return position & kTradeRowMask; }
int PositionOf(int side, int row) { return (side ? kPrepTradeRightSide : 0) | row; }
int HandX(int position) { return kTradeSideStepX * SideOf(position) + kTradeHandX; }
int HandY(int position) { return kTradeRowHeight * RowOf(position) + kTradeHandTop; }
MapUnit* UnitAt(const PrepTradeProc* s, int position) { return s->units[SideOf(position)]; }
int ItemAt(const PrepTradeProc* s, int position) { return UnitAt(s, position)->items[RowOf(position)]; }

// The rows a side offers: its items, and while an item of the other side is
// picked (no help box open) its first empty slot as well.
int OfferedRows(const PrepTradeProc* s, int side) {
  const int count = UnitItemCount(s->units[side]);
  if (s->picked != kPrepTradeNone && s->help == kPrepTradeNone && SideOf(s->picked) != side &&
      count < kUnitItemSlots) {
    return count + 1;
  }
  return count;
}

uint16_t* PanelMap(int side) {
  return BgMapBuffer(0) + kTradePanelRow * kTradeMapStride + kTradePanelColumns[side];
}

void DrawPanels(const PrepTradeProc* s) {
  for (int side = 0; side < 2; ++side) {
    DrawUnitItemRows(PanelMap(side), sPrepTradeText.items[side], s->units[side], false);
  }
  RequestOneBgMapUpload(0);
}

void PlaceHand(const PrepTradeProc* s) { PlaceMenuPointer(HandX(s->cursor), HandY(s->cursor), 0, 0); }

void PrepTradeInit(Proc* proc) {
  PrepTradeProc* s = StateOf(proc);
  s->picked = kPrepTradeNone;
  s->help = kPrepTradeNone;
  if (s->startSlot != kPrepTradeNoStartSlot) {
    s->cursor = static_cast<uint8_t>(PositionOf(1, s->startSlot & kTradeRowMask));
  } else {
    s->cursor = static_cast<uint8_t>(PositionOf(UnitItemCount(s->units[0]) > 0 ? 0 : 1, 0));
  }

  ConfigureBackgrounds(nullptr);
  // The default layout gives the backdrop (background 3) the battle map's
  // priority, 2 in a chapter of weather 7, which put it in front of this
  // screen's faces (priority 3): it stays behind everything.
  SetBgPriority(3, 3);
  for (int bg = 0; bg <= 2; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  // The screen that started this one faded the picture out through its
  // palettes: the text's colours and the hand's (with its tiles) are loaded
  // again, or the fade-in brings back black.
  InitDefaultFont();
  LoadMapSpriteGraphics();
  ResetIconSlots();
  LoadIconPalettes(4);
  LoadWindowSkinSecondary();
  // The item help and the refused swap's notice open later over the same
  // darkened palettes.
  LoadHelpBoxGfx(nullptr, -1);
  StartDefaultBackdrop();
  for (int side = 0; side < 2; ++side) {
    PaintMenuFrame(BgMapBuffer(1), kTradeWindowColumns[side], kTradeWindowRow, kTradeWindowWidth,
                   kTradeWindowHeight, 0, 0);
    PaintWindowBody(BgMapBuffer(1), kTradeNameColumns[side], kTradeNameRow, kTradeNameWidth / 8,
                    kTradeNameRows, 0);
    StartFaceNoAnim(side, UnitPortraitId(s->units[side]), kTradeFaceX[side], kTradeFaceY,
                    kTradeFaceBits[side]);
    for (TextLine& line : sPrepTradeText.items[side]) InitTextLine(&line, 7);
    TextLine* name = &sPrepTradeText.names[side];
    InitTextLine(name, kTradeNameWidth / 8);
    const MapUnit* unit = s->units[side];
    const char* text = GetMessageText(unit->character ? unit->character->nameTextId : 0);
    DrawTextInRoom(name, 0, kTradeNameWidth, 0, text);
    PutTextLineOnMap(name, BgMapBuffer(0) + kTradeNameRow * kTradeMapStride + kTradeNameColumns[side]);
  }
  DrawPanels(s);
  RequestBgMapUpload(0x7);
  StartMenuPointer(proc);
  MenuCursorSpritesStart(proc);
  ShowHelpHintIcon(kTradeHintX, kTradeHintY, kTradeHintPalette, proc);
  PlaceHand(s);
}

void FadeInStep(Proc*) { StartBrightnessFadeIn(16); }
void FadeOutStep(Proc*) { StartBrightnessFadeOut(16); }
int FadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }

void EndPrepTrade(Proc* proc) {
  EndChildProcs(proc);
  EndDefaultBackdrop();
  EndFaceSlot(0);
  EndFaceSlot(1);
}

// Left, Right, Up and Down; true when the cursor moved.
bool MovePrepTradeCursor(PrepTradeProc* s) {
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  const int side = SideOf(s->cursor);
  const int row = RowOf(s->cursor);
  int next = s->cursor;
  int sound = kSoundCursor;
  if ((repeated & kKeyLeft) && side == 1) {
    const int offered = OfferedRows(s, 0);
    if (offered == 0) return false;
    next = PositionOf(0, row < offered ? row : offered - 1);
    sound = kTradeSoundSideChange;
  } else if ((repeated & kKeyRight) && side == 0) {
    const int offered = OfferedRows(s, 1);
    if (offered == 0) return false;
    next = PositionOf(1, row < offered ? row : offered - 1);
    sound = kTradeSoundSideChange;
  } else if (repeated & kKeyUp) {
    const int last = OfferedRows(s, side) - 1;
    if (row > 0) {
      next = PositionOf(side, row - 1);
    } else if ((pressed & kKeyUp) && last > 0) {
      next = PositionOf(side, last);
    }
  } else if (repeated & kKeyDown) {
    const int last = OfferedRows(s, side) - 1;
    if (row < last) {
      next = PositionOf(side, row + 1);
    } else if ((pressed & kKeyDown) && row > 0) {
      next = PositionOf(side, 0);
    }
  }
  if (next == s->cursor) return false;
  s->cursor = static_cast<uint8_t>(next);
  PlayInterfaceSound(sound);
  PlaceHand(s);
  if (s->help != kPrepTradeNone) {
    s->help = s->cursor;
    PopUpItemHelpBox(HandX(s->cursor), HandY(s->cursor), ItemAt(s, s->cursor));
  }
  return true;
}

void HideMarker() { MenuCursorSpritesDisable(kTradePickedMarker); }

void PickUnderCursor(PrepTradeProc* s) {
  s->picked = s->cursor;
  MenuCursorSpritesSetPosition(kTradePickedMarker, HandX(s->picked), HandY(s->picked), 0);
  const int other = 1 - SideOf(s->cursor);
  const int count = UnitItemCount(s->units[other]);
  s->cursor = static_cast<uint8_t>(PositionOf(other, count >= kUnitItemSlots ? RowOf(s->cursor) : count));
  PlaceHand(s);
  PlayInterfaceSound(kSoundConfirm);
}

void DropOnCursor(Proc* proc, PrepTradeProc* s) {
  MapUnit* from = UnitAt(s, s->picked);
  MapUnit* to = UnitAt(s, s->cursor);
  if (!CanTradeItems(from, RowOf(s->picked), to, RowOf(s->cursor))) {
    StartPrepNotice(-1, -1, kItemKeepsArmedNotice, proc);
    return;
  }
  SwapUnitItemSlots(from, RowOf(s->picked), to, RowOf(s->cursor));
  DrawPanels(s);
  PlayInterfaceSound(kSoundConfirm);
  HideMarker();
  const int side = SideOf(s->picked);
  const int left = UnitItemCount(from);
  int row = RowOf(s->picked);
  if (left == 0) {
    s->cursor = static_cast<uint8_t>(PositionOf(1 - side, 0));
  } else {
    if (row > left - 1) row = left - 1;
    s->cursor = static_cast<uint8_t>(PositionOf(side, row));
  }
  s->picked = kPrepTradeNone;
  PlaceHand(s);
}

void PrepTradeInput(Proc* proc) {
  PrepTradeProc* s = StateOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  if (s->help != kPrepTradeNone) {
    if (pressed & (kKeyB | kKeyR)) {
      DismissHelpBox();
      s->help = kPrepTradeNone;
      return;
    }
    MovePrepTradeCursor(s);
    return;
  }
  if (pressed & kKeyR) {
    const int item = ItemAt(s, s->cursor);
    if (item != 0) {
      PopUpItemHelpBox(HandX(s->cursor), HandY(s->cursor), item);
      s->help = s->cursor;
      return;
    }
  } else if (pressed & kKeyA) {
    if (s->picked == kPrepTradeNone) {
      PickUnderCursor(s);
    } else {
      DropOnCursor(proc, s);
    }
    return;
  } else if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    if (s->picked == kPrepTradeNone) {
      ProcStopRoutine(proc);
      return;
    }
    s->cursor = s->picked;
    s->picked = kPrepTradeNone;
    HideMarker();
    PlaceHand(s);
    return;
  }
  MovePrepTradeCursor(s);
}

Proc* StartTrade(MapUnit* left, MapUnit* right, int slot, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kPrepTradeScript, parent);
  if (proc == nullptr) return nullptr;
  PrepTradeProc* s = StateOf(proc);
  s->units[0] = left;
  s->units[1] = right;
  s->startSlot = static_cast<int8_t>(slot);
  return proc;
}

}  // namespace

const ProcCommand kPrepTradeScript[] = {
    ProcCmdYield(),
    ProcCmdCall(PrepTradeInit),
    ProcCmdCall(FadeInStep),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdSetRoutine(PrepTradeInput),
    ProcCmdCall(FadeOutStep),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdCall(EndPrepTrade),
    ProcCmdEnd(),
};

Proc* StartPrepTrade(MapUnit* left, MapUnit* right, Proc* parent) {
  return StartTrade(left, right, kPrepTradeNoStartSlot, parent);
}

Proc* StartPrepTradeAtSlot(MapUnit* left, MapUnit* right, int slot, Proc* parent) {
  return StartTrade(left, right, slot, parent);
}

void SwapUnitItemSlots(MapUnit* a, int slotA, MapUnit* b, int slotB) {
  const uint16_t held = a->items[slotA];
  a->items[slotA] = b->items[slotB];
  b->items[slotB] = held;
  CompactInventory(a);
  if (b != a) CompactInventory(b);
}
