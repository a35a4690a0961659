// Save memory from a file made elsewhere: a sound 64 KB image (game slot,
// two suspend blocks, an extra map) patched by the input, with every block
// checksum fixed up afterwards so that the damage reaches past the
// checksums. The image then goes through start-up, the validity queries,
// both loads, the extra-map loader, a map rebuild on a synthetic chapter,
// a chapter resumed from the suspend (on the synthetic chapter or the extra
// map) and chapter 127's map built after other users of the work buffer.
// The file menu reads the same image first: its panels, entries and the
// slots' leaders. Last, the link arena's block (two stored teams) goes
// through the readers of the lobby, the team list with its unit panel,
// practice, the linked mode (its own team and a partner's units taken from
// the same bytes) and the rankings.
// The input is a list of patches: offset (16 bits), length, bytes. An input
// that writes version 0x40603 at byte 8 turns the image into one of the
// previous layout, which the start-up conversion rewrites first.
//
// Seeds: KVD_FUZZ_SEEDS=<directory> writes such previous-layout inputs and
// damaged arena blocks there and exits (fuzz/run.sh does it for an empty
// corpus).
//
// An input goes through every reader above and a chapter resumed, so the
// fixed-input gate runs fewer of them than of the plain readers':
// KVD_FUZZ_GATE_RUNS=3000.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/core/save_header.h"
#include "engine/graphics/numbers.h"
#include "flow/chapter_start.h"
#include "link/arena_linked.h"
#include "link/arena_practice.h"
#include "link/arena_results.h"
#include "link/arena_rules.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_packets.h"
#include "port/core/memory_map.h"
#include "port/core/rom_image.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/save/extra_map.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/save/save_migrate.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "screens/bonus_items.h"
#include "screens/extras_menu.h"
#include "screens/save_menu.h"
#include "screens/sound_room.h"

namespace {

constexpr uint32_t kRomBytes = 0x00FB0000;
constexpr uint32_t kFreeSpace = 0x08100000;
constexpr uint32_t kMapWidth = 15;
constexpr uint32_t kMapHeight = 10;
// The map interface sheets, one address per language: the sheet is unpacked
// into the work buffer, as on a resume.
constexpr uint32_t kMapUiSheets = 0x087AB704;
constexpr uint32_t kMapUiSheetBytes = 0x2400;

std::vector<uint8_t> gRom;
uint32_t gRomCursor = kFreeSpace;
std::vector<uint8_t> gBaseImage;
ChapterInfo gChapter0;

void Put(uint32_t address, const void* bytes, size_t size) {
  std::memcpy(&gRom[address - kRomBase], bytes, size);
}

uint32_t Add(const std::vector<uint8_t>& bytes) {
  const uint32_t at = gRomCursor;
  Put(at, bytes.data(), bytes.size());
  gRomCursor += (static_cast<uint32_t>(bytes.size()) + 3) & ~3u;
  return at;
}

// Kind 0 data: the size field counts the 4 header bytes.
std::vector<uint8_t> Raw(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out(4 + bytes.size());
  const uint32_t header = static_cast<uint32_t>(out.size()) << 8;
  std::memcpy(out.data(), &header, 4);
  std::memcpy(out.data() + 4, bytes.data(), bytes.size());
  return out;
}

std::vector<uint8_t> MapBytes(uint32_t width, uint32_t height) {
  std::vector<uint8_t> map(2 + 2 * width * height, 0);
  map[0] = static_cast<uint8_t>(width);
  map[1] = static_cast<uint8_t>(height);
  for (uint32_t cell = 0; cell < width * height; ++cell)
    map[2 + 2 * cell] = static_cast<uint8_t>(4 * (cell % 16));
  return map;
}

void PutAsset(int index, uint32_t address) {
  Put(kChapterAssetTable + 4 * static_cast<uint32_t>(index), &address, 4);
}

void BuildRom() {
  gRom.assign(kRomBytes, 0);
  const uint32_t name = Add({'F', '0', '0', 0});
  std::vector<uint8_t> config(0x2000 + 64, 0);
  for (int n = 0; n < 64; ++n) config[0x2000 + static_cast<size_t>(n)] = static_cast<uint8_t>(n % 40);
  PutAsset(1, Add(Raw(std::vector<uint8_t>(64, 0x11))));
  PutAsset(2, Add(std::vector<uint8_t>(320, 0x22)));
  PutAsset(3, Add(Raw(config)));
  PutAsset(4, Add(Raw(MapBytes(kMapWidth, kMapHeight))));
  PutAsset(5, Add({0xFF, 0, 0, 0}));
  // Units 1, 2 and 51 are all lords: one more than the bonus screen offers.
  for (int character : {1, 2, 51}) {
    CharacterSheet sheet{};
    sheet.number = static_cast<uint8_t>(character == 2 ? 15 : 1);
    Put(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CharacterSheetOf(character))), &sheet,
        sizeof sheet);
  }
  // Class 1 for every unit, with its number so that it survives packing.
  ClassSheet classSheet{};
  classSheet.number = 1;
  Put(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ClassSheetOf(1))), &classSheet, sizeof classSheet);
  PutAsset(6, Add({0, 0, 0, 0}));
  const uint32_t sheet = Add(Raw(std::vector<uint8_t>(kMapUiSheetBytes, 0xA5)));
  for (uint32_t language = 0; language < 8; ++language) Put(kMapUiSheets + 4 * language, &sheet, 4);
  gChapter0 = {};
  gChapter0.tilesetAsset = 1;
  gChapter0.paletteAsset = 2;
  gChapter0.tileConfigAsset = 3;
  gChapter0.mapAsset = 4;
  gChapter0.mapChangesAsset = 5;
  gChapter0.eventDataAsset = 6;
  uint8_t record[kRomChapterRecordSize];
  std::memcpy(record, &name, 4);
  std::memcpy(record + 4, reinterpret_cast<const uint8_t*>(&gChapter0) + 8, kRomChapterRecordSize - 4);
  Put(kRomChapterTable, record, sizeof record);
  WriteRomImage(gRom.data(), gRom.size());
}

