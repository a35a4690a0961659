/*
 * Recognises the battle platform table in the installed ROM and builds a table of names and
 * pointers from it. The widths of the name field and the row are not fixed: TableShape derives
 * them from rows 0 and 1, and IsWholeTable then checks every row against the known names. The
 * fingerprint function only reports whether this succeeds, while BuildBattlePlatformTable repeats
 * the match and fills the static table. BattlePlatformRow returns entries only after a successful
 * build.
 */
#include "data/battle_platform_table.h"

#include <array>
#include <cstring>

#include "port/core/memory_map.h"

// The order is that of the ROM rows, which are compared name by name. Many names occur more than
// once, so a row is identified by its index and not by its name.
const char* const kBattlePlatformNames[] = {
    "heichi1",      "arechi1",     "jyoumon1",     "bukiya1",      "gake1",         // 0
    "gyokuza1",     "haikyo1",     "hanebashi1",   "hasi1",        "sabaku1",       // 5
    "kawa1",        "mura1",       "umi1",         "mizuiumi1",    "azukarijo1",    // 10
    "douguya1",     "fukaimori1",  "michi1",       "minka1",       "mori1",         // 15
    "siroyuka1",    "sunachi1",    "takaiyama1",   "toride1",      "tougijou1",     // 20
    "yama1",        "mahouyuka1",  "kabe1",        "kowaretakabe", "kowaretakabe",  // 25
    "hasira1",      "takarabako1", "killerarechi", "mon1",         "tuusintougi1",  // 30
    "mura1",        "siroyuka1",   "gyokuza1",     "siroyuka1",    "siroyuka1",     // 35
    "gyokuza1",     "siroyuka1",   "takarabako1",  "kowaretakabe", "gyokuza1",      // 40
    "siroyuka1",    "heichi1",     "jyoumon1",     "bukiya1",      "gake1",         // 45
    "haikyo1",      "hasi1",       "kawa1",        "mura1",        "mizuiumi1",     // 50
    "douguya1",     "fukaimori1",  "michi1",       "minka1",       "mori1",         // 55
    "takaiyama1",   "tougijou1",   "yama1",        "killerarechi", "toride1",       // 60
    "kawa1",        "siroyuka1",   "takarabako1",  "kowaretakabe", "gyokuza1",      // 65
    "hasira1",      "siroyuka1",   "takarabako1",  "kowaretakabe", "gyokuza1",      // 70
    "hasira1",      "heichi1",     "kawa1",        "siroyuka1",    "takarabako1",   // 75
    "kowaretakabe", "gyokuza1",    "hasira1",      "heichi1",      "kawa1",         // 80
    "maruta1",      "hasi1",       "mura1",        "siroyuka1",    "takarabako1",   // 85
    "kowaretakabe", "gyokuza1",    "hasira1",      "heichi1",      "kawa1",         // 90
    "gake1",        "siroyuka1",   "takarabako1",  "kowaretakabe", "gyokuza1",      // 95
    "hasira1",      "heichi1",     "mori1",        "maruta1",      "fune1",         // 100
    "mori1",        "umi1",        "gyokuza1",     "gyokuza1",     "kawa1",         // 105
    "hasi1",        "gyokuza1",    "yama1",        "takaiyama1",   "mizuiumi1",     // 110
};
static_assert(std::size(kBattlePlatformNames) == kBattlePlatformCount);

// Used by position: the first two rows fix the table's shape, and the third confirms the far end
// of the table.
const BattlePlatformKnownRow kBattlePlatformKnownRows[] = {
    {0, 0x08EE0C00, 0x08EE1444},
    {1, 0x08EE1464, 0x08EE1C28},
    {114, 0x08EE7138, 0x08EF2EF8},
};
static_assert(std::size(kBattlePlatformKnownRows) == kBattlePlatformKnownRowCount);

