// The options overlay's quick-save page and the slot descriptions behind it:
// the file's date and the picture stored in it.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>

struct OverlayState;

// The slot file's date in `text` and its picture in `thumbnail` (null when
// the file holds none); false when the slot has no file.
bool DescribeStateSlot(int slot, char* text, size_t size, SDL_Texture** thumbnail);
void MarkSlotThumbnailStale(int slot);  // after a save into the slot
void DestroySlotThumbnails();           // before the renderer goes
void DrawQuickSavesPage(OverlayState& state);
