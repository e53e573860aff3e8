// The browser's checksum, duplicate and folder tools and the kiv checks of the started program:
// in this process through its menu items, and from outside through its test steps.
#include "app/filetools/ChecksumCommands.h"

#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "browser/BrowserListModel.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "support/SmallTmpfs.h"
#include "util/ScriptedRun.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>
#include <unistd.h>

namespace checksum_commands_tests {

using namespace app_test;
namespace fs = std::filesystem;
namespace col = listing::column;

namespace {

// The generator is seeded by the caller, so the same size and seed give the same bytes in each
// run, and a failure can be repeated with the data that caused it.
std::string Bytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data)
        c = char(random());
    return data;
}

// Finds the control by its designed name and drives it as a user would, whether it is a menu
// action or a button. The ASSERT returns from this helper alone: on an unknown name the failure is
// recorded, but the calling test goes on.
void Trigger(TFormKivch& form, const char* name) {
    QObject* control = form.designed.Find(name);
    ASSERT_NE(control, nullptr) << name;
    if (auto* action = qobject_cast<QAction*>(control))
        action->trigger();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
    else
        ADD_FAILURE() << name << " is neither an action nor a button";
}

// Answers the next message with OK and keeps its text.
std::shared_ptr<std::string> AcknowledgeNextMessage() {
    // The text is shared between the caller and the callback, which fills it only later, when the
    // message opens. Call this before the trigger that raises the message, and read the string
    // after that trigger has returned.
    auto text = std::make_shared<std::string>();
    testing_support::WhenModalOpens([text](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            *text = label->text().toStdString();
        // A modal message blocks the code that opened it, so without this click the trigger in the
        // test would not return.
        testing_support::ClickButton(modal, "bok");
    });
    return text;
}

// Column cells by item name.
std::map<std::string, std::string> CellsByName(TFormKivch& form, int column) {
    // Grid row 0 is not an item, so the walk starts at 1. The result is a copy, which lets a test
    // keep the cells from before a run and compare them with those after it. Of two rows with the
    // same name the later one wins.
    const listing::ListingGrid& grid = form.browserView->Grid();
    std::map<std::string, std::string> cells;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        cells[grid.Cell(row, col::kName)] = grid.Cell(row, column);
    return cells;
}

// Only a to f are raised, which is enough for hex digits: "cbf43926" becomes "CBF43926". It is not
// meant for general text.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    return text;
}

// An independent reference for the program's own SHA-256. The tool prints 64 hex digits, then a
// separator and the path, so the first 64 characters are the digest; they are raised because the
// browser shows its digests in upper case.
std::string Sha256sum(const std::string& path) {
    const auto outcome = platform::RunAndCapture({"sha256sum", path});
    return Upper(outcome.output.substr(0, 64));
}

// Runs the built program as a child that plays the steps and returns its exit code and output. The
// steps travel in the environment, which the child inherits; they are unset afterwards so that
// nothing started later from this test process picks them up.
platform::ProcessOutcome RunProgram(const std::string& steps, std::vector<std::string> arguments) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    arguments.insert(arguments.begin(), BuildProgramFolder() + "tessaro");
    auto outcome = platform::RunAndCapture(arguments);
    ::unsetenv("TESSARO_TEST_STEPS");
    return outcome;
}

// The browser rows of a dump: name -> the list's cells.
std::map<std::string, std::vector<std::string>> DumpedRows(const std::string& dump) {
    std::ifstream in(dump);
    std::map<std::string, std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        // The dump holds other lines too; those that do not start with this prefix are passed
        // over. A dump that cannot be opened gives no rows, so callers check for a known row or
        // the exit code first.
        if (line.rfind("ListViewBrowser[", 0) != 0) continue;
        std::vector<std::string> cells;
        // The part before the first tab is the row's label, not a cell. A line of label, tab,
        // "b1", tab, "9 B" gives the cells "b1" and "9 B". With no tab at all, npos + 1 wraps to 0
        // and the whole line becomes the one cell.
        size_t start = line.find('\t') + 1;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        // The last cell has no tab after it, so the loop above does not take it.
        cells.push_back(line.substr(start));
        rows[cells[0]] = cells;
    }
    return rows;
}

