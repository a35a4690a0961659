// The benchmarks' main, in place of the benchmark library's.
//
// Debian's benchmark library is compiled with optimisation (-O2) but without
// NDEBUG, so it keeps its own checks and calls itself a debug build on every
// run. The timed loops are not in it: `for (auto _ : state)` is inlined from
// its header into each benchmark, which is built here with the project's
// optimised flags. The warning is left out of the context the run prints and
// a line saying so takes its place.
//
// The code measured logs what it finds missing in the synthetic ROMs; a
// benchmark repeats it thousands of times. Each distinct line is printed
// once per run, and the count of repeats at the end.
//
// A benchmark that checks its own set-up stops with an error when the set-up
// did not hold; the run then ends with status 1, as it does when the filter
// matched no benchmark, so that a broken benchmark fails the test command.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "port/core/log.h"

namespace {

std::set<std::string>& LinesSeen() {
  static std::set<std::string> seen;
  return seen;
}
long& RepeatedLines() {
  static long repeated = 0;
  return repeated;
}

void PrintOnce(const char* line) {
  if (LinesSeen().insert(line).second) {
    std::fprintf(stderr, "%s\n", line);
  } else {
    ++RepeatedLines();
  }
}

#ifdef __OPTIMIZE__
constexpr char kLibraryLine[] =
    "Benchmark library: -O2 without NDEBUG (its own checks on); the timed loops are built here, optimised";
#else
constexpr char kLibraryLine[] =
    "***WARNING*** These benchmarks are built without optimisation: the timings do not count";
#endif

class Reporter : public benchmark::ConsoleReporter {
 public:
  explicit Reporter(OutputOptions options) : ConsoleReporter(options) {}
  bool ReportContext(const Context& context) override {
    std::ostream& err = GetErrorStream();
    std::ostringstream text;
    SetErrorStream(&text);
    const bool ok = ConsoleReporter::ReportContext(context);
    SetErrorStream(&err);
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Library was built as DEBUG") != std::string::npos) {
        line = kLibraryLine;
      }
      err << line << '\n';
    }
    return ok;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) failed_ = failed_ || run.error_occurred;
    ConsoleReporter::ReportRuns(runs);
  }
  bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
};

// Only the console format is ours; another asked for keeps the library's.
bool ConsoleFormat(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool console = ConsoleFormat(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SetLogSink(PrintOnce);
  Reporter reporter(isatty(STDOUT_FILENO) ? Reporter::OO_Defaults : Reporter::OO_Tabular);
  const size_t ran = benchmark::RunSpecifiedBenchmarks(console ? &reporter : nullptr);
  SetLogSink(nullptr);
  if (RepeatedLines() > 0)
    std::fprintf(stderr, "(%ld repeats of the log lines above left out)\n", RepeatedLines());
  benchmark::Shutdown();
  return ran == 0 || reporter.Failed() ? 1 : 0;
}
