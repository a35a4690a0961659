/*
 * Plays scripted animations made of several hardware sprites. Setup turns a file's offsets into
 * pointers on a handle; stepping walks the script and picks the current frame's sprite list;
 * drawing queues that list and copies its tiles to video memory when a new frame is waiting. A
 * null file pointer marks a handle as free and also tells the process that its animation has
 * ended. The process draws before it steps and gives its handle back through its end hook.
 */
#include "engine/display/anim_sprite.h"

#include <cstring>

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "port/video/sprite_shapes.h"

SpriteAnimHandle gSpriteAnimPool[kSpriteAnimHandleCount];

namespace {

constexpr uint16_t kLoopCommand = 0xFFFF;
constexpr uint16_t kStopCommand = 0;
constexpr uint16_t kEndCommand = 1;
constexpr uint16_t kAffineFrameFlag = 0x8000;
constexpr uint16_t kOneDimensionalObjTiles = 0x0040;  // display control

struct TileSize {
  int width;
  int height;
};

// A piece's size in tiles, by the shape and size bits of its attributes.
TileSize PieceTiles(const uint16_t* piece) {
  int width = 0, height = 0;
  SpriteShapeSize(piece[0] >> 14, piece[1] >> 14, &width, &height);
  return {width / 8, height / 8};
}

// The routine that started each handle's animation, for a test's observer of
// sprite drawing: an arrow drawn frames later by the animation is its
// starter's. Kept beside the pool, not in the handles the quick saves store;
// null while no observer is installed.
const char* sHandleDrawers[kSpriteAnimHandleCount];

const char*& HandleDrawer(const SpriteAnimHandle* handle) { return sHandleDrawers[handle - gSpriteAnimPool]; }

// HandleDrawer subtracts the pool's start to get its index, so a handle kept outside the pool must
// be ruled out with this test first.
bool Pooled(const SpriteAnimHandle* handle) {
  return handle >= gSpriteAnimPool && handle < gSpriteAnimPool + kSpriteAnimHandleCount;
}

struct SpriteAnimProcState {
  SpriteAnimHandle* handle;
  int16_t x;
  int16_t y;
};

uint16_t Word(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Offsets in animation files are even.
const uint8_t* Offset(const uint8_t* base, uint16_t offset) { return base + (offset & ~1u); }

// The file opens with two offsets: the frame table's, then the script list's. Entries in the list
// count from the list itself, not from the start of the file.
const uint16_t* Animation(const uint8_t* file, int index) {
  const uint8_t* list = Offset(file, Word(file + 2));
  return reinterpret_cast<const uint16_t*>(Offset(list, Word(list + 2 * index)));
}

int32_t Sine(int angle) { return RomSineTable()[angle]; }

// Runs one step as if at normal speed.
void StepAtNormalSpeed(SpriteAnimHandle* handle) {
  // At speed 0 a step would return before loading a frame, and at a low speed it could skip a
  // short command. At 256 a duration of 1 already gives a whole frame. The command loaded here
  // keeps its normal-speed length even after the speed is put back.
  const uint16_t speed = handle->speed;
  handle->speed = kSpriteAnimNormalSpeed;
  SpriteAnimStep(handle);
  handle->speed = speed;
}

void ShowFrame(SpriteAnimHandle* handle, int frameIndex) {
  const uint8_t* frame = Offset(handle->frameTable, Word(handle->frameTable + 2 * frameIndex));
  const uint16_t first = Word(frame);
  if (first & kAffineFrameFlag) {
    handle->affineEntries = reinterpret_cast<const uint16_t*>(frame + 2);
    // Each affine entry is three halfwords: angle, x scale and y scale. A first word of 0x8002
    // means two entries, so the sprite list starts six halfwords after them.
    handle->spriteList = handle->affineEntries + 3 * (first & ~kAffineFrameFlag);
  } else {
    handle->affineEntries = nullptr;
    handle->spriteList = reinterpret_cast<const uint16_t*>(frame);
  }
  handle->uploadPending = 1;
}

void WriteAffineGroups(const SpriteAnimHandle* handle) {
  // ShowFrame points affineEntries just past the flagged count word, so index -1 reads that word
  // back.
  const int count = handle->affineEntries[-1] & ~kAffineFrameFlag;
  for (int i = 0; i < count; ++i) {
    const uint16_t* entry = handle->affineEntries + 3 * i;
    const int angle = entry[0] & 0xFF;
    const int32_t s = Sine(angle) * 16;
    // The index is not wrapped, so the table must reach kRomCosineOffset entries beyond angle 255.
    const int32_t c = Sine(angle + kRomCosineOffset) * 16;
    const int32_t scaleX = static_cast<int16_t>(entry[1]);
    const int32_t scaleY = static_cast<int16_t>(entry[2]);
    // The hardware matrix maps screen to texture, so dividing by the scale makes the sprite grow
    // as the scale does.
    SetSpriteAffine(handle->firstAffineGroup + i, BiosDivide(c, scaleX), BiosDivide(-s, scaleY),
                    BiosDivide(s, scaleX), BiosDivide(c, scaleY));
  }
}

}  // namespace

int SpriteAnimFrameSourceBytes(const SpriteAnimHandle* handle) {
  const uint16_t* list = handle->spriteList;
  if (!list) return 0;
  const int count = list[0];
  // A sprite list holds a count, three attribute halfwords per piece, then one source tile number
  // per piece. With two pieces the tile numbers start at list + 7.
  const uint16_t* sourceTiles = list + 1 + 3 * count;
  int end = 0;
  for (int i = 0; i < count; ++i) {
    const uint16_t* sprite = list + 1 + 3 * i;
    const TileSize size = PieceTiles(sprite);
    // A piece of 2 by 4 tiles from source tile 10 ends at 32 * (10 + 8) = 576 bytes. The largest
    // end wins, as pieces may come in any order.
    const int last = 32 * (sourceTiles[i] % 1024 + size.width * size.height);
    if (last > end) end = last;
  }
  return end;
}

namespace {

void UploadFrameTiles(SpriteAnimHandle* handle) {
  const uint16_t* list = handle->spriteList;
  const int count = list[0];
  const uint16_t* sourceTiles = list + 1 + 3 * count;
  const bool oneDimensional = gDisplayRegisterShadow.displayControl & kOneDimensionalObjTiles;
  // The remainder drops the palette bits that tileBase carries above the tile number.
  uint8_t* destination = ConsoleAddress<uint8_t>(kObjVramBase + (handle->tileBase % 1024u) * 32);
  // Pieces are packed in list order. A 2 by 2 piece moves the offset by 128 bytes with
  // one-dimensional mapping and by 64 with two-dimensional, where the next piece sits beside it.
  int offset = 0;
  for (int i = 0; i < count; ++i) {
    const uint16_t* sprite = list + 1 + 3 * i;
    const TileSize size = PieceTiles(sprite);
    CopyTileRowsToVram(handle->tileSource + 32 * (sourceTiles[i] % 1024), destination + offset, size.width,
                       size.height);
    // Kept: with one-dimensional tile mapping the step is the square of the
    // width, also for sprites that are not square.
    offset = oneDimensional ? (offset + size.width * size.width * 32) % 32768 : offset + size.width * 32;
  }
  handle->uploadPending = 0;
}

void SpriteAnimProcStep(Proc* proc) {
  const SpriteAnimProcState* s = ProcUserArea<SpriteAnimProcState>(proc);
  // A false result means stopped or ended, and the file tells them apart. A stopped animation
  // keeps its file, so the process stays and goes on drawing the last frame; an ended one has
  // freed its handle.
  if (!SpriteAnimDisplay(s->handle, s->x, s->y) && !s->handle->file) ProcTerminate(proc);
}

void SpriteAnimProcEnd(Proc* proc) { SpriteAnimFree(ProcUserArea<SpriteAnimProcState>(proc)->handle); }

constexpr ProcCommand kSpriteAnimScript[] = {
    ProcCmdSetOnEnd(SpriteAnimProcEnd),
    ProcCmdSetRoutine(SpriteAnimProcStep),
    ProcCmdEnd(),
};

}  // namespace

void ResetSpriteAnimPool() {
  // Only the file is cleared; SpriteAnimInitAt sets up the playback fields when a handle is taken
  // again.
  for (SpriteAnimHandle& handle : gSpriteAnimPool) handle.file = nullptr;
}

SpriteAnimHandle* FindSpriteAnimHandle(const void* file) {
  for (SpriteAnimHandle& handle : gSpriteAnimPool) {
    if (handle.file == file) return &handle;
  }
  return nullptr;
}

SpriteAnimHandle* SpriteAnimCreate(const void* file, int drawList) {
  SpriteAnimHandle* handle = FindSpriteAnimHandle(nullptr);
  // The console went on with whatever the search returned; callers check.
  if (!handle) {
    LogWarning("animated sprites: all %d handles are in use", kSpriteAnimHandleCount);
    return nullptr;
  }
  SpriteAnimInitAt(handle, file, drawList);
  return handle;
}

void SpriteAnimInitAt(SpriteAnimHandle* handle, const void* file, int drawList) {
  if (Pooled(handle)) HandleDrawer(handle) = gSpriteDrawObserver ? gSpriteDrawer : nullptr;
  SpriteAnimSetData(handle, file);
  // Without a source nothing is uploaded, but the frame's pending flag stays set, so the first
  // draw after the caller sets tileSource copies the tiles.
  handle->tileSource = nullptr;
  handle->tileBase = 0;
  handle->drawList = static_cast<uint16_t>(drawList);
  handle->spriteList = nullptr;
  handle->affineEntries = nullptr;
  handle->firstAffineGroup = 0;
  handle->countdown = 0;
  handle->speed = kSpriteAnimNormalSpeed;
  handle->accumulator = 0;
  // With the countdown at zero this loads the first command at once, so there is normally a frame
  // to draw before any further step.
  SpriteAnimStep(handle);
}

void SpriteAnimSetData(SpriteAnimHandle* handle, const void* file) {
  const uint8_t* bytes = static_cast<const uint8_t*>(file);
  handle->file = bytes;
  handle->frameTable = Offset(bytes, Word(bytes));
  handle->scriptStart = handle->current = Animation(bytes, 0);
}

void SpriteAnimFree(SpriteAnimHandle* handle) {
  if (handle) handle->file = nullptr;
}

bool SpriteAnimStep(SpriteAnimHandle* handle) {
  if (!handle->file) return false;
  // Speed 0 pauses: the countdown is left alone and the animation still counts as running.
  if (handle->speed == 0) return true;
  for (;;) {
    if (handle->countdown != 0) {
      // When the count reaches zero, the same step goes on to load the next command, so a
      // countdown of N lasts N steps.
      if (--handle->countdown > 0) return true;
      handle->current += 2;
    }
    // A duration of zero marks a control command, and an unknown one is skipped. The stop command
    // does not move on, so later steps return false again. A script needs a timed command before
    // its loop command, or this would never leave.
    while (handle->current[0] == 0) {
      switch (handle->current[1]) {
        case kLoopCommand: handle->current = handle->scriptStart; break;
        case kStopCommand: return false;
        case kEndCommand: SpriteAnimFree(handle); return false;
        default: handle->current += 2; break;
      }
    }
    // Duration 3 at speed 128 gives 384: one frame with 128 left over. Another 3 then gives 512,
    // which is two frames. The sum must fit 16 bits, so at normal speed durations reach 255 at
    // most.
    const uint16_t t = static_cast<uint16_t>(handle->current[0] * handle->speed + handle->accumulator);
    if (t >= 256) {
      handle->countdown = t >> 8;
      handle->accumulator = t & 0xFF;
      break;
    }
    // Shorter than a frame: skipped, its time carried over to the next command.
    handle->accumulator = t;
    // A countdown of 1 makes the next pass count it to zero and move past this command.
    handle->countdown = 1;
  }
  ShowFrame(handle, handle->current[1]);
  return true;
}

bool SpriteAnimDisplay(SpriteAnimHandle* handle, int x, int y) {
  SpriteAnimDraw(handle, x, y);
  return SpriteAnimStep(handle);
}

void SpriteAnimDraw(SpriteAnimHandle* handle, int x, int y) {
  // The sprite list is still null if the script stopped before its first timed command.
  if (!handle->file || !handle->spriteList) return;
  if (handle->affineEntries) {
    WriteAffineGroups(handle);
    x += handle->firstAffineGroup * 512;  // the affine group number of attribute 1
  }
  {
    const char* starter = Pooled(handle) ? HandleDrawer(handle) : nullptr;
    const SpriteDrawerScope drawer(starter ? starter : gSpriteDrawer);
    QueueSpriteUnclipped(handle->drawList, x, y, handle->spriteList, handle->tileBase);
  }
  // The upload clears the flag, so each shown frame is copied once, however often it is drawn.
  if (handle->tileSource && handle->uploadPending) UploadFrameTiles(handle);
}

void SpriteAnimSetAnimation(SpriteAnimHandle* handle, int index) {
  if (!handle->file) return;  // freed: no file to find the animation in
  handle->scriptStart = handle->current = Animation(handle->file, index);
  // A leftover countdown would make the step wait on the old command's time instead of loading the
  // new one.
  handle->countdown = 0;
  StepAtNormalSpeed(handle);
}

void SpriteAnimRefresh(SpriteAnimHandle* handle) {
  // Loading the current command again also marks its tiles for upload, which restores them if
  // video memory was overwritten.
  handle->countdown = 0;
  StepAtNormalSpeed(handle);
}

void SpriteAnimReplaceData(SpriteAnimHandle* handle, const void* file) {
  if (!handle->file) return;
  // Playback restarts at animation 0 of the new file; tile base, tile source, draw list and speed
  // are kept.
  SpriteAnimSetData(handle, file);
  handle->countdown = 0;
  StepAtNormalSpeed(handle);
}

Proc* SpriteAnimStartProc(const void* file, int x, int y, int tileBase, int animation, int drawList) {
  SpriteAnimHandle* handle = SpriteAnimCreate(file, drawList);
  if (!handle) return nullptr;
  // Animation 0 can end at its first step and free the handle before the
  // wanted one is chosen: take the handle back for that one.
  if (!handle->file) SpriteAnimSetData(handle, file);
  SpriteAnimSetAnimation(handle, animation);
  if (!handle->file) return nullptr;  // the wanted animation ended at once too
  handle->tileBase = static_cast<uint16_t>(tileBase);
  // From here the process owns the handle, and its end hook frees it.
  Proc* proc = ProcSpawn(kSpriteAnimScript, 3);
  *ProcUserArea<SpriteAnimProcState>(proc) = {handle, static_cast<int16_t>(x), static_cast<int16_t>(y)};
  return proc;
}

Proc* StartSpriteAnimWithGfx(const void* tiles, const void* palette, const void* file, int x, int y,
                             int animation, int paletteBank, int paletteCount, int objTile, int drawList) {
  if (tiles)
    Decompress(tiles, ConsoleAddress<void>(kObjVramBase + static_cast<uint32_t>(objTile % 1024) * 32));
  // Object palettes follow the 16 background banks: bank 2 starts at byte 576.
  if (palette) LoadPaletteData(palette, (16 + paletteBank) * 32, paletteCount * 32);
  // The bank goes into bits 12-15: tile 64 with bank 2 becomes 8256.
  return SpriteAnimStartProc(file, x, y, objTile + paletteBank * 4096, animation, drawList);
}

void MoveSpriteAnimProc(Proc* proc, int x, int y, int tileBase) {
  SpriteAnimProcState* s = ProcUserArea<SpriteAnimProcState>(proc);
  s->x = static_cast<int16_t>(x);
  s->y = static_cast<int16_t>(y);
  // Tiles already uploaded are not moved; the new base applies to the next draw and later uploads.
  if (tileBase != -1) s->handle->tileBase = static_cast<uint16_t>(tileBase);
}

void SpriteAnimEndProc(Proc* proc) { ProcTerminate(proc); }

void SpriteAnimEndAllProcs() { ProcTerminateAllByScript(kSpriteAnimScript); }

bool IsSpriteAnimProcRunning() { return ProcFindByScript(kSpriteAnimScript) != nullptr; }
