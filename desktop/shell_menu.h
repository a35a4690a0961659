// The shell's side of the options overlay: the host operations the overlay
// calls, the quick-save thumbnails it shows, and the steps of the modal menu
// loop that the port's request service runs.
#pragma once

#include <cstddef>

#include "desktop/options_overlay.h"

MenuHost BuildMenuHost();
void OnMenuSettingsApplied();
// False when the slot has no file; else its date and its picture (null when
// the file holds none).
bool DescribeStateSlot(int slot, char* text, size_t size, SDL_Texture** thumbnail);
void MarkSlotThumbnailStale(int slot);  // saved again: read the picture anew
void DestroySlotThumbnails();

void OpenMenuModal();   // audio paused and dropped, overlay opened
void RunMenuPass();     // events to the overlay, one frame drawn
void CloseMenuModal();  // settings saved and applied, audio on, keys held ignored
