// The program's data areas that a (re)start resets and quick saves store.
// Their sizes are this build's own, taken from the linker's symbols.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct DataArea {
  const char* name;
  uint8_t* begin;
  uint8_t* end;
  size_t Size() const { return static_cast<size_t>(end - begin); }
};

DataArea GameDataArea();       // kvd_data: initialised game data
DataArea GameBssArea();        // kvd_bss: zero-initialised game data
DataArea EwramDataArea();      // ewram_data: the game's external-RAM globals
DataArea HardwareStateArea();  // kvd_state: DMA and sound-chip state

// Everything a running console is, beside its ROM and save memory: the
// console's RAM regions, then the program's data areas, in the order quick
// saves store them.
struct MachineArea {
  uint8_t* begin;
  size_t size;
};
constexpr int kMachineAreaCount = 10;
std::array<MachineArea, kMachineAreaCount> MachineStateAreas();

// Takes the copy of kvd_data and kvd_bss that every start begins from: once
// per run, after the program has prepared what it reads from the ROM.
void TakeGameDataSnapshot();
bool HasGameDataSnapshot();
// kvd_data and kvd_bss from the snapshot, ewram_data zeroed.
void RestoreGameDataAreas();
