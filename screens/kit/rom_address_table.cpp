// The checked reader of ROM address tables.
#include "screens/kit/rom_address_table.h"

#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

// Tables already reported; a fault is told once per table.
constexpr int kReportedTableCapacity = 32;
uint32_t gReportedTables[kReportedTableCapacity];
int gReportedTableCount;

// Faults are matched by table address alone, so a second bad entry of a table already recorded is
// not logged, even at another index.
void ReportOnce(uint32_t table, int index, const char* what) {
  for (int i = 0; i < gReportedTableCount; ++i) {
    if (gReportedTables[i] == table) return;
  }
  if (gReportedTableCount < kReportedTableCapacity) gReportedTables[gReportedTableCount++] = table;
  LogWarning("%s: entry %d of the ROM table at 0x%08X is not a usable address; the picture is left out",
             what ? what : "ROM table", index, table);
}

}  // namespace

uint32_t ReadRomAddressTable(uint32_t table, int index, size_t need, const char* what) {
  // A negative index is refused before the cast below, which would turn it into a huge unsigned
  // offset.
  if (index < 0) {
    ReportOnce(table, index, what);
    return 0;
  }
  const uint32_t at = table + 4u * static_cast<uint32_t>(index);
  const uint8_t* entry = RomData(at, 4);
  if (entry == nullptr) {
    ReportOnce(table, index, what);
    return 0;
  }
  const uint32_t address = ReadUnaligned32(entry);
  // The entry was readable, but its target must be checked too. A need of 0 is tested as one byte,
  // so the address still has to lie in the ROM.
  if (RomData(address, need == 0 ? 1 : need) == nullptr) {
    ReportOnce(table, index, what);
    return 0;
  }
  return address;
}

const void* RomAddressTableData(uint32_t table, int index, size_t need, const char* what) {
  const uint32_t address = ReadRomAddressTable(table, index, need, what);
  // The 0 that marks a bad entry becomes null here and is never converted as an address.
  return address ? ConsoleAddress<const void>(address) : nullptr;
}

bool CopyRomTileBlock(uint32_t rom, uint16_t* map, int added, uint8_t* scratch, size_t capacity) {
  constexpr int kMapSide = 32;
  const uint32_t size = RomCompressedSizeAt(rom);
  // The two size bytes are read after unpacking, so anything shorter than 2 is refused.
  if (size < 2 || size > capacity) return false;
  DecompressBounded(ConsoleAddress<const uint8_t>(rom), scratch, capacity);
  // The bytes hold width and height less one, so 31 means a full 32 and passes while 32 is
  // refused. The map is still untouched at this point.
  if (scratch[0] >= kMapSide || scratch[1] >= kMapSide) return false;
  CopyTileBlockWithBase(map, scratch, added);
  return true;
}
