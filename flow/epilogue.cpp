/*
 * Shows what became of the army's characters, one page at a time. The main proc walks a list of
 * entries and picks the next one whose units are present and not yet shown, with a page for two
 * when both living characters are each other's chosen support partner. A blocking child slides the
 * portraits, titles and counters in from the right, and a second one types the text, which for a
 * fallen character is composed from the defeat record. Selection, page and text have separate proc
 * records, while the text lines and page buffers are shared, so each stage must finish before the
 * next begins. The list's end, or Start once the game has been completed, leads to a fade to
 * black.
 */
#include "flow/epilogue.h"

#include <cstring>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/numbers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/save/play_records.h"
#include "rules/supports.h"
#include "rules/unit_table.h"

TextLine gEpilogueLines[kEpilogueLineCount];
// Off-screen maps for one page: words in A, panel in B, frame in C. They are composed once, and
// the slide then only copies them to the backgrounds at a new column each frame.
uint16_t gEpiloguePageBuffers[3][32 * 32];
// Holds the composed text while it is being typed, so it must stay unchanged until the text proc
// has ended.
char gFallenTextBuffer[kFallenTextBufferSize];

namespace {

// Pictures.
constexpr uint32_t kEpilogueFrameTiles = 0x090C08EC;
constexpr uint32_t kEpilogueFrameTilesVram = kVramBase + 0x4C00;
constexpr uint32_t kEpilogueBackdropVram = kVramBase + 0x8000;  // background 3's tiles
constexpr uint32_t kEpilogueFrameColors = 0x090C08AC;           // banks 12-13
// The backdrop is the scanline effects' picture, its colours in banks 14-15.
constexpr uint32_t kTopBar = 0x090C1188;
constexpr uint32_t kBottomBar = 0x090C1204;
constexpr uint32_t kSingleFrame = 0x090C13A0;  // buffer C
constexpr uint32_t kSinglePanel = 0x090C1280;  // buffer B
constexpr uint32_t kPairFrame = 0x090C160C;
constexpr uint32_t kPairPanel = 0x090C14E8;
constexpr int kFrameTileBase = 0xC260;  // palette 12, the frame tiles at 0x06004C00
constexpr int kBackdropPalette = 14;
constexpr int kBackdropRows = 20;
constexpr int kTopBarRow = 0;
constexpr int kBottomBarRow = 18;

// Messages.
constexpr int kMsgBattlesLabel = 1281;
constexpr int kMsgWinsLabel = 1282;
constexpr int kMsgThirdLabel = 1283;
constexpr int kMsgFallenPrefix = 1972;
constexpr int kMsgFallenSuffix = 72;
constexpr int kMsgFallenAltPrefix = 1973;
constexpr int kMsgFallenAltSuffix = 1974;

// Script labels of the main proc.
constexpr uint16_t kEpilogueLabelNextPage = 0;
constexpr uint16_t kEpilogueLabelAfterPage = 99;
constexpr uint16_t kEpilogueLabelEnd = 100;

constexpr int kEpilogueFadeSpeed = 4;
constexpr int kEpilogueEndFadeSpeed = 2;
constexpr int kEndMusicFadeSpeed = 7;
constexpr int kGlyphDelay = 4;
// Keeps a number to three digits, which is all that fits between one label and the next.
constexpr int kCounterCap = 999;

// Text lines and where they go.
constexpr int kTextLineWidth = 26;
constexpr int kTitleLineWidth = 15;
constexpr int kLabelLineWidth = 10;
constexpr int kTitleWidth = 120;  // pixels the title is centred in
constexpr int kTextColumn = 2;
constexpr int kFirstTextRow = 6;
// 32 pixels are four tiles, the same distance as kNumberSpacing. The two have to change together
// or the numbers drift away from their labels.
constexpr int kLabelSpacing = 32;  // pixels from one label to the next
constexpr int kNumberSpacing = 4;  // columns
constexpr int kEpilogueTitleColor = 0;
constexpr int kEpilogueNumberColor = 2;
constexpr int kEpilogueLabelColor = 3;

// Portraits.
constexpr int kSingleFaceX = 416;
constexpr int kSingleFaceY = 56;
constexpr uint32_t kSingleFaceBits = 0x502;
constexpr int kPairFaceAX = 304;  // where the pair's portraits start; they slide 240 pixels
constexpr int kPairFaceBX = 416;
constexpr int kPairFaceY = 48;
constexpr uint32_t kPairFaceABits = 0x503;
constexpr uint32_t kPairFaceBBits = 0x502;
// Keeps the position within nine bits and on a multiple of 8, so a start beyond the 240-pixel
// screen remains a valid sprite position.
constexpr int kFaceXMask = 0x1F8;
constexpr int kFallenFacePalette = 22;  // face slot 0's sprite palette
constexpr int kFallenGrey = 192;

// The slide: every layer moves in from the right.
constexpr int kSlideWidth = 30;
constexpr int kFrameRow = 2;
constexpr int kFrameHeight = 16;
constexpr int kPanelHeight = 18;
constexpr int kWordsHeight = 20;
constexpr int kPairBlendDelay = 16;
constexpr int kPairBlendSteps = 8;  // the counter runs 4 frames a step

EpilogueState* StateOf(Proc* proc) { return ProcUserArea<EpilogueState>(proc); }
EpiloguePage* PageOf(Proc* proc) { return ProcUserArea<EpiloguePage>(proc); }
EpilogueTextState* TextOf(Proc* proc) { return ProcUserArea<EpilogueTextState>(proc); }

uint16_t* PageBuffer(int n) { return gEpiloguePageBuffers[n]; }
uint16_t* At(uint16_t* map, int row, int column) { return map + row * kMapBufferWidth + column; }

bool IsDead(const MapUnit* unit) { return unit->state & kUnitDead; }

// ---- Selection ----

bool IsShown(const EpilogueState* s, int character) {
  // One bit for each character, 32 to a word: character 40 is bit 8 of word 1.
  return s->shown[character >> 5] >> (character & 31) & 1;
}
void MarkShown(EpilogueState* s, int character) { s->shown[character >> 5] |= 1u << (character & 31); }

// The character's unit in the army's slots 1..63; null when it never
// joined or has left.
MapUnit* ArmyUnitOf(int character) {
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && UnitCharacterNumber(unit) == character) return unit->state & kUnitGone ? nullptr : unit;
  }
  return nullptr;
}

