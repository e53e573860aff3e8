#include "util/WorkFolderItems.h"

#include "platform/InstanceLock.h"
#include "platform/LockFiles.h"
#include "platform/RunJournal.h"
#include "support/FakePrograms.h"
#include "support/OwnJournal.h"
#include "support/ScopedVariable.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace work_folder_items_tests {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLive = "11111111";
constexpr const char* kEnded = "22222222";

// The work folder of a private temporary folder, this process an instance holding its lock,
// another live instance (a process of the test's own holding run kLive's lock) and an ended one
// (run kEnded: its lock file left, held by nobody). The locks lie beside the work folder, where
// every instance that uses it looks for them.
class WorkFolderItems : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(temp.path().c_str(), 0700);
        work = temp.path() + "tessaro-tmp/.tqtmp/";
        fs::create_directories(work);
        ASSERT_TRUE(platform::HoldOwnInstance(work));
        const std::string instances = temp.path() + "tessaro-tmp/instances/";
        const std::string ready = temp.path() + "ready";
        live = ::fork();
        ASSERT_GE(live, 0);
        if (live == 0) {
            if (platform::TakeLockFile(instances + kLive, LOCK_EX) < 0) ::_exit(1);
            testing_support::WriteScratchFile(ready, "");
            for (;;)
                ::pause();
        }
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(ready); }));
        testing_support::WriteScratchFile(instances + kEnded, "");
    }
    void TearDown() override { EndLiveInstance(); }

    void EndLiveInstance() {
        if (live <= 0) return;
        ::kill(live, SIGKILL);
        ::waitpid(live, nullptr, 0);
        live = 0;
    }

    std::string Own() const { return platform::OwnRunName(); }

    // The notes are written through the run journal: the test's own.
    testing_support::OwnJournal journal;
    testing_support::TempFolder temp;
    testing_support::ScopedVariable runtime{"XDG_RUNTIME_DIR", temp.path()};
    testing_support::ScopedVariable cache{"XDG_CACHE_HOME", temp.path()};
    std::string work;
    pid_t live = 0;
};

std::vector<std::string> Sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

TEST(WorkItemNames, TheRunIsReadFromTheMarkedNameOrItsNote) {
    const std::string own = platform::OwnRunName();
    EXPECT_EQ(OwnWorkToken().rfind(own, 0), 0u);
    EXPECT_GT(OwnWorkToken().size(), own.size());
    EXPECT_EQ(WorkItemRun(".qtmp" + own + "Ab3_-x"), own);
    EXPECT_EQ(WorkItemRun(".qstmp0123abcdXyZ12w"), "0123abcd");
    EXPECT_EQ(WorkItemRun(".qdtmp0123abcdXyZ12w"), "0123abcd");
    EXPECT_EQ(WorkItemRun(".qtmp0123abcdXyZ12w.source"), "0123abcd");
    // Names of earlier builds, and of the work folder's shared files, carry no run.
    for (const char* name : {".qtmpAb3_-x", ".qtmp0123abcd", ".qtmpABCDEF12xyz", "preview",
                             ".qdropqtmp", ".qdd", "getmulti260101", ".q1tmp0123abcdXyZ"})
        EXPECT_EQ(WorkItemRun(name), "") << name;
}

