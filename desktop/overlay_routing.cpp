/*
 * Decides what the overlay should do with an SDL event, and which touch button lies under a press.
 * ClassifyMenuEvent reduces the event to a kind, and MenuEventActionFor looks that kind up in a
 * table with one column per capture state. The functions keep no state and carry nothing out; they
 * just return the answer.
 */
#include "desktop/overlay_routing.h"

#include <iterator>

#include "desktop/settings.h"

namespace {

using enum MenuEventAction;

struct MenuRoute {
  MenuEventKind kind;
  MenuEventAction action[3];  // by CaptureState
};

// A key capture takes any key but Escape (cancel) and Delete (unbind); a
// gamepad capture takes a button or a far push of a stick or trigger.
constexpr MenuRoute kMenuRoutes[] = {
    // event                          none    key capture     gamepad capture
    {MenuEventKind::kKeyEscape, {kClose, kCancelCapture, kCancelCapture}},
    {MenuEventKind::kKeyDelete, {kPass, kClearKey, kPass}},
    {MenuEventKind::kKeyBack, {kClose, kBindKey, kPass}},
    {MenuEventKind::kKeyOther, {kPass, kBindKey, kPass}},
    {MenuEventKind::kKeyRepeat, {kPass, kDrop, kPass}},
    {MenuEventKind::kKeyUp, {kPass, kDrop, kPass}},
    {MenuEventKind::kPadStart, {kClose, kPass, kBindButton}},
    {MenuEventKind::kPadButton, {kPass, kPass, kBindButton}},
    {MenuEventKind::kPadButtonUp, {kPass, kPass, kDrop}},
    {MenuEventKind::kPadAxisFar, {kPass, kPass, kBindAxis}},
    {MenuEventKind::kPadAxisNear, {kPass, kPass, kDrop}},
    {MenuEventKind::kOther, {kPass, kPass, kPass}},
};
static_assert(std::size(kMenuRoutes) == static_cast<size_t>(MenuEventKind::kCount));

// The lookup uses the kind as the row index and does not read the row's own `kind`. This check
// makes two swapped rows stop the build instead of sending events to the wrong action.
constexpr bool RoutesFollowKinds() {
  for (size_t i = 0; i < std::size(kMenuRoutes); ++i) {
    if (kMenuRoutes[i].kind != static_cast<MenuEventKind>(i)) return false;
  }
  return true;
}
static_assert(RoutesFollowKinds());

// A press farther than this (in squared radii) from every centre picks none.
constexpr float kPickReachSquared = 1.2f;

MenuEventKind ClassifyKeyDown(const SDL_KeyboardEvent& key) {
  // Tested before the scancode, so a held Escape closes or cancels once. During a key capture
  // repeats are dropped, so a key still held from before is not bound by them.
  if (key.repeat) return MenuEventKind::kKeyRepeat;
  switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE: return MenuEventKind::kKeyEscape;
    case SDL_SCANCODE_DELETE: return MenuEventKind::kKeyDelete;
    case SDL_SCANCODE_AC_BACK: return MenuEventKind::kKeyBack;
    default: return MenuEventKind::kKeyOther;
  }
}

}  // namespace

MenuEventKind ClassifyMenuEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_EVENT_KEY_DOWN: return ClassifyKeyDown(event.key);
    case SDL_EVENT_KEY_UP: return MenuEventKind::kKeyUp;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
      return event.gbutton.button == SDL_GAMEPAD_BUTTON_START ? MenuEventKind::kPadStart
                                                              : MenuEventKind::kPadButton;
    case SDL_EVENT_GAMEPAD_BUTTON_UP: return MenuEventKind::kPadButtonUp;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
      // Both directions count: 24001 and -24001 are far, 24000 is near.
      return (event.gaxis.value >= kCaptureAxisThreshold || event.gaxis.value <= -kCaptureAxisThreshold)
                 ? MenuEventKind::kPadAxisFar
                 : MenuEventKind::kPadAxisNear;
    default: return MenuEventKind::kOther;
  }
}

MenuEventAction MenuEventActionFor(CaptureState capture, MenuEventKind kind) {
  return kMenuRoutes[static_cast<size_t>(kind)].action[capture];
}

int PickTouchButton(void (*geometry)(int index, float* x, float* y, float* radius), float x, float y) {
  int picked = -1;
  float best = 0;
  for (int i = 0; i < kTouchButtonCount; ++i) {
    float cx = 0, cy = 0, radius = 0;
    geometry(i, &cx, &cy, &radius);
    const float distance = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    // Squared values save the square root. For a radius of 10 the limit is 120: a press 10.9 away
    // (118.81) is within reach, one 11 away (121) is not.
    if (distance > kPickReachSquared * radius * radius) continue;
    // Between buttons in reach the plain distance to the centre decides, whatever their radii.
    if (picked < 0 || distance < best) {
      picked = i;
      best = distance;
    }
  }
  return picked;
}
