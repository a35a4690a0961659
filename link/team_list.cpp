/*
 * Runs the team list screen, with a column of actions or practice entries on the left and the
 * saved teams on the right. The script moves between the two columns, the slides, the delete
 * dialog and the unit view; the per-frame steps change place by stopping their routine or jumping
 * to a label. Cursors, scroll and the current action live in the proc's TeamListState, while row
 * names, slots and colours live in gArenaWork.teamRows. The outcome is left in gLinkArena:
 * chosenTeamSlot, which is kArenaNoSlot after leaving with B or the quit row, and
 * practiceTeamSlots.
 */
#include "link/team_list.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "data/link_arena_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_player.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/simple_text.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "flow/screen_display.h"
#include "link/arena_frame.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/link_arena_save.h"
#include "rules/unit_table.h"
#include "screens/unit_list.h"

// Horizontal offsets of the left column, one per frame. They go out to 20 and return to 0, so each
// slide ends where it began; entry 4 has reached 20 when the layers change before entry 5.
const int8_t kTeamListSlideValues[kTeamListSlideSteps] = {2, 6, 13, 19, 20, 20, 19, 13, 6, 2, 0};
static_assert(std::size(kTeamListSlideValues) == kTeamListSlideSteps);

namespace {

constexpr int kTeamListSlideSwitchStep = 5;  // the column changes before this step
constexpr uint32_t kTeamListFrameTileMap = 0x087CE720;
constexpr uint32_t kTeamListPanelGraphicsTable = kArenaListPanelGraphicsTable;  // per language
constexpr uint32_t kTeamListPanelGraphicsVram = kArenaPictureVram;
constexpr uint32_t kTeamListButtonColors = 0x08AE5154;
constexpr uint32_t kTeamListFrameColors = 0x087B14CC;
constexpr int kTeamListObjectPalettes = 512;  // byte offset of the object colours
constexpr int kTeamListEmptyTeamName = 242;
constexpr int kTeamListPracticeUnassigned = 1870;
constexpr int kTeamListPracticeHelpFirst = 1828;
constexpr int kTeamListPracticeHelpOthers = 1829;
constexpr int kTeamListDeleteYes = 290;
constexpr int kTeamListDeleteNo = 291;
constexpr int kTeamListDialogColumn = 15;
constexpr int kTeamListDialogHandX = 112;
constexpr int kTeamListStartSound = 106;
constexpr int kTeamListHandX = 80;
constexpr int kTeamListRowsTopY = 40;
constexpr int kTeamListRowsBottomY = 136;
constexpr int kTeamListRowHeight = 16;
constexpr int kPracticeEntryColumn = 1;  // the entries' names, centred in ten tiles
constexpr int kPracticeEntryColumns = 10;
// A row's name stands left of its five unit sprites: the name entry gives
// at most nine characters, drawn in its eight-tile line, and the row keeps
// to those eight tiles (x 88-151), so that no cell of its text line lies
// under the unit panel from x 152 whatever the font's widths.
constexpr int kTeamListNameColumn = 11;
constexpr int kTeamListNameColumns = kTeamUnitPanelX / 8 - kTeamListNameColumn;
static_assert(kTeamListNameColumns == 8);
// A row is 16 pixels: one step of 4 in the frame of the key press, then three more from
// scrollAnimation. Row height, step and frame count have to change together.
constexpr int kTeamListScrollStep = 4;
constexpr int kTeamListScrollFrames = 3;

TeamListState* List(Proc* proc) { return ProcUserArea<TeamListState>(proc); }
uint8_t Mode() { return gLinkArena.mode; }
ArenaTeamListRow* Row(int row) { return &gArenaWork.teamRows[row]; }
bool RowIsEmpty(int row) { return (Row(row)->status & kArenaRowEmpty) != 0; }
// The status byte holds the save slot with the empty flag on top, so the flag is masked off before
// the slot is used.
int RowSlot(int row) { return Row(row)->status & ~kArenaRowEmpty & 0xFF; }
// Screen line of a row from the first visible one: row 5 with top 2 is at 40 + 16 * 3 = 88.
int RowY(const TeamListState* s, int row) { return kTeamListRowsTopY + kTeamListRowHeight * (row - s->top); }

// Modes without a table give null, so callers test the result before they index it.
const TeamListActionRow* ActionTable() {
  switch (Mode()) {
    case kArenaModeTerminal: return kTeamListTerminalActions;
    case kArenaModePractice:
    case kArenaModeLinked: return kTeamListBattleActions;
    default: return nullptr;
  }
}

const TeamListActionRow* CurrentActionRow(const TeamListState* s) {
  const TeamListActionRow* table = ActionTable();
  return table ? &table[s->actionCursor] : nullptr;
}

// Row colours depend on the action under the cursor, which is why moving that cursor recolours the
// whole team column. Without a table stored teams get 0 and empty rows 1.
int StoredColor(const TeamListState* s) {
  const TeamListActionRow* row = CurrentActionRow(s);
  return row ? row->storedColor : 0;
}

int EmptyColor(const TeamListState* s) {
  const TeamListActionRow* row = CurrentActionRow(s);
  return row ? row->emptyColor : 1;
}

// The count is read from the save on every call, so it is right straight after a team has been
// deleted.
int CountStoredTeams() {
  int stored = 0;
  char name[kLinkArenaNameBytes];
  for (int slot = 0; slot < kLinkArenaTeamSlots; ++slot) stored += ReadLinkArenaTeamName(slot, name) ? 1 : 0;
  return stored;
}

// The two availability tests of the terminal's rows.
bool NewTeamPossible() { return gLinkArena.anyGameProgress && CountStoredTeams() < kLinkArenaTeamSlots; }
bool SomeTeamStored() { return CountStoredTeams() > 0; }

bool IsActionAvailable(const TeamListActionRow& row) {
  switch (row.availability) {
    case kTeamRowNewTeamPossible: return NewTeamPossible();
    case kTeamRowSomeTeamStored: return SomeTeamStored();
    default: return true;
  }
}

// The team of `slot` into the unit records from `firstId` on; true when stored.
bool ReadTeamIntoUnits(int slot, int firstId, char name[kLinkArenaNameBytes]) {
  MapUnit units[kLinkArenaTeamUnits];
  const bool stored = ReadLinkArenaTeam(slot, units, name);
  for (int k = 0; k < kLinkArenaTeamUnits; ++k) {
    // The records are written whether or not the slot holds a team, and each keeps its own id. Ids
    // start at 1, so row r's team begins at kLinkArenaTeamUnits * r + 1.
    if (MapUnit* unit = UnitBySlot(firstId + k)) CopyUnitRecordKeepId(&units[k], unit);
  }
  return stored;
}

void SetEmptyName(ArenaTeamListRow* row) {
  // The whole field is zeroed because RedrawTeamRow copies a fixed number of bytes from it, past
  // the end of a short text.
  std::memset(row->name, 0, sizeof row->name);
  CopyStringReturnLength(GetMessageText(kTeamListEmptyTeamName), row->name, sizeof row->name);
}

// Reads a row's team again: a stored team keeps its name, an empty slot
// gets the empty name.
void RereadRow(int row, int slot) {
  ArenaTeamListRow* r = Row(row);
  if (ReadTeamIntoUnits(slot, kLinkArenaTeamUnits * row + 1, r->name)) {
    // The row number is stored as the slot, so this suits lists where the two are equal, as in
    // terminal mode. The colour is left alone and is the caller's to set.
    r->status = static_cast<uint8_t>(row);
  } else {
    SetEmptyName(r);
    r->status = static_cast<uint8_t>(row | kArenaRowEmpty);
  }
}

// Draws into background 1's map but does not request its upload, which callers do once after their
// last row. A list row takes two map rows, so row 3 starts at map row 6.
void RedrawTeamRow(int row) {
  // Stored names fill all 15 bytes and may lack a terminator.
  char name[kArenaTeamNameBytes + 1] = {};
  std::memcpy(name, Row(row)->name, kArenaTeamNameBytes);
  TextLine* line = &gLinkArena.textSlots[row];
  ClearTextLine(line);
  SetTextColor(line, Row(row)->color);
  DrawTextString(line, name);
  PutTextLineOnMapClipped(line, BgMapBuffer(1) + 2 * row * 32 + kTeamListNameColumn, kTeamListNameColumns);
}

void RecolorTeamRows(const TeamListState* s) {
  for (int row = 0; row < s->teamRows; ++row) {
    Row(row)->color = static_cast<uint8_t>(RowIsEmpty(row) ? EmptyColor(s) : StoredColor(s));
    RedrawTeamRow(row);
  }
}

// Terminal mode lists every slot, empty ones too, so row and slot agree. The battle modes list
// stored teams without gaps: with teams in slots 0, 3 and 4 the rows are 0, 1 and 2, and their
// status keeps 0, 3 and 4 for RowSlot.
void FillTeamRows(TeamListState* s) {
  WipeAllUnitRecords();
  s->teamRows = 0;
  if (Mode() == kArenaModeTerminal) {
    for (int slot = 0; slot < kLinkArenaTeamSlots; ++slot) {
      ArenaTeamListRow* r = Row(slot);
      std::memset(r, 0, sizeof *r);
      RereadRow(slot, slot);
      r->color = static_cast<uint8_t>(RowIsEmpty(slot) ? EmptyColor(s) : StoredColor(s));
    }
    s->teamRows = kLinkArenaTeamSlots;
  } else if (Mode() == kArenaModePractice || Mode() == kArenaModeLinked) {
    for (int slot = 0; slot < kLinkArenaTeamSlots; ++slot) {
      // The row to fill is the count so far. An empty slot does not raise it, so the next stored
      // team uses the same row.
      ArenaTeamListRow* r = Row(s->teamRows);
      char name[kLinkArenaNameBytes];
      if (!ReadTeamIntoUnits(slot, kLinkArenaTeamUnits * s->teamRows + 1, name)) {
        // The records just read are empty ones: the next team takes them.
        continue;
      }
      std::memset(r, 0, sizeof *r);
      std::memcpy(r->name, name, sizeof r->name);
      r->status = static_cast<uint8_t>(slot);
      r->color = static_cast<uint8_t>(StoredColor(s));
      ++s->teamRows;
    }
  }
}

void DrawPracticeEntry(int entry) {
  char name[kArenaTeamNameBytes + 1] = {};
  std::memcpy(name, gArenaWork.practiceNames[entry], kArenaTeamNameBytes);
  TextLine* line = &gArenaWork.practiceLines[entry];
  ClearTextLine(line);
  // Centred in its ten tiles, a long name would run under the hand pointing
  // at the team column beside it: it moves left to end before the hand's
  // box, and one wider than the room up to the box ends on its last whole
  // letter there.
  const int room = kTeamListHandX - kPointingHandReach - 8 * kPracticeEntryColumn;
  const int offset =
      std::min(CenteringOffset(8 * kPracticeEntryColumns, name), std::max(0, room - TextWidth(name)));
  SetTextCursorAndColor(line, offset, GetTextColor(line));
  DrawTextWithin(line, name, room - offset);
  PutTextLineOnMap(line, BgMapBuffer(0) + (5 + 3 * entry) * kMapBufferWidth + kPracticeEntryColumn);
}

// Also decides which actions may be chosen: ActionColumnStep trusts the available flags stored
// here, so this has to run again when stored teams change that answer. In practice mode it puts
// every entry back to the unassigned text.
void DrawActionColumn(TeamListState* s) {
  if (Mode() == kArenaModePractice) {
    for (int entry = 0; entry < s->actionRows; ++entry) {
      CopyStringReturnLength(GetMessageText(kTeamListPracticeUnassigned), gArenaWork.practiceNames[entry],
                             sizeof gArenaWork.practiceNames[entry]);
      DrawPracticeEntry(entry);
    }
  } else if (const TeamListActionRow* table = ActionTable()) {
    for (int row = 0; row < s->actionRows; ++row) {
      s->available[row] = IsActionAvailable(table[row]) ? 1 : 0;
      TextLine* line = &gArenaWork.workLines[row];
      ClearTextLine(line);
      SetTextColor(line, s->available[row] ? 0 : 1);
      DrawCenteredTextAt(line, 1, 5 + 2 * row, GetMessageText(static_cast<int>(table[row].labelId)), 7);
    }
  }
  RequestBgMapUpload(1 << 0);
}

void ShowActionHelp(const TeamListState* s) {
  if (Mode() == kArenaModePractice) {
    ShowLinkArenaMessage(s->actionCursor == 0 ? kTeamListPracticeHelpFirst : kTeamListPracticeHelpOthers, 1);
  } else if (const TeamListActionRow* row = CurrentActionRow(s)) {
    ShowLinkArenaMessage(row->helpId, 1);
  }
}

// Background 1's scroll moved by the list's top line and kept to a byte; it grows by 16 for each
// row scrolled.
int ScrollBarPosition(const TeamListState* s) { return (kTeamListRowsTopY + s->bg1Scroll) & 0xFF; }

void SetTeamListWindows() {
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = static_cast<uint16_t>(0 << 8 | 240);
  d.windowV[0] = static_cast<uint16_t>(kTeamListRowsTopY << 8 | kTeamListRowsBottomY);
  d.windowH[1] = static_cast<uint16_t>(0 << 8 | 240);
  d.windowV[1] = static_cast<uint16_t>(kTeamListRowsBottomY << 8 | 160);
  d.windowIn = kArenaWindowAllLayers | 0x0D << 8;  // window 1 BG0, BG2, BG3
  d.windowOut = 0x1D;                              // BG0, BG2, BG3 and sprites
  d.displayControl |= kDisplayWindow0 | kDisplayWindow1;
}

// ---- Script steps ----

void TeamListInit(Proc* proc) {
  // Clears the state once, at the start. TeamListSetUp may run again later and must find the
  // cursors and the scroll as they were.
  TeamListState* s = List(proc);
  std::memset(s, 0, sizeof *s);
  s->bg1Scroll = kTeamListBg1ScrollBase;
  s->remembered = kArenaNoSlot;
}

// Builds the whole screen from the state, both on entry and after the unit view or a reload. The
// action count comes first, then the rows, then their drawing, and the panels last because they
// read the scroll and the row records.
void TeamListSetUp(Proc* proc) {
  TeamListState* s = List(proc);
  ClearLinkArenaBgs();
  ResetLinkArenaDisplay();
  StartScrollingBackdropBanded(proc, nullptr, 18, 2, 0);
  DecompressRomData(RomAddressAt(kArenaFrameGraphicsTable + 4u * TextLanguage()), kArenaSpriteGraphicsVram);
  LoadRomTileBlockToMap(kTeamListFrameTileMap, BgMapBuffer(2) + 4 * 32 + 9, 28, 1 << 12);
  LoadRomColors(kArenaFramePalettes, kTeamListObjectPalettes + 3 * 32, 4 * 16);
  DecompressRomData(RomAddressAt(kTeamListPanelGraphicsTable + 4u * TextLanguage()),
                    kTeamListPanelGraphicsVram);
  LoadRomColors(kTeamListButtonColors, kTeamListObjectPalettes + 1 * 32, 32);
  const uint16_t black = 0;
  // Palette offsets are in bytes: 32 * 2 is colour 32, the first of palette 2, and the three frame
  // colours follow from colour 33.
  LoadPaletteData(&black, 32 * 2, sizeof black);
  LoadRomColors(kTeamListFrameColors, 33 * 2, 3);
  RequestPaletteUpload();
  SelectLinkArenaFont();
  ClearArenaTextSlots();
  // The arena font has room for 288 columns below the background maps, and
  // the arena's lines take 252 of them: four more lines would run onto the
  // maps, which overwrite them every frame. Practice mode draws no action
  // labels and no dialog, so its entries take the first work lines' columns.
  static_assert(std::size(gArenaWork.practiceLines) <= std::size(gArenaWork.workLines));
  for (size_t i = 0; i < std::size(gArenaWork.practiceLines); ++i) {
    gArenaWork.practiceLines[i] = gArenaWork.workLines[i];
    ClearTextLine(&gArenaWork.practiceLines[i]);
  }
  ApplyMapSpritePalettes();
  ResetMapSpriteCache();

  const TeamListActionRow* table = ActionTable();
  if (Mode() == kArenaModePractice) {
    // One entry for the player and one for each opponent, the stored number being one less than
    // the opponents there are.
    s->actionRows = static_cast<uint8_t>(gLinkArena.practiceOpponents + 2);
  } else {
    // The table ends with a row whose label is 0; that row is not counted.
    s->actionRows = 0;
    while (table && table[s->actionRows].labelId != 0) ++s->actionRows;
  }
  FillTeamRows(s);
  DrawActionColumn(s);
  for (int row = 0; row < s->teamRows; ++row) RedrawTeamRow(row);

  // The panels place the units and the bar by background 1's scroll: it
  // is set first, kept from before when the screen is set up again.
  SetBgScroll(1, 0, s->bg1Scroll);
  bool markers[kTeamListPanelRows] = {};
  if (s->actionCursor < kTeamListPanelRows) markers[s->actionCursor] = true;
  s->panel = StartTeamListPanels(proc, s->actionRows, markers);
  // The bar is for the rows listed: none drawn when they all fit.
  UpdateArenaScrollBar(s->teamRows, ScrollBarPosition(s));

  // DrawActionColumn has just reset the entries' names, so their slots are reset as well and ready
  // starts at 0: names and slots always describe the same choice.
  std::memset(gLinkArena.practiceTeamSlots, kArenaNoSlot, sizeof gLinkArena.practiceTeamSlots);
  s->ready = 0;
  SetTeamListWindows();
  const int picture = Mode() == kArenaModePractice ? 2 : Mode() == kArenaModeLinked ? 4 : 1;
  StartArenaTitlePicture(proc, picture, 0);
  SetArenaBlend();
  ShowActionHelp(s);
  RequestBgMapUpload(0xF);
}

void StartWhenReady(Proc* proc) {
  if (!SoundEffectsOff()) StartSong(kTeamListStartSound);
  // Slot 0 here only means that the screen was not left with B, since the teams themselves are in
  // practiceTeamSlots. The ready flag that leads here is set by practice entries alone.
  gLinkArena.chosenTeamSlot = 0;
  ProcGotoLabel(proc, kTeamListAtEnd);
}

void LeaveTeamList(Proc* proc) {
  PlayLinkArenaSe(kArenaSoundBack);
  gLinkArena.chosenTeamSlot = kArenaNoSlot;
  ProcGotoLabel(proc, kTeamListAtEnd);
}

// A step of a wrapping cursor over `count` rows: repeated keys stop at the
// ends, a fresh press goes round.
bool StepWrappingCursor(uint8_t* cursor, int count) {
  const uint16_t fresh = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  // An empty column never moves. With four rows, Up held at row 0 stays there, while a fresh Up
  // goes to row 3.
  if (count <= 0) return false;
  const int old = *cursor;
  if (repeated & kKeyUp) {
    if (*cursor > 0) {
      --*cursor;
    } else if (fresh & kKeyUp) {
      *cursor = static_cast<uint8_t>(count - 1);
    }
  } else if (repeated & kKeyDown) {
    if (*cursor < count - 1) {
      ++*cursor;
    } else if (fresh & kKeyDown) {
      *cursor = 0;
    }
  }
  // True only for a real move: in a column of one row a fresh press wraps onto the same row, and
  // no sound or redraw follows.
  return *cursor != old;
}

// One frame of the left column. Stopping the routine lets the script go on to the team column;
// practice mode jumps to the slide first. A refused choice does not return, so B and Start are
// still looked at in the same frame.
void ActionColumnStep(Proc* proc) {
  TeamListState* s = List(proc);
  SetTeamListActionColumn(s->panel, true);
  SetTeamListTeamMarker(s->panel, -1);
  if (StepWrappingCursor(&s->actionCursor, s->actionRows)) {
    PlayLinkArenaSe(kArenaSoundCursor);
    SetTeamListRowMarker(s->panel, s->actionCursor);
    // The new action can give stored and empty rows other colours, so all rows are drawn again
    // after the cursor has moved.
    RecolorTeamRows(s);
    RequestBgMapUpload(1 << 1);
    ShowActionHelp(s);
  }
  const uint16_t fresh = gKeyState->newPresses;
  if (fresh & kKeyA) {
    if (Mode() == kArenaModePractice) {
      PlayLinkArenaSe(kArenaSoundDecide);
      s->action = kTeamActionPracticeEntry;
      // The entry is kept here while the team column is in use; TeamRowChosen gives the chosen
      // team to it.
      s->remembered = s->actionCursor;
      s->slide = 0;
      ProcGotoLabel(proc, kTeamListAtSlideOut);
      return;
    }
    const TeamListActionRow* row = CurrentActionRow(s);
    if (!row || !s->available[s->actionCursor]) {
      PlayLinkArenaSe(kArenaSoundRefused);
    } else if (row->action == kTeamActionQuit) {
      LeaveTeamList(proc);
      return;
    } else {
      PlayLinkArenaSe(kArenaSoundDecide);
      s->action = row->action;
      ProcStopRoutine(proc);
      return;
    }
  }
  if (fresh & kKeyB) {
    LeaveTeamList(proc);
    return;
  }
  if ((fresh & kKeyStart) && s->ready) StartWhenReady(proc);
}

// A larger scroll moves the background up, so the held hand and the unit panel, which are placed
// on the screen, move by the opposite amount to stay on their rows.
void ScrollTeamRows(TeamListState* s, int pixels) {
  s->bg1Scroll = static_cast<int16_t>(s->bg1Scroll + pixels);
  SetBgScroll(1, 0, s->bg1Scroll);
  MoveHoldPointer(s->hold, -pixels);
  MoveTeamUnitPanel(-pixels);
}

void EndSecondHand(TeamListState* s) {
  // The pointer may outlast its proc, so it is checked before ending it, and cleared so that no
  // later scroll moves a hand that is gone.
  if (s->hold && ProcIsLive(s->hold)) ProcTerminate(s->hold);
  s->hold = nullptr;
}

void SwapRows(TeamListState* s) {
  const int a = s->remembered;
  const int b = s->teamCursor;
  // The teams trade places in the save, while each row keeps its slot. Reading both rows again
  // then brings the other team's name and units.
  SwapLinkArenaTeams(RowSlot(a), RowSlot(b));
  // RereadRow does not touch colours, so they are exchanged by hand and each stays with its team.
  const uint8_t color = Row(a)->color;
  Row(a)->color = Row(b)->color;
  Row(b)->color = color;
  RereadRow(a, RowSlot(a));
  RereadRow(b, RowSlot(b));
  RedrawTeamRow(a);
  RedrawTeamRow(b);
  UpdateArenaScrollBar(s->teamRows, ScrollBarPosition(s));
  EndSecondHand(s);
  // Back to the first pick, so that another pair can be swapped without returning to the action
  // column.
  s->action = kTeamActionSwapFirst;
  RequestBgMapUpload(1 << 1);
}

bool AllPracticeEntriesAssigned(const TeamListState* s) {
  for (int entry = 0; entry < s->actionRows; ++entry) {
    if (gLinkArena.practiceTeamSlots[entry] == kArenaNoSlot) return false;
  }
  return true;
}

// A on a team row; true when the screen leaves the team column.
bool TeamRowChosen(Proc* proc, TeamListState* s) {
  const int row = s->teamCursor;
  // The row count is tested first, because with no rows there is no record at the cursor to look
  // at.
  const bool empty = s->teamRows == 0 || RowIsEmpty(row);
  switch (s->action) {
    case kTeamActionNewTeam:
      if (!empty) {
        PlayLinkArenaSe(kArenaSoundRefused);
        return false;
      }
      PlayLinkArenaSe(kArenaSoundDecide);
      // A new team needs an empty row, and the row number itself is taken as the slot. Choosing a
      // team goes through RowSlot instead, as the battle lists leave out empty slots.
      gLinkArena.chosenTeamSlot = static_cast<uint8_t>(row);
      ProcStopRoutine(proc);
      return true;
    case kTeamActionChooseTeam:
      // Without any team, A does nothing and makes no sound.
      if (s->teamRows == 0) return false;
      PlayLinkArenaSe(kArenaSoundDecide);
      gLinkArena.chosenTeamSlot = static_cast<uint8_t>(RowSlot(row));
      ProcStopRoutine(proc);
      return true;
    case kTeamActionViewUnits:
      if (empty) {
        PlayLinkArenaSe(kArenaSoundRefused);
        return false;
      }
      PlayLinkArenaSe(kArenaSoundDecide);
      ProcGotoLabel(proc, kTeamListAtViewUnits);
      return true;
    case kTeamActionSwapFirst:
      // A swap needs a second row for the cursor to move to.
      if (s->teamRows < 2) {
        PlayLinkArenaSe(kArenaSoundRefused);
        return false;
      }
      PlayLinkArenaSe(kArenaSoundDecide);
      s->remembered = static_cast<uint8_t>(row);
      s->hold =
          StartHoldPointer(proc, kTeamListHandX, RowY(s, row), kTeamListRowsBottomY, kTeamListRowsTopY - 1);
      // The cursor steps off the picked row this same frame.
      gKeyState->repeated |= row == s->teamRows - 1 ? kKeyUp : kKeyDown;
      s->action = kTeamActionSwapSecond;
      return false;
    case kTeamActionSwapSecond:
      PlayLinkArenaSe(kArenaSoundDecide);
      SwapRows(s);
      return false;
    case kTeamActionDelete:
      if (empty) {
        PlayLinkArenaSe(kArenaSoundRefused);
        return false;
      }
      PlayLinkArenaSe(kArenaSoundDecide);
      // A second hand stays on the row while the dialog is open and the cursor's hand points at
      // the answers; both ways out of the dialog end it.
      s->hold =
          StartHoldPointer(proc, kTeamListHandX, RowY(s, row), kTeamListRowsBottomY, kTeamListRowsTopY - 1);
      ProcGotoLabel(proc, kTeamListAtDelete);
      return true;
    case kTeamActionPracticeEntry: {
      if (s->teamRows == 0) return false;
      PlayLinkArenaSe(kArenaSoundDecide);
      const int entry = s->remembered;
      std::memset(gArenaWork.practiceNames[entry], 0, sizeof gArenaWork.practiceNames[entry]);
      std::memcpy(gArenaWork.practiceNames[entry], Row(row)->name, kArenaTeamNameBytes);
      gLinkArena.practiceTeamSlots[entry] = static_cast<uint8_t>(RowSlot(row));
      DrawPracticeEntry(entry);
      s->ready = AllPracticeEntriesAssigned(s) ? 1 : 0;
      // An entry may be given another team after all are assigned, so the prompt is started only
      // when it is not already running.
      if (s->ready && !IsTeamListStartPromptRunning(s->panel)) StartTeamListStartPrompt(s->panel, 8);
      s->slide = 0;
      ProcGotoLabel(proc, kTeamListAtSlideBack);
      return true;
    }
    default: return false;
  }
}

// One frame of the right column. While a scroll is under way the keys are left unread, so a row
// change always finishes its 16 pixels before the next one begins.
void TeamColumnStep(Proc* proc) {
  TeamListState* s = List(proc);
  if (MatchKeySequence(kTeamListKeySequence) && s->teamRows > 0 && !RowIsEmpty(s->teamCursor)) {
    ProcGotoLabel(proc, kTeamListAtReload);
    return;
  }
  SetTeamListActionColumn(s->panel, false);
  SetTeamListTeamMarker(s->panel, RowY(s, s->teamCursor));
  if (s->scrollAnimation != 0) {
    if (s->scrollAnimation > 0) {
      ScrollTeamRows(s, -kTeamListScrollStep);
      --s->scrollAnimation;
    } else {
      ScrollTeamRows(s, kTeamListScrollStep);
      ++s->scrollAnimation;
    }
    // top and the cursor changed together when the scroll began, so RowY gives the same line as
    // before: the hand stands still and the rows move under it.
    DrawPointingHand(kTeamListHandX, RowY(s, s->teamCursor));
    UpdateArenaScrollBar(s->teamRows, ScrollBarPosition(s));
    return;
  }
  DrawPointingHand(kTeamListHandX, RowY(s, s->teamCursor));
  const uint16_t fresh = gKeyState->newPresses;
  if ((fresh & kKeyA) && TeamRowChosen(proc, s)) return;
  if (fresh & kKeyB) {
    PlayLinkArenaSe(kArenaSoundBack);
    if (s->action == kTeamActionPracticeEntry) {
      s->slide = 0;
      ProcGotoLabel(proc, kTeamListAtSlideBack);
      return;
    }
    // During a swap B gives up the first pick and stays in this column; a second B returns to the
    // actions.
    if (s->action == kTeamActionSwapSecond) {
      s->action = kTeamActionSwapFirst;
      EndSecondHand(s);
    } else {
      ProcGotoLabel(proc, kTeamListAtActions);
      return;
    }
  }
  if ((fresh & kKeyStart) && s->ready) {
    StartWhenReady(proc);
    return;
  }
  // Read after TeamRowChosen has run, because picking the first row of a swap adds a direction key
  // that has to move the cursor in this frame.
  const uint16_t repeated = gKeyState->repeated;
  const int old = s->teamCursor;
  if (repeated & kKeyUp) {
    if (s->top != 0 && s->teamCursor <= s->top + 1) {
      ScrollTeamRows(s, -kTeamListScrollStep);
      --s->top;
      s->scrollAnimation = kTeamListScrollFrames;
      --s->teamCursor;
      UpdateArenaScrollBar(s->teamRows, ScrollBarPosition(s));
    } else if (s->teamCursor > 0) {
      --s->teamCursor;
    }
  } else if (repeated & kKeyDown) {
    if (s->teamRows >= kTeamListVisibleRows + 1 && s->top + kTeamListVisibleRows < s->teamRows &&
        s->teamCursor >= s->top + 4) {
      ScrollTeamRows(s, kTeamListScrollStep);
      ++s->top;
      s->scrollAnimation = -kTeamListScrollFrames;
      ++s->teamCursor;
      UpdateArenaScrollBar(s->teamRows, ScrollBarPosition(s));
    } else if (s->teamCursor + 1 < s->teamRows) {
      ++s->teamCursor;
    }
  }
  if (s->teamCursor != old) PlayLinkArenaSe(kArenaSoundCursor);
}

void ApplySlideValue(TeamListState* s, int value) {
  // The labels are on background 0 and the buttons are sprites. A scroll of 20 moves the labels 20
  // pixels left, so the buttons get -28, 20 less than their resting offset of -8.
  SetBgScroll(0, value, GetBgScrollY(0));
  SetTeamListRowOffsets(s->panel, -value - 8);
}

// Applies one slide value per frame; the caller sets slide to 0 before jumping here. The jump to
// the next column comes in the frame after the last value, once background 0 is back at 0.
void SlideStep(Proc* proc, bool out) {
  TeamListState* s = List(proc);
  if (s->slide >= kTeamListSlideSteps) {
    ProcGotoLabel(proc, out ? kTeamListAtTeams : kTeamListAtActions);
    return;
  }
  if (s->slide == kTeamListSlideSwitchStep) {
    if (out) {
      // Changing the order when the column is furthest out puts the team rows and their frame in
      // front of the left column. The slide back restores each background's own number as its
      // priority.
      SetBgPriority(1, 0);
      SetBgPriority(2, 1);
      SetBgPriority(0, 2);
      SetBgPriority(3, 3);
      SetTeamListActionColumn(s->panel, false);
    } else {
      for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, bg);
      SetTeamListActionColumn(s->panel, true);
      SetTeamListTeamMarker(s->panel, -1);
    }
  }
  ApplySlideValue(s, kTeamListSlideValues[s->slide]);
  ++s->slide;
}

