// Writes a synthetic ROM for end-to-end runs of the program: a valid-looking
// header and nothing of any real cartridge. The program accepts it only with
// KVD_DEV_SKIP_ROM_CHECK set.
#include <cstdio>

#include "tests/harness/rom_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROM-PATH\n", argv[0]);
    return 2;
  }
  RomBuilder rom;
  // Some room past the header, so the dump is not the bare minimum size.
  rom.Allocate(0x10000);
  const auto& bytes = rom.Bytes();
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
