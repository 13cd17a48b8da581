// The user a process runs for, as the system outside its user namespace knows it.
#pragma once

#include <sys/types.h>

namespace win32 {

// The id in the parent user namespace of `id`, an id of this one, into `outer`; false when this
// namespace does not map it (an owner from outside that it does not map shows as the overflow id).
bool OuterId(uid_t id, uid_t& outer);

// The real user id in the parent user namespace: getuid() outside any user namespace; under
// `unshare -r`, where every user is root, the id of the user who made the namespace.
uid_t OuterUserId();

}  // namespace win32
