/*
 * Stages a battle by writing the engine's global state directly, starts one spell effect on the
 * caster and steps frames, turning what changes in that state into a text trace. Install comes
 * first, because the sides stand on a script it places in the ROM. Run and Begin both set the
 * battle up afresh; Run then polls sounds, procs, glow, marks and counters after each frame, while
 * Begin leaves the stepping to the caller. The battle and the stand script's address are globals,
 * so two runners cannot have battles in progress side by side.
 */
#include "tests/harness/effect_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/spell_effects.h"
#include "battleanim/efx_framework.h"
#include "battleanim/round_table.h"
#include "battleanim/spell_cast_fx.h"
#include "data/battle_anim_modes.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "port/core/memory_map.h"
#include "tests/harness/map_play_recorder.h"

namespace {

// Procs the trace leaves out: the sound followers, and the cast glow, which
// shows as its start and end request instead.
bool Traced(const std::string& name) { return name != "efxSoundSE" && name != "efxSpellCast"; }

constexpr uint32_t kNeutralWord = kAnimWordEnd;
constexpr int kMissKind = 4;    // a dodge: the strike this effect answers misses
constexpr int kAttackKind = 0;  // a round the opponent still plays
constexpr int kHpBefore = 20;
constexpr int kHpAfter = 10;
constexpr int kFirstSpriteLayer = 0;
constexpr int kLastSpriteLayer = 13;
constexpr int kDefaultSoundIds = 1024;

int FreeAnimSlots() {
  return static_cast<int>(std::count_if(std::begin(gAnimInstances), std::end(gAnimInstances),
                                        [](const AnimInstance& anim) { return anim.state == 0; }));
}

// The script both sides stand on: its end word, in the ROM.
uint32_t gStandScript;

}  // namespace

std::string EffectResult::Text() const {
  std::string text;
  for (const EffectTraceEntry& entry : trace) text += std::to_string(entry.frame) + ": " + entry.text + "\n";
  return text;
}

std::vector<int> EffectResult::FramesOf(const std::string& text) const {
  std::vector<int> frames;
  for (const EffectTraceEntry& entry : trace) {
    if (entry.text == text) frames.push_back(entry.frame);
  }
  return frames;
}

std::vector<int> EffectRunner::DefaultSounds() {
  // Every id: whatever an effect plays shows, and no sound reads the
  // neutral words as its song.
  std::vector<int> ids;
  for (int id = 1; id < kDefaultSoundIds; ++id) ids.push_back(id);
  return ids;
}

EffectRunner::EffectRunner(std::vector<int> watchedSounds) : watched_(std::move(watchedSounds)) {
  rom_.FillFreeWords(kNeutralWord);
}

// The silent songs and the stand script go into the builder before rom_.Install() puts it in
// place. The map from song header to id is filled last; PollSounds needs it to tell which sound a
// player was given.
void EffectRunner::Install() {
  AddSilentSongs(rom_, watched_);
  gStandScript = rom_.Allocate(4);
  rom_.Put32(gStandScript, kAnimWordEnd);
  rom_.Install();
  SoundInit();
  soundOfHeader_.clear();
  for (int id : watched_) soundOfHeader_[SongHeaderAddress(id)] = id;
}

void EffectRunner::BattleFrame() {
  ClearSoundPlayedFlag();
  ResetSpriteLists();
  ProcRunTree(gProcTreeRoots[3]);
  ProcRunTree(gProcTreeRoots[5]);
  FlushSpriteLayer(kFirstSpriteLayer);
  ProcRunTree(gProcTreeRoots[1]);
  RunAnimScripts();
  ExecuteAnimCommands();
  ProcRunTree(gProcTreeRoots[4]);
  FlushSpriteLayer(kLastSpriteLayer);
  // The blank: the whole-screen fades, then the uploads of a finished frame.
  ProcRunTree(gProcTreeRoots[0]);
  UploadSpriteHead();
  FlushDisplayRegisters();
  UploadBgMapsAndPalette();
  RunVramTransferQueue();
  UploadSpriteTail();
}

// Slots 0 and 1 are the left side, 2 and 3 the right, and the odd slot of each pair is the second
// layer: slot 3 gives side 1, second layer. A distance mode outside the table takes the positions
// of row 0, though the state keeps the mode as given. The left shift applies to the left side
// alone.
void EffectRunner::PlaceBattleSides(int distanceMode) {
  gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(distanceMode);
  const BattleAnimPosition& at =
      kBattleAnimPositions[distanceMode >= 0 && distanceMode < kBattleDistanceModes ? distanceMode : 0];
  for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
    AnimInstance* anim = CreateAnim(ConsoleAddress<const uint32_t>(gStandScript), 100);
    const int side = slot / 2;
    anim->control = static_cast<uint16_t>(kAnimControlBattleUnit | (side ? kAnimControlRight : 0) |
                                          (slot % 2 ? kAnimControlSecondLayer : 0));
    // They stand: their scripts do not run, so the executor leaves their
    // rounds alone and the marks stay for the trace to see.
    anim->state = kAnimStateInUse | kAnimStateFrozen;
    anim->round = 1;
    anim->x = static_cast<int16_t>(side ? at.rightX : at.leftX - at.leftShift);
    anim->y = kBattleAnimBaseY;
    anim->oamBase = side ? kRightAnimOamBase : kLeftAnimOamBase;
    anim->spriteBase = BattleSpriteBufferAddress(side);
    gBattleAnimSlots[slot] = anim;
  }
}

