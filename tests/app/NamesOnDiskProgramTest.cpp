// Names a user can have on this disk, checked from outside: the built program started on archives
// that the real 7-Zip made at such names tests, extracts and browses them like any other, without
// a warning. Every tool gets the name as one exact argument.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace names_on_disk_program_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;

using Ended = app_test::ProgramEnd;

// The program started in folder as a user starts it; steps answer its windows.
Ended RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                 const std::string& steps = "") {
    return app_test::RunToEnd(
        {.arguments = arguments, .folder = folder, .steps = steps, .limitSeconds = 120});
}

// A first start and close leaves the user's settings; reports end without a reader.
void EndReportsWithoutReader(app_test::ScratchUser& user, const std::string& dir) {
    // A failed ASSERT leaves only this function, not the test that called it. That is why the
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(RunProgram(dir, {}, "close").code, 0);
    const std::string conf = ReadWholeFile(user.ConfFile());
    // Only the beginning of the header is searched for, and the value is the whole line after it.
    const size_t header = conf.find("[reporting: ");
    ASSERT_NE(header, std::string::npos);
    const size_t value = conf.find('\n', header) + 1;
    // Replaces that one value and keeps the rest byte for byte. In "[reporting: x]\n0\n" the value
    // starts at 15, so the text before it, a "4" and everything from the old value's line break on
    // are joined. The file was read completely before, as opening it for writing empties it.
    std::ofstream(user.ConfFile(), std::ios::binary)
        << conf.substr(0, value) + "4" + conf.substr(conf.find('\n', value));
}

// The first field describes the case and the second is a path relative to the scratch folder,
// including a sub-folder of its own.
struct NameCase {
    const char* what;
    const char* archive; // below the scratch folder
};

class NamesOnDisk : public ::testing::TestWithParam<NameCase> {
protected:
    // Runs once for each name with a new scratch user, so no case sees files or settings of
    // another.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "n/";
        fs::create_directories(dir + "d/sub");
        std::ofstream(dir + "d/a.txt", std::ios::binary) << "alpha";
        std::ofstream(dir + "d/sub/b.bin", std::ios::binary) << std::string(5000, '\x01');
        archive = dir + GetParam().archive;
        // Keeps everything up to and including the last slash, so "quote/b\"q.7z" gives a path
        // ending in "quote/". Extracting here has to put its output into this folder.
        folder = archive.substr(0, archive.rfind('/') + 1);
        fs::create_directories(folder);
        // 7zz runs in the scratch folder, so the entries begin with "d/". The archive is passed as
        // a full path, which begins with a slash, so even "-a.7z" cannot be taken for a switch.
        const platform::ProcessOutcome made =
            platform::RunAndCapture({"7zz", "a", "-bd", archive, "d"}, {}, dir);
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // Confirms that 7-Zip created the file under exactly this name. Otherwise the program
        // would be tested on an archive that is not there.
        ASSERT_TRUE(fs::is_regular_file(archive));
        ASSERT_NO_FATAL_FAILURE(EndReportsWithoutReader(user, dir));
    }

    app_test::ScratchUser user;
    std::string dir, archive, folder;
};

