// Tables of the shops: the stock a shop opened without a list sells, what
// each of the three shop types looks and sounds like, and the shopkeeper's
// lines (each a base id plus the type's offset).
#pragma once

#include <array>
#include <cstdint>

constexpr int kShopStockMax = 20;

// The stock of a shop opened without a list.
constexpr uint16_t kDefaultShopList[] = {1, 20, 31, 45, 56, 75};
static_assert(std::size(kDefaultShopList) == 6);

enum ShopType : uint8_t {
  kShopArmory,
  kShopVendor,
  kShopSecret,
  kShopTypeCount,
};

struct ShopTypeInfo {
  uint8_t messageOffset;  // added to every line's base
  uint8_t face;           // the shopkeeper
  uint8_t song;
};

constexpr ShopTypeInfo kShopTypes[] = {
    {0, 101, 54},  // kShopArmory
    {1, 102, 53},  // kShopVendor
    {2, 104, 53},  // kShopSecret
};
static_assert(std::size(kShopTypes) == kShopTypeCount);

// The shopkeeper's lines; the id said is the base plus the type's offset.
enum ShopLine : int16_t {
  kShopLineBrowseGreeting = 2169,
  kShopLineBrowseFarewell = 2171,
  kShopLineGreeting = 2173,      // ends in the buy/sell choice
  kShopLineAnythingElse = 2176,  // ends in the buy/sell choice
  kShopLineAfterSelling = 2179,  // ends in the buy/sell choice
  kShopLineWhatToBuy = 2182,
  kShopLineBought = 2185,
  kShopLineWhatToSell = 2188,
  kShopLineNothingToSell = 2191,
  kShopLineSold = 2194,
  kShopLineTooExpensive = 2197,
  kShopLinePriceQuestion = 2200,  // yes/no, with the price as the number
  kShopLineFarewell = 2203,
  kShopLineCannotSell = 2206,
  kShopLineSendToConvoy = 2209,  // yes/no
  kShopLineHandsFull = 2212,
  kShopLineSentToConvoy = 2215,
  kShopLineKeptAway = 2218,
  kShopLineNoConvoy = 2221,
  kShopLineConvoyFull = 2224,
};
