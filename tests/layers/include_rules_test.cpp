// The include rules that keep the four layers apart:
//   1. the console layer (port/core, port/video, port/audio) knows nothing above it;
//   2. the engine (engine/) knows the console layer;
//   3. the game subsystems (rules/, events/, ...) know the engine and one another;
//   4. game/ and the desktop shell (desktop/) sit on top; the desktop reaches
//      the game only through game/, beside the console layer.
// SDL and ImGui belong to the desktop shell alone, and game/ is included by
// nothing but the desktop and the tests. Every breach is reported with its
// file and line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/layers/source_includes.h"

namespace {

namespace fs = std::filesystem;

enum class Layer { kConsole, kEngine, kGame, kSeam, kDesktop, kOther };

const char* LayerName(Layer layer) {
  switch (layer) {
    case Layer::kConsole: return "the console layer";
    case Layer::kEngine: return "the engine";
    case Layer::kGame: return "the game subsystems";
    case Layer::kSeam: return "game/";
    case Layer::kDesktop: return "the desktop shell";
    case Layer::kOther: return "tests and tools";
  }
  return "";
}

// The layer of a path relative to the source root (a file or an include).
Layer LayerOf(const std::string& path) {
  for (const char* folder : {"port/core/", "port/video/", "port/audio/"}) {
    if (StartsWith(path, folder)) return Layer::kConsole;
  }
  if (StartsWith(path, "engine/")) return Layer::kEngine;
  for (const char* folder :
       {"rules/", "events/", "mapplay/", "flow/", "battleanim/", "screens/", "link/", "data/"}) {
    if (StartsWith(path, folder)) return Layer::kGame;
  }
  if (StartsWith(path, "game/")) return Layer::kSeam;
  if (StartsWith(path, "desktop/")) return Layer::kDesktop;
  return Layer::kOther;
}

bool IsMediaLibrary(const std::string& include) {
  return StartsWith(include, "SDL") || StartsWith(include, "imgui") || StartsWith(include, "backends/imgui");
}

// Why `file` may not include `include`, or nothing when it may.
std::optional<std::string> Breach(const std::string& file, const std::string& include, bool quoted) {
  const Layer from = LayerOf(file);
  if (!quoted) {
    if (IsMediaLibrary(include) && from != Layer::kDesktop && from != Layer::kOther) {
      return std::string("SDL and ImGui belong to the desktop shell, not to ") + LayerName(from);
    }
    // The game's files are many and small: <iterator> (some 34,000 lines)
    // took most of each one's compile time, for std::size, which <array>
    // gives at a third of the cost.
    if (include == "iterator" && from != Layer::kDesktop && from != Layer::kOther) {
      return std::string("std::size comes from <array> in ") + LayerName(from) + ", not from <iterator>";
    }
    return std::nullopt;
  }
  const Layer to = LayerOf(include);
  if (to == Layer::kSeam && from != Layer::kDesktop && from != Layer::kOther && from != Layer::kSeam) {
    return std::string("game/ is included only by the desktop shell and the tests, not by ") +
           LayerName(from);
  }
  auto allowed = [&](std::initializer_list<Layer> layers) {
    for (Layer layer : layers) {
      if (layer == to) return true;
    }
    return false;
  };
  bool ok = true;
  switch (from) {
    case Layer::kConsole: ok = allowed({Layer::kConsole}); break;
    case Layer::kEngine: ok = allowed({Layer::kConsole, Layer::kEngine}); break;
    case Layer::kGame: ok = allowed({Layer::kConsole, Layer::kEngine, Layer::kGame}); break;
    case Layer::kSeam: ok = allowed({Layer::kConsole, Layer::kEngine, Layer::kGame, Layer::kSeam}); break;
    case Layer::kDesktop: ok = allowed({Layer::kConsole, Layer::kSeam, Layer::kDesktop}); break;
    case Layer::kOther: ok = true; break;
  }
  if (ok || to == Layer::kOther) return std::nullopt;
  return std::string(LayerName(from)) + " may not include " + LayerName(to);
}

struct Finding {
  std::string where;  // file:line
  std::string why;
};

// Every breach in the C++ sources under `root` (build folders left out).
std::vector<Finding> CheckTree(const fs::path& root) {
  std::vector<Finding> findings;
  for (const SourceInclude& in : IncludesUnder(root)) {
    if (auto why = Breach(in.file, in.include, in.quoted)) {
      const std::string written = in.quoted ? '"' + in.include + '"' : '<' + in.include + '>';
      findings.push_back({in.file + ":" + std::to_string(in.line), "#include " + written + ": " + *why});
    }
  }
  return findings;
}

std::string IncludeRulesReport(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) text += finding.where + ": " + finding.why + "\n";
  return text;
}