// A folder for the duplicate finder: groups (a1 a2 a3), (b1 b2); c shares a's size and first
// 64 KiB; d shares b's size; e1 and e2 are empty; a sub-folder.
struct DuplicateFixture {
    testing_support::TempFolder temp;
    // Initialized from temp, so it must stay declared after it: members are built in the order of
    // their declaration.
    std::string dir = temp.path() + "dir/";
    DuplicateFixture() {
        const std::string big = Bytes(200000, 1);
        std::string other = big;
        // One flipped bit in the last of the 200000 bytes: c keeps the size and the start of the a
        // files, so a finder that compares only those takes it for a copy, while a full read tells
        // it apart.
        other.back() ^= 1;
        for (const char* name : {"a1", "a2", "a3"})
            temp.Write(std::string("dir/") + name, big);
        temp.Write("dir/b1", "same text");
        temp.Write("dir/b2", "same text");
        temp.Write("dir/c", other);
        // Nine bytes, as in "same text", so that the size alone cannot separate d from b1 and b2.
        temp.Write("dir/d", "diff text");
        temp.Write("dir/e1", "");
        temp.Write("dir/e2", "");
        temp.Write("dir/sub/inner", "x");
    }
};

} // namespace

// The first run covers a full selection, the second a selection of one file with another
// algorithm. The cells are read directly after each trigger, so the command must have finished by
// the time the trigger returns.
TEST(ListChecksums, ChecksumColumnOfAllAndOfSelectedFiles) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string dir = temp.path() + "dir/";
    temp.Write("dir/nine.txt", "123456789");
    temp.Write("dir/big.bin", Bytes(3 << 20, 4));
    temp.Write("dir/empty", "");
    temp.Write("dir/sub/x", "x");
    auto form = ShownProgram({"tessaro", "-ext2open", dir});
    ASSERT_TRUE(form);
    const QString caption = form->windowTitle();

    Trigger(*form, "po_selectall");
    Trigger(*form, "pmcheck");
    auto crc = CellsByName(*form, col::kHash);
    // The standard check value of CRC-32 for the text 123456789, so the result is compared with a
    // known constant and not with the program's own arithmetic.
    EXPECT_EQ(crc["nine.txt"], "CBF43926");
    EXPECT_EQ(crc["empty"], "00000000");
    EXPECT_EQ(crc["sub"], "") << "folders are left to the folder analysis";
    EXPECT_EQ(crc["big.bin"].size(), 8u);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_FALSE(form->state.ListToolRunning);
    // The model must show what the grid holds. Model rows count from 0 and grid rows from 1, so
    // model row 0 is compared with the item named in grid row 1; field 10 of the row text is the
    // checksum.
    EXPECT_EQ(form->browserView->Model().RowText(0).split('\t').value(10).toStdString(),
              CellsByName(*form, col::kHash)[form->browserView->Grid().Cell(1, col::kName)]);

    // SHA-256 of the selection only: the unmarked rows lose their cell.
    form->state.settings.BrowserHashAlgorithm = 12;
    // A reference to the live grid, not a copy: the marks set below through the view are the ones
    // the next command reads.
    const listing::ListingGrid& grid = form->browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        form->browserView->Grid().SetCell(row, col::kSelection,
                                          grid.Cell(row, col::kName) == "big.bin" ? "1" : "0");
    Trigger(*form, "po_checksum");
    crc = CellsByName(*form, col::kHash);
    // Compared with the sha256sum tool, so both the choice of algorithm and the digest itself are
    // checked.
    EXPECT_EQ(crc["big.bin"], Sha256sum(dir + "big.bin"));
    EXPECT_EQ(crc["nine.txt"], "");
    form->close();
}

