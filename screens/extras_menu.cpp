/*
 * Runs the extras list that slides in over the title's file menu, and the slot chooser behind its
 * slot-based entries. One proc script drives it: routines for sliding and input jump between the
 * script's labels, and an entry with its own screen is faded to, run as a blocking child and
 * returned from. The menu's state lives in the proc's user area, and a small child proc copies it
 * to the file menu, whose drawing shows it. A game left through the extras is reported in
 * gExtrasMenuResult. The message box and song notice are short blocking scripts of their own, and
 * the last functions load ROM graphics only after checking their size or range.
 */
#include "screens/extras_menu.h"

#include <cstring>

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "flow/game_controller.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/save/extra_map.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "screens/bonus_items.h"
#include "screens/save_menu.h"
#include "screens/save_menu_drawing.h"
#include "screens/sound_room.h"
#include "screens/support_viewer.h"

// Reset to kExtrasBack when the extras open, so leaving with B needs no further write. The list
// input keeps the cursor current, LoadChosenSlot fills in the slot, and EndWithMenu sets the
// outcome and choice.
ExtrasMenuResult gExtrasMenuResult;

namespace {

// The divisor 196 in SlideEase is this count squared; change one and the other must follow, or the
// slides no longer start a full list width away.
constexpr int kExtrasSlideFrames = 14;
constexpr int kListWidth = 220;
constexpr int kExtrasSuspendWarningText = 2148;
constexpr int kExtraMapAction = 7;
constexpr int kExtraMapChapterNumber = 127;
constexpr int kSoundRoomSilence = 0;
constexpr int kSupportViewerSong = 9;
constexpr int kMenuVolume = 192;

constexpr int kMessageBoxOpenSound = 112;
constexpr int kMessageBoxCloseSound = 113;
constexpr int kSongNoticeSound = 91;
constexpr int kBonusSongA = 117;
constexpr int kBonusSongB = 118;
constexpr int kSongNoticeTextA = 2166;
constexpr int kSongNoticeTextB = 2167;
constexpr int kSongNoticeMinFrames = 31;

// The suspend warning, the message box and the song notice all put their box tiles here, so each
// loads them again before its first box opens.
constexpr uint32_t kExtrasHelpVram = ObjTileAddress(0x200);
constexpr int kExtrasHelpPalette = 9;

// Each row ties an extra to the mark its slot must carry, then gives the refusal text and the
// place of the box that shows it. The chooser looks the row up by the chosen entry's bit.
constexpr ExtrasSlotRule kExtrasSlotRules[] = {
    {kExtraPostGameMap, kSlotMarkCleared, 2168, 46, 56},
    {kExtraBonusItems, kSlotMarkFlag138, 2164, 46, 56},
    {kExtraMap, kSlotMarkProgress, 2165, 64, 48},
};

// Valid only for the extras' own proc: the user area is reinterpreted without a check, so another
// script's proc would be read as the wrong state.
ExtrasMenuState* MenuOf(Proc* proc) { return ProcUserArea<ExtrasMenuState>(proc); }

// The title's file menu, whose blocking child the extras are.
Proc* FileMenuOf(Proc* extras) { return extras->parent; }

// The file menu's drawing shows the extras from its own state: the list, the
// slides, the chooser's slot, prompt and the suspend's marker.
void ShowOnFileMenu(Proc* proc) {
  // This proc is a child of the extras, so the file menu is two parents up.
  Proc* fileMenu = FileMenuOf(proc->parent);
  const ExtrasMenuState* extras = MenuOf(proc->parent);
  SaveMenuState* menu = SaveMenuStateOf(fileMenu);
  menu->screenState = extras->screenState;
  menu->extrasListOffset = extras->extrasListOffset;
  menu->viewSlide = extras->viewSlide;
  menu->extrasCursor = extras->extrasCursor;
  menu->extrasChoice = extras->extrasChoice;
  menu->slot = extras->slot;
  menu->prompt = extras->prompt;
  // Only an offered resume is dropped, so the other resume states stay as they are. The chooser
  // triggers this by setting suspendSlot to kNoSlot once the player accepts losing the suspended
  // game.
  if (extras->suspendSlot == kNoSlot && menu->resumeState == kResumeOffered)
    menu->resumeState = kResumeDropped;
}

const ProcCommand kShowOnFileMenuScript[] = {
    ProcCmdName("extrasshow"),
    ProcCmdSetRoutine(ShowOnFileMenu),
    ProcCmdEnd(),
};

// The slides' easing: (14 - t)^2 * 220 / 196.
int SlideEase(int t) { return (kExtrasSlideFrames - t) * (kExtrasSlideFrames - t) * kListWidth / 196; }

// ---- The list ----

void ExtrasMenuInit(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  std::memset(menu, 0, sizeof *menu);
  // The extras show on the file menu's state and share its slot: only a
  // choice that needs a slot moves it.
  const SaveMenuState* fileMenu = SaveMenuStateOf(FileMenuOf(proc));
  menu->viewSlide = fileMenu->viewSlide;
  menu->slot = fileMenu->slot;
  ProcSpawn(kShowOnFileMenuScript, proc);
  int count = 0;
  menu->extrasBits = BuildExtrasBits(&count);
  menu->extrasCount = static_cast<uint8_t>(count);
  // The file menu keeps the hand's entry: a fresh file menu starts it on
  // the first, a screen the extras opened comes back to it.
  menu->extrasCursor = fileMenu->extrasCursor < count ? fileMenu->extrasCursor : 0;
  for (int slot = 0; slot < 3; ++slot) menu->slotMarks[slot] = ReadSlotMarks(slot);
  menu->suspendSlot = ReadSuspendOwnerSlot();
  // Written after the cursor has been settled, because the result starts out with that cursor.
  gExtrasMenuResult = {kExtrasBack, 0, menu->extrasCursor, 0};
}

void SlideInStep(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  menu->screenState = 8;
  ++menu->animCounter;
  // The ease shrinks from 220 to 0, so the offset grows quickly and then settles: 31 on step 1,
  // 165 on step 7 and exactly 220 on step 14.
  menu->extrasListOffset = static_cast<uint16_t>(kListWidth - SlideEase(menu->animCounter));
  if (menu->animCounter >= kExtrasSlideFrames) {
    menu->animCounter = 0;
    ProcGotoLabel(proc, 10);
  }
}

void SlideBackStep(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  menu->screenState = 8;
  ++menu->animCounter;
  // The slide-in mirrored: 189 on step 1, 55 on step 7, 0 on step 14.
  menu->extrasListOffset = static_cast<uint16_t>(SlideEase(menu->animCounter));
  if (menu->animCounter >= kExtrasSlideFrames) {
    menu->animCounter = 0;
    // Stopping the routine lets the script run on to its jump to the end, where the other slides
    // jump to a label themselves.
    ProcStopRoutine(proc);
  }
}

void SlideToChooserStep(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  menu->screenState = 12;
  ++menu->animCounter;
  // Starts from the list's resting offset of 220 and ends at 440, one more list width along.
  menu->extrasListOffset = static_cast<uint16_t>(2 * kListWidth - SlideEase(menu->animCounter));
  // The 36 makes the view's slide wrap to 0 at the list's resting place: 220 + 36 = 256. At the
  // chooser's 440 it gives 476 % 256 = 220.
  menu->viewSlide = static_cast<uint8_t>((menu->extrasListOffset + 36) % 256);
  if (menu->animCounter >= kExtrasSlideFrames) {
    menu->animCounter = 0;
    ProcGotoLabel(proc, 11);
  }
}

void SlideFromChooserStep(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  menu->screenState = 13;
  // The step stays at counter 0 until no help box is left. Counting begins in the same pass that
  // loads the labels, so they are loaded just once per slide.
  if (menu->animCounter == 0) {
    if (FindHelpBox()) return;
    LoadSaveMenuEntryLabels();
  }
  ++menu->animCounter;
  // Runs the offset from 440 back to 220: step 1 gives 409, step 14 gives 220, where the view's
  // slide is 0 again.
  menu->extrasListOffset = static_cast<uint16_t>(kListWidth + SlideEase(menu->animCounter));
  menu->viewSlide = static_cast<uint8_t>((menu->extrasListOffset + 36) % 256);
  if (menu->animCounter >= kExtrasSlideFrames) {
    menu->animCounter = 0;
    ProcGotoLabel(proc, 10);
  }
}

void ExtrasMenuInput(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  menu->screenState = 10;
  // Never below 0, since BuildExtrasBits offers the sound room without a condition.
  const int last = menu->extrasCount - 1;
  if (gKeyState->repeated & kKeyUp) {
    if (menu->extrasCursor > 0) {
      --menu->extrasCursor;
      PlayInterfaceSound(kSoundCursor);
    } else if ((gKeyState->newPresses & kKeyUp) && last > 0) {
      menu->extrasCursor = static_cast<uint8_t>(last);
      PlayInterfaceSound(kSoundCursor);
    }
  } else if (gKeyState->repeated & kKeyDown) {
    if (menu->extrasCursor < last) {
      ++menu->extrasCursor;
      PlayInterfaceSound(kSoundCursor);
    } else if ((gKeyState->newPresses & kKeyDown) && last > 0) {
      menu->extrasCursor = 0;
      PlayInterfaceSound(kSoundCursor);
    }
  }
  gExtrasMenuResult.cursor = menu->extrasCursor;

  if (gKeyState->newPresses & kKeyB) {
    menu->animCounter = 0;
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, 9);
    return;
  }
  if (!(gKeyState->newPresses & kKeyA)) return;
  // The cursor counts offered entries, not bits, so it has to be turned into the entry's bit
  // before the switch can use it.
  menu->extrasChoice = static_cast<uint8_t>(NthEntryBit(menu->extrasBits, menu->extrasCursor));
  PlayInterfaceSound(kSoundConfirm);
  // Cleared before any jump, because the slides count from 0 and share this counter.
  menu->animCounter = 0;
  switch (menu->extrasChoice) {
    case kExtraSoundRoom:
      StartMusicSwitchProc(kSoundRoomSilence, kMenuVolume, 0, 24, nullptr);
      ProcGotoLabel(proc, 14);
      break;
    case kExtraSupportViewer:
      // The sound room and the support viewer need no slot, so they skip the chooser and go
      // straight to the fade at label 14, which also waits for a running music volume fade.
      StartMusicSwitchProc(kSupportViewerSong, kMenuVolume, kFullVolume, 24, nullptr);
      ProcGotoLabel(proc, 14);
      break;
    case kExtraPostGameMap:
    case kExtraBonusItems:
    case kExtraMap: {
      // The chooser opens on the last saved slot or the next valid one after it, and on slot 0
      // when none is valid.
      const int slot = NextValidSlot(GetLastSaveSlot());
      menu->slot = static_cast<uint8_t>(slot == kNoSlot ? 0 : slot);
      PlayInterfaceSound(kSoundConfirm);
      ProcGotoLabel(proc, 12);
      break;
    }
    default:
      // Entries without a screen here end the file menu as well, by way of EndWithMenu at label
      // 18.
      StartMusicVolumeFade(kMenuVolume, 0, 16, nullptr);
      ProcGotoLabel(proc, 18);
      break;
  }
}

