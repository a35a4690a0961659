// The audio stream the sound-chip synthesis pushes into: 48,000 Hz, two
// channels, signed 16-bit, on the default playback device.
#pragma once

bool OpenAudioOutput();  // running at once; false logs "no sound: %s"
void CloseAudioOutput();
bool HasAudioOutput();
void PauseAudioOutput();  // the device stops and the queue is dropped
void ResumeAudioOutput();
void SetAudioOutputGain(float gain);
