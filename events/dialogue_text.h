// The dialogue's typing engine.
#pragma once

struct Proc;

// The key-wait arrow at (x, y) as a blocking child of parent.
Proc* StartDialogueWaitKey(Proc* parent, int x, int y);