void Put64(std::vector<uint8_t>& bytes, uint32_t at, uint64_t value) { std::memcpy(&bytes[at], &value, 8); }

// A sound extra-map block with raw chapter data naming chapter 0's assets.
void StoreExtraMap() {
  constexpr uint32_t kRecordAt = 112, kNameAt = kRecordAt + 152, kTitleAt = kNameAt + 8,
                     kChangesAt = kTitleAt + 8, kEventsAt = kChangesAt + 16, kAreaBytes = kEventsAt + 8;
  std::vector<uint8_t> area(kAreaBytes, 0);
  Put64(area, 0, kExtraChapterAreaAddress + kRecordAt);
  Put64(area, 8, kExtraChapterAreaAddress + kChangesAt);
  Put64(area, 16, kExtraChapterAreaAddress + kEventsAt);
  Put64(area, 24, kExtraChapterAreaAddress + kTitleAt);
  Put64(area, kRecordAt, kExtraChapterAreaAddress + kNameAt);
  std::memcpy(&area[kRecordAt + 8], reinterpret_cast<const uint8_t*>(&gChapter0) + 8, 8);
  std::memcpy(&area[kNameAt], "X01", 4);
  std::memcpy(&area[kTitleAt], "Far", 4);
  area[kChangesAt] = 0x80;
  const std::vector<uint8_t> map = Raw(MapBytes(4, 3));
  const std::vector<uint8_t> record = Raw(area);
  std::vector<uint8_t> block(kExtraMapBlockBytes, 0);
  ExtraMapHeader header{};
  std::memcpy(header.magic, "XMAP", 4);
  header.version = kExtraMapVersion;
  header.id = 7;
  header.mapOffset = kExtraMapHeaderBytes;
  header.mapLength = static_cast<uint16_t>(map.size());
  header.recordOffset = static_cast<uint32_t>(kExtraMapHeaderBytes + map.size());
  header.recordLength = static_cast<uint16_t>(record.size());
  header.length = static_cast<uint16_t>(header.recordOffset + record.size() - 8);
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(&block[header.mapOffset], map.data(), map.size());
  std::memcpy(&block[header.recordOffset], record.data(), record.size());
  WriteSaveRam(block.data(), GetSaveBlockAddress(kExtraMapBlock), static_cast<int>(block.size()));
}

// Bonus rows no game writes: a label running into the next record with no
// zero, a kind past the songs, new song bonuses; the heard songs half set.
void StoreHostileBonusRows() {
  uint8_t block[kBonusRecordBytes + 2] = {};
  for (int k = 0; k < kBonusRecordCount; ++k) {
    uint8_t* record = block + k * kBonusRecordSize;
    record[0] = static_cast<uint8_t>(1 + k % 3);
    record[1] = static_cast<uint8_t>(k % 2 ? 9 : k % 5);
    record[2] = static_cast<uint8_t>(150 + k);
    std::memset(record + 3, 'A' + k, kBonusLabelBytes);
  }
  WriteSaveAuxRecord(block);
  for (int song = 0; song < 256; song += 2) SetUnlockRecordBit(nullptr, song);
}

