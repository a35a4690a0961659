// Writes a synthetic ROM for end-to-end runs of the program: a valid-looking
// header and nothing of any real cartridge. The program accepts it only with
// KVD_DEV_SKIP_ROM_CHECK set. The rest is zeros up to past the highest table
// the game reads at start-up, so every table it follows there is empty rather
// than the open-bus pattern beyond the dump, which reads as wild addresses.
// The range squares' tiles, ramps and frame table are synthetic too, so the
// program's start-up search finds that table.
#include <cstdio>

#include "tests/harness/range_square_rom.h"
#include "tests/harness/rom_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROM-PATH\n", argv[0]);
    return 2;
  }
  RomBuilder rom;
  range_square_rom::PutSquares(rom);
  constexpr uint32_t kZeroedUpTo = 0x09200000;
  rom.Put8(kZeroedUpTo - 1, 0);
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
