#include "screens/class_change.h"

#include "engine/core/callback_procs.h"
#include "engine/core/main_loop.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/procs.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_slots.h"
#include "events/text/speech_bubble.h"
#include "flow/game_controller.h"
#include "flow/screen_display.h"
#include "mapplay/anims/promotion_start.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/item_effects.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/class_change_menu.h"
#include "screens/prep_item_use.h"
#include "screens/prep_menu_list.h"

namespace {

constexpr int kPlainPromotionConfig = 0x10;
constexpr int kPromotionDisplayConfig = 0x110;
constexpr int kRestoredSong = 52;
constexpr int kNormalVolume = 256;
constexpr int kDarkenEffect = 3;
constexpr int kFullDarkness = 16;
constexpr int kNameLetters = 20;
constexpr int kNameGlyphLessAdvance = 4;

// Bubble geometry in tiles, as the bubble starter takes it.
constexpr int kTraineeBubbleX = 22;
constexpr int kTraineeBubbleY = 18;
constexpr int kTraineeBubbleWidth = 18;
constexpr int kTraineeBubbleHeight = 4;
constexpr uint32_t kTraineeBubbleVram = kObjVramBase + 0x1800;
constexpr int kTraineeBubblePalette = -1;
constexpr uint32_t kTraineeBubbleAttr = 10;
constexpr int kMessageSequenceSleep = 8;

ClassChangeFlowProc* FlowOf(Proc* proc) { return ProcUserArea<ClassChangeFlowProc>(proc); }
PromotionStartProc* RequesterOf(Proc* flow) { return ProcUserArea<PromotionStartProc>(flow->parent); }

// The preparations' item-use screen under the flow stops drawing; it keeps
// the logic pause depth the class change starts from.
void PutItemUseScreenToRest(Proc* screen) {
  ConfigureBackgrounds(nullptr);
  EndTextColorCycle();
  HideHelpHintIcon();
  EndPageArrows();
  EndAllFrameCallbacks();
  EndFaceSlot(0);
  MenuCursorSpritesDisable(0);
  if (!ProcIsTree(screen) && screen->scriptStart == kPrepItemUseScript)
    ProcUserArea<PrepItemUseProc>(screen)->savedLockDepth = LogicPauseDepth();
  RequestBgMapUpload(0xF);
}

void ClassChangeFlowInit(Proc* flow) {
  FlowOf(flow)->state = kClassChangeFlowStarted;
  FlowOf(flow)->chosenClass = 0;
  // The screens that follow draw with the default font and the secondary
  // window skin; on the battle map everything else they need is loaded already.
  // The layers stand in the map's order for the screens of the class
  // change: its messages, the choice and the promotion display.
  if (RequesterOf(flow)->mode == kPromotionOnMap) {
    SetMapBgPriorities();
    return;
  }
  if (RequesterOf(flow)->mode == kPromotionFromMenu) PutItemUseScreenToRest(flow->parent->parent);
  SetFaceSlotLayout(nullptr);
  InitDefaultFont();
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
  SetMapBgPriorities();
  if (RequesterOf(flow)->mode == kPromotionFromMenu) RequestBgMapUpload(0xF);
}

void ClassChangeFlowRoute(Proc* flow) {
  const PromotionStartProc* requester = RequesterOf(flow);
  if (requester->mode == kPromotionTraineeCheck) {
    ProcGotoLabel(flow, 2);
  } else if (requester->choice) {
    ProcGotoLabel(flow, 4);
  } else {
    FlowOf(flow)->chosenClass = requester->forcedClass;
    ProcGotoLabel(flow, kClassChangeApplyLabel);
  }
}

void ClassChangeStartMessages(Proc* flow) { ProcSpawnBlocking(kClassChangeEventScript, flow); }

int ClassChangeMessagesRunning(Proc* flow) { return FlowOf(flow)->state != kClassChangeMessagesDone ? 1 : 0; }

void ClassChangeAfterMessages(Proc* flow) {
  const PromotionStartProc* requester = RequesterOf(flow);
  if (!requester->choice) {
    FlowOf(flow)->chosenClass = requester->forcedClass;
    ProcGotoLabel(flow, kClassChangeApplyLabel);
  }
}

void ClassChangeStartChoice(Proc* flow) {
  ClassChangeFlowProc* state = FlowOf(flow);
  if (state->state == kClassChangeFlowStarted || state->state == kClassChangeMessagesDone) {
    StartClassChoiceScreen(flow);
    state->state = kClassChangeChoiceStarted;
  }
}

// ---- The promotion display ----

struct PromotionDisplayProc {
  Proc* flow;
  uint8_t pauseDepth;
};

int ClassChangeMusicSwitching(Proc*) { return IsMusicSwitchRunning() ? 1 : 0; }

void PromotionDisplayStart(Proc* proc) {
  PromotionDisplayProc* display = ProcUserArea<PromotionDisplayProc>(proc);
  display->flow = proc->parent;
  const ClassChangeFlowProc* flow = FlowOf(display->flow);
  MapUnit* unit = FindUnitByCharacter(flow->character);
  if (!unit) {
    ProcTerminate(proc);
    return;
  }
  display->pauseDepth = LogicPauseDepth();
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  SetupItemEffectBattle(unit, flow->chosenClass, -1, false);
  gBattleConfig = ClassChangeBattleConfig(RequesterOf(display->flow)->mode);
  StartBattleDisplay();
}

int PromotionDisplayRunning(Proc* proc) {
  return LogicPauseDepth() != ProcUserArea<PromotionDisplayProc>(proc)->pauseDepth ? 1 : 0;
}

constexpr ProcCommand kPromotionDisplayScript[] = {
    ProcCmdRepeatWhile(ClassChangeMusicSwitching),
    ProcCmdCall(PromotionDisplayStart),
    ProcCmdRepeatWhile(PromotionDisplayRunning),
    ProcCmdSleep(8),
    ProcCmdSleep(5),
    ProcCmdRepeatWhile(ClassChangeMusicSwitching),
    ProcCmdEnd(),
};

void ApplyClassChange(Proc* flow) {
  BubbleTalkerSlotByte() = 0xFF;
  EndBubbleText();
  ClearTalkAndFaces();
  SpriteAnimEndAllProcs();
  EndDefaultBackdrop();
  SetMapBgPriorities();
  // Everything darkened fully while the display sets itself up.
  SetBlendEffect(kDarkenEffect, 0, 0, kFullDarkness);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  EndChildProcs(flow);
  ProcSpawnBlocking(kPromotionDisplayScript, flow);
}

void ClassChangeUseItem(Proc* flow) {
  const PromotionStartProc* requester = RequesterOf(flow);
  if (requester->mode != kPromotionTraineeCheck && requester->itemSlot != -1 && requester->unit)
    UseUpItemSlot(requester->unit, requester->itemSlot);
}

void ClassChangeRefreshMap(Proc* flow) {
  if (RequesterOf(flow)->mode != kPromotionOnMap) return;
  UnlockMapAnimations();
  RefreshUnitSprites();
  ApplyMapSpritePalettes();
  SyncMapSpriteAnimFrame();
  ReloadFontPalette();
}

void ClassChangeFinish(Proc* flow) {
  PromotionStartProc* requester = RequesterOf(flow);
  if (requester->mode == kPromotionTraineeCheck) {
    ResumeSavedSong();
    SetMusicPlayersVolume(kNormalVolume);
    PushMusicAndPlay(kRestoredSong);
  }
  requester->state = kPromotionDone;
  EndChildProcs(flow);
  ProcTerminate(flow);
}

// ---- The trainees' messages ----

constexpr int kEventDialogueTile = 512;
constexpr int kEventDialogueLines = 3;
constexpr int kEventBlendAlpha = 1;
constexpr int kEventBlendFirstWeight = 14;
constexpr int kEventBlendSecondWeight = 8;
constexpr int kEventFadeSpeed = 16;
constexpr int kPortraitSlot = 0;
constexpr int kPortraitX = 212;
constexpr int kPortraitY = 80;
constexpr uint32_t kPortraitDisplay = 130;
constexpr uint32_t kOtherFaceDisplay = 0x4000;
constexpr int kPortraitSlideStep = 4;
constexpr int kPortraitGoneX = 336;
constexpr int kFaceSlots = 4;
constexpr int kEventLabelBubbles = 1;
constexpr int kEventLabelEnd = 2;
constexpr int kEventLabelSlide = 3;

struct ClassChangeEventProc {
  Proc* flow;
  uint16_t portrait;  // 0 none
  uint8_t step;
};

ClassChangeEventProc* EventOf(Proc* proc) { return ProcUserArea<ClassChangeEventProc>(proc); }

void ClassChangeEventInit(Proc* proc) {
  ClassChangeEventProc* event = EventOf(proc);
  event->flow = proc->parent;
  event->step = 0;
  const MapUnit* unit = FindUnitByCharacter(FlowOf(event->flow)->character);
  event->portrait = unit && unit->character ? unit->character->portraitId : 0;
  SetFaceSlotLayout(nullptr);
  InitDefaultFont();
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
  StartDefaultBackdrop();
  FillBgMap(BgMapBuffer(0), 0);
  RequestBgMapUpload(1);
  SetupDialogueLines(kEventDialogueTile, kEventDialogueLines, true);
  SetBlendEffect(kEventBlendAlpha, kEventBlendFirstWeight, kEventBlendSecondWeight, 0);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
}

void ClassChangeEventFadeIn(Proc*) { StartFadeFromBlackAtSpeed(kEventFadeSpeed); }

// Starts the next message's bubble, the trainee's portrait beside the first;
// after the last the portrait slides away.
void ClassChangeEventNext(Proc* proc) {
  ClassChangeEventProc* event = EventOf(proc);
  const int row = ClassChangeTraineeRow(FlowOf(event->flow)->character);
  const int message = event->step < kClassChangeMessageSteps
                          ? ClassChangeMessageTable[row + kClassChangeTrainees * event->step]
                          : -1;
  if (message < 0) {
    ProcGotoLabel(proc, kEventLabelSlide);
    return;
  }
  if (event->step == 0 && event->portrait)
    StartFace(kPortraitSlot, event->portrait, kPortraitX, kPortraitY, 0);
  ++event->step;
  StartBubbleText(kTraineeBubbleX, kTraineeBubbleY, kTraineeBubbleWidth, kTraineeBubbleHeight, message,
                  kTraineeBubbleVram, kTraineeBubblePalette, proc);
  SetBubbleTextAttr(kTraineeBubbleAttr);
  for (int slot = 0; slot < kFaceSlots; ++slot) {
    if (gFaceSlots[slot])
      SetFaceSlotDisplayBits(slot, slot == kPortraitSlot ? kPortraitDisplay : kOtherFaceDisplay);
  }
  BubbleTalkerSlotByte() = 0xFF;
}

int ClassChangeBubbleRunning(Proc*) { return IsBubbleRunning() ? 1 : 0; }

void SlidePortraitsAway(Proc* proc) {
  bool gone = true;
  for (int slot = 0; slot < kFaceSlots; ++slot) {
    Proc* face = gFaceSlots[slot];
    if (!face) continue;
    const int x = FaceOf(face)->x + kPortraitSlideStep;
    SetFacePosition(slot, x, FaceOf(face)->y);
    if (x <= kPortraitGoneX) gone = false;
  }
  if (gone) ProcStopRoutine(proc);
}

void ClassChangeEventEnd(Proc* proc) {
  FlowOf(EventOf(proc)->flow)->state = kClassChangeMessagesDone;
  ClearTalkAndFaces();
  EndPrepHeaderSprites();
  SpriteAnimEndAllProcs();
  EndDefaultBackdrop();
  SetBgScroll(1, 0, 0);
  SetBgScroll(2, 0, 0);
  RequestBgMapUpload(0xF);
  gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
}

}  // namespace

