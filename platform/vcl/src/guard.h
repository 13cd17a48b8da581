// Runs an event handler the way the framework's dispatch does: whatever it throws is reported in
// the error box and ends the handler, not the program.
#pragma once

#include "vcl/forms.h"

namespace vcl {

template <class Action>
void Guarded(Action&& action) {
    try {
        action();
    } catch (...) {
        if (Application != nullptr) Application->HandleException();
    }
}

}  // namespace vcl
