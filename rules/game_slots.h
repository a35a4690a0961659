// Game slots and suspend data: the running game's PlayState and its saved forms.
#pragma once

#include <cstdint>

uint32_t& GameOptions();  // the options word of PlayState
