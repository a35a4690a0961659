// The banner at the start of every team's phase in an arena battle: the
// battle map's phase banner with the arena's team pictures and colours,
// followed by the arena battle song.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kArenaPhaseBannerScript[];
// The banner as the parent's blocking child (the arena battle's script).
Proc* StartArenaPhaseBanner(Proc* parent);
