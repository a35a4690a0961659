/*
 * Places the camera where a phase begins, plays the phase banner and shows the title between two
 * chapters. The banner runs as parallel text, wipe and window processes, and the text process
 * starts the badge. They share four blend weights: the text moves the band's pair, the window
 * moves the outside pair, and a horizontal-blank hook writes the pair that fits the line.
 * WaitForBannerParts holds the script until those three processes are gone, and only then are the
 * hook removed and the phase's music started. The chapter title is a separate script that locks
 * map animations and rebuilds the map at its end.
 */
#include "mapplay/windows/phase_display.h"

#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/chapter_intro.h"
#include "events/chapter_title.h"
#include "link/link_arena.h"
#include "mapplay/battle_map_main.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/allegiance.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"
#include "screens/status_screen.h"
#include "screens/unit_list.h"

namespace {

// Units the enemy phase's camera skips: hidden, and state bit 9.
constexpr uint32_t kCameraSkipsState = kUnitHidden | 0x200;
// A faction's value is the base of its unit ids: the searches run from faction + 1 to faction + 63
// and skip the base itself.
constexpr int kFactionSlots = 64;

struct TileTarget {
  int x;
  int y;
};

// A unit that stands on the map: not left out of the chapter, hidden,
// carried, dead or gone, and on a tile of the map.
bool StandsOnMap(const MapUnit* unit) {
  constexpr uint32_t kOffMap = kUnitHidden | kUnitDead | kUnitUndeployed | kUnitCarried | kUnitGone;
  return unit && unit->character && !(unit->state & kOffMap) && unit->x < gBattleMapGrids.width &&
         unit->y < gBattleMapGrids.height;
}

// The lord's tile. A carried lord stands inside his carrier, on her tile:
// the camera goes there. A lord the player left out of the chapter stands
// nowhere on the map (his record keeps a tile off it), so the first player
// unit on the map takes his place and the cursor starts on a unit on the
// screen.
TileTarget LordTarget() {
  const MapUnit* lord = FindUnitByCharacter(GetPartyLeaderCharacter());
  if (!lord) return {-1, -1};
  if (StandsOnMap(lord)) return {lord->x, lord->y};
  if (lord->state & kUnitCarried) {
    const MapUnit* carrier = lord->rescue ? UnitBySlot(lord->rescue) : nullptr;
    if (StandsOnMap(carrier)) return {carrier->x, carrier->y};
  }
  for (int id = 1; id < kFactionSlots; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (StandsOnMap(unit)) return {unit->x, unit->y};
  }
  return {-1, -1};
}

// On turn 1 the saved cursor is overwritten with the lord's tile before the option is read, so a
// remembered cursor begins at the lord. On later turns the option decides between the saved cursor
// and the lord's present tile.
TileTarget PlayerPhaseTarget() {
  const TileTarget lord = LordTarget();
  if (gPlayState.turn == 1) {
    gPlayState.cursorX = static_cast<uint8_t>(lord.x);
    gPlayState.cursorY = static_cast<uint8_t>(lord.y);
  }
  if (GetGameOption(OptionField::kRememberCursor)) return {gPlayState.cursorX, gPlayState.cursorY};
  return lord;
}

// The target is overwritten as the ids go by, so the result is the first boss or, without one, the
// last unit not skipped. With units at faction + 2, + 5 and + 9, a boss at + 5 ends the search
// there; without a boss the target is + 9.
TileTarget ArmyPhaseTarget(int faction) {
  TileTarget target{-1, -1};
  for (int id = faction + 1; id < faction + kFactionSlots; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & kCameraSkipsState)) continue;
    target = {unit->x, unit->y};
    if (UnitAbilities(unit) & kAbilityBoss) break;
  }
  return target;
}

// An army without active units ends the process before anything moves. A target left at {-1, -1}
// means no tile was found, and the camera and cursor then stay where they are.
void PhaseStartCamera(Proc* proc) {
  const int faction = gPlayState.phase;
  if (CountActiveUnitsInFaction(faction) == 0) {
    ProcTerminate(proc);
    return;
  }
  TileTarget target{-1, -1};
  if (faction == 0) {
    target = PlayerPhaseTarget();
  } else if (faction == kSideOther || faction == kSideEnemy) {
    target = ArmyPhaseTarget(faction);
  }
  if (target.x < 0 || target.y < 0) return;
  StartCameraScrollTo(proc, target.x, target.y);
  SetCursorTile(target.x, target.y);
}

