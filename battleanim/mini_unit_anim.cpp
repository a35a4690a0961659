/*
 * Plays a unit's battle animation in a menu, with no battle scene around it. One process steps the
 * animation scripts, and a second one per record answers the signals those scripts leave in each
 * layer's control bits. A load unpacks script, sprite lists and palettes into the record's buffers
 * and points up to two instances into them, so the buffers must outlive the instances. Starting
 * the driver clears every instance, so it must come before any record is started. Screen and
 * script meet through `round` and `roundState`: a layer reports that it waits, and the screen
 * releases it.
 */
#include "battleanim/mini_unit_anim.h"

#include <cstring>
#include <initializer_list>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "data/battle_anim_modes.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

// ---- The driver ----

constexpr int kMenuAnimTree = 4;

Proc* gAnimDriverProc;

void RunAnimDriver(Proc*) { RunAnimScripts(); }

constexpr ProcCommand kAnimDriverScript[] = {
    ProcCmdName("ekrAnimeDrvProc"),
    ProcCmdSetRoutine(RunAnimDriver),
    ProcCmdEnd(),
};

// ---- The mini unit animation ----

struct MiniUnitAnimProc {
  // Set right after the spawn; the process routine relies on it to reach both layers.
  MiniUnitAnim* mini;
};

// An instance's creator data: the record, and a tag that tells these
// instances from those of other creators.
constexpr int kOwnerSlot = 0;
constexpr int kOwnerTagSlot = 1;
// Recognised by its address, not its text, so this one array must serve both for tagging and for
// comparing.
const char kMiniOwnerTag[] = "ekrUnitMainMini";

// Sprite attribute 2 keeps the priority in bits 10-11, so 2 << 10 gives 0x800; the palette bank
// sits above it from bit 12.
constexpr uint16_t kOamPriorityTwo = 0x800;
constexpr int kOamPaletteShift = 12;
constexpr uint16_t kControlFromMenu = kAnimControlBattleUnit;
constexpr int kControlSideShift = 9;
// Bits 8 to 10. The side bit, 1 << 9 = 0x200, is among them, so a restarted layer still faces the
// same way.
constexpr uint16_t kControlKeptByReload = 0x700;
// Set in `roundState` by ReleaseMiniAnim and looked for by the blocking commands.
constexpr uint16_t kHandshakeRelease = 0x0008;

constexpr int kStandbyMode = kAnimModeStandbyNear;

enum class MiniGuard { kSection, kBuffers, kPaletteIndex, kCount };
// One flag per kind of warning, shared by all records, so a bad record does not fill the log on
// each load.
bool gMiniGuardLogged[static_cast<int>(MiniGuard::kCount)];

bool FirstTime(MiniGuard guard) {
  bool& logged = gMiniGuardLogged[static_cast<int>(guard)];
  if (logged) return false;
  logged = true;
  return true;
}

uint32_t AddressOf(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }

// Null for an id outside the table; a load then goes on with empty scripts instead of stopping.
const BattleAnimEntry* EntryOf(int animId) {
  if (animId < 0 || animId >= kBattleAnimEntryCount) return nullptr;
  return &gBattleAnimEntries[animId];
}

// Null for a mode outside the table, which gives both layers the empty script and priority 0.
const AnimModeRow* ModeRowOf(const MiniUnitAnim* mini) {
  return mini->mode < kAnimModeCount ? &kAnimModeTable[mini->mode] : nullptr;
}

// The screen's buffers must lie in console memory, whole.
bool HasBuffers(const MiniUnitAnim* mini) {
  // Each buffer is checked for its full size because the unpacking is later given these same sizes
  // as its limit.
  const bool ok = mini->scriptBuffer && mini->frameBuffer && mini->paletteBuffer && mini->sheetBuffer &&
                  ConsoleBytesToRegionEnd(mini->scriptBuffer) >= kBattleScriptBufferBytes &&
                  ConsoleBytesToRegionEnd(mini->frameBuffer) >= kBattleSpriteBufferBytes &&
                  ConsoleBytesToRegionEnd(mini->paletteBuffer) >= kBattlePaletteBufferBytes &&
                  ConsoleBytesToRegionEnd(mini->sheetBuffer) >= kBattleSheetBufferBytes;
  if (!ok && FirstTime(MiniGuard::kBuffers)) {
    LogWarning("mini unit animation: its buffers are missing or outside console memory; nothing is loaded");
  }
  return ok;
}

