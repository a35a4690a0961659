#include "flow/epilogue.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the epilogue.
void BeginEpilogue(Proc*) { NotBuilt("epilogue", "BeginEpilogue"); }
