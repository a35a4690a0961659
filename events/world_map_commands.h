// The world-map command bank (opcodes 0x80-0xCF): the commands of the story
// scenes between chapters, which drive the world map's camera, routes,
// locations, army figures, fades, region maps and portraits.
#pragma once

#include <cstddef>

struct Proc;

struct WorldMapCommand {
  int (*handler)(Proc* proc);
  size_t bytes;  // of the command the handler reads, word included
};

constexpr int kWorldMapCommandFirst = 0x80;
constexpr int kWorldMapCommandCount = 80;

extern const WorldMapCommand kEventCommandBank2[kWorldMapCommandCount];
