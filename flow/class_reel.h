// The class reel of the attract loop: classes shown one after another, the
// list chosen by how far the saved games have come.
#pragma once

struct Proc;

void StartClassReel(int tier, Proc* controller);  // blocking child; tier 0..9
