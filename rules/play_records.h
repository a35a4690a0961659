// Play records: per-map and best records of the two play modes.
#pragma once

struct Proc;

void RecordMapEnd(Proc* proc);
void RecordMapClear(Proc* proc);
void RecordMapLoss(Proc* proc);
void StartPlayRecordScreenFromEvent(Proc* parent);  // blocking child
void StartRecordModeEnding(Proc* parent);           // blocking child

void AddDefeatToCharacterRecord(int character, int opponent, int cause);  // cause 3: a trap

struct MapUnit;
void AddBattleToCharacterRecord(const MapUnit* unit);  // player units only
void RecordBattleDeath();                              // after a battle of the two battle records
void AddExpToCharacterRecord(int character, int amount);
