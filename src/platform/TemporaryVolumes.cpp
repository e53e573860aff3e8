#include "platform/TemporaryVolumes.h"

#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/TemporaryBeside.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// 7-Zip numbers volumes from "001"; past 999 the numbers grow longer.
constexpr size_t kShortestNumber = 3;
// 7-Zip writes each volume under its name and this ending, and renames it when it is done.
constexpr std::string_view kUnfinishedEnding = ".tmp";

struct Volume {
    std::string number; // as written after the base (with the unfinished ending, where asked)
    uint64_t value = 0;
};

bool IsPlainFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The volumes of base by their numbers, in order; with unfinished, also those 7-Zip is writing.
std::vector<Volume> VolumeNumbers(const std::string& base, bool unfinished = false) {
    const size_t slash = base.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : base.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? base : base.substr(slash + 1)) + ".";
    std::vector<Volume> volumes;
    // Names only: the folder may hold many files besides; only the volumes are looked at.
    ListFolderOptions namesOnly;
    namesOnly.namesOnly = true;
    const auto items = ListFolder(folder, namesOnly);
    if (!items) return volumes;
    for (const ItemInfo& item : *items) {
        if (item.name.size() < prefix.size() + kShortestNumber ||
            item.name.compare(0, prefix.size(), prefix) != 0)
            continue;
        Volume volume{item.name.substr(prefix.size())};
        std::string_view digits = volume.number;
        if (unfinished && digits.ends_with(kUnfinishedEnding))
            digits.remove_suffix(kUnfinishedEnding.size());
        const char* end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, volume.value);
        if (digits.size() >= kShortestNumber && error == std::errc() && stop == end &&
            digits.find_first_not_of("0123456789") == std::string_view::npos &&
            IsPlainFile(folder + item.name))
            volumes.push_back(std::move(volume));
    }
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        return a.value != b.value ? a.value < b.value : a.number < b.number;
    });
    return volumes;
}

// Every volume of base, finished or not.
void RemoveVolumes(const std::string& base) {
    for (const Volume& volume : VolumeNumbers(base, true))
        ::unlink((base + "." + volume.number).c_str());
}

} // namespace

std::vector<std::string> NumberedVolumes(const std::string& base) {
    std::vector<std::string> paths;
    for (const Volume& volume : VolumeNumbers(base))
        paths.push_back(base + "." + volume.number);
    return paths;
}

TemporaryVolumes::TemporaryVolumes(const std::string& target, std::string_view ending)
    : target_(target) {
    if (target_.empty() || target_.back() == '/') return;
    path_ = TemporaryNameBeside(target_, ending);
    // Written down before the tool makes the first volume: a start after a kill removes them.
    record_ = JournalEntry(kTemporaryVolumesRecord, {path_});
}

TemporaryVolumes::~TemporaryVolumes() {
    Remove();
}

TemporaryVolumes::TemporaryVolumes(TemporaryVolumes&& other) noexcept
    : target_(std::move(other.target_)), path_(std::move(other.path_)),
      record_(std::move(other.record_)) {
    other.path_.clear();
}

TemporaryVolumes& TemporaryVolumes::operator=(TemporaryVolumes&& other) noexcept {
    if (this != &other) {
        Remove();
        target_ = std::move(other.target_);
        path_ = std::move(other.path_);
        record_ = std::move(other.record_);
        other.path_.clear();
    }
    return *this;
}

TransferResult TemporaryVolumes::GiveNames(std::string& failed) {
    failed.clear();
    const std::vector<Volume> volumes = VolumeNumbers(path_);
    if (path_.empty() || volumes.empty()) {
        failed = target_ + ".001";
        errno = ENOENT;
        return TransferResult::Failed;
    }
    for (const Volume& volume : volumes)
        if (Exists(target_ + "." + volume.number)) {
            failed = target_ + "." + volume.number;
            Keep();
            errno = EEXIST;
            return TransferResult::Exists;
        }
    // Each volume written down by its identity before it changes name: a start after a kill
    // removes the ones that had their names already, and nothing that took a name later.
    std::vector<std::string> fields = {path_, target_};
    for (const Volume& volume : volumes) {
        const std::string path = path_ + "." + volume.number;
        fields.insert(fields.end(), {volume.number, IdentityText(IdentityOf(path)),
                                     std::to_string(ModifiedNsOf(path))});
    }
    record_.Update(kTemporaryVolumesRecord, fields);
    for (size_t i = 0; i < volumes.size(); ++i) {
        const std::string from = path_ + "." + volumes[i].number;
        const std::string to = target_ + "." + volumes[i].number;
        const TransferResult given = RenameNoReplace(from, to);
        if (given == TransferResult::Done) continue;
        const int reason = errno;
        // The set stays together under the temporary base.
        for (size_t back = 0; back < i; ++back)
            RenameNoReplace(target_ + "." + volumes[back].number,
                            path_ + "." + volumes[back].number);
        failed = to;
        Keep();
        errno = reason;
        return given;
    }
    Keep();
    return TransferResult::Done;
}

void TemporaryVolumes::Remove() {
    if (path_.empty()) return;
    RemoveVolumes(path_);
    Keep();
}

void TemporaryVolumes::Keep() {
    record_.Done();
    path_.clear();
}

bool RemoveLeftVolumes(const std::vector<std::string>& fields) {
    if (fields.empty() || fields[0].empty()) return false;
    RemoveVolumes(fields[0]);
    bool named = false;
    for (size_t i = 2; i + 2 < fields.size(); i += 3) {
        uint64_t modified = 0;
        const std::string& text = fields[i + 2];
        const auto [stop, error] =
            std::from_chars(text.data(), text.data() + text.size(), modified);
        if (error != std::errc() || stop != text.data() + text.size() ||
            fields[i].find('/') != std::string::npos)
            continue;
        named = RemoveIfTheRunsFile(fields[1] + "." + fields[i], IdentityFromText(fields[i + 1]),
                                    modified) ||
                named;
    }
    return named;
}

} // namespace platform
