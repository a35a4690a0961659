// The language selection screen "SEL LANG": five language names, the hand at
// the chosen one and its picture over a scrolling backdrop; A stores the
// choice in the save header and fades out.
#pragma once

#include "engine/core/proc.h"

constexpr int kLanguageSelectCount = 5;

extern const ProcCommand LanguageSelectScript[];  // "SEL LANG"
