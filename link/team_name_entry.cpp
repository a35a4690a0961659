// The team name entry. The keys' labels, places, neighbours and kinds are
// the ROM's 81 key records; the program knows only which key records stand
// in the five label rows, that record 5 ends the entry and that record 6 is
// where the cursor starts.
#include "link/team_name_entry.h"

#include <algorithm>
#include <cstring>

#include "data/team_name_entry_grid.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/rom_tables.h"
#include "engine/ui/window.h"
#include "flow/chapter_start.h"
#include "flow/game_controller.h"
#include "link/arena_frame.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/team_terminal.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "screens/kit/rom_address_table.h"

namespace {

constexpr uint32_t kNameEntryFrameGraphics = kArenaFrameGraphicsTable;  // per language
constexpr uint32_t kNameEntryFrameVram = kArenaSpriteGraphicsVram;
constexpr size_t kNameEntryFrameBytes = kVramEnd - kNameEntryFrameVram;
constexpr uint32_t kNameEntryCursorPalette = kArenaFramePalettes;
constexpr uint32_t kNameEntryHintPalette = 0x087CE648;
constexpr uint32_t kNameEntryKeyboardMap = 0x087CE970;
constexpr int kNameEntryKeyboardRow = 8;
constexpr int kNameEntryBackdropRows = 20;
constexpr int kNameEntryTitlePicture = 3;
constexpr int kNameEntryTitleTiles = 0x500;
constexpr int kNameEntryCharacterWidth = 7;
constexpr int kNameEntryNameColumn = 12;
constexpr int kNameEntryNameRow = 5;
constexpr int kNameEntryLabelFirstRow = 9;
constexpr int kNameEntryNameTiles = 8;
constexpr int kNameEntryLabelTiles = 26;
constexpr int kNameEntryDialogTiles = 12;
constexpr int kNameEntryDialogColumn = 11;
constexpr int kNameEntryDialogRow = 12;
constexpr int kNameEntryDialogHandX = 80;
constexpr int kNameEntryDialogYes = 291;
constexpr int kNameEntryDialogQuestion = 296;
constexpr int kNameEntryFadeSteps = 8;
constexpr int kNameEntryVariants = 3;
constexpr int kNameEntryShownPages = 2;  // the cursor shows at most page 2
// The page switch blends the labels (background 1) over what stands behind
// them from this line down: the keyboard (background 2) and, on the chosen
// key, its highlight, a sprite behind the labels. Were the sprites not a
// second target too, the label on the highlighted key would have nothing to
// blend with and stay whole while every other label faded.
constexpr int kNameEntryFadeFirstLine = 40;
constexpr uint16_t kNameEntryFadeBlend = 0x1442;
constexpr uint16_t kNameEntryTopBlend = 0x0840;
constexpr uint16_t kNameEntryTopWeights = 0x0F08;
constexpr uint16_t kNameEntryDirectionKeys[4] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};

// Text lines and the hook's blend level, shared by the one name entry.
struct NameEntryWork {
  TextLine nameLine;
  TextLine labelLines[2][kTeamNameGridRows];
  TextLine dialogLine;
  uint8_t blendLevel;
};
NameEntryWork gNameEntryWork;

TeamNameEntryState* EntryOf(Proc* proc) { return ProcUserArea<TeamNameEntryState>(proc); }

bool IsNameKey(int key) { return key >= 0 && key < kNameEntryKeyCount; }

// A key's label on a page and variant; "" where the ROM gives none.
const char* KeyLabel(int key, int page, int variant) {
  const uint8_t* label = GetWidenedRecordTable()[key].labels[page * kNameEntryVariants + variant];
  return label ? reinterpret_cast<const char*>(label) : "";
}

bool KeyHasLabel(int key, int page) { return KeyLabel(key, page, 0)[0] != 0; }

// The neighbour in one direction, walking on over keys without a label on
// the page. A neighbour outside the table, or a walk that finds no labelled
// key within as many steps as there are keys, leaves the move undone.
bool FollowNeighbours(int from, int direction, int page, int* to) {
  const NameEntryKey* keys = GetWidenedRecordTable();
  int key = keys[from].neighbours[direction];
  for (int steps = 0; steps < kNameEntryKeyCount; ++steps) {
    if (!IsNameKey(key)) return false;
    if (KeyHasLabel(key, page)) {
      *to = key;
      return true;
    }
    key = keys[key].neighbours[direction];
  }
  return false;
}

