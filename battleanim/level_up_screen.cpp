/*
 * Runs the level-up and promotion window as one proc whose script walks through numbered steps,
 * each calling ProcStopRoutine once its work is over. StartEkrLevelup fills gLevelupStats with the
 * values shown now and the values to reach, and the steps then slide the window in, count the
 * changes up and restore the battle layout. The steps share one frame counter, so a step that used
 * it hands it on reset. The window moves through per-line scroll tables, which H-blank hooks copy
 * into the background registers. The last step sets done and stays until the owner calls
 * EndEkrLevelup.
 */
#include "battleanim/level_up_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_platforms.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/hp_bar_colours.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "battleanim/efx_palette.h"
#include "battleanim/spell_cast_fx.h"
#include "data/level_up_tables.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "events/text/face_slots.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/unit_table.h"

// The running screen, or null. LevelupOnEnd clears it when that proc ends, so IsEkrLevelupDone
// does not read a dead one.
Proc* gEkrLevelupProc;
LevelupStats gLevelupStats;
BattlePlatformDescriptor gLevelupPlatforms;
BattlePlatformDescriptor gLevelupRestoredPlatforms;

namespace {

constexpr int kLevelupTree = 3;
constexpr int kLvupVBlankTree = 0;
constexpr int kLvupSpriteTree = 5;

// The window's pictures.
constexpr uint32_t kWindowSpritesRom = 0x087DDB0C;
constexpr uint32_t kWindowSpritePaletteRom = 0x087DDD20;
constexpr uint32_t kWindowTilesVram = kEfxBgTilesAddress;  // BG tile 256
constexpr uint32_t kWindowSpritesVram = 0x06011400;        // sprite tile 160
constexpr int kWindowMapColumns = 32;
constexpr int kWindowMapRows = 20;
constexpr int kWindowMapTopRow = 6;
constexpr uint16_t kWindowMapAdded = 1 << 12 | 256;  // palette bank 1, tile 256
constexpr int kWindowBgPalette = 1;
constexpr int kWindowObjPalette = 1;

// Arrows, gain numbers and digits.
constexpr uint32_t kGainNumbersRom = 0x08808874;
constexpr uint32_t kPlusTopRom = 0x08808B74;
constexpr uint32_t kPlusBottomRom = 0x08808F74;
constexpr uint32_t kMinusTopRom = 0x08808BB4;
constexpr uint32_t kMinusBottomRom = 0x08808FB4;
// 0x400 bytes are 32 tiles of 32 bytes, one row of a sheet 32 tiles wide, so adding it reaches the
// tile directly below.
constexpr uint32_t kBottomHalfOffset = 0x400;
constexpr uint32_t kSparkleFramesRom = 0x0880986C;
constexpr uint32_t kRiseArrowFramesRom = 0x0880989C;
constexpr uint32_t kFallArrowFramesRom = 0x088098CC;
constexpr uint32_t kFallNumberFramesRom = 0x088098E8;
constexpr uint32_t kRiseNumberFramesRom = 0x08809924;
constexpr uint32_t kObjTilesBase = ObjTileAddress(0);
constexpr int kLvupTileBytes = 32;
constexpr int kArrowCycleColors = 7;
// Seven colours from index 9 fill entries 9 to 15, the end of a 16-colour bank.
constexpr int kArrowCycleFirstColor = 9;

// The banner's sprite.
constexpr uint32_t kBannerSpriteScript = 0x08803E68;
constexpr uint32_t kBannerSpriteGfx = 0x088033B4;
constexpr int kBannerSpriteGfxBytes = 0x1000;
constexpr int kBannerSpriteFrames = 24;
constexpr uint32_t kBannerColorsRom = 0x088014AC;
constexpr int kBannerColorCount = 15;
constexpr int kBannerCycledColors = 8;
constexpr int kBannerCycleFrames = 26;

// Text.
constexpr uint32_t kFontVram = 0x060028C0;
constexpr int kFontFirstTile = 326;
constexpr int kFontPalette = 0;
constexpr int kLevelLabel = 1225;
constexpr int kClassNameEntry = 7 * 32 + 3;
constexpr int kLevelLabelEntry = 7 * 32 + 10;
constexpr int kLevelEntry = 7 * 32 + 13;
constexpr int kNumberColumnsRight = 3;
constexpr int kLvupLabelColor = 3;
constexpr int kLvupNumberColor = 2;
constexpr int kNumberCursor = 8;

// Layout and motion.
constexpr int kSlideStart = 144;
constexpr int kBgScrollY = 8;
constexpr int kLvupFaceX = 188;
constexpr int kLvupFaceY = 80;
constexpr int kFaceHiddenY = 160;
constexpr uint32_t kLvupFaceBits = 0x1042;
constexpr int kLvupSlideSteps = 8;
// Longer than the motion itself: the lower band starts at -3 and reaches step 8 on the 12th frame,
// so the window rests for the remaining nine.
constexpr int kSlideInFrames = 21;
// One more than kLvupSlideSteps, so that the counter runs from 0 to 8 and the end position is
// really shown.
constexpr int kSlideOutFrames = 9;
constexpr int kWaveFrames = 9;
constexpr int kWaveFull = 4096;
constexpr int kCurveSquare = 1;         // rising with the step squared
constexpr int kCurveEaseOutSquare = 4;  // falling fast, then slowly
constexpr int kArrowWait = 20;
constexpr int kLevelWait = 30;
constexpr int kStatTick = 20;
constexpr int kLvupHoldFrames = 110;
constexpr int kLvupLevelSound = 717;
constexpr int kLvupStatSound = 118;
constexpr int kLvupSoundVolume = 256;
constexpr int kSoundX = 56;
constexpr int kLvupArrowTileBase = 160;
constexpr int kLvupArrowPalette = 1;
constexpr uint16_t kObjPriorityThree = 0x0C00;
constexpr uint16_t kObjPriorityTwo = 0x0800;

const FaceSlotPlace kLevelupFaceLayout[kFaceSlotCount] = {
    {0, 15},  // the level-up's own; the other slots as by default
    {0x5000, 7},
    {0x4000, 8},
    {0x7000, 9},
};

// The palette before darkening. ShowDarkenedPalette computes each fade level from this copy.
uint16_t gLevelupSavedPalette[kPaletteBufferColors];
GlyphFont gLevelupFont;
TextLine gLevelupClassLine;
TextLine gLevelupLevelLabelLine;
TextLine gLevelupLevelLine;
TextLine gLevelupLabelLines[kLevelupRows];
TextLine gLevelupNumberLines[kLevelupRows];
Proc* gLvupArrowProc;

// One flag per kind of warning, so a bad picture is reported once and not on each later load.
enum class LevelupGuard { kPicture, kCount };
bool gLevelupGuardLogged[static_cast<int>(LevelupGuard::kCount)];

EkrLevelupProc* LevelupOf(Proc* proc) { return ProcUserArea<EkrLevelupProc>(proc); }

// --- Pictures and sounds --------------------------------------------------------------

bool LoadPicture(uint32_t rom, void* destination, size_t capacity) {
  // Data that is not compressed leaves the destination untouched. LevelupWindowContents relies on
  // the false result to avoid building a map from whatever the buffer held before.
  if (RomCompressedSizeAt(rom) == 0) {
    bool& logged = gLevelupGuardLogged[static_cast<int>(LevelupGuard::kPicture)];
    if (!logged) {
      logged = true;
      LogWarning(
          "level-up screen: the picture at 0x%08X is not compressed data of the ROM; it is left out "
          "(further cases are not logged)",
          rom);
    }
    return false;
  }
  DecompressBounded(ConsoleAddress<const void>(rom), destination, capacity);
  return true;
}

void LoadPictureToVram(uint32_t rom, uint32_t vram) {
  void* destination = ConsoleAddress<void>(vram);
  // The room left up to the end of the memory region is the limit for unpacking.
  LoadPicture(rom, destination, ConsoleBytesToRegionEnd(destination));
}

// The palette index counts through backgrounds and sprites together, so callers add
// kFirstSpritePalette for a sprite bank. Colours that the ROM does not hold leave the bank as it
// was.
void LoadRomPalette(uint32_t rom, int palette, int banks) {
  const int bytes = banks * kPaletteBytes;
  if (const uint8_t* colours = RomData<uint8_t>(rom, static_cast<size_t>(bytes)))
    LoadPaletteData(colours, palette * kPaletteBytes, bytes);
}

// `bytes` of the ROM straight into sprite tiles from `tile`; nothing when
// the ROM does not hold them.
void CopyRomToObjTiles(uint32_t rom, int tile, int bytes) {
  const uint8_t* source = RomData<uint8_t>(rom, static_cast<size_t>(bytes));
  if (!source || tile < 0) return;
  uint8_t* destination =
      ConsoleAddress<uint8_t>(kObjTilesBase + static_cast<uint32_t>(tile) * kLvupTileBytes);
  // A copy that would run past the region is dropped whole rather than cut short.
  if (ConsoleBytesToRegionEnd(destination) < static_cast<size_t>(bytes)) return;
  std::memcpy(destination, source, static_cast<size_t>(bytes));
}

void PlayLevelupSound(int sound) {
  QueueEfxSound(sound, kLvupSoundVolume);
  PlayBattleSoundPanned(sound, kSoundX, 0);
}

// A frame list of the ROM for a sub-animation, or null when it lies outside.
const uint32_t* RomFrames(uint32_t rom) { return RomData<uint32_t>(rom, 4); }

// A sprite group of the ROM as a child of `parent`; null when the ROM has no
// such list or no proc is free (the sparkles are decoration).
Proc* StartRomSubAnim(int x, int y, uint32_t frames, int loopMode, uint32_t attr2, Proc* parent) {
  const uint32_t* list = RomFrames(frames);
  if (!list || ProcFreeCount() <= 0) return nullptr;
  return StartSubAnimPlayer(x, y, list, loopMode, attr2, 0, parent);
}

void SetAnimSpritePriority(AnimInstance* anim, uint16_t priorityBits) {
  // Replaces just the priority bits and keeps the rest of oamBase.
  if (anim) anim->oamBase = static_cast<uint16_t>((anim->oamBase & ~kAnimOamPriorityMask) | priorityBits);
}

// --- The bands ----------------------------------------------------------------------

// The window's two bands: the class box (lines 40-71) and the statistics
// (72-159). The band procs read them every frame; in a promotion the upper
// value is also the wave's amplitude.
void SetLevelupScrolls(int upper, int lower) {
  // These copies let the promotion's wave steps change the upper band while passing the current
  // lower value back in.
  gLevelupStats.upperScroll = static_cast<uint16_t>(upper);
  gLevelupStats.lowerScroll = static_cast<uint16_t>(lower);
  gLevelupBandScroll.b = static_cast<int16_t>(upper);
  gLevelupBandScroll.scale = static_cast<int16_t>(upper);
  gLevelupBandScroll.a = static_cast<int16_t>(lower);
}

void ClearBandTable(RasterLineTable* table) {
  std::memset(table->buffers, 0, sizeof table->buffers);
  table->selector = 0;  // the first buffer shown, the second written
  table->displayed = 0;
  table->cursor = 0;
}

// The table just written becomes the one shown.
void SwapBandTable(RasterLineTable* table) {
  table->selector = table->selector == 1 ? 0 : 1;
  table->displayed = table->selector;
}

bool InVerticalBlank() { return (Reg16(kRegDisplayStatus) & kStatusVBlankFlag) != 0; }

bool NextBandEntry(RasterLineTable* table, uint16_t* value) {
  // Past the last line it reports false and leaves the value alone, so the hook writes no
  // register. Each successful call uses up one line's entry, which is why the cursor has to be
  // rewound for every frame.
  if (table->cursor >= kRasterLines) return false;
  *value = static_cast<uint16_t>(table->buffers[table->displayed][table->cursor++]);
  return true;
}

// Each background has four bytes of scroll registers, X in the first two and Y in the next two.
constexpr uint32_t kLvupRegBg1X = kRegBgOffset + 4 * 1;
constexpr uint32_t kLvupRegBg1Y = kRegBgOffset + 4 * 1 + 2;
constexpr uint32_t kLvupRegBg2X = kRegBgOffset + 4 * 2;
constexpr uint32_t kLvupRegBg2Y = kRegBgOffset + 4 * 2 + 2;

void LevelupHBWaitStep(Proc* proc) { ProcStopRoutine(proc); }

void LevelupHBStep(Proc*) {
  if (frameDone) {
    SwapBandTable(&gRasterLineTables.a);
    SwapBandTable(&gRasterLineTables.b);
  }
  gRasterLineTables.a.cursor = 0;
  gRasterLineTables.b.cursor = 0;
}

// Takes the hook away together with the proc that rewinds its cursors.
void LevelupHBEnd(Proc*) { SetHBlankHookA(nullptr); }

const ProcCommand kEfxLevelupHBScript[] = {
    ProcCmdName("efxLevelupHB"),
    ProcCmdSetOnEnd(LevelupHBEnd),
    ProcCmdSetRoutine(LevelupHBWaitStep),
    ProcCmdSetRoutine(LevelupHBStep),
    ProcCmdEnd(),
};

// --- Text -----------------------------------------------------------------------------

uint16_t* Bg2Map() { return BgMapBuffer(2); }

void DrawNumberLine(TextLine* line, int value, int entry) {
  ClearTextLine(line);
  SetTextCursorX(line, kNumberCursor);
  SetTextColor(line, kLvupNumberColor);
  DrawNumberDigits(line, value);
  PutTextLineOnMap(line, Bg2Map() + entry);
}

void DrawLabelLine(TextLine* line, int message, int entry) {
  ClearTextLine(line);
  SetTextColor(line, kLvupLabelColor);
  DrawTextString(line, GetMessageText(message));
  PutTextLineOnMap(line, Bg2Map() + entry);
}

void DrawClassName(int entry) {
  TextLine* line = &gLevelupClassLine;
  ClearTextLine(line);
  // Without a class the line is still cleared and placed, so the name area is blank.
  if (const ClassSheet* sheet = gLevelupStats.unitShown.unit.unitClass)
    DrawTextString(line, GetMessageText(sheet->nameTextId));
  PutTextLineOnMap(line, Bg2Map() + entry);
}

void DrawLevel() { DrawNumberLine(&gLevelupLevelLine, gLevelupStats.levelShown, kLevelEntry); }

void DrawRowNumber(int row) {
  // The number sits three map columns to the right of the row's label.
  DrawNumberLine(&gLevelupNumberLines[row], gLevelupStats.shown[row],
                 kLevelupStatRows[row].mapEntry + kNumberColumnsRight);
}

// --- Values ------------------------------------------------------------------------------

void TakeStats(const MapUnit& unit, int con, int16_t* out) {
  // The order has to match kLevelupStatRows, because the same row index picks the gain, the label
  // and the map position. Maximum HP must stay first: LevelupCountRows passes row 0 on to the
  // gauge.
  const int values[kLevelupRows] = {unit.maxHp, unit.power,   unit.skill,      unit.speed,
                                    unit.luck,  unit.defense, unit.resistance, con};
  for (int row = 0; row < kLevelupRows; ++row) out[row] = static_cast<int16_t>(values[row]);
}

void FillLevelupStats(bool promotion) {
  LevelupStats& s = gLevelupStats;
  const BattleUnit* right = BattleAnimUnit(1);
  const BattleUnit* left = BattleAnimUnit(0);
  // A missing battle unit becomes an empty one, so the later steps need no null checks on these
  // copies.
  s.unitShown = right ? *right : BattleUnit{};
  s.unitOther = left ? *left : BattleUnit{};
  // In a promotion the right unit holds the values before and the left unit those after, so the
  // targets are read directly instead of being added up from gains. The level goes to 1.
  if (promotion) {
    TakeStats(s.unitShown.unit, s.unitShown.unit.conBonus, s.shown);
    TakeStats(s.unitOther.unit, s.unitOther.unit.conBonus, s.target);
    s.levelShown = s.unitShown.unit.level;
    s.levelAfter = 1;
    return;
  }
  // The starting values come from the unit in the unit table, with the battle copy as a fallback
  // when the slot gives none. The gains still come from the battle copy: 20 shown with a gain of 1
  // gives a target of 21.
  const MapUnit* own = UnitBySlot(s.unitShown.unit.id);
  const MapUnit& unit = own ? *own : s.unitShown.unit;
  int con = unit.conBonus;
  // With both class and character known, constitution is the class's base plus the character's
  // bonus; otherwise the unit's own conBonus stands in.
  if (unit.unitClass && unit.character) con = unit.unitClass->constitution + unit.character->conBonus;
  TakeStats(unit, con, s.shown);
  for (int row = 0; row < kLevelupRows; ++row) {
    s.target[row] = static_cast<int16_t>(s.shown[row] + s.unitShown.gains[kLevelupStatRows[row].gain]);
  }
  s.levelShown = s.unitShown.levelBefore;
  s.levelAfter = static_cast<int16_t>(s.levelShown + 1);
}

// --- Palette work ------------------------------------------------------------------

constexpr int kDarkenedBgFirst = 2;
constexpr int kDarkenedBgCount = 4;
constexpr int kDarkenedObjFirst = 19;
constexpr int kDarkenedObjCount = 12;

void ShowDarkenedPalette(int level) {
  // Restores the whole buffer before fading, since the fade works in place and would otherwise
  // darken already darkened colours. At level 8 a channel of 31 becomes 16, and at level 0 the
  // saved colours are back.
  std::memcpy(gPaletteBuffer, gLevelupSavedPalette, sizeof gLevelupSavedPalette);
  FadePaletteToBlack(gPaletteBuffer, kDarkenedBgFirst, kDarkenedBgCount, level);
  FadePaletteToBlack(gPaletteBuffer, kDarkenedObjFirst, kDarkenedObjCount, level);
  RequestPaletteUpload();
}

// Asked both when the window's platforms are loaded and when they are removed, so the two steps
// skip the same cases.
bool PlatformsHidden() { return IsArenaBattleAnim() || GetActiveEfxValue() == kSideEfxDragon; }

// Ends a line proc the screen started, unless something else ended it
// first (its entry may then hold another proc).
void EndLineProc(Proc** proc, const char* name, const char* otherName) {
  Proc* p = *proc;
  *proc = nullptr;
  if (!p || !ProcIsLive(p) || !p->name) return;
  // Two names are accepted because scrollProc can hold either of the two scroll procs, depending
  // on how far a promotion has come.
  if (std::strcmp(p->name, name) == 0 || (otherName && std::strcmp(p->name, otherName) == 0))
    ProcTerminate(p);
}

void EndScrollProcs(EkrLevelupProc* l) {
  // EndLineProc empties the pointers, so the second call, from LevelupOnEnd after LevelupFinish,
  // finds nothing left to end.
  EndLineProc(&l->scrollProc, "efxPartsofScroll", "efxPartsofScroll2");
  EndLineProc(&l->swapperProc, "efxLevelupHB", nullptr);
}

// --- The steps -------------------------------------------------------------------

// 1. The banner, by its schedule.
void LevelupBanner(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  // A promotion has no banner and goes straight to the window.
  if (l->promotion) {
    ProcStopRoutine(proc);
    return;
  }
  // The banner's frame lists depend on the text language and must be in place before a row of the
  // schedule starts a layer that uses them.
  if (l->counter == 0) LoadLevelupBannerLists();
  // The whole schedule is scanned on each frame, so several rows may share one frame number.
  for (const EfxTimelineRow& row : kLevelupBannerRows) {
    if (row.frame != l->counter) continue;
    if (row.action == kEfxActLayer) StartEfxLayer(row.layer, l->anim);
    if (row.action == kEfxActCall && row.call) row.call(proc, row);
  }
  // The extra 1 lets rows placed on frame kLevelupBannerFrames itself still run: the counter
  // covers 0 up to and including that number.
  if (++l->counter < kLevelupBannerFrames + 1) return;
  l->counter = 0;
  ProcStopRoutine(proc);
}

// Blanks the map buffer and queues it for two places, because the window's backgrounds are two
// screens wide and both halves have to be empty.
void QueueMapClear(int bg, uint32_t first, uint32_t second) {
  uint16_t* map = BgMapBuffer(bg);
  FillBgMap(map, 0);
  QueueVramCopy(map, ConsoleAddress<void>(first), kBgMapEntries * 2);
  QueueVramCopy(map, ConsoleAddress<void>(second), kBgMapEntries * 2);
}

// 2. The battle layout for the window.
void LevelupSetUp(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  QueueMapClear(1, kVramBase + 0x6800, kVramBase + 0x7000);
  QueueMapClear(2, kVramBase + 0x5000, kVramBase + 0x5800);

  const BattleAnimState& state = gBattleAnimSetup.state;
  BattlePlatformDescriptor& p = gLevelupPlatforms;
  p = {};
  p.leftIndex = state.platform[0];
  p.leftPalette = 3;
  p.leftTile = 0x100;
  p.rightIndex = state.platform[1];
  p.rightPalette = 4;
  p.rightTile = 0x140;
  p.layout = state.distanceMode;
  p.kind = kBattlePlatformSprites;
  p.vramBase = kObjTilesBase;
  p.flag = gBattleAnimSetup.weatherTint;
  // At far distance one platform is left out: the right one when the camera starts on side 0,
  // otherwise the left one.
  if (state.distanceMode == kDistanceFar) {
    if (GetInitialCameraSide() == 0) {
      p.rightIndex = kNoPlatform;
    } else {
      p.leftIndex = kNoPlatform;
    }
  }
  if (!PlatformsHidden()) {
    LoadBattlePlatforms(&p);
    // Priority 3 is the rearmost, so the platforms, like the two battlers below, end up behind the
    // window's backgrounds 1 and 2. A side without a platform has no sprite proc.
    for (Proc* sprite : {p.leftSprite, p.rightSprite}) {
      if (sprite) SubAnimPlayerOf(sprite)->attr2Base |= kObjPriorityThree;
    }
  }
  SetAnimSpritePriority(l->anim, kObjPriorityThree);
  SetAnimSpritePriority(l->opponent, kObjPriorityThree);
  SetBgPriority(2, 0);
  SetBgPriority(1, 1);
  SetBgPriority(0, 2);
  SetBgPriority(3, 3);
  // Background 3 moves up to priority 2 here. A sprite is drawn over a background of equal
  // priority, so the opponent also needs 2 to stay visible in front of it.
  if (GetActiveEfxValue() == kSideEfxSpecial) {
    SetAnimSpritePriority(l->opponent, kObjPriorityTwo);
    SetBgPriority(3, 2);
  }
  // Both bands start scrolled 144 pixels aside, before the tables are first built from these
  // values.
  SetLevelupScrolls(kSlideStart, kSlideStart);
  SetBgScroll(1, 0, kBgScrollY);
  SetBgScroll(2, 0, kBgScrollY);
  SetBgMapBase(0, 0x6000);
  SetBgMapBase(1, 0x6800);
  // Background 2 leaves its usual base 0x7000, because background 1 now takes 0x6800 and 0x7000
  // for its two screens.
  SetBgMapBase(2, 0x5000);
  // Size 1 is 512 pixels wide. At a scroll of 144 the screen shows pixels 144 to 383, and from 256
  // on these come from the blank second half instead of the window's left edge wrapping round.
  SetBgScreenSize(1, 1);
  SetBgScreenSize(2, 1);
  l->scrollProc = StartEfxPartsofScroll();
  l->swapperProc = StartEfxLevelupHB();
  // Has to come after StartEfxLevelupHB, which zeroes both tables and would wipe out offsets built
  // earlier.
  BuildLevelupScrollTables();
  SetEkrGaugePriority(2);
  // The animations held here and in the next lines run again once LevelupFinish resumes them.
  HoldStatusEfx(l->anim);
  HoldStatusEfx(l->opponent);
  HoldWeaponIconFlash();
  HoldHPBarColorChange();
  TurnEfxWindowsOff();
  ClearBlendEffect();
  ProcStopRoutine(proc);
}

// 3.
void LevelupWaitOneFrame(Proc* proc) { ProcStopRoutine(proc); }

// 4. The window's pictures, the face and the texts.
void LevelupWindowContents(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  LoadPictureToVram(kLevelupWindowTilesRom, kWindowTilesVram);
  const EfxResources& res = CurrentEfxResources();
  // The effects' background tile buffer serves as scratch space for unpacking the map, so its
  // former contents are lost.
  if (LoadPicture(kLevelupWindowMapRom, res.bgTileBuffer, res.bgTileCapacity)) {
    const uint16_t* source = reinterpret_cast<const uint16_t*>(res.bgTileBuffer);
    uint16_t* map = BgMapBuffer(1) + kWindowMapTopRow * 32;
    // Moves the entries to the window's tiles and palette: entry 5 becomes 0x1105, which is tile
    // 261 in bank 1. The 20 rows fill map rows 6 to 25.
    for (int i = 0; i < kWindowMapColumns * kWindowMapRows; ++i)
      map[i] = static_cast<uint16_t>(source[i] + kWindowMapAdded);
  }
  LoadRomPalette(kLevelupWindowPaletteRom, kWindowBgPalette, 1);
  LoadPictureToVram(kWindowSpritesRom, kWindowSpritesVram);
  LoadRomPalette(kWindowSpritePaletteRom, kFirstSpritePalette + kWindowObjPalette, 1);

  SetFaceSlotLayout(kLevelupFaceLayout);
  const BattleUnit* side = BattleAnimUnit(IsAnimOnRight(l->anim) ? 1 : 0);
  if (side && side->unit.character) {
    StartFace(0, side->unit.character->portraitId, kLvupFaceX, kLvupFaceY, kLvupFaceBits);
    SetFacePosition(0, kLvupFaceX, kFaceHiddenY);
  }
  FillBgMap(BgMapBuffer(2), 0);
  DrawLevelupWindowText();
  // LevelupPrepareSlide goes on once counter + 1 exceeds 80, so this value lets it pass on its
  // first run.
  l->counter = 80;
  ProcStopRoutine(proc);
}

// 5.
void LevelupShowWindow(Proc* proc) {
  // The hook goes in only now that the scroll tables, the map and the texts have been prepared.
  SetHBlankHookA(LevelupHBlankScrollX);
  RequestBgMapUpload(1 << 0 | 1 << 2 | 1 << 1);
  RequestPaletteUpload();
  ProcStopRoutine(proc);
}

// 6.
void LevelupPrepareSlide(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  if (l->counter + 1 > 80) {
    l->counter = 0;
    l->faceTimer = 0;
    l->fadeTimer = 0;
    // Negative starts delay the bands: the face and the fade move at once, the class box two
    // frames later and the statistics one frame after that.
    l->upperTimer = -2;
    l->lowerTimer = -3;
    // Must come before the first ShowDarkenedPalette, which overwrites the buffer from this copy.
    std::memcpy(gLevelupSavedPalette, gPaletteBuffer, sizeof gLevelupSavedPalette);
    ProcStopRoutine(proc);
  }
}

int UseTimer(int32_t* timer) {
  // Returns the value before counting on, held within 0 to 8: a timer of -3 gives 0 and one of 12
  // gives 8. The timer itself keeps counting, which is how negative starts act as delays.
  const int t = std::clamp<int32_t>(*timer, 0, kLvupSlideSteps);
  ++*timer;
  return t;
}

// 7.
void LevelupSlideIn(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  const int face = UseTimer(&l->faceTimer);
  const int fade = UseTimer(&l->fadeTimer);
  const int upper = UseTimer(&l->upperTimer);
  const int lower = UseTimer(&l->lowerTimer);
  // The face's offset runs from -80 to 0 and is subtracted, so y goes from 160 through 120 at step
  // 4 up to 80.
  SetFacePosition(0, kLvupFaceX, kLvupFaceY - Interpolate(kCurveLinear, -80, 0, face, kLvupSlideSteps));
  SetLevelupScrolls(Interpolate(kCurveLinear, kSlideStart, 0, upper, kLvupSlideSteps),
                    Interpolate(kCurveLinear, kSlideStart, 0, lower, kLvupSlideSteps));
  // Stops at level 8 of 16, which leaves the battle behind the window at about half brightness.
  ShowDarkenedPalette(Interpolate(kCurveLinear, 0, 8, fade, kLvupSlideSteps));
  if (++l->counter < kSlideInFrames) return;
  l->counter = 0;
  ProcStopRoutine(proc);
}

// 8.
void LevelupStartArrows(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  // Starts the arrow graphics once, on the first frame of the wait, so that they are in place
  // before the first marker appears.
  if (l->counter == 0) StartLvupArrowGfx(kLvupArrowTileBase, kLvupArrowPalette);
  if (++l->counter < kArrowWait) return;
  l->counter = 0;
  ProcStopRoutine(proc);
}

// 9a-c. The promotion's wave.
void LevelupWaveStart(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  if (l->promotion) {
    // From here the table entries shift lines vertically, not sideways. The plain scroll proc ends
    // before its wave counterpart starts, so that the two do not run together.
    SetHBlankHookA(LevelupHBlankScrollY);
    EndLineProc(&l->scrollProc, "efxPartsofScroll", nullptr);
    l->scrollProc = StartEfxPartsofScroll2();
    PlayLevelupSound(kLvupLevelSound);
    // With 8 steps and kWaveFrames at 9, the counter goes from 0 to 8 and the wave reaches its
    // full height.
    l->stepLength = 8;
    l->counter = 0;
  }
  ProcStopRoutine(proc);
}

void LevelupWaveUp(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  if (!l->promotion) {
    ProcStopRoutine(proc);
    return;
  }
  // Only the upper band waves; the lower value is handed back unchanged. On the squared curve,
  // step 4 of 8 gives 4096 * 16 / 64 = 1024, a quarter of the height at half the time.
  SetLevelupScrolls(Interpolate(kCurveSquare, 0, kWaveFull, l->counter, l->stepLength),
                    gLevelupStats.lowerScroll);
  if (++l->counter < kWaveFrames) return;
  l->counter = 0;
  // The new class and level replace the old ones at the wave's peak, between rising and falling.
  // The texts are drawn into the map buffer, so they appear only with the upload requested below.
  gLevelupStats.unitShown = gLevelupStats.unitOther;
  DrawClassName(kClassNameEntry - 1);
  gLevelupStats.levelShown = gLevelupStats.levelAfter;
  DrawLevel();
  RequestBgMapUpload(1 << 2);
  ProcStopRoutine(proc);
}

void LevelupWaveDown(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  if (!l->promotion) {
    ProcStopRoutine(proc);
    return;
  }
  // Mirrors LevelupWaveUp: counter 0 gives the full 4096 and counter 8 gives 0, leaving the class
  // box still.
  SetLevelupScrolls(Interpolate(kCurveEaseOutSquare, kWaveFull, 0, l->counter, l->stepLength),
                    gLevelupStats.lowerScroll);
  if (++l->counter < kWaveFrames) return;
  l->counter = 0;
  ProcStopRoutine(proc);
}

// 10.
void LevelupLevel(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  // A promotion already showed its new level in LevelupWaveUp, so all that is left is to swap the
  // wave's scroll proc for the plain one.
  if (l->promotion) {
    EndLineProc(&l->scrollProc, "efxPartsofScroll2", nullptr);
    l->scrollProc = StartEfxPartsofScroll();
  } else {
    // Row 0 asks for the sparkle alone, without an arrow or a gain number.
    StartEobjLvup(kLvupArrowTileBase, kLvupArrowPalette, 132, 60, 0, 0);
    gLevelupStats.levelShown = gLevelupStats.levelAfter;
    DrawLevel();
    RequestBgMapUpload(1 << 2);
    PlayLevelupSound(kLvupLevelSound);
  }
  ProcStopRoutine(proc);
}

// 11.
void LevelupWaitAfterLevel(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  // A promotion passes through without waiting.
  if (!l->promotion && ++l->counter < kLevelWait) return;
  l->counter = 0;
  l->rowIndex = 0;
  ProcStopRoutine(proc);
}

// 12. One changed row per tick.
void LevelupCountRows(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  if (++l->counter < kStatTick) return;
  l->counter = 0;
  // Rows without a change are skipped within one tick and cost no time. With changes in rows 0 and
  // 3 alone, two ticks update them and a third finds nothing left and ends the step.
  LevelupStats& s = gLevelupStats;
  while (l->rowIndex < kLevelupRows && s.shown[l->rowIndex] == s.target[l->rowIndex]) ++l->rowIndex;
  if (l->rowIndex >= kLevelupRows) {
    ProcStopRoutine(proc);
    return;
  }
  const int row = l->rowIndex;
  const int gain = s.target[row] - s.shown[row];
  // Making the two values equal is also what moves the search past this row at the next tick;
  // rowIndex is not advanced here.
  s.shown[row] = s.target[row];
  DrawRowNumber(row);
  RequestBgMapUpload(1 << 2);
  PlayLevelupSound(kLvupStatSound);
  const int entry = kLevelupStatRows[row].mapEntry;
  // Turns the map entry into pixels and adds a fixed offset beside the number. An entry of 289,
  // row 9 and column 1, would give x = 8 + 53 = 61 and y = 72 + 6 = 78. The row is passed plus one
  // because 0 means sparkle only.
  StartEobjLvup(kLvupArrowTileBase, kLvupArrowPalette, entry % 32 * 8 + 53, entry / 32 * 8 + 6, row + 1,
                gain);
  // Row 0 is maximum HP, so the right side's gauge data has to follow it.
  if (row == 0) {
    gBattleAnimSetup.gauge.maxHp[1] = s.shown[0];
    gBattleAnimSetup.gauge.gaugeOwned[1] = kNoShownNumber;
  }
}

// 13.
void LevelupHold(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  if (++l->counter < kLvupHoldFrames) return;
  l->counter = 0;
  StopLvupArrows();
  // A promotion still has the vertical hook installed. Without this change the slide-out values
  // would move its lines up and down instead of sideways.
  SetHBlankHookA(LevelupHBlankScrollX);
  ProcStopRoutine(proc);
}

// 14.
void LevelupEmptyStep(Proc* proc) { ProcStopRoutine(proc); }

// 15.
void LevelupSlideOut(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  // Unlike on the way in, the bands, the face and the fade share one counter and leave together,
  // without a delay between them.
  const int scroll = Interpolate(kCurveLinear, 0, kSlideStart, l->counter, kLvupSlideSteps);
  SetLevelupScrolls(scroll, scroll);
  SetFacePosition(0, kLvupFaceX, kLvupFaceY - Interpolate(kCurveLinear, 0, -80, l->counter, kLvupSlideSteps));
  ShowDarkenedPalette(Interpolate(kCurveLinear, 8, 0, l->counter, kLvupSlideSteps));
  if (++l->counter < kSlideOutFrames) return;
  l->counter = 0;
  ProcStopRoutine(proc);
}

// 16. The battle layout back.
void LevelupRestore(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  const bool hidden = PlatformsHidden();
  // Removes the window's platforms before others are loaded from the second descriptor.
  if (!hidden) EndBattlePlatformProcs(&gLevelupPlatforms);
  SetBgMapBase(0, 0x6000);
  SetBgMapBase(1, 0x6800);
  // Background 2 can return to 0x7000, since background 1 shrinks to a single screen below and no
  // longer needs it.
  SetBgMapBase(2, 0x7000);
  SetBgScreenSize(1, 0);
  SetBgScreenSize(2, 0);
  const BattleAnimState& state = gBattleAnimSetup.state;
  BattlePlatformDescriptor& p = gLevelupRestoredPlatforms;
  p = {};
  p.leftIndex = state.platform[0];
  p.leftPalette = 4;
  p.leftTile = 0x280;
  p.rightIndex = state.platform[1];
  p.rightPalette = 5;
  p.rightTile = 0x280;
  p.layout = state.distanceMode;
  p.kind = 2;
  p.flag = gBattleAnimSetup.weatherTint;
  p.vramBase = 0;
  // Takes back the 8-pixel offset that LevelupSetUp gave this background.
  SetBgScroll(2, 0, 0);
  if (!hidden) LoadBattlePlatforms(&p);
  SetAnimSpritePriority(l->anim, kObjPriorityTwo);
  SetAnimSpritePriority(l->opponent, kObjPriorityTwo);
  // Empties the window's map so that no part of it shows now that the scroll is being released.
  FillBgMap(BgMapBuffer(1), 0);
  RequestBgMapUpload(1 << 1);
  SetEkrGaugePriority(0);
  SetBgPriority(0, 0);
  SetBgPriority(1, 1);
  SetBgPriority(2, 2);
  SetBgPriority(3, 3);
  // In this mode backgrounds 2 and 3 trade priorities.
  if (GetActiveEfxValue() == kSideEfxSpecial) {
    SetBgPriority(3, 2);
    SetBgPriority(2, 3);
  }
  EndFaceSlot(0);
  ProcStopRoutine(proc);
}

// 17. Done; the owner ends the proc.
void LevelupFinish(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  // This routine does not stop itself, so it is called again until the owner ends the proc. The
  // check makes the cleanup happen once, and the living proc keeps done readable for
  // IsEkrLevelupDone.
  if (l->done) return;
  EndScrollProcs(l);
  ResumeStatusEfx(l->anim);
  ResumeStatusEfx(l->opponent);
  ResumeWeaponIconFlash();
  ResumeHPBarColorChange();
  l->done = 1;
}

// Ended early, the line procs and arrows go with it.
void LevelupOnEnd(Proc* proc) {
  EkrLevelupProc* l = LevelupOf(proc);
  EndScrollProcs(l);
  StopLvupArrows();
  // A newer screen may already have taken the pointer, and that one must not be cleared.
  if (gEkrLevelupProc == proc) gEkrLevelupProc = nullptr;
}

const ProcCommand kEkrLevelupScript[] = {
    ProcCmdName("ekrLevelup"),
    ProcCmdSetOnEnd(LevelupOnEnd),
    ProcCmdSetRoutine(LevelupBanner),
    ProcCmdSetRoutine(LevelupSetUp),
    ProcCmdSetRoutine(LevelupWaitOneFrame),
    ProcCmdSetRoutine(LevelupWindowContents),
    ProcCmdSetRoutine(LevelupShowWindow),
    ProcCmdSetRoutine(LevelupPrepareSlide),
    ProcCmdSetRoutine(LevelupSlideIn),
    ProcCmdSetRoutine(LevelupStartArrows),
    ProcCmdSetRoutine(LevelupWaveStart),
    ProcCmdSetRoutine(LevelupWaveUp),
    ProcCmdSetRoutine(LevelupWaveDown),
    ProcCmdSetRoutine(LevelupLevel),
    ProcCmdSetRoutine(LevelupWaitAfterLevel),
    ProcCmdSetRoutine(LevelupCountRows),
    ProcCmdSetRoutine(LevelupHold),
    ProcCmdSetRoutine(LevelupEmptyStep),
    ProcCmdSetRoutine(LevelupSlideOut),
    ProcCmdSetRoutine(LevelupRestore),
    ProcCmdSetRoutine(LevelupFinish),
    ProcCmdEnd(),
};

// --- Arrows and gains ---------------------------------------------------------------

struct LvupArrowCycler {
  int16_t counter;
  int16_t palette;
};

void ArrowCycleStep(Proc* proc) {
  LvupArrowCycler* c = ProcUserArea<LvupArrowCycler>(proc);
  // Every fourth frame the seven-colour window moves one colour along the ramp and starts over
  // after 16 positions, 64 frames in all. Counter 20 gives k = 5 and reads from 10 bytes into each
  // ramp, so a ramp needs 22 colours.
  if (c->counter % 4 == 0) {
    const int k = c->counter / 4 % 16;
    const uint32_t sources[2] = {kLevelupArrowRampRomA, kLevelupArrowRampRomB};
    for (int n = 0; n < 2; ++n) {
      const uint32_t from = sources[n] + 2u * static_cast<uint32_t>(k);
      if (const uint8_t* colours = RomData<uint8_t>(from, 2 * kArrowCycleColors)) {
        // The two ramps go to neighbouring banks, for palette 1 to sprite banks 1 and 2.
        const int bank = kFirstSpritePalette + c->palette + n;
        LoadPaletteData(colours, (bank * kColorsPerPalette + kArrowCycleFirstColor) * 2,
                        2 * kArrowCycleColors);
      }
    }
  }
  ++c->counter;
}

void ArrowCycleEnd(Proc* proc) {
  // Clears the pointer however the proc ends, so StopLvupArrows cannot end a stale one.
  if (gLvupArrowProc == proc) gLvupArrowProc = nullptr;
}

const ProcCommand kLvupArrowCyclerScript[] = {
    ProcCmdSetOnEnd(ArrowCycleEnd),
    ProcCmdSetRoutine(ArrowCycleStep),
    ProcCmdEnd(),
};

// The name a test's observer of sprite drawing knows the gain markers by.
constexpr const char* kGainMarkerDrawer = "StartEobjLvup";

// One gain marker: its screen position, where its tiles and colours are, and the frames since it
// began. rowTiles separates the number tiles of one row from those of the others.
struct EobjLvupProc {
  int16_t x, y;
  int16_t tileBase;  // a
  int16_t rowTiles;  // h
  int16_t palette;   // b
  int16_t row;       // e
  int16_t gain;      // f
  int16_t timer;
};

uint32_t ArrowAttr(const EobjLvupProc* e) {
  // 0x400 sets sprite priority 1: in front of the window on background 1, behind the text on
  // background 2.
  return static_cast<uint32_t>(e->tileBase | e->palette << 12 | 0x400);
}
uint32_t NumberAttr(const EobjLvupProc* e) {
  // Uses the row's own tiles, so numbers of several rows can stand on the screen together.
  return static_cast<uint32_t>(e->palette << 12 | e->rowTiles | 0x400);
}

void CopySign(const EobjLvupProc* e, uint32_t top, uint32_t bottom, int digit) {
  // Sign and digit are each two tiles high. Sprite tiles lie in rows of 32, so the lower halves go
  // 32 tiles on: 76 under 44 and 77 under 45.
  CopyRomToObjTiles(top, e->rowTiles + 44, kLvupTileBytes);
  CopyRomToObjTiles(bottom, e->rowTiles + 76, kLvupTileBytes);
  const uint32_t at = kLevelupSmallDigitsRom + kLvupTileBytes * static_cast<uint32_t>(digit);
  CopyRomToObjTiles(at, e->rowTiles + 45, kLvupTileBytes);
  CopyRomToObjTiles(at + kBottomHalfOffset, e->rowTiles + 77, kLvupTileBytes);
}

void EobjLvupStep(Proc* proc) {
  EobjLvupProc* e = ProcUserArea<EobjLvupProc>(proc);
  // StopLvupArrows sets this flag, and each marker then ends itself on its next step.
  if (gLevelupStats.arrowsStop == 1) {
    ProcTerminate(proc);  // its sprite groups are its children
    return;
  }
  ++e->timer;
  // A loss is complete from the start, because StartEobjLvup has already drawn its sign and digit.
  if (e->gain < 0) return;
  if (e->timer == 15) {
    // The rising number is a piece of the gain marker StartEobjLvup began.
    const SpriteDrawerScope drawer(kGainMarkerDrawer);
    StartRomSubAnim(e->x - 3, e->y, kRiseNumberFramesRom, kSubAnimHoldLast, NumberAttr(e), proc);
    // The picture for gain n starts at (n - 1) * 64 bytes, two tiles of 32, so a gain of 3 reads
    // from byte 128. The gain must be at least 1 here, which holds because LevelupCountRows passes
    // only rows that changed.
    const uint32_t number = kGainNumbersRom + 64u * static_cast<uint32_t>(e->gain - 1);
    CopyRomToObjTiles(number, e->rowTiles + 44, 2 * kLvupTileBytes);
    CopyRomToObjTiles(number + kBottomHalfOffset, e->rowTiles + 76, 2 * kLvupTileBytes);
  } else if (e->timer == 30) {
    // Overwrites the same four tiles with a plus sign and a small digit. The sprite group started
    // at frame 15 keeps running and changes its picture without a new one being started.
    CopySign(e, kPlusTopRom, kPlusBottomRom, e->gain);
  }
}

const ProcCommand kEobjLvupScript[] = {
    ProcCmdName("eobjLvup"),
    ProcCmdSetRoutine(EobjLvupStep),
    ProcCmdEnd(),
};

// --- The banner's pieces -------------------------------------------------------------

// The lists of one language: a ROM word naming an n-entry list of the ROM.
void LoadLanguageList(uint32_t listsRom, uint32_t* out, int count) {
  // Zeroed first, so a list that lies outside the ROM leaves zeros and not the entries of an
  // earlier load.
  std::fill(out, out + count, 0u);
  const int language = std::clamp(TextLanguage(), 0, kTextLanguageCount - 1);
  // Two lookups: the word for the language gives the address of its list, and the list gives the
  // entries. Language 2 reads the word at listsRom + 8.
  const uint8_t* word = RomData(listsRom + 4u * static_cast<uint32_t>(language), 4);
  if (!word) return;
  const uint8_t* list = RomData(ReadUnaligned32(word), 4u * static_cast<size_t>(count));
  if (!list) return;
  for (int i = 0; i < count; ++i) out[i] = ReadUnaligned32(list + 4 * i);
}

struct BannerColState {
  int16_t frames;
};

}  // namespace

