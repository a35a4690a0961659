/*
 * Turns polled game state into a text log by comparing it with a kept copy and adding an entry
 * where the two differ. Start takes that copy; each Poll then raises the frame count, compares one
 * subject after another, stores the new value and passes a line to Log, which stamps the frame.
 * Large areas such as sprite sheets and range squares are kept as hashes, suspend blocks as raw
 * bytes. Songs differ: a watched song header found in a player is logged and then cleared from it,
 * so polling changes game state as well as reading it. Values and Text read the finished log back.
 */
#include "tests/harness/map_play_recorder.h"

#include <cstdio>
#include <cstring>

#include "engine/core/play_state.h"
#include "engine/core/save_header.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/path_arrow.h"
#include "mapplay/player_phase.h"
#include "mapplay/range_display.h"
#include "rules/action_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_table.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/song_writer.h"

namespace {

constexpr int kFirstSoundPlayer = 1;
constexpr int kSoundPlayers = 8;
// Also the length of the playerPans_ array, which the loops over players index, so the two must
// change together.
constexpr int kMusicPlayers = 9;
// The battle scene's sprite sheets: 8 KB of sprite tiles per side.
constexpr uint32_t kBattleSheetVram[2] = {0x06014000, 0x06016000};
constexpr size_t kBattleSheetBytes = 0x2000;
// What a suspend block holds ahead of its units: the play state and, at its
// place, the action record.
constexpr int kWatchedBlockBytes = static_cast<int>(kSuspendActionOffset + sizeof(ActionData));

std::string Hex2(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
  return text;
}

// 32-bit FNV-1a, continued from `hash`.
uint32_t HashBytes(uint32_t hash, const void* bytes, size_t size) {
  const uint8_t* at = static_cast<const uint8_t*>(bytes);
  // The unsigned product wraps modulo 2^32, which the hash relies on.
  for (size_t n = 0; n < size; ++n) hash = (hash ^ at[n]) * 16777619u;
  return hash;
}
constexpr uint32_t kHashStart = 2166136261u;

std::string Hex8(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

}  // namespace

// The explicit vector selects the other overload, which does the work.
void AddSilentSongs(RomBuilder& rom, std::initializer_list<int> ids) {
  AddSilentSongs(rom, std::vector<int>(ids));
}

void AddSilentSongs(RomBuilder& rom, const std::vector<int>& ids) {
  SongWriter songs(rom);
  songs.SetAllPlayers();
  // One track holding nothing but its end serves all the songs; only the songs added for it
  // differ.
  const TrackWriter track = TrackWriter().End();
  int n = 0;
  for (int id : ids) {
    // The remainder is taken before the addition, so n = 0 gives player 1, n = 7 player 8 and n =
    // 8 player 1 again. From nine ids on, songs share players.
    songs.SetSong(id, songs.AddSong({&track, 1}, 0), kFirstSoundPlayer + n++ % kSoundPlayers);
  }
}

int ProcScriptLabel(const Proc* proc) {
  if (!proc || !ProcIsLive(proc) || !proc->currentCommand) return -1;
  // A routine runs in the section before its current command; without one
  // the script goes on from its current command, which may be a label (as
  // after a jump).
  const ProcCommand* end = proc->routine ? proc->currentCommand : proc->currentCommand + 1;
  // The scan follows script order, not the order of execution. With labels at commands 2 and 5 and
  // the current command at 5, a set routine stops the scan before 5 and gives the label at 2; with
  // none, 5 is included and its label wins.
  int label = -1;
  for (const ProcCommand* command = proc->scriptStart; command < end; ++command) {
    if (command->opcode == PROC_END) break;
    if (command->opcode == PROC_LABEL) label = command->argument;
  }
  return label;
}

MapPlayRecorder::MapPlayRecorder() : phaseScript_(kPlayerPhaseScript) {
  NameRoutine(PlayerPhaseIdleRoutine, "idle");
  NameRoutine(PlayerPhaseChooseDestination, "destination");
  NameRoutine(ProcSleepRoutine, "sleep");
}

void MapPlayRecorder::WatchSongs(std::initializer_list<int> ids) {
  // The key is the header's address, so of two ids with the same header only the later one would
  // be kept.
  for (int id : ids) songOfHeader_[SongHeaderAddress(id)] = id;
}

// Call before Start: a unit added later has no stored tile, so the next Poll compares it with 0,0
// and logs it unless it stands there.
void MapPlayRecorder::WatchUnits(std::initializer_list<int> ids) { units_.insert(units_.end(), ids); }

MapPlayRecorder::PhaseView MapPlayRecorder::ViewPhase() const {
  const Proc* proc = ProcFindByScript(phaseScript_);
  if (!proc) return {false, -1, nullptr};
  return {true, ProcScriptLabel(proc), proc->routine};
}

int MapPlayRecorder::PhaseLabel() const { return ViewPhase().label; }

std::string MapPlayRecorder::PhaseRoutineName() const { return RoutineName(ViewPhase().routine); }

std::string MapPlayRecorder::RoutineName(ProcRoutine routine) const {
  if (!routine) return "none";
  const auto found = routineNames_.find(routine);
  return found == routineNames_.end() ? "other" : found->second;
}

std::vector<uint8_t> MapPlayRecorder::ReadSuspendBlock(int block) const {
  std::vector<uint8_t> bytes(kWatchedBlockBytes);
  const uint32_t address = GetSaveBlockAddress(kSuspendBlockA + block);
  // An empty vector marks a block that could not be read. Poll relies on this to tell it from a
  // block with contents.
  if (address == 0 || !ReadSaveRam(address, bytes.data(), kWatchedBlockBytes)) bytes.clear();
  return bytes;
}

std::string MapPlayRecorder::RangeText() {
  if (!(gMapScreenState.flags & kMapFlagRangeSquares)) return "range off";
  uint32_t hash = HashBytes(kHashStart, BgMapBuffer(2), 2 * kBgMapEntries);
  // Both sets of square tiles: the appear animation's frames show here.
  hash = HashBytes(hash, ConsoleAddress<const uint8_t>(kRangeSquareTilesVram), 2 * kRangeSquareFrameBytes);
  return "range " + Hex8(hash);
}

std::string MapPlayRecorder::PathText() {
  const MoveArrowPath& path = gMoveArrowPath;
  if (path.lastIndex < 0) return "path none";
  // lastIndex is the index of the final point, so 3 means four points and 0 means one.
  const size_t points = static_cast<size_t>(path.lastIndex) + 1;
  uint32_t hash = HashBytes(kHashStart, path.x, points);
  hash = HashBytes(hash, path.y, points);
  return "path " + std::to_string(points) + " " + Hex8(hash);
}

// Resets the frame count but leaves earlier entries in the log; Clear removes those.
void MapPlayRecorder::Start() {
  frame_ = 0;
  phase_ = gPlayState.phase;
  turn_ = gPlayState.turn;
  phaseView_ = ViewPhase();
  for (int block = 0; block < 2; ++block) blocks_[block] = ReadSuspendBlock(block);
  for (int id = 0; id < kMusicPlayers; ++id) {
    MusicPlayer* player = GetMusicPlayer(id);
    // A watched song that is already in a player is dropped here, or the first Poll would report
    // it as newly started.
    if (songOfHeader_.count(player->song)) player->song = 0;
  }
  tiles_.clear();
  for (int id : units_) {
    const MapUnit* unit = UnitBySlot(id);
    tiles_[id] = {unit->x, unit->y};
  }
  range_ = RangeText();
  path_ = PathText();
  for (int id = 0; id < kMusicPlayers; ++id) playerPans_[id] = PlayerPan(id);
  for (int side = 0; side < 2; ++side) sheetHashes_[side] = SheetHash(side);
  // Ask for text before this call: the picture's watch is started only if already wanted, and
  // WatchMapText replaces the map watch with a fresh one.
  if (pictureText_) pictureTextWatch_.Start();
  mapText_.Start();
}

int MapPlayRecorder::PlayerPan(int player) {
  const MusicPlayer* record = GetMusicPlayer(player);
  // A player without tracks counts as pan 0, so no track record is read for it.
  return record->trackCount ? GetMusicPlayerTracks(player)[0].panAdjust : 0;
}

uint32_t MapPlayRecorder::SheetHash(int side) {
  return HashBytes(kHashStart, ConsoleAddress<const uint8_t>(kBattleSheetVram[side]), kBattleSheetBytes);
}

void MapPlayRecorder::PollPans() {
  for (int id = 0; id < kMusicPlayers; ++id) {
    const int pan = PlayerPan(id);
    if (pan == playerPans_[id]) continue;
    playerPans_[id] = pan;
    const auto found = songOfHeader_.find(GetMusicPlayer(id)->song);
    const std::string owner = found == songOfHeader_.end() ? "player " + std::to_string(id)
                                                           : "sound " + std::to_string(found->second);
    Log(MapPlayEvent::kPan, pan, "pan " + std::to_string(pan) + " (" + owner + ")");
  }
}

void MapPlayRecorder::PollSheets() {
  static constexpr const char* kSideNames[2] = {"left", "right"};
  for (int side = 0; side < 2; ++side) {
    const uint32_t hash = SheetHash(side);
    if (hash == sheetHashes_[side]) continue;
    sheetHashes_[side] = hash;
    Log(MapPlayEvent::kSheet, side, std::string("sheet ") + kSideNames[side] + " " + Hex8(hash));
  }
}

void MapPlayRecorder::Log(MapPlayEvent kind, int value, const std::string& text) {
  // The first Poll after Start stamps 1, and a note added before that Poll stamps 0.
  entries_.push_back({frame_, kind, value, text});
}

void MapPlayRecorder::Poll() {
  ++frame_;
  if (gPlayState.phase != phase_ || gPlayState.turn != turn_) {
    phase_ = gPlayState.phase;
    turn_ = gPlayState.turn;
    Log(MapPlayEvent::kPhase, phase_, "phase " + Hex2(phase_) + " turn " + std::to_string(turn_));
  }

  // Must come before the song loop, which clears the song word that PollPans uses to name the
  // sound; after it, the line would name only the player.
  if (pans_) PollPans();
  for (int id = 0; id < kMusicPlayers; ++id) {
    MusicPlayer* player = GetMusicPlayer(id);
    const auto found = songOfHeader_.find(player->song);
    if (found == songOfHeader_.end()) continue;
    player->song = 0;
    Log(MapPlayEvent::kSound, found->second, "sound " + std::to_string(found->second));
  }

  // Both blocks are compared and stored before either is logged, because the order of the lines
  // depends on the save header read next.
  bool changed[2];
  for (int block = 0; block < 2; ++block) {
    std::vector<uint8_t> bytes = ReadSuspendBlock(block);
    changed[block] = bytes != blocks_[block];
    blocks_[block] = std::move(bytes);
  }
  SaveHeader header{};
  // A toggle of 1 makes block 1 the newest, giving the order 0, 1; other values, or a failed
  // header read, give 1, 0.
  const int newest = ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &header, sizeof header)
                         ? (header.suspendToggle == 1 ? 1 : 0)
                         : 0;
  for (int block : {1 - newest, newest}) {
    // A block that became unreadable also counts as changed, but it has no bytes to copy from, so
    // it is skipped.
    if (!changed[block] || blocks_[block].empty()) continue;
    PlayState saved;
    ActionData action;
    std::memcpy(&saved, blocks_[block].data(), sizeof saved);
    std::memcpy(&action, blocks_[block].data() + kSuspendActionOffset, sizeof action);
    Log(MapPlayEvent::kSuspend, action.suspendPoint,
        "suspend " + std::to_string(action.suspendPoint) + " (phase " + Hex2(saved.phase) + " turn " +
            std::to_string(saved.turn) + ")");
  }

