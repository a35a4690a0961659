// Every console address the program uses has one home: a literal address
// (eight hex digits inside one of the console's memories) is written in one
// source file at most, and every other file names it through that file's
// header. Comments and strings may mention addresses freely; tests, benches,
// fuzzers and tools are not scanned. Every repeat is reported with each
// place it is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The console's memories, as their first and last addresses.
struct AddressRange {
  uint32_t first;
  uint32_t last;
};
constexpr AddressRange kConsoleRanges[] = {
    {0x02000000, 0x0203FFFF},  // external work RAM
    {0x03000000, 0x03007FFF},  // internal work RAM
    {0x04000000, 0x040003FF},  // I/O registers
    {0x05000000, 0x050003FF},  // palette RAM
    {0x06000000, 0x06017FFF},  // video RAM
    {0x07000000, 0x070003FF},  // sprite attributes
    {0x08000000, 0x09FFFFFF},  // ROM
    {0x0E000000, 0x0E00FFFF},  // save memory
};

// The folders of the program's own sources.
constexpr const char* kSourceFolders[] = {"port",       "engine",  "rules", "events", "mapplay", "flow",
                                          "battleanim", "screens", "link",  "data",   "game",    "desktop"};

bool IsConsoleAddress(uint32_t value) {
  for (const AddressRange& range : kConsoleRanges) {
    if (value >= range.first && value <= range.last) return true;
  }
  return false;
}

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Literal {
  int line;
  uint32_t value;
};

// The console addresses written as hex literals of exactly eight digits in
// C++ source text (digit separators and suffixes allowed), outside comments
// and string or character literals.
std::vector<Literal> AddressLiterals(const std::string& text) {
  std::vector<Literal> found;
  int line = 1;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (text.compare(i, 2, "//") == 0) {
      while (i < n && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      for (; i < stop; ++i) line += text[i] == '\n';
    } else if (c == '"' || c == '\'') {
      for (++i; i < n && text[i] != c && text[i] != '\n'; ++i) {
        if (text[i] == '\\') ++i;
      }
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !IsWordCharacter(text[i - 1]))) {
      // A whole number token, separators included, so that a separator is
      // never taken for the start of a character literal.
      size_t end = i;
      while (end < n && (IsWordCharacter(text[end]) || text[end] == '\'' || text[end] == '.')) ++end;
      const std::string token = text.substr(i, end - i);
      i = end;
      if (token.size() < 3 || token[0] != '0' || (token[1] != 'x' && token[1] != 'X')) continue;
      std::string digits;
      size_t at = 2;
      for (; at < token.size() && (std::isxdigit(static_cast<unsigned char>(token[at])) || token[at] == '\'');
           ++at) {
        if (token[at] != '\'') digits += token[at];
      }
      const std::string suffix = token.substr(at);
      if (suffix.find_first_not_of("uUlL") != std::string::npos || digits.size() != 8) continue;
      const uint32_t value = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
      if (IsConsoleAddress(value)) found.push_back({line, value});
    } else if (IsWordCharacter(c)) {
      while (i < n && IsWordCharacter(text[i])) ++i;
    } else {
      ++i;
    }
  }
  return found;
}

// Each console address written in more than one source file under `root`,
// with every place it is written (file:line), in address order.
std::map<uint32_t, std::vector<std::string>> SharedAddresses(const fs::path& root) {
  std::map<uint32_t, std::vector<std::string>> places;
  std::map<uint32_t, std::set<std::string>> files;
  for (const char* folder : kSourceFolders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      for (const Literal& literal : AddressLiterals(text)) {
        places[literal.value].push_back(file + ":" + std::to_string(literal.line));
        files[literal.value].insert(file);
      }
    }
  }
  std::map<uint32_t, std::vector<std::string>> shared;
  for (auto& [value, where] : places) {
    if (files[value].size() > 1) {
      std::sort(where.begin(), where.end());
      shared[value] = where;
    }
  }
  return shared;
}

