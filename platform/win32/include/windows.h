// The subset of the Windows API that the system's code calls, implemented on POSIX.
#pragma once

#include "win32/types.h"
#include "win32/module.h"
#include "win32/profile.h"
#include "win32/error.h"
#include "win32/library.h"
#include "win32/mutex.h"
#include "win32/user.h"
#include "win32/handle.h"
#include "win32/file.h"
#include "win32/tempfile.h"
#include "win32/cmdline.h"
#include "win32/process.h"
#include "win32/tick.h"
#include "win32/winsock.h"
