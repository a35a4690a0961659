/*
 * Defines the shared observer and name state, empty at the start.
 */
#include "port/core/video_writes.h"

VideoWriteObserver gVideoWriteObserver = nullptr;
VideoWriter gVideoWriter = {nullptr, 0};

SpriteDrawObserver gSpriteDrawObserver = nullptr;
const char* gSpriteDrawer = nullptr;