// The list may name the two in either order. The search needs the list's start, not the current
// entry, to find a pair's page wherever it stands.
bool ListHasPair(const EpilogueEntry* entry, int a, int b) {
  for (; entry->kind != kEpilogueEnd; ++entry) {
    if ((entry->characterA == a && entry->characterB == b) ||
        (entry->characterA == b && entry->characterB == a))
      return true;
  }
  return false;
}

// Decides on one entry and leaves the units it found in the state, where the page and text
// starters read them. A refused entry can leave a unit behind as well, so SelectEpilogueEntry
// clears both before each try.
bool AcceptEpilogueEntry(EpilogueState* s, const EpilogueEntry* entry) {
  // Character B is 0 when the entry has only one character. A pair is refused if either of the two
  // has had a page already, so nobody appears twice.
  if (IsShown(s, entry->characterA) || (entry->characterB && IsShown(s, entry->characterB))) return false;
  s->unitA = ArmyUnitOf(entry->characterA);
  if (!s->unitA) return false;
  if (entry->kind == kEpiloguePair) {
    s->unitB = ArmyUnitOf(entry->characterB);
    if (!s->unitB) return false;
    // It takes a highest-level support between exactly these two, and both alive.
    // ShowPairedEpilogue therefore has no case for a fallen portrait.
    return GetEpiloguePartner(s->unitA) == entry->characterB && !IsDead(s->unitA) && !IsDead(s->unitB);
  }
  // Any other kind needs just its first unit. StartEpiloguePage shows no picture for it, so it
  // consists of the text alone.
  if (entry->kind != kEpilogueSingle) return true;
  const int partner = GetEpiloguePartner(s->unitA);
  if (partner == 0) return true;
  const MapUnit* partnerUnit = FindUnitByCharacter(partner);
  if (!partnerUnit) {
    static bool sLogged;
    if (!sLogged) {
      sLogged = true;
      LogWarning("epilogue: character %d's support partner %d has no unit; taken as no partner",
                 entry->characterA, partner);
    }
    return true;
  }
  // A death on either side rules the pair's page out, so the single page has to be shown here or
  // the character would get none.
  if (IsDead(s->unitA) || IsDead(partnerUnit)) return true;
  // The pair's page is shown instead, when the list has one.
  return !ListHasPair(s->listStart, entry->characterA, partner);
}

