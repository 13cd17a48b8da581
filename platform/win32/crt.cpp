#include "win32/crt.h"

#include "win32/path.h"

namespace win32 {

std::FILE* fopen(const char* path, const char* mode)
{
    return std::fopen(ToPosixPath(path).c_str(), mode);
}

std::FILE* freopen(const char* path, const char* mode, std::FILE* stream)
{
    return std::freopen(ToPosixPath(path).c_str(), mode, stream);
}

}  // namespace win32
