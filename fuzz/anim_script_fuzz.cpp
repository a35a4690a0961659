// The animation script interpreter and the command executor on arbitrary
// data: a room of ROM bytes (scripts, sprite lists, compressed sheets and a
// section table, all from the input) and the four battle instances' fields,
// the round table and the set-up values the executor reads (the header
// below). Both sides' script buffers take the room's first bytes, as the
// loader would unpack them. The instances then run for a bounded number of
// battle frames with the sound, quake and sheet processes they start.
//
// Seeds: KVD_FUZZ_SEEDS=<directory> writes inputs made with the tests'
// animation-set writer there and exits (fuzz/run.sh does it for an empty
// corpus).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "battleanim/efx_framework.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "fuzz/fuzz_seed.h"
#include "port/core/fresh_state.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kRoom = 0x08200000;
constexpr uint32_t kRoomBytes = 0x8000;
constexpr int kMaxFrames = 96;
constexpr size_t kSongTableBytes = 8 * 1024;

struct InstanceFields {
  uint16_t pcWord;  // script start: room word, mod the room
  int16_t x, y;
  uint16_t oamBase;
  uint16_t round;
  uint16_t roundState;
  uint16_t signal;  // bits 12-15 of control
  uint8_t mode;
  uint8_t commandCount;
  uint8_t commands[kAnimCommandQueueBytes];
  uint8_t state;  // hidden and frozen bits
};

struct Input {
  uint8_t frames;
  uint8_t flags;  // 1 set-up phase, 2 arena, 4 HP bars busy, 8 effect release
  uint8_t distance;
  uint8_t spellStage;
  uint16_t scriptBytes[kBattleSides];  // of the room's first bytes, per side
  uint16_t rounds[kRoundTableSize];
  uint16_t roundHp[kRoundHpSize];
  uint16_t hpIndex[kBattleSides];
  uint16_t animId[kBattleSides];
  int16_t terrain[kBattleSides];
  int16_t classSize[kBattleSides];
  InstanceFields slots[kBattleAnimSlotCount];
};

RomBuilder* gRom;

void BuildRom() {
  // The image reaches past the room, so all of it counts as installed ROM.
  gRom = new RomBuilder();
  gRom->Put8(kRoom + kRoomBytes - 1, 0);
  // A song table of empty songs on the first player for every id a battle
  // sound can take (the ROM reads as open bus where nothing was written).
  gRom->PutBytes(kSongTableAddress, std::vector<uint8_t>(kSongTableBytes, 0));
  gRom->Install();
}

AnimInstance* MakeInstance(int slot, const InstanceFields& fields) {
  const int side = slot / 2;
  const uint32_t pc = kRoom + 4u * (fields.pcWord % (kRoomBytes / 4));
  AnimInstance* anim = CreateAnim(ConsoleAddress<const uint32_t>(pc), 100 - slot);
  anim->x = fields.x;
  anim->y = fields.y;
  anim->oamBase = fields.oamBase;
  anim->round = fields.round;
  anim->roundState = fields.roundState;
  anim->control =
      static_cast<uint16_t>((fields.signal & kAnimSignalMask) | kAnimControlBattleUnit |
                            (side ? kAnimControlRight : 0) | (slot & 1 ? kAnimControlSecondLayer : 0));
  anim->mode = fields.mode;
  // The interpreter keeps the count within the queue; the executor guards it.
  anim->commandCount = fields.commandCount;
  std::memcpy(anim->commands, fields.commands, sizeof anim->commands);
  anim->state =
      static_cast<uint16_t>(kAnimStateInUse | (fields.state & (kAnimStateHidden | kAnimStateFrozen)));
  anim->sheetBuffer = BattleSheetBuffer(side);
  anim->spriteBase = kRoom;
  return anim;
}

void RunInput(const Input& header, const uint8_t* room, size_t roomBytes) {
  ResetGameState();
  ProcSystemInit();
  SoundInit();
  ClearAllAnims();
  ClearVramTransferQueue();
  SplitSpriteBuffer(0);
  UploadSpriteTail();
  ForgetLoadedAnimSheets();
  gEfxFlags = {};
  SetRomReadOnly(false);
  std::memset(ConsoleAddress<uint8_t>(kRoom), 0, kRoomBytes);
  std::memcpy(ConsoleAddress<uint8_t>(kRoom), room, roomBytes);
  SetRomReadOnly(true);

  BattleAnimSetup& setup = gBattleAnimSetup;
  std::memcpy(setup.rounds, header.rounds, sizeof setup.rounds);
  std::memcpy(setup.roundHp, header.roundHp, sizeof setup.roundHp);
  for (int side = 0; side < kBattleSides; ++side) {
    setup.hpIndex[side] = header.hpIndex[side];
    setup.animId[side] = header.animId[side];
    setup.gauge.terrainId[side] = header.terrain[side];
    setup.gauge.classSize[side] = header.classSize[side];
    setup.sideAnimated[side] = 1;
    const uint32_t bytes = std::min<uint32_t>(header.scriptBytes[side], kBattleScriptBufferBytes);
    std::memcpy(BattleScriptBuffer(side), room, std::min<size_t>(bytes, roomBytes));
    gBattleAnimScriptBytes[side] = bytes;
    gBattleAnimSectionTable[side] = ConsoleAddress<const uint32_t>(kRoom);
  }
  setup.state.distanceMode = header.distance;
  setup.arenaBattle = header.flags & 2 ? 1 : 0;
  gBattleSetupPhase = header.flags & 1;
  gEfxFlags.efxCommandRelease = header.flags & 8 ? 1 : 0;
  SetSpellCommandStage(header.spellStage % 4);
  gEfxFlags.efxHpBarBusy = header.flags & 4 ? 1 : 0;
  for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
    gBattleAnimSlots[slot] = MakeInstance(slot, header.slots[slot]);
  }

  const int frames = 1 + header.frames % kMaxFrames;
  for (int frame = 0; frame < frames; ++frame) {
    ClearSoundPlayedFlag();
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[1]);
    SplitSpriteBuffer(0);
    UploadSpriteTail();
    RunAnimScripts();
    ExecuteAnimCommands();
    RunVramTransferQueue();
  }
  ClearAllAnims();
  for (AnimInstance*& slot : gBattleAnimSlots) slot = nullptr;
  ProcSystemInit();
}

