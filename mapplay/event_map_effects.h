// Map tile effects and the effect sequences events start.
#pragma once

struct Proc;

void EventEfxSequenceA(Proc* parent);
void EventEfxSequenceB(Proc* parent);
void EventEfxSequenceC(Proc* parent);
void EventEfxSequenceD(Proc* parent);
