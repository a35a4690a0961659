/*
 * Holds the fixed data of the ending: the logo's sprites and, for each credits section, its
 * picture and the illustration that goes with it. The section table points into the picture and
 * illustration arrays by index, so the order of those arrays matters. Compile-time checks then
 * compare the finished table with the masks the roll uses, and a mismatch stops the build.
 */
#include "data/ending_credits_data.h"

#include <array>

// One count word, then three attribute words per sprite. Both x and tile step by one sprite: 64
// pixels, which is 8 tiles of 8 pixels, so the three form a strip 192 pixels wide.
constexpr uint16_t kEndingLogoSprites[kEndingLogoSpriteWords] = {
    3,                       // sprites
    0x4100, 0xC000, 0x2200,  // wide, affine; 64 x 32 at x 0; palette 2, tile 0x200
    0x4100, 0xC040, 0x2208,  // x 64
    0x4100, 0xC080, 0x2210,  // x 128
};

namespace {

// One value shared by all nine illustrations, so a change here affects each of them.
constexpr int32_t kIllustrationHold = 120;

// Indexed by picture number, not by section: index 5 belongs to section 9, because blank sections
// have no row.
constexpr CreditsSectionPicture kSectionPictures[] = {
    {0x090C3564, 0x090CD01C},  // section 0
    {0x090C40AC, 0x090CD2A4},  // 2
    {0x090C4CC4, 0x090CD508},  // 4
    {0x090C583C, 0x090CD76C},  // 6
    {0x090C6238, 0x090CD99C},  // 8
    {0x090C76CC, 0x090CDD64},  // 9
    {0x090C7B98, 0x090CDED8},  // 11
    {0x090C84D4, 0x090CE0D4},  // 13
    {0x090C8F04, 0x090CE2F8},  // 15
    {0x090C9AE4, 0x090CE570},  // 17
    {0x090CAF44, 0x090CE93C},  // 18
    {0x090CBEC4, 0x090CEC6C},  // 19
    {0x090CCBE8, 0x090CEF18},  // 20: also the end card
};
// The array has no written bound, so a lost or added row changes its size and fails here.
static_assert(std::size(kSectionPictures) == 13);

// Rows follow the order of use in the section table, not ROM order: row 2 lies at higher addresses
// than row 3. Sorting them would give sections the wrong illustration.
constexpr CreditsIllustration kIllustrations[] = {
    {{0x090D4430, 0x090D4BBC, 0x090D53D4, 0x090D5BE8, 0x090D63F4, 0x090D6C08, 0x090D744C, 0x090D7BF4,
      0x090D83E8, 0x090D8BFC},
     0x09102368,
     0x09104E7C,
     kIllustrationHold},  // 0: the first, on route 2
    {{0x090D93D8, 0x090D9C08, 0x090DA460, 0x090DACBC, 0x090DB530, 0x090DBDB0, 0x090DC60C, 0x090DCE0C,
      0x090DD568, 0x090DDD2C},
     0x0910281C,
     0x09104F3C,
     kIllustrationHold},  // 1: the first, on the other routes
    {{0x090F7A10, 0x090F8188, 0x090F89D4, 0x090F9248, 0x090F9AB0, 0x090FA2C4, 0x090FAB04, 0x090FB360,
      0x090FBBC4, 0x090FC3F0},
     0x09104454,
     0x091053BC,
     kIllustrationHold},  // 2
    {{0x090DE528, 0x090DECF8, 0x090DF4D0, 0x090DFC48, 0x090E0454, 0x090E0C74, 0x090E14C8, 0x090E1CF8,
      0x090E24C4, 0x090E2CFC},
     0x09102CD0,
     0x09104FFC,
     kIllustrationHold},  // 3
    {{0x090ED79C, 0x090EDFB0, 0x090EE804, 0x090EF058, 0x090EF8B4, 0x090F0128, 0x090F09A4, 0x090F1218,
      0x090F1A6C, 0x090F22BC},
     0x09103AEC,
     0x0910523C,
     kIllustrationHold},  // 4
    {{0x090F2ACC, 0x090F30DC, 0x090F38B8, 0x090F40BC, 0x090F48F0, 0x090F511C, 0x090F5978, 0x090F61C8,
      0x090F69E4, 0x090F71CC},
     0x09103FA0,
     0x091052FC,
     kIllustrationHold},  // 5
    {{0x090FCBE4, 0x090FD3CC, 0x090FDC04, 0x090FE458, 0x090FECA8, 0x090FF4FC, 0x090FFD48, 0x091005B8,
      0x09100E14, 0x0910166C},
     0x09104908,
     0x0910547C,
     kIllustrationHold},  // 6
    {{0x090E3560, 0x090E3D9C, 0x090E4600, 0x090E4E64, 0x090E56C4, 0x090E5F3C, 0x090E67A8, 0x090E6FC4,
      0x090E77F4, 0x090E800C},
     0x09103184,
     0x091050BC,
     kIllustrationHold},  // 7
    {{0x090E880C, 0x090E8FBC, 0x090E97A0, 0x090E9F98, 0x090EA7D4, 0x090EB010, 0x090EB86C, 0x090EC09C,
      0x090EC8A4, 0x090ED05C},
     0x09103638,
     0x0910517C,
     kIllustrationHold},  // 8
};
static_assert(std::size(kIllustrations) == 9);

constexpr CreditsSectionEntry Blank() { return {nullptr, nullptr, 0, 0, nullptr}; }
constexpr CreditsSectionEntry Picture(int n) { return {nullptr, nullptr, 0, 0, &kSectionPictures[n]}; }
// A section picture with the illustration shown while the sections before it roll.
constexpr CreditsSectionEntry Shown(int picture, int illustration, int32_t start, int32_t end) {
  // Both route fields get the same illustration, as only section 2 differs by route and is
  // therefore written out in full.
  return {&kIllustrations[illustration], &kIllustrations[illustration], start, end,
          &kSectionPictures[picture]};
}

}  // namespace

