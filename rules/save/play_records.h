// Play records: one 16-byte record of statistics per character, the list
// of cleared chapters, and the routines events call at a map's end.
#pragma once

#include <cstdint>

#include "engine/core/save_header.h"

struct Proc;
struct MapUnit;

constexpr int kCharacterRecordCount = 70;  // characters 1..70; entry 0 holds the slot address
constexpr int kCharacterRecordBytes = 16;
constexpr int kChapterClearRecordCount = 48;
constexpr int kRecordScoreStart = 8192;
constexpr int kRecordScoreMax = 16384;

// Save-memory offsets within a game slot.
constexpr uint32_t kSlotCharacterRecordsOffset = 2124;
constexpr uint32_t kSlotChapterRecordsOffset = 3244;

struct CharacterRecord {
  uint8_t bytes[kCharacterRecordBytes];  // a 128-bit little-endian field
};

// Fields of a CharacterRecord: first bit and width.
struct RecordField {
  int first;
  int width;
};
constexpr RecordField kRecordLosses = {0, 8};
constexpr RecordField kRecordScore = {8, 16};
constexpr RecordField kRecordSelections = {24, 8};
constexpr RecordField kRecordStatusViews = {32, 8};
constexpr RecordField kRecordDefeatChapter = {40, 6};
constexpr RecordField kRecordDefeatTurn = {46, 10};
constexpr RecordField kRecordDeployments = {56, 6};
constexpr RecordField kRecordSquaresMoved = {62, 10};
constexpr RecordField kRecordDefeatCause = {72, 4};
constexpr RecordField kRecordExp = {76, 12};
constexpr RecordField kRecordKills = {88, 10};
constexpr RecordField kRecordBattles = {98, 12};
constexpr RecordField kRecordDefeatOpponent = {110, 8};
constexpr RecordField kRecordDefeatInSkirmish = {119, 1};

uint32_t ReadRecordField(const CharacterRecord* record, RecordField field);
void WriteRecordField(CharacterRecord* record, RecordField field, uint32_t value);

extern CharacterRecord gCharacterRecords[kCharacterRecordCount + 1];
extern uint32_t gChapterClearRecords[kChapterClearRecordCount];

// Character records; every operation on a character without a record does nothing.
CharacterRecord* GetCharacterRecord(int character);  // 1..69 with an affinity, else null
int CharacterRecordScore(int character);             // 8192 without a record
void AddBattleToCharacterRecord(const MapUnit* unit);
// After a battle between the two units (the battle records' unit copies).
void RecordBattleDeath(const MapUnit* actor, const MapUnit* target);
void RecordCharacterLoss(int character);
void AddDefeatToCharacterRecord(int character, int opponent, int cause);
void AddTurnToCharacterRecord(int character);
void AddWinToCharacterRecord(int character);
void AddDeploymentToCharacterRecord(int character);
void BumpCharacterRecordCounters(int character);  // a look at the character's status
void AddMoveToCharacterRecord(int character, int squares);
void AddExpToCharacterRecord(int character, int amount);
void DecayCharacterRecordScore(int character);
void UpdateCharacterRecordRank(int character);
int CharacterRecordScoreLevel(int character);
int TotalRecordBattles();
int TotalRecordKills();
int TotalRecordExp();

// Chapter clear records.
void AppendChapterClearRecord();
uint32_t* GetChapterClearRecordPtr(int n);
int CountChapterClearRecords();
int TotalTurnsOfRecords();
bool IsChapterOfRoute(int chapter);
int CountRouteClearRecords();
int RouteTurnsOfRecords();
uint32_t RoutePlayTimeOfRecords();  // frames

// Load, save and reset (save-memory addresses).
void ClearPlayRecords();  // fresh records in memory only
void ResetPlayRecords(uint32_t slotAddress);
// Where the current game slot's records start: losses are copied there
// the moment they happen.
void SetSlotAddressOfRecords(uint32_t address);
void ResetChapterRecordsAndHistory();
void LoadCharacterRecords(uint32_t address);
void LoadChapterClearRecords(uint32_t address);
void SaveCharacterRecords(uint32_t address);
void SaveChapterClearRecords(uint32_t address);

