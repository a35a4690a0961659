// The event-script interpreter, both command banks and the chapter's trigger
// lists on arbitrary data. The input gives the event's kind and frame count,
// the world map's answers, the sixteen script slots, the event flags, the
// keys held each frame, a trigger list that every list of the chapter's
// event data names, and a script that is placed in the ROM (see Input
// below). One trigger scan runs first, then the script's event joins
// whatever the scan started and all run for a bounded number of frames over
// a small synthetic chapter with characters 1-10, classes 1-20, walking
// graphics and a few units of every side (see PlaceFixedUnits), so the
// scene, map and unit commands do real work. The ROM also holds a unit list
// of 300 entries and a short one (see kUnitListSeeds) for the load commands.
//
// Seeds: KVD_FUZZ_SEEDS=<directory> writes assembled scripts and trigger
// lists in this input form there and exits (fuzz/run.sh does it for an
// empty corpus).
//
// An input runs its scripts for many frames, so the fixed-input gate runs
// fewer of them than of the readers': KVD_FUZZ_GATE_RUNS=3000.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/world_map.h"
#include "flow/world_map_entry_effects.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_routes.h"
#include "flow/world_map_screen.h"
#include "fuzz/fuzz_seed.h"
#include "port/core/fresh_state.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/event_script.h"
#include "tests/harness/move_unit_rom.h"
#include "tests/harness/rules_rom.h"

namespace {

// Input: a fixed header, then `triggerWords` 32-bit words of the trigger
// list (fewer when the input ends first), then the script's bytes.
struct Input {
  uint8_t kind;          // mod 4: world map, map, system or screen event
  uint8_t frames;        // 1..64
  uint8_t worldMap;      // the world map's pieces that run (one bit each)
  uint8_t destination;   // mod 29: the shown story destination; / 29 mod 4: the story route
  uint8_t storyOrigin;   // the node the story step started from (0xFF: none)
  uint8_t triggerWords;  // length of the trigger list in the input
  uint8_t scan;          // bits 0-2: the scan (Scan below); 3, 4: units; 6-7: the phase
  uint8_t turn;
  uint32_t slots[kEventSlotCount];
  uint8_t chapterFlags[13];    // flags 1..99
  uint8_t permanentFlags[25];  // flags 101..300
  uint8_t x;                   // the tile and the active unit's, and the talk's two characters
  uint8_t y;
  uint16_t keys[16];  // held in frame n mod 16
};
static_assert(sizeof(Input) == 144);

// The trigger scans, one per input.
enum Scan : int {
  kScanWalk,  // FindFirstTriggeredEvent to the end of the list
  kScanTurn,
  kScanSelect,
  kScanMoveChoice,
  kScanAfterMove,
  kScanAfterAction,
  kScanTalk,
  kScanTile,
};

// Units on the map: the active player unit at the input's tile, an enemy.
constexpr uint8_t kScanPlayerUnit = 1 << 3;
constexpr uint8_t kScanEnemyUnit = 1 << 4;

constexpr size_t kScriptRoom = 0x10000;
// 255 input words and the zeros that end any list in them.
constexpr size_t kTriggerRoom = 0x400;
constexpr int kMaxFrames = 64;
// The asset-table entry of the chapter's event data (1-5 hold the map's).
constexpr int kEventDataAsset = 6;

RulesRom* gRom;
uint32_t gScriptAddress;   // the room the scripts are written into
uint32_t gTriggerAddress;  // the room the trigger list is written into
uint32_t gLongUnitList;    // 300 units over the whole map and past it
uint32_t gShortUnitList;   // three units of three sides, one walking a path
uint32_t gWalkingTable;    // the moving units' graphics

constexpr int kCharacterCount = 10;
constexpr int kClassCount = 20;
constexpr int kLongUnitListEntries = 300;

UnitDefinition Definition(int character, int side, int x, int y) {
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(character);
  definition.unitClass = static_cast<uint8_t>(1 + character % kClassCount);
  WriteBitField(definition.word, 1, 2, static_cast<uint32_t>(side));
  WriteBitField(definition.word, 3, 5, 1);
  WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(x));
  WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(y));
  return definition;
}

