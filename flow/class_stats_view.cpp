// The class reel's second screen for a class: base stats as numbers and
// gauges, the description, and the class's battle animation performing its
// demo script between two platforms.
#include <algorithm>
#include <cstring>

#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_platforms.h"
#include "battleanim/mini_efx.h"
#include "battleanim/mini_unit_anim.h"
#include "data/class_reel_data.h"
#include "engine/core/interrupts.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/gauge.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "flow/class_reel.h"
#include "flow/screen_display.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/unit_table.h"
#include "screens/class_change.h"

MiniUnitAnim gClassStatsMiniAnim;
BattlePlatformDescriptor gClassStatsPlatforms;

namespace {

constexpr int kLabelNextClass = 4;
constexpr int kLabelLastClass = 7;
constexpr int kLabelDemo = 9;
constexpr int kLabelDemoEnd = 10;
constexpr int kLabelFadeOut = 11;

constexpr int kOpenFadeSpeed = 8;
constexpr int kNextClassFadeSpeed = 8;
constexpr int kLastClassFadeSpeed = 2;
constexpr int kLastClassMusicFade = 60;
constexpr int kTimerFrames = 400;

ClassStatsViewState* ViewOf(Proc* proc) { return ProcUserArea<ClassStatsViewState>(proc); }

// ---- Pictures and labels ----

constexpr uint32_t kBg3TilesRom = 0x08B0E218;
constexpr uint32_t kBg3ColorsRom = 0x08B12D28;  // 128 colours: palettes 7-14
constexpr int kBg3FirstPalette = 7;
constexpr int kBg3Colors = 128;
constexpr uint32_t kBg3BlockRom = 0x08B12874;
constexpr int kBg3BlockBase = 0x7000;
constexpr uint32_t kBg2TilesRom = kClassWindowTilesRom;
constexpr uint32_t kBg2ColorsRom = kWindowColorPalettes[0];
constexpr int kBg2Palette = 6;
constexpr uint32_t kBg2BlockRom = kClassWindowBlockRom;
constexpr int kBg2BlockBase = 0x6000;

constexpr int kLabelFirstStat = 1227;
constexpr int kLabelWeaponStat = 1249;
constexpr int kLabelMagicStat = 1248;  // + 1 for a class with the last weapon kind
constexpr int kLabelSkill = 1230;
constexpr int kLabelSpeed = 1231;
constexpr int kLabelDefence = 1233;
constexpr int kLabelResistance = 1234;
constexpr int kStatLabelColumn = 1;
constexpr int kStatLabelWidth = 6;  // tiles
constexpr int kNumberColumn = 9;
// The gauges take one tile row each, at y 16, 32, ... 96. A label's text
// line is two rows high with its letters across the middle: it starts a
// row above its gauge, so that the bar stands beside the letters.
constexpr int kFirstGaugeRow = 2;
constexpr int kFirstStatRow = kFirstGaugeRow - 1;
constexpr int kStatRowStep = 2;
constexpr int kStatTextColor = 0;

constexpr int kGaugeFirstTile = 0x1A0;
constexpr int kGaugeWidth = 6;  // tiles
constexpr int kGaugeLength = 40;
constexpr int kGaugeColumn = 11;
// The gauges are drawn in the window skin's gauge colours, in a bank of
// their own: the font's colours would show the empty bar as a full one.
constexpr int kGaugePalette = 1;
constexpr int kGaugeTileBase = kGaugePalette << 12;
constexpr int kCappedGauges = 2;

int SecondStatLabel(const ClassSheet* sheet) {
  if (!sheet) return kLabelWeaponStat;
  const uint8_t* kinds = sheet->weaponExp;
  // Class bytes 48-50 decide the label; without them, byte 51 does.
  if (kinds[4] || kinds[5] || kinds[6]) return kLabelWeaponStat;
  return kLabelMagicStat + (kinds[7] != 0);
}

void PutStatLabels(const ClassStatsViewState* view, const ClassSheet* sheet) {
  const int labels[kClassStatCount] = {kLabelFirstStat, SecondStatLabel(sheet), kLabelSkill,
                                       kLabelSpeed,     kLabelDefence,          kLabelResistance};
  uint16_t* map = BgMapBuffer(0);
  for (int stat = 0; stat < kClassStatCount; ++stat) {
    const int row = kFirstStatRow + stat * kStatRowStep;
    PutStringAt(nullptr, map + row * kMapBufferWidth + kStatLabelColumn, kStatTextColor, 0, kStatLabelWidth,
                GetMessageText(labels[stat]));
    PrintNumber(map + row * kMapBufferWidth + kNumberColumn, kStatTextColor, view->stats[stat]);
  }
}

// ---- Gauges and the name in small letters ----

// The small sprite font of the class choice, loaded here for the name: the
// fade before this view left every palette black and the sprite tiles
// holding the entrance's large letters. Its tiles go to the first sprite
// tiles, below the animation's (0x180 on), and its colours to sprite
// palettes 4 and 5, which nothing else of this view uses.
constexpr int kNameLayer = 4;
constexpr uint32_t kSmallNameFontVram = kObjVramBase;
constexpr int kNameTileBase = 4 << 12 | 0;  // palette 4, the font's first tile
// Where the name stands is left open beyond its centring in a 120-pixel
// field: the left field holds the stat rows from y 8 down, where a name
// 24 pixels high at y 5 would cover the first row. The name is centred
// over the animation's half instead, above the battle animation.
constexpr int kNameOffset = 120;
constexpr int kNameWidth = 120;
constexpr int kNameTop = 5;
constexpr int kGlyphLessAdvance = 4;

int NameLength(const char* name) {
  return std::min<int>(static_cast<int>(std::strlen(name)), kClassReelLetterSlots);
}

int SmallNameWidth(const char* name) {
  int width = 0;
  for (int i = 0; i < NameLength(name); ++i) {
    const ClassNameGlyph* glyph = FindClassNameGlyph(static_cast<uint8_t>(name[i]));
    width += glyph ? glyph->right - glyph->left : kGlyphLessAdvance;
  }
  return width;
}

void DrawClassGauges(Proc* proc) {
  Proc* owner = proc->parent;
  if (ProcIsTree(owner)) return;
  ClassStatsViewState* view = ViewOf(owner);
  uint16_t* map = BgMapBuffer(0);
  for (int stat = 0; stat < kClassStatCount; ++stat) {
    int value = std::max<int>(view->stats[stat], 0);
    if (stat < kCappedGauges) value = std::min(value, kClassStatsGaugeCap);
    view->gauges[stat] = static_cast<uint8_t>(value);
    const int row = kFirstGaugeRow + stat * kStatRowStep;
    DrawGaugeTiles(kGaugeFirstTile + stat * kGaugeWidth, kGaugeWidth,
                   map + row * kMapBufferWidth + kGaugeColumn, kGaugeTileBase, kGaugeLength,
                   std::min(value, kGaugeLength), 0);
  }
  RequestOneBgMapUpload(0);

  const int width = SmallNameWidth(view->name);
  view->nameWidth = static_cast<int16_t>(width);
  // Without its font the name's glyphs would show whatever the sprite
  // tiles held before (the entrance's letters, scraps of them): no name.
  if (!view->nameFont) return;
  int x = (kNameWidth - width) / 2 + kNameOffset;
  for (int i = 0; i < NameLength(view->name); ++i) {
    const ClassNameGlyph* glyph = FindClassNameGlyph(static_cast<uint8_t>(view->name[i]));
    if (!glyph) {
      x += kGlyphLessAdvance;
      continue;
    }
    if (glyph->sprites)
      QueueSprite(kNameLayer, x - glyph->left - 2, kNameTop - glyph->top, glyph->sprites, kNameTileBase);
    x += glyph->right - glyph->left;
  }
}

constexpr ProcCommand kClassGaugeScript[] = {
    ProcCmdName("opinfogaugedraw"),
    ProcCmdSetRoutine(DrawClassGauges),
    ProcCmdEnd(),
};

// ---- The animation, its effect and the platforms ----

constexpr int kAnimStartX = 250;
constexpr int kMiniStartX = 260;
constexpr int kAnimY = 88;
constexpr int kAnimStandMode = 6;
constexpr int kAnimSide = 1;
constexpr int kAnimTileBase = 0x180;
constexpr int kAnimPalette = 2;
constexpr int kEfxBgTile = 0x200;
constexpr int kEfxBgPalette = 15;
constexpr int kEfxObjTile = 0x280;
constexpr int kEfxObjPalette = 15;
constexpr int kEfxBg = 1;
constexpr uint32_t kEfxBgGfx = 0x0200A300;
constexpr uint32_t kEfxMapBuffer = 0x0200C300;
constexpr uint32_t kEfxObjGfx = 0x0200CB00;
constexpr int kPlatformLeftPalette = 10;
constexpr int kPlatformLeftTile = 0x380;
constexpr int kPlatformRightPalette = 11;
constexpr int kPlatformRightTile = 0x3C0;
constexpr int kPlatformSprites = -1;
constexpr uint32_t kPlatformVram = kObjVramBase;
constexpr int kPlatformY = 104;
constexpr int kPlatformHalfGap = 48;
constexpr int kPlatformStartLeftX = 208;
constexpr int kPlatformStartRightX = 304;

// The effect's background lies over the stats; nothing else to prepare.
void ClassStatsEffectHook() {}

void StartStatsAnim(const ClassReelEntry* entry) {
  MiniUnitAnim& mini = gClassStatsMiniAnim;
  mini = {};
  mini.paletteIndex = entry->animPalette;
  mini.x = kMiniStartX;
  mini.y = kAnimY;
  mini.animId = entry->battleAnim;
  mini.characterPalette = static_cast<int8_t>(entry->charPalette);
  mini.mode = kAnimStandMode;
  mini.side = kAnimSide;
  mini.tileBase = kAnimTileBase;
  mini.objPalette = kAnimPalette;
  mini.sheetBuffer = BattleSheetBuffer(kAnimSide);
  mini.paletteBuffer = reinterpret_cast<uint8_t*>(BattlePaletteBuffer(kAnimSide));
  mini.frameBuffer = BattleSpriteBuffer(kAnimSide);
  mini.scriptBuffer = BattleScriptBuffer(kAnimSide);
  MiniEfxConfig& efx = mini.efxConfig;
  efx.kind = entry->efxKind;
  efx.bgX = entry->efxBgX;
  efx.bgY = entry->efxBgY;
  efx.objX = entry->efxObjX;
  efx.objY = entry->efxObjY;
  efx.bgTile = kEfxBgTile;
  efx.bgPalette = kEfxBgPalette;
  efx.objTile = kEfxObjTile;
  efx.objPalette = kEfxObjPalette;
  efx.bg = kEfxBg;
  efx.bgMap = BgMapBuffer(kEfxBg);
  efx.bgGfx = ConsoleAddress<uint8_t>(kEfxBgGfx);
  efx.mapBuffer = ConsoleAddress<uint8_t>(kEfxMapBuffer);
  efx.objGfx = ConsoleAddress<uint8_t>(kEfxObjGfx);
  efx.hook = ClassStatsEffectHook;
  StartMiniUnitAnim(&mini);

  BattlePlatformDescriptor& platforms = gClassStatsPlatforms;
  platforms = {};
  platforms.leftIndex = entry->platformLeft;
  platforms.leftPalette = kPlatformLeftPalette;
  platforms.leftTile = kPlatformLeftTile;
  platforms.rightIndex = entry->platformRight;
  platforms.rightPalette = kPlatformRightPalette;
  platforms.rightTile = kPlatformRightTile;
  platforms.layout = 0;
  platforms.kind = kPlatformSprites;
  platforms.vramBase = kPlatformVram;
  LoadBattlePlatforms(&platforms);
  SetBattlePlatformPositions(&platforms, kPlatformStartLeftX, kPlatformY, kPlatformStartRightX, kPlatformY);
}

// ---- Steps ----

void StartStatsFadeOut(Proc*) { StartBrightnessFadeOut(kOpenFadeSpeed); }
int IsStatsFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }

