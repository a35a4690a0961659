/*
 * Describes seventeen tables of ROM addresses to the start-up finder and holds the storage their
 * contents are copied into. Each list ties together a label, an entry count, a map or graphics
 * kind, the entries whose values are known beforehand and the array to fill. A pin is an entry
 * index with the address expected there, and each set of pins includes both the first entry and
 * the last one, count - 1. The effect layers read the arrays rather than the lists, so the copy
 * has to be done before the first effect that uses one.
 */
#include "data/efx_address_lists.h"

#include <array>

// Static storage starts these arrays as zeros, the same state that a search without a single match
// leaves. An entry of 0 therefore means that there is no address to follow, whether the copy has
// not run yet or found nothing.
uint32_t gPurgeBgMaps[kPurgeBgMapCount];
// Where a layer has both maps and graphics here, the two arrays are equally long: 78 for Purge, 21
// for the third Devine layer, 10 for Superdruid, 27 for Hazymoon and 19 for Stone. Both Purge
// arrays are indexed by frame value, so 0 to 77 is the valid range for either.
uint32_t gPurgeBgGfx[kPurgeBgGfxCount];
uint32_t gLightningBgMaps[kLightningBgMapCount];
uint32_t gDevineBgMaps[kDevineBgMapCount];
uint32_t gDevineBg3Maps[kDevineBg3MapCount];
uint32_t gDevineBg3Gfx[kDevineBg3GfxCount];
uint32_t gSuperdruidBgMaps[kSuperdruidBgMapCount];
uint32_t gSuperdruidBgGfx[kSuperdruidBgGfxCount];
uint32_t gOuraBgMaps[kOuraBgMapCount];
uint32_t gResireBgMaps[kResireBgMapCount];
uint32_t gHazymoonBgMaps[kHazymoonBgMapCount];
uint32_t gHazymoonBgGfx[kHazymoonBgGfxCount];
uint32_t gFenrirBg2Maps[kFenrirBg2MapCount];
uint32_t gMistyrainBgMaps[kMistyrainBgMapCount];
uint32_t gStoneBgMaps[kStoneBgMapCount];
uint32_t gStoneBgGfx[kStoneBgGfxCount];
uint32_t gSongBgMaps[kSongBgMapCount];