// The label written over the name from `at`, cut to the buffer, which keeps
// its terminator.
void WriteLabelIntoName(TeamNameEntryState* s, int at, const char* label) {
  int i = at;
  for (; i < kTeamNameBytes - 1 && label[i - at]; ++i) s->name[i] = label[i - at];
  s->name[i] = 0;
}

void DrawEnteredName(TeamNameEntryState* s) {
  TextLine* line = &gNameEntryWork.nameLine;
  ClearTextLine(line);
  for (int i = 0; i < kTeamNameBytes && s->name[i]; ++i) {
    const char character[2] = {s->name[i], 0};
    SetTextCursorX(line, kNameEntryCharacterWidth * i);
    DrawNextCharacter(line, character);
  }
  PutTextLineOnMap(line, BgMapBuffer(0) + kNameEntryNameRow * 32 + kNameEntryNameColumn);
  RequestBgMapUpload(1);
}

void DrawNameEntryLabels(TeamNameEntryState* s) {
  const NameEntryKey* keys = GetWidenedRecordTable();
  for (int row = 0; row < kTeamNameGridRows; ++row) {
    TextLine* line = &gNameEntryWork.labelLines[s->labelSet][row];
    ClearTextLine(line);
    for (const uint16_t key : kTeamNameKeyGrid[row]) {
      const char* label = KeyLabel(key, s->page, 0);
      if (!label[0]) continue;
      SetTextCursorX(line, keys[key].x);
      DrawTextString(line, label);
    }
    PutTextLineOnMap(line, BgMapBuffer(1) + (kNameEntryLabelFirstRow + 2 * row) * 32);
  }
}

int CountNameCharacters(const TeamNameEntryState* s) {
  const int counted = std::max(s->limit - 1, 0);
  int n = 0;
  while (n < counted && s->name[n]) ++n;
  return n;
}

void PlaceNameEntryCursor(TeamNameEntryState* s) {
  const NameEntryKey& key = GetWidenedRecordTable()[s->cursorKey];
  SetNameEntryCursor(s->cursor, key.x - 4, key.y + 1, kNameEntryCharacterWidth * CountNameCharacters(s),
                     key.highlightSize, std::min<int>(s->page, kNameEntryShownPages));
}

// A preset name from the temporary string buffer, its key codes found
// again by comparing two bytes at a time with the labels of pages 0-2.
void FillPresetName(TeamNameEntryState* s) {
  const char* text = GetTempStringBuffer();
  int length = 0;
  while (length < kPlayerNameBytes && length < kTeamNameBytes - 1 && text[length]) {
    s->name[length] = text[length];
    ++length;
  }
  s->position = static_cast<uint8_t>(std::min(length, std::max(s->presetLength - 1, 0)));
  for (int unit = 0; 2 * unit < length; ++unit) {
    bool found = false;
    for (int page = 0; page < kNameEntryVariants && !found; ++page) {
      for (int variant = 0; variant < kNameEntryVariants && !found; ++variant) {
        for (int key = 0; key < kNameEntryKeyCount && !found; ++key) {
          const char* label = KeyLabel(key, page, variant);
          if (label[0] != text[2 * unit] || label[0] == 0 || label[1] != text[2 * unit + 1]) continue;
          s->keyCodes[unit] = NameKeyCode(page, key);
          s->variant = static_cast<uint8_t>(variant);
          found = true;
        }
      }
    }
  }
  DrawEnteredName(s);
  PlaceNameEntryCursor(s);
}