void BuildBaseImage() {
  ProbeSaveRam();
  InitSaveRamFirstTime();
  WipeAllUnitRecords();
  for (int id : {1, 2, 51, 0x81, 0x82, 0x41}) {
    MapUnit* unit = UnitBySlot(id);
    unit->character = CharacterSheetOf(id);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(id % kMapWidth);
    unit->y = static_cast<uint8_t>(id % kMapHeight);
    unit->maxHp = unit->hp = 20;
  }
  gTrapList[0] = {3, 3, kTrapLight, {2, 0, 0, 0, 0}};
  gTrapList[1] = {4, 4, kTrapHiddenTile, {0, 0, 0, 0, 0}};
  gPlayState.chapter = 0;
  SaveGame(0);
  SaveGame(1);
  SaveSuspendedGame(3);
  gPlayState.chapter = kExtraMapChapter;
  gPlayState.packedWord[2] = 7 << 5;  // extra-map id 7 in packed bits 21-30
  SaveSuspendedGame(3);
  StoreExtraMap();
  StoreHostileBonusRows();
  InitLinkArenaSave();
  const int members[kLinkArenaTeamUnits] = {1, 2, 51, 0x81, 0x41};
  MapUnit team[kLinkArenaTeamUnits];
  for (int k = 0; k < kLinkArenaTeamUnits; ++k) team[k] = *UnitBySlot(members[k]);
  const char names[2][kLinkArenaNameBytes] = {"Alder", "Fourteen chars"};
  WriteLinkArenaTeam(0, team, names[0]);
  WriteLinkArenaTeam(3, team, names[1]);
  gBaseImage.assign(ConsoleAddress<uint8_t>(kSaveRamBase),
                    ConsoleAddress<uint8_t>(kSaveRamBase) + kSaveRamSize);
}

uint8_t* Image(uint32_t offset) { return ConsoleAddress<uint8_t>(kSaveRamBase + offset); }

void FixChecksums() {
  SaveHeader header;
  std::memcpy(&header, Image(0), sizeof header);
  header.checksum = SumPlusXorHalfwords(&header, 40);
  std::memcpy(Image(0), &header, sizeof header);
  for (int index = 0; index < kSaveBlockCount; ++index) {
    SaveBlockInfo info;
    std::memcpy(&info, Image(kSaveBlockTableOffset + 16 * index), sizeof info);
    if (info.size > 8192 || info.offset + info.size > kSaveRamUsedSize) continue;
    info.checksum = SumAndXorHalfwords(Image(info.offset), info.size);
    std::memcpy(Image(kSaveBlockTableOffset + 16 * index), &info, sizeof info);
  }
  // The bonus block and the heard songs, so that damage reaches their readers.
  const uint16_t bonusSum = SumPlusXorHalfwords(Image(kBonusRecordsOffset), 160);
  std::memcpy(Image(kBonusRecordsOffset + 320), &bonusSum, 2);
  const uint16_t songsSum = SumPlusXorHalfwords(Image(kHeardSongsOffset), 16);
  std::memcpy(Image(kHeardSongsOffset + 32), &songsSum, 2);
  uint8_t* block = Image(0x7400);
  uint16_t length;
  std::memcpy(&length, block + 4, 2);
  if (8u + length <= kExtraMapBlockBytes) {
    uint16_t sum = 0;
    for (uint32_t i = 0; i < length / 2u; ++i)
      sum = static_cast<uint16_t>(sum + (block[8 + 2 * i] | block[9 + 2 * i] << 8));
    std::memcpy(block + 6, &sum, 2);
  }
}

// Seed inputs: game slot 0 and a list of patches.
struct Patch {
  uint16_t offset;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> SeedInput(uint8_t slot, const std::vector<Patch>& patches) {
  std::vector<uint8_t> input = {slot};
  for (const Patch& patch : patches) {
    input.push_back(static_cast<uint8_t>(patch.offset));
    input.push_back(static_cast<uint8_t>(patch.offset >> 8));
    input.push_back(static_cast<uint8_t>(patch.bytes.size()));
    input.insert(input.end(), patch.bytes.begin(), patch.bytes.end());
  }
  return input;
}

void WriteSeedFiles(const char* directory, const char* prefix,
                    const std::vector<std::vector<uint8_t>>& seeds) {
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = std::string(directory) + "/" + prefix + std::to_string(i);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(seeds[i].data(), 1, seeds[i].size(), file);
    std::fclose(file);
  }
}

