/*
 * Runs the full-screen status page of the character in the world map's unit slot 0. The script
 * blanks the screen, pauses the map's logic, and loads the graphics, the unit and its texts. A
 * child process then keeps redrawing play time and gold while the main one waits for R or B.
 * Closing blanks the screen again before the scanline handler, the moving sprite and the pause are
 * undone. When the character has no unit its parts stay empty, but the page still runs and closes.
 */
#include "flow/world_map_lord_status.h"

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "events/text/face_portraits.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_setup.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "screens/status_pages.h"

namespace {

// The screen's graphics in the ROM.
constexpr uint32_t kLabelGraphicsTable = 0x090BF9FC;  // one entry per text language
constexpr uint32_t kLabelGraphicsVram = 0x06003000;
constexpr uint32_t kWindowPalettes = 0x0911C39C;  // BG palettes 6-8
// A byte offset to bank 6; the 48 colours fill three banks of 16.
constexpr int kWindowPaletteOffset = 6 * 32;
constexpr int kWindowPaletteColors = 48;
constexpr uint32_t kWindowMap = 0x0911C1C8;
constexpr int kWindowMapBase = 0x1000;
// Palette bank 6 and tile 0x180, which is where 0x3000 / 32 puts the label graphics.
constexpr int kStatusFrameBase = 0x6180;
constexpr uint32_t kBackdropTilesVram = kVramBase + 0xB000;
constexpr int kFacePaletteOffset = 2 * 32;

struct FramePiece {
  uint32_t address;
  int bg;
  int row;
  int column;
};
constexpr FramePiece kFramePieces[] = {
    {0x0911C2CC, 1, 14, 2}, {0x0911C328, 0, 3, 2},   {0x0911C358, 0, 9, 2},
    {0x0911C370, 0, 11, 2}, {0x0911C388, 2, 16, 25},
};

// The portrait on BG2 and the lord's map sprite.
constexpr int kPortraitRow = 3;
constexpr int kPortraitColumn = 4;
constexpr int kPortraitTileBase = 512;
constexpr int kStatusPortraitPalette = 13;
// The state bit that selects the portrait one id higher.
constexpr uint32_t kAltPortrait = 1u << 23;
constexpr int kMapSpriteX = 216;
constexpr int kMapSpriteY = 135;

// Texts on BG0: rows and columns.
constexpr int kStatusNameWidth = 8;  // text line columns
constexpr int kLordStatusNodeNameColumns = 9;
constexpr int kClassNameWidth = 9;
constexpr int kNodeNameAdvance = 5;
constexpr int kStatusLevelGlyphs = 36;  // and 37
constexpr int kExpIcon = 53;
constexpr int kStatusHpGlyphs = 34;  // and 35
constexpr int kSlashIcon = 22;
constexpr int kHundredOrMore = 100;
constexpr int kDashGlyph = 20;
constexpr int kGoldIcon = 30;
constexpr int kNoDescription = 1696;

constexpr int kHelpGraphicsPalette = 9;
constexpr uint32_t kHelpGraphicsVram = 0x06013000;
constexpr int kStatusLordSlot = 0;
constexpr int kFirstPlayerSlot = 1;
constexpr int kLastPlayerSlot = 63;
constexpr uint32_t kNotCounted = kUnitDead | kUnitGone;

LordStatusWindow* WindowOf(Proc* proc) { return ProcUserArea<LordStatusWindow>(proc); }

// A map row has 32 entries: row 10, column 19 is entry 339.
uint16_t* Bg0At(int row, int column) { return BgMapBuffer(0) + row * 32 + column; }

// Searches anew on each call and gives null when the character has no unit, so callers must check.
MapUnit* LordUnit() { return FindUnitByCharacter(GetWorldMapState().units[kStatusLordSlot].id); }

// Turns all layers off and fades the backdrop, itself black, by the full 16/16. It runs both
// before loading and before closing, so the rebuilding of video memory stays hidden.
void DarkenLordStatusScreen(Proc*) {
  ShowOnlyLayers(0);
  SetBlendEffect(kBlendDarken, 0, 0, 16);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendBackdropFirst(1);
  SetBackdropColor(0, 0, 0);
  RequestPaletteUpload();
}

// Must be matched by ResumeWorldMapLogic, which undoes the two steps in reverse order near the
// script's end.
void PauseWorldMapLogic(Proc*) {
  PauseLogicProcs();
  LockMapAnimations();
}

void LoadLordStatusScreen(Proc* proc) {
  // Every place the screen uses fits the default layout.
  ConfigureBackgrounds(nullptr);
  // Clears the three maps the page draws on; the mask 0x7 below uploads the same three.
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  RequestBgMapUpload(0x7);
  ResetMapUiGraphicsAlt();
  ApplyMapSpritePalettes();
  StartScrollingBackdrop(proc, ConsoleAddress<void>(kBackdropTilesVram), -1);
  DecompressRomData(RomAddressAt(kLabelGraphicsTable + 4u * TextLanguage()), kLabelGraphicsVram);
  LoadRomColors(kWindowPalettes, kWindowPaletteOffset, kWindowPaletteColors);
  LoadRomPlainTileBlockAt(kWindowMap, 1, 0, kWindowMapBase);
  for (const FramePiece& piece : kFramePieces) {
    // The limit is the rows left below the piece's start in a 32-row map: 18 for the piece at row
    // 14.
    LoadRomPlainTileBlockToMap(piece.address, BgMapBuffer(piece.bg) + piece.row * 32 + piece.column,
                               32 - piece.row, kStatusFrameBase);
  }
}

void StartTextColorCycleStep(Proc* proc) { StartTextColorCycle(proc); }

// A number right-aligned ending at `map`; 100 and more show two dashes in
// the two places before it.
void PutHpValue(uint16_t* map, int value) {
  // An HP byte of 0xC8 arrives as 200 and shows dashes; for the current HP they take columns 18
  // and 19, where two digits would stand.
  if (value >= kHundredOrMore) {
    PrintSpecialGlyphPair(map - 1, kTextColorValue, kDashGlyph, kDashGlyph);
  } else {
    PrintNumber(map, kTextColorValue, value);
  }
}

// Needs a unit with character and class; LoadLordStatusUnit returns before this call when there is
// none.
void DrawLordStatusTexts(LordStatusWindow* window) {
  MapUnit* unit = window->unit;
  ComputeBattleStatsForDisplay(unit, static_cast<int8_t>(UnitActiveWeaponSlot(unit)));
  const char* name = GetMessageText(unit->character->nameTextId);
  PutStringInRoom(&window->lines[0], Bg0At(10, 19), kTextColorNormal, 0, kStatusNameWidth * 8, 0, name);
  PutStringAt(nullptr, Bg0At(13, 17), kTextColorNormal, 0, kClassNameWidth,
              GetMessageText(unit->unitClass->nameTextId));
  PrintSpecialGlyphPair(Bg0At(15, 17), kTextColorLabel, kStatusLevelGlyphs, kStatusLevelGlyphs + 1);
  PutIcon(Bg0At(15, 21), kTextColorLabel, kExpIcon);
  PrintSpecialGlyphPair(Bg0At(17, 17), kTextColorLabel, kStatusHpGlyphs, kStatusHpGlyphs + 1);
  PutIcon(Bg0At(17, 21), kTextColorLabel, kSlashIcon);
  PrintNumber(Bg0At(15, 20), kTextColorValue, unit->level);
  PrintNumberOrDashes(Bg0At(15, 23), kTextColorValue, unit->exp);
  // The HP bytes read as unsigned, as the window shows them.
  PutHpValue(Bg0At(17, 19), static_cast<uint8_t>(UnitHp(unit)));
  PutHpValue(Bg0At(17, 23), static_cast<uint8_t>(UnitMaxHp(unit)));
  const char* node = GetNodeName(GetWorldMapState().units[kStatusLordSlot].node);
  // A node without a name leaves its place empty; the unit count below is drawn either way.
  if (node != nullptr) {
    PutStringInRoom(&window->lines[1], Bg0At(6, 3), kTextColorNormal, kNodeNameAdvance,
                    kLordStatusNodeNameColumns * 8, 0, node);
  }
  PrintNumber(Bg0At(9, 12), kTextColorValue, CountLordStatusUnits());
}

void LoadLordStatusUnit(Proc* proc) {
  LordStatusWindow* window = WindowOf(proc);
  window->unit = LordUnit();
  InitDefaultFont();
  ResetIconSlots();
  InitTextLine(&window->lines[0], kStatusNameWidth);
  InitTextLine(&window->lines[1], kLordStatusNodeNameColumns);
  // Set before the early return, so the record holds no stray pointer when there is no unit.
  window->mapSprite = nullptr;
  MapUnit* unit = window->unit;
  // Without a unit the function still uploads the maps, so the frames appear and the clock and
  // input go on as usual.
  if (unit == nullptr) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("lord status: the lord's character %d has no unit; the window shows no unit",
                 GetWorldMapState().units[kStatusLordSlot].id);
    }
    RequestBgMapUpload(0x7);
    return;
  }
  const int portrait = UnitPortraitId(unit) + ((unit->state & kAltPortrait) ? 1 : 0);
  ClearFaceLayers(0, BgMapBuffer(2) + kPortraitRow * 32 + kPortraitColumn, portrait, kPortraitTileBase,
                  kStatusPortraitPalette);
  const FaceData* face = GetFaceData(portrait);
  // The palette depends on whether the face record has a large portrait; a missing record also
  // takes the card palette.
  LoadRomColors(face != nullptr && face->portrait != nullptr ? kStatusFacePaletteRom : kStatusCardPaletteRom,
                kFacePaletteOffset, 16);
  // Ends the moving sprites already there, so the lord's is the one left on the page.
  MoveUnitEndAll();
  window->mapSprite = MoveUnitSpawnForUnitAt(unit, kMapSpriteX, kMapSpriteY);
  DrawLordStatusTexts(window);
  RequestBgMapUpload(0x7);
}

