/*
 * Saves and restores the game by copying the machine's memory areas as they stand. A slot file
 * holds a header, the areas in the order MachineStateAreas gives them, and a thumbnail of the last
 * frame. SaveStateSlot and LoadStateSlot deal with files, messages and hooks, while the blob
 * functions work on a plain buffer of SaveStateBlobSize bytes. The header records addresses of the
 * running program, and a mismatch refuses the state before any memory is overwritten.
 */
#include "desktop/quick_save.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/file_io.h"
#include "desktop/file_paths.h"
#include "desktop/last_frame.h"
#include "desktop/rom_check.h"
#include "port/audio/audio_output.h"
#include "port/core/data_areas.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr char kQuickSaveMagic[8] = {'K', 'V', 'D', 'S', 'T', 'A', 'T', 'E'};
// Compared on loading, so raising it refuses all states written under the old number.
constexpr uint32_t kStateVersion = 2;

// Little-endian like the console; the program only runs on little-endian hosts.
struct StateHeader {
  char magic[8];
  uint32_t version;
  uint32_t headerSize;
  char region[4];
  // Written as 0 and ignored on loading.
  uint32_t zero;
  uint64_t gameDataBegin;
  uint64_t gameDataEnd;
  uint64_t gameBssBegin;
  uint64_t gameBssEnd;
  uint64_t hardwareState;
  uint64_t blobWriter;
  uint64_t frameCounter;
};
static_assert(sizeof(StateHeader) == kStateHeaderSize);
// The header goes to the file as raw bytes, so a moved field would change the format. The first
// five fields take 8 + 4 + 4 + 4 + 4 = 24 bytes, and six of 8 bytes bring frameCounter to 72.
static_assert(offsetof(StateHeader, gameDataBegin) == 24 && offsetof(StateHeader, frameCounter) == 72);

uint64_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Everything that ties a state to this build and this region.
StateHeader ThisBuildsHeader() {
  // Starting from zeros pads the region and leaves `zero` and frameCounter at 0.
  StateHeader header{};
  std::memcpy(header.magic, kQuickSaveMagic, sizeof kQuickSaveMagic);
  header.version = kStateVersion;
  header.headerSize = kStateHeaderSize;
  // The region code padded with zero bytes.
  std::memcpy(header.region, RequiredRomRegion(), strnlen(RequiredRomRegion(), sizeof header.region));
  header.gameDataBegin = Address(GameDataArea().begin);
  header.gameDataEnd = Address(GameDataArea().end);
  header.gameBssBegin = Address(GameBssArea().begin);
  header.gameBssEnd = Address(GameBssArea().end);
  header.hardwareState = Address(HardwareStateArea().begin);
  // A function's address stands for the code: it can differ between builds even where the data
  // areas have not moved.
  header.blobWriter = Address(reinterpret_cast<const void*>(&WriteSaveStateBlob));
  return header;
}

// Hooks that are not set are null; each is tested before its call.
QuickSaveHooks gHooks;
// Changes after a successful save or load, so a failed attempt keeps the earlier slot.
int gLastSlot = 1;

bool SlotPath(int slot, PathBuffer& path, char* message, size_t messageSize) {
  if (QuickSaveFilePath(slot, path)) return true;
  std::snprintf(message, messageSize, "no place for the file");
  return false;
}

}  // namespace

void SetQuickSaveHooks(const QuickSaveHooks& hooks) { gHooks = hooks; }

// Leaves out the thumbnail, for which the slot functions add kThumbnailBytes.
size_t SaveStateBlobSize() {
  size_t size = kStateHeaderSize;
  for (const MachineArea& area : MachineStateAreas()) size += area.size;
  return size;
}

// `buffer` must hold SaveStateBlobSize() bytes. With areas of 100 and 50 bytes after the 80-byte
// header, they land at offsets 80 and 180, 230 bytes in all.
void WriteSaveStateBlob(uint8_t* buffer) {
  StateHeader header = ThisBuildsHeader();
  header.frameCounter = gHooks.frameCounter ? gHooks.frameCounter() : 0;
  std::memcpy(buffer, &header, sizeof header);
  uint8_t* at = buffer + sizeof header;
  for (const MachineArea& area : MachineStateAreas()) {
    std::memcpy(at, area.begin, area.size);
    at += area.size;
  }
}

