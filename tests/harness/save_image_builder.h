// Save-memory images for the screen tests, written by the game's own save
// writers behind the test backend (FaultySaveRam): game slots, a suspend
// owned by a slot, header bits, permanent flags, the bonus block, the unlock
// record and link-arena teams.
//
// The writers read the game's records, so the builder fills and then wipes
// them (play state, units, event flags): build the image first, then set up
// the scene under test. The ROM must hold the characters and classes the
// units name. A slot written after the suspend invalidates it, as the game
// does: write the slots first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/save_header.h"
#include "rules/save/save_memory.h"

struct SaveSlotPlan {
  int slot = 0;  // 0..2
  int chapter = 0;
  int turn = 1;
  uint32_t gold = 0;
  uint32_t options = 0;
  uint8_t route = 0;
  uint8_t flags = 0;                // the play state's flags byte
  uint32_t clock = 0;               // play time in frames
  std::vector<int> characters;      // player units from slot 1, by character number
  std::vector<int> classes;         // the units' classes in the same order; past its end class 1
  std::vector<int> permanentFlags;  // 101 and above
  // The chapter follows directly, its world map node the story destination:
  // as a chapter's ending leaves the game when the save between chapters is
  // offered. Without it the world map decides, from a map with no node
  // marked, which is chapter 0's.
  bool chapterAhead = false;
};

// Leaves the play state's chapter to follow directly on load, its node shown
// and marked as the story destination and the lord on node 0, where the
// game began: what a chapter's ending leaves before the save it offers.
void PutChapterAhead();

using BonusEntryBytes = std::array<uint8_t, 20>;

class SaveImageBuilder {
 public:
  // Formats save memory behind the test backend, with a fresh write log.
  SaveImageBuilder();

  SaveImageBuilder& Slot(const SaveSlotPlan& plan);
  // A suspend of the given play (its slot is the owner); units and flags
  // as given.
  SaveImageBuilder& Suspend(const SaveSlotPlan& plan);
  // Edits the saved header; it is written back with a fresh checksum.
  SaveImageBuilder& Header(const std::function<void(SaveHeader&)>& edit);
  SaveImageBuilder& Bonus(int index, const BonusEntryBytes& entry);  // 0..15
  SaveImageBuilder& UnlockSong(int song);
  SaveImageBuilder& ArenaTeam(int slot, const std::string& name, const std::vector<int>& characters);

  // The whole 64 KB save image as it stands.
  static std::vector<uint8_t> Image();

 private:
  static void FillRecords(const SaveSlotPlan& plan);
  static void WipeRecords();
  std::array<uint8_t, kBonusRecordBytes> bonus_{};
};