  const PhaseView view = ViewPhase();
  // A change in any of the three gives a single line, so a label and a routine that change in the
  // same frame are logged together.
  if (view.live != phaseView_.live || view.label != phaseView_.label || view.routine != phaseView_.routine) {
    if (view.live) {
      Log(MapPlayEvent::kPlayerPhase, view.label,
          "player phase label " + std::to_string(view.label) + " " + RoutineName(view.routine));
    } else {
      // A live process that has not reached a label also has the value -1; only the text tells the
      // two apart.
      Log(MapPlayEvent::kPlayerPhase, -1, "player phase ended");
    }
    phaseView_ = view;
  }

  for (int id : units_) {
    const MapUnit* unit = UnitBySlot(id);
    const std::pair<int, int> tile = {unit->x, unit->y};
    if (tiles_[id] == tile) continue;
    tiles_[id] = tile;
    Log(MapPlayEvent::kUnit, id,
        "unit " + std::to_string(id) + " at " + std::to_string(tile.first) + "," +
            std::to_string(tile.second));
  }

  if (sheets_) PollSheets();
  if (ranges_) {
    LogStateChange(RangeText(), range_);
    LogStateChange(PathText(), path_);
  }
  if (pictureText_) {
    for (const std::string& line : pictureTextWatch_.Poll()) Log(MapPlayEvent::kText, 0, line);
  }
  for (const std::string& line : mapText_.Poll()) Log(MapPlayEvent::kText, 0, line);
}

void MapPlayRecorder::LogStateChange(const std::string& now, std::string& last) {
  // Only the last state is remembered, so going from A to B and back to A over separate polls logs
  // both changes.
  if (now == last) return;
  last = now;
  Log(MapPlayEvent::kState, 0, now);
}

std::vector<int> MapPlayRecorder::Values(MapPlayEvent kind) const {
  std::vector<int> values;
  for (const MapPlayEntry& entry : entries_)
    if (entry.kind == kind) values.push_back(entry.value);
  return values;
}

std::string MapPlayRecorder::Text(bool withFrames, size_t first) const {
  std::string text;
  // Passing the size of Entries() taken before a step gives only what was logged since; a `first`
  // at or past the end gives an empty string.
  for (size_t i = first; i < entries_.size(); ++i) {
    const MapPlayEntry& entry = entries_[i];
    if (withFrames) text += std::to_string(entry.frame) + ": ";
    text += entry.text + "\n";
  }
  return text;
}
