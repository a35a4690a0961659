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

// What a routine's one pointer is, as the code that owns the routine names it.
// Callers only call routines that take what they pass.
enum NativeArgument : uint8_t {
  kNativeArgumentNone,          // nothing; any caller may call it
  kNativeArgumentEventProc,     // the calling event process
  kNativeArgumentOpeningProc,   // the opening sequence's own process
  kNativeArgumentEventCheck,    // a trigger entry's check record
  kNativeArgumentAnimInstance,  // the animation instance whose script calls it
};

struct NativeFunctionEntry {
  uint32_t address;  // console ROM address, bit 0 clear
  NativeRoutine routine;
  NativeArgument argument;
};

constexpr int kNativeFunctionCount = 121;

extern const NativeFunctionEntry kNativeFunctionTable[kNativeFunctionCount];

// The entry or routine for a console address (bit 0 ignored), or null after
// a log line.
const NativeFunctionEntry* FindNativeFunction(uint32_t address);
NativeRoutine LookupNativeFunction(uint32_t address);

// The routine an event script may call with its event process (it takes the
// process or nothing), and the condition routine a trigger entry may call
// with its check record. A row that takes something else gives null after a
// log line (once for each kind of caller).
NativeRoutine LookupEventRoutine(uint32_t address);
NativeRoutine LookupConditionRoutine(uint32_t address);
// The routine an animation script's call word may call with its instance
// (it takes the instance or nothing); anything else gives null as above.
NativeRoutine LookupAnimRoutine(uint32_t address);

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

template <typename Result, typename... Arguments>
constexpr int NativeArgumentCount(Result (*)(Arguments...)) {
  return static_cast<int>(sizeof...(Arguments));
}

// A table row: a routine of no arguments takes nothing; any other names what
// its pointer is.
template <NativeArgument Argument, auto Routine>
constexpr NativeFunctionEntry NativeRow(uint32_t address) {
  static_assert((NativeArgumentCount(Routine) == 0) == (Argument == kNativeArgumentNone),
                "a row takes nothing exactly when its routine has no argument");
  return {address, NativeThunk<Routine>, Argument};
}
