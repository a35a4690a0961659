// The save-file menu: entries, slot list, prompt, slot action and hand-back.
#include "screens/save_menu.h"

#include <cstring>

#include "data/save_menu_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/chapter_title.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/video_writes.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/save/world_map_save.h"
#include "rules/unit_table.h"
#include "screens/extras_menu.h"
#include "screens/new_game_mode.h"
#include "screens/save_menu_drawing.h"

// One entry per game slot, filled by ReadSaveSlotHeader and zeroed there when the slot holds no
// readable save.
SaveSlotPanelInfo gSaveSlotPanelInfo[3];
// Holds the leader of one slot at a time, the one last given to ReadSaveSlotLeaderInfo, so the
// three getters below it answer for that slot only.
SaveSlotLeaderInfo gSaveSlotLeaderInfo;

namespace {

constexpr int kSoundNewGameOrSave = 96;
constexpr int kSaveMenuSuspendWarningText = 2148;
constexpr int kWarningX = 48;
constexpr int kWarningY = 48;
constexpr int kSaveMenuHelpBoxPalette = 9;
constexpr uint32_t kHelpBoxVram = ObjTileAddress(0x200);
constexpr int kLeaderInfoItem = -2;
constexpr int kLeaderInfoX = 80;
constexpr int kLeaderInfoY = 44;
constexpr int kSlotStep = 32;
constexpr int kSlotHintX = 192;
constexpr int kSlotHintY = 8;
constexpr int kSlotHintPalette = 8;
constexpr int kLeaderCharacter = 1;
constexpr int kRoute3LeaderCharacter = 15;
// Tested as a bit, not as a value: a location with this bit set has no name to show.
constexpr uint8_t kNoLocation = 0x80;
constexpr int kSaveMenuWorldMapPhase = 4;
constexpr int kSaveMenuSlideFrames = 14;
// The slot action's clock: the panel flips in frames 0..15, the entries are rebuilt at frame 32,
// and frame 48 leaves for the main list if the chosen entry is gone.
constexpr int kFlipFrames = 16;
constexpr int kRebuildFrame = 32;
constexpr int kBackToListFrame = 48;
// Values of infoPopup: 8 while the box is open, 6 counting down to 0 once it is closed, 0 with no
// box.
constexpr int kInfoPopupOpen = 8;
constexpr int kInfoPopupAfterClose = 6;
constexpr uint16_t kKeysClosingInfo = kKeyB | kKeyR | kKeyUp | kKeyDown | kKeyLeft | kKeyRight;
constexpr uint8_t kSaveDrawHoldTag = 12;
constexpr uint8_t kModeChoiceHoldTag = 13;
constexpr int kSuspendEntry = 3;  // ReadSaveSlotHeader's entry for the suspend data

// The prompt's two words, drawn on BG0.
TextLine gSlotPromptLines[2];
// The prompt's words, a line above the clock, each two blank columns past
// the finger of the hand that points at it: the first up to two blank
// columns before the second hand's place, the second up to the window's
// right border. A word wider than its room ends on its last whole letter
// there (its ink within the room; its blank column may lie past it), so that no hand
// stands on or touches its letters and none runs out of the window. Each
// word's line starts at the map column its word starts in.
constexpr int kPromptRow = 16;
constexpr int kPromptWordGap = 2;
constexpr int kPromptWordX[2] = {kPromptHandX[0] + kPromptHandWidth + kPromptWordGap,
                                 kPromptHandX[1] + kPromptHandWidth + kPromptWordGap};
// The division drops the pixels within a column. ShowSlotPrompt gives them back as the text
// cursor's start, so both must come from the same kPromptWordX.
constexpr int kPromptColumns[2] = {kPromptWordX[0] / 8, kPromptWordX[1] / 8};
constexpr int kPromptWidth = 5;
constexpr int kPromptWordRooms[2] = {
    kPromptHandX[1] - kPromptWordGap - kPromptWordX[0],
    kPromptWindowX + kPromptWindowWidth - kPromptWindowBorder - kPromptWordX[1]};
// A change to the hands or the window stops the build here until the rooms of the two words are
// looked at again.
static_assert(kPromptWordRooms[0] == 28 && kPromptWordRooms[1] == 14);
// A line is 5 columns, 40 pixels. A word's offset within its first column counts against that too,
// not only its room.
static_assert(kPromptWordX[0] % 8 + kPromptWordRooms[0] <= 8 * kPromptWidth &&
              kPromptWordX[1] % 8 + kPromptWordRooms[1] <= 8 * kPromptWidth);

// For per-frame routines: the jump alone would leave the routine running, so it is stopped as well
// and the script goes on from the label. Steps run by ProcCmdCall, such as AfterModeChoice, have
// no routine to stop and use ProcGotoLabel directly.
void Goto(Proc* proc, int label) {
  ProcGotoLabel(proc, static_cast<int16_t>(label));
  ProcStopRoutine(proc);
}

void MusicFadeToSilence() { StartMusicVolumeFade(192, 0, 16, nullptr); }

// The distance still to go, falling with the square of the frames left, so a slide starts fast and
// settles slowly. 196 is 14 * 14 and must follow kSaveMenuSlideFrames: t = 0 gives the whole
// width, t = 7 a quarter of it, t = 14 nothing.
int SlideStep(int t) { return (kSaveMenuSlideFrames - t) * (kSaveMenuSlideFrames - t) * kSlideWidth / 196; }

// Entries are single bits in the low byte, as in the 8-bit entryBits. Masking lets the result be
// compared with one entry even when chosenEntry carries more above it.
int WantedLowEntry(const SaveMenuState* menu) { return menu->chosenEntry & 0xFF; }

// SaveMenuInit sets kNoSlot, and ReadSaveSlotHeader puts a slot here once it has accepted the
// suspend data.
bool SuspendPresent(const SaveMenuState* menu) { return menu->suspendSlot != kNoSlot; }

// The prompt's font and its two lines, from the font's first columns.
void LoadPromptFont() {
  InitDefaultFont();
  // The reset must come before the lines are set up, so that they take the same columns again each
  // time this runs.
  ResetFontTiles();
  for (TextLine& line : gSlotPromptLines) InitTextLine(&line, kPromptWidth);
}

// The box's graphics go to the tiles that also hold the entry labels, so the labels must be loaded
// again before the main list is next shown.
void OpenWarning() {
  LoadHelpBoxGfx(ConsoleAddress<void>(kHelpBoxVram), kSaveMenuHelpBoxPalette);
  PopUpHelpBoxAt(kWarningX, kWarningY, kSaveMenuSuspendWarningText);
}

// Takes bits 1..3 of the first byte: 0x08 gives 4, which is kSaveMenuWorldMapPhase.
int WorldMapPhase(const PlayState& state) { return state.eventPending[0] >> 1 & 7; }

}  // namespace

