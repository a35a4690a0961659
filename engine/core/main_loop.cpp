/*
 * Splits a frame between building and uploading. MainLoopFrame samples the keys before the process
 * trees run, then marks the frame done and waits. VBlankInterruptHandler uploads registers, maps
 * and queued transfers only for a finished frame, so a late one does not show half built; the play
 * clock, tree 0, the sprite head and sound go on regardless.
 */
#include "engine/core/main_loop.h"

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "port/core/firmware.h"
#include "port/core/memory_map.h"

MainLoopRoutine mainLoopRoutine;
uint8_t frameDone;
uint8_t logicLock;

namespace {

// The sprite layers flushed after the main trees, and after the effects tree.
constexpr int kFirstFlushLayer = 0;
constexpr int kSecondFlushLayer = 13;

}  // namespace

void MainLoopFrame() {
  RefreshKeyState(gKeyState);
  ResetSpriteLists();
  ProcRunTree(gProcTreeRoots[1]);
  if (logicLock == 0) ProcRunTree(gProcTreeRoots[2]);
  ProcRunTree(gProcTreeRoots[3]);
  ProcRunTree(gProcTreeRoots[5]);
  FlushSpriteLayer(kFirstFlushLayer);
  ProcRunTree(gProcTreeRoots[4]);
  FlushSpriteLayer(kSecondFlushLayer);
  // Set before the wait, so that the coming vertical blank finds the frame ready to upload.
  frameDone = 1;
  WaitForVBlank();
}

void VBlankInterruptHandler() {
  // The firmware's wait checks this word; the port keeps it for the record.
  InterruptCheckFlag() = 1;
  TickPlayFrameCounter();
  RestartSoundDmaOnVBlank();
  ProcRunTree(gProcTreeRoots[0]);
  UploadSpriteHead();
  if (frameDone) {
    frameDone = 0;
    FlushDisplayRegisters();
    UploadBgMapsAndPalette();
    RunVramTransferQueue();
    UploadSpriteTail();
  }
  SoundVSync();
}

void InstallMainLoopRoutine(MainLoopRoutine routine) { mainLoopRoutine = routine; }

void RunMainLoopRoutine() {
  if (mainLoopRoutine) mainLoopRoutine();
}

uint8_t LogicPauseDepth() { return logicLock; }
// A count, not a switch: two pauses need two resumes before tree 2 runs again.
void PauseLogicProcs() { ++logicLock; }
void ResumeLogicProcs() { --logicLock; }