void LoadLevelupBannerLists() {
  LoadLanguageList(kLvupBgMapListsRom, gLvupBgMaps, kLvupBgFrameCount);
  LoadLanguageList(kLvupBgGfxListsRom, gLvupBgGfx, kLvupBgFrameCount);
  LoadLanguageList(kLvupBg2MapListsRom, gLvupBg2Maps, kLvupBg2FrameCount);
  const int language = std::clamp(TextLanguage(), 0, kTextLanguageCount - 1);
  const uint8_t* word = RomData(kLvupBg2GfxRom + 4u * static_cast<uint32_t>(language), 4);
  // This layer has one picture per language, so a single address fills all the frames; it is 0
  // when the ROM has no such word.
  std::fill(std::begin(gLvupBg2Gfx), std::end(gLvupBg2Gfx), word ? ReadUnaligned32(word) : 0u);
}

void StartLevelupBannerGlow(Proc*, const EfxTimelineRow&) { StartSpellCastFx(); }
void EndLevelupBannerGlow(Proc*, const EfxTimelineRow&) { EndSpellCastFx(); }

void StartLevelupBannerSprite(Proc* levelup, const EfxTimelineRow& row) {
  Proc* layer = StartEfxRoutineLayer(kLvupObj2Layer, LevelupOf(levelup)->anim);
  if (!layer) return;
  EffectProc* e = EfxProcOf(layer);
  // The layer can exist without a sprite, because StartLvupObj2Layer creates one only when the ROM
  // holds its script.
  if (!e->anim) return;
  e->anim->x = row.args[0];
  e->anim->y = row.args[1];
}

