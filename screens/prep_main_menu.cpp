/*
 * Runs the preparations main menu, for normal play and for the link arena, as one scripted
 * process. An entry routine records a choice in the menu's state and jumps to a fade-out label;
 * the script then closes the screen, starts the chosen child and, once that is done, rebuilds the
 * whole screen from scratch. The menu's state outlives the children, so the highlighted entry, the
 * deploy cap and the list tabs carry over. The description beside the list is drawn by a small
 * child process, restarted when the highlight moves. Leaving and beginning share one exit path,
 * told apart by beginFlag.
 */
#include "screens/prep_main_menu.h"

#include <array>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "events/text/speech_bubble.h"
#include "flow/world_map.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/chapter_status.h"
#include "screens/kit/rom_address_table.h"
#include "screens/pick_units.h"
#include "screens/prep_items.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/preparations.h"
#include "screens/support_viewer.h"
#include "screens/unit_list.h"

namespace {

constexpr int kAtMenuLinkArenaCap = 5;
constexpr int kAtMenuChapterWithoutLeaving = 125;  // neither B nor the map entry leaves
// Both ends belong to the range without saving: chapters 35 and 56 may save, 36 and 55 may not.
// The world map overrides it, see IsPrepSaveAllowed.
constexpr int kAtMenuFirstChapterWithoutSaving = 36;
constexpr int kAtMenuLastChapterWithoutSaving = 55;
constexpr int kAtMenuSupportSong = 55;
constexpr int kAtMenuSupportSubMenu = 2;
constexpr int kAtMenuSupportFeature = 2;
constexpr int kAtMenuHeaderUnavailableMessage = 1375;

// Message ids of the entry names.
constexpr int kAtMenuNamePickUnits = 1366;
constexpr int kAtMenuNameItems = 1368;
constexpr int kAtMenuNameLeaveArena = 1855;
constexpr int kAtMenuNameSupport = 1369;
constexpr int kAtMenuNameMap = 1370;
constexpr int kAtMenuNameSave = 1371;

// Compared with the low byte of an inventory slot, so each value here must fit in 0 to 255.
constexpr uint16_t kAtMenuForbiddenArenaItems[] = {129, 130, 131, 132, 183, 204};

// The description of each entry id: normal mode, link arena.
struct AtMenuHeaderText {
  // The message id shown outside the link arena; 0 where the entry has no description in that
  // mode.
  int32_t normal;
  int32_t linkArena;
};
// Indexed directly by entry id, so the order of the rows must follow the ids; an id past the end
// is caught by AtMenuHeaderMessage.
constexpr AtMenuHeaderText kAtMenuHeaderTexts[] = {
    {1372, 1856},  // 0 Pick Units
    {1374, 1857},  // 1 Items
    {1379, 0},     // 2 save
    {0, 1858},     // 3 leave the arena
    {1377, 0},     // 4 support viewer
    {0, 0},        // 5
    {0, 0},        // 6
    {1378, 0},     // 7 map
};
static_assert(std::size(kAtMenuHeaderTexts) == 8);

// Screen set-up.
constexpr int kAtMenuHeaderLines = 5;
// With the text starting at column 13, a line of 14 tiles fills columns 13 to 26, inside the area
// HeaderClear wipes.
constexpr int kAtMenuHeaderLineTiles = 14;
constexpr int kAtMenuSmallLines = 4;
constexpr int kAtMenuSmallLineTiles = 8;
constexpr int kAtMenuWideLineTiles = 10;
constexpr int kAtMenuHeaderColumn = 13;
constexpr int kAtMenuHeaderClearRow = 6;
constexpr int kAtMenuHeaderClearWidth = 16;
constexpr int kAtMenuHeaderClearHeight = 11;
constexpr int kAtMenuHeaderRow = 7;
constexpr int kAtMenuHeaderRowLinkArena = 6;
constexpr int kAtMenuListColumn = 1;
constexpr int kAtMenuListRow = 6;
constexpr int kAtMenuListRowLinkArena = 5;
constexpr int kAtMenuListClearWidth = 13;
constexpr int kAtMenuListClearHeight = 20;
constexpr int kAtMenuHelpBoxPalette = 14;
constexpr int kAtMenuTitleObjOffset = 0x5800;
constexpr int kAtMenuTitlePalette = 11;
constexpr int kAtMenuMenuFrameObjOffset = 0x6800;

constexpr uint32_t kAtMenuTopFrameMap = 0x08AE4AAC;   // compressed, normal mode only
constexpr uint32_t kAtMenuListFrameMap = 0x08AE4AEC;  // compressed
constexpr int kAtMenuTopFrameColumn = 16;
constexpr int kAtMenuTopFrameRow = 2;
constexpr uint32_t kAtMenuLegendPalette = 0x08AE83AC;

// The feature submenu, which no entry opens: names and descriptions of the
// four preparation features.
struct AtMenuFeatureText {
  int32_t name;
  int32_t description;
};
constexpr AtMenuFeatureText kAtMenuFeatureTexts[] = {
    {1384, 1434},
    {1385, 1435},
    {1386, 1436},
    {1369, 1377},
};
static_assert(std::size(kAtMenuFeatureTexts) == 4);
constexpr int kAtMenuFeatureStepSound = 102;

// A compressed picture that differs by language: the table gives its address for the current text
// language, objOffset its place in sprite tile memory.
struct AtMenuGraphics {
  uint32_t table;  // one address per text language
  uint32_t objOffset;
};
constexpr AtMenuGraphics kAtMenuLanguageGraphics[] = {
    {kAtMenuAnimGfxTable, 0x4800},  // where the header's animated sprite takes its tiles
    {kPrepLanguageGfxTable, kPrepHeaderLegendObjOffset},
    {kAtMenuLabelGfxTable, kPrepHeaderLabelObjOffset},
};
static_assert(std::size(kAtMenuLanguageGraphics) == 3);
// The bound handed to the decompressor for each picture, so that bad data cannot write on without
// end over the tiles that follow.
constexpr size_t kAtMenuLanguageGfxCapacity = 0x1800;

// The lines are set up again by each InitAtMenuScreen, since the font is initialised anew there;
// the header process only clears and redraws its own five.
struct AtMenuText {
  TextLine header[kAtMenuHeaderLines];
  TextLine small[kAtMenuSmallLines];
  TextLine wide;
};

// User area of the header text process. ShowHeaderText fills it after the spawn, so the script's
// first step, HeaderClear, must not read it.
struct HeaderTextState {
  int32_t messageId;
  uint8_t linkArena;
};

struct SubMenuState {
  uint8_t kind;
};

void PlaySound(int id) {
  if (!SoundEffectsOff()) StartSong(id);
}

bool OnWorldMap() { return (GetWorldMapState().flags & kWorldMapActive) != 0; }

}  // namespace

