// A recorder for the map-play tests, polled once after every game frame: it
// logs what changed since the last poll, in the order it saw it.
//   - phase and turn (`PlayState`);
//   - songs and sounds started, for the ids it watches: a started song is
//     told by the song header its player took (so every watched id needs a
//     header of its own: AddSilentSongs); the recorder clears the player's
//     song word once it has logged it (so a song that starts again shows
//     again, and the priority test of a later start sees a free player);
//     a player that starts two songs in one frame shows only the later;
//   - suspend saves written: each suspend block whose play state or action
//     record changed, with the suspend point and the phase and turn saved in
//     it (both blocks in one frame: the older first);
//   - the player phase process: its label, read from its script position,
//     and its per-frame routine by the name a test gave it ("none" when
//     clear, "other" when unnamed), and its end;
//   - the tiles of the units it watches;
//   - when asked (WatchRangesAndPath): the range squares as a short hash of
//     what they put on screen (BG2's map and the squares' tiles; "range off"
//     while none are shown), and the movement arrow's path as its point
//     count and a short hash of its points, the route the unit walks;
//   - when asked (WatchPans): the pan of each music player's first track
//     when it changes, named by the watched song the player holds (a pan
//     set together with a song's start shows before that song);
//   - when asked (WatchSheetUploads): the battle scene's two sprite sheet
//     areas as a short hash of what sprite memory holds there, when it
//     changes;
//   - when asked (WatchText): the text the rendered picture shows, read
//     through the test ROMs' readable font, a line when it has changed and
//     held ("y 24: Items"); and (WatchMapText), only where the picture
//     cannot show it, the text a background's map holds ("map BG1 row 3:");
//   - notes the test adds between its steps, and state lines of its own
//     (what it watches beyond the above, logged when it changes).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"

class RomBuilder;

enum class MapPlayEvent { kPhase, kSound, kSuspend, kPlayerPhase, kUnit, kNote, kState, kPan, kSheet, kText };

struct MapPlayEntry {
  int frame;  // polls before this one
  MapPlayEvent kind;
  int value;  // phase; song id; suspend point; label (-1: the process ended); unit id; 0; pan; side
  std::string text;
};

// Silent songs for `ids` in the ROM's song and player tables, each with a
// header of its own, spread over the players 1 to 8 so that up to eight can
// start in one frame. Write before installing the ROM; SoundInit after.
void AddSilentSongs(RomBuilder& rom, std::initializer_list<int> ids);
void AddSilentSongs(RomBuilder& rom, const std::vector<int>& ids);

// The label of the section of its script that `proc` is in: with a routine
// set, the last label before its current command; without one, its current
// command when that is a label (the script goes on there, as after a jump),
// else the last label before. -1 when there is none or the proc is not live.
int ProcScriptLabel(const Proc* proc);

class MapPlayRecorder {
 public:
  // Watches "E_PLAYERPHASE" with its two shared routines named "idle" and
  // "destination", and the sleep routine as "sleep".
  MapPlayRecorder();

  void WatchSongs(std::initializer_list<int> ids);  // after the ROM is installed
  void WatchUnits(std::initializer_list<int> ids);
  void WatchRangesAndPath() { ranges_ = true; }
  void WatchPans() { pans_ = true; }
  void WatchSheetUploads() { sheets_ = true; }
  // The ROM needs PutReadableFont for text to read.
  void WatchText() { pictureText_ = true; }
  void WatchMapText(int mask) { mapText_ = ScreenTextWatch(mask); }
  // Another process script in place of "E_PLAYERPHASE" (a small fixture).
  void WatchPhaseScript(const ProcCommand* script) { phaseScript_ = script; }
  void NameRoutine(ProcRoutine routine, const char* name) { routineNames_[routine] = name; }

  // Takes the present state as the starting point without logging it.
  void Start();
  // Logs what changed since the last poll (or Start).
  void Poll();
  // A line of the test's own in the log ("> " and the text), e.g. what the
  // keys that follow are meant to do.
  void Note(const std::string& text) { Log(MapPlayEvent::kNote, 0, "> " + text); }
  // A line of state the test watches itself, as it is.
  void State(const std::string& text) { Log(MapPlayEvent::kState, 0, text); }

  const std::vector<MapPlayEntry>& Entries() const { return entries_; }
  std::vector<int> Values(MapPlayEvent kind) const;  // in order
  // The log from entry `first` on, one entry a line; with frames:
  // "frame: text".
  std::string Text(bool withFrames = false, size_t first = 0) const;
  void Clear() { entries_.clear(); }

  // The current player phase label and routine name, as the log names them.
  int PhaseLabel() const;
  std::string PhaseRoutineName() const;

 private:
  struct PhaseView {
    bool live;
    int label;
    ProcRoutine routine;
  };
  PhaseView ViewPhase() const;
  std::string RoutineName(ProcRoutine routine) const;
  void Log(MapPlayEvent kind, int value, const std::string& text);
  std::vector<uint8_t> ReadSuspendBlock(int block) const;
  void LogStateChange(const std::string& now, std::string& last);
  static std::string RangeText();
  static std::string PathText();
  void PollPans();
  void PollSheets();
  static int PlayerPan(int player);
  static uint32_t SheetHash(int side);

  const ProcCommand* phaseScript_;
  std::map<ProcRoutine, std::string> routineNames_;
  std::map<uint32_t, int> songOfHeader_;
  std::vector<int> units_;
  bool ranges_ = false;
  bool pans_ = false;
  bool sheets_ = false;
  bool pictureText_ = false;
  PictureTextWatch pictureTextWatch_;
  ScreenTextWatch mapText_;

  int frame_ = 0;
  uint8_t phase_ = 0;
  uint16_t turn_ = 0;
  PhaseView phaseView_{};
  std::vector<uint8_t> blocks_[2];
  std::map<int, std::pair<int, int>> tiles_;
  std::string range_;
  std::string path_;
  int playerPans_[9] = {};
  uint32_t sheetHashes_[2] = {};
  std::vector<MapPlayEntry> entries_;
};
