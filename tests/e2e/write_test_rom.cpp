// Writes a synthetic ROM for end-to-end runs of the program: a valid-looking
// header and nothing of any real cartridge. The program accepts it only with
// KVD_DEV_SKIP_ROM_CHECK set. It holds the main road's content (boot, title
// and intro pictures, the range squares' tables, chapters 0 and 2 with their
// units and map sprites), so that a run shows the boot screens, the title, a
// new game and chapter 0's map with its units; with --full, the full road's
// (the same game with its content at its limits). The rest is zeros up to
// past the highest table the game reads at start-up, so every table it
// follows there is empty rather than the open-bus pattern beyond the dump,
// which reads as wild addresses.
#include <cstdio>
#include <cstring>

#include "tests/harness/full_road_rom.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/rules_rom.h"

namespace {

void PrintUsage(FILE* to, const char* program) {
  std::fprintf(to,
               "usage: %s [--full] ROM-PATH\n"
               "Writes the synthetic road's ROM to ROM-PATH; --full writes the full road,\n"
               "the same game with its names, numbers, lists and pictures at their limits.\n",
               program);
}

}  // namespace

int main(int argc, char** argv) {
  bool full = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      PrintUsage(stdout, argv[0]);
      return 0;
    }
    if (std::strcmp(arg, "--full") == 0) {
      full = true;
    } else if (std::strcmp(arg, "--") == 0 && i + 1 == argc - 1 && !path) {
      path = argv[++i];
    } else if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], arg);
      PrintUsage(stderr, argv[0]);
      return 2;
    } else if (!path) {
      path = arg;
    } else {
      PrintUsage(stderr, argv[0]);
      return 2;
    }
  }
  if (!path) {
    PrintUsage(stderr, argv[0]);
    return 2;
  }
  RulesRom rom;
  if (full) {
    full_road::PutFullRoadContent(rom);
  } else {
    main_road::PutMainRoadContent(rom);
  }
  constexpr uint32_t kZeroedUpTo = 0x09200000;
  RomBuilder& builder = rom.Finish();
  builder.Put8(kZeroedUpTo - 1, 0);
  const auto bytes = builder.Bytes();
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::perror(path);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(path);
    return 1;
  }
  return 0;
}
