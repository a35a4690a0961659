// The dialogue typing engine: the text of a dialogue typed into its lines.
#pragma once

struct Proc;

// The key-wait arrow at (x, y) as a blocking child of parent; `extra` is
// added to the arrow's sprite attribute.
Proc* StartDialogueWaitKey(Proc* parent, int x, int y);
Proc* StartDialogueWaitKeyAt(Proc* parent, int x, int y, int extra);
