// Leaves the world map's node marks as the game does while the play state's
// chapter is played, so the chapter's node kind is the one a test wants.
#pragma once

#include <cstring>

#include "engine/core/play_state.h"
#include "flow/world_map.h"

// 0 (story): the chapter's node is the shown story destination; 2
// (skirmish): its node is shown without the mark; 1 (special): either, for
// the special nodes' chapters. Every other mark is cleared. False, with
// nothing changed, when the chapter cannot be of that kind.
inline bool ArrangeChapterNodeKind(int kind) {
  WorldMapState& state = GetWorldMapState();
  uint8_t before[kWorldMapNodeCount];
  std::memcpy(before, state.nodeStates, sizeof before);
  ClearStoryDestinationMarks();
  if (const int node = FindNodeOfChapter(gPlayState.chapter); node >= 0) {
    state.nodeStates[node] |= kWorldMapNodeShown;
    if (kind != kSkirmishNode) state.nodeStates[node] |= kWorldMapNodeMarked;
    if (GetChapterNodeKind() != kind) state.nodeStates[node] &= static_cast<uint8_t>(~kWorldMapNodeMarked);
  }
  if (GetChapterNodeKind() == kind) return true;
  std::memcpy(state.nodeStates, before, sizeof before);
  return false;
}