void StartLvupObj2Layer(Proc*, EffectProc* e) {
  LoadEfxObjGfx(kBannerSpriteGfx, kBannerSpriteGfxBytes);
  LoadEfxObjPalette(kLvupBannerPalette, kPaletteBytes);
  const uint32_t s = kBannerSpriteScript;
  if (RomData<uint32_t>(s, 4)) e->anim = CreateEfxObjAnim(e->owner, s, s, s, s);
}

void StepLvupObj2Layer(Proc* proc, EffectProc* e) {
  if (++e->timer < kBannerSpriteFrames) return;
  ProcTerminate(proc);  // the sprite goes with the layer
}

// The cycling colours for 26 frames, then four palettes of the strip.
void StepLvupBgColLayer(Proc* proc, EffectProc* e) {
  // Sixteen shifts of two frames would take 32 frames, but kBannerCycleFrames ends the cycle after
  // 26.
  static constexpr EfxFrame kCycle[] = {
      {0, 2},
      {1, 2},
      {2, 2},
      {3, 2},
      {4, 2},
      {5, 2},
      {6, 2},
      {7, 2},
      {8, 2},
      {9, 2},
      {10, 2},
      {11, 2},
      {12, 2},
      {13, 2},
      {14, 2},
      {15, 2},
      {EFX_FRAME_RESTART, 0},
  };
  static constexpr EfxFrame kStrip[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {EFX_FRAME_END, 0}};
  if (e->timer2 < kBannerCycleFrames) {
    ++e->timer2;
    // Values from kEfxFrameMarkers upwards are table markers and not frames, so they must not be
    // used as a shift or a palette index. The colours go to entry 1 onwards, leaving entry 0 of
    // the bank as it is.
    const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, kCycle);
    const uint16_t* colours = RomData<uint16_t>(kBannerColorsRom, 2 * kBannerColorCount);
    if (v < kEfxFrameMarkers && colours)
      CycleEfxBgColors(colours, gPaletteBuffer + 1, v, kBannerColorCount, kBannerCycledColors);
    // Both tables share timer and frameIndex, so these are reset for the strip to begin at its
    // first entry.
    if (e->timer2 == kBannerCycleFrames) {
      e->timer = 0;
      e->frameIndex = 0;
    }
    return;
  }
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, kStrip);
  if (v == EFX_FRAME_END) {
    ProcTerminate(proc);
    return;
  }
  if (v < kEfxFrameMarkers) LoadEfxBgPalette(kLvupBannerPalette + kPaletteBytes * v, kPaletteBytes);
}

