// The options overlay: a window of pages drawn over the frozen game picture
// while the port's request service runs it as a modal loop. It knows the rest
// of the port only through the MenuHost record.
#pragma once

#include <cstddef>

#include "port/settings.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// The shell's window and operations, as the overlay sees them.
struct MenuHost {
  SDL_Window* window;
  SDL_Renderer* renderer;
  PortSettings* settings;
  void (*settingsApplied)();
  bool (*saveSlot)(int slot, char* error, size_t size);
  bool (*loadSlot)(int slot, char* error, size_t size);
  // False when the slot has no file; else its date in `text` and its picture.
  bool (*slotInfo)(int slot, char* text, size_t size, SDL_Texture** thumbnail);
  void (*touchGeometry)(int index, float* x, float* y, float* size);  // render pixels
  void (*moveTouchButton)(int index, float x, float y);
  void (*drawTouchEditor)(int selected);
  void (*showMessage)(const char* text);
  void (*quit)();
};

bool InitOptionsMenu(const MenuHost& host);  // false: no overlay this run
void ShutdownOptionsMenu();
void OpenOptionsMenu();
bool IsOptionsMenuOpen();
void RouteMenuEvent(const SDL_Event& event);
void DrawOptionsMenu();  // one frame, not presented
