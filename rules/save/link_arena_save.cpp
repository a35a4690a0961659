#include "rules/save/link_arena_save.h"

#include <cstring>

#include "data/arena_results_tables.h"
#include "engine/text/messages.h"
#include "link/link_lobby.h"
#include "port/core/log.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"

namespace {

constexpr int kRankingNameBytes = 16;
// The default block clears only this much of each team's name.
constexpr int kDefaultNameBytes = 14;

// The arena block is read and written at its fixed place: the offset a bad
// entry holds may point anywhere, even past save memory.
uint32_t ArenaAddress(uint32_t offset) { return GetSaveBlockAddress(kLinkArenaBlock) + offset; }
uint32_t TeamAddress(int slot) { return ArenaAddress(static_cast<uint32_t>(slot * kLinkArenaTeamBytes)); }
bool IsTeamSlot(int slot) { return slot >= 0 && slot < kLinkArenaTeamSlots; }

// Slots whose classless unit was logged; a slot written again is looked at afresh.
uint16_t gClasslessLogged;

void Relook(int slot) { gClasslessLogged &= static_cast<uint16_t>(~(1u << slot)); }

// A unit with a character but no class the game has cannot be drawn or
// fought with: as the game slots refuse such a unit, the whole team counts
// as absent. Read through the loaders' own unpacking so that both agree.
bool HasClasslessUnit(int slot, const uint8_t team[kLinkArenaTeamBytes]) {
  for (int i = 0; i < kLinkArenaTeamUnits; ++i) {
    MapUnit unit{};
    UnpackSavedUnit(team + kLinkArenaTeamUnitsOffset + i * kSavedUnitBytes, &unit);
    if (!unit.character || unit.unitClass) continue;
    if (!(gClasslessLogged & (1u << slot))) {
      gClasslessLogged |= static_cast<uint16_t>(1u << slot);
      LogWarning("arena team %d: unit %d has no class; the team is not used", slot, i);
    }
    return true;
  }
  return false;
}

void RewriteArenaEntry() {
  SaveBlockInfo info{};
  info.magic = kLinkArenaBlockMagic;
  info.kind = kSaveKindLinkArena;
  WriteSaveBlockInfo(&info, kLinkArenaBlock);
}

// The ranking table of a new block.
void DefaultLinkArenaRanking(uint8_t ranking[kLinkArenaRankingBytes]) {
  std::memset(ranking, 0, kLinkArenaRankingBytes);
  static_assert(kArenaDefaultRankingRows == kLinkArenaRankingRows);
  for (int row = 0; row < kLinkArenaRankingRows; ++row) {
    uint8_t* at = ranking + row * kLinkArenaRankingRowBytes;
    std::memcpy(at, &kArenaDefaultRanking[row].result, sizeof kArenaDefaultRanking[row].result);
    // Bounded to the row's name field; the names of the game are shorter.
    std::strncpy(reinterpret_cast<char*>(at + 4), GetMessageText(kArenaDefaultRanking[row].nameTextId),
                 kRankingNameBytes - 1);
  }
}

}  // namespace

void InitLinkArenaSave() {
  // Without save memory there is nothing to write the default names into.
  if (!IsSaveRamPresent()) return;
  const uint8_t zero[kLinkArenaTeamBytes] = {};
  for (int slot = 0; slot < kLinkArenaTeamSlots; ++slot) {
    Relook(slot);
    WriteSaveRamVerified(zero, TeamAddress(slot), kDefaultNameBytes);
    WriteSaveRamVerified(zero, TeamAddress(slot) + kLinkArenaTeamUnitsOffset,
                         kLinkArenaTeamUnits * kSavedUnitBytes);
  }
  const uint8_t settings[2] = {kLinkArenaDefaultSettings, 0};
  WriteSaveRamVerified(settings, ArenaAddress(kLinkArenaSettingsOffset), sizeof settings);
  uint8_t ranking[kLinkArenaRankingBytes];
  DefaultLinkArenaRanking(ranking);
  WriteSaveRamVerified(ranking, ArenaAddress(kLinkArenaRankingOffset), sizeof ranking);
  RewriteArenaEntry();
}

bool ReadLinkArenaTeamSlot(int slot, uint8_t out[kLinkArenaTeamBytes]) {
  if (!IsTeamSlot(slot) || !ReadSaveRam(TeamAddress(slot), out, kLinkArenaTeamBytes)) return false;
  return out[0] != 0 && !HasClasslessUnit(slot, out);
}

