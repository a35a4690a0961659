// An explorer over one screen: from a start state it drives the keys
// systematically (breadth first to a bounded depth) and at random (long
// seeded walks), and on every step it checks:
//   - the screen checker's findings (every frame of every path);
//   - coming back: an action and the action that undoes it (R's help and B,
//     A and B, a direction and its reverse, ...) that lead back to the
//     state they began in leave the picture as it was;
//   - fresh against walked: a state reached by a longer path shows the same
//     picture as the same state reached first, by the shortest path.
// Pictures are compared as rendered from video memory with what the screen
// animates left out by rule: layers and palette banks the screen declares,
// and, learned while the screen rests after each step, the palette banks
// whose colours move, the sprites that move or change, the layers whose
// maps or tiles change, the blend and windows when they pulse; a layer that
// only scrolls is compared with its scroll set to 0, so that a backdrop
// wiped while it scrolls still shows. A state is the screen's key game
// state: the running processes with the bytes of their user areas that hold
// still at rest, the unit records, the gold, the convoy and what the
// screen keeps outside its processes (ExploreScreen::held).
// Every path starts again from a copy of the whole console taken at the
// start state, and one taken up mid-path again goes on with the checker's
// history as it stood there; frames no play of keys plays (a long rest that
// learns what moves) are side trips that the path does not keep. So every
// finding is reproducible from its keys: it names the screen, the seed and
// the keys, cut down to a shortest failing sequence where a shorter one
// fails the same way.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "tests/harness/screen_checker.h"

struct ExploreKey {
  const char* name;
  uint16_t keys;
  int held;  // frames the keys are held
};
// A, B, L, R, Select, Start and the four directions tapped; the four
// directions held long enough to repeat.
const std::vector<ExploreKey>& ExploreKeys();
int ExploreKeyIndex(const char* name);

// What a comparison leaves out. Bits 0-3: backgrounds, bit 4: sprites.
struct PictureRule {
  uint8_t layers = 0;
  uint8_t frozenScroll = 0;      // backgrounds compared with their scroll at 0
  uint16_t bgBanks = 0;          // palette banks whose colours are left out
  uint16_t spriteBanks = 0;      // the same for sprites
  uint16_t hiddenSprites = 0;    // sprites drawn with these banks are left out
  std::vector<int> spriteTiles;  // sprites using these tiles are left out
  bool effects = false;          // windows and blending left out
};

// The console's whole state, to start paths again from.
struct ConsoleState {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> more;  // what the rig keeps beside it (ExploreRig::keepMore)
  static ConsoleState Take();
  void Put() const;
};

// What the renderer reads: registers, palettes, video memory, sprites.
struct PictureState {
  std::vector<uint8_t> bytes;
  static PictureState Take();
  // The 240 x 160 picture with what `rule` leaves out hidden.
  std::vector<uint32_t> Render(const PictureRule& rule) const;
};

struct ExploreScreen {
  std::string name;
  PictureRule animated;  // left out of every comparison
  // Still the screen explored: a path that leaves it ends there.
  std::function<bool()> shows;
  int settle = 30;  // frames after a key; the last twelve learn what moves
  // The keys driven (names of ExploreKeys); empty: all of them.
  std::vector<std::string> keys;
  // State a screen keeps outside its processes (a cursor in a global
  // record): part of the key state, so that two of its values are two
  // states.
  struct Held {
    const void* at;
    size_t size;
  };
  std::vector<Held> held = {};
  // Bytes of a process's user area that say only where its picture stands
  // (a box that glides to its item keeps where it glided from and where it
  // is drawn): left out of the key state, so that a box moved to an item
  // and one opened there afresh are one state, and their pictures are
  // compared. The engine's help box is always read so.
  struct Placed {
    const ProcCommand* script;
    size_t from, to;  // the bytes [from, to) of its user area
  };
  std::vector<Placed> placed = {};
};

// How the explorer plays frames: a frame with the keys held; and whether
// the screen checker follows the presented frames (else it is called after
// each frame).
struct ExploreRig {
  std::function<bool(uint16_t keys)> frame;
  bool checkerFollowsPresented = true;
  // What else the frames play on beyond the console in (the other consoles
  // of a link): taken with every copy of the console and put back with it.
  std::function<std::vector<uint8_t>()> keepMore = nullptr;
  std::function<void(const std::vector<uint8_t>&)> putMore = nullptr;
};

// What makes two of the checker's findings the same fault for the explorer
// (one kept per run, and the one a walk's keys are cut down to): the kind,
// the layer and the loads, not the frame; for two in one place also the
// sprite's tile and what it stands over, not where.
std::string ExplorerFindingSignature(const ScreenChecker& checker, const ScreenChecker::Finding& finding);

class ScreenExplorer {
 public:
  ScreenExplorer(ExploreRig rig, ExploreScreen screen);
  ~ScreenExplorer();

  // The present state is where every path begins.
  void TakeStart();
  // Every sequence of keys up to `depth` steps, states seen once; the
  // coming-back pairs from every state above `pairDepth`.
  void Breadth(int depth, int pairDepth);
  // The keys named (ExploreKeys' names), from the start, every step
  // checked; when the last two are a pair, they are checked as one.
  void Path(const std::vector<std::string>& keys);
  // `steps` random keys from the start; a coming-back pair tried on every
  // `pairEvery`th step.
  void Walk(uint32_t seed, int steps, int pairEvery = 4);

