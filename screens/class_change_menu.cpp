#include "screens/class_change_menu.h"

#include <algorithm>
#include <array>

#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_platforms.h"
#include "battleanim/mini_unit_anim.h"
#include "engine/core/save_header.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "flow/screen_display.h"
#include "mapplay/anims/promotion_start.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/battle_setup.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/class_change.h"
#include "screens/prep_menu_list.h"

GlyphFont gClassChoiceMenuFont;
GlyphFont gClassChoiceConfirmFont;
MiniUnitAnim gClassChoiceMiniAnim;
BattlePlatformDescriptor gClassChoicePlatforms;

namespace {

constexpr int kChoicePlatform = 9;
constexpr int kPlatformOffScreenX = 280;
constexpr int kPlatformRestX = 130;
constexpr int kPreviewSlideStep = 12;
constexpr int kChoiceNameX = 116;
constexpr int kChoiceNameY = 6;
constexpr int kChoiceNameTileBase = 0x4080;  // palette 4, tile 128
constexpr uint8_t kRoute2Completed = 0x1C;
constexpr uint8_t kRoute3Completed = 0xE0;
constexpr int kBallistaClassA = 29;
constexpr int kBallistaClassB = 30;
constexpr int kChoiceFirstUnitSlot = 1;
constexpr int kChoiceLastUnitSlot = 63;
constexpr int kItemNameColumn = 8;
constexpr int kClassMenuFrameLayer = 2;
constexpr int kClassMenuTextLayer = 0;
constexpr int kPreviewStartX = 502;
constexpr int kPreviewY = 88;
constexpr int kPreviewFromPlatform = 40;
constexpr int kPreviewMode = 6;
constexpr int kPreviewSide = 1;
constexpr int kPreviewTileBase = 0x200;
constexpr int kPreviewObjPalette = 10;
constexpr int kChoicePlatformY = 104;
constexpr int kChoicePlatformGap = 96;
constexpr int kChoicePlatformLeftPalette = 14;
constexpr int kChoicePlatformLeftTile = 0x380;
constexpr int kChoicePlatformRightPalette = 15;
constexpr int kChoicePlatformRightTile = 0x3C0;
constexpr uint32_t kChoicePlatformVram = kObjVramBase;
constexpr int kPreviewBlendAlpha = 1;
constexpr int kPreviewBlendWeight = 16;
constexpr int kChoiceFadeSpeed = 16;
constexpr uint16_t kPreviewWindowH = 0 << 8 | 240;
constexpr uint16_t kPreviewWindowV = 0 << 8 | 160;
constexpr uint16_t kPreviewWindowInside = 0x3F;  // every layer and the blend
constexpr uint16_t kPreviewWindowEnable = 0x2000;
constexpr uint32_t kWindowTilesRom = kClassWindowTilesRom;
constexpr uint32_t kWindowBlockRom = kClassWindowBlockRom;
constexpr int kWindowTileOffset = 0x3000;
constexpr int kWindowBlockRow = 13;
constexpr uint32_t kWindowBlockHeaderBytes = 2;
constexpr int kMapBufferRows = 32;
constexpr int kWindowBlockBase = 0x1180;  // palette 1, the tiles at +0x3000
constexpr uint32_t kNameFontVram = kObjVramBase + 0x1000;
constexpr uint32_t kChoiceMenuFontVram = kVramBase + 0x1400;
constexpr uint32_t kConfirmFontVram = kVramBase + 0x1000;
constexpr int kChoiceFontPalette = 5;
constexpr int kBgTileBytes = 32;
constexpr uint32_t kChoiceBg0TileBase = kVramBase;
constexpr int kConfirmX = 9;
constexpr int kConfirmAreaWidth = 11;
constexpr int kConfirmAreaHeight = 7;
constexpr int kDescriptionTile = 256;
constexpr int kDescriptionLines = 2;
constexpr int kDescriptionX = 2;
constexpr int kDescriptionY = 15;
constexpr int kDescriptionColor = 0;
constexpr int kDescriptionFlags = kDialogueClearInPlace | kDialogueNoSpeakerBoxes | kDialogueNoSkip |
                                  kDialogueNoFastForward | kDialogueSilent;
constexpr int kDescriptionAtOnce = 0;
constexpr int kChoiceLabelCancelEnd = 4;
constexpr MenuAction kChoiceClose = kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm;  // 7
constexpr MenuAction kChoiceCancel = kMenuActionHandled | kMenuActionClose | kMenuActionSoundCancel;  // 11

struct ThirdClass {
  uint8_t klass;
  uint8_t third;
};
constexpr ThirdClass kThirdClasses[] = {{61, 126}, {71, 55}, {62, 127}};

ClassChoiceProc* ScreenOf(Proc* proc) { return ProcUserArea<ClassChoiceProc>(proc); }

Proc* ChoiceScreen() { return ProcFindByScript(kClassChoiceScreenScript); }

const PromotionStartProc* RequesterOfFlow(Proc* flow) {
  return ProcUserArea<PromotionStartProc>(flow->parent);
}

int ClassOf(const MapUnit* unit) { return unit ? UnitClassNumber(unit) : 0; }

MapUnit* FirstUnitOfCharacter(int character) {
  for (int slot = kChoiceFirstUnitSlot; slot <= kChoiceLastUnitSlot; ++slot) {
    MapUnit* unit = UnitBySlot(slot);
    if (unit && UnitCharacterNumber(unit) == character) return unit;
  }
  return nullptr;
}

uint16_t DescriptionOf(int klass) {
  const ClassSheet* sheet = ClassSheetOf(klass);
  return sheet ? sheet->descriptionTextId : 0;
}

// The preview: the unit's battle animation standing on two platforms.
void StartPreviewAnim(int x, int animId, int characterPalette) {
  MiniUnitAnim& mini = gClassChoiceMiniAnim;
  mini = {};
  mini.x = static_cast<int16_t>(x);
  mini.y = kPreviewY;
  mini.animId = static_cast<int16_t>(animId);
  mini.characterPalette = static_cast<int16_t>(characterPalette);
  mini.mode = kPreviewMode;
  mini.side = kPreviewSide;
  mini.tileBase = kPreviewTileBase;
  mini.objPalette = kPreviewObjPalette;
  mini.sheetBuffer = BattleSheetBuffer(kPreviewSide);
  mini.paletteBuffer = reinterpret_cast<uint8_t*>(BattlePaletteBuffer(kPreviewSide));
  mini.frameBuffer = BattleSpriteBuffer(kPreviewSide);
  mini.scriptBuffer = BattleScriptBuffer(kPreviewSide);
  StartMiniUnitAnim(&mini);
  // The preview's layer blends over the window and the backdrop, through a
  // window 0 over the whole screen.
  SetBlendEffect(kPreviewBlendAlpha, kPreviewBlendWeight, kPreviewBlendWeight, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = kPreviewWindowH;
  d.windowV[0] = kPreviewWindowV;
  d.windowIn = static_cast<uint16_t>((d.windowIn & 0xFF00) | kPreviewWindowInside);
  d.displayControl |= kPreviewWindowEnable;
}

void LoadPreviewPlatforms(int x) {
  BattlePlatformDescriptor& platforms = gClassChoicePlatforms;
  platforms = {};
  platforms.leftIndex = platforms.rightIndex = kChoicePlatform;
  platforms.leftPalette = kChoicePlatformLeftPalette;
  platforms.leftTile = kChoicePlatformLeftTile;
  platforms.rightPalette = kChoicePlatformRightPalette;
  platforms.rightTile = kChoicePlatformRightTile;
  platforms.kind = kBattlePlatformSprites;
  platforms.vramBase = kChoicePlatformVram;
  LoadBattlePlatforms(&platforms);
  SetBattlePlatformPositions(&platforms, x, kChoicePlatformY, x + kChoicePlatformGap, kChoicePlatformY);
}

void MovePreview(ClassChoiceProc* screen, int dx) {
  screen->platformX = static_cast<int16_t>(screen->platformX + dx);
  MiniUnitAnim& mini = gClassChoiceMiniAnim;
  SetMiniAnimPosition(&mini, mini.x + dx, mini.y);
  SetBattlePlatformPositions(&gClassChoicePlatforms, screen->platformX, kChoicePlatformY,
                             screen->platformX + kChoicePlatformGap, kChoicePlatformY);
}

// The unit as it would be in the highlighted class, with its own weapon and
// the character's palette for that class. A unit that holds no weapon it
// may wield shows the class's unarmed figure: the weapon's search finds
// nothing for no weapon, and the preview would stand empty on its platforms.
void RebuildPreview(ClassChoiceProc* screen) {
  const int klass = screen->candidates[screen->highlighted];
  screen->previewClass = static_cast<uint8_t>(klass);
  EndAnimDriver();
  EndMiniUnitAnim(&gClassChoiceMiniAnim);
  int animId = kNoBattleAnim;
  int palette = -1;
  if (screen->unit) {
    MapUnit copy = *screen->unit;
    copy.unitClass = ClassSheetOf(klass);
    const int weapon = UnitActiveWeapon(&copy);
    animId = weapon ? FindBattleAnimIdForItem(&copy, ClassBattleAnimList(&copy), weapon, nullptr)
                    : FindUnarmedBattleAnimId(ClassBattleAnimList(&copy));
    palette = FindCharacterPaletteIndex(UnitCharacterNumber(screen->unit), klass);
  }
  StartAnimDriver();
  StartPreviewAnim(screen->platformX + kPreviewFromPlatform, animId, palette);
  EndBattlePlatformProcs(&gClassChoicePlatforms);
  LoadPreviewPlatforms(screen->platformX);
}

// The window's map block lies plain in the ROM: the width less one and the
// last row, then the rows from the last one up to the window's first row.
void CopyChoiceWindowBlock() {
  static bool logged;
  const uint8_t* header = RomData<uint8_t>(kWindowBlockRom, kWindowBlockHeaderBytes);
  const int width = header ? header[0] + 1 : 0;
  const int last = header ? header[1] : 0;
  const int rows = last - kWindowBlockRow + 1;
  const uint8_t* entries = header && width <= kMapBufferWidth && last < kMapBufferRows && rows > 0
                               ? RomData<uint8_t>(kWindowBlockRom + kWindowBlockHeaderBytes,
                                                  2u * static_cast<size_t>(width * rows))
                               : nullptr;
  if (!entries) {
    if (!logged)
      LogWarning("class choice: no window block at 0x%08X; the window is left out", kWindowBlockRom);
    logged = true;
    return;
  }
  uint16_t* map = BgMapBuffer(2);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < width; ++c) {
      const uint8_t* at = entries + 2 * (r * width + c);
      map[(last - r) * kMapBufferWidth + c] = static_cast<uint16_t>((at[0] | at[1] << 8) + kWindowBlockBase);
    }
  }
}

