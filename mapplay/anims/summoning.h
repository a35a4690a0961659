// The two summon actions: one phantom ally next to the summoner, or up to
// eight monsters raised around it. Both run as map animations whose scripts
// live in map_action_anims.cpp; these are their steps.
#pragma once

#include <cstdint>

struct Proc;

constexpr int kPhantomClass = 81;
constexpr int kMonsterTemplateCount = 11;
constexpr int kMonsterBaseLevel = 5;
constexpr int kMaxSummonedMonsters = 8;
constexpr int kMaxSummonFailures = 4;
constexpr int kSummonEnemyLimit = 40;  // more enemies than this end the summon
constexpr int kNoFreeTile = 255;

// The second summon's state in its map-animation process.
struct SecondSummonState {
  int16_t spawned;
  int16_t failures;  // points in a row without a free tile
  int32_t column;    // the chosen tile
  int32_t row;
};

// Script labels of the second summon.
constexpr int kSummonLabelEnd = 1;

void SummonPhantom(Proc* proc);
void WarpInPhantom(Proc* proc);      // the warp-in at the action's target tile, blocking
void StartSecondSummon(Proc* proc);  // resets the counts
// One attempt at a point: on failure the script goes to `failureLabel`, past
// the point's spawn steps; too many enemies, monsters or failures end it.
void SpawnMonsterNearPoint(Proc* proc, int column, int row, int failureLabel);
int PickRandomFreeTileNear(int column, int row, int* outColumn, int* outRow);  // 1, or kNoFreeTile
void LoadRandomMonsterTemplate(Proc* proc);
void SpawnMonsterEffect(Proc* proc);
void RepeatSecondSummon(Proc* proc);  // back to the first point while fewer than eight came
