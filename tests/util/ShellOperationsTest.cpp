/*
 * Runs copy, move and delete on real files in temporary folders and checks both the result code
 * and what is left on disk. ShellFileOperation takes the paths, the index of the last one, a
 * destination, the operation, a kind and the hooks; the Single form takes one path. For a copy,
 * kind 0 asks about taken names, 1 picks a numbered name, and 2 and 3 replace; for a delete, 0 to
 * 2 use the trash and 3 removes for good. Questions and the trash go through hooks, so the tests
 * need no dialog.
 */
#include "util/ShellOperations.h"

#include "platform/FileSystem.h"
#include "support/OwnJournal.h"
#include "support/RefusedSyscalls.h"
#include "support/TempFolder.h"
#include "util/MessageDialog.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace shell_operations_tests {

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

// Hooks that answer the replace question from a list and note every question.
struct ScriptedHooks {
    // Used up from the front, one per question. Once the list is empty the answer is mrCancel, so
    // an unexpected question ends the operation and shows up in its result.
    std::vector<int> answers;
    std::vector<std::string> questions;
    ShellOperationHooks hooks;

    ScriptedHooks() {
        // The hook keeps a pointer to this object, so a ScriptedHooks must stay where it was
        // built; a copy would still use the lists of the first one.
        hooks.askReplace = [this](const std::string& message) {
            questions.push_back(message);
            if (answers.empty()) return static_cast<int>(mrCancel);
            int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
};

std::string Content(const std::string& path) {
    // No test writes this text to a file, so an absent or unreadable file can't pass for one with
    // the expected content.
    return platform::ReadRegularFile(path).value_or("<missing>");
}

} // namespace

TEST(ShellOperations, NumberedCopyNames) {
    struct Case {
        const char* name;
        int number;
        bool folder;
        const char* expected;
    };
    // The number goes before the last extension: "a.tar.gz" becomes "a.tar - 3.gz". A dot at the
    // very start does not begin an extension, and for a folder no dot does, so "photos.2024" is
    // kept whole.
    for (const Case& c : std::vector<Case>{{"report.txt", 2, false, "report - 2.txt"},
                                           {"a.tar.gz", 3, false, "a.tar - 3.gz"},
                                           {".profile", 2, false, ".profile - 2"},
                                           {"notes", 2, false, "notes - 2"},
                                           {"photos.2024", 2, true, "photos.2024 - 2"}})
        EXPECT_EQ(NumberedCopyName(c.name, c.number, c.folder), c.expected) << c.name;
}

TEST(ShellOperations, CopyWithNewNamesOnTakenNames) {
    TempFolder folder;
    const std::string source = folder.Write("src/report.txt", "new");
    folder.Write("src/dir/inner.txt", "inner");
    folder.Write("dest/report.txt", "old");
    fs::create_directories(folder / "dest/dir");
    ScriptedHooks scripted;
    const std::vector<std::string> paths = {source, folder / "src/dir"};
    // Index 1 takes both paths. Numbering starts at 2, so the taken report.txt gives "report -
    // 2.txt"; the next call, with index 0 for the file alone, finds that taken too and goes on to
    // "report - 3.txt".
    EXPECT_EQ(ShellFileOperation(paths, 1, folder / "dest", kShellCopy, 1, scripted.hooks), 0);
    EXPECT_EQ(ShellFileOperation(paths, 0, folder / "dest", kShellCopy, 1, scripted.hooks), 0);
    EXPECT_EQ(Content(folder / "dest/report.txt"), "old");
    EXPECT_EQ(Content(folder / "dest/report - 2.txt"), "new");
    EXPECT_EQ(Content(folder / "dest/report - 3.txt"), "new");
    EXPECT_EQ(Content(folder / "dest/dir - 2/inner.txt"), "inner");
    EXPECT_TRUE(scripted.questions.empty());

    // A copy onto itself gets a numbered name whatever the kind; a single copy to a free name
    // takes that name.
    EXPECT_EQ(ShellFileOperationSingle(source, folder / "src", kShellCopy, 2, scripted.hooks), 0);
    EXPECT_EQ(Content(folder / "src/report - 2.txt"), "new");
    // Here the destination is not an existing folder but the full name of the new file.
    EXPECT_EQ(ShellFileOperationSingle(source, folder / "saved.bak", kShellCopy, 1, scripted.hooks),
              0);
    EXPECT_EQ(Content(folder / "saved.bak"), "new");
}

// A copy that replaces a file is written whole beside it first; killed just before it takes the
// file's place, it leaves that copy written down for the next start to remove.
TEST(ShellOperations, ACopyKilledBeforeItReplacesTheFileIsWrittenDown) {
#ifndef SYS_rename
    GTEST_SKIP() << "the replacing rename is told apart by its own system call";
#else
    const testing_support::OwnJournal journal;
    TempFolder folder;
    const std::string source = folder.Write("src/report.txt", "new");
    folder.Write("dest/report.txt", "old");
    FileOperationRequest request;
    request.paths = {source};
    request.dest = folder / "dest";
    request.kind = 2; // replace
    // The operation is stopped at its first rename, so none of its own cleaning up can run
    // afterwards. What is on disk then is just what a crash at that moment would leave.
    EXPECT_TRUE(testing_support::KilledAtFirstCall({SYS_rename}, [&] {
        FileOperationShared shared;
        RunFileOperation(request, shared);
    }));
    EXPECT_EQ(Content(folder / "dest/report.txt"), "old");
    const auto records = journal.EndedRecords();
    // One record with two fields is expected: the kind of record and the path of the temporary
    // copy.
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 2u);
    EXPECT_EQ(records[0][0], platform::kTemporaryFileRecord);
    // The copy has to lie in the target's own folder, since a rename can replace a file in one
    // step just within a single file system.
    EXPECT_EQ(fs::path(records[0][1]).parent_path(), fs::path(folder / "dest"));
    EXPECT_EQ(Content(records[0][1]), "new");
#endif
}

