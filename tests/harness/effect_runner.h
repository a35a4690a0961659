// Runs one spell effect from command 5 to its end in a battle scene of its
// own: two sides standing (scripts that end at once), a round table that
// makes the strike a hit or a miss, and a battle frame that walks the
// process trees, the script interpreter and the command executor as the
// battle scene does. Every frame it traces what the effect did:
//   - sounds started, for the ids it watches (each gets a silent song; by
//     default every id from 1 to 1023);
//   - procs started and ended, by the name their script gives them (the
//     battle's own waiting sounds, "efxSoundSE", left out);
//   - the hit mark and the turn mark put on the opponent;
//   - the cast glow's start and the request to end it;
//   - the end: `efxSpellActive` cleared, then both it and `efxLiveSubProcs` at 0.
// It stops at that end or at its frame cap. The effect's data is either the
// neutral ROM (every free word 0x80000000: scripts end, loads fail their
// header) or what a test places with `Rom()` before `Install()`.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/rom_builder.h"

struct AnimInstance;

struct EffectRun {
  int index = 22;
  int distanceMode = 0;
  bool miss = false;
  int casterSide = 0;
  bool opponentHasRound = true;  // the opponent plays a round after this strike
  bool hpChanges = true;         // the opponent's HP falls at the hit
  // Terrain background + 1 (row 0 by default); 0: none, where the map's
  // colours come from the chapter, which the neutral ROM does not have.
  int backgroundId = 1;
  int frameCap = 600;
};

struct EffectTraceEntry {
  int frame;  // 1 is the first frame after command 5
  // "sound 241", "start efxFireBG", "stop efxFireBG", "hit mark", "turn mark",
  // "StartEfxHPBar 1", "inactive", "end"
  std::string text;
};

struct EffectResult {
  std::vector<EffectTraceEntry> trace;
  int frames = 0;      // frames stepped
  bool ended = false;  // false: the cap was reached
  int hitFrame = -1;   // first hit mark
  int turnFrame = -1;  // first turn mark
  int inactiveFrame = -1;
  int endFrame = -1;
  int hitMarks = 0;
  int maxLiveSubProcs = 0;
  int leastFreeProcs = 0;  // over the run, after every frame
  int leastFreeAnims = 0;
  uint32_t finalSpellActive = 0;
  uint32_t finalLiveSubProcs = 0;
  std::map<int, int> liveSubProcsAt;  // frame -> efxLiveSubProcs after it

  std::string Text() const;                                  // "frame: text" a line
  std::vector<int> FramesOf(const std::string& text) const;  // frames of entries with exactly this text
  bool Has(const std::string& text) const { return !FramesOf(text).empty(); }
};

class EffectRunner {
 public:
  // The neutral ROM; `watchedSounds` get silent songs and show in traces.
  explicit EffectRunner(std::vector<int> watchedSounds = DefaultSounds());

  // Place effect data before Install().
  RomBuilder& Rom() { return rom_; }
  void Install();  // the ROM and the sound system; once, before Run

  EffectResult Run(const EffectRun& run);
  // The same in pieces: the battle set up and command 5 given (frame 0),
  // then one BattleFrame() a frame.
  void Begin(const EffectRun& run);

  AnimInstance* Caster() const { return caster_; }
  AnimInstance* Opponent() const { return opponent_; }

  // One battle frame: trees 3 and 5, tree 1, the interpreter, the executor,
  // tree 4, then the blank's tree 0 and the uploads (registers, maps,
  // palette, queued tiles, sprites); the sprite layers as the main loop
  // flushes them.
  static void BattleFrame();
  // Both sides standing at their places for the distance mode, four
  // instances in the battle slots.
  static void PlaceBattleSides(int distanceMode);

  static std::vector<int> DefaultSounds();

  // The watched sounds started since the last call (or the last frame Run
  // traced), by id.
  std::vector<int> TakeSounds();

 private:
  void SetUpBattle(const EffectRun& run);
  void PollSounds(std::vector<std::string>& out);

  RomBuilder rom_;
  std::vector<int> watched_;
  std::map<uint32_t, int> soundOfHeader_;
  AnimInstance* caster_ = nullptr;
  AnimInstance* opponent_ = nullptr;
};
