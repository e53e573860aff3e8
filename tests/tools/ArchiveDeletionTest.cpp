/*
 * Deletes marked entries from a real 7z archive and lists the archive again with 7zz to see what
 * is left. The fixture packs a small folder afresh for each test. DeleteMarked turns the current
 * entries into a marked listing and hands it to DeleteMarkedEntries, while recording dialogs catch
 * the messages. A separate table test checks how GetUpdatability rates an archive by backend, file
 * name and settings.
 */
#include "tools/ArchiveDeletion.h"

#include "config/ProgramFolders.h"
#include "i18n/LanguageTexts.h"
#include "listing/FolderIndex.h"
#include "listing/ListingRunner.h"
#include "listing/ListingState.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "tools/Deletion.h"
#include "util/MessageDialog.h"
#include "util/ProcessLaunch.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace archive_deletion_tests {

namespace {

// Cancels each dialog at once, so a test does not wait for a user, and keeps the message for
// checking.
struct RecordingDialogs : MessageDialogs {
    std::vector<std::string> shown;
    int Show(const MessageDialogRequest& request) override {
        shown.push_back(request.message);
        return mrCancel;
    }
};

// The entry paths "7zz l -slt" lists.
std::set<std::string> Entries(const std::string& archive) {
    const platform::ProcessOutcome listed = platform::RunAndCapture({"7zz", "l", "-slt", archive});
    std::set<std::string> entries;
    std::istringstream in(listed.output);
    // The listing opens with a block about the archive itself, which has a "Path = " line too.
    // Entries count only after the line of dashes.
    bool pastHeader = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "----------") pastHeader = true;
        // The prefix is seven characters long, so the rest of the line is the path.
        if (pastHeader && line.rfind("Path = ", 0) == 0) entries.insert(line.substr(7));
    }
    return entries;
}

class ArchiveDeletion : public ::testing::Test {
protected:
    ArchiveDeletion() {
        folders.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
        folders.BinFolder = folders.ProgramFolder + "res/bin/";
        tmp.Write("src/one.txt", "1");
        tmp.Write("src/two.txt", "2");
        tmp.Write("src/three.txt", "3");
        tmp.Write("src/sub/four.txt", "4");
        archive = tmp.path() + "set.7z";
        // Packing "." from inside src keeps "src/" out of the entry names. EXPECT is used because
        // the ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_EQ(
            platform::RunAndCapture({"7zz", "a", archive, "."}, {}, tmp.path() + "src").exitCode,
            0);
    }

    // Marks the entries named and deletes them through the built command.
    int DeleteMarked(const std::set<std::string>& marked) {
        extract::ExtractInputs in;
        in.archive = archive;
        in.openArchive = archive;
        in.tools.BinFolder = folders.BinFolder;
        in.tools.ProgramFolder = folders.ProgramFolder;
        // Every entry goes into the listing, marked or not, as the deletion has to tell them
        // apart. "sub" is the one folder in the set.
        for (const std::string& entry : Entries(archive))
            in.listing.push_back({entry, entry == "sub", marked.count(entry) > 0});
        listing::ListingRunner run(tables, state, options, stdinText, processOptions);
        run.backendKey = "UN7Z";
        DeletionContext context{folders, processOptions, dialogs, language};
        return DeleteMarkedEntries(context, in, run, false);
    }

    testing_support::TempFolder tmp;
    std::string archive;
    ProgramFolders folders;
    ProcessOptions processOptions;
    RecordingDialogs dialogs;
    LanguageState language;
    listing::ListingTables tables;
    listing::ListingState state;
    listing::ListingOptions options;
    listing::ArchiverStdinText stdinText;
};

} // namespace

TEST_F(ArchiveDeletion, TwoMarkedEntriesGoAndEveryOtherStays) {
    ASSERT_EQ(Entries(archive),
              (std::set<std::string>{"one.txt", "two.txt", "three.txt", "sub", "sub/four.txt"}));
    ASSERT_EQ(DeleteMarked({"one.txt", "three.txt"}), 0);
    EXPECT_EQ(Entries(archive), (std::set<std::string>{"two.txt", "sub", "sub/four.txt"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ArchiveDeletion, AnArchiveThatCannotBeWrittenShowsTheUpdateWarning) {
    // The immutable attribute stops even root, whom ordinary permission bits would not hold back.
    // Setting it can fail, and then the test is skipped.
    if (platform::RunAndCapture({"chattr", "+i", archive}).exitCode != 0)
        GTEST_SKIP() << "the immutable attribute needs privileges this run does not have";
    const int code = DeleteMarked({"one.txt"});
    // Must come before the checks: a failed ASSERT leaves the test early, and an immutable file
    // could not be removed with the temporary folder.
    platform::RunAndCapture({"chattr", "-i", archive});
    EXPECT_NE(code, 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].rfind("Cannot add/update or delete object(s)", 0), 0u);
    EXPECT_EQ(Entries(archive).size(), 5u);
}

TEST(Updatability, ByTypeAndSettings) {
    struct Case {
        const char *backend, *archive;
        bool forced, rar;
        int expected;
    };
    // The extension is matched in any letter case, so x.ZIP rates like x.7z. A rar gives 2 unless
    // its setting is on, and forcing turns the 2 of an iso into 1. In "/a.b/x" the dot belongs to
    // the folder, so the file has no extension.
    const Case cases[] = {
        {"FILEBROWSER", "/a/", false, false, -1}, {"UN7Z", "/a/x.7z", false, false, 0},
        {"UN7Z", "/a/x.ZIP", false, false, 0},    {"UN7Z", "/a/x.rar", false, false, 2},
        {"UN7Z", "/a/x.rar", false, true, 0},     {"UN7Z", "/a/x.iso", false, false, 2},
        {"UN7Z", "/a/x.iso", true, false, 1},     {"UN7Z", "/a.b/x", false, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetUpdatability(c.backend, c.archive, c.forced, c.rar), c.expected) << c.archive;
}

} // namespace archive_deletion_tests
