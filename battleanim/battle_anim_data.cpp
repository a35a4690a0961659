/*
 * Locates the battle animation tables in the ROM, unpacks the data of the animated sides and
 * creates or switches their instances. A fingerprint function tests a candidate address; the
 * matching build function fills the table, for the animation and palette tables also working out
 * the row shape again and setting a found flag without which lookups return null.
 * LoadBattleAnimData must run before CreateBattleAnims or SetAnimMode, because SectionScript turns
 * a mode's section into an address inside the side's unpacked script. Bad offsets and missing
 * animations end in the empty script.
 */
#include "battleanim/battle_anim_data.h"

#include <cstring>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/efx_framework.h"
#include "battleanim/side_sequences.h"
#include "data/battle_anim_modes.h"
#include "engine/display/palette.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"

BattleAnimEntry gBattleAnimEntries[kBattleAnimEntryCount];
BattleAnimPaletteEntry gBattleAnimPaletteTable[kBattleAnimPaletteCount];
uint8_t gCharacterPaletteClasses[kCharacterPaletteRows][kCharacterPaletteSlots];
uint8_t gCharacterPaletteIndexes[kCharacterPaletteRows][kCharacterPaletteSlots];
// Points at the offsets in the ROM itself, one for each section; null until LoadSide has found the
// side's animation.
const uint32_t* gBattleAnimSectionTable[2];
// The unpacked size that section offsets are checked against. It is 0 after a failed load, so no
// offset passes and the side gets the empty script.
uint32_t gBattleAnimScriptBytes[2];
// Points into the side's palette buffer at the bank chosen by faction, so unpacking that buffer
// again changes the colours behind it.
const uint16_t* gBattleAnimCurrentPalette[2];

namespace {

uint8_t gBattleAnimEntriesFound;
uint8_t gBattleAnimPaletteTableFound;

// --- Reading the ROM's tables ----------------------------------------------------

constexpr uint32_t kScriptBufferBytes = kBattleScriptBufferBytes;
constexpr uint32_t kSpriteBufferBytes = kBattleSpriteBufferBytes;
constexpr uint32_t kPaletteBufferBytes = kBattlePaletteBufferBytes;

constexpr int kLabelFieldMinBytes = 12;
constexpr int kLabelFieldMaxBytes = 32;
constexpr int kRowPaddingMaxBytes = 12;  // unknown words a catalogue row may carry after its addresses

// The catalogue's first row as the supported edition has it.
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

// How one edition lays out a table row: the addresses begin after labelBytes. A rowBytes of 0
// means that no shape fitted.
struct RomRowShape {
  int labelBytes;
  int rowBytes;
};

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Whether the field's bytes after the label's terminator are zero, as a
// text that initialised a longer array leaves them: what tells a label
// field from a shorter one followed by addresses.
bool IsZeroPadded(const uint8_t* label, int end, int fieldBytes) {
  for (int n = end; n < fieldBytes; ++n) {
    if (label[n] != 0) return false;
  }
  return true;
}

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
  // Asks for at least two characters on each side of the underscore. A label like abcd_xy1 has its
  // underscore at 4 and its end at 8, and passes: letters stand next to the underscore and a digit
  // comes last.
  if (end == fieldBytes || underscore < 2 || end - underscore < 3) return false;
  if (!IsZeroPadded(label, end, fieldBytes)) return false;
  return IsLetter(label[underscore - 1]) && IsLetter(label[underscore + 1]) && IsDigit(label[end - 1]);
}

// A palette set's label: printable text ended within its field.
bool IsPaletteLabel(const uint8_t* label, int fieldBytes) {
  int end = 0;
  while (end < fieldBytes && label[end] != 0) {
    if (label[end] < 0x20 || label[end] > 0x7E) return false;
    ++end;
  }
  return end > 0 && end < fieldBytes && IsZeroPadded(label, end, fieldBytes);
}