// The window at the bottom, on background 2.
void DrawChoiceWindow() {
  DecompressRomData(kWindowTilesRom,
                    kVramBase + static_cast<uint32_t>(BgTileBaseOffset(2) + kWindowTileOffset));
  CopyChoiceWindowBlock();
  RequestBgMapUpload(1 << kClassMenuFrameLayer | 1 << kClassMenuTextLayer);
}

void DrawHighlightedClassName(const ClassChoiceProc* screen) {
  if (!screen->nameFont) return;
  if (const ClassSheet* sheet = ClassSheetOf(screen->candidates[screen->highlighted]))
    DrawClassNameGlyphs(GetMessageText(sheet->nameTextId), kChoiceNameX, kChoiceNameY, kChoiceNameTileBase);
}

void EndChoicePreview(Proc*) {
  EndAnimDriver();
  EndMiniUnitAnim(&gClassChoiceMiniAnim);
  EndBattlePlatformProcs(&gClassChoicePlatforms);
}

// The description the dialogue prints from. Not the shared message buffer:
// the highlighted class's name is decoded into that before the dialogue
// prints its first glyph.
char sChoiceDescriptionText[kDecodedMessageBytes];

// The highlighted candidate's description, printed whole at once.
void PrintChoiceDescription(const ClassChoiceProc* screen) {
  SelectDialogueFont();
  ClearDialogueLines();
  CloseDialogue();
  OpenDialogue(kDescriptionX, kDescriptionY,
               GetMessageTextInto(screen->descriptions[screen->highlighted], sChoiceDescriptionText),
               nullptr);
  SetDialogueTextColor(kDescriptionColor);
  SetDialogueFlags(kDescriptionFlags);
  SetDialogueSpeed(kDescriptionAtOnce);
}