// ---- The main proc ----

void LoadEpilogueBackground() {
  LoadRomColors(kEpilogueFrameColors, kPaletteBytes * 12, 2 * kColorsPerPalette);
  LoadRomColors(kBackdropPalettesRom, kPaletteBytes * kBackdropPalette, 2 * kColorsPerPalette);
  const int firstTile = BgTileIndexOfAddress(3, static_cast<int>(kEpilogueBackdropVram - kVramBase));
  // Each map cell combines palette 14 in its top four bits with a tile number, counted on from the
  // first backdrop tile.
  PutTileIndexRect(BgMapBuffer(3), kBackdropPalette << 12 | firstTile, kMapBufferWidth, kBackdropRows);
  LoadRomPlainTileBlockAt(kTopBar, 2, kTopBarRow, kFrameTileBase);
  LoadRomPlainTileBlockAt(kBottomBar, 2, kBottomBarRow, kFrameTileBase);
  RequestBgMapUpload(1 << 2 | 1 << 3);
}

void SetupEpilogue(Proc* proc) {
  EpilogueState* s = StateOf(proc);
  ConfigureBackgrounds(nullptr);
  UpdateFaceSlotsPerFrame();
  DecompressRomData(kEpilogueFrameTiles, kEpilogueFrameTilesVram);
  DecompressRomData(kBackdropTilesRom, kEpilogueBackdropVram);
  ClearBlendEffect();
  ResetEpilogueSelection(s);
}

void RunEpilogueList(Proc* proc) {
  // Runs before the first page and again after each one. When nothing is left to show, even at the
  // very start, the script jumps straight to its closing fade.
  if (!SelectEpilogueEntry(StateOf(proc))) ProcGotoLabel(proc, kEpilogueLabelEnd);
}

void ClearEpiloguePage(Proc*) {
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  FillBgMap(BgMapBuffer(2), 0);
  ClearTalkAndFaces();
  ProcTerminateAllByScript(kEpilogueTextScript);
  // The top and bottom bars share background 2 with the frame that was just cleared, so they are
  // drawn again for every page.
  LoadEpilogueBackground();
  RequestBgMapUpload(1 << 0 | 1 << 1 | 1 << 2);
}

void StartEpiloguePage(Proc* proc) {
  EpilogueState* s = StateOf(proc);
  const uint8_t kind = s->current->kind;
  if (kind != kEpilogueSingle && kind != kEpiloguePair) return;
  // The page's script begins with a yield, which gives the lines below time to fill in its record
  // before ShowSingleEpilogue or ShowPairedEpilogue reads it. StartEpilogueText relies on the same
  // thing.
  Proc* page = ProcSpawnBlocking(
      kind == kEpilogueSingle ? kSingleEpiloguePageScript : kPairedEpiloguePageScript, proc);
  EpiloguePage* p = PageOf(page);
  p->unitA = s->unitA;
  p->unitB = kind == kEpiloguePair ? s->unitB : nullptr;
  p->entry = s->current;
}

void StartEpilogueText(Proc* proc) {
  EpilogueState* s = StateOf(proc);
  EpilogueTextState* t = TextOf(ProcSpawnBlocking(kEpilogueTextScript, proc));
  t->entry = s->current;
  t->unitA = s->unitA;
  t->unitB = s->unitB;
}

void FadeIn(Proc*) { StartBrightnessFadeIn(kEpilogueFadeSpeed); }
void FadeOut(Proc*) { StartBrightnessFadeOut(kEpilogueFadeSpeed); }
int IsFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int IsFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }

void FadeOutToEnd(Proc*) {
  FadeOutMusic(kEndMusicFadeSpeed);
  StartBrightnessFadeOut(kEpilogueEndFadeSpeed);
}