SaveMenuState* SaveMenuStateOf(Proc* menu) { return ProcUserArea<SaveMenuState>(menu); }

// The title's own menu wins over the slot picker; the result is null when neither is running.
Proc* FindTitleSaveMenu() {
  Proc* menu = ProcFindByScript(kTitleSaveMenuScript);
  return menu ? menu : ProcFindByScript(kSaveSlotPickerScript);
}

// ---- Entry bits ----

int NthEntryPosition(int bits, int bit) {
  // Counts the offered entries below the given one, which is its row in the list. With bits
  // 0b10110 and bit 0b10000 the result is 2. A bit of 0 meets no stop, so every set bit is
  // counted.
  int position = 0;
  for (int b = 1; b < 256 && b != bit; b <<= 1)
    if (bits & b) ++position;
  return position;
}

// The lowest set bit decides; 0 gives 255, which callers must test before using the result as an
// index.
int EntryBitIndex(int bit) {
  for (int i = 0; i < 8; ++i)
    if (bit >> i & 1) return i;
  return 255;
}

// Differs from NthEntryPosition in stopping by size: a bit of 0 gives 0 here, and a bit that is
// not a power of two still works as an upper limit.
int CountEntryBitsBelow(int bit, const SaveMenuState* menu) {
  int count = 0;
  for (int b = 1; b < bit && b < 256; b <<= 1)
    if (menu->entryBits & b) ++count;
  return count;
}

bool IsChosenEntryOffered(const SaveMenuState* menu) { return (menu->entryBits & WantedLowEntry(menu)) != 0; }

// An entry without a bit in the low byte gives text number 0 instead of reading past the word
// table.
int SlotPromptWord(int entry) {
  const int index = EntryBitIndex(entry);
  return index < 8 ? static_cast<int>(kSaveMenuPromptWords[index]) : 0;
}

// Needs slotTitle and resumeState settled by ReadSaveSlotHeader first. The count must match the
// number of bits set, since TitleMenuInput limits the cursor by the count but finds the entry by
// the bits. One used slot, a resume and no extras give five entries.
void BuildTitleMenuEntries(SaveMenuState* menu) {
  int used = 0;
  for (int slot = 0; slot < kGameSlotCount; ++slot) used += menu->slotTitle[slot] != kSlotEmptyTitle;
  const int resume = menu->resumeState == kResumeOffered ? 1 : 0;
  int bits = resume ? kEntryResume : 0;
  int count = resume;
  if (used == 0) {
    // With no save there is nothing to continue, copy or erase.
    bits |= kEntryNewGame;
    count += 1;
  } else if (used < kGameSlotCount) {
    bits |= kEntryContinue | kEntryCopy | kEntryErase | kEntryNewGame;
    count += 4;
  } else {
    // With every slot in use there is no empty one for a new game or a copy to go to.
    bits |= kEntryContinue | kEntryErase;
    count += 2;
  }
  int extras = 0;
  menu->extrasBits = BuildExtrasBits(&extras);
  menu->extrasCount = static_cast<uint8_t>(extras);
  if (menu->extrasBits) {
    bits |= kEntryExtras;
    ++count;
  }
  menu->entryBits = static_cast<uint8_t>(bits);
  menu->entryCount = static_cast<uint8_t>(count);
}

// ---- Slots ----

int FindSaveSlotWithState(int slot, bool valid, int direction) {
  // A cursor on no slot starts the search at the first.
  if (slot < 0 || slot >= kGameSlotCount) slot = 0;
  // Going back is adding one less than the slot count, which keeps the remainder from turning
  // negative: with three slots, 0 steps to (0 + 2) % 3 = 2.
  const int step = direction > 0 ? 1 : kGameSlotCount - 1;
  for (int n = 0; n < kGameSlotCount; ++n) {
    // The starting slot itself is tested first, so callers that want to move on pass the
    // neighbouring slot.
    if (IsSaveBlockValid(slot) == valid) return slot;
    slot = (slot + step) % kGameSlotCount;
  }
  // No slot is in the wanted state; callers store this as the cursor, which then points at no
  // slot.
  return kNoSlot;
}

// Moves to the next slot that suits the chosen entry and tells whether the cursor changed, so the
// caller plays the sound only for a real move.
bool MoveSlotCursor(SaveMenuState* menu, int direction) {
  const int entry = WantedLowEntry(menu);
  const int old = menu->slot;
  int next;
  // A cursor on no slot enters the list from the end it is moving away from: down lands on the
  // first slot, up on the last.
  if (old >= kGameSlotCount)
    next = direction > 0 ? 0 : kGameSlotCount - 1;
  else
    next = (old + (direction > 0 ? 1 : kGameSlotCount - 1)) % kGameSlotCount;
  switch (entry) {
    case kEntryResume: return false;
    // A save may go to any slot, used or empty, so nothing is skipped.
    case kEntrySave: menu->slot = static_cast<uint8_t>(next); break;
    case kEntryContinue:
    case kEntryErase:
    // These need an existing save. If the current slot is the only one, the search comes round to
    // it again and the cursor counts as not moved.
    case kEntryLoad: menu->slot = static_cast<uint8_t>(FindSaveSlotWithState(next, true, direction)); break;
    case kEntryCopy:
      // While no source is chosen the cursor visits used slots; once copySource is set it visits
      // empty ones, the places a copy can go.
      menu->slot = static_cast<uint8_t>(FindSaveSlotWithState(next, menu->copySource == kNoSlot, direction));
      break;
    default: menu->slot = static_cast<uint8_t>(FindSaveSlotWithState(next, false, direction)); break;
  }
  return menu->slot != old;
}

