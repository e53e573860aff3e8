/*
 * Compares two ways of opening an archive with the 7zz of the system: separate runs for the
 * pre-scan, the top-level view and the encryption probe, against OpenSevenZipArchive, which takes
 * all three from one technical listing. Each Opening keeps its own tables, state, runner and
 * hooks; Compare drives one for each way, and ExpectSame checks their tables, state and messages.
 * Further tests skip the opening and feed listing text, from 7zz or written by hand, straight to
 * the converter, sink, capture and verdict. For output caps, the yardstick is the text cut after
 * cap + 1 bytes.
 */
#include "ListingTestSupport.h"
#include "listing/EncryptionProbe.h"
#include "listing/ListCommands.h"
#include "listing/ListingRunner.h"
#include "listing/SharedListing.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Opening a 7z archive with one technical listing gives what the plain pre-scan, the browse
// listing of the top level and the encryption probe gave, each from a run of its own.
namespace one_listing_tests {

using namespace listing;
using listing_test::SevenZip;
using listing_test::ToolOutput;
using Cells = std::vector<std::string>;

namespace {

// Every cell of every row, row by row.
Cells AllCells(const ListingGrid& grid) {
    // Each cell carries its place, as in "2:0 text" for row 2, column 0, so a failed comparison
    // shows where the grids differ, and a missing row shortens the list.
    Cells cells;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        for (int column = 0; column < column::kCount; ++column)
            cells.push_back(std::to_string(row) + ":" + std::to_string(column) + " " +
                            grid.Cell(row, column));
    return cells;
}

Cells PathList(const ArchivePathList& paths) {
    Cells cells;
    for (size_t row = 1; row < paths.RowCount(); ++row)
        cells.emplace_back(paths.Path(row));
    return cells;
}

// One opening of an archive: its own model, runner and lister, with the 7zz of the system.
struct Opening {
    // The order of the members matters, as they are built in it: run is given tables, state,
    // options, stdinText and processOptions, and lister is given run, settings and backendState.
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    ArchiverStdinText stdinText;
    ProcessOptions processOptions;
    ListingRunner run{tables, state, options, stdinText, processOptions};
    Settings settings;
    BackendChoiceState backendState;
    ArchiveLister lister{run, settings, backendState};
    OpeningHooks hooks;
    OpeningState opening;
    Cells messages;

