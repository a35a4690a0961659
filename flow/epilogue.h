// The epilogue.
#pragma once

struct Proc;

void BeginEpilogue(Proc* parent);  // blocking child