// Seeds: the room holds a section table (12 offsets into the room), then
// an attack, a dodge and a standby script with the commands the executor
// acts on, a sprite list and a compressed sheet.
void WriteSeeds(const char* directory) {
  std::vector<uint8_t> room(0x1000, 0);
  const uint32_t listOffset = 0x800;
  const uint32_t sheetOffset = 0x900;
  const std::vector<uint8_t> sheet = EncodeLz77(std::vector<uint8_t>(0x2000, 0x11));
  std::copy(sheet.begin(), sheet.end(), room.begin() + sheetOffset);
  const std::vector<uint8_t> list =
      AnimSpriteListWriter().Affine(256, 0, 0, 256).Square(2, 0, -16, -32).Bytes();
  std::copy(list.begin(), list.end(), room.begin() + listOffset);
  const uint32_t sheetAddress = kRoom + sheetOffset;
  AnimScriptWriter attack;
  attack.FrameWithSheet(2, 1, sheetAddress, listOffset)
      .Command(4)
      .Command(26)
      .Command(31)
      .Command(27)
      .Command(6)
      .Command(7)
      .Command(61)
      .Command(5)
      .Command(19)
      .Command(1)
      .Command(24)
      .Command(13)
      .End();
  AnimScriptWriter dodge;
  dodge.FrameWithSheet(2, 3, sheetAddress, listOffset).Command(3).Command(57).Command(1).Command(13).End();
  AnimScriptWriter standby;
  standby.FrameWithSheet(1, 0, sheetAddress, listOffset)
      .FrameWithSheet(1, 0, sheetAddress, listOffset)
      .Frame(kRoom + listOffset, 3)
      .Loop()
      .End();
  const uint32_t offsets[3] = {0x40, 0x200, 0x400};
  const AnimScriptWriter* scripts[3] = {&attack, &dodge, &standby};
  for (int s = 0; s < 3; ++s) {
    const std::vector<uint32_t> words = scripts[s]->Resolve(kRoom + offsets[s]);
    std::memcpy(room.data() + offsets[s], words.data(), 4 * words.size());
  }
  constexpr int kSectionScript[kBattleAnimSectionCount] = {0, 2, 0, 2, 0, 0, 1, 1, 2, 2, 2, 0};
  for (int section = 0; section < kBattleAnimSectionCount; ++section) {
    std::memcpy(room.data() + 4 * section, &offsets[kSectionScript[section]], 4);
  }
  for (int variant = 0; variant < 4; ++variant) {
    Input header{};
    header.frames = 90;
    header.flags = static_cast<uint8_t>(variant == 1 ? 1 : variant == 2 ? 8 : 0);
    header.distance = static_cast<uint8_t>(variant);
    header.scriptBytes[0] = header.scriptBytes[1] = 0x1000;
    const uint16_t rounds[] = {0, 6, 6, 0, 1, 4, 0xFFFF};
    std::fill(std::begin(header.rounds), std::end(header.rounds), 0xFFFF);
    std::copy(std::begin(rounds), std::end(rounds), header.rounds);
    const uint16_t hp[] = {20, 20, 15, 17, 10};
    std::fill(std::begin(header.roundHp), std::end(header.roundHp), 0xFFFF);
    std::copy(std::begin(hp), std::end(hp), header.roundHp);
    header.terrain[0] = 20;
    header.classSize[1] = 12;
    header.animId[variant & 1] = 189;
    for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
      InstanceFields& fields = header.slots[slot];
      fields.pcWord = static_cast<uint16_t>(offsets[2] / 4);
      fields.x = static_cast<int16_t>(slot < 2 ? 92 : 148);
      fields.y = 88;
      fields.oamBase = slot < 2 ? kLeftAnimOamBase : kRightAnimOamBase;
      fields.mode = 6;
      fields.roundState = slot % 2 ? 0 : kRoundStateFirstRound;
      fields.signal = kAnimSignalEnd;
    }
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    bytes.insert(bytes.end(), room.begin(), room.end());
    WriteFuzzSeed(directory, variant, bytes);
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
  RunInput(header, data + sizeof header, std::min<size_t>(size - sizeof header, kRoomBytes));
  return 0;
}
