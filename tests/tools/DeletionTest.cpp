/*
 * Runs the wiping and removal functions against real files in a temporary folder, with the engine
 * program taken from the build folder. The fixture ties a DeletionContext to its own members, so a
 * test can judge a call by its return value, by what is left on disk, by the commands in
 * processOptions.commandLog and by the messages in dialogs.shown. Two tests make a file immutable
 * to get a deletion that fails, and they do that part only where the run has the privileges for
 * it.
 */
#include "tools/Deletion.h"

#include "config/ProgramFolders.h"
#include "i18n/LanguageTexts.h"
#include "listing/ListingState.h"
#include "options/JobList.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "util/MessageDialog.h"
#include "util/ProcessLaunch.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace deletion_tests {

namespace fs = std::filesystem;

namespace {

// Answers the questions in order (Esc when none is left) and keeps every message it was shown.
class ScriptedDialogs : public MessageDialogs {
public:
    std::deque<int> answers;
    std::vector<std::string> shown;
    int Show(const MessageDialogRequest& request) override {
        shown.push_back(request.message);
        // The fallback has to end a retry loop: an answer of OK here would have a locked file
        // asked about again and again.
        if (answers.empty()) return mrCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

JobListRow RowOf(const std::string& path) {
    JobListRow row;
    row.path = path;
    return row;
}

bool Succeeds(const std::vector<std::string>& command) {
    return platform::RunAndCapture(command).exitCode == 0;
}

class Deletion : public ::testing::Test {
protected:
    Deletion() {
        folders.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
        folders.TempFolder = temp.path() + "tmp/";
        // The work folder lies two levels below TempFolder, so CleanTempFolders can remove it and
        // still leave a neighbour in tessaro-tmp.
        folders.WorkFolder = folders.TempFolder + "tessaro-tmp/.tqtmp/";
        folders.DefaultWorkFolder = folders.WorkFolder;
        processOptions.logFlag = 1;
        SetDefaultTexts(language);
    }
    // The context works on the fixture's folders, options and dialogs, not on copies, so a change
    // made after this call still takes effect, as the locked folder test does with WorkFolder.
    DeletionContext Context() {
        DeletionContext context{folders, processOptions, dialogs, language};
        context.listingState = &listingState;
        return context;
    }
    std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

    testing_support::TempFolder temp;
    ProgramFolders folders;
    ProcessOptions processOptions;
    ScriptedDialogs dialogs;
    LanguageState language;
    listing::ListingState listingState;
};

} // namespace

TEST_F(Deletion, ModeAndLevelWords) {
    // The second number matters for mode 1: levels 0 to 4 give five words, and a level outside
    // them, such as 9, gives VERY_FAST like level 0. Mode 4 is unknown and gives an empty word.
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{0, 3}, "QUICK"},   {{1, 0}, "VERY_FAST"}, {{1, 1}, "FAST"},      {{1, 2}, "MEDIUM"},
        {{1, 3}, "SLOW"},    {{1, 4}, "VERY_SLOW"}, {{1, 9}, "VERY_FAST"}, {{2, 4}, "ZERO"},
        {{3, 4}, "RECYCLE"}, {{4, 0}, ""}};
    for (const auto& [modeLevel, word] : cases)
        EXPECT_EQ(WipeModeWord(modeLevel.first, modeLevel.second), word);
    // A choice number is not a mode: choice 0 is mode 3, RECYCLE, and choice 3 is mode 1, whose
    // word depends on the level.
    EXPECT_EQ(DeleteChoiceToMode(0), 3);
    EXPECT_EQ(DeleteChoiceToMode(1), 0);
    EXPECT_EQ(DeleteChoiceToMode(2), 2);
    EXPECT_EQ(DeleteChoiceToMode(3), 1);
    DeletionContext context = Context();
    EXPECT_EQ(EngineCommand(context), Quoted(folders.ProgramFolder + "kiv"));
}

