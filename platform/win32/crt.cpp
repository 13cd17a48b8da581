#include "win32/crt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "win32/path.h"
#include "win32/regular_file.h"

namespace win32 {

std::FILE* fopen(const char* path, const char* mode)
{
    if (mode[0] != 'r')
        return std::fopen(ToPosixPath(path).c_str(), mode);
    const int fd = OpenRegularFile(ToPosixPath(path).c_str(), std::strchr(mode, '+') ? O_RDWR : O_RDONLY);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (file == nullptr)
        ::close(fd);
    return file;
}

std::FILE* freopen(const char* path, const char* mode, std::FILE* stream)
{
    return std::freopen(ToPosixPath(path).c_str(), mode, stream);
}

}  // namespace win32