    Opening(const std::string& archive, const std::string& password) {
        settings.UseSystem7z = 1;
        settings.SevenZipAlias = "7zz";
        lister.tools.UseSystem7z = 1;
        lister.tools.SevenZipAlias = "7zz";
        lister.input.archive = archive;
        lister.input.password = password;
        run.backendKey = backend::kSevenZip;
        processOptions.logFlag = 1;
        // Infos and warnings go into one list as they come, so comparing messages checks their
        // order as well. The hooks hold this, so an Opening must stay where it was built and be
        // neither copied nor moved.
        run.hooks.showInfo = [this](const std::string& text) { messages.push_back(text); };
        run.hooks.showWarning = [this](const std::string& text) { messages.push_back(text); };
        // The view as the window lists it: the top level in the browse view.
        hooks.switchToBrowseView = [this] { ListTopLevel(); };
    }
    void ListTopLevel() {
        lister.input.includeFilter = "*";
        lister.input.excludeFilter = "*/*";
        ListWithSevenZipOrRar(lister, "browse");
    }
    // The opening as it was: the plain pre-scan, the browse view and the probe, three runs.
    int ThreeRuns() {
        PrescanArchive(lister, hooks, opening);
        ApplyArchiveBrowserStyle(lister, hooks, opening);
        ListTopLevel();
        ProbeHooks probeHooks;
        // With no password the placeholder is sent, so the tool finds an answer on its standard
        // input instead of waiting for one, and the command line carries no password.
        ArchiverStdinText pending{password().empty() ? kNoPasswordPlaceholder : password(), false};
        const ProbeOutcome outcome = RunProbeListing(
            "7zz l -slt -bb0 -bse0 -bsp0 \"" + lister.input.archive + "\"", StdinPayload(pending),
            ListingOutputCap(settings.BrowserSpeedLevel), processOptions, probeHooks);
        // Turned into 1 or 0 to match OpeningProbeVerdict, which Compare checks against it.
        return JudgeProbeListing("UN7Z", lister.input.archive, outcome, "un7z") ? 1 : 0;
    }
    const std::string& password() const { return lister.input.password; }
};

// Both openings show, index and judge alike.
void ExpectSame(const Opening& three, const Opening& one, const std::string& label) {
    SCOPED_TRACE(label);
    EXPECT_EQ(AllCells(one.tables.StringGridList), AllCells(three.tables.StringGridList));
    EXPECT_EQ(AllCells(one.tables.StringGridAddressAllFolders),
              AllCells(three.tables.StringGridAddressAllFolders));
    EXPECT_EQ(AllCells(one.tables.StringGridAddressOmittedFolders),
              AllCells(three.tables.StringGridAddressOmittedFolders));
    EXPECT_EQ(AllCells(one.tables.StringGridAddressAllFoldersContent),
              AllCells(three.tables.StringGridAddressAllFoldersContent));
    EXPECT_EQ(PathList(one.tables.StringGridArchive), PathList(three.tables.StringGridArchive));
    // a is the reference and b the opening under test. A field that an opening sets in
    // ListingState is compared only if it is listed here, so a new one needs a line of its own.
    const ListingState& a = three.state;
    const ListingState& b = one.state;
    EXPECT_EQ(b.summaryText, a.summaryText);
    EXPECT_EQ(b.modeLabel, a.modeLabel);
    EXPECT_EQ(b.ListingNotice, a.ListingNotice);
    EXPECT_EQ(b.currentLevel, a.currentLevel);
    EXPECT_EQ(b.preScanEntryCount, a.preScanEntryCount);
    EXPECT_EQ(b.emptyListing, a.emptyListing);
    EXPECT_EQ(b.encrypted, a.encrypted);
    EXPECT_EQ(b.archiveInformationText, a.archiveInformationText);
    EXPECT_EQ(b.ArchiveTypeAndMethod, a.ArchiveTypeAndMethod);
    EXPECT_EQ(b.ListingWarnings, a.ListingWarnings);
    EXPECT_EQ(b.ListingErrors, a.ListingErrors);
    EXPECT_EQ(b.errorsLabelVisible, a.errorsLabelVisible);
    EXPECT_EQ(b.headerLineCount, a.headerLineCount);
    EXPECT_EQ(b.ArchiveRootFolder, a.ArchiveRootFolder);
    EXPECT_EQ(b.FolderSizesReady, a.FolderSizesReady);
    EXPECT_EQ(b.OmittedFoldersFound, a.OmittedFoldersFound);
    EXPECT_EQ(one.opening.statusInformationText, three.opening.statusInformationText);
    EXPECT_EQ(one.messages, three.messages);
}

class OneListing : public ::testing::Test {
protected:
    // docs/img/deeper gives a third folder level, top.txt a file at the root, and empty/.keep a
    // file of no bytes.
    void SetUp() override {
        folder.Write("docs/img/a.txt", "hello\n");
        folder.Write("docs/img/deeper/c.txt", "sea\n");
        folder.Write("docs/b.txt", "bee bee\n");
        folder.Write("top.txt", "top\n");
        folder.Write("empty/.keep", "");
    }
    // Opens the archive both ways and compares; the number of 7z runs of the new way.
    void Compare(const std::string& name, const std::string& password) {
        const std::string archive = folder / name;
        Opening three(archive, password);
        const int verdict = three.ThreeRuns();
        EXPECT_EQ(three.processOptions.commandLog.size(), 3u) << name;

        Opening one(archive, password);
        OpenSevenZipArchive(one.lister, one.hooks, one.opening);
        ExpectSame(three, one, name + " with password \"" + password + "\"");
        EXPECT_EQ(one.state.OpeningProbeVerdict, verdict) << name;
        EXPECT_EQ(one.state.OpeningProbeArchive, archive);
        // ASSERT rather than EXPECT, as the next lines read commandLog[0].
        ASSERT_EQ(one.processOptions.commandLog.size(), 1u) << name;
        const std::string& command = one.processOptions.commandLog[0];
        EXPECT_NE(command.find(" -slt"), std::string::npos);
        // The one run has to list everything, so it includes all and excludes nothing; the top
        // level is picked out of its output instead.
        EXPECT_NE(command.find("\"-ir!*\""), std::string::npos);
        EXPECT_EQ(command.find("-x!"), std::string::npos);
        // The password must not show up in the command. With none given, the check is for the word
        // nocrypt instead, since an empty search string is found in any text and the check would
        // fail.
        EXPECT_EQ(command.find(password.empty() ? "nocrypt" : password), std::string::npos);
        EXPECT_FALSE(one.run.recorded.has_value());
    }
    testing_support::TempFolder folder;
};

} // namespace

TEST_F(OneListing, NestedArchivesShowTheSameAsThreeRuns) {
    // Packed by folder name, nested.7z holds entries for the folders themselves as well as for the
    // files.
    SevenZip(folder, {"a", "nested.7z", "docs", "top.txt", "empty"});
    // Files only: the folders are implied by the paths (the index adds them).
    SevenZip(folder, {"a", "implied.7z", "docs/img/a.txt", "docs/b.txt", "top.txt"});
    SevenZip(folder, {"a", "-tzip", "nested.zip", "docs", "top.txt"});
    SevenZip(folder, {"a", "-ttar", "nested.tar", "docs", "top.txt"});
    for (const char* name : {"nested.7z", "implied.7z", "nested.zip", "nested.tar"})
        Compare(name, "");
}

TEST_F(OneListing, PasswordsAndEncryptedTablesShowTheSameAsThreeRuns) {
    // files.7z encrypts the contents alone, so its names and Encrypted lines can be read without a
    // password. In table.7z, -mhe=on encrypts the table too, so a missing or wrong password gives
    // no item list. The space in the password stays inside one argument, as the arguments are
    // passed as a list.
    SevenZip(folder, {"a", "-pSecret pw", "files.7z", "docs", "top.txt"});
    SevenZip(folder, {"a", "-mhe=on", "-pSecret pw", "table.7z", "docs", "top.txt"});
    const struct {
        const char* archive;
        const char* password;
        int verdict;
    } cases[] = {{"files.7z", "", 1},
                 {"files.7z", "Secret pw", 1},
                 {"table.7z", "", 1},
                 {"table.7z", "wrong", 1},
                 {"table.7z", "Secret pw", 1}};
    for (const auto& c : cases) {
        Compare(c.archive, c.password);
        // Compare shows only that both ways agree; a fresh opening checks the verdict against the
        // value written in the table.
        Opening one(folder / c.archive, c.password);
        OpenSevenZipArchive(one.lister, one.hooks, one.opening);
        EXPECT_EQ(one.state.OpeningProbeVerdict, c.verdict) << c.archive << " " << c.password;
    }
    // Nothing to hide: not encrypted.
    SevenZip(folder, {"a", "open.7z", "docs"});
    Opening open(folder / "open.7z", "");
    OpenSevenZipArchive(open.lister, open.hooks, open.opening);
    EXPECT_EQ(open.state.OpeningProbeVerdict, 0);
}

TEST_F(OneListing, ACopyInTheWorkFolderIsCaptionedAsTheArchiveItCameFrom) {
    SevenZip(folder, {"a", "-ttar", "m.tar", "docs", "top.txt"});
    const std::string copy = folder / "m.tar";
    const std::string shown = "/home/user/m.tar.gz";
    // The one technical listing and the plain pre-scan each name the archive in the caption.
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain pre-scan" : "one listing");
        Opening o(copy, "");
        // Tells the state, before anything is opened, that copy is to be shown under the other
        // path. The first caption must then name that path, and no caption may contain the path of
        // the copy.
        SetNestedArchive(o.state, copy, shown);
        Cells captions;
        o.hooks.setCaption = [&captions](const std::string& text) { captions.push_back(text); };
        if (plain)
            PrescanArchive(o.lister, o.hooks, o.opening);
        else
            OpenSevenZipArchive(o.lister, o.hooks, o.opening);
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.front(), "Open " + shown + "...");
        for (const std::string& caption : captions)
            EXPECT_EQ(caption.find(copy), std::string::npos) << caption;
    }
}

