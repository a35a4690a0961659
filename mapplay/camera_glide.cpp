#include "mapplay/camera_glide.h"

// NOT BUILT YET: the camera glide; only its script's name exists.
const ProcCommand kCameraGlideScript[] = {
    ProcCmdName("GENS"),
    ProcCmdEnd(),
};
