#include "port/platform.h"

// NOT BUILT YET: media library, settings, window and audio start-up.
bool InitPlatform(int, char**) { return true; }

// NOT BUILT YET: shut-down of what InitPlatform started.
void ShutdownPlatform() {}