void LevelupHBlankScrollX() {
  // H-blanks also occur during vertical blank; taking entries there would put the tables out of
  // step with the visible lines.
  if (InVerticalBlank()) return;
  uint16_t value;
  if (NextBandEntry(&gRasterLineTables.b, &value)) Reg16(kLvupRegBg2X) = value;
  if (NextBandEntry(&gRasterLineTables.a, &value)) Reg16(kLvupRegBg1X) = value;
}

void LevelupHBlankScrollY() {
  // Keeps the cursors in step with the visible lines, as in the horizontal hook.
  if (InVerticalBlank()) return;
  uint16_t value;
  // The register write replaces the background's normal offset, so that offset is added back. With
  // a vertical scroll of 8, an entry of 0 keeps 8 and an entry of 5 gives 13.
  if (NextBandEntry(&gRasterLineTables.b, &value))
    Reg16(kLvupRegBg2Y) = static_cast<uint16_t>(value + gDisplayRegisterShadow.bgOffset[2].y);
  if (NextBandEntry(&gRasterLineTables.a, &value))
    Reg16(kLvupRegBg1Y) = static_cast<uint16_t>(value + gDisplayRegisterShadow.bgOffset[1].y);
}

Proc* StartEfxLevelupHB() {
  // Clearing first means that lines without a built offset show no shift and no leftovers from an
  // earlier screen.
  ClearBandTable(&gRasterLineTables.a);
  ClearBandTable(&gRasterLineTables.b);
  return ProcSpawn(kEfxLevelupHBScript, kLvupVBlankTree);
}

