/*
 * Passes a malloc setting to a started program through the environment, with a mark beside it so
 * that only the launcher's setting, not a caller's, is removed again.
 */
#include "platform/MemoryTuning.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kLauncherMark = "TESSARO_LAUNCHER_TUNABLES";

} // namespace

void TuneMemoryOfStartedProgram() {
    if (std::getenv(kTunables) != nullptr) return;
    ::setenv(kTunables, "glibc.malloc.hugetlb=1", 1);
    ::setenv(kLauncherMark, "1", 1);
}

void ForgetLauncherMemoryTuning() {
    if (std::getenv(kLauncherMark) == nullptr) return;
    ::unsetenv(kTunables);
    ::unsetenv(kLauncherMark);
}

} // namespace platform
