/*
 * Defines the shared hook table, which starts with null hooks.
 */
#include "engine/core/save_header.h"

SaveMemoryHooks gSaveMemoryHooks;
