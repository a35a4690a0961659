// The options overlay's own state, shared by its window code and its pages.
#pragma once

#include <imgui.h>

#include <cstdint>

#include "desktop/options_overlay.h"
#include "desktop/overlay_routing.h"

enum OverlayPage {
  kPageQuickSaves,
  kPageControls,
  kPageVideo,
  kPageSecondScreen,
  kPageSoundSpeed,
  kPageTouch,
  kPageCount
};

constexpr size_t kStatusLineSize = 128;

struct OverlayState {
  MenuHost host;
  bool started;  // context and back ends are up
  bool open;
  int page;  // OverlayPage, kept while closed
  bool touchEditor;
  CaptureState capture;
  int captureBinding;
  uint64_t captureStartNs;  // the media library's clock
  // Gamepad navigation stays off until no button is held and no stick is
  // pushed, so the press that opened the overlay does not act in it.
  bool waitForRelease;
  float uiScale;
  char status[kStatusLineSize];
  int selectedButton;  // touch editor, -1: none
  bool dragging;
  float dragOffsetX;
  float dragOffsetY;
  ImVec2 editorMin;  // the edit window in ImGui coordinates
  ImVec2 editorMax;
  // Where the status line was last drawn, and the bottom of what its
  // window shows, in ImGui coordinates.
  ImVec2 statusMin;
  ImVec2 statusMax;
  float statusVisibleBottom;
  ImGuiStyle savedStyle;
};

OverlayState& Overlay();
void CloseOverlay();
void SettingsApplied();
void StartCapture(CaptureState kind, int binding);
void SetStatusLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Floor of clamp(height / 380, 1, 4) to quarter steps.
float OverlayUiScale(float outputHeight);

void DrawOverlayPage(OverlayState& state);  // the current page's body
const char* OverlayPageTitle(int page);
void DrawDescription(const char* text);  // wrapped, in the dimmed colour
// The option's widget with the descriptor's label, range and value labels: a
// slider, a check box, or a list; true when the value changed.
bool DrawOption(PortSettings& settings, OptionId id);