// Lower priority numbers lie in front: text on BG0, then the portrait on BG2, then BG1 and BG3.
// Those two share 3, where the lower background wins, so the window covers the backdrop. It blends
// at 13/16 with 3/16 of BG3, and this setting also replaces the darkening.
void SetLordStatusLayers(Proc*) {
  SetBgPriority(0, 1);
  SetBgPriority(1, 3);
  SetBgPriority(2, 2);
  SetBgPriority(3, 3);
  SetBlendEffect(kBlendAlpha, 13, 3, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
}

// Repeats in its own process because play time keeps running; just BG0 changes, so one map is
// uploaded.
void DrawLordStatusClock(Proc*) {
  DrawPlayTimeClock(Bg0At(15, 3), kTextColorValue, ReadPlayFrameCounter(), 0);
  PrintNumber(Bg0At(11, 11), kTextColorValue, GetPartyGold());
  PutIcon(Bg0At(11, 12), kTextColorLabel, kGoldIcon);
  RequestOneBgMapUpload(0);
}

const ProcCommand kLordStatusClockScript[] = {
    ProcCmdSetRoutine(DrawLordStatusClock),
    ProcCmdEnd(),
};

// Falls back to the fixed text both when the unit is missing and when its character has no
// description.
void NameHelpText(HelpBoxProc* box) {
  const MapUnit* unit = LordUnit();
  const int text = unit != nullptr ? unit->character->descriptionTextId : 0;
  box->textId = static_cast<uint16_t>(text != 0 ? text : kNoDescription);
}

void ClassHelpText(HelpBoxProc* box) {
  const MapUnit* unit = LordUnit();
  box->textId = static_cast<uint16_t>(unit != nullptr ? unit->unitClass->descriptionTextId : kNoDescription);
}

// The help list: the name and the class, at the places they are drawn.
extern const HelpItem kLordStatusHelp[2];
// The first two pointers link the entries to each other, name above class. Positions are tiles
// times 8: column 19, row 10 becomes pixel (152, 80).
const HelpItem kLordStatusHelp[2] = {
    {nullptr, &kLordStatusHelp[1], nullptr, nullptr, 19 * 8, 10 * 8, 0, nullptr, NameHelpText},
    {&kLordStatusHelp[0], nullptr, nullptr, nullptr, 17 * 8, 13 * 8, 0, nullptr, ClassHelpText},
};

// R is handled first and returns, so pressing R and B together opens the help and leaves the page
// open.
void LordStatusInput(Proc* proc) {
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyR) {
    LoadHelpBoxGfx(ConsoleAddress<void>(kHelpGraphicsVram), kHelpGraphicsPalette);
    StartHelpItemBrowser(&kLordStatusHelp[0], proc);
    // The browser takes its first step in this frame: the R that opened it
    // must not close it again.
    gKeyState->newPresses &= static_cast<uint16_t>(~kKeyR);
    return;
  }
  if (pressed & kKeyB) {
    // Blanks the screen before the routine stops, so the clean-up steps that follow run unseen.
    DarkenLordStatusScreen(proc);
    PlayInterfaceSound(kSoundCancel);
    ProcStopRoutine(proc);
  }
}

