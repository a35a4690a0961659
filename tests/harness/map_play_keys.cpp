#include "tests/harness/map_play_keys.h"

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "port/core/io_registers.h"
#include "tests/harness/screen_checker.h"

namespace {

// The sprite layers flushed after the main trees, and after the effects
// tree, as the main loop flushes them.
constexpr int kFirstFlushLayer = 0;
constexpr int kSecondFlushLayer = 13;
// The blanking period's lines that end with a horizontal blank: from the one
// after the vertical blank's to the frame's last.
constexpr int kBlankingFirstHookLine = kVisibleLines + 1;
constexpr int kBlankingLinesEnd = kLinesPerFrame;
// Holding all four overrides the ignored-key mask, as for the register.
constexpr uint16_t kMaskOverrideKeys = kKeyA | kKeyB | kKeySelect | kKeyStart;

}  // namespace

KeyScript& KeyScript::Hold(int frames, uint16_t keys) {
  rows_.push_back({frames, keys});
  return *this;
}

KeyScript& KeyScript::Tap(uint16_t keys, int releaseFrames) {
  Hold(1, keys);
  return Hold(releaseFrames, 0);
}

KeyScript& KeyScript::Then(const KeyScript& other) {
  rows_.insert(rows_.end(), other.rows_.begin(), other.rows_.end());
  return *this;
}

int KeyScript::Frames() const {
  int frames = 0;
  for (const KeyRow& row : rows_) frames += row.frames;
  return frames;
}

uint16_t KeyScript::KeysAt(int frame) const {
  for (const KeyRow& row : rows_) {
    if (frame < row.frames) return row.keys;
    frame -= row.frames;
  }
  return 0;
}

KeyScript CursorPath(int fromX, int fromY, int toX, int toY, int settleFrames) {
  KeyScript script;
  for (int x = fromX; x != toX; x += x < toX ? 1 : -1)
    script.Tap(x < toX ? kKeyRight : kKeyLeft, settleFrames);
  for (int y = fromY; y != toY; y += y < toY ? 1 : -1) script.Tap(y < toY ? kKeyDown : kKeyUp, settleFrames);
  return script;
}

void RunMapPlayFrame(uint16_t keys) {
  // The main loop's frame, with the keys fed where it reads the register;
  // the ignored-key mask applies as it does to the register's keys.
  if ((keys & kMaskOverrideKeys) != kMaskOverrideKeys) keys = static_cast<uint16_t>(keys & ~GetIgnoredKeys());
  FeedKeyState(gKeyState, keys);
  ResetSpriteLists();
  ProcRunTree(gProcTreeRoots[1]);
  if (logicLock == 0) ProcRunTree(gProcTreeRoots[2]);
  ProcRunTree(gProcTreeRoots[3]);
  ProcRunTree(gProcTreeRoots[5]);
  FlushSpriteLayer(kFirstFlushLayer);
  ProcRunTree(gProcTreeRoots[4]);
  FlushSpriteLayer(kSecondFlushLayer);
  frameDone = 1;
  VBlankInterruptHandler();
  // The blanking lines after the vertical blank, each with the screen's
  // horizontal-blank hooks, as the console plays them: a hook that sets a
  // register for the picture's first lines (a line scroll does) has done so
  // when the picture is drawn.
  if (kHBlankHookA.Get() || kHBlankHookB.Get()) {
    for (int line = kBlankingFirstHookLine; line < kBlankingLinesEnd; ++line) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      RunHBlankHooks();
    }
  }
  if (ScreenChecker* checker = ActiveScreenChecker()) checker->AfterFrame();
}

void PlayKeyScript(const KeyScript& script, const std::function<void(int)>& afterFrame) {
  int played = 0;
  for (const KeyRow& row : script.Rows()) {
    for (int i = 0; i < row.frames; ++i) {
      RunMapPlayFrame(row.keys);
      ++played;
      if (afterFrame) afterFrame(played);
    }
  }
}

int RunFramesUntil(const std::function<bool()>& done, int limit, uint16_t keys,
                   const std::function<void(int)>& afterFrame) {
  for (int frame = 0; frame < limit; ++frame) {
    if (done()) return frame;
    RunMapPlayFrame(keys);
    if (afterFrame) afterFrame(frame + 1);
  }
  return done() ? limit : -1;
}
