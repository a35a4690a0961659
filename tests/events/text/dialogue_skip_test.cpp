// Skipping a dialogue with B marks the running event as skipping its texts;
// with the no-skip flag the event is left alone. (Start is the event's own
// skip while an event runs.)
#include <gtest/gtest.h>

#include "engine/core/fast_routines.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "tests/events/event_fixture.h"

namespace {

class DialogueSkipTest : public EventTest {};

TEST_F(DialogueSkipTest, SkipMarksTheEvent) {
  struct Case {
    const char* name;
    uint16_t key;
    int flags;
    bool skipped;
  };
  const Case cases[] = {
      {"B", 0x002, 0, true},
      {"B under the no-skip flag", 0x002, kDialogueNoSkip, false},
      {"A", 0x001, 0, false},
  };
  InstallFastRoutines();
  const uint8_t* script = Place(EventScript().Sleep(0, 200).End());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    StartEvent(script, kEventKindSystem);
    Proc* event = FindMainEventProc();
    ASSERT_NE(event, nullptr);
    gDialogue = {};
    SetupDialogueLines(0x80, 2, false);
    OpenDialogue(1, 1, "ABCDEFGH\x03", nullptr);
    SetDialogueSpeed(8);
    SetDialogueFlags(c.flags);
    Frames(4);
    Frame(c.key);
    EXPECT_EQ((EventOf(event)->flags & kEventFlagTextSkipped) != 0, c.skipped);
    EXPECT_EQ(IsDialogueRunning(), !c.skipped);
  }
}

}  // namespace
