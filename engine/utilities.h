// Small helpers that screens share: digit counts, a point-in-triangle test,
// string building and an empty routine.
#pragma once

#include <cstdint>

int CountDecimalDigits(int n);  // digits of n, the sign not counted; 1 for -9..9
// True when (px, py) lies inside or on a triangle given in clockwise screen winding.
bool IsPointInTriangle(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3);
char* StringCopyReturnEnd(const char* source, char* destination);  // the destination's terminator
char* AppendChar(char c, char* destination);                       // writes c and 0; past c
int CopyOneCharacter(const char** source, char** destination);     // one message character; its length
int GetBgScrollWord(int bg);        // horizontal scroll of background 0..3 from the shadow; 0 otherwise
int GetBgScrollY(int bg);           // vertical scroll likewise
void ClearHBlankHook();             // removes the first horizontal-blank hook
void FadeOutMusicOver(int frames);  // music volume 256 to 0 over the frames
void SwitchMusicQuick(int song);    // the song at full volume, switched over 32 frames
int ProbeSaveHeader();              // reads and checks the save header into a scratch record; 0
int ProbeSaveHeaderAlt();           // the same
void DoNothing();
