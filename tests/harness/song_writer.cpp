/*
 * Assembles songs in ROM and steps the sound driver over them. A TrackWriter collects a track's
 * bytes with its branch targets left blank, because they are absolute addresses; SongWriter
 * allocates the room first and then has the track resolved for that place. Songs and players
 * become known to the driver through table entries, which SoundDriverTest fills before a test
 * boots and runs frames. Mistakes in a track are reported as test failures without stopping the
 * writing.
 */
#include "tests/harness/song_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "engine/sound/sequencer.h"

namespace {

constexpr uint8_t kFirstWait = 0x80;

// Index of the longest table entry of at most `ticks`.
int LongestWaitIndex(int ticks) {
  int best = 0;
  for (int i = 0; i < kSongWaitCount; ++i) {
    if (kSongWaitTicks[i] <= ticks) best = i;
  }
  return best;
}

// Overwrites four bytes that must already exist. Copying allows any offset, as commands leave
// addresses unaligned; the byte order is the host's.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

// The label is an index into this writer's own list, so it means nothing to another TrackWriter.
TrackWriter::Label TrackWriter::NewLabel() {
  labels_.push_back(-1);
  return {static_cast<int>(labels_.size() - 1)};
}

// The label names the byte written next. Binding it again moves every branch to it, earlier ones
// included, since targets are looked up in Resolve.
TrackWriter& TrackWriter::Bind(Label label) {
  labels_[label.index] = static_cast<long>(bytes_.size());
  return *this;
}

TrackWriter::Label TrackWriter::Here() {
  const Label label = NewLabel();
  Bind(label);
  return label;
}

TrackWriter& TrackWriter::Bytes(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes);
  return *this;
}

TrackWriter& TrackWriter::Command(uint8_t status, std::initializer_list<uint8_t> data) {
  bytes_.push_back(status);
  return Bytes(data);
}

// Takes the longest wait that fits until nothing is left; zero or negative ticks write nothing.
// Each round must find an entry of at least one tick, or the loop would not end.
TrackWriter& TrackWriter::Wait(int ticks) {
  while (ticks > 0) {
    const int index = LongestWaitIndex(ticks);
    bytes_.push_back(static_cast<uint8_t>(kFirstWait + index));
    ticks -= kSongWaitTicks[index];
  }
  return *this;
}

// The status byte counts up from the tie by table index, and the ticks the entry falls short by go
// into the gate byte. If the table had 24 and then 28, a length of 26 would be written as 24 with
// an extra 2.
TrackWriter& TrackWriter::Note(int length, int key, int velocity) {
  const int index = LongestWaitIndex(length);
  const int extra = length - kSongWaitTicks[index];
  bytes_.push_back(static_cast<uint8_t>(song::kTie + index));
  // The data bytes carry no tags, only their order: key, velocity, gate. A velocity without a key
  // would stand in the key's place.
  if (key < 0 && (velocity >= 0 || extra > 0)) ADD_FAILURE() << "a note's data bytes are written in order";
  if (key >= 0) bytes_.push_back(static_cast<uint8_t>(key));
  if (velocity >= 0) bytes_.push_back(static_cast<uint8_t>(velocity));
  if (extra > 0) {
    if (velocity < 0) ADD_FAILURE() << "an extra gate byte needs the key and velocity before it";
    bytes_.push_back(static_cast<uint8_t>(extra));
  }
  return *this;
}

// The fixup is noted after the status and data, so it points at the first of the four blank bytes.
// A Jump written at offset 10 has its fixup at 11 and ends at 15; a Repeat's count byte moves both
// on by one. With the blanks in place, Size is right before any address is known.
TrackWriter& TrackWriter::Branch(uint8_t status, std::initializer_list<uint8_t> data, Label target) {
  Command(status, data);
  fixups_.push_back({bytes_.size(), target.index});
  bytes_.insert(bytes_.end(), 4, 0);
  return *this;
}

