// The game's heartbeat: the main-loop frame that walks the process trees and
// builds the sprites, the vertical-blank routine that uploads a finished
// frame, and the logic lock that freezes the game-logic tree.
#pragma once

#include <cstdint>

using MainLoopRoutine = void (*)();

extern MainLoopRoutine mainLoopRoutine;  // null: none
extern uint8_t frameDone;                // 1 from the end of a main-loop frame until its upload
extern uint8_t logicLock;                // tree 2 is walked only while 0

void MainLoopFrame();           // one game frame, ending with the console frame
void VBlankInterruptHandler();  // the game's vertical-blank work
void InstallMainLoopRoutine(MainLoopRoutine routine);
void RunMainLoopRoutine();  // calls the installed routine, if any
uint8_t LogicPauseDepth();
void PauseLogicProcs();   // logic lock + 1 (wraps)
void ResumeLogicProcs();  // logic lock - 1 (wraps)
