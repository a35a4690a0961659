// The platform shell: media library, window, input, audio and presentation.
#pragma once

bool InitPlatform(int argc, char** argv);
void ShutdownPlatform();