// ---- The slot chooser ----

// The prompt's two words are the file menu's, drawn as its own prompt.
void ShowPromptWords(Proc* proc, bool show) { ShowSlotPrompt(SaveMenuStateOf(FileMenuOf(proc)), show); }

// The suspend warning goes with an open prompt while a suspend exists.
void SettleSuspendWarning(ExtrasMenuState* menu) {
  // Called after each prompt change and on each frame the prompt is open; warningShown keeps the
  // box from being opened again every frame and from being dismissed when it is not up.
  if (menu->suspendSlot != kNoSlot && menu->prompt != 0 && !menu->warningShown) {
    LoadHelpBoxGfx(ConsoleAddress<void>(kExtrasHelpVram), kExtrasHelpPalette);
    PopUpHelpBoxAt(48, 48, kExtrasSuspendWarningText);
    menu->warningShown = 1;
  } else if (menu->prompt == 0 || menu->suspendSlot == kNoSlot) {
    if (menu->warningShown) DismissHelpBox();
    menu->warningShown = 0;
  }
}

// The chosen slot is loaded; the suspended game, if any, is lost with it.
// Asked first (a suspend existed), the extra map goes no further.
void LoadChosenSlot(Proc* proc, ExtrasMenuState* menu, bool asked) {
  LoadGame(menu->slot);
  // Stored here because the slot is known only on this path; EndWithMenu adds just the outcome and
  // the choice.
  gExtrasMenuResult.slot = menu->slot;
  if (menu->extrasChoice == kExtraPostGameMap) {
    StartMusicVolumeFade(kMenuVolume, 0, 16, nullptr);
    ProcGotoLabel(proc, 18);
  } else if (menu->extrasChoice == kExtraBonusItems || (menu->extrasChoice == kExtraMap && !asked)) {
    ProcGotoLabel(proc, 14);
  }
}

