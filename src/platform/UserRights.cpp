/*
 * Judges administrator rights by the effective user id, not the real one.
 */
#include "platform/UserRights.h"

#include <unistd.h>

namespace platform {

bool IsUserAnAdmin() {
    return ::geteuid() == 0;
}

} // namespace platform
