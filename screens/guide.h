// The guide screen.
#pragma once

void UnlockAllGuideEntries();