// The row index is the section number, so blank rows have to stay in place. The position windows
// rise without overlapping: the first ends at 159744 and the next starts at 212992.
constexpr CreditsSectionEntry CreditsSectionTable[kCreditsSectionCount] = {
    Picture(0),                                                                     // 0
    Blank(),                                                                        // 1
    {&kIllustrations[0], &kIllustrations[1], 90112, 159744, &kSectionPictures[1]},  // 2
    Blank(),                                                                        // 3
    Shown(2, 2, 212992, 290816),                                                    // 4
    Blank(),                                                                        // 5
    Shown(3, 3, 348160, 421888),                                                    // 6
    Blank(),                                                                        // 7
    Shown(4, 4, 475136, 552960),                                                    // 8
    Picture(5),                                                                     // 9
    Blank(),                                                                        // 10
    Shown(6, 5, 649216, 749568),                                                    // 11
    Blank(),                                                                        // 12
    Shown(7, 6, 794624, 880640),                                                    // 13
    Blank(),                                                                        // 14
    Shown(8, 7, 933888, 1011712),                                                   // 15
    Blank(),                                                                        // 16
    Shown(9, 8, 1060864, 1142784),                                                  // 17
    Picture(10),                                                                    // 18
    Picture(11),                                                                    // 19
    Picture(12),                                                                    // 20
    Blank(),                                                                        // 21
    Blank(),                                                                        // 22: past the roll's end
};

namespace {

// The table agrees with the masks the roll tests at run time.
constexpr bool TableMatchesMasks() {
  int illustrations = 0;
  int pictures = 0;
  for (int j = 0; j < kCreditsSectionCount; ++j) {
    const CreditsSectionEntry& e = CreditsSectionTable[j];
    const bool blank = (kCreditsBlankSectionMask >> j & 1) != 0;
    // The last row, 22, is exempt from the blank mask; it lies past the roll's end.
    if (j < kCreditsSectionCount - 1 && blank != (e.picture == nullptr)) return false;
    // A clear bit j - 1 means that row j carries an illustration, so row 2 depends on bit 1. Row 0
    // has no bit before it and can carry none.
    const bool carries = j > 0 && (kCreditsIllustrationMask >> (j - 1) & 1) == 0;
    if (carries != (e.route2Illustration != nullptr) || carries != (e.illustration != nullptr)) return false;
    // Start must be above 0 and below end, so a window left at zero or reversed is refused.
    if (carries && !(0 < e.startPosition && e.startPosition < e.endPosition)) return false;
    illustrations += carries;
    pictures += e.picture != nullptr;
  }
  // Eight rows carry the nine illustrations, since row 2 holds two.
  return illustrations == 8 && pictures == 13;
}
static_assert(TableMatchesMasks());

}  // namespace