TEST(IncludeRulesTest, TheTreeKeepsItsLayers) {
  const std::vector<Finding> findings = CheckTree(KVD_SOURCE_DIR);
  EXPECT_TRUE(findings.empty()) << IncludeRulesReport(findings);
}

struct RuleCase {
  const char* name;
  const char* file;
  const char* include;
  bool quoted;
  bool breach;
};

constexpr RuleCase kRuleCases[] = {
    {"console within itself", "port/core/frame_driver.cpp", "port/video/ppu.h", true, false},
    {"console reaching the engine", "port/audio/sound_chip.cpp", "engine/sound/mixer.h", true, true},
    {"console reaching the desktop", "port/core/dma.cpp", "desktop/settings.h", true, true},
    {"console using the media library", "port/video/ppu.cpp", "SDL3/SDL.h", false, true},
    {"console using the standard library", "port/video/ppu.cpp", "cstdint", false, false},
    {"game code taking std::size from <iterator>", "screens/arena.cpp", "iterator", false, true},
    {"engine taking std::size from <iterator>", "engine/core/play_state.h", "iterator", false, true},
    {"game code taking std::size from <array>", "screens/arena.cpp", "array", false, false},
    {"desktop using <iterator>", "desktop/settings.h", "iterator", false, false},
    {"engine on the console", "engine/core/proc.cpp", "port/core/memory_map.h", true, false},
    {"engine reaching a game folder", "engine/ui/menu.cpp", "rules/mapview/map_camera.h", true, true},
    {"engine reaching the data tables", "engine/text/messages.cpp", "data/native_functions.h", true, true},
    {"engine reaching the seam", "engine/core/main_loop.cpp", "game/game_entry.h", true, true},
    {"engine using ImGui", "engine/ui/menu.cpp", "imgui.h", false, true},
    {"game folders call one another", "mapplay/player_phase.cpp", "events/text/face_slots.h", true, false},
    {"game folder on the engine", "screens/arena.cpp", "engine/ui/menu.h", true, false},
    {"game folder reaching the seam", "flow/opening.cpp", "game/game_entry.h", true, true},
    {"game folder reaching the desktop", "rules/items.cpp", "desktop/settings.h", true, true},
    {"seam on the game", "game/game_entry.cpp", "flow/game_controller.h", true, false},
    {"seam reaching the desktop", "game/game_entry.cpp", "desktop/program.h", true, true},
    {"desktop on the seam", "desktop/program.cpp", "game/game_entry.h", true, false},
    {"desktop using SDL", "desktop/shell_input.cpp", "SDL3/SDL.h", false, false},
    {"desktop on the console", "desktop/second_screen_snapshot.cpp", "port/core/memory_map.h", true, false},
    {"desktop reaching a game folder", "desktop/second_screen_snapshot.cpp", "rules/unit_table.h", true,
     true},
    {"desktop reaching the engine", "desktop/second_screen_assets.cpp", "engine/text/messages.h", true, true},
    {"tests reach anything", "tests/game/game_entry_test.cpp", "game/game_entry.h", true, false},
};

TEST(IncludeRulesTest, EachRuleSeparatesItsLayers) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Breach(c.file, c.include, c.quoted).has_value(), c.breach);
  }
}

// A breach in a small tree is named by its file and line.
TEST(IncludeRulesTest, ABreachIsReportedWithItsFileAndLine) {
  const fs::path root = fs::temp_directory_path() / ("kvd-include-rules-" + std::to_string(::getpid()));
  fs::create_directories(root / "engine/ui");
  fs::create_directories(root / "build/engine");
  std::ofstream(root / "engine/ui/menu.cpp")
      << "// menu\n#include \"engine/ui/menu.h\"\n  #  include \"rules/mapview/map_camera.h\"\n";
  std::ofstream(root / "build/engine/generated.cpp") << "#include \"rules/mapview/map_camera.h\"\n";
  const std::vector<Finding> findings = CheckTree(root);
  fs::remove_all(root);
  ASSERT_EQ(findings.size(), 1u) << IncludeRulesReport(findings);
  EXPECT_EQ(findings[0].where, "engine/ui/menu.cpp:3");
  EXPECT_NE(findings[0].why.find("rules/mapview/map_camera.h"), std::string::npos);
}

}  // namespace
