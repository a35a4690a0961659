// Sees the stand-ins of features not built yet: records each call in order
// and answers the questions a test sets. One recorder is installed while it
// lives; it starts empty and takes its hook away again when it goes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "port/core/not_built.h"

class NotBuiltRecorder {
 public:
  struct Call {
    std::string routine;
    std::vector<int32_t> arguments;
    bool operator==(const Call&) const = default;
  };

  NotBuiltRecorder();
  ~NotBuiltRecorder();
  NotBuiltRecorder(const NotBuiltRecorder&) = delete;
  NotBuiltRecorder& operator=(const NotBuiltRecorder&) = delete;

  // The calls since the recorder started or was cleared, in order: all of
  // them, or those of some features ("world map").
  std::vector<Call> Calls() const;
  std::vector<Call> CallsOf(std::initializer_list<const char*> features) const;
  std::vector<std::string> Routines() const;
  int CountOf(const std::string& routine) const;
  void ClearCalls() { calls_.clear(); }

  // The answers a question gives from now on: for any arguments, or only for
  // exactly `arguments`; the latest that matches wins. With `endedBy`, the
  // answer stands for a piece that runs until a call of that routine ends
  // it. Questions without one give the stand-in's least answers.
  void Answer(const std::string& routine, std::vector<int32_t> answers, const std::string& endedBy = "");
  void AnswerFor(const std::string& routine, std::vector<int32_t> arguments, std::vector<int32_t> answers);
  void ForgetAnswers() { answers_.clear(); }

 private:
  struct Recorded {
    std::string feature;
    Call call;
  };
  struct Answered {
    std::string routine;
    bool anyArguments;
    std::vector<int32_t> arguments;
    std::vector<int32_t> answers;
    std::string endedBy;
  };

  static void Hook(void* context, const NotBuiltCall& call);

  std::vector<Recorded> calls_;
  std::vector<Answered> answers_;
};

std::ostream& operator<<(std::ostream& out, const NotBuiltRecorder::Call& call);
