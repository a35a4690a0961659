// Writes a synthetic ROM for end-to-end runs of the program: a valid-looking
// header and nothing of any real cartridge. The program accepts it only with
// KVD_DEV_SKIP_ROM_CHECK set. It holds the main road's content (boot, title
// and intro pictures, the range squares' tables, chapters 0 and 2 with their
// units and map sprites), so that a run shows the boot screens, the title, a
// new game and chapter 0's map with its units. The rest is zeros up to past
// the highest table the game reads at start-up, so every table it follows
// there is empty rather than the open-bus pattern beyond the dump, which
// reads as wild addresses.
#include <cstdio>

#include "tests/harness/main_road_rom.h"
#include "tests/harness/rules_rom.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROM-PATH\n", argv[0]);
    return 2;
  }
  RulesRom rom;
  main_road::PutMainRoadContent(rom);
  constexpr uint32_t kZeroedUpTo = 0x09200000;
  RomBuilder& builder = rom.Finish();
  builder.Put8(kZeroedUpTo - 1, 0);
  const auto bytes = builder.Bytes();
  FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
