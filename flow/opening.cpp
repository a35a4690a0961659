#include "flow/opening.h"

#include "flow/game_controller.h"
#include "port/core/not_built.h"

namespace {

// NOT BUILT YET: the opening; it tells the controller it played (3), or
// that it was skipped (2) when a test answers so, and ends a frame later.
void StandInOpening(Proc*) {
  NotBuilt("opening", "kOpeningScript");
  SetGameCtrlNextAction(NotBuiltAnswer("opening", "OpeningNextAction", 3));
}

}  // namespace

const ProcCommand kOpeningScript[] = {
    ProcCmdName("OPENING"),
    ProcCmdCall(StandInOpening),
    ProcCmdYield(),
    ProcCmdEnd(),
};

// The opening sequence's scene steps, each a stand-in until the opening is
// built.

// NOT BUILT YET: setup opening scene.
void SetupOpeningScene(Proc*) { NotBuilt("opening", "SetupOpeningScene"); }
// NOT BUILT YET: the prologue fade; none runs.
int IsPrologueFadeRunning(Proc*) { return NotBuiltAnswer("opening", "IsPrologueFadeRunning", 0); }
// NOT BUILT YET: set opening prologue blend.
void SetOpeningPrologueBlend(Proc*) { NotBuilt("opening", "SetOpeningPrologueBlend"); }
// NOT BUILT YET: step opening prologue drift.
void StepOpeningPrologueDrift(Proc*) { NotBuilt("opening", "StepOpeningPrologueDrift"); }
// NOT BUILT YET: setup opening wipe scenes.
void SetupOpeningWipeScenes(Proc*) { NotBuilt("opening", "SetupOpeningWipeScenes"); }
// NOT BUILT YET: start wipe line copier.
void StartWipeLineCopier(Proc*) { NotBuilt("opening", "StartWipeLineCopier"); }
// NOT BUILT YET: load opening wipe scene a.
void LoadOpeningWipeSceneA(Proc*) { NotBuilt("opening", "LoadOpeningWipeSceneA"); }
// NOT BUILT YET: stream opening wipe scene a.
void StreamOpeningWipeSceneA(Proc*) { NotBuilt("opening", "StreamOpeningWipeSceneA"); }
// NOT BUILT YET: open wipe window a.
void OpenWipeWindowA(Proc*) { NotBuilt("opening", "OpenWipeWindowA"); }
// NOT BUILT YET: grow wipe window a.
void GrowWipeWindowA(Proc*) { NotBuilt("opening", "GrowWipeWindowA"); }
// NOT BUILT YET: lower dark line a.
void LowerDarkLineA(Proc*) { NotBuilt("opening", "LowerDarkLineA"); }
// NOT BUILT YET: hold wipe scene a.
void HoldWipeSceneA(Proc*) { NotBuilt("opening", "HoldWipeSceneA"); }
// NOT BUILT YET: close wipe scene a.
void CloseWipeSceneA(Proc*) { NotBuilt("opening", "CloseWipeSceneA"); }
// NOT BUILT YET: load opening wipe scene b.
void LoadOpeningWipeSceneB(Proc*) { NotBuilt("opening", "LoadOpeningWipeSceneB"); }
// NOT BUILT YET: stream opening wipe scene b.
void StreamOpeningWipeSceneB(Proc*) { NotBuilt("opening", "StreamOpeningWipeSceneB"); }
// NOT BUILT YET: open wipe window b.
void OpenWipeWindowB(Proc*) { NotBuilt("opening", "OpenWipeWindowB"); }
// NOT BUILT YET: grow wipe window b.
void GrowWipeWindowB(Proc*) { NotBuilt("opening", "GrowWipeWindowB"); }
// NOT BUILT YET: lower dark line b.
void LowerDarkLineB(Proc*) { NotBuilt("opening", "LowerDarkLineB"); }
// NOT BUILT YET: hold wipe scene b.
void HoldWipeSceneB(Proc*) { NotBuilt("opening", "HoldWipeSceneB"); }
// NOT BUILT YET: close wipe scene b.
void CloseWipeSceneB(Proc*) { NotBuilt("opening", "CloseWipeSceneB"); }
// NOT BUILT YET: darken after wipe scenes.
void DarkenAfterWipeScenes(Proc*) { NotBuilt("opening", "DarkenAfterWipeScenes"); }
// NOT BUILT YET: drift opening cloud layer.
void DriftOpeningCloudLayer(Proc*) { NotBuilt("opening", "DriftOpeningCloudLayer"); }
// NOT BUILT YET: apply opening scroll.
void ApplyOpeningScroll(Proc*) { NotBuilt("opening", "ApplyOpeningScroll"); }
// NOT BUILT YET: init backdrop darken out.
void InitBackdropDarkenOut(Proc*) { NotBuilt("opening", "InitBackdropDarkenOut"); }
// NOT BUILT YET: step backdrop darken out.
void StepBackdropDarkenOut(Proc*) { NotBuilt("opening", "StepBackdropDarkenOut"); }
// NOT BUILT YET: end backdrop darken.
void EndBackdropDarken(Proc*) { NotBuilt("opening", "EndBackdropDarken"); }
// NOT BUILT YET: init backdrop darken in.
void InitBackdropDarkenIn(Proc*) { NotBuilt("opening", "InitBackdropDarkenIn"); }
// NOT BUILT YET: step backdrop darken in.
void StepBackdropDarkenIn(Proc*) { NotBuilt("opening", "StepBackdropDarkenIn"); }
// NOT BUILT YET: end backdrop darken in.
void EndBackdropDarkenIn(Proc*) { NotBuilt("opening", "EndBackdropDarkenIn"); }
// NOT BUILT YET: load opening portrait1.
void LoadOpeningPortrait1(Proc*) { NotBuilt("opening", "LoadOpeningPortrait1"); }
// NOT BUILT YET: load opening portrait2.
void LoadOpeningPortrait2(Proc*) { NotBuilt("opening", "LoadOpeningPortrait2"); }
// NOT BUILT YET: load opening portrait3.
void LoadOpeningPortrait3(Proc*) { NotBuilt("opening", "LoadOpeningPortrait3"); }
// NOT BUILT YET: load opening portrait4.
void LoadOpeningPortrait4(Proc*) { NotBuilt("opening", "LoadOpeningPortrait4"); }
// NOT BUILT YET: load opening portrait5.
void LoadOpeningPortrait5(Proc*) { NotBuilt("opening", "LoadOpeningPortrait5"); }
// NOT BUILT YET: load opening portrait6.
void LoadOpeningPortrait6(Proc*) { NotBuilt("opening", "LoadOpeningPortrait6"); }
// NOT BUILT YET: scroll opening backdrop only.
void ScrollOpeningBackdropOnly(Proc*) { NotBuilt("opening", "ScrollOpeningBackdropOnly"); }
// NOT BUILT YET: load opening text scene1.
void LoadOpeningTextScene1(Proc*) { NotBuilt("opening", "LoadOpeningTextScene1"); }
// NOT BUILT YET: load opening text scene2.
void LoadOpeningTextScene2(Proc*) { NotBuilt("opening", "LoadOpeningTextScene2"); }
// NOT BUILT YET: load opening text scene3.
void LoadOpeningTextScene3(Proc*) { NotBuilt("opening", "LoadOpeningTextScene3"); }
// NOT BUILT YET: load opening text scene4.
void LoadOpeningTextScene4(Proc*) { NotBuilt("opening", "LoadOpeningTextScene4"); }
// NOT BUILT YET: load opening text scene5.
void LoadOpeningTextScene5(Proc*) { NotBuilt("opening", "LoadOpeningTextScene5"); }
// NOT BUILT YET: load opening text scene6.
void LoadOpeningTextScene6(Proc*) { NotBuilt("opening", "LoadOpeningTextScene6"); }
// NOT BUILT YET: load opening text scene7.
void LoadOpeningTextScene7(Proc*) { NotBuilt("opening", "LoadOpeningTextScene7"); }
// NOT BUILT YET: load opening text scene8.
void LoadOpeningTextScene8(Proc*) { NotBuilt("opening", "LoadOpeningTextScene8"); }
// NOT BUILT YET: load opening text scene9.
void LoadOpeningTextScene9(Proc*) { NotBuilt("opening", "LoadOpeningTextScene9"); }
// NOT BUILT YET: load opening text scene10.
void LoadOpeningTextScene10(Proc*) { NotBuilt("opening", "LoadOpeningTextScene10"); }
// NOT BUILT YET: load opening text scene11.
void LoadOpeningTextScene11(Proc*) { NotBuilt("opening", "LoadOpeningTextScene11"); }
// NOT BUILT YET: load opening text scene12.
void LoadOpeningTextScene12(Proc*) { NotBuilt("opening", "LoadOpeningTextScene12"); }
// NOT BUILT YET: fade in opening final layers.
void FadeInOpeningFinalLayers(Proc*) { NotBuilt("opening", "FadeInOpeningFinalLayers"); }
// NOT BUILT YET: fade opening to white.
void FadeOpeningToWhite(Proc*) { NotBuilt("opening", "FadeOpeningToWhite"); }
// NOT BUILT YET: setup opening portrait1.
void SetupOpeningPortrait1(Proc*) { NotBuilt("opening", "SetupOpeningPortrait1"); }
// NOT BUILT YET: setup opening portrait2.
void SetupOpeningPortrait2(Proc*) { NotBuilt("opening", "SetupOpeningPortrait2"); }
// NOT BUILT YET: setup opening portrait3.
void SetupOpeningPortrait3(Proc*) { NotBuilt("opening", "SetupOpeningPortrait3"); }
// NOT BUILT YET: setup opening portrait4.
void SetupOpeningPortrait4(Proc*) { NotBuilt("opening", "SetupOpeningPortrait4"); }
// NOT BUILT YET: setup opening portrait5.
void SetupOpeningPortrait5(Proc*) { NotBuilt("opening", "SetupOpeningPortrait5"); }
// NOT BUILT YET: setup opening portrait6.
void SetupOpeningPortrait6(Proc*) { NotBuilt("opening", "SetupOpeningPortrait6"); }
// NOT BUILT YET: begin portrait fade in.
void BeginPortraitFadeIn(Proc*) { NotBuilt("opening", "BeginPortraitFadeIn"); }
// NOT BUILT YET: step portrait fade in.
void StepPortraitFadeIn(Proc*) { NotBuilt("opening", "StepPortraitFadeIn"); }
// NOT BUILT YET: begin portrait fade out.
void BeginPortraitFadeOut(Proc*) { NotBuilt("opening", "BeginPortraitFadeOut"); }
// NOT BUILT YET: step portrait fade out.
void StepPortraitFadeOut(Proc*) { NotBuilt("opening", "StepPortraitFadeOut"); }
// NOT BUILT YET: slide portrait in.
void SlidePortraitIn(Proc*) { NotBuilt("opening", "SlidePortraitIn"); }
// NOT BUILT YET: slide portrait on.
void SlidePortraitOn(Proc*) { NotBuilt("opening", "SlidePortraitOn"); }
// NOT BUILT YET: slide portrait out.
void SlidePortraitOut(Proc*) { NotBuilt("opening", "SlidePortraitOut"); }
// NOT BUILT YET: begin opening star field.
void BeginOpeningStarField(Proc*) { NotBuilt("opening", "BeginOpeningStarField"); }
// NOT BUILT YET: load opening backdrop rows.
void LoadOpeningBackdropRows(Proc*) { NotBuilt("opening", "LoadOpeningBackdropRows"); }
// NOT BUILT YET: end opening star field.
void EndOpeningStarField(Proc*) { NotBuilt("opening", "EndOpeningStarField"); }
// NOT BUILT YET: setup opening text scene.
void SetupOpeningTextScene(Proc*) { NotBuilt("opening", "SetupOpeningTextScene"); }
// NOT BUILT YET: slide opening plates1.
void SlideOpeningPlates1(Proc*) { NotBuilt("opening", "SlideOpeningPlates1"); }
// NOT BUILT YET: slide opening plates2.
void SlideOpeningPlates2(Proc*) { NotBuilt("opening", "SlideOpeningPlates2"); }
// NOT BUILT YET: slide opening plates3.
void SlideOpeningPlates3(Proc*) { NotBuilt("opening", "SlideOpeningPlates3"); }
// NOT BUILT YET: slide opening plates4.
void SlideOpeningPlates4(Proc*) { NotBuilt("opening", "SlideOpeningPlates4"); }
// NOT BUILT YET: slide opening plates5.
void SlideOpeningPlates5(Proc*) { NotBuilt("opening", "SlideOpeningPlates5"); }
// NOT BUILT YET: slide opening plates6.
void SlideOpeningPlates6(Proc*) { NotBuilt("opening", "SlideOpeningPlates6"); }
// NOT BUILT YET: slide opening plates7.
void SlideOpeningPlates7(Proc*) { NotBuilt("opening", "SlideOpeningPlates7"); }
// NOT BUILT YET: slide opening plates8.
void SlideOpeningPlates8(Proc*) { NotBuilt("opening", "SlideOpeningPlates8"); }
// NOT BUILT YET: slide opening plates9.
void SlideOpeningPlates9(Proc*) { NotBuilt("opening", "SlideOpeningPlates9"); }
// NOT BUILT YET: slide opening plates10.
void SlideOpeningPlates10(Proc*) { NotBuilt("opening", "SlideOpeningPlates10"); }
// NOT BUILT YET: slide opening plates11.
void SlideOpeningPlates11(Proc*) { NotBuilt("opening", "SlideOpeningPlates11"); }
// NOT BUILT YET: slide opening plates12.
void SlideOpeningPlates12(Proc*) { NotBuilt("opening", "SlideOpeningPlates12"); }
// NOT BUILT YET: end opening sequence.
void EndOpeningSequence(Proc*) { NotBuilt("opening", "EndOpeningSequence"); }
// NOT BUILT YET: init opening sequence.
void InitOpeningSequence(Proc*) { NotBuilt("opening", "InitOpeningSequence"); }
