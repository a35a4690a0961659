// Putting a chapter's battle map on screen: a fresh chapter start, the
// resume from a suspend save, and the reset of the army between chapters.
#pragma once

struct Proc;

// Sets the chapter of the play state up on the battle map; with a
// controller it also starts "E_BMAPMAIN", which holds the controller until
// the chapter ends. Null sets the map up only.
void StartChapter(Proc* controller);
// The suspend save is already loaded: rebuilds its map and sends
// "E_BMAPMAIN" to the label of its suspend point.
void ResumeChapterFromSuspend(Proc* controller);
// The battle scene's closing gives the map back: the actor as a moving
// sprite with the animations released a frame later, then the map's display.
void RestoreMapUnitAfterBattleAnim();
void RestoreMapDisplayAfterBattleAnim();
// Between chapters: temporary and non-player units go, the party is healed
// and hidden, and whether each unit sat the chapter out is remembered.
void ResetUnitsForNextChapter();

// Copies a name into the play state's name buffer, cut to its 10
// characters.
void CopyToTempStringBuffer(const char* text);