void ChooserEnter(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  menu->screenState = 5;
  // The chooser is also entered again after a slot-based screen, so it must not start with an old
  // prompt.
  menu->prompt = 0;
  StartBonusSongUnlockCheck(proc);
}

void ExtrasSlotChooserInput(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  menu->screenState = 5;
  const uint16_t pressed = gKeyState->newPresses;
  // The prompt is 0 when closed, 1 for yes and 2 for no. While it is open, Up and Down are
  // ignored, so the slot being asked about cannot change.
  if (menu->prompt != 0) {
    const int before = menu->prompt;
    if (pressed & kKeyLeft) menu->prompt = 1;
    if (pressed & kKeyRight) menu->prompt = 2;
    if (menu->prompt != before) PlayInterfaceSound(kSoundTargetChange);
    SettleSuspendWarning(menu);
  } else if (pressed & (kKeyUp | kKeyDown)) {
    // Adding 2 modulo 3 is one step up without going negative: from slot 0, Up gives 2 and Down
    // gives 1.
    menu->slot = static_cast<uint8_t>((menu->slot + (pressed & kKeyUp ? 2 : 1)) % 3);
    PlayInterfaceSound(kSoundCursor);
  }

  if (pressed & kKeyA) {
    const ExtrasSlotRule* rule = ExtrasSlotRuleFor(menu->extrasChoice);
    // An invalid slot has no marks at all, so it fails any of the three rules and LoadGame is not
    // reached with it.
    if (rule != nullptr && (menu->slotMarks[menu->slot] & rule->mark) == 0) {
      StartSaveMenuMessageBox(rule->x, rule->y, rule->refusalText, proc);
      return;
    }
    if (menu->suspendSlot == kNoSlot) {
      PlayInterfaceSound(kSoundConfirm);
      LoadChosenSlot(proc, menu, false);
      return;
    }
    // A suspended game exists: ask first, "no" highlighted.
    if (menu->prompt == 0) {
      PlayInterfaceSound(kSoundConfirm);
      menu->prompt = 2;
      ShowPromptWords(proc, true);
      SettleSuspendWarning(menu);
      return;
    }
    const bool yes = menu->prompt == 1;
    menu->prompt = 0;
    ShowPromptWords(proc, false);
    SettleSuspendWarning(menu);
    if (yes) {
      PlayInterfaceSound(kSoundConfirm);
      // Forgotten before the load, so the file menu's resume offer is dropped and a later A press
      // in the chooser does not ask again.
      menu->suspendSlot = kNoSlot;
      LoadChosenSlot(proc, menu, true);
    } else {
      PlayInterfaceSound(kSoundCancel);
    }
    return;
  }
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    if (menu->prompt != 0) {
      menu->prompt = 0;
      ShowPromptWords(proc, false);
      SettleSuspendWarning(menu);
    } else {
      // The labels are loaded again by the slide, once the warning has
      // shrunk away: a closing box draws from the tiles they take.
      menu->animCounter = 0;
      ProcGotoLabel(proc, 13);
    }
  }
}