// Unpacks LZ77 data of the ROM into a buffer; the bytes unpacked, 0 when
// there was nothing whole to unpack.
uint32_t Unpack(const uint8_t* source, uint8_t* destination, uint32_t capacity) {
  if (!source) return 0;
  const size_t readable = ConsoleBytesToRegionEnd(source);
  // An LZ77 header has type 1 in bits 4-7 and the unpacked size in the upper 24 bits. A header of
  // 0x00120010 passes as type 1 and announces 0x1200 bytes.
  if (readable < 4 || (ReadUnaligned32(source) >> 4 & 0xF) != 1) return 0;
  if (!DecompressWithin(source, readable, destination, capacity)) return 0;
  return ReadUnaligned32(source) >> 8;
}

// The script a layer starts at: the empty script for no section, or for
// an offset the unpacked script does not reach.
const uint32_t* SectionScript(const MiniUnitAnim* mini, int section, uint32_t scriptBytes) {
  const BattleAnimEntry* entry = EntryOf(mini->animId);
  if (section == kAnimSectionEmpty || !entry || !entry->sectionOffsets) return kAnimEmptyScript;
  const uint32_t* table = entry->sectionOffsets;
  if (section < 0 || section >= kBattleAnimSectionCount || AnimReadableBytes(table + section) < 4)
    return kAnimEmptyScript;
  const uint32_t offset = ReadUnaligned32(reinterpret_cast<const uint8_t*>(table + section));
  // Scripts are read as 32-bit words, so an offset must be a multiple of 4. When unpacking failed,
  // `scriptBytes` is 0 and every offset ends up at the empty script.
  if (offset % 4 != 0 || offset >= scriptBytes) {
    if (FirstTime(MiniGuard::kSection)) {
      LogWarning("mini unit animation %d: section %d at 0x%X is past its script of 0x%X bytes", mini->animId,
                 section, offset, scriptBytes);
    }
    return kAnimEmptyScript;
  }
  // Points into the record's own buffer. Unpacking another script there changes the words under a
  // running layer, which is why a reload also restarts the layers.
  return reinterpret_cast<const uint32_t*>(mini->scriptBuffer + offset);
}

struct LayerScripts {
  const uint32_t* main;
  const uint32_t* second;
};

// Steps 1 to 3 of a load: the script and the sprite lists of the record's
// animation, and where each layer starts for the record's mode.
LayerScripts UnpackScriptAndFrames(MiniUnitAnim* mini) {
  const BattleAnimEntry* entry = EntryOf(mini->animId);
  const uint32_t scriptBytes =
      entry ? Unpack(entry->script, mini->scriptBuffer, kBattleScriptBufferBytes) : uint32_t{0};
  const AnimModeRow* row = ModeRowOf(mini);
  // Both layers start out with the empty script, so neither pointer is null when the mode has no
  // row.
  LayerScripts scripts = {kAnimEmptyScript, kAnimEmptyScript};
  if (row) {
    scripts.main = SectionScript(mini, row->mainSection, scriptBytes);
    scripts.second = SectionScript(mini, row->secondSection, scriptBytes);
  }
  if (entry) {
    Unpack(mini->side ? entry->rightSprites : entry->leftSprites, mini->frameBuffer,
           kBattleSpriteBufferBytes);
  }
  // Written after the unpacking, which could overwrite it. ShowStandbyFrame points the second
  // layer at this end mark to make it draw nothing.
  std::memcpy(mini->frameBuffer + kAnimEmptySpriteOffset, &kAnimSpriteListEnd, sizeof kAnimSpriteListEnd);
  return scripts;
}

