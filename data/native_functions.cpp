/*
 * Turns a routine's QVK address into the C++ function to call. FindNativeFunction searches a
 * constant table sorted by address, in which each row also records the kind of argument its
 * routine takes. The event, condition and animation lookups build on it and hand out a routine
 * only if that kind suits their caller; LookupNativeFunction leaves this check to whoever calls
 * it. Every failure comes back as null. The table is complete at compile time, so no set-up call
 * is needed, and the only state that changes is one logged-already flag for each checking lookup.
 */
#include "data/native_functions.h"

#include "battleanim/efx_display.h"
#include "engine/core/proc.h"
#include "engine/display/scanline_effects.h"
#include "engine/ui/menu.h"
#include "events/commands/native_event_routines.h"
#include "events/text/dialogue_box.h"
#include "flow/ending_credits.h"
#include "flow/ending_record_roll.h"
#include "flow/epilogue.h"
#include "flow/opening.h"
#include "link/link_lobby.h"
#include "mapplay/anims/event_map_effects.h"
#include "mapplay/menus/trade_screen.h"
#include "mapplay/player_phase.h"
#include "port/core/log.h"
#include "rules/mapview/map_animations.h"
#include "rules/save/play_records.h"
#include "screens/arena.h"
#include "screens/guide.h"