// ---- The extras' own screens ----

void DispatchFadeOut(Proc*) { StartBrightnessFadeOut(8); }
void ReturnFadeIn(Proc*) { StartBrightnessFadeIn(8); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
int FadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int MusicFadeRunning(Proc*) { return IsMusicVolumeFadeRunning(); }

void DispatchExtrasEntry(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  SaveMenuState* state = SaveMenuStateOf(FileMenuOf(proc));
  state->chosenEntry = kEntryExtras;
  // The file menu's drawing is stopped, the marker freed and the HBlank hook cleared before the
  // new screen starts, so none of them runs on over its graphics. The marker's pointer is nulled
  // so that it cannot be freed twice.
  ProcTerminateAllByScript(kSaveDrawScript);
  if (state->resumeMarker) {
    SpriteAnimFree(state->resumeMarker);
    state->resumeMarker = nullptr;
  }
  ClearHBlankHook();
  switch (menu->extrasChoice) {
    case kExtraSoundRoom: StartSoundRoom(proc); break;
    case kExtraSupportViewer: StartSupportViewerFromSave(proc); break;
    case kExtraBonusItems: StartBonusClaim(proc); break;
    case kExtraMap: StartExtraMap(proc); break;
    default: break;
  }
}

// Back from a screen: the file menu sets itself up again, keeping its list
// places; save memory may have changed under it.
void ResetFileMenuDisplay(Proc* proc) { ResetSaveMenuDisplay(FileMenuOf(proc)); }

// Sets the file menu up first, then reads slot marks, suspend and offered entries again. The
// extras' offsets and choice are kept, so the view returns where it was; the cursor goes to 0 if
// the list has become too short for it.
void RefreshAfterScreen(Proc* proc) {
  ExtrasMenuState* menu = MenuOf(proc);
  SaveMenuInit(FileMenuOf(proc));
  SetupSaveMenuEntries(FileMenuOf(proc));
  for (int slot = 0; slot < 3; ++slot) menu->slotMarks[slot] = ReadSlotMarks(slot);
  menu->suspendSlot = ReadSuspendOwnerSlot();
  int count = 0;
  menu->extrasBits = BuildExtrasBits(&count);
  menu->extrasCount = static_cast<uint8_t>(count);
  if (menu->extrasCursor >= count) menu->extrasCursor = 0;
}

void ReturnFromExtras(Proc* proc) {
  const int choice = MenuOf(proc)->extrasChoice;
  // Slotless screens were opened from the list and return to it at label 10; the others return to
  // the chooser at label 11. No slide is needed, as the list offset still rests at 220 or 440.
  ProcGotoLabel(proc, choice == kExtraSoundRoom || choice == kExtraSupportViewer ? 10 : 11);
}

void EndWithMenu(Proc* proc) {
  gExtrasMenuResult.outcome = kExtrasEndMenu;
  gExtrasMenuResult.choice = MenuOf(proc)->extrasChoice;
}

// ---- The message box ----

struct MessageBoxState {
  int16_t x, y;
  int32_t text;
};

// Handed to the box before it starts: a start runs its first step at once.
MessageBoxState gMessageBoxRequest;

void MessageBoxOpen(Proc* proc) {
  MessageBoxState* box = ProcUserArea<MessageBoxState>(proc);
  *box = gMessageBoxRequest;
  LoadHelpBoxGfx(ConsoleAddress<void>(kExtrasHelpVram), kExtrasHelpPalette);
  PopUpHelpBoxAt(box->x, box->y, box->text);
  PlayInterfaceSound(kMessageBoxOpenSound);
}

void MessageBoxWait(Proc* proc) {
  // The script sleeps 8 frames before this routine starts, so the A press that brought up the box
  // does not close it too.
  if (!(gKeyState->newPresses & (kKeyA | kKeyB | kKeyR))) return;
  PlayInterfaceSound(kMessageBoxCloseSound);
  DismissHelpBox();
  ProcStopRoutine(proc);
}

// ---- The bonus-song notice ----

struct SongNoticeState {
  uint32_t newSongA;
  uint32_t newSongB;
  uint16_t counter;
};

// Shared by the first and last steps of the notice: SongNoticeCheck reads and edits the records
// here, and SongNoticeWriteBack stores them.
uint8_t gSongNoticeBuffer[kBonusRecordBytes + 2];

void SongNoticeCheck(Proc* proc) {
  SongNoticeState* notice = ProcUserArea<SongNoticeState>(proc);
  std::memset(gSongNoticeBuffer, 0, sizeof gSongNoticeBuffer);
  *notice = {};
  if (!VerifySaveAuxRecord(gSongNoticeBuffer)) {
    // Label 99 lies past the write-back, so a record that failed its check is not written over
    // with this buffer.
    ProcGotoLabel(proc, 99);
    return;
  }
  for (int k = 0; k < kBonusRecordCount; ++k) {
    uint8_t* record = gSongNoticeBuffer + k * kBonusRecordSize;
    if ((record[0] & kBonusStatusMask) != kBonusStatusNew) continue;
    if (record[1] == kBonusKindSongA) {
      notice->newSongA = 1;
      // Only the status bits change, and only in the buffer. The saved record stays new until the
      // write-back at label 5, after the notices have been closed.
      record[0] = static_cast<uint8_t>((record[0] & ~kBonusStatusMask) | kBonusStatusSeen);
      SetUnlockRecordBit(nullptr, kBonusSongA);
    } else if (record[1] == kBonusKindSongB) {
      notice->newSongB = 1;
      record[0] = static_cast<uint8_t>((record[0] & ~kBonusStatusMask) | kBonusStatusSeen);
      SetUnlockRecordBit(nullptr, kBonusSongB);
    }
  }
  if (!notice->newSongA && !notice->newSongB) {
    ProcGotoLabel(proc, 99);
    return;
  }
  LoadHelpBoxGfx(ConsoleAddress<void>(kExtrasHelpVram), kExtrasHelpPalette);
}

void ShowSongNotice(Proc* proc, bool shown, int text, int skipTo) {
  SongNoticeState* notice = ProcUserArea<SongNoticeState>(proc);
  if (!shown) {
    // The skip label lies behind this notice's wait and sleep, so a song that is not new costs no
    // key press and no pause.
    ProcGotoLabel(proc, static_cast<int16_t>(skipTo));
    return;
  }
  // Both notices share the counter, so the second one needs it back at 0 to get its own minimum
  // time.
  notice->counter = 0;
  PopUpHelpBoxAt(64, 48, text);
  PlayInterfaceSound(kSongNoticeSound);
}

void ShowSongNoticeA(Proc* proc) {
  ShowSongNotice(proc, ProcUserArea<SongNoticeState>(proc)->newSongA != 0, kSongNoticeTextA, 4);
}
void ShowSongNoticeB(Proc* proc) {
  ShowSongNotice(proc, ProcUserArea<SongNoticeState>(proc)->newSongB != 0, kSongNoticeTextB, 5);
}

void SongNoticeWait(Proc* proc) {
  SongNoticeState* notice = ProcUserArea<SongNoticeState>(proc);
  // For the first 31 passes keys are ignored, so a press meant for the chooser cannot dismiss the
  // notice unread.
  if (notice->counter < kSongNoticeMinFrames) {
    ++notice->counter;
    return;
  }
  if (!(gKeyState->newPresses & (kKeyA | kKeyB | kKeyStart))) return;
  DismissHelpBox();
  ProcStopRoutine(proc);
}

void SongNoticeWriteBack(Proc*) { WriteSaveAuxRecord(gSongNoticeBuffer); }

// ---- The extra map's starter ----

void ExtraMapMusic(Proc* proc) { StartMusicSwitchProc(kSoundRoomSilence, kMenuVolume, 0, 24, proc); }

void ExtraMapStart(Proc* proc) {
  SetGameCtrlNextAction(kExtraMapAction);
  gPlayState.flags |= kPlayStateOnExtraMap;
  LoadExtraMapBlock();
  // Set after the block is loaded, so chapter 127 stands whatever the load leaves in the play
  // state.
  gPlayState.chapter = kExtraMapChapterNumber;
  // The file menu above the extras ends, and this starter with it.
  ProcTerminate(FileMenuOf(proc->parent));
}

// Logs once per picture.
void ReportMissing(const char* what, uint32_t address) {
  static const char* reported[16];
  for (const char*& seen : reported) {
    if (seen == what) return;
    if (seen == nullptr) {
      seen = what;
      break;
    }
  }
  LogWarning("extras: %s at 0x%08X are not in the ROM; left out", what, address);
}

}  // namespace

