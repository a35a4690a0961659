#include "tests/harness/rom_builder.h"

#include <gtest/gtest.h>

#include "port/core/memory_map.h"
#include "port/core/rom_image.h"
#include "tests/harness/console_fixture.h"

RomBuilder::RomBuilder(uint32_t freeStart) : image_(0x200), next_(freeStart) {
  PutText(0x080000A0, "KESTRUNEHRW");
}

uint8_t* RomBuilder::At(uint32_t address, size_t size) {
  if (address < kRomBase || address + size > kRomBase + kRomRegionSize) {
    ADD_FAILURE() << "ROM address out of range: " << std::hex << address;
    static uint8_t sink[64];
    return size <= sizeof sink ? sink : nullptr;
  }
  const size_t end = address - kRomBase + size;
  // Whole words: the open-bus fill starts at the dump's size rounded down to even.
  if (end > image_.size()) image_.resize((end + 3) & ~size_t{3});
  return image_.data() + (address - kRomBase);
}

void RomBuilder::Put8(uint32_t address, uint8_t value) { *At(address, 1) = value; }
void RomBuilder::Put16(uint32_t address, uint16_t value) { std::memcpy(At(address, 2), &value, 2); }
void RomBuilder::Put32(uint32_t address, uint32_t value) { std::memcpy(At(address, 4), &value, 4); }

void RomBuilder::PutBytes(uint32_t address, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (uint8_t* to = At(address, bytes.size())) std::memcpy(to, bytes.data(), bytes.size());
}

void RomBuilder::PutText(uint32_t address, std::string_view text) {
  PutBytes(address, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

uint32_t RomBuilder::Allocate(size_t size, uint32_t alignment) {
  next_ = (next_ + alignment - 1) / alignment * alignment;
  const uint32_t address = next_;
  next_ += static_cast<uint32_t>(size);
  At(address, size);
  return address;
}

uint32_t RomBuilder::Add(std::span<const uint8_t> bytes, uint32_t alignment) {
  const uint32_t address = Allocate(bytes.size(), alignment);
  PutBytes(address, bytes);
  return address;
}

void RomBuilder::Install() const {
  EnsureConsoleReady();
  WriteRomImage(image_.data(), image_.size());
}
