#include "link/team_terminal.h"

#include <cstring>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/ui/window.h"
#include "events/chapter_title.h"
#include "flow/screen_display.h"
#include "link/arena_frame.h"
#include "link/arena_markers.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/team_list.h"
#include "link/team_name_entry.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/prep_main_menu.h"
#include "screens/save_menu_drawing.h"
#include "screens/unit_list.h"

namespace {

constexpr int kTerminalHelpFirst = 1838;
constexpr int kTerminalHelpSecond = 1839;
constexpr int kTerminalTitlePicture = 1;
constexpr int kTerminalMarkerX = 192;
constexpr int kTerminalMarkerY = 16;
constexpr int kTerminalHandX = 28;
constexpr int kTerminalHandTopY = 40;
constexpr int kTerminalPanelSpacing = 32;  // pixels between the slots' panels
constexpr int kTerminalPlateTile = 416;
constexpr int kTerminalFirstTitleTile = 544;
constexpr int kTerminalTitleTileStep = 64;
constexpr int kTerminalFirstPlateBank = 4;
constexpr int kTerminalFirstTitleBank = 7;
constexpr int kTerminalFrameObjectBank = 3;
constexpr int kTerminalFrameObjectBanks = 4;
// Where a panel's plate (background 1) and title (background 0, over the
// plate) sit, in tiles: the plate fills the panel's four rows, the title its
// middle two, on the line the hand points at.
constexpr int kTerminalPanelFirstRow = 4;
constexpr int kTerminalPlateColumn = 5;
constexpr int kTerminalTitleRow = 1;
constexpr int kTerminalTitleColumn = 7;
constexpr uint8_t kTerminalPlayFlagProgress = 0x20;
// Unit slots 129..133 (enemy slots) hold the team while it is stored.
constexpr int kTerminalScratchFirstId = 0x81;

TeamTerminalState* Terminal(Proc* proc) { return ProcUserArea<TeamTerminalState>(proc); }

// --- The save-slot choice -----------------------------------------------------------

// The plate's and the title's map entries run on from their first column
// through whole 32-tile rows of their sheets, so each sheet row's last tiles
// wrap onto the start of the next map row: left of the panel, where the
// hand stands, and, after the plate's last row, onto the help lines' top.
// Those are the ends of the sheets' rows, past what a panel shows; their
// cells are emptied so that whatever a sheet holds there stays off the
// hand's column and the help lines.
void ClearWrappedEntries(uint16_t* rowStart, int column, int count) {
  for (int at = column; at < column + count; ++at) {
    if (at % kMapBufferWidth < column) rowStart[at] = 0;
  }
}

// The panels' colours: the plate and title of the slot the hand points at
// in their lit variant, every other in the grey one (2 added). A design
// choice: lighting every save that can be chosen, as a choosable slot's
// flags alone would, puts the chosen look (the file menu's lit plate) on
// each of them, and a player reads two chosen saves; lit under the hand
// only, the panels read as the file menu's do, a save that cannot be
// chosen keeping its "no game" title.
void LightSlotPanels(const TeamTerminalState* s) {
  for (int slot = 0; slot < kTeamTerminalGameSlots; ++slot) {
    const bool lit = slot == s->cursor && s->titleId[slot] >= 0;
    const int flags = s->plateVariant[slot] + (lit ? 0 : kTitlePlateGreyVariant);
    LoadChapterTitlePalette(flags | 1, kTerminalFirstPlateBank + slot);
    LoadChapterTitlePalette(flags, kTerminalFirstTitleBank + slot);
  }
  RequestPaletteUpload();
}

void DrawSlotPanel(int slot, int titleId) {
  const int row = kTerminalPanelFirstRow + slot * kTerminalPanelSpacing / 8;
  uint16_t* plateRow = BgMapBuffer(1) + row * kMapBufferWidth;
  uint16_t* titleRow = BgMapBuffer(0) + (row + kTerminalTitleRow) * kMapBufferWidth;
  BuildTitlePlateTilemap(plateRow + kTerminalPlateColumn, kTerminalFirstPlateBank + slot);
  ClearWrappedEntries(plateRow, kTerminalPlateColumn, kTitlePlateTiles);
  LoadChapterTitleImage(kTerminalFirstTitleTile + slot * kTerminalTitleTileStep, titleId);
  BuildChapterTitleTilemap(titleRow + kTerminalTitleColumn, kTerminalFirstTitleBank + slot);
  ClearWrappedEntries(titleRow, kTerminalTitleColumn, kTitleImageTiles);
}

void SlotChoiceSetUp(Proc* proc) {
  TeamTerminalState* s = Terminal(proc);
  ClearLinkArenaBgs();
  ResetLinkArenaDisplay();
  StartScrollingBackdropBanded(proc, nullptr, 16, 4, 0);
  DecompressRomData(RomAddressAt(kArenaFrameGraphicsTable + 4u * TextLanguage()), kArenaSpriteGraphicsVram);
  // The screen title and the marker draw in the frames' colours, which the
  // list's fade-out left black: they are loaded again, as on every other
  // arena screen.
  LoadRomColors(kArenaFramePalettes, (kFirstSpritePalette + kTerminalFrameObjectBank) * kPaletteBytes,
                16 * kTerminalFrameObjectBanks);
  SelectLinkArenaFont();
  ReloadFontPalette();
  ResetFontTiles();
  StartArenaMarker(kTerminalMarkerX, kTerminalMarkerY, proc);
  // Only the two help lines: the font's further columns lie on the tiles
  // the plate and the titles take from 416 on.
  for (TextLine& line : gArenaWork.messageLines) InitTextLine(&line, kArenaMessageColumns);
  ShowLinkArenaMessage(kTerminalHelpFirst, 0);
  ShowLinkArenaMessage(kTerminalHelpSecond, 1);

  LoadChapterTitlePlate(kTerminalPlateTile);
  s->lowest = -1;
  s->highest = -1;
  int selectable = 0;
  for (int slot = kTeamTerminalGameSlots - 1; slot >= 0; --slot) {
    PlayState state{};
    const bool readable = IsSaveBlockValid(slot) && ReadSavedPlayState(slot, &state);
    const bool usable = readable && PlayStateHasProgress(state);
    const int titleId = readable ? ChapterTitleIdForSave(&state) : -1;
    s->plateVariant[slot] = static_cast<uint8_t>(
        readable ? SlotPanelPaletteVariant(state.flags, state.route, state.gameOptions, true) : 0);
    s->titleId[slot] = static_cast<int16_t>(usable ? titleId : -1);
    if (usable) {
      ++selectable;
      s->lowest = static_cast<int8_t>(slot);
      if (s->highest < 0) s->highest = static_cast<int8_t>(slot);
    }
    DrawSlotPanel(slot, titleId);
  }
  // The team list offers a new team only when some save has progress.
  s->cursor = s->lowest < 0 ? 0 : s->lowest;
  if (selectable == 1) s->lowest = -1;
  LightSlotPanels(s);

  StartArenaTitlePicture(proc, kTerminalTitlePicture, 0);
  SetArenaBlend();
  RequestBgMapUpload(0xF);
}

void SlotChoiceInput(Proc* proc) {
  TeamTerminalState* s = Terminal(proc);
  const int old = s->cursor;
  s->cursor = static_cast<int8_t>(
      MoveCursorSkippingEmpty(s->cursor, s->lowest, s->highest, s->titleId, kTeamTerminalGameSlots));
  DrawPointingHand(kTerminalHandX, kTerminalHandTopY + kTerminalPanelSpacing * s->cursor);
  if (s->cursor != old) {
    PlayLinkArenaSe(kArenaSoundCursor);
    LightSlotPanels(s);
  }

  if (gKeyState->newPresses & kKeyA) {
    PlayLinkArenaSe(kArenaSoundDecide);
    ProcStopRoutine(proc);
  } else if (gKeyState->newPresses & kKeyB) {
    PlayLinkArenaSe(kArenaSoundBack);
    ProcGotoLabel(proc, kTeamTerminalAtBackToList);
  }
}

// The chosen save's game replaces the running one, on the arena's map.
// Mended: the save is read only for its units and the suspended chapter
// stays valid; a load as Continue makes ended the suspend, so that Renew
// was gone after building a team.
void LoadSourceSave(Proc* proc) {
  const int slot = Terminal(proc)->cursor;
  ClearAllLinkArenaBgs();
  LoadGameKeepingSuspend(slot);
  gPlayState.flags &= static_cast<uint8_t>(~kTerminalPlayFlagProgress);
  SetGameOption(OptionField::kWindowColor, 0);
  gLinkArena.teamSourceSlot = static_cast<uint8_t>(slot);
  ApplyMapSpritePalettes();
  LoadLinkArenaChapter();
  SetBgScroll(1, 0, 0);
  EndArenaTitlePicture();
  ClearArenaBlend();
  EndArenaMarker();
  EndScrollingBackdrop();
  EndMapTileAnimations();
}

// --- The preparations ---------------------------------------------------------------

void StartPreparations(Proc*) {
  // Nobody is on the team until Pick Units puts them there.
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character) unit->state |= kUnitUndeployed;
  }
  StartLinkArenaAtMenu();
}