// To add a row, put it at its place by address, write the address even, and raise
// kNativeFunctionCount. The argument kind must match what the routine really takes, since the
// lookups below judge by it alone. The numbers at the right are for the reader; no code uses them,
// but they shift when a row is inserted.
constexpr NativeFunctionEntry kNativeFunctionTable[kNativeFunctionCount] = {
    NativeRow<kNativeArgumentNone, ForceDestinationConfirm>(0x0801DAA4),              // 0
    NativeRow<kNativeArgumentEventProc, StartTradeHand>(0x0802E1BC),                  // 1
    NativeRow<kNativeArgumentEventProc, TradeTutorialWait>(0x0802E22C),               // 2
    NativeRow<kNativeArgumentEventProc, SetTradeTutorialStep2>(0x0802E3F0),           // 3
    NativeRow<kNativeArgumentEventProc, SetTradeTutorialStep3>(0x0802E400),           // 4
    NativeRow<kNativeArgumentEventProc, SetTradeTutorialStep5>(0x0802E420),           // 5
    NativeRow<kNativeArgumentEventProc, SetTradeTutorialStep7>(0x0802E440),           // 6
    NativeRow<kNativeArgumentEventProc, SetTradeTutorialStep8>(0x0802E450),           // 7
    NativeRow<kNativeArgumentNone, LockMapAnimations>(0x080304DC),                    // 8
    NativeRow<kNativeArgumentEventProc, RecordMapEnd>(0x08038060),                    // 9
    NativeRow<kNativeArgumentEventProc, RecordMapClear>(0x080380B8),                  // 10
    NativeRow<kNativeArgumentEventProc, RecordMapLoss>(0x08038118),                   // 11
    NativeRow<kNativeArgumentEventProc, StartPlayRecordScreenFromEvent>(0x080385B4),  // 12
    NativeRow<kNativeArgumentNone, EraseAllSaveData>(0x08048AB4),                     // 13
    NativeRow<kNativeArgumentNone, GetDialogueChoice>(0x0804B950),                    // 14
    NativeRow<kNativeArgumentNone, FreezeMenu>(0x0804F8EC),                           // 15
    NativeRow<kNativeArgumentNone, UnfreezeMenu>(0x0804F90C),                         // 16
    NativeRow<kNativeArgumentNone, RestoreEfxBlendAndPalette>(0x0807097C),            // 17
    NativeRow<kNativeArgumentAnimInstance, RestoreSequenceBgPalette>(0x080709B8),     // 18
    NativeRow<kNativeArgumentEventProc, EventEfxSequenceA>(0x0807FBB4),               // 19
    NativeRow<kNativeArgumentEventProc, EventEfxSequenceB>(0x0807FFFC),               // 20
    NativeRow<kNativeArgumentEventProc, EventEfxSequenceC>(0x08080350),               // 21
    NativeRow<kNativeArgumentEventProc, EventEfxSequenceD>(0x080807B0),               // 22
    NativeRow<kNativeArgumentNone, ClearScanlineHook>(0x080828EC),                    // 23
    NativeRow<kNativeArgumentNone, EnableScanlineWindow>(0x080828F4),                 // 24
    NativeRow<kNativeArgumentEventProc, StartRecordModeEnding>(0x0808568C),           // 25
    NativeRow<kNativeArgumentNone, ResetPlayRecordMode0>(0x08085F64),                 // 26
    NativeRow<kNativeArgumentNone, ResetPlayRecordMode1>(0x08085F70),                 // 27
    NativeRow<kNativeArgumentEventProc, StartEndingLogoSequenceA>(0x08085F7C),        // 28
    NativeRow<kNativeArgumentEventProc, StartEndingLogoSequenceB>(0x08085F88),        // 29
    NativeRow<kNativeArgumentEventProc, HideNonLordPlayerUnits>(0x08086744),          // 30
    NativeRow<kNativeArgumentEventProc, RestorePlayerUnitsAfterSplit>(0x08086794),    // 31
    NativeRow<kNativeArgumentEventProc, OpenRouteChoiceMenu>(0x080867FC),             // 32
    NativeRow<kNativeArgumentEventProc, BoostRouteLord>(0x080868CC),                  // 33
    NativeRow<kNativeArgumentEventProc, PrepareEventEnemyWave>(0x08086AD0),           // 34
    NativeRow<kNativeArgumentNone, SuspendSaveFromEvent>(0x080B6700),                 // 35
    NativeRow<kNativeArgumentEventProc, BeginEpilogue>(0x080B7638),                   // 36
    NativeRow<kNativeArgumentEventProc, StartEndingRecordRoll>(0x080B8B28),           // 37
    NativeRow<kNativeArgumentEventProc, BeginEndingCredits>(0x080C516C),              // 38
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningScene>(0x080C7548),             // 39
    NativeRow<kNativeArgumentOpeningProc, IsPrologueFadeRunning>(0x080C781C),         // 40
    NativeRow<kNativeArgumentOpeningProc, SetOpeningPrologueBlend>(0x080C7834),       // 41
    NativeRow<kNativeArgumentOpeningProc, StepOpeningPrologueDrift>(0x080C7894),      // 42
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningWipeScenes>(0x080C7974),        // 43
    NativeRow<kNativeArgumentOpeningProc, StartWipeLineCopier>(0x080C7AE4),           // 44
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningWipeSceneA>(0x080C7CD4),         // 45
    NativeRow<kNativeArgumentOpeningProc, StreamOpeningWipeSceneA>(0x080C7FEC),       // 46
    NativeRow<kNativeArgumentOpeningProc, OpenWipeWindowA>(0x080C8224),               // 47
    NativeRow<kNativeArgumentOpeningProc, GrowWipeWindowA>(0x080C8318),               // 48
    NativeRow<kNativeArgumentOpeningProc, LowerDarkLineA>(0x080C83A8),                // 49
    NativeRow<kNativeArgumentOpeningProc, HoldWipeSceneA>(0x080C840C),                // 50
    NativeRow<kNativeArgumentOpeningProc, CloseWipeSceneA>(0x080C84A4),               // 51
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningWipeSceneB>(0x080C861C),         // 52
    NativeRow<kNativeArgumentOpeningProc, StreamOpeningWipeSceneB>(0x080C88B4),       // 53
    NativeRow<kNativeArgumentOpeningProc, OpenWipeWindowB>(0x080C8A24),               // 54
    NativeRow<kNativeArgumentOpeningProc, GrowWipeWindowB>(0x080C8AA8),               // 55
    NativeRow<kNativeArgumentOpeningProc, LowerDarkLineB>(0x080C8B38),                // 56
    NativeRow<kNativeArgumentOpeningProc, HoldWipeSceneB>(0x080C8B9C),                // 57
    NativeRow<kNativeArgumentOpeningProc, CloseWipeSceneB>(0x080C8C80),               // 58
    NativeRow<kNativeArgumentOpeningProc, DarkenAfterWipeScenes>(0x080C8DFC),         // 59
    NativeRow<kNativeArgumentOpeningProc, DriftOpeningCloudLayer>(0x080C8E78),        // 60
    NativeRow<kNativeArgumentOpeningProc, ApplyOpeningScroll>(0x080C8E88),            // 61
    NativeRow<kNativeArgumentOpeningProc, InitBackdropDarkenOut>(0x080C8EA4),         // 62
    NativeRow<kNativeArgumentOpeningProc, StepBackdropDarkenOut>(0x080C8ED4),         // 63
    NativeRow<kNativeArgumentOpeningProc, EndBackdropDarken>(0x080C8F20),             // 64
    NativeRow<kNativeArgumentOpeningProc, InitBackdropDarkenIn>(0x080C8F2C),          // 65
    NativeRow<kNativeArgumentOpeningProc, StepBackdropDarkenIn>(0x080C8F5C),          // 66
    NativeRow<kNativeArgumentOpeningProc, EndBackdropDarkenIn>(0x080C8FA8),           // 67
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningPortrait1>(0x080C8FB4),          // 68
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningPortrait2>(0x080C9160),          // 69
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningPortrait3>(0x080C9258),          // 70
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningPortrait4>(0x080C9344),          // 71
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningPortrait5>(0x080C9430),          // 72
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningPortrait6>(0x080C951C),          // 73
    NativeRow<kNativeArgumentOpeningProc, ScrollOpeningBackdropOnly>(0x080C9608),     // 74
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene1>(0x080C9654),         // 75
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene2>(0x080C97F8),         // 76
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene3>(0x080C9948),         // 77
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene4>(0x080C9A24),         // 78
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene5>(0x080C9B3C),         // 79
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene6>(0x080C9C54),         // 80
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene7>(0x080C9D30),         // 81
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene8>(0x080C9E80),         // 82
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene9>(0x080C9F5C),         // 83
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene10>(0x080CA074),        // 84
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene11>(0x080CA1C4),        // 85
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningTextScene12>(0x080CA2DC),        // 86
    NativeRow<kNativeArgumentOpeningProc, FadeInOpeningFinalLayers>(0x080CA3B8),      // 87
    NativeRow<kNativeArgumentOpeningProc, FadeOpeningToWhite>(0x080CA420),            // 88
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningPortrait1>(0x080CA52C),         // 89
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningPortrait2>(0x080CA580),         // 90
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningPortrait3>(0x080CA5D0),         // 91
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningPortrait4>(0x080CA620),         // 92
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningPortrait5>(0x080CA670),         // 93
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningPortrait6>(0x080CA6C4),         // 94
    NativeRow<kNativeArgumentOpeningProc, BeginPortraitFadeIn>(0x080CA714),           // 95
    NativeRow<kNativeArgumentOpeningProc, StepPortraitFadeIn>(0x080CA790),            // 96
    NativeRow<kNativeArgumentOpeningProc, BeginPortraitFadeOut>(0x080CA80C),          // 97
    NativeRow<kNativeArgumentOpeningProc, StepPortraitFadeOut>(0x080CA8A0),           // 98
    NativeRow<kNativeArgumentOpeningProc, SlidePortraitIn>(0x080CA91C),               // 99
    NativeRow<kNativeArgumentOpeningProc, SlidePortraitOn>(0x080CAA30),               // 100
    NativeRow<kNativeArgumentOpeningProc, SlidePortraitOut>(0x080CACDC),              // 101
    NativeRow<kNativeArgumentOpeningProc, BeginOpeningStarField>(0x080CADC8),         // 102
    NativeRow<kNativeArgumentOpeningProc, LoadOpeningBackdropRows>(0x080CAE00),       // 103
    NativeRow<kNativeArgumentOpeningProc, EndOpeningStarField>(0x080CB250),           // 104
    NativeRow<kNativeArgumentOpeningProc, SetupOpeningTextScene>(0x080CB264),         // 105
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates1>(0x080CB35C),           // 106
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates2>(0x080CB4D4),           // 107
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates3>(0x080CB744),           // 108
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates4>(0x080CB850),           // 109
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates5>(0x080CB9C4),           // 110
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates6>(0x080CBB30),           // 111
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates7>(0x080CBC44),           // 112
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates8>(0x080CBEB8),           // 113
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates9>(0x080CBFC4),           // 114
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates10>(0x080CC19C),          // 115
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates11>(0x080CC388),          // 116
    NativeRow<kNativeArgumentOpeningProc, SlideOpeningPlates12>(0x080CC564),          // 117
    NativeRow<kNativeArgumentOpeningProc, EndOpeningSequence>(0x080CC6A0),            // 118
    NativeRow<kNativeArgumentOpeningProc, InitOpeningSequence>(0x080CCB10),           // 119
    NativeRow<kNativeArgumentNone, UnlockAllGuideEntries>(0x080CFDF8),                // 120
};

