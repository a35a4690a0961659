// What the attract-loop screens share to set up their display: pictures,
// tile maps and colours read from the user's ROM by address. Data the ROM does not hold are left out
// (logged once): the screen then shows nothing there, and goes on.
#pragma once

#include <cstdint>

const uint16_t* RomColors(uint32_t address, int count);  // null when missing
// `count` colours into the palette buffer at a byte offset, upload requested;
// nothing when missing.
void LoadRomColors(uint32_t address, int byteOffset, int count);
// The ROM address held in a 4-byte table entry; 0 when missing.
uint32_t RomAddressAt(uint32_t entry);
// Compressed data decompressed to a console address; false when missing.
bool DecompressRomData(uint32_t address, uint32_t destination);
// A compressed tile block through the decompression work area onto a
// background's map buffer, every entry plus `added`.
void LoadRomTileBlock(uint32_t address, int bg, int added);
// The same from map row `row` on.
void LoadRomTileBlockAt(uint32_t address, int bg, int row, int added);
// The same into any 32-wide map of `rows` rows.
void LoadRomTileBlockToMap(uint32_t address, uint16_t* map, int rows, int added);
// A tile block stored as it stands in the ROM (not compressed), read in
// place: onto a background's map buffer from map row `row` on, or into any
// 32-wide map of `rows` rows, every entry plus `added`.
void LoadRomPlainTileBlockAt(uint32_t address, int bg, int row, int added);
void LoadRomPlainTileBlockToMap(uint32_t address, uint16_t* map, int rows, int added);
// A compressed whole map (32 columns) into a background's map buffer.
void LoadRomBgMap(uint32_t address, int bg);
