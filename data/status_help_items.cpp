#include "data/status_help_items.h"

#include <array>

#include "engine/ui/window.h"
#include "screens/help_fillers.h"
#include "screens/status_pages.h"

namespace {

// Message ids of the entries whose text is fixed.
constexpr uint16_t kHelpTextLevel = 1316;
constexpr uint16_t kHelpTextExperience = 1317;
constexpr uint16_t kHelpTextHitPoints = 1318;
constexpr uint16_t kHelpTextPower = 1320;
constexpr uint16_t kHelpTextSkill = 1322;
constexpr uint16_t kHelpTextSpeed = 1323;
constexpr uint16_t kHelpTextLuck = 1324;
constexpr uint16_t kHelpTextDefense = 1325;
constexpr uint16_t kHelpTextResistance = 1326;
constexpr uint16_t kHelpTextMovement = 1327;
constexpr uint16_t kHelpTextConstitution = 1328;
constexpr uint16_t kHelpTextAid = 1329;
constexpr uint16_t kHelpTextRescue = 1330;
constexpr uint16_t kHelpTextAffinity = 1331;
constexpr uint16_t kHelpTextNoStatus = 1332;  // the status entry's own text
constexpr uint16_t kHelpTextAttack = 1342;
constexpr uint16_t kHelpTextHit = 1343;
constexpr uint16_t kHelpTextRange = 1344;
constexpr uint16_t kHelpTextCritical = 1345;
constexpr uint16_t kHelpTextAvoid = 1346;
constexpr uint16_t kHelpTextSupports = 1355;

// The statistics' and the left battle figures' entries point at their
// labels (the statistics' from column 1 or 9 of the page, the figures' 6
// pixels into their lines at column 2): the hand stands so far left of a label that its box ends
// before the label's first letter at every phase of its wobble. The help box
// grows from there.
constexpr int kStatusPageX = 8 * kStatusPageScreenColumn;
constexpr int kStatusLeftLabelHandX = kStatusPageX + 8 * 1 - kPointingHandClearance;
constexpr int kStatusRightLabelHandX = kStatusPageX + 8 * 9 - kPointingHandClearance;
constexpr int kStatusItemLabelHandX = kStatusPageX + 8 * 2 + 6 - kPointingHandClearance;
// The items page's right column (range, critical, avoid) is pointed at from
// the right, the hand mirrored past its figures, which end a column short of
// the frame's last: its box runs x 216-235, over the frame's edge. From the
// left of its labels the box lay on the attack's and the hit's three digits:
// a row's label, three digits, the hand's 20 pixels, a label and three
// digits do not fit the page.
constexpr int kStatusRightFigureHandX =
    kStatusPageX + 8 * (kStatusItemsRightEndColumn + 1) - 1 + kPointingHandClearance;
static_assert(kStatusRightFigureHandX + kPointingHandReach < 240, "the hand stays on the screen");
// The item rows and the weapon ranks begin with their icon (columns 1 and,
// for the right ranks, 11), the supports' first row with the partner's
// affinity icon (column 4): the hand stands clear of the icon it points at
// in the same way.
constexpr int kStatusLeftIconHandX = kStatusPageX + 8 * 1 - kPointingHandClearance;
constexpr int kStatusRightIconHandX = kStatusPageX + 8 * 11 - kPointingHandClearance;
constexpr int kStatusSupportIconHandX = kStatusPageX + 8 * 4 - kPointingHandClearance;
// The name is centred in 48 pixels from x 24: one that fills them starts
// there, and the hand stands clear of its first letter in the same way.
constexpr int kStatusNameHandX = 8 * 3 - kPointingHandClearance;
// The panel's lines below the name (class, level, experience, hit points)
// start at column 3: the hand of each stands in the screen's first 20
// pixels, its box from x 0 at rest, clear of the line's first letter at
// every phase. Each entry's y follows its line, the hit points' two pixels
// higher than the others', so that its hand ends at the screen's last row.
// Each line's Right goes to the page and its Left nowhere, as the level
// and the experience no longer share a line.
constexpr int kStatusPanelHandX = kPointingHandReach;
static_assert(kStatusPanelHandX + kPointingHandClearance <= 8 * kStatusPanelClassColumn,
              "the lines start past the hand");
constexpr int kStatusClassHandY = 96;
constexpr int kStatusLevelHandY = 112;
constexpr int kStatusExpHandY = 128;
constexpr int kStatusHpHandY = 142;
static_assert(kStatusHpHandY + 2 + 16 <= 160, "the hit points' hand stays on the screen");

constexpr const HelpItem* P0(int entry) { return &kStatusHelpPage0[entry]; }
constexpr const HelpItem* P1(int entry) { return &kStatusHelpPage1[entry]; }
constexpr const HelpItem* P2(int entry) { return &kStatusHelpPage2[entry]; }

}  // namespace

