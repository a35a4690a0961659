// The communication-error screen.
#pragma once

// Records the lost link and stops the transfers.
void ShowLinkErrorScreen();