// Reads one slot's panel data into the menu. A slot number past the game slots, kSuspendEntry
// here, means the suspend data instead, which settles whether a resume is offered.
void ReadSaveSlotHeader(int slot, SaveMenuState* menu) {
  if (slot >= kGameSlotCount) {
    // Once dropped, the resume is not brought back by reading again.
    if (menu->resumeState != kResumeOffered) return;
    PlayState suspended;
    if (IsSuspendSaveValid(kSuspendBlockA) && ReadSuspendPlayState(kSuspendBlockA, &suspended)) {
      if (suspended.slot < kGameSlotCount) {
        menu->suspendSlot = suspended.slot;
        menu->suspendClock = suspended.savedPlayFrames;
        return;
      }
      // Its marker and clock would index past the three slots.
      LogWarning("suspend data names slot %d: no resume", suspended.slot);
    }
    // Reached when the suspend data is invalid, unreadable or names a bad slot.
    // BuildTitleMenuEntries then leaves the resume entry out.
    menu->resumeState = kResumeDropped;
    return;
  }
  PlayState state;
  if (!IsSaveBlockValid(slot) || !ReadSavedPlayState(slot, &state)) {
    // Everything shown for the slot is cleared, so a slot erased a moment ago keeps nothing of its
    // former save on the panel.
    menu->slotTitle[slot] = kSlotEmptyTitle;
    menu->slotMarks[slot] = 0;
    menu->slotClock[slot] = 0;
    gSaveSlotPanelInfo[slot] = {};
    return;
  }
  // Only the title is looked up from this copy, whose chapter may be replaced below; clock and
  // marks come from the state as it was saved.
  PlayState shown = state;
  if (!(state.flags & kPlayStateCompleted) && WorldMapPhase(state) == kSaveMenuWorldMapPhase) {
    uint8_t packed[kPackedWorldMapBytes];
    WorldMapState worldMap = {};
    if (ReadSavedWorldMapState(slot, packed)) UnpackWorldMapBytes(packed, &worldMap);
    // A save made in this world map phase is titled by the chapter that lies ahead of its map
    // position, not by the one stored in the state.
    shown.chapter = static_cast<uint8_t>(GetNextChapterFromNode(&worldMap));
  }
  menu->slotTitle[slot] = static_cast<uint8_t>(ChapterTitleIdForSave(&shown));
  menu->slotClock[slot] = state.savedPlayFrames;
  uint8_t marks = 0;
  if (PlayStateHasProgress(state)) marks |= kSlotMarkProgress;
  if (SlotHasPermanentFlag138(slot)) marks |= kSlotMarkFlag138;
  if (state.flags & kPlayStateCompleted) marks |= kSlotMarkCleared;
  menu->slotMarks[slot] = marks;
  SaveSlotPanelInfo& info = gSaveSlotPanelInfo[slot];
  info.flags = state.flags;
  info.route = state.route;
  info.options = state.gameOptions;
  // The size is that of the destination, so the panel takes just the leading bytes of the reserved
  // area.
  std::memcpy(info.afterOptions, state.reserved, sizeof info.afterOptions);
}

// Character 0 makes the name and level getters report nothing; the location becomes 0xFF, which
// carries the kNoLocation bit.
void ClearSaveSlotLeaderInfo() { gSaveSlotLeaderInfo = {0, 255, kNoLocation | 0x7F}; }

// Returns 0 for a slot without a readable save and 2 otherwise. A save in which the leader is not
// found still gives 2, with the information left cleared.
int ReadSaveSlotLeaderInfo(int slot) {
  ClearSaveSlotLeaderInfo();
  PlayState state;
  if (slot < 0 || slot >= kGameSlotCount || !IsSaveBlockValid(slot) || !ReadSavedPlayState(slot, &state))
    return 0;
  // On route 3 the leader is another character, so the search must know the route before it looks
  // through the units.
  const int leader = state.route == 3 ? kRoute3LeaderCharacter : kLeaderCharacter;
  const uint32_t base = GetSaveBlockData(slot) + kSlotUnitsOffset;
  for (int i = 0; i < kSavedPlayerUnits; ++i) {
    uint8_t packed[kSavedUnitBytes];
    // A failed read ends the search; the units after it are not tried.
    if (!ReadSaveRam(base + kSavedUnitBytes * static_cast<uint32_t>(i), packed, sizeof packed)) break;
    MapUnit unit = {};
    UnpackSavedUnit(packed, &unit);
    // A record without a character is an empty place in the unit list and is passed over before
    // its number is read.
    if (!unit.character || unit.character->number != leader) continue;
    gSaveSlotLeaderInfo.character = static_cast<uint8_t>(leader);
    gSaveSlotLeaderInfo.level = static_cast<uint8_t>(unit.level);
    uint8_t worldMap[kPackedWorldMapBytes];
    WorldMapState unpacked = {};
    if (ReadSavedWorldMapState(slot, worldMap)) UnpackWorldMapBytes(worldMap, &unpacked);
    // The location is not part of the unit's record: it is the node of the first unit in the
    // slot's world map state.
    gSaveSlotLeaderInfo.location = unpacked.units[0].node;
    break;
  }
  return 2;
}

const char* GetSaveSlotLocationName() {
  if (gSaveSlotLeaderInfo.location & kNoLocation) return nullptr;
  return GetNodeName(gSaveSlotLeaderInfo.location);
}

// Gives -1 when no leader was read, so callers must not show the result unchecked.
int GetSaveSlotLeaderLevel() {
  if (gSaveSlotLeaderInfo.character == 0 || gSaveSlotLeaderInfo.level == 255) return -1;
  return gSaveSlotLeaderInfo.level;
}

// Null when no leader was read or the character has no sheet.
const char* GetSaveSlotLeaderName() {
  if (gSaveSlotLeaderInfo.character == 0) return nullptr;
  const CharacterSheet* sheet = CharacterSheetOf(gSaveSlotLeaderInfo.character);
  return sheet ? GetMessageText(sheet->nameTextId) : nullptr;
}

// ---- Prompt ----