// Darkened to black, so that the screen stays black for what follows.
void FinishEpilogue(Proc*) {
  ConfigureBackgrounds(nullptr);
  ClearTalkAndFaces();
  ProcTerminateAllByScript(kEpilogueTextScript);
  // Darkening by 16 sixteenths turns the layers chosen below fully black, so showing them all
  // again at the end reveals nothing.
  SetBlendEffect(kBlendDarken, 0, 0, 16);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendSecondTargets(0, 0, 0, 0, 0);
  ShowAllLayers();
}

// ---- Pages ----

void InitEpilogueTextLines() {
  // Every page sets its lines up afresh, including those the text proc will type on, so a page has
  // to be shown before its text starts.
  InitDefaultFont();
  for (int i = 0; i < kEpilogueTextLines; ++i) InitTextLine(&gEpilogueLines[i], kTextLineWidth);
  InitTextLine(&gEpilogueLines[kEpilogueTitleLineA], kTitleLineWidth);
  InitTextLine(&gEpilogueLines[kEpilogueTitleLineB], kTitleLineWidth);
  InitTextLine(&gEpilogueLines[kEpilogueLabelLineA], kLabelLineWidth);
  InitTextLine(&gEpilogueLines[kEpilogueLabelLineB], kLabelLineWidth);
}

uint16_t Capped(uint32_t count) { return static_cast<uint16_t>(count >= kCounterCap ? kCounterCap : count); }

// A character the game keeps no record for shows zeros.
EpilogueCounters ReadEpilogueCounters(const MapUnit* unit) {
  const CharacterRecord* record = GetCharacterRecord(UnitCharacterNumber(unit));
  if (!record) return {};
  return {Capped(ReadRecordField(record, kRecordBattles)), Capped(ReadRecordField(record, kRecordKills)),
          static_cast<uint16_t>(ReadRecordField(record, kRecordLosses))};
}

// The title is centred in 120 pixels, which is the full width of its 15-tile line.
void PutEpilogueTitle(int line, uint16_t* map, int character) {
  const char* text = GetMessageText(GetEpilogueTitleMessage(character));
  DrawTextInRoom(&gEpilogueLines[line], 0, kTitleWidth, kEpilogueTitleColor, text);
  PutTextLineOnMap(&gEpilogueLines[line], map);
}

// The three labels, and each number right after its label's first column.
void PutEpilogueCounters(int line, uint16_t* map, const EpilogueCounters& counters) {
  TextLine* labels = &gEpilogueLines[line];
  DrawTextAt(labels, 0, kEpilogueLabelColor, GetMessageText(kMsgBattlesLabel));
  DrawTextAt(labels, kLabelSpacing, kEpilogueLabelColor, GetMessageText(kMsgWinsLabel));
  DrawTextAt(labels, 2 * kLabelSpacing, kEpilogueLabelColor, GetMessageText(kMsgThirdLabel));
  PutTextLineOnMap(labels, map);
  const int values[] = {counters.battles, counters.wins, counters.third};
  // Label i starts at column 4i and its number at 4i + 1. As PrintNumber wants the last digit's
  // cell, the digit count is added: 57 under the second label ends at column 4 + 2 = 6, and 999 at
  // 7, right before the third label at 8.
  for (int i = 0; i < 3; ++i)
    PrintNumber(map + kNumberSpacing * i + CountDecimalDigits(values[i]), kEpilogueNumberColor, values[i]);
}

void LoadEpiloguePageBuffers(uint32_t frame, uint32_t panel) {
  // Clears all three buffers, the words included, so it has to come before the titles and counters
  // are put into buffer A.
  std::memset(gEpiloguePageBuffers, 0, sizeof gEpiloguePageBuffers);
  LoadRomTileBlockToMap(frame, PageBuffer(kEpiloguePageBufferC), kMapBufferWidth, kFrameTileBase);
  LoadRomTileBlockToMap(panel, PageBuffer(kEpiloguePageBufferB), kMapBufferWidth, kFrameTileBase);
}

int PortraitOf(const MapUnit* unit) { return unit->character->portraitId; }