// What a close removes of the work folder: this instance's items, an ended instance's (but its
// edits, kept for a start to name), and unmarked ones only while no other instance runs.
TEST_F(WorkFolderItems, ASweepTakesOwnAndEndedItemsAndLeavesTheLiveOnesAndEndedEdits) {
    const std::string own = work + ".qtmp" + Own() + "aaaaaa";
    const std::string liveOne = work + ".qtmp" + kLive + "bbbbbb";
    const std::string ended = work + ".qstmp" + kEnded + "cccccc";
    const std::string edited = work + ".qtmp" + kEnded + "dddddd";
    const std::string unmarked = work + "preview";
    for (const std::string& folder : {own, liveOne, ended, edited, unmarked})
        testing_support::WriteScratchFile(folder + "/x.txt", "x");
    ASSERT_TRUE(WritePreviewNote(edited, "/data/arc.7z", 1000));
    ASSERT_TRUE(WritePreviewNote(liveOne, "/data/other.7z", 1000));
    // An ended instance's preview whose files are as extracted (older than its opening).
    const std::string unedited = work + ".qtmp" + kEnded + "eeeeee";
    testing_support::WriteScratchFile(unedited + "/y.txt", "y");
    ASSERT_TRUE(WritePreviewNote(unedited, "/data/arc.7z", INT64_MAX));

    const WorkFolderSweep sweep = SweepWorkFolder(work);
    EXPECT_EQ(Sorted(sweep.remove), Sorted({own, ended, unedited, PreviewNotePath(unedited)}));
    ASSERT_EQ(sweep.keptEdits.size(), 1u);
    EXPECT_EQ(sweep.keptEdits[0].folder, edited);
    EXPECT_EQ(sweep.keptEdits[0].archive, "/data/arc.7z");
    EXPECT_EQ(sweep.keptEdits[0].files, std::vector<std::string>{edited + "/x.txt"});
    EXPECT_TRUE(sweep.keepsAny);

    // Once no other instance runs, the unmarked items are the closing one's to remove too; the
    // ended instance's edits stay still.
    EndLiveInstance();
    const WorkFolderSweep alone = SweepWorkFolder(work);
    EXPECT_NE(std::find(alone.remove.begin(), alone.remove.end(), unmarked), alone.remove.end());
    EXPECT_EQ(std::find(alone.remove.begin(), alone.remove.end(), edited), alone.remove.end());
}

// A start takes an ended instance's edits over: named with their archive, then this instance's
// own (the note goes with them), gone when it closes.
TEST_F(WorkFolderItems, AnEndedInstancesEditsAreTakenOverWithTheirNote) {
    const std::string edited = work + ".qtmp" + kEnded + "dddddd";
    testing_support::WriteScratchFile(edited + "/sub/x.txt", "edited");
    ASSERT_TRUE(WritePreviewNote(edited, "/data/a\nb.7z", 1000));
    testing_support::WriteScratchFile(work + ".qtmp" + kLive + "bbbbbb/x.txt", "live");
    ASSERT_TRUE(WritePreviewNote(work + ".qtmp" + kLive + "bbbbbb", "/data/arc.7z", 1000));

    const std::vector<LeftEdits> found = EndedInstancesEdits(work);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].archive, "/data/a\nb.7z");
    EXPECT_EQ(found[0].files, std::vector<std::string>{edited + "/sub/x.txt"});

    const std::string adopted = AdoptPreviewFolder(edited);
    EXPECT_EQ(adopted, work + ".qtmp" + Own() + "dddddd");
    EXPECT_EQ(ReadPreviewNote(adopted).archive, "/data/a\nb.7z");
    EXPECT_FALSE(fs::exists(edited));
    EXPECT_TRUE(EndedInstancesEdits(work).empty());
    const WorkFolderSweep sweep = SweepWorkFolder(work);
    EXPECT_NE(std::find(sweep.remove.begin(), sweep.remove.end(), adopted), sweep.remove.end());
}

// What a preview folder received is recorded as it came: a file is an edit once its size or time
// differs from that (a time in the future is no edit in itself), and so is a file that was never
// unpacked there; an editor's temporary is none.
TEST_F(WorkFolderItems, AnEditIsAChangeAgainstWhatWasUnpacked) {
    const std::string folder = work + ".qtmp" + Own() + "aaaaaa";
    testing_support::WriteScratchFile(folder + "/a.txt", "alpha");
    testing_support::WriteScratchFile(folder + "/sub/b.txt", "beta");
    const auto future = std::chrono::file_clock::now() + std::chrono::hours(24 * 3650);
    fs::last_write_time(folder + "/a.txt", future);
    ASSERT_TRUE(RecordUnpackedFiles(folder, "/data/arc.7z", 1000, {""}));
    EXPECT_TRUE(EditedFilesIn(folder, 0).empty());
    const PreviewNote note = ReadPreviewNote(folder);
    EXPECT_EQ(note.archive, "/data/arc.7z");
    EXPECT_EQ(note.openedNs, 1000);
    EXPECT_EQ(note.unpacked.size(), 2u);

    // Unpacked later into the same folder: recorded too, the earlier records kept.
    testing_support::WriteScratchFile(folder + "/c.txt", "gamma");
    ASSERT_TRUE(RecordUnpackedFiles(folder, "/other.7z", 5, {"c.txt"}));
    EXPECT_TRUE(EditedFilesIn(folder, 0).empty());
    EXPECT_EQ(ReadPreviewNote(folder).archive, "/data/arc.7z");

    testing_support::WriteScratchFile(folder + "/sub/b.txt", "BETA");
    fs::last_write_time(folder + "/sub/b.txt", future);
    testing_support::WriteScratchFile(folder + "/new.txt", "new");
    testing_support::WriteScratchFile(folder + "/x.tmp", "editor's own");
    std::vector<std::string> edited;
    for (const EditedFile& file : EditedFilesIn(folder, 0))
        edited.push_back(file.path);
    EXPECT_EQ(Sorted(edited), Sorted({folder + "/new.txt", folder + "/sub/b.txt"}));

    // Once the archive holds them as they are, nothing is edited.
    ASSERT_TRUE(RecordPreviewSettled(folder));
    EXPECT_TRUE(EditedFilesIn(folder, 0).empty());
}

