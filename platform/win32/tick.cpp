/*
 * Windows tick count and sleep, both in milliseconds on the steady clock.
 */
#include "win32/tick.h"

#include <chrono>
#include <thread>

DWORD WINAPI GetTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Cut to 32 bits, so the count wraps every 2^32 ms.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
