// A host pointer kept in console RAM. Console code keeps 4-byte words there,
// so a cell may sit on a 4-byte boundary only: it is read and written
// byte-wise, never through an 8-byte load.
#pragma once

#include <cstdint>
#include <cstring>

#include "port/core/memory_map.h"

template <typename T>
class ConsolePointerCell {
 public:
  constexpr explicit ConsolePointerCell(uint32_t address) : address_(address) {}
  T* Get() const {
    T* value;
    std::memcpy(&value, ConsoleAddress<void>(address_), sizeof value);
    return value;
  }
  void Set(T* value) const { std::memcpy(ConsoleAddress<void>(address_), &value, sizeof value); }
  uint32_t Address() const { return address_; }

 private:
  uint32_t address_;
};