void NameEntrySetup(Proc* proc) {
  TeamNameEntryState* s = EntryOf(proc);
  ClearLinkArenaBgs();
  ResetLinkArenaDisplay();
  StartScrollingBackdropBanded(proc, nullptr, kNameEntryBackdropRows, 0, 0);
  if (const void* frame =
          RomAddressTableData(kNameEntryFrameGraphics, TextLanguage(), 4, "arena frame graphics"))
    DecompressBounded(frame, ConsoleAddress<void>(kNameEntryFrameVram), kNameEntryFrameBytes);
  LoadPaletteData(ConsoleAddress<const void>(kNameEntryCursorPalette), (16 + 3) * 32, 32);
  LoadPaletteData(ConsoleAddress<const void>(kNameEntryHintPalette), (16 + kNameEntryFrameBank) * 32, 32);
  CopyRomTileBlock(kNameEntryKeyboardMap, BgMapBuffer(2) + kNameEntryKeyboardRow * 32, 1 << 12,
                   SharedWorkBuffer(), kSharedWorkBufferSize);
  SelectLinkArenaFont();

  // The user area is not cleared when the proc starts: every name byte and
  // every key code is, or stale codes behind the name upset deleting.
  std::memset(s->name, 0, sizeof s->name);
  std::memset(s->keyCodes, 0, sizeof s->keyCodes);
  if (IsLinkArenaMode()) {
    s->limit = kNameEntryLinkLimit;
  } else {
    s->limit = kNameEntryOtherLimit;
    gLinkArena.mode = 0;
  }
  s->position = 0;
  s->page = 0;
  s->variant = 0;
  s->fadeCounter = 0;
  s->quitCursor = 1;
  s->cursorKey = s->previousKey = kNameEntryFirstKey;
  // Every background was cleared above, so no earlier screen's line is on
  // show: the entry's 280 columns start from the font's first. After the
  // lines the save choice left, the second label set and the quit dialog
  // would lie on the background maps, which overwrite them every frame.
  ResetFontTiles();
  InitTextLine(&gNameEntryWork.nameLine, kNameEntryNameTiles);
  for (auto& set : gNameEntryWork.labelLines) {
    for (TextLine& line : set) InitTextLine(&line, kNameEntryLabelTiles);
  }
  InitTextLine(&gNameEntryWork.dialogLine, kNameEntryDialogTiles);

  const NameEntryKey& first = GetWidenedRecordTable()[kNameEntryFirstKey];
  s->cursor = StartNameEntryCursor(proc, first.x - 4, first.y + 1);
  StartArenaTitlePicture(proc, kNameEntryTitlePicture, kNameEntryTitleTiles);
  SetArenaBlend();
  gLinkArena.nameEntryCancelled = 0;
  s->labelSet = 0;
  DrawNameEntryLabels(s);
  if (s->presetName) FillPresetName(s);
  RequestBgMapUpload(15);
}

void DeleteNameCharacter(TeamNameEntryState* s) {
  if (s->position == 0) {
    PlayLinkArenaSe(kArenaSoundRefused);
    return;
  }
  PlayLinkArenaSe(kArenaSoundDecide);
  if (s->keyCodes[s->position] == 0) --s->position;
  s->name[s->position] = 0;
  s->keyCodes[s->position] = 0;
  s->variant = 0;
  DrawEnteredName(s);
}

void TypeNameCharacter(TeamNameEntryState* s) {
  if (s->position >= s->limit) {
    PlayLinkArenaSe(kArenaSoundRefused);
    return;
  }
  PlayLinkArenaSe(kArenaSoundDecide);
  WriteLabelIntoName(s, s->position, KeyLabel(s->cursorKey, s->page, 0));
  s->keyCodes[s->position] = NameKeyCode(s->page, s->cursorKey);
  if (s->position + 1 < s->limit)
    ++s->position;
  else
    s->cursorKey = kNameEntryEndKey;
  DrawEnteredName(s);
  s->variant = 0;
}

// R: the last character becomes the next variant of its key that has a label.
void ChangeNameVariant(TeamNameEntryState* s) {
  int at = s->position;
  if (s->keyCodes[at] == 0) --at;
  if (at < 0 || s->keyCodes[at] == 0) return;
  const int key = s->keyCodes[at] & 0x3FFF;
  const int page = s->keyCodes[at] >> 14;
  for (int step = 1; step < kNameEntryVariants; ++step) {
    const int tried = (s->variant + step) % kNameEntryVariants;
    const char* label = KeyLabel(key, page, tried);
    if (!label[0]) continue;
    PlayLinkArenaSe(kArenaSoundDecide);
    WriteLabelIntoName(s, at, label);
    DrawEnteredName(s);
    s->variant = static_cast<uint8_t>(tried);
    return;
  }
}

