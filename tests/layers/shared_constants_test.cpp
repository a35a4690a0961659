// Every constant has one home: a name defined as a constant at namespace or
// file scope in two .cpp files of the program is one fact kept twice (or two
// facts under one name), and belongs once in its owner's header. Each such
// name is reported with every place that defines it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders of the program; tests, tools, benchmarks and fuzzers keep their
// own constants.
constexpr const char* kProgramFolders[] = {"port",       "engine",  "rules", "events", "mapplay", "flow",
                                           "battleanim", "screens", "link",  "data",   "game",    "desktop"};

// The text with comments, string and character literals and preprocessor
// lines blanked, line breaks kept so that offsets still give line numbers.
std::string Blanked(const std::string& text) {
  std::string out = text;
  const size_t n = text.size();
  size_t i = 0;
  bool lineStart = true;
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k) {
      if (out[k] != '\n') out[k] = ' ';
    }
  };
  while (i < n) {
    const char c = text[i];
    if (lineStart && c == '#') {
      size_t end = i;
      while (end < n && (text[end] != '\n' || text[end - 1] == '\\')) ++end;
      blank(i, end);
      i = end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = n;
      blank(i, end);
      i = end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      blank(i, end);
      i = end;
    } else if (c == '"' || c == '\'') {
      size_t end = i + 1;
      while (end < n && text[end] != c) end += text[end] == '\\' ? 2 : 1;
      blank(i + 1, end);
      i = end + 1;
    } else {
      if (c == '\n') {
        lineStart = true;
      } else if (!std::isspace(static_cast<unsigned char>(c))) {
        lineStart = false;
      }
      ++i;
      continue;
    }
    lineStart = false;
  }
  return out;
}

struct Definition {
  std::string name;
  int line;
};

// The name a statement defines when it is a constant's definition: it starts
// with `constexpr` or `const` (after `static` or `inline`) and the declarator
// before its initializer is not a function's.
std::string ConstantName(const std::string& statement) {
  static const std::regex kStart(R"(^\s*(?:(?:static|inline)\s+)*(?:constexpr|const)\b)");
  if (!std::regex_search(statement, kStart)) return "";
  int angle = 0;
  size_t cut = statement.size();
  for (size_t k = 0; k < statement.size(); ++k) {
    const char c = statement[k];
    if (c == '<') {
      ++angle;
    } else if (c == '>') {
      --angle;
    } else if (angle == 0 && (c == '=' || c == '{' || c == '(' || c == ';')) {
      cut = k;
      break;
    }
  }
  if (cut < statement.size() && statement[cut] == '(') return "";
  std::string declarator = statement.substr(0, cut);
  declarator = std::regex_replace(declarator, std::regex(R"(\[[^\]]*\])"), " ");
  static const std::regex kIdentifier(R"([A-Za-z_]\w*)");
  std::string name;
  for (std::sregex_iterator it(declarator.begin(), declarator.end(), kIdentifier), end; it != end; ++it) {
    name = it->str();
  }
  if (name == "const" || name == "constexpr" || name == "static" || name == "inline") return "";
  return name;
}

// The constants a source defines at namespace or file scope, in order.
std::vector<Definition> FileScopeConstants(const std::string& source) {
  const std::string text = Blanked(source);
  static const std::regex kNamespaceHead(R"((?:^|\s)(?:namespace(?:\s+[\w:]+)?|extern\s+"\s*")\s*$)");
  std::vector<Definition> found;
  std::vector<bool> scopes;  // per open brace: true for a namespace or a linkage block
  auto atFileScope = [&] {
    for (bool open : scopes) {
      if (!open) return false;
    }
    return true;
  };
  size_t start = 0;    // where the current statement at file scope began
  bool taken = false;  // its definition is already recorded
  auto take = [&](size_t end) {
    if (taken) return;
    const std::string name = ConstantName(text.substr(start, end - start));
    if (name.empty()) return;
    size_t first = text.find_first_not_of(" \t\n", start);
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + first, '\n'));
    found.push_back({name, line});
    taken = true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      const bool outer = atFileScope();
      const bool space = outer && std::regex_search(text.substr(start, i - start), kNamespaceHead);
      if (outer && !space) take(i);
      scopes.push_back(space);
      if (space) {
        start = i + 1;
        taken = false;
      }
    } else if (c == '}') {
      if (!scopes.empty()) {
        const bool space = scopes.back();
        scopes.pop_back();
        // Back at file scope, a constant's braced initializer runs on to its
        // semicolon; anything else (a namespace, a function body, a type)
        // ends here.
        if (atFileScope() && (space || !taken)) {
          start = i + 1;
          taken = false;
        }
      }
    } else if (c == ';' && atFileScope()) {
      take(i);
      start = i + 1;
      taken = false;
    }
  }
  return found;
}

