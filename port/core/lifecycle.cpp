/*
 * Holds the process-wide quit and save flags, the jump buffers and the installed ROM size behind
 * small accessors. RequestQuit only raises a flag to be polled, while LeaveGameLoop jumps straight
 * back to where the quit buffer was recorded. Both buffers must be filled by setjmp before
 * MarkRestartPointsRecorded(true), as one flag vouches for the two.
 */
#include "port/core/lifecycle.h"

#include <cstdlib>

#include "port/core/log.h"

namespace {
bool gQuitRequested = false;
bool gSaveDirty = false;
bool gRestartPointsRecorded = false;
size_t gInstalledRomSize = 0;
std::jmp_buf gQuitPoint;
std::jmp_buf gSoftResetPoint;
}  // namespace

void RequestQuit() { gQuitRequested = true; }
bool IsQuitRequested() { return gQuitRequested; }

std::jmp_buf& QuitPoint() { return gQuitPoint; }
std::jmp_buf& SoftResetPoint() { return gSoftResetPoint; }
void MarkRestartPointsRecorded(bool recorded) { gRestartPointsRecorded = recorded; }

void LeaveGameLoop() {
  if (!gRestartPointsRecorded) LogFatal("quit requested with no quit point recorded");
  std::longjmp(gQuitPoint, 1);
}

void JumpToSoftReset() {
  if (!gRestartPointsRecorded) LogFatal("soft reset with no restart point recorded");
  std::longjmp(gSoftResetPoint, 1);
}

long WarpChapterFromEnv() {
  const char* text = std::getenv("KVD_WARP");
  // Text that does not start with a number gives 0 as well, and "12abc" gives 12.
  return text ? std::strtol(text, nullptr, 10) : 0;
}

void MarkSaveRamDirty() { gSaveDirty = true; }
bool IsSaveDirty() { return gSaveDirty; }
void ClearSaveDirty() { gSaveDirty = false; }

size_t InstalledRomSize() { return gInstalledRomSize; }
void SetInstalledRomSize(size_t size) { gInstalledRomSize = size; }
