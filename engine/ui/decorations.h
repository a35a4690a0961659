// Sprite decorations of the menu screens. Each kind is one process found by
// its script; the free functions below look it up on every call and do
// nothing when none runs.
#pragma once

#include <cstdint>

struct Proc;

// The ROM palette the interface sprites share: scroll arrows, hints and the
// map's gauges.
constexpr uint32_t kInterfaceSpritePalette = 0x08AE90BC;

// The menu sprite sheet (compressed): one row of six frames of a 16 x 8
// arrow, two tiles each (the stacked scroll arrows, the blinking arrows and
// the options' marker).
constexpr uint32_t kMenuSpriteSheet = 0x08AE5B58;

// The scroll arrows' small sprite tiles (compressed), which the unit list
// also places for its own marks.
constexpr uint32_t kSmallArrowTiles = 0x08AE5C2C;

// The page arrows' two sprite palette banks; the preparation screens load
// them for their own sprites too.
constexpr uint32_t kPageArrowPalette = 0x08AE34AC;

constexpr int kMenuCursorSpriteCount = 4;
constexpr int kPageArrowCount = 4;
constexpr int kMenuFrameSpriteCount = 4;
constexpr int kSpriteBoxCount = 4;

// Four extra pointer sprites, each clipped to a box.
Proc* MenuCursorSpritesStart(Proc* parent);
void MenuCursorSpritesSetPosition(int n, int x, int y, int flags);  // flag 2: alternate graphics
void SetMenuCursorSpriteClip(int n, int x0, int y0, int x1, int y1);
void MenuCursorSpritesDisable(int n);
void DisableAllMenuCursorSprites();
void PauseMenuCursorSprites();  // nothing drawn until resumed
void ResumeMenuCursorSprites();
void EndMenuCursorSprites();

// A pair of animated scroll arrows, side by side (style 0) or stacked (style 1).
Proc* StartScrollArrows(Proc* parent);
void SetScrollArrowsGfx(int style, int objVramOffset, int palette);
void SetScrollArrowsShown(int bits);  // bit 0 first arrow, bit 1 second
void SetScrollArrowsPosition(int x1, int y1, int x2, int y2);
void NudgeScrollArrow(int n);  // 0 or 2 the first arrow, 1 or 3 the second
void EndScrollArrows();

// The pointer bar's colours: sixteen per window colour (the unit list's
// highlight cycles through the same rows).
constexpr uint32_t kPointerBarColors = 0x08AE832C;

// The menu hand with an optional highlight bar and a blinking marker.
Proc* StartMenuPointer(Proc* parent);  // replaces a running one; starts hidden
void LoadMenuPointerGfx(int objVramOffset, int paletteBank);
void PlaceMenuPointer(int x, int y, int barLength, int barTile);  // and shows it; length 0: no bar
void HideMenuPointer();
void SetMenuPointerX(int x);
void SetMenuPointerY(int y);
void SetMenuPointerMarker(int on);
void EndMenuPointer();

// Four animated page arrows.
Proc* StartPageArrows(int drawLayer, int objVramOffset, int paletteBank, int tileAdd, int attr0Addend,
                      Proc* parent);
void SetPageArrow(int n, int x, int y, int frame);
void HidePageArrow(int n);
void EndPageArrows();

// Four window frames drawn with sprites.
Proc* StartMenuFrameSprites(Proc* parent);
void SetMenuFrameSpritesVram(int objVramOffset);
void ShowMenuFrameSprite(int n, int x, int y, int width, int height, int tileOffset);
void HideMenuFrameSprite(int n);
void PauseMenuFrameSprites();
void ResumeMenuFrameSprites();  // reloads the graphics
void EndMenuFrameSprites();

// Four sprite-drawn boxes, each in its own draw layer.
Proc* StartSpriteBoxes(int objVramOffset, int paletteBank, Proc* parent);
void SetSpriteBox(int n, int drawLayer, int x, int y, int width, int height, int tileOffset);
void HideSpriteBox(int n);
void EndSpriteBoxes();

// A sprite text line that types out a text, perStep characters every
// interval frames; reused when one runs.
Proc* StartScrollingTextTicker(int objVramOffset, int palette, const char* text, int lineCount, int interval,
                               int perStep, Proc* parent);
