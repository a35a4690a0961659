/*
 * Packs bytes into the compressed formats the console's BIOS routines unpack: LZ77, Huffman and
 * run-length, plus a raw form with the same kind of header. Each encoder writes a header word with
 * type and size, then its data, and ends on a word boundary. The Huffman path has the most stages:
 * it counts symbols, builds a tree, lays the tree out within the format's short child offsets, and
 * only then writes table and bit stream. The same input gives the same output, since ties are
 * settled by fixed orders.
 */
#include "tests/harness/encoders.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <queue>
#include <stdexcept>
#include <tuple>

namespace {

constexpr size_t kMaxSize = 0xFFFFFF;

// The header is little-endian: type in bits 4 to 7, size in the upper 24. Type 1 with 256 bytes
// gives 0x00010010, stored as 10 00 01 00. Huffman puts its symbol width in the low four bits.
std::vector<uint8_t> StartWithHeader(uint32_t type, size_t size, uint32_t low = 0) {
  if (size > kMaxSize) throw std::length_error("compressed data holds at most 2^24 - 1 bytes");
  const uint32_t header = static_cast<uint32_t>(size) << 8 | type << 4 | low;
  return {static_cast<uint8_t>(header), static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header >> 16),
          static_cast<uint8_t>(header >> 24)};
}

// The zeros added here are not part of the size in the header, so a decoder stops before them.
void PadToWord(std::vector<uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// ---- LZ77 ----

constexpr size_t kLzWindow = 4096;
// A reference takes two bytes, so three is the shortest length that saves any. Lengths are stored
// less 3 in four bits, hence the range 3 to 18.
constexpr size_t kLzMinLength = 3;
constexpr size_t kLzMaxLength = 18;
constexpr int kLzMaxHashBits = 15;
// Bounds the search on repetitive input. Stopping early may miss a longer match, which costs size
// but not correctness.
constexpr int kLzChainLimit = 512;

// The hash table grows with the input: most fixtures compress a few dozen
// bytes, and clearing a table sized for 32 KB cost more than the encoding.
int LzHashBits(size_t n) { return std::clamp(static_cast<int>(std::bit_width(n)), 4, kLzMaxHashBits); }

// Reads three bytes, so callers first check that they exist. The product wraps at 32 bits and its
// top bits pick the bucket; a collision does no harm, as the match loop compares the bytes
// themselves.
size_t LzHash(const uint8_t* p, int bits) {
  const uint32_t key = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  return (key * 2654435761u) >> (32 - bits);
}

// ---- Huffman ----

struct HuffNode {
  bool leaf;
  uint8_t symbol;
  int left;
  int right;
  int internalBelow;  // internal nodes in this subtree, itself included
};

// Nodes refer to each other by index, which stays valid when the vector grows. Children are added
// before their parent, whose subtree count is computed from theirs.
struct HuffTree {
  std::vector<HuffNode> nodes;
  int root = -1;

  int AddLeaf(uint8_t symbol) {
    nodes.push_back({true, symbol, -1, -1, 0});
    return static_cast<int>(nodes.size()) - 1;
  }
  int AddInternal(int left, int right) {
    const int below = 1 + nodes[left].internalBelow + (left == right ? 0 : nodes[right].internalBelow);
    nodes.push_back({false, 0, left, right, below});
    return static_cast<int>(nodes.size()) - 1;
  }
};

// Symbols ordered by falling count, then by value; at least one symbol.
std::vector<std::pair<uint64_t, uint8_t>> UsedSymbols(const std::vector<uint64_t>& counts) {
  std::vector<std::pair<uint64_t, uint8_t>> used;
  for (size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] != 0) used.emplace_back(counts[s], static_cast<uint8_t>(s));
  }
  // Empty input still gets a tree, with symbol 0 as its only leaf, so the later stages need no
  // case of their own for it.
  if (used.empty()) used.emplace_back(1, 0);
  std::sort(used.begin(), used.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  return used;
}

// One symbol: both branches of the root lead to it.
HuffTree OneSymbolTree(uint8_t symbol) {
  HuffTree tree;
  const int leaf = tree.AddLeaf(symbol);
  tree.root = tree.AddInternal(leaf, leaf);
  return tree;
}