// The confirmation keeps its definition's column but opens on the row under
// the class menu's frame, a design choice: at its definition's row it stood
// over the next class's name, and its hand, beside Yes, lay at the end of
// that name as if pointing at it, so that a player read the other class as
// the one chosen. Under the list it covers no name and its hand points at
// its own answers alone. With a third class its last rows stand over the top
// of the description window, whose words start below it.
int ConfirmRow(const MenuProc* classMenu) { return classMenu->y + classMenu->height; }

// The room the confirmation takes on a layer: 11 by 7 tiles from its corner,
// ending above the description's first line.
void ClearConfirmArea(int bg, int row) {
  const int rows = std::min(kConfirmAreaHeight, kDescriptionY - row);
  if (row < 0 || rows <= 0) return;
  FillTileBlock(BgMapBuffer(bg) + row * kMapBufferWidth + kConfirmX, kConfirmAreaWidth - 1, rows - 1, 0);
}

// ---- The class menu ----

uint8_t ThirdItemAvailable(const MenuItemDef*, int) {
  Proc* screen = ChoiceScreen();
  const int klass = screen ? ClassOf(ScreenOf(screen)->unit) : 0;
  return ClassChoiceThirdClassOffered(klass) ? kMenuItemUsable : kMenuItemHidden;
}

