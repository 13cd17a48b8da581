// A clock for tests, linked in place of the system's GetTickCount and Sleep. Each reading of the
// tick count returns the time and then moves it on by a fixed step; Sleep records its argument and
// moves the time on by that much, without waiting.
#pragma once

#include <windows.h>

#include <vector>

namespace scripted_clock {

void Reset(DWORD dwNow, DWORD dwStepPerReading);
const std::vector<DWORD>& Sleeps();

}  // namespace scripted_clock
