#include "desktop/rom_loader.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
// case; the first file that passes the check.
uint8_t* FindInPackageDirectory(size_t* size) {
  const char* image = std::getenv("APPIMAGE");
  const char* slash = image ? std::strrchr(image, '/') : nullptr;
  if (!slash) return nullptr;
  char directory[kPathCapacity];
  if (!FormatPath(directory, sizeof directory, "%.*s", static_cast<int>(slash - image + 1), image))
    return nullptr;

  int count = 0;
  char** names = SDL_GlobDirectory(directory, "*.qvk", SDL_GLOB_CASEINSENSITIVE, &count);
  uint8_t* found = nullptr;
  for (int i = 0; names && i < count && !found; ++i) {
    PathBuffer path;
    if (!FormatPath(path, sizeof path, "%s%s", directory, names[i])) continue;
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

// Command line, cached copy, base directory (each taken without a check),
// then the package directory.
uint8_t* FindRomAutomatically(size_t* size) {
  PathBuffer cached, base;
  const char* candidates[] = {
      CommandLineRomPath(),
      CachedRomPath(cached) ? cached : nullptr,
      BaseDirectoryRomPath(base) ? base : nullptr,
  };
  for (const char* path : candidates) {
    if (!path) continue;
    if (uint8_t* bytes = ReadCandidate(path, size)) {
      LogWarning("ROM: %s", path);
      return bytes;
    }
  }
  return FindInPackageDirectory(size);
}

}  // namespace

uint8_t* FindOrChooseRom(size_t* size, const char* reason) {
  // After a rejection only the chooser is offered, so a bad cached or
  // command-line file cannot loop.
  if (!reason) {
    if (uint8_t* bytes = FindRomAutomatically(size)) return bytes;
  }
  return RunRomChooser(reason, size);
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
