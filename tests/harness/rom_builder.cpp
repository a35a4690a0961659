#include "tests/harness/rom_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "port/core/memory_map.h"
#include "port/core/rom_image.h"
#include "tests/harness/console_fixture.h"

RomBuilder::RomBuilder(uint32_t freeStart) : size_(0x200), next_(freeStart) {
  PutText(0x080000A0, "KESTRUNEHRW");
}

bool RomBuilder::Reach(uint32_t address, size_t size) {
  if (address < kRomBase || address + size > kRomBase + kRomRegionSize) {
    ADD_FAILURE() << "ROM address out of range: " << std::hex << address;
    return false;
  }
  const size_t end = address - kRomBase + size;
  // Whole words: the open-bus fill starts at the dump's size rounded down to even.
  if (end > size_) size_ = (end + 3) & ~size_t{3};
  return true;
}

void RomBuilder::Write(uint32_t address, const void* bytes, size_t size) {
  if (size == 0 || !Reach(address, size)) return;
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  for (size_t offset = address - kRomBase; size > 0;) {
    const size_t index = offset / kPageSize;
    const size_t inPage = offset % kPageSize;
    const size_t length = std::min(size, kPageSize - inPage);
    if (index >= pages_.size()) pages_.resize(index + 1);
    if (pages_[index].empty()) pages_[index].resize(kPageSize);
    std::memcpy(pages_[index].data() + inPage, from, length);
    from += length;
    offset += length;
    size -= length;
  }
}

void RomBuilder::Put8(uint32_t address, uint8_t value) { Write(address, &value, 1); }
void RomBuilder::Put16(uint32_t address, uint16_t value) { Write(address, &value, 2); }
void RomBuilder::Put32(uint32_t address, uint32_t value) { Write(address, &value, 4); }

void RomBuilder::PutBytes(uint32_t address, std::span<const uint8_t> bytes) {
  Write(address, bytes.data(), bytes.size());
}

void RomBuilder::PutText(uint32_t address, std::string_view text) {
  Write(address, text.data(), text.size());
}

uint32_t RomBuilder::Allocate(size_t size, uint32_t alignment) {
  next_ = (next_ + alignment - 1) / alignment * alignment;
  const uint32_t address = next_;
  next_ += static_cast<uint32_t>(size);
  Reach(address, size);
  return address;
}

uint32_t RomBuilder::Add(std::span<const uint8_t> bytes, uint32_t alignment) {
  const uint32_t address = Allocate(bytes.size(), alignment);
  PutBytes(address, bytes);
  return address;
}

std::vector<uint8_t> RomBuilder::Bytes() const {
  std::vector<uint8_t> image(size_);
  for (size_t index = 0; index < pages_.size(); ++index) {
    const size_t offset = index * kPageSize;
    if (!pages_[index].empty())
      std::memcpy(image.data() + offset, pages_[index].data(), std::min(kPageSize, size_ - offset));
  }
  return image;
}

void RomBuilder::Install() const {
  EnsureConsoleReady();
  std::vector<RomPiece> pieces;
  for (size_t index = 0; index < pages_.size(); ++index) {
    const size_t offset = index * kPageSize;
    if (!pages_[index].empty())
      pieces.push_back({offset, pages_[index].data(), std::min(kPageSize, size_ - offset)});
  }
  WriteRomPieces(pieces, size_);
}