// The mover names what it brought into the work folder: the preview folder whole, or items
// merged into it.
TEST(WorkItemNames, TheItemsUnpackedIntoAPreviewFolderComeFromTheMoversNames) {
    const std::string work = "/t/work/";
    const std::string folder = work + ".qtmp11111111abc";
    EXPECT_EQ(ItemsUnpackedInto(folder, work, {".qtmp11111111abc"}), std::vector<std::string>{""});
    EXPECT_EQ(ItemsUnpackedInto(folder + "/", work, {".qtmp11111111abc/"}),
              std::vector<std::string>{""});
    EXPECT_EQ(ItemsUnpackedInto(folder, work,
                                {".qtmp11111111abc/a.txt", ".qtmp11111111abc/d/e", ".qtmp2/x"}),
              (std::vector<std::string>{"a.txt", "d/e"}));
    EXPECT_EQ(ItemsUnpackedInto(folder, "/elsewhere/", {".qtmp11111111abc"}),
              std::vector<std::string>{});
}

// Edits a window leaves (its update did not land) stay through its close while they are edits;
// a start that takes them over makes them its own, to go when it closes.
TEST_F(WorkFolderItems, LeftEditsStayUntilAStartTakesThemOver) {
    const std::string left = work + ".qtmp" + Own() + "aaaaaa";
    const std::string settled = work + ".qtmp" + Own() + "bbbbbb";
    for (const std::string& folder : {left, settled}) {
        testing_support::WriteScratchFile(folder + "/a.txt", "alpha");
        ASSERT_TRUE(RecordUnpackedFiles(folder, "/data/arc.7z", 1000, {""}));
        ASSERT_TRUE(LeavePreviewFolder(folder, "/data/arc.7z", 1000));
    }
    testing_support::WriteScratchFile(left + "/a.txt", "edited!");
    EXPECT_TRUE(PreviewFolderLeft(left));

    const WorkFolderSweep sweep = SweepWorkFolder(work);
    EXPECT_EQ(Sorted(sweep.remove), Sorted({settled, PreviewNotePath(settled)}));
    ASSERT_EQ(sweep.keptEdits.size(), 1u);
    EXPECT_EQ(sweep.keptEdits[0].folder, left);
    EXPECT_EQ(sweep.keptEdits[0].files, std::vector<std::string>{left + "/a.txt"});

    // As an ended instance left it, taken over by this one.
    const std::string ended = work + ".qtmp" + kEnded + "cccccc";
    fs::rename(left, ended);
    fs::rename(PreviewNotePath(left), PreviewNotePath(ended));
    ASSERT_EQ(EndedInstancesEdits(work).size(), 1u);
    const std::string adopted = AdoptPreviewFolder(ended);
    ASSERT_FALSE(adopted.empty());
    EXPECT_FALSE(PreviewFolderLeft(adopted));
    const WorkFolderSweep after = SweepWorkFolder(work);
    EXPECT_NE(std::find(after.remove.begin(), after.remove.end(), adopted), after.remove.end());
}

} // namespace work_folder_items_tests
