// A damaged archive opened from the browser of the started program: after the password question
// the failed listing is reported with the archiver's own words, and the list stays as it was.
#include "ProgramRunSupport.h"
#include "listing/OpenErrors.h"
#include "support/RandomBytes.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace damaged_archive_program_tests {

using namespace app_test;

namespace {

// A 7z of a few files cut after its first bytes: 7-Zip cannot open it.
void MakeTruncatedSevenZip(testing_support::TempFolder& temp, const std::string& path) {
    temp.Write("src/a.txt", std::string(3000, 'a'));
    temp.Write("src/b.bin", testing_support::RandomBytes(20000, 5));
    const auto made = platform::RunAndCapture({"7zz", "a", "-bd", path, "a.txt", "b.bin"}, {},
                                              temp.path() + "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string whole = testing_support::ReadWholeFile(path);
    ASSERT_GT(whole.size(), 400u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 3);
}

// The names of the browser list's rows in a dump.
std::vector<std::string> Rows(const std::string& dump) {
    std::vector<std::string> rows;
    for (const std::string& line : Split(dump, '\n'))
        if (line.rfind("ListViewBrowser[", 0) == 0) {
            const std::string cells = line.substr(line.find('\t') + 1);
            rows.push_back(cells.substr(0, cells.find('\t')));
        }
    return rows;
}

} // namespace

TEST(DamagedArchive, SevenZipsOwnWordsForAnArchiveItCannotOpen) {
    testing_support::TempFolder temp;
    MakeTruncatedSevenZip(temp, temp.path() + "cut.7z");
    ToolLocations tools;
    tools.UseSystem7z = 1;
    tools.SevenZipAlias = "7zz";
    const std::string words = listing::SevenZipOpenErrors(tools, temp.path() + "cut.7z", "");
    EXPECT_NE(words.find("Cannot open the file as [7z] archive"), std::string::npos) << words;
    EXPECT_EQ(words.find("Errors: "), std::string::npos) << words;

    const std::string output = "Listing archive: x.7z\n\n\nERROR: x.7z : x.7z\r\nOpen ERROR: "
                               "Cannot open the file as [7z] archive\n\n\nERRORS:\nUnexpected end "
                               "of archive\n\n\nErrors: 1\n";
    EXPECT_EQ(listing::SevenZipErrorLines(output),
              "ERROR: x.7z : x.7z\r\nOpen ERROR: Cannot open the file as [7z] archive\r\n"
              "ERRORS:\r\nUnexpected end of archive");
}

// Enter on the damaged archive: the password question, then after Cancel, or after a password
// that does not open it either, the error naming the archive with 7-Zip's words, and the
// folder's list again.
TEST(DamagedArchiveFromOutside, AfterThePasswordQuestionTheFailureIsSaidAndTheListStays) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("dir/a.txt", "a");
    temp.Write("dir/b.txt", "b");
    MakeTruncatedSevenZip(temp, temp.path() + "dir/cut.7z");
    const std::string answers[] = {
        "click FormPW/ButtonPanelPWCancel",
        "set FormPW/EditPWpass=guess; click FormPW/ButtonPanelPWOK",
    };
    for (const std::string& answer : answers) {
        const std::string dump = temp.path() + "dump.txt";
        std::filesystem::remove(dump);
        const auto outcome = RunProgramWith(
            "click ListViewBrowser[2]; key Return; " + answer +
                "; waitfor FormDlg/bok; click bok; waitfor ListViewBrowser[0]=a.txt; dump " + dump +
                "; close",
            {"-ext2open", temp.path() + "dir/"});
        ASSERT_EQ(outcome.exitCode, 0) << answer << ": " << outcome.output;
        const size_t said = outcome.output.find("dialog: Error: " + temp.path() + "dir/cut.7z");
        ASSERT_NE(said, std::string::npos) << answer << ": " << outcome.output;
        const std::string line =
            outcome.output.substr(said, outcome.output.find('\n', said) - said);
        EXPECT_NE(line.find("Cannot list archive's content"), std::string::npos) << line;
        EXPECT_NE(line.find("Cannot open the file as [7z] archive"), std::string::npos) << line;
        const std::string shown = ReadText(dump);
        EXPECT_EQ(Rows(shown), (std::vector<std::string>{"a.txt", "b.txt", "cut.7z"})) << answer;
        EXPECT_EQ(DumpLine(shown, "EditOpenIn").at(8), temp.path() + "dir/") << answer;
    }
}

// A sound archive that holds files only below a folder it has no entry for: its top level lists
// that folder, and nothing calls it empty or damaged, there or after going in and back up.
TEST(DamagedArchiveFromOutside, SoundArchivesOfImpliedFoldersShowNoHint) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/in/a.txt", "a");
    temp.Write("src/in/b.txt", "b");
    const struct {
        const char* name;
        std::vector<std::string> make;
    } cases[] = {
        {"files.7z", {"7zz", "a", "-bd", "../files.7z", "in/a.txt", "in/b.txt"}},
        {"files.zip", {"7zz", "a", "-bd", "-tzip", "../files.zip", "in/a.txt", "in/b.txt"}},
        {"files.tar", {"tar", "cf", "../files.tar", "in/a.txt", "in/b.txt"}},
    };
    for (const auto& c : cases) {
        const auto made = platform::RunAndCapture(c.make, {}, temp.path() + "src");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const std::string top = temp.path() + "top.txt";
        const std::string back = temp.path() + "back.txt";
        std::filesystem::remove(top);
        std::filesystem::remove(back);
        const auto outcome = RunProgramWith(
            "waitfor ListViewBrowser[0]=in; dump " + top +
                "; click ListViewBrowser[0]; key Return; waitfor ListViewBrowser[1]=b.txt; key "
                "Backspace; waitfor ListViewBrowser[0]=[folder]; dump " +
                back + "; close",
            {"-ext2open", temp.path() + c.name});
        ASSERT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.output;
        for (const std::string& dump : {top, back}) {
            const std::string shown = ReadText(dump);
            EXPECT_EQ(Rows(shown), (std::vector<std::string>{"in"})) << c.name;
            EXPECT_EQ(DumpLine(shown, "Formkivch").at(8).find("no match"), std::string::npos)
                << c.name << ": " << DumpLine(shown, "Formkivch").at(8);
            EXPECT_EQ(DumpLine(shown, "LabelStatusdisplayed").at(9).find("no match"),
                      std::string::npos)
                << c.name << ": " << DumpLine(shown, "LabelStatusdisplayed").at(9);
            EXPECT_EQ(DumpLine(shown, "ctrlwarning").at(1), "0") << c.name;
        }
    }
}

} // namespace damaged_archive_program_tests
