/*
 * Draws one row per quick-save slot and reports what a slot's file holds: its modification time
 * and the picture stored after the state blob. DrawSlot works through the hooks in state.host,
 * while DescribeStateSlot looks at the file itself and keeps one texture per slot in gThumbnails.
 * A picture is read once and reused until its loaded flag is cleared, so code that overwrites a
 * slot file has to call MarkSlotThumbnailStale for the new picture to appear.
 */
#include "port/overlay_quick_saves.h"

#include <imgui.h>

#include <cstdio>
#include <vector>

#include "port/file_io.h"
#include "port/file_paths.h"
#include "port/last_frame.h"
#include "port/overlay_state.h"
#include "port/quick_save.h"

namespace {

// Bytes per picture row, at the four bytes a pixel takes in SDL_PIXELFORMAT_RGBA32.
constexpr int kThumbnailPitch = kConsoleFrameWidth * 4;
constexpr float kThumbnailWidth = 96.0f;
constexpr float kThumbnailHeight = 64.0f;
constexpr size_t kSlotTextSize = 64;

struct SlotThumbnail {
  SDL_Texture* texture;
  // A read was tried, successful or not, so a file without a picture is not reopened on every
  // frame.
  bool loaded;
  bool present;  // the file held a picture
};
SlotThumbnail gThumbnails[kQuickSaveSlotCount];

bool ValidSlot(int slot) { return slot >= 1 && slot <= kQuickSaveSlotCount; }

// The picture after the state blob; false when the file is too short.
bool ReadThumbnail(const char* path, std::vector<uint8_t>& pixels) {
  FILE* file = OpenRegularFileStream(path);
  if (!file) return false;
  pixels.resize(kThumbnailBytes);
  // Seeking past the end of a file can succeed, so the short fread is what reveals a missing or
  // cut picture.
  const bool read = std::fseek(file, static_cast<long>(SaveStateBlobSize()), SEEK_SET) == 0 &&
                    std::fread(pixels.data(), 1, kThumbnailBytes, file) == kThumbnailBytes;
  std::fclose(file);
  return read;
}

void LoadThumbnail(SlotThumbnail& slot, const char* path) {
  slot.loaded = true;
  slot.present = false;
  std::vector<uint8_t> pixels;
  if (!ReadThumbnail(path, pixels)) return;
  SDL_Renderer* renderer = Overlay().host.renderer;
  // The texture survives reloads and only its pixels are replaced.
  if (!slot.texture && renderer) {
    slot.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     kConsoleFrameWidth, kFrameHeight);
    if (slot.texture) SDL_SetTextureScaleMode(slot.texture, SDL_SCALEMODE_LINEAR);
  }
  // An older texture may remain after a failed read; present stays false then and keeps it hidden.
  slot.present = slot.texture && SDL_UpdateTexture(slot.texture, nullptr, pixels.data(), kThumbnailPitch);
}

void DrawSlot(OverlayState& state, int slot) {
  const MenuHost& host = state.host;
  char date[kSlotTextSize] = "";
  SDL_Texture* thumbnail = nullptr;
  const bool exists = host.slotInfo && host.slotInfo(slot, date, sizeof date, &thumbnail);
  const ImVec2 size(kThumbnailWidth * state.uiScale, kThumbnailHeight * state.uiScale);
  // Every row has buttons with the same labels, so the slot number keeps their ImGui ids apart.
  ImGui::PushID(slot);
  if (exists && thumbnail) {
    ImGui::Image(ImTextureRef(static_cast<ImTextureID>(reinterpret_cast<uintptr_t>(thumbnail))), size);
  } else {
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
  // exists was sampled before the Save button ran, so a first save enables Load on the next frame.
  ImGui::BeginDisabled(!exists);
  if (ImGui::Button("Load")) {
    if (host.loadSlot(slot, error, sizeof error)) {
      char message[64];
      std::snprintf(message, sizeof message, "State %d loaded", slot);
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

bool DescribeStateSlot(int slot, char* text, size_t size, SDL_Texture** thumbnail) {
  *thumbnail = nullptr;
  if (!ValidSlot(slot)) return false;
  SlotThumbnail& cached = gThumbnails[slot - 1];
  PathBuffer path;
  SDL_PathInfo info;
  if (!QuickSaveFilePath(slot, path) || !SDL_GetPathInfo(path, &info) || info.type != SDL_PATHTYPE_FILE) {
    // A file that turns up here later gets its picture read afresh.
    cached.loaded = false;
    return false;
  }
  SDL_DateTime when;
  // The final true asks for local time.
  if (SDL_TimeToDateTime(info.modify_time, &when, true)) {
    std::snprintf(text, size, "%02d/%02d/%04d %02d:%02d", when.day, when.month, when.year, when.hour,
                  when.minute);
  } else {
    std::snprintf(text, size, "?");
  }
  if (!cached.loaded) LoadThumbnail(cached, path);
  *thumbnail = cached.present ? cached.texture : nullptr;
  return true;
}

void MarkSlotThumbnailStale(int slot) {
  if (ValidSlot(slot)) gThumbnails[slot - 1].loaded = false;
}

void DestroySlotThumbnails() {
  for (SlotThumbnail& slot : gThumbnails) {
    if (slot.texture) SDL_DestroyTexture(slot.texture);
    // Clearing loaded along with the pointer lets a later call build a new texture.
    slot = {};
  }
}

void DrawQuickSavesPage(OverlayState& state) {
  DrawDescription("Save your game at any moment. F5 saves and F8 loads the last slot used.");
  for (int slot = 1; slot <= kQuickSaveSlotCount; ++slot) DrawSlot(state, slot);
}
