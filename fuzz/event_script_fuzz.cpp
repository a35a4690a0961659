// The event-script interpreter and both command banks on arbitrary scripts.
// The input gives the event's kind and frame count, the world map's answers,
// the sixteen script slots, the event flags, the keys held each frame and a
// script that is placed in the ROM (see Input below); the event then runs
// for a bounded number of frames over a small synthetic chapter.
//
// Seeds: KVD_FUZZ_SEEDS=<directory> writes assembled scripts in this input
// form there and exits (fuzz/run.sh does it for an empty corpus).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "flow/world_map.h"
#include "port/core/fresh_state.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/traps.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/event_script.h"
#include "tests/harness/rules_rom.h"

namespace {

// Input: a fixed header, then the script's bytes.
struct Input {
  uint8_t kind;       // mod 4: world map, map, system or screen event
  uint8_t frames;     // 1..64
  uint8_t worldMap;   // the world map's pieces that run (one bit each)
  uint8_t nodeKind;   // GetChapterNodeKind's answer, mod 3
  uint8_t nextStory;  // the next story node of every node (0xFF: none)
  uint8_t unused[3];
  uint32_t slots[kEventSlotCount];
  uint8_t chapterFlags[13];    // flags 1..99
  uint8_t permanentFlags[25];  // flags 101..300
  uint8_t unused2[2];
  uint16_t keys[16];  // held in frame n mod 16
};
static_assert(sizeof(Input) == 144);

constexpr size_t kScriptRoom = 0x10000;
constexpr int kMaxFrames = 64;

RulesRom* gRom;
uint32_t gScriptAddress;  // the room the scripts are written into

void BuildRom() {
  gRom = new RulesRom();
  const std::vector<uint16_t> values(15 * 10, 0);
  gRom->AddPlainChapter(0, 15, 10, values);
  EventScript().End().PlaceAt(gRom->Builder(), kEventEpilogueScript);
  // Zeros past a script read as length-0 commands.
  gScriptAddress = gRom->Builder().Allocate(kScriptRoom);
  gRom->Install();
}

void PrepareFrame() {
  ResetGameState();
  LoadChapterTable();
  gPlayState.chapter = 0;
  ClearTrapList();
  InitChapterMap(0);
  ProcSystemInit();
  InitKeyState(gKeyState);
}

void RunInput(const Input& header, const uint8_t* script, size_t scriptBytes) {
  PrepareFrame();
  ResetWorldMapStandIn();
  gWorldMapStandIn.mainActive = header.worldMap & 1;
  gWorldMapStandIn.scrollActive = (header.worldMap >> 1) & 1;
  gWorldMapStandIn.baseEntryActive = (header.worldMap >> 2) & 1;
  gWorldMapStandIn.unitFading = (header.worldMap >> 3) & 1;
  gWorldMapStandIn.palFadeActive = (header.worldMap >> 4) & 1;
  gWorldMapStandIn.regionMapActive = (header.worldMap >> 5) & 1;
  gWorldMapStandIn.autoMuActive = (header.worldMap >> 6) & 1 ? 0x7F : 0;
  gWorldMapStandIn.lineFadeActive = (header.worldMap >> 7) & 1;
  gWorldMapStandIn.chapterNodeKind = static_cast<uint8_t>(header.nodeKind % 3);
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    gWorldMapStandIn.nextStoryNode[node] = static_cast<int8_t>(header.nextStory);
    gWorldMapStandIn.nodeX[node] = static_cast<int16_t>(16 * node);
    gWorldMapStandIn.nodeY[node] = static_cast<int16_t>(8 * node);
  }
  for (int slot = 0; slot < kEventSlotCount; ++slot) SetEventSlot(slot, header.slots[slot]);
  std::memcpy(ConsoleAddress(kChapterEventFlagsAddress), header.chapterFlags, sizeof header.chapterFlags);
  std::memcpy(ConsoleAddress(kPermanentEventFlagsAddress), header.permanentFlags,
              sizeof header.permanentFlags);

  uint8_t* room = ConsoleAddress<uint8_t>(gScriptAddress);
  SetRomReadOnly(false);
  std::memset(room, 0, kScriptRoom);
  std::memcpy(room, script, scriptBytes);
  SetRomReadOnly(true);

  StartEvent(room, header.kind % 4);
  const int frames = 1 + header.frames % kMaxFrames;
  for (int frame = 0; frame < frames; ++frame) {
    FeedKeyState(gKeyState, header.keys[frame % 16]);
    ProcRunTree(gProcTreeRoots[3]);
    if (!IsEventRunning() && !IsParallelEventRunning()) break;
  }
  EndAllEvents();
  ProcRunTree(gProcTreeRoots[3]);
}

// Seeds: assembled scripts of both banks in the input form.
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
  for (size_t i = 0; i < scripts.size(); ++i) {
    Input header{};
    header.kind = static_cast<uint8_t>(i % 4);
    header.frames = 20;
    header.nextStory = 3;
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const uint16_t half : scripts[i].Halves()) {
      bytes.push_back(static_cast<uint8_t>(half));
      bytes.push_back(static_cast<uint8_t>(half >> 8));
    }
    const std::string path = std::string(directory) + "/seed-" + std::to_string(i);
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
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
  size_t scriptBytes = size - sizeof header;
  if (scriptBytes > kScriptRoom) scriptBytes = kScriptRoom;
  RunInput(header, data + sizeof header, scriptBytes);
  return 0;
}
