// The options overlay: a Dear ImGui window over the frozen game picture with
// quick saves, controls and rebinding, video, second screen, sound and speed,
// the touch-control editor and quit. It knows the rest of the port only
// through the host record below, so it can be built and tested apart.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>

#include "desktop/settings.h"

struct MenuHost {
  SDL_Window* window;
  SDL_Renderer* renderer;
  PortSettings* settings;
  void (*settingsApplied)();
  bool (*saveSlot)(int slot, char* error, size_t size);  // slot 1..4
  bool (*loadSlot)(int slot, char* error, size_t size);
  // The slot file's date in `text`; false when the slot has no file.
  bool (*slotInfo)(int slot, char* text, size_t size, SDL_Texture** thumbnail);
  // Centre and radius of touch button `index`, in render pixels.
  void (*touchGeometry)(int index, float* x, float* y, float* size);
  void (*moveTouchButton)(int index, float x, float y);
  void (*drawTouchEditor)(int selected);
  void (*showMessage)(const char* text);
  void (*quit)();
};

bool InitOptionsMenu(const MenuHost& host);  // false: no overlay this run
void ShutdownOptionsMenu();
void OpenOptionsMenu();
bool IsOptionsMenuOpen();
bool IsTouchEditorActive();
void RouteMenuEvent(const SDL_Event& event);
void DrawOptionsMenu();  // one frame, drawn over what the renderer holds
// "South (A/Cross), Stick <", "-" when unbound; `text` holds 96 bytes.
void GamepadBindingLabel(const InputBinding& binding, char* text, size_t size);