void DrawCandidate(MenuProc* menu, MenuItemProc* item) {
  Proc* screen = ChoiceScreen();
  if (!screen) return;
  const ClassSheet* sheet = ClassSheetOf(ScreenOf(screen)->candidates[item->definition->itemId]);
  ClearTextLine(&item->textLine);
  SetTextCursorX(&item->textLine, kItemNameColumn);
  if (sheet) DrawTextString(&item->textLine, GetMessageText(sheet->nameTextId));
  const int textLayer = (menu->layers >> 2) & 3;
  PutTextLineOnMap(&item->textLine, BgMapBuffer(textLayer) + item->row * kMapBufferWidth + item->column);
}

void HighlightCandidate(MenuProc*, MenuItemProc* item) {
  Proc* screen = ChoiceScreen();
  if (!screen) return;
  ClassChoiceProc* state = ScreenOf(screen);
  state->highlighted = item->definition->itemId;
  state->preview = kClassPreviewSlidingOut;
  PrintChoiceDescription(state);
}

MenuAction ChooseCandidate(MenuProc* menu, MenuItemProc* item) {
  Proc* screen = ChoiceScreen();
  if (!screen) return 0;
  ClassChoiceProc* state = ScreenOf(screen);
  if (state->preview != kClassPreviewIdle) return 0;
  const int chosen = ClassChoiceItemClass(ClassOf(state->unit), item->definition->itemId);
  ProcUserArea<ClassChangeFlowProc>(state->flow)->chosenClass = static_cast<uint8_t>(chosen);
  // Taken off the ballista before the confirmation: a withdrawn choice
  // leaves the unit on foot.
  if ((chosen == kBallistaClassA || chosen == kBallistaClassB) && state->unit &&
      (state->unit->state & kUnitOnBallista))
    UnmountBallista(state->unit);
  SetUpGlyphFont(&gClassChoiceConfirmFont, kConfirmFontVram,
                 static_cast<int>((kConfirmFontVram - kChoiceBg0TileBase) / kBgTileBytes),
                 kChoiceFontPalette);
  const int row = ConfirmRow(menu);
  ClearConfirmArea(kClassMenuTextLayer, row);
  RequestBgMapUpload(1 << kClassMenuTextLayer);
  const MenuDef& confirm = kClassChoiceConfirmMenuDef;
  CreateMenuFromDef(&confirm, PackMenuRect(confirm.x, row, confirm.width, confirm.height),
                    kClassMenuFrameLayer, 0, kClassMenuTextLayer, 0, menu->proc);
  return kMenuActionHandled;
}