TEST_F(OneListing, NoArchiveAtAllFailsAlike) {
    // 3000 copies of one byte lack the 7z signature, so 7zz cannot open the file. Compare still
    // asks for exactly one run of the new opening, so the failure must not start a second one.
    folder.Write("junk.7z", std::string(3000, '\x5a'));
    Compare("junk.7z", "");
}

TEST_F(OneListing, PlainTextIsWhat7zPrintsPlainly) {
    SevenZip(folder, {"a", "nested.7z", "docs", "top.txt", "empty"});
    SevenZip(folder, {"a", "-tzip", "nested.zip", "docs", "top.txt"});
    SevenZip(folder, {"a", "-ttar", "nested.tar", "docs", "top.txt"});
    for (const char* name : {"nested.7z", "nested.zip", "nested.tar"}) {
        const std::string archive = folder / name;
        const std::string plain = ToolOutput({"7zz", "l", archive, "-ir!*"});
        const std::string tech = ToolOutput({"7zz", "l", "-slt", archive, "-ir!*"});
        // The converter takes the technical lines one at a time and appends plain text to made;
        // Finish has to be called before made is compared.
        TechToPlainText converter;
        std::string made;
        for (std::string_view line : SplitLineViews(tech))
            converter.Line(line, made);
        converter.Finish(made);
        EXPECT_TRUE(converter.Regular());
        // All but the totals line, whose date 7z takes from the newest item.
        const size_t end = plain.rfind('\n', plain.size() - 2);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(made.substr(0, end + 1), plain.substr(0, end + 1)) << name;
    }
}

