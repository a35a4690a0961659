#include "tests/harness/screen_explorer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/screen_effects.h"
#include "engine/ui/help_box.h"
#include "port/core/data_areas.h"
#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/console_frame.h"
#include "port/video/ppu.h"
#include "rules/convoy.h"
#include "rules/unit_table.h"
#include "tests/harness/expected_screen_elements.h"
#include "tests/harness/known_screen_faults.h"

namespace {

constexpr int kHeld = 24;         // frames a held direction repeats for
constexpr int kLearnFrames = 12;  // the end of a rest that learns what moves
constexpr int kLongLearnFrames = 64;
constexpr int kQuietFrames = 4;
// A help text types a letter every second frame at its slowest; a few
// spaces in a row write nothing for longer than kQuietFrames.
constexpr int kTilesQuietFrames = 12;
constexpr int kMostSettleFrames = 150;
constexpr int kMostReplays = 48;  // to cut one finding's keys down
constexpr uint16_t kCycleColour = 0x7C1F;
constexpr uint32_t kPictureAreas[][2] = {
    {kIoBase, kIoSize}, {kPaletteBase, kPaletteSize}, {kVramBase, kVramSize}, {kOamBase, kOamSize}};
constexpr size_t kIoAt = 0;
constexpr size_t kPaletteAt = kIoSize;
constexpr size_t kVramAt = kPaletteAt + kPaletteSize;
constexpr size_t kOamAt = kVramAt + kVramSize;
constexpr size_t kPictureBytes = kOamAt + kOamSize;

uint64_t Mix(uint64_t hash, uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  return hash;
}

uint64_t HashBytes(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

uint16_t Half(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The tiles a sprite's attributes use (sprite tiles laid out in one line).
void SpriteTiles(uint16_t attr0, uint16_t attr1, uint16_t attr2, int* first, int* count) {
  static const int kWidth[3][4] = {{1, 2, 4, 8}, {2, 4, 4, 8}, {1, 1, 2, 4}};
  static const int kHeight[3][4] = {{1, 2, 4, 8}, {1, 1, 2, 4}, {2, 4, 4, 8}};
  const int shape = attr0 >> 14 & 3;
  const int size = attr1 >> 14 & 3;
  *first = attr2 & 0x3FF;
  *count = shape == 3 ? 1 : kWidth[shape][size] * kHeight[shape][size] * (attr0 & 0x2000 ? 2 : 1);
}

bool SpriteShown(uint16_t attr0) { return (attr0 & 0x0300) != 0x0200; }

// A picture (or two side by side) as NAME.ppm in the folder
// KVD_EXPLORE_PICTURES names, for a person to look at.
void WriteExplorePicture(const std::string& name, const std::vector<uint32_t>& first,
                         const std::vector<uint32_t>* second = nullptr) {
  const char* folder = std::getenv("KVD_EXPLORE_PICTURES");
  if (!folder) return;
  FILE* file = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
  if (!file) return;
  const int width = second ? 2 * 240 + 4 : 240;
  std::fprintf(file, "P6\n%d %d\n255\n", width, 160);
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = x < 240    ? first[static_cast<size_t>(y * 240 + x)]
                             : x >= 244 ? (*second)[static_cast<size_t>(y * 240 + x - 244)]
                                        : 0xFF00FF00u;
      const uint8_t rgb[3] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                              static_cast<uint8_t>(pixel >> 16)};
      std::fwrite(rgb, 1, 3, file);
    }
  }
  std::fclose(file);
}

}  // namespace

const std::vector<ExploreKey>& ExploreKeys() {
  static const std::vector<ExploreKey> kKeys = {
      {"A", kKeyA, 2},
      {"B", kKeyB, 2},
      {"L", kKeyL, 2},
      {"R", kKeyR, 2},
      {"Select", kKeySelect, 2},
      {"Start", kKeyStart, 2},
      {"Up", kKeyUp, 2},
      {"Down", kKeyDown, 2},
      {"Left", kKeyLeft, 2},
      {"Right", kKeyRight, 2},
      {"Up held", kKeyUp, kHeld},
      {"Down held", kKeyDown, kHeld},
      {"Left held", kKeyLeft, kHeld},
      {"Right held", kKeyRight, kHeld},
  };
  return kKeys;
}