MenuAction CancelClassChoice(MenuProc*, MenuItemProc*) {
  Proc* screen = ChoiceScreen();
  if (!screen) return 0;
  if (RequesterOfFlow(ScreenOf(screen)->flow)->mode == kPromotionTraineeCheck) return 0;
  ProcTerminate(ProcFindByScript(kClassChoiceMenuHolderScript));
  ProcGotoLabel(screen, 2);
  return kChoiceCancel;
}

void SyncChoiceLayers(MenuProc* menu) { SyncMenuLayers(menu); }

constexpr MenuItemDef kClassChoiceItems[] = {
    {"　第１兵種", 0, 1726, 0, 0, MenuItemAlwaysUsable, DrawCandidate, ChooseCandidate, nullptr,
     HighlightCandidate, nullptr},
    {"　第２兵種", 0, 1726, 0, 1, MenuItemAlwaysUsable, DrawCandidate, ChooseCandidate, nullptr,
     HighlightCandidate, nullptr},
    {"　第３兵種", 0, 1726, 0, 2, ThirdItemAvailable, DrawCandidate, ChooseCandidate, nullptr,
     HighlightCandidate, nullptr},
    {},
};
static_assert(std::size(kClassChoiceItems) == 3 + 1);

// ---- The confirmation ----

MenuAction ConfirmClassChoice(MenuProc* menu, MenuItemProc* item) {
  if (item->definition->itemId != 0) return kChoiceClose;
  Proc* flow = ProcFindByScript(kClassChangeFlowScript);
  if (MenuProc* classMenu =
          menu->proc && !ProcIsTree(menu->proc->parent) ? MenuOfProc(menu->proc->parent) : nullptr)
    CloseMenu(classMenu);
  if (flow) {
    EndChildProcs(flow);
    EndChoicePreview(nullptr);
    ProcGotoLabel(flow, kClassChangeApplyLabel);
  }
  return kChoiceClose;
}

// B in the confirmation: it closes, and its on-end redraws the class menu,
// which no clearing of the layers may follow.
MenuAction CancelClassConfirmation(MenuProc*, MenuItemProc*) { return kChoiceCancel; }

void RedrawClassMenu(MenuProc* menu) {
  ClearConfirmArea(kClassMenuFrameLayer, menu->y);
  ClearConfirmArea(kClassMenuTextLayer, menu->y);
  // The description window's rows the confirmation stood over.
  CopyChoiceWindowBlock();
  SelectFont(&gClassChoiceMenuFont);
  if (menu->proc && !ProcIsTree(menu->proc->parent) && ProcIsLive(menu->proc->parent))
    DrawMenu(MenuOfProc(menu->proc->parent));
}

constexpr MenuItemDef kClassChoiceConfirmItems[] = {
    {"　決定", 73, 0, 0, 0, MenuItemAlwaysUsable, nullptr, ConfirmClassChoice, nullptr, nullptr, nullptr},
    {"　やめる", 74, 0, 0, 1, MenuItemAlwaysUsable, nullptr, ConfirmClassChoice, nullptr, nullptr, nullptr},
    {},
};
static_assert(std::size(kClassChoiceConfirmItems) == 2 + 1);

// ---- The screen's labels ----

void ChoiceFadeToBlack(Proc*) { StartFadeToBlackAtSpeed(kChoiceFadeSpeed); }
void ChoiceFadeFromBlack(Proc*) { StartFadeFromBlackAtSpeed(kChoiceFadeSpeed); }