// Removes the scanline handler, so none keeps running once the page is gone.
void LordStatusFinish(Proc*) { InstallVCountHandler(nullptr); }
void EndLordStatusMapSprites(Proc*) { MoveUnitEndAll(); }
void ResumeWorldMapLogic(Proc*) {
  UnlockMapAnimations();
  ResumeLogicProcs();
}
// Registered as the end callback at the script's start and not run as a step, so it does not
// depend on the script reaching its last commands.
void LordStatusOnEnd(Proc*) { EndScrollingBackdrop(); }

}  // namespace

// The order matters: the sleep after darkening lets the black screen appear before video memory is
// overwritten, and the unit is loaded after the step that clears the maps. The script stays at
// LordStatusInput until B stops that routine.
const ProcCommand kLordStatusScript[] = {
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(LordStatusOnEnd),
    ProcCmdCall(DarkenLordStatusScreen),
    ProcCmdCall(PauseWorldMapLogic),
    ProcCmdSleep(1),
    ProcCmdCall(LoadLordStatusScreen),
    ProcCmdCall(StartTextColorCycleStep),
    ProcCmdCall(LoadLordStatusUnit),
    ProcCmdCall(SetLordStatusLayers),
    ProcCmdStartChild(kLordStatusClockScript),
    ProcCmdSetRoutine(LordStatusInput),
    ProcCmdCall(LordStatusFinish),
    ProcCmdCall(EndLordStatusMapSprites),
    ProcCmdCall(ResumeWorldMapLogic),
    ProcCmdEnd(),
};

// Blocking, so the parent waits until the page has closed.
void StartWorldMapLordStatus(Proc* parent) { ProcSpawnBlocking(kLordStatusScript, parent); }

// Counts slots 1 to 63, both included, that hold a character and are neither dead nor gone: three
// units with one dead give 2. The lord counts too when in one of these slots.
int CountLordStatusUnits() {
  int count = 0;
  for (int slot = kFirstPlayerSlot; slot <= kLastPlayerSlot; ++slot) {
    const MapUnit* unit = UnitBySlot(slot);
    if (unit != nullptr && unit->character != nullptr && !(unit->state & kNotCounted)) ++count;
  }
  return count;
}