void SlideOutStep(Proc* proc) { SlideStep(proc, true); }
void SlideBackStep(Proc* proc) { SlideStep(proc, false); }

// ---- Delete confirmation ----

TextLine* DialogLine() { return &gArenaWork.workLines[kArenaWorkLines - 1]; }
uint16_t* DialogMap(const TeamListState* s) {
  return BgMapBuffer(0) + (s->dialogRow + 4) * 32 + kTeamListDialogColumn;
}

void DeleteDialogStart(Proc* proc) {
  TeamListState* s = List(proc);
  // The cursor starts on the second answer, which keeps the team, so pressing A twice deletes
  // nothing.
  s->dialogCursor = 1;
  LoadArenaWindowGraphics();
  const int k = s->teamCursor - s->top;
  s->dialogRow = static_cast<uint8_t>(k < 3 ? 2 * k + 5 : 2 * k - 2);
  TextLine* line = DialogLine();
  ClearTextLine(line);
  const ArenaDialogHands hands = DrawArenaDialogWords(line, 8 * kTeamListDialogColumn, kTeamListDialogHandX,
                                                      kTeamListDeleteYes, kTeamListDeleteNo);
  s->dialogHandX[0] = hands.x[0];
  s->dialogHandX[1] = hands.x[1];
  PutTextLineOnMap(line, DialogMap(s));
  RequestBgMapUpload(1 << 0);
}

