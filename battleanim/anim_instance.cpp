/*
 * Manages a fixed pool of animation instances and the doubly linked list that fixes their draw
 * order. Creation takes the first slot whose state is 0 and links it by priority or at the end;
 * deletion unlinks it and frees the slot. The list can be rebuilt from the pool at any time, since
 * a nonzero state alone decides membership. The battle slot pointers are a separate table that
 * creation and deletion here do not update.
 */
#include "battleanim/anim_instance.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA AnimInstance gAnimInstances[kAnimInstanceCount];
EWRAM_DATA AnimInstance* gAnimListHead;
EWRAM_DATA AnimInstance* gBattleAnimSlots[kBattleAnimSlotCount];

namespace {

// Links `anim` before the first listed instance of lower priority, so that
// equal priorities keep the order in which they were linked.
void LinkByPriority(AnimInstance* anim) {
  AnimInstance* before = nullptr;
  AnimInstance* at = gAnimListHead;
  // The >= passes equal priorities: a new 100 joining 140, 100, 20 goes after the existing 100 and
  // before the 20.
  while (at && at->priority >= anim->priority) {
    before = at;
    at = at->next;
  }
  anim->prev = before;
  anim->next = at;
  if (at) at->prev = anim;
  if (before) {
    before->next = anim;
  } else {
    gAnimListHead = anim;
  }
}

void LinkAtEnd(AnimInstance* anim) {
  AnimInstance* last = gAnimListHead;
  while (last && last->next) last = last->next;
  anim->prev = last;
  anim->next = nullptr;
  if (last) {
    last->next = anim;
  } else {
    gAnimListHead = anim;
  }
}

// Resets the fields the script and the executor rely on. Position, round, mode, sheet and sprite
// list still hold the slot's previous values.
AnimInstance* TakeFreeSlot(const uint32_t* script, int priority) {
  for (AnimInstance& anim : gAnimInstances) {
    if (anim.state != 0) continue;
    anim.state = kAnimStateInUse;
    anim.pc = script;
    anim.loopStart = script;
    anim.timer = 0;
    anim.oamBase = 0;
    anim.priority = static_cast<uint16_t>(priority);
    anim.control = 0;
    anim.roundState = 0;
    anim.commandCount = 0;
    anim.oamAttrAdd = 0;
    anim.sheetBuffer = nullptr;
    anim.spriteBase = 0;
    anim.userData[0] = nullptr;
    anim.userData[1] = nullptr;
    return &anim;
  }
  return nullptr;
}

void SetSideHidden(int side, bool hidden) {
  if (side != 0 && side != 1) return;
  for (int i = 0; i < 2; ++i) {
    AnimInstance* anim = gBattleAnimSlots[2 * side + i];
    if (!anim) continue;
    if (hidden) {
      anim->state |= kAnimStateHidden;
    } else {
      anim->state &= static_cast<uint16_t>(~kAnimStateHidden);
    }
  }
}

}  // namespace

AnimInstance* CreateAnim(const uint32_t* script, int priority) {
  AnimInstance* anim = TakeFreeSlot(script, priority);
  if (anim) LinkByPriority(anim);
  return anim;
}

AnimInstance* CreateAnimAtListEnd(const uint32_t* script) {
  AnimInstance* anim = TakeFreeSlot(script, 0);
  if (anim) LinkAtEnd(anim);
  return anim;
}

// Clears the links, so code walking the list has to read next before it deletes the current
// instance.
void DeleteAnim(AnimInstance* anim) {
  if (anim->prev) {
    anim->prev->next = anim->next;
  } else if (gAnimListHead == anim) {
    // The head moves only if this instance is the head; one that is not linked leaves the list
    // untouched.
    gAnimListHead = anim->next;
  }
  if (anim->next) anim->next->prev = anim->prev;
  anim->state = 0;
  anim->prev = nullptr;
  anim->next = nullptr;
}

void ClearAllAnims() {
  for (AnimInstance& anim : gAnimInstances) {
    anim.state = 0;
    anim.prev = nullptr;
    anim.next = nullptr;
  }
  gAnimListHead = nullptr;
}

void ResortAnimList() {
  for (AnimInstance& anim : gAnimInstances) {
    anim.prev = nullptr;
    anim.next = nullptr;
  }
  gAnimListHead = nullptr;
  // Slot order replaces creation order among equals, so an instance created at the list end keeps
  // only its priority 0, not its place behind others of priority 0.
  for (AnimInstance& anim : gAnimInstances) {
    if (anim.state != 0) LinkByPriority(&anim);
  }
}

void HideSideAnims(int side) { SetSideHidden(side, true); }
void ShowSideAnims(int side) { SetSideHidden(side, false); }

// Needs a real instance, unlike IsAnimOnRight, which accepts null.
int IsAnimSecondLayer(const AnimInstance* anim) { return (anim->control & kAnimControlSecondLayer) ? 1 : 0; }

int IsAnimOnRight(const AnimInstance* anim) {
  if (!anim) return 0;
  return (anim->control & kAnimControlRight) ? 1 : 0;
}

AnimInstance* GetOpponentAnim(const AnimInstance* anim) {
  if (anim && IsAnimOnRight(anim)) return gBattleAnimSlots[0];
  return gBattleAnimSlots[2];
}
