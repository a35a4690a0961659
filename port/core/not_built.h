// Stand-ins for routines whose features are not built yet. Each one calls
// NotBuilt (a call) or NotBuiltAnswer (a question it answers): the first time
// a routine runs, one line goes to standard error; every run is counted.
// A hook, which only tests install, sees each call and may answer each
// question in place of the stand-in's least answer.
#pragma once

#include <cstdint>
#include <initializer_list>

struct NotBuiltCall {
  const char* feature;  // "world map"
  const char* routine;  // "FindNodeOfChapter"
  const int32_t* arguments;
  int argumentCount;
  // A question's answers, holding the stand-in's least ones; null for a call.
  int32_t* answers;
  int answerCount;
};

using NotBuiltHook = void (*)(void* context, const NotBuiltCall& call);

void NotBuilt(const char* feature, const char* routine, std::initializer_list<int32_t> arguments = {});
int32_t NotBuiltAnswer(const char* feature, const char* routine, int32_t least,
                       std::initializer_list<int32_t> arguments = {});
// A question with several answers, `answers` holding the least ones.
void NotBuiltAnswers(const char* feature, const char* routine, std::initializer_list<int32_t> arguments,
                     int32_t* answers, int answerCount);

void SetNotBuiltHook(NotBuiltHook hook, void* context);  // null: none

// Runs of one routine, and of all of them, since the program started.
int NotBuiltRuns(const char* feature, const char* routine);
int NotBuiltRunsOfAll();
