/*
 * Keeps one fake time shared by the whole test program; Reset sets it and its step and clears the
 * recorded sleeps, and both replacements below move it forward.
 */
#include "scripted_clock.h"

namespace {

DWORD g_dwNow = 0;
DWORD g_dwStep = 0;
std::vector<DWORD> g_sleeps;

}  // namespace

namespace scripted_clock {

void Reset(DWORD dwNow, DWORD dwStepPerReading)
{
    g_dwNow = dwNow;
    g_dwStep = dwStepPerReading;
    g_sleeps.clear();
}

const std::vector<DWORD>& Sleeps()
{
    return g_sleeps;
}

}  // namespace scripted_clock

DWORD WINAPI GetTickCount()
{
    // Returns the time from before the step, so after Reset(100, 5) the readings go 100, 105, 110.
    const DWORD dwReading = g_dwNow;
    g_dwNow += g_dwStep;
    return dwReading;
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    g_sleeps.push_back(dwMilliseconds);
    g_dwNow += dwMilliseconds;
}
