// The battle map's player phase.
#pragma once

struct Proc;

// Labels of "E_PLAYERPHASE" that other steps jump to.
enum PlayerPhaseLabel {
  kPlayerPhaseIdleStart = 0,  // suspend save, events, automatic end
  kPlayerPhaseChooseDestination = 1,
  kPlayerPhaseActionMenu = 2,
  kPlayerPhaseEnd = 3,
  kPlayerPhaseAfterFade = 4,  // wait for the map fade, then 1
  kPlayerPhaseFromStatus = 5,
  kPlayerPhaseFromStatusDestination = 6,
  kPlayerPhaseCarryOutAction = 7,
  kPlayerPhaseAfterChapterEnd = 8,
  kPlayerPhaseIdle = 9,
  kPlayerPhaseAdjustCamera = 10,
  kPlayerPhaseOtherUnitRanges = 11,
  kPlayerPhaseAllEnemyRanges = 12,
};

void ForceDestinationConfirm();  // confirms the chosen destination from an event

// Per-frame routines of the "E_PLAYERPHASE" process: the cursor moving
// freely, and the player choosing the selected unit's destination. Others
// tell the phase's state by comparing the installed routine with these.
void PlayerPhaseIdleRoutine(Proc* proc);
void PlayerPhaseChooseDestination(Proc* proc);

// The active unit's ranges without the cursor held inside them (sound 104);
// the preparations map shows a picked-up unit's ranges with it too.
void ShowOtherUnitRanges(Proc* proc);

struct MapUnit;

// The player phase jumps to its unit-selected step with this unit.
void PlayerPhaseSelectUnitByEvent(MapUnit* unit);