int ReadSaveStateBlob(const uint8_t* data, size_t length) {
  // The length is judged before the magic: 79 bytes give kStateNotAState, while a wrong length of
  // 80 or more gives kStateOtherVersion.
  if (length != SaveStateBlobSize()) return length < kStateHeaderSize ? kStateNotAState : kStateOtherVersion;
  StateHeader header;
  std::memcpy(&header, data, sizeof header);
  if (std::memcmp(header.magic, kQuickSaveMagic, sizeof kQuickSaveMagic) != 0) return kStateNotAState;
  // The stored areas hold raw host addresses: only a state of this very
  // build, loaded at the same addresses, can be taken back.
  StateHeader expected = ThisBuildsHeader();
  // Taking these two fields from the file keeps them out of the comparison; all other header bytes
  // must match.
  expected.zero = header.zero;
  expected.frameCounter = header.frameCounter;
  if (std::memcmp(&header, &expected, sizeof header) != 0) return kStateOtherVersion;

  // The frame counter in the header stays unused: the running count goes on.
  const uint8_t* at = data + sizeof header;
  // Must walk the areas in the order in which WriteSaveStateBlob stored them.
  for (const MachineArea& area : MachineStateAreas()) {
    std::memcpy(area.begin, at, area.size);
    at += area.size;
  }
  return kStateOk;
}

const char* SaveStateErrorText(int code) {
  switch (code) {
    case kStateOk: return "OK";
    case kStateNotAState: return "not a save state";
    case kStateOtherVersion: return "made by another version of the game";
    default: return "?";
  }
}

bool SaveStateSlot(int slot, char* message, size_t messageSize) {
  PathBuffer path;
  if (!SlotPath(slot, path, message, messageSize)) return false;
  const size_t blobSize = SaveStateBlobSize();
  auto* file = static_cast<uint8_t*>(std::malloc(blobSize + kThumbnailBytes));
  if (!file) {
    std::snprintf(message, messageSize, "out of memory");
    return false;
  }
  WriteSaveStateBlob(file);
  uint32_t* thumbnail = reinterpret_cast<uint32_t*>(file + blobSize);
  // The thumbnail has the console's width even when the last frame was wider.
  RecenterFrame(LastFramePixels(), LastFrameWidth(), thumbnail, kConsoleFrameWidth);
  const bool written = WriteFileAtomically(path, file, blobSize + kThumbnailBytes);
  // errno is read before anything else, such as the free below, can change it.
  if (!written) std::snprintf(message, messageSize, "%s", std::strerror(errno));
  std::free(file);
  if (!written) return false;
  if (gHooks.slotSaved) gHooks.slotSaved(slot);
  gLastSlot = slot;
  return true;
}

bool LoadStateSlot(int slot, char* message, size_t messageSize) {
  PathBuffer path;
  if (!SlotPath(slot, path, message, messageSize)) return false;
  const size_t blobSize = SaveStateBlobSize();
  // A longer file is judged by its first bytes; the rest is never read.
  const size_t wanted = blobSize + kThumbnailBytes;
  auto* file = static_cast<uint8_t*>(std::malloc(wanted));
  if (!file) {
    std::snprintf(message, messageSize, "out of memory");
    return false;
  }
  const long got = ReadFileStart(path, file, wanted);
  if (got < 0) {
    std::snprintf(message, messageSize, "%s", errno == ENOENT ? "empty slot" : std::strerror(errno));
    std::free(file);
    return false;
  }
  const size_t length = static_cast<size_t>(got);
  // Bytes past the blob belong to the picture and are not passed on. With a blob of 1000, a file
  // of 1100 passes 1000 and can load without its picture; a file of 900 passes 900 and is refused.
  const int code = ReadSaveStateBlob(file, length < blobSize ? length : blobSize);
  if (code != kStateOk) {
    LogWarning("state %s: %s", path, SaveStateErrorText(code));
    std::snprintf(message, messageSize, "%s",
                  SaveStateErrorText(code == kStateOtherVersion ? code : kStateNotAState));
    std::free(file);
    return false;
  }
  const bool hasPicture = length == wanted;
  if (hasPicture) {
    // Static storage keeps a buffer for the widest frame off the stack.
    static uint32_t frame[kMaxFrameWidth * kFrameHeight];
    const int width = LastFrameWidth();
    // The frame width may have changed since the save, so the picture is fitted to the present
    // one.
    RecenterFrame(reinterpret_cast<const uint32_t*>(file + blobSize), kConsoleFrameWidth, frame, width);
    StoreLastFrame(frame, width);
  }
  std::free(file);
  gLastSlot = slot;
  // Sound queued from the old state would play over the restored one.
  ClearQueuedAudio();
  // Called once the picture is stored, since the hook may show the last frame straight away.
  if (gHooks.stateLoaded) gHooks.stateLoaded(hasPicture);
  return true;
}

int LastStateSlot() { return gLastSlot; }

void ResetLastStateSlot() { gLastSlot = 1; }