uint32_t AddUnitList(const std::vector<UnitDefinition>& definitions) {
  std::vector<uint8_t> bytes;
  for (const UnitDefinition& definition : definitions) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
    bytes.insert(bytes.end(), raw, raw + sizeof definition);
  }
  bytes.resize(bytes.size() + sizeof(UnitDefinition), 0);  // the end
  return gRom->Builder().Add(bytes);
}

void AddUnitsAndGraphics() {
  for (int n = 1; n <= kClassCount; ++n) {
    ClassSheet sheet{};
    sheet.number = static_cast<uint8_t>(n);
    sheet.constitution = 5;
    sheet.movement = 5;
    sheet.maxPower = sheet.maxSkill = sheet.maxSpeed = sheet.maxDefense = sheet.maxResistance = 30;
    sheet.maxConstitution = 20;
    gRom->PutClass(n, sheet);
  }
  for (int n = 1; n <= kCharacterCount; ++n) {
    CharacterSheet sheet{};
    sheet.number = static_cast<uint8_t>(n);
    sheet.defaultClass = static_cast<uint8_t>(n + 10);
    sheet.baseLevel = 1;
    gRom->PutCharacter(n, sheet);
  }
  std::vector<UnitDefinition> many;
  for (int i = 0; i < kLongUnitListEntries; ++i) {
    // Characters 1..12 (11 and 12 have no sheet), every side, tiles on the
    // map and off it (x and y to 63).
    many.push_back(Definition(1 + i % 12, i % 3, (i * 7) % 64, (i * 5) % 64));
  }
  gLongUnitList = AddUnitList(many);
  std::vector<UnitDefinition> few = {Definition(8, 0, 1, 1), Definition(9, 1, 13, 8),
                                     Definition(10, 2, 6, 6)};
  const std::vector<std::pair<int, int>> path = {{6, 6}, {6, 2}, {9, 2}};
  few[2].pathCount = static_cast<uint8_t>(path.size());
  WriteBitField(few[2].path, 0, 32, gRom->AddPath(path));
  gShortUnitList = AddUnitList(few);
  gWalkingTable = gRom->Builder().Allocate(8 * move_unit_rom::kRecordCount);
  move_unit_rom::PutFullTable(gRom->Builder(), gWalkingTable);
}

