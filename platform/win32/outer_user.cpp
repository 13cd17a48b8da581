#include "win32/outer_user.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace win32 {

uid_t OuterUserId() {
    const std::uint64_t uid = getuid();
    // Each line maps a range of ids: first inside, first outside, length.
    std::ifstream map("/proc/self/uid_map");
    std::uint64_t inside, outside, length;
    while (map >> inside >> outside >> length)
        if (uid >= inside && uid - inside < length) return static_cast<uid_t>(outside + (uid - inside));
    return static_cast<uid_t>(uid);
}

}  // namespace win32
