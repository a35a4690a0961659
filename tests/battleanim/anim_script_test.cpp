/*
 * Runs small animation scripts through the interpreter and checks what each word does to an
 * instance. A test writes words with AnimScriptWriter, Start puts them in a ROM and creates the
 * instance, and RunAnimScripts then advances the instances by one frame per call. The results are
 * read from the instance itself: how far its pc has moved, the timer, the signal in control bits
 * 12-15 and the queued command bytes. Later tests feed in addresses that cannot be read, full
 * queues, overlong scripts and random words, and check that the interpreter stops, logs or carries
 * on without corrupting its pool.
 */
#include "battleanim/anim_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace anim_script_test {

// Work RAM for a sprite buffer of the kind a battle side decompresses into.
constexpr uint32_t kSpriteBaseAddress = 0x02010000;
// Console addresses the interpreter must not follow: past the installed ROM,
// and in no console region at all.
constexpr uint32_t kPastRom = 0x09000000;
constexpr uint32_t kNowhere = 0x01000000;
// A routine of the native table that takes nothing: a stand-in, so that its
// call is seen; and one that takes an event process.
constexpr uint32_t kRestoreEfxBlendAddress = 0x0807097C;  // native entry 17
constexpr uint32_t kEventRoutineAddress = 0x0802E1BC;

class AnimScriptTest : public ConsoleTest {
 protected:
  // The third list goes straight into work RAM, 0x40 bytes past the sprite base, because a frame
  // with sheet names its list by offset from spriteBase and not by address. The other two are
  // placed in the ROM and reached by full address.
  void SetUp() override {
    ConsoleTest::SetUp();
    SplitSpriteBuffer(0);
    UploadSpriteTail();
    listA = AnimSpriteListWriter().Square(0, 1, 0, 0).Place(rom);
    listB = AnimSpriteListWriter().Square(0, 2, 0, 0).Place(rom);
    AnimSpriteListWriter().Square(0, 3, 0, 0).WriteTo(kSpriteBaseAddress + 0x40);
  }

  // Places the script (at `address` when given), installs the ROM and
  // starts one instance on it.
  AnimInstance* Start(const AnimScriptWriter& script, int priority = 0, uint32_t address = 0) {
    // An address of 0 means "allocate room for the script". A script that has to know its own
    // address, for a jump into itself, is given one allocated beforehand. The ROM is installed
    // before CreateAnim, so the script is in place when the instance starts on it.
    scriptAddress = address ? address : rom.Allocate(script.Bytes());
    script.PlaceAt(rom, scriptAddress);
    rom.Install();
    AnimInstance* anim = CreateAnim(ConsoleAddress<const uint32_t>(scriptAddress), priority);
    anim->x = 100;
    anim->y = 80;
    anim->spriteBase = kSpriteBaseAddress;
    return anim;
  }

  // Subtracts the console address straight from the pointer's value, so it relies on the two being
  // numerically equal. The result means something only while pc is inside the script: after a jump
  // elsewhere it is just a large or wrapped number.
  int PcWords(const AnimInstance* anim) const {
    return static_cast<int>((reinterpret_cast<uintptr_t>(anim->pc) - scriptAddress) / 4);
  }

  std::vector<int> Queue(const AnimInstance* anim) const {
    return std::vector<int>(anim->commands, anim->commands + anim->commandCount);
  }

  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) RunAnimScripts();
  }

  RomBuilder rom;
  uint32_t listA = 0, listB = 0, scriptAddress = 0;
};

// One script with the state expected after `frames` frames. pcWords counts words from the start of
// the script, not instructions, so a frame with sheet advances it by 3. `signal` is the expected
// value of control bits 12-15, already in place.
struct WordCase {
  const char* name;
  std::function<void(AnimScriptWriter&, uint32_t listA, uint32_t listB)> write;
  int frames;
  int pcWords;
  int timer;
  uint16_t signal;
  std::vector<int> queue;
};

