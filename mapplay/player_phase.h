// The battle map's player phase.
#pragma once

void ForceDestinationConfirm();  // confirms the chosen destination from an event