void AdjustCameraToLastStatusUnit(Proc* proc) {
  const MapUnit* unit = GetStatusScreenLastUnit();
  if (!unit) return;
  StartCameraScrollTo(proc, unit->x, unit->y);
  SetCursorTile(unit->x, unit->y);
}

// --- Phase banner -------------------------------------------------------------

constexpr uint32_t kBadgeTilesRom = kPhaseBadgeTilesRom;
constexpr uint32_t kBadgeTilesVram = kPhaseBadgeTilesVram;
constexpr uint32_t kWipeTilesVram = kWipeBandTilesVram;
constexpr uint32_t kBannerTextVram = kPhaseBannerTextVram;
// Per phase (player, other army, enemy): the text images' 16 colours.
constexpr uint32_t kBannerTextPalettes[] = {kPhaseBannerObjColors[0], kPhaseBannerObjColors[1],
                                            kPhaseBannerObjColors[2]};

constexpr int kPhaseBannerPalette = 5;
constexpr int kBannerSpritePalette = 2;
constexpr int kPhaseBannerSound = 0x73;
constexpr int kBannerMusicFadeSpeed = 4;
constexpr int kBandFirstRow = 9;
constexpr int kBandEntries = 96;  // rows 9 to 11
// Tile 0x140 lies 0x140 x 32 = 0x2800 bytes into video memory, the place of kBannerTextVram; the
// two must change together.
constexpr int kBannerTextFirstTile = 0x140;
constexpr int kBandTop = 72;
constexpr int kBandBottom = 96;
constexpr uint16_t kOutsideBlendControl = 0x3C42;
constexpr uint16_t kBandBlendControl = 0x3E41;
constexpr int kWipeColumns = 15;
constexpr int kWipeRows = 10;
constexpr int kWipeInEnd = 34;
constexpr int kWipeOutEnd = 36;
constexpr uint16_t kMapFlipX = 0x400;

// Indexes into the shared blend weights. The text process changes the first pair and the window
// process the second, and each keeps the sum of its pair at 16.
enum BannerBlendByte { kBandWeightA, kBandWeightB, kOutsideWeightA, kOutsideWeightB };

uint8_t* BannerBlend() { return gMapScreenState.blend; }

// The line the band hook acts on next.
struct PhaseBannerHookState {
  int nextLine;
};
PhaseBannerHookState gPhaseBannerHook;

struct BannerCounter {
  int counter;
  int step;
};

// The result indexes the text and palette tables, which are in the order player, other army,
// enemy. A phase of neither named side counts as the player's.
int PhaseIndex() {
  if (gPlayState.phase == kSideEnemy) return 2;
  return gPlayState.phase == kSideOther ? 1 : 0;
}

void DecompressRom(uint32_t address, uint32_t destination) {
  if (IsInstalledRomRange(address, 4))
    Decompress(ConsoleAddress<const uint8_t>(address), ConsoleAddress<void>(destination));
}

void EndBannerIfNoUnit(Proc* proc) {
  if (CountActiveUnitsInFaction(gPlayState.phase) == 0) ProcTerminate(proc);
}

// Each text table holds one 4-byte pointer per language, so language 2 is read at table + 8. The
// phase's colours are loaded twice: into background bank 5 for the text and the wipe, and into
// sprite bank 2, counted after the 16 background banks, for the badge.
void LoadPhaseBannerGraphics(Proc*) {
  DecompressRom(kBadgeTilesRom, kBadgeTilesVram);
  DecompressRom(kWipeBandTilesRom, kWipeTilesVram);
  for (int bg = 0; bg <= 2; ++bg) SetBgScroll(bg, 0, 0);
  const int phase = PhaseIndex();
  const uint32_t entry = kPhaseBannerTextTables[phase] + 4u * static_cast<uint32_t>(TextLanguage());
  if (IsInstalledRomRange(entry, 4)) DecompressRom(*ConsoleAddress<const uint32_t>(entry), kBannerTextVram);
  const uint32_t palette = kBannerTextPalettes[phase];
  if (!IsInstalledRomRange(palette, kPaletteBytes)) return;
  LoadPaletteData(ConsoleAddress<const void>(palette), kPhaseBannerPalette * kPaletteBytes, kPaletteBytes);
  LoadPaletteData(ConsoleAddress<const void>(palette), (16 + kBannerSpritePalette) * kPaletteBytes,
                  kPaletteBytes);
}