void ShowSlotPrompt(SaveMenuState* menu, bool show) {
  // A background map row is 32 entries wide, so this points at the first column of the prompt's
  // row.
  uint16_t* row = BgMapBuffer(0) + kPromptRow * 32;
  if (!show) {
    // Hiding also resets the choice, while showing leaves it to the caller, who sets prompt to 1
    // or 2 beforehand.
    menu->prompt = 0;
    for (int i = 0; i < 2; ++i) ClearTextLineFromMap(&gSlotPromptLines[i], row + kPromptColumns[i]);
    RequestBgMapUpload(1);
    return;
  }
  // Glyphs are ORed into their columns: the words an earlier prompt (of
  // another entry) left there go first.
  const int words[2] = {SlotPromptWord(WantedLowEntry(menu)), kSaveMenuPromptSecondWord};
  for (int i = 0; i < 2; ++i) {
    TextLine* line = &gSlotPromptLines[i];
    ClearTextLine(line);
    // The line sits on whole columns, so the pixels left over from the word's position are made up
    // inside the line.
    SetTextCursorAndColor(line, kPromptWordX[i] % 8, 0);
    DrawTextWithin(line, GetMessageText(words[i]), kPromptWordRooms[i]);
    PutTextLineOnMap(line, row + kPromptColumns[i]);
  }
  RequestBgMapUpload(1);
}

// To be called after each change of prompt. warningShown keeps the box from being opened anew on
// every frame of an open prompt; once the prompt is closed, the next one may warn again.
void ShowSuspendWarningIfNeeded(SaveMenuState* menu) {
  const int entry = WantedLowEntry(menu);
  const bool warnedEntry = entry == kEntryContinue || entry == kEntryNewGame || entry == kEntryExtras;
  if (SuspendPresent(menu) && menu->prompt != 0 && warnedEntry && !menu->warningShown) {
    OpenWarning();
    menu->warningShown = 1;
  } else if (menu->prompt == 0 || !SuspendPresent(menu)) {
    // Also runs when no box is open, since the slot list calls this after closing any prompt.
    DismissHelpBox();
    menu->warningShown = 0;
  }
}

void CreateNewGameInSlot(SaveMenuState* menu) {
  const int mode = menu->newGameMode;
  // Mode 2 sets both the third-from-last and the last argument, mode 1 only the last, and other
  // modes neither.
  InitNewGameSave(menu->slot, mode == 2, 1, mode == 1 || mode == 2 ? 1 : 0);
}

// Works in two presses. With no prompt open it opens one, or handles the copy, which has none;
// with a prompt open it carries out the answer, 1 for the left word and 2 for the right.
void ConfirmSlotAction(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  const int entry = WantedLowEntry(menu);
  if (menu->prompt == 0) {
    PlayInterfaceSound(kSoundConfirm);
    switch (entry) {
      case kEntryContinue:
      case kEntryErase:
      case kEntryNewGame:
      case kEntryExtras:
        // The hand starts on the second word, so pressing A twice does not erase or replace
        // anything; only saving starts on the first.
        menu->prompt = 2;
        ShowSlotPrompt(menu, true);
        break;
      case kEntrySave:
        menu->prompt = 1;
        ShowSlotPrompt(menu, true);
        break;
      case kEntryCopy:
        if (menu->copySource == kNoSlot) {
          // The source must be set before the cursor moves, because MoveSlotCursor looks for an
          // empty slot only once there is a source.
          menu->copySource = menu->slot;
          MoveSlotCursor(menu, 1);
        } else {
          CopyGameSlot(menu->copySource, menu->slot);
          Goto(proc, kSaveMenuLabelSlotAction);
        }
        break;
      default: break;
    }
  } else {
    if (menu->prompt == 1) {
      switch (entry) {
        case kEntryContinue:
          // Continuing from a save gives up the offer to resume.
          menu->resumeState = kResumeDropped;
          PlayInterfaceSound(kSoundConfirm);
          Goto(proc, kSaveMenuLabelFadeOutSlow);
          MusicFadeToSilence();
          break;
        case kEntryErase:
          EraseGameSlot(menu->slot);
          Goto(proc, kSaveMenuLabelSlotAction);
          PlayInterfaceSound(kSoundConfirm);
          break;
        case kEntryNewGame:
          // The save is written now, before the panel's flip, so that the flip can read the new
          // data when it turns.
          CreateNewGameInSlot(menu);
          Goto(proc, kSaveMenuLabelSlotAction);
          PlayInterfaceSound(kSoundNewGameOrSave);
          break;
        case kEntryExtras:
          menu->resumeState = kResumeDropped;
          LoadGame(menu->slot);
          PlayInterfaceSound(kSoundConfirm);
          if (menu->extrasChoice == kExtraPostGameMap) {
            Goto(proc, kSaveMenuLabelFadeOutSlow);
            MusicFadeToSilence();
          } else if (menu->extrasChoice == kExtraBonusItems) {
            Goto(proc, kSaveMenuLabelExtrasDispatch);
          }
          break;
        case kEntrySave:
          SaveGame(menu->slot);
          Goto(proc, kSaveMenuLabelSlotAction);
          PlayInterfaceSound(kSoundNewGameOrSave);
          break;
        default: break;
      }
    } else {
      // Turning down a save leaves the menu, while turning down any other entry goes back to
      // choosing a slot.
      if (entry == kEntrySave) {
        Goto(proc, kSaveMenuLabelFadeOutFast);
        // Added to the entry rather than replacing it, so that EndSaveMenu can still tell which
        // entry was left.
        menu->chosenEntry |= kEntryBack;
      }
      PlayInterfaceSound(kSoundCancel);
    }
    // Either answer closes the prompt. This sets prompt to 0, which makes the call below take the
    // warning away too.
    ShowSlotPrompt(menu, false);
  }
  ShowSuspendWarningIfNeeded(menu);
}

// Returns true while the box, or the pause after it, takes the frame's input; the slot list then
// ignores the keys.
bool SlotInfoPopupStep(SaveMenuState* menu) {
  if (menu->infoPopup == kInfoPopupOpen) {
    if (gKeyState->newPresses & kKeysClosingInfo) {
      DismissHelpBox();
      menu->infoPopup = kInfoPopupAfterClose;
    }
    return true;
  }
  // After closing, five calls still return true (6 down to 1) and the sixth returns false, so the
  // key that closed the box does not act on the list as well.
  if (menu->infoPopup > 0) return --menu->infoPopup > 0;
  if (!(gKeyState->newPresses & kKeyR)) return false;
  if (ReadSaveSlotLeaderInfo(menu->slot)) {
    LoadHelpBoxGfx(ConsoleAddress<void>(kHelpBoxVram), kSaveMenuHelpBoxPalette);
    // The box follows the slot's panel: slot 2 puts it at 44 + 32 * 2 = 108.
    PopUpItemHelpBox(kLeaderInfoX, kLeaderInfoY + kSlotStep * menu->slot, kLeaderInfoItem);
    menu->infoPopup = kInfoPopupOpen;
    // The leader box takes the one help box: an open suspend warning is gone
    // with it, and the prompt's next frame brings the warning back.
    menu->warningShown = 0;
  } else {
    PlayInterfaceSound(kSoundRefused);
  }
  return true;
}