// Under the output cap the pre-scan reads as much of the plain text as a capped plain run reads.
TEST_F(OneListing, PrescanStopsWhereTheCappedPlainRunStops) {
    SevenZip(folder, {"a", "nested.7z", "docs", "top.txt", "empty"});
    const std::string archive = folder / "nested.7z";
    const std::string plain = ToolOutput({"7zz", "l", archive, "-ir!*"});
    const std::string tech = ToolOutput({"7zz", "l", "-slt", archive, "-ir!*"});
    const size_t title = plain.find("   Date");
    ASSERT_NE(title, std::string::npos);
    // A step of 17 makes the cut fall at varying places within the lines. The caps end 100 bytes
    // short of the text, so each of them is exceeded.
    for (uint64_t cap = title + 130; cap < plain.size() - 100; cap += 17) {
        SCOPED_TRACE(cap);
        ListingTables expectedTables, madeTables;
        ListingState expectedState, madeState;
        ListingOptions options;
        SevenZipListParser expected(expectedTables, expectedState, options, ListingMode::Silent);
        // A capped run reads one byte more than the cap, which is how going over it shows; the
        // reference parser gets just those cap + 1 bytes.
        expected.Feed(std::string_view(plain).substr(0, cap + 1));
        expected.Finish();

        OpeningListing opening;
        opening.cap = cap;
        OpeningListingSink sink(madeTables, madeState, options, opening);
        // Chunks of 100 bytes cut lines in two, so the sink has to join the pieces across calls.
        // It is fed the whole technical text and must work out where the plain text would have
        // stopped.
        for (size_t at = 0; at < tech.size(); at += 100)
            sink.Feed(std::string_view(tech).substr(at, 100));
        sink.Finish();
        EXPECT_TRUE(sink.PlainCapExceeded());
        EXPECT_EQ(AllCells(madeTables.StringGridList), AllCells(expectedTables.StringGridList));
        EXPECT_EQ(AllCells(madeTables.StringGridAddressAllFolders),
                  AllCells(expectedTables.StringGridAddressAllFolders));
        EXPECT_EQ(madeState.summaryText, expectedState.summaryText);
        EXPECT_EQ(madeState.preScanEntryCount, expectedState.preScanEntryCount);
    }
}

