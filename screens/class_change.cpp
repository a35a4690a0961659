#include "screens/class_change.h"

#include "engine/core/main_loop.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/speech_bubble.h"
#include "flow/game_controller.h"
#include "mapplay/anims/promotion_start.h"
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
#include "screens/prep_menu_list.h"

namespace {

constexpr int kPlainPromotionConfig = 0x10;
constexpr int kPromotionDisplayConfig = 0x110;
constexpr int kRestoredSong = 52;
constexpr int kNormalVolume = 256;
constexpr int kNameLetters = 20;
constexpr int kNameGlyphLessAdvance = 4;

// Bubble geometry in tiles, as the bubble starter takes it.
constexpr int kBubbleX = 22;
constexpr int kBubbleY = 18;
constexpr int kBubbleWidth = 18;
constexpr int kBubbleHeight = 4;
constexpr uint32_t kBubbleVram = 0x06011800;
constexpr int kBubbleDefaultPalette = -1;
constexpr int kMessageSequenceSleep = 8;

ClassChangeFlowProc* FlowOf(Proc* proc) { return ProcUserArea<ClassChangeFlowProc>(proc); }
PromotionStartProc* RequesterOf(Proc* flow) { return ProcUserArea<PromotionStartProc>(flow->parent); }

void ClassChangeFlowInit(Proc* flow) {
  FlowOf(flow)->state = kClassChangeFlowStarted;
  FlowOf(flow)->chosenClass = 0;
  // The screens that follow draw with the default font and the secondary
  // window skin; on the battle map everything they need is loaded already.
  if (RequesterOf(flow)->mode == kPromotionOnMap) return;
  InitDefaultFont();
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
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
  EndDefaultBackdrop();
  SetBlendEffect(3, 0, 0, 16);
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

struct ClassChangeEventProc {
  Proc* flow;
  uint8_t step;
};

void ClassChangeEventInit(Proc* proc) {
  ClassChangeEventProc* event = ProcUserArea<ClassChangeEventProc>(proc);
  event->flow = proc->parent;
  event->step = 0;
}

// Starts the next message's bubble; goes to the end when there is none.
void ClassChangeEventNext(Proc* proc) {
  ClassChangeEventProc* event = ProcUserArea<ClassChangeEventProc>(proc);
  const int row = ClassChangeTraineeRow(FlowOf(event->flow)->character);
  const int message = event->step < kClassChangeMessageSteps
                          ? ClassChangeMessageTable[row + kClassChangeTrainees * event->step]
                          : -1;
  if (message < 0) {
    ProcGotoLabel(proc, 2);
    return;
  }
  ++event->step;
  StartBubbleText(kBubbleX, kBubbleY, kBubbleWidth, kBubbleHeight, message, kBubbleVram,
                  kBubbleDefaultPalette, proc);
  BubbleTalkerSlotByte() = 0xFF;
}

int ClassChangeBubbleRunning(Proc*) { return IsBubbleRunning() ? 1 : 0; }

void ClassChangeEventEnd(Proc* proc) {
  FlowOf(ProcUserArea<ClassChangeEventProc>(proc)->flow)->state = kClassChangeMessagesDone;
  ClearTalkAndFaces();
}

}  // namespace

const ProcCommand kClassChangeEventScript[] = {
    ProcCmdName("ccramify_event"),
    ProcCmdSleep(kMessageSequenceSleep),
    ProcCmdCall(ClassChangeEventInit),
    ProcCmdLabel(1),
    ProcCmdCall(ClassChangeEventNext),
    ProcCmdRepeatWhile(ClassChangeBubbleRunning),
    ProcCmdGoto(1),
    ProcCmdLabel(2),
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
    ProcCmdLabel(6),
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
