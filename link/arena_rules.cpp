/*
 * Runs the page on which the player sets three on/off rules, and converts those rules between the
 * battle's rule byte, the saved settings and the picture. The low bits of gLinkArena.rulesByte are
 * the working state: setup fills them from the saved settings, drawing and the hand's place are
 * derived from them, and input writes them back each frame until B. Only leaving with B stores
 * them in the settings. The text slots must be cleared and the rule bits loaded before the page is
 * drawn.
 */
#include "link/arena_rules.h"

#include <initializer_list>

#include "data/arena_frame_tables.h"
#include "data/arena_results_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "flow/screen_display.h"
#include "link/arena_frame.h"
#include "link/arena_markers.h"
#include "link/arena_modes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/save/link_arena_save.h"

namespace {

constexpr uint32_t kRulesFrameMap = 0x087CEF58;
constexpr int kRulesGraphicsTileOffset = 0xF00;
constexpr int kRulesColorBank = 6;
constexpr int kRulesFrameObjectBank = 3;
constexpr int kRulesFrameObjectBanks = 4;
// BG1 scrolled so that the rule icons stand 2 pixels right of their cells.
constexpr int kRulesIconsScrollX = 254;

constexpr int kRulesTitleColumn = 6;
constexpr int kRulesFirstTitleRow = 6;
constexpr int kRulesMapRowsPerRule = 3;  // map rows from one rule to the next
// A map entry index, not a row: 192 is row 6 at 32 entries a row, and the 96 below is three such
// rows, so options share their titles' rows. These must move together with the title row and the
// row step.
constexpr int kRulesOptionsFirstEntry = 192;
constexpr int kRulesEntriesPerRule = 96;
constexpr int kRulesChosenColor = 2;
constexpr int kRulesOtherColor = 1;

// The help texts have consecutive message ids, one per rule: 1831, 1832 and 1833.
constexpr int kRulesFirstHelp = 1831;
// In pixels, and tied to the map rows: 48 is 8 * 6 and the step of 24 is 8 * 3.
constexpr int kRulesPointerY = 48;
constexpr int kRulesPointerStep = 24;
// The rule whose options stand beside their icons: the hand points at the
// icon, two columns before the text.
constexpr int kRulesShiftedRule = 1;
constexpr int kRulesShiftedColumns = 2;
// An option's column of 32 or more would put its text on the row below its
// title, a row lower than its neighbour and half over it ("Order" under
// "Score"). It stands on its title's row instead, 28 columns back: column
// 52 becomes 24 (x 192), right of the first option's widest text, with its
// icon in the two columns before it.
constexpr int kRulesWrappedColumnsBack = 28;
// Row 9, the title row of rule 1.
constexpr int kRulesIconRow = kRulesFirstTitleRow + kRulesMapRowsPerRule * kRulesShiftedRule;

// The map column an option's text starts at, on its title's row.
int OptionColumn(int rule, int option) {
  const int column = static_cast<int>(kArenaRules[rule].column[option]);
  return column >= kMapBufferWidth ? column - kRulesWrappedColumnsBack : column;
}

ArenaRulesScreenState* Screen(Proc* proc) { return ProcUserArea<ArenaRulesScreenState>(proc); }

int RuleValue(int rule) { return (gLinkArena.rulesByte >> rule) & 1; }

// Takes the option from rulesByte, so a changed value must be stored there before this is called.
void MovePointer(ArenaRulesScreenState* s) {
  const int rule = s->cursor;
  SetRulesPointer(s->pointer, rule, ArenaRulePointerX(rule, RuleValue(rule)),
                  ArenaRulePointerY(rule, RuleValue(rule)));
}

void RulesSetUp(Proc* proc) {
  ArenaRulesScreenState* s = Screen(proc);
  ClearLinkArenaBgs();
  ResetLinkArenaDisplay();
  StartScrollingBackdropBanded(proc, nullptr, 18, 2, 0);
  LoadArenaRulesGraphics();
  SelectLinkArenaFont();
  ReloadFontPalette();
  ResetFontTiles();
  ClearArenaTextSlots();

  // The screen shows the player's saved choice.
  LoadArenaRulesFromSettings();
  s->cursor = 0;
  s->pointer = StartRulesPointer(proc);
  DrawArenaRulesPage();
  MovePointer(s);
  StartArenaTitlePicture(proc, kArenaTitleRules, 0);
  SetArenaBlend();
  ShowLinkArenaMessage(kRulesFirstHelp, 1);
  RequestBgMapUpload(0xF);
}

// Runs each frame until B stops it. B is handled first, so other keys pressed in the same frame
// have no effect.
void RulesInput(Proc* proc) {
  ArenaRulesScreenState* s = Screen(proc);
  const uint16_t fresh = gKeyState->newPresses;
  // The cursor moves on repeated presses, while a rule flips only on a fresh one, so holding Left
  // or Right doesn't keep toggling it.
  const uint16_t repeated = gKeyState->repeated;
  if (fresh & kKeyB) {
    PlayLinkArenaSe(kArenaSoundBack);
    // Replaces only the three rule bits, because the other bits of this settings byte must survive
    // the write.
    gArenaWork.settings[0] = static_cast<uint8_t>((gArenaWork.settings[0] & ~kArenaRulesMask) |
                                                  (gLinkArena.rulesByte & kArenaRulesMask));
    WriteLinkArenaSettings(gArenaWork.settings);
    ProcStopRoutine(proc);
    return;
  }
  uint8_t values[kArenaRuleCount];
  GetArenaRules(values);
  bool changed = false;
  if ((repeated & kKeyUp) && s->cursor > 0) {
    --s->cursor;
    changed = true;
  }
  if ((repeated & kKeyDown) && s->cursor < kArenaRuleCount - 1) {
    ++s->cursor;
    changed = true;
  }
  // Left and Right each toggle: both in one frame cancel out.
  for (uint16_t key : {kKeyLeft, kKeyRight}) {
    if (!(fresh & key)) continue;
    // The cursor has already moved by now: Down and Right in one frame toggle the rule just
    // reached, not the one left.
    values[s->cursor] ^= 1;
    DrawArenaRuleOptions(s->cursor, values[s->cursor]);
    changed = true;
  }
  // Must come before MovePointer, which reads the chosen option back from rulesByte.
  SetArenaRules(values);
  if (!changed) return;
  PlayLinkArenaSe(kArenaSoundCursor);
  MovePointer(s);
  ShowLinkArenaMessage(kRulesFirstHelp + s->cursor, 1);
}

void ClearFadeBusy(Proc*) { ClearArenaFadeBusy(); }
void SetFadeBusy(Proc*) { SetArenaFadeBusy(); }
void EndBackdrop(Proc*) { EndScrollingBackdrop(); }

}  // namespace

