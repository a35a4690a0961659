// The text engines on arbitrary bytes. The first byte picks the engine (its
// value modulo the engines listed below); the rest is the engine's input.
//
// The dialogue box: a header (flags, speed, lines, sprite text, starting
// speaker, frame count, the keys held each frame, the number and string
// arguments and the player's name), then the text, placed in the message
// decode buffer without an end of its own. It runs for a bounded number of
// frames over a synthetic font and face table, then is closed.
//
// The talk and the speech bubble: a header (place, flags or size, options,
// frame count, the keys held each frame), then the text up to its end. Each
// runs for a bounded number of frames and is then ended.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "events/text/speech_bubble.h"
#include "events/text/talk_engine.h"
#include "flow/game_options.h"
#include "fuzz/fuzz_seed.h"
#include "port/core/memory_map.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"

namespace {

struct DialogueInput {
  uint16_t flags;
  int8_t speed;
  uint8_t lines;      // mod 5
  uint8_t mode;       // bit 0 sprite text set-up; bits 1-2 the text-speed option; bit 3 sound effects off
  uint8_t speaker;    // the speaker before the first frame
  uint8_t frames;     // 1..256
  uint8_t options;    // colour before the first frame (mod 16)
  uint16_t keys[16];  // held in frame n mod 16
  int32_t number;
  char stringArg[40];
  char playerName[kPlayerNameBytes];
  uint8_t pad;
};

// The talk and the bubble: where and how, then the frames with their keys.
struct TextBoxInput {
  uint8_t x;
  uint8_t y;
  uint16_t flags;  // the talk's flags
  int8_t width;    // the bubble's, in tiles (negative measures)
  int8_t height;   // the bubble's, in rows (negative measures)
  uint8_t mode;    // bits 0-1 the text-speed option; bit 2 sound effects off
  uint8_t frames;  // 1..256
  uint16_t keys[16];
};

// The talk's frame images.
constexpr uint32_t kTalkFrameTable = 0x08A90AE4;
constexpr int kTalkFrameCount = 25;

void BuildRom() {
  static RomBuilder rom;
  face_rom::PutTable(rom);
  std::vector<uint8_t> record(72, 0);
  record[5] = 6;
  record[8] = 3;
  const uint32_t glyph = rom.Add(record);
  for (const uint32_t table : {0x08798340u, 0x0879B248u}) {
    for (int code = 0x20; code < 0x80; ++code) rom.Put32(table + 4 * static_cast<uint32_t>(code), glyph);
  }
  const uint32_t image = rom.Add(EncodeLz77(std::vector<uint8_t>(32, 0x77)));
  for (int i = 0; i < kTalkFrameCount; ++i) rom.Put32(kTalkFrameTable + 4 * static_cast<uint32_t>(i), image);
  PlaceMessageTable(rom, {{0x825, "Yes"}, {0x826, "No"}, {0x827, "Buy"}, {0x828, "Sell"}});
  rom.Put32(0x08C00000, 0);
  rom.Install();
}

void RunDialogue(const uint8_t* data, size_t size) {
  if (size < sizeof(DialogueInput)) return;
  DialogueInput in;
  std::memcpy(&in, data, sizeof in);
  data += sizeof in;
  size -= sizeof in;

  ProcSystemInit();
  InitKeyState(gKeyState);
  ResetSpriteLists();
  for (Proc*& slot : gFaceSlots) slot = nullptr;
  SetFaceSlotLayout(nullptr);
  BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
  GameOptions() = static_cast<uint32_t>((in.mode >> 1 & 3) << kOptionTextSpeedFirst) |
                  (in.mode & 8 ? kOptionSoundEffectsOff : 0);
  gDialogue = {};
  if (in.mode & 1) {
    SetupSpriteDialogueLines(512, in.lines % 5, 2);
  } else {
    SetupDialogueLines(0x80, in.lines % 5, true);
  }
  SetDialogueNumberArg(in.number);
  in.stringArg[sizeof in.stringArg - 1] = 0;
  SetDialogueStringArg(in.stringArg);
  std::memcpy(gPlayState.playerName, in.playerName, sizeof in.playerName);

  char* text = gMessageTextArea.decoded;
  std::memset(text, 0, sizeof gMessageTextArea.decoded);
  std::memcpy(text, data, size < sizeof gMessageTextArea.decoded ? size : sizeof gMessageTextArea.decoded);
  OpenDialogue(1, 1, text, nullptr);
  SetDialogueFlags(in.flags);
  SetDialogueSpeed(in.speed);
  SetDialogueSpeakerSlot(in.speaker % 9 == 8 ? kDialogueNoSpeaker : in.speaker % 9);
  SetDialogueTextColor(in.options % 16);

  const int frames = 1 + in.frames;
  for (int frame = 0; frame < frames; ++frame) {
    FeedKeyState(gKeyState, in.keys[frame % 16]);
    TickPlayFrameCounter();
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[0]);
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[5]);
    if (IsDialogueHalted() && frame % 8 == 7) ResumeDialogue();
    if (!IsDialogueRunning()) break;
  }
  CloseDialogue();
  ClearTalkAndFaces();
}

// Reads the text-box header and copies the text after it, ended, to `text`;
// false when the input is too short.
bool ReadTextBoxInput(const uint8_t* data, size_t size, TextBoxInput* in, char* text, size_t room) {
  if (size < sizeof *in) return false;
  std::memcpy(in, data, sizeof *in);
  data += sizeof *in;
  size -= sizeof *in;
  const size_t bytes = size < room - 1 ? size : room - 1;
  std::memcpy(text, data, bytes);
  text[bytes] = 0;
  ProcSystemInit();
  InitKeyState(gKeyState);
  ResetSpriteLists();
  InitDefaultFont();
  GameOptions() = static_cast<uint32_t>((in->mode & 3) << kOptionTextSpeedFirst) |
                  (in->mode & 4 ? kOptionSoundEffectsOff : 0);
  return true;
}