void ShowSingleEpilogue(Proc* proc) {
  EpiloguePage* p = PageOf(proc);
  InitEpilogueTextLines();
  p->a = ReadEpilogueCounters(p->unitA);
  p->b = p->unitB ? ReadEpilogueCounters(p->unitB) : EpilogueCounters{};
  LoadEpiloguePageBuffers(kSingleFrame, kSinglePanel);
  uint16_t* words = PageBuffer(kEpiloguePageBufferA);
  PutEpilogueTitle(kEpilogueTitleLineA, At(words, 3, 1), p->entry->characterA);
  PutEpilogueCounters(kEpilogueLabelLineB, At(words, 1, 17), p->a);
  StartFaceNoAnim(0, PortraitOf(p->unitA), kSingleFaceX, kSingleFaceY, kSingleFaceBits);
  if (IsDead(p->unitA)) {
    // Changes the colours of the portrait's palette only: the mask has just bit 22 set, so the
    // frame, the backdrop and the words keep theirs.
    SnapshotPaletteForFade(kFallenFacePalette);
    ApplyPaletteFade(kFallenGrey, kFallenGrey, kFallenGrey, 1u << kFallenFacePalette);
  }
  p->slideStep = 0;
  ClearBlendEffect();
}

void ShowPairedEpilogue(Proc* proc) {
  EpiloguePage* p = PageOf(proc);
  InitEpilogueTextLines();
  p->a = ReadEpilogueCounters(p->unitA);
  p->b = ReadEpilogueCounters(p->unitB);
  LoadEpiloguePageBuffers(kPairFrame, kPairPanel);
  uint16_t* words = PageBuffer(kEpiloguePageBufferA);
  PutEpilogueTitle(kEpilogueTitleLineA, At(words, 3, 1), p->entry->characterA);
  PutEpilogueCounters(kEpilogueLabelLineA, At(words, 1, 17), p->a);
  // The second character's words mirror the first's: the title goes to the lower right and the
  // counters to the lower left, while the first has its title on the left and its counters on the
  // right.
  PutEpilogueTitle(kEpilogueTitleLineB, At(words, 17, 14), p->entry->characterB);
  PutEpilogueCounters(kEpilogueLabelLineB, At(words, 17, 1), p->b);
  StartFaceNoAnim(0, PortraitOf(p->unitA), kPairFaceAX, kPairFaceY, kPairFaceABits);
  StartFaceNoAnim(1, PortraitOf(p->unitB), kPairFaceBX, kPairFaceY, kPairFaceBBits);
  p->slideStep = 0;
  ClearBlendEffect();
}

// The page's layers at `step` tiles in; true once in place.
bool SlideEpilogueLayers(int step) {
  const int x = kSlideWidth - step;
  // Background 2 is not cleared here because it also carries the bars. The frame only covers rows
  // 2 to 17, between the top bar at row 0 and the bottom one at row 18.
  FillBgMap(BgMapBuffer(1), 0);
  BlitTileRectToBgMap(PageBuffer(kEpiloguePageBufferC), 0, 1, 2, x, kFrameRow, kSlideWidth, kFrameHeight);
  BlitTileRectToBgMap(PageBuffer(kEpiloguePageBufferB), 0, 1, 1, x, kFrameRow, kSlideWidth, kPanelHeight);
  // The words cover rows 0 to 19 of background 0, the same map the typed text uses. A slide still
  // running would wipe the text's rows, one reason why the page proc blocks the script.
  BlitTileRectToBgMap(PageBuffer(kEpiloguePageBufferA), 0, 0, 0, x, 0, kSlideWidth, kWordsHeight);
  RequestBgMapUpload(1 << 0 | 1 << 1 | 1 << 2);
  return step == kEpilogueSlideInPlace;
}

// Steps come from a table, one a frame, so the table sets the slide's pace. The slide ends only on
// the value kEpilogueSlideInPlace, so a changed table must still reach it.
int NextSlideStep(EpiloguePage* p) { return EpilogueSlideTable[p->slideStep++]; }

// A portrait moves 8 pixels a tile of the slide.
int FaceXAt(int startX, int step) { return (startX - 8 * step) & kFaceXMask; }