// Fonts, the two description lines and the first description. The shadows
// take the map's layer order, so the backdrop stays under the text, the
// window, the platforms and the preview; the priority 1 written straight
// into the control registers lasts only until the shadows are next copied.
void ShowChoiceDescriptionWindow(Proc* screen) {
  ResetFontTiles();
  InitDefaultFont();
  SetupDialogueLines(kDescriptionTile, kDescriptionLines, false);
  PrintChoiceDescription(ScreenOf(screen));
  SetMapBgPriorities();
  for (int bg = 0; bg < 4; ++bg) {
    uint16_t& control = Reg16(kRegBgControl + 2u * static_cast<uint32_t>(bg));
    control = static_cast<uint16_t>((control & ~kBgPriorityMask) | 1);
  }
}

// Ends the screen from outside, with the flow and the requester; the map
// fades back in under the battle map's refreshed display.
const ProcCommand kClassChoiceEndScript[] = {
    ProcCmdName("ccramify_end"),
    ProcCmdCall(ChoiceFadeFromBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdEnd(),
};

void StartClassChoiceEndFade(Proc*) { ProcSpawn(kClassChoiceEndScript, 3); }

void ClassChoiceCancelFade(Proc* screen) {
  if (RequesterOfFlow(ScreenOf(screen)->flow)->mode == kPromotionOnMap)
    ProcSetOnEnd(screen, StartClassChoiceEndFade);
  StartFadeToBlackAtSpeed(kChoiceFadeSpeed);
}

void ClassChoiceCancelled(Proc* screen) {
  ClassChoiceProc* state = ScreenOf(screen);
  Proc* requester = state->flow->parent;
  const bool onMap = ProcUserArea<PromotionStartProc>(requester)->mode == kPromotionOnMap;
  Proc* caller = ProcIsTree(requester->parent) ? nullptr : requester->parent;
  EndChoicePreview(screen);
  ProcTerminate(requester);  // the flow and this screen with it
  if (!onMap) return;
  gActionData.actionId = 0;
  if (caller) ProcGotoLabel(caller, 2);
  RefreshBattleMapAfterClassChange();
}

}  // namespace

const MenuDef kClassChoiceMenuDef = {
    16,
    2,
    8,
    0,
    0,
    kClassChoiceItems,
    SyncChoiceLayers,
    SyncChoiceLayers,
    nullptr,
    CancelClassChoice,
    nullptr,
    nullptr,
};

const MenuDef kClassChoiceConfirmMenuDef = {
    9,
    4,
    6,
    0,
    1,
    kClassChoiceConfirmItems,
    SyncChoiceLayers,
    RedrawClassMenu,
    nullptr,
    CancelClassConfirmation,
    nullptr,
    nullptr,
};

