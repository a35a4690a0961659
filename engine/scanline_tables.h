// Per-line window and colour tables driven by the horizontal-blank hooks.
#pragma once

void ClearScanlineHook();     // hook A = null
void EnableScanlineWindow();  // window 0 driven by the tables
