// The stand-ins' helper: one line per routine, counted runs, and the hook
// through which a test's recorder sees calls and answers questions.
#include "port/core/not_built.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/console_fixture.h"
#include "tests/harness/not_built_recorder.h"

namespace {

using Call = NotBuiltRecorder::Call;

// The helper's memory lasts the whole run, so each test uses routines of its
// own.
TEST(NotBuiltTest, EachRoutineIsReportedOnceAndEveryRunCounted) {
  StderrCapture log;
  // The total covers the whole process, including runs made by earlier tests, so only the
  // difference is checked.
  const int before = NotBuiltRunsOfAll();
  // The arguments differ on each run, yet one line is expected: a routine is identified by feature
  // and name, not by its arguments.
  for (int i = 0; i < 3; ++i) NotBuilt("tide chart", "DrawTides", {i});
  NotBuilt("tide chart", "EraseTides");
  NotBuilt("harbour", "DrawTides");  // the same routine name in another feature
  EXPECT_EQ(NotBuiltAnswer("tide chart", "IsHighTide", 7), 7) << "without a hook the least answer";
  EXPECT_EQ(log.Take(),
            "not built yet: tide chart: DrawTides\n"
            "not built yet: tide chart: EraseTides\n"
            "not built yet: harbour: DrawTides\n"
            "not built yet: tide chart: IsHighTide\n");
  EXPECT_EQ(NotBuiltRuns("tide chart", "DrawTides"), 3);
  EXPECT_EQ(NotBuiltRuns("harbour", "DrawTides"), 1);
  // The temporary strings have addresses of their own, so a lookup that compared pointers would
  // find nothing and return 0.
  EXPECT_EQ(NotBuiltRuns(std::string("tide chart").c_str(), std::string("DrawTides").c_str()), 3)
      << "names are matched by their text";
  EXPECT_EQ(NotBuiltRuns("tide chart", "NeverRan"), 0);
  // Three runs of DrawTides, one of EraseTides, one for the harbour and one question make 6:
  // asking for an answer counts as a run too.
  EXPECT_EQ(NotBuiltRunsOfAll() - before, 6);
}

TEST(NotBuiltTest, ARecorderSeesCallsInOrderByFeature) {
  StderrCapture log;
  NotBuiltRecorder recorder;
  NotBuilt("lighthouse", "TurnLamp", {1, -2});
  NotBuilt("foghorn", "Sound");
  NotBuilt("lighthouse", "DimLamp");
  NotBuiltAnswer("lighthouse", "IsLampLit", 0);
  EXPECT_EQ(recorder.Calls(), (std::vector<Call>{{"TurnLamp", {1, -2}}, {"Sound", {}}, {"DimLamp", {}}}))
      << "questions are answered, not recorded";
  // Filtering by feature drops the foghorn's call but keeps the order of the rest.
  EXPECT_EQ(recorder.CallsOf({"lighthouse"}), (std::vector<Call>{{"TurnLamp", {1, -2}}, {"DimLamp", {}}}));
  EXPECT_EQ(recorder.CountOf("Sound"), 1);
  recorder.ClearCalls();
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(NotBuiltTest, ARecorderAnswersQuestionsItWasGiven) {
  StderrCapture log;
  int32_t at[2] = {0, 0};
  {
    // The inner scope destroys the recorder before the last checks, which need the state without a
    // hook.
    NotBuiltRecorder recorder;
    EXPECT_EQ(NotBuiltAnswer("buoy", "BuoyOfBay", -1, {4}), -1) << "unset: the least answer";
    // An answer without arguments fits every call of the routine; the one added next for {4} takes
    // over for that argument only, so {5} still gets 9.
    recorder.Answer("BuoyOfBay", {9});
    recorder.AnswerFor("BuoyOfBay", {4}, {12});
    EXPECT_EQ(NotBuiltAnswer("buoy", "BuoyOfBay", -1, {4}), 12) << "the latest match wins";
    EXPECT_EQ(NotBuiltAnswer("buoy", "BuoyOfBay", -1, {5}), 9);
    recorder.AnswerFor("BuoyPosition", {2}, {30, 40});
    NotBuiltAnswers("buoy", "BuoyPosition", {2}, at, 2);
    EXPECT_EQ(std::vector<int32_t>(at, at + 2), (std::vector<int32_t>{30, 40}));

    // The third argument names the routine that ends this answer: StartBuoy leaves it at 1, and
    // after StopBuoy the question falls back to its least answer, 0.
    recorder.Answer("IsBuoyBlinking", {1}, "StopBuoy");
    EXPECT_EQ(NotBuiltAnswer("buoy", "IsBuoyBlinking", 0), 1);
    NotBuilt("buoy", "StartBuoy");
    EXPECT_EQ(NotBuiltAnswer("buoy", "IsBuoyBlinking", 0), 1);
    NotBuilt("buoy", "StopBuoy");
    EXPECT_EQ(NotBuiltAnswer("buoy", "IsBuoyBlinking", 0), 0) << "its end routine stopped it";
  }
  EXPECT_EQ(NotBuiltAnswer("buoy", "BuoyOfBay", -1, {4}), -1) << "the recorder took its hook away";
  // The array still holds 30 from the recorder's answer; clearing it shows whether the call
  // without a hook writes there.
  at[0] = 0;
  NotBuiltAnswers("buoy", "BuoyPosition", {2}, at, 2);
  EXPECT_EQ(at[0], 0);
}

}  // namespace