// Step 5: the palettes, the character's own over them, one bank shown.
void LoadPalettes(MiniUnitAnim* mini) {
  const BattleAnimEntry* entry = EntryOf(mini->animId);
  if (entry) Unpack(entry->palettes, mini->paletteBuffer, kBattlePaletteBufferBytes);
  const int own = mini->characterPalette;
  // Unpacked over the same buffer, so the character's colours replace the animation's as far as
  // their data reaches. With -1 the animation's own palettes stay.
  if (own != -1 && own >= 0 && own < kBattleAnimPaletteCount) {
    Unpack(gBattleAnimPaletteTable[own].palettes, mini->paletteBuffer, kBattlePaletteBufferBytes);
  }
  int bank = mini->paletteIndex;
  if (bank >= kBattlePaletteBanks) {
    // The buffer holds five banks; a further index would read past it.
    if (FirstTime(MiniGuard::kPaletteIndex)) {
      LogWarning("mini unit animation: palette %d is past the animation's %d palettes; the first is shown",
                 bank, kBattlePaletteBanks);
    }
    bank = 0;
  }
  // The remainder keeps the destination within the sprite palettes, even for a larger
  // `objPalette`.
  LoadPaletteData(mini->paletteBuffer + bank * kPaletteBytes,
                  (kFirstSpritePalette + mini->objPalette % kColorsPerPalette) * kPaletteBytes,
                  kPaletteBytes);
  // Forgets the last sheet, so the next frame that names a nonzero sheet sends its tiles again.
  mini->lastSheet = 0;
}

// Palette 3 and tile base 0x40 give 0x3000 | 0x40 | 0x800 = 0x3840. Palette bits above the fourth
// fall off in the cast.
uint16_t OamBaseOf(const MiniUnitAnim* mini) {
  return static_cast<uint16_t>(mini->objPalette << kOamPaletteShift | mini->tileBase | kOamPriorityTwo);
}

// Returns null when no instance could be created; the record then keeps a null layer, which the
// other functions skip.
AnimInstance* CreateLayer(MiniUnitAnim* mini, const uint32_t* script, int priority, uint16_t layer) {
  AnimInstance* anim = CreateAnim(script, priority);
  if (!anim) return nullptr;
  anim->spriteBase = AddressOf(mini->frameBuffer);
  anim->x = mini->x;
  anim->y = mini->y;
  anim->oamBase = OamBaseOf(mini);
  // Added to the bits CreateAnim has set. Side 1 becomes 0x200.
  anim->control |= static_cast<uint16_t>((mini->side & 1) << kControlSideShift | kControlFromMenu | layer);
  anim->round = 0;
  anim->mode = static_cast<uint8_t>(mini->mode);
  anim->sheetBuffer = mini->sheetBuffer;
  anim->userData[kOwnerSlot] = mini;
  anim->userData[kOwnerTagSlot] = const_cast<char*>(kMiniOwnerTag);
  return anim;
}

void LoadMiniUnitAnim(MiniUnitAnim* mini) {
  // Cleared before the buffer check, so a record without usable buffers has no layers rather than
  // stale pointers.
  mini->main = nullptr;
  mini->second = nullptr;
  if (!HasBuffers(mini)) return;
  const LayerScripts scripts = UnpackScriptAndFrames(mini);
  const AnimModeRow* row = ModeRowOf(mini);
  const int mainPriority = row ? row->mainPriority : 0;
  const int secondPriority = row ? row->secondPriority : 0;
  mini->main = CreateLayer(mini, scripts.main, mainPriority, 0);
  if (mini->animId != kMiniAnimWithoutSecondLayer) {
    mini->second = CreateLayer(mini, scripts.second, secondPriority, kAnimControlSecondLayer);
  }
  LoadPalettes(mini);
}

// Starts an existing instance over in place, so pointers to it stay valid. Pending signals and
// queued commands are dropped, since they belong to the script that was just replaced.
void RestartLayer(MiniUnitAnim* mini, AnimInstance* anim, const uint32_t* script) {
  anim->loopStart = anim->pc = script;
  anim->spriteBase = AddressOf(mini->frameBuffer);
  anim->x = mini->x;
  anim->y = mini->y;
  anim->oamBase = OamBaseOf(mini);
  anim->control &= kControlKeptByReload;
  anim->timer = 0;
  anim->round = 0;
  anim->roundState = 0;
  anim->mode = static_cast<uint8_t>(mini->mode);
  anim->sheetBuffer = mini->sheetBuffer;
  anim->commandCount = 0;
}

