// The one checked reader of ROM tables of addresses: an entry that does not
// point at `need` bytes inside the installed ROM logs once for the table and
// reads as empty, so the picture it names is left out.
#pragma once

#include <cstddef>
#include <cstdint>

// The address in entry `index` of the table at `table` (4 bytes an entry),
// or 0 when the table or the entry is bad.
uint32_t ReadRomAddressTable(uint32_t table, int index, size_t need, const char* what);
// The same as data.
const void* RomAddressTableData(uint32_t table, int index, size_t need, const char* what);

// A compressed tile block (width - 1, height - 1, then the entries) unpacked
// from the ROM into the scratch bytes and copied onto a 32 x 32 map with
// `added` on every entry. Nothing when the ROM holds no compressed data
// there, the data do not fit the scratch, or the block is wider or taller
// than the map; false then.
bool CopyRomTileBlock(uint32_t rom, uint16_t* map, int added, uint8_t* scratch, size_t capacity);