// Each entry: up, down, left, right, x, y, text (or slot), arrival, text callback.
const HelpItem kStatusHelpPage0[kStatusHelpPage0Count] = {
    {nullptr, P0(kStatusHelpClass), nullptr, P0(kStatusHelpLuck), kStatusNameHandX, 80, 0, nullptr,
     HelpItemCharacterText},  // name
    {P0(kStatusHelpName), P0(kStatusHelpLevel), nullptr, P0(kStatusHelpResistance), kStatusPanelHandX,
     kStatusClassHandY, 0, nullptr, HelpItemClassText},  // class
    {P0(kStatusHelpClass), P0(kStatusHelpExperience), nullptr, P0(kStatusHelpResistance), kStatusPanelHandX,
     kStatusLevelHandY, kHelpTextLevel, nullptr, nullptr},  // level
    {P0(kStatusHelpLevel), P0(kStatusHelpHitPoints), nullptr, P0(kStatusHelpResistance), kStatusPanelHandX,
     kStatusExpHandY, kHelpTextExperience, nullptr, nullptr},  // experience
    {P0(kStatusHelpExperience), nullptr, nullptr, P0(kStatusHelpResistance), kStatusPanelHandX,
     kStatusHpHandY, kHelpTextHitPoints, nullptr, nullptr},  // hit points
    {nullptr, P0(kStatusHelpSkill), P0(kStatusHelpName), P0(kStatusHelpMovement), kStatusLeftLabelHandX, 24,
     kHelpTextPower, nullptr, HelpItemPowerOrMagic},  // power
    {P0(kStatusHelpPower), P0(kStatusHelpSpeed), P0(kStatusHelpName), P0(kStatusHelpConstitution),
     kStatusLeftLabelHandX, 40, kHelpTextSkill, nullptr, nullptr},  // skill
    {P0(kStatusHelpSkill), P0(kStatusHelpLuck), P0(kStatusHelpName), P0(kStatusHelpAid),
     kStatusLeftLabelHandX, 56, kHelpTextSpeed, nullptr, nullptr},  // speed
    {P0(kStatusHelpSpeed), P0(kStatusHelpDefense), P0(kStatusHelpName), P0(kStatusHelpRescue),
     kStatusLeftLabelHandX, 72, kHelpTextLuck, nullptr, nullptr},  // luck
    {P0(kStatusHelpLuck), P0(kStatusHelpResistance), P0(kStatusHelpName), P0(kStatusHelpAffinity),
     kStatusLeftLabelHandX, 88, kHelpTextDefense, nullptr, nullptr},  // defence
    {P0(kStatusHelpDefense), nullptr, P0(kStatusHelpClass), P0(kStatusHelpStatus), kStatusLeftLabelHandX, 104,
     kHelpTextResistance, nullptr, nullptr},  // resistance
    {nullptr, P0(kStatusHelpConstitution), P0(kStatusHelpPower), nullptr, kStatusRightLabelHandX, 24,
     kHelpTextMovement, nullptr, nullptr},  // movement
    {P0(kStatusHelpMovement), P0(kStatusHelpAid), P0(kStatusHelpSkill), nullptr, kStatusRightLabelHandX, 40,
     kHelpTextConstitution, nullptr, nullptr},  // constitution
    {P0(kStatusHelpConstitution), P0(kStatusHelpRescue), P0(kStatusHelpSpeed), nullptr,
     kStatusRightLabelHandX, 56, kHelpTextAid, nullptr, nullptr},  // aid
    {P0(kStatusHelpAid), P0(kStatusHelpAffinity), P0(kStatusHelpLuck), nullptr, kStatusRightLabelHandX, 72,
     kHelpTextRescue, nullptr, nullptr},  // rescue
    {P0(kStatusHelpRescue), P0(kStatusHelpStatus), P0(kStatusHelpDefense), nullptr, kStatusRightLabelHandX,
     88, kHelpTextAffinity, nullptr, nullptr},  // affinity
    {P0(kStatusHelpAffinity), nullptr, P0(kStatusHelpResistance), nullptr, kStatusRightLabelHandX, 104,
     kHelpTextNoStatus, nullptr, HelpItemUnitStatus},  // status
};
static_assert(std::size(kStatusHelpPage0) == 17);