namespace {

// Runs at compile time, so a misplaced row stops the build instead of making some addresses
// impossible to find at run time.
constexpr bool IsStrictlyAscendingAndEven(const NativeFunctionEntry* table, int count) {
  for (int i = 0; i < count; ++i) {
    // The search clears bit 0 of the address it is given, so a row with an odd address could never
    // be matched.
    if (table[i].address & 1) return false;
    // Using >= also rejects two equal addresses, where the search would return whichever row it
    // happened to reach first. The i > 0 test keeps the first row from reading before the table.
    if (i > 0 && table[i - 1].address >= table[i].address) return false;
  }
  return true;
}

// The lookup halves the table, so it must stay sorted; a missing row would
// leave a zero address at the end and fail here too.
static_assert(IsStrictlyAscendingAndEven(kNativeFunctionTable, kNativeFunctionCount));

}  // namespace

// Returns a pointer into the constant table, valid for the whole run and not to be freed, or null
// if no row has the address. Address 0 gets no special treatment: it is searched for, logged and
// answered with null like any other unknown one, so a caller for which 0 means "no routine" has to
// test for it first.
const NativeFunctionEntry* FindNativeFunction(uint32_t address) {
  // ARM code pointers have bit 0 set for Thumb routines. Clearing it lets both forms find the same
  // row: 0x0801DAA5 and 0x0801DAA4 both give row 0.
  const uint32_t key = address & ~1u;
  int low = 0;
  // One past the last row: the range searched is low up to but not including high.
  int high = kNativeFunctionCount;
  // If the address is in the table, its row lies within low..high-1 on every pass. An empty range
  // therefore proves that it is absent. With 121 rows this takes at most seven probes.
  while (low < high) {
    // For 0x080304DC the probes are rows 60, 30, 15, 7, 11, 9 and then 8, which matches.
    const int middle = (low + high) / 2;
    const uint32_t at = kNativeFunctionTable[middle].address;
    if (at == key) return &kNativeFunctionTable[middle];
    if (at > key) {
      // The row at middle is ruled out, and high is exclusive, so middle itself is the new bound;
      // middle - 1 would skip a row not yet looked at.
      high = middle;
    } else {
      // The + 1 is needed for the loop to end: with one row left, middle equals low, and low =
      // middle would repeat the same probe for ever.
      low = middle + 1;
    }
  }
  // Logged on every miss, unlike the refusals below, and with bit 0 cleared, so the address can be
  // compared directly with the table.
  LogWarning("no native function for QVK address %08x", key);
  return nullptr;
}

