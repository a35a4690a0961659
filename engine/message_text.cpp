#include "engine/message_text.h"

// NOT BUILT YET: message decoding and the saved language.
void DecodeHuffmanText(const uint8_t*, uint8_t*) {}
int LoadSavedLanguage() { return 0; }
