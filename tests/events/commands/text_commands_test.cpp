// The text and face commands through assembled scripts: the engine each text
// type drives and its flags, the control strings of the face commands, the
// skip gating, the wait and its choice, the talk box's placement, and the
// faces removed when the text closes.
#include "events/commands/text_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "events/text/talk_engine.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/events/event_fixture.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/song_writer.h"

namespace {

// Assembles small event scripts, runs them frame by frame and checks how the text and face
// commands leave the interpreter and what they leave in memory. Most tests go through RunCommand,
// which sets the command between two markers in event slot 1 and works out the outcome from the
// marker, the program counter and whether the event still runs. The table tests share global state
// between rows, such as the talk and dialogue flags, the two face strings and the event slots, so
// ResetCase has to run before each row. Tests of fades and waits then step further frames to see
// when the script goes on.
constexpr uint32_t kTextCommandsGlyphTables[] = {0x08798340, 0x0879B248};
constexpr uint32_t kTalkFrameTable = 0x08A90AE4;
constexpr int kTalkSounds[] = {110, 741, 742, 743};
constexpr int kMessage = 5;
constexpr const char* kMessageText = "Hello there";
// A byte that none of the expected control strings contains, so a buffer still full of it shows
// that the command wrote nothing there.
constexpr uint8_t kUntouched = 0xEE;

uint16_t TextCommandsU(int value) { return static_cast<uint16_t>(value); }

// How a command left the interpreter in the frame it ran.
enum TextCommandsOutcome {
  // No outcome is negative, which leaves -1 free for RunCommand to report a run that fits none of
  // them.
  kTextCommandsContinued = 0,
  kTextCommandsAdvancedAndYielded = 2,
  kTextCommandsYielded = 3,
  kTextCommandsEnded = 5
};

class TextCommandsTest : public EventTest {
 protected:
  // The order matters: everything added through Rom() comes before rom_.Install(), and
  // BuildFaceTable comes after it because it reads the table at its console address. ResetCase
  // runs last, once the engines it resets have been set up.
  void SetUp() override {
    EventTest::SetUp();
    InstallFastRoutines();
    // A font of 8-pixel glyphs, the talk's frame images and silent sounds,
    // so that a talk box really runs.
    std::vector<uint8_t> glyph(72, 0);
    glyph[5] = 8;
    const uint32_t wide = Rom().Add(glyph);
    for (const uint32_t table : kTextCommandsGlyphTables) {
      // The tables hold 4-byte pointers indexed by character code. Codes 0x20 to 0x7F share the
      // one glyph, so the entry for 'H' (0x48) lies at table + 0x120.
      for (int code = 0x20; code < 0x80; ++code) Rom().Put32(table + 4 * code, wide);
    }
    const uint32_t image = Rom().Add(EncodeLz77(std::vector<uint8_t>(32, 0x77)));
    // The 25 frame pointers lead to the same compressed block. No test looks at the picture, only
    // a valid pointer is needed.
    for (int i = 0; i < 25; ++i) Rom().Put32(kTalkFrameTable + 4 * i, image);
    SongWriter songs(Rom());
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    for (int i = 0; i < static_cast<int>(std::size(kTalkSounds)); ++i) {
      songs.SetSong(kTalkSounds[i], songs.AddSong({&track, 1}, 0), i);
    }
    PlaceMessageTable(Rom(), {{kMessage, kMessageText}});
    face_rom::PutTable(Rom());
    rom_.Install();
    BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
    // The slots are globals and outlive a test, so pointers left by an earlier one are dropped
    // before ResetCase ends the faces.
    for (Proc*& slot : gFaceSlots) slot = nullptr;
    SoundInit();
    InitDefaultFont();
    ResetCase();
  }
  void TearDown() override {
    // The talk ends first, while the state set up by the base fixture still stands.
    EndTalk();
    EventTest::TearDown();
  }

