// The arena's three rules: the rules screen (kRulesScreenScript, in
// link/arena_modes.h), the battle's rule byte and the saved settings word
// that carries the player's choice.
#pragma once

#include <cstdint>

struct Proc;

constexpr int kArenaRuleCount = 3;
constexpr uint8_t kArenaRulesMask = 0x07;  // bits 0-2 of rulesByte and of the settings word

// Rules 1-3 (0 or 1 each) out of, and into, gLinkArena.rulesByte.
void GetArenaRules(uint8_t rules[kArenaRuleCount]);
void SetArenaRules(const uint8_t rules[kArenaRuleCount]);
// rulesByte's rule bits from the saved settings word (read afresh); every
// battle mode calls it when it starts.
void LoadArenaRulesFromSettings();

// The rules page, shown by the rules screen and by the linked battle's
// rules display: the graphics (the rule icons' tiles where BG1 reads them,
// the frame's sprites and their colours), then, with the arena text slots
// allocated, the frame map on BG2, the three titles with the options of
// rulesByte on BG0 and the placing rule's two icons on BG1, which the page
// scrolls to (254, 0) until the screen after it resets the layers.
void LoadArenaRulesGraphics();
void DrawArenaRulesPage();
// The two option texts of a rule (0..2) on BG0, the chosen one in colour 2.
void DrawArenaRuleOptions(int rule, int value);
// Where the rules screen's pointing hand stands for a rule's option.
int ArenaRulePointerX(int rule, int option);
int ArenaRulePointerY(int rule, int option);

struct ArenaRulesScreenState {
  Proc* pointer;
  uint8_t cursor;  // rule 0..2
};