// Previous-layout images: the version alone; old chapter bytes on every
// side of the renumbering in the five old play states; odd block kinds in
// the old table; damaged old records; and a version next to the old one,
// which is left alone.
void WriteSeeds(const char* directory) {
  const Patch oldVersion = {8, {0x03, 0x06, 0x04, 0x00}};
  const std::vector<std::vector<uint8_t>> seeds = {
      SeedInput(0, {oldVersion}),
      SeedInput(1, {oldVersion,
                    {212 + 14, {5}},
                    {8236 + 14, {20}},
                    {16260 + 14, {21}},
                    {19752 + 14, {0x80}},
                    {23244 + 14, {33}}}),
      SeedInput(2, {oldVersion, {100 + 6, {255}}, {116 + 6, {7}}, {148 + 6, {0}}, {164 + 6, {3}}}),
      SeedInput(0, {oldVersion, {28900, {1, 2, 3, 4, 5, 6, 7, 8}}, {29104, {0xFF, 0xFF, 0xFF, 0xFF}}}),
      SeedInput(0, {{8, {0x02, 0x06, 0x04, 0x00}}}),
  };
  // The arena block: a classless unit in a stored team and in an unnamed
  // slot, a ranking name without its end and the largest score, every rule.
  const uint32_t arena = GetSaveBlockAddress(kLinkArenaBlock) - kSaveRamBase;
  auto at = [arena](uint32_t offset) { return static_cast<uint16_t>(arena + offset); };
  const uint32_t unit2 = kLinkArenaTeamUnitsOffset + 2 * kSavedUnitBytes;
  const std::vector<std::vector<uint8_t>> arenaSeeds = {
      SeedInput(0, {{at(unit2), {0x00}}}),
      SeedInput(0, {{at(3 * kLinkArenaTeamBytes + unit2), {0x00}}, {at(3 * kLinkArenaTeamBytes), {0}}}),
      SeedInput(0, {{at(kLinkArenaRankingOffset), {0xFF, 0xFF, 0xFF, 0xFF, 'N', 'N', 'N', 'N', 'N', 'N',
                                                   'N',  'N',  'N',  'N',  'N', 'N', 'N', 'N', 'N', 'N'}},
                    {at(kLinkArenaSettingsOffset), {0xFF, 0xFF}}}),
  };
  WriteSeedFiles(directory, "previous-layout-", seeds);
  WriteSeedFiles(directory, "arena-", arenaSeeds);
}

