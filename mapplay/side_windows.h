// The small windows in the screen corners that describe what lies under the
// player phase's cursor.
#pragma once

void StartMapSideWindows();
void EndMapSideWindows();