// Shared by successive header processes, which is why ShowHeaderText ends the old one before it
// starts another.
EWRAM_DATA static AtMenuText sAtMenuText;
// Hands the kind from StartPrepSubMenu to the new process, which copies it into its own area in
// its first step.
EWRAM_DATA static uint8_t sPendingSubMenuKind;

namespace {

AtMenuState* StateOf(Proc* proc) { return ProcUserArea<AtMenuState>(proc); }

// --- The header text -------------------------------------------------------------

void HeaderClear(Proc*) {
  // Rows 6 to 16 are wiped. Five lines two rows apart cover rows 6 to 15 in the link arena and 7
  // to 16 otherwise, so one rectangle serves both layouts.
  uint16_t* map = BgMapBuffer(2);
  for (int y = kAtMenuHeaderClearRow; y < kAtMenuHeaderClearRow + kAtMenuHeaderClearHeight; ++y)
    for (int x = kAtMenuHeaderColumn; x < kAtMenuHeaderColumn + kAtMenuHeaderClearWidth; ++x)
      map[y * 32 + x] = 0;
  for (TextLine& line : sAtMenuText.header) ClearTextLine(&line);
  RequestBgMapUpload(1 << 2);
}

// Character code 1 starts the next line.
void HeaderDraw(Proc* proc) {
  // Each pass draws from the current position and then looks for the line's end. A code 1 there
  // moves on to the text after it; any other code ends the message. Text beyond the fifth line is
  // not drawn, and lines left over stay blank from HeaderClear.
  const char* text = GetMessageText(ProcUserArea<HeaderTextState>(proc)->messageId);
  for (TextLine& line : sAtMenuText.header) {
    DrawTextString(&line, text);
    const char* end = FindTextLineEnd(text);
    if (*end != 1) break;
    text = end + 1;
  }
}

void HeaderPut(Proc* proc) {
  const int row =
      ProcUserArea<HeaderTextState>(proc)->linkArena ? kAtMenuHeaderRowLinkArena : kAtMenuHeaderRow;
  for (int i = 0; i < kAtMenuHeaderLines; ++i)
    PutTextLineOnMap(&sAtMenuText.header[i], BgMapBuffer(2) + (row + 2 * i) * 32 + kAtMenuHeaderColumn);
  // The argument is a mask of backgrounds, one bit each; here background 2 alone.
  RequestBgMapUpload(1 << 2);
}

// Clearing, drawing and placing are separated by yields, so the work is spread out and the old
// text is off the map before the new one is drawn.
const ProcCommand kAtMenuHeaderTextScript[] = {
    ProcCmdName("AtMenu header"),
    ProcCmdCall(HeaderClear),
    ProcCmdYield(),
    ProcCmdCall(HeaderDraw),
    ProcCmdYield(),
    ProcCmdCall(HeaderPut),
    ProcCmdEnd(),
};

void ShowHeaderText(Proc* menu, int entryId) {
  // A header process still between its steps would draw its older message into the same text
  // lines, for instance when the cursor moves quickly down the list.
  ProcTerminateAllByScript(kAtMenuHeaderTextScript);
  const bool linkArena = IsLinkArenaMode();
  Proc* proc = ProcSpawn(kAtMenuHeaderTextScript, menu);
  *ProcUserArea<HeaderTextState>(proc) = {AtMenuHeaderMessage(entryId, linkArena),
                                          linkArena ? uint8_t{1} : uint8_t{0}};
}

// --- Entries -----------------------------------------------------------------------

void ChoosePickUnits(Proc* menu) {
  // The choice must be stored before the jump: Dispatch reads it after the fade-out to decide
  // which screen to start.
  StateOf(menu)->choice = kAtMenuChoicePickUnits;
  ProcGotoLabel(menu, kAtMenuLabelFadeOut);
}

void ChooseItems(Proc* menu) {
  StateOf(menu)->choice = kAtMenuChoiceItems;
  ProcGotoLabel(menu, kAtMenuLabelFadeOut);
}

// Serves both the arena's leave entry and the map entry. beginFlag stays 0, so the exit path
// returns without finishing the preparations.
void ChooseLeave(Proc* menu) { ProcGotoLabel(menu, kAtMenuLabelLeave); }

void ChooseSupport(Proc* menu) {
  StateOf(menu)->choice = kAtMenuChoiceSupport;
  // The switch of music is started here so that it runs along with the fade-out; the other entries
  // leave the music alone.
  StartMusicSwitchProc(kAtMenuSupportSong, 256, 256, 32, nullptr);
  ProcGotoLabel(menu, kAtMenuLabelFadeOut);
}

void ChooseSave(Proc* menu) {
  // Saving plays its own confirm sound, and its label fades with 8 where the other choices fade
  // with 16.
  PlaySound(kSoundConfirm);
  StateOf(menu)->choice = kAtMenuChoiceSave;
  ProcGotoLabel(menu, kAtMenuLabelSaveFadeOut);
}

int AtMenuCancel(Proc* menu) {
  // B returns 0 to refuse and 1 once the jump is made. The link arena may always be left, and its
  // cancel legend is not blinked.
  if (!IsLinkArenaMode()) {
    if (gPlayState.chapter == kAtMenuChapterWithoutLeaving) return 0;
    BlinkPrepCancelLegend();
  }
  ProcGotoLabel(menu, kAtMenuLabelLeave);
  return 1;
}

int AtMenuStartKey(Proc* menu) {
  // The chapter cannot begin with nobody deployed. The count is the one InitAtMenuScreen took,
  // which is current because returning from a child screen runs that routine again.
  if (StateOf(menu)->deployedCount == 0) return 0;
  BlinkPrepStartLegend();
  ProcGotoLabel(menu, kAtMenuLabelBegin);
  return 1;
}

// --- Screen set-up ---------------------------------------------------------------------

void LoadObjPaletteBanks(uint32_t rom, int firstBank, int banks) {
  // Banks are counted from the first sprite palette, so bank 9 with a count of 2 fills sprite
  // palettes 9 and 10. If the data cannot be had, the old colours stay.
  const size_t size = static_cast<size_t>(kPaletteBytes * banks);
  if (const void* data = RomData<uint8_t>(rom, size))
    LoadPaletteData(data, (kFirstSpritePalette + firstBank) * kPaletteBytes, static_cast<int>(size));
}

void LoadAtMenuGraphics() {
  for (const AtMenuGraphics& g : kAtMenuLanguageGraphics) {
    // A picture whose address cannot be resolved is skipped and the remaining ones are still
    // loaded.
    if (const void* data = RomAddressTableData(g.table, TextLanguage(), 4, "preparations menu graphics"))
      DecompressBounded(data, ConsoleAddress<uint8_t>(kObjVramBase + g.objOffset),
                        kAtMenuLanguageGfxCapacity);
  }
  LoadObjPaletteBanks(kPageArrowPalette, 9, 2);
  LoadObjPaletteBanks(kPrepLabelSpritePalette, kPrepHeaderLabelPalette, 1);
  LoadObjPaletteBanks(kAtMenuLegendPalette, kPrepHeaderLegendPalette, 1);
  // Three palettes in a row replace background palettes 2 to 4.
  if (const void* data = RomData<uint8_t>(kWindowColorPalettes[1], 3 * kPaletteBytes))
    LoadPaletteData(data, 2 * kPaletteBytes, 3 * kPaletteBytes);
  // A lower number lies in front, so the order from front to back is background 0, 2, 1, 3. The
  // header text on background 2 thus shows over the frames that CopyFrameMap puts on background 1.
  SetBgPriority(0, 0);
  SetBgPriority(1, 2);
  SetBgPriority(2, 1);
  SetBgPriority(3, 3);
  for (int bg = 0; bg < 3; ++bg) SetBgScroll(bg, 0, 0);
}

void CopyFrameMap(uint32_t rom, int column, int row) {
  CopyRomTileBlock(rom, BgMapBuffer(1) + row * 32 + column, 0, SharedWorkBuffer(), kSharedWorkBufferSize);
}

void InitAtMenuScreen(Proc* menu) {
  // Runs at the start and again after each child screen, so it must assume nothing about what the
  // display, the font or the map sprites were left as.
  AtMenuState* s = StateOf(menu);
  const bool linkArena = IsLinkArenaMode();
  ConfigureBackgrounds(nullptr);
  InitDefaultFont();
  LoadWindowSkinSecondary();
  LoadHelpBoxGfx(nullptr, kAtMenuHelpBoxPalette);
  HideAllLayers();
  LoadMapSpriteGraphics();
  ResetMapSpriteCache();

  BuildPrepUnitList();
  int length = 0;
  int deployed = 0;
  // The cap goes in and the result replaces it, so a later call starts from the value of the
  // previous one. The deployed count taken here is what Start tests.
  s->cap = static_cast<uint8_t>(ApplyPrepDeployCap(s->cap, &length, &deployed));
  s->listLength = static_cast<uint8_t>(length);
  s->deployedCount = static_cast<uint8_t>(deployed);
  ReorderUnitsDeployedFirst();

  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  for (TextLine& line : sAtMenuText.header) InitTextLine(&line, kAtMenuHeaderLineTiles);
  for (TextLine& line : sAtMenuText.small) InitTextLine(&line, kAtMenuSmallLineTiles);
  InitTextLine(&sAtMenuText.wide, kAtMenuWideLineTiles);
  LoadAtMenuGraphics();

  // Must come before the frames are copied: it clears columns 0 to 12 of backgrounds 0 and 1, and
  // the list frame starts at column 1 of background 1.
  BuildAtMenuEntries(menu);
  RequestBgMapUpload(0xF);
  ClearBlendEffect();
  StartPrepHeaderSprites(menu);
  StartDefaultBackdrop();

  if (!linkArena) CopyFrameMap(kAtMenuTopFrameMap, kAtMenuTopFrameColumn, kAtMenuTopFrameRow);
  CopyFrameMap(kAtMenuListFrameMap, kAtMenuListColumn, linkArena ? kAtMenuListRowLinkArena : kAtMenuListRow);
  DrawPrepChapterTitle(kAtMenuTitleObjOffset, kAtMenuTitlePalette);
  StartMenuFrameSprites(menu);
  SetMenuFrameSpritesVram(kAtMenuMenuFrameObjOffset);
  // Recording the entry together with its text keeps WatchHeader from drawing the same header a
  // second time when input begins.
  s->headerEntryId = s->highlightedId;
  ShowHeaderText(menu, s->headerEntryId);
}

// --- Script steps ----------------------------------------------------------------------

void AtMenuBegin(Proc* menu) {
  // The whole state is zeroed first: no choice made, beginFlag 0, entry 0 highlighted and both
  // list tabs at 0.
  AtMenuState* s = StateOf(menu);
  *s = {};
  const bool linkArena = IsLinkArenaMode();
  // ReleaseMap undoes these two under the same condition, so the pauses and locks stay in balance
  // only if the mode does not change while the menu runs.
  if (!linkArena) {
    PauseLogicProcs();
    LockMapAnimations();
  }
  HideAllLayers();
  int taking = 0;
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && IsPrepParticipant(unit)) ++taking;
  }
  // With no unit to prepare there is nothing to show. The menu is skipped without a fade, and
  // beginFlag makes the exit path finish the preparations as if Start had been pressed.
  if (taking == 0) {
    s->beginFlag = 1;
    ProcGotoLabel(menu, kAtMenuLabelEnd);
    return;
  }
  SetRememberedPrepCharacter(0);
  // The starting cap is 5 in the link arena and the chapter's own count elsewhere;
  // InitAtMenuScreen passes it on to ApplyPrepDeployCap.
  s->cap = static_cast<uint8_t>(linkArena ? kAtMenuLinkArenaCap : CountChapterPlayerUnits());
}

