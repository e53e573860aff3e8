#include "platform/TemporaryBeside.h"

#include "platform/FileSystem.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kNameTries = 100;
constexpr size_t kRandomLetters = kTemporaryStemLength - 4;

std::string FolderOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::string NameOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

std::string_view ShortEnding(std::string_view ending) {
    return ending.substr(0, std::min(ending.size(), kTemporaryEndingMax));
}

// The longest name the target's folder takes, as its file system tells (255 when it does not).
size_t LongestName(const std::string& folder) {
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : 255;
}

} // namespace

std::string TemporaryNameBeside(const std::string& target, std::string_view ending) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = FolderOf(target);
    std::string name;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        name = folder + ".tsr";
        for (size_t i = 0; i < kRandomLetters; ++i)
            name += kLetters[SecureRandomBelow(sizeof kLetters - 1)];
        name += ShortEnding(ending);
        if (!Exists(name)) return name;
    }
    return name;
}

std::string WhyNoRoomFor(const std::string& target, size_t extra) {
    const std::string folder = FolderOf(target);
    const size_t name = NameOf(target).size() + extra;
    if (name > LongestName(folder)) return std::strerror(ENAMETOOLONG);
    const std::string full = LexicalFullPath(target);
    if (full.size() + extra >= PATH_MAX) return std::strerror(ENAMETOOLONG);
    return {};
}

std::string WhyNoTemporaryBeside(const std::string& target, std::string_view ending,
                                 size_t suffix) {
    const size_t own = NameOf(target).size();
    const size_t temporary = kTemporaryStemLength + ShortEnding(ending).size();
    return WhyNoRoomFor(target, std::max(temporary, own) - own + suffix);
}

TemporaryBeside::TemporaryBeside(const std::string& target, std::string_view ending)
    : target_(target) {
    if (target_.empty() || target_.back() == '/') return;
    path_ = TemporaryNameBeside(target_, ending);
    // Written down before the tool makes it: a start after a kill removes what it left.
    record_ = JournalEntry(kTemporaryFileRecord, {path_});
}

TemporaryBeside::~TemporaryBeside() {
    Remove();
}

TemporaryBeside::TemporaryBeside(TemporaryBeside&& other) noexcept
    : target_(std::move(other.target_)), path_(std::move(other.path_)), named_(other.named_),
      namedModifiedNs_(other.namedModifiedNs_), record_(std::move(other.record_)) {
    other.path_.clear();
    other.named_ = {};
}

TemporaryBeside& TemporaryBeside::operator=(TemporaryBeside&& other) noexcept {
    if (this != &other) {
        Remove();
        target_ = std::move(other.target_);
        path_ = std::move(other.path_);
        named_ = other.named_;
        namedModifiedNs_ = other.namedModifiedNs_;
        record_ = std::move(other.record_);
        other.path_.clear();
        other.named_ = {};
    }
    return *this;
}

TransferResult TemporaryBeside::GiveName() {
    if (path_.empty()) {
        errno = ENOENT;
        return TransferResult::Failed;
    }
    const TransferResult given = RenameNoReplace(path_, target_);
    const int reason = errno;
    // Delivered, or kept under the temporary's name for the user: either way no start may
    // remove it.
    Keep();
    errno = reason;
    return given;
}

TransferResult TemporaryBeside::GiveNameForTheRun() {
    if (path_.empty()) {
        errno = ENOENT;
        return TransferResult::Failed;
    }
    const FileIdentity identity = IdentityOf(path_);
    if (!identity.known) {
        errno = ENOENT;
        return TransferResult::Failed;
    }
    // Written down by its identity under both names before it changes name. An inode number
    // is soon given to the next file where the birth time is not told: the time it was last
    // written tells the run's finished file from one made later.
    const uint64_t modified = ModifiedNsOf(path_);
    record_.Update(kIntermediateFileRecord,
                   {IdentityText(identity), std::to_string(modified), path_, target_});
    const TransferResult given = RenameNoReplace(path_, target_);
    if (given != TransferResult::Done) {
        const int reason = errno;
        record_.Update(kTemporaryFileRecord, {path_});
        errno = reason;
        return given;
    }
    path_ = target_;
    named_ = identity;
    namedModifiedNs_ = modified;
    return given;
}

void TemporaryBeside::Remove() {
    if (path_.empty()) return;
    struct stat info {};
    if (named_.known)
        RemoveIfTheRunsFile(path_, named_, namedModifiedNs_);
    else if (::lstat(path_.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(path_.c_str());
    Keep();
}

void TemporaryBeside::Keep() {
    record_.Done();
    path_.clear();
    named_ = {};
}

} // namespace platform