// The arena's readers; `pick` chooses the slots and the rules.
void ReadArenaBlock(uint8_t pick) {
  ProcSystemInit();
  // The lobby and the rules.
  FindFirstLinkArenaTeam(nullptr);
  ReadArenaSettingsToWork();
  LoadArenaRulesFromSettings();
  // The team list: each slot's units in its row's unit records, drawn by
  // the unit panel.
  WipeAllUnitRecords();
  for (int slot = 0; slot < kLinkArenaTeamSlots; ++slot) {
    char name[kLinkArenaNameBytes];
    MapUnit units[kLinkArenaTeamUnits];
    ReadLinkArenaTeamName(slot, name);
    ReadLinkArenaTeam(slot, units, name);
    for (int k = 0; k < kLinkArenaTeamUnits; ++k)
      CopyUnitRecordKeepId(&units[k], UnitBySlot(slot * kLinkArenaTeamUnits + 1 + k));
  }
  StartTeamUnitPanel(ProcTree(3), 152, 40, 0, 200);
  ProcRunTree(gProcTreeRoots[3]);
  ProcSystemInit();
  // Practice with four teams.
  gLinkArena.practiceOpponents = 2;
  for (int i = 0; i < 4; ++i)
    gLinkArena.practiceTeamSlots[i] = static_cast<uint8_t>((pick + i) % kLinkArenaTeamSlots);
  gLinkArena.rulesByte = static_cast<uint8_t>(pick >> 5);
  SetupPracticeTeams();
  // The linked mode: the own team, and a partner sending another slot's bytes.
  gLinkArena.chosenTeamSlot = static_cast<uint8_t>(pick % kLinkArenaTeamSlots);
  gLinkState->ownId = 0;
  gLinkState->activeMask = 3;
  LoadOwnArenaTeamForLink();
  uint8_t partner[kLinkArenaTeamBytes + 4] = {};
  ReadLinkArenaTeamSlot((pick + 3) % kLinkArenaTeamSlots, partner);
  for (int k = 0; k < kLinkArenaTeamUnits; ++k)
    TakeLinkedUnitCommand(1, partner + kLinkArenaTeamUnitsOffset + k * kSavedUnitBytes,
                          kLinkedUnitCommandBytes);
  // The rankings, with a result entered.
  ReadLinkArenaRanking(gArenaRanking);
  TallyArenaResults(pick & 3, (pick >> 2) & 3, (pick >> 4) & 1, pick * 37u);
  WriteLinkArenaRanking(gArenaRanking);
  ReadLinkArenaRanking(gArenaRanking);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!MapConsoleMemory()) std::abort();
  if (const char* seeds = std::getenv("KVD_FUZZ_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  BuildRom();
  if (LoadChapterTable() != 1) std::abort();
  BuildBaseImage();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::memcpy(Image(0), gBaseImage.data(), gBaseImage.size());
  const int slot = size > 0 ? data[0] % 3 : 0;
  for (size_t at = 1; at + 3 <= size;) {
    const uint32_t offset = static_cast<uint32_t>(data[at] | data[at + 1] << 8);
    size_t length = data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    if (length > kSaveRamSize - offset) length = kSaveRamSize - offset;
    std::memcpy(Image(offset), data + at, length);
    at += length;
  }
  FixChecksums();

  ProbeSaveRam();
  SaveMigrate();
  InitSaveRamFirstTime();
  for (int index = 0; index < kSaveBlockCount; ++index) IsSaveBlockValid(index);
  PlayState state;
  uint8_t worldMap[34];
  for (int entry = 0; entry < 3; ++entry) {
    ReadSavedPlayState(entry, &state);
    ReadSavedWorldMapState(entry, worldMap);
    SlotHasPermanentFlag138(entry);
  }
  AnySaveExists();
  AnyGameSlotStarted();
  ReadSuspendPlayState(3, &state);
  IsExtraMapBlockValid();

  // The file menu's readers: the panels, the suspend's slot, the entries
  // and each slot's leader.
  SaveMenuState menu{};
  menu.resumeState = kResumeOffered;
  for (int entry = 0; entry <= 3; ++entry) ReadSaveSlotHeader(entry, &menu);
  BuildTitleMenuEntries(&menu);
  for (int entry = 0; entry < 3; ++entry) {
    if (ReadSaveSlotLeaderInfo(entry) == 0) continue;
    GetSaveSlotLocationName();
    GetSaveSlotLeaderLevel();
  }

  if (IsSaveBlockInPlace(slot, kSaveKindGameSlot)) LoadGame(slot);

  // The extras' readers on the loaded game: the bonus list with its
  // recipients, the sound room's songs, the slots' marks and the suspend's
  // owner.
  int extrasCount = 0;
  BuildExtrasBits(&extrasCount);
  for (int entry = 0; entry < 3; ++entry) ReadSlotMarks(entry);
  ReadSuspendOwnerSlot();
  LoadBonusList();
  for (uint32_t row = 0; row < gBonusListLength; ++row) {
    char label[kBonusLabelBytes + 1];
    CopyBonusLabel(BonusRecordOf(static_cast<int>(row)), label);
    BonusRowColor(static_cast<int>(row));
  }
  BonusClaimState claim{};
  BuildRecipientList(&claim);
  SoundRoomState room{};
  BuildSoundRoomList(&room);
  ShuffleSoundRoomPlaylist(&room);

  if (IsSuspendSaveValid(3)) LoadSuspendedGame(3);
  LoadExtraMapBlock();

  gPlayState.chapter = 0;
  ClearTrapList();
  InitChapterMap(0);
  // The units and traps a load left, on the synthetic chapter's map.
  if (IsSuspendSaveValid(3)) LoadSuspendedGame(3);
  RefreshUnitAndFogMaps();

  // The suspend resumed as the game controller does it. The ROM holds only
  // chapter 0, so any other chapter but the extra map stands for it.
  ProcSystemInit();
  if (IsSuspendSaveValid(3)) {
    LoadSuspendedGame(3);
    if (gPlayState.chapter != kExtraMapChapter) gPlayState.chapter = 0;
    static const ProcCommand kController[] = {ProcCmdHalt(), ProcCmdEnd()};
    ResumeChapterFromSuspend(ProcSpawn(kController, 3));
    ProcSystemInit();
  }

  // Chapter 127's map after the work buffer served others in between.
  LoadExtraMapBlock();
  if (ExtraMapDataAddress() != 0) {
    std::memset(SharedWorkBuffer(), size > 1 ? data[1] : 0xA5, kMapUiSheetBytes);
    gPlayState.chapter = kExtraMapChapter;
    SaveSuspendedGame(3);
    ClearTrapList();
    InitChapterMap(kExtraMapChapter);
  }

  ReadArenaBlock(size > 2 ? data[2] : 0);
  return 0;
}
