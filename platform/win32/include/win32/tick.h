// The system's millisecond tick counter and sleep.
#pragma once

#include "win32/types.h"

// Milliseconds since an arbitrary start; wraps at 32 bits, after about 49.7 days.
DWORD WINAPI GetTickCount();

void WINAPI Sleep(DWORD dwMilliseconds);
