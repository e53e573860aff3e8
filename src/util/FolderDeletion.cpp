/*
 * Removes folder trees through the platform layer; the retry form makes a second attempt after a
 * failure, then lets a last look at the folder overrule a reported success.
 */
#include "util/FolderDeletion.h"

#include "platform/FolderTreeRemoval.h"
#include "platform/SecureRandom.h"
#include "util/PathTextHelpers.h"

#include <chrono>
#include <thread>

int DeleteFolderTree(const std::string& path) {
    if (path.empty()) return -1;
    return platform::RemoveFolderTree(path) ? 0 : -1;
}

int DeleteWithRetry(const std::string& path) {
    int result = DeleteFolderTree(path);
    if (result != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(platform::SecureRandomBelow(100)));
        result = DeleteFolderTree(path);
    }
    return DirExistsLoose(path) ? -1 : result;
}