const ProcCommand kExtrasMessageBoxScript[] = {
    ProcCmdName("ExtrasMessage"),
    ProcCmdCall(MessageBoxOpen),
    ProcCmdSleep(8),
    ProcCmdSetRoutine(MessageBoxWait),
    ProcCmdSleep(8),
    ProcCmdEnd(),
};

// Labels 4 and 5 are the skip targets for the first and second song, and both ways pass through
// the write-back. Only label 99, for a bad record or no new song, leaves it out.
const ProcCommand kBonusSongNoticeScript[] = {
    ProcCmdName("BonusSongNotice"),
    ProcCmdCall(SongNoticeCheck),
    ProcCmdCall(ShowSongNoticeA),
    ProcCmdSetRoutine(SongNoticeWait),
    ProcCmdSleep(16),
    ProcCmdLabel(4),
    ProcCmdCall(ShowSongNoticeB),
    ProcCmdSetRoutine(SongNoticeWait),
    ProcCmdSleep(16),
    ProcCmdLabel(5),
    ProcCmdCall(SongNoticeWriteBack),
    ProcCmdLabel(99),
    ProcCmdEnd(),
};

const ProcCommand kExtraMapStarterScript[] = {
    ProcCmdName("ExtraMapStart"),
    ProcCmdCall(ExtraMapMusic),
    ProcCmdYield(),
    ProcCmdCall(ExtraMapStart),
    ProcCmdEnd(),
};