// Whether `address` holds LZ77 data that unpack into 1..`capacity` bytes.
bool IsLz77Within(uint32_t address, uint32_t capacity) {
  // Looks only at the 4-byte header: the kind in bits 4-7 and the unpacked size in the upper 24
  // bits, so 0x0000A010 announces 160 bytes. A stream cut short is noticed only when it is
  // unpacked.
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
  // The whole section table has to be in the ROM and each packed block has to announce a size that
  // fits its buffer, so a row of pointers to other data seldom passes.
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
  if (records[0] != kFirstAnimLabel[0] || std::memcmp(records, kFirstAnimLabel, sizeof kFirstAnimLabel) != 0)
    return {0, 0};
  // The width of the label field is found by trying: the right one puts the five known addresses
  // directly behind it.
  for (int label = kLabelFieldMinBytes; label <= kLabelFieldMaxBytes; label += 4) {
    if (!IsInstalledRomRange(address, static_cast<size_t>(label) + sizeof kFirstAnimAddresses)) break;
    bool same = true;
    for (int n = 0; n < kRowAddresses && same; ++n) {
      same = ReadUnaligned32(records + label + 4 * n) == kFirstAnimAddresses[n];
    }
    if (!same) continue;
    // The second row settles the row size. After a 12-byte label, sizes 32, 36, 40 and 44 are
    // tried, and the first that lands on a valid row is taken.
    for (int row = label + 4 * kRowAddresses; row <= label + 4 * kRowAddresses + kRowPaddingMaxBytes;
         row += 4) {
      // When a table of this row size runs past the installed ROM, larger rows do too, so the
      // search stops.
      if (!IsInstalledRomRange(address, static_cast<size_t>(row) * kBattleAnimEntryCount)) break;
      if (IsAnimRow(records + row, label)) return {label, row};
    }
    // The first row's addresses already fixed the label width, so no other width is tried.
    return {0, 0};
  }
  return {0, 0};
}

// The shape of the palette sets' table: the label field that makes all 109
// rows a label and a 160-byte palette set.
RomRowShape PaletteTableShape(const uint8_t* records, uint32_t address) {
  // Most offsets fail on the first row's label, before any field size is tried.
  int end = 0;
  while (end < kLabelFieldMaxBytes && records[end] >= 0x20 && records[end] <= 0x7E) ++end;
  if (end == 0 || end == kLabelFieldMaxBytes || records[end] != 0) return {0, 0};
  for (int label = kLabelFieldMinBytes; label <= kLabelFieldMaxBytes; label += 4) {
    const int rowBytes = label + 4;
    // A field no longer than its text has no room for the terminator. The padding test also
    // rejects a width that would take address bytes for label bytes.
    if (label <= end || !IsZeroPadded(records, end, label)) continue;
    if (!IsInstalledRomRange(address, static_cast<size_t>(rowBytes) * kBattleAnimPaletteCount)) break;
    bool all = true;
    // All rows have to fit the same width: a label field of 12 means rows of 16 bytes, each with
    // its address at byte 12.
    for (int row = 0; row < kBattleAnimPaletteCount && all; ++row) {
      const uint8_t* at = records + row * rowBytes;
      all = IsLz77Exactly(ReadUnaligned32(at + label), kPaletteBufferBytes) && IsPaletteLabel(at, label);
    }
    if (all) return {label, rowBytes};
  }
  return {0, 0};
}

// Clears the destination and copies at most one byte less than its size, so the result is
// terminated even when the ROM's field is longer.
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
  // Starts at 2 because AnimTableShape has already matched row 0 by its known label and addresses
  // and row 1 by IsAnimRow.
  for (int id = 2; id < kBattleAnimEntryCount; ++id) {
    if (!IsAnimRow(records + id * shape.rowBytes, shape.labelBytes)) return false;
  }
  return true;
}

void BuildBattleAnimEntries(const uint8_t* records) {
  // Cleared before anything can fail, so that a null or unsuitable address leaves AnimEntryOf
  // returning null instead of rows from an earlier build.
  std::memset(gBattleAnimEntries, 0, sizeof gBattleAnimEntries);
  gBattleAnimEntriesFound = 0;
  if (!records) return;
  // The pointer's own value is used as the console address, so `records` must point into the
  // mapped ROM and not into a copy of it.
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
  // Dropped first for the same reason as in BuildBattleAnimEntries: AnimPaletteSetOf gives null
  // until a table has been accepted.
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
// Slots left out are zero, and the fingerprint compares them too: character 2 must have one class
// and character 3 exactly three.
constexpr CharacterPaletteExample kCharacterPaletteExamples[] = {
    {2, {kCharacterTwoFirstClass}, {60}},
    {3, {9, 11, 53}, {3, 37, 42}},
};

}  // namespace