  struct Finding {
    std::string screen;
    std::string check;  // "checker", "coming back", "fresh against walked"
    std::string what;
    uint32_t seed;          // 0: breadth first
    std::vector<int> keys;  // from the start state
    std::string signature;  // the same fault found again
    int checkerKind = -1;   // the checker's kind of finding, for "checker"
    // "fresh against walked": the keys of the first picture of the state,
    // which a replay plays before `keys`.
    std::vector<int> freshKeys = {};
  };
  // A time after which the breadth first search, the walks and the cutting
  // down stop where they are (each after the step or replay it is in): the
  // paths not yet played are left out, a walk ends short, a finding keeps
  // the shortest keys found so far.
  void StopBy(std::chrono::steady_clock::time_point end) { stopBy_ = end; }
  bool TimeIsUp() const { return std::chrono::steady_clock::now() >= stopBy_; }

  // Each finding's keys cut down to a shortest sequence that fails the
  // same way, replayed from the start state. Called when the run ends: the
  // elements of its screens that no path showed are found first.
  void ReduceAll(const std::function<bool(const Finding&)>& which = nullptr);
  const std::vector<Finding>& Findings() const { return findings_; }
  std::string Report() const;
  static std::string KeysText(const std::vector<int>& keys);
  int Steps() const { return steps_; }
  int States() const;  // the key states seen

 private:
  struct ProcBytes {
    uintptr_t script;
    uintptr_t command;
    uintptr_t routine;
    std::vector<uint8_t> area;
    std::vector<uint8_t> still;  // 1: the byte held still at rest
    bool blocking = false;       // a child that holds its parent (a modal box)
  };
  struct KeyState {
    uint64_t coarse = 0;   // the processes, records, gold and convoy
    uint64_t records = 0;  // the records, gold and convoy
    std::vector<ProcBytes> procs;
    bool Same(const KeyState& other) const;
    // The records the same, no process running that did not run in
    // `before`, and every process running in both the same: a process that
    // ended does not count (a pair that ends one it should not, a panel's,
    // has still come back).
    bool SameWhereBothRun(const KeyState& before) const;
    // A modal box of `before` (a child holding its parent) ended, and no
    // process runs that did not run in `before`: what was open closed,
    // whatever the processes left are still doing (a box closing).
    bool OnlyClosedAModal(const KeyState& before) const;
  };
  struct Shot {
    PictureState picture;
    PictureRule moving;  // learned at rest
    KeyState state;
    bool onScreen = true;
  };
  struct Fresh {
    Shot shot;
    std::vector<int> keys;
    bool settled = false;  // taken again after a long rest
  };

  // A moment of a path: the console, what the checker has followed up to
  // it and the keys that led there.
  struct Place {
    ConsoleState console;
    std::unique_ptr<ScreenChecker> checker;
    std::vector<int> keys;
  };
  Place Here() const;
  // The console and what the rig keeps beside it; put back.
  ConsoleState TakeConsole() const;
  void PutConsole(const ConsoleState& state) const;
  void Restart();
  void Frame(uint16_t keys);
  // Goes on from `place`, the checker with the history it had there, so
  // that the frames after it are checked as on the path played through
  // from the start. The checker left is first harvested, unless it followed
  // a side trip: frames that no play of keys from the start plays (a long
  // rest that learns what moves), whose findings its keys would not show
  // again.
  void Resume(const Place& place, bool sideTrip = false);
  // Starts again from `state` with a new checker.
  void Resume(const ConsoleState& state, const ScreenChecker* kept, const std::vector<int>& keys,
              bool sideTrip);
  // One step: the key, then the screen settles; the shot it leaves.
  Shot Step(int key);
  Shot Rest();
  // Learns over `frames` frames at rest what moves: palette banks, sprites,
  // layers, and the bytes of the key state.
  void Learn(Shot& shot, int frames);
  // The pictures differ, even after a longer rest has shown what moves.
  bool Differs(Shot& now, const Shot& before, std::string* where);
  Shot Play(const std::vector<int>& keys);
  KeyState ReadKeyState() const;
  bool SamePicture(const Shot& a, const Shot& b, std::string* where) const;
  uint64_t PictureHash(const Shot& shot) const;
  // Checks a state against the first picture of the same state.
  void CheckFresh(Shot& shot, const std::vector<int>& keys, uint32_t seed);
  // From the present state (`shot`, reached by `keys`), the pair's keys;
  // the console is left where the pair left it. False: the first key
  // opened nothing (the screen still shows) and the second was not pressed.
  bool CheckPair(const Shot& shot, const std::vector<int>& keys, int pair, uint32_t seed);
  void HarvestChecker(const std::vector<int>& keys, uint32_t seed);
  void Add(Finding finding);
  // Cuts the keys down to a shortest sequence that shows the signature.
  std::vector<int> Reduce(const Finding& finding);
  bool Shows(const std::vector<int>& keys, const Finding& finding);

  ExploreRig rig_;
  ExploreScreen screen_;
  std::vector<int> keys_;  // the keys driven
  ConsoleState start_;
  std::unique_ptr<ScreenChecker> checker_;
  std::shared_ptr<ElementsShown> shown_;  // what every path's checker showed
  std::vector<int> checkerPath_;          // the keys the present checker has followed
  std::map<uint64_t, std::vector<Fresh>> seen_;
  std::vector<Finding> findings_;
  std::map<std::string, size_t> findingOf_;
  int steps_ = 0;
  uint32_t seed_ = 0;  // the walk running
  bool reducing_ = false;
  std::chrono::steady_clock::time_point stopBy_ = std::chrono::steady_clock::time_point::max();
  bool sideTrip_ = false;       // frames the checker does not follow
  std::vector<Finding> probe_;  // findings while a reduction replays
};
