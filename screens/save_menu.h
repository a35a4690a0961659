// The save-file menu.
#pragma once

struct Proc;

const char* GetSaveSlotLocationName();   // of the slot under the cursor; null when none
int GetSaveSlotLeaderLevel();            // -1 when no leader is recorded
void StartSaveSlotPicker(Proc* parent);  // pick a file and save; a blocking child

// The title's file menu "savemenu", the controller's blocking child; it sets
// the text speed to 2 and tells the controller what the player chose.
void StartTitleSaveMenu(Proc* controller);
// What the file menu's stand-in chooses (the question "TitleSaveMenuChoice"
// answers a kind and a slot or code).
constexpr int kTitleMenuNewGame = 0;   // slot
constexpr int kTitleMenuContinue = 1;  // slot
constexpr int kTitleMenuResume = 2;
constexpr int kTitleMenuBack = 3;
constexpr int kTitleMenuCode = 4;  // any next action, as given

// The save menu's moving background with its per-line colour effect.
void StartSaveMenuBackground();
void EndSaveMenuBackground();  // removes its horizontal-blank hook
