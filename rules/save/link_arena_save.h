// The link arena's block of save memory: ten teams of five units, the rule
// settings and the ranking table.
#pragma once

#include <cstdint>

struct MapUnit;

constexpr int kLinkArenaTeamSlots = 10;
constexpr int kLinkArenaTeamBytes = 196;
constexpr int kLinkArenaTeamUnits = 5;
constexpr int kLinkArenaNameBytes = 15;
constexpr int kLinkArenaRankingRows = 10;
constexpr int kLinkArenaRankingRowBytes = 20;
constexpr int kLinkArenaRankingBytes = kLinkArenaRankingRows * kLinkArenaRankingRowBytes;
constexpr int kLinkArenaBlockBytes = 2164;

// Offsets within the block.
constexpr uint32_t kLinkArenaSettingsOffset = 1960;
constexpr uint32_t kLinkArenaRankingOffset = 1964;
constexpr uint32_t kLinkArenaTeamUnitsOffset = 16;  // within a team slot
constexpr uint16_t kLinkArenaDefaultSettings = 7;

void InitLinkArenaSave();
bool ReadLinkArenaTeamSlot(int slot, uint8_t out[kLinkArenaTeamBytes]);  // true when used
bool ReadLinkArenaTeamName(int slot, char* out);                         // true when used
bool FindFirstLinkArenaTeam(char* out);  // the first used team's name; null: into a scratch buffer
bool ReadLinkArenaTeam(int slot, MapUnit units[kLinkArenaTeamUnits], char name[kLinkArenaNameBytes]);
void WriteLinkArenaTeam(int slot, const MapUnit units[kLinkArenaTeamUnits],
                        const char name[kLinkArenaNameBytes]);
void ClearLinkArenaTeam(int slot);
void SwapLinkArenaTeams(int a, int b);
void ReadLinkArenaRanking(uint8_t out[kLinkArenaRankingBytes]);
void WriteLinkArenaRanking(const uint8_t ranking[kLinkArenaRankingBytes]);
void ReadLinkArenaSettings(uint8_t out[2]);
void WriteLinkArenaSettings(const uint8_t settings[2]);
