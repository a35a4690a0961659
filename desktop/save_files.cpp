#include "desktop/save_files.h"

#include <cerrno>
#include <cstring>

#include "desktop/file_io.h"
#include "desktop/file_paths.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

// An existing save file that could not be read is never replaced: writing
// over it would throw away the player's progress.
bool gExistingFileUnread = false;
// A failing write is retried every frame; it is logged once per failing run.
bool gWriteFailing = false;

void LogWriteFailure(const char* path, const char* why) {
  if (!gWriteFailing) LogWarning("can't write %s: %s", path, why);
  gWriteFailing = true;
}

}  // namespace

void LoadSaveRamFile(uint8_t* destination, size_t length) {
  gExistingFileUnread = false;
  gWriteFailing = false;
  PathBuffer path;
  if (!SaveRamFilePath(path)) return;
  if (ReadFileStart(path, destination, length) >= 0) {
    LogWarning("save loaded: %s", path);
  } else if (errno != ENOENT) {
    LogWarning("can't read %s: %s; it will be left as it is", path, std::strerror(errno));
    gExistingFileUnread = true;
  }
}

bool WriteSaveRamFile(const uint8_t* source, size_t length) {
  PathBuffer path;
  if (!SaveRamFilePath(path)) return false;
  if (gExistingFileUnread) {
    LogWriteFailure(path, "the existing file could not be read");
    return false;
  }
  if (!WriteFileAtomically(path, source, length)) {
    LogWriteFailure(path, std::strerror(errno));
    return false;
  }
  gWriteFailing = false;
  return true;
}

void FlushSaveRamIfDirty() {
  // Once per frame at most, however often the game wrote save memory.
  if (IsSaveDirty() && WriteSaveRamFile(ConsoleAddress(kSaveRamBase), kSaveRamSize)) ClearSaveDirty();
}
