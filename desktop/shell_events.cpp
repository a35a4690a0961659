/*
 * Drains the SDL event queue once per game frame, then draws the frame if something changed.
 * PumpEventsAndPresent offers each event to the second window first and passes what is left to
 * HandleShellEvent, which turns it into requests, settings changes or calls to the input code. A
 * false result travels back up as the wish to quit, and it leaves the remaining events in the
 * queue and the frame undrawn. The frame's width for the next round is chosen only after the
 * current picture has been uploaded.
 */
#include "desktop/shell_events.h"

#include <SDL3/SDL.h>

#include "desktop/last_frame.h"
#include "desktop/platform.h"
#include "desktop/quick_save.h"
#include "desktop/settings.h"
#include "desktop/shell_input.h"
#include "desktop/shell_presentation.h"
#include "desktop/shell_second_window.h"
#include "desktop/touch_buttons.h"
#include "port/core/port_requests.h"
#include "port/video/widescreen.h"

namespace {

void HandleKeyDown(const SDL_KeyboardEvent& key) {
  // A held key repeats; each press asks once.
  if (key.repeat) return;
  // Noted before the hotkeys are looked at, so a console key bound to one of them still gets its
  // tap.
  NoteKeyPressed(static_cast<int>(key.scancode));
  PortSettings& settings = ActiveSettings();
  switch (key.key) {
    case SDLK_ESCAPE:
    case SDLK_F1:
    case SDLK_AC_BACK: RequestOptionsMenu(); return;
    case SDLK_F5: RequestStateSlot(LastStateSlot()); return;
    // The sign tells the two requests apart: with slot 3 last used, F5 asks for 3 and F8 for -3.
    case SDLK_F8: RequestStateSlot(-LastStateSlot()); return;
    case SDLK_F11:
      settings.fullscreen = !settings.fullscreen;
      SDL_SetWindowFullscreen(MainWindow(), settings.fullscreen);
      SaveActiveSettings();
      return;
    default:
      // The cases above compare key codes, which follow the keyboard layout, while bindings hold
      // scancodes, which name the physical key. A fast-forward key bound to one of those hotkeys
      // never gets here.
      if (settings.fast_forward_toggle && key.scancode != SDL_SCANCODE_UNKNOWN &&
          static_cast<int>(key.scancode) == settings.bindings[kBindFastForward].scancode) {
        ToggleFastForward();
      }
      return;
  }
}

void HandleGamepadButtonDown(const SDL_GamepadButtonEvent& event) {
  const PortSettings& settings = ActiveSettings();
  if (settings.touch_controls == kTouchControlsAuto) SetTouchButtonsVisible(false);
  const int button = event.button;
  NoteButtonPressed(button);
  if (button == SDL_GAMEPAD_BUTTON_GUIDE) {
    RequestOptionsMenu();
  } else if (button == SDL_GAMEPAD_BUTTON_BACK || button == SDL_GAMEPAD_BUTTON_START) {
    // With A and B also held it is the game's own reset combination.
    if (GamepadButtonHeld(SDL_GAMEPAD_BUTTON_BACK) && GamepadButtonHeld(SDL_GAMEPAD_BUTTON_START) &&
        !GamepadButtonHeld(settings.bindings[kBindA].gamepadButton) &&
        !GamepadButtonHeld(settings.bindings[kBindB].gamepadButton)) {
      // Both must be held, so whichever goes down second opens the menu. An unbound A or B is -1,
      // which never counts as held and so does not block it.
      RequestOptionsMenu();
    }
  }
  if (settings.fast_forward_toggle && button == settings.bindings[kBindFastForward].gamepadButton)
    ToggleFastForward();
}

void HandleGamepadAdded() {
  OpenFirstGamepadIfNone();
  if (ActiveSettings().touch_controls == kTouchControlsAuto) SetTouchButtonsVisible(false);
}

}  // namespace

bool IsMainWindowCloseRequest(const SDL_Event& event) {
  return event.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED &&
         event.window.windowID == SDL_GetWindowID(MainWindow());
}

bool HandleShellEvent(const SDL_Event& event) {
  if (event.type == SDL_EVENT_QUIT || IsMainWindowCloseRequest(event)) return false;
  switch (event.type) {
    case SDL_EVENT_KEY_DOWN: HandleKeyDown(event.key); break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN: HandleGamepadButtonDown(event.gbutton); break;
    case SDL_EVENT_GAMEPAD_ADDED: HandleGamepadAdded(); break;
    case SDL_EVENT_GAMEPAD_REMOVED: OnGamepadRemoved(event.gdevice.which); break;
    case SDL_EVENT_FINGER_DOWN: TrackTouchFinger(event.tfinger, true, true); break;
    case SDL_EVENT_FINGER_MOTION: TrackTouchFinger(event.tfinger, true, false); break;
    case SDL_EVENT_FINGER_UP:
    case SDL_EVENT_FINGER_CANCELED: TrackTouchFinger(event.tfinger, false, false); break;
    default: break;
  }
  return true;
}

// The height is always the console's 160 lines.
bool PumpEventsAndPresent(const uint32_t* pixels, int width, int) {
  SDL_Event event;
  bool anyEvent = false;
  while (SDL_PollEvent(&event)) {
    anyEvent = true;
    if (HandleSecondWindowEvent(event)) continue;
    if (!HandleShellEvent(event)) return false;
  }
  // Must come before FrameNeedsPresent: a new texture marks the window stale, which forces this
  // frame to be drawn.
  if (!EnsureFrameTexture(width)) return false;
  // A still picture is not drawn again: the window keeps showing it, and a
  // frame with nothing new costs the game's own work only. Any event (an
  // exposed or resized window among them) draws it.
  const bool present = anyEvent || FrameNeedsPresent(pixels, width);
  if (present) UploadFrame(pixels, width);
  // The window may have changed shape; the next frame follows it.
  if (ActiveSettings().widescreen == kWidescreenAuto)
    SetFrameWidth(FrameWidthForMode(kWidescreenAuto, MainOutputAspect()));
  if (present) {
    PresentMainWindow(true);
    SDL_RenderPresent(MainRenderer());
  }
  PresentSecondWindow();
  return true;
}
