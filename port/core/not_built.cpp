/*
 * Counts and reports calls to routines that have no implementation, and lets a hook fill in their
 * answers. The three NotBuilt entry points go through Report, which first counts the run, with a
 * warning for a pair it does not know, and then hands the call to the hook if one is set. Counts
 * are kept per pair of feature and routine in a fixed table, which NotBuiltRuns searches.
 */
#include "port/core/not_built.h"

#include <cstring>

#include "port/core/log.h"

namespace {

// Port-side state, outside the game's data areas: a soft reset restores the
// game, not what this run has already reported.
struct Seen {
  // Both names are kept as pointers, so callers must pass strings that live as long as the
  // program.
  const char* feature;
  const char* routine;
  int runs;
};
constexpr int kSeenCapacity = 512;
Seen gSeen[kSeenCapacity];
int gSeenCount;
int gRunsOfAll;
NotBuiltHook gHook;
void* gHookContext;

bool Same(const Seen& seen, const char* feature, const char* routine) {
  return std::strcmp(seen.routine, routine) == 0 && std::strcmp(seen.feature, feature) == 0;
}

Seen* Find(const char* feature, const char* routine) {
  // The names are literals: the same pointers nearly always, so compare
  // those first and the text only when they differ.
  for (int i = 0; i < gSeenCount; ++i) {
    if (gSeen[i].routine == routine && gSeen[i].feature == feature) return &gSeen[i];
  }
  for (int i = 0; i < gSeenCount; ++i) {
    if (Same(gSeen[i], feature, routine)) return &gSeen[i];
  }
  return nullptr;
}

void Count(const char* feature, const char* routine) {
  // Both counters stop at the largest 32-bit int instead of overflowing, which is undefined for
  // signed values.
  if (gRunsOfAll < 0x7FFFFFFF) ++gRunsOfAll;
  Seen* seen = Find(feature, routine);
  if (!seen) {
    LogWarning("not built yet: %s: %s", feature, routine);
    // With 512 pairs stored, a further one is logged on each run and NotBuiltRuns gives 0 for it,
    // though gRunsOfAll still includes it.
    if (gSeenCount == kSeenCapacity) return;  // reported, but no longer counted apart
    seen = &gSeen[gSeenCount++];
    *seen = {feature, routine, 0};
  }
  if (seen->runs < 0x7FFFFFFF) ++seen->runs;
}

void Report(const char* feature, const char* routine, std::initializer_list<int32_t> arguments,
            int32_t* answers, int answerCount) {
  Count(feature, routine);
  if (!gHook) return;
  const NotBuiltCall call = {feature, routine,    arguments.begin(), static_cast<int>(arguments.size()),
                             answers, answerCount};
  // The arguments and answers belong to the caller, so the hook may use these pointers only until
  // it returns.
  gHook(gHookContext, call);
}

}  // namespace

void NotBuilt(const char* feature, const char* routine, std::initializer_list<int32_t> arguments) {
  Report(feature, routine, arguments, nullptr, 0);
}

int32_t NotBuiltAnswer(const char* feature, const char* routine, int32_t least,
                       std::initializer_list<int32_t> arguments) {
  int32_t answer = least;
  // The least answer stands unless the hook overwrites it through this pointer.
  Report(feature, routine, arguments, &answer, 1);
  return answer;
}

void NotBuiltAnswers(const char* feature, const char* routine, std::initializer_list<int32_t> arguments,
                     int32_t* answers, int answerCount) {
  Report(feature, routine, arguments, answers, answerCount);
}

void SetNotBuiltHook(NotBuiltHook hook, void* context) {
  gHook = hook;
  gHookContext = hook ? context : nullptr;
}

int NotBuiltRuns(const char* feature, const char* routine) {
  const Seen* seen = Find(feature, routine);
  return seen ? seen->runs : 0;
}

int NotBuiltRunsOfAll() { return gRunsOfAll; }
