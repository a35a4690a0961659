// The sound driver's records, the fixed addresses they live at and the sound
// registers the driver writes. The records keep addresses in 32-bit fields, as
// the songs and the driver's own tables do: this works because the program is
// linked below 4 GB, and SoundAddress checks it in debug and sanitizer builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define KVD_CHECK_SOUND_ADDRESSES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVD_CHECK_SOUND_ADDRESSES 1
#endif
#endif

// ---------------------------------------------------------------------------
// Addresses in 32-bit fields.

[[noreturn]] void SoundAddressTooWide(uintptr_t address);

// The one way native addresses enter a sound record.
inline uint32_t SoundAddress(uintptr_t address) {
#ifdef KVD_CHECK_SOUND_ADDRESSES
  if (address > UINT32_MAX) SoundAddressTooWide(address);
#endif
  return static_cast<uint32_t>(address);
}
inline uint32_t SoundAddress(const void* record) { return SoundAddress(reinterpret_cast<uintptr_t>(record)); }
template <typename Result, typename... Args>
inline uint32_t SoundAddress(Result (*routine)(Args...)) {
  return SoundAddress(reinterpret_cast<uintptr_t>(routine));
}

template <typename T>
inline T* SoundPointer(uint32_t address) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}
template <typename Routine>
inline Routine SoundRoutine(uint32_t address) {
  return reinterpret_cast<Routine>(static_cast<uintptr_t>(address));
}

// Song data below external RAM is not memory: it reads as zero.
constexpr uint32_t kSongDataFloor = kEwramBase;

// Songs, their tracks and voices are followed only where the console has
// memory: work RAM, and the ROM up to the end of the dump. Anywhere else
// (a damaged ROM's table, a wild jump in a track) reads as zero.
inline bool IsSoundRam(uint32_t address, size_t size) {
  return address >= kSongDataFloor && address < kRomBase &&
         ConsoleBytesToRegionEnd(SoundPointer<const void>(address)) >= size;
}
inline bool IsSongData(uint32_t address, size_t size) {
  return address >= kRomBase ? IsRomRange(address, size) : IsSoundRam(address, size);
}

inline uint8_t ReadSongByte(uint32_t address) {
  return IsSongData(address, 1) ? *SoundPointer<const uint8_t>(address) : 0;
}
inline uint32_t ReadSongWord(uint32_t address) {
  if (!IsSongData(address, 4)) return 0;
  uint32_t value;
  std::memcpy(&value, SoundPointer<const void>(address), sizeof value);
  return value;
}
template <typename Record>
inline Record ReadSongRecord(uint32_t address) {
  Record record{};
  if (IsSongData(address, sizeof record))
    std::memcpy(&record, SoundPointer<const void>(address), sizeof record);
  return record;
}

// ---------------------------------------------------------------------------
// Records.

constexpr uint32_t kSoundIdentIdle = 0x68736D53;
constexpr uint32_t kSoundIdentBusy = 0x68736D54;
constexpr uint32_t kSoundIdentBlocked = 10;  // added while the sound DMA is off

// Channel status bits.
constexpr uint8_t kChannelStart = 0x80;
constexpr uint8_t kChannelRelease = 0x40;
constexpr uint8_t kChannelLoop = 0x10;
constexpr uint8_t kChannelEcho = 0x04;
constexpr uint8_t kChannelPhase = 0x03;  // 3 attack, 2 decay, 1 sustain, 0 release
constexpr uint8_t kChannelActive = 0xC7;
// A tone channel's update flags: registers to write at the next update.
constexpr uint8_t kPsgUpdateVolume = 1;
constexpr uint8_t kPsgUpdateFrequency = 2;
// Channel type bits.
constexpr uint8_t kChannelToneNumber = 0x07;
constexpr uint8_t kChannelFixedRate = 0x08;

