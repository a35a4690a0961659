// A driver for the screen tests: plays key scripts (KeyScript rows, one game
// frame at a time, as the map-play tests do) and logs after every frame what
// changed since the frame before, in this order:
//   - sounds and songs started, for the ids it watches (each needs a silent
//     song of its own: AddSilentSongs before the ROM is installed); a logged
//     song's player word is cleared, so the same sound shows again;
//   - the game controller's next action ("GAMECTRL"), when one runs;
//   - save-memory writes (address and length), when the test backend
//     (FaultySaveRam) is installed;
//   - the label of each watched process script, -1 when it ended;
//   - when asked: background maps (a short hash per map buffer), the
//     sprite attribute memory and the palette buffer;
//   - when asked: the text the rendered picture shows, read through the test
//     ROMs' readable font, a line when it has changed and held for a frame
//     ("y 24: Items"); and, only where the picture cannot show it, the text
//     a background's map holds ("map BG1 row 3: Items");
//   - notes and state lines the test adds.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"

enum class ScreenEvent {
  kSound,
  kGameCtrl,
  kSaveWrite,
  kLabel,
  kBgMap,
  kSprites,
  kPalette,
  kText,
  kNote,
  kState
};

struct ScreenLogEntry {
  int frame;  // frames played before the poll that logged it
  ScreenEvent kind;
  int value;  // sound id; action; address; label; map number; 0
  std::string text;
};

// A log's text with each run of save writes in it as one line with their
// count ("save writes 65"), a run being the writes of one frame when the
// lines carry their frames ("812: save writes 3").
std::string FoldSaveWrites(const std::string& text);

// A short hash of bytes, for the logs.
uint32_t ScreenHash(const void* data, size_t size);

// No brightness, blend or bank fade is under way: a test that ends a
// screen by hand waits for this, as a player could not leave it sooner.
bool NoFadeUnderWay();

class ScreenChecker;

class ScreenDriver {
 public:
  ScreenDriver();
  // A test fails on each finding of the screen checker that is not a known
  // fault or exempt for its suite (screen_driver.cpp's table). With
  // KVD_SCREEN_SWEEP_REPORT naming a file, every finding is added to it.
  ~ScreenDriver();
  ScreenDriver(ScreenDriver&&) noexcept;
  ScreenDriver& operator=(ScreenDriver&& other) noexcept;

  void WatchSounds(std::initializer_list<int> ids);  // after the ROM is installed
  void WatchScript(const ProcCommand* script, const std::string& name);
  void WatchBgMaps(int mask = 0xF) { bgMask_ = mask; }
  void WatchSprites() { sprites_ = true; }
  void WatchPalettes() { palettes_ = true; }
  // The ROM needs PutReadableFont for text to read.
  void WatchText() { pictureText_ = true; }
  void WatchMapText(int mask) { mapText_ = ScreenTextWatch(mask); }
  // Frames of another main-loop routine (a battle scene's) run that routine,
  // without the keys; else every frame is the map's.
  void RunScenes() { scenes_ = true; }

  // Takes the present state as the starting point without logging it.
  void Start();
  // Logs what changed since the last poll.
  void Poll();
  // One frame with the keys held, then a poll.
  void Frame(uint16_t keys = 0);
  // Each key pressed for one frame, then released for `gap` frames.
  void Taps(std::initializer_list<uint16_t> keys, int gap);
  void Play(const KeyScript& script);
  // Frames with the keys until `done` answers true (checked before every
  // frame) or the limit; the frames run, or -1 on the limit.
  int RunUntil(const std::function<bool()>& done, int limit, uint16_t keys = 0);

  void Note(const std::string& text) { Log(ScreenEvent::kNote, 0, "> " + text); }
  void State(const std::string& text) { Log(ScreenEvent::kState, 0, text); }

  const std::vector<ScreenLogEntry>& Entries() const { return entries_; }
  std::vector<int> Values(ScreenEvent kind) const;
  std::string Text(bool withFrames = false, size_t first = 0) const;
  void Clear() { entries_.clear(); }
  int Frames() const { return frame_; }

 private:
  struct Watched {
    const ProcCommand* script;
    std::string name;
    int label;
  };
  void Log(ScreenEvent kind, int value, const std::string& text);
  static int GameCtrlAction();
  void Snapshot();
  void ReportChecks() const;

  std::map<uint32_t, int> soundOfHeader_;
  std::vector<Watched> scripts_;
  int bgMask_ = 0;
  bool sprites_ = false;
  bool palettes_ = false;
  bool pictureText_ = false;
  PictureTextWatch pictureTextWatch_;
  ScreenTextWatch mapText_;
  bool scenes_ = false;

  int frame_ = 0;
  int action_ = -1;
  size_t saveWrites_ = 0;
  uint32_t bgHashes_[4] = {};
  uint32_t spriteHash_ = 0;
  uint32_t paletteHash_ = 0;
  std::vector<ScreenLogEntry> entries_;
  // The screen checker, on every few frames from Start on unless the test
  // runs one of its own.
  std::unique_ptr<ScreenChecker> checker_;
  std::string suite_;  // the test's suite, for its exemptions
};