// Every name defined in two or more files under `root`, with its places
// (file:line, in path order).
std::map<std::string, std::vector<std::string>> SharedConstants(const fs::path& root) {
  std::map<std::string, std::vector<std::string>> places;
  std::map<std::string, std::set<std::string>> files;
  std::set<fs::path> sources;
  for (const char* folder : kProgramFolders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".cpp") sources.insert(entry.path());
    }
  }
  for (const fs::path& path : sources) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = fs::relative(path, root).generic_string();
    for (const Definition& definition : FileScopeConstants(text.str())) {
      places[definition.name].push_back(file + ":" + std::to_string(definition.line));
      files[definition.name].insert(file);
    }
  }
  for (auto it = places.begin(); it != places.end();) {
    it = files[it->first].size() > 1 ? std::next(it) : places.erase(it);
  }
  return places;
}

std::string SharedConstantsReport(const std::map<std::string, std::vector<std::string>>& shared) {
  std::string text;
  for (const auto& [name, where] : shared) {
    text += name + " is defined in";
    for (const std::string& place : where) text += " " + place;
    text += "\n";
  }
  return text;
}

TEST(SharedConstantsTest, EachConstantIsDefinedInOneSourceFile) {
  const auto shared = SharedConstants(KVD_SOURCE_DIR);
  EXPECT_TRUE(shared.empty()) << SharedConstantsReport(shared);
}

struct ScopeCase {
  const char* name;
  const char* source;
  std::vector<std::string> constants;
};

const ScopeCase kScopeCases[] = {
    {"file scope", "constexpr int kA = 1;\nconst int kB{2};\n", {"kA", "kB"}},
    {"inside namespaces",
     "namespace {\nconstexpr int kA = 1;\n}  // namespace\nnamespace game::rules {\nstatic const char* const "
     "kB = "
     "\"x;y\";\n}\n",
     {"kA", "kB"}},
    {"tables and templated types",
     "constexpr uint16_t kTable[3] = {1, 2, 3};\nconstexpr std::array<int, 2> kPair{4, 5};\n"
     "static constexpr Row kRows[] = {\n  {1, 2},\n  {3, 4},\n};\n",
     {"kTable", "kPair", "kRows"}},
    {"inside a linkage block", "extern \"C\" {\nconstexpr int kA = 1;\n}\n", {"kA"}},
    {"function locals, members and enumerators are left alone",
     "int F() {\n  constexpr int kLocal = 1;\n  return kLocal;\n}\nstruct S {\n  static constexpr int "
     "kMember = 2;\n};\n"
     "enum Kind { kEnumerator = 3 };\n",
     {}},
    {"functions returning constants are not constants",
     "const Record* Find(int id);\nconst Record* Find(int id) { return nullptr; }\nconstexpr int Twice(int "
     "x) { "
     "return 2 * x; }\n",
     {}},
    {"comments, strings and directives hide nothing and add nothing",
     "// constexpr int kComment = 1;\n/* const int kBlock = 2; { */\n#define KIND const int kMacro = 3;\n"
     "const char kText[] = \"} constexpr int kString = 4;\";\nconstexpr int kAfter = 5;\n",
     {"kText", "kAfter"}},
};

TEST(SharedConstantsTest, OnlyNamespaceScopeConstantsCount) {
  for (const ScopeCase& c : kScopeCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (const Definition& definition : FileScopeConstants(c.source)) names.push_back(definition.name);
    EXPECT_EQ(names, c.constants);
  }
}

// A name kept in two files of a small tree is reported with both places;
// a name kept once, or repeated only in a test, is not.
TEST(SharedConstantsTest, ASharedNameIsReportedWithEachPlace) {
  const fs::path root = fs::temp_directory_path() / ("kvd-shared-constants-" + std::to_string(::getpid()));
  fs::create_directories(root / "rules/save");
  fs::create_directories(root / "mapplay");
  fs::create_directories(root / "tests/rules");
  std::ofstream(root / "rules/save/records.cpp") << "namespace {\n\nconstexpr int kLastId = 63;\n}\n";
  std::ofstream(root / "mapplay/phase.cpp")
      << "#include \"x.h\"\nconstexpr int kOnce = 1;\nconstexpr int kLastId = 63;\n";
  std::ofstream(root / "tests/rules/records_test.cpp") << "constexpr int kOnce = 1;\n";
  const auto shared = SharedConstants(root);
  fs::remove_all(root);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"kLastId", {"mapplay/phase.cpp:3", "rules/save/records.cpp:3"}}};
  EXPECT_EQ(shared, expected) << SharedConstantsReport(shared);
}

}  // namespace