// Deletes the cursor row's team; true when no team is left.
bool DeleteCursorTeam(TeamListState* s) {
  const int row = s->teamCursor;
  // Taken before the deletion, because DrawActionColumn writes the flags anew. Entry 0 stands for
  // the new-team action.
  const bool newTeamWasAvailable = s->available[0] != 0;
  ClearLinkArenaTeam(RowSlot(row));
  RereadRow(row, RowSlot(row));
  // The row has become empty but RereadRow leaves its colour, so the empty colour is set before it
  // is drawn.
  Row(row)->color = static_cast<uint8_t>(EmptyColor(s));
  RedrawTeamRow(row);
  bool allEmpty = true;
  for (int r = 0; r < s->teamRows; ++r) allEmpty = allEmpty && RowIsEmpty(r);
  // The labels change in two cases: a full list has just gained a free slot, or the last team is
  // gone. Otherwise the column is left as it is.
  if (allEmpty || !newTeamWasAvailable) DrawActionColumn(s);
  UpdateArenaScrollBar(s->teamRows, ScrollBarPosition(s));
  RequestBgMapUpload(1 << 1);
  return allEmpty;
}

void DeleteDialogStep(Proc* proc) {
  TeamListState* s = List(proc);
  DrawArenaWindow(96, 8 * s->dialogRow + 24);
  const uint16_t fresh = gKeyState->newPresses;
  if (fresh & kKeyLeft) {
    s->dialogCursor = 0;
    PlayLinkArenaSe(kArenaSoundCursor);
  } else if (fresh & kKeyRight) {
    s->dialogCursor = 1;
    PlayLinkArenaSe(kArenaSoundCursor);
  }
  DrawPointingHand(s->dialogHandX[s->dialogCursor != 0], 8 * s->dialogRow + 32);
  bool allEmpty = false;
  if (fresh & kKeyB) {
    PlayLinkArenaSe(kArenaSoundBack);
    EndSecondHand(s);
  } else if (fresh & kKeyA) {
    EndSecondHand(s);
    // A on the second answer does the same as B: the dialog closes and the team stays.
    if (s->dialogCursor != 0) {
      PlayLinkArenaSe(kArenaSoundBack);
    } else {
      allEmpty = DeleteCursorTeam(s);
      PlayLinkArenaSe(kArenaSoundDecide);
    }
  } else {
    return;
  }
  // Reached only when A or B has closed the dialog; other frames return above. The words and the
  // map cells under them are removed before the script moves on.
  ClearTextLineFromMap(DialogLine(), DialogMap(s));
  ClearMapRect(BgMapBuffer(0), 15, s->dialogRow + 4, 13, 3);
  RequestBgMapUpload(1 << 0);
  // With no team left there is nothing to pick in the team column, so control goes back to the
  // actions.
  ProcGotoLabel(proc, allEmpty ? kTeamListAtActions : kTeamListAtTeams);
}