// ---- Set-up ----

void ResetSaveMenuDisplay(Proc*) {
  ClearSaveSlotLeaderInfo();
  ConfigureBackgrounds(nullptr);
  HideAllLayers();
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  SetBlendEffect(kBlendAlpha, 6, 16, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
}

void LoadSaveMenuEntryLabels() {
  // One load, wherever it is called from: loaded again, the labels are the
  // same picture.
  VideoWriterScope writer("file menu labels", 0);
  // The table holds one image address for each text language.
  const uint32_t image = ConsoleAddress<const uint32_t>(kSaveMenuEntryLabelSheets)[TextLanguage()];
  // Without an installed image the tiles are left as they are. The target is the help box's tiles,
  // so no box may be showing at this point.
  if (IsInstalledRomRange(image, 4))
    Decompress(ConsoleAddress<const void>(image), ConsoleAddress<void>(kHelpBoxVram));
}

void SaveMenuInit(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  LoadSaveMenuGraphics();
  LoadPromptFont();
  menu->animCounter = 0;
  menu->prompt = 0;
  menu->copySource = kNoSlot;
  menu->modeExtra = 0;
  // 256 is a scale of one. Groups 0 to 2 belong to the slots' panels, which SaveSlotActionLoop
  // flips by the slot's number.
  for (int group = 0; group < 4; ++group) SetSpriteAffine(group, 256, 0, 0, 256);
  // Starts as offered because ReadSaveSlotHeader checks the suspend data only in that state and
  // drops the offer if the data fails.
  menu->resumeState = kResumeOffered;
  menu->warningShown = 0;
  menu->suspendSlot = kNoSlot;
  menu->infoPopup = 0;
  // Runs through kSuspendEntry itself. Titles must be known before their images are loaded and
  // before BuildTitleMenuEntries counts the used slots.
  for (int slot = 0; slot <= kSuspendEntry; ++slot) ReadSaveSlotHeader(slot, menu);
  DrawSlotPanelPalettes(menu->slot);
  LoadSlotTitleImages(menu);
  menu->drawProc = StartSaveDraw(proc);
}

void SetupSaveMenuEntries(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  LoadSaveMenuEntryLabels();
  BuildTitleMenuEntries(menu);
  // Coming back from the extras, the hand goes to their row and the view is placed for the screen
  // that was left, with no reset to the first entry.
  if (menu->chosenEntry == kEntryExtras) {
    menu->cursor = static_cast<uint8_t>(CountEntryBitsBelow(kEntryExtras, menu));
    if (menu->screenState == kSaveMenuLabelMainList) menu->viewSlide = 0;
    if (menu->screenState == kSaveMenuLabelSlotList) menu->viewSlide = kSlideWidth;
    return;
  }
  menu->screenState = kSaveMenuLabelMainList;
  menu->cursor = 0;
  menu->slot = 0;
  menu->extrasCursor = 0;
  menu->extrasListOffset = 0;
  // The first offered entry, in agreement with the cursor on row 0.
  menu->chosenEntry = static_cast<uint16_t>(NthEntryBit(menu->entryBits, 0));
  menu->viewSlide = 0;
}

// Without this jump the script would run on into the new game label that follows it.
void EnterSaveMenuState(Proc* proc) { ProcGotoLabel(proc, SaveMenuStateOf(proc)->screenState); }

namespace {

// These wrap calls in the shape the script commands need. ProcCmdRepeatWhile keeps the script
// waiting for as long as its step returns nonzero.
void FadeInSpeed8(Proc*) { StartBrightnessFadeIn(8); }
int IsFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int IsFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
int IsMusicSwitching(Proc*) { return IsMusicSwitchRunning(); }
void FadeOutSpeed4(Proc*) { StartBrightnessFadeOut(4); }
void FadeOutSpeed8(Proc*) { StartBrightnessFadeOut(8); }

// Label 2: the main list.
void TitleMenuInput(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  menu->screenState = kSaveMenuLabelMainList;
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  const int last = menu->entryCount - 1;
  if (repeated & kKeyUp) {
    // A held key repeats up to the end of the list and stops there; going round to the other end
    // takes a fresh press.
    if (menu->cursor > 0) {
      --menu->cursor;
      PlayInterfaceSound(kSoundCursor);
    } else if (pressed & kKeyUp) {
      menu->cursor = static_cast<uint8_t>(last);
      PlayInterfaceSound(kSoundCursor);
    }
  } else if (repeated & kKeyDown) {
    if (menu->cursor < last) {
      ++menu->cursor;
      PlayInterfaceSound(kSoundCursor);
    } else if (pressed & kKeyDown) {
      menu->cursor = 0;
      PlayInterfaceSound(kSoundCursor);
    }
  }
  if (pressed & kKeyA) {
    const int entry = NthEntryBit(menu->entryBits, menu->cursor);
    menu->chosenEntry = static_cast<uint16_t>(entry);
    PlayInterfaceSound(kSoundConfirm);
    // The slides count from this value and the slot list ignores A and B until it is 0 again.
    menu->animCounter = 0;
    switch (entry) {
      case kEntryResume:
        // A resume has no choice of slot: the cursor stays on the one the suspend data belongs to,
        // as MoveSlotCursor refuses to move it.
        menu->slot = menu->suspendSlot;
        Goto(proc, kSaveMenuLabelSlideToSlots);
        break;
      case kEntryContinue:
      case kEntryCopy:
      case kEntryErase:
        // Starts at the slot last saved to, or the next used one if that slot holds no valid save.
        menu->slot = static_cast<uint8_t>(FindSaveSlotWithState(GetLastSaveSlot(), true, 1));
        Goto(proc, kSaveMenuLabelSlideToSlots);
        break;
      case kEntryNewGame:
        menu->slot = static_cast<uint8_t>(FindSaveSlotWithState(menu->slot, false, 1));
        Goto(proc, kSaveMenuLabelNewGame);
        StartMusicVolumeFade(192, 256, 16, nullptr);
        break;
      case kEntryExtras:
        // The number of extras may differ from the last visit, so a cursor past the end returns to
        // the top.
        if (menu->extrasCursor >= menu->extrasCount) menu->extrasCursor = 0;
        Goto(proc, kSaveMenuLabelExtras);
        break;
      default: break;
    }
  } else if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    Goto(proc, kSaveMenuLabelFadeOutSlow);
    menu->chosenEntry = kEntryBack;
  }
}

// Label 1: the mode choice, then the slots or back to the list.
void LeaveForModeChoice(Proc* proc) {
  SaveMenuStateOf(proc)->animCounter = 0;
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  StartBrightnessFadeOut(8);
}
void HideLayersStep(Proc*) { HideAllLayers(); }
void StartModeChoiceStep(Proc* proc) { StartNewGameModeChoice(proc); }
void ReturnFromModeChoice(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  // The mode choice's window and description lie on BG0 and BG1, which the
  // slot list shows over its backdrop; only the prompt's words go there.
  ClearTextLayers();
  LoadSaveMenuGraphics();
  // The choice's description took the font's columns and colours.
  LoadPromptFont();
  DrawSlotPanelPalettes(menu->slot);
  LoadSlotTitleImages(menu);
  LoadSaveMenuEntryLabels();
  // The holds are released only after graphics, font and labels are back, so that drawing does not
  // resume on the mode choice's tiles.
  ProcReleaseAllWithTag(kSaveDrawHoldTag);
  ProcReleaseAllWithTag(kModeChoiceHoldTag);
  // A chosen mode goes straight to the slots, already fully slid in. A cancelled one leaves the
  // view as it was, on the main list.
  if (menu->newGameMode != kNewGameModeCancelled) {
    menu->screenState = kSaveMenuLabelSlotList;
    menu->viewSlide = kSlideWidth;
  }
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  StartBrightnessFadeIn(8);
}
void AfterModeChoice(Proc* proc) {
  const bool cancelled = SaveMenuStateOf(proc)->newGameMode == kNewGameModeCancelled;
  ProcGotoLabel(proc, cancelled ? kSaveMenuLabelMainList : kSaveMenuLabelSlotList);
}

// Labels 3 and 4: the slides between the list and the slots.
void SlideToSlots(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  menu->screenState = kSaveMenuLabelSlideToSlots;
  // Counts 1 to 14, so it must be 0 on entry. The first frame already covers 27/196 of the way and
  // the last one lands exactly on the full width.
  const int t = ++menu->animCounter;
  menu->viewSlide = static_cast<uint8_t>(kSlideWidth - SlideStep(t));
  // Stopping without a jump lets the script go on to the command after the routine, which leads to
  // the next screen.
  if (t >= kSaveMenuSlideFrames) {
    menu->animCounter = 0;
    ProcStopRoutine(proc);
  }
}
void SlideBack(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  menu->screenState = kSaveMenuLabelSlideBack;
  const int t = ++menu->animCounter;
  menu->viewSlide = static_cast<uint8_t>(SlideStep(t));
  if (t >= kSaveMenuSlideFrames) {
    menu->animCounter = 0;
    ProcStopRoutine(proc);
  }
}
void HideSlotHint(Proc*) { HideHelpHintIcon(); }
void ReloadEntryLabelsStep(Proc*) { LoadSaveMenuEntryLabels(); }
// A help box that is still shrinking draws from the tiles the labels take.
int HelpBoxStillShown(Proc*) { return FindHelpBox() != nullptr; }
void ConfirmSlotActionStep(Proc* proc) { ConfirmSlotAction(proc); }
void StartExtrasStep(Proc* proc) { StartExtrasMenu(proc); }
// The extras end the menu with their choice (the link arena or the
// post-game map) or give the main list back.
void ReturnFromExtrasMenu(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  // Kept so that the extras open on the same row next time.
  menu->extrasCursor = gExtrasMenuResult.cursor;
  if (gExtrasMenuResult.outcome == kExtrasEndMenu) {
    menu->chosenEntry = kEntryExtras;
    menu->extrasChoice = gExtrasMenuResult.choice;
    menu->slot = gExtrasMenuResult.slot;
    ProcGotoLabel(proc, kSaveMenuLabelFadeOutSlow);
  }
}

}  // namespace

