// What the road's headless tests wait for before their first key after the
// language choice.
#pragma once

// The first boot screen's prompt is up and takes keys: the first screen
// every time, after a reset too, as no start on this port counts as a
// soft reset.
bool BootPromptTakesKeys();