TEST(ListChecksums, EdonkeyOfOneWholeChunkAddsTheSecondFormToTheAccessColumn) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string dir = temp.path() + "dir/";
    // 9728000 bytes is exactly one eDonkey chunk. The two known forms of this hash part ways only
    // when the size is a whole multiple of the chunk, which is why the size must not be changed.
    temp.Write("dir/chunk", Bytes(9728000, 2));
    temp.Write("dir/small", "abc");
    auto form = ShownProgram({"tessaro", "-ext2open", dir});
    ASSERT_TRUE(form);
    form->state.settings.BrowserHashAlgorithm = 6;
    // Taken before the run, because the second form is appended to this column and the old text is
    // needed to find where it starts.
    const auto accessed = CellsByName(*form, col::kAccessed);
    ComputeListChecksums(*form, "displayed");
    const auto hashes = CellsByName(*form, col::kHash);
    const auto after = CellsByName(*form, col::kAccessed);
    EXPECT_EQ(hashes.at("chunk").size(), 32u);
    // The old text grows by the 10 characters of " / eMule: " and the 32 hex digits of the second
    // hash. The ASSERT stops the test here, so the substr calls below cannot start beyond the end
    // of the text.
    ASSERT_EQ(after.at("chunk").size(), accessed.at("chunk").size() + 10 + 32);
    EXPECT_EQ(after.at("chunk").substr(0, accessed.at("chunk").size() + 10),
              accessed.at("chunk") + " / eMule: ");
    EXPECT_NE(after.at("chunk").substr(accessed.at("chunk").size() + 10), hashes.at("chunk"));
    // Three bytes do not fill a chunk, both forms agree, and the column is left alone.
    EXPECT_EQ(after.at("small"), accessed.at("small"));
    form->close();
}

TEST(Duplicates, FullModeMarksAllButTheLastOfEachGroup) {
    ScratchUser user;
    DuplicateFixture fixture;
    auto form = ShownProgram({"tessaro", "-ext2open", fixture.dir});
    ASSERT_TRUE(form);
    form->state.settings.QuickDeduplication = 0;
    // Armed before the trigger, since the message opens inside it.
    auto message = AcknowledgeNextMessage();
    Trigger(*form, "ButtonDup");
    // The count takes in whole groups, the kept files included: a1, a2, a3 and b1, b2 make 5,
    // although only three of them get a mark below.
    EXPECT_EQ(*message,
              "5 duplicates found; \"size\"/\"checksum\" string is reported in CRC column "
              "for all duplicate candidates found in current directory or search filter");
    const auto keys = CellsByName(*form, col::kHash);
    const auto packed = CellsByName(*form, col::kPacked);
    const std::string aKey = keys.at("a1");
    // The key starts with the size in bytes and a slash, with the checksum after it.
    EXPECT_EQ(aKey.rfind("200000/", 0), 0u) << aKey;
    for (const char* name : {"a2", "a3"})
        EXPECT_EQ(keys.at(name), aKey);
    EXPECT_EQ(keys.at("b1"), keys.at("b2"));
    // Files without a partner get no key, and neither do the two empty files, although their
    // contents are equal.
    for (const char* name : {"c", "d", "e1", "e2", "sub"})
        EXPECT_EQ(keys.at(name), "") << name;
    // D marks the copies to drop. The last of each group, a3 and b2, stays unmarked so that one
    // copy is left when the marked ones are deleted.
    for (const char* name : {"a1", "a2", "b1"})
        EXPECT_EQ(packed.at(name), "D") << name;
    for (const char* name : {"a3", "b2", "c", "d", "e1"})
        EXPECT_NE(packed.at(name), "D") << name;
    EXPECT_EQ(form->browserView->Model().RowText(0).split('\t').value(3).toStdString(),
              packed.at(form->browserView->Grid().Cell(1, col::kName)));
    form->close();
}

// Shows the price of the quick mode: two files that differ in the middle pass for copies, and the
// full mode then rejects the same pair.
TEST(Duplicates, QuickModeTakesTwoPiecesOnly) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string dir = temp.path() + "dir/";
    std::string one = Bytes(100000, 5);
    std::string two = one;
    // Inverting makes each of these 17233 bytes differ, and leaves offsets 0 to 32766 and 50000 to
    // 99999 equal. The quick test finds a match only if its two pieces lie wholly in those equal
    // parts, so the bounds matter.
    for (size_t i = 32767; i <= 49999; ++i)
        two[i] = char(~two[i]);
    temp.Write("dir/one", one);
    temp.Write("dir/two", two);
    auto form = ShownProgram({"tessaro", "-ext2open", dir});
    ASSERT_TRUE(form);
    auto message = AcknowledgeNextMessage();
    Trigger(*form, "po_dedup");
    // Only the part before the semicolon is compared; the rest explains the column and is checked
    // in the full mode test.
    EXPECT_EQ(message->substr(0, message->find(';')),
              "2 possible duplicates found (quick approximate test)");
    EXPECT_EQ(CellsByName(*form, col::kPacked).at("one"), "D");

    form->state.settings.QuickDeduplication = 0;
    message = AcknowledgeNextMessage();
    Trigger(*form, "pmpdup");
    EXPECT_EQ(*message, "0 duplicates found");
    // The mark set by the quick run must be gone, or a file that is no duplicate would still be
    // shown as one.
    EXPECT_NE(CellsByName(*form, col::kPacked).at("one"), "D");
    form->close();
}

