#include "win32/outer_user.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace win32 {

bool OuterId(uid_t id, uid_t& outer) {
    // Each line maps a range of ids: first inside, first outside, length.
    std::ifstream map("/proc/self/uid_map");
    std::uint64_t inside, outside, length;
    while (map >> inside >> outside >> length) {
        if (id >= inside && id - inside < length) {
            outer = static_cast<uid_t>(outside + (id - inside));
            return true;
        }
    }
    return false;
}

uid_t OuterUserId() {
    uid_t outer = getuid();
    OuterId(getuid(), outer);
    return outer;
}

}  // namespace win32