void AtMenuInit(Proc* menu) { InitAtMenuScreen(menu); }
void FadeIn8(Proc*) { StartBrightnessFadeIn(8); }
void FadeIn16(Proc*) { StartBrightnessFadeIn(16); }
void FadeOut8(Proc*) { StartBrightnessFadeOut(8); }
void FadeOut16(Proc*) { StartBrightnessFadeOut(16); }
// ProcCmdRepeatWhile calls such a test again until it returns 0, which holds the script until the
// fade is over.
int FadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
int MusicSwitchRunning(Proc*) { return IsMusicSwitchRunning(); }
void Activate(Proc*) { ActivatePrepMenu(); }

void WatchHeader(Proc* menu) {
  AtMenuState* s = StateOf(menu);
  // The input label leaves this running as the process's routine; comparing the highlighted entry
  // with the last one shown restarts the text only on a change.
  const int id = GetPrepMenuEntry();
  if (id == s->headerEntryId) return;
  s->headerEntryId = static_cast<uint8_t>(id);
  ShowHeaderText(menu, id);
}

void Dispatch(Proc* menu) {
  AtMenuState* s = StateOf(menu);
  EndMenuFrameSprites();
  EndPrepHeaderSprites();
  EndDefaultBackdrop();
  // The entry has to be read before ClosePrepMenu takes the list away; BuildAtMenuEntries puts the
  // cursor back on it afterwards.
  s->highlightedId = static_cast<uint8_t>(GetPrepMenuEntry());
  ClosePrepMenu();
  switch (s->choice) {
    case kAtMenuChoicePickUnits: StartPickUnits(menu); break;
    case kAtMenuChoiceItems: StartPrepItems(menu); break;
    case kAtMenuChoiceSave: StartPrepSave(menu); break;
    case kAtMenuChoiceSupport: StartPrepSubMenu(kAtMenuSupportSubMenu, menu); break;
    case kAtMenuChoiceChapterStatus: StartChapterStatusFromPrep(menu); break;
    default: break;
  }
}