// One sample channel, or one of the four tone channels.
struct MixChannel {
  uint8_t status;      // 0x00
  uint8_t type;        // 0x01
  uint8_t volumeA;     // 0x02
  uint8_t volumeB;     // 0x03
  uint8_t attack;      // 0x04
  uint8_t decay;       // 0x05
  uint8_t sustain;     // 0x06
  uint8_t release;     // 0x07
  uint8_t key;         // 0x08
  uint8_t envelope;    // 0x09: 0..255; a tone channel's level
  uint8_t envVolumeA;  // 0x0A
  uint8_t envVolumeB;  // 0x0B
  uint8_t echoVolume;  // 0x0C
  uint8_t echoLength;  // 0x0D
  uint8_t gateTime;    // 0x0E
  uint8_t midiKey;     // 0x0F
  uint8_t velocity;    // 0x10
  uint8_t priority;    // 0x11
  int8_t rhythmPan;    // 0x12
  // Tone channels only.
  uint8_t psgGoal;         // 0x13
  uint8_t psgCounter;      // 0x14
  uint8_t psgSustainGoal;  // 0x15
  uint8_t psgControl;      // 0x16: length-enable and restart bits, frequency high bits
  uint8_t psgRouting;      // 0x17
  uint8_t psgRoutingMask;  // 0x18
  uint8_t psgUpdate;       // 0x19: 1 volume, 2 frequency
  uint8_t psgLength;       // 0x1A
  uint8_t psgSweep;        // 0x1B: sweep or duty byte
  uint32_t psgLoadedWave;  // 0x1C: tone channel 3's wave last loaded
  int32_t count;           // 0x20
  uint32_t fraction;       // 0x24: 1/2^23 of a sample
  uint32_t frequency;      // 0x28
  uint32_t wave;           // 0x2C: wave header; a tone channel's duty or wave
  uint32_t current;        // 0x30
  uint32_t track;          // 0x34: owning SongTrack, 0 when unowned
  uint32_t prev;           // 0x38
  uint32_t next;           // 0x3C
};
static_assert(sizeof(MixChannel) == 64);
static_assert(offsetof(MixChannel, count) == 0x20);
static_assert(offsetof(MixChannel, next) == 0x3C);

// Wave header in the ROM; the signed 8-bit samples follow it.
struct WaveHeader {
  uint16_t unused;
  uint16_t loopFlag;  // 0x4000 or more: the wave loops
  uint32_t baseFrequency;
  uint32_t loopStart;
  uint32_t size;
};
static_assert(sizeof(WaveHeader) == 16);
constexpr uint16_t kWaveLoops = 0x4000;

// Voice type bits.
constexpr uint8_t kVoiceToneNumber = 0x07;
constexpr uint8_t kVoiceFixedRate = 0x08;
constexpr uint8_t kVoiceKeySplit = 0x40;
constexpr uint8_t kVoiceRhythm = 0x80;

// One program of a song's voice table.
struct VoiceRecord {
  uint8_t type;
  uint8_t key;       // a rhythm sub-voice's key
  uint8_t length;    // tone: length byte
  uint8_t panSweep;  // tone: sweep or duty byte; rhythm sub-voice: pan when bit 7 is set
  uint32_t wave;     // wave header, tone duty or wave, or the sub-voice table
  uint8_t attack;    // a key-split voice keeps its key table address in these four
  uint8_t decay;
  uint8_t sustain;
  uint8_t release;
};
static_assert(sizeof(VoiceRecord) == 12);

// Track flag bits.
constexpr uint8_t kTrackEnabled = 0x80;
constexpr uint8_t kTrackStart = 0x40;
constexpr uint8_t kTrackVolumeForTrack = 0x01;     // TrackVolumePitch recomputes the track's values,
constexpr uint8_t kTrackVolumeForChannels = 0x02;  // then the channel update passes them on
constexpr uint8_t kTrackPitchForTrack = 0x04;
constexpr uint8_t kTrackPitchForChannels = 0x08;
constexpr uint8_t kTrackVolumeChanged = kTrackVolumeForTrack | kTrackVolumeForChannels;
constexpr uint8_t kTrackPitchChanged = kTrackPitchForTrack | kTrackPitchForChannels;
constexpr uint8_t kTrackChanged = kTrackVolumeChanged | kTrackPitchChanged;