// Everything an earlier run left behind is cleared before the first field is set, so runs on one
// runner do not depend on each other. The sides are placed last, after ClearAllAnims has emptied
// the instances they are created from.
void EffectRunner::SetUpBattle(const EffectRun& run) {
  ProcSystemInit();
  gSpellCastFxProc = nullptr;  // a battle's start forgets the glow with the processes
  ClearAllAnims();
  ClearVramTransferQueue();
  SplitSpriteBuffer(0);
  UploadSpriteTail();
  std::memset(&gEfxFlags, 0, sizeof gEfxFlags);
  ClearSideEfxStates();
  std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
  gBattleAnimSetup.sideAnimated[0] = gBattleAnimSetup.sideAnimated[1] = 1;
  gBattleAnimSetup.backgroundId = static_cast<uint16_t>(run.backgroundId);
  gBattleSetupPhase = 0;
  gSideRoundsDone[0] = gSideRoundsDone[1] = 0;
  gBattleCameraSide = run.casterSide;
  ForgetLoadedAnimSheets();
  // Entries hold two sides per round, so side s of round r sits at 2 * r + s. Filling them all
  // with "none" first ends the battle after the rounds written below.
  for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
  for (uint16_t& hp : gBattleAnimSetup.roundHp) hp = kRoundNone;

  const int caster = run.casterSide;
  const int opponent = 1 - caster;
  gBattleAnimSetup.state.effectIndex[caster] = static_cast<int16_t>(run.index);
  // Round 0 is this strike (the caster's attack, the opponent's answer);
  // the opponent's round 1 decides the turn mark.
  gBattleAnimSetup.rounds[caster] = kAttackKind;
  gBattleAnimSetup.rounds[opponent] = run.miss ? kMissKind : kAttackKind + 1;
  if (run.opponentHasRound) gBattleAnimSetup.rounds[2 + opponent] = kAttackKind;
  for (int side = 0; side < kBattleSides; ++side) {
    gBattleAnimSetup.gauge.currentHp[side] = gBattleAnimSetup.gauge.maxHp[side] = kHpBefore;
    gBattleAnimSetup.roundHp[side] = kHpBefore;
    gBattleAnimSetup.roundHp[2 + side] = kHpBefore;
  }
  // With the caster on side 0, a hit leaves entry 1 at 20 and puts 10 in entry 3, the opponent's
  // HP one round later. A miss keeps 20 in both, whatever hpChanges says.
  if (run.hpChanges && !run.miss) gBattleAnimSetup.roundHp[2 + opponent] = kHpAfter;
  PlaceBattleSides(run.distanceMode);
  // The first-layer instance stands for its side: with the caster on side 1 these are slots 2 and
  // 0. Run reads the marks from the opponent's.
  caster_ = gBattleAnimSlots[2 * caster];
  opponent_ = gBattleAnimSlots[2 * opponent];
}

// A player's song pointer is looked up among the watched headers; a player with another song is
// left untouched. Sounds come out in player order, which need not be the order they started in.
void EffectRunner::PollSounds(std::vector<std::string>& out) {
  for (int p = 0; p < kMusicPlayerCount; ++p) {
    MusicPlayer* player = GetMusicPlayer(p);
    const auto found = soundOfHeader_.find(player->song);
    if (found == soundOfHeader_.end()) continue;
    out.push_back("sound " + std::to_string(found->second));
    player->song = 0;  // a second start of the same sound shows again
  }
}

// Polling uses up what it finds, so a second call at once returns nothing. The id is read back
// from the trace text: "sound 241" gives 241.
std::vector<int> EffectRunner::TakeSounds() {
  std::vector<std::string> started;
  PollSounds(started);
  std::vector<int> ids;
  for (const std::string& text : started) ids.push_back(std::stoi(text.substr(text.find(' ') + 1)));
  return ids;
}

void EffectRunner::Begin(const EffectRun& run) {
  SetUpBattle(run);
  // Command 5 in frame 0; the effect's procs step from frame 1 on.
  StartSpellEffect(caster_);
}