constexpr BgLayoutEntry* kDefaultLayout = nullptr;
constexpr int kDialogueTile = 256;
constexpr int kStatsDialogueLines = 2;
constexpr int kDialogueX = 2;
constexpr int kDialogueY = 15;
constexpr int kDialogueColor = 0;
constexpr int kDialogueFlags = kDialogueClearInPlace | kDialogueNoSpeakerBoxes | kDialogueNoSkip |
                               kDialogueNoFastForward | kDialogueSilent;
constexpr int kDialogueSpeed = 4;

const ClassReelEntry* EntryOfView(Proc* proc) {
  Proc* reel = proc->parent;
  return ProcIsTree(reel) ? nullptr : ProcUserArea<ClassReelState>(reel)->entry;
}

void SetupClassStatsView(Proc* proc) {
  ClassStatsViewState* view = ViewOf(proc);
  *view = {};
  view->entry = EntryOfView(proc);
  view->animX = kAnimStartX;
  const ClassSheet* sheet = view->entry ? ClassSheetOf(view->entry->classId) : nullptr;
  if (sheet) {
    const int8_t stats[kClassStatCount] = {sheet->baseHp,    sheet->basePower,   sheet->baseSkill,
                                           sheet->baseSpeed, sheet->baseDefense, sheet->baseResistance};
    std::memcpy(view->stats, stats, sizeof stats);
  }
  GetClassReelName(view->entry, view->name);

  ConfigureBackgrounds(kDefaultLayout);
  for (int bg = 0; bg < kBgCount; ++bg) {
    SetBgScroll(bg, 0, 0);
    SetBgPriority(bg, bg < 3 ? 2 : 3);
    FillBgMap(BgMapBuffer(bg), 0);
  }
  DecompressRomData(kBg3TilesRom, kVramBase + static_cast<uint32_t>(BgTileBaseOffset(3)));
  LoadRomColors(kBg3ColorsRom, kBg3FirstPalette * kPaletteBytes, kBg3Colors);
  LoadRomPlainTileBlockAt(kBg3BlockRom, 3, 0, kBg3BlockBase);
  DecompressRomData(kBg2TilesRom, kVramBase + static_cast<uint32_t>(BgTileBaseOffset(2)));
  LoadRomColors(kBg2ColorsRom, kBg2Palette * kPaletteBytes, kColorsPerPalette);
  LoadRomPlainTileBlockAt(kBg2BlockRom, 2, 0, kBg2BlockBase);
  LoadWindowPaletteC(kGaugePalette);
  RequestBgMapUpload(0xF);

  ResetFontTiles();
  InitDefaultFont();
  PutStatLabels(view, sheet);
  view->nameFont = LoadClassNameFont(kSmallNameFontVram);
  ProcSpawn(kClassGaugeScript, proc);

  SetupDialogueLines(kDialogueTile, kStatsDialogueLines, false);
  SelectDialogueFont();
  ClearDialogueLines();
  CloseDialogue();
  if (view->entry) OpenDialogueById(kDialogueX, kDialogueY, static_cast<int>(view->entry->descriptionMsg));
  SetDialogueTextColor(kDialogueColor);
  SetDialogueFlags(kDialogueFlags);
  SetDialogueSpeed(kDialogueSpeed);

  if (view->entry) StartStatsAnim(view->entry);
  SetHBlankHookA(ClassStatsLineHook);
}

