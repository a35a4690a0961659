/*
 * Holds a test ROM as sparse pages and copies it into the ROM region on request. The writing calls
 * go through Write, which has Reach check the range and grow the image size, then creates pages as
 * they are first touched. Allocate hands out free space by moving a cursor that writes at fixed
 * addresses do not move, so the caller must keep the two apart. Read, Bytes and Install fill the
 * untouched pages in, with zeros or the fill word.
 */
#include "tests/harness/rom_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "port/core/memory_map.h"
#include "port/core/rom_image.h"
#include "tests/harness/console_fixture.h"

RomBuilder::RomBuilder(uint32_t freeStart) : size_(kHeaderEnd), next_(freeStart) {
  PutText(kTitleAddress, kTitle);
}

void RomBuilder::FillFreeWords(uint32_t word) {
  if (size_ > kHeaderEnd) ADD_FAILURE() << "FillFreeWords after a write: earlier pages keep their zeros";
  fill_ = true;
  fillWord_ = word;
  // The title's page was built with zeros around it. Dropping it and writing the title again gives
  // that page the fill word too.
  pages_.clear();
  PutText(kTitleAddress, kTitle);
}

void RomBuilder::FillPage(std::vector<uint8_t>& page) const {
  page.resize(kPageSize);
  if (!fill_) return;
  for (size_t at = 0; at < kPageSize; at += sizeof fillWord_)
    std::memcpy(page.data() + at, &fillWord_, sizeof fillWord_);
}

// Also grows the image: one byte at 0x08000200 ends at offset 0x201, which makes the size 0x204. A
// range outside the region fails the test and leaves the size alone.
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
    // Filled before the copy, so the bytes around a small write read like any other free space.
    if (pages_[index].empty()) FillPage(pages_[index]);
    std::memcpy(pages_[index].data() + inPage, from, length);
    from += length;
    offset += length;
    size -= length;
  }
}

void RomBuilder::Put8(uint32_t address, uint8_t value) { Write(address, &value, 1); }
void RomBuilder::Put16(uint32_t address, uint16_t value) { Write(address, &value, 2); }
void RomBuilder::Put16Run(uint32_t address, int count, uint16_t value) {
  for (int i = 0; i < count; ++i) Put16(address + 2 * static_cast<uint32_t>(i), value);
}
void RomBuilder::Put32(uint32_t address, uint32_t value) { Write(address, &value, 4); }

void RomBuilder::PutBytes(uint32_t address, std::span<const uint8_t> bytes) {
  Write(address, bytes.data(), bytes.size());
}

void RomBuilder::PutText(uint32_t address, std::string_view text) {
  Write(address, text.data(), text.size());
}

// Rounds the cursor up first: from 0x08100005 with alignment 4 the block starts at 0x08100008.
// Reach counts the block into the image even if nothing is ever written there.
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

void RomBuilder::Read(uint32_t address, void* out, size_t size) const {
  uint8_t* to = static_cast<uint8_t*>(out);
  std::vector<uint8_t> free;
  FillPage(free);
  if (address < kRomBase) {
    std::memset(to, 0, size);
    return;
  }
  // Goes page by page: 8 bytes from offset 0xFFC take 4 from the first page and 4 from the second.
  // Offsets past the last page read as free space.
  for (size_t offset = address - kRomBase; size > 0;) {
    const size_t index = offset / kPageSize;
    const size_t inPage = offset % kPageSize;
    const size_t length = std::min(size, kPageSize - inPage);
    const bool written = index < pages_.size() && !pages_[index].empty();
    if (written || fill_)
      std::memcpy(to, (written ? pages_[index].data() : free.data()) + inPage, length);
    else
      std::memset(to, 0, length);
    to += length;
    offset += length;
    size -= length;
  }
}

std::vector<uint8_t> RomBuilder::Bytes() const {
  std::vector<uint8_t> image(size_);
  std::vector<uint8_t> free;
  FillPage(free);
  for (size_t offset = 0; offset < size_; offset += kPageSize) {
    const size_t index = offset / kPageSize;
    const bool written = index < pages_.size() && !pages_[index].empty();
    if (written || fill_)
      std::memcpy(image.data() + offset, written ? pages_[index].data() : free.data(),
                  std::min(kPageSize, size_ - offset));
  }
  return image;
}

void RomBuilder::Install() const {
  EnsureConsoleReady();
  std::vector<RomPiece> pieces;
  // A neutral ROM fills the whole region: no open bus anywhere.
  const size_t size = fill_ ? kRomRegionSize : size_;
  std::vector<uint8_t> free;
  FillPage(free);
  for (size_t offset = 0; offset < size; offset += kPageSize) {
    const size_t index = offset / kPageSize;
    const bool written = index < pages_.size() && !pages_[index].empty();
    if (written) {
      pieces.push_back({offset, pages_[index].data(), std::min(kPageSize, size - offset)});
    } else if (fill_) {
      // The untouched pages all share this one buffer. The pieces only point at their bytes, so it
      // must live until WriteRomPieces returns.
      pieces.push_back({offset, free.data(), kPageSize});
    }
  }
  WriteRomPieces(pieces, size);
}
