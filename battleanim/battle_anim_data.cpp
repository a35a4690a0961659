#include "battleanim/battle_anim_data.h"

#include <cstring>

#include "port/core/memory_map.h"

BattleAnimEntry gBattleAnimEntries[kBattleAnimEntryCount];
BattleAnimPaletteEntry gBattleAnimPaletteTable[kBattleAnimPaletteCount];
uint8_t gCharacterPaletteClasses[kCharacterPaletteRows][kCharacterPaletteSlots];
uint8_t gCharacterPaletteIndexes[kCharacterPaletteRows][kCharacterPaletteSlots];

namespace {

uint8_t gBattleAnimEntriesFound;
uint8_t gBattleAnimPaletteTableFound;

// --- Reading the ROM's tables ----------------------------------------------------

// The side buffers the compressed data are unpacked into.
constexpr uint32_t kScriptBufferBytes = 0x2A00;
constexpr uint32_t kSpriteBufferBytes = 0x5800;
constexpr uint32_t kPaletteBufferBytes = 160;

constexpr int kLabelFieldMinBytes = 12;
constexpr int kLabelFieldMaxBytes = 32;
constexpr int kRowPaddingMaxBytes = 12;  // unknown words a catalogue row may carry after its addresses

// The catalogue's first row as the supported edition has it.
constexpr char kFirstAnimLabel[] = "lorm_sp1";
constexpr uint32_t kFirstAnimAddresses[5] = {0x08C0B030, 0x08C0AC08, 0x08C0A3A4, 0x08C09B6C, 0x08C09B10};

// Where a catalogue row keeps its addresses, after the label field.
enum AnimRowAddress {
  kRowSections,
  kRowScript,
  kRowRightSprites,
  kRowLeftSprites,
  kRowPalettes,
  kRowAddresses
};

struct RomRowShape {
  int labelBytes;
  int rowBytes;
};

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A catalogue label: class code and sex letter, underscore, weapon code and a
// digit, ended within its field.
bool IsAnimLabel(const uint8_t* label, int fieldBytes) {
  int underscore = -1;
  int end = 0;
  while (end < fieldBytes && label[end] != 0) {
    const uint8_t c = label[end];
    if (c == '_') {
      if (underscore >= 0) return false;
      underscore = end;
    } else if (!IsLetter(c) && !IsDigit(c)) {
      return false;
    }
    ++end;
  }
  if (end == fieldBytes || underscore < 2 || end - underscore < 3) return false;
  return IsLetter(label[underscore - 1]) && IsLetter(label[underscore + 1]) && IsDigit(label[end - 1]);
}

// A palette set's label: printable text ended within its field.
bool IsPaletteLabel(const uint8_t* label, int fieldBytes) {
  int end = 0;
  while (end < fieldBytes && label[end] != 0) {
    if (label[end] < 0x20 || label[end] > 0x7E) return false;
    ++end;
  }
  return end > 0 && end < fieldBytes;
}

// Whether `address` holds LZ77 data that unpack into 1..`capacity` bytes.
bool IsLz77Within(uint32_t address, uint32_t capacity) {
  const uint8_t* at = RomData(address, 4);
  if (!at) return false;
  const uint32_t header = ReadUnaligned32(at);
  const uint32_t size = header >> 8;
  return (header >> 4 & 0xF) == 1 && size > 0 && size <= capacity;
}

bool IsLz77Exactly(uint32_t address, uint32_t size) {
  const uint8_t* at = RomData(address, 4);
  return at && (ReadUnaligned32(at) >> 4 & 0xF) == 1 && ReadUnaligned32(at) >> 8 == size;
}

bool IsAnimRow(const uint8_t* row, int labelBytes) {
  if (!IsAnimLabel(row, labelBytes)) return false;
  const uint8_t* at = row + labelBytes;
  return RomData(ReadUnaligned32(at + 4 * kRowSections), 4 * kBattleAnimSectionCount) != nullptr &&
         IsLz77Within(ReadUnaligned32(at + 4 * kRowScript), kScriptBufferBytes) &&
         IsLz77Within(ReadUnaligned32(at + 4 * kRowRightSprites), kSpriteBufferBytes) &&
         IsLz77Within(ReadUnaligned32(at + 4 * kRowLeftSprites), kSpriteBufferBytes) &&
         IsLz77Within(ReadUnaligned32(at + 4 * kRowPalettes), kPaletteBufferBytes);
}

// The shape of the catalogue starting at `records` (console address
// `address`), {0, 0} when it is not the catalogue's start. Only the first
// two rows are looked at.
RomRowShape AnimTableShape(const uint8_t* records, uint32_t address) {
  if (std::memcmp(records, kFirstAnimLabel, sizeof kFirstAnimLabel) != 0) return {0, 0};
  for (int label = kLabelFieldMinBytes; label <= kLabelFieldMaxBytes; label += 4) {
    if (!IsInstalledRomRange(address, static_cast<size_t>(label) + sizeof kFirstAnimAddresses)) break;
    bool same = true;
    for (int n = 0; n < kRowAddresses && same; ++n) {
      same = ReadUnaligned32(records + label + 4 * n) == kFirstAnimAddresses[n];
    }
    if (!same) continue;
    for (int row = label + 4 * kRowAddresses; row <= label + 4 * kRowAddresses + kRowPaddingMaxBytes;
         row += 4) {
      if (!IsInstalledRomRange(address, static_cast<size_t>(row) * kBattleAnimEntryCount)) break;
      if (IsAnimRow(records + row, label)) return {label, row};
    }
    return {0, 0};
  }
  return {0, 0};
}

// The shape of the palette sets' table: the label field that makes all 109
// rows a label and a 160-byte palette set.
RomRowShape PaletteTableShape(const uint8_t* records, uint32_t address) {
  for (int label = kLabelFieldMinBytes; label <= kLabelFieldMaxBytes; label += 4) {
    const int rowBytes = label + 4;
    if (!IsInstalledRomRange(address, static_cast<size_t>(rowBytes) * kBattleAnimPaletteCount)) break;
    bool all = true;
    for (int row = 0; row < kBattleAnimPaletteCount && all; ++row) {
      const uint8_t* at = records + row * rowBytes;
      all = IsPaletteLabel(at, label) && IsLz77Exactly(ReadUnaligned32(at + label), kPaletteBufferBytes);
    }
    if (all) return {label, rowBytes};
  }
  return {0, 0};
}

void CopyLabel(char* destination, const uint8_t* label, int fieldBytes) {
  std::memset(destination, 0, kBattleAnimLabelBytes);
  const int copied = fieldBytes < kBattleAnimLabelBytes - 1 ? fieldBytes : kBattleAnimLabelBytes - 1;
  std::memcpy(destination, label, static_cast<size_t>(copied));
}

}  // namespace