const ProcCommand kClassChangeEventScript[] = {
    ProcCmdName("ccramify_event"),
    ProcCmdSleep(kMessageSequenceSleep),
    ProcCmdLabel(0),
    ProcCmdCall(ClassChangeEventInit),
    ProcCmdCall(ClassChangeEventFadeIn),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdLabel(kEventLabelBubbles),
    ProcCmdCall(ClassChangeEventNext),
    ProcCmdRepeatWhile(ClassChangeBubbleRunning),
    ProcCmdGoto(kEventLabelBubbles),
    ProcCmdLabel(kEventLabelSlide),
    ProcCmdSetRoutine(SlidePortraitsAway),
    ProcCmdLabel(kEventLabelEnd),
    ProcCmdCall(ClassChangeEventEnd),
    ProcCmdEnd(),
};

const ProcCommand kClassChangeFlowScript[] = {
    ProcCmdName("ccramify"),
    ProcCmdLabel(0),
    ProcCmdCall(ClassChangeFlowInit),
    ProcCmdSleep(3),
    ProcCmdLabel(1),
    ProcCmdCall(ClassChangeFlowRoute),
    ProcCmdLabel(2),
    ProcCmdCall(ClassChangeStartMessages),
    ProcCmdRepeatWhile(ClassChangeMessagesRunning),
    ProcCmdCall(ClassChangeAfterMessages),
    ProcCmdLabel(4),
    ProcCmdCall(ClassChangeStartChoice),
    ProcCmdHalt(),
    ProcCmdLabel(kClassChangeApplyLabel),
    ProcCmdCall(ApplyClassChange),
    ProcCmdYield(),  // the display runs
    ProcCmdCall(ClassChangeUseItem),
    ProcCmdSleep(2),
    ProcCmdLabel(kClassChangeMapRefreshLabel),
    ProcCmdCall(ClassChangeRefreshMap),
    ProcCmdLabel(8),
    ProcCmdCall(ClassChangeFinish),
    ProcCmdEnd(),
};