void SlideSingleEpiloguePage(Proc* proc) {
  const int step = NextSlideStep(PageOf(proc));
  // Moves with the layers: at step 30 the portrait is at 416 - 240 = 176, while the layers have
  // reached column 0.
  SetFacePosition(0, FaceXAt(kSingleFaceX, step), kSingleFaceY);
  if (SlideEpilogueLayers(step)) ProcStopRoutine(proc);
}

void SlidePairedEpiloguePage(Proc* proc) {
  const int step = NextSlideStep(PageOf(proc));
  SetFacePosition(0, FaceXAt(kPairFaceAX, step), kPairFaceY);
  SetFacePosition(1, FaceXAt(kPairFaceBX, step), kPairFaceY);
  if (SlideEpilogueLayers(step)) ProcStopRoutine(proc);
}

void StartPairedEpilogueBlend(Proc* proc) {
  SetBlendEffect(kBlendAlpha, kBlendWeightMax, 0, 0);
  // No layer is listed as a first target. Sprites in semi-transparent mode blend without being
  // listed, here with background 2.
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 0, 0);
  PageOf(proc)->blendCounter = 0;
}

void StepPairedEpilogueBlend(Proc* proc) {
  EpiloguePage* p = PageOf(proc);
  // The counter runs from 0 to 32 and the weight rises by one every four frames. The two weights
  // always add up to kBlendWeightMax.
  const int weight = p->blendCounter / 4;
  SetBlendEffect(kBlendAlpha, kBlendWeightMax - weight, weight, 0);
  // Checked after the blend is set, so the last mix, with a weight of 8 for background 2, is
  // applied and stays until the next page clears the effect.
  if (weight == kPairBlendSteps) ProcStopRoutine(proc);
  ++p->blendCounter;
}

// ---- The text ----

void InitEpilogueText(Proc* proc) {
  EpilogueTextState* t = TextOf(proc);
  t->line = 0;
  t->delay = kGlyphDelay;
  t->glyphDelay = kGlyphDelay;
  for (int i = 0; i < kEpilogueTextLines; ++i) {
    ClearTextLine(&gEpilogueLines[i]);
    // The empty lines are put on the map once, at rows 6, 8 and so on. Typing then only draws into
    // the lines' tiles, so the map needs no further upload.
    PutTextLineOnMap(&gEpilogueLines[i], At(BgMapBuffer(0), kFirstTextRow + 2 * i, kTextColumn));
  }
  RequestOneBgMapUpload(0);
  const char* text = nullptr;
  if (t->unitA && IsDead(t->unitA)) text = GetFallenEpilogueText(t->entry->characterA);
  // A fallen character without a record gets no composed text and falls back to the entry's own
  // message. The pointer leads into a shared buffer that is read glyph by glyph over many frames,
  // so no other message may be decoded while the text is being typed.
  t->position = text ? text : GetMessageText(static_cast<int>(t->entry->message));
}

// The title and label lines are in the same array, so the index must not run past the text lines.
// An extra line break keeps it on the last one.
void NextEpilogueTextLine(EpilogueTextState* t) {
  if (t->line + 1 < kEpilogueTextLines) {
    ++t->line;
  } else {
    static bool sLogged;
    if (!sLogged) {
      sLogged = true;
      LogWarning("epilogue: a text has more than %d lines; the rest goes on the last", kEpilogueTextLines);
    }
  }
  SetTextCursorAndColor(&gEpilogueLines[t->line], 0, 0);
}

void TypeEpilogueText(Proc* proc) {
  EpilogueTextState* t = TextOf(proc);
  // Kept: during the first play-through Start does nothing.
  if ((gKeyState->newPresses & kKeyStart) && HasCompletedGameMark()) {
    // The parent is waiting for this proc. Its place in the script is moved first, so that when
    // this proc ends it goes on at the closing fade instead of the pause and the next page.
    ProcGotoLabel(proc->parent, kEpilogueLabelEnd);
    ProcStopRoutine(proc);
    return;
  }
  // With a delay of 4, three calls return here and the fourth goes on. A delay of 0 would take a
  // code on every call.
  if (t->delay > 0 && --t->delay > 0) return;
  SelectFont(nullptr);
  const uint8_t code = static_cast<uint8_t>(*t->position);
  if (code == 0) {
    ProcStopRoutine(proc);
    return;
  }
  // Code 0 ends the text and code 1 starts a new line. Codes 4 to 7 draw nothing but still cost
  // one delay, and anything else is taken as a two-byte glyph.
  if (code == 1) {
    NextEpilogueTextLine(t);
    ++t->position;
  } else if (code >= 4 && code <= 7) {
    ++t->position;
  } else {
    t->position = DrawTwoByteGlyph(&gEpilogueLines[t->line], t->position);
  }
  t->delay = t->glyphDelay;
}

