// The ways of opening a menu, and the ready-made callbacks of definitions.
#include "engine/core/proc.h"
#include "engine/ui/help_box.h"
#include "engine/ui/menu.h"
#include "port/core/io_registers.h"

namespace {

// Turns the different ways of asking for a menu into calls of CreateMenuFromDef. The openers
// differ in where the rectangle comes from (definition, caller or a column picked by a pixel
// position) and in whether parent, layers, tile base and user value are given or defaulted.
// OpenMenuCompact also moves the menu once it exists.
constexpr int kDefaultFrameLayer = 1;
constexpr int kDefaultTextLayer = 0;

uint32_t DefinitionRect(const MenuDef* d) { return PackMenuRect(d->x, d->y, d->width, d->height); }

// A pixelX left of the screen's middle takes columnB, any other columnA; the definition's own x is
// not used.
uint32_t SideAwareRect(const MenuDef* d, int pixelX, int columnA, int columnB) {
  return PackMenuRect(pixelX < kScreenMiddleX ? columnB : columnA, d->y, d->width, d->height);
}

// Rows a long menu moves up by, by its item count.
int CompactShift(int count) {
  if (count < 7) return 0;
  return count == 7 ? 1 : count == 8 ? 2 : 3;
}

}  // namespace

MenuProc* OpenMenuDefault(const MenuDef* definition) {
  return OpenMenuAt(definition, DefinitionRect(definition));
}

MenuProc* OpenMenuAt(const MenuDef* definition, uint32_t rect) {
  return CreateMenuFromDef(definition, rect, kDefaultFrameLayer, 0, kDefaultTextLayer, 0, nullptr);
}

MenuProc* OpenMenuUnderProc(const MenuDef* definition, Proc* parent) {
  return OpenMenuAtWithParent(definition, DefinitionRect(definition), parent);
}

MenuProc* OpenMenuAtWithParent(const MenuDef* definition, uint32_t rect, Proc* parent) {
  return CreateMenuFromDef(definition, rect, kDefaultFrameLayer, 0, kDefaultTextLayer, 0, parent);
}

MenuProc* OpenMenuWithLayers(const MenuDef* definition, int frameLayer, int frameTileBase, int textLayer,
                             int userValue, Proc* parent) {
  return CreateMenuFromDef(definition, DefinitionRect(definition), frameLayer, frameTileBase, textLayer,
                           userValue, parent);
}

MenuProc* OpenMenuWithParams(const MenuDef* definition, uint32_t rect, int frameLayer, int frameTileBase,
                             int textLayer, int userValue) {
  return CreateMenuFromDef(definition, rect, frameLayer, frameTileBase, textLayer, userValue, nullptr);
}

MenuProc* OpenMenuDefaultWithParams(const MenuDef* definition, int frameLayer, int frameTileBase,
                                    int textLayer, int userValue) {
  return OpenMenuWithParams(definition, DefinitionRect(definition), frameLayer, frameTileBase, textLayer,
                            userValue);
}

MenuProc* OpenMenuSideAware(const MenuDef* definition, int pixelX, int columnA, int columnB) {
  return OpenMenuAt(definition, SideAwareRect(definition, pixelX, columnA, columnB));
}

MenuProc* OpenMenuSideAwareEx(const MenuDef* definition, int pixelX, int columnA, int columnB, int frameLayer,
                              int frameTileBase, int textLayer, int userValue) {
  return OpenMenuWithParams(definition, SideAwareRect(definition, pixelX, columnA, columnB), frameLayer,
                            frameTileBase, textLayer, userValue);
}

MenuProc* OpenMenuCompact(const MenuDef* definition, int pixelX, int columnA, int columnB) {
  MenuProc* menu = OpenMenuSideAware(definition, pixelX, columnA, columnB);
  // The shift depends on itemCount, so the menu has to exist first. Window and item rows hold
  // separate positions and must move by the same amount, or the words would leave their frame:
  // with 8 items and y 3, the window goes to y 1 and each row number falls by 2.
  const int shift = CompactShift(menu->itemCount);
  menu->y = static_cast<int8_t>(menu->y - shift);
  for (int i = 0; i < menu->itemCount; ++i)
    menu->items[i]->row = static_cast<int16_t>(menu->items[i]->row - shift);
  return menu;
}

uint8_t MenuItemAlwaysUsable(const MenuItemDef*, int) { return kMenuItemUsable; }

uint8_t MenuItemGreyed(const MenuItemDef*, int) { return kMenuItemGreyed; }

// SaveHiddenMenuItems recognises a hidden item by this function's address, so an override through
// another function that returns 3 is not saved.
uint8_t MenuItemHidden(const MenuItemDef*, int) { return kMenuItemHidden; }

MenuAction MenuCancelClose(MenuProc*, MenuItemProc*) {
  // Works only through its bits, 0x01 + 0x02 + 0x08 + 0x10 = 0x1B; whoever called it has to act on
  // them.
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundCancel | kMenuActionClearLayers;
}

void ShowMenuItemHelp(MenuProc*, MenuItemProc* item) {
  // Column and row count 8-pixel tiles and the box wants pixels: column 3, row 5 gives 24, 40.
  PopUpHelpBox(item->column * 8, item->row * 8, item->definition->helpId);
}