// Command 13: the main layer shows the first frame of the standby section,
// the second layer nothing.
void ShowStandbyFrame(MiniUnitAnim* mini, AnimInstance* main) {
  // Relies on the script unpacked by the last load. If the section cannot be read or its frame
  // would not fit in the buffer, both layers keep what they show.
  const BattleAnimEntry* entry = EntryOf(mini->animId);
  const int section = kAnimModeTable[kStandbyMode].mainSection;
  if (!entry || !entry->sectionOffsets || AnimReadableBytes(entry->sectionOffsets + section) < 4) return;
  const uint32_t offset = ReadUnaligned32(reinterpret_cast<const uint8_t*>(entry->sectionOffsets + section));
  // The three words of the section's first frame must lie in the buffer.
  if (offset % 4 != 0 || offset + 12 > kBattleScriptBufferBytes) return;
  const uint8_t* frame = mini->scriptBuffer + offset;
  // Of the frame's three words, the second is the sheet and the third the sprite list's offset
  // from `spriteBase`. For a section at 0x100 they are read at 0x104 and 0x108.
  main->sheet = ReadUnaligned32(frame + 4);
  main->spriteList = ConsoleAddress<const uint8_t>(main->spriteBase + ReadUnaligned32(frame + 8));
  if (AnimInstance* second = mini->second) {
    second->spriteList = mini->frameBuffer + kAnimEmptySpriteOffset;
  }
  // Tiles are sent only when the sheet differs from the last one, so repeating the command costs
  // no further transfer.
  if (main->sheet != mini->lastSheet) {
    StartEkrChienChr(main);
    mini->lastSheet = main->sheet;
  }
}

// A command is one script word. Commands that do not come through here leave `pc` where it is.
void MoveOnFromCommand(AnimInstance* anim) { ++anim->pc; }

void RunQueuedCommand(MiniUnitAnim* mini, AnimInstance* anim, bool main, uint8_t command) {
  switch (command) {
    case 1:
    case 2:
    case 24:
      // Marks the layer as waiting, which IsMiniAnimDone reports. `pc` stays on the command until
      // the release bit is found; then `round` goes back to 0 and the script moves on.
      anim->round = kMiniAnimWaiting;
      if (anim->roundState & kHandshakeRelease) {
        anim->roundState = kHandshakeRelease;
        anim->round = 0;
        MoveOnFromCommand(anim);
      }
      return;
    case 3:
    case 4: MoveOnFromCommand(anim); return;
    case 5:
      // Only the main layer starts the effect, so the same command in the second layer does not
      // start it twice; both layers move on.
      if (main) StartMiniEfxByIndex(anim);
      MoveOnFromCommand(anim);
      return;
    case 13:
      if (main) ShowStandbyFrame(mini, anim);
      return;
    case 14: StartMiniEfxByIndex(anim); return;
    default: return;
  }
}

void ExecuteMiniAnimCommands(MiniUnitAnim* mini, AnimInstance* anim) {
  // Nothing to do for an absent layer, an instance whose state is 0, or one whose script raised no
  // signal.
  if (!anim || anim->state == 0 || (anim->control & kAnimSignalMask) == 0) return;
  const bool main = anim == mini->main;
  if (anim->control & kAnimSignalCommand) {
    // The queue is emptied from its end: with 5 queued first and 1 second, command 1 runs before
    // command 5.
    while (anim->commandCount > 0) {
      --anim->commandCount;
      RunQueuedCommand(mini, anim, main, anim->commands[anim->commandCount]);
    }
    anim->control &= kAnimControlKeptAfterCommands;
  }
  if (anim->control & kAnimSignalSheetFrame) {
    // Both layers share one sheet buffer, so only the main layer loads tiles, and only on a change
    // of sheet.
    if (main && anim->sheet != mini->lastSheet) {
      LoadAnimSheetNow(anim);
      mini->lastSheet = anim->sheet;
    }
    anim->control &= kAnimControlKeptAfterSheet;
  }
  // Comes last, so the end of a script overrides a waiting mark set in the same pass.
  if (anim->control & kAnimSignalEnd) anim->round = kMiniAnimEnded;
}

void RunMiniUnitAnimCommands(Proc* proc) {
  MiniUnitAnim* mini = ProcUserArea<MiniUnitAnimProc>(proc)->mini;
  ExecuteMiniAnimCommands(mini, mini->main);
  ExecuteMiniAnimCommands(mini, mini->second);
}

