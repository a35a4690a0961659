// The animation script format, the interpreter that runs every instance once
// a frame, and the writer of the instances' sprite lists into the sprite
// buffer.
//
// A script is a run of 32-bit little-endian words. The top byte says what a
// word is; a word with bit 31 clear is a frame:
//   frame        bits 2-27: the sprite list's console address; duration =
//                bits 0-1 | bits 28-30 << 2 (0..31 frames)
//   0x80 end     stays on itself, signals kAnimSignalEnd every frame
//   0x81 delete  frees the slot
//   0x82 loop    back to loopStart
//   0x83 move    x += signed byte 0, y += signed byte 1; byte 2 frames
//   0x84 wait    the low 16 bits in frames
//   0x85 command queues byte 0 for the command executor; a blocking byte
//                keeps the script on this word until the executor moves it on
//   0x86 frame with sheet, 3 words: frames in the low 16 bits, frame number
//                in byte 2; the sheet's console address; the sprite list's
//                offset from spriteBase
//   0xC0-0xCF    call the native routine at the console address in bits 0-27
//   0xD0-0xDF    jump: loopStart = pc = bits 0-27
//   0x87-0xBF, 0xE0-0xFF: no effect
//
// A sprite list may start with an affine block, a word 0xFFFF0000 | n and n
// groups of 12 bytes counted from that word, whose bytes 4, 6, 8 and 10 are
// one matrix's four parameters; then come 12-byte sprites {32-bit attributes
// 0 (low half) and 1 (high half), 16-bit attribute 2, signed 16-bit x and y
// offsets, 16 bits unused}; a sprite whose first word is 1 ends the list.
#pragma once

#include <cstddef>
#include <cstdint>

struct AnimInstance;

constexpr uint32_t kAnimWordEnd = 0x80000000;
constexpr uint32_t kAnimWordDelete = 0x81000000;
constexpr uint32_t kAnimWordLoop = 0x82000000;
constexpr uint32_t kAnimWordMove = 0x83000000;
constexpr uint32_t kAnimWordWait = 0x84000000;
constexpr uint32_t kAnimWordCommand = 0x85000000;
constexpr uint32_t kAnimWordFrameWithSheet = 0x86000000;
constexpr uint32_t kAnimWordCall = 0xC0000000;  // to 0xCF
constexpr uint32_t kAnimWordJump = 0xD0000000;  // to 0xDF
constexpr uint32_t kAnimWordFrameListMask = 0x0FFFFFFC;
constexpr uint32_t kAnimWordAddressMask = 0x0FFFFFFF;

constexpr uint32_t kAnimAffineBlockTag = 0xFFFF0000;
constexpr uint32_t kAnimSpriteListEnd = 1;
constexpr int kAnimSpriteEntryBytes = 12;
constexpr int kAnimAffineGroupBytes = 12;
constexpr int kAnimAffineMatrixCount = 32;  // the sprite buffer's matrices

// Script words one instance may run in a frame; a script that keeps going
// past them (a loop of words without a wait) goes on in the next frame.
constexpr int kAnimWordBudget = 1024;

// The script of a layer that shows nothing: a frame with sheet 0 and the
// empty sprite list at offset 0x57F0 of the layer's sprite buffer, then end.
constexpr int kAnimEmptyScriptWords = 4;
constexpr uint32_t kAnimEmptySpriteOffset = 0x57F0;
extern const uint32_t kAnimEmptyScript[kAnimEmptyScriptWords];

// The command bytes that keep their script on the command word until the
// command executor moves the script on.
bool IsBlockingAnimCommand(int command);

void RunAnimScripts();  // one frame: every instance's script, then its sprites
void DrawAnimSprites(AnimInstance* anim);
void DrawAnimSpritesNow(AnimInstance* anim);  // for callers outside the interpreter

// Bytes readable from `at`: to the end of the installed ROM, of the console
// region, or of the program's own empty script; 0 anywhere else. Scripts,
// sprite lists and sheets come from the user's ROM, so every read is checked.
size_t AnimReadableBytes(const void* at);
