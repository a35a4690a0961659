// An observer of the loads that write into video RAM, for tests that check
// which load owns each tile. The program never installs one: a load then
// costs a null test. Loads name themselves with a VideoWriterScope; the
// port's copies, transfers and decompressors report their destinations.
#pragma once

#include <cstdint>

// Who wrote: a kind ("text line", "face", a copy routine) and an instance
// that tells loads of one kind apart (a text line's first tile, the caller's
// code address). Two writes with equal kind and instance are one load.
struct VideoWriter {
  const char* kind;
  uintptr_t instance;
};

using VideoWriteObserver = void (*)(uintptr_t destination, uint32_t bytes, VideoWriter writer);

extern VideoWriteObserver gVideoWriteObserver;  // null in the program
extern VideoWriter gVideoWriter;                // the load under way; kind null: none

// Reports a write of `bytes` at `destination` (any address; the observer
// keeps what falls in video RAM) by the load under way, or by `fallback`
// when none named itself.
inline void NoteVideoWrite(const void* destination, uint32_t bytes, VideoWriter fallback) {
  if (gVideoWriteObserver) {
    gVideoWriteObserver(reinterpret_cast<uintptr_t>(destination), bytes,
                        gVideoWriter.kind ? gVideoWriter : fallback);
  }
}

// Names the load under way for the writes inside it; an enclosing load that
// already named itself keeps its name.
class VideoWriterScope {
 public:
  VideoWriterScope(const char* kind, uintptr_t instance) : saved_(gVideoWriter) {
    if (gVideoWriteObserver && !saved_.kind) gVideoWriter = {kind, instance};
  }
  explicit VideoWriterScope(VideoWriter writer) : VideoWriterScope(writer.kind, writer.instance) {}
  ~VideoWriterScope() { gVideoWriter = saved_; }
  VideoWriterScope(const VideoWriterScope&) = delete;
  VideoWriterScope& operator=(const VideoWriterScope&) = delete;

 private:
  VideoWriter saved_;
};

// Reports the map entries a map writer put between `first` and `last`
// (both written): kind "map", the caller's code address as instance.
#define KVD_NOTE_MAP_WRITE(first, last)                                                                    \
  NoteVideoWrite(                                                                                          \
      (first),                                                                                             \
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>((last) + 1) - reinterpret_cast<uintptr_t>(first)), \
      {"map", KVD_CALLER_ADDRESS})

// The code address a loader was called from: the load's identity when the
// caller names none.
#define KVD_CALLER_ADDRESS \
  reinterpret_cast<uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0)))

// An observer of the routines that draw sprites, for tests that tell a
// pointer, a marker or an arrow by what draws it rather than by the tiles it
// reads. A drawing routine names itself with a SpriteDrawerScope; the sprite
// table's writer reports the entries each drawer filled (`uploadedTo` 0),
// and its upload where a run of entries went in sprite attribute memory
// (`drawer` null). The program never installs one.
using SpriteDrawObserver = void (*)(uint32_t firstEntry, int count, const char* drawer, uint32_t uploadedTo);

extern SpriteDrawObserver gSpriteDrawObserver;  // null in the program
extern const char* gSpriteDrawer;               // the drawing routine under way; null: none named

// Names the sprite drawing under way; the innermost drawer names the
// sprites it queues (a hand a list's routine draws is the hand).
class SpriteDrawerScope {
 public:
  explicit SpriteDrawerScope(const char* name) : saved_(gSpriteDrawer) {
    if (gSpriteDrawObserver) gSpriteDrawer = name;
  }
  ~SpriteDrawerScope() { gSpriteDrawer = saved_; }
  SpriteDrawerScope(const SpriteDrawerScope&) = delete;
  SpriteDrawerScope& operator=(const SpriteDrawerScope&) = delete;

 private:
  const char* saved_;
};

// Names the enclosing routine as the drawer of the sprites it queues.
#define KVD_SPRITE_DRAWER() SpriteDrawerScope kvdSpriteDrawer(__func__)
