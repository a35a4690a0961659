// The chapter status screen, opened from the map menu.
#pragma once

void StartChapterStatus();
