// Reading the start-up finder's one line about the ROM's tables: which it
// names as not found or ambiguous; a table it does not name was found.
// Header-only.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

enum class RomTableLogged { kFound, kMissing, kAmbiguous };

// The names the line lists after `heading` (up to the next "; " or the
// line's end), an ambiguous one's address left out.
inline std::vector<std::string> RomTableLoggedNames(const std::string& log, const std::string& heading) {
  std::vector<std::string> names;
  size_t start = log.find(heading);
  if (start == std::string::npos) return names;
  start += heading.size();
  size_t end = std::min(log.find("; ", start), log.find('\n', start));
  if (end == std::string::npos) end = log.size();
  const std::string list = log.substr(start, end - start);
  for (size_t at = 0; at <= list.size();) {
    size_t comma = list.find(", ", at);
    if (comma == std::string::npos) comma = list.size();
    std::string entry = list.substr(at, comma - at);
    entry.resize(std::min(entry.size(), entry.find(" (0x")));
    names.push_back(entry);
    at = comma + 2;
  }
  return names;
}

inline RomTableLogged RomTableLoggedState(const std::string& log, const std::string& name) {
  auto in = [&](const std::string& heading) {
    const std::vector<std::string> names = RomTableLoggedNames(log, heading);
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (in("not found: ")) return RomTableLogged::kMissing;
  if (in("ambiguous: ")) return RomTableLogged::kAmbiguous;
  return RomTableLogged::kFound;
}
