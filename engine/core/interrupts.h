// The game's interrupt handler table, its vertical-blank, line-match and
// horizontal-blank handlers, the two horizontal-blank hooks and sleep mode.
#pragma once

#include <cstdint>

#include "engine/core/ram_layout.h"
#include "port/core/interrupt_table.h"

extern InterruptHandlerTable gInterruptHandlerTable;

inline constexpr ConsolePointerCell<void()> kHBlankHookA{kHBlankHookAAddress};
inline constexpr ConsolePointerCell<void()> kHBlankHookB{kHBlankHookBAddress};

void NoInterruptHandler();                                     // the empty handler
void ResetInterruptHandlers();                                 // all to NoInterruptHandler; fills the cell
void SetInterruptHandler(int slot, InterruptHandler handler);  // stores the handler
void InstallVBlankHandler(InterruptHandler handler);           // slot 0 and its enables; null disables
void InstallVCountHandler(InterruptHandler handler);           // slot 2 and its enables; null disables
void SetVCountCompareNow(int line);                            // line-match setting, straight to the register
void SetVCountCompare(int line);                               // line-match setting in the shadow
void SetHBlankHookA(InterruptHandler hook);                    // then RefreshHBlankHandler
void SetHBlankHookB(InterruptHandler hook);                    // then RefreshHBlankHandler
void RefreshHBlankHandler();                                   // slot 1 and its enables from the hooks
void RunHBlankHooks();                                         // hook A, then hook B
void EnterSleepMode(uint16_t wakeKeys);                        // keypad wake-up, forced blank

void ClearHBlankHook();  // removes the first horizontal-blank hook
