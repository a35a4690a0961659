// Connects the sound-chip synthesis to the media library's audio stream the
// platform shell opened (48 kHz, signed 16-bit stereo, push mode).
#pragma once

struct SDL_AudioStream;

// Null disconnects: frames are then synthesised and dropped.
void ConnectAudioStream(SDL_AudioStream* stream);
