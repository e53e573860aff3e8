// A job list given a folder walks all of it: the walk runs beside the window, which keeps
// answering, shows that it is busy and stops when asked. The built program, read from its dumps.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "app/frame/BrowserView.h"
#include "app/jobpages/JobListPages.h"
#include "app/window/MainPages.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

namespace job_list_walk_program_tests {

namespace fs = std::filesystem;
using app_test::DumpLine;
using app_test::ReadText;

namespace {

constexpr int kBaseFiles = 5000;
constexpr int kCopies = 20; // the base folder shows kCopies * kCopies times

// A tree of kBaseFiles * kCopies * kCopies files that takes far longer to walk than the test
// waits, built in a moment: one folder of files bind-mounted over and over, in a mount
// namespace of the program's own, so the mounts end with it. The run starts the program
// inside it.
struct LongWalkTree {
    explicit LongWalkTree(const testing_support::TempFolder& root) : top(root / "tree/") {
        fs::create_directories(top + "base");
        // One of them an archive by its name: the extract list takes one row from each copy.
        std::ofstream(top + "base/f0.7z") << "x";
        for (int i = 1; i < kBaseFiles; ++i)
            std::ofstream(top + "base/f" + std::to_string(i)) << "x";
        script = root.Write("grow.sh", "set -e\n"
                                       "T=$1; shift\n"
                                       "i=0; while [ $i -lt " +
                                           std::to_string(kCopies) +
                                           " ]; do mkdir -p \"$T/x/m$i\"; "
                                           "mount --bind \"$T/base\" \"$T/x/m$i\"; i=$((i+1)); "
                                           "done\n"
                                           "i=0; while [ $i -lt " +
                                           std::to_string(kCopies) +
                                           " ]; do mkdir -p \"$T/y/n$i\"; "
                                           "mount --rbind \"$T/x\" \"$T/y/n$i\"; i=$((i+1)); "
                                           "done\n"
                                           "exec \"$@\"\n");
    }

    // The run of the built program with these steps, started inside the tree's namespace.
    app_test::ProgramRun Run(const std::string& steps) const {
        return {.arguments = {"--mount", "--propagation", "private", "/bin/sh", script, top,
                              app_test::BuildProgramFolder() + "tessaro"},
                .steps = steps,
                .limitSeconds = 120,
                .program = "/usr/bin/unshare"};
    }

    std::string Walked() const { return top + "y"; }

    // The same mounts for this test's own thread and the threads it starts, in a mount
    // namespace of its own; the destructor takes them down again.
    bool MountHere() {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        for (int i = 0; i < kCopies; ++i) {
            const std::string copy = top + "x/m" + std::to_string(i);
            fs::create_directories(copy);
            if (::mount((top + "base").c_str(), copy.c_str(), nullptr, MS_BIND, nullptr) != 0)
                return false;
            mounted.push_back(copy);
        }
        for (int i = 0; i < kCopies; ++i) {
            const std::string copy = top + "y/n" + std::to_string(i);
            fs::create_directories(copy);
            if (::mount((top + "x").c_str(), copy.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
                return false;
            mounted.push_back(copy);
        }
        return true;
    }
    ~LongWalkTree() {
        for (auto it = mounted.rbegin(); it != mounted.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }

    std::string top, script;
    std::vector<std::string> mounted;
};

} // namespace

TEST(JobListWalkProgram, ALongWalkRunsBesideALiveWindowUntilStopped) {
    for (const std::string page : {"archive", "extract"}) {
        SCOPED_TRACE(page);
        app_test::ScratchUser user;
        LongWalkTree tree(user.root());
        const std::string during = user.root().path() + "during.txt";
        const std::string after = user.root().path() + "after.txt";
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            tree.Run("page " + page + "; file " + tree.Walked() +
                     "; click pmAddFolder; during waitfor FormBusy; during dump " + during +
                     "; during click ButtonBusyStop; dump " + after + "; close"));
        ASSERT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        // While the walk ran the window answered: the busy window was up with its Stop.
        const std::string seen = ReadText(during);
        const auto busy = DumpLine(seen, "FormBusy");
        ASSERT_EQ(busy.size(), 11u) << seen.substr(0, 200);
        EXPECT_EQ(busy[1], "1");
        EXPECT_EQ(DumpLine(seen, "FormBusy/ButtonBusyStop").at(1), "1");
        // The stop ended it: the steps after it ran once the walk was over, long before the
        // whole tree could have been walked.
        const std::string left = ReadText(after);
        const auto gone = DumpLine(left, "FormBusy");
        EXPECT_TRUE(gone.empty() || gone.at(1) == "0") << "the busy window is closed";
        if (page == "archive") {
            const auto row = DumpLine(left, "StringGridAdd[1]");
            ASSERT_GT(row.size(), 6u) << left.size();
            EXPECT_NE(std::find(row.begin(), row.end(), tree.Walked()), row.end());
            EXPECT_LT(std::stoll(row[6]), int64_t(kBaseFiles) * kCopies * kCopies)
                << "files counted";
        }
    }
}

// The browser lists its folder again while the extract list's walk runs (a change in the folder
// it shows): the Stop pressed just before still ends the walk.
TEST(JobListWalk, TheStopHoldsWhenTheBrowserListsItsFolderMeanwhile) {
    app_test::ScratchUser user;
    LongWalkTree tree(user.root());
    ASSERT_TRUE(tree.MountHere()) << "mounts need root";
    // One processor for this thread and every thread started from it (the walk's): the Stop
    // and the listing that follows it at once come before the walk looks at its flag again.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    auto form = app_test::ShownProgram({"tessaro", "-ext2open", user.root().path()});
    ASSERT_TRUE(form);
    SetMainPage(*form, "extract");
    bool stopped = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* busy = QApplication::activeModalWidget();
        if (stopped || !busy || busy->objectName() != "FormBusy") return;
        stopped = true;
        busy->findChild<QPushButton*>("ButtonBusyStop")->click();
        form->browserView->ReloadLocation();
    });
    poll.start(10);
    AddPathToExtractList(*form, tree.Walked() + "/");
    poll.stop();
    EXPECT_TRUE(stopped) << "the busy window never showed";
    EXPECT_LT(form->state.jobLists.extract.DataRowCount(), size_t(kCopies * kCopies))
        << "the walk was not stopped";
    form->close();
}

} // namespace job_list_walk_program_tests