// ---- Slot list and slot action ----

void ShowSlotHint(Proc* proc) {
  // A new game chooses among empty slots, which have no leader information for the hint to point
  // to.
  if (WantedLowEntry(SaveMenuStateOf(proc)) != kEntryNewGame)
    ShowHelpHintIcon(kSlotHintX, kSlotHintY, kSlotHintPalette, proc);
}

// Label 5: the slot list.
void SaveSlotListInput(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  menu->screenState = kSaveMenuLabelSlotList;
  // The information box comes first: while it holds the input, neither the cursor nor the prompt
  // moves.
  if (SlotInfoPopupStep(menu)) return;
  const uint16_t pressed = gKeyState->newPresses;
  if (menu->prompt != 0) {
    const int before = menu->prompt;
    if (pressed & kKeyLeft) menu->prompt = 1;
    if (pressed & kKeyRight) menu->prompt = 2;
    if (menu->prompt != before) PlayInterfaceSound(kSoundTargetChange);
    // Called on each frame of an open prompt, which also brings the warning back after the
    // leader's box has replaced it.
    ShowSuspendWarningIfNeeded(menu);
  } else if (pressed & (kKeyUp | kKeyDown)) {
    if (MoveSlotCursor(menu, pressed & kKeyUp ? -1 : 1)) PlayInterfaceSound(kSoundCursor);
  }
  // A and B count only when no slide or flip has left its counter running.
  if ((pressed & kKeyA) && menu->animCounter == 0) {
    switch (WantedLowEntry(menu)) {
      case kEntryResume:
        PlayInterfaceSound(kSoundConfirm);
        Goto(proc, kSaveMenuLabelFadeOutSlow);
        MusicFadeToSilence();
        break;
      case kEntryContinue:
        // The prompt exists to warn about the suspended game; without one, continuing starts at
        // once.
        if (SuspendPresent(menu)) {
          ConfirmSlotAction(proc);
        } else {
          PlayInterfaceSound(kSoundConfirm);
          Goto(proc, kSaveMenuLabelFadeOutSlow);
          MusicFadeToSilence();
        }
        break;
      case kEntryNewGame:
        if (SuspendPresent(menu)) {
          PlayInterfaceSound(kSoundConfirm);
          ConfirmSlotAction(proc);
        } else {
          // With no suspended game the save is made without asking. An empty slot is being filled,
          // so nothing is overwritten.
          CreateNewGameInSlot(menu);
          Goto(proc, kSaveMenuLabelSlotAction);
          PlayInterfaceSound(kSoundNewGameOrSave);
        }
        break;
      case kEntryLoad:
        if (SuspendPresent(menu)) menu->resumeState = kResumeDropped;
        PlayInterfaceSound(kSoundConfirm);
        Goto(proc, kSaveMenuLabelFadeOutSlow);
        MusicFadeToSilence();
        break;
      default: ConfirmSlotAction(proc); break;
    }
  } else if ((pressed & kKeyB) && menu->animCounter == 0) {
    PlayInterfaceSound(kSoundCancel);
    const int entry = WantedLowEntry(menu);
    // B undoes one step at a time: first the prompt, then the chosen copy source, and only then
    // the screen itself.
    if (menu->prompt != 0) {
      ShowSlotPrompt(menu, false);
      ShowSuspendWarningIfNeeded(menu);
    } else if (menu->copySource != kNoSlot) {
      // The cursor stood on an empty slot as the copy's target; it returns to the source, a used
      // slot that can be chosen again.
      menu->slot = menu->copySource;
      menu->copySource = kNoSlot;
    } else if (entry == kEntrySave || entry == kEntryLoad) {
      menu->chosenEntry |= kEntryBack;
      Goto(proc, kSaveMenuLabelFadeOutFast);
    } else {
      Goto(proc, kSaveMenuLabelSlideBack);
    }
  }
}