// Three line steps in a cycle: outside the band, the band (lines 72 to 95),
// outside again. The hook runs in the horizontal blank before each line.
void BannerBandHook() {
  int line = Reg16(kRegLineCounter) + 1;
  if (line >= 160) line = 0;
  if (line != gPhaseBannerHook.nextLine) return;
  const uint8_t* blend = BannerBlend();
  if (line == kBandTop) {
    Reg16(kRegBlendControl) = kBandBlendControl;
    Reg16(kRegBlendAlpha) = static_cast<uint16_t>(blend[kBandWeightA] | blend[kBandWeightB] << 8);
    gPhaseBannerHook.nextLine = kBandBottom;
    return;
  }
  Reg16(kRegBlendControl) = kOutsideBlendControl;
  Reg16(kRegBlendAlpha) = static_cast<uint16_t>(blend[kOutsideWeightA] | blend[kOutsideWeightB] << 8);
  gPhaseBannerHook.nextLine = line == 0 ? kBandTop : 0;
}

}  // namespace

// Window 0 starts as the whole screen and leaves BG1 out, so the wipe shows only where
// WindowNarrow has closed the window. Both pairs of weights start at 0 and 16, which gives the
// layer being blended in no weight yet. The weights and nextLine are set before the hook that
// reads them is installed.
void SetUpPhaseBanner(Proc*) {
  DisplayRegisterShadow& r = gDisplayRegisterShadow;
  r.displayControl = static_cast<uint16_t>((r.displayControl & 0x1FFF) | 1 << 13);
  r.windowH[0] = 240;
  r.windowV[0] = 160;
  r.windowIn = static_cast<uint16_t>((r.windowIn & 0xFF00) | 0x3D);    // BG0, BG2, BG3, sprites, effects
  r.windowOut = static_cast<uint16_t>((r.windowOut & 0xFF00) | 0x3F);  // everything
  uint8_t* blend = BannerBlend();
  blend[kBandWeightA] = 0;
  blend[kBandWeightB] = 16;
  blend[kOutsideWeightA] = 0;
  blend[kOutsideWeightB] = 16;
  SetBlendEffect(1, 0, 16, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  SetHBlankHookB(nullptr);
  gPhaseBannerHook.nextLine = 0;
  SetHBlankHookA(BannerBandHook);
}

namespace {

// Badge: a vertical zoom of the sprite at (0, 68), in, held, out, drawn in
// the band's sprite colours. The badge's shape is ours to choose: one
// 64 x 32 affine sprite over the tiles from 512 (sprite tiles lie in rows
// of 32 on the map, so its rows start 32 tiles apart). Its middle line,
// 68 + 16, is the band's, so it shrinks towards the band's middle.
constexpr int kBadgeHoldFrames = 31;
constexpr int kBadgeSteps = 15;
constexpr int kBadgeLayer = 2;
constexpr int kBadgeX = 0;
constexpr int kBadgeY = 68;
constexpr int kBadgeTile = 0x200;
constexpr int kBadgeAffineGroup = 0;
constexpr uint16_t kBadgeAffineOn = 0x0100;  // attribute 0; the group in attribute 1 bits 9-13
constexpr int kBadgeAffineGroupShift = 9;
constexpr int kBadgeSize64x32 = 3;
static_assert(kBadgeTilesVram == ObjTileAddress(kBadgeTile));

constexpr uint16_t kBadgeSprite[] = {
    1,
    kSpriteShapeWide | kBadgeAffineOn,
    kBadgeSize64x32 << kSpriteSizeShift | kBadgeAffineGroup << kBadgeAffineGroupShift,
    0,
};

// Only the height changes: the tables' first entries are the cosine and sine of 0, so nothing
// turns, and the horizontal pair is divided by a fixed 256. Affine parameters are steps through
// the picture, so a smaller b means larger steps and a flatter badge: 16 gives a sixteenth of the
// height at 256. b must not be 0.
void SetBadgeScale(int b) {
  const int c = *RomCosineTable();
  const int sn = *RomSineTable();
  SetSpriteAffine(kBadgeAffineGroup, BiosDivide(c * 16, 256), BiosDivide(-sn * 16, 256),
                  BiosDivide(sn * 16, b), BiosDivide(c * 16, b));
}

void BadgeStart(Proc* proc) { *ProcUserArea<BannerCounter>(proc) = {0, 0}; }

// Grows for 16 calls, holds for 31 and shrinks for 16, about as long as the text's slide in, rest
// and slide out. The last stage does not stop the routine; it stays at the smallest size.
void BadgeStep(Proc* proc) {
  BannerCounter* badge = ProcUserArea<BannerCounter>(proc);
  int b = 256;
  if (badge->step == 0) {
    b = Interpolate(4, 16, 256, badge->counter, kBadgeSteps);
    if (++badge->counter > kBadgeSteps) *badge = {0, 1};
  } else if (badge->step == 1) {
    if (++badge->counter >= kBadgeHoldFrames) *badge = {0, 2};
  } else {
    b = Interpolate(2, 256, 16, badge->counter, kBadgeSteps);
    if (badge->counter < kBadgeSteps) ++badge->counter;
  }
  SetBadgeScale(b);
  QueueSprite(kBadgeLayer, kBadgeX, kBadgeY, kBadgeSprite, kBadgeTile | kBannerSpritePalette << 12);
}

const ProcCommand kBannerBadgeScript[] = {ProcCmdCall(BadgeStart), ProcCmdSetRoutine(BadgeStep),
                                          ProcCmdEnd()};

// Text mover: the army's name slides in on the band, stays, slides out.
constexpr int kSlideFrames = 16;

// The current song is faded only when it differs from the phase's, so a song that carries on into
// the phase is not cut.
void BannerTextStart(Proc* proc) {
  PlayInterfaceSound(kPhaseBannerSound);
  if (GetPlayingSongId() != PhaseMusicId()) FadeOutMusic(kBannerMusicFadeSpeed);
  ProcUserArea<BannerCounter>(proc)->counter = kSlideFrames - 1;
}

void BannerTextShow(Proc* proc) {
  uint16_t* map = BgMapBuffer(0) + 32 * kBandFirstRow;
  for (int i = 0; i < kBandEntries; ++i)
    map[i] = static_cast<uint16_t>((kBannerTextFirstTile + i) | kPhaseBannerPalette << 12);
  RequestBgMapUpload(1 << 0);
  ProcSpawn(kBannerBadgeScript, proc);
}

// The counter falls from 15 to 0, so the curves run backwards: the slide in comes to rest at -28,
// where the slide out starts towards -56 (-20 and -48 in the link arena). Each frame shifts one
// unit between the band's weights, so 16 frames turn 0 and 16 into 16 and 0, and 16 more turn them
// back.
void BannerTextSlide(Proc* proc, bool in) {
  BannerCounter* text = ProcUserArea<BannerCounter>(proc);
  const bool arena = IsLinkArenaMode();
  int scroll;
  if (in) {
    scroll = Interpolate(5, arena ? -20 : -28, arena ? 0 : -8, text->counter, kSlideFrames);
  } else {
    scroll = Interpolate(2, arena ? -48 : -56, arena ? -20 : -28, text->counter, kSlideFrames);
  }
  SetBgScroll(0, scroll, 0);
  const int delta = in ? 1 : -1;
  uint8_t* blend = BannerBlend();
  blend[kBandWeightA] = static_cast<uint8_t>(blend[kBandWeightA] + delta);
  blend[kBandWeightB] = static_cast<uint8_t>(blend[kBandWeightB] - delta);
  if (--text->counter < 0) {
    text->counter = kSlideFrames - 1;
    ProcStopRoutine(proc);
  }
}

void BannerTextSlideIn(Proc* proc) { BannerTextSlide(proc, true); }
void BannerTextSlideOut(Proc* proc) { BannerTextSlide(proc, false); }
void BannerTextClear(Proc*) { ClearBg0MapBuffer(); }

const ProcCommand kBannerTextScript[] = {
    ProcCmdCall(BannerTextStart),         ProcCmdSleep(6),  ProcCmdCall(BannerTextShow),
    ProcCmdSetRoutine(BannerTextSlideIn), ProcCmdSleep(30), ProcCmdSetRoutine(BannerTextSlideOut),
    ProcCmdCall(BannerTextClear),         ProcCmdEnd(),
};

// Wipe: metatiles of BG1 step through the wipe tiles along a diagonal.
void FillWipe(int counter, bool out) {
  // The change runs diagonally from the lower left to the upper right. At counter 20 the cell in
  // column 5, row 2 has k = 21 + 5 - 2 - 20 = 4, so v is 12 on the way in and 4 on the way out. v
  // stays even because a cell's picture is two tiles wide.
  uint16_t* map = BgMapBuffer(1);
  for (int r = 0; r < kWipeRows; ++r) {
    for (int c = 0; c < kWipeColumns; ++c) {
      int k = 21 + c - r - counter;
      k = k < 0 ? 0 : (k > 16 ? 16 : k);
      const int v = (out ? k : 16 - k) & ~1;
      const uint16_t base = static_cast<uint16_t>(kPhaseBannerPalette << 12 | (out ? kMapFlipX : 0));
      uint16_t* upper = map + 64 * r + 2 * c;
      uint16_t* lower = upper + 32;
      // Flipping each tile is not enough to mirror a cell; its left and right tiles must change
      // places too. With v = 4 the upper pair becomes 0x105, 0x104.
      const int left = out ? 1 : 0;
      upper[0] = static_cast<uint16_t>(base | (0x100 + v + left));
      upper[1] = static_cast<uint16_t>(base | (0x101 + v - left));
      lower[0] = static_cast<uint16_t>(base | (0x120 + v + left));
      lower[1] = static_cast<uint16_t>(base | (0x121 + v - left));
    }
  }
  RequestBgMapUpload(1 << 1);
}

constexpr int kWipeInStart = 4;

void WipeStart(Proc* proc) { ProcUserArea<BannerCounter>(proc)->counter = kWipeInStart; }

void WipeIn(Proc* proc) {
  BannerCounter* wipe = ProcUserArea<BannerCounter>(proc);
  FillWipe(wipe->counter, false);
  if (++wipe->counter == kWipeInEnd) {
    wipe->counter = 0;
    ProcStopRoutine(proc);
  }
}

void WipeOut(Proc* proc) {
  BannerCounter* wipe = ProcUserArea<BannerCounter>(proc);
  FillWipe(wipe->counter, true);
  // The last call has counter 35, where even the upper right cell has k = 21 + 14 - 0 - 35 = 0, so
  // the whole wipe ends at v = 0.
  if (++wipe->counter == kWipeOutEnd) ProcStopRoutine(proc);
}

const ProcCommand kBannerWipeScript[] = {ProcCmdCall(WipeStart), ProcCmdSetRoutine(WipeIn),
                                         ProcCmdSetRoutine(WipeOut), ProcCmdEnd()};

// Window: the window around the band narrows, then widens again, and the
// blend outside it follows.
constexpr int kWindowSteps = 32;

void SetBannerWindow(int a, int counter) {
  gDisplayRegisterShadow.windowV[0] = static_cast<uint16_t>((a + 8) << 8 | (160 - a));
  uint8_t* blend = BannerBlend();
  const int weight = Interpolate(0, 0, 7, counter, kWindowSteps);
  blend[kOutsideWeightA] = static_cast<uint8_t>(weight);
  blend[kOutsideWeightB] = static_cast<uint8_t>(16 - weight);
}

void WindowStart(Proc* proc) { ProcUserArea<BannerCounter>(proc)->counter = 4; }

void WindowNarrow(Proc* proc) {
  BannerCounter* window = ProcUserArea<BannerCounter>(proc);
  SetBannerWindow(Interpolate(5, 16, 60, window->counter, kWindowSteps), window->counter);
  if (++window->counter >= kWindowSteps) ProcStopRoutine(proc);
}

// Counts down from the 32 at which WindowNarrow left the counter, so the window opens again from
// 60 without a jump.
void WindowWiden(Proc* proc) {
  BannerCounter* window = ProcUserArea<BannerCounter>(proc);
  SetBannerWindow(Interpolate(5, 0, 60, window->counter, kWindowSteps), window->counter);
  if (--window->counter < 0) ProcStopRoutine(proc);
}

const ProcCommand kBannerWindowScript[] = {ProcCmdCall(WindowStart), ProcCmdSetRoutine(WindowNarrow),
                                           ProcCmdSetRoutine(WindowWiden), ProcCmdEnd()};

}  // namespace

// Copies the outside weights into the display shadow so that it agrees with what the hook writes
// outside the band. The pieces are looked up by script and not by parent, so the wait also serves
// those started by StartPhaseBannerPieces. The hook stays until the last piece has ended.
void WaitForBannerParts(Proc* proc) {
  const uint8_t* blend = BannerBlend();
  gDisplayRegisterShadow.blendAlpha[0] = blend[kOutsideWeightA];
  gDisplayRegisterShadow.blendAlpha[1] = blend[kOutsideWeightB];
  if (ProcFindByScript(kBannerTextScript) || ProcFindByScript(kBannerWipeScript) ||
      ProcFindByScript(kBannerWindowScript))
    return;
  ClearTextLayers();
  ClearHBlankHook();
  for (int bg = 0; bg <= 2; ++bg) SetBgScroll(bg, 0, 0);
  ProcStopRoutine(proc);
}

namespace {

void PlayBannerMusic(Proc*) { PlayPhaseMusic(); }

// --- Chapter-change title -------------------------------------------------------

// The title shares the chapter intro's record, so the intro's skip watcher
// hurries and arms it the same way.
constexpr int kTitleLabelFadeOut = 99;
constexpr int kTitleLabelEnd = 999;
constexpr int kTitleFadeSpeed = 16;
constexpr int kTitleCameraY = 640;
constexpr int kTitleTile = 256;
constexpr int kTitleFirstRow = 9;
constexpr int kTitleFirstColumn = 3;
constexpr int kUntitledChapterA = 22;
constexpr int kUntitledChapterB = 35;

ChapterIntroProc* TitleOf(Proc* proc) { return ProcUserArea<ChapterIntroProc>(proc); }

void ShowDisplayLayers(uint16_t layers) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control & ~kDisplayAllLayers) | layers);
}

