// The run-time library's file functions, taking paths in Windows form.
#pragma once

#include <cstdio>

namespace win32 {

// A mode that reads ("r...") opens regular files only; anything else counts as missing (ENOENT).
// A live temporary file's name opens only as the file made (win32/open_by_name.h).
std::FILE* fopen(const char* path, const char* mode);
std::FILE* freopen(const char* path, const char* mode, std::FILE* stream);

}  // namespace win32
