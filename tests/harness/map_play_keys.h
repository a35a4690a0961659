// Key scripts for the map-play tests: rows of (frames, keys), each row
// holding its keys for that many game frames, fed to the game's key state
// one frame at a time. A game frame here is the main loop's walk of the
// process trees and its vertical-blank work, with the keys fed instead of
// read from the key register.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// `keys` held for `frames` frames (0 keys: nothing held).
struct KeyRow {
  int frames;
  uint16_t keys;
};

class KeyScript {
 public:
  KeyScript() = default;
  KeyScript(std::initializer_list<KeyRow> rows) : rows_(rows) {}

  // Appends a row; returns the script for chaining.
  KeyScript& Hold(int frames, uint16_t keys);
  // `keys` for one frame, then `releaseFrames` frames with nothing held:
  // one new press.
  KeyScript& Tap(uint16_t keys, int releaseFrames = 1);
  // Nothing held for `frames` frames.
  KeyScript& Idle(int frames) { return Hold(frames, 0); }
  // Appends another script.
  KeyScript& Then(const KeyScript& other);

  const std::vector<KeyRow>& Rows() const { return rows_; }
  int Frames() const;  // frames the whole script takes
  // The keys held at frame `frame` of the script (0-based); 0 past its end.
  uint16_t KeysAt(int frame) const;

 private:
  std::vector<KeyRow> rows_;
};

// Taps of the direction keys that walk the map cursor from one tile to
// another, across first and then down or up; each tap is followed by
// `settleFrames` frames without keys, enough for the drawn cursor to reach
// the tile (it glides 4 pixels a frame).
KeyScript CursorPath(int fromX, int fromY, int toX, int toY, int settleFrames = 4);

// One game frame with `keys` held: the key state is fed, the process trees
// are walked as the main loop walks them (tree 2 only while game logic is
// not locked) and the vertical-blank work runs (play frame counter, tree 0,
// uploads, sound).
void RunMapPlayFrame(uint16_t keys);

// Plays `script` frame by frame; `afterFrame` (when given) runs after every
// frame with the number of frames played so far.
void PlayKeyScript(const KeyScript& script, const std::function<void(int)>& afterFrame = nullptr);

// Frames with `keys` held until `done` answers true (checked before every
// frame) or `limit` frames ran; the frames run, or -1 on the limit.
int RunFramesUntil(const std::function<bool()>& done, int limit, uint16_t keys = 0,
                   const std::function<void(int)>& afterFrame = nullptr);