// The two lightest nodes are joined until one is left. Counts A 5, B 2, C 1 join C and B to weight
// 3, then that with A, giving C 00, B 01 and A 1.
HuffTree BuildHuffmanTree(const std::vector<uint64_t>& counts) {
  HuffTree tree;
  const auto used = UsedSymbols(counts);
  if (used.size() == 1) return OneSymbolTree(used[0].second);
  // (weight, creation order, node): the order makes ties deterministic.
  using Entry = std::tuple<uint64_t, int, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  int order = 0;
  for (const auto& [count, symbol] : used) queue.emplace(count, order++, tree.AddLeaf(symbol));
  while (queue.size() > 1) {
    const auto [wa, oa, a] = queue.top();
    queue.pop();
    const auto [wb, ob, b] = queue.top();
    queue.pop();
    queue.emplace(wa + wb, order++, tree.AddInternal(a, b));
  }
  tree.root = std::get<2>(queue.top());
  return tree;
}

// A comb: every internal node has a leaf on the left and the rest on the
// right. Long codes, but its layout always fits the 6-bit child offsets.
HuffTree BuildCombTree(const std::vector<uint64_t>& counts) {
  HuffTree tree;
  const auto used = UsedSymbols(counts);
  if (used.size() == 1) return OneSymbolTree(used[0].second);
  // Built from the rarest symbol outward, so the commonest ends up nearest the root: the codes run
  // 0, 10, 110 and so on.
  int rest = tree.AddLeaf(used.back().second);
  for (size_t i = used.size() - 1; i-- > 0;) rest = tree.AddInternal(tree.AddLeaf(used[i].second), rest);
  tree.root = rest;
  return tree;
}

// Places the child pairs of the internal nodes in pair slots so that each
// pair lies 0..63 pairs after the pair holding its parent (the root counts as
// slot -1). Depth-first to keep few pairs waiting, switching to the earliest
// deadline whenever a waiting pair would otherwise miss its own. Returns the
// slot of each internal node's child pair, or an empty vector when it fails.
std::vector<int> LayOutPairs(const HuffTree& tree) {
  struct Waiting {
    int node;
    int deadline;
    int sequence;
  };
  // Leaves have no child pair and keep -1.
  std::vector<int> slotOf(tree.nodes.size(), -1);
  std::vector<Waiting> waiting{{tree.root, 63, 0}};
  int sequence = 1;
  for (int slot = 0; !waiting.empty(); ++slot) {
    std::sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) {
      return a.deadline != b.deadline ? a.deadline < b.deadline : a.sequence < b.sequence;
    });
    bool tight = false;
    for (size_t i = 0; i < waiting.size(); ++i) {
      // If the pairs went out in deadline order from here, number i would land in slot + i.
      // Negative slack means it cannot be in time. Zero means nothing may go ahead of the order:
      // at slot 10, the third pair with deadline 12 has none to spare.
      const int slack = waiting[i].deadline - slot - static_cast<int>(i);
      if (slack < 0) return {};
      if (slack == 0) tight = true;
    }
    size_t pick = 0;
    if (!tight) {
      for (size_t i = 1; i < waiting.size(); ++i) {
        if (waiting[i].sequence > waiting[pick].sequence) pick = i;
      }
    }
    const int node = waiting[pick].node;
    waiting.erase(waiting.begin() + static_cast<ptrdiff_t>(pick));
    slotOf[node] = slot;
    int first = tree.nodes[node].left;
    int second = tree.nodes[node].right;
    // The smaller subtree is queued last, so it is laid out first.
    if (tree.nodes[first].internalBelow < tree.nodes[second].internalBelow) std::swap(first, second);
    for (int child : {first, second}) {
      // An offset of at most 63 counts from the pair after the parent's, so the last slot allowed
      // is slot + 64.
      if (!tree.nodes[child].leaf) waiting.push_back({child, slot + 64, sequence++});
    }
  }
  return slotOf;
}

void CollectCodes(const HuffTree& tree, int node, std::vector<uint8_t>& path,
                  std::vector<std::vector<uint8_t>>& codes) {
  const HuffNode& n = tree.nodes[node];
  if (n.leaf) {
    // In a one-symbol tree the same leaf is reached by both branches; the first path, a single 0,
    // is kept.
    if (codes[n.symbol].empty()) codes[n.symbol] = path;
    return;
  }
  path.push_back(0);
  CollectCodes(tree, n.left, path, codes);
  path.back() = 1;
  CollectCodes(tree, n.right, path, codes);
  path.pop_back();
}

}  // namespace

