// Helpers of the shop screen that other screens share: the screen reset, the
// gold window, the menu sprite sheet, the blinking arrow and the sale offer.
#pragma once

#include <cstdint>

#include "engine/text/messages.h"
#include "engine/ui/decorations.h"
#include "engine/ui/window.h"

struct Proc;

constexpr uint32_t kMenuSpritePalette = 0x08ADF3E8;  // 32 bytes
// The frame the shop and the arena draw around their screens.
constexpr uint32_t kShopFrameMap = 0x08A53E28;
constexpr uint32_t kGoldLabelTiles = 0x08A53EEC;
// The tile block of the backdrop behind the shop's list window.
constexpr uint32_t kShopBackdropMap = 0x08B00360;
constexpr uint32_t kGoldLabelPalette = kWindowColorPalettes[0];
constexpr int kGoldAmountColumn = 27;  // background 0 tile the shop and the arena pass
constexpr int kGoldAmountRow = 6;

void ResetShopScreen();
// Layers a keeper screen shows inside window 0 (window control bits:
// backgrounds 0-3 are bits 0-3, sprites bit 4): every one, so that the list
// frame and the backdrop beside it stay whole in the list's band.
constexpr uint16_t kKeeperAllLayers = 0x1F;
// The keeper screens' windows: the list rows (background 2) show only inside
// window 0, from `listLeft` to the right edge, with `insideLayers` there;
// inside window 1 the backdrop behind the dialogue is darkened.
void SetUpKeeperWindows(int listLeft, uint16_t insideLayers);
void DrawGoldWindow(Proc* parent);
void EndGoldWindow();  // the label drawn beside the amount
void DrawGoldWindowAmount(uint16_t* mapPosition);
void LoadMenuSpriteGraphics(int tileIndex, int paletteBank);
void DrawBlinkingScrollArrow(int x, int y, int tileBase, bool up);
// Item attribute: the item cannot be sold.
constexpr uint32_t kItemUnsellable = 0x10;
// Half the item's worth, at its full width: an offer never wraps at 16 bits.
int ShopSellOffer(int item);

// What a keeper (shop or arena) last said: the line's id, how many lines were
// said, and the text, decoded aside so that names drawn meanwhile cannot
// overwrite it while the box still draws it.
struct KeeperSpeech {
  int16_t messageId;
  uint16_t said;
  char text[kDecodedMessageBytes];
};
constexpr int kKeeperSpeaker = 1;  // the keeper's face and box slot
// Opens the keeper's dialogue box on the line, as the parent's blocking child.
void SayKeeperLine(KeeperSpeech* speech, int messageId, Proc* parent);
