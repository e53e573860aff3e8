/*
 * Reads one item's metadata with lstat and copies it into fixed-width fields, then adds the owner
 * and group names and, for a link, its target. A failed lstat or readlink gives no facts at all,
 * while a failed name lookup only leaves that name empty.
 */
#include "platform/ItemFacts.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string OwnerName(uid_t id) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // An unknown id returns 0 with found null, so both are checked. The name lies in buffer and is
    // copied out before buffer goes.
    if (::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->pw_name;
}

std::string GroupName(gid_t id) {
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->gr_name;
}

} // namespace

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
    // The file type bits are dropped, as kind holds them: 0100644 becomes 0644.
    facts.mode = uint32_t(status.st_mode) & 07777;
    facts.owner = uint32_t(status.st_uid);
    facts.group = uint32_t(status.st_gid);
    facts.size = uint64_t(status.st_size);
    facts.modifiedSeconds = int64_t(status.st_mtim.tv_sec);
    facts.ownerName = OwnerName(status.st_uid);
    facts.groupName = GroupName(status.st_gid);
    if (facts.kind == ItemFacts::Kind::Link) {
        std::string target(size_t(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        // readlink writes no terminator; its count sets the length.
        target.resize(size_t(length));
        facts.linkTarget = target;
        facts.size = 0;
    }
    return facts;
}

} // namespace platform