TEST_F(Deletion, WipeCommandsAreBuiltWithEveryPathQuotedAndABlankAfterEach) {
    DeletionContext context = Context();
    context.wipeLevel = 3;
    const std::string a = temp.Write("in/a.txt", "a"), b = temp.Write("in/b c.txt", "b");
    std::string cmd;
    // The 0 before cmd has the call build the command without starting it, so the files are still
    // there at the end. Mode 1 with wipeLevel 3 gives SLOW.
    WipeUntarInput(context, a, 1, 0, cmd);
    EXPECT_EQ(cmd, EngineCommand(context) + " WIPE SLOW " + Quoted(a) + " ");

    JobList add(JobListKind::Add);
    add.Append(RowOf(a));
    add.Append(RowOf(b));
    add.currentRow = 1;
    WipeInputsOfAddList(context, add, false, 2, 0, cmd);
    EXPECT_EQ(cmd, EngineCommand(context) + " WIPE ZERO " + Quoted(a) + " " + Quoted(b) + " ");

    // A last row that is a folder path with its trailing separator builds nothing.
    JobList withFolder(JobListKind::Add);
    withFolder.Append(RowOf(a));
    withFolder.Append(RowOf(temp.path() + "in/"));
    withFolder.currentRow = 1;
    // A filled string shows that the call leaves cmd alone; an empty one could not be told from a
    // cleared one.
    cmd = "kept";
    WipeInputsOfAddList(context, withFolder, false, 0, 0, cmd);
    EXPECT_EQ(cmd, "kept");

    // Every volume of a split set goes.
    const std::string v1 = temp.Write("in/set.7z.001", "1");
    const std::string v2 = temp.Write("in/set.7z.002", "2");
    const std::string v3 = temp.Write("in/set.7z.003", "3");
    // The first volume alone is passed; the other two are found on disk and follow in order.
    WipeOpenArchive(context, v1, 0, 0, cmd);
    EXPECT_EQ(cmd, EngineCommand(context) + " WIPE QUICK " + Quoted(v1) + " " + Quoted(v2) + " " +
                       Quoted(v3) + " ");
    EXPECT_TRUE(processOptions.commandLog.empty()); // built only
    EXPECT_TRUE(fs::exists(a) && fs::exists(b));
}

TEST_F(Deletion, ABadNameStopsBeforeAnyCommand) {
    DeletionContext context = Context();
    std::string cmd = "kept";
    // The length 10 is given because a plain C string would end at the null byte and the bad name
    // would shrink to in/a.
    WipeUntarInput(context, temp.path() + std::string("in/a\0b.txt", 10), 0, 1, cmd);
    EXPECT_EQ(cmd, "kept");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The null byte is shown as the visible symbol U+2400, whose UTF-8 bytes are E2 90 80. The
    // literal is split there because the b that follows is a hex digit and would join the escape.
    EXPECT_EQ(dialogs.shown[0], "Operation stopped, invalid file name detected: " + temp.path() +
                                    "in/a\xE2\x90\x80"
                                    "b.txt");
    EXPECT_TRUE(processOptions.commandLog.empty());

    // A file named "*.txt" is wiped as itself; the names its pattern would match stay.
    const std::string star = temp.Write("in/*.txt", "star");
    const std::string other = temp.Write("in/other.txt", "other");
    WipeUntarInput(context, star, 1, 1, cmd);
    EXPECT_EQ(cmd, EngineCommand(context) + " WIPE " + WipeModeWord(1, context.wipeLevel) + " " +
                       Quoted(star) + " ");
    EXPECT_FALSE(fs::exists(star));
    EXPECT_TRUE(fs::exists(other));
    // A file that was overwritten could still exist, so the size is checked as well.
    EXPECT_EQ(fs::file_size(other), 5u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    // One entry for two calls: the refused name never reached the engine.
    EXPECT_EQ(processOptions.commandLog.size(), 1u);
}

TEST_F(Deletion, WaitedWipeRemovesTheFilesAndAFailureIsReported) {
    DeletionContext context = Context();
    const std::string a = temp.Write("in/a.txt", std::string(5000, 'a'));
    fs::create_directories(temp.path() + "outside");
    temp.Write("outside/keep.txt", "keep");
    fs::create_directory_symlink(temp.path() + "outside", temp.path() + "in/link");
    std::string cmd;
    // The 1 before cmd runs the command and waits for it, so the file can be checked at once.
    WipeOpenArchive(context, a, 1, 1, cmd);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(processOptions.commandLog.size(), 1u);

    // The link is wiped as a link; what it points to stays.
    WipeUntarInput(context, temp.path() + "in/link", 1, 1, cmd);
    // is_symlink looks at the link itself, while exists would follow it and judge the target.
    EXPECT_FALSE(fs::is_symlink(temp.path() + "in/link"));
    EXPECT_TRUE(fs::exists(temp.path() + "outside/keep.txt"));

    // A path the engine cannot wipe: its message reaches the user.
    const int code = RunEngineCommand(
        context, EngineCommand(context) + " WIPE QUICK " + Quoted(temp.path() + "missing"), true);
    EXPECT_NE(code, 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].find(temp.path() + "missing"), std::string::npos);
}