TEST(ShellOperations, AskedCollisionsReplaceSkipOrStop) {
    TempFolder folder;
    std::vector<std::string> paths;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        paths.push_back(folder.Write(std::string("src/") + name, std::string("new ") + name));
        folder.Write(std::string("dest/") + name, "old");
    }
    folder.Write("src/e.txt", "new e.txt");
    paths.push_back(folder / "src/e.txt");

    ScriptedHooks scripted;
    // One answer per collision: a.txt is replaced, b.txt is skipped, and the cancel at c.txt stops
    // the run before d.txt and e.txt. What was done before the cancel is not undone.
    scripted.answers = {mrYes, mrNo, mrCancel};
    EXPECT_EQ(ShellFileOperation(paths, 4, folder / "dest", kShellCopy, 0, scripted.hooks),
              kShellCancelled);
    EXPECT_EQ(scripted.questions,
              (std::vector<std::string>{"a.txt exists; overwrite it? (no to skip)",
                                        "b.txt exists; overwrite it? (no to skip)",
                                        "c.txt exists; overwrite it? (no to skip)"}));
    EXPECT_EQ(Content(folder / "dest/a.txt"), "new a.txt");
    EXPECT_EQ(Content(folder / "dest/b.txt"), "old");
    EXPECT_EQ(Content(folder / "dest/c.txt"), "old");
    EXPECT_EQ(Content(folder / "dest/d.txt"), "old");
    EXPECT_FALSE(fs::exists(folder / "dest/e.txt")); // nothing after the cancel
    // No partial or temporary file is left beside the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "dest"), fs::directory_iterator()), 4);

    // Kinds 2 and 3 replace without a question.
    scripted.questions.clear();
    // The list of answers is used up, so a question here would be noted and answered with a
    // cancel.
    EXPECT_EQ(ShellFileOperation(paths, 4, folder / "dest", kShellCopy, 2, scripted.hooks), 0);
    EXPECT_TRUE(scripted.questions.empty());
    EXPECT_EQ(Content(folder / "dest/d.txt"), "new d.txt");
    EXPECT_EQ(Content(folder / "dest/e.txt"), "new e.txt");
}