TEST_P(NamesOnDisk, TestedExtractedAndBrowsedLikeAnyOther) {
    // The exit code alone is not enough: the run must also end without a message, so the error
    // text is searched as well.
    const Ended tested = RunProgram(dir, {"-ext2test", archive});
    EXPECT_EQ(tested.code, 0) << tested.errors;
    EXPECT_EQ(tested.errors.find("dialog:"), std::string::npos) << tested.errors;

    const Ended extracted = RunProgram(dir, {"-ext2here_", archive});
    EXPECT_EQ(extracted.code, 0) << extracted.errors;
    EXPECT_EQ(extracted.errors.find("dialog:"), std::string::npos) << extracted.errors;
    // The output is compared with the source tree that was packed, so a missing, extra or renamed
    // item fails the case.
    EXPECT_EQ(TreeSnapshot(folder + "d"), TreeSnapshot(dir + "d"));

    // The dump goes to the scratch root, away from both the archive and the extracted tree.
    const std::string dump = user.root().path() + "dump.txt";
    // Waiting for the first row ensures that the archive has been listed before the dump is taken.
    const Ended browsed = RunProgram(dir, {"-ext2open", archive},
                                     "waitfor ListViewBrowser[0]; dump " + dump + "; close");
    EXPECT_EQ(browsed.code, 0) << browsed.errors;
    EXPECT_EQ(browsed.errors.find("dialog:"), std::string::npos) << browsed.errors;
    const std::string listed = ReadWholeFile(dump);
    // The archive has the single top-level entry "d", so row 0 must show it and there must be no
    // row 1.
    EXPECT_NE(listed.find("\nListViewBrowser[0]\td\t"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("\nListViewBrowser[1]\t"), std::string::npos) << listed;
}

// Several of these names mean something to a tool or another system: "con" is a reserved device
// name on Windows, a leading dash looks like a switch, and "*" and "?" are wildcards. Each path
// has its own sub-folder, which matters because extraction creates a folder "d" beside the
// archive. In the scratch folder itself it would land on the source tree.
INSTANTIATE_TEST_SUITE_P(Names, NamesOnDisk,
                         ::testing::Values(NameCase{"double quote", "quote/b\"q.7z"},
                                           NameCase{"quotes around a blank", "quotes/x\"\" \"y.7z"},
                                           NameCase{"device name", "device/con.7z"},
                                           NameCase{"folder ending in a blank", "blank /a.7z"},
                                           NameCase{"folder ending in a dot", "dot./a.7z"},
                                           NameCase{"leading dash", "dash/-a.7z"},
                                           NameCase{"tab", "tab/t\tb.7z"},
                                           NameCase{"line break", "break/l\nb.7z"},
                                           NameCase{"seven blanks", "blanks/s       b.7z"},
                                           NameCase{"shell characters", "shell/a<b>|c&$(d).7z"},
                                           NameCase{"star", "star/q*.7z"},
                                           NameCase{"question mark", "mark/w?x.7z"},
                                           NameCase{"star in the folder", "st*r/a.7z"}),
                         testing_support::CaseName<NameCase>);

// The inputs of an archive start, given as full paths, reach the archive whole.
TEST(NamesOnDiskInputs, ArchivedUnderTheirOwnNames) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "in/";
    fs::create_directories(dir);
    // Among these, "-a.txt" could be taken for a switch and "@list" for one of 7-Zip's list files
    // if it were passed without its folder.
    std::vector<std::string> inputs;
    for (const char* name :
         {"-a.txt", "@list", "b\"q.txt", "con.txt", "dot.", "blank ", "l\nb.txt", "t\tb.txt"}) {
        std::ofstream(dir + name, std::ios::binary) << "content of " << name;
        inputs.push_back(dir + name);
    }
    // The snapshot has to come before the first run, because the archives are created in this same
    // folder.
    const auto given = TreeSnapshot(dir);
    for (const char* word : {"-add27z", "-add2zip", "-add2tar"}) {
        std::vector<std::string> arguments = {word};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const Ended archived = RunProgram(user.root().path(), arguments);
        EXPECT_EQ(archived.code, 0) << word << archived.errors;
        EXPECT_EQ(archived.errors.find("dialog:"), std::string::npos) << word << archived.errors;
        // The archive is named after the folder "in" with an extension that depends on the format,
        // so it is found by its beginning "in.". None of the inputs starts that way.
        std::string made;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("in.", 0) == 0) made = entry.path();
        ASSERT_FALSE(made.empty()) << word;
        const std::string out = user.root().path() + "out/";
        // Emptied in each round, or files from the previous format could hide that something is
        // missing now.
        fs::remove_all(out);
        const platform::ProcessOutcome extracted =
            platform::RunAndCapture({"7zz", "x", "-bd", "-o" + out, made});
        EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
        EXPECT_EQ(TreeSnapshot(out), given) << word;
        // The next round must not find this archive in its search.
        fs::remove(made);
    }
}