TEST_F(Deletion, ARefusedLineStartsNothing) {
    DeletionContext context = Context();
    // With this mode on, the & in the folder name is enough to have the command line refused
    // before a process starts.
    processOptions.metacharacterMode = 1;
    const std::string odd = temp.path() + "a&b/";
    fs::create_directories(odd);
    EXPECT_EQ(RunEngineCommand(context, EngineCommand(context) + " WIPE NONE " + Quoted(odd), true),
              -1);
    EXPECT_EQ(WipePreviewFolder(context, odd), -1);
    // A refused path is no success for the folder removers.
    EXPECT_EQ(RemoveFolder(context, odd), -1);
    std::string path = odd;
    EXPECT_EQ(DeleteWorkFolder(context, path, false, true), -1);
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_TRUE(processOptions.commandLog.empty());
    // Four refused calls, one message each.
    EXPECT_EQ(dialogs.shown.size(), 4u);
}

TEST_F(Deletion, WipePreviewFolder) {
    DeletionContext context = Context();
    // Neither a missing folder nor an empty path reaches the engine; both are answered with -1.
    EXPECT_EQ(WipePreviewFolder(context, temp.path() + "gone/"), -1);
    EXPECT_EQ(WipePreviewFolder(context, ""), -1);
    EXPECT_TRUE(processOptions.commandLog.empty());

    const std::string preview = temp.path() + "p.qtmpABCDEF/";
    temp.Write("p.qtmpABCDEF/f/item.txt", "x");
    ASSERT_EQ(WipePreviewFolder(context, preview), 0);
    ASSERT_EQ(processOptions.commandLog.size(), 1u);
    EXPECT_EQ(processOptions.commandLog[0],
              EngineCommand(context) + " WIPE NONE " + Quoted(preview));
    // A result of 0 means that the wipe was started, not that it is finished, so the folder is
    // polled for up to 200 * 20 ms, or 4 seconds.
    for (int i = 0; i < 200 && fs::exists(preview); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(preview));
}

