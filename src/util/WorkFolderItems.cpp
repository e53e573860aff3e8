#include "util/WorkFolderItems.h"

#include "platform/Environment.h"
#include "platform/FileTransfer.h"
#include "platform/FolderListing.h"
#include "platform/InstanceLock.h"
#include "platform/RunJournal.h"
#include "util/PreviewEdits.h"
#include "util/ProcessLaunch.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace {

constexpr const char* kNoteEnding = ".source";

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Where the run's digits begin in an item's name (after ".q", lower-case letters and "tmp");
// npos for a name without a mark.
size_t RunStart(const std::string& name) {
    if (name.rfind(".q", 0) != 0) return std::string::npos;
    const size_t mark = name.find("tmp", 2);
    if (mark == std::string::npos) return std::string::npos;
    for (size_t i = 2; i < mark; ++i)
        if (name[i] < 'a' || name[i] > 'z') return std::string::npos;
    return mark + 3;
}

bool IsNote(const std::string& name) {
    const size_t ending = std::string(kNoteEnding).size();
    return name.size() > ending && name.compare(name.size() - ending, ending, kNoteEnding) == 0;
}

void AddFilesSavedSince(const std::string& folder, int64_t sinceNs,
                        std::vector<std::string>& found) {
    const auto items = platform::ListFolder(folder);
    if (!items) return;
    for (const platform::ItemInfo& item : *items) {
        const std::string path = folder + item.name;
        if (item.kind == platform::ItemKind::Folder) {
            AddFilesSavedSince(path + "/", sinceNs, found);
            continue;
        }
        const int64_t savedNs =
            item.modifiedSeconds * 1000000000 + int64_t(item.modifiedNanoseconds);
        // An editor's own temporary, or a file it still holds locked, is no edit of its own.
        if (item.kind == platform::ItemKind::File && savedNs > sinceNs &&
            IsUnlockedTempFile(path) == 0)
            found.push_back(path);
    }
}

// The edits of the ended instance's preview folder at path; none without its note.
LeftEdits EditsOf(const std::string& path) {
    LeftEdits edits;
    const PreviewNote note = ReadPreviewNote(path);
    if (!note.known) return edits;
    edits.folder = path;
    edits.archive = note.archive;
    edits.files = FilesSavedSince(path, note.openedNs);
    std::sort(edits.files.begin(), edits.files.end());
    return edits;
}

bool IsRealFolder(const std::string& path) {
    const std::optional<platform::ItemInfo> item = platform::DescribeItem(path);
    return item && item->kind == platform::ItemKind::Folder;
}

} // namespace

std::string OwnWorkToken() {
    return platform::OwnRunName() + MakeRandomToken();
}

std::string WorkItemRun(const std::string& name) {
    const size_t start = RunStart(name);
    const size_t length = platform::OwnRunName().size();
    // The run, then at least one character of the token.
    if (start == std::string::npos || name.size() <= start + length) return {};
    const std::string run = name.substr(start, length);
    return run.find_first_not_of("0123456789abcdef") == std::string::npos ? run : std::string();
}

std::string PreviewNotePath(const std::string& previewFolder) {
    return WithoutTrailingSeparators(previewFolder) + kNoteEnding;
}

bool WritePreviewNote(const std::string& previewFolder, const std::string& archive,
                      int64_t openedNs) {
    if (previewFolder.empty() || archive.empty()) return false;
    const std::string path = PreviewNotePath(previewFolder);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;
    // The time on the first line, the archive's path to the end: any bytes fit.
    const std::string text = std::to_string(openedNs) + "\n" + archive;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    if (done == text.size()) return true;
    ::unlink(path.c_str());
    return false;
}

void RemovePreviewNote(const std::string& previewFolder) {
    if (!previewFolder.empty()) ::unlink(PreviewNotePath(previewFolder).c_str());
}