void StartPromotionFromItem(Proc* requester, int character, int value) {
  ProcUserArea<PromotionStartProc>(requester)->state = kPromotionUndecided;
  Proc* flow = ProcSpawnBlocking(kClassChangeFlowScript, requester);
  if (!flow) return;
  *ProcUserArea<ClassChangeFlowProc>(flow) = {0, static_cast<uint8_t>(character), static_cast<uint8_t>(value),
                                              0};
}

void RefreshBattleMapAfterClassChange() {
  UnlockMapAnimations();
  ReloadMapGraphics();
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
  MoveUnitEndAll();
  if (MapUnit* active = ActiveUnit()) MoveUnitSpawnForUnit(active);
}

int ClassChangeTraineeRow(int character) { return character == 18 ? 1 : character == 24 ? 2 : 0; }

uint16_t ClassChangeBattleConfig(int mode) {
  return mode == kPromotionOnMap ? kPlainPromotionConfig : kPromotionDisplayConfig;
}

const ClassNameGlyph* FindClassNameGlyph(int character) {
  if (character >= 'A' && character <= 'Z') return &ClassNameGlyphs[character - 'A'];
  if (character >= 'a' && character <= 'z') return &ClassNameGlyphs[26 + character - 'a'];
  if (character == '.') return &ClassNameGlyphs[52];
  return nullptr;
}