// ---- The window opening and the timer ----

constexpr int kWindowHalfHeight = 80;
constexpr int kWindowStep = 4;
constexpr int kWindowCentre = 80;
constexpr int kScreenWidth = 240;
constexpr int kAnimRestX = 180;
constexpr int kSlideDivisor = 14;  // the slide slows as the window opens
constexpr uint16_t kWindowInsideAll = 0x3F;

// The upper part of the screen (stats) and the lower one (the description)
// order BG0 and BG2 differently against the other layers.
constexpr int kStatsVisibleLines = 160;
constexpr int kStatsSplitLine = 110;
constexpr uint16_t kAboveSplitPriority = 1;
constexpr uint16_t kBelowSplitPriority = 2;

void CountStatsTimer(Proc* proc) {
  int16_t& frames = *ProcUserArea<int16_t>(proc);
  if (++frames < kTimerFrames) return;
  ProcStopRoutine(proc);
  Proc* view = proc->parent;
  if (ProcIsTree(view)) return;
  Proc* reel = view->parent;
  const ClassReelState* state = ProcIsTree(reel) ? nullptr : ProcUserArea<ClassReelState>(reel);
  const bool last = !state || ClassReelList[ClassReelTierStart[state->tier] + state->next] == nullptr;
  if (last) {
    FadeOutMusic(kLastClassMusicFade);
    ProcGotoLabel(view, kLabelLastClass);
  } else {
    ProcGotoLabel(view, kLabelNextClass);
  }
}