Proc* StartLvupArrowGfx(int tileBase, int palette) {
  // At tile 160 and palette 1, as the screen calls it, the arrows load from the same place as the
  // window's sprite picture, so they have to come after it.
  LoadPictureToVram(kLevelupArrowTilesRom, kObjTilesBase + static_cast<uint32_t>(tileBase) * kLvupTileBytes);
  LoadRomPalette(kLevelupArrowPalettesRom, kFirstSpritePalette + palette, 2);
  // Keeps a single cycler running. If no new one can be spawned, the arrows still appear but their
  // colours stand still.
  if (gLvupArrowProc) ProcTerminate(gLvupArrowProc);
  gLvupArrowProc = ProcTrySpawn(kLvupArrowCyclerScript, kLevelupTree);
  if (gLvupArrowProc) {
    LvupArrowCycler* c = ProcUserArea<LvupArrowCycler>(gLvupArrowProc);
    c->counter = 0;
    c->palette = static_cast<int16_t>(palette);
  }
  return gLvupArrowProc;
}

void StopLvupArrows() {
  if (gLvupArrowProc) ProcTerminate(gLvupArrowProc);
  gLvupArrowProc = nullptr;
  // The markers are not tracked one by one; this flag tells them to end themselves.
  gLevelupStats.arrowsStop = 1;
}

