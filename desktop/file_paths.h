// Where the port's files live. Every path is built here with bounded
// formatting: a path that does not fit its buffer is refused with a log line,
// never cut short into the name of another file.
#pragma once

#include <cstddef>

constexpr size_t kPathCapacity = 1024;
using PathBuffer = char[kPathCapacity];

// The media library's per-user directory for "harrowport"/"kvd"; false (and
// logged) when it has none. Tests point the port at a temporary directory.
bool ResolvePreferenceDirectory();
void SetPreferenceDirectory(const char* directory);  // ends in "/"
const char* PreferenceDirectory();                   // empty until set
const char* FileNameSuffix();                        // "_eu"

// The ROM path given on the command line; null when there was none.
void SetCommandLineRomPath(const char* path);
const char* CommandLineRomPath();

bool SettingsFilePath(PathBuffer& out);             // "%ssettings.ini"
bool SaveRamFilePath(PathBuffer& out);              // "%skvd%s.sav"
bool QuickSaveFilePath(int slot, PathBuffer& out);  // "%sstate%s_%d.kvdstate"
bool CachedRomPath(PathBuffer& out);                // "%srom%s.qvk"
bool BaseDirectoryRomPath(PathBuffer& out);         // "%skvd_%s.qvk", program's directory

// printf into `out`; false (logged, `out` emptied) when it does not fit.
bool FormatPath(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
