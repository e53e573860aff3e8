/*
 * Names temporary files and folders beside a target, and writes each down in the journal before it
 * is made. An object answers for one path: while path_ is set, its destructor removes what is
 * there, and giving the name, keeping, removing or moving from the object empties path_. The file
 * class makes just the name and its record, leaving the file to others, while the folder class
 * makes the folder itself. Separate checks tell beforehand whether the names would fit the limits
 * on length.
 */
#include "platform/TemporaryBeside.h"

#include "platform/FileSystem.h"
#include "platform/FolderTreeRemoval.h"
#include "platform/PathParts.h"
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

std::string_view ShortEnding(std::string_view ending) {
    return ending.substr(0, std::min(ending.size(), kTemporaryEndingMax));
}

// The longest name the target's folder takes, as its file system tells (255 when it does not).
size_t LongestName(const std::string& folder) {
    // A target without a folder part lies in the current folder, which pathconf must be given as
    // ".".
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : 255;
}

} // namespace

std::string TemporaryNameBeside(const std::string& target, std::string_view ending) {
    return TemporaryNameIn(PathBeforeDelimiter(target), kTemporaryMark, ending);
}

std::string TemporaryNameIn(const std::string& folder, std::string_view mark,
                            std::string_view ending) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        name = folder;
        name += mark;
        for (size_t i = 0; i < kTemporaryRandomLength; ++i)
            name += kLetters[SecureRandomBelow(sizeof kLetters - 1)];
        name += ShortEnding(ending);
        if (!Exists(name)) return name;
    }
    return name;
}

// Returns the words of the error, or nothing when the target's name, grown by extra characters,
// fits. With a limit of 255, a name of 250 has room for 5 more but not for 6.
std::string WhyNoRoomFor(const std::string& target, size_t extra) {
    const std::string folder = PathBeforeDelimiter(target);
    const size_t name = NameAfterDelimiter(target).size() + extra;
    if (name > LongestName(folder)) return std::strerror(ENAMETOOLONG);
    const std::string full = LexicalFullPath(target);
    // PATH_MAX counts the closing NUL, so a path of exactly that length is already too long.
    if (full.size() + extra >= PATH_MAX) return std::strerror(ENAMETOOLONG);
    return {};
}

std::string WhyNoTemporaryBeside(const std::string& target, std::string_view ending,
                                 size_t suffix) {
    const size_t own = NameAfterDelimiter(target).size();
    const size_t temporary = kTemporaryStemLength + ShortEnding(ending).size();
    // Checks the longer of the two names. If the temporary one has 30 characters and the target's
    // 12, extra is 18 plus suffix; if the target's has 40, it is suffix alone. Taking the maximum
    // first keeps the unsigned subtraction from wrapping.
    return WhyNoRoomFor(target, std::max(temporary, own) - own + suffix);
}

TemporaryBeside::TemporaryBeside(const std::string& target, std::string_view ending)
    : target_(target) {
    // Such a target names no file: path_ stays empty, Remove does nothing and GiveName fails with
    // ENOENT.
    if (target_.empty() || target_.back() == '/') return;
    path_ = TemporaryNameBeside(target_, ending);
    // Written down before the tool makes it: a start after a kill removes what it left.
    record_ = JournalEntry(kTemporaryFileRecord, {path_});
}

TemporaryBeside TemporaryBeside::In(const std::string& folder, std::string_view mark) {
    TemporaryBeside temporary;
    temporary.path_ = TemporaryNameIn(folder, mark);
    temporary.record_ = JournalEntry(kTemporaryFileRecord, {temporary.path_});
    return temporary;
}

TemporaryBeside::~TemporaryBeside() {
    Remove();
}

TemporaryBeside::TemporaryBeside(TemporaryBeside&& other) noexcept
    : target_(std::move(other.target_)), path_(std::move(other.path_)),
      record_(std::move(other.record_)) {
    // A moved-from string may still hold its text, and the other object's destructor would then
    // remove the file now owned here.
    other.path_.clear();
}

TemporaryBeside& TemporaryBeside::operator=(TemporaryBeside&& other) noexcept {
    if (this != &other) {
        // The file owned so far goes first, as its path is about to be overwritten.
        Remove();
        target_ = std::move(other.target_);
        path_ = std::move(other.path_);
        record_ = std::move(other.record_);
        other.path_.clear();
    }
    return *this;
}

TransferResult TemporaryBeside::GiveName() {
    if (path_.empty()) {
        errno = ENOENT;
        return TransferResult::Failed;
    }
    const TransferResult given = RenameNoReplace(path_, target_);
    // Saved because ending the record in Keep may change errno, which the caller reads after a
    // failure.
    const int reason = errno;
    // Delivered, or kept under the temporary's name for the user: either way no start may
    // remove it.
    Keep();
    errno = reason;
    return given;
}

void TemporaryBeside::Remove() {
    if (path_.empty()) return;
    struct stat info {};
    // lstat looks at the entry itself: a symbolic link is removed and not its destination, and a
    // folder is left alone.
    if (::lstat(path_.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(path_.c_str());
    Keep();
}

// Gives up the path without touching the file, so neither the destructor nor a later start removes
// it.
void TemporaryBeside::Keep() {
    record_.Done();
    path_.clear();
}

std::string WhyNoFolderBeside(const std::string& target) {
    if (std::string why = WhyNoRoomFor(target); !why.empty()) return why;
    // The length of the target's own name inside a temporary folder beside it: the full path, the
    // stem and one more slash.
    if (LexicalFullPath(target).size() + kTemporaryStemLength + 1 >= PATH_MAX)
        return std::strerror(ENAMETOOLONG);
    return {};
}

TemporaryFolderBeside::TemporaryFolderBeside(const std::string& target) {
    if (target.empty() || target.back() == '/') {
        errno = EINVAL;
        return;
    }
    std::string path = TemporaryNameBeside(target, "");
    // Written down before it is made: a start after a kill removes what it left.
    record_ = JournalEntry(kTemporaryFolderRecord, {path});
    // mkdir fails on a name that exists, so a folder made by someone else since the name was
    // chosen is not taken over. Mode 0700 keeps other users out.
    if (::mkdir(path.c_str(), 0700) != 0) {
        const int reason = errno;
        record_.Done();
        errno = reason;
        return;
    }
    // Set just after mkdir succeeded, so the destructor cannot remove a folder that was not made
    // here.
    path_ = std::move(path);
}

TemporaryFolderBeside::~TemporaryFolderBeside() {
    Remove();
}

TemporaryFolderBeside::TemporaryFolderBeside(TemporaryFolderBeside&& other) noexcept
    : path_(std::move(other.path_)), record_(std::move(other.record_)) {
    other.path_.clear();
}

TemporaryFolderBeside& TemporaryFolderBeside::operator=(TemporaryFolderBeside&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        record_ = std::move(other.record_);
        other.path_.clear();
    }
    return *this;
}

void TemporaryFolderBeside::Remove() {
    if (path_.empty()) return;
    RemoveFolderTree(path_);
    // What could not be removed stays written down: the next start tries again.
    if (Exists(path_))
        record_.Leave();
    else
        record_.Done();
    // Cleared in both cases: the destructor does not try again in this process.
    path_.clear();
}

} // namespace platform