bool CharacterPaletteTableFingerprint(const uint8_t* records, uint32_t) {
  const uint8_t* indexes = records + kCharacterPaletteIndexesOffset;
  // The first example's first class rules out nearly every offset at once.
  if (records[kCharacterPaletteSlots] != kCharacterPaletteExamples[0].classes[0]) return false;
  for (const CharacterPaletteExample& example : kCharacterPaletteExamples) {
    // Characters count from 1, so character 2 starts one row in, at the byte tested first above.
    const int row = (example.character - 1) * kCharacterPaletteSlots;
    for (int slot = 0; slot < kCharacterPaletteSlots; ++slot) {
      if (records[row + slot] != example.classes[slot]) return false;
      // The palette number is compared only where a class is set; what stands beside an empty slot
      // does not matter.
      if (example.classes[slot] != 0 && indexes[row + slot] != example.palettes[slot]) return false;
    }
  }
  int used = 0;
  for (int row = 0; row < kCharacterPaletteRows; ++row) {
    bool any = false;
    for (int slot = 0; slot < kCharacterPaletteSlots; ++slot) {
      const int n = row * kCharacterPaletteSlots + slot;
      if (records[n] == 0) continue;
      // Palette numbers count from 1 up to and including the number of palette sets; 0 beside a
      // set class rejects the table.
      if (indexes[n] < 1 || indexes[n] > kBattleAnimPaletteCount) return false;
      any = true;
    }
    // Adds 1 for a row with at least one class. A table whose entries are all in range is still
    // refused if the number of such rows differs from 69.
    used += any;
  }
  return used == kCharacterPaletteRowsUsed;
}

void BuildCharacterPaletteTable(const uint8_t* records) {
  if (!records) {
    // With all classes at zero FindCharacterPaletteIndex matches nothing and returns -1 for
    // everyone.
    std::memset(gCharacterPaletteClasses, 0, sizeof gCharacterPaletteClasses);
    std::memset(gCharacterPaletteIndexes, 0, sizeof gCharacterPaletteIndexes);
    return;
  }
  std::memcpy(gCharacterPaletteClasses, records, sizeof gCharacterPaletteClasses);
  std::memcpy(gCharacterPaletteIndexes, records + kCharacterPaletteIndexesOffset,
              sizeof gCharacterPaletteIndexes);
}

// Returns an index from 0, one less than the number stored: character 3 in class 11 has number 37
// and gets 36. Class 0 is refused at the start because it marks an empty slot. The first slot with
// the class decides, even if its number is out of range and the answer is -1.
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

// --- Loading ---------------------------------------------------------------------