void AfterDispatch(Proc* menu) {
  AtMenuState* s = StateOf(menu);
  // Read before the choice is reset below, as it also selects the label: a return from saving
  // fades in with 8, the others with 16.
  const bool saved = s->choice == kAtMenuChoiceSave;
  if (saved) StartMusicVolumeFade(128, 256, 32, nullptr);
  s->choice = kAtMenuChoiceNone;
  ProcGotoLabel(menu, saved ? kAtMenuLabelBackFromSave : kAtMenuLabelBack);
}

void BeginChapter(Proc* menu) {
  // Units start the chapter ready to act, so the acted bit is cleared in each occupied player slot
  // and the other state bits are kept.
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character) unit->state &= ~kUnitActed;
  }
  StateOf(menu)->beginFlag = 1;
}

void EndScreen(Proc*) {
  EndDefaultBackdrop();
  EndPrepHeaderSprites();
  ConfigureBackgrounds(nullptr);
  // Full darkening of all layers and the backdrop keeps the screen black while the following steps
  // rebuild the map behind it.
  SetBlendEffect(kBlendDarken, 0, 0, kBlendWeightMax);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
}

void EndPreparationsOrReturn(Proc* menu) {
  ReorderUnitsDeployedFirst();
  // Set by Start, or by AtMenuBegin when nobody takes part. Otherwise the player is only going
  // back, and the link arena just resets its team source slot.
  if (StateOf(menu)->beginFlag) {
    // The menu's scrolling backdrop was loaded over the map's tiles and
    // colours, and the chapter begins without passing the preparations
    // map, which would have reloaded them: the map is shown again here.
    LoadChapterTileset(gPlayState.chapter);
    FinishPreparations();
  } else if (IsLinkArenaMode()) {
    ResetArenaTeamSourceSlot();
  }
  RefreshDeployedUnits();
  // The menu loaded its own map sprite graphics, so the cache is emptied before the sprites are
  // rebuilt. The unit and fog maps are refreshed in between, after the deployed units are settled.
  ResetMapSpriteCache();
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

void ReleaseMap(Proc* menu) {
  // Comes last because the map must be rebuilt before its animations and logic run again. Ending
  // the children also removes a header process that is still at work.
  MoveUnitEndAll();
  if (!IsLinkArenaMode()) {
    UnlockMapAnimations();
    ResumeLogicProcs();
  }
  EndChildProcs(menu);
}

// --- The feature submenu ------------------------------------------------------------------

// The features the flags show, in order; their count.
int ShownFeatures(const AtMenuState* s, int out[4]) {
  int count = 0;
  for (int feature = 0; feature < 4; ++feature)
    if (s->featureFlags & (1 << feature)) out[count++] = feature;
  return count;
}

int FeatureHandY(int index) { return (kAtMenuListRow + 1 + 2 * index) * 8; }
// The features' words start at column kAtMenuListColumn + 2; the still hand
// pointing at one stands far enough left that its box ends before them.
constexpr int kAtMenuFeatureHandX = (kAtMenuListColumn + 2) * 8 - kStaticPointingHandClearance;

void OpenFeatureMenu(Proc* menu) {
  AtMenuState* s = StateOf(menu);
  ClosePrepMenu();
  s->featureCursor = 0;
  s->featureHelpOpen = 0;
  int shown[4];
  const int count = ShownFeatures(s, shown);
  for (int i = 0; i < count; ++i) {
    TextLine* line = &sAtMenuText.small[i];
    ClearTextLine(line);
    DrawTextString(line, GetMessageText(kAtMenuFeatureTexts[shown[i]].name));
    PutTextLineOnMap(line, BgMapBuffer(0) + (kAtMenuListRow + 1 + 2 * i) * 32 + kAtMenuListColumn + 2);
  }
  RequestBgMapUpload(1 << 0);
}

void CloseFeatureHelp(AtMenuState* s) {
  DismissHelpBox();
  s->featureHelpOpen = 0;
}

// Up and Down step through the shown features, R shows the description, B
// returns to the main list.
void FeatureMenuInput(Proc* menu) {
  AtMenuState* s = StateOf(menu);
  int shown[4];
  const int count = ShownFeatures(s, shown);
  DrawStaticPointingHand(kAtMenuFeatureHandX, FeatureHandY(s->featureCursor));
  const uint16_t keys = gKeyState->newPresses;
  if (s->featureHelpOpen && (keys & (kKeyB | kKeyR))) {
    CloseFeatureHelp(s);
    return;
  }
  if (!s->featureHelpOpen && (keys & kKeyR) && count > 0) {
    PopUpHelpBox(kAtMenuFeatureHandX, FeatureHandY(s->featureCursor),
                 kAtMenuFeatureTexts[shown[s->featureCursor]].description);
    s->featureHelpOpen = 1;
    return;
  }
  if (!s->featureHelpOpen && (keys & kKeyB)) {
    PlaySound(kSoundCancel);
    ProcGotoLabel(menu, kAtMenuLabelBack);
    return;
  }
  if (count == 0) return;
  int cursor = s->featureCursor;
  if (gKeyState->repeated & kKeyUp) cursor = cursor > 0 ? cursor - 1 : count - 1;
  if (gKeyState->repeated & kKeyDown) cursor = cursor < count - 1 ? cursor + 1 : 0;
  if (cursor == s->featureCursor) return;
  s->featureCursor = static_cast<uint8_t>(cursor);
  PlaySound(kAtMenuFeatureStepSound);
  if (s->featureHelpOpen)
    PopUpHelpBox(kAtMenuFeatureHandX, FeatureHandY(cursor), kAtMenuFeatureTexts[shown[cursor]].description);
}

// --- The submenu -------------------------------------------------------------------------

void SubMenuStart(Proc* proc) {
  SubMenuState* s = ProcUserArea<SubMenuState>(proc);
  // Copied at once, so a later StartPrepSubMenu cannot change the kind of this process.
  s->kind = sPendingSubMenuKind;
  EndBubbleText();
  // Has to stand before the support viewer is started with this process as its parent, or the new
  // screen could be ended with the old children.
  EndChildProcs(proc);
  EndScrollingBackdrop();
  EndFaceSlot(0);
  SetHBlankHookA(nullptr);
  if (s->kind == kAtMenuSupportSubMenu) StartSupportViewerFromPrep(proc);
}

const ProcCommand kPrepSubMenuScript[] = {
    ProcCmdName("PrepSubMenu"),
    ProcCmdCall(SubMenuStart),
    ProcCmdYield(),
    ProcCmdEnd(),
};

}  // namespace