  // What one case of a table leaves behind, cleared for the next.
  static void ResetCase() {
    // Faces first: an event's end would otherwise fade them out with a
    // delayed end that could catch the next case's face.
    EndAllFaces();
    // The talk and the events end before the flags are cleared, so anything written while they end
    // is overwritten below.
    EndTalk();
    EndAllEvents();
    gTalkFlags = 0;
    gDialogue.flags = 0;
    // The choice is global too, and 0x1D copies it into the result slot, so one row's choice could
    // otherwise show up in the next.
    SetDialogueChoice(0);
    // Six and four bytes are the longest face and move strings expected here, closing zero
    // included, so a whole expected string fits in the filled part.
    std::memset(FaceString(), kUntouched, 6);
    std::memset(MoveString(), kUntouched, 4);
  }

  static uint8_t* FaceString() { return ConsoleAddress<uint8_t>(kEventFaceStringAddress); }
  static uint8_t* MoveString() { return ConsoleAddress<uint8_t>(kEventFaceMoveStringAddress); }
  static std::vector<uint8_t> Bytes(const uint8_t* at, int count) { return {at, at + count}; }

  // Runs `prefix` then `command` between two markers in slot 1, with the
  // event flags or-ed in before its first frame, and reports what the
  // command returned in the frame it ran.
  int RunCommand(const EventScript& prefix, const EventScript& command, uint16_t flags, int kind,
                 int textType = 0) {
    EventScript script;
    for (const uint16_t half : prefix.Halves()) script.Raw(half);
    // The first marker also stops the frame loop below: slot 1 stays 0 while the prefix runs and
    // turns 1 in the frame that reaches the command.
    script.SetSlot(1, 1);
    // Taken after the prefix and the first marker, so it is the offset of the command itself, for
    // comparison with the program counter.
    const size_t commandOffset = script.Bytes();
    for (const uint16_t half : command.Halves()) script.Raw(half);
    // The long sleep keeps the event alive after the second marker, so the callers can still look
    // at Main() and its flags.
    script.SetSlot(1, 2).Sleep(0, 200).End();
    // Slots outlast an event. A 1 or 2 left by the previous run would end the frame loop before
    // the script had run at all.
    SetEventSlot(1, 0);
    const uint8_t* at = Place(script);
    StartEvent(at, kind);
    EXPECT_NE(Main(), nullptr);
    // A fatal assertion cannot be used in a function that returns a value, so a missing event is
    // reported above and left here before it is dereferenced.
    if (!Main()) return -1;
    // Set after the start but before the first frame, so the prefix runs under these flags as well
    // as the command.
    Main()->flags |= flags;
    Main()->textType = static_cast<uint8_t>(textType);
    // Several frames may be needed because a prefix such as 0x1A yields. The limit of 8 keeps a
    // script that never reaches the marker from hanging the test.
    for (int frame = 0; frame < 8 && Slot(1) == 0 && IsEventRunning(); ++frame) Frame();
    // Slot 1 can be 2 already only if the command let the script run on to the second marker
    // within the same frame.
    if (Slot(1) == 2) return kTextCommandsContinued;
    // An event that ends stops its script routine at once and goes later.
    if (!IsEventRunning() || FindMainEventProc()->routine == nullptr) return kTextCommandsEnded;
    // The counter still points at the command, so the same command runs again in the next frame.
    // This is how a wait holds the script.
    if (Main()->pc == at + commandOffset) return kTextCommandsYielded;
    // The counter stands just past the command while the second marker has not run: the command
    // was finished but gave up the frame.
    if (Main()->pc == at + commandOffset + command.Bytes()) return kTextCommandsAdvancedAndYielded;
    return -1;
  }

