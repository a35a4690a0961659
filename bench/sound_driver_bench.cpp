// One vertical blank of the sound driver with every channel busy: nine
// players sequencing at double tempo with pitch modulation, twelve resampled
// sample channels and the four tone channels. Goal: under 30 us.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "engine/sound/tone_channels.h"
#include "port/core/fresh_state.h"
#include "tests/harness/song_writer.h"

namespace {

// A track that holds one note for ever while its LFO bends it every tick.
TrackWriter HeldNote(int voice, int key) {
  TrackWriter track;
  track.Command(song::kVoice, {uint8_t(voice)})
      .Command(song::kVolume, {100})
      .Command(song::kTempo, {150})
      .Command(song::kLfoSpeed, {24})
      .Command(song::kModDepth, {40})
      .Note(0, key, 100);
  // The label comes after the note, so the loop repeats only the wait of 96. The settings and the
  // note itself run once, and the note is never struck again.
  const TrackWriter::Label again = track.Here();
  track.Wait(96).Jump(again);
  return track;
}

// Installs the song data before the driver starts, then runs ten untimed frames with the same two
// calls as the timed loop, so timing begins with the songs under way.
void SetUpBusyDriver() {
  EnsureConsoleReady();
  ResetGameState();
  RomBuilder rom;
  SongWriter songs(rom);
  songs.SetAllPlayers();
  std::vector<int8_t> samples(1024);
  // The values stay within -100 to 99 and so fit a signed byte: i = 5 gives 185 - 100 = 85, i = 6
  // wraps to 22 - 100 = -78.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int8_t>((i * 37) % 200 - 100);
  const uint32_t wave = songs.AddWave(samples, 11025, true);
  const std::vector<uint8_t> toneWave(16, 0x9C);
  const uint32_t toneWaveAddress = songs.AddBytes(toneWave);
  // HeldNote's voice argument is an index into this table, so the order matters: 0 is the sample
  // voice, 1 to 4 are the tone voices.
  const VoiceRecord table[] = {
      SampleVoice(wave),
      ToneVoice(1, 2, 1, 2, 10, 3),
      ToneVoice(2, 1, 1, 2, 10, 3),
      ToneVoice(3, toneWaveAddress, 1, 2, 10, 3),
      ToneVoice(4, 0, 1, 2, 10, 3),
  };
  const uint32_t voices = songs.AddVoices(table);

  // Eight and four one-note tracks on voice 0 ask for twelve sample notes, one per sample channel.
  std::vector<TrackWriter> music(8), more(4), squares(2), waveAndNoise(2);
  for (int i = 0; i < 8; ++i) music[i] = HeldNote(0, 40 + 3 * i);
  for (int i = 0; i < 4; ++i) more[i] = HeldNote(0, 70 + 2 * i);
  squares[0] = HeldNote(1, 60);
  squares[1] = HeldNote(2, 64);
  waveAndNoise[0] = HeldNote(3, 67);
  waveAndNoise[1] = HeldNote(4, 50);
  songs.SetSong(1, songs.AddSong(music, voices), 0);
  songs.SetSong(2, songs.AddSong(more, voices), 1);
  songs.SetSong(3, songs.AddSong(squares, voices), 2);
  songs.SetSong(4, songs.AddSong(waveAndNoise, voices), 3);
  rom.Install();

  SoundInit();
  SetSoundMode(0xC00);  // all twelve sample channels
  for (int id = 1; id <= 4; ++id) StartSong(id);
  for (int frame = 0; frame < 10; ++frame) {
    RestartSoundDmaOnVBlank();
    SoundVSync();
  }
}

void BM_SoundVerticalBlankAllChannels(benchmark::State& state) {
  SetUpBusyDriver();
  for (auto _ : state) {
    RestartSoundDmaOnVBlank();
    SoundVSync();
    benchmark::ClobberMemory();
  }
  // Counted after timing to show the load: below 12 sample or 4 tone channels, the time covers
  // less than the full work.
  int active = 0;
  for (const MixChannel& channel : CurrentSoundArea()->channels)
    active += (channel.status & kChannelActive) != 0;
  state.counters["sample_channels"] = active;
  int tones = 0;
  for (const MixChannel& channel : gToneChannels) tones += (channel.status & kChannelActive) != 0;
  state.counters["tone_channels"] = tones;
}
BENCHMARK(BM_SoundVerticalBlankAllChannels)->Unit(benchmark::kMicrosecond);

}  // namespace
