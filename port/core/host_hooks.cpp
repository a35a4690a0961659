/*
 * Keeps its own copy of the hooks, all null until set.
 */
#include "port/core/host_hooks.h"

namespace {
PortHostHooks gHooks{};
}  // namespace

void SetPortHostHooks(const PortHostHooks& hooks) { gHooks = hooks; }
const PortHostHooks& PortHost() { return gHooks; }