void TitleLock(Proc* proc) {
  *TitleOf(proc) = {};
  LockMapAnimations();
}

void ShowChapterChangeTitle(Proc* proc) {
  if (gPlayState.chapter == kUntitledChapterB || gPlayState.chapter == kUntitledChapterA) {
    ProcGotoLabel(proc, kTitleLabelEnd);
    return;
  }
  SetMapBgPriorities();
  for (int bg = 0; bg < kBgCount; ++bg) {
    SetBgScroll(bg, 0, 0);
    FillBgMap(BgMapBuffer(bg), 0);
  }
  DisplayRegisterShadow& r = gDisplayRegisterShadow;
  r.displayControl = static_cast<uint16_t>((r.displayControl & 0x1FFF) | 1 << 13);
  r.windowH[0] = 240;
  r.windowV[0] = 64 << 8 | 96;
  r.windowIn = static_cast<uint16_t>((r.windowIn & 0xFF00) | 0x3F);    // everything
  r.windowOut = static_cast<uint16_t>((r.windowOut & 0xFF00) | 0x3C);  // BG2, BG3, sprites, effects
  LoadChapterTitlePalette(kTitlePaletteAlt, 1);
  LoadChapterTitleImage(kTitleTile, GetSaveChapterTitleId(&gPlayState));
  BuildChapterTitleTilemap(BgMapBuffer(0) + 32 * kTitleFirstRow + kTitleFirstColumn, 1);
  RequestPaletteUpload();
  RequestBgMapUpload(0xF);
  ShowDisplayLayers(kDisplayBg0);
  TitleOf(proc)->hurry = 0;
}

