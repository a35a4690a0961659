// The names that message codes stand for, from the game's tables: the
// characters of the play state's name slots and the item of the action in
// progress. The game gives this to the text engine as its name hook.
#pragma once

const char* MessageCodeName(int code);  // codes 0x12..0x15 and 0x22; null: no name