// The input and slide routines leave by jumping, so the order of blocks is not the order of play:
// 10 is the list, 12 and 11 lead into the chooser, 13 goes back to the list, 14 runs a screen.
// Label 9 jumps over EndWithMenu, which keeps the outcome at kExtrasBack.
const ProcCommand kExtrasMenuScript[] = {
    ProcCmdName("extrasmenu"),
    ProcCmdCall(ExtrasMenuInit),
    ProcCmdLabel(8),
    ProcCmdSetRoutine(SlideInStep),
    ProcCmdLabel(10),
    ProcCmdSetRoutine(ExtrasMenuInput),
    ProcCmdLabel(12),
    ProcCmdSetRoutine(SlideToChooserStep),
    ProcCmdLabel(11),
    ProcCmdCall(ChooserEnter),
    ProcCmdYield(),
    ProcCmdSetRoutine(ExtrasSlotChooserInput),
    ProcCmdLabel(13),
    ProcCmdSetRoutine(SlideFromChooserStep),
    ProcCmdLabel(14),
    ProcCmdCall(DispatchFadeOut),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdRepeatWhile(MusicFadeRunning),
    ProcCmdCall(DispatchExtrasEntry),
    ProcCmdYield(),
    ProcCmdCall(ResetFileMenuDisplay),
    ProcCmdYield(),
    ProcCmdCall(RefreshAfterScreen),
    ProcCmdYield(),
    ProcCmdCall(ReturnFadeIn),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdRepeatWhile(MusicFadeRunning),
    ProcCmdCall(ReturnFromExtras),
    ProcCmdLabel(9),
    ProcCmdSetRoutine(SlideBackStep),
    ProcCmdGoto(15),
    // The file menu fades out and ends on the outcome.
    ProcCmdLabel(18),
    ProcCmdCall(EndWithMenu),
    ProcCmdLabel(15),
    ProcCmdEnd(),
};

