/*
 * Gives three hooks empty bodies, so calling them changes no state.
 */
#include "flow/world_map.h"

void EmptyEventHookA() {}
void EmptyEventHookB(int a, int b, int c) {
  (void)a;
  (void)b;
  (void)c;
}
void EmptyEventHookC() {}