namespace {

constexpr int kBankBytes = 2 * kBattlePaletteColors;
constexpr int kObjPaletteByteOffset = 16 * kBankBytes;  // sprite banks follow the 16 background banks
constexpr uint32_t kEmptySpriteListWord = 1;
constexpr int kWithoutItem = 0;

// The bits that say which side and layer an instance is. SetAnimMode clears the others, so signals
// of the old script do not reach the new one.
constexpr uint16_t kAnimControlKeptBySetMode =
    kAnimControlSecondLayer | kAnimControlRight | kAnimControlBattleUnit;

const BattleAnimEntry* AnimEntryOf(int animId) {
  if (!gBattleAnimEntriesFound || animId < 0 || animId >= kBattleAnimEntryCount) return nullptr;
  return &gBattleAnimEntries[animId];
}

const uint8_t* AnimPaletteSetOf(int paletteIndex) {
  if (!gBattleAnimPaletteTableFound || paletteIndex < 0 || paletteIndex >= kBattleAnimPaletteCount) {
    return nullptr;
  }
  return gBattleAnimPaletteTable[paletteIndex].palettes;
}

// Unpacks LZ77 data of the ROM into a buffer of `capacity` bytes. Returns
// the bytes unpacked; 0 when they were not all unpacked (no data, another
// kind, too large for the buffer, a stream cut short), each logged once.
uint32_t UnpackAnimData(const uint8_t* source, void* destination, uint32_t capacity) {
  if (!source) return 0;
  const size_t readable = ConsoleBytesToRegionEnd(source);
  if (readable < 4 || (ReadUnaligned32(source) >> 4 & 0xF) != 1) {
    LogWarning("battle animation data at %p: not LZ77", static_cast<const void*>(source));
    return 0;
  }
  if (!DecompressWithin(source, readable, destination, capacity)) return 0;
  // The size announced in the header, given only after the whole stream was unpacked. LoadSide
  // keeps it as the limit for section offsets.
  return ReadUnaligned32(source) >> 8;
}

int ClassNumberOf(const MapUnit* unit) { return unit && unit->unitClass ? unit->unitClass->number : 0; }
int CharacterNumberOf(const MapUnit* unit) { return unit && unit->character ? unit->character->number : 0; }

void LoadSidePalettes(int side, const BattleAnimEntry& entry, const MapUnit* unit) {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  uint16_t* palettes = BattlePaletteBuffer(side);
  const int classNumber = ClassNumberOf(unit);
  const BattleAnimEntry* source = &entry;
  // Classes in this range take their palettes from a fixed part of the catalogue with two rows for
  // each class: the fourth class of the range uses the row 6 after the first.
  if (classNumber >= kClassPaletteClassFirst && classNumber <= kClassPaletteClassLast) {
    source = AnimEntryOf(kClassPaletteAnimFirst + 2 * (classNumber - kClassPaletteClassFirst));
  }
  if (source) UnpackAnimData(source->palettes, palettes, kBattlePaletteBufferBytes);
  // Unpacked over the colours loaded above, so when the index names no set, nothing is written and
  // the animation's own palettes stay.
  if (setup.characterPalette[side] != kNoCharacterPalette) {
    UnpackAnimData(AnimPaletteSetOf(setup.characterPalette[side]), palettes, kBattlePaletteBufferBytes);
    if (setup.paletteSwap[side]) {
      // Replaces bank 0 alone, so the swap shows only on a side whose faction uses that bank.
      std::memcpy(palettes, palettes + kBattleAltPaletteBank * kBattlePaletteColors, kBankBytes);
    }
  }
  const int faction = setup.factionPalette[side] < kBattlePaletteBanks ? setup.factionPalette[side] : 0;
  gBattleAnimCurrentPalette[side] = palettes + faction * kBattlePaletteColors;
  const int bank = BattleAnimPaletteBank(side);
  LoadPaletteData(gBattleAnimCurrentPalette[side], kObjPaletteByteOffset + bank * kBankBytes, kBankBytes);
  // An optional further palette for the sprite bank after the side's own; 0 means none. It is
  // given as a console address, so a full bank must be readable there before it is loaded.
  const uint32_t second = setup.secondPalette[side];
  if (second == 0) return;
  if (ConsoleBytesToRegionEnd(ConsoleAddress<const void>(second)) < kBankBytes) {
    LogWarning("battle animation: second palette 0x%08X of side %d is outside the console's memory", second,
               side);
    return;
  }
  LoadPaletteData(ConsoleAddress<const void>(second), kObjPaletteByteOffset + (bank + 1) * kBankBytes,
                  kBankBytes);
}

void LoadSide(int side) {
  const int animId = gBattleAnimSetup.animId[side];
  // Reset before the lookup, so that a missing animation leads to the empty script and not to
  // offsets of the one loaded before.
  gBattleAnimSectionTable[side] = nullptr;
  gBattleAnimScriptBytes[side] = 0;
  const BattleAnimEntry* entry = AnimEntryOf(animId);
  if (!entry) {
    LogWarning("battle animation %d of side %d: no such animation", animId, side);
    return;
  }
  gBattleAnimScriptBytes[side] =
      UnpackAnimData(entry->script, BattleScriptBuffer(side), kBattleScriptBufferBytes);
  gBattleAnimSectionTable[side] = entry->sectionOffsets;
  const BattleUnit* unit = BattleAnimUnit(side);
  LoadSidePalettes(side, *entry, unit ? &unit->unit : nullptr);
  UnpackAnimData(side ? entry->rightSprites : entry->leftSprites, BattleSpriteBuffer(side),
                 kBattleSpriteBufferBytes);
  // Has to follow the unpacking, which could overwrite it. This end marker is the list that
  // kAnimEmptyScript points to, and makes an empty layer draw nothing.
  std::memcpy(BattleSpriteBuffer(side) + kAnimEmptySpriteOffset, &kEmptySpriteListWord,
              sizeof kEmptySpriteListWord);
}

// A triangle attack's partner: the palettes of its own animation without an
// item, or of its character's palette set in its class.
uint32_t PartnerPalettes(const MapUnit* partner) {
  const uint8_t* palettes = nullptr;
  const BattleAnimEntry* entry =
      AnimEntryOf(FindBattleAnimIdForUnit(partner, ClassBattleAnimList(partner), kWithoutItem, nullptr));
  if (entry) palettes = entry->palettes;
  const int own = FindCharacterPaletteIndex(CharacterNumberOf(partner), ClassNumberOf(partner));
  // The character's own set wins over the palettes of the animation. With neither the result is 0,
  // which LoadSidePalettes takes as no second palette.
  if (own != kNoCharacterPalette && AnimPaletteSetOf(own)) palettes = AnimPaletteSetOf(own);
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(palettes));
}

