// Play records: per-map and best records of the two play modes.
#pragma once

struct Proc;

void RecordMapEnd(Proc* proc);
void RecordMapClear(Proc* proc);
void RecordMapLoss(Proc* proc);
void StartPlayRecordScreenFromEvent(Proc* parent);  // blocking child
void StartRecordModeEnding(Proc* parent);           // blocking child

void AddDefeatToCharacterRecord(int character, int opponent, int cause);  // cause 3: a trap

// NOT BUILT YET: the character records' move counter and per-phase score.
void AddMoveToCharacterRecord(int character, int squares);
void DecayCharacterRecordScore(int character);