// --- ROM tables ----------------------------------------------------------------

bool BattleAnimEntryFingerprint(const uint8_t* records, uint32_t address) {
  const RomRowShape shape = AnimTableShape(records, address);
  if (shape.rowBytes == 0) return false;
  for (int id = 2; id < kBattleAnimEntryCount; ++id) {
    if (!IsAnimRow(records + id * shape.rowBytes, shape.labelBytes)) return false;
  }
  return true;
}

void BuildBattleAnimEntries(const uint8_t* records) {
  std::memset(gBattleAnimEntries, 0, sizeof gBattleAnimEntries);
  gBattleAnimEntriesFound = 0;
  if (!records) return;
  const RomRowShape shape =
      AnimTableShape(records, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(records)));
  if (shape.rowBytes == 0) return;
  gBattleAnimEntriesFound = 1;
  for (int id = 0; id < kBattleAnimEntryCount; ++id) {
    const uint8_t* row = records + id * shape.rowBytes;
    const uint8_t* at = row + shape.labelBytes;
    BattleAnimEntry& entry = gBattleAnimEntries[id];
    CopyLabel(entry.label, row, shape.labelBytes);
    entry.sectionOffsets = ConsoleAddress<const uint32_t>(ReadUnaligned32(at + 4 * kRowSections));
    entry.script = ConsoleAddress<const uint8_t>(ReadUnaligned32(at + 4 * kRowScript));
    entry.rightSprites = ConsoleAddress<const uint8_t>(ReadUnaligned32(at + 4 * kRowRightSprites));
    entry.leftSprites = ConsoleAddress<const uint8_t>(ReadUnaligned32(at + 4 * kRowLeftSprites));
    entry.palettes = ConsoleAddress<const uint8_t>(ReadUnaligned32(at + 4 * kRowPalettes));
  }
}