struct SongTrack {
  uint8_t flags;              // 0x00
  uint8_t wait;               // 0x01
  uint8_t calls;              // 0x02
  uint8_t repeatCount;        // 0x03
  uint8_t gateTime;           // 0x04
  uint8_t key;                // 0x05
  uint8_t velocity;           // 0x06
  uint8_t runningStatus;      // 0x07
  int8_t keyOffset;           // 0x08
  uint8_t finePitch;          // 0x09
  int8_t keyShift;            // 0x0A
  int8_t keyShiftAdjust;      // 0x0B
  int8_t tune;                // 0x0C
  uint8_t pitchAdjust;        // 0x0D
  int8_t bend;                // 0x0E
  uint8_t bendRange;          // 0x0F
  uint8_t volumeA;            // 0x10
  uint8_t volumeB;            // 0x11
  uint8_t volume;             // 0x12
  uint8_t volumeAdjust;       // 0x13: 64 = normal
  int8_t pan;                 // 0x14
  int8_t panAdjust;           // 0x15
  int8_t modValue;            // 0x16
  uint8_t modDepth;           // 0x17
  uint8_t modType;            // 0x18: 0 pitch, 1 volume, 2 pan
  uint8_t lfoSpeed;           // 0x19
  uint8_t lfoPhase;           // 0x1A
  uint8_t lfoDelay;           // 0x1B
  uint8_t lfoDelayCountdown;  // 0x1C
  uint8_t priority;           // 0x1D
  uint8_t echoVolume;         // 0x1E
  uint8_t echoLength;         // 0x1F
  uint32_t channels;          // 0x20: first MixChannel of the track's list
  VoiceRecord voice;          // 0x24
  uint8_t unused[16];         // 0x30
  uint32_t position;          // 0x40
  uint32_t returnAddress[3];  // 0x44
};
static_assert(sizeof(SongTrack) == 80);
static_assert(offsetof(SongTrack, voice) == 0x24);
static_assert(offsetof(SongTrack, position) == 0x40);
constexpr size_t kSongTrackHeadSize = 64;  // what a song start clears
constexpr int kMaxTrackCalls = 3;

constexpr uint32_t kPlayerStopped = 0x80000000;  // status: paused or ended
constexpr uint32_t kPlayerTrackBits = 0x0000FFFF;

// Fade volume bits beside the volume in steps of 16.
constexpr uint16_t kFadePauses = 0x0001;
constexpr uint16_t kFadeIn = 0x0002;

struct MusicPlayer {
  uint32_t song;              // 0x00: song header, 0 = none
  uint32_t status;            // 0x04
  uint8_t trackCount;         // 0x08
  uint8_t priority;           // 0x09
  uint8_t command;            // 0x0A: status byte - 0xB1 being run
  uint8_t priorityTest;       // 0x0B
  uint32_t tickCount;         // 0x0C
  uint8_t unused[8];          // 0x10
  uint32_t memoryAccess;      // 0x18: the 16-byte memory-access area
  uint16_t tempo;             // 0x1C
  uint16_t tempoScale;        // 0x1E
  uint16_t tempoStep;         // 0x20
  uint16_t tempoAccumulator;  // 0x22
  uint16_t fadeInterval;      // 0x24
  uint16_t fadeCountdown;     // 0x26
  uint16_t fadeVolume;        // 0x28
  uint16_t pad;               // 0x2A
  uint32_t tracks;            // 0x2C
  uint32_t voiceTable;        // 0x30
  uint32_t ident;             // 0x34
  uint32_t chainRoutine;      // 0x38: the previous player's tick routine
  uint32_t chainArgument;     // 0x3C
};
static_assert(sizeof(MusicPlayer) == 64);
static_assert(offsetof(MusicPlayer, memoryAccess) == 0x18);
static_assert(offsetof(MusicPlayer, fadeVolume) == 0x28);
static_assert(offsetof(MusicPlayer, tracks) == 0x2C);
static_assert(offsetof(MusicPlayer, chainArgument) == 0x3C);

// Song header in the ROM; one track address per track follows it.
struct SongHeader {
  uint8_t trackCount;
  uint8_t unused;
  uint8_t priority;
  uint8_t reverb;  // bit 7: the low 7 bits become the driver's reverb
  uint32_t voiceTable;
};
static_assert(sizeof(SongHeader) == 8);

// Routines the sound area and players name by 32-bit address.
using SoundPlayerRoutine = void (*)(MusicPlayer* player);
using PsgUpdateRoutine = void (*)();
using PsgOffRoutine = void (*)(int toneChannel);
using PsgFrequencyRoutine = uint32_t (*)(int toneChannel, int key, int fine);
using NoteOnRoutine = void (*)(int noteIndex, MusicPlayer* player, SongTrack* track);
using TrackCommand = void (*)(MusicPlayer* player, SongTrack* track);

constexpr int kSampleChannelCount = 12;
constexpr int kToneChannelCount = 4;
constexpr int kMixBufferSize = 1584;

