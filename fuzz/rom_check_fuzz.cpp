// The ROM check on arbitrary files; with the first byte odd the check is
// skipped as in development, so that installation and the open-bus fill run.
#include <cstdlib>
#include <cstring>

#include "desktop/rom_check.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!MapConsoleMemory()) std::abort();
  OverrideExpectedRomDigest("0123456789abcdef0123456789abcdef01234567");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool skipCheck = data[0] & 1;
  if (skipCheck) {
    setenv("KVD_DEV_SKIP_ROM_CHECK", "1", 1);
  } else {
    unsetenv("KVD_DEV_SKIP_ROM_CHECK");
  }
  const int code = InstallRomImage(data + 1, size - 1);
  const bool possibleSize = size - 1 >= kMinRomSize && size - 1 <= kMaxRomSize;
  if (code < kRomOk || code > kRomWrongVersion || code == kRomNotSelected) std::abort();
  if ((code == kRomNotQvk) == possibleSize) std::abort();
  if (code == kRomOk) {
    if (!skipCheck || InstalledRomSize() != size - 1) std::abort();
    if (std::memcmp(ConsoleAddress(kRomBase), data + 1, (size - 1) & ~size_t{1}) != 0) std::abort();
  }
  return 0;
}