namespace {

// Besides the two ends, entries 57 and 63 are pinned. They flank entries 58 to 62, the stretch
// that the list row below gives as 58 and 5. Entries 1 to 56, 58 to 62 and 64 to 76 have no
// address here and get theirs from the copied table.
constexpr RomAddressPin kPurgeBgMapPins[] = {
    {0, 0x088A83D4},
    {57, 0x088AC694},
    {63, 0x088AC8DC},
    {77, 0x088AF2A4},
};
// Sixty pins. Entries 0 to 47 are three passes of 16 through the five bolt graphics, held for 3,
// 3, 4, 3 and 3 entries: the second pass starts at 16, so its third graphic covers 22 to 25.
// Entries 48 to 57 are five further graphics, two entries each. After that only 63 and the last
// entry, 77, are known. The bolts come from the shared constant, so an edit there changes these
// pins too.
constexpr RomAddressPin kPurgeBgGfxPins[] = {
    {0, kLightningBoltGfx[0]},  {1, kLightningBoltGfx[0]},  {2, kLightningBoltGfx[0]},
    {3, kLightningBoltGfx[1]},  {4, kLightningBoltGfx[1]},  {5, kLightningBoltGfx[1]},
    {6, kLightningBoltGfx[2]},  {7, kLightningBoltGfx[2]},  {8, kLightningBoltGfx[2]},
    {9, kLightningBoltGfx[2]},  {10, kLightningBoltGfx[3]}, {11, kLightningBoltGfx[3]},
    {12, kLightningBoltGfx[3]}, {13, kLightningBoltGfx[4]}, {14, kLightningBoltGfx[4]},
    {15, kLightningBoltGfx[4]}, {16, kLightningBoltGfx[0]}, {17, kLightningBoltGfx[0]},
    {18, kLightningBoltGfx[0]}, {19, kLightningBoltGfx[1]}, {20, kLightningBoltGfx[1]},
    {21, kLightningBoltGfx[1]}, {22, kLightningBoltGfx[2]}, {23, kLightningBoltGfx[2]},
    {24, kLightningBoltGfx[2]}, {25, kLightningBoltGfx[2]}, {26, kLightningBoltGfx[3]},
    {27, kLightningBoltGfx[3]}, {28, kLightningBoltGfx[3]}, {29, kLightningBoltGfx[4]},
    {30, kLightningBoltGfx[4]}, {31, kLightningBoltGfx[4]}, {32, kLightningBoltGfx[0]},
    {33, kLightningBoltGfx[0]}, {34, kLightningBoltGfx[0]}, {35, kLightningBoltGfx[1]},
    {36, kLightningBoltGfx[1]}, {37, kLightningBoltGfx[1]}, {38, kLightningBoltGfx[2]},
    {39, kLightningBoltGfx[2]}, {40, kLightningBoltGfx[2]}, {41, kLightningBoltGfx[2]},
    {42, kLightningBoltGfx[3]}, {43, kLightningBoltGfx[3]}, {44, kLightningBoltGfx[3]},
    {45, kLightningBoltGfx[4]}, {46, kLightningBoltGfx[4]}, {47, kLightningBoltGfx[4]},
    {48, 0x0889CEE4},           {49, 0x0889CEE4},           {50, 0x0889D440},
    {51, 0x0889D440},           {52, 0x0889DABC},           {53, 0x0889DABC},
    {54, 0x0889E108},           {55, 0x0889E108},           {56, 0x0889E8BC},
    {57, 0x0889E8BC},           {63, 0x0889EFC4},           {77, 0x088A7090},
};
// Each row holds two neighbouring entry indexes, not addresses. All four lie in the stretch 64 to
// 76, where the graphics pins give no values, so nothing here repeats a pin.
constexpr uint16_t kPurgeBgGfxPairs[][2] = {{68, 69}, {70, 71}};
// Only the ends of the 33 entries are known, and the 31 between them come from the ROM. The last
// index has to follow the count: if the count shrank to 32, index 32 would name an entry outside
// the array.
constexpr RomAddressPin kLightningBgMapPins[] = {
    {0, 0x0885FE18},
    {32, 0x08861ECC},
};
// This table has 20 entries and ends at 19, while the two lists of the third Devine layer have 21
// and end at 20. The indexes cannot be carried over from one to the other.
constexpr RomAddressPin kDevineBgMapPins[] = {
    {0, 0x088853F4},
    {19, 0x08886188},
};
constexpr RomAddressPin kDevineBg3MapPins[] = {
    {0, 0x088823C8},
    {20, 0x088852CC},
};
// Same two indexes as the map pins above, but with graphics addresses. The two sets are told apart
// by their values alone, as both have the same type and length.
constexpr RomAddressPin kDevineBg3GfxPins[] = {
    {0, 0x08879D08},
    {20, 0x088816B8},
};
// The shortest of the tables: ten entries with two known, which leaves eight addresses to come
// from the copy.
constexpr RomAddressPin kSuperdruidBgMapPins[] = {
    {0, 0x089908AC},
    {9, 0x08991BE8},
};
constexpr RomAddressPin kSuperdruidBgGfxPins[] = {
    {0, 0x08986D84},
    {9, 0x0898FA98},
};
constexpr RomAddressPin kOuraBgMapPins[] = {
    {0, 0x08973780},
    {27, 0x08974CAC},
};
// Resire and the second Fenrir background both have 51 entries pinned at 0 and 50. Swapping their
// pins would still compile, so the addresses have to be matched to the right list by hand.
constexpr RomAddressPin kResireBgMapPins[] = {
    {0, 0x08876C84},
    {50, 0x08879C5C},
};
constexpr RomAddressPin kHazymoonBgMapPins[] = {
    {0, 0x0888EDF4},
    {26, 0x08890D8C},
};
// A denser set than the maps have, since neighbouring entries share graphics: entries 1 to 13 hold
// one address and 14 to 16 another. Entry 17 is the last known before a gap of eight, 18 to 25,
// and then comes the end at 26. The repeats are part of the table's content, so they must not be
// folded into one pin.
constexpr RomAddressPin kHazymoonBgGfxPins[] = {
    {0, 0x08886B74},  {1, 0x08886EBC},  {2, 0x08886EBC},  {3, 0x08886EBC},  {4, 0x08886EBC},
    {5, 0x08886EBC},  {6, 0x08886EBC},  {7, 0x08886EBC},  {8, 0x08886EBC},  {9, 0x08886EBC},
    {10, 0x08886EBC}, {11, 0x08886EBC}, {12, 0x08886EBC}, {13, 0x08886EBC}, {14, 0x08887790},
    {15, 0x08887790}, {16, 0x08887790}, {17, 0x088887CC}, {26, 0x0888E620},
};
constexpr RomAddressPin kFenrirBg2MapPins[] = {
    {0, 0x08896F58},
    {50, 0x0889B3E8},
};
// With 41 entries the last index is 40, which leaves 39 addresses to the copy.
constexpr RomAddressPin kMistyrainBgMapPins[] = {
    {0, 0x0886A934},
    {40, 0x0886CD54},
};
constexpr RomAddressPin kStoneBgMapPins[] = {
    {0, 0x08907F90},
    {18, 0x08909570},
};
// The Stone graphics end at the same index as the Stone maps, 18, because both tables have 19
// entries.
constexpr RomAddressPin kStoneBgGfxPins[] = {
    {0, 0x088FE1A0},
    {18, 0x08907634},
};

constexpr RomAddressPin kSongBgMapPins[] = {
    {0, 0x08994F34},
    {26, 0x08996560},
};

}  // namespace