void RunTalk(const uint8_t* data, size_t size) {
  TextBoxInput in;
  static char text[kTalkTextBytes + 64];
  if (!ReadTextBoxInput(data, size, &in, text, sizeof text)) return;
  gTalkFlags = 0;
  StartTalkOnText(in.x % 32, in.y % 32, text, nullptr);
  SetTalkFlags(in.flags);
  const int frames = 1 + in.frames;
  for (int frame = 0; frame < frames; ++frame) {
    FeedKeyState(gKeyState, in.keys[frame % 16]);
    TickPlayFrameCounter();
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[0]);
    ProcRunTree(gProcTreeRoots[3]);
    if (!IsTalkRunning()) break;
  }
  EndTalk();
}

void RunBubble(const uint8_t* data, size_t size) {
  TextBoxInput in;
  // The bubble reads its text while it runs: it must outlive the run.
  static char text[kDecodedMessageBytes + 64];
  if (!ReadTextBoxInput(data, size, &in, text, sizeof text)) return;
  gBubble = {};
  StartBubbleTextString(in.x % 32, in.y % 32, in.width, in.height, text, 0, -1, nullptr);
  const int frames = 1 + in.frames;
  for (int frame = 0; frame < frames; ++frame) {
    FeedKeyState(gKeyState, in.keys[frame % 16]);
    TickPlayFrameCounter();
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
    if (!IsBubbleRunning()) break;
  }
  EndBubbleText();
  ProcRunTree(gProcTreeRoots[3]);
}

// The engines, picked by the first byte.
using EngineRun = void (*)(const uint8_t* data, size_t size);
constexpr EngineRun kEngines[] = {
    RunDialogue,  // 0
    RunTalk,      // 1
    RunBubble,    // 2
};

// Dialogue inputs whose texts use every code family, for an empty corpus.
void WriteSeeds(const char* directory) {
  const std::string texts[] = {
      std::string("\x08\x10\x01\xff\x0b\x10\x02\xff"
                  "Hello\x01there\x03\x02"
                  "Again\x80\x0a"
                  "moved\x03\x11",
                  36),
      "Pick\x18 after\x03\x19\x1a\x1b",
      "Num \x80\x05 str \x80\x06 name \x80\x20 col \x80\x01\x04x\x80\x21y\x03",
      "A\x04\x05\x06\x07\x81\x40"
      "B\x16\x17\x1c\x1d\x12\x13\x14\x15\x80\x04"
      "C\x80\x16\x80\x1c\x80\x25\x80\x24\x01\x01\x01"
      "D\x80\x30",
  };
  int n = 0;
  for (const std::string& text : texts) {
    for (const uint16_t flags : {0x0000, 0x0001, 0x00A0, 0x0012}) {
      DialogueInput in{};
      in.flags = flags;
      in.speed = static_cast<int8_t>(n % 3);
      in.lines = 2;
      in.mode = flags & 0x20 ? 1 : 0;
      in.speaker = 8;
      in.frames = 200;
      in.options = 1;
      for (int k = 0; k < 16; ++k) in.keys[k] = k % 4 == 0 ? 0x01 : k == 9 ? 0x10 : 0;
      in.number = 1234;
      std::strcpy(in.stringArg, "arg");
      std::strcpy(in.playerName, "name");
      std::vector<uint8_t> bytes(1, 0);
      const auto* header = reinterpret_cast<const uint8_t*>(&in);
      bytes.insert(bytes.end(), header, header + sizeof in);
      bytes.insert(bytes.end(), text.begin(), text.end());
      WriteFuzzSeed(directory, n++, bytes);
    }
  }

  // The talk (engine 1) and the bubble (engine 2) on texts with key waits,
  // colours, a name plate, pauses and long lines.
  const std::string boxTexts[] = {
      "Hello there\x01second line\x02"
      "After\x03",
      "\x80\x23Name\x01Spoken\x04\x05 slow\x80\x01\x04quick\x03\x02more\x01\x01\x01"
      "end",
      std::string(300, 'i') + "\x01" + std::string(80, 'W'),
      "\x80\x20 \x80\x21\x80\x22\x10\x11\x18\x19\x12\x80\x04\x81\x40",
  };
  for (const uint8_t engine : {1, 2}) {
    for (const std::string& text : boxTexts) {
      for (const int variant : {0, 1}) {
        TextBoxInput in{};
        in.x = static_cast<uint8_t>(variant ? 2 : 12);
        in.y = static_cast<uint8_t>(variant ? 18 : 4);
        in.flags = static_cast<uint16_t>(variant ? 0x0007 : 0);
        in.width = static_cast<int8_t>(variant ? -1 : 20);
        in.height = static_cast<int8_t>(variant ? -1 : 4);
        in.mode = static_cast<uint8_t>(variant ? 4 : 3);
        in.frames = 250;
        for (int k = 0; k < 16; ++k) in.keys[k] = k % 3 == 0 ? 0x01 : k == 7 ? 0x02 : 0;
        std::vector<uint8_t> bytes(1, engine);
        const auto* header = reinterpret_cast<const uint8_t*>(&in);
        bytes.insert(bytes.end(), header, header + sizeof in);
        bytes.insert(bytes.end(), text.begin(), text.end());
        WriteFuzzSeed(directory, n++, bytes);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnsureConsoleReady();
  InstallFastRoutines();
  BuildRom();
  if (const char* seeds = std::getenv("KVD_FUZZ_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  kEngines[data[0] % std::size(kEngines)](data + 1, size - 1);
  return 0;
}
