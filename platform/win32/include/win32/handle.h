// Kernel object handles.
#pragma once

#include "win32/types.h"

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

namespace win32 {

// Every handle the layer hands out points at one of these; CloseHandle deletes it.
struct KernelObject {
    virtual ~KernelObject() = default;
};

}  // namespace win32

BOOL CloseHandle(HANDLE hObject);
