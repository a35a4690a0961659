// Test helpers for the serial link: packets framed as the send ring holds
// them, words fed into a position's receive ring, and the send ring read
// out, without the serial port in between. Header-only: they
// work on whichever link record the game code points at.
#pragma once

#include <cstdint>
#include <vector>

#include "link/link_packets.h"

inline std::vector<uint16_t> FrameLinkPacket(const std::vector<uint8_t>& bytes) {
  LinkRings& r = *gLinkRings;
  const uint16_t write = r.sendWrite;
  const uint16_t read = r.sendRead;
  r.sendWrite = 0;
  r.sendRead = 0;
  std::vector<uint16_t> words;
  if (QueueLinkPacket(bytes.data(), static_cast<int>(bytes.size())) >= 0) {
    words.assign(r.send, r.send + r.sendWrite);
  }
  r.sendWrite = write;
  r.sendRead = read;
  return words;
}

inline void FeedLinkWords(int position, const std::vector<uint16_t>& words) {
  LinkRings& r = *gLinkRings;
  for (uint16_t word : words) {
    r.receive[r.receiveWrite[position]][position] = word;
    r.receiveWrite[position] =
        static_cast<uint16_t>((r.receiveWrite[position] + 1) % kLinkReceiveRingEntries);
  }
}

inline std::vector<uint16_t> DrainLinkSendRing() {
  LinkRings& r = *gLinkRings;
  std::vector<uint16_t> words;
  while (r.sendRead != r.sendWrite) {
    words.push_back(r.send[r.sendRead]);
    r.sendRead = static_cast<uint16_t>((r.sendRead + 1) % kLinkSendRingWords);
  }
  return words;
}

inline std::vector<std::vector<uint8_t>> SplitLinkPackets(const std::vector<uint16_t>& words) {
  std::vector<std::vector<uint8_t>> packets;
  size_t i = 0;
  while (i + kLinkPacketFramingWords <= words.size()) {
    if (words[i] != kLinkPacketHeader) {
      ++i;
      continue;
    }
    const size_t n = words[i + 1];
    if (i + kLinkPacketFramingWords + n > words.size()) break;
    std::vector<uint8_t> bytes;
    for (size_t w = 0; w < n; ++w) {
      const uint16_t word = words[i + kLinkPacketFramingWords + w];
      bytes.push_back(static_cast<uint8_t>(word));
      bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    packets.push_back(bytes);
    i += kLinkPacketFramingWords + n;
  }
  return packets;
}
