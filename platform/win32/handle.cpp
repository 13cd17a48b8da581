/*
 * Closing a handle deletes its kernel object; null and invalid handles give FALSE.
 */
#include "win32/handle.h"

BOOL CloseHandle(HANDLE hObject)
{
    if (hObject == nullptr || hObject == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<win32::KernelObject*>(hObject);
    return TRUE;
}
