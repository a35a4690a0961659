#include "flow/epilogue.h"

// NOT BUILT YET: the epilogue.
void BeginEpilogue(Proc*) {}
