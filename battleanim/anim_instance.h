// Animation instances: the 50 slots that play the battle scene's sprite
// animations (units, their second layers, effects, menu pictures), and the
// draw-order list that keeps them sorted by priority.
#pragma once

#include <cstdint>

constexpr int kAnimInstanceCount = 50;
constexpr int kAnimCommandQueueBytes = 7;

// `state`: 0 is a free slot; creation sets 1.
constexpr uint16_t kAnimStateInUse = 1;
constexpr uint16_t kAnimStateHidden = 2;  // still runs, not drawn
constexpr uint16_t kAnimStateFrozen = 8;  // still drawn, the script does not run

// `control`: what the instance is, and in bits 12-15 what its last script
// step signalled.
constexpr uint16_t kAnimControlSecondLayer = 0x100;
constexpr uint16_t kAnimControlRight = 0x200;
constexpr uint16_t kAnimControlBattleUnit = 0x400;
constexpr uint16_t kAnimSignalMask = 0xF000;
constexpr uint16_t kAnimSignalCommand = 0x1000;     // a command byte was queued
constexpr uint16_t kAnimSignalSheetFrame = 0x2000;  // a frame with a graphics sheet began
constexpr uint16_t kAnimSignalEnd = 0x4000;         // the script stands on its end word
// What a command executor keeps of `control` after handling the queued
// commands, and after the sheet of a new frame.
constexpr uint16_t kAnimControlKeptAfterCommands = 0xE700;
constexpr uint16_t kAnimControlKeptAfterSheet = 0xD700;

// `oamAttrAdd`: the semi-transparent sprite mode (attribute 0 bit 10).
constexpr uint32_t kAnimOamSemiTransparent = 0x400;
// `oamBase`: the priority field of attribute 2 (bits 10-11).
constexpr uint16_t kAnimOamPriorityBits = 0x0C00;

struct AnimInstance {
  uint16_t state;
  int16_t x, y;       // screen position of the sprite list's origin
  uint16_t timer;     // frames left before the script runs again
  uint16_t oamBase;   // added to every sprite's attribute 2
  uint16_t priority;  // draw order: larger first
  uint16_t control;
  uint16_t round;       // battle instances: the current round
  uint16_t roundState;  // battle instances: handshake with the command executor
  uint8_t mode;
  uint8_t frameNumber;  // named by the last frame with a sheet
  uint8_t commandCount;
  uint8_t commands[kAnimCommandQueueBytes];  // queued command bytes, oldest first
  uint32_t oamAttrAdd;                       // added to every sprite's packed attributes 0 and 1
  const uint32_t* pc;                        // the current script word
  const uint32_t* loopStart;
  uint32_t sheet;  // console address of the compressed sheet of the last frame with a sheet
  uint8_t* sheetBuffer;
  uint32_t spriteBase;  // console address the sprite offsets of frames with a sheet count from
  AnimInstance* prev;
  AnimInstance* next;
  const uint8_t* spriteList;  // the current frame's sprites; null: nothing drawn
  void* userData[2];          // the creator's; cleared at creation
};

// The pool in slot order (allocation and ties follow it) and the head of the
// draw-order list.
extern AnimInstance gAnimInstances[kAnimInstanceCount];
extern AnimInstance* gAnimListHead;

// The battle scene's four unit instances: left main, left second layer,
// right main, right second layer (null while not created).
constexpr int kBattleAnimSlotCount = 4;
extern AnimInstance* gBattleAnimSlots[kBattleAnimSlotCount];

// The first free slot, linked after the instances of its priority or higher;
// null when all 50 are in use. The creator sets x, y, round, mode, sheet and
// spriteList.
AnimInstance* CreateAnim(const uint32_t* script, int priority);
AnimInstance* CreateAnimAtListEnd(const uint32_t* script);  // priority 0, last whatever the others
void DeleteAnim(AnimInstance* anim);
void ClearAllAnims();
void ResortAnimList();  // after a priority changed: by priority, ties in slot order

void HideSideAnims(int side);  // both battle instances of side 0 or 1
void ShowSideAnims(int side);
int IsAnimSecondLayer(const AnimInstance* anim);
int IsAnimOnRight(const AnimInstance* anim);  // 0 for none
// The other side's main battle instance; the right one for none.
AnimInstance* GetOpponentAnim(const AnimInstance* anim);
