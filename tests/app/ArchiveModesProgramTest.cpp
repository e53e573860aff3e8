// A change inside an archive changes its content only. Whoever makes it (root on a user's
// private archive, a member of a group on the group's archive, a member whose umask is 077 in a
// set-gid group folder), the archive keeps its mode, owner and group, and while the archiver
// writes, no file beside the archive is seen more open than the archive: a watcher looks at
// every file as it is made or given new permissions there.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ArchiveWriterLock.h"
#include "support/ScratchTree.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace archive_modes_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::kOrdinaryUser;
using app_test::Replaced;

// The group the archive's writers share; the ordinary user is made a member for its runs.
constexpr int kGroup = 61000;

// Every file made, renamed into folder or given new permissions there while the watch lasts is
// looked at as its event comes: what was more open than allowed (the group's bits counting only
// for the archive's group) is kept, with its mode and group.
class OpennessWatch {
public:
    OpennessWatch(const std::string& folder, mode_t allowed, gid_t group)
        : folder_(folder), allowed_(allowed), group_(group) {
        events_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        watching_ = events_ >= 0 &&
                    ::inotify_add_watch(events_, folder.c_str(),
                                        IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE) >= 0;
        thread_ = std::thread([this] { Watch(); });
    }
    ~OpennessWatch() { Stop(); }
    OpennessWatch(const OpennessWatch&) = delete;
    OpennessWatch& operator=(const OpennessWatch&) = delete;

    bool Watching() const { return watching_; }
    // Ends the watch; what was seen too open, one line each.
    std::vector<std::string> Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (events_ >= 0) ::close(events_);
        events_ = -1;
        return seen_;
    }

private:
    void Watch() {
        alignas(inotify_event) char buffer[8192];
        pollfd wait{events_, POLLIN, 0};
        while (!stop_) {
            if (::poll(&wait, 1, 20) <= 0) continue;
            const ssize_t got = ::read(events_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len > 0) Look(event->name);
            }
        }
    }

    void Look(const std::string& name) {
        // The writer lock beside the archive has rules of its own.
        if (platform::IsWriterLockName(name)) return;
        struct stat info {};
        if (::lstat((folder_ + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
        mode_t allowed = allowed_;
        if (info.st_gid != group_) allowed &= ~mode_t(070);
        if ((info.st_mode & 0777 & ~allowed) == 0) return;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(info.st_mode & 07777));
        seen_.push_back(name + " " + mode + " group " + std::to_string(info.st_gid));
    }

    std::string folder_;
    mode_t allowed_;
    gid_t group_;
    int events_ = -1;
    bool watching_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::string> seen_;
};

struct Kind {
    const char* what;
    const char* name;
    std::vector<std::string> make; // run in the folder of a.txt, b.txt and c.txt; {archive}
};

const Kind kKinds[] = {
    {"7z", "t.7z", {"7zz", "a", "-bd", "-t7z", "{archive}", "a.txt", "b.txt", "c.txt"}},
    {"zip", "t.zip", {"7zz", "a", "-bd", "-tzip", "{archive}", "a.txt", "b.txt", "c.txt"}},
    {"tar", "t.tar", {"tar", "-cf", "{archive}", "a.txt", "b.txt", "c.txt"}},
};

// One change inside the open archive: steps from the listing of a.txt, b.txt, c.txt until the
// change is shown; {new} is the file added.
struct Change {
    const char* what;
    const char* steps;
    std::set<std::string> entries;
};

const Change kChanges[] = {
    {"delete",
     "click ListViewBrowser[0]; click pmdelfromarchive; waitfor FormDlg/byes; click FormDlg/byes; "
     "waitfor ListViewBrowser[0]=b.txt",
     {"b.txt", "c.txt"}},
    {"rename",
     "click ListViewBrowser[0]; key F2; waitfor FormInput/Editinputquery; "
     "set Editinputquery=z.txt; click ButtonPanelInputOK; waitfor ListViewBrowser[2]=z.txt",
     {"b.txt", "c.txt", "z.txt"}},
    {"add",
     "click ButtonUn7zaAdd; file {new}; click pmAddFile; waitfor StringGridAdd[1]; "
     "click ButtonArchiveOK; waitfor ListViewBrowser[3]=new.txt",
     {"a.txt", "b.txt", "c.txt", "new.txt"}},
};

// Who changes the archive, and what the archive and its folder are.
struct Writer {
    const char* what;
    int user;           // -1: root
    mode_t mode;        // the archive's
    int owner, group;   // the archive's
    bool groupFolder;   // a set-gid folder of the group (root's), else the owner's own folder
    mode_t writerUmask; // the umask the program is started with
};

const Writer kWriters[] = {
    {"RootOnAUsersPrivateArchive", -1, 0600, kOrdinaryUser, kOrdinaryUser, false, 022},
    {"AUserOnItsPrivateArchive", kOrdinaryUser, 0600, kOrdinaryUser, kOrdinaryUser, false, 022},
    {"AMemberOnItsGroupsArchive", kOrdinaryUser, 0640, kOrdinaryUser, kGroup, false, 022},
    {"AMemberWithUmask077InASetGidGroupFolder", kOrdinaryUser, 0660, kOrdinaryUser, kGroup, true,
     077},
};

std::set<std::string> Entries(const std::string& archive) {
    std::set<std::string> entries;
    const platform::ProcessOutcome listed =
        platform::RunAndCapture({"7zz", "l", "-ba", "-slt", archive});
    for (const std::string& line : app_test::Split(listed.output, '\n'))
        if (line.rfind("Path = ", 0) == 0) entries.insert(line.substr(7));
    return entries;
}

class ArchiveModes : public ::testing::TestWithParam<std::tuple<Writer, Kind, Change>> {};

} // namespace