// Here the size in the header counts the header's own four bytes too, unlike in the other
// encoders.
std::vector<uint8_t> EncodeRaw(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out = StartWithHeader(0, bytes.size() + 4);
  out.insert(out.end(), bytes.begin(), bytes.end());
  PadToWord(out);
  return out;
}

std::vector<uint8_t> EncodeLz77(std::span<const uint8_t> bytes) {
  const size_t n = bytes.size();
  std::vector<uint8_t> out = StartWithHeader(1, n);
  const int hashBits = LzHashBits(n);
  std::vector<int64_t> head(size_t{1} << hashBits, -1);
  std::vector<int64_t> previous(n, -1);
  // Each bucket's chain runs from the newest position to older ones. The last two positions have
  // no three bytes to hash and could not begin a match either.
  auto insert = [&](size_t position) {
    if (position + kLzMinLength > n) return;
    const size_t h = LzHash(&bytes[position], hashBits);
    previous[position] = head[h];
    head[h] = static_cast<int64_t>(position);
  };

  size_t flagAt = 0;
  // Starting at 8 makes the first item open a flag byte, and leaves empty input with the header
  // alone.
  int itemsInBlock = 8;
  size_t position = 0;
  while (position < n) {
    if (itemsInBlock == 8) {
      flagAt = out.size();
      out.push_back(0);
      itemsInBlock = 0;
    }
    size_t bestLength = 0;
    size_t bestDistance = 0;
    if (position + kLzMinLength <= n) {
      const size_t limit = std::min(kLzMaxLength, n - position);
      int chain = 0;
      for (int64_t candidate = head[LzHash(&bytes[position], hashBits)];
           candidate >= 0 && chain < kLzChainLimit;
           candidate = previous[static_cast<size_t>(candidate)], ++chain) {
        const size_t distance = position - static_cast<size_t>(candidate);
        // Distances only grow along the chain, so the first one past the window ends the search.
        if (distance > kLzWindow) break;
        size_t length = 0;
        // May run into the bytes being encoded: the decoder copies byte by
        // byte, so an overlapping reference repeats its pattern.
        while (length < limit && bytes[static_cast<size_t>(candidate) + length] == bytes[position + length]) {
          ++length;
        }
        // Strictly longer, so among equal lengths the nearest match stays.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = distance;
          if (length == limit) break;
        }
      }
    }
    // For "abcabcabc" three literals are followed by one reference of length 6 at distance 3: flag
    // bit 0x10, then bytes 0x30 and 0x02. Length is stored less 3, distance less 1.
    if (bestLength >= kLzMinLength) {
      out[flagAt] |= static_cast<uint8_t>(0x80 >> itemsInBlock);
      const size_t length = bestLength - kLzMinLength;
      const size_t distance = bestDistance - 1;
      out.push_back(static_cast<uint8_t>(length << 4 | distance >> 8));
      out.push_back(static_cast<uint8_t>(distance & 0xFF));
      // Positions inside the match are entered too, so later matches can begin there.
      for (size_t i = 0; i < bestLength; ++i) insert(position + i);
      position += bestLength;
    } else {
      out.push_back(bytes[position]);
      insert(position);
      ++position;
    }
    ++itemsInBlock;
  }
  PadToWord(out);
  return out;
}

// A control byte with the top bit set means a run of 3 to 130, otherwise 1 to 128 literals follow.
// "aaaab" becomes 0x81 'a', 0x00 'b'.
std::vector<uint8_t> EncodeRunLength(std::span<const uint8_t> bytes) {
  constexpr size_t kMinRun = 3;
  constexpr size_t kMaxRun = 130;
  constexpr size_t kMaxLiterals = 128;
  const size_t n = bytes.size();
  std::vector<uint8_t> out = StartWithHeader(3, n);
  auto runAt = [&](size_t position) {
    size_t length = 1;
    while (position + length < n && length < kMaxRun && bytes[position + length] == bytes[position]) ++length;
    return length;
  };
  size_t position = 0;
  while (position < n) {
    const size_t run = runAt(position);
    if (run >= kMinRun) {
      out.push_back(static_cast<uint8_t>(0x80 | (run - kMinRun)));
      out.push_back(bytes[position]);
      position += run;
      continue;
    }
    // Literals are gathered until a run worth coding begins. The run at position is known to be
    // short, so at least one byte is taken and the loop moves on.
    size_t end = position;
    while (end < n && end - position < kMaxLiterals && runAt(end) < kMinRun) ++end;
    out.push_back(static_cast<uint8_t>(end - position - 1));
    out.insert(out.end(), bytes.begin() + static_cast<ptrdiff_t>(position),
               bytes.begin() + static_cast<ptrdiff_t>(end));
    position = end;
  }
  PadToWord(out);
  return out;
}