// Items the pre-scan takes as fields give the rows their plain lines give, awkward records
// included: sizes wider than their column, no date, no attributes, an empty path, a path ending
// in CR, names masked, and every cap that cuts the text somewhere.
TEST_F(OneListing, PrescanRowsEqualThoseOfThePlainText) {
    // docs has a time with a fraction; big.bin is too wide in its size and packed.bin in its
    // packed size. The odd record has an extra space before its size, an empty packed size and a
    // date of a year alone. deep/er/c.txt brings folders that have no records of their own, and
    // the closing Warnings line is not an item.
    const std::string tech = "\n7-Zip banner\n\nListing archive: x.7z\n\n--\nPath = x.7z\n"
                             "Type = 7z\nMethod = LZMA2:24\n\n----------\n"
                             "Path = docs\nFolder = +\nSize = 0\nPacked Size = 0\n"
                             "Modified = 2024-01-02 03:04:05.1234567\n\n"
                             "Path = docs/a.txt\nSize = 5\nPacked Size = 3\n"
                             "Modified = 2024-01-02 03:04:05\nAttributes = RHSA -rw-r--r--\n\n"
                             "Path = docs/big.bin\nSize = 1234567890123\nPacked Size = 12\n"
                             "Attributes = A\n\n"
                             "Path = docs/packed.bin\nSize = 7\nPacked Size = 99999999999999\n\n"
                             "Path = caf\xc3\xa9/odd\r\r\nSize =  12\nPacked Size = \n"
                             "Modified = 2024\nAttributes = D drwxr-xr-x\n\n"
                             "Path = \nSize = 1\n\n"
                             "Path = deep/er/c.txt\nSize = 4\nPacked Size = 4\n"
                             "Modified = 2024-05-06 07:08:09\nAttributes = A -rw-r--r--\n\n"
                             "Warnings: 1\n";
    std::string plain;
    TechToPlainText converter;
    for (std::string_view line : SplitLineViews(tech))
        converter.Line(line, plain);
    converter.Finish(plain);
    ASSERT_TRUE(converter.Regular());
    const size_t title = plain.find("   Date");
    ASSERT_NE(title, std::string::npos);
    for (const unsigned char encoding : {1, 0}) {
        // Starting at the title covers cuts in the header lines ahead of the first row, and the
        // step of 5 then moves the cut through the rows.
        for (uint64_t cap = title; cap <= plain.size() + 1; cap += 5) {
            const uint64_t shownCap = cap > plain.size() ? 0 : cap; // past the end: no cap
            SCOPED_TRACE("cap " + std::to_string(shownCap) + " encoding " +
                         std::to_string(encoding));
            ListingTables expectedTables, madeTables;
            ListingState expectedState, madeState;
            ListingOptions options;
            options.nameEncoding = encoding;
            SevenZipListParser expected(expectedTables, expectedState, options,
                                        ListingMode::Silent);
            expected.Feed(shownCap == 0 ? std::string_view(plain)
                                        : std::string_view(plain).substr(0, shownCap + 1));
            expected.Finish();

            OpeningListing opening;
            opening.cap = shownCap;
            OpeningListingSink sink(madeTables, madeState, options, opening);
            for (size_t at = 0; at < tech.size(); at += 7)
                sink.Feed(std::string_view(tech).substr(at, 7));
            // The cap and line counts are read between EndOfOutput and Finish; the tables are
            // compared only after Finish.
            sink.EndOfOutput();
            // A cap equal to the size of the text is not exceeded; that takes at least one byte
            // more.
            EXPECT_EQ(sink.PlainCapExceeded(), shownCap != 0 && plain.size() > shownCap);
            EXPECT_EQ(sink.PlainLines(),
                      SplitLineViews(shownCap == 0
                                         ? std::string_view(plain)
                                         : std::string_view(plain).substr(0, shownCap + 1))
                          .size());
            sink.Finish();
            EXPECT_EQ(AllCells(madeTables.StringGridList), AllCells(expectedTables.StringGridList));
            EXPECT_EQ(AllCells(madeTables.StringGridAddressAllFolders),
                      AllCells(expectedTables.StringGridAddressAllFolders));
            EXPECT_EQ(PathList(madeTables.StringGridArchive),
                      PathList(expectedTables.StringGridArchive));
            EXPECT_EQ(madeState.summaryText, expectedState.summaryText);
            EXPECT_EQ(madeState.preScanEntryCount, expectedState.preScanEntryCount);
            EXPECT_EQ(madeState.headerLineCount, expectedState.headerLineCount);
            EXPECT_EQ(madeState.ArchiveTypeAndMethod, expectedState.ArchiveTypeAndMethod);
        }
    }
}