bool BattleAnimPaletteTableFingerprint(const uint8_t* records, uint32_t address) {
  return PaletteTableShape(records, address).rowBytes != 0;
}

void BuildBattleAnimPaletteTable(const uint8_t* records) {
  std::memset(gBattleAnimPaletteTable, 0, sizeof gBattleAnimPaletteTable);
  gBattleAnimPaletteTableFound = 0;
  if (!records) return;
  const RomRowShape shape =
      PaletteTableShape(records, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(records)));
  if (shape.rowBytes == 0) return;
  gBattleAnimPaletteTableFound = 1;
  for (int row = 0; row < kBattleAnimPaletteCount; ++row) {
    const uint8_t* at = records + row * shape.rowBytes;
    CopyLabel(gBattleAnimPaletteTable[row].label, at, shape.labelBytes);
    gBattleAnimPaletteTable[row].palettes =
        ConsoleAddress<const uint8_t>(ReadUnaligned32(at + shape.labelBytes));
  }
}

bool AreBattleAnimTablesFound() { return gBattleAnimEntriesFound && gBattleAnimPaletteTableFound; }

namespace {

constexpr int kCharacterPaletteRowsUsed = 69;

// Two rows as the supported edition has them: {character, classes, palettes}.
struct CharacterPaletteExample {
  int character;
  uint8_t classes[kCharacterPaletteSlots];
  uint8_t palettes[kCharacterPaletteSlots];
};
constexpr CharacterPaletteExample kCharacterPaletteExamples[] = {
    {2, {7}, {60}},
    {3, {9, 11, 53}, {3, 37, 42}},
};

}  // namespace

bool CharacterPaletteTableFingerprint(const uint8_t* records, uint32_t) {
  const uint8_t* indexes = records + kCharacterPaletteIndexesOffset;
  // The first example's first class rules out nearly every offset at once.
  if (records[kCharacterPaletteSlots] != kCharacterPaletteExamples[0].classes[0]) return false;
  for (const CharacterPaletteExample& example : kCharacterPaletteExamples) {
    const int row = (example.character - 1) * kCharacterPaletteSlots;
    for (int slot = 0; slot < kCharacterPaletteSlots; ++slot) {
      if (records[row + slot] != example.classes[slot]) return false;
      if (example.classes[slot] != 0 && indexes[row + slot] != example.palettes[slot]) return false;
    }
  }
  int used = 0;
  for (int row = 0; row < kCharacterPaletteRows; ++row) {
    bool any = false;
    for (int slot = 0; slot < kCharacterPaletteSlots; ++slot) {
      const int n = row * kCharacterPaletteSlots + slot;
      if (records[n] == 0) continue;
      if (indexes[n] < 1 || indexes[n] > kBattleAnimPaletteCount) return false;
      any = true;
    }
    used += any;
  }
  return used == kCharacterPaletteRowsUsed;
}

void BuildCharacterPaletteTable(const uint8_t* records) {
  if (!records) {
    std::memset(gCharacterPaletteClasses, 0, sizeof gCharacterPaletteClasses);
    std::memset(gCharacterPaletteIndexes, 0, sizeof gCharacterPaletteIndexes);
    return;
  }
  std::memcpy(gCharacterPaletteClasses, records, sizeof gCharacterPaletteClasses);
  std::memcpy(gCharacterPaletteIndexes, records + kCharacterPaletteIndexesOffset,
              sizeof gCharacterPaletteIndexes);
}

int FindCharacterPaletteIndex(int characterNumber, int classNumber) {
  if (characterNumber < 1 || characterNumber > kCharacterPaletteRows || classNumber <= 0) return -1;
  const int row = characterNumber - 1;
  for (int slot = 0; slot < kCharacterPaletteSlots; ++slot) {
    if (gCharacterPaletteClasses[row][slot] != classNumber) continue;
    const int number = gCharacterPaletteIndexes[row][slot];
    return number >= 1 && number <= kBattleAnimPaletteCount ? number - 1 : -1;
  }
  return -1;
}
