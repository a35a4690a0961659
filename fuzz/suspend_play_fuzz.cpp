// A suspend save played on, not only read: the road's chapters (the
// synthetic ROM of the headless main road) each give a sound suspend block
// made by the game's own writer, one of them with a unit mounted on a
// ballista. The input picks one and patches it; the block's checksum is
// fixed afterwards so that the damage reaches past it. The game then starts
// as the program does, resumes the block as the file menu's resume does
// and plays on for a bounded number of frames with a fixed way of pressing
// keys: the map cursor over every unit, one player unit's action menu with
// each of its commands tried and backed out of, Wait, the map menu's End
// and the enemy phase after it.
//
// Input: the block (byte 0, modulo the number of blocks), then patches of
// the block: offset (16 bits, modulo the block's size), length, bytes.
//
// Seeds: KVD_FUZZ_SEEDS=<directory> writes one input per block, unpatched,
// and a few with hostile fields, there and exits (fuzz/run.sh does it for
// an empty corpus).
//
// An input plays hundreds of frames, so the fixed-input gate runs fewer of
// them than of the readers': KVD_FUZZ_GATE_RUNS=600.
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/unit_action_menu_data.h"
#include "engine/core/bit_field.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/graphics/numbers.h"
#include "engine/ui/menu.h"
#include "flow/game_controller.h"
#include "fuzz/fuzz_seed.h"
#include "game/game_entry.h"
#include "port/core/data_areas.h"
#include "port/core/fresh_state.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/allegiance.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/rules_rom.h"

namespace {

// The frames one input may play, and the frames a step waits for the game
// to answer its keys.
constexpr int kFrameBudget = 900;
constexpr int kSettleFrames = 40;
constexpr int kAnswerFrames = 12;
constexpr int kCursorUnits = 12;  // units the cursor visits
constexpr int kMapWidth = 15;
constexpr int kMapHeight = 10;
constexpr uint32_t kSuspendBlockBytes = kSuspendEventCounterOffset + 4;

constexpr int kBallistaKind = 53;
constexpr int kBallistaUses = 5;

// A road chapter's state as a suspend keeps it.
struct RoadState {
  int chapter;
  const main_road::Placement* units;
  int unitCount;
  int phase;
  int suspendPoint;
  bool ballista;  // the first unit rides one, behind a light in the trap list
};

template <size_t N>
constexpr int Count(const main_road::Placement (&)[N]) {
  return static_cast<int>(N);
}

const RoadState kStates[] = {
    {main_road::kFirstChapter, main_road::kFirstChapterUnits, Count(main_road::kFirstChapterUnits), 0,
     kSuspendPointPlayerIdle, false},
    {main_road::kNextChapter, main_road::kNextChapterUnits, Count(main_road::kNextChapterUnits), 0,
     kSuspendPointPlayerIdle, false},
    {main_road::kNextChapter, main_road::kNextChapterUnits, Count(main_road::kNextChapterUnits), 0x80,
     kSuspendPointPhaseChange, false},
    {main_road::kNextChapter, main_road::kNextChapterUnits, Count(main_road::kNextChapterUnits), 0,
     kSuspendPointPlayerIdle, true},
    {main_road::kLastChapter, main_road::kLastChapterUnits, Count(main_road::kLastChapterUnits), 0,
     kSuspendPointPlayerIdle, false},
};
constexpr int kStateCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);

std::vector<uint8_t> gImages[kStateCount];  // the whole save memory after each suspend
uint32_t gBlockOffset[kStateCount];         // where in it the suspend block lies

uint8_t* SaveImage(uint32_t offset) { return ConsoleAddress<uint8_t>(kSaveRamBase + offset); }

RulesRom* gRom;  // kept for the whole run

void BuildRom() {
  gRom = new RulesRom();
  RulesRom* rom = gRom;
  main_road::PutMainRoadContent(*rom);
  ItemSheet ballista{};
  ballista.number = kBallistaKind;
  ballista.weaponType = 3;
  ballista.attributes = kItemWeapon;
  ballista.maxUses = kBallistaUses;
  ballista.might = 8;
  ballista.hit = 70;
  ballista.range = 0x2A;
  rom->PutItem(kBallistaKind, ballista);
  rom->Install();
}

// The game data as the program has it once it has prepared what it reads
// from the ROM, the state every start begins from. (The ROM writers took
// the data snapshot before there was a ROM.)
std::vector<uint8_t> gPreparedData;
std::vector<uint8_t> gPreparedBss;

void PrepareGame() {
  PrepareGameData();
  const DataArea data = GameDataArea();
  const DataArea bss = GameBssArea();
  gPreparedData.assign(data.begin, data.end);
  gPreparedBss.assign(bss.begin, bss.end);
}

// The game as the program starts it, before its controller runs a frame.
void StartGame() {
  ResetGameState();
  std::memcpy(GameDataArea().begin, gPreparedData.data(), gPreparedData.size());
  std::memcpy(GameBssArea().begin, gPreparedBss.data(), gPreparedBss.size());
  StartGameServices();
}