void TitleFadeIn(Proc* proc) { StartChildFadeFromBlack(kTitleFadeSpeed, proc); }
void TitleFadeOut(Proc* proc) { StartChildFadeToBlack(kTitleFadeSpeed, proc); }
void TitleArmSkip(Proc* proc) { TitleOf(proc)->skipLabel = kTitleLabelFadeOut; }

void ClearChapterChangeTitle(Proc*) {
  ClearBg0MapBuffer();
  ShowDisplayLayers(kDisplayBg0 << 2 | kDisplayBg0 << 3 | kDisplaySprites);
}

void TitleUnlock(Proc*) {
  gMapScreenState.cameraY = kTitleCameraY;
  UnlockMapAnimations();
}

void ReloadMapAfterTitle(Proc*) {
  ConfigureBackgrounds(nullptr);
  FillBgMap(BgMapBuffer(2), 0);
  RequestBgMapUpload(1 << 2);
  StopMapPaletteAnimation();
  LoadChapterTileset(gPlayState.chapter);
  ApplyMapSpritePalettes();
  LoadMapSpriteGraphics();
  if (const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter)) {
    // Adding 15 and masking rounds up to a whole tile: 33 becomes 48, while 32 stays 32.
    gMapScreenState.cameraX =
        static_cast<int16_t>((CameraCentreOnX(16 * chapter->introCameraX) + 15) & 0x1F0);
    gMapScreenState.cameraY =
        static_cast<int16_t>((CameraCentreOnY(16 * chapter->introCameraY) + 15) & 0x3F0);
  }
  RefreshUnitAndFogMaps();
  RenderMapBg3();
}

}  // namespace

