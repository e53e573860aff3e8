/*
 * Checks how an archive is unpacked into a folder of its own and how that folder then becomes
 * input for a new archive. The tests follow that path: a free folder name is chosen, the target
 * format decides what it takes of the folder, a row is made from it, and the builders list its
 * entries. The last tests cover the end of the job, where the recorded folders are cleaned up and
 * the journal that names them is closed. Most work on real folders below a TempFolder, since
 * links, taken names and folder identity matter.
 */
#include "create/Conversion.h"

#include "CreateHarness.h"
#include "create/CreateCommon.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace conversion_tests {

namespace {

namespace fs = std::filesystem;
using create::ConvertedInput;

// The flag makes a TAR inside the archive count as part of the name: a.tar.gz gives a with it and
// a.tar without it. Volume numbers go together with the extension next to them, whether they
// follow it (.zip.001) or precede it (.000001.KIV).
TEST(ConversionFolderTest, NamesFollowTheArchive) {
    EXPECT_EQ(create::ConversionFolderBase("/d/x.zip", false), "/d/x");
    EXPECT_EQ(create::ConversionFolderBase("/d/a.tar.gz", true), "/d/a");
    EXPECT_EQ(create::ConversionFolderBase("/d/a.tar.gz", false), "/d/a.tar");
    EXPECT_EQ(create::ConversionFolderBase("/d/data.zip.001", false), "/d/data");
    EXPECT_EQ(create::ConversionFolderBase("/d/set.000001.KIV", false), "/d/set");
}

TEST(ConversionFolderTest, TakenNamesAreSkippedAndNeverReused) {
    testing_support::TempFolder tmp;
    fs::create_directories(tmp / "a");
    fs::create_directories(tmp / "a - 1");
    // A link named like the folder is taken too: nothing is ever made through it.
    fs::create_directory_symlink(tmp / "a - 1", tmp / "a - 2");
    std::string folder;
    // The plain name, " - 1" and the link " - 2" are all taken, so the first free name is " - 3".
    ASSERT_EQ(create::MakeConversionFolder(tmp / "a.zip", false, folder), 0);
    EXPECT_EQ(folder, tmp / "a - 3");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(ConversionFolderTest, NoFreeNameRefusesTheRow) {
    testing_support::TempFolder tmp;
    fs::create_directories(tmp / "x");
    // Together with the plain "x" this takes exactly kConversionFolderTries names, so no candidate
    // is left.
    for (int n = 1; n < create::kConversionFolderTries; ++n)
        fs::create_directories(tmp / ("x - " + std::to_string(n)));
    tmp.Write("xoutput/keep.txt", "mine");
    std::string folder;
    EXPECT_EQ(create::MakeConversionFolder(tmp / "x.zip", false, folder), -1);
    EXPECT_TRUE(folder.empty());
    // A folder that cannot be made refuses too.
    EXPECT_EQ(create::MakeConversionFolder(tmp / "missing/y.zip", false, folder), -1);
}

// The flag decides for 120, which converts only with it. The codes -1 and 500 are refused even
// with the flag, while 0 and 10001 pass without it.
TEST(ConversionFolderTest, TypesThatConvert) {
    EXPECT_FALSE(create::IsConvertibleTypeCode(-1, true));
    EXPECT_FALSE(create::IsConvertibleTypeCode(500, true));
    EXPECT_FALSE(create::IsConvertibleTypeCode(120, false));
    EXPECT_TRUE(create::IsConvertibleTypeCode(120, true));
    EXPECT_TRUE(create::IsConvertibleTypeCode(10001, false));
    EXPECT_TRUE(create::IsConvertibleTypeCode(0, false));
}

// The second value is varied only for *PAQ, where 0 takes a single file and 1 or 2 take the
// entries. Where contentCase is false, the tested formats take the folder as a whole.
TEST(ConvertedInputTest, WhatEachFormatTakesOfAFolder) {
    const struct {
        const char* format;
        int paq;
        bool contentCase;
        ConvertedInput expected;
    } cases[] = {
        {"7Z", 2, true, ConvertedInput::Entries},
        {"7Z", 2, false, ConvertedInput::Folder},
        {"ZIP", 2, true, ConvertedInput::Entries},
        {"ARC", 2, false, ConvertedInput::Folder},
        {"ARC", 2, true, ConvertedInput::Content},
        {"custom", 2, true, ConvertedInput::Content},
        {"*PAQ", 2, true, ConvertedInput::Entries},
        {"*PAQ", 1, true, ConvertedInput::Entries},
        {"*PAQ", 0, true, ConvertedInput::SingleFile},
        {"KIV", 2, true, ConvertedInput::Entries},
        {"KIV", 2, false, ConvertedInput::Folder},
        {"Brotli", 2, true, ConvertedInput::SingleFile},
        {"Zstd", 2, true, ConvertedInput::SingleFile},
        {"Zstd", 2, false, ConvertedInput::Folder},
        {"split", 2, true, ConvertedInput::SingleFile},
    };
    for (const auto& test : cases)
        EXPECT_EQ(create::ConvertedInputOf(test.format, test.paq, test.contentCase), test.expected)
            << test.format << " " << test.paq;
}

TEST(ConvertedInputTest, RowsOfAConvertedFolder) {
    testing_support::TempFolder tmp;
    tmp.Write("one/f.txt", "f");
    tmp.Write("two/a", "a");
    tmp.Write("two/b", "b");
    create::ConvertedRow row;
    ASSERT_TRUE(create::MakeConvertedRow(ConvertedInput::SingleFile, tmp / "one", row));
    EXPECT_EQ(row.path, tmp / "one/f.txt");
    EXPECT_FALSE(row.isFolder);
    EXPECT_EQ(row.mark, "+");
    // Two files cannot stand for a single one, so the row is refused instead of one of them being
    // picked.
    EXPECT_FALSE(create::MakeConvertedRow(ConvertedInput::SingleFile, tmp / "two", row));
    ASSERT_TRUE(create::MakeConvertedRow(ConvertedInput::Content, tmp / "two", row));
    // Content is passed on as a wildcard path, whereas Entries below keeps the plain folder path
    // and sets entriesAreInputs, leaving the listing to the builders.
    EXPECT_EQ(row.path, tmp / "two/*");
    EXPECT_FALSE(row.entriesAreInputs);
    ASSERT_TRUE(create::MakeConvertedRow(ConvertedInput::Folder, tmp / "two", row));
    EXPECT_EQ(row.mark, "+++");
    EXPECT_FALSE(row.entriesAreInputs);
    ASSERT_TRUE(create::MakeConvertedRow(ConvertedInput::Entries, tmp / "two", row));
    EXPECT_EQ(row.path, tmp / "two");
    EXPECT_TRUE(row.isFolder);
    EXPECT_TRUE(row.entriesAreInputs);
    EXPECT_EQ(row.mark, "+");
}

// The entries go below the conversion folder, into a folder named after the archive, whatever
// name the conversion folder took.
TEST(ConversionFolderTest, TheEntriesFolderIsNamedAfterTheArchive) {
    EXPECT_EQ(create::ConvertedEntriesFolder("/d/Tree - 1", "/d/Tree.7z", false),
              "/d/Tree - 1/Tree");
    EXPECT_EQ(create::ConvertedEntriesFolder("/d/a", "/d/a.tar.gz", true), "/d/a/a");
    EXPECT_EQ(create::ConvertedEntriesFolder("/d/set - 2", "/d/set.000001.kiv", false),
              "/d/set - 2/set");
}

// A converted row whose entries are the inputs gives the builders those entries, and with
// "Archive to original path" the new archive goes beside the archive it came from, never into
// the conversion's folder.
TEST(ConvertedInputTest, BuildersTakeTheEntriesAndTheArchivesPlace) {
    testing_support::TempFolder tmp;
    tmp.Write("x - 1/x/b.txt", "b");
    tmp.Write("x - 1/x/-a/c.txt", "c");
    tmp.Write("x - 1/x/.hidden", "h");
    const std::string entries = tmp / "x - 1/x";
    create_test::Page page;
    page.Add(entries);
    create::CreateInputs in = page.Inputs();
    // Without an entry in converted, the row stands for the folder itself.
    EXPECT_EQ(create::ItemsOfScope(in, "1"), std::vector<std::string>{entries});
    // The key is the row's path; the value holds the base name for the new archive and the flag
    // that makes the entries the inputs.
    in.converted[entries] = {tmp / "x", true};
    // Only the top level is listed, so the folder -a appears but not its c.txt. Hidden names are
    // included, and the order is by character: "-" before "." before "b".
    const std::vector<std::string> expected = {entries + "/-a", entries + "/.hidden",
                                               entries + "/b.txt"};
    EXPECT_EQ(create::ItemsOfScope(in, "all"), expected);
    EXPECT_EQ(create::ItemsOfScope(in, "1"), expected);
    page.c().SetChecked("CheckBoxSameArc", true);
    // The result is "x" beside the source archive, although the row's files lie below "x - 1".
    EXPECT_EQ(create::GetArchiveBaseName(in), tmp / "x");
}

TEST(ConversionCleanUpTest, OnlyRecordedFoldersAreRemoved) {
    create::ConversionRecord record;
    // Six folders, one more than the list shows: five are named and the sixth becomes "...".
    record.createdFolders = {"/d/a", "/d/b", "/d/c", "/d/d", "/d/e", "/d/f"};
    EXPECT_EQ(create::ConversionFolderList(record),
              " /d/a\r\n /d/b\r\n /d/c\r\n /d/d\r\n /d/e\r\n ...");
    std::vector<std::string> removed;
    // A nonzero return counts the folder as staying. The failure on /d/c does not end the loop, so
    // all six are tried, and the record is emptied of /d/c as well.
    const int stayed = create::CleanConversionFolders(record, [&removed](const std::string& f) {
        removed.push_back(f);
        return f == "/d/c" ? -1 : 0;
    });
    EXPECT_EQ(stayed, 1);
    EXPECT_EQ(removed.size(), 6u);
    EXPECT_TRUE(record.createdFolders.empty());
}

// The folders a job made are written down while they exist, and read back at a later start only
// while the path still names the very folder the job made.
TEST(ConversionCleanUpTest, TheJournalNamesOnlyTheFoldersTheJobMade) {
    testing_support::TempFolder tmp;
    // Has to be set before the first folder is recorded, so that the journal is written below the
    // temporary folder and not in the user's own state folder.
    testing_support::ScopedVariable state("XDG_STATE_HOME", tmp / "state");
    const auto recordFiles = [&] {
        // With the error code, a missing journal folder gives an end iterator instead of an
        // exception, so the count is then 0.
        size_t count = 0;
        std::error_code ignored;
        for (auto it = fs::directory_iterator(tmp / "state/tessaro/journal", ignored);
             it != fs::directory_iterator(); it.increment(ignored))
            ++count;
        return count;
    };
    create::ConversionRecord record;
    std::vector<std::string> folders;
    for (const char* archive : {"kept.zip", "remade.zip", "linked.zip", "gone.zip"}) {
        std::string folder;
        ASSERT_EQ(create::MakeConversionFolder(tmp / archive, false, folder), 0);
        create::RecordConversionFolder(record, tmp / archive, folder);
        folders.push_back(folder);
    }
    // Four folders share one journal file, as they belong to one record.
    EXPECT_EQ(recordFiles(), 1u);
    ASSERT_TRUE(record.journal.Active());
    // Since the job: a folder made anew under the same name, one replaced by a link, one gone.
    // Made while the old one still exists, so the system cannot hand it the old inode again.
    fs::create_directory(folders[1] + ".new");
    fs::remove(folders[1]);
    fs::rename(folders[1] + ".new", folders[1]);
    fs::remove(folders[2]);
    fs::create_directory_symlink(folders[0], folders[2]);
    fs::remove(folders[3]);

    const std::vector<create::LeftConversionFolder> left =
        create::LeftConversionFolders(record.journalFields);
    // Folders that were replaced or are gone are still listed, in the order they were made, but
    // with sameFolder false. Only the untouched first one keeps it true.
    ASSERT_EQ(left.size(), 4u);
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i].folder, folders[i]);
        EXPECT_EQ(left[i].sameFolder, i == 0) << folders[i];
    }
    EXPECT_EQ(left[0].archive, tmp / "kept.zip");

    // Without a remover all four count as staying, yet the journal still ends and its file goes.
    EXPECT_EQ(create::CleanConversionFolders(record, nullptr), 4);
    EXPECT_FALSE(record.journal.Active());
    EXPECT_EQ(recordFiles(), 0u);
}

} // namespace

} // namespace conversion_tests