std::vector<uint8_t> EncodeHuffman(std::span<const uint8_t> bytes, unsigned bitsPerSymbol) {
  if (bitsPerSymbol != 4 && bitsPerSymbol != 8) throw std::invalid_argument("4 or 8 bits per symbol");
  std::vector<uint8_t> out = StartWithHeader(2, bytes.size(), bitsPerSymbol);

  // The decoder fills whole words: complete the last one with zero bytes.
  std::vector<uint8_t> padded(bytes.begin(), bytes.end());
  padded.resize((padded.size() + 3) & ~size_t{3}, 0);
  std::vector<uint8_t> symbols;
  for (uint8_t byte : padded) {
    if (bitsPerSymbol == 8) {
      symbols.push_back(byte);
    } else {
      // The low half goes first: 0xAB gives B, then A.
      symbols.push_back(byte & 0x0F);
      symbols.push_back(byte >> 4);
    }
  }
  std::vector<uint64_t> counts(size_t{1} << bitsPerSymbol, 0);
  for (uint8_t symbol : symbols) ++counts[symbol];

  HuffTree tree = BuildHuffmanTree(counts);
  std::vector<int> slotOf = LayOutPairs(tree);
  // The Huffman tree gives the shorter stream, but its shape may not fit the offsets; the comb
  // replaces it then.
  if (slotOf.empty()) {
    tree = BuildCombTree(counts);
    slotOf = LayOutPairs(tree);
    if (slotOf.empty()) throw std::logic_error("Huffman tree layout failed");
  }

  int pairs = 0;
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    if (!tree.nodes[i].leaf) pairs = std::max(pairs, slotOf[i] + 1);
  }
  // Tree size byte, root and pairs, padded so that the bit stream starts on a word.
  const size_t tableBytes = (2 + 2 * static_cast<size_t>(pairs) + 3) & ~size_t{3};
  std::vector<uint8_t> table(tableBytes, 0);
  // Half the table's size less one: three pairs take 2 + 6 = 8 bytes and give 3. At most 255 pairs
  // take 512 bytes and give 255, which still fits.
  table[0] = static_cast<uint8_t>(tableBytes / 2 - 1);
  // A leaf is written as its bare symbol; what marks it as a leaf is its parent's byte, bit 7 for
  // the left child and bit 6 for the right. The low six bits count the pairs skipped between a
  // node's own pair and its children's.
  auto nodeByte = [&](int node, int ownSlot) -> uint8_t {
    const HuffNode& n = tree.nodes[node];
    if (n.leaf) return n.symbol;
    const int offset = slotOf[node] - ownSlot - 1;
    if (offset < 0 || offset > 63) throw std::logic_error("Huffman child offset out of range");
    return static_cast<uint8_t>(offset | (tree.nodes[n.left].leaf ? 0x80 : 0) |
                                (tree.nodes[n.right].leaf ? 0x40 : 0));
  };
  table[1] = nodeByte(tree.root, -1);
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    const HuffNode& n = tree.nodes[i];
    if (n.leaf) continue;
    const int slot = slotOf[i];
    table[2 + 2 * static_cast<size_t>(slot)] = nodeByte(n.left, slot);
    table[3 + 2 * static_cast<size_t>(slot)] = nodeByte(n.right, slot);
  }
  out.insert(out.end(), table.begin(), table.end());

  std::vector<std::vector<uint8_t>> codes(counts.size());
  std::vector<uint8_t> path;
  CollectCodes(tree, tree.root, path, codes);
  uint32_t word = 0;
  int bitsInWord = 0;
  auto flush = [&] {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    word = 0;
    bitsInWord = 0;
  };
  for (uint8_t symbol : symbols) {
    for (uint8_t bit : codes[symbol]) {
      // Bits fill the word from the top, so a code's first bit is the first one read once the word
      // is loaded.
      word |= uint32_t{bit} << (31 - bitsInWord);
      if (++bitsInWord == 32) flush();
    }
  }
  // The unused low bits of the last word stay zero. Empty input has no symbols and so writes no
  // stream, just header and table.
  if (bitsInWord > 0) flush();
  return out;
}
