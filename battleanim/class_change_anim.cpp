#include "battleanim/class_change_anim.h"

#include "battleanim/anim_instance.h"
#include "battleanim/efx_framework.h"
#include "engine/core/proc.h"
#include "port/core/not_built.h"

namespace {

// Stands until the scene ends it, its show already done.
const ProcCommand kClassChangeStandInScript[] = {
    ProcCmdName("ekrClasschg"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

}  // namespace

// NOT BUILT YET: the class-change show; it is done at once and waits for
// the scene to end it.
void BeginClassChangeAnim(AnimInstance* anim) {
  NotBuilt("class change", "BeginClassChangeAnim", {IsAnimOnRight(anim)});
  gClassChangeAnimProc = ProcSpawn(kClassChangeStandInScript, 3);
  ProcUserArea<ClassChangeAnimState>(gClassChangeAnimProc)->done = 1;
}

// NOT BUILT YET: the fanfare; nothing plays.
void BeginLevelUpFanfare() { NotBuilt("class change", "BeginLevelUpFanfare", {}); }