EffectResult EffectRunner::Run(const EffectRun& run) {
  SetUpBattle(run);
  EffectResult result;
  // The low marks start from the counts before command 5, so they show what the effect itself took
  // from the pools.
  result.leastFreeProcs = ProcFreeCount();
  result.leastFreeAnims = FreeAnimSlots();
  StartSpellEffect(caster_);
  bool active = gEfxFlags.efxSpellActive != 0;
  // What each pool slot held at the last poll. The name is kept beside the script because a stop
  // is noticed only after the slot has been freed or reused, when the proc no longer tells it.
  std::vector<const ProcCommand*> scripts(kMaxProcs, nullptr);
  std::vector<std::string> names(kMaxProcs);
  auto log = [&](int frame, const std::string& text) { result.trace.push_back({frame, text}); };
  // Ends first, then starts: a slot that changed hands in the frame shows both.
  auto pollProcs = [&](int frame) {
    // This pass only reads the remembered scripts; the next one updates them. Merged into one
    // loop, the starts of low slots would come before the stops of higher ones.
    for (int i = 0; i < kMaxProcs; ++i) {
      const Proc& proc = gProcPool[i];
      const ProcCommand* now = ProcIsLive(&proc) ? proc.scriptStart : nullptr;
      if (scripts[i] && scripts[i] != now && Traced(names[i])) log(frame, "stop " + names[i]);
    }
    for (int i = 0; i < kMaxProcs; ++i) {
      const Proc& proc = gProcPool[i];
      const ProcCommand* now = ProcIsLive(&proc) ? proc.scriptStart : nullptr;
      if (now && now != scripts[i]) {
        names[i] = proc.name ? proc.name : "(unnamed)";
        if (Traced(names[i])) log(frame, "start " + names[i]);
      }
      scripts[i] = now;
    }
  };
  // The cast glow shows as its start and the request to end it.
  bool glow = false, glowEnding = false;
  // Logs the edges, not the states: a glow that lasts 30 frames gives one start line and one line
  // for the request to end it.
  auto pollGlow = [&](int frame) {
    const bool on = gSpellCastFxProc != nullptr && ProcIsLive(gSpellCastFxProc);
    const bool ending = on && IsSpellCastFxEnding();
    if (on && !glow) log(frame, "StartSpellCastFx");
    if (ending && !glowEnding) log(frame, "EndSpellCastFx");
    glow = on;
    glowEnding = ending;
  };
  // The remembered slots are still empty here, so whatever is live after command 5 is logged as
  // started in frame 0.
  pollProcs(0);
  pollGlow(0);

  for (int frame = 1; frame <= run.frameCap; ++frame) {
    BattleFrame();
    result.frames = frame;
    std::vector<std::string> sounds;
    PollSounds(sounds);
    for (const std::string& sound : sounds) log(frame, sound);
    pollProcs(frame);
    pollGlow(frame);
    // The comparison asks for every bit of the mark, not just one of them. The mark is then taken
    // off, so each later one is counted as a new hit, while hitFrame keeps the first.
    if ((opponent_->roundState & kRoundStateHitMark) == kRoundStateHitMark) {
      log(frame, "hit mark");
      if (result.hitFrame < 0) result.hitFrame = frame;
      ++result.hitMarks;
      opponent_->roundState &= static_cast<uint16_t>(~kRoundStateHitMark);
    }
    if (opponent_->roundState & kRoundStateNextRound) {
      log(frame, "turn mark");
      if (result.turnFrame < 0) result.turnFrame = frame;
      opponent_->roundState &= static_cast<uint16_t>(~kRoundStateNextRound);
    }
    const int liveSubProcs = static_cast<int32_t>(gEfxFlags.efxLiveSubProcs);
    result.liveSubProcsAt[frame] = liveSubProcs;
    result.maxLiveSubProcs = std::max(result.maxLiveSubProcs, liveSubProcs);
    result.leastFreeProcs = std::min(result.leastFreeProcs, ProcFreeCount());
    result.leastFreeAnims = std::min(result.leastFreeAnims, FreeAnimSlots());
    // Logged once, and only for an effect that was active right after command 5. Sub-procs may
    // outlive this point, so the loop goes on until their count is 0 too.
    if (active && gEfxFlags.efxSpellActive == 0) {
      active = false;
      result.inactiveFrame = frame;
      log(frame, "inactive");
    }
    // Tested after the frame has been stepped, so an effect that starts nothing still ends in
    // frame 1. When both values reach 0 together, "inactive" comes before "end" in the same frame.
    if (gEfxFlags.efxSpellActive == 0 && gEfxFlags.efxLiveSubProcs == 0) {
      result.ended = true;
      result.endFrame = frame;
      log(frame, "end");
      break;
    }
  }
  result.finalSpellActive = gEfxFlags.efxSpellActive;
  result.finalLiveSubProcs = gEfxFlags.efxLiveSubProcs;
  return result;
}