void StartEobjLvup(int tileBase, int palette, int x, int y, int row, int gain) {
  const uint32_t attr = static_cast<uint32_t>(tileBase | palette << 12 | 0x400);
  // The sparkle belongs to the sprite tree and not to a marker proc, so it also works for row 0
  // and is not ended with a marker.
  StartRomSubAnim(x - 18, y - 4, kSparkleFramesRom, kSubAnimStopAtEnd, attr, ProcTree(kLvupSpriteTree));
  if (row == 0) return;
  Proc* proc = ProcTrySpawn(kEobjLvupScript, kLevelupTree);
  if (!proc) return;
  EobjLvupProc* e = ProcUserArea<EobjLvupProc>(proc);
  *e = {};
  e->x = static_cast<int16_t>(x);
  e->y = static_cast<int16_t>(y);
  e->tileBase = static_cast<int16_t>(tileBase);
  // Gives each row two tiles of its own: row 1 starts at tileBase and row 8 at tileBase + 14.
  e->rowTiles = static_cast<int16_t>(tileBase + 2 * row - 2);
  e->palette = static_cast<int16_t>(palette);
  e->row = static_cast<int16_t>(row);
  e->gain = static_cast<int16_t>(gain);
  // The arrow and its number are one marker beside the stat's value, drawn
  // frames later by their animations; the sparkle over the value is not.
  const SpriteDrawerScope drawer(kGainMarkerDrawer);
  // A gain starts with its arrow alone, and EobjLvupStep adds the number at frame 15. A loss shows
  // arrow and number at once, with the sign flipped because CopySign needs a positive digit.
  if (gain >= 0) {
    StartRomSubAnim(x, y, kRiseArrowFramesRom, kSubAnimHoldLast, ArrowAttr(e), proc);
  } else {
    StartRomSubAnim(x - 3, y, kFallNumberFramesRom, kSubAnimHoldLast, NumberAttr(e), proc);
    StartRomSubAnim(x, y, kFallArrowFramesRom, kSubAnimHoldLast, ArrowAttr(e), proc);
    CopySign(e, kMinusTopRom, kMinusBottomRom, -gain);
  }
}