// ---- Viewing a team ----

void ReadCursorTeamIntoFirstUnits(Proc* proc) {
  TeamListState* s = List(proc);
  char name[kLinkArenaNameBytes];
  WipeAllUnitRecords();
  // The other records stay wiped, so the cursor's team alone is present, from id 1 on. With no
  // rows nothing is read.
  if (s->teamRows > 0) ReadTeamIntoUnits(RowSlot(s->teamCursor), 1, name);
}

void ViewUnits(Proc* proc) {
  TeamListState* s = List(proc);
  // The unit list takes over the screen, so the panels, backdrop and title end first.
  // TeamListSetUp starts them again afterwards and refills the unit records for all rows.
  ProcTerminate(s->panel);
  s->panel = nullptr;
  EndScrollingBackdrop();
  // The unit list draws its own title; the set-up after it starts ours again.
  EndArenaTitlePicture();
  ReadCursorTeamIntoFirstUnits(proc);
  StartUnitListFromLinkArena(proc);
}

}  // namespace

// A routine that stops by itself goes on to the command after it: the action column leads to the
// team column, and the team column to the end. Other moves are jumps to labels. The jump after a
// reload goes to the set-up label and not to the first one, which would clear the cursors and the
// scroll.
const ProcCommand kTeamListScript[] = {
    ProcCmdLabel(kTeamListAtInit),
    ProcCmdCall(TeamListInit),

    ProcCmdLabel(kTeamListAtSetUp),
    ProcCmdCall(TeamListSetUp),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall([](Proc*) { ClearArenaFadeBusy(); }),

    ProcCmdLabel(kTeamListAtActions),
    ProcCmdSetRoutine(ActionColumnStep),
    ProcCmdGoto(kTeamListAtTeams),

    ProcCmdLabel(kTeamListAtTeams),
    ProcCmdSetRoutine(TeamColumnStep),
    ProcCmdGoto(kTeamListAtEnd),

    ProcCmdLabel(kTeamListAtViewUnits),
    ProcCmdCall([](Proc*) { SetArenaFadeBusy(); }),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ViewUnits),
    ProcCmdYield(),
    ProcCmdCall(TeamListSetUp),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall([](Proc*) { ClearArenaFadeBusy(); }),
    ProcCmdGoto(kTeamListAtActions),

    ProcCmdLabel(kTeamListAtSlideOut),
    ProcCmdSetRoutine(SlideOutStep),
    ProcCmdGoto(kTeamListAtTeams),

    ProcCmdLabel(kTeamListAtSlideBack),
    ProcCmdSetRoutine(SlideBackStep),
    ProcCmdGoto(kTeamListAtActions),

    ProcCmdLabel(kTeamListAtDelete),
    ProcCmdCall(DeleteDialogStart),
    ProcCmdSetRoutine(DeleteDialogStep),
    ProcCmdGoto(kTeamListAtTeams),

    ProcCmdLabel(kTeamListAtReload),
    ProcCmdCall([](Proc*) { SetArenaFadeBusy(); }),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ReadCursorTeamIntoFirstUnits),
    ProcCmdYield(),
    ProcCmdGoto(kTeamListAtSetUp),

    ProcCmdLabel(kTeamListAtEnd),
    ProcCmdCall([](Proc*) { EndScrollingBackdrop(); }),
    ProcCmdCall([](Proc*) { SetArenaFadeBusy(); }),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdEnd(),
};

// The parent is blocked while the list runs and finds the result in gLinkArena afterwards.
void StartTeamList(Proc* parent) { ProcSpawnBlocking(kTeamListScript, parent); }
