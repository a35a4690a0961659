/*
 * Holds the arena's two shared records and blanks its background maps: mask bit n selects BGn,
 * while all four scroll offsets are reset regardless.
 */
#include "link/link_arena_state.h"

#include "engine/core/ewram_data.h"
#include "engine/display/shadows.h"

LinkArenaState gLinkArena;
EWRAM_DATA ArenaWorkArea gArenaWork;

namespace {

void ClearArenaBgs(int mask) {
  for (int bg = 0; bg < 4; ++bg) SetBgScroll(bg, 0, 0);
  for (int bg = 0; bg < 4; ++bg) {
    if (mask & (1 << bg)) FillBgMap(BgMapBuffer(bg), 0);
  }
  RequestBgMapUpload(mask);
}

}  // namespace

void ClearLinkArenaBgs() { ClearArenaBgs(0x7); }

void ClearAllLinkArenaBgs() { ClearArenaBgs(0xF); }