void StartExtrasMenu(Proc* menu) { ProcSpawnBlocking(kExtrasMenuScript, menu); }

// The pointer leads into the proc's own user area, so it must not be kept after the extras end.
// Null means they are not running.
ExtrasMenuState* FindExtrasMenu() {
  Proc* proc = ProcFindByScript(kExtrasMenuScript);
  return proc ? MenuOf(proc) : nullptr;
}

bool AnySlotHasClearedGame() {
  for (int slot = 0; slot < 3; ++slot) {
    if (ReadSlotMarks(slot) & kSlotMarkCleared) return true;
  }
  return false;
}

// The count must match the number of bits set, since the cursor is limited by it. The order of the
// calls below does not set the list's order; NthEntryBit goes by bit value. The count pointer may
// be null.
uint8_t BuildExtrasBits(int* count) {
  uint8_t bits = 0;
  int n = 0;
  const auto add = [&](bool offered, uint8_t bit) {
    if (!offered) return;
    bits |= bit;
    ++n;
  };
  add(AnySaveExists(), kExtraLinkArena);
  add(true, kExtraSoundRoom);
  add(HasCompletionAndRecords(), kExtraSupportViewer);
  add(AnySlotHasClearedGame(), kExtraPostGameMap);
  add(IsBonusRecordValid(), kExtraBonusItems);
  if (count) *count = n;
  return bits;
}

// Gives 0 for a slot that is invalid or cannot be read, which the chooser treats like a slot
// lacking the needed mark.
uint8_t ReadSlotMarks(int slot) {
  if (!IsSaveBlockValid(slot)) return 0;
  PlayState state;
  if (!ReadSavedPlayState(slot, &state)) return 0;
  uint8_t marks = 0;
  if (PlayStateHasProgress(state)) marks |= kSlotMarkProgress;
  if (SlotHasPermanentFlag138(slot)) marks |= kSlotMarkFlag138;
  if (state.flags & kPlayStateCompleted) marks |= kSlotMarkCleared;
  return marks;
}

uint8_t ReadSuspendOwnerSlot() {
  if (!IsSuspendSaveValid(kSuspendBlockA)) return kNoSlot;
  PlayState state;
  if (!ReadSuspendPlayState(kSuspendBlockA, &state)) return kNoSlot;
  // The chooser handles slots 0 to 2 only, so any higher number is answered as kNoSlot, and
  // callers then neither warn nor ask.
  if (state.slot > 2) {
    LogWarning("extras: the suspended game names slot %d; taken as no suspend", state.slot);
    return kNoSlot;
  }
  return state.slot;
}