TEST_F(Deletion, DeleteWorkFolderRemovesALinkAndKeepsItsTarget) {
    DeletionContext context = Context();
    temp.Write("outside/keep.txt", "keep");
    temp.Write("work.qetmpXYZ/inner/file.txt", "x");
    // A removal that followed this link would empty a folder outside the work folder.
    fs::create_directory_symlink(temp.path() + "outside", temp.path() + "work.qetmpXYZ/inner/out");
    std::string path = temp.path() + "work.qetmpXYZ/";
    listingState.previewFolderName = ".qtmpTOKEN";
    // After a removal the path is emptied for the caller, and the third argument true keeps the
    // preview name. Further down, a folder that never existed also gives 0 but leaves its path as
    // it was.
    EXPECT_EQ(DeleteWorkFolder(context, path, true, true), 0);
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(fs::exists(temp.path() + "work.qetmpXYZ"));
    EXPECT_TRUE(fs::exists(temp.path() + "outside/keep.txt"));
    EXPECT_EQ(listingState.previewFolderName, ".qtmpTOKEN");
    // Nothing to do is done; forgetting the preview name unless asked to keep it.
    path = temp.path() + "never/";
    EXPECT_EQ(DeleteWorkFolder(context, path, false, false), 0);
    EXPECT_EQ(path, temp.path() + "never/");
    EXPECT_TRUE(listingState.previewFolderName.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Deletion, LockedWorkFolderAsksOrGivesUpSilently) {
    const std::string locked = temp.path() + "locked/";
    const std::string stuck = temp.Write("locked/stuck.txt", "x");
    // An immutable file cannot be deleted even by root, which makes the failure certain. Setting
    // the attribute needs privileges of its own.
    if (!Succeeds({"chattr", "+i", stuck}))
        GTEST_SKIP() << "the immutable attribute needs privileges this run does not have";
    DeletionContext context = Context();
    context.skipLockedFiles = 1;
    std::string path = locked;
    // With skipLockedFiles set, a failure gives -1 without a question and leaves path filled for
    // the next call.
    EXPECT_EQ(DeleteWorkFolder(context, path, false, true), -1);
    EXPECT_TRUE(dialogs.shown.empty());

    // Asked from the second cycle on: OK tries again, Esc gives up.
    context.skipLockedFiles = 0;
    listingState.previewFolder = locked;
    // One OK, then nothing: the first question leads to another try, the second finds the queue
    // empty and gets mrCancel, which ends the call with two messages and -1.
    dialogs.answers = {mrOk};
    EXPECT_EQ(DeleteWorkFolder(context, path, false, true), -1);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0], "Please close files in use, in order to allow Tessaro to remove "
                                "the folder:\r\n" +
                                    locked + "\r\n(Tessaro's temporary work folder)");

    // The program's own work folder is never argued about.
    dialogs.shown.clear();
    folders.WorkFolder = locked;
    EXPECT_EQ(DeleteWorkFolder(context, path, false, true), -1);
    EXPECT_TRUE(dialogs.shown.empty());
    // While the attribute is set, the temporary folder cannot be removed after the test.
    Succeeds({"chattr", "-i", stuck});
}

TEST_F(Deletion, DeleteFileRetry) {
    DeletionContext context = Context();
    // Read-only, in a read-only folder: deleted without a question.
    const std::string file = temp.Write("ro/file.txt", "x");
    ::chmod(file.c_str(), 0444);
    ::chmod((temp.path() + "ro").c_str(), 0555);
    // Deleting a file needs write permission on its folder, which mode 0555 takes away, so without
    // root rights the function has to deal with the permission itself. Mode 0444 on the file alone
    // would not prevent the deletion.
    EXPECT_EQ(DeleteFileRetry(context, file), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(DeleteFileRetry(context, temp.path() + "absent"), 0);
    // A link goes as the link.
    const std::string target = temp.Write("target.txt", "t");
    fs::create_symlink(target, temp.path() + "link.txt");
    EXPECT_EQ(DeleteFileRetry(context, temp.path() + "link.txt"), 0);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(dialogs.shown.empty());

    const std::string stuck = temp.Write("stuck.txt", "x");
    if (!Succeeds({"chattr", "+i", stuck})) return;
    // OK tries again and Abort gives up, so the two answers give two messages and -1.
    dialogs.answers = {mrOk, mrAbort};
    EXPECT_EQ(DeleteFileRetry(context, stuck), -1);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0],
              "Please close file in use, in order to allow Tessaro to remove it:\r\n" + stuck);
    Succeeds({"chattr", "-i", stuck});
}