// Label 6: the slot action.
void BeginSlotAction(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  menu->screenState = kSaveMenuLabelSlotAction;
  // The flip's timing depends on starting from frame 0.
  menu->animCounter = 0;
}

// Runs after the save data has been changed. The panel is squashed in frames 0 to 7, read anew at
// frame 8 while it is too thin to show the change, and grown back by frame 16; frame 32 then
// decides which screen follows.
void SaveSlotActionLoop(Proc* proc) {
  SaveMenuState* menu = SaveMenuStateOf(proc);
  menu->screenState = kSaveMenuLabelSlotAction;
  const int t = menu->animCounter;
  const int group = menu->slot < kGameSlotCount ? menu->slot : 0;
  if (t < 8) {
    // The hardware takes the inverse of the scale, so the value grows as the panel shrinks: frame
    // 0 gives 256, full height; frame 4 gives 512, half; frame 7 gives 2048, an eighth.
    SetSpriteAffine(group, 256, 0, 0, 65536 / (256 - 32 * t));
  } else if (t == 8) {
    // The panel is at its thinnest: no height to divide by, so it keeps the
    // last frame's eighth. It is read again here, and only its own title
    // image is loaded anew: the other panels show theirs all the while.
    ReadSaveSlotHeader(menu->slot, menu);
    // The action may have affected the suspend data too. If it no longer holds, the resume is
    // dropped before the entries are rebuilt at frame 32.
    ReadSaveSlotHeader(kSuspendEntry, menu);
    LoadSlotTitleImage(menu, menu->slot);
    DrawSlotPanelPalettes(menu->slot);
  } else if (t < kFlipFrames) {
    // The same inverse on the way up: frame 9 divides by 64 and gives 1024, a quarter of the
    // height; frame 15 divides by 256 and gives full height.
    SetSpriteAffine(group, 256, 0, 0, 65536 / (32 * t - 224));
  } else if (t == kFlipFrames) {
    SetSpriteAffine(group, 256, 0, 0, 256);
  } else if (t == kRebuildFrame) {
    // The set of entries depends on how many slots are used, which the action may have changed.
    BuildTitleMenuEntries(menu);
    const int entry = WantedLowEntry(menu);
    if (entry == kEntrySave) {
      Goto(proc, kSaveMenuLabelFadeOutFast);
      return;
    }
    if (entry == kEntryNewGame) {
      Goto(proc, kSaveMenuLabelFadeOutSlow);
      MusicFadeToSilence();
      return;
    }
    // The entry can vanish through its own action: copying into the last empty slot removes Copy,
    // and erasing the last save removes Erase.
    if (IsChosenEntryOffered(menu)) {
      // The rebuilt list may have gained or lost entries above the chosen
      // one: the main list's hand follows the entry, not its old row.
      menu->cursor = static_cast<uint8_t>(NthEntryPosition(menu->entryBits, entry));
      if (entry == kEntryCopy) {
        // The cursor stands on the copy's target; it goes back to the source, and clearing
        // copySource lets a new copy begin.
        menu->slot = menu->copySource;
        menu->copySource = kNoSlot;
      } else {
        // The erased slot is now empty, so the cursor moves on to the next used one.
        menu->slot = static_cast<uint8_t>(FindSaveSlotWithState(menu->slot, true, 1));
      }
      menu->animCounter = 0;
      Goto(proc, kSaveMenuLabelSlotList);
      return;
    }
  } else if (t == kBackToListFrame) {
    // Reached only when the chosen entry is no longer offered, so the cursor, slot and entry all
    // return to the start of the main list.
    menu->copySource = kNoSlot;
    menu->animCounter = 0;
    menu->cursor = 0;
    menu->slot = 0;
    menu->chosenEntry = static_cast<uint16_t>(NthEntryBit(menu->entryBits, 0));
    PlayInterfaceSound(kSoundCancel);
    Goto(proc, kSaveMenuLabelSlideBack);
    return;
  }
  // The branches that reset the counter return before this, so the next screen finds it at 0.
  ++menu->animCounter;
}

// ---- Hand-back ----

