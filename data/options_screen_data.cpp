// The options screen's rows: per option number its name, the values it
// offers (explanation, label, label x) and the routine left and right call.
#include <array>

#include "screens/options_screen.h"

namespace {

// Two values, "off" and "on", with one explanation.
constexpr OptionDef OnOff(uint16_t nameId, uint16_t explanationId, uint8_t iconTile) {
  return {nameId,
          {{explanationId, 227, 112, 0, 0}, {explanationId, 228, 135, 0, 0}},
          iconTile,
          {},
          ChangeOptionValue};
}

}  // namespace

const OptionDef kOptionDefs[kOptionDefCount] = {
    {182,
     {{199, 229, 112, 0, 0}, {200, 230, 127, 0, 0}, {201, 228, 142, 0, 0}, {202, 237, 165, 0, 0}},
     0,
     {},
     ChangeOptionValue},  // 0 battle display
    OnOff(183, 209, 2),   // 1 terrain window
    {184,
     {{210, 240, 112, 0, 0}, {211, 241, 143, 0, 0}, {212, 228, 182, 0, 0}},
     4,
     {},
     ChangeOptionValue},  // 2
    OnOff(187, 217, 6),   // 3 cursor at phase start
    {188,
     {{205, 233, 112, 0, 0}, {206, 234, 143, 0, 0}, {207, 235, 174, 0, 0}, {208, 236, 205, 0, 0}},
     8,
     {},
     ChangeOptionValue},                                                               // 4 text speed
    {189, {{203, 234, 112, 0, 0}, {204, 235, 143, 0, 0}}, 10, {}, ChangeOptionValue},  // 5 game speed
    {190, {{219, 227, 112, 0, 0}, {219, 228, 135, 0, 0}}, 12, {}, ChangeMusicOption},  // 6 music
    OnOff(191, 220, 14),                                                               // 7 sound effects
    {192,
     {{221, 229, 112, 0, 0}, {221, 230, 127, 0, 0}, {221, 231, 142, 0, 0}, {221, 232, 157, 0, 0}},
     16,
     {},
     ChangeWindowColourOption},  // 8 window colour
    {193,
     {{222, 229, 112, 0, 0}, {222, 230, 127, 0, 0}, {222, 231, 142, 0, 0}},
     18,
     {},
     ChangeOptionValue},  // 9
    {185,
     {{213, 238, 112, 0, 0}, {214, 239, 143, 0, 0}, {215, 228, 182, 0, 0}},
     20,
     {},
     ChangeOptionValue},  // 10
    OnOff(186, 216, 22),  // 11 instruction boxes
    OnOff(194, 218, 24),  // 12 automatic phase end
    OnOff(195, 223, 26),  // 13
    OnOff(196, 224, 28),  // 14 goal window
    OnOff(197, 225, 30),  // 15
    OnOff(198, 226, 32),  // 16
};
static_assert(std::size(kOptionDefs) == kOptionDefCount);

const uint8_t kOptionRowOrder[kOptionRowCount] = {0, 5, 4, 1, 2, 10, 14, 11, 3, 12, 6, 7, 8};
static_assert(std::size(kOptionRowOrder) == kOptionRowCount);
