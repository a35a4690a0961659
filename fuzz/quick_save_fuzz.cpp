// The quick-save reader on arbitrary headers and lengths. The input's first
// byte picks the length (the input's own, or exactly this build's blob size,
// padded with a real state); the rest overlays the blob from its start.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "desktop/quick_save.h"
#include "port/core/memory_map.h"

namespace {
std::vector<uint8_t> gValidBlob;
std::vector<uint8_t> gBlob;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!MapConsoleMemory()) std::abort();
  gValidBlob.resize(SaveStateBlobSize());
  WriteSaveStateBlob(gValidBlob.data());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool fullLength = data[0] & 1;
  ++data;
  --size;
  if (fullLength) {
    gBlob = gValidBlob;
    std::memcpy(gBlob.data(), data, size < gBlob.size() ? size : gBlob.size());
  } else {
    gBlob.assign(data, data + size);
  }
  const int code = ReadSaveStateBlob(gBlob.data(), gBlob.size());
  if (code < kStateOk || code > kStateOtherVersion) std::abort();
  // Only this build's own header can pass.
  if (code == kStateOk && std::memcmp(gBlob.data(), gValidBlob.data(), 20) != 0) std::abort();
  return 0;
}
