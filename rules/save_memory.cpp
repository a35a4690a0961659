#include "rules/save_memory.h"

#include <cstring>

#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"

namespace {

constexpr char kSignature[8] = "QVK-KVD";
constexpr uint32_t kVersion = 0x40624;
constexpr uint16_t kMarker = 0x200A;
constexpr int kChecksummedHalfwords = 40;

uint16_t HeaderChecksum(const SaveHeader& header) {
  uint16_t sum = 0;
  uint16_t xorAll = 0;
  for (int i = 0; i < kChecksummedHalfwords; ++i) {
    uint16_t word;
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&header) + 2 * i, 2);
    sum = static_cast<uint16_t>(sum + word);
    xorAll ^= word;
  }
  return static_cast<uint16_t>(sum + xorAll);
}

}  // namespace

// NOT BUILT YET: save memory.
void ProbeSaveRam() {}
void InitSaveRamFirstTime() {}

// NOT BUILT YET: the presence check, the installed read routine and verified
// writes; the header is read and written directly.
bool ReadSaveHeader(SaveHeader* header) {
  SaveHeader scratch;
  if (!header) header = &scratch;
  std::memcpy(header, ConsoleAddress<const void>(kSaveRamBase), sizeof *header);
  return std::memcmp(header->signature, kSignature, sizeof kSignature) == 0 && header->version == kVersion &&
         header->marker == kMarker && header->checksum == HeaderChecksum(*header);
}

void WriteSaveHeader(SaveHeader* header) {
  header->checksum = HeaderChecksum(*header);
  std::memcpy(ConsoleAddress<void>(kSaveRamBase), header, sizeof *header);
  MarkSaveDirty();
}

// NOT BUILT YET: the heard-songs record.
void SetUnlockRecordBit(uint32_t*, int) {}

int ProbeSaveHeader() {
  ReadSaveHeader(nullptr);
  return 0;
}

int ProbeSaveHeaderAlt() { return ProbeSaveHeader(); }