// The save header's clear marks and completion bits.
int CountHeaderClearMarks();
bool IsNewClearMark(SaveHeader* header, int id);
bool IsPlayThroughIdFree(int id);
int NewPlayThroughId();
void RecordGameClearInHeader();
bool HasCompletedGameMark();
void SetHeaderCompletionBit();

// ---- Play records of a run ----

// A play record: 16 bytes of little-endian bit fields (RecordField).
constexpr int kPlayRecordBytes = 16;
constexpr int kBestPlayRecordsBytes = 2 * kPlayRecordBytes;
constexpr int kPlayRecordModes = 2;
struct PlayRecord {
  uint8_t bytes[kPlayRecordBytes];
};
constexpr RecordField kPlayPoints = {0, 16};
constexpr RecordField kPlayUnitsFielded = {16, 8};  // a sum over maps; wraps as a byte
constexpr RecordField kPlayTurns = {32, 9};
constexpr RecordField kPlaySeconds = {41, 18};
constexpr RecordField kPlayDefeated = {64, 16};
constexpr RecordField kPlayClears = {80, 7};  // best records only
constexpr RecordField kPlayPostGameDefeated = {96, 10};
constexpr RecordField kPlayPostGameClears = {106, 4};  // best records only
constexpr RecordField kPlayMode = {114, 4};            // written when a suspend save is made
constexpr uint32_t kPlayPointsMax = 50000;
constexpr uint32_t kPlayTurnsMax = 500;
constexpr uint32_t kPlaySecondsMax = 216000;
constexpr uint32_t kPlayDefeatedMax = 50000;
constexpr uint32_t kPlayClearsMax = 100;
constexpr uint32_t kPlayPostGameDefeatedMax = 1000;
constexpr uint32_t kPlayPostGameClearsMax = 10;

uint32_t ReadPlayRecordField(const PlayRecord* record, RecordField field);
void WritePlayRecordField(PlayRecord* record, RecordField field, uint32_t value);

extern PlayRecord gCurrentPlayRecord;
extern PlayRecord gBestPlayRecords[kPlayRecordModes];
extern uint8_t gPlayRecordMode;  // 0 or 1
PlayRecord* BestPlayRecordOfMode();

// Clears the current record (keeping its unused bits) and selects the mode.
void ResetPlayRecordForMode(int mode);
// Adds the running map to a record; `clock` is the play clock it counts to.
void AccumulatePlayRecordAt(PlayRecord* record, uint32_t clock);
void AccumulatePlayRecord(PlayRecord* record);  // to the live play clock
void MergeBestPlayRecord();
// Kinds 0 defeated, 1 points, 2 units fielded, 3 turns, 4 seconds.
constexpr int kPlayRecordKinds = 5;
// The current record with the running map added as of the clock the record
// screens saved (SavePlayRecordClock).
uint32_t GetCurrentPlayRecordValue(int kind);
void SavePlayRecordClock();
bool IsNewPlayRecord(int kind);

// The suspend save carries the current record with its mode; game and
// suspend saves carry both best records.
void SavePlayRecordToSuspend(uint8_t out[kPlayRecordBytes]);
void LoadPlayRecordFromSuspend(const uint8_t record[kPlayRecordBytes]);
void SaveBestPlayRecords(uint8_t out[kBestPlayRecordsBytes]);
void LoadBestPlayRecords(const uint8_t records[kBestPlayRecordsBytes]);

// Permanent event flags raised in the post-game.
constexpr int kFlagPostGameDefeats = 107;  // + mode
constexpr int kFlagPostGameClears = 111;   // + mode

void RecordMapEnd(Proc* proc);
void RecordMapClear(Proc* proc);
void RecordMapLoss(Proc* proc);
void StartPlayRecordScreenFromEvent(Proc* parent);  // blocking child (play_record_screens.cpp)
void StartRecordModeEnding(Proc* parent);           // blocking child
// A step of the preparations: 1 when a post-game character joined.
int JoinPostGameCharacters(Proc* proc);
