/*
 * Catches calls to routines that are not built, through a hook installed for the recorder's
 * lifetime. A call without an answer buffer is recorded in order, and can end scripted answers; a
 * call with one is a question, filled from those answers and not recorded. The query methods read
 * only the recorded calls.
 */
#include "tests/harness/not_built_recorder.h"

#include <algorithm>
#include <utility>

// The hook holds this object's address, so the recorder must stay where it was constructed.
NotBuiltRecorder::NotBuiltRecorder() { SetNotBuiltHook(&NotBuiltRecorder::Hook, this); }

NotBuiltRecorder::~NotBuiltRecorder() { SetNotBuiltHook(nullptr, nullptr); }

std::vector<NotBuiltRecorder::Call> NotBuiltRecorder::Calls() const {
  std::vector<Call> calls;
  for (const Recorded& recorded : calls_) calls.push_back(recorded.call);
  return calls;
}

// Keeps the order of the calls; a feature listed twice yields its calls twice.
std::vector<NotBuiltRecorder::Call> NotBuiltRecorder::CallsOf(
    std::initializer_list<const char*> features) const {
  std::vector<Call> calls;
  for (const Recorded& recorded : calls_) {
    for (const char* feature : features) {
      if (recorded.feature == feature) calls.push_back(recorded.call);
    }
  }
  return calls;
}

std::vector<std::string> NotBuiltRecorder::Routines() const {
  std::vector<std::string> routines;
  for (const Recorded& recorded : calls_) routines.push_back(recorded.call.routine);
  return routines;
}

int NotBuiltRecorder::CountOf(const std::string& routine) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Recorded& recorded) {
    return recorded.call.routine == routine;
  }));
}

void NotBuiltRecorder::Answer(const std::string& routine, std::vector<int32_t> answers,
                              const std::string& endedBy) {
  answers_.push_back({routine, true, {}, std::move(answers), endedBy});
}

void NotBuiltRecorder::AnswerFor(const std::string& routine, std::vector<int32_t> arguments,
                                 std::vector<int32_t> answers) {
  answers_.push_back({routine, false, std::move(arguments), std::move(answers), ""});
}

void NotBuiltRecorder::Hook(void* context, const NotBuiltCall& call) {
  auto* self = static_cast<NotBuiltRecorder*>(context);
  std::vector<int32_t> arguments(call.arguments, call.arguments + call.argumentCount);
  if (!call.answers) {
    const std::string routine = call.routine;
    // Once an ended answer is gone, an older one for the same routine applies again.
    std::erase_if(self->answers_, [&](const Answered& answered) { return answered.endedBy == routine; });
    self->calls_.push_back({call.feature, {routine, std::move(arguments)}});
    return;
  }
  // The newest match wins, so an Answer given after an AnswerFor hides it; set the general one
  // first. Without a match the caller's buffer stays untouched.
  for (auto it = self->answers_.rbegin(); it != self->answers_.rend(); ++it) {
    if (it->routine != call.routine || (!it->anyArguments && it->arguments != arguments)) continue;
    // Surplus answers are dropped, and slots beyond the scripted ones keep their values.
    const int count = std::min(call.answerCount, static_cast<int>(it->answers.size()));
    for (int i = 0; i < count; ++i) call.answers[i] = it->answers[i];
    return;
  }
}

std::ostream& operator<<(std::ostream& out, const NotBuiltRecorder::Call& call) {
  out << call.routine << "(";
  for (size_t i = 0; i < call.arguments.size(); ++i) out << (i ? ", " : "") << call.arguments[i];
  return out << ")";
}
