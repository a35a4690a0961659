// The settings reader on arbitrary text: it must never crash, and whatever
// it reads must survive a write and a second read unchanged.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/settings.h"

namespace {
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("KVD_FUZZ_TMP");
  gPath = std::string(dir ? dir : "/tmp") + "/kvd-settings-fuzz-" + std::to_string(getpid()) + ".ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PortSettings read;
  InitDefaultSettings(read);
  FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!stream) return 0;
  ReadSettings(read, stream);
  std::fclose(stream);

  if (!SaveSettingsFile(read, gPath.c_str())) std::abort();
  PortSettings again;
  InitDefaultSettings(again);
  if (!LoadSettingsFile(again, gPath.c_str()) || !(again == read)) std::abort();
  return 0;
}