int PreparationsRunning(Proc*) { return FindAtMenu() != nullptr; }

void AfterPreparations(Proc* proc) {
  StartMapTileAnimations();
  if (gLinkArena.teamSourceSlot == kArenaNoSlot) ProcGotoLabel(proc, kTeamTerminalAtBackToSlots);
}

void StartNameEntry(Proc* proc) { StartTeamNameEntry(proc); }

void AfterNameEntry(Proc* proc) {
  if (!gLinkArena.nameEntryCancelled) return;  // stored: back to the list
  ClearAllLinkArenaBgs();
  EndArenaTitlePicture();
  ClearArenaBlend();
  EndArenaMarker();
  EndMapTileAnimations();
  // The same save, the picks and item changes so far kept.
  StartAtMenu();
  ProcGotoLabel(proc, kTeamTerminalAtPreparations);
}

// --- The list -----------------------------------------------------------------------

void StartList(Proc* proc) { StartTeamList(proc); }

void AfterList(Proc* proc) {
  if (gLinkArena.chosenTeamSlot == kArenaNoSlot) ProcGotoLabel(proc, kTeamTerminalAtEnd);
}

void LeaveSlotChoice(Proc*) {
  SetBgScroll(1, 0, 0);
  EndArenaMarker();
  EndScrollingBackdrop();
}

