// Program-wide flags and the two restart points (quit and soft reset).
#pragma once

#include <csetjmp>
#include <cstddef>

void RequestQuit();
bool IsQuitRequested();

// Restart points, recorded by ProgramMain (and by tests that drive the game).
// A jump leaves game and port frames behind without unwinding them, so no
// code that can reach one may hold resources that need releasing.
std::jmp_buf& QuitPoint();
std::jmp_buf& SoftResetPoint();
void MarkRestartPointsRecorded(bool recorded);
[[noreturn]] void LeaveGameLoop();
[[noreturn]] void JumpToSoftReset();

// Development start at a chapter: KVD_WARP as a base-10 number, 0 when unset.
long WarpChapterFromEnv();

// Set whenever the game writes save memory; the save file is written at the
// end of such a frame, at a soft reset and at quit.
void MarkSaveRamDirty();
bool IsSaveDirty();
void ClearSaveDirty();

size_t InstalledRomSize();
void SetInstalledRomSize(size_t size);
