// The routines the AI scripts call through opcode 1. Each takes the entry's
// argument block and returns the step result; most leave their answer in
// the AiResult bytes for the script's following tests.
#pragma once

#include <cstdint>

// The second summon's monster definitions, read when the summon check
// counts the helpers already on the map.
constexpr uint32_t kSecondSummonTemplates = 0x08FCE1F0;
constexpr int kSecondSummonTemplateCount = 11;
constexpr int kAreaItemKind = 166;

uint8_t AiCountEnemiesInReach(const uint8_t* args);  // scale, use weapon range, result index
uint8_t AiLoadCounter(const uint8_t* args);
uint8_t AiRestartStages(const uint8_t* args);
uint8_t AiPatrol(const uint8_t* args);
uint8_t AiTestInRectangle(const uint8_t* args);         // x0, y0, x1, y1
uint8_t AiMoveTowardsTileRoutine(const uint8_t* args);  // x, y
uint8_t AiQueryLeaderTarget(const uint8_t* args);
uint8_t AiAttackLeaderTarget(const uint8_t* args);
uint8_t AiStaffOrAttack(const uint8_t* args);         // chance, heal threshold
uint8_t AiSpecialItemsOrAttack(const uint8_t* args);  // chance for items, chance for the attack
uint8_t AiAreaItemBestTile(const uint8_t* args);      // least targets, least sure targets, sure hit
uint8_t AiRecordAreaItemAttack(const uint8_t* args);
uint8_t AiSummonCheck(const uint8_t* args);  // least targets, most helpers
uint8_t AiRecordSummon(const uint8_t* args);