// A: what the cursor key does. True when the screen leaves the input.
bool PressNameKey(Proc* proc, TeamNameEntryState* s) {
  switch (GetWidenedRecordTable()[s->cursorKey].type) {
    case kNameKeyCharacter: TypeNameCharacter(s); return false;
    case kNameKeyPage0:
    case kNameKeyPage1: {
      const int page = GetWidenedRecordTable()[s->cursorKey].type - kNameKeyPage0;
      if (s->page == page) {
        PlayLinkArenaSe(kArenaSoundRefused);
        return false;
      }
      PlayLinkArenaSe(kArenaSoundDecide);
      s->page = static_cast<uint8_t>(page);
      s->variant = 0;
      ProcGotoLabel(proc, kNameEntryLabelPageSwitch);
      return true;
    }
    case kNameKeyDelete: DeleteNameCharacter(s); return false;
    case kNameKeyEnd:
      if (!s->name[0]) {
        PlayLinkArenaSe(kArenaSoundRefused);
        return false;
      }
      PlayLinkArenaSe(kArenaSoundDecide);
      if (IsLinkArenaMode())
        SaveArenaTeamFromMembers(s->name, gLinkArena.chosenTeamSlot);
      else
        CopyToTempStringBuffer(s->name);
      ProcGotoLabel(proc, kNameEntryLabelEnd);
      return true;
    default: return false;
  }
}

void NameEntryInput(Proc* proc) {
  TeamNameEntryState* s = EntryOf(proc);
  const uint16_t repeated = gKeyState->repeated;
  const uint16_t pressed = gKeyState->newPresses;
  s->previousKey = s->cursorKey;
  for (int direction = 0; direction < 4; ++direction) {
    int to;
    if ((repeated & kNameEntryDirectionKeys[direction]) &&
        FollowNeighbours(s->previousKey, direction, s->page, &to))
      s->cursorKey = static_cast<uint16_t>(to);
  }
  if ((pressed & kKeyA) && PressNameKey(proc, s)) return;
  if (pressed & kKeyR) ChangeNameVariant(s);
  if (pressed & kKeyL) DeleteNameCharacter(s);
  if (pressed & kKeyStart) {
    PlayLinkArenaSe(kArenaSoundCursor);
    s->cursorKey = kNameEntryEndKey;
  }
  if (pressed & kKeyB) {
    if (s->position != 0) {
      DeleteNameCharacter(s);
    } else if (IsLinkArenaMode()) {
      PlayLinkArenaSe(kArenaSoundBack);
      ProcGotoLabel(proc, kNameEntryLabelQuitDialog);
      return;
    }
  }
  if (s->cursorKey != s->previousKey) PlayLinkArenaSe(kArenaSoundCursor);
  PlaceNameEntryCursor(s);
}

void NameEntryStartPageSwitch(Proc* proc) {
  EntryOf(proc)->fadeCounter = 0;
  gNameEntryWork.blendLevel = 15;
  SetHBlankHookA(NameEntryPageSwitchHook);
}

// One frame of a label fade; the routine ends after the ninth.
void StepLabelFade(Proc* proc, int from, int to) {
  TeamNameEntryState* s = EntryOf(proc);
  SetNameEntryBlendLevel(Interpolate(kCurveLinear, from, to, s->fadeCounter, kNameEntryFadeSteps));
  if (++s->fadeCounter > kNameEntryFadeSteps) ProcStopRoutine(proc);
}
void NameEntryFadeLabelsOut(Proc* proc) { StepLabelFade(proc, 15, 0); }
void NameEntryFadeLabelsIn(Proc* proc) { StepLabelFade(proc, 0, 15); }

void NameEntrySwitchLabels(Proc* proc) {
  TeamNameEntryState* s = EntryOf(proc);
  s->labelSet ^= 1;
  DrawNameEntryLabels(s);
  RequestBgMapUpload(2);
  s->fadeCounter = 0;
}

void NameEntryEndPageSwitch(Proc*) { ClearHBlankHook(); }

void NameEntryOpenQuitDialog(Proc* proc) {
  TeamNameEntryState* s = EntryOf(proc);
  s->quitCursor = 1;
  LoadArenaWindowGraphics();
  TextLine* line = &gNameEntryWork.dialogLine;
  ClearTextLine(line);
  const ArenaDialogHands hands = DrawArenaDialogWords(line, 8 * kNameEntryDialogColumn, kNameEntryDialogHandX,
                                                      kNameEntryDialogYes, kNameEntryDialogQuestion);
  s->quitHandX[0] = hands.x[0];
  s->quitHandX[1] = hands.x[1];
  PutTextLineOnMap(line, BgMapBuffer(0) + kNameEntryDialogRow * 32 + kNameEntryDialogColumn);
  RequestBgMapUpload(1);
}

