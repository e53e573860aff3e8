#include "create/ZpaqNewArchive.h"

#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/SecureRandom.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace create {

namespace {

constexpr int kNameTries = 100;

// A free name ".<name>.XXXXXX.zpaq" beside the archive, for zpaq to make (a name with an
// extension is kept as it is). zpaq makes the file itself: an encrypted archive starts with its
// salt, which zpaq would look for in a file that already exists. Empty when none is free.
std::string FreeTemporaryName(const std::string& archive) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t slash = archive.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : archive.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? archive : archive.substr(slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".zpaq") == 0)
        name.resize(name.size() - 5);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string candidate = folder + "." + name + ".";
        for (int i = 0; i < 6; ++i)
            candidate += kLetters[platform::SecureRandomBelow(sizeof kLetters - 1)];
        candidate += ".zpaq";
        if (!platform::Exists(candidate)) return candidate;
    }
    return {};
}

} // namespace

ZpaqNewArchive::ZpaqNewArchive(const CreateCommand& command, std::vector<std::string>& words)
    : archive_(command.OutPath) {
    if (command.ToolLabel != "zpaq" || archive_.empty() || platform::Exists(archive_)) return;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] != archive_) continue;
        temporary_ = FreeTemporaryName(archive_);
        if (temporary_.empty()) return; // zpaq makes the archive itself, as before
        record_ = platform::JournalEntry(platform::kTemporaryFileRecord, {temporary_});
        words[i] = temporary_;
        return;
    }
}

ZpaqNewArchive::~ZpaqNewArchive() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::string ZpaqNewArchive::End(int exitCode) {
    if (temporary_.empty()) return {};
    std::string told;
    if (exitCode == 0) {
        switch (platform::RenameNoReplace(temporary_, archive_)) {
        case platform::TransferResult::Done:
            temporary_.clear();
            break;
        case platform::TransferResult::Exists:
            // What took the name meanwhile is not replaced; the archive made stays beside it.
            told = archive_ +
                   " appeared while zpaq ran and was left as it is; the new archive is " +
                   temporary_;
            temporary_.clear();
            break;
        default:
            told = archive_ + " was not made: " + std::strerror(errno);
        }
    }
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    record_.Done();
    return told;
}

} // namespace create
