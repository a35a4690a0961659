// The opening's script: the prologue, the two wipe scenes, the montage and
// the closing label that a skip jumps to.
#include <array>

#include "flow/opening.h"

// Order carries the dependencies. Portraits 1 to 5 each finish by loading the next one, so its art
// is requested before its fade-in begins; portrait 6 has nothing to load. The slide and fade
// steps, and SetupOpeningTextScene, name no portrait or scene, so they must follow the numbered
// load or setup step they belong to. The cloud script started before portrait 1 is ended by name
// once the star field section begins, and the star field is ended before text scene 1 loads over
// its sprite tiles. Cleanup sits below kOpeningLabelEnd, where a normal run and a skip meet; a
// step placed above the label is missed by a skip.
const ProcCommand kOpeningScript[] = {
    ProcCmdYield(),
    ProcCmdCall(InitOpeningSequence),
    ProcCmdYield(),

    // The prologue.
    ProcCmdCall(SetupOpeningScene),
    ProcCmdStartChild(kOpeningPrologueFadeScript),
    ProcCmdRepeatWhile(IsPrologueFadeRunning),
    ProcCmdCall(SetOpeningPrologueBlend),
    ProcCmdSetRoutine(StepOpeningPrologueDrift),

    // The wipe scenes.
    ProcCmdCall(SetupOpeningWipeScenes),
    ProcCmdYield(),
    ProcCmdSetRoutine(LoadOpeningWipeSceneA),
    ProcCmdCall(StartWipeLineCopier),
    ProcCmdSetRoutine(StreamOpeningWipeSceneA),
    ProcCmdSetRoutine(OpenWipeWindowA),
    ProcCmdSetRoutine(GrowWipeWindowA),
    ProcCmdSetRoutine(LowerDarkLineA),
    ProcCmdSetRoutine(HoldWipeSceneA),
    ProcCmdSetRoutine(CloseWipeSceneA),
    ProcCmdSetRoutine(LoadOpeningWipeSceneB),
    ProcCmdSetRoutine(StreamOpeningWipeSceneB),
    ProcCmdSetRoutine(OpenWipeWindowB),
    ProcCmdSetRoutine(GrowWipeWindowB),
    ProcCmdSetRoutine(LowerDarkLineB),
    ProcCmdSetRoutine(HoldWipeSceneB),
    ProcCmdSetRoutine(CloseWipeSceneB),
    ProcCmdSetRoutine(DarkenAfterWipeScenes),

    // The portrait scenes over the backdrop.
    ProcCmdCall(ApplyOpeningScroll),
    ProcCmdStartChild(kBackdropDarkenOutScript),
    ProcCmdSetRoutine(LoadOpeningPortrait1),
    ProcCmdStartChild(kOpeningCloudScript),
    // Portrait 1.
    ProcCmdCall(BeginPortraitFadeIn),
    ProcCmdSetRoutine(StepPortraitFadeIn),
    ProcCmdCall(SetupOpeningPortrait1),
    ProcCmdSetRoutine(SlidePortraitIn),
    ProcCmdSetRoutine(SlidePortraitOn),
    ProcCmdSetRoutine(SlidePortraitOut),
    ProcCmdCall(BeginPortraitFadeOut),
    ProcCmdSetRoutine(StepPortraitFadeOut),
    ProcCmdCall(ApplyOpeningScroll),
    ProcCmdSetRoutine(LoadOpeningPortrait2),
    // Portrait 2.
    ProcCmdCall(BeginPortraitFadeIn),
    ProcCmdSetRoutine(StepPortraitFadeIn),
    ProcCmdCall(SetupOpeningPortrait2),
    ProcCmdSetRoutine(SlidePortraitIn),
    ProcCmdSetRoutine(SlidePortraitOn),
    ProcCmdSetRoutine(SlidePortraitOut),
    ProcCmdCall(BeginPortraitFadeOut),
    ProcCmdSetRoutine(StepPortraitFadeOut),
    ProcCmdCall(ApplyOpeningScroll),
    ProcCmdSetRoutine(LoadOpeningPortrait3),
    // Portrait 3.
    ProcCmdCall(BeginPortraitFadeIn),
    ProcCmdSetRoutine(StepPortraitFadeIn),
    ProcCmdCall(SetupOpeningPortrait3),
    ProcCmdSetRoutine(SlidePortraitIn),
    ProcCmdSetRoutine(SlidePortraitOn),
    ProcCmdSetRoutine(SlidePortraitOut),
    ProcCmdCall(BeginPortraitFadeOut),
    ProcCmdSetRoutine(StepPortraitFadeOut),
    ProcCmdCall(ApplyOpeningScroll),
    ProcCmdSetRoutine(LoadOpeningPortrait4),
    // Portrait 4.
    ProcCmdCall(BeginPortraitFadeIn),
    ProcCmdSetRoutine(StepPortraitFadeIn),
    ProcCmdCall(SetupOpeningPortrait4),
    ProcCmdSetRoutine(SlidePortraitIn),
    ProcCmdSetRoutine(SlidePortraitOn),
    ProcCmdSetRoutine(SlidePortraitOut),
    ProcCmdCall(BeginPortraitFadeOut),
    ProcCmdSetRoutine(StepPortraitFadeOut),
    ProcCmdCall(ApplyOpeningScroll),
    ProcCmdSetRoutine(LoadOpeningPortrait5),
    // Portrait 5.
    ProcCmdCall(BeginPortraitFadeIn),
    ProcCmdSetRoutine(StepPortraitFadeIn),
    ProcCmdCall(SetupOpeningPortrait5),
    ProcCmdSetRoutine(SlidePortraitIn),
    ProcCmdSetRoutine(SlidePortraitOn),
    ProcCmdSetRoutine(SlidePortraitOut),
    ProcCmdCall(BeginPortraitFadeOut),
    ProcCmdSetRoutine(StepPortraitFadeOut),
    ProcCmdCall(ApplyOpeningScroll),
    ProcCmdSetRoutine(LoadOpeningPortrait6),
    // Portrait 6.
    ProcCmdCall(BeginPortraitFadeIn),
    ProcCmdSetRoutine(StepPortraitFadeIn),
    ProcCmdCall(SetupOpeningPortrait6),
    ProcCmdSetRoutine(SlidePortraitIn),
    ProcCmdSetRoutine(SlidePortraitOn),
    ProcCmdSetRoutine(SlidePortraitOut),
    ProcCmdCall(BeginPortraitFadeOut),
    ProcCmdSetRoutine(StepPortraitFadeOut),
    ProcCmdCall(ApplyOpeningScroll),

    // The star field.
    ProcCmdStartChild(kBackdropDarkenInScript),
    ProcCmdEndAllOfScript(kOpeningCloudScript),
    ProcCmdSetRoutine(ScrollOpeningBackdropOnly),
    ProcCmdCall(BeginOpeningStarField),
    ProcCmdSetRoutine(LoadOpeningBackdropRows),
    ProcCmdCall(EndOpeningStarField),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 1.
    ProcCmdSetRoutine(LoadOpeningTextScene1),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates1),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 2.
    ProcCmdSetRoutine(LoadOpeningTextScene2),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates2),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 3.
    ProcCmdSetRoutine(LoadOpeningTextScene3),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates3),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 4.
    ProcCmdSetRoutine(LoadOpeningTextScene4),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates4),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 5.
    ProcCmdSetRoutine(LoadOpeningTextScene5),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates5),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 6.
    ProcCmdSetRoutine(LoadOpeningTextScene6),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates6),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 7.
    ProcCmdSetRoutine(LoadOpeningTextScene7),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates7),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 8.
    ProcCmdSetRoutine(LoadOpeningTextScene8),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates8),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 9.
    ProcCmdSetRoutine(LoadOpeningTextScene9),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates9),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 10.
    ProcCmdSetRoutine(LoadOpeningTextScene10),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates10),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 11.
    ProcCmdSetRoutine(LoadOpeningTextScene11),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates11),
    ProcCmdCall(ApplyOpeningScroll),
    // Text scene 12.
    ProcCmdSetRoutine(LoadOpeningTextScene12),
    ProcCmdCall(SetupOpeningTextScene),
    ProcCmdSetRoutine(SlideOpeningPlates12),
    ProcCmdCall(ApplyOpeningScroll),

    // The fade to white.
    ProcCmdSetRoutine(FadeInOpeningFinalLayers),
    ProcCmdSetRoutine(FadeOpeningToWhite),
    ProcCmdSleep(32),

    ProcCmdLabel(kOpeningLabelEnd),
    ProcCmdCall(EndOpeningSequence),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};
// The array takes its length from its initialiser, so this count catches a command dropped or
// added by accident, and a deliberate change must update it. The total is 3 to start, 5 for the
// prologue, 18 for the wipe scenes, 4 before the first portrait, 59 for the portraits (five blocks
// of 10 and a last one of 9, without a following load), 7 for the star field, 48 for twelve text
// scenes of 4, 3 for the fade to white and 4 from the label on: 151.
static_assert(std::size(kOpeningScript) == 151);
