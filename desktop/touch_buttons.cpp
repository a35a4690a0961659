/*
 * Turns fingers on the main window into console keys and draws the round buttons they hold.
 * TrackTouchFinger stores finger positions in gFingers, and TouchButtonsPressed later tests them
 * against circles worked out afresh from the settings' layout and the current output size. The
 * layout is in fractions of the output height, so the same conversion serves hit tests, drawing
 * and the editor. Functions that take w and h touch no globals; the others supply the shared
 * slots, the active settings and the output size.
 */
#include "desktop/touch_buttons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "desktop/options_overlay.h"
#include "desktop/shell_input.h"
#include "desktop/shell_presentation.h"
#include "port/core/port_requests.h"

namespace {

// A finger this far from a centre, in radii, still holds the button: fingers
// are wider than the drawn circles.
constexpr float kReach = 1.35f;
// Keeps the buttons visible while they are being arranged, even when the setting hides them in
// play.
constexpr int kEditorMinimumOpacity = 25;
constexpr int kOutlineSegments = 48;
// One below the editor's -1, which means that no button is selected.
constexpr int kPlayMode = -2;

// Labels by key index (the order of the bindings), then the menu button's.
constexpr const char* kKeyLabels[] = {
    "A",    // kBindA
    "B",    // kBindB
    "SEL",  // kBindSelect
    "STA",  // kBindStart
    ">",    // kBindRight
    "<",    // kBindLeft
    "^",    // kBindUp
    "v",    // kBindDown
    "R",    // kBindR
    "L",    // kBindL
};
// HasKey admits keys up to kBindFastForward - 1, so the table must have exactly that many labels
// for LabelOf to index it.
static_assert(std::size(kKeyLabels) == kBindFastForward);
constexpr const char* kMenuLabel = "=";

TouchFingerSlots gFingers{};

struct OutputSize {
  float w;
  float h;
};

OutputSize RenderOutputSize() {
  int w = 0, h = 0;
  MainOutputSize(&w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Guards both the label lookup and the shifts by key: a layout entry whose key is out of this
// range sets no bit.
bool HasKey(const TouchButtonLayout& button) { return button.key >= 0 && button.key < kBindFastForward; }

const char* LabelOf(const TouchButtonLayout& button, int index) {
  if (index == kTouchMenu) return kMenuLabel;
  return HasKey(button) ? kKeyLabels[button.key] : "";
}

void FillCircle(SDL_Renderer* renderer, const TouchCircle& c) {
  // One horizontal line per pixel row. At radius 5 and dy = -3 the half width is sqrt(25 - 9) = 4;
  // the max keeps rounding from putting a negative number under the root.
  for (float dy = -c.radius; dy <= c.radius; dy += 1.0f) {
    const float s = std::sqrt(std::max(c.radius * c.radius - dy * dy, 0.0f));
    SDL_RenderLine(renderer, c.x - s, c.y + dy, c.x + s, c.y + dy);
  }
}

void OutlineCircle(SDL_Renderer* renderer, float x, float y, float radius) {
  constexpr float kStep = 2.0f * static_cast<float>(M_PI) / kOutlineSegments;
  for (int k = 1; k <= kOutlineSegments; ++k) {
    const float a0 = (k - 1) * kStep, a1 = k * kStep;
    SDL_RenderLine(renderer, x + radius * std::cos(a0), y + radius * std::sin(a0), x + radius * std::cos(a1),
                   y + radius * std::sin(a1));
  }
}

// Centred in the 8x8 debug font at a whole scale that grows with the button.
void DrawLabel(SDL_Renderer* renderer, const TouchCircle& c, const char* text) {
  // At radius 30 the scale is floor(2.5) = 2, so a character is 16 pixels wide; below radius 12 it
  // stays at 1.
  const float t = std::max(std::floor(c.radius / 12.0f), 1.0f);
  const float length = static_cast<float>(std::strlen(text));
  SDL_SetRenderScale(renderer, t, t);
  // The render scale multiplies coordinates too, so the pixel position is divided by t. The scale
  // must go back to 1 afterwards, or later circles would be drawn enlarged.
  SDL_RenderDebugText(renderer, (c.x - length * 8.0f * t / 2.0f) / t, (c.y - 4.0f * t) / t, text);
  SDL_SetRenderScale(renderer, 1.0f, 1.0f);
}

}  // namespace

// Offsets and radius are multiplied by the height alone, so a wider window moves the buttons apart
// without stretching them. In 1200x800, x = 0.2 anchored right gives 1200 - 160 = 1040, and size
// 0.05 gives a radius of 40.
TouchCircle TouchButtonCircle(const TouchButtonLayout& button, float w, float h) {
  float x = button.x * h;
  if (button.anchor == kAnchorRight) x = w - button.x * h;
  if (button.anchor == kAnchorCenter) x = button.x * h + w / 2.0f;
  return {x, button.y * h, button.size * h};
}

// The inverse of TouchButtonCircle for the position; the size is left alone. In 1200x800 a centre
// at x = 1040 lies past 800, so it is anchored right with (1200 - 1040) / 800 = 0.2. Only the
// centre is clamped, so part of a circle may hang over the edge.
void PlaceTouchButton(TouchButtonLayout& button, float x, float y, float w, float h) {
  // The height is the divisor below.
  if (h < 1.0f) return;
  x = std::clamp(x, 0.0f, w);
  y = std::clamp(y, 0.0f, h);
  // The nearest edge (or the middle) keeps the button in place when the
  // window changes shape.
  if (x < w / 3.0f) {
    button.anchor = kAnchorLeft;
    button.x = x / h;
  } else if (x > 2.0f * w / 3.0f) {
    button.anchor = kAnchorRight;
    button.x = (w - x) / h;
  } else {
    button.anchor = kAnchorCenter;
    // Negative for a button left of the middle.
    button.x = (x - w / 2.0f) / h;
  }
  button.y = y / h;
}

bool WithinTouchReach(const TouchCircle& circle, float x, float y) {
  const float dx = x - circle.x, dy = y - circle.y, reach = kReach * circle.radius;
  // Comparing squares avoids a root; a radius of 40 reaches 54 pixels.
  return dx * dx + dy * dy <= reach * reach;
}

uint16_t TouchKeysHeld(const TouchFingerSlots& slots, const PortSettings& settings, float w, float h) {
  uint16_t keys = 0;
  for (const TouchFinger& finger : slots.finger) {
    if (!finger.pressed) continue;
    for (const TouchButtonLayout& button : settings.touch) {
      // There is no early exit: a finger where two reaches overlap holds both keys, which allows
      // diagonals. A finger that slides to another button changes keys because its latest position
      // is tested.
      if (HasKey(button) && WithinTouchReach(TouchButtonCircle(button, w, h), finger.x, finger.y)) {
        keys |= static_cast<uint16_t>(1u << button.key);
      }
    }
  }
  return keys;
}

FingerResult FollowTouchFinger(TouchFingerSlots& slots, const PortSettings& settings, SDL_FingerID id,
                               float fx, float fy, bool pressed, bool isDown, float w, float h) {
  TouchFinger* slot = nullptr;
  for (TouchFinger& finger : slots.finger) {
    // A freed slot keeps its old id, so the id counts only while pressed is set.
    if (finger.pressed && finger.id == id) {
      slot = &finger;
      break;
    }
  }
  if (!slot) {
    if (!pressed) return FingerResult::kIgnored;
    // An unknown finger gets a slot if pressed is set, even without isDown. A finger still moving
    // after ReleaseTouchFingers can therefore be picked up again.
    for (TouchFinger& finger : slots.finger) {
      if (!finger.pressed) {
        slot = &finger;
        break;
      }
    }
    if (!slot) return FingerResult::kIgnored;  // all ten in use
  }
  *slot = {id, pressed, fx * w, fy * h};
  // A release has just stored pressed = false, which frees the slot. Requiring isDown keeps a
  // finger that slides onto the menu button from opening the menu.
  const TouchCircle menu = TouchButtonCircle(settings.touch[kTouchMenu], w, h);
  return (isDown && WithinTouchReach(menu, slot->x, slot->y)) ? FingerResult::kMenuTapped
                                                              : FingerResult::kTracked;
}

int TouchButtonAlpha(int opacity, bool pressed) {
  // Opacity 40 gives 102, or 204 when pressed; 60 pressed would give 306 and is capped at 255.
  const int alpha = (pressed ? 2 : 1) * opacity * 255 / 100;
  return std::clamp(alpha, 0, 255);
}

int TouchDrawOpacity(int setting, bool editor) {
  if (editor) return std::max(setting, kEditorMinimumOpacity);
  return std::max(setting, 0);
}

void TrackTouchFinger(const SDL_TouchFingerEvent& event, bool pressed, bool isDown) {
  const OutputSize out = RenderOutputSize();
  const PortSettings& settings = ActiveSettings();
  const FingerResult result =
      FollowTouchFinger(gFingers, settings, event.fingerID, event.x, event.y, pressed, isDown, out.w, out.h);
  if (result == FingerResult::kIgnored) return;
  // Only a finger put down on a button that can be seen asks for the menu.
  if (result == FingerResult::kMenuTapped && TouchButtonsVisible()) RequestOptionsMenu();
  // This follows the menu check so that a tap which merely brings hidden buttons up does not also
  // open the menu.
  if (settings.touch_controls == kTouchControlsAuto) SetTouchButtonsVisible(true);
}

uint16_t TouchButtonsPressed() {
  if (!TouchButtonsVisible()) return 0;
  const OutputSize out = RenderOutputSize();
  return TouchKeysHeld(gFingers, ActiveSettings(), out.w, out.h);
}

void ReleaseTouchFingers() {
  for (TouchFinger& finger : gFingers.finger) finger.pressed = false;
}

void DrawTouchButtons(uint16_t pressed, int selected) {
  SDL_Renderer* renderer = MainRenderer();
  if (!renderer) return;
  const bool editor = selected > kPlayMode && IsTouchEditorActive();
  const PortSettings& settings = ActiveSettings();
  const int opacity = TouchDrawOpacity(settings.touch_opacity, editor);
  if (opacity <= 0) return;
  const OutputSize out = RenderOutputSize();
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  for (int i = 0; i < kTouchButtonCount; ++i) {
    const TouchButtonLayout& button = settings.touch[i];
    const TouchCircle circle = TouchButtonCircle(button, out.w, out.h);
    // Uses the same bit per key as TouchKeysHeld.
    const bool held = i != kTouchMenu && HasKey(button) && (pressed & (1u << button.key)) != 0;
    const int alpha = TouchButtonAlpha(opacity, held);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, static_cast<Uint8>(alpha));
    FillCircle(renderer, circle);
    if (editor || i == kTouchMenu) {
      // Three times the circle's alpha lets the label stand out: 51 becomes 153. In play only the
      // menu button is labelled.
      SDL_SetRenderDrawColor(renderer, 255, 255, 255, static_cast<Uint8>(std::min(3 * alpha, 255)));
      DrawLabel(renderer, circle, LabelOf(button, i));
    }
    if (editor) {
      if (i == selected) {
        SDL_SetRenderDrawColor(renderer, 255, 200, 40, 255);
      } else {
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 160);
      }
      OutlineCircle(renderer, circle.x, circle.y, circle.radius);
      // A second ring one pixel further out thickens the outline.
      OutlineCircle(renderer, circle.x, circle.y, circle.radius + 1.0f);
    }
  }
}

void TouchButtonGeometry(int index, float* x, float* y, float* radius) {
  // The outputs are left unwritten for a bad index, so the caller must set them beforehand.
  if (index < 0 || index >= kTouchButtonCount) return;
  const OutputSize out = RenderOutputSize();
  const TouchCircle circle = TouchButtonCircle(ActiveSettings().touch[index], out.w, out.h);
  *x = circle.x;
  *y = circle.y;
  *radius = circle.radius;
}

void MoveTouchButton(int index, float x, float y) {
  if (index < 0 || index >= kTouchButtonCount) return;
  const OutputSize out = RenderOutputSize();
  // Changes the active settings in memory; nothing is saved here.
  PlaceTouchButton(ActiveSettings().touch[index], x, y, out.w, out.h);
}

void DrawTouchButtonsForEditor(int selected) { DrawTouchButtons(0, selected); }