// Item entries carry their slot; an empty slot passes the browser on.
const HelpItem kStatusHelpPage1[kStatusHelpPage1Count] = {
    {nullptr, P1(kStatusHelpClass), nullptr, P1(kStatusHelpItem4), kStatusNameHandX, 80, 0, nullptr,
     HelpItemCharacterText},  // name
    {P1(kStatusHelpName), P1(kStatusHelpLevel), nullptr, P1(kStatusHelpAttack), kStatusPanelHandX,
     kStatusClassHandY, 0, nullptr, HelpItemClassText},  // class
    {P1(kStatusHelpClass), P1(kStatusHelpExperience), nullptr, P1(kStatusHelpAttack), kStatusPanelHandX,
     kStatusLevelHandY, kHelpTextLevel, nullptr, nullptr},  // level
    {P1(kStatusHelpLevel), P1(kStatusHelpHitPoints), nullptr, P1(kStatusHelpAttack), kStatusPanelHandX,
     kStatusExpHandY, kHelpTextExperience, nullptr, nullptr},  // experience
    {P1(kStatusHelpExperience), nullptr, nullptr, P1(kStatusHelpHit), kStatusPanelHandX, kStatusHpHandY,
     kHelpTextHitPoints, nullptr, nullptr},  // hit points
    {nullptr, P1(kStatusHelpItem2), P1(kStatusHelpName), nullptr, kStatusLeftIconHandX, 24, 0,
     HelpItemSkipEmptySlot, HelpItemUnitItem},  // item 1
    {P1(kStatusHelpItem1), P1(kStatusHelpItem3), P1(kStatusHelpName), nullptr, kStatusLeftIconHandX, 40, 1,
     HelpItemSkipEmptySlot, HelpItemUnitItem},  // item 2
    {P1(kStatusHelpItem2), P1(kStatusHelpItem4), P1(kStatusHelpName), nullptr, kStatusLeftIconHandX, 56, 2,
     HelpItemSkipEmptySlot, HelpItemUnitItem},  // item 3
    {P1(kStatusHelpItem3), P1(kStatusHelpItem5), P1(kStatusHelpName), nullptr, kStatusLeftIconHandX, 72, 3,
     HelpItemSkipEmptySlot, HelpItemUnitItem},  // item 4
    {P1(kStatusHelpItem4), P1(kStatusHelpAttack), P1(kStatusHelpName), P1(kStatusHelpRange),
     kStatusLeftIconHandX, 88, 4, HelpItemSkipEmptySlot, HelpItemUnitItem},  // item 5
    {P1(kStatusHelpItem5), P1(kStatusHelpHit), P1(kStatusHelpExperience), P1(kStatusHelpCritical),
     kStatusItemLabelHandX, 120, kHelpTextAttack, nullptr, nullptr},  // attack
    {P1(kStatusHelpAttack), nullptr, P1(kStatusHelpHitPoints), P1(kStatusHelpAvoid), kStatusItemLabelHandX,
     136, kHelpTextHit, nullptr, nullptr},  // hit
    {P1(kStatusHelpItem5), P1(kStatusHelpCritical), P1(kStatusHelpAttack), nullptr, kStatusRightFigureHandX,
     104, kHelpTextRange, nullptr, nullptr, 1},  // range
    {P1(kStatusHelpRange), P1(kStatusHelpAvoid), P1(kStatusHelpAttack), nullptr, kStatusRightFigureHandX, 120,
     kHelpTextCritical, nullptr, nullptr, 1},  // critical
    {P1(kStatusHelpCritical), nullptr, P1(kStatusHelpHit), nullptr, kStatusRightFigureHandX, 136,
     kHelpTextAvoid, nullptr, nullptr, 1},  // avoid
};
static_assert(std::size(kStatusHelpPage1) == 15);

// Rank entries carry their slot; the supports entry passes the browser on
// while the unit has no support level.
const HelpItem kStatusHelpPage2[kStatusHelpPage2Count] = {
    {nullptr, P2(kStatusHelpClass), nullptr, P2(kStatusHelpSupports), kStatusNameHandX, 80, 0, nullptr,
     HelpItemCharacterText},  // name
    {P2(kStatusHelpName), P2(kStatusHelpLevel), nullptr, P2(kStatusHelpSupports), kStatusPanelHandX,
     kStatusClassHandY, 0, nullptr, HelpItemClassText},  // class
    {P2(kStatusHelpClass), P2(kStatusHelpExperience), nullptr, P2(kStatusHelpSupports), kStatusPanelHandX,
     kStatusLevelHandY, kHelpTextLevel, nullptr, nullptr},  // level
    {P2(kStatusHelpLevel), P2(kStatusHelpHitPoints), nullptr, P2(kStatusHelpSupports), kStatusPanelHandX,
     kStatusExpHandY, kHelpTextExperience, nullptr, nullptr},  // experience
    {P2(kStatusHelpExperience), nullptr, nullptr, P2(kStatusHelpSupports), kStatusPanelHandX, kStatusHpHandY,
     kHelpTextHitPoints, nullptr, nullptr},  // hit points
    {nullptr, P2(kStatusHelpRank2), P2(kStatusHelpName), P2(kStatusHelpRank3), kStatusLeftIconHandX, 24, 0,
     nullptr, HelpItemMagicVariant},  // rank 1
    {P2(kStatusHelpRank1), P2(kStatusHelpSupports), P2(kStatusHelpName), P2(kStatusHelpRank4),
     kStatusLeftIconHandX, 40, 1, nullptr, HelpItemMagicVariant},  // rank 2
    {nullptr, P2(kStatusHelpRank4), P2(kStatusHelpRank1), nullptr, kStatusRightIconHandX, 24, 2, nullptr,
     HelpItemMagicVariant},  // rank 3
    {P2(kStatusHelpRank3), P2(kStatusHelpSupports), P2(kStatusHelpRank2), nullptr, kStatusRightIconHandX, 40,
     3, nullptr, HelpItemMagicVariant},  // rank 4
    {P2(kStatusHelpRank2), P2(kStatusHelpName), P2(kStatusHelpName), nullptr, kStatusSupportIconHandX, 64,
     kHelpTextSupports, HelpItemSkipWithoutSupports, nullptr},  // supports
};
static_assert(std::size(kStatusHelpPage2) == 10);
