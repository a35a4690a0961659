#include "screens/class_change.h"

#include "mapplay/anims/promotion_start.h"
#include "port/core/not_built.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_sprites.h"

namespace {

// NOT BUILT YET: the class-change screens; the flow ends without changing
// the unit. It waits a frame rather than ending at once because the
// requester stores its own "running" state after starting it.
void EndClassChangeFlow(Proc* flow) {
  PromotionStartProc* requester = ProcUserArea<PromotionStartProc>(flow->parent);
  requester->state = kPromotionDone;
  if (requester->mode == kPromotionOnMap) {
    UnlockMapAnimations();
    RefreshUnitSprites();
  }
}

}  // namespace

const ProcCommand kClassChangeFlowScript[] = {
    ProcCmdName("ccramify"), ProcCmdYield(), ProcCmdYield(), ProcCmdCall(EndClassChangeFlow), ProcCmdEnd(),
};

void StartPromotionFromItem(Proc* requester, int character, int value) {
  ProcUserArea<PromotionStartProc>(requester)->state = kPromotionUndecided;
  Proc* flow = ProcSpawnBlocking(kClassChangeFlowScript, requester);
  if (!flow) return;
  *ProcUserArea<ClassChangeFlowProc>(flow) = {0, static_cast<uint8_t>(character), static_cast<uint8_t>(value),
                                              0};
}

// NOT BUILT YET: the class-name sprite font; no character has a glyph.
const ClassNameGlyph* FindClassNameGlyph(int character) {
  NotBuiltAnswer("screens", "FindClassNameGlyph", 0, {character});
  return nullptr;
}
