// Whole consoles side by side in one program, for linked play end to end:
// each console keeps its own copy of everything a console has (the game's
// data areas and the console's memory regions, save memory included; the
// ROM is shared) and its own link record on a LinkRig. A console is swapped
// in to run a frame and out again; between frames every transfer carries
// the words each console left in its SIOMLT_SEND to all of them, each
// console's I/O registers swapped in around its serial interrupt.
// Header-only.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "port/core/data_areas.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/link_rig.h"

class LinkConsoles {
 public:
  // Every console starts as a copy of the state live now.
  explicit LinkConsoles(int count) : rig_(count) {
    const auto machine = MachineStateAreas();
    areas_.assign(machine.begin(), machine.end());
    areas_.push_back({ConsoleAddress(kSaveRamBase), kSaveRamSize});
    size_t total = 0;
    for (const MachineArea& area : areas_) total += area.size;
    for (int i = 0; i < rig_.Count(); ++i) {
      images_.emplace_back(total);
      rig_.Use(i);
      Store(i);
    }
    rig_.Restore();
  }
  // The live state is whatever console was in last; the link pointers go
  // back to the program's own records.
  ~LinkConsoles() { rig_.Restore(); }
  LinkConsoles(const LinkConsoles&) = delete;
  LinkConsoles& operator=(const LinkConsoles&) = delete;

  int Count() const { return rig_.Count(); }
  LinkRig& Rig() { return rig_; }

  // Console i's state becomes the live state.
  void Enter(int i) {
    const uint8_t* at = images_[i].data();
    for (const MachineArea& area : areas_) {
      std::memcpy(area.begin, at, area.size);
      at += area.size;
    }
    rig_.Use(i);
    in_ = i;
  }
  // The live state is kept as console i's.
  void Leave() {
    if (in_ < 0) return;
    Store(in_);
    in_ = -1;
  }

  // What a copy of the live console leaves out: every other console's
  // state and every console's link records. Put back over the same
  // consoles, the console in staying in.
  std::vector<uint8_t> KeepOthers() {
    std::vector<uint8_t> kept;
    for (int i = 0; i < Count(); ++i)
      if (i != in_) kept.insert(kept.end(), images_[i].begin(), images_[i].end());
    for (int i = 0; i < Count(); ++i) {
      Append(kept, rig_.State(i));
      Append(kept, rig_.Rings(i));
      Append(kept, rig_.Driver(i));
    }
    return kept;
  }
  void PutOthers(const std::vector<uint8_t>& kept) {
    const uint8_t* at = kept.data();
    for (int i = 0; i < Count(); ++i) {
      if (i == in_) continue;
      std::memcpy(images_[i].data(), at, images_[i].size());
      at += images_[i].size();
    }
    for (int i = 0; i < Count(); ++i) {
      at = Extract(at, rig_.State(i));
      at = Extract(at, rig_.Rings(i));
      at = Extract(at, rig_.Driver(i));
    }
  }

  // Between frames: `transfers` transfers; a console takes part once its
  // serial interrupt is enabled.
  void Transfer(int transfers = 4) {
    Leave();
    const size_t io = IoOffset();
    for (int t = 0; t < transfers; ++t) {
      uint16_t words[kLinkPositions] = {kLinkEmptyWord, kLinkEmptyWord, kLinkEmptyWord, kLinkEmptyWord};
      for (int i = 0; i < Count(); ++i) {
        if (Listening(i)) words[i] = IoWord(i, kRegSerialSend);
      }
      for (int i = 0; i < Count(); ++i) {
        if (!Listening(i)) continue;
        std::memcpy(ConsoleAddress(kIoBase), images_[i].data() + io, kIoSize);
        rig_.Use(i);
        for (int k = 0; k < kLinkPositions; ++k) Reg16(kRegSerialMulti0 + 2 * k) = words[k];
        uint16_t& control = Reg16(kRegSerialControl);
        control = static_cast<uint16_t>((control & ~0x007C) | kSerialAllReady | (i << kSerialPositionShift) |
                                        (i != 0 ? kSerialNotMaster : 0));
        SerialTransferIrq();
        std::memcpy(images_[i].data() + io, ConsoleAddress(kIoBase), kIoSize);
      }
    }
  }

 private:
  template <typename Record>
  static void Append(std::vector<uint8_t>& bytes, const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    const auto* at = reinterpret_cast<const uint8_t*>(&record);
    bytes.insert(bytes.end(), at, at + sizeof record);
  }
  template <typename Record>
  static const uint8_t* Extract(const uint8_t* at, Record& record) {
    std::memcpy(&record, at, sizeof record);
    return at + sizeof record;
  }
  void Store(int i) {
    uint8_t* at = images_[i].data();
    for (const MachineArea& area : areas_) {
      std::memcpy(at, area.begin, area.size);
      at += area.size;
    }
  }
  size_t IoOffset() const {
    size_t offset = 0;
    for (const MachineArea& area : areas_) {
      if (area.begin == ConsoleAddress(kIoBase)) break;
      offset += area.size;
    }
    return offset;
  }
  uint16_t IoWord(int i, uint32_t reg) const {
    uint16_t word;
    std::memcpy(&word, images_[i].data() + IoOffset() + reg, sizeof word);
    return word;
  }
  bool Listening(int i) const { return (IoWord(i, kRegInterruptEnable) & kIrqSerial) != 0; }

  LinkRig rig_;
  std::vector<MachineArea> areas_;
  std::vector<std::vector<uint8_t>> images_;
  int in_ = -1;
};