// The archive page, filled from the browser's selection, keeps a name holding a line break as it
// is in a 7z and a zip (only 7-Zip's listing shows the break as "_"): there is nothing to say.
TEST(NamesOnDiskInputs, ThePageArchivesThemUnderTheirOwnNames) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "in/";
    fs::create_directories(dir);
    // The file name holds a real line break, while ok.txt is an ordinary neighbour that shows the
    // page handles both together.
    std::ofstream(dir + "a\nb", std::ios::binary) << "same";
    std::ofstream(dir + "ok.txt", std::ios::binary) << "ok\n";
    const auto given = TreeSnapshot(dir);
    // Pairs the entry to choose in the format list with the archive name expected from it. The
    // name is known beforehand, since the steps have to wait for that very file.
    for (const auto& [format, archive] : {std::pair{"0", "in.7z"}, std::pair{"15", "in.zip"}}) {
        SCOPED_TRACE(archive);
        const std::string made = dir + archive;
        // Each wait guards the step after it. Browser rows count from 0, so row 1 means that both
        // files are listed. Items on the archive page begin at row 1, so row 2 means that both
        // have arrived. Waiting for the archive keeps the window from closing before the file has
        // appeared.
        const Ended archived = RunProgram(
            user.root().path(), {"-ext2open", dir},
            "waitfor ListViewBrowser[1]; click po_selectall; click po_addtoarchive; "
            "waitfor StringGridAdd[2]; set cbType=" +
                std::string(format) + "; click ButtonArchiveOK; waitfor file " + made + "; close");
        EXPECT_EQ(archived.code, 0) << archived.errors;
        EXPECT_EQ(archived.errors.find("dialog:"), std::string::npos) << archived.errors;
        const std::string out = user.root().path() + "out/";
        fs::remove_all(out);
        const platform::ProcessOutcome extracted =
            platform::RunAndCapture({"7zz", "x", "-bd", "-o" + out, made});
        EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
        EXPECT_EQ(TreeSnapshot(out), given);
        // Otherwise the second round would select the first archive along with the two files and
        // pack it too.
        fs::remove(made);
    }
}

// Reads the entry paths that follow the row of dashes, as the earlier "Path = " line names the
// archive itself. The "-spd" switch turns off wildcard matching, so a "*" in the archive's name is
// taken literally. If the listing fails the set stays empty, which no comparison here accepts.
std::set<std::string> SevenZipEntries(const std::string& archive) {
    const platform::ProcessOutcome listed =
        platform::RunAndCapture({"7zz", "l", "-slt", "-spd", archive});
    std::set<std::string> entries;
    std::istringstream in(listed.output);
    bool pastHeader = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "----------") pastHeader = true;
        if (pastHeader && line.rfind("Path = ", 0) == 0) entries.insert(line.substr(7));
    }
    return entries;
}

// The tree the archives of these tests are made of: d/a.txt and d/sub/b.txt.
void WriteSourceTree(const std::string& dir) {
    // The path must end in a slash, because the names are appended directly. Creating d/sub
    // creates d as well.
    fs::create_directories(dir + "d/sub");
    std::ofstream(dir + "d/a.txt", std::ios::binary) << "alpha";
    std::ofstream(dir + "d/sub/b.txt", std::ios::binary) << "beta";
}

