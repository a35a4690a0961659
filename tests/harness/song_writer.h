// Writes synthetic songs into a RomBuilder: waves, voice tables, track byte
// sequences with labels, song headers and the song and player tables the
// sound driver reads. No data of any real cartridge is ever used.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/sound/records.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

// Status bytes of the track format.
namespace song {
constexpr uint8_t kEnd = 0xB1;
constexpr uint8_t kJump = 0xB2;
constexpr uint8_t kCall = 0xB3;
constexpr uint8_t kReturn = 0xB4;
constexpr uint8_t kRepeat = 0xB5;
constexpr uint8_t kMemoryAccess = 0xB9;
constexpr uint8_t kPriority = 0xBA;
constexpr uint8_t kTempo = 0xBB;
constexpr uint8_t kKeyShift = 0xBC;
constexpr uint8_t kVoice = 0xBD;
constexpr uint8_t kVolume = 0xBE;
constexpr uint8_t kPan = 0xBF;
constexpr uint8_t kBend = 0xC0;
constexpr uint8_t kBendRange = 0xC1;
constexpr uint8_t kLfoSpeed = 0xC2;
constexpr uint8_t kLfoDelay = 0xC3;
constexpr uint8_t kModDepth = 0xC4;
constexpr uint8_t kModType = 0xC5;
constexpr uint8_t kTune = 0xC8;
constexpr uint8_t kWriteRegister = 0xCC;
constexpr uint8_t kExtended = 0xCD;
constexpr uint8_t kEndTie = 0xCE;
constexpr uint8_t kTie = 0xCF;
}  // namespace song

// One track's byte sequence. Labels may be used before they are bound.
class TrackWriter {
 public:
  struct Label {
    int index;
  };

  Label NewLabel();
  TrackWriter& Bind(Label label);
  Label Here();  // a new label bound at the current position

  TrackWriter& Bytes(std::initializer_list<uint8_t> bytes);
  TrackWriter& Command(uint8_t status, std::initializer_list<uint8_t> data = {});
  // Waits of any length, written as as many wait bytes as it takes.
  TrackWriter& Wait(int ticks);
  // A note of `length` ticks (0: a tie); a length between the table's entries
  // gets an extra gate byte. Optional data is written up to the last one given.
  TrackWriter& Note(int length, int key = -1, int velocity = -1);
  TrackWriter& End() { return Command(song::kEnd); }
  TrackWriter& Jump(Label target) { return Branch(song::kJump, {}, target); }
  TrackWriter& Call(Label target) { return Branch(song::kCall, {}, target); }
  TrackWriter& Repeat(int count, Label target) { return Branch(song::kRepeat, {uint8_t(count)}, target); }
  TrackWriter& MemoryAccess(int op, int index, int value) {
    return Command(song::kMemoryAccess, {uint8_t(op), uint8_t(index), uint8_t(value)});
  }
  TrackWriter& MemoryJump(int op, int index, int value, Label target) {
    return Branch(song::kMemoryAccess, {uint8_t(op), uint8_t(index), uint8_t(value)}, target);
  }
  // A status byte followed by an absolute 32-bit address.
  TrackWriter& CommandWithAddress(uint8_t status, std::initializer_list<uint8_t> data, uint32_t address);

  size_t Size() const { return bytes_.size(); }
  // The bytes as they are when placed at `address`.
  std::vector<uint8_t> Resolve(uint32_t address) const;

 private:
  TrackWriter& Branch(uint8_t status, std::initializer_list<uint8_t> data, Label target);
  struct Fixup {
    size_t offset;
    int label;
  };
  std::vector<uint8_t> bytes_;
  std::vector<long> labels_;  // offset, or -1 while unbound
  std::vector<Fixup> fixups_;
};

// 12-byte voice records.
VoiceRecord SampleVoice(uint32_t wave, uint8_t attack = 255, uint8_t decay = 0, uint8_t sustain = 255,
                        uint8_t release = 0);
VoiceRecord FixedRateVoice(uint32_t wave, uint8_t attack = 255, uint8_t decay = 0, uint8_t sustain = 255,
                           uint8_t release = 0);
VoiceRecord ToneVoice(int channel, uint32_t dutyOrWave, uint8_t attack, uint8_t decay, uint8_t sustain,
                      uint8_t release, uint8_t length = 0, uint8_t sweep = 0);
VoiceRecord KeySplitVoice(uint32_t subVoices, uint32_t keyTable);
VoiceRecord RhythmVoice(uint32_t subVoices);

class SongWriter {
 public:
  explicit SongWriter(RomBuilder& rom) : rom_(rom) {}

  // A wave of signed samples that plays at `sampleRate` Hz for key 60.
  uint32_t AddWave(std::span<const int8_t> samples, uint32_t sampleRate, bool loops = false,
                   uint32_t loopStart = 0);
  uint32_t AddVoices(std::span<const VoiceRecord> voices);
  uint32_t AddBytes(std::span<const uint8_t> bytes) { return rom_.Add(bytes); }
  uint32_t AddTrack(const TrackWriter& track);
  uint32_t AddSong(std::span<const TrackWriter> tracks, uint32_t voiceTable, uint8_t priority = 0,
                   uint8_t reverb = 0);

  void SetSong(int id, uint32_t header, int player);
  void SetPlayer(int index, int trackCount, bool priorityTest = false);
  // Every player with as many tracks as its array has room for.
  void SetAllPlayers();

 private:
  RomBuilder& rom_;
};

// Sound driver tests: a ROM with every player and room for songs, installed
// by Boot together with the sound set-up.
class SoundDriverTest : public ConsoleTest {
 protected:
  void SetUp() override;
  void Boot();      // installs the ROM and runs SoundInit
  void RunFrame();  // the vertical blank's two sound steps
  void RunFrames(int count);
  SoundArea& Area() { return *CurrentSoundArea(); }
  // The segment of buffer A or B that the last mix wrote.
  const int8_t* MixedA();
  const int8_t* MixedB();
  int SamplesPerFrame() { return static_cast<int>(Area().samplesPerFrame); }
  // Appends one frame of chunks, taken as the port's synthesis takes them.
  void TakeFrameOfChunks(std::vector<int8_t>& a, std::vector<int8_t>& b);
  // A song of `tracks` with `voices` as song `id` on `player`.
  uint32_t AddSong(int id, int player, std::initializer_list<TrackWriter> tracks, uint8_t priority = 0);

  RomBuilder rom;
  SongWriter songs{rom};
  uint32_t voices = 0;  // voice table of AddSong's songs
};