// The address is final here and gets no fixup, so it stays the same wherever the track is placed.
TrackWriter& TrackWriter::CommandWithAddress(uint8_t status, std::initializer_list<uint8_t> data,
                                             uint32_t address) {
  Command(status, data);
  bytes_.insert(bytes_.end(), 4, 0);
  PutWord(bytes_, bytes_.size() - 4, address);
  return *this;
}

// Patches a copy, so one track can be placed several times. A label bound at offset 3 becomes
// 0x08001003 for a track at 0x08001000. An unbound label fails the test but is still written, as
// the address one byte before the track.
std::vector<uint8_t> TrackWriter::Resolve(uint32_t address) const {
  std::vector<uint8_t> bytes = bytes_;
  for (const Fixup& fixup : fixups_) {
    const long offset = labels_[fixup.label];
    if (offset < 0) ADD_FAILURE() << "label " << fixup.label << " is never bound";
    PutWord(bytes, fixup.offset, address + static_cast<uint32_t>(offset));
  }
  return bytes;
}

VoiceRecord SampleVoice(uint32_t wave, uint8_t attack, uint8_t decay, uint8_t sustain, uint8_t release) {
  return {0, 60, 0, 0, wave, attack, decay, sustain, release};
}

VoiceRecord FixedRateVoice(uint32_t wave, uint8_t attack, uint8_t decay, uint8_t sustain, uint8_t release) {
  return {kVoiceFixedRate, 60, 0, 0, wave, attack, decay, sustain, release};
}

// The channel number takes the place of the voice type, and the duty or wave that of the sample's
// address.
VoiceRecord ToneVoice(int channel, uint32_t dutyOrWave, uint8_t attack, uint8_t decay, uint8_t sustain,
                      uint8_t release, uint8_t length, uint8_t sweep) {
  return {static_cast<uint8_t>(channel), 60, length, sweep, dutyOrWave, attack, decay, sustain, release};
}

// A key split has no envelope of its own: its key table's address fills the four envelope bytes,
// from attack through release.
VoiceRecord KeySplitVoice(uint32_t subVoices, uint32_t keyTable) {
  VoiceRecord voice{kVoiceKeySplit, 0, 0, 0, subVoices, 0, 0, 0, 0};
  std::memcpy(&voice.attack, &keyTable, sizeof keyTable);
  return voice;
}

VoiceRecord RhythmVoice(uint32_t subVoices) { return {kVoiceRhythm, 0, 0, 0, subVoices, 0, 0, 0, 0}; }

// Needs at least one sample, and a looping wave's `loopStart` must lie inside the samples, as the
// closing sample is read from there.
uint32_t SongWriter::AddWave(std::span<const int8_t> samples, uint32_t sampleRate, bool loops,
                             uint32_t loopStart) {
  // The rate is stored times 1024, so 8000 Hz becomes 8192000; from 4194304 Hz on the product no
  // longer fits 32 bits. The size leaves out the extra sample.
  const WaveHeader header{0, static_cast<uint16_t>(loops ? kWaveLoops : 0), sampleRate * 1024, loopStart,
                          static_cast<uint32_t>(samples.size())};
  // One sample more than the size: interpolation reads one past the end.
  const uint32_t address = rom_.Allocate(sizeof header + samples.size() + 1);
  rom_.PutRecord(address, header);
  rom_.PutBytes(address + sizeof header, {reinterpret_cast<const uint8_t*>(samples.data()), samples.size()});
  // The extra sample is what follows the last one in playback: the loop's first sample, or the
  // last one held, so that interpolation at the end makes no jump.
  rom_.Put8(address + sizeof header + static_cast<uint32_t>(samples.size()),
            static_cast<uint8_t>(loops ? samples[loopStart] : samples.back()));
  return address;
}

uint32_t SongWriter::AddVoices(std::span<const VoiceRecord> voices) {
  return rom_.Add({reinterpret_cast<const uint8_t*>(voices.data()), voices.size_bytes()});
}