void BeginStatsTimer(Proc* proc) { *ProcUserArea<int16_t>(proc) = 0; }

constexpr ProcCommand kClassStatsTimerScript[] = {
    ProcCmdName("opinfotimer"),
    ProcCmdCall(BeginStatsTimer),
    ProcCmdSetRoutine(CountStatsTimer),
    ProcCmdEnd(),
};

void MoveStatsAnim(int x) {
  SetMiniAnimPosition(&gClassStatsMiniAnim, x, kAnimY);
  SetBattlePlatformPositions(&gClassStatsPlatforms, x - kPlatformHalfGap, kPlatformY, x + kPlatformHalfGap,
                             kPlatformY);
}

void OpenClassStatsWindow(Proc* proc) {
  ClassStatsViewState* view = ViewOf(proc);
  const int a = view->window;
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl |= kDisplayAllLayers | kDisplayWindow0;
  shadow.windowH[0] = kScreenWidth;
  shadow.windowV[0] = static_cast<uint16_t>((kWindowCentre - a) << 8 | (kWindowCentre + a));
  shadow.windowIn = static_cast<uint16_t>((shadow.windowIn & 0xFF00) | kWindowInsideAll);
  view->animX =
      static_cast<int16_t>(std::max(view->animX - ((kWindowHalfHeight - a) / kSlideDivisor + 1), kAnimRestX));
  MoveStatsAnim(view->animX);
  if (a >= kWindowHalfHeight) {
    view->timer = ProcSpawn(kClassStatsTimerScript, proc);
    ProcStopRoutine(proc);
    return;
  }
  view->window = static_cast<int16_t>(a + kWindowStep);
}