// As the road's chapters list their units.
UnitDefinition Definition(const main_road::Placement& p) {
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(p.character);
  definition.unitClass = static_cast<uint8_t>(main_road::kFootClass);
  WriteBitField(definition.word, 1, 2, static_cast<uint32_t>(p.side));
  WriteBitField(definition.word, 3, 5, static_cast<uint32_t>(p.level));
  WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(p.x));
  WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(p.y));
  const std::vector<int> kit = road_battle::Kit(p.character);
  for (size_t n = 0; n < kit.size() && n < sizeof definition.items; ++n)
    definition.items[n] = static_cast<uint8_t>(kit[n]);
  definition.ai1Script = static_cast<uint8_t>(p.actionScript);
  definition.ai2Script = static_cast<uint8_t>(p.movementScript);
  return definition;
}

void WriteSuspend(int index) {
  const RoadState& s = kStates[index];
  StartGame();
  std::memset(SaveImage(0), 0xFF, kSaveRamSize);
  ProbeSaveRam();
  InitSaveRamFirstTime();
  WipeAllUnitRecords();
  ClearTrapList();
  gPlayState.chapter = static_cast<uint8_t>(s.chapter);
  gPlayState.phase = static_cast<uint8_t>(s.phase);
  gPlayState.turn = 1;
  gPlayState.cursorX = static_cast<uint8_t>(s.units[0].x);
  gPlayState.cursorY = static_cast<uint8_t>(s.units[0].y);
  for (int n = 0; n < s.unitCount; ++n) {
    const UnitDefinition definition = Definition(s.units[n]);
    LoadUnitDefinition(&definition);
  }
  if (s.ballista) {
    AddTrap(1, 1, kTrapLight, 2);
    MapUnit* rider = UnitBySlot(kFirstPlayerId);
    TrapEntry* entry = AddTrap(rider->x, rider->y, kTrapBallista, kBallistaKind);
    entry->data[2] = 1;  // occupied
    entry->data[3] = kBallistaUses;
    rider->state |= kUnitOnBallista;
    rider->ballistaEntry = static_cast<uint8_t>(entry - gTrapList);
  }
  gActionData = {};
  gActionData.suspendPoint = static_cast<uint8_t>(s.suspendPoint);
  SaveSuspendedGame(kSuspendBlockA);
  if (!IsSuspendSaveValid(kSuspendBlockA)) std::abort();
  gBlockOffset[index] = GetSaveBlockAddress(kSuspendBlockA + gSelectedSuspendBlock) - kSaveRamBase;
  gImages[index].assign(SaveImage(0), SaveImage(0) + kSaveRamSize);
}

// The checksum of the suspend block's entry in the block table, as the
// writer sets it.
void FixBlockChecksum(uint32_t blockOffset) {
  for (int index = kSuspendBlockA; index <= kSuspendBlockA + 1; ++index) {
    SaveBlockInfo info;
    std::memcpy(&info, SaveImage(kSaveBlockTableOffset + 16 * index), sizeof info);
    if (info.offset != blockOffset || info.size > 8192 || info.offset + info.size > kSaveRamUsedSize)
      continue;
    info.checksum = SumAndXorHalfwords(SaveImage(info.offset), info.size);
    std::memcpy(SaveImage(kSaveBlockTableOffset + 16 * index), &info, sizeof info);
  }
}

// Frames are counted against the budget; a frame that ends the input (a
// soft reset or quit) jumps back to Play.
int gFrames;

bool Frame(uint16_t keys = 0) {
  if (gFrames >= kFrameBudget) return false;
  ++gFrames;
  RunMapPlayFrame(keys);
  return true;
}

bool Idle(int frames) {
  for (int n = 0; n < frames; ++n)
    if (!Frame()) return false;
  return true;
}

bool Tap(uint16_t keys, int wait = kAnswerFrames) { return Frame(keys) && Idle(wait); }

bool Keys(const KeyScript& script) {
  for (const KeyRow& row : script.Rows())
    for (int n = 0; n < row.frames; ++n)
      if (!Frame(row.keys)) return false;
  return true;
}

bool CursorTo(int x, int y) {
  // Each step waits for the drawn cursor to reach its tile, which takes
  // the keys only once it has.
  return Keys(CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, x, y, 4)) && Idle(4);
}

bool OnMap(const MapUnit* unit) { return unit->x < kMapWidth && unit->y < kMapHeight; }

MenuProc* ActionMenu() {
  MenuProc* menu = FindMenu();
  return menu && menu->definition == &kUnitActionMenu ? menu : nullptr;
}

// The hand to item `index` of the open menu, then A.
bool PickItem(int index) {
  MenuProc* menu = FindMenu();
  if (!menu) return true;
  for (int n = menu->current; n < index; ++n)
    if (!Tap(kKeyDown, 2)) return false;
  for (int n = menu->current; n > index; --n)
    if (!Tap(kKeyUp, 2)) return false;
  return Tap(kKeyA);
}

