// The battle map's camera glide "GENS".
#pragma once

#include "engine/proc.h"

extern const ProcCommand kCameraGlideScript[];
