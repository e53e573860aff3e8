// Damage met after an archive opened, on the roads that extract one item for opening (Enter on an
// entry, the inner TAR of a compressed TAR opened at once) and on the task window's test of a
// single-stream archive or of a zip; and a link entry opened or previewed on its own. None of them
// is a password question.
#include "ProgramRunSupport.h"
#include "support/RandomBytes.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace damaged_entries_program_tests {

using namespace app_test;

namespace {

void Run(const std::vector<std::string>& words, const std::string& folder) {
    const auto made = platform::RunAndCapture(words, {}, folder);
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

void KeepHalf(const std::string& path) {
    const std::string whole = testing_support::ReadWholeFile(path);
    ASSERT_GT(whole.size(), 1000u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
}

// In folders of their own: a stored zip whose a.txt has one data byte flipped; compressed TARs
// of two files cut in half; a TAR with a link to a file beside it and one to an absolute path.
void MakeFixtures(testing_support::TempFolder& temp) {
    const std::string src = temp.path() + "src/";
    temp.Write("src/a.txt", "alpha alpha alpha alpha\n");
    temp.Write("src/b.bin", testing_support::RandomBytes(30000, 9));
    Run({"7zz", "a", "-bd", "-tzip", "-mx0", temp.path() + "crc/crc.zip", "a.txt", "b.bin"}, src);
    std::string zip = testing_support::ReadWholeFile(temp.path() + "crc/crc.zip");
    const size_t data = zip.find("alpha alpha");
    ASSERT_NE(data, std::string::npos);
    zip[data + 3] ^= 0x20;
    std::ofstream(temp.path() + "crc/crc.zip", std::ios::binary | std::ios::trunc) << zip;

    Run({"tar", "cf", temp.path() + "t.tar", "a.txt", "b.bin"}, src);
    const std::string tar = temp.path() + "t.tar";
    for (const char* kind : {"gz", "xz", "zst", "lz"})
        std::filesystem::create_directories(temp.path() + kind);
    Run({"7zz", "a", "-bd", "-tgzip", temp.path() + "gz/cut.tar.gz", tar}, src);
    Run({"7zz", "a", "-bd", "-txz", temp.path() + "xz/cut.tar.xz", tar}, src);
    Run({"zstd", "-q", tar, "-o", temp.path() + "zst/cut.tar.zst"}, src);
    Run({"lzip", "-k", "-o", temp.path() + "lz/cut.tar.lz", tar}, src);
    for (const char* cut : {"gz/cut.tar.gz", "xz/cut.tar.xz", "zst/cut.tar.zst", "lz/cut.tar.lz"})
        KeepHalf(temp.path() + cut);

    temp.Write("links/src/a.txt", "alpha\n");
    std::filesystem::create_symlink("a.txt", temp.path() + "links/src/inside");
    std::filesystem::create_symlink("/etc/hostname", temp.path() + "links/src/outside");
    Run({"tar", "cf", "../links.tar", "a.txt", "inside", "outside"}, temp.path() + "links/src");
}

} // namespace

// Each road says damage with the tool's own words, or names the link for what it is; nothing
// asks for or speaks of a password, nothing lands beside the archive.
TEST(DamagedEntriesFromOutside, DamageAndLinksAreSaidForWhatTheyAre) {
    ScratchUser user;
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    testing_support::TempFolder temp;
    MakeFixtures(temp);
    const std::string damaged = "The archive is damaged or incomplete";
    const std::string dump = temp.path() + "dump.txt";
    // Enter on row r once the list shows rows up to last.
    const auto enter = [](int last, int r) {
        return "waitfor ListViewBrowser[" + std::to_string(last) + "]; click ListViewBrowser[" +
               std::to_string(r) + "]; key Return; waitfor FormDlg/bok; click bok; close";
    };
    const std::string report =
        "waitfor FormGwrap/ButtonOK; dump " + dump + "; click FormGwrap/ButtonOK";
    const struct {
        const char* archive;
        const char* road; // the switch the program starts with
        std::string steps;
        std::string said; // what the message (or the task window's status) holds
        const char* words;
    } cases[] = {
        {"crc/crc.zip", "-ext2open", enter(1, 0), "dialog: Error: ", "CRC Failed"},
        {"gz/cut.tar.gz", "-ext2open", "waitfor FormDlg/bok; click bok; close",
         "dialog: Error: ", "ERROR: Data Error : t.tar"},
        {"xz/cut.tar.xz", "-ext2open", "waitfor FormDlg/bok; click bok; close",
         "dialog: Error: ", "Unexpected end of data"},
        {"zst/cut.tar.zst", "-ext2open", "waitfor FormDlg/bok; click bok; close",
         "dialog: Error: ", "premature end"},
        {"links/links.tar", "-ext2open", enter(2, 1),
         "inside\\r\\nThe item is a symbolic link whose target is not extracted", ""},
        {"links/links.tar", "-ext2open", enter(2, 2),
         "outside\\r\\nThe item is a symbolic link whose target is not extracted", ""},
        {"links/links.tar", "-ext2open",
         "waitfor ListViewBrowser[2]; click ListViewBrowser[1]; click po_open_browser; "
         "waitfor FormDlg/bok; click bok; close",
         "inside\\r\\nThe item is a symbolic link whose target is not extracted", ""},
        {"crc/crc.zip", "-ext2test", report, "", "ERROR: CRC Failed : a.txt"},
        {"zst/cut.tar.zst", "-ext2test", report, "", "premature end"},
        {"lz/cut.tar.lz", "-ext2test", report, "", "File ends unexpectedly"},
    };
    for (const auto& c : cases) {
        const std::string archive = temp.path() + c.archive;
        SCOPED_TRACE(std::string(c.archive) + " " + c.road + " " + c.steps);
        std::filesystem::remove(dump);
        const std::string folder = std::filesystem::path(archive).parent_path().string();
        const auto before = testing_support::TreeSnapshot(folder);
        const ProgramEnd ended = RunToEnd({.arguments = {c.road, archive},
                                           .folder = folder,
                                           .steps = c.steps,
                                           .limitSeconds = 120});
        ASSERT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(testing_support::TreeSnapshot(folder), before);
        EXPECT_EQ(ended.errors.find("password"), std::string::npos) << ended.errors;
        if (c.said.empty()) {
            // The task window's status says it, with the tool's own words.
            EXPECT_NE(ended.code, 0);
            const std::vector<std::string> status = DumpLine(ReadText(dump), "FormGwrap/l6");
            ASSERT_GT(status.size(), 8u) << ended.errors;
            EXPECT_NE(status[8].find(damaged + ": "), std::string::npos) << status[8];
            EXPECT_NE(status[8].find(c.words), std::string::npos) << status[8];
            continue;
        }
        EXPECT_EQ(ended.code, 0) << ended.errors;
        const size_t said = ended.errors.find(c.said);
        ASSERT_NE(said, std::string::npos) << ended.errors;
        const std::string line = ended.errors.substr(said, ended.errors.find('\n', said) - said);
        if (*c.words) {
            EXPECT_NE(line.find(archive + "\\r\\n" + damaged), std::string::npos) << line;
            EXPECT_NE(line.find(c.words), std::string::npos) << line;
        }
    }
}

} // namespace damaged_entries_program_tests
