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
