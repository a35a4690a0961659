// The sound room's song list: the songs in the order the grid shows them,
// each with its length and its name text.
#pragma once

#include <cstdint>

struct SoundRoomState;

struct SoundRoomSong {
  int32_t song;                               // -1 ends the list
  uint32_t frames;                            // length of one play-through
  bool (*unlockTest)(const SoundRoomState*);  // lists the song when true; null for none
  uint32_t nameId;
  uint32_t zero;
};

constexpr int kSoundRoomSongCount = 69;

// kSoundRoomSongCount songs, then the end entry.
extern const SoundRoomSong kSoundRoomSongs[kSoundRoomSongCount + 1];
