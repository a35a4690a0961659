// Plain zero-terminated strings and message characters.
#pragma once

bool CompareStrings(const char* a, const char* b);
void StringCopy(char* destination, const char* source);
char* StringCopyReturnEnd(const char* source, char* destination);  // the destination's terminator
char* AppendChar(char c, char* destination);                       // writes c and 0; past c
int CopyOneCharacter(const char** source, char** destination);     // one message character; its length
