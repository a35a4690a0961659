/*
 * Steps the word scripts of the battle animation instances and copies their sprite lists into the
 * shadow sprite table. RunAnimScripts walks the list from gAnimListHead: it counts an instance's
 * timer down, lets RunScript take words once it reaches zero, then hands the instance to
 * DrawAnimSprites unless it is hidden or deleted. Addresses come from ROM data, so
 * AnimReadableBytes is asked before they are followed. Sprites and affine matrices are appended
 * after those of instances drawn earlier in the pass, so list order decides what is dropped when
 * either runs out.
 */
#include "battleanim/anim_script.h"

#include <cstring>

#include "battleanim/anim_instance.h"
#include "data/native_functions.h"
#include "engine/core/ram_layout.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

// The third word is added to the instance's spriteBase, so this one script serves both sides,
// provided each side's sprite buffer holds an end marker at that offset. LoadSide writes it.
const uint32_t kAnimEmptyScript[kAnimEmptyScriptWords] = {
    kAnimWordFrameWithSheet | 1,  // one frame, frame number 0
    0,                            // no sheet
    kAnimEmptySpriteOffset,
    kAnimWordEnd,
};

namespace {

// Scripts and sprite lists come from the user's ROM and from buffers that
// ROM data fills, so each thing the interpreter follows is checked; each
// guard logs once for each cause.
enum class Guard {
  kScriptOutside,
  kSpriteListOutside,
  kSheetOutside,
  kWordBudget,
  kQueueFull,
  kMatrixOverflow,
  kSpritesOutside,
  kCount,
};

bool gGuardLogged[static_cast<int>(Guard::kCount)];
// Set by a delete word and read after the walk, so the list is resorted once, when RunAnimScripts
// no longer follows its links.
bool gDeletedThisPass;
// The last call address without a routine: a script that loops over it is
// not looked up (and logged) again every time.
uint32_t gLastMissingCall;

// True on the first call for a guard and false from then on, since nothing here clears the flag.
bool FirstTime(Guard guard) {
  bool& logged = gGuardLogged[static_cast<int>(guard)];
  if (logged) return false;
  logged = true;
  return true;
}

uint32_t AddressOf(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }

bool Readable(uint32_t address, size_t size) {
  return AnimReadableBytes(ConsoleAddress<const void>(address)) >= size;
}

// Needs no alignment: only the plain frame word masks its list address to a multiple of 4, the
// 0x86 frame does not.
uint32_t Load32(const void* at) { return ReadUnaligned32(static_cast<const uint8_t*>(at)); }

uint16_t Load16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Replaces the signal already held instead of adding to it; the other control bits, such as side
// and layer, stay.
void SetSignal(AnimInstance* anim, uint16_t signal) {
  anim->control = static_cast<uint16_t>((anim->control & ~kAnimSignalMask) | signal);
}

// The end word's effect: the script stays on `at` and signals its end.
void StandOn(AnimInstance* anim, const uint32_t* at) {
  // With a timer of 1 the next pass counts down to 0 and runs the same word again, which repeats
  // the signal every frame.
  anim->pc = at;
  SetSignal(anim, kAnimSignalEnd);
  anim->timer = 1;
}

// A frame word that names what cannot be read holds the script on itself
// (tried again every frame) without the end signal: the executor takes that
// signal as the side's round being over, which a broken frame is not.
void StopOutside(AnimInstance* anim, const uint32_t* at, Guard guard, const char* what, uint32_t address) {
  if (FirstTime(guard)) {
    LogWarning(
        "animation script word at %08x names %s at %08x outside readable memory; the script stops there "
        "(further cases are not logged)",
        AddressOf(at), what, address);
  }
  // RunScript has already moved pc past the word, so it is set back here.
  anim->pc = at;
  anim->timer = 1;
}

// When the queue is full only the byte is lost: the caller still raises the command signal and
// still holds on a blocking word.
void QueueCommand(AnimInstance* anim, uint8_t command) {
  if (anim->commandCount >= kAnimCommandQueueBytes) {
    if (FirstTime(Guard::kQueueFull)) {
      LogWarning("animation command queue full; command %u dropped (further cases are not logged)", command);
    }
    return;
  }
  anim->commands[anim->commandCount++] = command;
}

void CallNative(AnimInstance* anim, uint32_t address) {
  // Bit 0 of a console code address marks Thumb code, so it is masked off: 0x08012345 and
  // 0x08012344 count as the same routine.
  if ((address & ~1u) == gLastMissingCall) return;
  const NativeRoutine routine = LookupAnimRoutine(address);
  if (!routine) {
    // Only one address is remembered; two missing routines called in turn are looked up each time.
    gLastMissingCall = address & ~1u;
    return;
  }
  routine(anim);
}

// Runs words from `pc` until one stops the instance for this frame.
void RunScript(AnimInstance* anim) {
  // Words that leave the timer at 0, such as a frame of duration 0, a native call or a word
  // without effect, let the loop go on within the same frame. The budget bounds such a run.
  for (int words = 0; words < kAnimWordBudget; ++words) {
    const uint32_t* at = anim->pc;
    if ((AddressOf(at) & 3) != 0 || AnimReadableBytes(at) < 4) {
      if (FirstTime(Guard::kScriptOutside)) {
        LogWarning(
            "animation script at %08x lies outside readable memory; it stops (further cases are not logged)",
            AddressOf(at));
      }
      // Unlike a frame word naming bad data, a script that cannot be read at all does raise the
      // end signal.
      StandOn(anim, at);
      return;
    }
    const uint32_t word = Load32(at);
    // Moved on before decoding; words that hold, jump or span three words set pc again below.
    anim->pc = at + 1;
    const uint32_t kind = word >> 24;
    if ((word & kAnimWordEnd) == 0) {
      const uint32_t list = word & kAnimWordFrameListMask;
      // A zero list skips the read check; DrawAnimSprites returns early on a null list.
      if (list != 0 && !Readable(list, 4))
        return StopOutside(anim, at, Guard::kSpriteListOutside, "a sprite list", list);
      anim->spriteList = ConsoleAddress<const uint8_t>(list);
      // The shift by 26 puts bits 28-30 at bits 2-4. For 0x10000002 that gives 4 | 2 = 6 frames.
      anim->timer = static_cast<uint16_t>((word & 3) | ((word >> 26) & 0x1C));
    } else if (kind == kAnimWordEnd >> 24) {
      StandOn(anim, at);
    } else if (kind == kAnimWordDelete >> 24) {
      // State 0 also keeps RunAnimScripts from drawing the instance this frame; the timer of 1
      // only serves to leave the loop.
      anim->state = 0;
      anim->timer = 1;
      gDeletedThisPass = true;
    } else if (kind == kAnimWordLoop >> 24) {
      anim->pc = anim->loopStart;
      anim->timer = 1;
    } else if (kind == kAnimWordMove >> 24) {
      // Example: 0x8302FF03 adds 3 to x and -1 to y, then waits 2 frames. With byte 2 at zero the
      // next word runs at once.
      anim->x = static_cast<int16_t>(anim->x + static_cast<int8_t>(word));
      anim->y = static_cast<int16_t>(anim->y + static_cast<int8_t>(word >> 8));
      anim->timer = static_cast<uint16_t>((word >> 16) & 0xFF);
    } else if (kind == kAnimWordWait >> 24) {
      anim->timer = static_cast<uint16_t>(word);
    } else if (kind == kAnimWordCommand >> 24) {
      const uint8_t command = static_cast<uint8_t>(word);
      QueueCommand(anim, command);
      SetSignal(anim, kAnimSignalCommand);
      anim->timer = 1;
      // The word therefore runs again, and queues its byte again, every frame until something else
      // moves pc.
      if (IsBlockingAnimCommand(command)) anim->pc = at;
    } else if (kind == kAnimWordFrameWithSheet >> 24) {
      if (AnimReadableBytes(at) < 12) {
        return StopOutside(anim, at, Guard::kScriptOutside, "its own last words", AddressOf(at) + 4);
      }
      const uint32_t sheet = Load32(at + 1);
      const uint32_t list = anim->spriteBase + Load32(at + 2);
      if (sheet != 0 && !Readable(sheet, 4))
        return StopOutside(anim, at, Guard::kSheetOutside, "a sheet", sheet);
      if (!Readable(list, 4)) return StopOutside(anim, at, Guard::kSpriteListOutside, "a sprite list", list);
      // The shown frame changes only after both addresses have passed, so a broken word leaves the
      // last good sheet and sprite list in place.
      anim->timer = static_cast<uint16_t>(word);
      anim->frameNumber = static_cast<uint8_t>(word >> 16);
      anim->sheet = sheet;
      anim->spriteList = ConsoleAddress<const uint8_t>(list);
      SetSignal(anim, kAnimSignalSheetFrame);
      anim->pc = at + 3;
    } else if (kind >= 0xC0 && kind <= 0xCF) {
      CallNative(anim, word & kAnimWordAddressMask);
      // The routine may have ended its own instance, whose script must then not be read further.
      if (anim->state == 0) return;
    } else if (kind >= 0xD0 && kind <= 0xDF) {
      // loopStart moves too, so a later loop word returns to the jump's target and not to the
      // script's old start. The target is checked when RunScript reads it next frame.
      anim->pc = anim->loopStart = ConsoleAddress<const uint32_t>(word & kAnimWordAddressMask);
      anim->timer = 1;
    } else {
      continue;  // no effect
    }
    if (anim->timer != 0) return;
  }
  if (FirstTime(Guard::kWordBudget)) {
    LogWarning(
        "animation script at %08x ran %d words in one frame; the rest waits (further cases are not logged)",
        AddressOf(anim->pc), kAnimWordBudget);
  }
}

void LogSpritesOutside(const uint8_t* at) {
  if (FirstTime(Guard::kSpritesOutside)) {
    LogWarning(
        "animation sprite list runs out of readable memory at %08x; the rest is not drawn "
        "(further cases are not logged)",
        AddressOf(at));
  }
}

// Sprites read from one list at most: far more than the sprite buffer holds,
// so that a list without its end marker is not walked through the whole ROM.
constexpr int kSpriteListReadLimit = 4096;

}  // namespace