const ProcCommand kClassChoiceMenuHolderScript[] = {
    ProcCmdName("CCRamifyMenuSelect"),
    ProcCmdSleep(6),
    ProcCmdCall(StartClassChoiceMenu),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

const ProcCommand kClassChoiceScreenScript[] = {
    ProcCmdName("ccramify"),
    ProcCmdCall(ChoiceFadeToBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdLabel(0),
    ProcCmdCall(ClassChangeMenuSetup),
    ProcCmdSleep(6),
    ProcCmdCall(ShowChoiceDescriptionWindow),
    ProcCmdLabel(1),
    ProcCmdCall(ChoiceFadeFromBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdSetRoutine(ClassChangeMenuInput),
    ProcCmdLabel(2),
    ProcCmdCall(ClassChoiceCancelFade),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdLabel(kChoiceLabelCancelEnd),
    ProcCmdCall(ClassChoiceCancelled),
    ProcCmdEnd(),
};

void StartClassChoiceScreen(Proc* flow) { ProcSpawnBlocking(kClassChoiceScreenScript, flow); }

void ClassChangeMenuSetup(Proc* screen) {
  ClassChoiceProc* state = ScreenOf(screen);
  state->flow = screen->parent;  // the set-up may run while the flow is still spawning it
  ClassChangeFlowProc* flow = ProcUserArea<ClassChangeFlowProc>(state->flow);
  flow->state = kClassChangeChoiceSetUp;
  state->character = flow->character;
  state->platform = kChoicePlatform;
  state->unit = FirstUnitOfCharacter(state->character);
  state->frames = 0;
  state->previewClass = 0;
  state->platformX = kPlatformOffScreenX;
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
  StartAnimDriver();
  StartPreviewAnim(kPreviewStartX, 0, -1);
  DrawChoiceWindow();
  LoadPreviewPlatforms(kPlatformOffScreenX);
  if (!state->unit) {
    // Nobody to promote: straight on to the apply step, whose display ends
    // at once as well.
    EndChoicePreview(screen);
    ProcGotoLabel(state->flow, kClassChangeApplyLabel);
    ProcTerminate(screen);
    return;
  }
  const int klass = ClassOf(state->unit);
  for (int i = 0; i < 3; ++i) state->candidates[i] = 0;
  for (int i = 0; i < 2; ++i) state->candidates[i] = PromotionTable[klass][i];
  if (ClassChoiceThirdClassOffered(klass))
    state->candidates[2] = static_cast<uint8_t>(ClassChoiceThirdClass(klass));
  for (int i = 0; i < 3; ++i) state->descriptions[i] = DescriptionOf(state->candidates[i]);
  state->preview = kClassPreviewSlidingOut;
  state->highlighted = 0;
  state->nameFont = LoadClassNameFont(kNameFontVram);
  DrawHighlightedClassName(state);
  LoadMapSpriteGraphics();
  ProcSpawn(kClassChoiceMenuHolderScript, screen);
  if (RequesterOfFlow(state->flow)->mode == kPromotionFromMenu) {
    // The item-use screen's fade-out left every layer hidden, and the fade
    // from black that follows only lifts the darkness.
    StartDefaultBackdrop();
    RequestBgMapUpload(0xF);
    gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
  }
}

void ClassChangeMenuInput(Proc* screen) {
  ClassChoiceProc* state = ScreenOf(screen);
  if (state->preview == kClassPreviewSlidingOut) {
    if (state->platformX >= kPlatformOffScreenX) {
      state->preview = kClassPreviewSlidingIn;
      RebuildPreview(state);
    } else {
      MovePreview(state, kPreviewSlideStep);
    }
  }
  if (state->preview == kClassPreviewSlidingIn) {
    if (state->platformX <= kPlatformRestX)
      state->preview = kClassPreviewIdle;
    else
      MovePreview(state, -kPreviewSlideStep);
  }
  if (IsMiniAnimDone(&gClassChoiceMiniAnim)) PauseMiniAnim(&gClassChoiceMiniAnim);
  DrawHighlightedClassName(state);
  if (state->frames < 255) ++state->frames;
}

void StartClassChoiceMenu(Proc* holder) {
  SetUpGlyphFont(&gClassChoiceMenuFont, kChoiceMenuFontVram,
                 static_cast<int>((kChoiceMenuFontVram - kChoiceBg0TileBase) / kBgTileBytes),
                 kChoiceFontPalette);
  CreateMenuFromDef(&kClassChoiceMenuDef, PackMenuRect(1, 1, 12, 0), kClassMenuFrameLayer, 0,
                    kClassMenuTextLayer, 0, holder);
}

int ClassChoiceThirdClass(int klass) {
  for (const ThirdClass& entry : kThirdClasses)
    if (entry.klass == klass) return entry.third;
  return 0;
}

bool ClassChoiceThirdClassOffered(int klass) {
  if (!ClassChoiceThirdClass(klass)) return false;
  // An invalid header offers nothing; save memory is never formatted here,
  // which would erase every saved game in the middle of play.
  SaveHeader header;
  if (!ReadSaveHeader(&header)) return false;
  return (header.completionMarks & kRoute2Completed) && (header.completionMarks & kRoute3Completed);
}

int ClassChoiceItemClass(int klass, int item) {
  if (klass < 0 || klass >= kPromotionClassCount) return klass;
  if (item == 0 || item == 1) return PromotionTable[klass][item];
  const int third = ClassChoiceThirdClass(klass);
  return third ? third : klass;
}