// ---- The fallen text ----

struct FallenTextWriter {
  int used;
  bool cut;
};

void AppendFallenText(FallenTextWriter* w, const char* text) {
  for (; *text; ++text) {
    // One byte is always kept back for the closing zero that ComposeFallenEpilogueText writes at
    // `used`.
    if (w->used >= kFallenTextBufferSize - 1) {
      w->cut = true;
      return;
    }
    gFallenTextBuffer[w->used++] = *text;
  }
}

// The table ends at character 0. A character it does not name gets the plain wording.
uint8_t FallenTextKindOf(int character) {
  for (const FallenTextKind& entry : FallenTextKindTable) {
    if (entry.character == 0) break;
    if (entry.character == character) return entry.kind;
  }
  return kFallenTextPlain;
}

// Each text is decoded into the shared message buffer, so each is copied
// before the next is decoded.
const char* ComposeFallenEpilogueText(int prefix, const CharacterRecord* record, int suffix) {
  FallenTextWriter w = {0, false};
  AppendFallenText(&w, GetMessageText(prefix));
  // The line break code of TypeEpilogueText: the prefix gets the first line, and the place with
  // the suffix starts the next.
  AppendFallenText(&w, "\x01");
  // The same field holds a world map node for a defeat in a skirmish and a chapter otherwise, so
  // the flag decides which kind of name is looked up.
  const int place = static_cast<int>(ReadRecordField(record, kRecordDefeatChapter));
  const char* name = ReadRecordField(record, kRecordDefeatInSkirmish)
                         ? GetNodeName(place)
                         : GetMessageText(GetChapterInfo(place)->titleTextId);
  // The suffix starts with the title's full stop: an exclamation mark ends
  // the sentence instead. Kept: only the "!" right before the title's end
  // counts, so "!!" also skips one.
  int skip = 0;
  for (const char* c = name; *c; ++c) {
    if (c[0] == '!' && c[1] == 0) ++skip;
  }
  AppendFallenText(&w, name);
  const char* tail = GetMessageText(suffix);
  // For a title such as "Halt!" skip is 1 and the suffix loses its first byte. The test on *tail
  // keeps an empty suffix from being overrun.
  for (; skip > 0 && *tail; --skip) ++tail;
  AppendFallenText(&w, tail);
  gFallenTextBuffer[w.used] = 0;
  if (w.cut) {
    static bool sLogged;
    if (!sLogged) {
      sLogged = true;
      LogWarning("epilogue: a fallen text is longer than its %d-byte buffer and is cut there",
                 kFallenTextBufferSize);
    }
  }
  return gFallenTextBuffer;
}

}  // namespace

// The next entry is chosen while the old page is still lit. If there is none, the script leaves
// before the normal page fade, and FadeOutToEnd darkens that last page together with the music.
const ProcCommand kEpilogueScript[] = {
    ProcCmdYield(),
    ProcCmdCall(SetupEpilogue),
    ProcCmdCall(RunEpilogueList),
    ProcCmdLabel(kEpilogueLabelNextPage),
    ProcCmdCall(ClearEpiloguePage),
    ProcCmdCall(FadeIn),
    ProcCmdRepeatWhile(IsFadeInRunning),
    ProcCmdCall(StartEpiloguePage),
    ProcCmdSleep(30),
    ProcCmdCall(StartEpilogueText),
    ProcCmdSleep(114),
    ProcCmdLabel(kEpilogueLabelAfterPage),
    ProcCmdCall(RunEpilogueList),
    ProcCmdCall(FadeOut),
    ProcCmdRepeatWhile(IsFadeOutRunning),
    ProcCmdGoto(kEpilogueLabelNextPage),
    ProcCmdLabel(kEpilogueLabelEnd),
    ProcCmdCall(FadeOutToEnd),
    ProcCmdRepeatWhile(IsFadeOutRunning),
    ProcCmdCall(FinishEpilogue),
    ProcCmdEnd(),
};

