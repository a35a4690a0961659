#include "desktop/program.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "desktop/platform.h"
#include "desktop/rom_loader.h"
#include "desktop/save_files.h"
#include "game/game_entry.h"
#include "port/core/data_areas.h"
#include "port/core/fresh_state.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

uint8_t* SaveRam() { return ConsoleAddress(kSaveRamBase); }

// Finds, checks and installs the ROM; false when the user gave up.
bool InstallUsersRom() {
  const char* reason = nullptr;
  for (;;) {
    size_t size = 0;
    uint8_t* bytes = FindOrChooseRom(&size, reason);
    if (!bytes) return false;
    const int code = InstallRomImage(bytes, size);
    if (code == 0) {
      CacheRomCopy(bytes, size);
      std::free(bytes);
      return true;
    }
    std::free(bytes);
    reason = RomCheckMessage(code);
    LogWarning("ROM rejected: %s", reason);
  }
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  if (!MapConsoleMemory()) return 1;
  if (!InitPlatform(argc, argv)) return 1;
  if (!InstallUsersRom()) {
    ShutdownPlatform();
    return 1;
  }
  PrepareGameData();
  TakeGameDataSnapshot();
  std::memset(SaveRam(), 0xFF, kSaveRamSize);
  LoadSaveRamFile(SaveRam(), kSaveRamSize);

  // Nothing between here and a jump may hold resources: the jumps leave
  // frames behind without unwinding them.
  if (setjmp(QuitPoint()) == 0) {
    setjmp(SoftResetPoint());
    MarkRestartPointsRecorded(true);
    FlushSaveRamIfDirty();
    // The start reads the keys held now, before any frame has pumped events.
    RefreshInputState();
    ResetGameState();
    while (!IsQuitRequested()) GameMain();
  }
  MarkRestartPointsRecorded(false);
  FlushSaveRamIfDirty();
  ShutdownPlatform();
  return 0;
}

int ProgramEntry(int argc, char** argv) { return ProgramMain(argc, argv); }
