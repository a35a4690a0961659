// Which folder includes which. The game folders call one another freely, so
// the layer rules cannot see a new dependency between two of them; the
// matrix of the program's sources is pinned instead, one line per pair of
// folders, so that a new arrow (or one that goes away) shows in review.
// Write it anew with KVD_UPDATE_GOLDEN=1 when the change is meant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "tests/harness/golden.h"
#include "tests/layers/source_includes.h"

namespace {

namespace fs = std::filesystem;

// Tests, benchmarks and fuzzers may include anything; they are not the program.
bool IsProgramSource(const std::string& file) {
  for (const char* folder : {"tests/", "bench/", "fuzz/"}) {
    if (StartsWith(file, folder)) return false;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// "from -> to" for each folder of the program that includes a header of
// another of its folders, sorted. Includes of headers outside the tree (the
// standard and media libraries) and within one folder are left out.
std::string IncludeMatrix(const fs::path& root) {
  std::set<std::pair<std::string, std::string>> arrows;
  for (const SourceInclude& in : IncludesUnder(root)) {
    if (!in.quoted || !IsProgramSource(in.file) || !fs::is_regular_file(root / in.include)) continue;
    const std::string from = FolderOf(in.file);
    const std::string to = FolderOf(in.include);
    if (from != to) arrows.insert({from, to});
  }
  std::string text;
  for (const auto& [from, to] : arrows) text += from + " -> " + to + "\n";
  return text;
}

TEST(IncludeMatrixTest, TheFoldersIncludeAsPinned) {
  ExpectMatchesGolden("layers", "include_matrix.txt", IncludeMatrix(KVD_SOURCE_DIR));
}

TEST(IncludeMatrixTest, EachPairOfFoldersIsOneLine) {
  const fs::path root = fs::temp_directory_path() / ("kvd-include-matrix-" + std::to_string(::getpid()));
  const std::pair<const char*, const char*> files[] = {
      {"engine/core/proc.h", "#include <cstdint>\n#include \"port/core/memory_map.h\"\n"},
      {"engine/core/proc.cpp", "#include \"engine/core/proc.h\"\n#include \"port/core/memory_map.h\"\n"},
      {"port/core/memory_map.h", ""},
      {"mapplay/ai/ai_phase.cpp",
       "  #  include \"engine/core/proc.h\"\n#include \"mapplay/battle_map_main.h\"\n#include \"imgui.h\"\n"},
      {"mapplay/battle_map_main.h", "#include \"mapplay/ai/ai_phase.h\"\n"},
      {"tests/mapplay/ai_test.cpp", "#include \"engine/core/proc.h\"\n"},
      {"build/engine/generated.cpp", "#include \"port/core/memory_map.h\"\n"},
  };
  for (const auto& [file, text] : files) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  }
  const std::string matrix = IncludeMatrix(root);
  fs::remove_all(root);
  // The header that is missing (mapplay/ai/ai_phase.h) and the media
  // library's are not the program's folders; tests and build folders do not count.
  EXPECT_EQ(matrix,
            "engine/core -> port/core\n"
            "mapplay/ai -> engine/core\n"
            "mapplay/ai -> mapplay\n");
}

}  // namespace