  // Finds the talk through its process script and returns null while no talk runs, so callers
  // assert on the pointer before they read it.
  static const TalkMainProc* TalkMain() {
    Proc* proc = ProcFindByScript(kTalkMainScript);
    return proc ? ProcUserArea<TalkMainProc>(proc) : nullptr;
  }
};

EventScript TextMode(int type) { return EventScript().Op(0x1A, type); }
// An id of -1 becomes 0xFFFF in the script, which makes the command take the id from slot 2.
EventScript Text(int variant, int id) { return EventScript().Op(0x1B, variant, {TextCommandsU(id)}); }
// Negative ids select other actions: -1 (0xFFFF) takes the face from slot 2, -2 (0xFFFE) removes
// the face in the slot and -3 (0xFFFD) closes the text with its faces.
EventScript TextCommandsFace(int slot, int id) { return EventScript().Op(0x1E, slot, {TextCommandsU(id)}); }
EventScript FaceMove(int slot, int position) {
  // The shift binds tighter than the or, so the slot fills the low byte and the position the high
  // byte: slot 2 to position 3 gives 0x0302.
  return EventScript().Op(0x1F, 0, {TextCommandsU(slot | position << 8)});
}

// The two skip flags act differently. Skipping holds back new and added passages, while text
// skipped holds back only added ones: a new passage clears that flag and starts. Faces are still
// loaded under text skipped, but moves are not.
constexpr uint16_t kTextCommandsSkip = kEventFlagSkipping;
constexpr uint16_t kTextCommandsTextSkip = kEventFlagTextSkipped;
constexpr uint16_t kOptA = kEventFlagTextOptionA;
constexpr uint16_t kOptB = kEventFlagTextOptionB;

// One row of the command table. The outcome is a TextCommandsOutcome, and the check runs only
// while the event still exists, since it may read Main().
struct Case {
  const char* name;
  EventScript prefix;
  EventScript command;
  uint16_t flags;
  int outcome;
  std::function<void()> check;  // may be empty
};

void ExpectNoStrings() {
  // The addresses are spelled out because FaceString and MoveString are protected members of the
  // fixture, which a free function cannot call.
  EXPECT_EQ(std::vector<uint8_t>(ConsoleAddress<uint8_t>(kEventFaceStringAddress),
                                 ConsoleAddress<uint8_t>(kEventFaceStringAddress) + 6),
            std::vector<uint8_t>(6, kUntouched));
  EXPECT_EQ(std::vector<uint8_t>(ConsoleAddress<uint8_t>(kEventFaceMoveStringAddress),
                                 ConsoleAddress<uint8_t>(kEventFaceMoveStringAddress) + 4),
            std::vector<uint8_t>(4, kUntouched));
}

TEST_F(TextCommandsTest, EachCommandWithAndWithoutSkipping) {
  // The first byte of a face string is 8 plus the slot and the third is the low byte of the face
  // id: slot 3 with 0x1234 gives 0x0B, 0x10, 0x34. A removal has 0x11 as its second byte and no
  // id.
  auto faceString = [](std::vector<uint8_t> bytes) {
    // The bytes are captured by value because the returned check runs after this call has ended.
    // The same holds for the flag in talkRuns.
    return [bytes] { EXPECT_EQ(Bytes(FaceString(), static_cast<int>(bytes.size())), bytes); };
  };
  auto talkRuns = [](bool runs) { return [runs] { EXPECT_EQ(IsTalkRunning(), runs); }; };
  const Case cases[] = {
      {"0x1A type 3",
       {},
       TextMode(3),
       0,
       kTextCommandsAdvancedAndYielded,
       [] { EXPECT_EQ(Main()->textType, 3); }},
      {"0x1A type 7 is stored and refused", {}, TextMode(7), 0, kTextCommandsEnded, {}},
      {"0x1B id 0 passes", TextMode(4), Text(0, 0), 0, kTextCommandsContinued, talkRuns(false)},
      {"0x1B new passage", TextMode(4), Text(0, kMessage), 0, kTextCommandsContinued, talkRuns(true)},
      {"0x1B id from slot 2", TextMode(4).SetSlot(2, kMessage), Text(0, -1), 0, kTextCommandsContinued,
       [] {
         // A fatal assertion in a lambda leaves only the lambda. That is enough to protect the
         // read below, and the remaining rows still run.
         ASSERT_NE(TalkMain(), nullptr);
         EXPECT_EQ(TalkMain()->messageId, kMessage);
       }},
      {"0x1B new passage, skipping", TextMode(4), Text(0, kMessage), kTextCommandsSkip,
       kTextCommandsContinued, talkRuns(false)},
      {"0x1B new passage clears text skipped", TextMode(4), Text(0, kMessage), kTextCommandsTextSkip,
       kTextCommandsContinued,
       [] {
         EXPECT_TRUE(IsTalkRunning());
         EXPECT_FALSE(Main()->flags & kTextCommandsTextSkip);
       }},
      {"0x1B added passage", TextMode(4), Text(1, kMessage), 0, kTextCommandsContinued, talkRuns(true)},
      {"0x1B added passage, text skipped", TextMode(4), Text(1, kMessage), kTextCommandsTextSkip,
       kTextCommandsContinued, talkRuns(false)},
      {"0x1B added passage, skipping", TextMode(4), Text(1, kMessage), kTextCommandsSkip,
       kTextCommandsContinued, talkRuns(false)},
      {"0x1B other variants start nothing", TextMode(4), Text(3, kMessage), 0, kTextCommandsContinued,
       talkRuns(false)},
      {"0x1B close", TextMode(4), Text(2, 0), kTextCommandsTextSkip, kTextCommandsAdvancedAndYielded,
       [] { EXPECT_FALSE(Main()->flags & kTextCommandsTextSkip); }},
      {"0x1C", {}, EventScript().Op(0x1C, 0), 0, kTextCommandsAdvancedAndYielded, {}},
      {"0x1C skipping closes the text",
       {},
       EventScript().Op(0x1C, 0),
       kTextCommandsSkip,
       kTextCommandsAdvancedAndYielded,
       {}},
      {"0x1D nothing runs", {}, EventScript().Op(0x1D, 0), 0, kTextCommandsAdvancedAndYielded, {}},
      {"0x1D skipping",
       {},
       EventScript().Op(0x1D, 0),
       kTextCommandsSkip,
       kTextCommandsAdvancedAndYielded,
       {}},
      {"0x1E face",
       {},
       TextCommandsFace(3, 0x1234),
       0,
       kTextCommandsContinued,
       faceString({0x0B, 0x10, 0x34, 1, 1, 0})},
      {"0x1E face from slot 2", EventScript().SetSlot(2, 0x1C7), TextCommandsFace(0, -1), 0,
       kTextCommandsContinued, faceString({0x08, 0x10, 0xC7, 1, 1, 0})},
      {"0x1E face, skipping",
       {},
       TextCommandsFace(3, 0x12),
       kTextCommandsSkip,
       kTextCommandsContinued,
       ExpectNoStrings},
      {"0x1E face, text skipped",
       {},
       TextCommandsFace(3, 0x12),
       kTextCommandsTextSkip,
       kTextCommandsContinued,
       faceString({0x0B, 0x10, 0x12, 1, 1, 0})},
      {"0x1E remove", {}, TextCommandsFace(7, -2), 0, kTextCommandsContinued, faceString({0x0F, 0x11, 1, 0})},
      {"0x1E remove, skipping",
       {},
       TextCommandsFace(7, -2),
       kTextCommandsSkip,
       kTextCommandsContinued,
       faceString({0x0F, 0x11, 1, 0})},
      {"0x1E close", {}, TextCommandsFace(2, -3), 0, kTextCommandsAdvancedAndYielded, ExpectNoStrings},
      {"0x1E close, skipping",
       {},
       TextCommandsFace(2, -3),
       kTextCommandsSkip,
       kTextCommandsAdvancedAndYielded,
       ExpectNoStrings},
      {"0x1F move",
       {},
       FaceMove(2, 3),
       0,
       kTextCommandsContinued,
       [] {
         // The first byte is again 8 plus the slot, here 0x0A for slot 2, and position 3 comes out
         // as 13.
         EXPECT_EQ(Bytes(MoveString(), 4), (std::vector<uint8_t>{0x0A, 0x80, 13, 0}));
       }},
      {"0x1F move, skipping", {}, FaceMove(2, 3), kTextCommandsSkip, kTextCommandsContinued, ExpectNoStrings},
      {"0x1F move, text skipped",
       {},
       FaceMove(2, 3),
       kTextCommandsTextSkip,
       kTextCommandsContinued,
       ExpectNoStrings},
      {"0x20",
       {},
       EventScript().Op(0x20, 0),
       0,
       kTextCommandsContinued,
       [] { EXPECT_EQ(gDialogue.boxOwner, -1); }},
      {"0x20, skipping",
       {},
       EventScript().Op(0x20, 0),
       kTextCommandsSkip,
       kTextCommandsContinued,
       [] { EXPECT_EQ(gDialogue.boxOwner, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCase();
    // Any owner other than -1 would do: it makes the -1 expected from 0x20 a change that the
    // command itself must have made.
    gDialogue.boxOwner = 3;
    EXPECT_EQ(RunCommand(c.prefix, c.command, c.flags, kEventKindSystem), c.outcome);
    // A command that ended its event leaves no Main() to inspect, so for such a row the outcome is
    // the whole test.
    if (c.check && IsEventRunning()) c.check();
  }
}

TEST_F(TextCommandsTest, TextTypeChoosesTheEngineAndItsFlags) {
  // Option A asks for the no-skip flag and option B for the no-fast-forward flag of the engine
  // that runs. The bubble row expects option B to set no dialogue flag. Types 3 and 5 add the
  // other style, and type 5 three lines as well.
  struct TypeCase {
    const char* name;
    int type;
    uint16_t flags;
    bool talk;
    uint16_t talkFlags;
    uint16_t dialogueFlags;
    bool mapHidden;
  };
  const TypeCase cases[] = {
      {"dialogue", 0, 0, false, 0, 0, false},
      {"dialogue, options", 0, kOptA | kOptB, false, 0, kDialogueNoSkip | kDialogueNoFastForward, false},
      {"dialogue over a hidden map", 1, kOptA, false, 0, kDialogueNoSkip, true},
      {"bubble", 2, kOptB, false, 0, 0, true},
      {"talk, other style", 3, 0, true, kTalkAltStyle, 0, false},
      {"talk", 4, kOptA, true, kTalkNoSkip, 0, false},
      {"talk, three lines", 5, kOptA | kOptB, true,
       kTalkAltStyle | kTalkThreeLines | kTalkNoSkip | kTalkNoFastForward, 0, false},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCase();
    // This is tile x 0x20, y 0x10. Neither is 0xFF, so the talk is not centred and kTalkCentred
    // stays out of the flags compared below.
    SetEventSlot(kEventSlotTile, 0x00100020);
    // The upper bits start out set, so that window bits 13 to 15 can be seen to go off for the
    // bubble and to stay on for the other types.
    gDisplayRegisterShadow.displayControl = 0xFF00;
    EventScript prefix = TextMode(c.type);
    EXPECT_EQ(RunCommand(prefix, Text(0, kMessage), c.flags, kEventKindSystem), kTextCommandsContinued);
    ASSERT_TRUE(IsEventRunning());
    EXPECT_EQ(Main()->textType, c.type);
    EXPECT_EQ(IsTalkRunning(), c.talk);
    if (c.talk) {
      EXPECT_EQ(gTalkFlags, c.talkFlags);
    }
    EXPECT_EQ(gDialogue.flags, c.dialogueFlags);
    EXPECT_EQ(static_cast<bool>(Main()->flags & kEventFlagMapHidden), c.mapHidden);
    // The bubble switches the display windows off.
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xE000, c.type == 2 ? 0 : 0xE000);
  }
}

TEST_F(TextCommandsTest, HidingTheMapTwiceLocksOnce) {
  // Types 1 and 2 both hide the map. The count starts from 0 here because ResetCase does not touch
  // it, and the second change must find the map already hidden and leave the count at 1.
  gMapScreenState.animationLockCount = 0;
  RunCommand(TextMode(1), TextMode(2), 0, kEventKindSystem);
  EXPECT_EQ(gMapScreenState.animationLockCount, 1);
}

TEST_F(TextCommandsTest, ChangingTheTypeClosesTextAndFacesExceptForType5) {
  struct ModeCase {
    const char* name;
    int from;
    int to;
    bool talkKept;
  };
  const ModeCase cases[] = {
      {"same type", 4, 4, true},
      {"to type 5", 4, 5, true},
      {"to another type", 4, 3, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCase();
    StartFace(0, 1, 40, 40, 0);
    // The starting type is written straight into the event, not set by a 0x1A in the prefix, so
    // the command under test makes the only type change.
    RunCommand(Text(0, kMessage), TextMode(c.to), 0, kEventKindSystem, c.from);
    EXPECT_EQ(IsTalkRunning(), c.talkKept);
    // Closing fades the faces over 8 frames, so 12 are enough for them to go. When the text is
    // kept, the face must still be there after the same time.
    Frames(12);
    EXPECT_EQ(IsAnyFaceActive(), c.talkKept);
  }
}

TEST_F(TextCommandsTest, WaitHoldsWhileTheTalkRunsThenTakesTheChoice) {
  SetDialogueChoice(2);
  // The 9 differs from the pending choice of 2, so it shows that the wait leaves the result slot
  // alone as long as it holds.
  SetEventSlot(kEventSlotResult, 9);
  EventScript prefix = TextMode(4);
  prefix.Op(0x1B, 0, {kMessage});
  EXPECT_EQ(RunCommand(prefix, EventScript().Op(0x1D, 0), 0, kEventKindMap), kTextCommandsYielded);
  EXPECT_EQ(Slot(kEventSlotResult), 9u);
  EndTalk();
  // The command runs again in this frame, finds no talk and copies the choice. It yields as it
  // advances, so the second marker is reached only in a later frame.
  Frame();
  EXPECT_EQ(Slot(kEventSlotResult), 2u);
  Frames(2);
  EXPECT_EQ(Slot(1), 2u);
}

TEST_F(TextCommandsTest, SkippedWaitClosesTheTalkAndClearsTheChoice) {
  // A choice of 2 is pending, so the 0 expected in the result slot cannot be that choice copied
  // over.
  SetDialogueChoice(2);
  EventScript prefix = TextMode(4);
  prefix.Op(0x1B, 0, {kMessage});
  EXPECT_EQ(RunCommand(prefix, EventScript().Op(0x1D, 0), kTextCommandsSkip, kEventKindSystem),
            kTextCommandsAdvancedAndYielded);
  EXPECT_FALSE(IsTalkRunning());
  EXPECT_EQ(Slot(kEventSlotResult), 0u);
}

TEST_F(TextCommandsTest, TalkBoxPlacedBySlotB) {
  // ExpandMessageCodes takes no argument and works on the message fetched just before, so this
  // call must come first. The measured size gives the centred positions of the table.
  GetMessageText(kMessage);
  int width = 0;
  int height = 0;
  MeasureTalkText(ExpandMessageCodes(), &width, &height);
  // The low byte of each half of slot B is a coordinate, x in the lower half and y in the upper,
  // and 0xFF asks for centring. In 0x12145630 the bytes 0x12 and 0x56 drop out, leaving x 0x30 and
  // y 0x14. A text 64 wide would be centred at (224 - 64) / 2 - 8 = 72.
  struct PlaceCase {
    const char* name;
    uint32_t slotB;
    int x;
    int y;
    bool centred;
  };
  const PlaceCase cases[] = {
      {"given", 0x00140030, 0x30, 0x14, false},
      {"high bytes ignored", 0x12145630, 0x30, 0x14, false},
      {"x centred", 0x001400FF, (224 - width) / 2 - 8, 0x14, false},
      {"y centred", 0x00FF0030, 0x30, (144 - height) / 2, false},
      {"both left to the talk engine", 0x00FF00FF, 0, 0, true},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCase();
    SetEventSlot(kEventSlotTile, c.slotB);
    RunCommand(TextMode(4), Text(0, kMessage), 0, kEventKindSystem);
    ASSERT_NE(TalkMain(), nullptr);
    EXPECT_EQ(TalkMain()->messageId, kMessage);
    EXPECT_EQ(static_cast<bool>(gTalkFlags & kTalkCentred), c.centred);
    // With both coordinates 0xFF only the flag is checked, as the position is then the talk
    // engine's own affair.
    if (!c.centred) {
      EXPECT_EQ(TalkMain()->x, c.x);
      EXPECT_EQ(TalkMain()->y, c.y);
    }
  }
}

TEST_F(TextCommandsTest, ClosingFadesTheFacesAndTheEventWaits) {
  StartFace(0, 1, 40, 40, 0);
  ASSERT_TRUE(IsAnyFaceActive());
  RunCommand({}, TextCommandsFace(0, -3), 0, kEventKindSystem);
  // The faces fade for 8 frames; the event does not reach the marker before.
  EXPECT_EQ(Slot(1), 1u);
  // The loop stops in the frame that reaches the second marker, so the check after it shows that
  // the faces were gone by the time the script went on.
  for (int frame = 0; frame < 20 && Slot(1) != 2; ++frame) Frame();
  EXPECT_FALSE(IsAnyFaceActive());
  EXPECT_EQ(Slot(1), 2u);
}

TEST_F(TextCommandsTest, ClosingOverABlackScreenRemovesTheFacesAtOnce) {
  StartFace(0, 1, 40, 40, 0);
  StartFace(1, 1, 80, 40, 0);
  // With the screen already faded nobody would see a fade, so both faces must be gone in the
  // command's own frame, and one more frame reaches the marker.
  RunCommand({}, TextCommandsFace(0, -3), kEventFlagScreenFaded, kEventKindSystem);
  EXPECT_FALSE(IsAnyFaceActive());
  Frame();
  EXPECT_EQ(Slot(1), 2u);
}

}  // namespace

namespace {

// While an event waits on its text, the map behind the dialogue and the
// bubble is blended; world-map events and the talk box leave the blend.
TEST_F(TextCommandsTest, WaitBlendsByKindAndType) {
  struct BlendCase {
    const char* name;
    int kind;
    int type;
    bool blended;
  };
  const BlendCase cases[] = {
      {"map event, dialogue", kEventKindMap, 0, true},
      {"system event, bubble", kEventKindSystem, 2, true},
      {"map event, talk", kEventKindMap, 4, false},
      {"world map", kEventKindWorldMap, 0, false},
      {"world map ended", kEventKindWorldMapEnded, 1, false},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCase();
    // Zeroes the blend shadows, as ResetCase does not, so that the values of a blended row cannot
    // pass for those of the next.
    SetBlendEffect(0, 0, 0, 0);
    // A talk keeps the wait going whichever engine the type names.
    StartTalk(8, 8, kMessage, nullptr);
    EXPECT_EQ(RunCommand({}, EventScript().Op(0x1D, 0), 0, c.kind, c.type), kTextCommandsYielded);
    // Blend weights count in sixteenths, so 16 is full strength and 1 barely visible. Bits 6 and 7
    // of the blend control choose the effect, and 0x40 is alpha blending.
    EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], c.blended ? 16 : 0);
    EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], c.blended ? 1 : 0);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, c.blended ? 0x40 : 0);
  }
}

}  // namespace

namespace {

// Every live process hangs from a tree or from a live parent.
bool NoOrphans() {
  for (const Proc& proc : gProcPool) {
    // The tree test comes first because the parent of a root process names a tree and not a
    // process. ProcIsLive is then asked only about real parents.
    if (ProcIsLive(&proc) && !ProcIsTree(proc.parent) && !ProcIsLive(proc.parent)) return false;
  }
  return true;
}

// The end routine closes the text of an ending event: the faces fade away
// on their own and nothing is left waiting under the ended event.
TEST_F(TextCommandsTest, AnEventEndingWithFacesLeavesNoWaiter) {
  StartFace(0, 1, 40, 40, 0);
  Run(EventScript().End());
  // Checked twice: right after the event has ended, when the face may still be fading, and again
  // once the fade is over.
  EXPECT_TRUE(NoOrphans());
  Frames(12);
  EXPECT_FALSE(IsAnyFaceActive());
  EXPECT_TRUE(NoOrphans());
}

}  // namespace
