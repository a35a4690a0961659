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
//
// With --cleared-save it writes a save file instead: the main road's game
// cleared in slot 0 (its pair's first conversation seen, its songs heard)
// and a second game in slot 1 with gifts waiting among the bonus items, so
// that a player reaches the extras no road gets to. With --full as well,
// the full road's saves at their limits: its cleared game (the whole
// party, 999 hours, every song and conversation), sixteen gifts waiting,
// a game with the convoy full in every tab, and the arena's ten teams and
// rankings.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/harness/full_road_data.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/road_cleared_save.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr int kClearedSaveGifts = 4;

void PrintUsage(FILE* to, const char* program) {
  std::fprintf(to,
               "usage: %s [--full] ROM-PATH\n"
               "       %s [--full] --cleared-save SAVE-PATH\n"
               "Writes the synthetic road's ROM to ROM-PATH; --full writes the full road,\n"
               "the same game with its names, numbers, lists and pictures at their limits.\n"
               "--cleared-save writes a save file for the main road instead: a cleared game\n"
               "and gifts waiting, so that the file menu's extras offer the support viewer\n"
               "and the bonus items; with --full, the full road's saves at their limits\n"
               "(for the full road's ROM): its cleared game, sixteen gifts, a game with the\n"
               "convoy full, and the arena's ten teams and rankings.\n",
               program, program);
}

// `fresh`: the file must not be there yet. A save file at that path may be
// a player's own game, which the tool must never write over.
bool WriteFile(const char* path, const std::vector<uint8_t>& bytes, bool fresh = false) {
  FILE* file = std::fopen(path, fresh ? "wbx" : "wb");
  if (!file) {
    if (fresh && errno == EEXIST)
      std::fprintf(stderr, "%s: a file is there already; move it away first (a save is never written over)\n",
                   path);
    else
      std::perror(path);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(path);
    return false;
  }
  return true;
}

int WriteClearedSave(const char* path, bool full) {
  const std::vector<uint8_t> image =
      full ? full_road::FullSaveImage() : road_cleared_save::SaveImage(kClearedSaveGifts);
  return WriteFile(path, image, true) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool full = false;
  bool clearedSave = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      PrintUsage(stdout, argv[0]);
      return 0;
    }
    if (std::strcmp(arg, "--full") == 0) {
      full = true;
    } else if (std::strcmp(arg, "--cleared-save") == 0) {
      clearedSave = true;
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
  if (clearedSave) return WriteClearedSave(path, full);
  RulesRom rom;
  if (full) {
    full_road::PutFullRoadContent(rom);
  } else {
    main_road::PutMainRoadContent(rom);
  }
  constexpr uint32_t kZeroedUpTo = 0x09200000;
  RomBuilder& builder = rom.Finish();
  builder.Put8(kZeroedUpTo - 1, 0);
  return WriteFile(path, builder.Bytes()) ? 0 : 1;
}