TEST(FolderAnalysis, EmptyAndFilledFolders) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string dir = temp.path() + "dir/";
    // Made by itself, because writing files creates only folders that hold something.
    fs::create_directories(dir + "empty");
    temp.Write("dir/full/a", std::string(2000, 'a'));
    temp.Write("dir/full/sub/b", "bb");
    temp.Write("dir/file", "f");
    auto form = ShownProgram({"tessaro", "-ext2open", dir});
    ASSERT_TRUE(form);
    Trigger(*form, "pmpanalyzefolders");
    const auto hashes = CellsByName(*form, col::kHash);
    const auto sizes = CellsByName(*form, col::kSize);
    const auto packed = CellsByName(*form, col::kPacked);
    EXPECT_EQ(hashes.at("empty"), "0 dir(s), 0 file(s), 0 B");
    EXPECT_EQ(packed.at("empty"), "E");
    EXPECT_EQ(sizes.at("empty"), "0 B");
    // The size is 2000 + 2 bytes, the file in the sub-folder included. 2002 / 1024 is 1.955, shown
    // as 1.9: the further digits are cut, not rounded.
    EXPECT_EQ(hashes.at("full"), "1 dir(s), 3 file(s), 1.9 KB");
    EXPECT_NE(packed.at("full"), "E");
    EXPECT_EQ(hashes.at("file"), "");
    form->close();
}

TEST(ListChecksums, ChangingFolderStopsTheRunAndPutsTheCaptionBack) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string dir = temp.path() + "dir/";
    const std::string other = temp.path() + "other/";
    temp.Write("other/o", "o");
    // Large sparse files: much to hash, nothing on the disk.
    fs::create_directories(dir);
    for (int i = 0; i < 16; ++i) {
        // The unnamed stream creates the file and closes it at the end of the statement, so
        // resize_file finds it there. Sixteen files of 64 MiB make 1 GiB to read.
        std::ofstream(dir + "f" + std::to_string(i));
        fs::resize_file(dir + "f" + std::to_string(i), 64u << 20);
    }
    auto form = ShownProgram({"tessaro", "-ext2open", dir});
    ASSERT_TRUE(form);
    form->state.settings.BrowserHashAlgorithm = 17;
    const QString caption = form->windowTitle();
    bool handledDuringRun = false;
    // A timer of zero fires when events are next handled, which here is inside the checksum run
    // below. The flag is noted before the folder changes, since that change is what ends the run.
    // The captured locals outlive the callback because the run does not return before it.
    QTimer::singleShot(0, [&] {
        handledDuringRun = form->state.ListToolRunning;
        form->browserView->BrowsePath(other);
    });
    ComputeListChecksums(*form, "displayed");
    EXPECT_TRUE(handledDuringRun) << "the window handles its events while the files are read";
    EXPECT_FALSE(form->state.ListToolRunning);
    EXPECT_EQ(form->windowTitle(), caption);
    // The interrupted run must not bring the browser back to the folder it started in.
    EXPECT_EQ(form->browser->EditOpenIn->text().toStdString(), other);
    EXPECT_EQ(CellsByName(*form, col::kHash).at("o"), "") << "no late result in the new folder";
    form->close();
}