constexpr ProcCommand kMiniUnitAnimScript[] = {
    ProcCmdName("ekrUnitMainMini"),
    ProcCmdSetRoutine(RunMiniUnitAnimCommands),
    ProcCmdEnd(),
};

// Comparing the script as well keeps a remembered pointer from matching a different process that
// now occupies its place.
bool IsLive(const Proc* proc, const ProcCommand* script) {
  return proc && ProcIsLive(proc) && proc->scriptStart == script;
}

template <typename Action>
void ForBothLayers(MiniUnitAnim* mini, Action action) {
  for (AnimInstance* anim : {mini->main, mini->second}) {
    if (anim) action(anim);
  }
}

}  // namespace

// ---- The driver ----

void StartAnimDriver() {
  gAnimDriverProc = ProcSpawn(kAnimDriverScript, kMenuAnimTree);
  ClearAllAnims();
}

void EndAnimDriver() {
  if (IsLive(gAnimDriverProc, kAnimDriverScript)) ProcTerminate(gAnimDriverProc);
  gAnimDriverProc = nullptr;
}

// ---- The mini unit animation ----

void StartMiniUnitAnim(MiniUnitAnim* mini) {
  // The process and `state` are set up even when the buffers are unusable; the layers are then
  // null and the routine passes over them.
  mini->proc = ProcSpawn(kMiniUnitAnimScript, kMenuAnimTree);
  ProcUserArea<MiniUnitAnimProc>(mini->proc)->mini = mini;
  LoadMiniUnitAnim(mini);
  mini->state = 1;
}

void EndMiniUnitAnim(MiniUnitAnim* mini) {
  // The instances go first, while the record still points at them and the screen still has its
  // buffers.
  ForBothLayers(mini, [](AnimInstance* anim) { DeleteAnim(anim); });
  mini->main = nullptr;
  mini->second = nullptr;
  if (IsLive(mini->proc, kMiniUnitAnimScript)) ProcTerminate(mini->proc);
  mini->proc = nullptr;
}

// Reuses the instances, so their priorities stay as created and an absent layer stays absent.
void LoadMiniAnimModeSheets(MiniUnitAnim* mini) {
  if (!HasBuffers(mini)) return;
  const LayerScripts scripts = UnpackScriptAndFrames(mini);
  if (mini->main) RestartLayer(mini, mini->main, scripts.main);
  if (mini->second) RestartLayer(mini, mini->second, scripts.second);
  LoadPalettes(mini);
}

void SetMiniAnimIdAndPalette(MiniUnitAnim* mini, int animId, int characterPalette) {
  // Both values must be stored before the reload, which reads them from the record.
  mini->animId = static_cast<int16_t>(animId);
  mini->characterPalette = static_cast<int16_t>(characterPalette);
  LoadMiniAnimModeSheets(mini);
}

void SetMiniAnimPosition(MiniUnitAnim* mini, int x, int y) {
  // Kept in the record too, because a reload copies the position from there.
  mini->x = static_cast<int16_t>(x);
  mini->y = static_cast<int16_t>(y);
  ForBothLayers(mini, [mini](AnimInstance* anim) {
    anim->x = mini->x;
    anim->y = mini->y;
  });
}

// One waiting layer is enough. A script that has ended holds a different mark and does not count.
bool IsMiniAnimDone(const MiniUnitAnim* mini) {
  return (mini->main && mini->main->round == kMiniAnimWaiting) ||
         (mini->second && mini->second->round == kMiniAnimWaiting);
}

void ReleaseMiniAnim(MiniUnitAnim* mini) {
  // Only leaves the bit; the layer moves on when its blocking command is next handled.
  ForBothLayers(mini, [](AnimInstance* anim) { anim->roundState |= kHandshakeRelease; });
}

void PauseMiniAnim(MiniUnitAnim* mini) {
  ForBothLayers(mini, [](AnimInstance* anim) { anim->state |= kAnimStateFrozen; });
}

// The tag is compared before the record slot is used, since other creators may keep something else
// there.
MiniUnitAnim* MiniUnitAnimOf(const AnimInstance* anim) {
  if (!anim || anim->userData[kOwnerTagSlot] != kMiniOwnerTag) return nullptr;
  return static_cast<MiniUnitAnim*>(anim->userData[kOwnerSlot]);
}
