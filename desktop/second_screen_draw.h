// Drawing primitives of the second screen, into the canvas being drawn.
// Every operation clips to the canvas.
#pragma once

#include <cstdint>

// The canvas the primitives draw into: width x height pixels, 0xAABBGGRR,
// row stride width.
void SetSecondScreenCanvas(uint32_t* pixels, int width, int height);
void SecondScreenCanvas(uint32_t** pixels, int* width, int* height);

void FillSecondScreenRect(int x, int y, int w, int h, uint32_t colour);
// Whole glyphs only: drawing stops before a character that would end beyond
// x + maximum width. Returns the width the pen advanced.
int DrawSecondScreenText(int x, int y, int scale, uint32_t colour, const char* text, int maximumWidth);
void DrawSecondScreenGauge(int x, int y, int w, int h, int value, int maximum, int lost);
void DrawSecondScreenFrame(int x, int y, int w, int h, int thickness, uint32_t colour);

constexpr uint32_t kGaugeBackground = 0xFF1E1414;
constexpr uint32_t kGaugeLost = 0xFF1E1E5A;
constexpr uint32_t kGaugeRed = 0xFF465AFA;
constexpr uint32_t kGaugeGreen = 0xFF6EE678;
constexpr uint32_t kGaugeYellow = 0xFF46C8FA;
