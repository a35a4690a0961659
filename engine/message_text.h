// Message texts and languages.
#pragma once

#include <cstdint>

void DecodeHuffmanText(const uint8_t* source, uint8_t* destination);  // one message into a buffer
int LoadSavedLanguage();  // the language of the save header, 0 without one