// The probe stopped at the output cap judged a large archive encrypted (its listing failed). The
// opening reads the whole listing whatever the cap, so its verdict is that of the whole text.
TEST_F(OneListing, VerdictReadsTheWholeListingWhateverTheCap) {
    SevenZip(folder, {"a", "open.7z", "docs", "top.txt"});
    SevenZip(folder, {"a", "-pSecret", "files.7z", "docs", "top.txt"});
    for (const auto& [name, encrypted] :
         std::vector<std::pair<std::string, bool>>{{"open.7z", false}, {"files.7z", true}}) {
        const std::string tech = ToolOutput({"7zz", "l", "-slt", folder / name, "-ir!*"});
        ListingTables tables;
        ListingState state;
        ListingOptions options;
        OpeningListing opening;
        opening.cap = 100; // far below the listing
        OpeningListingSink sink(tables, state, options, opening);
        sink.Feed(tech);
        sink.Finish();
        EXPECT_TRUE(sink.PlainCapExceeded());
        // The plain side passes its cap of 100 early, yet the verdict goes on to the last
        // technical line. The exit code 0 stands for a listing that succeeded, so the item lines
        // decide.
        EXPECT_EQ(opening.verdict.Encrypted(0, true), encrypted) << name;
    }
}

// The top level the view keeps is what 7z prints for the top level.
TEST_F(OneListing, TopLevelIsWhat7zPrintsForTheTopLevel) {
    SevenZip(folder, {"a", "nested.7z", "docs", "top.txt", "empty"});
    const std::string archive = folder / "nested.7z";
    // For the reference, 7zz itself leaves out the paths with a slash; the capture has to get the
    // same bytes out of the full listing.
    const std::string top = ToolOutput({"7zz", "l", "-slt", archive, "-x!*/*", "-ir!*"});
    const std::string tech = ToolOutput({"7zz", "l", "-slt", archive, "-ir!*"});
    TopLevelCapture capture(0);
    for (std::string_view line : SplitLineViews(tech))
        capture.Line(line);
    capture.Finish();
    EXPECT_TRUE(capture.Usable());
    EXPECT_EQ(capture.Output(), top);
    // Under a cap: the first cap + 1 bytes.
    TopLevelCapture capped(200);
    for (std::string_view line : SplitLineViews(tech))
        capped.Line(line);
    capped.Finish();
    EXPECT_TRUE(capped.CapExceeded());
    EXPECT_EQ(capped.Output(), top.substr(0, 201));
}