const ProcCommand kPhaseStartCameraScript[] = {ProcCmdCall(PhaseStartCamera), ProcCmdYield(), ProcCmdEnd()};

// An army without active units ends the script at its first step, so this script does not start
// its music either.
const ProcCommand kPhaseBannerScript[] = {
    ProcCmdCall(EndBannerIfNoUnit),
    ProcCmdCall(LoadPhaseBannerGraphics),
    ProcCmdStartChild(kBannerTextScript),
    ProcCmdStartChild(kBannerWipeScript),
    ProcCmdStartChild(kBannerWindowScript),
    ProcCmdCall(SetUpPhaseBanner),
    ProcCmdSetRoutine(WaitForBannerParts),
    ProcCmdCall(PlayBannerMusic),
    ProcCmdEnd(),
};

void StartPhaseBannerPieces(Proc* parent) {
  ProcSpawn(kBannerTextScript, parent);
  ProcSpawn(kBannerWipeScript, parent);
  ProcSpawn(kBannerWindowScript, parent);
}

// skipLabel is cleared at the start and armed only after the fade-in, so a skip goes to label 99
// and still fades out. Without a skip the title stays for 180 frames. Both ways, and the untitled
// chapters, pass through the steps after label 999.
const ProcCommand kChapterChangeTitleScript[] = {
    ProcCmdCall(TitleLock),
    ProcCmdCall(ShowChapterChangeTitle),
    ProcCmdStartChild(kIntroSkipWatchScript),
    ProcCmdCall(TitleFadeIn),
    ProcCmdYield(),
    ProcCmdCall(TitleArmSkip),
    ProcCmdSleep(180),
    ProcCmdLabel(kTitleLabelFadeOut),
    ProcCmdCall(TitleFadeOut),
    ProcCmdYield(),
    ProcCmdLabel(kTitleLabelEnd),
    ProcCmdCall(ClearChapterChangeTitle),
    ProcCmdCall(TitleUnlock),
    ProcCmdCall(ReloadMapAfterTitle),
    ProcCmdYield(),
    ProcCmdEnd(),
};

const ProcCommand kAdjustCameraFromStatusScript[] = {
    ProcCmdName("ADJUSTSFROMXI"), ProcCmdCall(AdjustCameraToLastStatusUnit), ProcCmdSleep(1), ProcCmdEnd()};
