// Event commands that control the game and the battle map: ending a
// chapter, giving items and gold, notices, the tile cursor, menu overrides,
// the preparations screen, scripted battles and small map effects (bank 1,
// opcodes 0x2A, 0x37 and 0x3A-0x45).
#pragma once

#include <cstdint>

struct MapUnit;
struct Proc;

int EvGameControl(Proc* proc);
int EvGive(Proc* proc);
int EvNotice(Proc* proc);
int EvCursorPos(Proc* proc);
int EvMenuOverrides(Proc* proc);
int EvPreparations(Proc* proc);

// How the last chapter ended (bits 1-3 of the play state's byte 0x4A).
int ChapterEndKind();
void SetChapterEndKind(int kind);

int EvBattle(Proc* proc);
int EvBattleFixed(Proc* proc);

// The strike records a script builds from its value queue for the next
// scripted battle; they stay from one command to the next. The queue holds
// at most 30 values, so 31 records and the end marker's slot fit.
constexpr int kScriptedStrikeRecordCount = 32;
extern uint32_t gScriptedStrikeRecords[kScriptedStrikeRecordCount];
// Fills the records from the value queue, which is emptied.
void BuildScriptedStrikeRecords();

// A battle an event stages between two units; records null: computed.
// show: the battle is displayed and FinishEventBattle applies it later.
void BeginEventBattle(MapUnit* actor, MapUnit* target, bool ballista, bool show, int item,
                      const uint32_t* records, bool mapOnly);
void FinishEventBattle();

int EvCursor(Proc* proc);
int EvTileFlash(Proc* proc);
int EvShake(Proc* proc);
int EvUnitEffect(Proc* proc);
int EvUnitSparkle(Proc* proc);
int EvUnitWarp(Proc* proc);