void CloseNameEntryQuitDialog(Proc* proc) {
  FillTileBlock(BgMapBuffer(0) + kNameEntryDialogRow * 32 + kNameEntryDialogColumn, 12, 2, 0);
  RequestBgMapUpload(1);
  ProcStopRoutine(proc);
}

void NameEntryQuitDialog(Proc* proc) {
  TeamNameEntryState* s = EntryOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  DrawArenaWindow(64, 88);
  if ((pressed & kKeyLeft) && s->quitCursor == 1) {
    s->quitCursor = 0;
    PlayLinkArenaSe(kArenaSoundCursor);
  } else if ((pressed & kKeyRight) && s->quitCursor == 0) {
    s->quitCursor = 1;
    PlayLinkArenaSe(kArenaSoundCursor);
  }
  DrawPointingHand(s->quitHandX[s->quitCursor != 0], 96);
  if (pressed & kKeyB) {
    PlayLinkArenaSe(kArenaSoundBack);
    CloseNameEntryQuitDialog(proc);
  } else if (pressed & kKeyA) {
    if (s->quitCursor == 1) {
      PlayLinkArenaSe(kArenaSoundBack);
    } else {
      PlayLinkArenaSe(kArenaSoundDecide);
      gLinkArena.nameEntryCancelled = 1;
      ProcGotoLabel(proc, kNameEntryLabelEnd);
    }
    CloseNameEntryQuitDialog(proc);
  }
}

void NameEntryFadeIn(Proc* proc) { StartChildBankFadeFromBlackSpeed32(proc); }
void NameEntryFadeOut(Proc* proc) {
  SetArenaFadeBusy();
  StartChildBankFadeToBlackSpeed32(proc);
}
void NameEntryFadedIn(Proc*) { ClearArenaFadeBusy(); }
void NameEntryEndBackdrop(Proc*) { EndScrollingBackdrop(); }

}  // namespace

const ProcCommand kTeamNameEntryScript[] = {
    ProcCmdYield(),  // the starter writes the preset word first
    ProcCmdCall(NameEntrySetup),
    ProcCmdCall(NameEntryFadeIn),
    ProcCmdYield(),
    ProcCmdCall(NameEntryFadedIn),
    ProcCmdLabel(kNameEntryLabelInput),
    ProcCmdSetRoutine(NameEntryInput),
    ProcCmdLabel(kNameEntryLabelPageSwitch),
    ProcCmdCall(NameEntryStartPageSwitch),
    ProcCmdSetRoutine(NameEntryFadeLabelsOut),
    ProcCmdCall(NameEntrySwitchLabels),
    ProcCmdSetRoutine(NameEntryFadeLabelsIn),
    ProcCmdCall(NameEntryEndPageSwitch),
    ProcCmdGoto(kNameEntryLabelInput),
    ProcCmdLabel(kNameEntryLabelQuitDialog),
    ProcCmdCall(NameEntryOpenQuitDialog),
    ProcCmdSetRoutine(NameEntryQuitDialog),
    ProcCmdGoto(kNameEntryLabelInput),
    ProcCmdLabel(kNameEntryLabelEnd),
    ProcCmdCall(NameEntryFadeOut),
    ProcCmdYield(),
    ProcCmdCall(NameEntryEndBackdrop),
    ProcCmdEnd(),
};

Proc* StartTeamNameEntry(Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kTeamNameEntryScript, parent);
  if (!proc) return nullptr;
  TeamNameEntryState* s = EntryOf(proc);
  s->presetName = 0;
  s->presetLength = 7;
  return proc;
}

void NameEntryPageSwitchHook() {
  const int next = Reg16(kRegLineCounter) + 1;
  if (next >= kNameEntryFadeFirstLine && next <= kVisibleLines) {
    Reg16(kRegBlendControl) = kNameEntryFadeBlend;
    Reg16(kRegBlendAlpha) = static_cast<uint16_t>(0x0F00 - 255 * gNameEntryWork.blendLevel);
  } else {
    Reg16(kRegBlendControl) = kNameEntryTopBlend;
    Reg16(kRegBlendAlpha) = kNameEntryTopWeights;
  }
}

void SetNameEntryBlendLevel(int level) { gNameEntryWork.blendLevel = static_cast<uint8_t>(level); }