const ProcCommand kSingleEpiloguePageScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ShowSingleEpilogue),
    ProcCmdSetRoutine(SlideSingleEpiloguePage),
    ProcCmdEnd(),
};

// The slide stops itself once in place. The script then waits 16 frames before the blend starts,
// so the portraits come to rest first.
const ProcCommand kPairedEpiloguePageScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ShowPairedEpilogue),
    ProcCmdSetRoutine(SlidePairedEpiloguePage),
    ProcCmdSleep(kPairBlendDelay),
    ProcCmdCall(StartPairedEpilogueBlend),
    ProcCmdSetRoutine(StepPairedEpilogueBlend),
    ProcCmdEnd(),
};

const ProcCommand kEpilogueTextScript[] = {
    ProcCmdYield(),
    ProcCmdCall(InitEpilogueText),
    ProcCmdSetRoutine(TypeEpilogueText),
    ProcCmdEnd(),
};

void BeginEpilogue(Proc* parent) { ProcSpawnBlocking(kEpilogueScript, parent); }

void ResetEpilogueSelection(EpilogueState* s) {
  std::memset(s->shown, 0, sizeof s->shown);
  const int route = gPlayState.route;
  if (route < 1 || route > 3) {
    // The ending event runs only once a route is chosen.
    static bool sLogged;
    if (!sLogged) {
      sLogged = true;
      LogWarning("epilogue: route byte %d; list A is taken", route);
    }
  }
  // Route 3 has its own list. Routes 1 and 2 share list A, which also serves for a route byte
  // outside 1 to 3.
  s->listStart = route == 3 ? EpilogueListB.data() : EpilogueListA.data();
  s->current = s->listStart;
  s->unitA = nullptr;
  s->unitB = nullptr;
}

// From the current entry on; false at the list's end. The current entry
// stays on the one selected.
bool SelectEpilogueEntry(EpilogueState* s) {
  // The search begins at the entry selected last time, not after it. That entry is passed over
  // because its character has been marked as shown, so the marks below are what moves the list
  // forward.
  for (;; ++s->current) {
    s->unitA = nullptr;
    s->unitB = nullptr;
    if (s->current->kind == kEpilogueEnd) return false;
    if (AcceptEpilogueEntry(s, s->current)) break;
  }
  MarkShown(s, s->current->characterA);
  if (s->current->characterB) MarkShown(s, s->current->characterB);
  return true;
}

// The first slot at the highest level decides, so a unit has one partner at most. The result is 0
// for a null unit or when no slot is that high, and callers take 0 as no partner.
int GetEpiloguePartner(const MapUnit* unit) {
  if (!unit) return 0;
  for (int slot = 0; slot < kSupportSlots; ++slot) {
    if (GetSupportLevel(unit, slot) == kSupportLevelMax) return GetSupportPartner(unit, slot);
  }
  return 0;
}

// Kept: a character without a title decodes message 0.
int GetEpilogueTitleMessage(int character) {
  for (const EpilogueTitle& entry : EpilogueTitleTable) {
    if (entry.character == 0) break;
    if (entry.character == character) return static_cast<int>(entry.message);
  }
  return 0;
}

// Null tells InitEpilogueText to use the entry's own message. Otherwise the result is
// gFallenTextBuffer, which the next call overwrites.
const char* GetFallenEpilogueText(int character) {
  const CharacterRecord* record = GetCharacterRecord(character);
  if (!record) return nullptr;
  if (FallenTextKindOf(character) == kFallenTextAlt)
    return ComposeFallenEpilogueText(kMsgFallenAltPrefix, record, kMsgFallenAltSuffix);
  return ComposeFallenEpilogueText(kMsgFallenPrefix, record, kMsgFallenSuffix);
}