void EndSaveMenu(Proc* proc) {
  // Turns the final choice into the controller's next action. By now the screen has faded out and
  // a new game, erase, copy or save has been done; loading a slot to continue or a suspended game
  // happens here.
  SaveMenuState* menu = SaveMenuStateOf(proc);
  if (menu->resumeMarker) {
    SpriteAnimFree(menu->resumeMarker);
    menu->resumeMarker = nullptr;
  }
  ProcTerminateAllByScript(kSaveDrawScript);
  ClearHBlankHook();
  // The order of the tests matters, since chosenEntry may hold an entry together with kEntryBack:
  // a save, finished or turned down, is caught first and sets no action.
  const int chosen = menu->chosenEntry;
  if (chosen == kEntryExtras) {
    if (menu->extrasChoice == kExtraLinkArena) {
      SetGameCtrlNextAction(6);
    } else if (menu->extrasChoice == kExtraPostGameMap) {
      gPlayState.flags |= kPlayStatePostGame;
      SetGameCtrlNextAction(12);
    }
  } else if (chosen & kEntrySave) {
  } else if (chosen & kEntryBack) {
    StartMusicVolumeFade(192, 256, 16, nullptr);
    // Leaving a load has its own action; the other ways back share one.
    SetGameCtrlNextAction(chosen & kEntryLoad ? 10 : 5);
  } else if (chosen & kEntryResume) {
    LoadSuspendedGame(kSuspendBlockA);
    SetGameCtrlNextAction(4);
  } else if (chosen & (kEntryContinue | kEntryLoad)) {
    LoadGame(menu->slot);
    // Slots 0 to 2 become actions 1 to 3.
    SetGameCtrlNextAction(menu->slot + 1);
  } else if (chosen & kEntryNewGame) {
    SetGameCtrlNextAction(0);
  }
}

namespace {

void EndSaveMenuStep(Proc* proc) { EndSaveMenu(proc); }

}  // namespace

// Each screen is a label with a routine that holds the script until it stops. A routine that calls
// Goto picks the next label; one that merely stops falls to the ProcCmdGoto behind it. The fast
// fade runs straight on into the end label, which the slow one reaches by a jump.
const ProcCommand kTitleSaveMenuScript[] = {
    ProcCmdName("savemenu"),
    ProcCmdYield(),
    ProcCmdCall(ResetSaveMenuDisplay),
    ProcCmdYield(),
    ProcCmdCall(SaveMenuInit),
    ProcCmdCall(SetupSaveMenuEntries),
    ProcCmdYield(),
    ProcCmdCall(FadeInSpeed8),
    ProcCmdRepeatWhile(IsFadeInRunning),
    ProcCmdRepeatWhile(IsMusicSwitching),
    ProcCmdCall(EnterSaveMenuState),

    ProcCmdLabel(kSaveMenuLabelNewGame),
    ProcCmdCall(LeaveForModeChoice),
    ProcCmdRepeatWhile(IsFadeOutRunning),
    ProcCmdCall(HideLayersStep),
    ProcCmdCall(StartModeChoiceStep),
    ProcCmdYield(),
    ProcCmdCall(ReturnFromModeChoice),
    ProcCmdRepeatWhile(IsFadeInRunning),
    ProcCmdCall(AfterModeChoice),

    ProcCmdLabel(kSaveMenuLabelMainList),
    ProcCmdSetRoutine(TitleMenuInput),
    ProcCmdGoto(kSaveMenuLabelMainList),

    ProcCmdLabel(kSaveMenuLabelSlideToSlots),
    ProcCmdSetRoutine(SlideToSlots),
    ProcCmdGoto(kSaveMenuLabelSlotList),

    ProcCmdLabel(kSaveMenuLabelSlotList),
    ProcCmdCall(ShowSlotHint),
    ProcCmdYield(),
    ProcCmdSetRoutine(SaveSlotListInput),
    ProcCmdGoto(kSaveMenuLabelSlotList),

    ProcCmdLabel(kSaveMenuLabelSlideBack),
    ProcCmdCall(HideSlotHint),
    // The labels are loaded again before the slide, not after it: a help
    // box of the slot list (the warning, the leader's information) left
    // their tiles blank, and the list shows them as it slides in. They wait
    // for such a box to have shrunk away, which draws from the same tiles.
    ProcCmdRepeatWhile(HelpBoxStillShown),
    ProcCmdCall(ReloadEntryLabelsStep),
    ProcCmdSetRoutine(SlideBack),
    ProcCmdGoto(kSaveMenuLabelMainList),

    ProcCmdLabel(kSaveMenuLabelSlotAction),
    ProcCmdSleep(1),
    ProcCmdCall(BeginSlotAction),
    ProcCmdSleep(1),
    ProcCmdSetRoutine(SaveSlotActionLoop),
    ProcCmdGoto(kSaveMenuLabelSlotList),

    ProcCmdLabel(kSaveMenuLabelConfirmLater),
    ProcCmdSleep(5),
    ProcCmdCall(ConfirmSlotActionStep),
    ProcCmdGoto(kSaveMenuLabelSlotList),

    // The extras run as the menu's blocking child and leave their outcome.
    ProcCmdLabel(kSaveMenuLabelExtras),
    ProcCmdCall(StartExtrasStep),
    ProcCmdYield(),
    ProcCmdCall(ReturnFromExtrasMenu),
    ProcCmdGoto(kSaveMenuLabelMainList),

    ProcCmdLabel(kSaveMenuLabelFadeOutSlow),
    ProcCmdCall(FadeOutSpeed4),
    ProcCmdRepeatWhile(IsFadeOutRunning),
    ProcCmdGoto(kSaveMenuLabelEnd),
    ProcCmdLabel(kSaveMenuLabelFadeOutFast),
    ProcCmdCall(FadeOutSpeed8),
    ProcCmdRepeatWhile(IsFadeOutRunning),
    ProcCmdLabel(kSaveMenuLabelEnd),
    ProcCmdYield(),
    ProcCmdCall(EndSaveMenuStep),
    ProcCmdYield(),
    ProcCmdEnd(),

    ProcCmdLabel(kSaveMenuLabelHalt),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

void StartTitleSaveMenu(Proc* controller) {
  SetTextSpeedOption(2);
  // The controller waits until the menu has ended, and then finds the action that EndSaveMenu set.
  Proc* proc = ProcSpawnBlocking(kTitleSaveMenuScript, controller);
  if (!proc) return;
  // Filled in before the script reaches SaveMenuInit, which stands behind two yields and already
  // uses the slot, 0 from the clearing below, to draw the palettes.
  SaveMenuState* menu = SaveMenuStateOf(proc);
  *menu = {};
  // Any value but kEntryExtras makes SetupSaveMenuEntries begin on the main list's first entry.
  menu->chosenEntry = kEntryBack;
  menu->extrasChoice = 0;
}
