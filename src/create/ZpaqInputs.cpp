/*
 * Lists the plain files below zpaq's inputs before a run and finds afterwards which of them
 * changed or went. ExpectedZpaqInputs walks the items and fills one ExpectedInputs with files,
 * unreadable paths and links. ChangeTimeBoundary is called as the run starts, and its time goes to
 * ReadInputsNow once the run has ended, which completes the same list with sizes and change times.
 */
#include "create/ZpaqInputs.h"

#include "platform/FileSystem.h"

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace create {

namespace {

// As many links as the question about them names.
constexpr size_t kNamedLinks = 3;
constexpr unsigned kPumpEvery = 1024;

// Appends to the caller's ExpectedInputs over successive Item calls. It holds that and pump by
// reference, so both must outlive the walk. A path that cannot be read is noted and the walk goes
// on.
class InputWalk {
public:
    InputWalk(ExpectedInputs& inputs, const std::function<void()>& pump)
        : inputs_(inputs), pump_(pump) {}

    // An input, and the name it is stored under (empty: its own).
    void Item(const std::string& given, const std::string& storedAs) {
        const std::string item = WithoutTrailingSlashes(given);
        // Marks where this item's files begin, so that only they get the new prefix. With
        // /data/docs stored as docs, /data/docs/a.txt loses its first 10 characters and is stored
        // as docs/a.txt.
        const size_t first = inputs_.files.size();
        Walk(item);
        const std::string stored = WithoutTrailingSlashes(storedAs);
        if (stored.empty() || stored == item) return;
        for (size_t i = first; i < inputs_.files.size(); ++i)
            inputs_.files[i].stored = stored + inputs_.files[i].name.substr(item.size());
    }

private:
    static std::string WithoutTrailingSlashes(std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }

    void Walk(const std::string& item) {
        struct stat info {};
        if (::lstat(item.c_str(), &info) != 0) {
            inputs_.unreadable.push_back(item);
        } else if (S_ISREG(info.st_mode)) {
            inputs_.files.push_back({item, 0, 0, 0, {}});
        } else if (S_ISLNK(info.st_mode)) {
            NoteLink(LeafOf(item));
        } else if (S_ISDIR(info.st_mode)) {
            platform::ScopedFd folder(
                ::open(item.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder.valid())
                inputs_.unreadable.push_back(item);
            else
                Folder(folder.release(), item, LeafOf(item));
        }
    }

    static std::string LeafOf(const std::string& path) {
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
    }

    void NoteLink(const std::string& stored) {
        if (inputs_.links.size() < kNamedLinks) inputs_.links.push_back(stored);
        ++inputs_.linkCount;
    }

    // The folder open as fd (taken over), its path as zpaq stores what lies below it, and that
    // path below the input's own name, as the question names a link.
    void Folder(int fd, const std::string& path, const std::string& shown) {
        // fdopendir owns fd once it succeeds, and closedir then closes it; after a failure fd
        // still has to be closed here.
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            inputs_.unreadable.push_back(path);
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            // count_ runs on through nested folders, so pump is paced by the whole walk and not by
            // each folder.
            if (++count_ % kPumpEvery == 0 && pump_) pump_();
            unsigned char type = entry->d_type;
            // Some file systems leave the kind out of the listing; only then is the entry itself
            // looked at.
            if (type == DT_UNKNOWN) {
                // An item removed while the folder is read is simply not taken.
                struct stat info {};
                if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = IFTODT(info.st_mode);
            }
            std::string below = path + "/" + name;
            if (type == DT_REG) {
                inputs_.files.push_back({std::move(below), 0, 0, 0, {}});
            } else if (type == DT_LNK) {
                NoteLink(shown + "/" + name);
            } else if (type == DT_DIR) {
                // Opening relative to the folder being read keeps the walk in it even if its path
                // is renamed meanwhile, and O_NOFOLLOW refuses an entry since swapped for a link.
                const int child =
                    ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0)
                    inputs_.unreadable.push_back(below);
                else
                    Folder(child, below, shown + "/" + name);
            }
        }
        ::closedir(dir);
    }

    ExpectedInputs& inputs_;
    const std::function<void()>& pump_;
    unsigned count_ = 0;
};

} // namespace

ExpectedInputs ExpectedZpaqInputs(const std::vector<std::string>& items,
                                  const std::vector<std::string>& storedAs,
                                  const std::function<void()>& pump) {
    ExpectedInputs inputs;
    InputWalk walk(inputs, pump);
    for (size_t i = 0; i < items.size(); ++i)
        walk.Item(items[i], i < storedAs.size() ? storedAs[i] : std::string());
    return inputs;
}

FileClockTime ChangeTimeBoundary() {
    timespec start{}, coarse{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    const auto reached = [&start, &coarse] {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
        return std::make_pair(coarse.tv_sec, coarse.tv_nsec) >=
               std::make_pair(start.tv_sec, start.tv_nsec);
    };
    // A coarse clock that lags past all reason (a second) no longer holds the run up.
    for (int waits = 0; waits < 2000 && !reached(); ++waits)
        ::usleep(500);
    return {int64_t(start.tv_sec), uint32_t(start.tv_nsec)};
}

ChangedInputs ReadInputsNow(ExpectedInputs& inputs, const FileClockTime& started) {
    ChangedInputs changes;
    for (ExpectedFile& file : inputs.files) {
        struct stat info {};
        // Any failure of lstat counts as gone, as does a name now held by a link or a folder.
        if (::lstat(file.name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            file.size = 0;
            changes.gone.push_back(file.name);
            continue;
        }
        file.size = uint64_t(info.st_size);
        file.changedSeconds = int64_t(info.st_ctim.tv_sec);
        file.changedNanoseconds = uint32_t(info.st_ctim.tv_nsec);
        // Seconds are compared first, then nanoseconds, and an equal time counts as changed. The
        // change time serves here because programs can set a file's modification time back at
        // will.
        if (std::make_pair(file.changedSeconds, file.changedNanoseconds) >=
            std::make_pair(started.seconds, started.nanoseconds))
            changes.changed.push_back(file.name);
    }
    return changes;
}

} // namespace create