TEST(EngineChecks, Sha256ReportOfThreeSelectedFilesPassesSha256sum) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string dir = temp.path() + "dir/";
    // One name has a space, so the command line works only if the paths are quoted.
    for (const char* name : {"one", "two words", "three"})
        temp.Write(std::string("dir/") + name, std::string("content of ") + name);
    auto form = ShownProgram({"tessaro", "-ext2open", dir});
    ASSERT_TRUE(form);
    form->state.processOptions.logFlag = 1;
    form->state.settings.ChecksumOptions[1] = 1; // BASE64 does not apply to the saved reports
    Trigger(*form, "po_selectall");
    // The files as selected: the report kiv writes may join the listing while it runs.
    DeletionContext context = MakeDeletionContext(*form);
    // The paths follow in the order of the grid, each in quotes and with a space after it, the
    // last one too; the comparison is exact, so that final space counts.
    std::string expected = EngineCommand(context) + " CHECK HEX SHA256SAVE ON ";
    const listing::ListingGrid& grid = form->browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        expected += "\"" + grid.Cell(row, col::kPath) + "\" ";
    // Worked out before the command starts: the report is named after the first file, and once it
    // joins the listing, row 1 may be another item.
    const std::string report = grid.Cell(1, col::kPath) + ".sha256";
    Trigger(*form, "po_sha256sum");
    ASSERT_FALSE(form->state.processOptions.commandLog.empty());
    EXPECT_EQ(form->state.processOptions.commandLog.back(), expected);

    // kiv runs on by itself and writes the report beside the first file.
    // The report is whole once every file it names checks.
    platform::ProcessOutcome check;
    // The command returns before kiv is done, so the report is polled for. The outcome is kept
    // outside the lambda, so a report that never checks shows the last output of sha256sum below.
    testing_support::WaitUntil([&] {
        if (!fs::exists(report)) return false;
        check = platform::RunAndCapture({"sha256sum", "-c", report}, {}, dir);
        return check.exitCode == 0;
    });
    ASSERT_TRUE(fs::exists(report));
    EXPECT_EQ(check.exitCode, 0) << check.output;

    // Only a focused item and no selection: nothing is started.
    const size_t started = form->state.processOptions.commandLog.size();
    // The selection lives in two places, the grid's marks and the list's own selection; both are
    // cleared, so that just the focus is left.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        form->browserView->Grid().SetCell(row, col::kSelection, "0");
    form->browser->ListViewBrowser->clearSelection();
    Trigger(*form, "po_md5sum");
    EXPECT_EQ(form->state.processOptions.commandLog.size(), started);
    form->close();
}

// The check file of an item of an open archive goes beside the archive, or where that folder
// takes no file, into the folder the user picks; never among the item copies of the work folder,
// where it would pass for an edit of the archive (and be asked about, or added to it).
TEST(EngineChecks, ChecksumFileOfAnArchiveItemGoesBesideTheArchive) {
    ScratchUser user;
    testing_support::SmallTmpfs disk("1m");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    const std::string dir = user.root().path() + "w/";
    fs::create_directories(dir + "src");
    fs::create_directories(dir + "picked");
    std::ofstream(dir + "src/a.txt") << "alpha\n";
    // Run inside src so that the line names the bare a.txt, as the check file of an archive item
    // is expected to do.
    const std::string sum = platform::RunAndCapture({"sha256sum", "a.txt"}, {}, dir + "src").output;
    // 64 hex digits, 2 separator characters, the 5 of "a.txt" and the newline: 72 in all. A failed
    // tool is caught here and not taken as the expected text.
    ASSERT_EQ(sum.size(), 64u + 2 + 5 + 1) << sum;
    struct Case {
        const char* what;
        std::string folder;   // where the archive lies
        bool readOnly;        // that folder takes no new file
        std::string reported; // where the check file is expected
    };
    const std::vector<Case> cases = {
        {"a folder that takes files", dir, false, dir},
        {"a read-only folder", disk.path(), true, dir + "picked/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = c.folder + "arc.7z";
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", archive, "a.txt"}, {}, dir + "src")
                      .exitCode,
                  0);
        // Only after the archive is written, as the disk takes nothing from then on. A read-only
        // mount also refuses root, which folder permissions would not.
        if (c.readOnly) {
            ASSERT_EQ(platform::RunAndCapture({"mount", "-o", "remount,ro", disk.path()}).exitCode,
                      0);
        }
        const std::string bytes = ReadText(archive);
        // The file step holds the answer for a folder dialog. It is given in both cases, but the
        // check file is expected in picked only where the archive's folder refuses it.
        const ProgramEnd ended =
            RunToEnd({.arguments = {"-ext2open", archive},
                      .folder = dir,
                      .steps = "waitfor ListViewBrowser[0]; click ListViewBrowser[0]; file " + dir +
                               "picked/; click po_sha256sum; waitfor file " + c.reported +
                               "a.txt.sha256; close"});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        // This question would mean that the check file had been taken for an edit of the opened
        // item.
        EXPECT_EQ(ended.errors.find("Previewed file has been modified"), std::string::npos)
            << ended.errors;
        EXPECT_EQ(ReadText(c.reported + "a.txt.sha256"), sum);
        EXPECT_EQ(ReadText(archive), bytes) << "the archive is left as it was";
        fs::remove(c.reported + "a.txt.sha256");
    }
}