// "*" and "?" in a name on disk are its own characters: an archive named "q*.7z" beside "qa.7z"
// and "qq.7z" (which a pattern would also find) is tested, extracted and browsed alone.
TEST(NamesOnDiskWildcards, ArchiveBesideTheNamesItWouldMatch) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "w/";
    WriteSourceTree(dir);
    // This file goes only into the neighbouring archive, so its name gives that archive away
    // wherever it turns up.
    std::ofstream(dir + "other.txt", std::ios::binary) << "other";
    const std::string folder = dir + "arc/";
    fs::create_directories(folder);
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", folder + "q*.7z", "d"}, {}, dir).exitCode,
              0);
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", folder + "qa.7z", "other.txt"}, {}, dir)
                  .exitCode,
              0);
    // A damaged neighbour: testing it as well would fail the run.
    fs::copy_file(folder + "qa.7z", folder + "qq.7z");
    fs::resize_file(folder + "qq.7z", 40);
    // Read as a pattern, "q*.7z" would match all three archives in the folder. Each check below
    // depends on only the first being used.
    const std::string archive = folder + "q*.7z";
    ASSERT_NO_FATAL_FAILURE(EndReportsWithoutReader(user, dir));

    const Ended tested = RunProgram(dir, {"-ext2test", archive});
    EXPECT_EQ(tested.code, 0) << tested.errors;
    EXPECT_EQ(tested.errors.find("dialog:"), std::string::npos) << tested.errors;

    const Ended extracted = RunProgram(dir, {"-ext2here_", archive});
    EXPECT_EQ(extracted.code, 0) << extracted.errors;
    EXPECT_EQ(extracted.errors.find("dialog:"), std::string::npos) << extracted.errors;
    EXPECT_EQ(TreeSnapshot(folder + "d"), TreeSnapshot(dir + "d"));
    // Its presence would mean that qa.7z had been extracted along with the named archive.
    EXPECT_FALSE(fs::exists(folder + "other.txt"));

    // Two dumps are needed, one for each level of the archive.
    const std::string top = user.root().path() + "top.txt";
    const std::string inner = user.root().path() + "inner.txt";
    // Return opens the selected folder. The inside holds two rows, sub and a.txt, so waiting for
    // row 1 makes sure that the new level is complete before the second dump. The top level never
    // has a row 1, so the wait cannot be met by the old view.
    const Ended browsed =
        RunProgram(dir, {"-ext2open", archive},
                   "waitfor ListViewBrowser[0]; dump " + top + "; click ListViewBrowser[0]; " +
                       "key Return; waitfor ListViewBrowser[1]; dump " + inner + "; close");
    EXPECT_EQ(browsed.code, 0) << browsed.errors;
    EXPECT_EQ(browsed.errors.find("dialog:"), std::string::npos) << browsed.errors;
    // The top level: the folder alone; inside it: its file and its sub-folder only.
    const std::string topRows = ReadWholeFile(top);
    EXPECT_NE(topRows.find("\nListViewBrowser[0]\td\t"), std::string::npos) << topRows;
    EXPECT_EQ(topRows.find("\nListViewBrowser[1]\t"), std::string::npos) << topRows;
    EXPECT_EQ(topRows.find("other.txt"), std::string::npos) << topRows;
    const std::string innerRows = ReadWholeFile(inner);
    EXPECT_NE(innerRows.find("\tsub\t"), std::string::npos) << innerRows;
    EXPECT_NE(innerRows.find("\ta.txt\t"), std::string::npos) << innerRows;
    // b.txt lies one level deeper, inside sub, and must not be shown beside it.
    EXPECT_EQ(innerRows.find("\tb.txt\t"), std::string::npos) << innerRows;
    EXPECT_EQ(innerRows.find("\nListViewBrowser[2]\t"), std::string::npos) << innerRows;
}

