// The native routine table: game data that names a routine by its console ROM
// address (event scripts, animation scripts, ROM-defined conditions) reaches
// the native routine standing for it here.
#pragma once

#include <cstdint>
#include <type_traits>

// Every routine is called with the one pointer its caller passes (the event
// process, an event check record or an animation instance); routines that
// take none ignore it. The result is the routine's value, or 0 for routines
// without one.
using NativeRoutine = int (*)(void* context);

struct NativeFunctionEntry {
  uint32_t address;  // console ROM address, bit 0 clear
  NativeRoutine routine;
};

constexpr int kNativeFunctionCount = 121;

extern const NativeFunctionEntry kNativeFunctionTable[kNativeFunctionCount];

// The routine for a console address (bit 0 ignored), or null after a log line.
NativeRoutine LookupNativeFunction(uint32_t address);

// Calls a routine of its own signature (no argument or one pointer; any
// result) as a NativeRoutine.
template <typename Result, typename... Arguments>
int CallNativeRoutine(Result (*routine)(Arguments...), void* context) {
  static_assert(sizeof...(Arguments) <= 1, "native routines take at most one pointer");
  (void)context;
  if constexpr (std::is_void_v<Result>) {
    routine(static_cast<Arguments>(context)...);
    return 0;
  } else {
    return static_cast<int>(routine(static_cast<Arguments>(context)...));
  }
}

template <auto Routine>
int NativeThunk(void* context) {
  return CallNativeRoutine(Routine, context);
}
