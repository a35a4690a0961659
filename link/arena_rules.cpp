#include "link/arena_rules.h"

#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "port/core/not_built.h"

void GetArenaRules(uint8_t rules[kArenaRuleCount]) {
  for (int rule = 0; rule < kArenaRuleCount; ++rule) rules[rule] = (gLinkArena.rulesByte >> rule) & 1;
}

void SetArenaRules(const uint8_t rules[kArenaRuleCount]) {
  uint8_t byte = gLinkArena.rulesByte & static_cast<uint8_t>(~kArenaRulesMask);
  for (int rule = 0; rule < kArenaRuleCount; ++rule) byte |= static_cast<uint8_t>((rules[rule] & 1) << rule);
  gLinkArena.rulesByte = byte;
}

void LoadArenaRulesFromSettings() {
  ReadArenaSettingsToWork();
  gLinkArena.rulesByte = static_cast<uint8_t>((gLinkArena.rulesByte & ~kArenaRulesMask) |
                                              (gArenaWork.settings[0] & kArenaRulesMask));
}

// NOT BUILT YET: the rules screen's drawing; only recorded.
void DrawArenaRuleOptions(int rule, int value) {
  NotBuilt("arena rules", "DrawArenaRuleOptions", {rule, value});
}

int ArenaRulePointerX(int rule, int option) {
  return NotBuiltAnswer("arena rules", "ArenaRulePointerX", 0, {rule, option});
}
