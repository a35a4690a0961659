// The sound room: the game's songs as a numbered grid, the heard share in
// percent, a chosen song played, and a random play mode with a player bar,
// the elapsed time and two level meters fed from the sound mixer.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

constexpr int kSoundRoomPlaylistSize = 128;
constexpr uint8_t kSoundRoomPlaylistEmpty = 0xFF;
constexpr int kSoundRoomMeterHistory = 49;
constexpr int kSoundRoomMeterSamples = 224;  // read from each mixing buffer a frame

// The user area of the sound room process.
struct SoundRoomState {
  uint16_t scroll;   // pixels; a multiple of 16 when still
  uint16_t elapsed;  // frames since the playing song started; 0: nothing plays
  uint8_t unlockedByTest;
  uint8_t randomPlay;
  uint8_t playlistPos;
  int8_t playing;  // table position; -1 at start
  uint8_t percent;
  uint8_t cursor;
  uint8_t cellCount;
  int8_t scrollDir;  // 0 still, 1 down, -1 up
  uint8_t scrollSpeed;
  uint8_t panelFrame;
  uint8_t panelOpen;  // 0..24
  int8_t panelY;
  int8_t meterX;
  int8_t gridShift;
  uint8_t waitingNext;
  uint32_t listed[4];  // bit k: table position k is listed
};

extern uint8_t gSoundRoomPlaylist[kSoundRoomPlaylistSize];
extern uint8_t gSoundRoomMeters[2][kSoundRoomMeterHistory];  // newest last

extern const ProcCommand kSoundRoomScript[];
extern const ProcCommand kSoundRoomNextSongScript[];

void StartSoundRoom(Proc* parent);  // a blocking child
int CountSoundRoomSongs();          // the songs of the table

// The listed songs, the percent and the cells shown, from the heard-song
// record of save memory.
void BuildSoundRoomList(SoundRoomState* room);
bool IsSoundRoomPositionListed(const SoundRoomState* room, int position);
// The listed positions in shuffled order, seeded by the play clock; the
// playlist position is set to the cursor's song. Nothing happens when no
// song is listed (false).
bool ShuffleSoundRoomPlaylist(SoundRoomState* room);
// The shuffle, the first song started and the playlist advanced.
void BuildShufflePlaylist(Proc* room);
// The position after (direction 1) or before (-1) `from` that is listed;
// -1 when none is.
int NextListedSoundRoomPosition(const SoundRoomState* room, int from, int direction);

// A level meter's reading of one frame's samples of mixing buffer 0 or 1.
int SoundMeterReading(const uint8_t* samples, int count, int buffer);
void PushMeterSample(int meter, int value);
void ResetLevelMeters();

// Placement of the player bar's pieces.
int SoundRoomMarkerX(int elapsed, int length);

// The player panel's texts, in the room's sprite font: the song name line
// as five 32-pixel sprites from x 36 and a sixth of 16 after them, so that
// the whole of the 176 pixels the name is centred in shows; the elapsed time
// at x 48.
constexpr int kSoundRoomNameSprites = 5;
constexpr int kSoundRoomNameX = 36;
constexpr int kSoundRoomElapsedX = 48;
constexpr int kElapsedTimeChars = 5;             // "M:SS" and its end
void DrawSoundRoomSongName(int position);        // centred in 176 pixels; -1: the no-name message
void FormatElapsedTime(int frames, char* text);  // M:SS: minutes as one digit
void DrawElapsedTime(int x, int y, int frames);  // redrawn as the seconds change
