#include "platform/ItemFacts.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<ItemFacts> FactsOfItem(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    ItemFacts facts;
    if (S_ISREG(status.st_mode))
        facts.kind = ItemFacts::Kind::File;
    else if (S_ISDIR(status.st_mode))
        facts.kind = ItemFacts::Kind::Folder;
    else if (S_ISLNK(status.st_mode))
        facts.kind = ItemFacts::Kind::Link;
    facts.mode = uint32_t(status.st_mode) & 07777;
    facts.owner = uint32_t(status.st_uid);
    facts.group = uint32_t(status.st_gid);
    facts.size = uint64_t(status.st_size);
    facts.modifiedSeconds = int64_t(status.st_mtim.tv_sec);
    if (facts.kind == ItemFacts::Kind::Link) {
        std::string target(size_t(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        target.resize(size_t(length));
        facts.linkTarget = target;
        facts.size = 0;
    }
    return facts;
}

} // namespace platform
