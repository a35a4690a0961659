#include "desktop/rom_loader.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/file_io.h"
#include "desktop/file_paths.h"
#include "desktop/rom_chooser.h"
#include "port/core/log.h"

namespace {

// A candidate read whole; too big to be a dump, it is not read at all.
uint8_t* ReadCandidate(const char* path, size_t* size) {
  uint8_t* bytes = ReadWholeFile(path, kMaxRomSize, size);
  if (!bytes && errno == EFBIG) LogWarning("ROM: %s is larger than 32 MB; skipped", path);
  return bytes;
}

// The directory an AppImage was started from, listed for "*.qvk" in any
// case; the first file that passes the check. `directory` becomes that
// folder, and stays empty when there is none.
uint8_t* FindInPackageDirectory(size_t* size, std::string& directory) {
  const char* image = std::getenv("APPIMAGE");
  const char* slash = image ? std::strrchr(image, '/') : nullptr;
  if (!slash) return nullptr;
  directory.assign(image, static_cast<size_t>(slash - image + 1));

  int count = 0;
  char** names = SDL_GlobDirectory(directory.c_str(), "*.qvk", SDL_GLOB_CASEINSENSITIVE, &count);
  uint8_t* found = nullptr;
  for (int i = 0; names && i < count && !found; ++i) {
    PathBuffer path;
    if (!FormatPath(path, sizeof path, "%s%s", directory.c_str(), names[i])) continue;
    uint8_t* bytes = ReadCandidate(path, size);
    if (!bytes) continue;
    if (ValidateRomImage(bytes, *size) == kRomOk) {
      LogWarning("ROM: %s", path);
      found = bytes;
    } else {
      std::free(bytes);
    }
  }
  SDL_free(names);
  return found;
}

// The path the player gave is their choice: when it cannot be read, the
// chooser says why rather than starting whatever else is found, and lists
// the path as the place it looked; the log gives the same reason.
uint8_t* ReadGivenRom(const char* path, size_t* size, std::string& reason,
                      std::vector<std::string>& lookedIn) {
  uint8_t* bytes = ReadWholeFile(path, kMaxRomSize, size);
  const std::string shown = ShownPath(path);
  if (bytes) {
    LogWarning("ROM: %s", shown.c_str());
    return bytes;
  }
  reason = RomReadFailureReason(errno);
  lookedIn.push_back(path);
  LogWarning("can't read %s: %s", shown.c_str(), reason.c_str());
  return nullptr;
}

}  // namespace

uint8_t* FindOrChooseRom(size_t* size, const char* reason) {
  // After a rejection only the chooser is offered, so a bad cached or
  // command-line file cannot loop.
  if (reason) return RunRomChooser(reason, size);
  std::vector<std::string> lookedIn;
  if (const char* given = CommandLineRomPath()) {
    std::string failure;
    if (uint8_t* bytes = ReadGivenRom(given, size, failure, lookedIn)) return bytes;
    return RunRomChooser(failure.c_str(), size, lookedIn);
  }
  // The cached copy and the base directory, each taken without a check,
  // then the package directory; when none holds a ROM the chooser lists
  // where it looked.
  PathBuffer cached, base;
  const char* candidates[] = {
      CachedRomPath(cached) ? cached : nullptr,
      BaseDirectoryRomPath(base) ? base : nullptr,
  };
  for (const char* path : candidates) {
    if (!path) continue;
    lookedIn.push_back(path);
    if (uint8_t* bytes = ReadCandidate(path, size)) {
      LogWarning("ROM: %s", path);
      return bytes;
    }
  }
  std::string packageDirectory;
  if (uint8_t* bytes = FindInPackageDirectory(size, packageDirectory)) return bytes;
  if (!packageDirectory.empty()) lookedIn.push_back(packageDirectory + "*.qvk");
  return RunRomChooser(nullptr, size, lookedIn);
}

void CacheRomCopy(const uint8_t* bytes, size_t size) {
  PathBuffer path;
  if (!CachedRomPath(path)) return;
  size_t cachedSize = 0;
  uint8_t* cached = ReadWholeFile(path, kMaxRomSize, &cachedSize);
  const bool same = cached && cachedSize == size && std::memcmp(cached, bytes, size) == 0;
  std::free(cached);
  if (same) return;
  if (!WriteFileAtomically(path, bytes, size))
    LogWarning("can't cache the ROM in %s: %s", path, std::strerror(errno));
}