// The script a layer of side `side` starts at for `section`: the empty
// script for none, or for an offset the unpacked script does not reach.
const uint32_t* SectionScript(int side, int section) {
  const uint32_t* table = gBattleAnimSectionTable[side];
  // Tested before the table is indexed, because kAnimSectionEmpty stands for no section and is not
  // an index.
  if (section == kAnimSectionEmpty || !table) return kAnimEmptyScript;
  const uint32_t offset = table[section];
  // Script words are 32 bits wide, so an offset must be a multiple of 4 as well as inside the
  // script. With 0x1000 bytes unpacked, 0xFFC is accepted and 0x1000 gives the empty script.
  if (offset % 4 != 0 || offset >= gBattleAnimScriptBytes[side]) {
    LogWarning("battle animation of side %d: section %d at 0x%X is past its script of 0x%X bytes", side,
               section, offset, gBattleAnimScriptBytes[side]);
    return kAnimEmptyScript;
  }
  return reinterpret_cast<const uint32_t*>(BattleScriptBuffer(side) + offset);
}

// Keeps the index into kBattleAnimPositions in range; a mode without a row is placed like the near
// one.
int DistanceModeRow() {
  const int mode = BattleAnimDistanceMode();
  return mode >= 0 && mode < kBattleDistanceModes ? mode : kDistanceNear;
}

// Uses `mode` as an index without a check, so the caller must bring it into range first. Returns
// null when CreateAnim gives no instance, and the slot then stays empty.
AnimInstance* CreateBattleAnim(int side, bool second, int mode, int x) {
  const AnimModeRow& row = kAnimModeTable[mode];
  const int section = second ? row.secondSection : row.mainSection;
  AnimInstance* anim =
      CreateAnim(SectionScript(side, section), second ? row.secondPriority : row.mainPriority);
  if (!anim) return nullptr;
  // Turns a scene position into a screen position by taking off the current scroll.
  anim->x = static_cast<int16_t>(x - gBattleScreenScrollX);
  anim->y = kBattleAnimBaseY;
  anim->oamBase = side ? kRightAnimOamBase : kLeftAnimOamBase;
  anim->control = static_cast<uint16_t>(kAnimControlBattleUnit | (side ? kAnimControlRight : 0) |
                                        (second ? kAnimControlSecondLayer : 0));
  anim->round = 0;
  anim->mode = static_cast<uint8_t>(mode);
  anim->sheetBuffer = BattleSheetBuffer(side);
  // The sprite list offsets in the script's 0x86 frames are added to this base, so it has to be
  // the buffer LoadSide filled for the same side.
  anim->spriteBase = BattleSpriteBufferAddress(side);
  return anim;
}

}  // namespace

void LoadBattleAnimData() {
  BattleAnimSetup& setup = gBattleAnimSetup;
  ForgetLoadedAnimSheets();
  for (int side = 0; side < kBattleSides; ++side) {
    // A side without animation is skipped and keeps its earlier table and script size;
    // CreateBattleAnims passes over it as well.
    if (setup.sideAnimated[side]) LoadSide(side);
  }
  for (int n = 0; n < kBattleSides; ++n) {
    if (setup.trianglePartner[n]) setup.secondPalette[n] = PartnerPalettes(setup.trianglePartner[n]);
  }
}

