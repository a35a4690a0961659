// The talk's flag 0x04: the face in slot 0 talks while characters print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/text/font.h"
#include "events/text/talk_engine.h"
#include "tests/events/face_fixture.h"

namespace {

// Adds to the face fixture what a talk needs: glyphs, keys, the default font and a typing speed.
// Talk and face can then run side by side in one test.
class TalkFaceTest : public FaceTest {
 protected:
  void SetUp() override {
    FaceTest::SetUp();
    // Byte 5 of the record is the glyph's width. One 8-pixel glyph serves every code from 0x20 to
    // 0x7F in both tables.
    std::vector<uint8_t> glyph(72, 0);
    glyph[5] = 8;
    const uint32_t record = rom_.Add(glyph);
    for (const uint32_t table : {0x08798340u, 0x0879B248u}) {
      for (int code = 0x20; code < 0x80; ++code) rom_.Put32(table + 4 * code, record);
    }
    rom_.Put32(0x08C00000, 0);
    rom_.Install();
    InitKeyState(gKeyState);
    InitDefaultFont();
    GameOptions() = (GameOptions() & ~(3u << 5)) | 2u << 5;  // a character a frame
  }
  void TearDown() override { EndTalk(); }

  // Feeds released keys first, then runs the process tree, then the face fixture's own frame, so a
  // test advances both sides with one call.
  void TalkFrame() {
    FeedKeyState(gKeyState, 0);
    ProcRunTree(gProcTreeRoots[0]);
    Frame();
  }
  // Bytes of the text read so far, or -1 while there is no text process.
  static int Read() {
    Proc* text = ProcFindByScript(kTalkTextScript);
    return text ? static_cast<int>(ProcUserArea<TalkTextProc>(text)->text - gTalk.text) : -1;
  }
  static bool Talking() { return GetFaceSlotDisplayBits(0) & kFaceTalking; }
};

TEST_F(TalkFaceTest, SlotZeroTalksWhileCharactersPrint) {
  struct Case {
    int flags;
    std::vector<bool> talking;  // after each frame from the first character
  };
  const Case cases[] = {
      // A, B, the pause (8 frames), C, D, the end.
      {kTalkAnimateFace,
       {true, true, false, false, false, false, false, false, false, false, true, true, false}},
      {0, std::vector<bool>(13, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    EndTalk();
    EndAllFaces();
    Frames(10);
    ASSERT_NE(StartFace(0, 2, 100, 16, 0), nullptr);
    StartTalkOnText(0, 0,
                    "AB\x04"
                    "CD",
                    nullptr);
    // StartTalkOnText takes no flags, so they are set after it and before the first frame runs.
    SetTalkFlags(c.flags);
    // Covers both -1 and 0; the limit of 50 keeps a talk that never types from hanging the test.
    for (int n = 0; n < 50 && Read() <= 0; ++n) TalkFrame();
    std::vector<bool> talking{Talking()};
    while (talking.size() < c.talking.size()) {
      TalkFrame();
      talking.push_back(Talking());
    }
    EXPECT_EQ(talking, c.talking);
  }
}

}  // namespace
