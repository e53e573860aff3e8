// The built program's check of its shipped tools, its RAR and virus-scanner detection and its
// About and Help pages, driven by test steps; fake rar, clamscan and xdg-open first on PATH.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace shipped_tools_program_tests {

using namespace app_test;
using testing_support::ScopedVariable;
using testing_support::TempFolder;
using testing_support::WriteFakeProgram;
namespace fs = std::filesystem;

namespace {

// Starts the program in folder with no display and hands it the steps through the environment. The
// name is appended as it is, so folder must end in a slash.
platform::ProcessOutcome RunCopy(const std::string& folder, const std::string& steps) {
    ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    ScopedVariable driver("TESSARO_TEST_STEPS", steps);
    return platform::RunAndCapture({folder + "tessaro"});
}

// The shell gets path as $0, so spaces or quotes in it need no escaping. Reading from standard
// input keeps the file name out of the output, and the digits are put in upper case to compare
// with the dialog's text.
std::string Sha256sum(const std::string& path) {
    const auto outcome =
        platform::RunAndCapture({"sh", "-c", "sha256sum < \"$0\" | tr a-f A-F", path});
    // A SHA-256 digest is 64 hex digits; the cut drops the dash and newline after it.
    return outcome.output.substr(0, 64);
}

// PATH with a folder of fake programs first.
std::string FakesFirst(const TempFolder& root) {
    fs::create_directories(root / "fakes");
    // Only builds the value: the caller sets PATH. Fakes may be written into the folder later, as
    // long as they are there before the program starts.
    return root / "fakes" + ":" + std::getenv("PATH");
}

// The item line NAME[i] of a dump: its text (and "selected" after a tab when it is).
std::string DumpItem(const std::string& dump, const std::string& name, int index) {
    // The tab is part of the key, so what follows it is the item's text. From
    // "cbType[4]\tCustom\tselected" the result is "Custom".
    const std::string key = name + "[" + std::to_string(index) + "]\t";
    for (const std::string& line : Split(dump, '\n'))
        if (line.rfind(key, 0) == 0) return Split(line.substr(key.size()), '\t').at(0);
    // Differs from an empty string, so a missing item can't pass for one with no text.
    return "<none>";
}

// Zero-based positions in the fields that DumpLine returns: the widget's text, and a flag that is
// "1" when it is hidden and "0" when it is shown.
constexpr size_t kText = 8;
constexpr size_t kHidden = 10;

// The lines of the About label as the dump gives them.
std::vector<std::string> AboutLines(const std::string& dump) {
    const std::vector<std::string> fields = DumpLine(dump, "LabelAbout");
    // A missing or short label line gives an empty list, which the callers' size checks report
    // together with the dump.
    if (fields.size() <= kText) return {};
    std::vector<std::string> lines;
    const std::string& text = fields[kText];
    size_t start = 0;
    // The dump writes a line break as two characters, a backslash and an n, hence the step of 2.
    // In a\nb the break is found at 1, "a" is stored and the search goes on at 3.
    for (size_t at; (at = text.find("\\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    // The rest after the last break is stored even when empty, so positions counted from the end
    // stay fixed.
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

// Runs one copy of the program twice, intact and then with one tool replaced. The count stays at 4
// because the replaced file is still present; only its hash differs.
TEST(ShippedToolsProgram, VerifyBinariesCountsThePresentFilesAndReportsAReplacedOne) {
    ScratchUser user;
    const std::string folder = CopyProgramFolder(user.root());
    const std::string steps =
        "click mAbout; click baboutbin; waitfor FormDlg/bok; click bok; close";

    auto same = RunCopy(folder, steps);
    EXPECT_EQ(same.exitCode, 0) << same.output;
    EXPECT_NE(same.output.find("dialog: Info: 4 binaries tested.\\r\\n\\r\\nHash of binaries used "
                               "by Tessaro match with expected ones\n"),
              std::string::npos)
        << same.output;

    const std::string zstd = folder + "res/bin/zstd/zstd";
    // With the old name gone, the write makes a new file instead of changing the contents of the
    // existing one.
    fs::remove(zstd);
    user.root().Write("program/res/bin/zstd/zstd", "#!/bin/sh\necho another build\n");
    auto replaced = RunCopy(folder, steps);
    EXPECT_EQ(replaced.exitCode, 0) << replaced.output;
    // The expected digest is computed from the replacement itself. The doubled backslashes match
    // line breaks printed as escapes; the last \n is the real end of the output line.
    EXPECT_NE(replaced.output.find("dialog: Warning: 4 binaries tested.\\r\\n\\r\\nSome hash of "
                                   "binaries used by Tessaro do not match with expected ones:"
                                   "\\r\\n\\r\\n" +
                                   zstd + " SHA256=" + Sha256sum(zstd) + "\\r\\n\\r\\n\n"),
              std::string::npos)
        << replaced.output;
}

// Three runs differ in one thing at a time: no rar, then a fake rar on PATH, then the same PATH
// with a changed configuration value.
TEST(ShippedToolsProgram, RarFoundOnThePathGivesTheCustomFormatItsRarCaptions) {
    ScratchUser user;
    FirstRun(user);
    const std::string conf = ReadText(user.ConfFile());
    const std::string dump = user.root() / "dump.txt";
    auto dumpWith = [&](const std::string& path) {
        // Without this, a run that wrote no dump would be judged by the one before it.
        fs::remove(dump);
        ScopedVariable search("PATH", path);
        auto outcome = RunProgramWith("dump " + dump + "; close");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        return ReadText(dump);
    };

    // Uses the PATH the tests were started with, so the captions expected here suppose a machine
    // without rar on it.
    const std::string withoutRar = dumpWith(std::getenv("PATH"));
    EXPECT_EQ(DumpItem(withoutRar, "cbType", 4), "Custom");
    EXPECT_EQ(DumpLine(withoutRar, "mprofilerar").at(kHidden), "1");
    EXPECT_EQ(DumpLine(withoutRar, "mcomment").at(kText), "Comment (RAR read, ZIP, ZIPX)");

    const std::string path = FakesFirst(user.root());
    WriteFakeProgram(user.root() / "fakes/rar", "exit 0\n");
    const std::string withRar = dumpWith(path);
    EXPECT_EQ(DumpItem(withRar, "cbType", 4), "Custom/RAR");
    EXPECT_EQ(DumpLine(withRar, "mprofilerar").at(kHidden), "0");
    EXPECT_EQ(DumpLine(withRar, "mcomment").at(kText), "Comment (RAR, ZIP, ZIPX)");
    EXPECT_EQ(DumpLine(withRar, "po_recover").at(kText), "Recover archive (ARC, RAR)");
    EXPECT_EQ(DumpLine(withRar, "EditNameCustom").at(kText), user.root() / "fakes/rar");

    // The fake rar stays on PATH, so the captions can only go back because of this value. The text
    // is built from the configuration read after the first run.
    user.root().Write("config/tessaro/conf.txt",
                      WithConfValue(conf, "[Free Software compliance 0 permissive", "2"));
    const std::string strict = dumpWith(path);
    EXPECT_EQ(DumpItem(strict, "cbType", 4), "Custom");
    // "RAR, ZIP" occurs only in the caption for a found rar; the plain one has "RAR read, ZIP",
    // which doesn't contain it.
    EXPECT_EQ(DumpLine(strict, "mcomment").at(kText).find("RAR, ZIP"), std::string::npos);
    EXPECT_EQ(DumpLine(strict, "EditNameCustom").at(kText), "");
}

TEST(ShippedToolsProgram, AnInstalledScannerIsTheFirstAdvancedApplication) {
    const std::string header = "[custom editors/players, override system's file associations, "
                               "4.2+]";
    for (const bool installed : {true, false}) {
        // A new user for each round, so the file saved with the scanner present can't reach the
        // round without it.
        ScratchUser user;
        ScopedVariable search("PATH", FakesFirst(user.root()));
        if (installed) WriteFakeProgram(user.root() / "fakes/clamscan", "exit 0\n");
        auto outcome = RunProgramWith("click mDefaults; click ButtonOptOK; close");
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        const std::vector<std::string> lines =
            Split(ReadText(user.ConfFolder() + "custedit.txt"), '\n');
        // Guards the indexes below, the highest of which is 41.
        ASSERT_GE(lines.size(), 65u);
        // The three bytes are the UTF-8 byte order mark, which stands before the header on the
        // first line.
        EXPECT_EQ(lines[0], "\xEF\xBB\xBF" + header);
        // Lines 34 to 41 hold the eight names, 42 to 49 the texts before the item.
        EXPECT_EQ(lines[33], installed ? "ClamAV" : "") << installed;
        EXPECT_EQ(lines[41],
                  installed ? "\"" + user.root() / "fakes/clamscan" + "\" " : std::string());
        // Indexes 34 to 40 are the other seven names, which stay empty in both rounds.
        for (size_t line = 34; line < 41; ++line)
            EXPECT_EQ(lines[line], "") << line;
    }
}

TEST(ShippedToolsProgram, AboutPageShowsThePluginsAndRemovesOneWithoutFollowingLinks) {
    ScratchUser user;
    const std::string folder = CopyProgramFolder(user.root());
    const std::string dump = user.root() / "dump.txt";
    // Both dumps come from one run, one before the removal click and one after it, so the page
    // must change without a restart.
    const std::string steps =
        "click mAbout; dump " + dump + "; click baboutremoveunrar; dump " + dump + ".after; close";

    auto plain = RunCopy(folder, "click mAbout; dump " + dump + "; close");
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    std::string shown = ReadText(dump);
    std::vector<std::string> lines = AboutLines(shown);
    ASSERT_GE(lines.size(), 19u) << shown;
    EXPECT_EQ(lines[0].rfind("Tessaro ", 0), 0u);
    // Counted from the end: with 19 lines these are indexes 17, 16 and 15, and the last line, 18,
    // is left out.
    for (size_t back = 2; back <= 4; ++back)
        EXPECT_TRUE(lines[lines.size() - back].ends_with(" - MISSING"))
            << lines[lines.size() - back];
    EXPECT_EQ(DumpLine(shown, "baboutremoveunrar").at(kHidden), "1");
    EXPECT_EQ(DumpLine(shown, "baboutremoveunace").at(kHidden), "1");

    // The plug-in's program is a link to a file outside: the link goes, the file stays.
    const std::string outside = user.root().Write("outside/unrar", "system unrar");
    fs::create_directories(folder + "res/bin/unrar");
    fs::create_symlink(outside, folder + "res/bin/unrar/unrar");
    // The first run left a dump under this name; the ".after" one is new.
    fs::remove(dump);
    auto removal = RunCopy(folder, steps);
    EXPECT_EQ(removal.exitCode, 0) << removal.output;
    shown = ReadText(dump);
    lines = AboutLines(shown);
    ASSERT_GE(lines.size(), 19u) << shown;
    EXPECT_TRUE(lines[lines.size() - 2].ends_with(" - INSTALLED")) << lines[lines.size() - 2];
    EXPECT_EQ(DumpLine(shown, "baboutremoveunrar").at(kHidden), "0");
    const std::string after = ReadText(dump + ".after");
    lines = AboutLines(after);
    ASSERT_GE(lines.size(), 19u) << after;
    EXPECT_TRUE(lines[lines.size() - 2].ends_with(" - MISSING")) << lines[lines.size() - 2];
    EXPECT_EQ(DumpLine(after, "baboutremoveunrar").at(kHidden), "1");
    // The plug-in's whole folder must go, not just the link in it.
    EXPECT_FALSE(fs::exists(folder + "res/bin/unrar"));
    EXPECT_EQ(ReadText(outside), "system unrar");
}

TEST(ShippedToolsProgram, HelpButtonsHandTheProjectPagesToTheOpener) {
    ScratchUser user;
    ScopedVariable search("PATH", FakesFirst(user.root()));
    const std::string record = user.root() / "opened.txt";
    // Writes one argument per line to a side file and then renames it, so the record appears only
    // when complete and the wait below can't see half of it.
    WriteFakeProgram(user.root() / "fakes/xdg-open", "printf '%s\\n' \"$@\" >> " + record +
                                                         ".part && mv " + record + ".part " +
                                                         record + "\n");
    // The program stays open until the record exists, so closing can't come before the opener has
    // done its work.
    auto outcome =
        RunProgramWith("click mAbout; click baboutfaq; waitfor file " + record + "; close");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(testing_support::WaitForFileText(record),
              "https://tessaro.org/tessaro-help-faq.html\n");
}

} // namespace shipped_tools_program_tests
