/*
 * Takes the console from reset to a running game. GameMain calls StartGameServices once and then
 * repeats RunGameLoopPass without end, so whatever the loop relies on must be in place before the
 * first pass. The start works upwards: work RAM is cleared, interrupts and keys are set up, fast
 * routines and engine hooks go in, then save memory, sound and font, and the game controller comes
 * last. PrepareGameData is a separate step that fills the tables read from the ROM.
 */
#include "game/game_entry.h"

#include "data/rom_table_finder.h"
#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/core/save_header.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "events/text/face_slots.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "mapplay/camera_glide.h"
#include "port/core/dma.h"
#include "port/core/firmware.h"
#include "port/core/host_hooks.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/port_requests.h"
#include "port/video/widescreen.h"
#include "rules/chapter_data.h"
#include "rules/flood_fill.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/move_unit.h"
#include "rules/mapview/widescreen_map.h"
#include "rules/message_names.h"
#include "rules/save/save_memory.h"
#include "rules/save/save_migrate.h"
#include "screens/help_fillers.h"

namespace {

// DMA 3: enable, 32-bit units, fixed source, 8,160 units (the top 128 bytes stay).
constexpr uint32_t kClearIwramDma = 0x85001FE0;
// Fast fill of 65,536 words: all of EWRAM.
constexpr uint32_t kClearEwramFill = 0x01010000;
// Marks the next start as a soft reset.
constexpr uint16_t kWaitControlValue = 0x45B4;
// Every region but internal work RAM.
constexpr uint32_t kResetAllButIwram = 0xFD;
constexpr uint32_t kSecondaryRandomSeed = 0x42D690E9;

}  // namespace

void InstallGameHooks() {
  // The relaxation slot lies in internal work RAM, so this follows its clear.
  gFastRoutineSlots.movementFill = FillMoveMapFromQueue;
  kRelaxMoveMapCellSlot.Set(RelaxMoveMapCell);
  // In place before StartGameServices goes on to probe, migrate and initialise save memory.
  gSaveMemoryHooks = {ReadSaveHeader, WriteSaveHeader, SetUnlockRecordBit};
  gMessageNameHook = MessageCodeName;
  gMapBgPrioritiesHook = SetMapBgPriorities;
  gInterfaceHooks = {DrawMapCursorSprite, DrawBlinkingMapArrow, StartCameraScrollTo, kCameraGlideScript,
                     EndFaceSlot};
  gHelpBoxHooks = {HelpItemFromItemValue, HelpBoxItemKind, DrawHelpBoxHeaders, DrawHelpBoxValues,
                   StatusHelpBlocksMoveRight};
  SetWidescreenMapSource(FillWidescreenMapFacts);
}

void PrepareGameData() {
  LoadChapterTable();
  FindRomTables();
}

void StartGameServices() {
  static const uint32_t zero = 0;
  StartDmaTransfer(3, &zero, ConsoleAddress<void>(kIwramBase), kClearIwramDma);
  BiosFastBlockCopy(&zero, ConsoleAddress<void>(kEwramBase), kClearEwramFill);

  // Must be read before the register is written below: the nonzero value left there is what a
  // later start recognises as a soft reset, while zero means a first start.
  const bool softReset = Reg16(kRegWaitControl) != 0;
  SetSoftResetFlag(softReset ? 1 : 0);
  // 0xFD leaves only bit 1 clear, the BIOS flag for internal work RAM.
  if (softReset) BiosResetRegions(kResetAllButIwram);
  Reg16(kRegWaitControl) = kWaitControlValue;

  ResetInterruptHandlers();
  // Interrupts are enabled just below, long before the services are ready, so the real VBlank
  // handler is installed only after sound is set up.
  InstallVBlankHandler(nullptr);
  Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
  Reg16(kRegInterruptMasterEnable) = 1;
  InitKeyState(gKeyState);
  RefreshKeyState(gKeyState);

  InstallFastRoutines();
  InstallGameHooks();
  ProbeSaveRam();
  ProcSystemInit();
  ResetSpriteAnimPool();
  MoveUnitClearSlots();
  SeedSecondaryRandom(kSecondaryRandomSeed);
  // The main generator takes its seed from the secondary one, which therefore has to be seeded
  // first.
  SeedRandom(static_cast<int32_t>(NextSecondaryRandom()));
  DisableSoftReset();
  // Migration runs ahead of the first-time set-up, so it sees save memory before that set-up can
  // write to it.
  SaveMigrate();
  InitSaveRamFirstTime();
  SoundInit();
  UseSevenSoundChannels();
  InstallVBlankHandler(VBlankInterruptHandler);
  ResetWorldMapState();
  // A saved language outside the known range falls back to language 0 before the font is set up.
  if (LoadSavedLanguage() >= kLanguageCount) SetLanguage(0);
  InitDefaultFont();
  StartGameCtrl();
}

void RunGameLoopPass() {
  RunMainLoopRoutine();
  CheckSoftResetKeys();
  // The host may leave this hook unset. It runs once the frame's routine has returned, so the
  // cursor is not moved halfway through a frame.
  if (PortHost().applyCursorJump) PortHost().applyCursorJump();
  ServicePortRequests();
}

void GameMain() {
  StartGameServices();
  for (;;) RunGameLoopPass();
}