// The fade flag is cleared only after the fade in and set again before the fade out, with input
// between them. The backdrop is ended last, after the fade to black.
const ProcCommand kRulesScreenScript[] = {
    ProcCmdCall(RulesSetUp),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ClearFadeBusy),
    ProcCmdSetRoutine(RulesInput),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(EndBackdrop),
    ProcCmdEnd(),
};

void GetArenaRules(uint8_t rules[kArenaRuleCount]) {
  for (int rule = 0; rule < kArenaRuleCount; ++rule) rules[rule] = (gLinkArena.rulesByte >> rule) & 1;
}

// Keeps bits 3-7 and uses only bit 0 of each entry: with a byte of 0xA8, rules {1, 0, 1} give
// 0xAD.
void SetArenaRules(const uint8_t rules[kArenaRuleCount]) {
  uint8_t byte = gLinkArena.rulesByte & static_cast<uint8_t>(~kArenaRulesMask);
  for (int rule = 0; rule < kArenaRuleCount; ++rule) byte |= static_cast<uint8_t>((rules[rule] & 1) << rule);
  gLinkArena.rulesByte = byte;
}

// Also refreshes the settings work copy, whose other bits RulesInput later writes back with the
// new choice.
void LoadArenaRulesFromSettings() {
  ReadArenaSettingsToWork();
  gLinkArena.rulesByte = static_cast<uint8_t>((gLinkArena.rulesByte & ~kArenaRulesMask) |
                                              (gArenaWork.settings[0] & kArenaRulesMask));
}

