// The reliable command channel over link packets: numbered commands that
// every joined console acknowledges, sent again every 38 frames until then.
#pragma once

#include <cstdint>

// Answers 0 to leave a command for later; it stays first in line.
using LinkCommandFilter = int (*)(const uint8_t* payload, int length);

constexpr int kLinkResendPeriod = 38;
constexpr int kLinkResendLimit = 60;

// Puts a command into the next send slot: the slot, or -1 when 32 commands
// are outstanding or its packet would not be taken on arrival (only
// commands of 4, 16, 36, 40 or 122 bytes travel).
int SendLinkCommand(const void* payload, int length);
// Takes the next in-sequence command into `destination` (`capacity` bytes):
// its length, or 0 when none is waiting, the filter leaves it, or it was
// longer than the destination (then it is taken and dropped).
int ReceiveLinkCommand(void* destination, int capacity, int* sender, LinkCommandFilter filter);
// Puts a command into the next receive slot: false (dropped) when that slot
// still holds one, or the sender or length is out of range.
bool StoreReceivedCommand(int sender, uint16_t sequence, const void* payload, int length);
int PendingLinkCommands();  // commands not yet acknowledged by all
// The watchdog's resend rule, once per frame in packet mode.
void RunLinkResendRule();

// The packet reader's handlers of acknowledgements and commands (payload of
// `size` bytes in the packet buffer). A command answered as a duplicate
// answers true: the reader then goes on with the same position.
void HandleLinkAckPacket(const uint8_t* bytes);
bool HandleLinkCommandPacket(const uint8_t* bytes, int size);
