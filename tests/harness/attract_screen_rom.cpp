#include "tests/harness/attract_screen_rom.h"

#include <initializer_list>
#include <vector>

#include "engine/text/font.h"
#include "tests/harness/encoders.h"

namespace {

void PutPicture(RomBuilder& rom, uint32_t address, size_t size, uint8_t value) {
  rom.PutBytes(address, EncodeLz77(std::vector<uint8_t>(size, value)));
}

// A compressed tile block, one row of the entries.
void PutTileBlock(RomBuilder& rom, uint32_t address, std::initializer_list<uint16_t> entries) {
  std::vector<uint8_t> block = {static_cast<uint8_t>(entries.size() - 1), 0};
  for (const uint16_t entry : entries) {
    block.push_back(static_cast<uint8_t>(entry));
    block.push_back(static_cast<uint8_t>(entry >> 8));
  }
  rom.PutBytes(address, EncodeLz77(block));
}

uint32_t AddTileBlock(RomBuilder& rom, std::initializer_list<uint16_t> entries) {
  const uint32_t address = rom.Allocate(64);
  PutTileBlock(rom, address, entries);
  return address;
}

}  // namespace

void PutBootScreenPictures(RomBuilder& rom) {
  for (uint32_t l = 0; l < kLanguageCount; ++l) {
    rom.Put32(0x08B1891C + 4 * l,
              rom.Add(EncodeLz77(std::vector<uint8_t>(32, static_cast<uint8_t>(0x10 + l)))));
    rom.Put32(0x08B18930 + 8 * l,
              AddTileBlock(rom, {static_cast<uint16_t>(0x100 + l), static_cast<uint16_t>(0x180 + l)}));
    rom.Put32(0x08B18930 + 8 * l + 4, AddTileBlock(rom, {static_cast<uint16_t>(0x300 + l)}));
  }
  rom.Put16Run(0x08B8B7F8, 16, kBootFirstScreenColor);
  PutPicture(rom, 0x08B86310, 64, 0x21);
  PutTileBlock(rom, 0x08B861B8, {0x41, 0x42});
  PutPicture(rom, 0x08B86984, 64, 0x43);
  PutTileBlock(rom, 0x08B867BC, {0x44});
  rom.Put16Run(0x08B8679C, 16, kBootLogoFirstColor);
  rom.Put16Run(0x08B87544, 48, kBootLogoSecondColor);
}

void PutTitleScreenPictures(RomBuilder& rom) {
  for (const uint32_t tiles : {0x08B18958u, 0x08B1A900u, 0x08B1C60Cu, 0x08B1D7A4u, 0x08B240B0u, 0x08B242ACu,
                               0x08B21FA4u, 0x08B22C88u, 0x08B25FC0u, 0x08B26508u, 0x08B24EE0u, 0x08B244D0u})
    PutPicture(rom, tiles, 64, 0x11);
  for (const uint32_t map : {0x08B1C088u, 0x08B1D49Cu, 0x08B229B8u, 0x08B23CC4u, 0x08B25C2Cu, 0x08B24DBCu})
    PutPicture(rom, map, 64, 0x05);
  rom.Put16Run(0x08B1C5EC, 16, kTitleBackColor);
  rom.Put16Run(0x08B1D784, 16, kTitleFrontColor);
  for (const uint32_t colors : {0x08B244B0u, 0x08B22C68u, 0x08B24090u, 0x08B25FA0u, 0x08B24EC0u})
    rom.Put16Run(colors, 16, Rgb(3, 3, 3));
  rom.Put16Run(0x08B264A8, 48, Rgb(4, 4, 4));
  rom.Put16Run(0x08B26554, 16, Rgb(5, 5, 5));
  rom.Put16Run(0x08B21F04, 64, Rgb(6, 6, 6));
  for (int i = 0; i < 16; ++i) rom.Put16(0x08B21F84 + 2 * static_cast<uint32_t>(i), TitlePromptShade(i));
  const uint32_t prompt = rom.Add(EncodeLz77(std::vector<uint8_t>(32, 0x77)));
  for (uint32_t l = 0; l < kLanguageCount; ++l) rom.Put32(0x08B179C0 + 4 * l, prompt);
}