bool LoadClassNameFont(uint32_t vram) {
  LoadRomColors(kClassNameFontColorsRom, kClassNameFontFirstPalette * 32, kClassNameFontColors);
  const uint8_t* header = RomData(kClassNameFontTilesRom, 4);
  if (!header) return false;
  // A plain block counts its own four header bytes; the other kinds count
  // only what they unpack to.
  const uint32_t word = static_cast<uint32_t>(header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24);
  const uint32_t kind = word >> 4 & 0xF;
  const uint32_t size = word >> 8;
  const bool font = kind == kCompressionRaw ? size > 4 : kind <= kCompressionRunLength && size > 0;
  if (font) DecompressRomData(kClassNameFontTilesRom, vram);
  return font;
}

int DrawClassNameGlyphs(const char* name, int x, int y, int tileBase) {
  constexpr int kNameLayer = 4;
  for (int i = 0; i < kNameLetters && name[i]; ++i) {
    const ClassNameGlyph* glyph = FindClassNameGlyph(static_cast<uint8_t>(name[i]));
    if (!glyph) {
      x += kNameGlyphLessAdvance;
    } else if (glyph->sprites) {
      QueueSprite(kNameLayer, x - glyph->left - 2, y + glyph->top, glyph->sprites, tileBase);
      x += glyph->right - glyph->left;
    }
  }
  return x;
}