// ---- The demo ----

int DemoMode(uint8_t command) {
  switch (command) {
    case kClassDemoStartMode0: return 0;
    case kClassDemoStartMode1: return 1;
    case kClassDemoStartMode2: return 2;
    case kClassDemoStartMode4: return 4;
    default: return -1;
  }
}

ClassReelDemoCommand CurrentDemoCommand(const ClassStatsViewState* view) {
  if (!view->entry || !view->entry->demoScript || view->demoPosition == 0) return {kClassDemoEnd, 0};
  return view->entry->demoScript[view->demoPosition - 1];
}

void RunClassDemoCommand(Proc* proc) {
  ClassStatsViewState* view = ViewOf(proc);
  ++view->demoPosition;
  const ClassReelDemoCommand command = CurrentDemoCommand(view);
  switch (command.command) {
    case kClassDemoEnd: ProcGotoLabel(proc, kLabelDemoEnd); return;
    case kClassDemoWait: view->demoWait = command.argument; return;
    case kClassDemoRelease:
    case kClassDemoReleaseToo: ReleaseMiniAnim(&gClassStatsMiniAnim); return;
    case kClassDemoWaitDone: return;
    default: break;
  }
  const int mode = DemoMode(command.command);
  if (mode < 0) return;
  gClassStatsMiniAnim.mode = static_cast<uint16_t>(mode);
  LoadMiniAnimModeSheets(&gClassStatsMiniAnim);
}

