/*
 * Draws the quick-save slots, each with its picture, number, date and two buttons. Every frame
 * asks the host's slotInfo afresh, and clicks go to its saveSlot and loadSlot, whose error text
 * ends up in the status line. A save leaves the overlay open, while a successful load closes it.
 */
#include "desktop/overlay_quick_saves.h"

#include <imgui.h>

#include <cstdio>

#include "desktop/overlay_state.h"
#include "desktop/quick_save.h"

namespace {

constexpr float kOverlayThumbnailWidth = 96.0f;
constexpr float kOverlayThumbnailHeight = 64.0f;
constexpr size_t kSlotTextSize = 64;

void DrawSlot(OverlayState& state, int slot) {
  const MenuHost& host = state.host;
  char date[kSlotTextSize] = "";
  SDL_Texture* thumbnail = nullptr;
  // Without a slotInfo callback each slot counts as empty, which also disables its Load button.
  const bool exists = host.slotInfo && host.slotInfo(slot, date, sizeof date, &thumbnail);
  const ImVec2 size(kOverlayThumbnailWidth * state.uiScale, kOverlayThumbnailHeight * state.uiScale);
  ImGui::PushID(slot);
  if (exists && thumbnail) {
    ImGui::Image(ImTextureRef(static_cast<ImTextureID>(reinterpret_cast<uintptr_t>(thumbnail))), size);
  } else {
    // Takes the same space as a picture, so the text and buttons line up across the slots.
    ImGui::Dummy(size);
  }
  ImGui::SameLine();
  ImGui::BeginGroup();
  ImGui::Text("Slot %d", slot);
  ImGui::TextDisabled("%s", exists ? date : "Empty");
  char error[128] = "";
  if (ImGui::Button("Save")) {
    if (host.saveSlot(slot, error, sizeof error)) {
      SetStatusLine("Saved to slot %d.", slot);
    } else {
      SetStatusLine("Could not save: %s", error);
    }
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(!exists);
  if (ImGui::Button("Load")) {
    if (host.loadSlot(slot, error, sizeof error)) {
      char message[64];
      std::snprintf(message, sizeof message, "State %d loaded", slot);
      // The overlay closes next, so this goes through the host rather than into the overlay's
      // status line.
      host.showMessage(message);
      CloseOverlay();
    } else {
      SetStatusLine("Could not load: %s", error);
    }
  }
  ImGui::EndDisabled();
  ImGui::EndGroup();
  ImGui::PopID();
}

}  // namespace

void DrawQuickSavesPage(OverlayState& state) {
  DrawDescription("Save your game at any moment. F5 saves and F8 loads the last slot used.");
  for (int slot = 1; slot <= kQuickSaveSlotCount; ++slot) DrawSlot(state, slot);
}
