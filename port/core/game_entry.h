// The game's own entry routine and the port's hook between game frames.
#pragma once

[[noreturn]] void GameMain();