TEST(EngineChecks, CompareStartsKivWithTheChosenFile) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string dir = temp.path() + "dir/";
    temp.Write("dir/a", "same");
    // Kept outside the browsed folder, so that selecting everything there gives the one file a.
    const std::string chosen = temp.Write("b", "same");
    // The engine's report is taken by an opener that ends well, so no message waits for an answer.
    testing_support::ScopedVariable opener("TESSARO_OPENER", "/bin/true");
    auto form = ShownProgram({"tessaro", "-ext2open", dir});
    ASSERT_TRUE(form);
    form->state.processOptions.logFlag = 1;
    // From here on file dialogs are answered from the queue and do not wait for a user; an empty
    // answer stands for Cancel.
    scripted_run::Activate();
    Trigger(*form, "po_selectall");
    scripted_run::QueueFileAnswer("");
    Trigger(*form, "po_compare");
    EXPECT_TRUE(form->state.processOptions.commandLog.empty()) << "a cancelled dialog ends it";
    scripted_run::QueueFileAnswer(chosen);
    Trigger(*form, "po_compare");
    DeletionContext context = MakeDeletionContext(*form);
    // Exactly one command: the cancelled attempt has added none.
    ASSERT_EQ(form->state.processOptions.commandLog.size(), 1u);
    EXPECT_EQ(form->state.processOptions.commandLog.back(),
              EngineCommand(context) + " COMPARE \"" + dir + "a\" \"" + chosen + "\"");
    form->close();
}

TEST(ListChecksums, FromOutsideWithTheTestSteps) {
    ScratchUser user;
    DuplicateFixture fixture;
    const std::string checksums = fixture.temp.path() + "checksums.txt";
    auto run = RunProgram("click po_selectall; click pmcheck; dump " + checksums + "; close",
                          {"-ext2open", fixture.dir});
    // Checked before the dump is read, because a step that failed could leave it missing or
    // incomplete.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto rows = DumpedRows(checksums);
    ASSERT_EQ(rows.count("b1"), 1u);
    EXPECT_EQ(rows["b1"].at(10), rows["b2"].at(10));
    EXPECT_EQ(rows["b1"].at(10).size(), 8u);
    EXPECT_EQ(rows["e1"].at(10), "00000000");
    // The two files differ in a single bit, and CRC-32 gives different values for any such pair of
    // equal length.
    EXPECT_NE(rows["a1"].at(10), rows["c"].at(10));

    const std::string duplicates = fixture.temp.path() + "duplicates.txt";
    run = RunProgram("click ButtonDup; waitfor FormDlg/bok; click bok; dump " + duplicates +
                         "; close",
                     {"-ext2open", fixture.dir});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    rows = DumpedRows(duplicates);
    // The quick mode (the default) reads two pieces: c, which differs only in its last byte,
    // passes for a copy of the a files and is the one kept.
    for (const char* name : {"a1", "a2", "a3", "b1"})
        EXPECT_EQ(rows[name].at(3), "D") << name;
    // b2 is the last of its pair and c the last of the four that look alike, so both are kept; d
    // has the size of the b files but other text.
    for (const char* name : {"b2", "c", "d"})
        EXPECT_NE(rows[name].at(3), "D") << name;
}

} // namespace checksum_commands_tests