// Labels are also passed by falling through: Begin runs on into Leave and Leave into End, so
// beginning a chapter is leaving with beginFlag set. Likewise the save fade-out runs on into
// Dispatch, while the ordinary fade-out jumps there. AfterDispatch leaves by a jump of its own, so
// the halt behind it is not a resting place in the normal flow.
const ProcCommand kAtMenuScript[] = {
    ProcCmdName("AtMenu"),
    ProcCmdCall(AtMenuBegin),
    ProcCmdSleep(2),
    ProcCmdCall(AtMenuInit),
    ProcCmdSleep(2),
    ProcCmdCall(FadeIn8),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdRepeatWhile(MusicSwitchRunning),

    ProcCmdLabel(kAtMenuLabelInput),
    ProcCmdCall(Activate),
    ProcCmdSetRoutine(WatchHeader),

    ProcCmdLabel(kAtMenuLabelFadeOut),
    ProcCmdCall(FadeOut16),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdGoto(kAtMenuLabelDispatch),

    ProcCmdLabel(kAtMenuLabelSaveFadeOut),
    ProcCmdCall(FadeOut8),
    ProcCmdRepeatWhile(FadeOutRunning),

    ProcCmdLabel(kAtMenuLabelDispatch),
    ProcCmdCall(Dispatch),
    ProcCmdYield(),
    ProcCmdCall(AfterDispatch),
    ProcCmdHalt(),

    // The feature submenu: no entry leads here.
    ProcCmdLabel(kAtMenuLabelFeatures),
    ProcCmdCall(OpenFeatureMenu),
    ProcCmdLabel(kAtMenuLabelFeatureInput),
    ProcCmdSetRoutine(FeatureMenuInput),

    ProcCmdLabel(kAtMenuLabelBack),
    ProcCmdCall(AtMenuInit),
    ProcCmdCall(FadeIn16),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdGoto(kAtMenuLabelInput),

    ProcCmdLabel(kAtMenuLabelBackFromSave),
    ProcCmdCall(AtMenuInit),
    ProcCmdCall(FadeIn8),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdGoto(kAtMenuLabelInput),

    ProcCmdLabel(kAtMenuLabelBegin),
    ProcCmdCall(BeginChapter),

    ProcCmdLabel(kAtMenuLabelLeave),
    ProcCmdCall(FadeOut8),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdSleep(1),

    ProcCmdLabel(kAtMenuLabelEnd),
    ProcCmdCall(EndScreen),
    ProcCmdYield(),
    ProcCmdCall(EndPreparationsOrReturn),
    ProcCmdYield(),
    ProcCmdCall(ReleaseMap),
    ProcCmdEnd(),
};