TEST_P(ArchiveModes, TheArchiveKeepsItsModeOwnerAndGroupAndNoTemporaryIsMoreOpen) {
    const auto& [writer, kind, change] = GetParam();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string root = user.root().path();
    const std::string w = root + "w/";
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        user.root().Write(std::string("src/") + name, std::string(name) + "\n");
    user.root().Write("new/new.txt", "new\n");
    fs::create_directories(w);
    const std::string archive = w + kind.name;
    std::vector<std::string> make = kind.make;
    for (std::string& word : make)
        word = Replaced(word, "{archive}", archive);
    const platform::ProcessOutcome made = platform::RunAndCapture(make, {}, root + "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    if (writer.user >= 0) {
        ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, writer.user));
    }
    if (writer.groupFolder) {
        ASSERT_EQ(::chown(w.c_str(), 0, gid_t(kGroup)), 0);
        ASSERT_EQ(::chmod(w.c_str(), 02770), 0);
    } else {
        ASSERT_EQ(::chown(w.c_str(), uid_t(writer.owner), gid_t(writer.owner)), 0);
        ASSERT_EQ(::chmod(w.c_str(), 0755), 0);
    }
    ASSERT_EQ(::chown(archive.c_str(), uid_t(writer.owner), gid_t(writer.group)), 0);
    ASSERT_EQ(::chmod(archive.c_str(), writer.mode), 0);

    OpennessWatch watch(w, writer.mode, gid_t(writer.group));
    ASSERT_TRUE(watch.Watching());
    const mode_t umask = ::umask(writer.writerUmask);
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {archive},
         .folder = root,
         .steps = "waitfor ListViewBrowser[0]=a.txt; " +
                  Replaced(change.steps, "{new}", root + "new/new.txt") + "; close",
         .limitSeconds = 120,
         .asUser = writer.user,
         .groups = writer.user >= 0 ? std::to_string(kGroup) : ""});
    ::umask(umask);
    const std::vector<std::string> tooOpen = watch.Stop();

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(Entries(archive), change.entries);
    struct stat info {};
    ASSERT_EQ(::lstat(archive.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, writer.mode);
    EXPECT_EQ(info.st_uid, uid_t(writer.owner));
    EXPECT_EQ(info.st_gid, gid_t(writer.group));
    EXPECT_EQ(tooOpen, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    WritersKindsAndChanges, ArchiveModes,
    ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(kKinds),
                       ::testing::ValuesIn(kChanges)),
    [](const ::testing::TestParamInfo<std::tuple<Writer, Kind, Change>>& info) {
        return std::string(std::get<0>(info.param).what) + "_" + std::get<1>(info.param).what +
               "_" + std::get<2>(info.param).what;
    });

} // namespace archive_modes_program_tests