size_t AnimReadableBytes(const void* at) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(at);
  const uintptr_t empty = reinterpret_cast<uintptr_t>(kAnimEmptyScript);
  // Tested first because this script lies in the program's own memory, which the console ranges
  // below do not cover.
  if (address >= empty && address < empty + sizeof kAnimEmptyScript) {
    return empty + sizeof kAnimEmptyScript - address;
  }
  // The installed size counts, not the whole ROM region: two bytes before the end of the image the
  // answer is 2, so a 4-byte read is refused.
  if (address >= kRomBase && address < uintptr_t{kRomBase} + kRomRegionSize) {
    const size_t offset = address - kRomBase;
    const size_t installed = InstalledRomSize();
    return offset < installed ? installed - offset : 0;
  }
  if (address > UINT32_MAX) return 0;
  return ConsoleBytesToRegionEnd(at);
}

bool IsBlockingAnimCommand(int command) {
  switch (command) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 19:
    case 24:
    case 45:
    case 57:
    case 82: return true;
    default: return false;
  }
}

void RunAnimScripts() {
  gDeletedThisPass = false;
  AnimInstance* anim = gAnimListHead;
  while (anim) {
    // Read before the script runs, because a native routine may unlink this instance.
    AnimInstance* following = anim->next;
    if (anim->state != 0) {
      if ((anim->state & kAnimStateFrozen) == 0) {
        // A timer of 3 set in one pass is counted to 2, 1 and 0 by the next three, so the frame is
        // drawn three times before the script goes on. A frozen instance keeps its timer and is
        // still drawn.
        if (anim->timer != 0) --anim->timer;
        if (anim->timer == 0) RunScript(anim);
      }
      if (anim->state != 0 && (anim->state & kAnimStateHidden) == 0) DrawAnimSprites(anim);
      // A routine called by the script may have created instances after
      // this one; one that unlinked this instance leaves the link read before.
      if (anim->next || anim->prev || gAnimListHead == anim) following = anim->next;
    }
    anim = following;
  }
  if (gDeletedThisPass) ResortAnimList();
}

