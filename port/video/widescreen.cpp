#include "port/video/widescreen.h"

#include <algorithm>

#include "port/video/console_frame.h"

namespace {
int gCurrentSpriteTag = 0;
int gFrameWidth = 240;
}  // namespace

// NOT BUILT YET: the wide frame; every frame is the 240-pixel picture.
uint32_t* ComposeWideFrame(int* width) {
  *width = 240;
  return RenderConsoleFrame(240);
}

void SetFrameWidth(int width) { gFrameWidth = std::clamp(width, 240, 320) & ~1; }
int FrameWidth() { return gFrameWidth; }

int CurrentSpriteTag() { return gCurrentSpriteTag; }
void SetCurrentSpriteTag(int tag) { gCurrentSpriteTag = tag; }

// NOT BUILT YET: pending sprite tags.
void TagSpriteEntries(uint32_t, int) {}

// NOT BUILT YET: presented sprite tags.
void CommitSpriteTags(uint32_t, int) {}