const BattlePlatformLayout kBattlePlatformLayouts[] = {
    {0x087DC6FC, 0x087DC794, 168, 0x0880403C, 72, 0x088040BC, 33, 48, 0, 33},   // 0
    {0x087DC82C, 0x087DC8C4, 176, 0x08803F30, 32, 0x08803FBC, 29, 48, -4, 29},  // 1
    {0x087DC82C, 0x087DC8C4, 176, 0x08803F30, 64, 0x08803FBC, 3, 48, -30, 3},   // 2
    {0x087DC82C, 0x087DC8C4, 128, 0x08803F30, 120, 0x088040BC, 3, 42, 0, 3},    // 3
    {0x087DC6FC, 0x087DC794, 168, 0x0880403C, 72, 0x088040BC, 33, 48, 0, 33},   // 4
};
static_assert(std::size(kBattlePlatformLayouts) == kBattlePlatformLayoutCount);

namespace {

BattlePlatformEntry gBattlePlatformTable[kBattlePlatformCount];
// Static storage starts at zero, so lookups return null until a build has succeeded.
uint8_t gBattlePlatformTableFound;

constexpr int kNameFieldMinBytes = 8;
constexpr int kNameFieldMaxBytes = 32;
constexpr int kPlatformRowPaddingMaxBytes = 12;  // words a row may carry after its two addresses
constexpr int kPaletteBytes = 32;

// Both widths are in bytes; a rowBytes of 0 means that no table was matched.
struct RowShape {
  int nameBytes;
  int rowBytes;
};

// The row's name field holds `name`, zero-padded to its end.
bool HasName(const uint8_t* field, int fieldBytes, const char* name) {
  // A name that fills its field is refused, so at least one zero always follows it. The 12-letter
  // "kowaretakabe" therefore needs a field of 16, the next width tried.
  const size_t length = std::strlen(name);
  if (length >= static_cast<size_t>(fieldBytes) || std::memcmp(field, name, length) != 0) return false;
  // Checking the padding also rejects a width guessed too large, because the field would then take
  // in non-zero bytes of the tile address.
  for (int n = static_cast<int>(length); n < fieldBytes; ++n) {
    if (field[n] != 0) return false;
  }
  return true;
}

// The tile address comes directly after the name field and the palette address four bytes later.
bool HasKnownAddresses(const uint8_t* row, int nameBytes, const BattlePlatformKnownRow& known) {
  return ReadUnaligned32(row + nameBytes) == known.tiles &&
         ReadUnaligned32(row + nameBytes + 4) == known.palette;
}

// Expects the console's LZ77 header: type 1 in bits 4 to 7 and the unpacked size in the upper 24
// bits. For example, 0x00080010 gives type 1 and size 0x800. The size must be above 0 and fit the
// platform tile buffer size.
bool IsTileHeader(uint32_t address) {
  const uint8_t* at = RomData<uint8_t>(address, 4);
  if (!at) return false;
  const uint32_t header = ReadUnaligned32(at);
  const uint32_t size = header >> 8;
  return (header >> 4 & 0xF) == 1 && size > 0 && size <= kBattlePlatformTileBytes;
}

// A palette is 16 colours of two bytes, hence the even address and the 32 bytes that must be
// available.
bool IsPalette(uint32_t address) { return address % 2 == 0 && RomData<uint8_t>(address, kPaletteBytes); }

// The shape of the table at `records` (console address `address`), {0, 0}
// when rows 0 and 1 are not there.
RowShape TableShape(const uint8_t* records, uint32_t address) {
  const char* first = kBattlePlatformNames[0];
  // A quick rejection on one byte before the range checks, so the caller must pass a pointer with
  // at least one readable byte.
  if (records[0] != static_cast<uint8_t>(first[0])) return {0, 0};
  const BattlePlatformKnownRow& row0 = kBattlePlatformKnownRows[0];
  const BattlePlatformKnownRow& row1 = kBattlePlatformKnownRows[1];
  for (int name = kNameFieldMinBytes; name <= kNameFieldMaxBytes; name += 4) {
    // Wider fields need still more bytes, so the first width that leaves the ROM ends the search.
    if (!IsInstalledRomRange(address, static_cast<size_t>(name) + 8)) break;
    if (!HasName(records, name, first) || !HasKnownAddresses(records, name, row0)) continue;
    // With a name field of 16 bytes, this tries row widths of 24, 28, 32 and 36.
    for (int row = name + 8; row <= name + 8 + kPlatformRowPaddingMaxBytes; row += 4) {
      // Covers all rows at this width, which is what lets IsWholeTable read every row without
      // range checks of its own.
      if (!IsInstalledRomRange(address, static_cast<size_t>(row) * kBattlePlatformCount)) break;
      const uint8_t* second = records + row * row1.row;
      if (HasName(second, name, kBattlePlatformNames[row1.row]) && HasKnownAddresses(second, name, row1))
        return {name, row};
    }
    // Row 0 has already fixed the name width, and a wider field would run into its addresses, so
    // no further width is worth trying.
    return {0, 0};
  }
  return {0, 0};
}

// Needs a shape from TableShape, which has checked the range. One wrong name, tile header or
// palette address rejects the whole table.
bool IsWholeTable(const uint8_t* records, RowShape shape) {
  for (int row = 0; row < kBattlePlatformCount; ++row) {
    const uint8_t* at = records + row * shape.rowBytes;
    if (!HasName(at, shape.nameBytes, kBattlePlatformNames[row])) return false;
    if (!IsTileHeader(ReadUnaligned32(at + shape.nameBytes)) ||
        !IsPalette(ReadUnaligned32(at + shape.nameBytes + 4)))
      return false;
  }
  const BattlePlatformKnownRow& last = kBattlePlatformKnownRows[2];
  return HasKnownAddresses(records + last.row * shape.rowBytes, shape.nameBytes, last);
}

// Joins the two checks so that the fingerprint and the build accept exactly the same tables.
RowShape MatchedShape(const uint8_t* records, uint32_t address) {
  const RowShape shape = TableShape(records, address);
  if (shape.rowBytes == 0 || !IsWholeTable(records, shape)) return {0, 0};
  return shape;
}

}  // namespace

