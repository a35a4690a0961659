#include "engine/text/messages.h"

#include <array>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "engine/core/save_header.h"
#include "engine/text/font.h"
#include "engine/text/rom_tables.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

EWRAM_DATA MessageTextArea gMessageTextArea;
MessageNameHook gMessageNameHook;

namespace {

constexpr uint32_t kMessageTable = 0x0835B8AC;
constexpr uint32_t kDecodeTreeNodes = 0x08356004;
constexpr uint32_t kDecodeTreeRoot = 0x0835B8A8;

// The localized id of the text now in the decoded-message buffer.
EWRAM_DATA int gDecodedMessageId;

constexpr const char* kArticles[] = {
    "a ",   // 0: consonant
    "A ",   // 1: consonant, capital
    "an ",  // 2: vowel
    "An ",  // 3: vowel, capital
};
static_assert(std::size(kArticles) == 4);

uint16_t NodeChild(uint32_t node, int bit) {
  const uint8_t* at = ConsoleAddress<const uint8_t>(node + 2u * static_cast<uint32_t>(bit));
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// A message whose table entry or text lies outside the ROM
// reads as empty, with one log line, rather than following a stray address.
bool gWarnedBadMessage;

void DecodeMessage(int localizedId, char* buffer) {
  const uint32_t entry = kMessageTable + 4u * static_cast<uint32_t>(localizedId);
  const uint32_t stream = IsRomRange(entry, 4) ? ConsoleWord(entry) : 0;
  if (!IsRomRange(stream, 1)) {
    if (!gWarnedBadMessage) LogWarning("message %d: not in the ROM, shown empty", localizedId);
    gWarnedBadMessage = true;
    buffer[0] = static_cast<char>(kTextEnd);
    return;
  }
  CallMessageDecode(ConsoleAddress<const uint8_t>(stream), reinterpret_cast<uint8_t*>(buffer));
  TrimMessagePadding(buffer);
}

bool IsVowel(uint8_t c) { return c != 0 && std::strchr("AEIOUaeiou", c) != nullptr; }

// Writes into a fixed buffer, always leaving room for the terminator. The
// console tested no length; a text that would overrun is cut short instead.
struct TextWriter {
  char* at;
  char* end;  // the terminator's place
  bool cut;

  void Put(uint8_t c) {
    if (at < end) {
      *at++ = static_cast<char>(c);
    } else {
      cut = true;
    }
  }
  void Append(const char* text) {
    for (; *text; ++text) Put(static_cast<uint8_t>(*text));
  }
};

// Appends the text that replaces code (the byte after 0x80); false leaves
// the code as it is.
using CodeExpander = bool (*)(int code, TextWriter& out);

bool ExpandAllCodes(int code, TextWriter& out) {
  if ((code >= kCodeNameSlot0 && code < kCodeNameSlot0 + kNameSlotCount) || code == kCodeActionItem) {
    const char* name = gMessageNameHook ? gMessageNameHook(code) : nullptr;
    if (name) out.Append(name);
    return true;
  }
  if (code == kCodePlayerName) {
    out.Append(gPlayState.playerName);
    return true;
  }
  return false;
}

bool ExpandPlayerNameOnly(int code, TextWriter& out) {
  if (code != kCodePlayerName) return false;
  out.Append(gPlayState.playerName);
  return true;
}

// Copies the decoded message into `copy` and writes it into `output` with
// its codes expanded.
char* ExpandCodes(char* copy, int copySize, char* output, int outputSize, CodeExpander expand) {
  std::memcpy(copy, gMessageTextArea.decoded, static_cast<size_t>(copySize - 1));
  copy[copySize - 1] = 0;
  TextWriter out{output, output + outputSize - 1, false};
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(copy); *p != kTextEnd;) {
    const uint8_t c = *p++;
    if (c != kTextCode2) {
      out.Put(c);
      continue;
    }
    const uint8_t code = *p;
    if (code != kTextEnd) ++p;
    if (expand(code, out)) continue;
    out.Put(c);
    // A 0x80 at the very end: the console read on past the terminator.
    if (code == kTextEnd) break;
    out.Put(code);
  }
  *out.at = 0;
  if (out.cut) LogWarning("message %d: expanded text cut at %d bytes", gDecodedMessageId, outputSize - 1);
  return output;
}

// Without the game's save memory no header is valid.
bool ReadHeader(SaveHeader* header) {
  return gSaveMemoryHooks.readHeader && gSaveMemoryHooks.readHeader(header);
}

}  // namespace