void BuildRom() {
  gRom = new RulesRom();
  const std::vector<uint16_t> values(15 * 10, 0);
  gRom->AddPlainChapter(0, 15, 10, values);
  EventScript().End().PlaceAt(gRom->Builder(), kEventEpilogueScript);
  // Every list of the event data names the one trigger list (the scripted
  // list reads it as script addresses); the trap lists stay empty so the
  // chapter's set-up reads none, and the ending event is the input's script.
  // A walk that runs past the trigger room goes on into the script room.
  gTriggerAddress = gRom->Builder().Allocate(kTriggerRoom);
  // Zeros past a script read as length-0 commands.
  gScriptAddress = gRom->Builder().Allocate(kScriptRoom);
  std::vector<uint8_t> record(kChapterEventDataBytes, 0);
  auto put = [&record](int offset, uint32_t word) {
    for (int i = 0; i < 4; ++i) record[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(word >> 8 * i);
  };
  for (int list = kEventListTurn; list <= kEventListScripted; ++list) put(4 * list, gTriggerAddress);
  put(kChapterEventEndingOffset, gScriptAddress);
  gRom->PutChapterAsset(kEventDataAsset, gRom->Builder().Add(record));
  ChapterInfo info{};
  info.tilesetAsset = 1;
  info.paletteAsset = 2;
  info.tileConfigAsset = 3;
  info.mapAsset = 4;
  info.mapChangesAsset = 5;
  info.eventDataAsset = kEventDataAsset;
  gRom->AddChapter(0, info);
  AddUnitsAndGraphics();
  gRom->Install();
  BuildMoveUnitSpriteTable(ConsoleAddress<const uint8_t>(gWalkingTable));
}

MapUnit* PlaceUnit(int id, const Input& header) {
  MapUnit* unit = UnitBySlot(id);
  WipeUnitRecord(unit);
  unit->character = CharacterSheetOf(1);
  unit->unitClass = ClassSheetOf(1);
  unit->x = header.x;
  unit->y = header.y;
  return unit;
}

// Units every input starts with, besides the scan's two: a dead one, one
// not deployed, one off the map, an other-side and a fourth-side unit.
void PlaceFixedUnits() {
  struct Fixed {
    int id;
    int character;
    int x;
    int y;
    uint32_t state;
  };
  constexpr Fixed kFixed[] = {
      {0x02, 3, 9, 9, kUnitDead}, {0x03, 4, 10, 9, kUnitUndeployed}, {0x04, 5, 255, 0, 0}, {0x41, 6, 7, 1, 0},
      {0xC1, 7, 8, 1, 0},
  };
  for (const Fixed& f : kFixed) {
    MapUnit* unit = UnitBySlot(f.id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(f.character);
    unit->unitClass = ClassSheetOf(f.character);
    unit->x = static_cast<uint8_t>(f.x);
    unit->y = static_cast<uint8_t>(f.y);
    unit->maxHp = unit->hp = 20;
    unit->level = 1;
    unit->state = f.state;
  }
}

// The scan the input names over the chapter's lists.
void RunTriggerScan(const Input& header) {
  switch (header.scan & 7) {
    case kScanWalk: {
      EventCheck check{};
      check.entry = ConsoleAddress<const uint8_t>(gTriggerAddress);
      check.x = static_cast<int8_t>(header.x);
      check.y = static_cast<int8_t>(header.y);
      check.characterA = header.x;
      check.characterB = header.y;
      // Each match restarts the walk after its entry, as the runners do.
      for (int match = 0; match < 256 && FindFirstTriggeredEvent(&check); ++match) {
        const int words = EventCheckEntryWords(check.entry[0]);
        if (words == 0) break;
        check.entry += 4 * words;
        check.script = 0;
      }
      break;
    }
    case kScanTurn: RunTurnEvents(); break;
    case kScanSelect: RunSelectEvents(); break;
    case kScanMoveChoice: RunMoveChoiceEvents(); break;
    case kScanAfterMove: RunAfterMoveEvents(); break;
    case kScanAfterAction:
      if (MiscEventPending()) RunMiscEvents();
      RunPendingForecastEvent();
      RunPlayerIdleEvents();
      RunChapterEndEvent();
      break;
    case kScanTalk:
      HasTalkEvent(header.x, header.y);
      RunCharacterEvent(header.x, header.y);
      break;
    case kScanTile:
      GetTileEventKind(header.x, header.y);
      RunTileEvent(header.x, header.y);
      break;
  }
}

void PrepareFrame() {
  ResetGameState();
  InitDefaultFont();  // as the game's entry does before any text
  LoadChapterTable();
  gPlayState.chapter = 0;
  ClearTrapList();
  InitChapterMap(0);
  ProcSystemInit();
  InitKeyState(gKeyState);
  ResetSpriteAnimPool();
  ResetSpriteLists();
  MoveUnitClearSlots();
  EventMovePathBusyMask() = 0;
}

void RunInput(const Input& header, const uint8_t* triggers, size_t triggerBytes, const uint8_t* script,
              size_t scriptBytes) {
  PrepareFrame();
  // The world map's pieces run as the header says, until the script ends
  // them.
  if ((header.worldMap >> 1) & 1) StartWorldMapScroll(0, 0, 120, 80, 60, 0);
  if ((header.worldMap >> 2) & 1) StartGmapBaseEntry(4, 0, nullptr);
  // The unit and line fades are real processes: the unit fade is started
  // long enough to outlast the run, the line fade runs its 100 frames.
  if ((header.worldMap >> 3) & 1) StartGmapUnitFade(0, -1, 12, 0xFFFF, nullptr);
  if ((header.worldMap >> 4) & 1) StartGmapPalFade(nullptr, 60);
  if ((header.worldMap >> 5) & 1) StartGmapRm(0, 0, 0, nullptr);
  // Scripted walks are real processes too: one per slot, waiting long
  // enough to outlast the run.
  if ((header.worldMap >> 6) & 1) {
    for (int slot = 0; slot < kWorldMapUnitSlotCount; ++slot) {
      const GmapAutoMuPointRequest walk{static_cast<uint8_t>(slot), 0, 0, 0, 0, 0, 0, 0x7FFF, -1};
      StartGmapAutoMuToPoint(&walk, 0, nullptr);
    }
  }
  if ((header.worldMap >> 7) & 1) StartGmapLineFade(2, nullptr);
  WorldMapState& map = GetWorldMapState();
  map.nodeStates[header.destination % kWorldMapNodeCount] = kWorldMapNodeShown | kWorldMapNodeMarked;
  map.targetNode = header.storyOrigin;
  gPlayState.route = static_cast<uint8_t>(header.destination / kWorldMapNodeCount % 4);
  for (int slot = 0; slot < kEventSlotCount; ++slot) SetEventSlot(slot, header.slots[slot]);
  std::memcpy(ConsoleAddress(kChapterEventFlagsAddress), header.chapterFlags, sizeof header.chapterFlags);
  std::memcpy(ConsoleAddress(kPermanentEventFlagsAddress), header.permanentFlags,
              sizeof header.permanentFlags);

  gPlayState.turn = header.turn;
  gPlayState.phase = static_cast<uint8_t>(header.scan & 0xC0);

  uint8_t* room = ConsoleAddress<uint8_t>(gScriptAddress);
  uint8_t* list = ConsoleAddress<uint8_t>(gTriggerAddress);
  SetRomReadOnly(false);
  std::memset(room, 0, kScriptRoom);
  std::memcpy(room, script, scriptBytes);
  std::memset(list, 0, kTriggerRoom);
  std::memcpy(list, triggers, triggerBytes);
  SetRomReadOnly(true);

  if (header.scan & kScanPlayerUnit) {
    MapUnit* unit = PlaceUnit(0x01, header);
    SetActiveUnitPointer(unit);
  }
  if (header.scan & kScanEnemyUnit) PlaceUnit(0x81, header);
  PlaceFixedUnits();
  RefreshUnitAndFogMaps();
  ClearRunList();
  RunTriggerScan(header);
  StartEvent(room, header.kind % 4);
  const int frames = 1 + header.frames % kMaxFrames;
  for (int frame = 0; frame < frames; ++frame) {
    FeedKeyState(gKeyState, header.keys[frame % 16]);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[3]);
    if (!IsEventRunning() && !IsParallelEventRunning()) break;
  }
  EndAllEvents();
  ProcRunTree(gProcTreeRoots[3]);
}

// Trigger entries in the ROM's form: a head of kind and flag, then words.
uint32_t Head(int kind, int flag) { return static_cast<uint32_t>(kind) | static_cast<uint32_t>(flag) << 16; }
uint32_t Bytes(int b0, int b1, int b2, int b3) {
  return static_cast<uint32_t>(b0 & 0xFF) | static_cast<uint32_t>(b1 & 0xFF) << 8 |
         static_cast<uint32_t>(b2 & 0xFF) << 16 | static_cast<uint32_t>(b3 & 0xFF) << 24;
}

struct Seed {
  uint8_t scan;
  std::vector<uint32_t> triggers;
};

// Trigger lists naming the input's script, one per scan.
std::vector<Seed> TriggerSeeds() {
  const uint32_t script = gScriptAddress;
  const uint32_t table = gScriptAddress + 0x100;  // a random chest's table lies in the script room
  return {
      {kScanWalk, {Head(1, 5), script,           0,
                   Head(2, 6), script,           Bytes(1, 255, 0, 0),
                   Head(3, 7), script,           Bytes(3, 4, 0, 0),
                   0,          Head(4, 8),       script,
                   0,          0x080828F4,       Head(14, 9),
                   script,     0x080C7548,       Head(11, 10),
                   script,     Bytes(0, 0, 9, 9)}},
      {kScanTurn,
       {Head(2, 5), script, Bytes(1, 0, 0, 0), Head(2, 0), script, Bytes(1, 255, 0, 0), Head(2, 6), 1,
        Bytes(1, 0, 0, 0)}},
      {kScanSelect | kScanPlayerUnit, {Head(1, 5), script, 0, Head(1, 6), script, 3}},
      {kScanMoveChoice, {Head(1, 5), script, 0}},
      {kScanAfterMove, {Head(1, 100), script, 100}},
      {kScanAfterAction | kScanPlayerUnit | kScanEnemyUnit,
       {Head(5, 5), script, Bytes(3, 4, 17, 0), Head(1, 6), script, 0}},
      {kScanTalk, {Head(3, 5), 1, Bytes(4, 3, 0, 0), 0, Head(3, 6), script, Bytes(0, 4, 0, 0), 0}},
      {kScanTile,
       {Head(7, 5), Bytes(119, 0, 0xBC, 2), Bytes(3, 4, 20, 0), Head(5, 6), table, Bytes(3, 4, 20, 0),
        Head(5, 7), script, Bytes(3, 4, 16, 0), Head(8, 8), script, Bytes(3, 4, 17, 3), Head(5, 9), 1,
        Bytes(3, 4, 18, 0)}},
  };
}

// Seeds: assembled scripts of both banks and trigger lists in the input form.
void WriteSeeds(const char* directory) {
  std::vector<EventScript> scripts;
  scripts.push_back(EventScript().SetSlot(1, 5).Label(1).Arith(1, 1, 1, 3).IfGoto(2, 1, 1, 0).End());
  scripts.push_back(EventScript()
                        .Op(0x87, 0, {0, 0xFFFF, 0xFFFF, 4, 20, 0})
                        .Op(0x89, 0)
                        .Op(0x95, 0, {0, 4, 0})
                        .Op(0x99, 0)
                        .Op(0x90, 0, {0, 3, 0})
                        .Op(0xAC, 0, {0, 0})
                        .Op(0xC1, 0)
                        .End());
  scripts.push_back(EventScript()
                        .Op(0x97, 0)
                        .Op(0x98, 0, {0, 2, 0})
                        .Op(0x9C, 0)
                        .Op(0xA8, 0, {0, 1, 2, 3, 4, 5, 6, 7, 2, 9})
                        .Op(0xA9, 0, {0, 1, 2, 3, 4, 5, 6})
                        .Op(0xB7, 0)
                        .Op(0xBA, 0, {0, 0xFFFF, 0xFFFF})
                        .End());
  scripts.push_back(EventScript().Sleep(1, 4).Push(1).Pop(2).Op(0x0F, 0, {0}).Call(0x08000000).End());
  scripts.push_back(EventScript().OpWord(0x0D, 0, {0}, 0x080828F4).OpWord(0x0D, 0, {0}, 0x080C7548).End());
  scripts.push_back(EventScript().Op(0x03, 0, {0xFFFF}).Op(0x02, 8, {301}).Op(0x06, 3, {0x0321}).End());
  // Bank 1's scene, map and unit commands, with hostile arguments: the
  // 300-entry unit list, class 0xFFFF, tile (255, 255), unknown units.
  const uint16_t far = 0xFFFF;  // tile (255, 255); class, character or song 0xFFFF
  scripts.push_back(EventScript()
                        .Op(0x12, 0, {1})
                        .Op(0x13, 2, {far})
                        .Op(0x14, 0, {2})
                        .Op(0x14, 1, {4})
                        .Op(0x15, 0)
                        .Op(0x15, 1)
                        .Op(0x16, 0, {0x8000})
                        .Op(0x16, 0, {far})
                        .Op(0x17, 1, {16})
                        .Op(0x17, 4, {0})
                        .Op(0x18, 2, {0x0101, 0xFFFD, 0, far, far})
                        .Op(0x18, 0)
                        .Op(0x21, 0, {far, far, far})
                        .Op(0x21, 0, {5, 0, 0})
                        .Op(0x22, 0)
                        .Op(0x23, 0)
                        .Op(0x24, 0)
                        .End());
  scripts.push_back(EventScript()
                        .Op(0x26, 0, {far})
                        .Op(0x26, 0, {0x8080})
                        .Op(0x27, 0, {far})
                        .Op(0x27, 1, {1})
                        .Op(0x28, 0, {far})
                        .Op(0x28, 0, {3})
                        .Op(0x29, 1, {3})
                        .Op(0x29, 0, {far})
                        .Op(0x2D, 0, {far})
                        .Op(0x25, 0, {far})
                        .Op(0x25, 0, {0})
                        .End());
  for (const uint32_t list : {gLongUnitList, gShortUnitList, gScriptAddress}) {
    for (const int variant : {0, 1, 2}) {
      scripts.push_back(EventScript()
                            .Op(0x2B, 0, {far})
                            .OpWord(0x2C, variant, {0}, list)
                            .Op(0x30, 0)
                            .Op(0x2B, 2, {0})
                            .OpWord(0x2C, variant, {2}, list)
                            .Op(0x30, 0)
                            .End());
    }
  }
  scripts.push_back(EventScript()
                        .Op(0x2F, 0, {1, 1, far})
                        .Op(0x2F, 1 | 8, {far, 1, 2})
                        .Op(0x2F, 0, {0, 1, 0x0602})
                        .Op(0x30, 0)
                        .Op(0x32, 0, {7, far})
                        .Op(0x32, 1, {far, 0x0403})
                        .Op(0x32, 0, {2, 0x8080})
                        .End());
  scripts.push_back(EventScript()
                        .Op(0x2E, 0, {far})
                        .Op(0x2E, 1, {0x0302})
                        .Op(0x31, 0, {2})
                        .Op(0x31, 0, {far})
                        .Op(0x35, 0, {1, far, 0})
                        .Op(0x35, 1, {far, far, far})
                        .Op(0x35, 0, {2, 0, far})
                        .Op(0x36, 0, {1, far, far})
                        .Op(0x36, 0, {far, 0, 0x0F0F})
                        .Op(0x38, 0, {2})
                        .Op(0x38, 0, {far})
                        .End());
  {
    EventScript questions;
    // Unknown units and variants end an event: they come last.
    for (int variant = 0; variant < 8; ++variant)
      questions.Op(0x33, variant, {1}).Op(0x33, variant, {0x0302});
    for (int variant = 0; variant < 8; ++variant) questions.Op(0x39, variant, {1}).Op(0x39, variant, {far});
    scripts.push_back(questions.Op(0x33, 6, {far}).Op(0x33, 15, {1}).End());
    EventScript states;
    for (int variant = 0; variant < 16; ++variant) states.Op(0x34, variant, {6});
    scripts.push_back(states.Op(0x34, 0, {far}).End());
  }
  {
    // Commands still being built, by opcode only.
    EventScript others;
    for (int opcode = 0x1A; opcode <= 0x20; ++opcode) others.Op(opcode, 0);
    others.Op(0x2A, 0).Op(0x37, 0);
    for (int opcode = 0x3A; opcode <= 0x45; ++opcode) others.Op(opcode, 0);
    scripts.push_back(others.End());
  }
  const std::vector<Seed> seeds = TriggerSeeds();
  for (size_t i = 0; i < scripts.size() + seeds.size(); ++i) {
    const Seed seed = i < scripts.size() ? Seed{kScanWalk, {}} : seeds[i - scripts.size()];
    Input header{};
    header.kind = static_cast<uint8_t>(i % 4);
    header.frames = 20;
    header.storyOrigin = 3;
    header.triggerWords = static_cast<uint8_t>(seed.triggers.size());
    header.scan = seed.scan;
    header.turn = 1;
    header.x = 3;
    header.y = 4;
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const uint32_t word : seed.triggers) {
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(word >> 8 * b));
    }
    const EventScript& body = i < scripts.size() ? scripts[i] : scripts[0];
    for (const uint16_t half : body.Halves()) {
      bytes.push_back(static_cast<uint8_t>(half));
      bytes.push_back(static_cast<uint8_t>(half >> 8));
    }
    WriteFuzzSeed(directory, static_cast<int>(i), bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnsureConsoleReady();
  BuildRom();
  if (const char* seeds = std::getenv("KVD_FUZZ_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(Input)) return 0;
  Input header;
  std::memcpy(&header, data, sizeof header);
  data += sizeof header;
  size -= sizeof header;
  size_t triggerBytes = 4 * static_cast<size_t>(header.triggerWords);
  if (triggerBytes > size) triggerBytes = size;
  size_t scriptBytes = size - triggerBytes;
  if (scriptBytes > kScriptRoom) scriptBytes = kScriptRoom;
  RunInput(header, data, triggerBytes, data + triggerBytes, scriptBytes);
  return 0;
}
