// Stands in for the wizard's save: loads the plug-in by path and calls SaveConfigToDevice once.
// Usage: save_driver <library> <language> <index> <username> <password> <wireless slot> <ssid> <channel>
// The wireless slot is a number passed whole in the 32-bit argument. Prints one line per callback
// text, with CR and LF shown as \r and \n, then "result=<n>" and "maxrss=<peak resident kB>".
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "mainupdate.h"

namespace {

// The export's own type: a call through any other is undefined.
using SaveConfigToDeviceProc = decltype(&SaveConfigToDevice);

void PrintMessage(int nContext, const char* pszMessage)
{
    std::printf("%d[", nContext);
    for (const char* p = pszMessage; *p; ++p) {
        if (*p == '\r')
            std::fputs("\\r", stdout);
        else if (*p == '\n')
            std::fputs("\\n", stdout);
        else
            std::putchar(*p);
    }
    std::puts("]");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 9)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto save = reinterpret_cast<SaveConfigToDeviceProc>(dlsym(library, "SaveConfigToDevice"));
    if (!save)
        return 2;
    const std::uint32_t nWireless = static_cast<std::uint32_t>(std::strtoul(argv[6], nullptr, 0));
    const int result = save(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5], nWireless, argv[7], argv[8], 7,
                            PrintMessage);
    std::printf("result=%d\n", result);
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("maxrss=%ld\n", usage.ru_maxrss);
    dlclose(library);
    return 0;
}