int LocalizeTextId(int id) { return id == 0 ? 0 : id + TextLanguage() * kMessagesPerLanguage; }

char* GetMessageText(int id) {
  const int localized = LocalizeTextId(id);
  if (localized != gDecodedMessageId) {
    DecodeMessage(localized, gMessageTextArea.decoded);
    gDecodedMessageId = localized;
  }
  return gMessageTextArea.decoded;
}

char* GetMessageTextInto(int id, char* buffer) {
  DecodeMessage(LocalizeTextId(id), buffer);
  return buffer;
}

void TrimMessagePadding(char* buffer) {
  auto* text = reinterpret_cast<uint8_t*>(buffer);
  int end = 0;
  while (text[end] != kTextEnd) end += text[end] == kTextCode3 ? 3 : text[end] == kTextCode2 ? 2 : 1;
  for (int i = end - 1; i >= 0 && text[i] == kTextPad; --i) {
    if (i == 0 || text[i - 1] != kTextCode2) text[i] = 0;
  }
}

// Decoding stops at the end of the ROM and at the size of the message
// buffers, so a damaged stream can neither run off the ROM nor overrun.
void DecodeHuffmanText(const uint8_t* source, uint8_t* destination) {
  const uint32_t root = ConsoleWord(kDecodeTreeRoot);
  uint8_t* const last = destination + kDecodedMessageBytes - 2;  // room for a pair and the end
  if (!IsRomRange(root, 4)) {
    *destination = kTextEnd;
    return;
  }
  uint32_t node = root;
  uint32_t bits = 0;
  int bitsLeft = 0;
  for (;;) {
    if (bitsLeft == 0) {
      if (!IsRomRange(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(source)), 1)) {
        *destination = kTextEnd;
        return;
      }
      bits = *source++;
      bitsLeft = 8;
    }
    node = kDecodeTreeNodes + 4u * NodeChild(node, static_cast<int>(bits & 1));
    bits >>= 1;
    --bitsLeft;
    const uint32_t value = ConsoleWord(node);
    if (static_cast<int32_t>(value) >= 0) continue;
    const uint8_t first = value & 0xFF;
    const uint8_t second = (value >> 8) & 0xFF;
    if (destination >= last) {
      *destination = kTextEnd;
      return;
    }
    *destination++ = first;
    if (second != 0) {
      *destination++ = second;
    } else if (first == 0) {
      return;
    }
    node = root;
  }
}

char* ExpandMessageCodes() {
  MessageTextArea& area = gMessageTextArea;
  return ExpandCodes(area.expandSource, sizeof area.expandSource, area.expanded, sizeof area.expanded,
                     ExpandAllCodes);
}

char* ExpandPlayerNameCode() {
  MessageTextArea& area = gMessageTextArea;
  return ExpandCodes(area.nameSource, sizeof area.nameSource, area.nameExpanded, sizeof area.nameExpanded,
                     ExpandPlayerNameOnly);
}

const char* ChooseArticle(const char* word, int capital) {
  return kArticles[(IsVowel(static_cast<uint8_t>(word[0])) ? 2 : 0) + (capital ? 1 : 0)];
}

void InsertArticle(char* string, const char* text, int capital) {
  InsertText(string, text ? text : ChooseArticle(string, capital));
}

void InsertText(char* string, const char* text) {
  const size_t length = std::strlen(text);
  std::memmove(string + length, string, std::strlen(string) + 1);
  std::memcpy(string, text, length);
}

int LoadSavedLanguage() {
  SaveHeader header;
  if (!ReadHeader(&header)) return 0;
  int language = (header.endingAndLanguage >> 1) & 0x1F;
  // The field holds up to 31 while five languages index the ROM's tables: a
  // value out of range is taken as language 0 before anything reads it.
  if (language >= kTextLanguageCount) language = 0;
  SetLanguage(language);
  return language;
}

void SetSavedLanguage(int language) {
  SaveHeader header;
  if (ReadHeader(&header) && ((header.endingAndLanguage >> 1) & 0x1F) != language) {
    header.endingAndLanguage =
        static_cast<uint8_t>((header.endingAndLanguage & 0xC1) | (language & 0x1F) << 1);
    if (gSaveMemoryHooks.writeHeader) gSaveMemoryHooks.writeHeader(&header);
  }
  SetLanguage(language);
}
