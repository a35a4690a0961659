// Message texts and languages: Huffman-coded messages of the ROM decoded into
// a shared buffer, the name codes they hold, articles, and the language kept
// in the save header.
#pragma once

#include <cstdint>

constexpr int kMessagesPerLanguage = 3381;

// Decoded text bytes.
constexpr uint8_t kTextEnd = 0x00;
constexpr uint8_t kTextLineBreak = 0x01;
constexpr uint8_t kTextCode3 = 0x10;  // followed by two argument bytes
constexpr uint8_t kTextPad = 0x1F;
constexpr uint8_t kTextCode2 = 0x80;  // followed by one code byte

// Codes after 0x80 that the expansion replaces.
constexpr uint8_t kCodeNameSlot0 = 0x12;  // ..0x15: the characters of the four name slots
constexpr uint8_t kCodePlayerName = 0x20;
constexpr uint8_t kCodeActionItem = 0x22;

// The names of the codes 0x12..0x15 (the characters of the play state's name
// slots) and 0x22 (the item of the action in progress) come from the game's
// tables through this hook, which the game installs at start. The player's
// name (0x20) is the play state's own. A null hook or a null answer: the
// code stands for no text.
using MessageNameHook = const char* (*)(int code);
extern MessageNameHook gMessageNameHook;

// The shared text area: five buffers in one 4 KB block.
constexpr int kDecodedMessageBytes = 1365;
constexpr int kExpandedMessageBytes = 854;
constexpr int kNameExpansionBytes = 256;

struct MessageTextArea {
  char decoded[kDecodedMessageBytes];
  char expandSource[kDecodedMessageBytes];
  char expanded[kExpandedMessageBytes];
  char nameSource[kNameExpansionBytes];
  char nameExpanded[kNameExpansionBytes];
};
static_assert(sizeof(MessageTextArea) == 4096);

extern MessageTextArea gMessageTextArea;

int LocalizeTextId(int id);                      // id + language x 3381; 0 stays 0
char* GetMessageText(int id);                    // the shared buffer; decodes only a new id
char* GetMessageTextInto(int id, char* buffer);  // decodes into a caller's buffer
void TrimMessagePadding(char* buffer);           // trailing pad bytes become 0
void DecodeHuffmanText(const uint8_t* source, uint8_t* destination);  // one message into a buffer
char* ExpandMessageCodes();    // the decoded message with its name codes expanded
char* ExpandPlayerNameCode();  // the decoded message with only the player-name code expanded

const char* ChooseArticle(const char* word, int capital);         // "a "/"an ", capital 1: "A "/"An "
void InsertArticle(char* string, const char* text, int capital);  // null text: the chosen article
void InsertText(char* string, const char* text);                  // the text put in front of the string

int LoadSavedLanguage();              // the language of the save header, 0 without one
void SetSavedLanguage(int language);  // into the save header when it changes; then the current one