// Counts set bits from the lowest, starting at 0: with bits 0x16 (2, 4 and 16) and n = 1, bit 2
// lowers n to 0 and bit 4 is returned. When n is past the last set bit the answer is 255.
int NthEntryBit(int bits, int n) {
  for (int bit = 1; bit < 256; bit <<= 1) {
    if (!(bits & bit)) continue;
    if (n-- == 0) return bit;
  }
  return 255;
}

// Tries the given slot, then the following ones with wrap: from 2 the order is 2, 0, 1. A number
// outside 0 to 2 starts the search at 0.
int NextValidSlot(int slot) {
  for (int i = 0; i < 3; ++i) {
    const int candidate = ((slot < 0 || slot > 2 ? 0 : slot) + i) % 3;
    if (IsSaveBlockValid(candidate)) return candidate;
  }
  return kNoSlot;
}

// Null means the extra has no slot condition.
const ExtrasSlotRule* ExtrasSlotRuleFor(int extra) {
  for (const ExtrasSlotRule& rule : kExtrasSlotRules) {
    if (rule.extra == extra) return &rule;
  }
  return nullptr;
}

void StartBonusSongUnlockCheck(Proc* menu) {
  if (MenuOf(menu)->extrasChoice == kExtraBonusItems) StartBonusSongNotice(menu);
}

void StartBonusSongNotice(Proc* menu) { ProcSpawnBlocking(kBonusSongNoticeScript, menu); }

void StartSaveMenuMessageBox(int x, int y, int text, Proc* parent) {
  // Filled before the spawn because MessageBoxOpen copies it during the box's first step.
  gMessageBoxRequest = {static_cast<int16_t>(x), static_cast<int16_t>(y), text};
  ProcSpawnBlocking(kExtrasMessageBoxScript, parent);
}

void StartExtraMap(Proc* menu) { ProcSpawnBlocking(kExtraMapStarterScript, menu); }

bool LoadExtrasRomTiles(uint32_t address, void* destination, uint32_t room, const char* what) {
  // The size is checked before anything is written: 0 or more than the destination's room leaves
  // the destination untouched and returns false.
  const uint32_t size = RomCompressedSizeAt(address);
  if (size == 0 || size > room) {
    ReportMissing(what, address);
    return false;
  }
  DecompressBounded(ConsoleAddress<const void>(address), destination, room);
  return true;
}

bool LoadExtrasRomColors(uint32_t address, int byteOffset, int bytes, const char* what) {
  if (!IsRomRange(address, static_cast<size_t>(bytes))) {
    ReportMissing(what, address);
    return false;
  }
  LoadPaletteData(ConsoleAddress<const void>(address), byteOffset, bytes);
  return true;
}

const uint8_t* ExtrasRomBlock(uint32_t address, const char* what) {
  // The two header bytes must be in range before they can be read. They hold width and height less
  // one, with 2 bytes per cell after them: 3 and 1 mean 4 by 2 cells, so 2 + 2 * 8 = 18 bytes must
  // lie in the ROM.
  if (IsRomRange(address, 2)) {
    const uint8_t* block = ConsoleAddress<const uint8_t>(address);
    if (IsRomRange(address, 2u + 2u * (block[0] + 1u) * (block[1] + 1u))) return block;
  }
  ReportMissing(what, address);
  return nullptr;
}

bool LoadExtrasRomBlock(uint32_t address, uint16_t* map, int added, const char* what) {
  // A block that fails its check leaves the tilemap as it was.
  const uint8_t* block = ExtrasRomBlock(address, what);
  if (!block) return false;
  VideoWriterScope writer(what, 0);
  StampTilemapBlock(map, block, 0, 0, added);
  return true;
}

bool LoadExtrasLanguageTiles(uint32_t table, void* destination, uint32_t room, const char* what) {
  // The table holds one 4-byte address per language, so language 2 is read at table + 8. The entry
  // is checked here, and the tiles it points to are checked again by LoadExtrasRomTiles.
  const uint32_t entry = table + 4u * static_cast<uint32_t>(TextLanguage());
  if (!IsRomRange(entry, 4)) {
    ReportMissing(what, entry);
    return false;
  }
  return LoadExtrasRomTiles(*ConsoleAddress<const uint32_t>(entry), destination, room, what);
}
