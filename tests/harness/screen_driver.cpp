/*
 * Plays a game screen frame by frame and turns what changed into log entries. Start takes a
 * baseline of labels, counters and hashes; each Frame runs one step of the game and ends in Poll,
 * which compares the live state with that baseline, logs the differences and moves the baseline
 * on. The baseline members are therefore shared by Snapshot and Poll and have to cover the same
 * things. Beside the log, a screen checker gathers findings of its own, which turn into test
 * failures when the driver is destroyed or assigned over.
 */
#include "tests/harness/screen_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include "engine/core/main_loop.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "flow/game_controller.h"
#include "port/core/memory_map.h"
#include "tests/harness/expected_screen_elements.h"
#include "tests/harness/known_screen_faults.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/screen_checker.h"

namespace {

constexpr int kScreenMusicPlayers = 9;

// Pads with zeros to at least the given digits, so 0x6000 gives "00006000". A 32-bit value needs
// at most 8, and the buffer holds up to 15 and the end mark.
std::string Hex(uint32_t value, int digits = 8) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

// FNV-1a: each byte is mixed in before the multiplication, so the order of the bytes counts, and
// the product wraps at 32 bits by design. No bytes at all give the starting value.
uint32_t ScreenHash(const void* data, size_t size) {
  uint32_t hash = 2166136261u;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

void ScreenDriver::WatchSounds(std::initializer_list<int> ids) {
  // Keyed by the song header's address, since that is what a music player's song word is compared
  // with. Two ids with one address would leave a single entry, the later id's.
  for (int id : ids) soundOfHeader_[SongHeaderAddress(id)] = id;
}

// The label is read at once, so a script watched after Start does not log the label it already
// stands on.
void ScreenDriver::WatchScript(const ProcCommand* script, const std::string& name) {
  scripts_.push_back({script, name, ProcScriptLabel(ProcFindByScript(script))});
}

int ScreenDriver::GameCtrlAction() {
  // -1 stands for no controller, so one that ends between two polls is logged as action -1.
  Proc* controller = ProcFindByScript(kGameCtrlScript);
  return controller ? GameCtrlStateOf(controller)->nextAction : -1;
}

void ScreenDriver::Snapshot() {
  for (int id = 0; id < kScreenMusicPlayers; ++id) {
    MusicPlayer* player = GetMusicPlayer(id);
    // A watched sound already started belongs to the baseline: its word is cleared here so that
    // the first Poll does not log it. Songs that are not watched keep theirs.
    if (soundOfHeader_.count(player->song)) player->song = 0;
  }
  action_ = GameCtrlAction();
  // Only the count is kept; Poll logs the writes from this index on.
  saveWrites_ = FaultySaveRam::Faults().writes.size();
  for (Watched& w : scripts_) w.label = ProcScriptLabel(ProcFindByScript(w.script));
  // Hashed whatever the mask says, so maps watched only after Start are still compared with their
  // state at Start. An entry is two bytes.
  for (int bg = 0; bg < 4; ++bg) bgHashes_[bg] = ScreenHash(BgMapBuffer(bg), kBgMapEntries * 2);
  spriteHash_ = ScreenHash(ConsoleAddress<const uint8_t>(kOamBase), kOamSize);
  paletteHash_ = ScreenHash(gPaletteBuffer, sizeof gPaletteBuffer);
  // Started only if WatchText was called before, so that call belongs ahead of Start.
  if (pictureText_) pictureTextWatch_.Start();
  mapText_.Start();
}

namespace {

// The screen tests check every fourth frame: enough for a picture that
// shows for a few frames, cheap enough for every test.
constexpr int kScreenCheckEvery = 4;

// What the screen checker does not hold against the tests of a suite. Every
// other test that uses the driver fails on each finding that is not a known
// fault (known_screen_faults.cpp): overwritten while shown, space not given
// back, and drawn in black.
struct ScreenTestExemption {
  const char* suite;   // the test suite's (fixture's) name
  const char* screen;  // the sweep's screen whose allowed overlaps and known faults the suite's tests take
  // False drops the black findings only; the suite's other findings are still held against it.
  bool blackChecked;
  const char* why;  // why black is not checked
};

// The fixtures named here build ROMs whose pictures come without some of the
// colours the screen loads (a ROM with every colour, the road's, walks the
// same screens without black in the sweep); black is not checked there.
const ScreenTestExemption kScreenTestExemptions[] = {
    {"ArenaBattleScriptTest", "", false,
     "the arena's layer 2 draws in background banks 0 and 6, which the fixture does not colour"},
    {"ArenaOwnActorTest", "", false,
     "the arena's layer 2 draws in background banks 0 and 6, which the fixture does not colour"},
    {"ArenaPracticeE2eTest", "", false,
     "only the map's, the icon's and the fighters' colours are given: the arena's layers (background banks "
     "2, 3, 5, 14) and sprites (banks 2 to 5) come without"},
    {"ChapterStatusFaceTest", "chapter status", false,
     "the help box's label keeps sprite bank 0, which the fixture leaves black (not traced: a bank 0 "
     "set in the palette buffer before the screen opens is black by R's help all the same)"},
    {"ClassChangeEndToEndTest", "", false,
     "the preparations' layer 0 (background banks 1 and 5) and a sprite in bank 4 come without colours"},
    {"ExtrasEndToEndTest", "", false, "the extras' sprites (frames, hand, pieces) come without colours"},
    {"ExtrasMenuTest", "", false, "the chooser's top bar label (sprite bank 4) comes without colours"},
    {"PickUnitsTest", "", false,
     "the count panel's sprite (bank 4) and the list's layer (bank 6) come without colours"},
    {"PrepChapterStatusEndToEndTest", "", false,
     "the preparations' layer 0 (background banks 1 and 5) comes without colours"},
    {"PrepItemsEndToEndTest", "", false,
     "the preparations' layer 0 (background banks 1 and 5), layer 1's bank 14 and a sprite in "
     "bank 2 come without colours"},
    {"PreparationsEndToEndTest", "", false,
     "the preparations' layer 0 (background banks 1, 5 and 7) and sprites in banks 0 and 2 come without "
     "colours"},
    {"SaveMenuE2eTest", "", false,
     "the save menu's sprites in banks 2, 3, 4 and 6 come without colours (greys there break the tests' "
     "pixel reads)"},
    {"SaveMenuTest", "", false, "the top bar's label (sprite bank 4) comes without colours"},
    {"UnitListScreenTest", "", false,
     "the help box's colours are not given, and its label keeps sprite bank 0, the map's, which the "
     "fixture's map does not colour"},
};

// Matches the whole suite name. The row returned lives in a static table, so the pointer stays
// good for the run; null means the suite has no exemption.
const ScreenTestExemption* ExemptionOf(const std::string& suite) {
  for (const ScreenTestExemption& row : kScreenTestExemptions) {
    if (suite == row.suite) return &row;
  }
  return nullptr;
}

}  // namespace

// Defaulted here and not in the header, which only declares ScreenChecker: the unique_ptr member
// needs the complete type to destroy it.
ScreenDriver::ScreenDriver() = default;
// The driver moved from is left without a checker, so its destructor reports nothing twice.
ScreenDriver::ScreenDriver(ScreenDriver&&) noexcept = default;

ScreenDriver& ScreenDriver::operator=(ScreenDriver&& other) noexcept {
  // Reported before anything is overwritten: the old findings need the old suite_ to pick their
  // exemption.
  ReportChecks();
  checker_.reset();
  // The members are moved one by one, so a field added to the class needs a line here too, or it
  // keeps the old driver's value.
  soundOfHeader_ = std::move(other.soundOfHeader_);
  scripts_ = std::move(other.scripts_);
  bgMask_ = other.bgMask_;
  sprites_ = other.sprites_;
  palettes_ = other.palettes_;
  pictureText_ = other.pictureText_;
  pictureTextWatch_ = std::move(other.pictureTextWatch_);
  mapText_ = std::move(other.mapText_);
  scenes_ = other.scenes_;
  frame_ = other.frame_;
  action_ = other.action_;
  saveWrites_ = other.saveWrites_;
  std::copy(std::begin(other.bgHashes_), std::end(other.bgHashes_), bgHashes_);
  spriteHash_ = other.spriteHash_;
  paletteHash_ = other.paletteHash_;
  entries_ = std::move(other.entries_);
  suite_ = std::move(other.suite_);
  checker_ = std::move(other.checker_);
  return *this;
}

ScreenDriver::~ScreenDriver() { ReportChecks(); }

// Relies on Report giving one line for each finding, in the order of Findings: the two are walked
// side by side.
void ScreenDriver::ReportChecks() const {
  if (!checker_ || checker_->Findings().empty()) return;
  const std::string lines = checker_->Report();
  if (const char* path = std::getenv("KVD_SCREEN_SWEEP_REPORT")) {
    // Opened to append, so the findings of many tests gather in one file. They are written before
    // exemptions and known faults are sorted out.
    if (FILE* file = std::fopen(path, "a")) {
      std::fputs(lines.c_str(), file);
      std::fclose(file);
    }
  }
  const ScreenTestExemption* exemption = ExemptionOf(suite_);
  size_t at = 0;
  for (const ScreenChecker::Finding& finding : checker_->Findings()) {
    const size_t end = lines.find('\n', at);
    const std::string line = lines.substr(at, end - at);
    // Moves on before the exemption can skip the finding; otherwise the next one would be paired
    // with this line.
    at = end + 1;
    if (finding.kind == ScreenChecker::kBlack && exemption && !exemption->blackChecked) continue;
    // Known faults of the suite's screen of the sweep, or of any screen.
    ScreenChecker::Finding asScreen = finding;
    // The checker knows the test as "Suite.Test", while known faults are looked up by the sweep's
    // screen name. Only the copy is renamed.
    if (exemption && *exemption->screen) asScreen.screen = exemption->screen;
    // An EXPECT, so one unknown finding does not hide those after it.
    EXPECT_NE(KnownScreenFaultOf(asScreen, line), nullptr) << "screen checker: " << line;
  }
}

void ScreenDriver::Start() {
  // With a checker already active the driver makes none, and ReportChecks then has nothing to
  // report.
  if (!ActiveScreenChecker()) {
    checker_ = std::make_unique<ScreenChecker>();
    checker_->SampleEvery(kScreenCheckEvery);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    suite_ = test ? test->test_suite_name() : "";
    const std::string name = test ? suite_ + "." + test->name() : "screen test";
    checker_->BeginScreen(name);
    // The screens the elements' table knows, for the findings to name the
    // screen that drew a text (no element is held against a screen test).
    checker_->ExpectElements(ExpectedScreenElementsTable());
    // The overlaps the suite's screen allows, under the name the checker
    // knows the test by (kept for the run: the rows point at it).
    if (const ScreenTestExemption* exemption = ExemptionOf(suite_)) {
      // A set's strings stay where they are as more are added, so the pointers handed to the
      // checker hold after this driver is gone.
      static std::set<std::string> names;
      const char* kept = names.insert(name).first->c_str();
      std::vector<SharedTiles> allowed;
      for (const SharedTiles& shared : kAllowedScreenOverlaps) {
        if (std::string(shared.screen) == exemption->screen)
          allowed.push_back({kept, shared.first, shared.end, shared.reason});
      }
      checker_->Allow(allowed);
    }
  }
  // Taken whether or not a checker was made. A second Start renews the baseline but keeps the log
  // and the frame count.
  Snapshot();
}

void ScreenDriver::Poll() {
  for (int id = 0; id < kScreenMusicPlayers; ++id) {
    MusicPlayer* player = GetMusicPlayer(id);
    const auto found = soundOfHeader_.find(player->song);
    if (found == soundOfHeader_.end()) continue;
    player->song = 0;
    Log(ScreenEvent::kSound, found->second, "sound " + std::to_string(found->second));
  }
  const int action = GameCtrlAction();
  if (action != action_) {
    action_ = action;
    Log(ScreenEvent::kGameCtrl, action, "GAMECTRL action " + std::to_string(action));
  }
  const std::vector<SaveRamWrite>& writes = FaultySaveRam::Faults().writes;
  if (writes.size() < saveWrites_) saveWrites_ = 0;  // the log was reset
  // With 3 writes seen and 5 in the log, entries 3 and 4 are logged and the count ends at 5.
  for (; saveWrites_ < writes.size(); ++saveWrites_) {
    const SaveRamWrite& w = writes[saveWrites_];
    // FoldSaveWrites finds these lines by the words "save write ", so the two have to change
    // together.
    Log(ScreenEvent::kSaveWrite, static_cast<int>(w.address),
        "save write " + Hex(w.address) + " +" + std::to_string(w.length));
  }
  for (Watched& w : scripts_) {
    const int label = ProcScriptLabel(ProcFindByScript(w.script));
    if (label == w.label) continue;
    w.label = label;
    Log(ScreenEvent::kLabel, label, w.name + (label < 0 ? " ended" : " label " + std::to_string(label)));
  }
  for (int bg = 0; bg < 4; ++bg) {
    // The shift binds before the &, so a mask of 5 picks BG0 and BG2.
    if (!(bgMask_ >> bg & 1)) continue;
    const uint32_t hash = ScreenHash(BgMapBuffer(bg), kBgMapEntries * 2);
    if (hash == bgHashes_[bg]) continue;
    bgHashes_[bg] = hash;
    Log(ScreenEvent::kBgMap, bg, "BG" + std::to_string(bg) + " map " + Hex(hash));
  }
  if (sprites_) {
    const uint32_t hash = ScreenHash(ConsoleAddress<const uint8_t>(kOamBase), kOamSize);
    if (hash != spriteHash_) {
      spriteHash_ = hash;
      Log(ScreenEvent::kSprites, 0, "sprites " + Hex(hash));
    }
  }
  if (palettes_) {
    const uint32_t hash = ScreenHash(gPaletteBuffer, sizeof gPaletteBuffer);
    if (hash != paletteHash_) {
      paletteHash_ = hash;
      Log(ScreenEvent::kPalette, 0, "palettes " + Hex(hash));
    }
  }
  if (pictureText_) {
    for (const std::string& line : pictureTextWatch_.Poll()) Log(ScreenEvent::kText, 0, line);
  }
  for (const std::string& line : mapText_.Poll()) Log(ScreenEvent::kText, 0, line);
  // Counted after logging, so the first poll's entries carry frame 0. A Poll called by hand counts
  // as a frame too.
  ++frame_;
}

void ScreenDriver::Frame(uint16_t keys) {
  // A battle scene runs its own frames, which end on the console frame.
  if (scenes_ && mainLoopRoutine && mainLoopRoutine != MainLoopFrame) {
    RunMainLoopRoutine();
    // Goes to whichever checker is active, which may be the test's own and not checker_.
    if (ScreenChecker* checker = ActiveScreenChecker()) checker->AfterFrame();
  } else {
    RunMapPlayFrame(keys);
  }
  Poll();
}

// Takes 1 + gap frames a key: three keys with a gap of 4 run 15 frames. With a gap of 0 a key
// named twice is simply held for two frames.
void ScreenDriver::Taps(std::initializer_list<uint16_t> keys, int gap) {
  for (const uint16_t key : keys) {
    Frame(key);
    for (int i = 0; i < gap; ++i) Frame(0);
  }
}

void ScreenDriver::Play(const KeyScript& script) {
  for (const KeyRow& row : script.Rows()) {
    for (int i = 0; i < row.frames; ++i) Frame(row.keys);
  }
}

bool NoFadeUnderWay() {
  return RunningBrightnessFadeSpeed() == 0 && RunningScreenFadeSpeed() == 0 && RunningBankFadeSpeed() == 0;
}

// Asks done once more after the last frame: with a limit of 3, a condition met by the third frame
// returns 3, not -1. A limit of 0 asks once and plays nothing.
int ScreenDriver::RunUntil(const std::function<bool()>& done, int limit, uint16_t keys) {
  for (int frames = 0; frames < limit; ++frames) {
    if (done()) return frames;
    Frame(keys);
  }
  return done() ? limit : -1;
}

std::vector<int> ScreenDriver::Values(ScreenEvent kind) const {
  std::vector<int> values;
  for (const ScreenLogEntry& e : entries_) {
    if (e.kind == kind) values.push_back(e.value);
  }
  return values;
}

// `first` is an index into the entries, not a frame. Passing an earlier Entries().size() gives
// only what was logged since; an index past the end gives no text.
std::string ScreenDriver::Text(bool withFrames, size_t first) const {
  std::string text;
  for (size_t i = first; i < entries_.size(); ++i) {
    if (withFrames) text += std::to_string(entries_[i].frame) + ": ";
    text += entries_[i].text + "\n";
  }
  return text;
}

void ScreenDriver::Log(ScreenEvent kind, int value, const std::string& text) {
  entries_.push_back({frame_, kind, value, text});
}

std::string FoldSaveWrites(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::string out;
  std::string prefix;  // what stands before "save write": the frame, or nothing
  int writes = 0;
  const auto flush = [&] {
    if (writes) out += prefix + "save writes " + std::to_string(writes) + "\n";
    writes = 0;
  };
  while (std::getline(in, line)) {
    // The space at the end keeps "save writes 3" from matching, so text already folded passes
    // through unchanged.
    const size_t at = line.find("save write ");
    if (at != std::string::npos) {
      // Another prefix means another frame: two writes at "812: " and one at "813: " give "812:
      // save writes 2" and "813: save writes 1". Without frame numbers the prefixes agree, and
      // neighbouring writes fold across frames.
      if (writes && line.compare(0, at, prefix) != 0) flush();
      prefix = line.substr(0, at);
      ++writes;
      continue;
    }
    // Closes the run first, so its count stands where the writes stood, ahead of this line.
    flush();
    out += line + "\n";
  }
  // A run that reaches the end of the text has no later line to close it.
  flush();
  return out;
}
