// The computer players' recovery and retreat, and the weapon a unit keeps
// equipped for the counter-attacks of the next phase.
#pragma once

struct MapUnit;
struct Proc;

void UpdateAiRetreatFlags();
bool CheckAiRetreat(MapUnit* unit);
void AiStageRecovery();  // decision stage 0
void AiEquipForCounter(Proc* proc);
bool AiRetreatToPoints();  // a move towards the chapter's exit points; true when recorded