TEST_F(AnimScriptTest, EachWordMovesThePcAndSetsTimerSignalAndQueue) {
  // In the first row 0x70000003 has 7 in bits 28-30 and 3 in its low bits, so the duration is 7 x
  // 4 + 3 = 31. A word that leaves the timer at 0 lets the next one run in the same frame, which
  // is why two frame words are consumed in one frame in the second row.
  const std::vector<WordCase> cases = {
      {"frame bits 28-30 are duration bits 2-4",
       [](AnimScriptWriter& s, uint32_t a, uint32_t) { s.Raw(0x70000003 | a).End(); },
       1,
       1,
       31,
       0,
       {}},
      {"duration 0 runs the next word at once",
       [](AnimScriptWriter& s, uint32_t a, uint32_t b) { s.Frame(a, 0).Frame(b, 2).End(); },
       1,
       2,
       2,
       0,
       {}},
      {"end stays on itself", [](AnimScriptWriter& s, uint32_t, uint32_t) { s.End(); }, 3, 0, 1, 0x4000, {}},
      {"loop returns to the start",
       [](AnimScriptWriter& s, uint32_t a, uint32_t) { s.Frame(a, 1).Loop(); },
       2,
       0,
       1,
       0,
       {}},
      {"move waits its byte 2",
       [](AnimScriptWriter& s, uint32_t, uint32_t) { s.Move(-3, 5, 4).End(); },
       1,
       1,
       4,
       0,
       {}},
      {"wait takes 16 bits",
       [](AnimScriptWriter& s, uint32_t, uint32_t) { s.Wait(300).End(); },
       1,
       1,
       300,
       0,
       {}},
      {"jump sets pc and loop start",
       [](AnimScriptWriter& s, uint32_t a, uint32_t) {
         // Word 0 is the jump, word 1 an end that must be skipped, word 2 the frame and word 3 the
         // loop. The jump itself uses up a frame with timer 1, so after one frame pc is 2 and the
         // frame word has not run yet.
         const auto target = s.NewLabel();
         s.JumpTo(target).End().Bind(target).Frame(a, 9).Loop();
       },
       1,
       2,
       1,
       0,
       {}},
      {"jump target runs next frame",
       [](AnimScriptWriter& s, uint32_t a, uint32_t) {
         const auto target = s.NewLabel();
         s.JumpTo(target).End().Bind(target).Frame(a, 9).Loop();
       },
       2,
       3,
       9,
       0,
       {}},
      {"loop after a jump returns to the jump's target",
       [](AnimScriptWriter& s, uint32_t a, uint32_t) {
         // Frame 1 jumps to word 2, frame 2 shows the frame and moves to word 3, and frame 3
         // loops. Had the jump not moved the loop start as well, pc would be 0 here instead of 2.
         const auto target = s.NewLabel();
         s.JumpTo(target).End().Bind(target).Frame(a, 1).Loop();
       },
       3,
       2,
       1,
       0,
       {}},
      {"blocking command is queued again every frame",
       [](AnimScriptWriter& s, uint32_t, uint32_t) { s.Command(5).End(); },
       3,
       0,
       1,
       0x1000,
       {5, 5, 5}},
      {"plain command is queued once",
       [](AnimScriptWriter& s, uint32_t a, uint32_t) { s.Command(7).Frame(a, 2).End(); },
       2,
       2,
       2,
       0x1000,
       {7}},
      {"frame with sheet takes three words",
       [](AnimScriptWriter& s, uint32_t a, uint32_t) { s.FrameWithSheet(6, 9, a, 0x40).End(); },
       1,
       3,
       6,
       0x2000,
       {}},
      {"no-op ranges go straight on",
       [](AnimScriptWriter& s, uint32_t, uint32_t) {
         s.Raw(0x87000000).Raw(0xBF123456).Raw(0xE0000000).Raw(0xFFFFFFFF).Wait(2).End();
       },
       1,
       5,
       2,
       0,
       {}},
      {"signal replaces only bits 12-15",
       [](AnimScriptWriter& s, uint32_t, uint32_t) { s.Command(8).End(); },
       2,
       1,
       1,
       0x4000,
       {8}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // listA and listB are addresses in the builder's ROM, so SetUp must place them again after the
    // builder is replaced, and before c.write puts them into the script.
    rom = RomBuilder();
    SetUp();
    AnimScriptWriter script;
    c.write(script, listA, listB);
    AnimInstance* anim = Start(script);
    // The side and unit bits are set before the frames run, so that the comparison of the whole
    // control value below shows a signal leaves them alone.
    anim->control = kAnimControlBattleUnit | kAnimControlRight;
    RunFrames(c.frames);
    SCOPED_TRACE(DisassembleAnimScript(scriptAddress));
    EXPECT_EQ(PcWords(anim), c.pcWords);
    EXPECT_EQ(anim->timer, c.timer);
    EXPECT_EQ(anim->control, c.signal | kAnimControlBattleUnit | kAnimControlRight);
    EXPECT_EQ(Queue(anim), c.queue);
  }
}

TEST_F(AnimScriptTest, WordsSetTheFieldsTheyName) {
  AnimScriptWriter script;
  script.Move(-3, 5, 1).FrameWithSheet(6, 9, listB, 0x40).Frame(listA, 1).Delete();
  AnimInstance* anim = Start(script);
  RunFrames(1);
  EXPECT_EQ(anim->x, 97);
  EXPECT_EQ(anim->y, 85);
  // The move set timer 1, so the second frame reaches the frame with sheet. It stores frame
  // number, sheet and base + 0x40, and lasts 6 frames; the sixth further frame is therefore the
  // one that runs the plain frame word.
  RunFrames(1);
  EXPECT_EQ(anim->frameNumber, 9);
  EXPECT_EQ(anim->sheet, listB);
  EXPECT_EQ(anim->spriteList, ConsoleAddress<const uint8_t>(kSpriteBaseAddress + 0x40));
  RunFrames(6);
  EXPECT_EQ(anim->spriteList, ConsoleAddress<const uint8_t>(listA));
  EXPECT_EQ(anim->control & kAnimSignalMask, 0x2000) << "a frame word leaves the signal";
  RunFrames(1);
  EXPECT_EQ(anim->state, 0);
  EXPECT_EQ(gAnimListHead, nullptr) << "the list is rebuilt after a delete word";
}

TEST_F(AnimScriptTest, FrameOfDurationDIsShownForDFrames) {
  AnimScriptWriter script;
  // A's word runs in frame 1 and its timer of 3 covers frames 1 to 3; B takes over in frame 4. The
  // end word in frame 5 leaves the sprite list as it is, so B still counts as shown.
  script.Frame(listA, 3).Frame(listB, 1).End();
  AnimInstance* anim = Start(script);
  std::vector<bool> shownA;
  for (int i = 0; i < 5; ++i) {
    RunAnimScripts();
    shownA.push_back(anim->spriteList == ConsoleAddress<const uint8_t>(listA));
  }
  EXPECT_EQ(shownA, (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(AnimScriptTest, ExecutorMovingPastABlockingCommandLetsTheScriptGoOn) {
  AnimScriptWriter script;
  script.Command(1).Frame(listA, 2).End();
  AnimInstance* anim = Start(script);
  RunFrames(2);
  EXPECT_EQ(PcWords(anim), 0);
  // Plays the executor's part: it empties the queue, which holds the command twice by now, and
  // steps pc past the blocking word. The interpreter does not step over that word by itself.
  anim->commandCount = 0;
  ++anim->pc;
  RunFrames(1);
  EXPECT_EQ(PcWords(anim), 2) << "the frame word runs in the next frame";
  EXPECT_EQ(anim->timer, 2);
  EXPECT_EQ(anim->commandCount, 0) << "not queued again";
}

TEST_F(AnimScriptTest, BlockingCommandBytes) {
  std::vector<int> blocking;
  // Tries each value a command byte can have, so a command wrongly added to the blocking set fails
  // the test just as a lost one does.
  for (int c = 0; c < 256; ++c) {
    if (IsBlockingAnimCommand(c)) blocking.push_back(c);
  }
  EXPECT_EQ(blocking, (std::vector<int>{1, 2, 3, 4, 5, 19, 24, 45, 57, 82}));
}

TEST_F(AnimScriptTest, FrozenInstanceKeepsItsTimerHiddenOneRunsOn) {
  AnimScriptWriter script;
  script.Wait(5).End();
  AnimInstance* frozen = Start(script);
  // The first instance has not run yet, so its pc is still the start of the script and both begin
  // on the same wait. After one frame both timers are 5; two more frames bring only the hidden one
  // down to 3.
  AnimInstance* hidden = CreateAnim(frozen->pc, 0);
  RunFrames(1);
  frozen->state |= kAnimStateFrozen;
  hidden->state |= kAnimStateHidden;
  RunFrames(2);
  EXPECT_EQ(frozen->timer, 5);
  EXPECT_EQ(hidden->timer, 3);
}

TEST_F(AnimScriptTest, CallWordsCallTheirRoutineAndUnknownAddressesDoNothing) {
  AnimScriptWriter script;
  // Call words do not end the frame, whether or not the routine is found: four calls and the wait
  // run in one frame, which gives pc 5 and timer 3.
  script.Call(kRestoreEfxBlendAddress)
      .Call(0x08000100)
      .Call(0x08000100)
      .Call(kEventRoutineAddress)
      .Wait(3)
      .End();
  AnimInstance* anim = Start(script);
  StderrCapture capture;
  // Bits 6-7 start out nonzero and the upload request starts at 0, so the checks after the frame
  // can only pass if the called routine changed both.
  gDisplayRegisterShadow.blendControl = 0x0042;  // alpha blend over BG1
  PaletteUploadRequest() = 0;
  RunFrames(1);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0) << "the blend is cleared";
  EXPECT_EQ(PaletteUploadRequest(), 1) << "and the palette upload requested";
  const std::string log = capture.Take();
  EXPECT_NE(log.find("no native function for QVK address 08000100"), std::string::npos) << log;
  EXPECT_EQ(log.find("08000100"), log.rfind("08000100")) << "a repeated missing call is logged once\n" << log;
  EXPECT_NE(log.find("does not take an animation instance"), std::string::npos) << log;
  EXPECT_EQ(PcWords(anim), 5);
  EXPECT_EQ(anim->timer, 3);
}

// Each guard stops the script on the word that names what cannot be read
// and logs once for its cause. A frame word whose sprite list or sheet
// cannot be read holds without a signal (an end would finish the side's
// round); a script that itself lies outside stands as on an end word.
struct GuardCase {
  const char* name;
  std::function<void(AnimScriptWriter&, uint32_t at)> write;  // the script placed at `at`
  // -1 leaves pc unchecked, for the jumps that take it out of the script.
  int pcWords;
  const char* log;
  uint16_t signal;
};

TEST_F(AnimScriptTest, WhatCannotBeReadStopsTheScript) {
  // The offset row adds 0x7000000 to the base 0x02010000 and so names 0x09010000, past the ROM. In
  // the sheet row a wait of 0 comes first, so pc must stop on word 1 and not at the start. The
  // last row jumps to at + 6, which is inside the script's own room but not a multiple of 4.
  const std::vector<GuardCase> cases = {
      {"frame list past the ROM", [](AnimScriptWriter& s, uint32_t) { s.Frame(kPastRom, 1); }, 0,
       "a sprite list at 09000000", 0},
      {"frame list nowhere", [](AnimScriptWriter& s, uint32_t) { s.Frame(kNowhere, 1); }, 0,
       "a sprite list at 01000000", 0},
      {"sheet past the ROM",
       [](AnimScriptWriter& s, uint32_t) { s.Wait(0).FrameWithSheet(1, 0, kPastRom, 0x40); }, 1,
       "a sheet at 09000000", 0},
      {"sprite base plus offset outside",
       [](AnimScriptWriter& s, uint32_t) { s.FrameWithSheet(1, 0, 0, 0x7000000); }, 0,
       "a sprite list at 09010000", 0},
      {"jump past the ROM", [](AnimScriptWriter& s, uint32_t) { s.Jump(kPastRom); }, -1,
       "script at 09000000 lies outside", kAnimSignalEnd},
      {"jump off a word boundary", [](AnimScriptWriter& s, uint32_t at) { s.Jump(at + 6).Raw(0).Raw(0); }, -1,
       "lies outside", kAnimSignalEnd},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    rom = RomBuilder();
    SetUp();
    // The room is reserved before the script is written, because the last case needs the script's
    // address to build its jump.
    const uint32_t at = rom.Allocate(64);
    AnimScriptWriter script;
    c.write(script, at);
    AnimInstance* anim = Start(script, 0, at);
    StderrCapture capture;
    RunFrames(3);
    const std::string log = capture.Take();
    SCOPED_TRACE(DisassembleAnimScript(scriptAddress));
    if (c.pcWords >= 0) {
      EXPECT_EQ(PcWords(anim), c.pcWords);
    }
    EXPECT_EQ(anim->timer, 1);
    EXPECT_EQ(anim->control & kAnimSignalMask, c.signal);
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    // The first line break being the last character means a single line was logged, although the
    // guard was met in three frames.
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line for the guard\n" << log;
    EXPECT_EQ(anim->state, kAnimStateInUse);
  }
}

TEST_F(AnimScriptTest, ScriptAtTheEndOfTheRomStopsWithoutReadingPastIt) {
  AnimScriptWriter script;
  script.Wait(0).Raw(0x86000001);  // a frame with sheet whose last two words are missing
  AnimInstance* anim = Start(script);
  StderrCapture capture;
  RunFrames(2);
  EXPECT_EQ(PcWords(anim), 1);
  EXPECT_EQ(anim->control & kAnimSignalMask, 0) << "a frame word cut short is no end";
  EXPECT_NE(capture.Take(), "");
}

TEST_F(AnimScriptTest, EighthQueuedByteIsDropped) {
  AnimScriptWriter script;
  script.Command(2).End();
  AnimInstance* anim = Start(script);
  StderrCapture capture;
  // The blocking command is queued again each frame: frames 1 to 7 fill the queue, and frames 8
  // and 9 are dropped. Both drops together log one line.
  RunFrames(9);
  EXPECT_EQ(anim->commandCount, kAnimCommandQueueBytes);
  EXPECT_EQ(Queue(anim), std::vector<int>(7, 2));
  const std::string log = capture.Take();
  EXPECT_NE(log.find("command queue full; command 2 dropped"), std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

TEST_F(AnimScriptTest, WordBudgetLeavesTheRestForTheNextFrame) {
  AnimScriptWriter script;
  // 1100 words that take no time exceed the budget of 1024. The first frame stops at word 1024
  // with timer 0, so the second runs the remaining 76 at once and reaches the end word at 1100.
  for (int i = 0; i < 1100; ++i) script.Raw(0x87000000);
  script.End();
  AnimInstance* anim = Start(script);
  StderrCapture capture;
  RunFrames(1);
  EXPECT_EQ(PcWords(anim), kAnimWordBudget);
  EXPECT_EQ(anim->timer, 0);
  RunFrames(1);
  EXPECT_EQ(PcWords(anim), 1100);
  EXPECT_EQ(anim->control & kAnimSignalMask, kAnimSignalEnd);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("ran 1024 words in one frame"), std::string::npos) << log;
}

TEST_F(AnimScriptTest, EmptyScriptShowsTheEmptyListOfItsSpriteBufferAndEnds) {
  rom.Install();
  // The script names its list by offset from spriteBase, so an empty list has to lie at that
  // offset in the buffer for the sprite drawing to read.
  AnimSpriteListWriter().WriteTo(kSpriteBaseAddress + kAnimEmptySpriteOffset);
  AnimInstance* anim = CreateAnim(kAnimEmptyScript, 0);
  anim->spriteBase = kSpriteBaseAddress;
  RunFrames(1);
  EXPECT_EQ(anim->spriteList, ConsoleAddress<const uint8_t>(kSpriteBaseAddress + 0x57F0));
  EXPECT_EQ(anim->sheet, 0u);
  EXPECT_EQ(anim->control & kAnimSignalMask, kAnimSignalSheetFrame);
  RunFrames(2);
  // pc stands on the end word right behind the three-word frame with sheet.
  EXPECT_EQ(anim->pc, kAnimEmptyScript + 3);
  EXPECT_EQ(anim->control & kAnimSignalMask, kAnimSignalEnd);
  EXPECT_EQ(gSpriteWritePosition, ShadowSpriteTable()) << "nothing drawn";
}

// Seeded random scripts and sprite lists, as a damaged or hostile ROM could
// hold them: whatever the words name, the pool stays consistent and nothing
// is written outside the sprite buffer's entries and matrices.
TEST_F(AnimScriptTest, RandomScriptsKeepThePoolAndSpriteBufferConsistent) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    rom = RomBuilder();
    SetUp();
    // The multiplier is odd, so seeds 1 to 24 cannot give 0, the one state from which the xorshift
    // below would return nothing but zeros. Fixed seeds make a failure repeatable.
    uint32_t state = seed * 2654435761u;
    auto next = [&state]() {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return state;
    };
    std::vector<uint8_t> junk(256);
    for (uint8_t& b : junk) b = static_cast<uint8_t>(next());
    const uint32_t junkAt = rom.Add(junk);
    const uint32_t targets[] = {listA, listB, junkAt, junkAt + 2, kPastRom, kNowhere, kSpriteBaseAddress, 0};
    const uint32_t kinds[] = {0x00000000, 0x80000000, 0x81000000, 0x82000000, 0x83000000,
                              0x84000000, 0x85000000, 0x86000000, 0xC0000000, 0xD0000000};
    std::vector<AnimInstance*> anims;
    for (int n = 0; n < 6; ++n) {
      AnimScriptWriter script;
      const auto top = script.Here();
      for (int w = 0; w < 24; ++w) {
        // The modulus values must match the lengths of kinds and targets. Each draw advances the
        // shared state, so adding or reordering draws changes the scripts of all seeds.
        const uint32_t kind = kinds[next() % 10];
        const uint32_t target = targets[next() % 8];
        if (kind == 0) {
          script.Frame(target, static_cast<int>(next() % 4));
        } else if (kind == 0xD0000000) {
          if (next() % 2) {
            script.JumpTo(top);
          } else {
            script.Jump(target);
          }
        } else if (kind == 0x86000000) {
          script.FrameWithSheet(static_cast<int>(next() % 3), 1, target, next() % 0x6000);
        } else if (kind == 0x84000000 || kind == 0x83000000) {
          script.Raw(kind | (next() & 0x3FFFF));
        } else {
          script.Raw(kind | (next() & 0xFF));
        }
      }
      const uint32_t at = script.Place(rom);
      rom.Install();
      AnimInstance* anim = CreateAnim(ConsoleAddress<const uint32_t>(at), static_cast<int>(next() % 4));
      // The subtraction is unsigned and may wrap, but the cast brings the negative value back: 30
      // - 100 becomes -70. x covers -100 to 299 and y -100 to 199, so instances also stand beyond
      // the screen's edges.
      anim->x = static_cast<int16_t>(next() % 400 - 100);
      anim->y = static_cast<int16_t>(next() % 300 - 100);
      anim->spriteBase = kSpriteBaseAddress;
      anims.push_back(anim);
    }
    StderrCapture capture;  // the guards' and lookups' lines
    for (int frame = 0; frame < 40; ++frame) {
      UploadSpriteTail();
      RunAnimScripts();
      for (AnimInstance* anim : anims) anim->commandCount = 0;  // as the executor takes them
      ASSERT_LE(gSpriteWritePosition, ShadowSpriteTable() + kSpriteTableEntries);
      ASSERT_LE(AnimRotationGroupCount(), kAnimAffineMatrixCount);
      int linked = 0;
      // The bound on `linked` ends the walk if the links form a ring; the count then exceeds the
      // pool's size and the comparison with inUse fails instead of the test hanging.
      for (AnimInstance* at = gAnimListHead; at && linked <= kAnimInstanceCount; at = at->next, ++linked) {
        ASSERT_NE(at->state, 0);
        if (at->next) {
          // Equal priorities are allowed, as six instances share only four values; the list must
          // just not rise from one entry to the next.
          ASSERT_GE(at->priority, at->next->priority);
          ASSERT_EQ(at->next->prev, at);
        }
      }
      int inUse = 0;
      for (const AnimInstance& anim : gAnimInstances) inUse += anim.state != 0;
      ASSERT_EQ(linked, inUse);
    }
  }
}

}  // namespace anim_script_test