void WaitClassDemoCommand(Proc* proc) {
  ClassStatsViewState* view = ViewOf(proc);
  switch (CurrentDemoCommand(view).command) {
    case kClassDemoWait:
      if (--view->demoWait > 0) return;
      break;
    case kClassDemoWaitDone:
      if (!IsMiniAnimDone(&gClassStatsMiniAnim)) return;
      break;
    default: break;
  }
  ProcStopRoutine(proc);
}

// ---- Leaving ----

void FadeOutToNextClass(Proc*) { StartBrightnessFadeOut(kNextClassFadeSpeed); }
void FadeOutAfterLastClass(Proc*) { StartBrightnessFadeOut(kLastClassFadeSpeed); }

void EndClassStatsView(Proc* proc) {
  ClearHBlankHook();
  CloseDialogue();
  EndMiniEfx();
  EndBattlePlatformProcs(&gClassStatsPlatforms);
  EndMiniUnitAnim(&gClassStatsMiniAnim);
  ProcTerminate(ViewOf(proc)->timer);
  SetClassReelStateOf(proc->parent, kClassReelPickNext);
}

}  // namespace

void ClassStatsLineHook() {
  const int line = Reg16(kRegLineCounter);
  // A write lands in the next line drawn; in the blanking period, in line 0.
  const int next = line >= kStatsVisibleLines ? 0 : line + 1;
  const uint16_t priority = next < kStatsSplitLine ? kAboveSplitPriority : kBelowSplitPriority;
  for (const int bg : {0, 2}) {
    uint16_t& control = Reg16(kRegBgControl + 2 * static_cast<uint32_t>(bg));
    control = static_cast<uint16_t>((control & ~kBgPriorityMask) | priority);
  }
}

constexpr ProcCommand kClassStatsViewScript[] = {
    ProcCmdName("opinfostatus"),
    ProcCmdSetOnEnd(EndClassStatsView),
    ProcCmdCall(StartStatsFadeOut),
    ProcCmdRepeatWhile(IsStatsFadeOutRunning),
    ProcCmdCall(SetupClassStatsView),
    ProcCmdSleep(2),
    ProcCmdSetRoutine(OpenClassStatsWindow),

    ProcCmdLabel(kLabelDemo),
    ProcCmdCall(RunClassDemoCommand),
    ProcCmdSetRoutine(WaitClassDemoCommand),
    ProcCmdGoto(kLabelDemo),

    ProcCmdLabel(kLabelDemoEnd),
    ProcCmdHalt(),

    // A label search stops at the first end command: one end serves both.
    ProcCmdLabel(kLabelLastClass),
    ProcCmdCall(FadeOutAfterLastClass),
    ProcCmdGoto(kLabelFadeOut),

    ProcCmdLabel(kLabelNextClass),
    ProcCmdCall(FadeOutToNextClass),

    ProcCmdLabel(kLabelFadeOut),
    ProcCmdRepeatWhile(IsStatsFadeOutRunning),
    ProcCmdEnd(),
};
