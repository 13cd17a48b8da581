// Stands in for the wizard: loads the plug-in by path and lists items through its exports.
// Usage: listing_driver <library> (count <language> | title <language> <index> <length>)...
// Prints one line per command; "spill" tells whether a byte past the given length was written.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

typedef int (*GetItemCountProc)(int);
typedef int (*GetItemTitleProc)(int, int, char*, int);

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto getItemCount = reinterpret_cast<GetItemCountProc>(dlsym(library, "GetItemCount"));
    auto getItemTitle = reinterpret_cast<GetItemTitleProc>(dlsym(library, "GetItemTitle"));
    if (!getItemCount || !getItemTitle)
        return 2;

    for (int i = 2; i < argc;) {
        if (std::strcmp(argv[i], "count") == 0 && i + 1 < argc) {
            std::printf("count=%d\n", getItemCount(std::atoi(argv[i + 1])));
            i += 2;
        } else if (std::strcmp(argv[i], "title") == 0 && i + 3 < argc) {
            static char buffer[2048];
            std::memset(buffer, 0x55, sizeof buffer);
            const int length = std::atoi(argv[i + 3]);
            const int result = getItemTitle(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), buffer, length);
            const int first = length > 0 ? length : 0;
            bool spill = false;
            for (std::size_t k = static_cast<std::size_t>(first); k < sizeof buffer; ++k)
                spill = spill || buffer[k] != 0x55;
            std::printf("title=[%s] result=%d spill=%d\n", length > 0 ? buffer : "", result, spill ? 1 : 0);
            i += 4;
        } else {
            return 2;
        }
    }
    dlclose(library);
    return 0;
}
