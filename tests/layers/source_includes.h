// The #include lines of the C++ sources in a tree, for the tests that check
// how the folders depend on one another. Build folders and hidden folders
// are left out.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct SourceInclude {
  std::string file;     // relative to the root, with '/' separators
  int line;             // 1-based
  std::string include;  // what stands between the quotes or the angle brackets
  bool quoted;
};

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Every include in the .cpp and .h files under `root`, file by file in the
// order the directory walk meets them.
inline std::vector<SourceInclude> IncludesUnder(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<SourceInclude> includes;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (StartsWith(name, "build") || StartsWith(name, "."))) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    const std::string file = fs::relative(it->path(), root).generic_string();
    std::ifstream in(it->path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      size_t at = line.find_first_not_of(" \t");
      if (at == std::string::npos || line[at] != '#') continue;
      at = line.find_first_not_of(" \t", at + 1);
      if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
      at = line.find_first_of("\"<", at + 7);
      if (at == std::string::npos) continue;
      const bool quoted = line[at] == '"';
      const size_t end = line.find(quoted ? '"' : '>', at + 1);
      if (end == std::string::npos) continue;
      includes.push_back({file, number, line.substr(at + 1, end - at - 1), quoted});
    }
  }
  return includes;
}