// 7-Zip reads "*" in its output folder as the archive's name: a TAR inside a .tar.gz, taken out in
// a second stage, still lands in the folder whose name holds the "*".
TEST(NamesOnDiskWildcards, CompressedTarExtractedIntoAFolderNamedWithAStar) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "t/";
    WriteSourceTree(dir);
    // The star is in the folder's name only, so the output path contains it while the archive's
    // name is plain.
    const std::string folder = dir + "x*y/";
    fs::create_directories(folder);
    // tar runs in the scratch folder, so the stored paths begin with "d/" and can be compared with
    // the source tree directly.
    ASSERT_EQ(platform::RunAndCapture({"tar", "czf", folder + "a.tar.gz", "d"}, {}, dir).exitCode,
              0);
    ASSERT_NO_FATAL_FAILURE(EndReportsWithoutReader(user, dir));

    const Ended extracted = RunProgram(dir, {"-ext2here_", folder + "a.tar.gz"});
    EXPECT_EQ(extracted.code, 0) << extracted.errors;
    EXPECT_EQ(extracted.errors.find("dialog:"), std::string::npos) << extracted.errors;
    EXPECT_EQ(TreeSnapshot(folder + "d"), TreeSnapshot(dir + "d"));
    // Nothing beside the folder, nothing left over inside it.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename());
    // If the star in the output path had been replaced, a folder with a different name would show
    // up here beside "x*y".
    EXPECT_EQ(names, (std::set<std::string>{"d", "x*y"}));
    names.clear();
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename());
    // The exact set also rules out a TAR left over from the first stage.
    EXPECT_EQ(names, (std::set<std::string>{"a.tar.gz", "d"}));
}

// The folder named after the archive does not exist when 7z starts; with "*" in its path it still
// receives the items, as does a folder chosen with "*" and "?" in its name, and nothing lands
// beside them.
TEST(NamesOnDiskWildcards, ExtractedIntoNewAndChosenFoldersNamedWithAStar) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "w/";
    WriteSourceTree(dir);
    fs::create_directories(dir + "st*r");
    for (const char* name : {"st*r/q*.7z", "st*r/a.7z"})
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", dir + name, "d"}, {}, dir).exitCode,
                  0);
    ASSERT_NO_FATAL_FAILURE(EndReportsWithoutReader(user, dir));
    // Lists one level of a folder by name, so that whole sets can be compared and an unexpected
    // extra entry fails as surely as a missing one.
    auto namesIn = [](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename());
        return names;
    };

    // Two archives in the same starred folder separate the cases: for q*.7z the new folder's own
    // name has a star as well, for a.7z only the folder above it has one.
    for (const char* name : {"st*r/q*.7z", "st*r/a.7z"}) {
        const Ended extracted = RunProgram(dir, {"-ext2newfolder_", dir + name});
        EXPECT_EQ(extracted.code, 0) << name << extracted.errors;
        EXPECT_EQ(extracted.errors.find("dialog:"), std::string::npos) << extracted.errors;
    }
    EXPECT_EQ(TreeSnapshot(dir + "st*r/q*/d"), TreeSnapshot(dir + "d"));
    EXPECT_EQ(TreeSnapshot(dir + "st*r/a/d"), TreeSnapshot(dir + "d"));
    // Each archive must have gained exactly one folder, named after it without the extension.
    EXPECT_EQ(namesIn(dir + "st*r"), (std::set<std::string>{"q*.7z", "a.7z", "q*", "a"}));

    const std::string chosen = dir + "o?t*x";
    fs::create_directories(chosen);
    // The step answers the question for a target folder with the path chosen here, which contains
    // both wildcard characters.
    const Ended to = RunProgram(dir, {"-ext2to", dir + "st*r/a.7z"}, "file " + chosen);
    EXPECT_EQ(to.code, 0) << to.errors;
    EXPECT_EQ(TreeSnapshot(chosen + "/d"), TreeSnapshot(dir + "d"));
    EXPECT_EQ(namesIn(chosen), std::set<std::string>{"d"});
    // Had the chosen name been altered on the way, another folder would have appeared in this
    // list.
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"d", "st*r", "o?t*x"}));
}