TEST(ShellOperations, CopyKeepsLinksTimesAndPermissions) {
    TempFolder folder;
    const std::string outside = folder.Write("outside/secret.txt", "secret");
    const std::string script = folder.Write("src/tree/run.sh", "#!/bin/sh\n");
    ::chmod(script.c_str(), 0751);
    // One link is absolute and leads to a folder outside the tree, the other is relative and leads
    // to a file. The copy must hold the same link texts; following the first would drag the
    // outside folder into the copy.
    fs::create_directory_symlink(folder / "outside", folder / "src/tree/to-outside");
    fs::create_symlink("run.sh", folder / "src/tree/relative-link");
    // The times are set after the links are made, because a new entry in a folder changes that
    // folder's own modification time.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, script.c_str(), old, 0);
    ::utimensat(AT_FDCWD, (folder / "src/tree").c_str(), old, 0);

    ScriptedHooks scripted;
    // The destination folder is made with its parents.
    ASSERT_EQ(
        ShellFileOperation({folder / "src/tree"}, 0, folder / "a/b", kShellCopy, 0, scripted.hooks),
        0);
    const std::string copy = folder / "a/b/tree/";
    EXPECT_TRUE(fs::is_symlink(copy + "to-outside"));
    EXPECT_EQ(fs::read_symlink(copy + "to-outside"), folder / "outside");
    EXPECT_EQ(fs::read_symlink(copy + "relative-link"), "run.sh");
    struct stat info {};
    ASSERT_EQ(::stat((copy + "run.sh").c_str(), &info), 0);
    // 07777 also covers the set-id and sticky bits. 0751 is not a mode that a new file gets by
    // default, so it can't be there by chance.
    EXPECT_EQ(info.st_mode & 07777, 0751u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    // Writing entries into the copied folder changes its time, so the old time survives just when
    // it is put back after the contents.
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(Content(outside), "secret");
}

TEST(ShellOperations, MoveRenamesAndNeverReplacesUnasked) {
    TempFolder folder;
    const std::string a = folder.Write("src/a.txt", "a");
    const std::string b = folder.Write("src/b.txt", "b");
    folder.Write("src/sub/c.txt", "c");
    folder.Write("dest/b.txt", "old b");
    folder.Write("dest/sub/keep.txt", "keep");
    ScriptedHooks scripted;
    // One answer for one expected question, about b.txt. Were the folder sub asked about as well,
    // the list would be empty, the answer a cancel and the result no longer 0.
    scripted.answers = {mrNo};
    EXPECT_EQ(ShellFileOperation({a, b, folder / "src/sub"}, 2, folder / "dest", kShellMove, 0,
                                 scripted.hooks),
              0);
    EXPECT_EQ(Content(folder / "dest/a.txt"), "a");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(Content(folder / "dest/b.txt"), "old b"); // skipped: both stay
    EXPECT_EQ(Content(b), "b");
    // A folder onto a folder of the same name is merged.
    EXPECT_EQ(Content(folder / "dest/sub/c.txt"), "c");
    EXPECT_EQ(Content(folder / "dest/sub/keep.txt"), "keep");
    // After the merge the source folder is empty and has to go too, as in a plain move.
    EXPECT_FALSE(fs::exists(folder / "src/sub"));
}

TEST(ShellOperations, FolderIntoItselfIsRefused) {
    TempFolder folder;
    folder.Write("tree/file.txt", "x");
    ScriptedHooks scripted;
    for (int op : {kShellCopy, kShellMove}) {
        // Copying a tree to a place inside itself would keep meeting its own output, and moving it
        // there would cut it off from its parent. Both are reported as failed items, with the
        // source left as it was.
        EXPECT_EQ(
            ShellFileOperation({folder / "tree"}, 0, folder / "tree/inner", op, 0, scripted.hooks),
            kShellItemsFailed);
        EXPECT_FALSE(fs::exists(folder / "tree/inner/tree"));
        EXPECT_EQ(Content(folder / "tree/file.txt"), "x");
    }
}

TEST(ShellOperations, PermanentDeleteNeverFollowsLinks) {
    TempFolder folder;
    const std::string outside = folder.Write("outside/keep.txt", "keep");
    const std::string one = folder.Write("one.txt", "1");
    folder.Write("tree/inner/two.txt", "2");
    // One link sits inside the deleted tree and one is itself an item to delete. In both cases the
    // link has to go and the folder it leads to has to stay.
    fs::create_directory_symlink(folder / "outside", folder / "tree/link");
    fs::create_symlink(folder / "outside", folder / "top-link");
    ScriptedHooks scripted;
    EXPECT_EQ(ShellFileOperation({one, folder / "tree", folder / "top-link"}, 2, "", kShellDelete,
                                 3, scripted.hooks),
              0);
    EXPECT_FALSE(fs::exists(one));
    EXPECT_FALSE(fs::exists(folder / "tree"));
    // is_symlink looks at the entry itself, whereas exists would follow the link and answer for
    // the folder behind it.
    EXPECT_FALSE(fs::is_symlink(folder / "top-link"));
    EXPECT_EQ(Content(outside), "keep");
    // A missing item makes the result a failure.
    EXPECT_EQ(ShellFileOperationSingle(one, "", kShellDelete, 3, scripted.hooks),
              kShellItemsFailed);
}

TEST(ShellOperations, TrashThatFailsDeletesNothing) {
    TempFolder folder;
    const std::string file = folder.Write("file.txt", "x");
    ScriptedHooks scripted;
    std::vector<std::string> trashed;
    // Stands in for the trash: it notes the path and reports that the move failed.
    scripted.hooks.moveToTrash = [&trashed](const std::string& path) {
        trashed.push_back(path);
        return false;
    };
    for (int kind : {0, 1, 2})
        EXPECT_EQ(ShellFileOperationSingle(file, "", kShellDelete, kind, scripted.hooks),
                  kShellItemsFailed);
    // Each of the three kinds tried the trash once. The file is still there afterwards, so a
    // failed trash does not turn into a permanent delete.
    EXPECT_EQ(trashed, std::vector<std::string>(3, file));
    EXPECT_EQ(Content(file), "x");
}

TEST(ShellOperations, DeleteToTheTrashOfAScratchHome) {
    TempFolder folder;
    // XDG_DATA_HOME decides where the user's trash lies. Pointing it at the scratch folder keeps
    // test files out of the real one; the old value, or its absence, is restored at the end.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const std::string a = folder.Write("docs/a.txt", "a");
    const std::string b = folder.Write("docs/b dir/b.txt", "b");
    ScriptedHooks scripted;
    EXPECT_EQ(
        ShellFileOperation({a, folder / "docs/b dir"}, 1, "", kShellDelete, 0, scripted.hooks), 0);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(folder / "docs/b dir"));
    // A trashed item has two parts: the item itself under files, and under info a file of the same
    // name plus .trashinfo that records where it came from.
    EXPECT_EQ(Content(folder / "data/Trash/files/a.txt"), "a");
    EXPECT_EQ(Content(folder / "data/Trash/files/b dir/b.txt"), "b");
    EXPECT_NE(Content(folder / "data/Trash/info/a.txt.trashinfo").find("Path=" + a),
              std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "data/Trash/info/b dir.trashinfo"));
    if (saved)
        ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(ShellOperations, MoveToAnotherFileSystemCopiesThenRemoves) {
    TempFolder folder;
    struct stat tmpInfo {
    }, shmInfo{};
    // A rename can't cross file systems, so the test needs two folders with different device
    // numbers. Where both are on one device, or /dev/shm can't be written, a plain rename would do
    // and the test is skipped.
    if (::stat(folder.path().c_str(), &tmpInfo) != 0 || ::stat("/dev/shm", &shmInfo) != 0 ||
        tmpInfo.st_dev == shmInfo.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    // mkdtemp writes the chosen name over the X characters, so it needs a string it may change.
    std::string pattern = "/dev/shm/tessaro-test-XXXXXX";
    const std::string other = ::mkdtemp(pattern.data());
    folder.Write("tree/inner/file.txt", "moved");
    fs::create_symlink("inner/file.txt", folder / "tree/link");
    const std::string kept = folder.Write("kept.txt", "new");
    std::ofstream(other + "/kept.txt") << "old";

    ScriptedHooks scripted;
    // The answer is for kept.txt; the tree meets no taken name in the other folder and raises no
    // question.
    scripted.answers = {mrNo};
    EXPECT_EQ(ShellFileOperation({folder / "tree", kept}, 1, other, kShellMove, 0, scripted.hooks),
              0);
    EXPECT_EQ(Content(other + "/tree/inner/file.txt"), "moved");
    EXPECT_EQ(fs::read_symlink(other + "/tree/link"), "inner/file.txt");
    // The source tree has to be gone after the copy, while the skipped kept.txt must not be
    // removed as though it had been copied.
    EXPECT_FALSE(fs::exists(folder / "tree"));
    // Skipped: both stay as they were.
    EXPECT_EQ(Content(kept), "new");
    EXPECT_EQ(Content(other + "/kept.txt"), "old");
    // This folder lies outside the TempFolder, so the test has to remove it itself.
    fs::remove_all(other);
}

} // namespace shell_operations_tests
