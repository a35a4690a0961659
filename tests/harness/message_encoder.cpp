/*
 * Turns texts into a Huffman decoding tree with one bit stream per text, and writes both into a
 * ROM behind a table of addresses. Encoding goes over the texts twice: byte pairs are ranked
 * across the whole set, then each text is split into tokens with those pairs and the tokens are
 * counted. Tree, codes and streams follow from these counts, so changing one text can change the
 * streams of others.
 */
#include "tests/harness/message_encoder.h"

#include <algorithm>
#include <queue>
#include <stdexcept>
#include <tuple>

namespace {

// A leaf's bytes: first, then second (0 = none); {0, 0} ends the text.
using Token = std::pair<uint8_t, uint8_t>;
constexpr Token kEndToken{0, 0};

std::vector<Token> Tokenize(const std::string& text, const std::vector<Token>& pairs) {
  std::vector<Token> tokens;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    // A 0 here is the text's end or a real 0 byte. Neither can close a pair, since a second byte
    // of 0 marks a single.
    const uint8_t next = i + 1 < n ? bytes[i + 1] : 0;
    if (bytes[i] == 0) {
      if (next == 0) throw std::invalid_argument("a 0 byte in a text needs a non-zero byte after it");
      tokens.emplace_back(0, next);
      i += 2;
    } else if (next != 0 && std::find(pairs.begin(), pairs.end(), Token{bytes[i], next}) != pairs.end()) {
      tokens.emplace_back(bytes[i], next);
      i += 2;
    } else {
      tokens.emplace_back(bytes[i], 0);
      ++i;
    }
  }
  tokens.push_back(kEndToken);
  return tokens;
}

// Overlapping positions count, so aaa counts aa twice though Tokenize takes it once. Pairs holding
// a 0 are left out: {x, 0} would read as a single byte, and Tokenize makes {0, x} unasked.
std::vector<Token> FrequentPairs(const std::vector<std::string>& texts, int count) {
  std::map<Token, int> counts;
  for (const std::string& text : texts) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      const Token pair{static_cast<uint8_t>(text[i]), static_cast<uint8_t>(text[i + 1])};
      if (pair.first != 0 && pair.second != 0) ++counts[pair];
    }
  }
  std::vector<std::pair<int, Token>> ranked;
  for (const auto& [pair, n] : counts) {
    // A pair seen once gets no leaf, so fewer than `count` may come back. The negated number sorts
    // the most frequent first.
    if (n >= 2) ranked.emplace_back(-n, pair);
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<Token> pairs;
  for (int i = 0; i < count && i < static_cast<int>(ranked.size()); ++i) pairs.push_back(ranked[i].second);
  return pairs;
}

struct TreeNode {
  bool leaf;
  Token token;
  int children[2];
};

}  // namespace