// The row reads: label, entry count, kind, pins and their number, index pairs and their number,
// the start and length of a stretch of entries, and the array to fill. Here 58 and 5 stand for
// entries 58 to 62. The number of pins is taken from the array, so a new pin needs no second edit,
// but the cast to uint8_t would silently wrap a set of more than 255. The row keeps pointers to
// the pins and the output array, which both have static storage and outlive any use.
const RomAddressList kPurgeBgMapList = {"Purge maps",
                                        kPurgeBgMapCount,
                                        kRomAddressMap,
                                        kPurgeBgMapPins,
                                        static_cast<uint8_t>(std::size(kPurgeBgMapPins)),
                                        nullptr,
                                        0,
                                        58,
                                        5,
                                        gPurgeBgMaps};
// The only list with index pairs, passed with their own count of 2. It gives the same stretch, 58
// and 5, as the Purge maps, and the graphics pins leave out exactly those five entries between 57
// and 63.
const RomAddressList kPurgeBgGfxList = {"Purge graphics",
                                        kPurgeBgGfxCount,
                                        kRomAddressGfx,
                                        kPurgeBgGfxPins,
                                        static_cast<uint8_t>(std::size(kPurgeBgGfxPins)),
                                        kPurgeBgGfxPairs,
                                        static_cast<uint8_t>(std::size(kPurgeBgGfxPairs)),
                                        58,
                                        5,
                                        gPurgeBgGfx};
// Without pairs the pointer is null and its count 0, and the two must change together. The zeros
// after them are a stretch of no length. The lists from here on all share this form and differ in
// label, count, kind, pins and array.
const RomAddressList kLightningBgMapList = {"Lightning maps",
                                            kLightningBgMapCount,
                                            kRomAddressMap,
                                            kLightningBgMapPins,
                                            static_cast<uint8_t>(std::size(kLightningBgMapPins)),
                                            nullptr,
                                            0,
                                            0,
                                            0,
                                            gLightningBgMaps};
const RomAddressList kDevineBgMapList = {"Devine maps",
                                         kDevineBgMapCount,
                                         kRomAddressMap,
                                         kDevineBgMapPins,
                                         static_cast<uint8_t>(std::size(kDevineBgMapPins)),
                                         nullptr,
                                         0,
                                         0,
                                         0,
                                         gDevineBgMaps};
const RomAddressList kDevineBg3MapList = {"Devine third maps",
                                          kDevineBg3MapCount,
                                          kRomAddressMap,
                                          kDevineBg3MapPins,
                                          static_cast<uint8_t>(std::size(kDevineBg3MapPins)),
                                          nullptr,
                                          0,
                                          0,
                                          0,
                                          gDevineBg3Maps};
// A graphics list differs from the map list of the same layer in its kind as well as its pins and
// array. A row copied from a map list needs all of these changed, and the compiler would accept a
// kind left as it was.
const RomAddressList kDevineBg3GfxList = {"Devine third graphics",
                                          kDevineBg3GfxCount,
                                          kRomAddressGfx,
                                          kDevineBg3GfxPins,
                                          static_cast<uint8_t>(std::size(kDevineBg3GfxPins)),
                                          nullptr,
                                          0,
                                          0,
                                          0,
                                          gDevineBg3Gfx};
