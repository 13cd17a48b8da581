// The user a process runs for, as the system outside its user namespace knows it.
#pragma once

#include <sys/types.h>

namespace win32 {

// The real user id in the parent user namespace: getuid() outside any user namespace; under
// `unshare -r`, where every user is root, the id of the user who made the namespace.
uid_t OuterUserId();

}  // namespace win32
