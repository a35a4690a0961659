// Rebinding by capture, and the names the options overlay shows for
// bindings.
#pragma once

#include <cstddef>

#include "desktop/settings.h"

extern const char* const kBindingLabels[kBindingCount];  // "A" .. "Fast forward"

// The key leaves every binding that had it before `binding` takes it.
void BindCapturedKey(PortSettings& settings, int binding, int scancode);
void BindCapturedButton(PortSettings& settings, int binding, int button);
void BindCapturedAxis(PortSettings& settings, int binding, int axis, int value);
void ClearGamepadBinding(PortSettings& settings, int binding);
// The key's name, or "-" when unbound or nameless.
const char* KeyBindingLabel(const InputBinding& binding);