const RomAddressList kSuperdruidBgMapList = {"Superdruid maps",
                                             kSuperdruidBgMapCount,
                                             kRomAddressMap,
                                             kSuperdruidBgMapPins,
                                             static_cast<uint8_t>(std::size(kSuperdruidBgMapPins)),
                                             nullptr,
                                             0,
                                             0,
                                             0,
                                             gSuperdruidBgMaps};
const RomAddressList kSuperdruidBgGfxList = {"Superdruid graphics",
                                             kSuperdruidBgGfxCount,
                                             kRomAddressGfx,
                                             kSuperdruidBgGfxPins,
                                             static_cast<uint8_t>(std::size(kSuperdruidBgGfxPins)),
                                             nullptr,
                                             0,
                                             0,
                                             0,
                                             gSuperdruidBgGfx};
const RomAddressList kOuraBgMapList = {"Oura maps",
                                       kOuraBgMapCount,
                                       kRomAddressMap,
                                       kOuraBgMapPins,
                                       static_cast<uint8_t>(std::size(kOuraBgMapPins)),
                                       nullptr,
                                       0,
                                       0,
                                       0,
                                       gOuraBgMaps};
const RomAddressList kResireBgMapList = {"Resire maps",
                                         kResireBgMapCount,
                                         kRomAddressMap,
                                         kResireBgMapPins,
                                         static_cast<uint8_t>(std::size(kResireBgMapPins)),
                                         nullptr,
                                         0,
                                         0,
                                         0,
                                         gResireBgMaps};
const RomAddressList kHazymoonBgMapList = {"Hazymoon maps",
                                           kHazymoonBgMapCount,
                                           kRomAddressMap,
                                           kHazymoonBgMapPins,
                                           static_cast<uint8_t>(std::size(kHazymoonBgMapPins)),
                                           nullptr,
                                           0,
                                           0,
                                           0,
                                           gHazymoonBgMaps};
// Here the pin count comes out as 19, entries 0 to 17 and 26, against two for the maps of the same
// layers. That is why the number is measured from each array and not written as a constant.
const RomAddressList kHazymoonBgGfxList = {"Hazymoon graphics",
                                           kHazymoonBgGfxCount,
                                           kRomAddressGfx,
                                           kHazymoonBgGfxPins,
                                           static_cast<uint8_t>(std::size(kHazymoonBgGfxPins)),
                                           nullptr,
                                           0,
                                           0,
                                           0,
                                           gHazymoonBgGfx};
const RomAddressList kFenrirBg2MapList = {"Fenrir second maps",
                                          kFenrirBg2MapCount,
                                          kRomAddressMap,
                                          kFenrirBg2MapPins,
                                          static_cast<uint8_t>(std::size(kFenrirBg2MapPins)),
                                          nullptr,
                                          0,
                                          0,
                                          0,
                                          gFenrirBg2Maps};
const RomAddressList kMistyrainBgMapList = {"Mistyrain maps",
                                            kMistyrainBgMapCount,
                                            kRomAddressMap,
                                            kMistyrainBgMapPins,
                                            static_cast<uint8_t>(std::size(kMistyrainBgMapPins)),
                                            nullptr,
                                            0,
                                            0,
                                            0,
                                            gMistyrainBgMaps};
const RomAddressList kStoneBgMapList = {"Stone maps",
                                        kStoneBgMapCount,
                                        kRomAddressMap,
                                        kStoneBgMapPins,
                                        static_cast<uint8_t>(std::size(kStoneBgMapPins)),
                                        nullptr,
                                        0,
                                        0,
                                        0,
                                        gStoneBgMaps};
const RomAddressList kStoneBgGfxList = {"Stone graphics",
                                        kStoneBgGfxCount,
                                        kRomAddressGfx,
                                        kStoneBgGfxPins,
                                        static_cast<uint8_t>(std::size(kStoneBgGfxPins)),
                                        nullptr,
                                        0,
                                        0,
                                        0,
                                        gStoneBgGfx};
// A further list needs its count, array and list declared in the header, then the array, pins and
// row defined here. The header's extern declarations give these const rows external linkage;
// without one, a const at namespace scope stays private to its source file.
const RomAddressList kSongBgMapList = {"Song maps",
                                       kSongBgMapCount,
                                       kRomAddressMap,
                                       kSongBgMapPins,
                                       static_cast<uint8_t>(std::size(kSongBgMapPins)),
                                       nullptr,
                                       0,
                                       0,
                                       0,
                                       gSongBgMaps};
