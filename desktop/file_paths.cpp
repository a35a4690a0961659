/*
 * Builds file paths from a directory, the ROM region and a fixed name. ResolvePreferenceDirectory
 * or SetPreferenceDirectory has to run first: until then the builders for that directory log a
 * warning, empty the buffer and return false. FormatPath joins the parts, and its formats put no
 * separator after the directory, so the directory must bring its own.
 */
#include "desktop/file_paths.h"

#include <SDL3/SDL.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "desktop/rom_check.h"
#include "port/core/log.h"

namespace {

std::string gPreferenceDirectory;
std::string gCommandLineRomPath;
// Kept apart from the string so that an empty path on the command line still differs from none.
bool gHasCommandLineRomPath = false;

std::string LowerCase(const char* text) {
  std::string lower(text);
  // tolower is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The files below live in the preference directory; without one they would
// land in whatever the current directory is.
const char* PreferenceDirectoryFor(PathBuffer& out, const char* what) {
  out[0] = '\0';
  if (gPreferenceDirectory.empty()) LogWarning("no preference directory for the %s", what);
  return gPreferenceDirectory.empty() ? nullptr : gPreferenceDirectory.c_str();
}

}  // namespace

bool FormatPath(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(out, size, format, args);
  va_end(args);
  // vsnprintf returns the length the full text needs without its terminator: in 1024 bytes a
  // length of 1023 fits and 1024 does not.
  if (length >= 0 && static_cast<size_t>(length) < size) return true;
  LogWarning("path too long (%d bytes, at most %zu): %.64s...", length, size - 1, out);
  // Emptied only now, because the warning above quotes the start of the text.
  out[0] = '\0';
  return false;
}

bool ResolvePreferenceDirectory() {
  char* directory = SDL_GetPrefPath("harrowport", "kvd");
  if (!directory) {
    LogWarning("no preference directory: %s", SDL_GetError());
    return false;
  }
  gPreferenceDirectory = directory;
  SDL_free(directory);
  return true;
}

void SetPreferenceDirectory(const char* directory) { gPreferenceDirectory = directory; }
const char* PreferenceDirectory() { return gPreferenceDirectory.c_str(); }

// The suffix is built on the first call and kept, so the pointer stays valid and a later change of
// region would not show.
const char* FileNameSuffix() {
  // The "US" edition's files carry no suffix; every other region its code.
  // Appended, not "_" + string: GCC 12 at -O3 takes that operator's insert
  // at the front for an overlapping copy (-Wrestrict).
  static const std::string suffix =
      std::string(RequiredRomRegion()) == "US" ? "" : std::string("_").append(LowerCase(RequiredRomRegion()));
  return suffix.c_str();
}

void SetCommandLineRomPath(const char* path) {
  gHasCommandLineRomPath = path != nullptr;
  gCommandLineRomPath = path ? path : "";
}

const char* CommandLineRomPath() { return gHasCommandLineRomPath ? gCommandLineRomPath.c_str() : nullptr; }

bool SettingsFilePath(PathBuffer& out) {
  const char* directory = PreferenceDirectoryFor(out, "settings");
  // The && keeps a null directory away from the %s.
  return directory && FormatPath(out, sizeof out, "%ssettings.ini", directory);
}

bool SaveRamFilePath(PathBuffer& out) {
  const char* directory = PreferenceDirectoryFor(out, "save file");
  return directory && FormatPath(out, sizeof out, "%skvd%s.sav", directory, FileNameSuffix());
}

bool QuickSaveFilePath(int slot, PathBuffer& out) {
  const char* directory = PreferenceDirectoryFor(out, "quick save");
  // With the directory "/p/", the suffix "_eu" and slot 2 this gives "/p/state_eu_2.kvdstate".
  return directory && FormatPath(out, sizeof out, "%sstate%s_%d.kvdstate", directory, FileNameSuffix(), slot);
}

bool CachedRomPath(PathBuffer& out) {
  const char* directory = PreferenceDirectoryFor(out, "ROM copy");
  return directory && FormatPath(out, sizeof out, "%srom%s.qvk", directory, FileNameSuffix());
}

bool BaseDirectoryRomPath(PathBuffer& out) {
  const char* base = SDL_GetBasePath();
  if (!base) {
    out[0] = '\0';
    return false;
  }
  // The region is part of this name for "US" too, which gives "kvd_us.qvk".
  return FormatPath(out, sizeof out, "%skvd_%s.qvk", base, LowerCase(RequiredRomRegion()).c_str());
}