void DrawAnimSprites(AnimInstance* anim) {
  const uint8_t* at = anim->spriteList;
  if (!at) return;
  if (AnimReadableBytes(at) < 4) return LogSpritesOutside(at);
  // Taken before this list's own matrices are added, so it is the number used by earlier
  // instances.
  const int matrixOffset = AnimRotationGroupCount();
  const uint32_t first = Load32(at);
  if ((first & 0xFFFF0000) == kAnimAffineBlockTag && (first & 0xFFFF) != 0) {
    const int groups = static_cast<int>(first & 0xFFFF);
    if (AnimReadableBytes(at) < static_cast<size_t>(groups) * kAnimAffineGroupBytes)
      return LogSpritesOutside(at);
    // The tag word fills bytes 0-3 of the first group, so with 2 groups the sprites begin at byte
    // 24.
    for (int g = 0; g < groups; ++g, at += kAnimAffineGroupBytes) {
      const int matrix = AnimRotationGroupCount();
      if (matrix >= kAnimAffineMatrixCount) {
        if (FirstTime(Guard::kMatrixOverflow)) {
          LogWarning(
              "animation sprite lists use more than %d affine matrices; the rest and their sprites are "
              "not drawn (further cases are not logged)",
              kAnimAffineMatrixCount);
        }
        // Goes on instead of leaving the loop, because `at` must still pass the remaining groups
        // to reach the sprites.
        continue;
      }
      SetSpriteAffine(matrix, static_cast<int16_t>(Load16(at + 4)), static_cast<int16_t>(Load16(at + 6)),
                      static_cast<int16_t>(Load16(at + 8)), static_cast<int16_t>(Load16(at + 10)));
      AnimRotationGroupCount() = static_cast<uint16_t>(matrix + 1);
      // In the console's sprite memory one matrix is spread over four entries, hence 4 entries for
      // each.
      kAnimRotationCursor.Set(ShadowSpriteTable() + 4 * (matrix + 1));
    }
  }
  SpriteEntry* const end = ShadowSpriteTable() + kSpriteTableEntries;
  for (int n = 0; n < kSpriteListReadLimit; ++n, at += kAnimSpriteEntryBytes) {
    SpriteEntry* const position = gSpriteWritePosition;
    if (!position || position >= end) return;  // full: the rest is dropped
    // Only 4 bytes are asked for here, so that an end marker in the last word of readable memory
    // still counts.
    if (AnimReadableBytes(at) < 4) return LogSpritesOutside(at);
    uint32_t packed = Load32(at);
    if (packed == kAnimSpriteListEnd) return;
    if (AnimReadableBytes(at) < kAnimSpriteEntryBytes) return LogSpritesOutside(at);
    if (packed & 0x100) {
      // The matrix number lives in bits 25-29; an instance's matrices follow
      // those of the instances drawn before it.
      if (((packed >> 25) & 31) + static_cast<uint32_t>(matrixOffset) >= kAnimAffineMatrixCount) continue;
      // With 3 matrices in use, the list's matrix 1 becomes 4. The test above keeps the sum below
      // 32, so it cannot carry into the size bits.
      packed += static_cast<uint32_t>(matrixOffset) << 25;
    }
    packed += anim->oamAttrAdd;
    const int x = anim->x + static_cast<int16_t>(Load16(at + 6));
    const int y = anim->y + static_cast<int16_t>(Load16(at + 8));
    // Positions are cut to 9 bits for x and 8 for y, so a far sprite would wrap back into view.
    // Such a sprite gets x 0x180, which reads as -128 and lies left of the screen; it still takes
    // an entry.
    const bool placed = x >= -64 && x <= 256 && y >= -64 && y <= 160;
    const uint32_t xField = placed ? static_cast<uint32_t>(x) & 0x1FF : 0x180;
    // The coordinates are ORed in, so the list's attributes must have zeros in those bits.
    const uint32_t out = (static_cast<uint32_t>(y) & 0xFF) | packed | (xField << 16);
    position->attr0 = static_cast<uint16_t>(out);
    position->attr1 = static_cast<uint16_t>(out >> 16);
    // Clears the priority bits 10-11 of the list's attribute, so that the priority comes from
    // oamBase.
    position->attr2 = static_cast<uint16_t>((Load16(at + 4) & 0xF3FF) + anim->oamBase);
    if (gSpriteDrawObserver)
      gSpriteDrawObserver(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(position)), 1, gSpriteDrawer, 0);
    gSpriteWritePosition = position + 1;
  }
}

void DrawAnimSpritesNow(AnimInstance* anim) { DrawAnimSprites(anim); }