void DrawLevelupWindowText() {
  SetUpGlyphFont(&gLevelupFont, kFontVram, kFontFirstTile, kFontPalette);
  const LevelupStats& s = gLevelupStats;
  InitTextLine(&gLevelupClassLine, 8);
  InitTextLine(&gLevelupLevelLabelLine, 3);
  InitTextLine(&gLevelupLevelLine, 2);
  DrawClassName(kClassNameEntry);
  DrawLabelLine(&gLevelupLevelLabelLine, kLevelLabel, kLevelLabelEntry);
  DrawLevel();
  const MapUnit* own = UnitBySlot(s.unitShown.unit.id);
  // Decides which of two label messages each row uses. The unit table's entry is preferred, with
  // the battle copy as a fallback.
  const bool magic = UnitUsesMagic(own ? own : &s.unitShown.unit);
  for (int row = 0; row < kLevelupRows; ++row) {
    const LevelupStatRow& place = kLevelupStatRows[row];
    InitTextLine(&gLevelupLabelLines[row], 3);
    InitTextLine(&gLevelupNumberLines[row], 2);
    DrawLabelLine(&gLevelupLabelLines[row], magic ? place.magicLabel : place.label, place.mapEntry);
    DrawRowNumber(row);
  }
}

void StartEkrLevelup(AnimInstance* anim) {
  Proc* proc = ProcSpawn(kEkrLevelupScript, kLevelupTree);
  gEkrLevelupProc = proc;
  EkrLevelupProc* l = LevelupOf(proc);
  *l = {};
  l->anim = anim;
  l->opponent = GetOpponentAnim(anim);
  // The one-sided distance mode is what marks a promotion, and most steps branch on this flag.
  l->promotion = BattleAnimDistanceMode() == kDistanceOneSided ? 1 : 0;
  FillLevelupStats(l->promotion != 0);
  // StopLvupArrows left this at 1 after the last screen, and new markers would end on their first
  // step.
  gLevelupStats.arrowsStop = 0;
  SetLevelupScrolls(kSlideStart, kSlideStart);
}

// False while no screen runs, so a caller cannot take a missing screen for a finished one.
bool IsEkrLevelupDone() { return gEkrLevelupProc && LevelupOf(gEkrLevelupProc)->done == 1; }

void EndEkrLevelup() {
  // Ending the proc early is allowed: LevelupOnEnd then removes the scroll procs and the arrows.
  // With no screen running this does nothing.
  if (gEkrLevelupProc) ProcTerminate(gEkrLevelupProc);
  gEkrLevelupProc = nullptr;
}