EncodedMessages EncodeMessages(const std::vector<std::string>& texts, int pairLeaves, uint32_t maxNodes) {
  const std::vector<Token> pairs = FrequentPairs(texts, pairLeaves);
  std::vector<std::vector<Token>> tokenized;
  std::map<Token, long> frequency;
  frequency[kEndToken] = 1;
  for (const std::string& text : texts) {
    tokenized.push_back(Tokenize(text, pairs));
    for (const Token& token : tokenized.back()) ++frequency[token];
  }

  // Huffman tree; ties go to the older node, so the result is deterministic.
  std::vector<TreeNode> tree;
  using Entry = std::tuple<long, int>;  // weight, node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (const auto& [token, weight] : frequency) {
    queue.emplace(weight, static_cast<int>(tree.size()));
    tree.push_back({true, token, {-1, -1}});
  }
  if (queue.size() == 1) {
    // The decoder steps to a child before it looks for a leaf: the root is
    // always an inner node.
    tree.push_back({false, {}, {0, 0}});
  }
  // Joins the two lightest nodes, the first under bit 0. Weights 1, 2, 4 in nodes 0, 1, 2 give
  // node 3 = {0, 1}, then root 4 = {3, 2}: codes 00, 01 and 1.
  while (queue.size() > 1) {
    const auto [w0, n0] = queue.top();
    queue.pop();
    const auto [w1, n1] = queue.top();
    queue.pop();
    queue.emplace(w0 + w1, static_cast<int>(tree.size()));
    tree.push_back({false, {}, {n0, n1}});
  }
  // The second child's number sits in bits 16 to 30, below the leaf mark in bit 31, so node
  // numbers stop at 0x7FFF.
  if (tree.size() > maxNodes || tree.size() > 0x8000) throw std::length_error("message tree too large");

  EncodedMessages out;
  out.root = static_cast<uint32_t>(tree.size() - 1);
  std::map<Token, std::vector<int>> codes;
  std::vector<std::pair<int, std::vector<int>>> pending{{static_cast<int>(out.root), {}}};
  while (!pending.empty()) {
    auto [node, path] = pending.back();
    pending.pop_back();
    for (int bit = 0; bit < 2; ++bit) {
      const int child = tree[node].children[bit];
      std::vector<int> childPath = path;
      childPath.push_back(bit);
      if (tree[child].leaf) {
        // Under a root with one leaf for both bits, emplace keeps the first path, so the end code
        // is a single 0.
        codes.emplace(tree[child].token, childPath);
      } else {
        pending.emplace_back(child, childPath);
      }
    }
  }
  for (const TreeNode& node : tree) {
    // The pair 0x74, 0x68 becomes 0x80006874, the end leaf 0x80000000.
    out.nodes.push_back(node.leaf ? 0x80000000u | node.token.second << 8 | node.token.first
                                  : static_cast<uint32_t>(node.children[0]) |
                                        static_cast<uint32_t>(node.children[1]) << 16);
  }
  for (const std::vector<Token>& tokens : tokenized) {
    std::vector<uint8_t> stream;
    // Starting full makes the first bit open a byte. Bits 1, 0, 1 give 0x05.
    int used = 8;
    for (const Token& token : tokens) {
      for (int bit : codes.at(token)) {
        if (used == 8) {
          stream.push_back(0);
          used = 0;
        }
        stream.back() |= static_cast<uint8_t>(bit << used++);
      }
    }
    out.streams.push_back(std::move(stream));
  }
  return out;
}

void PlaceMessageTable(RomBuilder& rom, const std::map<int, std::string>& texts, int pairLeaves,
                       const MessageTableLayout& layout) {
  std::vector<std::string> list{""};
  for (const auto& [id, text] : texts) list.push_back(text);
  // Nodes may fill the space up to the root pointer, which must lie above them: 0x58A4 / 4 = 5673
  // by default.
  const uint32_t maxNodes = (layout.rootPointer - layout.nodes) / 4;
  const EncodedMessages encoded = EncodeMessages(list, pairLeaves, maxNodes);
  for (size_t k = 0; k < encoded.nodes.size(); ++k) {
    rom.Put32(layout.nodes + 4 * static_cast<uint32_t>(k), encoded.nodes[k]);
  }
  rom.Put32(layout.rootPointer, layout.nodes + 4 * encoded.root);
  std::vector<uint32_t> addresses;
  for (const std::vector<uint8_t>& stream : encoded.streams) addresses.push_back(rom.Add(stream, 1));
  const int lastId = texts.empty() ? 0 : texts.rbegin()->first;
  // Every id gets the empty text, stream 0, before the given ids are overwritten; their streams
  // start at 1, in the map's order.
  for (int id = 0; id <= lastId; ++id) rom.Put32(layout.table + 4 * static_cast<uint32_t>(id), addresses[0]);
  size_t index = 1;
  for (const auto& [id, text] : texts)
    rom.Put32(layout.table + 4 * static_cast<uint32_t>(id), addresses[index++]);
}
