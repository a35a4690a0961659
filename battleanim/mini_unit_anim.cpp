#include "battleanim/mini_unit_anim.h"

#include "engine/core/proc.h"
#include "port/core/not_built.h"

namespace {

// NOT BUILT YET: what stands in for the animation itself. Each action
// counts its frames and, 30 frames after its start, waits for a release
// as a real one does at its blocking command.
constexpr int kStandInActionFrames = 30;

struct MiniUnitAnimStandIn {
  int16_t framesInAction;
};

void CountMiniUnitAnimFrame(Proc* proc) {
  MiniUnitAnimStandIn* standIn = ProcUserArea<MiniUnitAnimStandIn>(proc);
  if (standIn->framesInAction < kStandInActionFrames) ++standIn->framesInAction;
}

constexpr ProcCommand kMiniUnitAnimScript[] = {
    ProcCmdName("ekrUnitMainMini"),
    ProcCmdSetRoutine(CountMiniUnitAnimFrame),
    ProcCmdEnd(),
};

constexpr int kMiniUnitAnimTree = 4;

bool StandInLive(const MiniUnitAnim* mini) {
  return mini->proc && ProcIsLive(mini->proc) && mini->proc->scriptStart == kMiniUnitAnimScript;
}

}  // namespace

// NOT BUILT YET: the animation driver; no animation script runs.
void StartAnimDriver() { NotBuilt("battle scene", "StartAnimDriver"); }
// NOT BUILT YET: the animation driver.
void EndAnimDriver() { NotBuilt("battle scene", "EndAnimDriver"); }

// NOT BUILT YET: a unit's animation in a menu; nothing is shown, its
// action only counts frames.
void StartMiniUnitAnim(MiniUnitAnim* mini) {
  NotBuilt("battle scene", "StartMiniUnitAnim", {mini->animId, mini->mode, mini->x, mini->y});
  mini->proc = ProcSpawn(kMiniUnitAnimScript, kMiniUnitAnimTree);
  ProcUserArea<MiniUnitAnimStandIn>(mini->proc)->framesInAction = 0;
  mini->state = 1;
}

// NOT BUILT YET: a unit's animation in a menu.
void EndMiniUnitAnim(MiniUnitAnim* mini) {
  NotBuilt("battle scene", "EndMiniUnitAnim", {mini->animId});
  if (StandInLive(mini)) ProcTerminate(mini->proc);
  mini->proc = nullptr;
  mini->main = nullptr;
  mini->second = nullptr;
}

// NOT BUILT YET: a unit's animation in a menu; the action's count starts over.
void LoadMiniAnimModeSheets(MiniUnitAnim* mini) {
  NotBuilt("battle scene", "LoadMiniAnimModeSheets", {mini->mode});
  if (StandInLive(mini)) ProcUserArea<MiniUnitAnimStandIn>(mini->proc)->framesInAction = 0;
}

// NOT BUILT YET: a unit's animation in a menu; only the record moves.
void SetMiniAnimPosition(MiniUnitAnim* mini, int x, int y) {
  NotBuilt("battle scene", "SetMiniAnimPosition", {x, y});
  mini->x = static_cast<int16_t>(x);
  mini->y = static_cast<int16_t>(y);
}

// NOT BUILT YET: a unit's animation in a menu; done 30 frames after its start.
bool IsMiniAnimDone(MiniUnitAnim* mini) {
  const bool done = StandInLive(mini) &&
                    ProcUserArea<MiniUnitAnimStandIn>(mini->proc)->framesInAction >= kStandInActionFrames;
  return NotBuiltAnswer("battle scene", "IsMiniAnimDone", done ? 1 : 0) != 0;
}

// NOT BUILT YET: a unit's animation in a menu; the release is only recorded.
void ReleaseMiniAnim(MiniUnitAnim* mini) { NotBuilt("battle scene", "ReleaseMiniAnim", {mini->mode}); }

// NOT BUILT YET: the battle platforms; nothing is loaded or shown.
void LoadBattlePlatforms(BattlePlatformDescriptor* platforms) {
  NotBuilt("battle scene", "LoadBattlePlatforms",
           {platforms->leftIndex, platforms->rightIndex, platforms->kind});
}

// NOT BUILT YET: the battle platforms.
void EndBattlePlatformProcs(BattlePlatformDescriptor* platforms) {
  NotBuilt("battle scene", "EndBattlePlatformProcs", {platforms->kind});
  platforms->leftSprite = nullptr;
  platforms->rightSprite = nullptr;
}

// NOT BUILT YET: the battle platforms.
void SetBattlePlatformPositions(BattlePlatformDescriptor*, int leftX, int leftY, int rightX, int rightY) {
  NotBuilt("battle scene", "SetBattlePlatformPositions", {leftX, leftY, rightX, rightY});
}