bool BattlePlatformTableFingerprint(const uint8_t* records, uint32_t address) {
  return MatchedShape(records, address).rowBytes != 0;
}

// Clears the old table first, so a null pointer or a failed match leaves no entries from an
// earlier build.
void BuildBattlePlatformTable(const uint8_t* records) {
  std::memset(gBattlePlatformTable, 0, sizeof gBattlePlatformTable);
  gBattlePlatformTableFound = 0;
  if (!records) return;
  // Takes the pointer's own value as the console address, so the records must lie in memory at
  // their console address.
  const RowShape shape = MatchedShape(records, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(records)));
  if (shape.rowBytes == 0) return;
  gBattlePlatformTableFound = 1;
  for (int row = 0; row < kBattlePlatformCount; ++row) {
    const uint8_t* at = records + row * shape.rowBytes;
    BattlePlatformEntry& entry = gBattlePlatformTable[row];
    // Copies at most one byte less than the field holds; the memset above has already zeroed the
    // last byte, so the name is always terminated.
    std::strncpy(entry.name, kBattlePlatformNames[row], kBattlePlatformNameBytes - 1);
    // The row's words are console addresses and are converted here, so users of an entry get
    // ordinary pointers.
    entry.tiles = ConsoleAddress<const uint8_t>(ReadUnaligned32(at + shape.nameBytes));
    entry.palette = ConsoleAddress<const uint8_t>(ReadUnaligned32(at + shape.nameBytes + 4));
  }
}

// Returns null for an index outside the table and also when no table was found, so callers must
// handle null even for valid indices.
const BattlePlatformEntry* BattlePlatformRow(int index) {
  if (!gBattlePlatformTableFound || index < 0 || index >= kBattlePlatformCount) return nullptr;
  return &gBattlePlatformTable[index];
}