void CreateBattleAnims(int leftMode, int rightMode) {
  // Forgets the pointers only. Instances from an earlier call are not ended here, so they have to
  // be cleared beforehand.
  for (AnimInstance*& slot : gBattleAnimSlots) slot = nullptr;
  const BattleAnimPosition& at = kBattleAnimPositions[DistanceModeRow()];
  const int modes[kBattleSides] = {leftMode, rightMode};
  const int x[kBattleSides] = {at.leftX - at.leftShift, at.rightX};
  for (int side = 0; side < kBattleSides; ++side) {
    if (!gBattleAnimSetup.sideAnimated[side]) continue;
    // An unknown mode becomes the near standby, because CreateBattleAnim indexes the mode table
    // with it.
    const int mode = modes[side] >= 0 && modes[side] < kAnimModeCount ? modes[side] : kAnimModeStandbyNear;
    // The main layer takes the even slot and the second layer the odd one: 0 and 1 for the left
    // side, 2 and 3 for the right.
    gBattleAnimSlots[2 * side] = CreateBattleAnim(side, false, mode, x[side]);
    gBattleAnimSlots[2 * side + 1] = CreateBattleAnim(side, true, mode, x[side]);
  }
  if (BattleAnimDistanceMode() == kDistanceOneSided) HideSideAnims(0);
}

void SetBattleAnimPositions() {
  switch (BattleAnimDistanceMode()) {
    case kDistanceMiddle: CreateBattleAnims(kAnimModeStandbyFar, kAnimModeStandbyFar); break;
    case kDistanceFar: {
      CreateBattleAnims(kAnimModeStandbyFar, kAnimModeStandbyFar);
      // At far distance the camera shows one side at first, so both layers of the other are moved
      // out of view. Their slots are null if that side is not animated.
      const int away = 1 - GetInitialCameraSide();
      for (int i = 0; i < 2; ++i) {
        if (AnimInstance* anim = gBattleAnimSlots[2 * away + i]) anim->x = kOffCameraAnimX;
      }
      break;
    }
    default: CreateBattleAnims(kAnimModeStandbyNear, kAnimModeStandbyNear); break;
  }
  gBattleAnimSetup.hpIndex[0] = 0;
  gBattleAnimSetup.hpIndex[1] = 0;
}

void SetAnimMode(AnimInstance* anim, int mode) {
  if (!anim || mode < 0 || mode >= kAnimModeCount) return;
  const int side = IsAnimOnRight(anim);
  const AnimModeRow& row = kAnimModeTable[mode];
  const bool second = IsAnimSecondLayer(anim) != 0;
  if (second && row.secondSection == kAnimSectionEmpty) {
    // A second layer without a section of its own is parked on the empty script, and what it held
    // in roundState is dropped.
    anim->pc = anim->loopStart = kAnimEmptyScript;
    anim->roundState = 0;
  } else {
    anim->pc = anim->loopStart = SectionScript(side, second ? row.secondSection : row.mainSection);
  }
  anim->priority = second ? row.secondPriority : row.mainPriority;
  // Only the priority bits are replaced; the tile and palette base set at creation stay.
  anim->oamBase = static_cast<uint16_t>((anim->oamBase & ~kAnimOamPriorityMask) | kAnimOamPriorityBattle);
  // Zero lets the next RunAnimScripts pass start the new script at once instead of waiting out the
  // old frame.
  anim->timer = 0;
  anim->control &= kAnimControlKeptBySetMode;
  anim->mode = static_cast<uint8_t>(mode);
  // Commands the old script queued and nobody has run yet are dropped with it.
  anim->commandCount = 0;
  anim->spriteBase = BattleSpriteBufferAddress(side);
  // The priority may have changed above, so the list is put in order again.
  ResortAnimList();
  if (gSideEfxStates[side].kind == kSideEfxDragon) RefreshDragonBodyMode(anim);
}

// Unpacks the data of both animated sides again but restarts only the layer it is given; the
// side's other layer needs its own SetAnimMode call.
void ReloadAnimForWeapon(AnimInstance* anim, int animId) {
  if (!anim) return;
  gBattleAnimSetup.animId[IsAnimOnRight(anim)] = static_cast<uint16_t>(animId);
  LoadBattleAnimData();
  SetAnimMode(anim, kAnimModeStandbyNear);
}

// The range test relies on the attack and critical modes being numbered without a gap, from
// kAnimModeAttackNear to kAnimModeCriticalFar; the attack without a hit lies apart.
bool IsAttackAnimMode(int mode) {
  return (mode >= kAnimModeAttackNear && mode <= kAnimModeCriticalFar) || mode == kAnimModeAttackNoHit;
}

bool IsCriticalAnimMode(const AnimInstance* anim) {
  return anim && (anim->mode == kAnimModeCriticalNear || anim->mode == kAnimModeCriticalFar);
}