Proc* StartAtMenu() { return ProcSpawn(kAtMenuScript, 3); }

Proc* StartLinkArenaAtMenu() {
  Proc* menu = ProcSpawn(kAtMenuScript, 3);
  // The screen is built only after the script's first sleep, so the forbidden items and the old
  // team are gone before the unit list is made.
  StripLinkArenaForbiddenItems();
  ClearArenaTeamMemberList();
  return menu;
}

Proc* FindAtMenu() { return ProcFindByScript(kAtMenuScript); }

AtMenuState* AtMenuStateOf(Proc* menu) { return StateOf(menu); }

void StripLinkArenaForbiddenItems() {
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character) continue;
    bool removed = false;
    for (uint16_t& item : unit->items) {
      for (uint16_t kind : kAtMenuForbiddenArenaItems) {
        // The low byte holds the item's kind and the upper byte is ignored: a slot of 0x0581 has
        // the low byte 129, is on the list and is emptied whatever its upper byte says.
        if (item != 0 && (item & 0xFF) == kind) {
          item = 0;
          removed = true;
        }
      }
    }
    // Emptied slots leave gaps, so the inventory is closed up once, after all its slots have been
    // looked at.
    if (removed) CompactInventory(unit);
  }
}

bool IsPrepFeatureAvailable(int feature) {
  // Features 0 and 2 are offered everywhere, 1 depends on the difficulty and the chapter, and 3 or
  // an unknown number is refused.
  switch (feature) {
    case 0:
    case 2: return true;
    case 1: {
      if (gPlayState.flags & kPlayStateHard) return false;
      const ChapterInfo* info = GetChapterInfo(gPlayState.chapter);
      // The two bytes form one little-endian number, so bytes 0 and 1 give 256. The feature exists
      // when it is not 0; a chapter without data counts as having none.
      return info && (info->prepBytes130[0] | info->prepBytes130[1] << 8) != 0;
    }
    default: return false;
  }
}

