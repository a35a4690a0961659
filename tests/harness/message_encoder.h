// Encoder of the ROM's compressed message table, for placing messages in
// synthetic ROMs: a Huffman decoding tree whose leaves hold one or two text
// bytes (the end leaf none), and one bit stream per message, bits taken from
// the least significant end of each byte first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/rom_builder.h"

struct MessageTableLayout {
  uint32_t table = 0x0835B8AC;        // one 32-bit stream address per message id
  uint32_t nodes = 0x08356004;        // 4-byte tree nodes
  uint32_t rootPointer = 0x0835B8A8;  // holds the root node's address
};

struct EncodedMessages {
  std::vector<uint32_t> nodes;  // node k's 32-bit value: children (bit 0 | bit 1 << 16) or a negative leaf
  uint32_t root = 0;            // node number
  std::vector<std::vector<uint8_t>> streams;  // one per text, in order
};

// Texts hold their bytes without the terminator. The `pairLeaves` most
// frequent byte pairs get leaves of their own; a 0 byte inside a text is
// always encoded with the byte after it, so a 0 that is last or followed by
// another 0 cannot be encoded: std::invalid_argument. A tree larger than the
// node area: std::length_error.
EncodedMessages EncodeMessages(const std::vector<std::string>& texts, int pairLeaves = 16,
                               uint32_t maxNodes = 5673);

// Places the tree, the root pointer, the streams and a table entry for every
// id from 0 to the largest id given; ids without a text hold the empty text.
void PlaceMessageTable(RomBuilder& rom, const std::map<int, std::string>& texts, int pairLeaves = 16,
                       const MessageTableLayout& layout = {});