bool ReadLinkArenaTeamName(int slot, char* out) {
  uint8_t team[kLinkArenaTeamBytes];
  if (!ReadLinkArenaTeamSlot(slot, team)) return false;
  team[kLinkArenaNameBytes - 1] = 0;
  CopyStringReturnLength(reinterpret_cast<const char*>(team), out, kLinkArenaNameBytes);
  return true;
}

bool FindFirstLinkArenaTeam(char* out) {
  char scratch[kLinkArenaNameBytes];
  if (!out) out = scratch;
  if (!IsSaveBlockValid(kLinkArenaBlock)) return false;
  for (int slot = 0; slot < kLinkArenaTeamSlots; ++slot) {
    if (ReadLinkArenaTeamName(slot, out)) return true;
  }
  return false;
}

bool ReadLinkArenaTeam(int slot, MapUnit units[kLinkArenaTeamUnits], char name[kLinkArenaNameBytes]) {
  uint8_t team[kLinkArenaTeamBytes] = {};
  if (IsTeamSlot(slot)) ReadSaveRam(TeamAddress(slot), team, sizeof team);
  // A refused team reads as an empty slot: no name, no units.
  if (HasClasslessUnit(slot, team)) std::memset(team, 0, sizeof team);
  std::memcpy(name, team, kLinkArenaNameBytes);
  for (int i = 0; i < kLinkArenaTeamUnits; ++i) {
    UnpackSavedUnit(team + kLinkArenaTeamUnitsOffset + i * kSavedUnitBytes, &units[i]);
  }
  return team[0] != 0;
}

void WriteLinkArenaTeam(int slot, const MapUnit units[kLinkArenaTeamUnits],
                        const char name[kLinkArenaNameBytes]) {
  if (!IsTeamSlot(slot)) return;
  Relook(slot);
  WriteSaveRamVerified(name, TeamAddress(slot), kLinkArenaNameBytes);
  for (int i = 0; i < kLinkArenaTeamUnits; ++i) {
    uint8_t packed[kSavedUnitBytes];
    PackSavedUnit(&units[i], packed);
    WriteSaveRamVerified(packed, TeamAddress(slot) + kLinkArenaTeamUnitsOffset + i * kSavedUnitBytes,
                         sizeof packed);
  }
  RewriteArenaEntry();
}

void ClearLinkArenaTeam(int slot) {
  if (!IsTeamSlot(slot)) return;
  Relook(slot);
  const uint8_t zero[kLinkArenaTeamBytes] = {};
  WriteSaveRamVerified(zero, TeamAddress(slot), sizeof zero);
  RewriteArenaEntry();
}

void SwapLinkArenaTeams(int a, int b) {
  if (!IsTeamSlot(a) || !IsTeamSlot(b)) return;
  Relook(a);
  Relook(b);
  uint8_t teamA[kLinkArenaTeamBytes];
  uint8_t teamB[kLinkArenaTeamBytes];
  if (!ReadSaveRam(TeamAddress(a), teamA, sizeof teamA) || !ReadSaveRam(TeamAddress(b), teamB, sizeof teamB))
    return;
  WriteSaveRamVerified(teamB, TeamAddress(a), sizeof teamB);
  WriteSaveRamVerified(teamA, TeamAddress(b), sizeof teamA);
  RewriteArenaEntry();
}

void ReadLinkArenaRanking(uint8_t out[kLinkArenaRankingBytes]) {
  // Without save memory the screens and the tally work on the new table.
  if (!ReadSaveRam(ArenaAddress(kLinkArenaRankingOffset), out, kLinkArenaRankingBytes))
    DefaultLinkArenaRanking(out);
}

void WriteLinkArenaRanking(const uint8_t ranking[kLinkArenaRankingBytes]) {
  WriteSaveRamVerified(ranking, ArenaAddress(kLinkArenaRankingOffset), kLinkArenaRankingBytes);
  RewriteArenaEntry();
}

void ReadLinkArenaSettings(uint8_t out[2]) { ReadSaveRam(ArenaAddress(kLinkArenaSettingsOffset), out, 2); }

void WriteLinkArenaSettings(const uint8_t settings[2]) {
  WriteSaveRamVerified(settings, ArenaAddress(kLinkArenaSettingsOffset), 2);
  RewriteArenaEntry();
}