std::string Report(const std::map<uint32_t, std::vector<std::string>>& shared) {
  std::ostringstream text;
  for (const auto& [value, where] : shared) {
    char address[16];
    std::snprintf(address, sizeof address, "0x%08X", value);
    text << address << " is written in more than one file; give it one home:\n";
    for (const std::string& place : where) text << "  " << place << "\n";
  }
  return text.str();
}

TEST(AddressLiteralsTest, EachAddressIsWrittenInOneFile) {
  const auto shared = SharedAddresses(KVD_SOURCE_DIR);
  EXPECT_TRUE(shared.empty()) << Report(shared);
}

struct LiteralCase {
  const char* name;
  const char* text;
  std::vector<uint32_t> addresses;
};

const LiteralCase kLiteralCases[] = {
    {"a constant", "constexpr uint32_t kTable = 0x080D80DC;", {0x080D80DC}},
    {"upper-case prefix and a suffix", "f(0X06010000u, 0x0E000000UL);", {0x06010000, 0x0E000000}},
    {"digit separators", "int a = 0x0601'0000;", {0x06010000}},
    {"each end of a memory",
     "g(0x02000000, 0x0203FFFF, 0x09FFFFFF, 0x040003FF);",
     {0x02000000, 0x0203FFFF, 0x09FFFFFF, 0x040003FF}},
    {"just past a memory", "g(0x02040000, 0x03008000, 0x06018000, 0x0A000000);", {}},
    {"not eight digits", "g(0x6010000, 0x0006010000, 0x0601000);", {}},
    {"a line comment", "x = 1;  // sprite tiles at 0x06010000", {}},
    {"a block comment", "/* 0x06010000\n 0x08000000 */ y = 0x03000000;", {0x03000000}},
    {"a string", "Log(\"bad data at 0x08000000\");", {}},
    {"a character after a separator", "n = 0x0800'0000 + 'a';", {0x08000000}},
    {"part of a name", "k0x08000000 = u0x03000000;", {}},
    {"not hex", "n = 08000000 + 3.0x08000000;", {}},
};

TEST(AddressLiteralsTest, OnlyAddressLiteralsInCodeCount) {
  for (const LiteralCase& c : kLiteralCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> values;
    for (const Literal& literal : AddressLiterals(c.text)) values.push_back(literal.value);
    EXPECT_EQ(values, c.addresses);
  }
}

// In a small tree, a repeat across two files is named at each place; a
// repeat inside one file, a mention in a comment and a test's copy are not.
TEST(AddressLiteralsTest, ARepeatIsReportedAtEachPlace) {
  const fs::path root = fs::temp_directory_path() / ("kvd-address-literals-" + std::to_string(::getpid()));
  fs::create_directories(root / "engine/ui");
  fs::create_directories(root / "mapplay/windows");
  fs::create_directories(root / "tests/engine");
  std::ofstream(root / "engine/ui/arrows.cpp") << "// arrows\n\nconstexpr uint32_t kPalette = 0x08AE90BC;\n"
                                                  "constexpr uint32_t kTiles = 0x08AE0000;\n"
                                                  "constexpr uint32_t kMore = 0x08AE0000 + 4;\n";
  std::ofstream(root / "mapplay/windows/hud.cpp") << "constexpr uint32_t kHud = 0x08AE90BC;  // 0x08AE0000\n";
  std::ofstream(root / "tests/engine/arrows_test.cpp") << "constexpr uint32_t kPalette = 0x08AE90BC;\n";
  const auto shared = SharedAddresses(root);
  fs::remove_all(root);
  ASSERT_EQ(shared.size(), 1u) << Report(shared);
  const std::vector<std::string> expected = {"engine/ui/arrows.cpp:3", "mapplay/windows/hud.cpp:1"};
  EXPECT_EQ(shared.begin()->first, 0x08AE90BCu);
  EXPECT_EQ(shared.begin()->second, expected);
  EXPECT_NE(Report(shared).find("0x08AE90BC"), std::string::npos);
}

}  // namespace
