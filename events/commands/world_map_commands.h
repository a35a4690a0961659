// The world-map command bank (opcodes 0x80-0xCF): the commands of the story
// scenes between chapters, which drive the world map's camera, routes,
// locations, army figures, fades, region maps and portraits.
#pragma once

#include "events/event_interpreter.h"

constexpr int kWorldMapCommandFirst = 0x80;
constexpr int kWorldMapCommandCount = 80;

extern const EventCommand kEventCommandBank2[kWorldMapCommandCount];
