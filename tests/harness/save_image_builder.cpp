/*
 * Turns a plan into save bytes by loading it into the live play state, unit table and event flags,
 * running a save writer over them, then clearing them again. Slot and Suspend share that path,
 * while Header, Bonus, UnlockSong and ArenaTeam write their own blocks without filling those
 * records. The calls work on the one save memory that the constructor formats, so their effects
 * add up in call order until Image copies the result.
 */
#include "tests/harness/save_image_builder.h"

#include <cstring>

#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "events/commands/control_commands.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_table.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

constexpr int kChapterEndDirect = 2;  // the next chapter starts without the world map
constexpr int kStartNode = 0;

constexpr int kBonusEntries = 16;
constexpr int kBonusEntryBytes = 20;

// Unit slots count from 1, so list entry n fills slot n + 1. With characters {3, 5} and classes
// {7}, slot 1 gets class 7 and slot 2 falls back to class 1.
void PutUnits(const std::vector<int>& characters, const std::vector<int>& classes) {
  for (size_t n = 0; n < characters.size(); ++n) {
    MapUnit* unit = UnitBySlot(static_cast<int>(n) + 1);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(characters[n]);
    unit->unitClass = ClassSheetOf(n < classes.size() ? classes[n] : 1);
    unit->level = 1;
    unit->maxHp = 20;
    unit->hp = 20;
  }
}

}  // namespace

// Reads the chapter from gPlayState, so that must be set first; FillRecords therefore calls this
// last.
void PutChapterAhead() {
  SetChapterEndKind(kChapterEndDirect);
  ResetWorldMapState();
  WorldMapState& map = GetWorldMapState();
  map.units[0].node = kStartNode;
  // The start node is passed: shown, no longer the destination.
  map.nodeStates[kStartNode] = kWorldMapNodeShown;
  // A chapter without a node gives a negative number and marks nothing.
  if (const int node = FindNodeOfChapter(gPlayState.chapter); node >= 0)
    map.nodeStates[node] |= kWorldMapNodeShown | kWorldMapNodeMarked;
}

SaveImageBuilder::SaveImageBuilder() {
  FaultySaveRam::Install();
  InitSaveRamFirstTime();
  // Comes last so that writes made by the probe and the formatting are not counted in a test's
  // log.
  FaultySaveRam::ResetLog();
}

void SaveImageBuilder::FillRecords(const SaveSlotPlan& plan) {
  WipeRecords();
  gPlayState.slot = static_cast<uint8_t>(plan.slot);
  gPlayState.chapter = static_cast<uint8_t>(plan.chapter);
  gPlayState.turn = static_cast<uint16_t>(plan.turn);
  gPlayState.gold = plan.gold;
  gPlayState.gameOptions = plan.options;
  gPlayState.route = plan.route;
  gPlayState.flags = plan.flags;
  PlayFrameCounter() = plan.clock;
  PutUnits(plan.characters, plan.classes);
  for (int flag : plan.permanentFlags) RaiseEventFlag(flag);
  if (plan.chapterAhead) PutChapterAhead();
}

void SaveImageBuilder::WipeRecords() {
  gPlayState = {};
  WipeAllUnitRecords();
  ClearPermanentEventFlags();
  ClearChapterEventFlags();
}

SaveImageBuilder& SaveImageBuilder::Slot(const SaveSlotPlan& plan) {
  FillRecords(plan);
  SaveGame(plan.slot);
  WipeRecords();
  if (plan.chapterAhead) ResetWorldMapState();
  return *this;
}

SaveImageBuilder& SaveImageBuilder::Suspend(const SaveSlotPlan& plan) {
  FillRecords(plan);
  // The owning slot is not passed here; it travels in gPlayState.slot, set by FillRecords.
  SaveSuspendedGame(kSuspendBlockA);
  WipeRecords();
  if (plan.chapterAhead) ResetWorldMapState();
  return *this;
}

SaveImageBuilder& SaveImageBuilder::Header(const std::function<void(SaveHeader&)>& edit) {
  SaveHeader header{};
  ReadSaveHeader(&header);
  edit(header);
  WriteSaveHeader(&header);
  return *this;
}

SaveImageBuilder& SaveImageBuilder::Bonus(int index, const BonusEntryBytes& entry) {
  if (index < 0 || index >= kBonusEntries) return *this;
  // Index 3 covers bytes 60 to 79. The whole record is rewritten from bonus_, which keeps the
  // entries given earlier to this builder.
  std::memcpy(&bonus_[static_cast<size_t>(index) * kBonusEntryBytes], entry.data(), kBonusEntryBytes);
  WriteSaveAuxRecord(bonus_.data());
  return *this;
}

SaveImageBuilder& SaveImageBuilder::UnlockSong(int song) {
  SetUnlockRecordBit(nullptr, song);
  return *this;
}

SaveImageBuilder& SaveImageBuilder::ArenaTeam(int slot, const std::string& name,
                                              const std::vector<int>& characters) {
  // Set up only when invalid, so teams written by earlier calls survive.
  if (!IsSaveBlockValid(kLinkArenaBlock)) InitLinkArenaSave();
  MapUnit units[kLinkArenaTeamUnits] = {};
  for (size_t i = 0; i < characters.size() && i < kLinkArenaTeamUnits; ++i) {
    units[i].character = CharacterSheetOf(characters[i]);
    units[i].unitClass = ClassSheetOf(1);
    units[i].level = 1;
    units[i].maxHp = 20;
    units[i].hp = 20;
  }
  char text[kLinkArenaNameBytes] = {};
  // Copying one byte less than the zeroed buffer keeps a terminator after a name that is too long.
  std::strncpy(text, name.c_str(), kLinkArenaNameBytes - 1);
  WriteLinkArenaTeam(slot, units, text);
  return *this;
}

std::vector<uint8_t> SaveImageBuilder::Image() {
  const uint8_t* image = ConsoleAddress<const uint8_t>(kSaveRamBase);
  return std::vector<uint8_t>(image, image + kSaveRamSize);
}