// The driver's central record.
struct SoundArea {
  uint32_t ident;
  uint8_t frameCountdown;
  uint8_t reverb;
  uint8_t maxChannels;
  uint8_t masterVolume;
  uint8_t frequencyIndex;
  uint8_t toneFrameCounter;
  uint8_t framesPerBuffer;
  uint8_t maxLines;
  uint32_t samplesPerFrame;
  uint32_t sampleRate;
  uint32_t stepScale;
  uint32_t psgChannels;         // MixChannel[4]
  uint32_t playerHook;          // SoundPlayerRoutine
  uint32_t playerHookArgument;  // MusicPlayer
  uint32_t psgUpdate;           // PsgUpdateRoutine
  uint32_t psgOff;              // PsgOffRoutine
  uint32_t psgFrequency;        // PsgFrequencyRoutine
  uint32_t commandTable;        // SoundCommandTable
  uint32_t noteOn;              // NoteOnRoutine
  uint32_t spareRoutine;        // PsgUpdateRoutine: the empty routine
  MixChannel channels[kSampleChannelCount];
  int8_t mixBufferA[kMixBufferSize];
  int8_t mixBufferB[kMixBufferSize];  // directly after buffer A
};
static_assert(offsetof(SoundArea, mixBufferB) == offsetof(SoundArea, mixBufferA) + kMixBufferSize);

// The sequencer's routine table: the commands 0xB1..0xCE, then the driver
// routines other routines call through it.
constexpr int kTrackCommandCount = 30;
constexpr uint8_t kFirstTrackCommand = 0xB1;
constexpr int kCommandMemoryAccess = 0xB9 - kFirstTrackCommand;
constexpr int kCommandExtended = 0xCD - kFirstTrackCommand;
struct SoundCommandTable {
  TrackCommand commands[kTrackCommandCount];   // 0..29
  void (*setSoundFrequency)(uint32_t mode);    // 30
  TrackCommand stopTrackChannels;              // 31
  void (*fadeStep)(MusicPlayer* player);       // 32
  TrackCommand trackVolumePitch;               // 33
  void (*unlinkChannel)(MixChannel* channel);  // 34
  void (*clearMixChannel)(void* record);       // 35
};
static_assert(sizeof(SoundCommandTable) == 36 * sizeof(void*));

// Kept in this order: the players' memory-access area lies directly before the
// command table.
constexpr int kMemoryAccessSize = 16;
struct SoundDriverTables {
  uint8_t memoryAccess[kMemoryAccessSize];
  SoundCommandTable commandTable;
};
static_assert(offsetof(SoundDriverTables, commandTable) == kMemoryAccessSize);
extern SoundDriverTables gSoundDriverTables;

// The area the driver runs on, or null before SoundAreaInit.
inline SoundArea* CurrentSoundArea() { return static_cast<SoundArea*>(SoundDriverRecordPointer()); }

// ---------------------------------------------------------------------------
// The nine music players and their tracks in internal work RAM.

constexpr int kMusicPlayerCount = 9;
constexpr int kMaxPlayerTracks = 16;

struct MusicPlayerSlot {
  uint32_t player;
  uint32_t tracks;
  uint8_t room;  // tracks that fit before the next array
};
constexpr MusicPlayerSlot kMusicPlayerSlots[kMusicPlayerCount] = {
    {0x03006450, 0x03001E50, 8},                 // 0: music
    {0x03006660, 0x030020D0, 8},                 // 1: music
    {0x030066A0, 0x03002350, 2},                 // 2
    {0x03006770, 0x030023F0, 2},                 // 3
    {0x030066E0, 0x03002490, 4},                 // 4
    {0x030063D0, 0x030025D0, 4},                 // 5
    {0x03006410, 0x03002710, 5},                 // 6
    {0x03006620, 0x030028A0, 4},                 // 7
    {0x03006730, 0x030029E0, kMaxPlayerTracks},  // 8: the rest of the area
};

inline MusicPlayer* MusicPlayerRecord(int index) {
  return ConsoleAddress<MusicPlayer>(kMusicPlayerSlots[index].player);
}
inline SongTrack* MusicPlayerTrackRecords(int index) {
  return ConsoleAddress<SongTrack>(kMusicPlayerSlots[index].tracks);
}

// ROM tables of songs (8 bytes per id) and players (12 bytes per index).
constexpr uint32_t kSongTableAddress = 0x0842FFB0;
constexpr uint32_t kPlayerTableAddress = 0x0842FF44;

struct SongTableEntry {
  uint32_t header;
  uint16_t player;
  uint16_t unused;
};
static_assert(sizeof(SongTableEntry) == 8);

struct PlayerTableEntry {
  uint32_t player;
  uint32_t tracks;
  uint8_t trackCount;
  uint8_t unused1;
  uint8_t priorityTest;
  uint8_t unused2;
};
static_assert(sizeof(PlayerTableEntry) == 12);