TEST_F(Deletion, CleanTempFolders) {
    DeletionContext context = Context();
    temp.Write("tmp/tessaro-tmp/.tqtmp/x.txt", "x");
    temp.Write("tmp/tessaro-tmp/other/y.txt", "y");
    // Mode 0 removes the work folder and leaves the root in place while it still holds something
    // else.
    CleanTempFolders(context, 0);
    EXPECT_FALSE(fs::exists(folders.WorkFolder));
    EXPECT_TRUE(fs::exists(folders.TempFolder + "tessaro-tmp/other/y.txt"));
    EXPECT_TRUE(dialogs.shown.empty());

    fs::remove_all(folders.TempFolder + "tessaro-tmp/other");
    CleanTempFolders(context, 0); // an empty root goes
    EXPECT_FALSE(fs::exists(folders.TempFolder + "tessaro-tmp"));

    temp.Write("tmp/tessaro-tmp/other/y.txt", "y");
    std::string opened;
    // Mode 1 removes the root even though it still holds a file. The callback would note a folder
    // handed to it; here it is not called.
    CleanTempFolders(context, 1, [&opened](const std::string& folder) { opened = folder; });
    EXPECT_FALSE(fs::exists(folders.TempFolder + "tessaro-tmp"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Deletion, AfterTaskDeletionAsksAndOnlyYesWipes) {
    DeletionContext context = Context();
    const std::string a = temp.Write("a.txt", "a");
    // The list has the form the wipe functions build, a quoted path with a blank after it, and
    // goes unchanged into both the question and the command.
    const std::string files = Quoted(a) + " ";
    for (int answer : {mrNo, mrCancel}) {
        dialogs.answers = {answer};
        EXPECT_FALSE(DeleteInputsAfterTask(context, files, true, 1, "Quick delete"));
        EXPECT_TRUE(fs::exists(a));
    }
    EXPECT_FALSE(DeleteInputsAfterTask(context, files, false, 1, "Quick delete"));
    dialogs.answers = {mrYes};
    // The 1 is a delete choice, not a mode: DeleteChoiceToMode(1) is 0, hence QUICK in the
    // command.
    EXPECT_TRUE(DeleteInputsAfterTask(context, files, true, 1, "Quick delete"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(dialogs.shown.back(),
              "Confirm deletion of original files?\r\n\r\nQuick delete\r\n\r\n" + files);
    EXPECT_EQ(processOptions.commandLog.back(), EngineCommand(context) + " WIPE QUICK " + files);
}

TEST_F(Deletion, QuestionsAndVolumes) {
    DeletionContext context = Context();
    EXPECT_EQ(DeleteQuestion(context, 1, 2, "a\r\nb"),
              "Do you want to securely delete selected file(s)? The operation can't be undone and "
              "files will be not recoverable\r\n\r\n2 object(s):\r\n\r\na\r\nb");
    EXPECT_EQ(RecycleQuestion(context, 1, "a"), "Move to Trash\r\n\r\n1 object(s):\r\n\r\na");
    const VolumeOfPath volume = FindVolumeOfPath(temp.path());
    ASSERT_FALSE(volume.mountPoint.empty());
    // The closing slash makes the prefix test below exact: /mnt/data/ does not match
    // /mnt/database/x, as /mnt/data would.
    EXPECT_EQ(volume.mountPoint.back(), '/');
    // The temporary folder may be reached through a link, so it is resolved before it is compared
    // with the mount point.
    EXPECT_EQ(fs::weakly_canonical(temp.path()).string().rfind(volume.mountPoint, 0), 0u);
    EXPECT_EQ(DriveText({"/mnt/data/", "DATA"}), "/mnt/data/ (DATA)");
    EXPECT_EQ(DriveText({"/", ""}), "/");
}

} // namespace deletion_tests
