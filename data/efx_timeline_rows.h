// Shorthands for writing a member's timeline rows and layer headers in
// data files: a row by its frame rule, frame, action and instance, then
// its layer, values and variants.
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"
#include "data/hit_spark_tables.h"

namespace efx_rows {

constexpr uint8_t kTree = 3;
constexpr uint8_t kPaletteTag = 10;

constexpr EfxLayerHeader Header(const char* name, EfxLayerKind kind, uint8_t tag = 0, uint8_t tree = kTree) {
  return {EfxLayerScript(name), kind, tree, tag, 0};
}
constexpr EfxLayerHeader TimelineHeader(const char* name) {
  return {EfxTimelineScript(name), kEfxLayerTimeline, kTree, 0, 1};
}

// Frame rules: the same frame at every distance, or frame + d.
constexpr EfxDistanceRule kAt = kEfxFrameFixed;
constexpr EfxDistanceRule kAtD = kEfxFramePlusD;

constexpr EfxTimelineRow Row(EfxDistanceRule rule, uint16_t frame, EfxAction action, EfxTarget at,
                             const EfxLayerHeader* layer = nullptr, int16_t a0 = 0, int16_t a1 = 0,
                             int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0, int16_t a5 = 0) {
  return {frame, frame, rule, action, at, 0, layer, {a0, a1, a2, a3, a4, a5}, nullptr};
}

constexpr EfxTimelineRow Layer(EfxDistanceRule rule, uint16_t frame, EfxTarget at,
                               const EfxLayerHeader* layer) {
  return Row(rule, frame, kEfxActLayer, at, layer);
}
constexpr EfxTimelineRow Sound(EfxDistanceRule rule, uint16_t frame, EfxTarget at, int16_t sound) {
  return Row(rule, frame, kEfxActSound, at, nullptr, sound);
}
constexpr EfxTimelineRow Pan(EfxDistanceRule rule, uint16_t frame) {
  return Row(rule, frame, kEfxActPan, kEfxAtCaster, nullptr, -1);
}
constexpr EfxTimelineRow Hit(EfxDistanceRule rule, uint16_t frame, EfxHitKind kind) {
  return Row(rule, frame, kEfxActHit, kEfxAtOpponent, nullptr, kind);
}
constexpr EfxTimelineRow MissBranch(EfxDistanceRule rule, uint16_t frame) {
  return Row(rule, frame, kEfxActMissBranch, kEfxAtOpponent);
}
constexpr EfxTimelineRow HitSound(EfxDistanceRule rule, uint16_t frame) {
  return Row(rule, frame, kEfxActHitSound, kEfxAtOpponent);
}
constexpr EfxTimelineRow End(EfxDistanceRule rule, uint16_t frame, int16_t bits) {
  return Row(rule, frame, kEfxActEnd, kEfxAtCaster, nullptr, bits);
}
constexpr EfxTimelineRow Alpha(EfxDistanceRule rule, uint16_t frame, EfxTarget at, int16_t delay,
                               int16_t duration, int16_t from, int16_t to) {
  return Row(rule, frame, kEfxActAlpha, at, nullptr, delay, duration, from, to, 0);
}
constexpr EfxTimelineRow Blend(EfxDistanceRule rule, uint16_t frame, int16_t a0, int16_t a1, int16_t a2,
                               int16_t a3) {
  return Row(rule, frame, kEfxActBlend, kEfxAtCaster, nullptr, a0, a1, a2, a3);
}
constexpr EfxTimelineRow Call(EfxDistanceRule rule, uint16_t frame, EfxTarget at, EfxRowRoutine call,
                              int16_t a0 = 0, int16_t a1 = 0, int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0,
                              int16_t a5 = 0) {
  EfxTimelineRow row = Row(rule, frame, kEfxActCall, at, nullptr, a0, a1, a2, a3, a4, a5);
  row.call = call;
  return row;
}

// The white flash over the background for `frames` frames, at `at`.
constexpr EfxTimelineRow FlashWhite(EfxDistanceRule rule, uint16_t frame, EfxTarget at, int16_t frames) {
  return Row(rule, frame, kEfxActFlash, at, &kFlashBgWhiteLayer.header, frames);
}
constexpr EfxTimelineRow MagicQuake(EfxDistanceRule rule, uint16_t frame, EfxTarget at, int16_t frames,
                                    int16_t preset) {
  return Row(rule, frame, kEfxActMagicQuake, at, nullptr, frames, preset);
}

// The window's rest shake for `frames` frames in `mode`, then the second
// raster for `twobai` frames (0: none), at `at`.
constexpr EfxTimelineRow RestWin(EfxDistanceRule rule, uint16_t frame, EfxTarget at, int16_t frames,
                                 int16_t mode, int16_t twobai = 0) {
  return Row(rule, frame, kEfxActRestWin, at, nullptr, frames, mode, twobai);
}

// The row for the variants of the mask only.
constexpr EfxTimelineRow For(uint8_t variants, EfxTimelineRow row) {
  row.variants = variants;
  return row;
}
// The row only in distance mode 0, or only in the others (frame 0 never
// comes: the first step is frame 1).
constexpr EfxTimelineRow NearOnly(EfxTimelineRow row) {
  row.nearFrame = row.frame;
  row.frame = 0;
  row.rule = kEfxFrameNearColumn;
  return row;
}
constexpr EfxTimelineRow FarOnly(EfxTimelineRow row) {
  row.nearFrame = 0;
  row.rule = kEfxFrameNearColumn;
  return row;
}

}  // namespace efx_rows
