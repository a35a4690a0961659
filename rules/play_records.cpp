#include "rules/play_records.h"

// NOT BUILT YET: the play-record routines events call.
void RecordMapEnd(Proc*) {}
void RecordMapClear(Proc*) {}
void RecordMapLoss(Proc*) {}
void StartPlayRecordScreenFromEvent(Proc*) {}
void StartRecordModeEnding(Proc*) {}

// NOT BUILT YET: the character records.
void AddDefeatToCharacterRecord(int, int, int) {}

// NOT BUILT YET: the battle counters of the character records.
void AddBattleToCharacterRecord(const MapUnit*) {}
void RecordBattleDeath() {}
void AddExpToCharacterRecord(int, int) {}
