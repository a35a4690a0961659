// Builds synthetic ROM images: values and records placed at console
// addresses, free space handed out, then installed into the ROM region.
// No data of any real cartridge is ever used in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

class RomBuilder {
 public:
  // A ROM with a valid-looking header (title at 0xA0) and free space from
  // `freeStart` upwards.
  explicit RomBuilder(uint32_t freeStart = 0x08100000);

  // A neutral ROM: every word nothing was written to reads `word` (e.g.
  // 0x80000000: an animation script that ends at once, compressed data that
  // fails its header), over the whole 32 MB region once installed. Call it
  // before any write of the caller's.
  void FillFreeWords(uint32_t word);

  void Put8(uint32_t address, uint8_t value);
  void Put16(uint32_t address, uint16_t value);
  void Put16Run(uint32_t address, int count, uint16_t value);  // `count` halfwords of one value
  void Put32(uint32_t address, uint32_t value);
  void PutBytes(uint32_t address, std::span<const uint8_t> bytes);
  void PutText(uint32_t address, std::string_view text);  // no terminator
  template <typename T>
  void PutRecord(uint32_t address, const T& record) {
    PutBytes(address, {reinterpret_cast<const uint8_t*>(&record), sizeof record});
  }

  // Reserves `size` bytes of free space (aligned) and returns its address.
  uint32_t Allocate(size_t size, uint32_t alignment = 4);
  // Allocates and writes in one step.
  uint32_t Add(std::span<const uint8_t> bytes, uint32_t alignment = 4);

  // Copies `size` bytes from `address` as the image holds them (zeros, or
  // the fill word, where nothing was written), for writers that rework
  // data already placed.
  void Read(uint32_t address, void* out, size_t size) const;

  // The image: zeros up to its highest write wherever nothing was placed.
  std::vector<uint8_t> Bytes() const;
  size_t Size() const { return size_; }
  // Installs the image into the ROM region, bypassing the ROM check. Only
  // the pages written are copied.
  void Install() const;

 private:
  static constexpr size_t kPageSize = 0x1000;
  static constexpr size_t kHeaderEnd = 0x200;
  static constexpr uint32_t kTitleAddress = 0x080000A0;
  static constexpr std::string_view kTitle = "KESTRUNEHRW";
  bool Reach(uint32_t address, size_t size);
  void Write(uint32_t address, const void* bytes, size_t size);
  // The image in pages, an empty one where nothing was written: tables at
  // the top of the region cost no more than the bytes they hold.
  std::vector<std::vector<uint8_t>> pages_;
  size_t size_;
  uint32_t next_;
  bool fill_ = false;
  uint32_t fillWord_ = 0;
  void FillPage(std::vector<uint8_t>& page) const;
};