// The probe's rules, line by line: the separator must come before the last line, and the last
// line does not count.
TEST(OneListingVerdict, FollowsTheProbeRules) {
    // With no separator in the text, as in the first four cases, the result follows
    // headerEncryption whatever the exit code. A separator that is the last line gives encrypted
    // even without header encryption. "Encrypted = +" counts when an empty line follows it, but
    // not as the last line itself. A 7zAES method counts after the separator, where the items are
    // described, and not before it.
    const struct {
        const char* text;
        int exitCode;
        bool headerEncryption;
        bool encrypted;
    } cases[] = {
        {"", 0, true, true},
        {"", 0, false, false},
        {"a\n", 2, true, true},
        {"a\n", 2, false, false},
        {"--\n----------\n", 0, false, true}, // the separator is the last line
        {"--\n----------\nPath = a\nEncrypted = -\n\n", 0, false, false},
        {"--\n----------\nPath = a\nEncrypted = +\n\n", 0, false, true},
        {"--\n----------\nPath = a\nEncrypted = +", 0, false, false},      // the last line
        {"--\nMethod = 7zAES\n----------\nPath = a\n\n", 0, false, false}, // before it
        {"--\n----------\nPath = a\nMethod = LZMA2 7zAES:19\n\n", 0, false, true},
    };
    for (const auto& c : cases) {
        TechListVerdict verdict;
        for (std::string_view line : SplitLineViews(c.text))
            verdict.Line(line);
        EXPECT_EQ(verdict.Encrypted(c.exitCode, c.headerEncryption), c.encrypted) << c.text;
        // The same text also goes through the judge of the separate probe, which gets the archive
        // name instead of the flag: x.7z for true, x.zip for false. Both must give the same
        // answer.
        ProbeOutcome outcome;
        outcome.started = true;
        outcome.exitCode = c.exitCode;
        outcome.output = c.text;
        EXPECT_EQ(JudgeProbeListing("UN7Z", c.headerEncryption ? "x.7z" : "x.zip", outcome, "un7z"),
                  c.encrypted)
            << c.text;
    }
}

// Only a browse view of the top level of an archive 7z lists technically is served this way.
TEST_F(OneListing, OtherOpeningsListAsBefore) {
    SevenZip(folder, {"a", "nested.7z", "docs", "top.txt"});
    SevenZip(folder, {"a", "-txz", "single.xz", "top.txt"});
    // runs leaves out the extra listing of a flat view: style 1 expects 1 + 1 commands, the first
    // without -slt. single.xz expects two runs and a plain listing first, so it does not take the
    // one-listing path. The speed levels 0, 3 and 5 must not change the count for nested.7z.
    const struct {
        const char* archive;
        uint8_t style;
        uint8_t speed;
        size_t runs;
        bool tech;
    } cases[] = {{"nested.7z", 0, 3, 1, true},
                 {"nested.7z", 1, 3, 1, false},
                 {"nested.7z", 0, 0, 1, true},
                 {"nested.7z", 0, 5, 1, true},
                 {"single.xz", 0, 3, 2, false}};
    for (const auto& c : cases) {
        Opening one(folder / c.archive, "");
        one.settings.ArchiveBrowserStyle = c.style;
        one.settings.BrowserSpeedLevel = c.speed;
        one.run.settings.speedOptimization = c.speed;
        // The flat view shows all levels, so the exclude filter is cleared; ListTopLevel sets one
        // on the same input. The lambda refers to one, which outlives the opening below.
        one.hooks.showFlatListing = [&one] {
            one.lister.input.includeFilter = "*";
            one.lister.input.excludeFilter.clear();
            ListWithSevenZipOrRar(one.lister, "flat");
        };
        OpenSevenZipArchive(one.lister, one.hooks, one.opening);
        ASSERT_FALSE(one.processOptions.commandLog.empty());
        EXPECT_EQ(one.processOptions.commandLog.size(), c.runs + (c.style == 1 ? 1 : 0))
            << c.archive << " style " << int(c.style) << " speed " << int(c.speed);
        EXPECT_EQ(one.processOptions.commandLog[0].find(" -slt") != std::string::npos, c.tech)
            << c.archive << " style " << int(c.style) << " speed " << int(c.speed);
    }
}

} // namespace one_listing_tests
