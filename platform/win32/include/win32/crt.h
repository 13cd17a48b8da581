// The run-time library's file functions, taking paths in Windows form.
#pragma once

#include <cstdio>

namespace win32 {

std::FILE* fopen(const char* path, const char* mode);
std::FILE* freopen(const char* path, const char* mode, std::FILE* stream);

}  // namespace win32
