// The extra map: a chapter stored whole in block 6 of save memory and
// played as chapter 127. Nothing in the game writes the block and no menu
// offers it, so it can only come from a save file made elsewhere: every
// offset, length and address in it is checked before anything is unpacked
// or followed.
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

constexpr uint32_t kExtraMapBlockBytes = 3072;
constexpr uint32_t kExtraMapHeaderBytes = 40;
constexpr uint32_t kExtraMapMaxLength = kExtraMapBlockBytes - 8;
constexpr uint32_t kExtraMapVersion = 0x20223;  // plus the language << 24

// The block's header as LoadExtraMapBlock keeps it.
struct ExtraMapHeader {
  char magic[4];  // "XMAP"
  uint16_t length;
  uint16_t checksum;  // 16-bit sum of length / 2 halfwords from byte 8
  uint32_t version;
  uint8_t unused12[3];
  uint8_t id;
  uint32_t mapOffset;  // from the block start
  uint8_t unused20[4];
  uint16_t mapLength;
  uint16_t recordLength;
  uint8_t unused28[4];
  uint32_t recordOffset;  // from the block start
  uint8_t unused36[4];
};
static_assert(sizeof(ExtraMapHeader) == kExtraMapHeaderBytes);

// The extra chapter area: the unpacked chapter record data, 4 KB up to the
// end of external RAM. It starts with four addresses (the chapter record,
// its map-change list, its event data and its title), which the data carry,
// and then ten addresses the loader fills for the extra map's event code:
// PlayState, the map-screen state, the active-unit pointer, the unit table,
// the actor and target battle units, the strike list, the trap list, and
// the permanent and chapter event flags.
constexpr uint32_t kExtraChapterAreaAddress = 0x0203F000;
constexpr uint32_t kExtraChapterAreaBytes = 0x1000;
inline uint8_t* ExtraChapterArea() { return ConsoleAddress<uint8_t>(kExtraChapterAreaAddress); }
constexpr int kExtraAreaLeadingAddresses = 4;
constexpr int kExtraAreaInterfaceFields = 10;
constexpr uint32_t kExtraAreaHeaderBytes = 8 * (kExtraAreaLeadingAddresses + kExtraAreaInterfaceFields);

// Map sizes a chapter may have.
constexpr int kExtraMapMaxSide = 64;

bool IsExtraMapBlockValid();
bool ReadValidExtraMapId(int* id);  // false when the block is not valid
// Loads a valid block; a block that fails any check loads nothing and
// leaves chapter 127 without a record.
void LoadExtraMapBlock();
// At start-up and when the link connection shuts: drops a suspend save made
// on an extra map that is no longer stored.
void IsSuspendOnExtraMap();
// Copies the loaded extra map's compressed map data into the work buffer,
// where chapter 127's map data is read (GetChapterMapData does so each time).
void CopyExtraMapDataToWorkBuffer();

// The loaded header's places, as save-memory addresses; null and 0 unless
// a block is loaded.
uint32_t ExtraMapDataAddress();
int ExtraMapDataLength();
uint32_t ExtraMapRecordAddress();
int ExtraMapRecordLength();
