/*
 * Tracks the items that instances of the program put in a common work folder, and decides which of
 * them may go. The run in an item's name tells whose it is, and the run's lock whether that
 * instance has ended. Beside a preview folder lies a note with the archive, the opening time, a
 * state and the unpacked files, against which EditedFilesIn finds the edits. WritePreviewNote
 * starts a note; later changes read it, alter it in memory and write it whole again.
 * SweepWorkFolder and EndedInstancesEdits join names, locks and notes, so that edits outlive their
 * instance.
 */
#include "util/WorkFolderItems.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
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
#include <functional>
#include <map>
#include <set>
#include <unistd.h>

namespace {

constexpr const char* kNoteEnding = ".source";

std::string WithoutTrailingSeparators(std::string path) {
    // The size test keeps "/" itself from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Where the run's digits begin in an item's name (after ".q", lower-case letters and "tmp");
// npos for a name without a mark.
size_t RunStart(const std::string& name) {
    if (name.rfind(".q", 0) != 0) return std::string::npos;
    // The first "tmp" is the mark: in ".qviewtmp0a1b" it is at 6, so the run begins at 9. A name
    // with nothing between ".q" and "tmp" passes too.
    const size_t mark = name.find("tmp", 2);
    if (mark == std::string::npos) return std::string::npos;
    for (size_t i = 2; i < mark; ++i)
        if (name[i] < 'a' || name[i] > 'z') return std::string::npos;
    return mark + 3;
}

bool IsNote(const std::string& name) {
    const size_t ending = std::string(kNoteEnding).size();
    // The name must be longer than the ending, so a bare ".source" is no note.
    return name.size() > ending && name.compare(name.size() - ending, ending, kNoteEnding) == 0;
}

// Inside a work item a change uses; the stage's own files never take this name.
constexpr const char* kInUseMark = ".tsr-change-in-use";

std::string InUseMarkOf(const std::string& item) {
    return WithoutTrailingSeparators(item) + "/" + kInUseMark;
}

// These words are stored in the notes on disk. A word ReadNoteFields does not know is read as
// open, so changing one alters the meaning of notes already written.
constexpr const char* kOpenState = "open";
constexpr const char* kLeftState = "left";
constexpr const char* kKeptState = "kept";
// A note is read whole up to this size; a preview of more files than it can record is rare.
constexpr size_t kNoteLimit = size_t(64) << 20;

int64_t SavedNs(const platform::ItemInfo& item) {
    // Seconds and nanoseconds in one number, so saves within the same second can still differ: 2 s
    // and 5 ns give 2000000005.
    return item.modifiedSeconds * 1000000000 + int64_t(item.modifiedNanoseconds);
}

// Calls take(relative, item) for every regular file below folder + relative (a folder, or one
// file), links not followed.
void ForEachFileBelow(
    const std::string& folder, const std::string& relative,
    const std::function<void(const std::string&, const platform::ItemInfo&)>& take) {
    // The two parts are joined as they are, so folder must end with "/" and relative must not
    // begin with one. An item that is gone by now is passed over silently.
    const std::optional<platform::ItemInfo> item =
        platform::DescribeItem(relative.empty() ? folder : folder + relative);
    if (!item) return;
    if (item->kind == platform::ItemKind::File) {
        take(relative, *item);
        return;
    }
    if (item->kind != platform::ItemKind::Folder) return;
    // At the top the prefix stays empty, so the names handed to take are relative to folder:
    // "a/b.txt", not "/a/b.txt".
    const std::string prefix = relative.empty() ? relative : relative + "/";
    const auto items = platform::ListFolder(folder + prefix);
    if (!items) return;
    for (const platform::ItemInfo& inner : *items) {
        if (inner.kind == platform::ItemKind::File)
            take(prefix + inner.name, inner);
        else if (inner.kind == platform::ItemKind::Folder)
            ForEachFileBelow(folder, prefix + inner.name, take);
    }
}

std::string NoteText(const PreviewNote& note) {
    // The time on the first line, then the archive's path (any bytes but NUL), then after a NUL
    // each field ended by one: the state, and every unpacked file as "size time relative".
    std::string text = std::to_string(note.openedNs) + "\n" + note.archive;
    // ReadPreviewNote takes this NUL as the sign that unpacked files are recorded. A note written
    // here is therefore read back with recordsUnpacked set, even when the list is empty.
    text += '\0';
    // Kept is tested first because it includes left; the reader sets both flags for it.
    text += note.keptByUser ? kKeptState : note.left ? kLeftState : kOpenState;
    text += '\0';
    // The name comes last in its field so that it may contain spaces.
    for (const UnpackedFile& file : note.unpacked) {
        text +=
            std::to_string(file.size) + " " + std::to_string(file.modifiedNs) + " " + file.relative;
        text += '\0';
    }
    return text;
}

bool WriteNote(const std::string& previewFolder, const PreviewNote& note) {
    // Replaced in one step, so a reader or a crash meets the old note or the new one, not half of
    // one; only the owner may read it.
    return platform::WriteFileAtomicallyWithMode(PreviewNotePath(previewFolder), NoteText(note),
                                                 0600);
}

// One "size time relative" field; false when it is not one.
bool ReadUnpackedFile(const std::string& field, UnpackedFile& file) {
    // Only the first two spaces divide the field: "12 1700 a b.txt" has them at 2 and 7, which
    // leaves "a b.txt" as the name.
    const size_t first = field.find(' ');
    const size_t second = first == std::string::npos ? first : field.find(' ', first + 1);
    if (second == std::string::npos || second + 1 >= field.size()) return false;
    const char* begin = field.data();
    const auto [sizeEnd, sizeError] = std::from_chars(begin, begin + first, file.size);
    const auto [timeEnd, timeError] =
        std::from_chars(begin + first + 1, begin + second, file.modifiedNs);
    // from_chars stops at the first character that is no digit, so the end positions are checked
    // as well; "12x" is refused, not read as 12.
    if (sizeError != std::errc() || sizeEnd != begin + first || timeError != std::errc() ||
        timeEnd != begin + second)
        return false;
    file.relative = field.substr(second + 1);
    return true;
}

void ReadNoteFields(const std::string& fields, PreviewNote& note) {
    size_t start = 0;
    bool first = true;
    while (start < fields.size()) {
        size_t end = fields.find('\0', start);
        // The last field may lack its NUL, as when reading stopped at the size limit.
        if (end == std::string::npos) end = fields.size();
        const std::string field = fields.substr(start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            // The first field is the state, not a file. Kept also sets left, so a test of left
            // alone covers both.
            note.keptByUser = field == kKeptState;
            note.left = field == kLeftState || note.keptByUser;
            continue;
        }
        // A field that cannot be read records nothing: its file counts as an edit.
        UnpackedFile file;
        if (ReadUnpackedFile(field, file)) note.unpacked.push_back(std::move(file));
    }
}

void AddFilesSavedSince(const std::string& folder, int64_t sinceNs,
                        std::vector<std::string>& found) {
    const auto items = platform::ListFolder(folder);
    if (!items) return;
    for (const platform::ItemInfo& item : *items) {
        // No separator is put between, so folder has to end with "/"; FilesSavedSince and the
        // recursion below see to that.
        const std::string path = folder + item.name;
        if (item.kind == platform::ItemKind::Folder) {
            AddFilesSavedSince(path + "/", sinceNs, found);
            continue;
        }
        // A file saved exactly at sinceNs does not count, only a later one.
        const int64_t savedNs = SavedNs(item);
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
    // Without a readable note there is no archive to name and no opening time to compare with.
    if (!note.known) return edits;
    edits.folder = path;
    edits.archive = note.archive;
    for (const EditedFile& file : EditedFilesIn(path, note.openedNs))
        edits.files.push_back(file.path);
    std::sort(edits.files.begin(), edits.files.end());
    return edits;
}

bool IsRealFolder(const std::string& path) {
    const std::optional<platform::ItemInfo> item = platform::DescribeItem(path);
    return item && item->kind == platform::ItemKind::Folder;
}

} // namespace

std::string OwnWorkToken() {
    // The run comes first, where WorkItemRun looks for it; the random part tells apart the items
    // of one run.
    return platform::OwnRunName() + MakeRandomToken();
}

std::string WorkItemRun(const std::string& name) {
    const size_t start = RunStart(name);
    // The length of this instance's run name is used for every item, so run names must all be
    // equally long. With 8 characters, ".qviewtmp0a1b2c3dXY" gives "0a1b2c3d"; without "XY" the
    // name has 17 characters, not more than 9 + 8, and gives nothing.
    const size_t length = platform::OwnRunName().size();
    // The run, then at least one character of the token.
    if (start == std::string::npos || name.size() <= start + length) return {};
    const std::string run = name.substr(start, length);
    return run.find_first_not_of("0123456789abcdef") == std::string::npos ? run : std::string();
}

std::string PreviewNotePath(const std::string& previewFolder) {
    // With its trailing "/" dropped, "x/" gives "x.source": the note lies beside the folder, not
    // in it, and so is not taken for one of its files.
    return WithoutTrailingSeparators(previewFolder) + kNoteEnding;
}

bool WritePreviewNote(const std::string& previewFolder, const std::string& archive,
                      int64_t openedNs) {
    if (previewFolder.empty() || archive.empty()) return false;
    const std::string path = PreviewNotePath(previewFolder);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A note already there counts as success and stays as it is, so the first opening time is the
    // one that holds.
    if (fd < 0) return errno == EEXIST;
    // The time on the first line, the archive's path to the end: any bytes fit.
    const std::string text = std::to_string(openedNs) + "\n" + archive;
    size_t done = 0;
    // A write may take only part of the text; the loop goes on from what was taken and tries again
    // after a signal.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    // A note cut short is removed, or its archive path could be read back incomplete.
    if (done == text.size()) return true;
    ::unlink(path.c_str());
    return false;
}

void RemovePreviewNote(const std::string& previewFolder) {
    // An empty folder would otherwise give the path ".source" in the current directory.
    if (!previewFolder.empty()) ::unlink(PreviewNotePath(previewFolder).c_str());
}

PreviewNote ReadPreviewNote(const std::string& previewFolder) {
    PreviewNote note;
    // O_NONBLOCK keeps the open from waiting should a named pipe have this name.
    const int fd = ::open(PreviewNotePath(previewFolder).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return note;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        // Tested before appending, so the text can pass kNoteLimit by up to one buffer.
        if (n < 0 || text.size() > kNoteLimit) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    const size_t line = text.find('\n');
    // A note without a first line or without an archive stays unknown, and so does one whose first
    // line is not wholly a number.
    if (line == std::string::npos || line + 1 >= text.size()) return note;
    const char* end = text.data() + line;
    const auto [stop, error] = std::from_chars(text.data(), end, note.openedNs);
    if (error != std::errc() || stop != end) return note;
    const size_t fields = text.find('\0', line + 1);
    // With no NUL the count is npos, which takes the rest of the text: the short form that
    // WritePreviewNote leaves.
    note.archive = text.substr(line + 1, fields == std::string::npos ? fields : fields - line - 1);
    note.known = true;
    if (fields != std::string::npos) {
        note.recordsUnpacked = true;
        ReadNoteFields(text.substr(fields + 1), note);
    }
    return note;
}

std::vector<std::string> ItemsUnpackedInto(const std::string& previewFolder,
                                           const std::string& destination,
                                           const std::vector<std::string>& moved) {
    std::vector<std::string> items;
    const std::string folder = WithoutTrailingSeparators(previewFolder);
    const std::string into = platform::WithTrailingSeparator(destination);
    // Only a preview folder strictly below destination goes on; one equal to it gives no items.
    if (folder.size() <= into.size() || folder.compare(0, into.size(), into) != 0) return items;
    // The preview folder below destination, as the mover names it.
    const std::string below = folder.substr(into.size());
    for (std::string name : moved) {
        // With the preview folder "/w/p" and destination "/w", below is "p": a moved "p/" gives
        // "", "p/a.txt" gives "a.txt" and "q" gives nothing. The "/" added in the comparisons
        // keeps "p" from matching "pq".
        name = WithoutTrailingSeparators(name);
        if (below == name || below.compare(0, name.size() + 1, name + "/") == 0)
            items.push_back(""); // the folder came in whole, or inside what did
        else if (name.compare(0, below.size() + 1, below + "/") == 0)
            items.push_back(name.substr(below.size() + 1));
    }
    return items;
}

bool RecordUnpackedFiles(const std::string& previewFolder, const std::string& archive,
                         int64_t openedNs, const std::vector<std::string>& items) {
    if (previewFolder.empty() || archive.empty()) return false;
    // An existing note keeps its own archive and time; the arguments serve only when none can be
    // read.
    PreviewNote note = ReadPreviewNote(previewFolder);
    if (!note.known) {
        note.known = true;
        note.archive = archive;
        note.openedNs = openedNs;
    }
    note.recordsUnpacked = true;
    // Keyed by name, so a file unpacked a second time replaces its earlier record while the other
    // records stay.
    std::map<std::string, UnpackedFile> files;
    for (UnpackedFile& file : note.unpacked)
        files[file.relative] = std::move(file);
    const std::string folder = platform::WithTrailingSeparator(previewFolder);
    // An empty item means the whole folder. Sizes and times are read from the disk now, so a file
    // edited before this call would be recorded as unpacked.
    for (const std::string& item : items)
        ForEachFileBelow(folder, item,
                         [&files](const std::string& relative, const platform::ItemInfo& info) {
                             files[relative] = UnpackedFile{relative, info.size, SavedNs(info)};
                         });
    note.unpacked.clear();
    for (auto& [relative, file] : files)
        note.unpacked.push_back(std::move(file));
    return WriteNote(previewFolder, note);
}

bool LeavePreviewFolder(const std::string& previewFolder, const std::string& archive,
                        int64_t openedNs) {
    if (previewFolder.empty() || archive.empty() ||
        !IsRealFolder(WithoutTrailingSeparators(previewFolder)))
        return false;
    PreviewNote note = ReadPreviewNote(previewFolder);
    if (!note.known) {
        note.known = true;
        note.archive = archive;
        note.openedNs = openedNs;
    }
    note.left = true;
    if (!note.recordsUnpacked) {
        // Nothing recorded as unpacked: the files saved since the opening stay the edits.
        note.recordsUnpacked = true;
        const std::string folder = platform::WithTrailingSeparator(previewFolder);
        ForEachFileBelow(folder, "", [&](const std::string& relative, const platform::ItemInfo& i) {
            // Files no newer than the opening are recorded as unpacked; the later ones are left
            // out, and EditedFilesIn reports them for having no record.
            if (SavedNs(i) <= note.openedNs)
                note.unpacked.push_back(UnpackedFile{relative, i.size, SavedNs(i)});
        });
    }
    return WriteNote(previewFolder, note);
}

bool RecordPreviewSettled(const std::string& previewFolder) {
    PreviewNote note = ReadPreviewNote(previewFolder);
    if (!note.known) return false;
    note.recordsUnpacked = true;
    note.left = false;
    // The files as they are now become the new record, so none of them counts as an edit until it
    // changes again.
    note.unpacked.clear();
    ForEachFileBelow(platform::WithTrailingSeparator(previewFolder), "",
                     [&note](const std::string& relative, const platform::ItemInfo& item) {
                         note.unpacked.push_back(UnpackedFile{relative, item.size, SavedNs(item)});
                     });
    return WriteNote(previewFolder, note);
}

bool PreviewFolderLeft(const std::string& previewFolder) {
    return ReadPreviewNote(previewFolder).left;
}

std::vector<EditedFile> EditedFilesIn(const std::string& previewFolder, int64_t sinceNs) {
    std::vector<EditedFile> edits;
    const PreviewNote note = ReadPreviewNote(previewFolder);
    const std::string folder = platform::WithTrailingSeparator(previewFolder);
    // Without a record only the time of saving can tell an edit. With one, sinceNs is not used,
    // and a file brought in with an old date is found too.
    if (!note.recordsUnpacked) {
        for (const std::string& path : FilesSavedSince(folder, sinceNs)) {
            const std::optional<platform::ItemInfo> item = platform::DescribeItem(path);
            // A file that vanished since the listing is still reported, with time 0.
            edits.push_back(EditedFile{path, item ? SavedNs(*item) : 0});
        }
        return edits;
    }
    // The map points into note.unpacked, which must not change while the map is in use.
    std::map<std::string, const UnpackedFile*> unpacked;
    for (const UnpackedFile& file : note.unpacked)
        unpacked[file.relative] = &file;
    ForEachFileBelow(folder, "", [&](const std::string& relative, const platform::ItemInfo& item) {
        const auto found = unpacked.find(relative);
        // Both size and time must match the record. A new file has no record and counts as an
        // edit; a deleted one is not met here and is not reported.
        const bool asUnpacked = found != unpacked.end() && found->second->size == item.size &&
                                found->second->modifiedNs == SavedNs(item);
        // An editor's own temporary, or a file it still holds locked, is no edit of its own.
        if (!asUnpacked && IsUnlockedTempFile(folder + relative) == 0)
            edits.push_back(EditedFile{folder + relative, SavedNs(item)});
    });
    return edits;
}

std::vector<std::string> FilesSavedSince(const std::string& folder, int64_t sinceNs) {
    std::vector<std::string> found;
    AddFilesSavedSince(platform::WithTrailingSeparator(folder), sinceNs, found);
    return found;
}

WorkItemInUse::WorkItemInUse(const std::string& item) {
    if (item.empty() || !IsRealFolder(WithoutTrailingSeparators(item))) return;
    const std::string mark = InUseMarkOf(item);
    // O_EXCL lets only one change create the mark, and that one alone will remove it.
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return; // a mark there already belongs to an outer change, which removes it
    ::close(fd);
    mark_ = mark;
}

WorkItemInUse::~WorkItemInUse() {
    // mark_ is set only by the object that made the file, so an inner change does not end the mark
    // of an outer one.
    if (!mark_.empty()) ::unlink(mark_.c_str());
}

bool WorkItemMarkedInUse(const std::string& item) {
    const std::optional<platform::ItemInfo> mark = platform::DescribeItem(InUseMarkOf(item));
    return mark && mark->kind == platform::ItemKind::File;
}

// Deletes nothing: it sorts the items into those the caller may remove and those that stay. An
// unreadable work folder gives an empty result.
WorkFolderSweep SweepWorkFolder(const std::string& workFolder) {
    WorkFolderSweep sweep;
    const std::string work = platform::WithTrailingSeparator(workFolder);
    const auto items = platform::ListFolder(work, {.namesOnly = true});
    if (!items) return sweep;
    const bool others = platform::OtherInstancesMayRun(work);
    std::vector<std::string> notes;
    std::set<std::string> kept;
    for (const platform::ItemInfo& item : *items) {
        const std::string& name = item.name;
        const std::string path = work + name;
        const std::string run = WorkItemRun(name);
        bool removable = false;
        // An item without a run has no known owner and goes only when no other instance may be
        // running. An own item goes unless a change uses it, and another run's only once that
        // instance's lock is free.
        if (run.empty())
            removable = !others;
        else if (run == platform::OwnRunName())
            removable = !WorkItemMarkedInUse(path);
        else
            removable = platform::InstanceState(run, work) == platform::LockState::Free;
        if (removable && IsNote(name)) {
            // Put off until the folders are decided, because a note shares the fate of its folder.
            notes.push_back(path);
            continue;
        }
        // An ended instance's edits stay until a start has named them, and so do those a
        // closing one leaves.
        if (removable && !run.empty() && IsRealFolder(path) &&
            (run != platform::OwnRunName() || PreviewFolderLeft(path))) {
            // Own folders get here only when marked as left; other own items are removable even
            // with edits in them.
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
        // A note whose folder is gone or about to go is removed with it; otherwise the kept edits
        // would lose their archive and record.
        if (kept.count(folder) != 0)
            kept.insert(note);
        else
            sweep.remove.push_back(note);
    }
    // Set last, since the loop above can still add notes.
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
        // Own folders and those of running instances are passed over; only another run whose lock
        // is free has ended.
        if (run.empty() || run == platform::OwnRunName() || !IsRealFolder(path) ||
            platform::InstanceState(run, work) != platform::LockState::Free)
            continue;
        // The user has already chosen to keep this folder, so it is not brought up again.
        if (ReadPreviewNote(path).keptByUser) continue;
        LeftEdits edits = EditsOf(path);
        if (!edits.files.empty()) found.push_back(std::move(edits));
    }
    // Sorted by path, so the order does not depend on how the folder was listed.
    std::sort(found.begin(), found.end(),
              [](const LeftEdits& a, const LeftEdits& b) { return a.folder < b.folder; });
    return found;
}

std::string AdoptPreviewFolder(const std::string& folder) {
    const std::string path = WithoutTrailingSeparators(folder);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t start = RunStart(name);
    // Also guards start, which is npos for a name without the mark and is used just below.
    if (WorkItemRun(name).empty()) return {};
    // Only the run is exchanged. The letters before it and the token after it stay, so the name
    // still reads as a work item, now of this instance.
    const std::string adopted = path.substr(0, path.size() - name.size()) + name.substr(0, start) +
                                platform::OwnRunName() +
                                name.substr(start + platform::OwnRunName().size());
    // The folder moves first and does not replace an item of the same name; if that fails, nothing
    // has changed and the result is empty.
    if (platform::RenameNoReplace(path, adopted) != platform::TransferResult::Done) return {};
    if (platform::RenameNoReplace(PreviewNotePath(path), PreviewNotePath(adopted)) !=
        platform::TransferResult::Done)
        RemovePreviewNote(path);
    // Its edits are this instance's now, to go when it closes as its own do.
    if (PreviewNote note = ReadPreviewNote(adopted); note.left) {
        note.left = false;
        WriteNote(adopted, note);
    }
    return adopted;
}

bool KeepPreviewFolderForUser(const std::string& previewFolder) {
    PreviewNote note = ReadPreviewNote(previewFolder);
    if (!note.known) return false;
    // From now on EndedInstancesEdits passes this folder over, while SweepWorkFolder still keeps
    // it as long as it holds edits.
    note.keptByUser = true;
    note.left = true;
    return WriteNote(previewFolder, note);
}
