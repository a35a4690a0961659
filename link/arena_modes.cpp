// The modes' scripts are defined with their screens: "SIOPRA" in
// link/arena_practice.cpp, "SIOBAT" in link/arena_linked.cpp, "SIORESULT" in
// link/arena_results.cpp and the rules screen in link/arena_rules.cpp.
#include "link/arena_modes.h"
