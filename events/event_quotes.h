// The ROM tables that start conversations outside the chapter's own lists:
// support conversations, battle quotes and character quotes, and the
// character lists unit loading consults.
#pragma once

#include <cstdint>

constexpr uint32_t kBattleQuoteTable = 0x090A67D0;          // 16-byte entries
constexpr uint32_t kCharacterQuoteTable = 0x090A6E60;       // 12-byte entries
constexpr uint32_t kSupportConversationTable = 0x090A7220;  // 16-byte entries
constexpr uint32_t kForcedCharacterList = 0x090A7760;       // 4-byte entries
constexpr uint32_t kLoadCharacterList = 0x090A7788;         // bytes ended by 0
constexpr uint16_t kQuoteTableEnd = 0xFFFF;

// Battle quotes between two characters (either may be 0 in an entry: any),
// started when a battle begins; only while the action is an attack.
bool HasBattleQuote(int characterA, int characterB);
void RunBattleQuote(int characterA, int characterB);

// Quotes of one character, by route and chapter.
bool HasCharacterTableEvent(int character);
void RunCharacterTableEvent(int character);

// The characters the current route and chapter field, and those a
// returning-unit load brings back.
bool IsCharacterForcedForChapter(int character);
bool IsCharacterInLoadList(int character);

uint32_t SupportConversationTable();
// Starts the pair's conversation of `level` (1..3) with its song and
// records it as viewed.
void StartSupportConversation(int characterA, int characterB, int level);
void StartSupportViewerConversation(int characterA, int characterB, int level);
int SupportConversationSong(int characterA, int characterB, int level);  // 0: keep the music