void SetFadeBusy(Proc*) { SetArenaFadeBusy(); }
void ClearFadeBusy(Proc*) { ClearArenaFadeBusy(); }

}  // namespace

const ProcCommand kTeamTerminalScript[] = {
    ProcCmdName("SIOTERM"),

    ProcCmdLabel(kTeamTerminalAtList),
    ProcCmdCall(StartList),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdCall(AfterList),

    ProcCmdLabel(kTeamTerminalAtSlots),
    ProcCmdCall(SlotChoiceSetUp),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ClearFadeBusy),
    ProcCmdSetRoutine(SlotChoiceInput),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdCall(LoadSourceSave),
    ProcCmdSleep(1),
    ProcCmdCall(StartPreparations),

    ProcCmdLabel(kTeamTerminalAtPreparations),
    ProcCmdRepeatWhile(PreparationsRunning),
    ProcCmdCall(AfterPreparations),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(StartNameEntry),
    ProcCmdYield(),
    ProcCmdCall(AfterNameEntry),
    ProcCmdSleep(1),
    ProcCmdGoto(kTeamTerminalAtList),

    ProcCmdLabel(kTeamTerminalAtBackToSlots),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdGoto(kTeamTerminalAtSlots),

    ProcCmdLabel(kTeamTerminalAtBackToList),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(LeaveSlotChoice),
    ProcCmdGoto(kTeamTerminalAtList),

    ProcCmdLabel(kTeamTerminalAtEnd),
    ProcCmdEnd(),
};

int MoveCursorSkippingEmpty(int cursor, int lower, int upper, const int16_t* values, int count) {
  if (count <= 0) return cursor;
  const uint16_t repeated = gKeyState->repeated;
  const uint16_t fresh = gKeyState->newPresses;
  int step = 0;
  if ((repeated & kKeyUp) && (cursor > lower || (fresh & kKeyUp)))
    step = -1;
  else if ((repeated & kKeyDown) && (cursor < upper || (fresh & kKeyDown)))
    step = 1;
  if (step == 0) return cursor;
  int next = cursor;
  for (int tries = 0; tries < count; ++tries) {
    next = (next + step + count) % count;
    if (values[next] >= 0) return next;
  }
  return cursor;
}

void SaveArenaTeamFromMembers(const char* name, int teamSlot) {
  for (int k = 0; k < kLinkArenaTeamUnits; ++k) WipeUnitRecord(UnitBySlot(kTerminalScratchFirstId + k));
  for (int k = 0; k < kLinkArenaTeamUnits; ++k) {
    if (gArenaTeamMemberList[k] == 0) continue;
    MapUnit* unit = FindUnitByCharacter(gArenaTeamMemberList[k]);
    if (!unit || (unit->state & kUnitUndeployed)) continue;
    ApplyUnitStatus(unit, 0);
    unit->state = 0;
    std::memcpy(UnitBySlot(kTerminalScratchFirstId + k), unit, sizeof *unit);
  }
  MapUnit team[kLinkArenaTeamUnits];
  for (int k = 0; k < kLinkArenaTeamUnits; ++k) team[k] = *UnitBySlot(kTerminalScratchFirstId + k);
  WriteLinkArenaTeam(teamSlot, team, name);
}
