#include "data/native_functions.h"

#include "battleanim/effects/effect_display.h"
#include "engine/core/proc.h"
#include "engine/display/scanline_effects.h"
#include "engine/ui/menu.h"
#include "events/dialogue_box.h"
#include "events/native_event_routines.h"
#include "flow/ending_credits.h"
#include "flow/ending_record_roll.h"
#include "flow/epilogue.h"
#include "flow/opening.h"
#include "link/link_lobby.h"
#include "mapplay/event_map_effects.h"
#include "mapplay/player_phase.h"
#include "mapplay/trade_screen.h"
#include "port/core/log.h"
#include "rules/map_animations.h"
#include "rules/play_records.h"
#include "screens/arena.h"
#include "screens/guide.h"

constexpr NativeFunctionEntry kNativeFunctionTable[kNativeFunctionCount] = {
    {0x0801DAA4, NativeThunk<ForceDestinationConfirm>},         // 0
    {0x0802E1BC, NativeThunk<StartTradeHand>},                  // 1
    {0x0802E22C, NativeThunk<TradeTutorialWait>},               // 2
    {0x0802E3F0, NativeThunk<SetTradeTutorialStep2>},           // 3
    {0x0802E400, NativeThunk<SetTradeTutorialStep3>},           // 4
    {0x0802E420, NativeThunk<SetTradeTutorialStep5>},           // 5
    {0x0802E440, NativeThunk<SetTradeTutorialStep7>},           // 6
    {0x0802E450, NativeThunk<SetTradeTutorialStep8>},           // 7
    {0x080304DC, NativeThunk<LockMapAnimations>},               // 8
    {0x08038060, NativeThunk<RecordMapEnd>},                    // 9
    {0x080380B8, NativeThunk<RecordMapClear>},                  // 10
    {0x08038118, NativeThunk<RecordMapLoss>},                   // 11
    {0x080385B4, NativeThunk<StartPlayRecordScreenFromEvent>},  // 12
    {0x08048AB4, NativeThunk<EraseAllSaveData>},                // 13
    {0x0804B950, NativeThunk<GetDialogueChoice>},               // 14
    {0x0804F8EC, NativeThunk<FreezeMenu>},                      // 15
    {0x0804F90C, NativeThunk<UnfreezeMenu>},                    // 16
    {0x0807097C, NativeThunk<RestoreEfxBlending>},              // 17
    {0x080709B8, NativeThunk<RestoreEfxBgPalette>},             // 18
    {0x0807FBB4, NativeThunk<EventEfxSequenceA>},               // 19
    {0x0807FFFC, NativeThunk<EventEfxSequenceB>},               // 20
    {0x08080350, NativeThunk<EventEfxSequenceC>},               // 21
    {0x080807B0, NativeThunk<EventEfxSequenceD>},               // 22
    {0x080828EC, NativeThunk<ClearScanlineHook>},               // 23
    {0x080828F4, NativeThunk<EnableScanlineWindow>},            // 24
    {0x0808568C, NativeThunk<StartRecordModeEnding>},           // 25
    {0x08085F64, NativeThunk<ResetPlayRecordMode0>},            // 26
    {0x08085F70, NativeThunk<ResetPlayRecordMode1>},            // 27
    {0x08085F7C, NativeThunk<StartEndingSlideshowA>},           // 28
    {0x08085F88, NativeThunk<StartEndingSlideshowB>},           // 29
    {0x08086744, NativeThunk<HideNonLordPlayerUnits>},          // 30
    {0x08086794, NativeThunk<RestorePlayerUnitsAfterSplit>},    // 31
    {0x080867FC, NativeThunk<OpenRouteChoiceMenu>},             // 32
    {0x080868CC, NativeThunk<BoostRouteLord>},                  // 33
    {0x08086AD0, NativeThunk<PrepareEventEnemyWave>},           // 34
    {0x080B6700, NativeThunk<SuspendSaveFromEvent>},            // 35
    {0x080B7638, NativeThunk<BeginEpilogue>},                   // 36
    {0x080B8B28, NativeThunk<StartEndingRecordRoll>},           // 37
    {0x080C516C, NativeThunk<BeginEndingCredits>},              // 38
    {0x080C7548, NativeThunk<SetupOpeningScene>},               // 39
    {0x080C781C, NativeThunk<IsPrologueFadeRunning>},           // 40
    {0x080C7834, NativeThunk<SetOpeningPrologueBlend>},         // 41
    {0x080C7894, NativeThunk<StepOpeningPrologueDrift>},        // 42
    {0x080C7974, NativeThunk<SetupOpeningWipeScenes>},          // 43
    {0x080C7AE4, NativeThunk<StartWipeLineCopier>},             // 44
    {0x080C7CD4, NativeThunk<LoadOpeningWipeSceneA>},           // 45
    {0x080C7FEC, NativeThunk<StreamOpeningWipeSceneA>},         // 46
    {0x080C8224, NativeThunk<OpenWipeWindowA>},                 // 47
    {0x080C8318, NativeThunk<GrowWipeWindowA>},                 // 48
    {0x080C83A8, NativeThunk<LowerDarkLineA>},                  // 49
    {0x080C840C, NativeThunk<HoldWipeSceneA>},                  // 50
    {0x080C84A4, NativeThunk<CloseWipeSceneA>},                 // 51
    {0x080C861C, NativeThunk<LoadOpeningWipeSceneB>},           // 52
    {0x080C88B4, NativeThunk<StreamOpeningWipeSceneB>},         // 53
    {0x080C8A24, NativeThunk<OpenWipeWindowB>},                 // 54
    {0x080C8AA8, NativeThunk<GrowWipeWindowB>},                 // 55
    {0x080C8B38, NativeThunk<LowerDarkLineB>},                  // 56
    {0x080C8B9C, NativeThunk<HoldWipeSceneB>},                  // 57
    {0x080C8C80, NativeThunk<CloseWipeSceneB>},                 // 58
    {0x080C8DFC, NativeThunk<DarkenAfterWipeScenes>},           // 59
    {0x080C8E78, NativeThunk<DriftOpeningCloudLayer>},          // 60
    {0x080C8E88, NativeThunk<ApplyOpeningScroll>},              // 61
    {0x080C8EA4, NativeThunk<InitBackdropDarkenOut>},           // 62
    {0x080C8ED4, NativeThunk<StepBackdropDarkenOut>},           // 63
    {0x080C8F20, NativeThunk<EndBackdropDarken>},               // 64
    {0x080C8F2C, NativeThunk<InitBackdropDarkenIn>},            // 65
    {0x080C8F5C, NativeThunk<StepBackdropDarkenIn>},            // 66
    {0x080C8FA8, NativeThunk<EndBackdropDarkenIn>},             // 67
    {0x080C8FB4, NativeThunk<LoadOpeningPortrait1>},            // 68
    {0x080C9160, NativeThunk<LoadOpeningPortrait2>},            // 69
    {0x080C9258, NativeThunk<LoadOpeningPortrait3>},            // 70
    {0x080C9344, NativeThunk<LoadOpeningPortrait4>},            // 71
    {0x080C9430, NativeThunk<LoadOpeningPortrait5>},            // 72
    {0x080C951C, NativeThunk<LoadOpeningPortrait6>},            // 73
    {0x080C9608, NativeThunk<ScrollOpeningBackdropOnly>},       // 74
    {0x080C9654, NativeThunk<LoadOpeningTextScene1>},           // 75
    {0x080C97F8, NativeThunk<LoadOpeningTextScene2>},           // 76
    {0x080C9948, NativeThunk<LoadOpeningTextScene3>},           // 77
    {0x080C9A24, NativeThunk<LoadOpeningTextScene4>},           // 78
    {0x080C9B3C, NativeThunk<LoadOpeningTextScene5>},           // 79
    {0x080C9C54, NativeThunk<LoadOpeningTextScene6>},           // 80
    {0x080C9D30, NativeThunk<LoadOpeningTextScene7>},           // 81
    {0x080C9E80, NativeThunk<LoadOpeningTextScene8>},           // 82
    {0x080C9F5C, NativeThunk<LoadOpeningTextScene9>},           // 83
    {0x080CA074, NativeThunk<LoadOpeningTextScene10>},          // 84
    {0x080CA1C4, NativeThunk<LoadOpeningTextScene11>},          // 85
    {0x080CA2DC, NativeThunk<LoadOpeningTextScene12>},          // 86
    {0x080CA3B8, NativeThunk<FadeInOpeningFinalLayers>},        // 87
    {0x080CA420, NativeThunk<FadeOpeningToWhite>},              // 88
    {0x080CA52C, NativeThunk<SetupOpeningPortrait1>},           // 89
    {0x080CA580, NativeThunk<SetupOpeningPortrait2>},           // 90
    {0x080CA5D0, NativeThunk<SetupOpeningPortrait3>},           // 91
    {0x080CA620, NativeThunk<SetupOpeningPortrait4>},           // 92
    {0x080CA670, NativeThunk<SetupOpeningPortrait5>},           // 93
    {0x080CA6C4, NativeThunk<SetupOpeningPortrait6>},           // 94
    {0x080CA714, NativeThunk<BeginPortraitFadeIn>},             // 95
    {0x080CA790, NativeThunk<StepPortraitFadeIn>},              // 96
    {0x080CA80C, NativeThunk<BeginPortraitFadeOut>},            // 97
    {0x080CA8A0, NativeThunk<StepPortraitFadeOut>},             // 98
    {0x080CA91C, NativeThunk<SlidePortraitIn>},                 // 99
    {0x080CAA30, NativeThunk<SlidePortraitOn>},                 // 100
    {0x080CACDC, NativeThunk<SlidePortraitOut>},                // 101
    {0x080CADC8, NativeThunk<BeginOpeningStarField>},           // 102
    {0x080CAE00, NativeThunk<LoadOpeningBackdropRows>},         // 103
    {0x080CB250, NativeThunk<EndOpeningStarField>},             // 104
    {0x080CB264, NativeThunk<SetupOpeningTextScene>},           // 105
    {0x080CB35C, NativeThunk<SlideOpeningPlates1>},             // 106
    {0x080CB4D4, NativeThunk<SlideOpeningPlates2>},             // 107
    {0x080CB744, NativeThunk<SlideOpeningPlates3>},             // 108
    {0x080CB850, NativeThunk<SlideOpeningPlates4>},             // 109
    {0x080CB9C4, NativeThunk<SlideOpeningPlates5>},             // 110
    {0x080CBB30, NativeThunk<SlideOpeningPlates6>},             // 111
    {0x080CBC44, NativeThunk<SlideOpeningPlates7>},             // 112
    {0x080CBEB8, NativeThunk<SlideOpeningPlates8>},             // 113
    {0x080CBFC4, NativeThunk<SlideOpeningPlates9>},             // 114
    {0x080CC19C, NativeThunk<SlideOpeningPlates10>},            // 115
    {0x080CC388, NativeThunk<SlideOpeningPlates11>},            // 116
    {0x080CC564, NativeThunk<SlideOpeningPlates12>},            // 117
    {0x080CC6A0, NativeThunk<EndOpeningSequence>},              // 118
    {0x080CCB10, NativeThunk<InitOpeningSequence>},             // 119
    {0x080CFDF8, NativeThunk<UnlockAllGuideEntries>},           // 120
};

namespace {

constexpr bool IsStrictlyAscendingAndEven(const NativeFunctionEntry* table, int count) {
  for (int i = 0; i < count; ++i) {
    if (table[i].address & 1) return false;
    if (i > 0 && table[i - 1].address >= table[i].address) return false;
  }
  return true;
}

// The lookup halves the table, so it must stay sorted; a missing row would
// leave a zero address at the end and fail here too.
static_assert(IsStrictlyAscendingAndEven(kNativeFunctionTable, kNativeFunctionCount));

}  // namespace

NativeRoutine LookupNativeFunction(uint32_t address) {
  const uint32_t key = address & ~1u;
  int low = 0;
  int high = kNativeFunctionCount;
  while (low < high) {
    const int middle = (low + high) / 2;
    const uint32_t at = kNativeFunctionTable[middle].address;
    if (at == key) return kNativeFunctionTable[middle].routine;
    if (at > key) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  LogWarning("no native function for QVK address %08x", key);
  return nullptr;
}