bool IsPrepSaveAllowed() {
  return OnWorldMap() || gPlayState.chapter < kAtMenuFirstChapterWithoutSaving ||
         gPlayState.chapter > kAtMenuLastChapterWithoutSaving;
}

// The link arena answers first, so the availability checks apply to normal mode alone. Saving in
// chapter 40 off the world map gives 1375 instead of 1379; an id outside the table gives 0.
int AtMenuHeaderMessage(int entryId, bool linkArena) {
  if (entryId < 0 || entryId >= static_cast<int>(std::size(kAtMenuHeaderTexts))) return 0;
  if (linkArena) return kAtMenuHeaderTexts[entryId].linkArena;
  if (entryId == kAtMenuEntrySave && !IsPrepSaveAllowed()) return kAtMenuHeaderUnavailableMessage;
  if (entryId == kAtMenuEntrySupport && !IsPrepFeatureAvailable(kAtMenuSupportFeature))
    return kAtMenuHeaderUnavailableMessage;
  return kAtMenuHeaderTexts[entryId].normal;
}

void BuildAtMenuEntries(Proc* menu) {
  AtMenuState* s = StateOf(menu);
  const bool linkArena = IsLinkArenaMode();
  // Wipes the list's part of both maps, 13 columns by 20 rows, so that no word or frame of an
  // earlier screen remains.
  for (int bg = 0; bg < 2; ++bg) {
    uint16_t* map = BgMapBuffer(bg);
    for (int y = 0; y < kAtMenuListClearHeight; ++y)
      for (int x = 0; x < kAtMenuListClearWidth; ++x) map[y * 32 + x] = 0;
  }
  StartPrepMenuList(menu);
  AddPrepMenuEntry(kAtMenuEntryPickUnits, ChoosePickUnits, false, kAtMenuNamePickUnits, 0);
  AddPrepMenuEntry(kAtMenuEntryItems, ChooseItems, false, kAtMenuNameItems, 0);
  if (linkArena) {
    AddPrepMenuEntry(kAtMenuEntryLeaveArena, ChooseLeave, false, kAtMenuNameLeaveArena, 0);
  } else {
    // Rebuilt with one bit per available feature: 0 and 2 alone give 5, with feature 1 it is 7. On
    // an extra map it stays 0 and the support entry is left out.
    s->featureFlags = 0;
    if (!(gPlayState.flags & kPlayStateOnExtraMap)) {
      for (int feature = 0; feature < 4; ++feature)
        if (IsPrepFeatureAvailable(feature)) s->featureFlags |= static_cast<uint8_t>(1 << feature);
      AddPrepMenuEntry(kAtMenuEntrySupport, ChooseSupport, !IsPrepFeatureAvailable(kAtMenuSupportFeature),
                       kAtMenuNameSupport, 0);
    }
    // The same chapter test makes AtMenuCancel refuse B, so the entry and the button must be
    // changed together.
    AddPrepMenuEntry(kAtMenuEntryMap, ChooseLeave, gPlayState.chapter == kAtMenuChapterWithoutLeaving,
                     kAtMenuNameMap, 0);
    AddPrepMenuEntry(kAtMenuEntrySave, ChooseSave, !IsPrepSaveAllowed(), kAtMenuNameSave, 0);
  }
  SetPrepMenuCancel(AtMenuCancel);
  SetPrepMenuStart(AtMenuStartKey);
  RedrawPrepMenu(kAtMenuListColumn, linkArena ? kAtMenuListRowLinkArena : kAtMenuListRow);
  // Needs the entries to exist already. On the first build the highlighted id is 0, later it is
  // the one Dispatch saved.
  SelectPrepMenuEntry(s->highlightedId);
}

void StartPrepSubMenu(int kind, Proc* parent) {
  // Stored before the spawn so that the value is there whenever the new process takes its first
  // step.
  sPendingSubMenuKind = static_cast<uint8_t>(kind);
  ProcSpawnBlocking(kPrepSubMenuScript, parent);
}

int GetPrepMenuItemListTab() {
  // The tab lives in the menu's state, so it survives closing the item list but not the menu
  // itself. Without a menu the first tab, 0, is given.
  Proc* menu = FindAtMenu();
  return menu ? StateOf(menu)->itemListTab : 0;
}

void SetPrepMenuItemListTab(int tab) {
  // Without a running menu there is nowhere to keep the tab, and the call does nothing.
  if (Proc* menu = FindAtMenu()) StateOf(menu)->itemListTab = static_cast<uint8_t>(tab);
}

int GetPrepMenuConvoyTab() {
  // Kept apart from the item list's tab, so the two screens remember their places independently.
  Proc* menu = FindAtMenu();
  return menu ? StateOf(menu)->convoyTab : 0;
}

void SetPrepMenuConvoyTab(int tab) {
  if (Proc* menu = FindAtMenu()) StateOf(menu)->convoyTab = static_cast<uint8_t>(tab);
}