int ExploreKeyIndex(const char* name) {
  for (size_t i = 0; i < ExploreKeys().size(); ++i)
    if (std::strcmp(ExploreKeys()[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

namespace {

// An action that opens something and the action that undoes it.
struct Pair {
  const char* open;
  const char* undo;
};
const Pair kPairs[] = {
    {"R", "B"},     {"A", "B"},           {"Select", "B"},   {"Start", "B"},
    {"Down", "Up"}, {"Up", "Down"},       {"Right", "Left"}, {"Left", "Right"},
    {"L", "B"},     {"Select", "Select"}, {"R", "L"},        {"L", "R"},
};
constexpr int kPairCount = static_cast<int>(sizeof kPairs / sizeof kPairs[0]);

}  // namespace

ConsoleState ConsoleState::Take() {
  ConsoleState state;
  for (const MachineArea& area : MachineStateAreas())
    state.bytes.insert(state.bytes.end(), area.begin, area.begin + area.size);
  const uint8_t* save = ConsoleAddress(kSaveRamBase);
  state.bytes.insert(state.bytes.end(), save, save + kSaveRamSize);
  return state;
}

void ConsoleState::Put() const {
  const uint8_t* at = bytes.data();
  for (const MachineArea& area : MachineStateAreas()) {
    std::memcpy(area.begin, at, area.size);
    at += area.size;
  }
  std::memcpy(ConsoleAddress(kSaveRamBase), at, kSaveRamSize);
}

PictureState PictureState::Take() {
  PictureState state;
  state.bytes.reserve(kPictureBytes);
  for (const auto& area : kPictureAreas) {
    const uint8_t* at = ConsoleAddress(area[0]);
    state.bytes.insert(state.bytes.end(), at, at + area[1]);
  }
  return state;
}

std::vector<uint32_t> PictureState::Render(const PictureRule& rule) const {
  std::vector<uint8_t> live = Take().bytes;
  std::vector<uint8_t> shown = bytes;
  uint16_t display = Half(shown, kIoAt + kRegDisplayControl);
  display = static_cast<uint16_t>(display & ~(rule.layers << 8));
  for (int layer = 0; layer < 4; ++layer)
    if (rule.frozenScroll >> layer & 1) std::memset(&shown[kIoAt + kRegBgOffset + 4u * layer], 0, 4);
  if (rule.effects) {
    // A pulsing blend or a moving window: both pictures without them.
    display = static_cast<uint16_t>(display & ~0xE000);
    std::memset(&shown[kIoAt + kRegBlendControl], 0, 6);
  }
  std::memcpy(&shown[kIoAt + kRegDisplayControl], &display, 2);
  for (int bank = 0; bank < 16; ++bank) {
    for (int sprite = 0; sprite < 2; ++sprite) {
      if (!((sprite ? rule.spriteBanks : rule.bgBanks) >> bank & 1)) continue;
      for (int c = 1; c < 16; ++c)
        std::memcpy(&shown[kPaletteAt + 0x200u * sprite + 32u * bank + 2u * c], &kCycleColour, 2);
    }
  }
  for (int n = 0; n < 128; ++n) {
    const size_t at = kOamAt + 8u * n;
    const uint16_t attr0 = Half(shown, at);
    const uint16_t attr2 = Half(shown, at + 4);
    int first = 0, count = 0;
    SpriteTiles(attr0, Half(shown, at + 2), attr2, &first, &count);
    bool hide = rule.hiddenSprites >> (attr2 >> 12) & 1;
    for (int tile : rule.spriteTiles) hide = hide || (tile >= first && tile < first + count);
    if (!hide) continue;
    const uint16_t hidden = static_cast<uint16_t>((attr0 & ~0x0300) | 0x0200);
    std::memcpy(&shown[at], &hidden, 2);
  }
  size_t at = 0;
  for (const auto& area : kPictureAreas) {
    std::memcpy(ConsoleAddress(area[0]), shown.data() + at, area[1]);
    at += area[1];
  }
  // Without the line handlers: they play horizontal-blank transfers and
  // line interrupts, which would move the live state on. Both pictures of a
  // comparison are drawn the same way.
  SetPpuLineCallback(nullptr);
  const uint32_t* frame = RenderConsoleFrame(240);
  std::vector<uint32_t> picture(frame, frame + 240 * 160);
  BindPpuToConsoleMemory();
  at = 0;
  for (const auto& area : kPictureAreas) {
    std::memcpy(ConsoleAddress(area[0]), live.data() + at, area[1]);
    at += area[1];
  }
  return picture;
}

bool ScreenExplorer::KeyState::Same(const KeyState& other) const {
  if (coarse != other.coarse || procs.size() != other.procs.size()) return false;
  for (size_t p = 0; p < procs.size(); ++p) {
    const ProcBytes& a = procs[p];
    const ProcBytes& b = other.procs[p];
    if (a.script != b.script || a.command != b.command || a.routine != b.routine) return false;
    for (size_t i = 0; i < a.area.size(); ++i)
      if (a.still[i] && b.still[i] && a.area[i] != b.area[i]) return false;
  }
  return true;
}

bool ScreenExplorer::KeyState::SameWhereBothRun(const KeyState& other) const {
  if (records != other.records) return false;
  size_t a = 0, b = 0;
  while (a < procs.size() && b < other.procs.size()) {
    const ProcBytes& x = procs[a];
    const ProcBytes& y = other.procs[b];
    if (x.script != y.script || x.command != y.command) {
      // A process running now that did not before: something is open.
      if (std::tie(x.script, x.command) < std::tie(y.script, y.command)) return false;
      ++b;
      continue;
    }
    if (x.routine != y.routine) return false;
    for (size_t i = 0; i < x.area.size(); ++i)
      if (x.still[i] && y.still[i] && x.area[i] != y.area[i]) return false;
    ++a;
    ++b;
  }
  return a == procs.size();
}

bool ScreenExplorer::KeyState::OnlyClosedAModal(const KeyState& before) const {
  std::map<uintptr_t, int> running;  // each script's processes now, less those before
  for (const ProcBytes& proc : procs) ++running[proc.script];
  for (const ProcBytes& proc : before.procs) --running[proc.script];
  bool modalEnded = false;
  for (const auto& [script, more] : running) {
    if (more > 0) return false;
    if (more < 0)
      for (const ProcBytes& proc : before.procs)
        modalEnded = modalEnded || (proc.script == script && proc.blocking);
  }
  return modalEnded;
}

ScreenExplorer::KeyState ScreenExplorer::ReadKeyState() const {
  KeyState state;
  const auto pool = reinterpret_cast<uintptr_t>(gProcPool);
  const auto poolEnd = reinterpret_cast<uintptr_t>(gProcPool + kMaxProcs);
  const ProcCommand* helpBoxScript = nullptr;
  if (const HelpBoxProc* box = FindHelpBox()) {
    for (const Proc& proc : gProcPool)
      if (ProcIsLive(&proc) && static_cast<const void*>(proc.userArea) == static_cast<const void*>(box))
        helpBoxScript = proc.scriptStart;
  }
  for (const Proc& proc : gProcPool) {
    if (!ProcIsLive(&proc)) continue;
    ProcBytes bytes;
    bytes.script = reinterpret_cast<uintptr_t>(proc.scriptStart);
    bytes.command = reinterpret_cast<uintptr_t>(proc.currentCommand) - bytes.script;
    bytes.routine = reinterpret_cast<uintptr_t>(proc.routine);
    bytes.area.assign(proc.userArea, proc.userArea + kProcUserAreaSize);
    // A pointer to another process names its script: where in the pool it
    // lies depends on the path.
    for (size_t at = 0; at + 8 <= bytes.area.size(); at += 8) {
      uintptr_t value;
      std::memcpy(&value, &bytes.area[at], 8);
      if (value < pool || value >= poolEnd) continue;
      const Proc& other = gProcPool[(value - pool) / sizeof(Proc)];
      value = reinterpret_cast<uintptr_t>(other.scriptStart) + (value - pool) % sizeof(Proc);
      std::memcpy(&bytes.area[at], &value, 8);
    }
    // Where a help box stands and where it glided from are its screen's
    // doing, not its state: a box moved to an item and one opened there
    // afresh are one state, whose pictures must agree.
    const auto leaveOut = [&](size_t from, size_t to) {
      std::fill(bytes.area.begin() + static_cast<long>(from), bytes.area.begin() + static_cast<long>(to), 0);
    };
    if (helpBoxScript && proc.scriptStart == helpBoxScript)
      leaveOut(offsetof(HelpBoxProc, x), offsetof(HelpBoxProc, textId));
    for (const ExploreScreen::Placed& placed : screen_.placed)
      if (proc.scriptStart == placed.script) leaveOut(placed.from, placed.to);
    bytes.still.assign(bytes.area.size(), 1);
    bytes.blocking = proc.flags & kProcFlagBlockingChild;
    state.procs.push_back(std::move(bytes));
  }
  std::sort(state.procs.begin(), state.procs.end(), [](const ProcBytes& a, const ProcBytes& b) {
    if (a.script != b.script) return a.script < b.script;
    if (a.command != b.command) return a.command < b.command;
    return a.area < b.area;
  });
  // A unit's link to its map sprite names a slot of the sprite list, which
  // depends on the order the path hid and showed units in: left out, as a
  // process's pointer to another is named by its script.
  static MapUnit units[kUnitRecordCount];
  std::memcpy(static_cast<void*>(units), gUnitRecords, sizeof units);
  for (MapUnit& unit : units) unit.mapSprite = nullptr;
  uint64_t records = HashBytes(0, units, sizeof units);
  records = Mix(records, gPlayState.gold);
  records = HashBytes(records, gConvoy, sizeof gConvoy);
  for (const ExploreScreen::Held& held : screen_.held) records = HashBytes(records, held.at, held.size);
  uint64_t hash = records;
  for (const ProcBytes& bytes : state.procs) hash = Mix(Mix(hash, bytes.script), bytes.command);
  state.records = records;
  state.coarse = hash;
  return state;
}

ScreenExplorer::ScreenExplorer(ExploreRig rig, ExploreScreen screen)
    : rig_(std::move(rig)), screen_(std::move(screen)) {
  for (size_t key = 0; key < ExploreKeys().size(); ++key) {
    bool driven = screen_.keys.empty();
    for (const std::string& name : screen_.keys) driven = driven || name == ExploreKeys()[key].name;
    if (driven) keys_.push_back(static_cast<int>(key));
  }
}

ScreenExplorer::~ScreenExplorer() { checker_.reset(); }

void ScreenExplorer::TakeStart() {
  start_ = TakeConsole();
  Restart();
  Shot shot = Rest();
  CheckFresh(shot, {}, 0);
}

ScreenExplorer::Place ScreenExplorer::Here() const {
  return {TakeConsole(), checker_ ? checker_->Keep() : nullptr, checkerPath_};
}

ConsoleState ScreenExplorer::TakeConsole() const {
  ConsoleState state = ConsoleState::Take();
  if (rig_.keepMore) state.more = rig_.keepMore();
  return state;
}

void ScreenExplorer::PutConsole(const ConsoleState& state) const {
  state.Put();
  if (rig_.putMore) rig_.putMore(state.more);
}

void ScreenExplorer::Restart() { Resume(start_, nullptr, {}, false); }

void ScreenExplorer::Resume(const Place& place, bool sideTrip) {
  Resume(place.console, place.checker.get(), place.keys, sideTrip);
}

void ScreenExplorer::Resume(const ConsoleState& state, const ScreenChecker* kept,
                            const std::vector<int>& keys, bool sideTrip) {
  if (checker_ && !sideTrip) HarvestChecker(checkerPath_, seed_);
  checker_.reset();
  PutConsole(state);
  // A new checker: the one before saw video memory as the path left it.
  // One resumed mid-path goes on with the history it had there: a checker
  // begun there would not know what the screen showed before (a colour
  // that cycles for a state the path left), and would find what the keys,
  // played from the start, never show.
  checker_ = std::make_unique<ScreenChecker>();
  if (rig_.checkerFollowsPresented) checker_->FollowPresentedFrames();
  // Every path's checker adds to one record of the elements shown.
  if (!shown_) {
    checker_->ExpectElements(ExpectedScreenElementsTable());
    shown_ = checker_->ShownElements();
  }
  checker_->ShareShownElements(shown_);
  if (kept) {
    checker_->GoOnFrom(*kept);
  } else {
    checker_->Allow(kAllowedScreenOverlaps);
    checker_->BeginScreen(screen_.name);
  }
  checkerPath_ = keys;
  checker_->SetState(KeysText(keys));
}

std::string ExplorerFindingSignature(const ScreenChecker& checker, const ScreenChecker::Finding& finding) {
  const std::string element = finding.element.substr(0, finding.element.find(' '));
  std::string signature = "checker|" + std::to_string(finding.kind) + "|" + element + "|" +
                          checker.WriterName(finding.previous) + "|" + checker.WriterName(finding.next) +
                          "|" + std::to_string(finding.firstTile % 16);
  if (finding.kind == ScreenChecker::kOverlap) {
    // "sprite 4 at (148,24) tile 280 (its tiles by ...)": the tile and its
    // loader; "its box over text line (font 06001000 column 67) on BG2 in
    // (...)": what lies under it, without the line's column or the place.
    const size_t tile = finding.element.find(" tile ");
    if (tile != std::string::npos) signature += "|" + finding.element.substr(tile + 1);
    std::string under = finding.text.substr(0, finding.text.find(" in ("));
    const size_t column = under.find(" column ");
    if (column != std::string::npos) under.erase(column, under.find(')', column) - column);
    signature += "|" + under;
  }
  return signature;
}

void ScreenExplorer::HarvestChecker(const std::vector<int>& keys, uint32_t seed) {
  if (!checker_) return;
  const std::string lines = checker_->Report();
  size_t at = 0;
  for (const ScreenChecker::Finding& finding : checker_->Findings()) {
    const size_t end = lines.find('\n', at);
    std::string line = lines.substr(at, end - at);
    at = end + 1;
    if (finding.kind == ScreenChecker::kSpace) continue;
    const std::string signature = ExplorerFindingSignature(*checker_, finding);
    // The state the checker names is the path it followed.
    const size_t open = line.find(" [");
    const size_t close = line.find("] frame ");
    if (open != std::string::npos && close != std::string::npos) line = line.substr(close + 2);
    Add({screen_.name, "checker", line, seed, keys, signature, finding.kind});
  }
}

void ScreenExplorer::Frame(uint16_t keys) {
  rig_.frame(keys);
  if (!rig_.checkerFollowsPresented && checker_ && !sideTrip_) checker_->AfterFrame();
}

ScreenExplorer::Shot ScreenExplorer::Rest() {
  // The sprites' tiles are watched from the first frame: a help text types
  // its letters into them a few frames apart, and a space or two between
  // words writes nothing.
  const uint8_t* spriteTiles = ConsoleAddress(kVramBase + kBgVramSize);
  const size_t spriteTileBytes = kVramSize - kBgVramSize;
  uint64_t tiles = HashBytes(0, spriteTiles, spriteTileBytes);
  int tilesStill = 0;
  const auto frame = [&] {
    Frame(0);
    const uint64_t now = HashBytes(0, spriteTiles, spriteTileBytes);
    tilesStill = now == tiles ? tilesStill + 1 : 0;
    tiles = now;
  };
  for (int n = 0; n < screen_.settle - kLearnFrames; ++n) frame();
  // Then until no fade runs and the display, layer, window and blend
  // registers have held still for a few frames, and the sprites' tiles for
  // longer: a screen still opening is not at rest, nor a help text still
  // typing (the letters typed after the last learnt frames would differ
  // from the same state's picture taken later).
  std::vector<uint8_t> before(ConsoleAddress(kIoBase), ConsoleAddress(kIoBase) + 0x56);
  for (int n = 0, quiet = 0;
       n < kMostSettleFrames && (quiet < kQuietFrames || tilesStill < kTilesQuietFrames); ++n) {
    frame();
    const uint8_t* io = ConsoleAddress(kIoBase);
    const bool still = std::memcmp(io, before.data(), 0x10) == 0 &&
                       std::memcmp(io + 0x40, before.data() + 0x40, 0x16) == 0 &&
                       !IsBrightnessFadeInRunning() && !IsBrightnessFadeOutRunning();
    quiet = still ? quiet + 1 : 0;
    before.assign(io, io + 0x56);
  }
  Shot shot;
  shot.picture = PictureState::Take();
  shot.state = ReadKeyState();
  Learn(shot, kLearnFrames);
  shot.onScreen = !screen_.shows || screen_.shows();
  return shot;
}

void ScreenExplorer::Learn(Shot& shot, int frames) {
  const PictureState start = PictureState::Take();
  const std::vector<uint8_t>& first = start.bytes;
  for (int n = 0; n < frames; ++n) {
    Frame(0);
    const PictureState now = PictureState::Take();
    const std::vector<uint8_t>& later = now.bytes;
    for (int bank = 0; bank < 32; ++bank) {
      if (std::memcmp(&first[kPaletteAt + 32u * bank], &later[kPaletteAt + 32u * bank], 32) == 0) continue;
      if (bank < 16)
        shot.moving.bgBanks |= static_cast<uint16_t>(1u << bank);
      else
        shot.moving.spriteBanks |= static_cast<uint16_t>(1u << (bank - 16));
    }
    for (int s = 0; s < 128; ++s) {
      const size_t at = kOamAt + 8u * s;
      if (std::memcmp(&first[at], &later[at], 6) == 0) continue;
      for (const std::vector<uint8_t>* side : {&first, &later}) {
        if (!SpriteShown(Half(*side, at))) continue;
        int tile = 0, count = 0;
        SpriteTiles(Half(*side, at), Half(*side, at + 2), Half(*side, at + 4), &tile, &count);
        shot.moving.spriteTiles.push_back(tile);
      }
    }
    for (uint32_t offset = 0; offset < kVramSize; offset += 32) {
      if (std::memcmp(&first[kVramAt + offset], &later[kVramAt + offset], 32) == 0) continue;
      if (offset >= kBgVramSize) {
        shot.moving.spriteTiles.push_back(static_cast<int>((offset - kBgVramSize) / 32));
        continue;
      }
      for (int layer = 0; layer < 4; ++layer) {
        const uint16_t control = Half(later, kIoAt + kRegBgControl + 2u * layer);
        const uint32_t screenBase = (control >> 8 & 0x1F) * 0x800u;
        const uint32_t charBase = (control >> 2 & 3) * 0x4000u;
        const uint32_t size = (control >> 14 & 3) == 0   ? 0x800u
                              : (control >> 14 & 3) == 3 ? 0x2000u
                                                         : 0x1000u;
        if ((offset >= screenBase && offset < screenBase + size) ||
            (offset >= charBase && offset < charBase + 0x8000u))
          shot.moving.layers |= static_cast<uint8_t>(1u << layer);
      }
    }
    if (std::memcmp(&first[kIoAt + 0x40], &later[kIoAt + 0x40], 0x16) != 0) shot.moving.effects = true;
    for (int layer = 0; layer < 4; ++layer) {
      const size_t at = kIoAt + kRegBgOffset + 4u * layer;
      if (std::memcmp(&first[at], &later[at], 4) != 0)
        shot.moving.frozenScroll |= static_cast<uint8_t>(1u << layer);
    }
    const KeyState state = ReadKeyState();
    if (state.procs.size() == shot.state.procs.size()) {
      for (size_t p = 0; p < state.procs.size(); ++p) {
        ProcBytes& bytes = shot.state.procs[p];
        if (bytes.script != state.procs[p].script) continue;
        for (size_t i = 0; i < bytes.area.size(); ++i)
          if (bytes.area[i] != state.procs[p].area[i]) bytes.still[i] = 0;
      }
    }
  }
  std::sort(shot.moving.spriteTiles.begin(), shot.moving.spriteTiles.end());
  shot.moving.spriteTiles.erase(std::unique(shot.moving.spriteTiles.begin(), shot.moving.spriteTiles.end()),
                                shot.moving.spriteTiles.end());
}

bool ScreenExplorer::Differs(Shot& now, const Shot& before, std::string* where) {
  if (SamePicture(before, now, nullptr)) return false;
  // What moves slowly (a hand that bobs, a slow cycle) shows only over a
  // longer rest: learnt from the present state before a difference counts,
  // on a side trip, so that the path goes on from where it stood, as a
  // play of its keys from the start does.
  const ConsoleState here = TakeConsole();
  checker_->Suspend();
  sideTrip_ = true;
  Learn(now, kLongLearnFrames);
  now.picture = PictureState::Take();
  sideTrip_ = false;
  PutConsole(here);
  checker_->Resume();
  return !SamePicture(before, now, where);
}

ScreenExplorer::Shot ScreenExplorer::Step(int key) {
  const ExploreKey& k = ExploreKeys()[static_cast<size_t>(key)];
  checkerPath_.push_back(key);
  checker_->SetState(KeysText(checkerPath_));
  for (int n = 0; n < k.held; ++n) {
    Frame(k.keys);
  }
  ++steps_;
  return Rest();
}

ScreenExplorer::Shot ScreenExplorer::Play(const std::vector<int>& keys) {
  Restart();
  Shot shot = Rest();
  for (int key : keys) {
    shot = Step(key);
    if (!shot.onScreen) break;
  }
  return shot;
}

bool ScreenExplorer::SamePicture(const Shot& a, const Shot& b, std::string* where) const {
  PictureRule rule = screen_.animated;
  for (const PictureRule* r : {&a.moving, &b.moving}) {
    rule.layers |= r->layers;
    rule.bgBanks |= r->bgBanks;
    rule.spriteBanks |= r->spriteBanks;
    rule.hiddenSprites |= r->hiddenSprites;
    rule.effects = rule.effects || r->effects;
    rule.frozenScroll |= r->frozenScroll;
    rule.spriteTiles.insert(rule.spriteTiles.end(), r->spriteTiles.begin(), r->spriteTiles.end());
  }
  const std::vector<uint32_t> first = a.picture.Render(rule);
  const std::vector<uint32_t> second = b.picture.Render(rule);
  int x0 = 240, y0 = 160, x1 = -1, y1 = -1, count = 0;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 240; ++x) {
      if (first[y * 240 + x] == second[y * 240 + x]) continue;
      ++count;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (count == 0) return true;
  // KVD_EXPLORE_PICTURES names a folder for the two pictures of each
  // difference, side by side (PPM).
  if (std::getenv("KVD_EXPLORE_PICTURES") && where && !reducing_) {
    static int written = 0;
    WriteExplorePicture("difference-" + std::to_string(++written), first, &second);
  }
  if (where) {
    char text[160];
    std::snprintf(text, sizeof text, "%d pixels differ in (%d,%d)-(%d,%d)", count, x0, y0, x1, y1);
    *where = text;
    if (rule.layers) *where += "; layers left out " + std::to_string(rule.layers);
    if (rule.effects) *where += "; blend and windows left out";
  }
  return false;
}

uint64_t ScreenExplorer::PictureHash(const Shot& shot) const {
  const std::vector<uint32_t> picture = shot.picture.Render(screen_.animated);
  return HashBytes(0, picture.data(), picture.size() * 4);
}

void ScreenExplorer::CheckFresh(Shot& shot, const std::vector<int>& keys, uint32_t seed) {
  std::vector<Fresh>& same = seen_[shot.state.coarse];
  for (Fresh& fresh : same) {
    if (!fresh.shot.state.Same(shot.state)) continue;
    std::string where;
    if (Differs(shot, fresh.shot, &where) && !fresh.settled) {
      // The first picture may have been taken while a slow opening still
      // ran: taken again after a long rest before the difference counts.
      const Place here = Here();
      Play(fresh.keys);
      for (int n = 0; n < kMostSettleFrames; ++n) Frame(0);
      Shot settled = Rest();
      Learn(settled, kLongLearnFrames);
      settled.picture = PictureState::Take();
      settled.state = fresh.shot.state;
      fresh.shot = std::move(settled);
      fresh.settled = true;
      Resume(here, true);
      where.clear();
      if (SamePicture(fresh.shot, shot, &where)) return;
    }
    if (!where.empty()) {
      Finding finding{screen_.name,
                      "fresh against walked",
                      where + " from the picture after [" + KeysText(fresh.keys) + "]",
                      seed,
                      keys,
                      "fresh|" + where};
      finding.freshKeys = fresh.keys;
      Add(std::move(finding));
    }
    return;
  }
  // A state is first seen by its shortest path when the breadth-first
  // search runs first.
  if (!reducing_) same.push_back({shot, keys});
}

bool ScreenExplorer::CheckPair(const Shot& shot, const std::vector<int>& keys, int pair, uint32_t seed) {
  const int open = ExploreKeyIndex(kPairs[pair].open);
  const int undo = ExploreKeyIndex(kPairs[pair].undo);
  const Shot opened = Step(open);
  if (!opened.onScreen) return true;
  // Nothing opened: the key changed nothing, or only closed what was open
  // (R closing the help it opened, L closing a modal box), which the
  // second key cannot undo.
  if (opened.state.SameWhereBothRun(shot.state) || opened.state.OnlyClosedAModal(shot.state)) return false;
  Shot back = Step(undo);
  // Only a pair that leads back to the state it began in must give the
  // picture back.
  if (!back.onScreen || !back.state.SameWhereBothRun(shot.state)) return true;
  std::string where;
  if (!Differs(back, shot, &where)) return true;
  std::vector<int> path = keys;
  path.push_back(open);
  path.push_back(undo);
  Add({screen_.name, "coming back",
       std::string(kPairs[pair].open) + " then " + kPairs[pair].undo + ": " + where, seed, path,
       std::string("back|") + kPairs[pair].open + "|" + kPairs[pair].undo});
  return true;
}

void ScreenExplorer::Breadth(int depth, int pairDepth) {
  std::vector<std::vector<int>> level = {{}};
  std::map<uint64_t, bool> visited;
  for (int d = 0; d <= depth; ++d) {
    std::vector<std::vector<int>> next;
    for (const std::vector<int>& path : level) {
      if (TimeIsUp()) break;
      Shot shot = Play(path);
      const uint64_t id = Mix(PictureHash(shot), shot.state.coarse);
      if (!path.empty()) {
        if (visited.count(id)) continue;
        CheckFresh(shot, path, 0);
      }
      visited[id] = true;
      if (!shot.onScreen) continue;
      if (d < pairDepth) {
        const Place here = Here();
        for (int pair = 0; pair < kPairCount; ++pair) {
          Resume(here);
          CheckPair(shot, path, pair, 0);
        }
      }
      if (d < depth)
        for (int key : keys_) {
          std::vector<int> longer = path;
          longer.push_back(key);
          next.push_back(std::move(longer));
        }
    }
    level = std::move(next);
  }
  Restart();
}

void ScreenExplorer::Path(const std::vector<std::string>& names) {
  std::vector<int> keys;
  for (const std::string& name : names) keys.push_back(ExploreKeyIndex(name.c_str()));
  std::vector<int> path;
  Shot shot = Play(path);
  for (size_t n = 0; n < keys.size(); ++n) {
    int pair = -1;
    for (int p = 0; p < kPairCount && n + 2 == keys.size(); ++p)
      if (ExploreKeyIndex(kPairs[p].open) == keys[n] && ExploreKeyIndex(kPairs[p].undo) == keys[n + 1])
        pair = p;
    if (pair >= 0) {
      // Every key named is pressed, as on the path that reported them: the
      // second too when the first opened nothing.
      if (!CheckPair(shot, path, pair, 0)) Step(keys[n + 1]);
      break;
    }
    path.push_back(keys[n]);
    shot = Step(keys[n]);
    if (!shot.onScreen) break;
    CheckFresh(shot, path, 0);
  }
  // A replay's last picture, as the screen shows it where its keys end.
  static int replayed = 0;
  WriteExplorePicture("path-" + std::to_string(++replayed), PictureState::Take().Render(PictureRule{}));
  Restart();
}

void ScreenExplorer::Walk(uint32_t seed, int steps, int pairEvery) {
  seed_ = seed;
  std::mt19937 random(seed);
  std::vector<int> path;
  Shot shot = Play(path);
  for (int n = 0; n < steps && !TimeIsUp(); ++n) {
    if (pairEvery > 0 && n % pairEvery == pairEvery - 1) {
      const Place here = Here();
      CheckPair(shot, path, static_cast<int>(random() % kPairCount), seed);
      Resume(here);
    }
    const int key = keys_[random() % keys_.size()];
    path.push_back(key);
    shot = Step(key);
    if (!shot.onScreen) {
      // Left the screen: back to the start, the walk goes on from there.
      path.clear();
      shot = Play(path);
      continue;
    }
    CheckFresh(shot, path, seed);
  }
  Restart();
  seed_ = 0;
}

void ScreenExplorer::Add(Finding finding) {
  if (reducing_) {
    probe_.push_back(std::move(finding));
    return;
  }
  const std::string key = finding.check + "|" + finding.signature;
  const auto found = findingOf_.find(key);
  if (found != findingOf_.end()) {
    Finding& known = findings_[found->second];
    if (finding.keys.size() < known.keys.size()) known = std::move(finding);
    return;
  }
  findingOf_[key] = findings_.size();
  findings_.push_back(std::move(finding));
}

bool ScreenExplorer::Shows(const std::vector<int>& keys, const Finding& finding) {
  probe_.clear();
  Shot shot = Play(keys);
  if (finding.check == "fresh against walked") CheckFresh(shot, keys, finding.seed);
  if (finding.check == "coming back" && keys.size() >= 2) {
    // The pair is the last two keys: played again from the state before it.
    std::vector<int> before(keys.begin(), keys.end() - 2);
    const Shot at = Play(before);
    for (int pair = 0; pair < kPairCount; ++pair)
      if (ExploreKeyIndex(kPairs[pair].open) == keys[keys.size() - 2] &&
          ExploreKeyIndex(kPairs[pair].undo) == keys.back())
        CheckPair(at, before, pair, finding.seed);
  }
  HarvestChecker(checkerPath_, finding.seed);
  checker_.reset();
  checkerPath_.clear();
  for (const Finding& found : probe_)
    if (found.check == finding.check && found.signature == finding.signature) return true;
  return false;
}

void ScreenExplorer::ReduceAll(const std::function<bool(const Finding&)>& which) {
  if (checker_) HarvestChecker(checkerPath_, seed_);
  checker_.reset();
  // The run's paths all told: an element its screens never showed. No keys
  // lead to it: it is the whole run's.
  if (shown_) {
    for (const ScreenChecker::Finding& never : ScreenChecker::NeverShown(*shown_)) {
      const std::string what = "never shown: " + never.element + "; " + never.text;
      Add({screen_.name, "checker", what, 0, {}, "never|" + never.element, ScreenChecker::kNeverShown});
    }
  }
  for (Finding& finding : findings_)
    if (!which || which(finding)) finding.keys = Reduce(finding);
}

std::vector<int> ScreenExplorer::Reduce(const Finding& finding) {
  reducing_ = true;
  std::vector<int> keys = finding.keys;
  // A pair found not coming back stays the last two keys.
  const size_t kept = finding.check == "coming back" ? 2 : 0;
  // Drops runs of keys, longest first, while the finding still shows; a
  // bounded number of replays.
  int replays = 0;
  for (size_t chunk = std::max<size_t>(1, keys.size() / 2); chunk >= 1; chunk /= 2) {
    for (size_t at = 0;
         at + chunk + kept <= keys.size() && keys.size() > 1 && replays++ < kMostReplays && !TimeIsUp();) {
      std::vector<int> shorter = keys;
      shorter.erase(shorter.begin() + static_cast<long>(at), shorter.begin() + static_cast<long>(at + chunk));
      if (Shows(shorter, finding))
        keys = std::move(shorter);
      else
        at += chunk;
    }
    if (chunk == 1) break;
  }
  reducing_ = false;
  Restart();
  return keys;
}

int ScreenExplorer::States() const {
  size_t states = 0;
  for (const auto& [coarse, same] : seen_) states += same.size();
  return static_cast<int>(states);
}

std::string ScreenExplorer::KeysText(const std::vector<int>& keys) {
  std::string text;
  for (int key : keys)
    text += (text.empty() ? "" : ", ") + std::string(ExploreKeys()[static_cast<size_t>(key)].name);
  return text.empty() ? "(none)" : text;
}

std::string ScreenExplorer::Report() const {
  std::string out;
  for (const Finding& f : findings_) {
    out += f.screen + ": " + f.check + ": " + f.what + "\n    seed " + std::to_string(f.seed) + ", keys " +
           KeysText(f.keys) + "\n";
  }
  return out;
}
