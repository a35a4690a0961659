// Quick-save slots: snapshots of the console memories, the game's data areas
// and the hardware state, with a small picture. A state holds raw host
// addresses, so only the very build that wrote it accepts it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kQuickSaveSlotCount = 4;
constexpr size_t kStateHeaderSize = 80;
constexpr size_t kThumbnailBytes = 240 * 160 * 4;

enum SaveStateError { kStateOk = 0, kStateNotAState = 1, kStateOtherVersion = 2 };

// What quick saves tell the rest of the port; the shell fills it in. Null
// routines are skipped (the frame counter then reads 0).
struct QuickSaveHooks {
  uint64_t (*frameCounter)();
  void (*slotSaved)(int slot);                // the overlay's thumbnail of the slot is stale
  void (*stateLoaded)(bool pictureRestored);  // show the restored last frame
};
void SetQuickSaveHooks(const QuickSaveHooks& hooks);

size_t SaveStateBlobSize();  // header and the ten areas, this build's sizes
void WriteSaveStateBlob(uint8_t* buffer);
// Checks and, on kStateOk, restores; anything else changes nothing.
int ReadSaveStateBlob(const uint8_t* data, size_t length);
const char* SaveStateErrorText(int code);

// Slots 1..4; on failure the message buffer says why.
bool SaveStateSlot(int slot, char* message, size_t messageSize);
bool LoadStateSlot(int slot, char* message, size_t messageSize);
int LastStateSlot();        // last saved or loaded, initially 1
void ResetLastStateSlot();  // back to 1, as at start-up