void LoadArenaRulesGraphics() {
  // The table holds one 4-byte address per language.
  DecompressRomData(RomAddressAt(kArenaRankingGraphicsTable + 4u * TextLanguage()),
                    kVramBase + static_cast<uint32_t>(BgTileBaseOffset(1) + kRulesGraphicsTileOffset));
  LoadRomColors(kArenaRankingColors, kRulesColorBank * kPaletteBytes, 16);
  DecompressRomData(RomAddressAt(kArenaFrameGraphicsTable + 4u * TextLanguage()), kArenaSpriteGraphicsVram);
  LoadRomColors(kArenaFramePalettes, (kFirstSpritePalette + kRulesFrameObjectBank) * kPaletteBytes,
                16 * kRulesFrameObjectBanks);
}

// Fills the maps of BG0, BG1 and BG2, but the upload requested through DrawArenaRuleOptions covers
// BG0 alone. The caller must request the others, as RulesSetUp does with 0xF.
void DrawArenaRulesPage() {
  SetBgScroll(1, kRulesIconsScrollX, 0);
  LoadRomTileBlockToMap(kRulesFrameMap, BgMapBuffer(2) + 5 * kMapBufferWidth + 1, 27, 1 << 12);
  // Titles and options in lines of their own.
  for (int rule = 0; rule < kArenaRuleCount; ++rule) {
    TextLine* title = &gLinkArena.textSlots[rule];
    ClearTextLine(title);
    DrawTextAt(title, 0, 0, GetMessageText(static_cast<int>(kArenaRules[rule].titleId)));
    PutTextLineOnMap(title, BgMapBuffer(0) +
                                (kRulesFirstTitleRow + kRulesMapRowsPerRule * rule) * kMapBufferWidth +
                                kRulesTitleColumn);
    DrawArenaRuleOptions(rule, RuleValue(rule));
  }
  // Each icon in the two columns before its option's text.
  for (int option = 0; option < 2; ++option) {
    PutRuleIconBlock(BgMapBuffer(1) + kRulesIconRow * kMapBufferWidth +
                         OptionColumn(kRulesShiftedRule, option) - kRulesShiftedColumns,
                     option == 1);
  }
}

// Redraws both options, since a toggle changes the colour of each. A value other than 0 or 1 would
// leave neither in the chosen colour.
void DrawArenaRuleOptions(int rule, int value) {
  if (rule < 0 || rule >= kArenaRuleCount) return;
  for (int option = 0; option < 2; ++option) {
    TextLine* line = &gArenaWork.workLines[2 * rule + option];
    ClearTextLine(line);
    DrawTextAt(line, 0, option == value ? kRulesChosenColor : kRulesOtherColor,
               GetMessageText(static_cast<int>(kArenaRules[rule].textId[option])));
    PutTextLineOnMap(line, BgMapBuffer(0) + kRulesOptionsFirstEntry + kRulesEntriesPerRule * rule +
                               OptionColumn(rule, option));
  }
  RequestBgMapUpload(1 << 0);
}

// In pixels, 8 per column. For rule 1 an option text at column 24 gives 8 * (24 - 2) = 176, the
// left edge of its icon's cells; the other rules point at the text itself. Out-of-range arguments
// give 0.
int ArenaRulePointerX(int rule, int option) {
  if (rule < 0 || rule >= kArenaRuleCount || option < 0 || option > 1) return 0;
  const int column = OptionColumn(rule, option);
  if (rule == kRulesShiftedRule) return static_cast<int16_t>(8 * (column - kRulesShiftedColumns));
  return static_cast<int16_t>(8 * column);
}

// Both options of a rule share a row, so the option is only range-checked. Rule 2 gives 48 + 24 *
// 2 = 96.
int ArenaRulePointerY(int rule, int option) {
  if (rule < 0 || rule >= kArenaRuleCount || option < 0 || option > 1) return 0;
  return kRulesPointerY + kRulesPointerStep * rule;
}