// Inputs whose names hold "*" or "?" are archived as themselves, never as patterns that would
// also take their neighbours.
TEST(NamesOnDiskWildcards, InputsArchivedAsThemselves) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "in/";
    fs::create_directories(dir + "d*?");
    fs::create_directories(dir + "dxy");
    // The last three are decoys, each matching one input if that were read as a pattern: "a*b.txt"
    // fits axb.txt, "w?x.txt" fits wyx.txt, and "d*?" fits dxy with "*" as x and "?" as y.
    for (const char* name : {"a*b.txt", "w?x.txt", "d*?/f.txt", "axb.txt", "wyx.txt", "dxy/g.txt"})
        std::ofstream(dir + name, std::ios::binary) << "content of " << name;
    const std::vector<std::string> inputs = {dir + "a*b.txt", dir + "w?x.txt", dir + "d*?"};
    // The folder given as input is stored as an entry of its own, followed by its file, so three
    // inputs make four entries.
    const std::set<std::string> expected = {"a*b.txt", "w?x.txt", "d*?", "d*?/f.txt"};
    for (const char* word : {"-add27z", "-add2zip", "-add2tar", "-add2zpaq"}) {
        std::vector<std::string> arguments = {word};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const Ended archived = RunProgram(user.root().path(), arguments);
        EXPECT_EQ(archived.code, 0) << word << archived.errors;
        EXPECT_EQ(archived.errors.find("dialog:"), std::string::npos) << word << archived.errors;
        std::string made;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("in.", 0) == 0) made = entry.path();
        ASSERT_FALSE(made.empty()) << word;
        // The zpaq archive is checked with its own tool, and its listing is searched as text. The
        // wanted names are looked up with their full path, the decoys by their bare names, so that
        // they are found wherever they might be stored.
        if (std::string(word) == "-add2zpaq") {
            const platform::ProcessOutcome listed = platform::RunAndCapture({"zpaq", "l", made});
            for (const char* name : {"a*b.txt", "w?x.txt", "d*?/f.txt"})
                EXPECT_NE(listed.output.find(dir + name), std::string::npos) << listed.output;
            for (const char* name : {"axb.txt", "wyx.txt", "g.txt"})
                EXPECT_EQ(listed.output.find(name), std::string::npos) << listed.output;
        } else {
            EXPECT_EQ(SevenZipEntries(made), expected) << word;
        }
        // Removed so that the next format's search can only find its own archive.
        fs::remove(made);
    }
    // One file into its own stream archive.
    const Ended zstd = RunProgram(user.root().path(), {"-add2zstd", dir + "a*b.txt"});
    EXPECT_EQ(zstd.code, 0) << zstd.errors;
    EXPECT_TRUE(fs::is_regular_file(dir + "a*b.txt.zst")) << zstd.errors;
}

// Checking files whose names hold "*" and "?" from the browser.
TEST(NamesOnDiskWildcards, CheckedFromTheBrowser) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "f/";
    fs::create_directories(dir + "d*?");
    for (const char* name : {"a*b.txt", "w?x.txt", "d*?/f.txt"})
        std::ofstream(dir + name, std::ios::binary) << "content of " << name;
    ASSERT_NO_FATAL_FAILURE(EndReportsWithoutReader(user, user.root().path()));

    // The report lies beside the first row, the folder.
    const std::string report = dir + "d*?.sha256";
    // There are three rows, the folder and two files, so row 2 shows that the listing is complete
    // before everything is selected.
    const Ended checked =
        RunProgram(dir, {"-ext2open", dir},
                   "waitfor ListViewBrowser[2]; click po_selectall; click po_sha256sum; "
                   "waitfor file " +
                       report + "; close");
    EXPECT_EQ(checked.code, 0) << checked.errors;
    EXPECT_EQ(checked.errors.find("dialog:"), std::string::npos) << checked.errors;
    platform::ProcessOutcome check;
    // The report can exist before its last line has been written, so the check is repeated until
    // the line for w?x.txt is confirmed. sha256sum runs in the folder of the files so that names
    // relative to it are found.
    testing_support::WaitUntil([&] {
        check = platform::RunAndCapture({"sha256sum", "-c", report}, {}, dir);
        return check.output.find("w?x.txt: OK") != std::string::npos;
    });
    // These look at the last attempt, so if the wait ran out they fail and show what sha256sum
    // reported.
    EXPECT_NE(check.output.find("a*b.txt: OK"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("w?x.txt: OK"), std::string::npos) << check.output;
    fs::remove(report);
}

} // namespace

} // namespace names_on_disk_program_tests