// Does not look at the argument kind, so the caller must already know what the routine expects.
// Code that starts routines from events, conditions or animations should use the lookup made for
// it below.
NativeRoutine LookupNativeFunction(uint32_t address) {
  const NativeFunctionEntry* entry = FindNativeFunction(address);
  return entry ? entry->routine : nullptr;
}

namespace {

// One flag per checking lookup: 0 events, 1 conditions, 2 animations. They start out false as
// static storage and are not cleared again in this file. A further lookup with a check needs a
// larger array and an index of its own.
bool gWrongArgumentLogged[3];

// Common exit for a routine that exists but takes the wrong argument. The caller number indexes
// the flags and must be 0 to 2; what is a noun phrase that completes the sentence in the log.
NativeRoutine Refused(int caller, const char* what, uint32_t address) {
  if (!gWrongArgumentLogged[caller]) {
    // The flag belongs to the lookup, not to the address. After one refusal, a different address
    // refused by the same lookup leaves no trace in the log either, so the line shown is only the
    // first case.
    gWrongArgumentLogged[caller] = true;
    LogWarning(
        "native function at QVK address %08x does not take %s; not called (further cases are not logged)",
        address & ~1u, what);
  }
  // The same null as for an unknown address, so callers can't tell the two apart except by the
  // log.
  return nullptr;
}

}  // namespace

// Gives event code a routine it can call with its event process. StartTradeHand (row 1) passes;
// SetupOpeningScene (row 39) wants an opening process and is refused, since it would take the
// event process for something it is not.
NativeRoutine LookupEventRoutine(uint32_t address) {
  const NativeFunctionEntry* entry = FindNativeFunction(address);
  // The miss has been logged by FindNativeFunction, so nothing more is reported here; without this
  // return the next line would read through null.
  if (!entry) return nullptr;
  // Routines that take no argument are accepted as well, because they have no use for the process
  // and can't misread it.
  if (entry->argument != kNativeArgumentNone && entry->argument != kNativeArgumentEventProc) {
    return Refused(0, "an event process", address);
  }
  return entry->routine;
}

// The strictest of the three: the row must be marked as taking an event check, and routines
// without an argument are refused too. GetDialogueChoice (row 14) is thus available through
// LookupEventRoutine but not from here.
NativeRoutine LookupConditionRoutine(uint32_t address) {
  const NativeFunctionEntry* entry = FindNativeFunction(address);
  if (!entry) return nullptr;
  if (entry->argument != kNativeArgumentEventCheck) return Refused(1, "an event check", address);
  return entry->routine;
}

// Works like LookupEventRoutine, but for an animation instance. Rows 17 (no argument) and 18
// (animation instance) pass, while row 19, which takes an event process, is refused. Rows without
// an argument, such as LockMapAnimations, can be had through both lookups.
NativeRoutine LookupAnimRoutine(uint32_t address) {
  const NativeFunctionEntry* entry = FindNativeFunction(address);
  if (!entry) return nullptr;
  // A new argument kind is refused here until it is added to this test; the same goes for the test
  // in LookupEventRoutine.
  if (entry->argument != kNativeArgumentNone && entry->argument != kNativeArgumentAnimInstance) {
    return Refused(2, "an animation instance", address);
  }
  return entry->routine;
}