// The room comes first, because Resolve needs the address the track will have.
uint32_t SongWriter::AddTrack(const TrackWriter& track) {
  const uint32_t address = rom_.Allocate(track.Size());
  rom_.PutBytes(address, track.Resolve(address));
  return address;
}

// Tracks are placed before the header, whose tail lists their start addresses in the order given.
// The count is one byte, so more than 255 tracks would wrap.
uint32_t SongWriter::AddSong(std::span<const TrackWriter> tracks, uint32_t voiceTable, uint8_t priority,
                             uint8_t reverb) {
  std::vector<uint32_t> starts;
  for (const TrackWriter& track : tracks) starts.push_back(AddTrack(track));
  const SongHeader header{static_cast<uint8_t>(tracks.size()), 0, priority, reverb, voiceTable};
  const uint32_t address = rom_.Allocate(sizeof header + 4 * starts.size());
  rom_.PutRecord(address, header);
  for (size_t i = 0; i < starts.size(); ++i) rom_.Put32(address + sizeof header + 4 * i, starts[i]);
  return address;
}

void SongWriter::SetSong(int id, uint32_t header, int player) {
  rom_.PutRecord(kSongTableAddress + sizeof(SongTableEntry) * id,
                 SongTableEntry{header, static_cast<uint16_t>(player), 0});
}

void SongWriter::SetPlayer(int index, int trackCount, bool priorityTest) {
  rom_.PutRecord(kPlayerTableAddress + sizeof(PlayerTableEntry) * index,
                 PlayerTableEntry{0, 0, static_cast<uint8_t>(trackCount), 0, priorityTest, 0});
}

void SongWriter::SetAllPlayers() {
  for (int i = 0; i < kMusicPlayerCount; ++i) SetPlayer(i, kMusicPlayerSlots[i].room);
}

// The player table is filled before the test body runs, so a test can still change a player with
// SetPlayer ahead of Boot.
void SoundDriverTest::SetUp() {
  ConsoleTest::SetUp();
  songs.SetAllPlayers();
}

// The ROM goes in first, so that the driver's set-up already finds the tables in it.
void SoundDriverTest::Boot() {
  rom.Install();
  SoundInit();
}

void SoundDriverTest::RunFrame() {
  RestartSoundDmaOnVBlank();
  SoundVSync();
}

void SoundDriverTest::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

const int8_t* SoundDriverTest::MixedA() {
  const SoundArea& area = Area();
  // The countdown is turned into the segment's index. With 7 frames per buffer, a countdown of 7
  // gives segment 1, 2 gives 6, and 1 or 0 gives segment 0.
  const int segment = area.frameCountdown > 1 ? area.framesPerBuffer - area.frameCountdown + 1 : 0;
  return area.mixBufferA + segment * area.samplesPerFrame;
}

// Whole chunks of 16 samples only: 224 samples a frame make 14. A failed take leaves just this
// function, so the caller goes on with shorter vectors.
void SoundDriverTest::TakeFrameOfChunks(std::vector<int8_t>& a, std::vector<int8_t>& b) {
  for (int chunk = 0; chunk < SamplesPerFrame() / 16; ++chunk) {
    const int8_t* chunkA = nullptr;
    const int8_t* chunkB = nullptr;
    ASSERT_TRUE(TakeMixedSoundChunk(&chunkA, &chunkB));
    a.insert(a.end(), chunkA, chunkA + 16);
    b.insert(b.end(), chunkB, chunkB + 16);
  }
}

// Buffer B lies a fixed distance behind A, so the same segment serves both.
const int8_t* SoundDriverTest::MixedB() { return MixedA() + kMixBufferSize; }

// Uses `voices` as it is at the call; set it before adding the song.
uint32_t SoundDriverTest::AddSong(int id, int player, std::initializer_list<TrackWriter> tracks,
                                  uint8_t priority) {
  const uint32_t header = songs.AddSong(std::span(tracks.begin(), tracks.size()), voices, priority);
  songs.SetSong(id, header, player);
  return header;
}