PreviewNote ReadPreviewNote(const std::string& previewFolder) {
    PreviewNote note;
    const int fd = ::open(PreviewNotePath(previewFolder).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return note;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() > 65536) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    const size_t line = text.find('\n');
    if (line == std::string::npos || line + 1 >= text.size()) return note;
    const char* end = text.data() + line;
    const auto [stop, error] = std::from_chars(text.data(), end, note.openedNs);
    if (error != std::errc() || stop != end) return note;
    note.archive = text.substr(line + 1);
    note.known = true;
    return note;
}

std::vector<std::string> FilesSavedSince(const std::string& folder, int64_t sinceNs) {
    std::vector<std::string> found;
    AddFilesSavedSince(platform::WithTrailingSeparator(folder), sinceNs, found);
    return found;
}

WorkFolderSweep SweepWorkFolder(const std::string& workFolder) {
    WorkFolderSweep sweep;
    const std::string work = platform::WithTrailingSeparator(workFolder);
    const auto items = platform::ListFolder(work, {.namesOnly = true});
    if (!items) return sweep;
    const bool others = platform::OtherInstancesMayRun();
    std::vector<std::string> notes;
    std::set<std::string> kept;
    for (const platform::ItemInfo& item : *items) {
        const std::string& name = item.name;
        const std::string path = work + name;
        const std::string run = WorkItemRun(name);
        bool removable = false;
        if (run.empty())
            removable = !others;
        else if (run == platform::OwnRunName())
            removable = true;
        else
            removable = platform::InstanceState(run) == platform::LockState::Free;
        if (removable && IsNote(name)) {
            notes.push_back(path);
            continue;
        }
        if (removable && run != platform::OwnRunName() && !run.empty() && IsRealFolder(path)) {
            // An ended instance's edits stay until a start has named them.
            LeftEdits edits = EditsOf(path);
            if (!edits.files.empty()) {
                sweep.keptEdits.push_back(std::move(edits));
                removable = false;
            }
        }
        if (removable)
            sweep.remove.push_back(path);
        else
            kept.insert(path);
    }
    for (const std::string& note : notes) {
        const std::string folder = note.substr(0, note.size() - std::string(kNoteEnding).size());
        if (kept.count(folder) != 0)
            kept.insert(note);
        else
            sweep.remove.push_back(note);
    }
    sweep.keepsAny = !kept.empty();
    return sweep;
}

std::vector<LeftEdits> EndedInstancesEdits(const std::string& workFolder) {
    std::vector<LeftEdits> found;
    const std::string work = platform::WithTrailingSeparator(workFolder);
    const auto items = platform::ListFolder(work, {.foldersOnly = true});
    if (!items) return found;
    for (const platform::ItemInfo& item : *items) {
        const std::string run = WorkItemRun(item.name);
        const std::string path = work + item.name;
        if (run.empty() || run == platform::OwnRunName() || !IsRealFolder(path) ||
            platform::InstanceState(run) != platform::LockState::Free)
            continue;
        LeftEdits edits = EditsOf(path);
        if (!edits.files.empty()) found.push_back(std::move(edits));
    }
    std::sort(found.begin(), found.end(),
              [](const LeftEdits& a, const LeftEdits& b) { return a.folder < b.folder; });
    return found;
}

std::string AdoptPreviewFolder(const std::string& folder) {
    const std::string path = WithoutTrailingSeparators(folder);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t start = RunStart(name);
    if (WorkItemRun(name).empty()) return {};
    const std::string adopted = path.substr(0, path.size() - name.size()) + name.substr(0, start) +
                                platform::OwnRunName() +
                                name.substr(start + platform::OwnRunName().size());
    if (platform::RenameNoReplace(path, adopted) != platform::TransferResult::Done) return {};
    if (platform::RenameNoReplace(PreviewNotePath(path), PreviewNotePath(adopted)) !=
        platform::TransferResult::Done)
        RemovePreviewNote(path);
    return adopted;
}
