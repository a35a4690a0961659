// The battle map's camera glide "GENS".
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kCameraGlideScript[];