// B until the action menu is back or nothing more answers.
bool BackToActionMenu() {
  for (int n = 0; n < 4 && !ActionMenu(); ++n)
    if (!Tap(kKeyB)) return false;
  return true;
}

void PlayKeys() {
  if (!Idle(kSettleFrames)) return;
  // The cursor over every unit on the map.
  int visited = 0;
  for (int id = 1; id < 0xC0 && visited < kCursorUnits; ++id) {
    const MapUnit* unit = UnitInUse(id);
    if (!unit || !OnMap(unit)) continue;
    ++visited;
    if (!CursorTo(unit->x, unit->y)) return;
  }
  // A player unit that may act: its menu, each command tried and backed
  // out of, then Wait.
  for (int id = kFirstPlayerId; id < kFirstPlayerId + kSuspendPlayerUnits; ++id) {
    const MapUnit* unit = UnitInUse(id);
    if (!unit || !OnMap(unit) || (unit->state & (kUnitActed | kUnitCannotAct))) continue;
    if (!CursorTo(unit->x, unit->y) || !Tap(kKeyA) || !Tap(kKeyA)) return;
    for (int item = 0; ActionMenu() && item < ActionMenu()->itemCount - 1; ++item) {
      if (!PickItem(item) || !BackToActionMenu()) return;
    }
    if (ActionMenu() && !PickItem(ActionMenu()->itemCount - 1)) return;
    break;
  }
  // The map menu on a free tile, and End: the enemy phase plays out.
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      bool free = true;
      for (int id = 1; id < 0xC0 && free; ++id) {
        const MapUnit* unit = UnitInUse(id);
        free = !unit || unit->x != x || unit->y != y;
      }
      if (!free) continue;
      if (!Idle(kAnswerFrames) || !CursorTo(x, y) || !Tap(kKeyA)) return;
      if (FindMenu() && !PickItem(FindMenu()->itemCount - 1)) return;
      Idle(kFrameBudget);
      return;
    }
  }
}

void Play(const uint8_t* data, size_t size) {
  const int index = size > 0 ? data[0] % kStateCount : 0;
  // Save memory as the program finds it at power-on.
  std::memcpy(SaveImage(0), gImages[index].data(), kSaveRamSize);
  uint8_t* block = SaveImage(gBlockOffset[index]);
  for (size_t at = 1; at + 3 <= size;) {
    const uint32_t offset = static_cast<uint32_t>(data[at] | data[at + 1] << 8) % kSuspendBlockBytes;
    size_t length = data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    if (length > kSuspendBlockBytes - offset) length = kSuspendBlockBytes - offset;
    std::memcpy(block + offset, data + at, length);
    at += length;
  }
  FixBlockChecksum(gBlockOffset[index]);
  StartGame();

  // The file menu's resume.
  if (!IsSuspendSaveValid(kSuspendBlockA)) return;
  LoadSuspendedGame(kSuspendBlockA);
  // The ROM holds the road's chapters alone; any other stands for the
  // block's own.
  const int chapter = gPlayState.chapter;
  if (chapter != main_road::kFirstChapter && chapter != main_road::kNextChapter &&
      chapter != main_road::kLastChapter)
    gPlayState.chapter = static_cast<uint8_t>(kStates[index].chapter);
  RestartGameCtrlAtLabel8();

  gFrames = 0;
  if (setjmp(QuitPoint()) != 0 || setjmp(SoftResetPoint()) != 0) {
    MarkRestartPointsRecorded(false);
    return;
  }
  MarkRestartPointsRecorded(true);
  PlayKeys();
  MarkRestartPointsRecorded(false);
}

void Patch(std::vector<uint8_t>& input, uint32_t offset, const std::vector<uint8_t>& bytes) {
  input.push_back(static_cast<uint8_t>(offset));
  input.push_back(static_cast<uint8_t>(offset >> 8));
  input.push_back(static_cast<uint8_t>(bytes.size()));
  input.insert(input.end(), bytes.begin(), bytes.end());
}

void WriteSeeds(const char* directory) {
  int n = 0;
  for (int index = 0; index < kStateCount; ++index)
    WriteFuzzSeed(directory, n++, {static_cast<uint8_t>(index)});
  // The rider's ballista entry in the 52-byte unit form (byte 48, bits 0-6), past the
  // trap list and on the light; and the trap list's ballista on another
  // kind.
  constexpr uint32_t kRiderBallistaByte = kSuspendPlayerUnitsOffset + 48;
  for (uint8_t entry : {0x7F, 0x40, 0x00}) {
    std::vector<uint8_t> input = {3};
    Patch(input, kRiderBallistaByte, {entry});
    WriteFuzzSeed(directory, n++, input);
  }
  std::vector<uint8_t> input = {3};
  Patch(input, kSuspendTrapsOffset + 8 + 2, {kTrapLight});
  WriteFuzzSeed(directory, n++, input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!MapConsoleMemory()) std::abort();
  BuildRom();
  PrepareGame();
  for (int index = 0; index < kStateCount; ++index) WriteSuspend(index);
  if (const char* seeds = std::getenv("KVD_FUZZ_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Play(data, size);
  return 0;
}
