/*
 * Opens archives through ArchiveBrowser and checks the rows, summary and mode it leaves in the
 * tables and state. The ArchiveOpening tests use Opening, which replaces the window by hooks that
 * write down their calls; the archives come from real command-line tools or are written by hand.
 * The ArchiveViewRules tests call the rules for inner tars, masks and merged folders directly, on
 * values and grids filled by hand. Row 0 of a grid is the header, so data starts at row 1 and
 * RowCount is one more than the number of items.
 */
#include "listing/ArchiveBrowser.h"

#include "ListingTestSupport.h"
#include "listing/SortKeys.h"
#include "platform/RunJournal.h"
#include "util/WorkFolderItems.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace archive_browser_tests {

using namespace listing;
using listing_test::ColumnCells;
using listing_test::ToolOutput;
using Cells = std::vector<std::string>;

namespace {

// The opening routine with the window's parts recorded, the real tools linked in the build's
// res/bin and the real kiv program beside the test build.
struct Opening {
    // The first four members are handed to browser, so they have to be declared before it: members
    // are built in the order of declaration and destroyed in reverse.
    ListingTables tables;
    ListingState state;
    Settings settings;
    ProcessOptions processOptions;
    ArchiveBrowser browser{tables, state, settings, processOptions};
    testing_support::TempFolder folder;
    // Hook calls in the order they came, with a path after a space, as in "browsePath /x/";
    // messages holds the texts shown, led by info, warning or ask.
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    bool answerYes = false;
    std::string addListFolder;

    // Sets up the folders and hooks. The hooks hold a pointer to this object, so an Opening must
    // stay where it was built; the hooks of a copy would still write into the first one's lists.
    Opening() {
        browser.tools.BinFolder = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
        browser.tools.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
        browser.workFolder = folder / "work/";
        std::filesystem::create_directories(browser.workFolder);
        settings.InitialBrowserFolder = folder.path();
        ArchiveBrowserHooks& h = browser.hooks;
        // Copied into the hooks that use it, which keeps them valid after the constructor has
        // returned.
        auto note = [this](const std::string& what) { calls.push_back(what); };
        h.showListing = [note] { note("showListing"); };
        h.showInfo = [this](const std::string& m) { messages.push_back("info: " + m); };
        h.showWarning = [this](const std::string& m) { messages.push_back("warning: " + m); };
        h.askYesNo = [this](const std::string& m) {
            messages.push_back("ask: " + m);
            return answerYes;
        };
        h.browsePath = [note](const std::string& path) { note("browsePath " + path); };
        h.addListFolder = [this] { return addListFolder; };
        h.openItem = [note](bool asArchive) { note(asArchive ? "openItem archive" : "openItem"); };
        h.hideMainWindow = [note] { note("hideMainWindow"); };
        h.saveAndRestart = [note] { note("saveAndRestart"); };
        h.clearPasswordFields = [note] { note("clearPasswordFields"); };
        h.addRecentArchive = [note](const std::string& path) { note("recent " + path); };
    }

    bool Called(const std::string& what) const {
        return std::find(calls.begin(), calls.end(), what) != calls.end();
    }
    int Count(const std::string& what) const {
        return int(std::count(calls.begin(), calls.end(), what));
    }
    // Goes in by way of dialogFileName, which has to be set before OpenArchiveOrFolder runs;
    // OpenPath takes the path directly.
    void Open(const std::string& path) {
        browser.browse.dialogFileName = path;
        browser.OpenArchiveOrFolder();
    }
    Cells Paths() const { return ColumnCells(tables.StringGridList, column::kPath); }
};

// Runs the command inside the folder, so relative names in it resolve there. A failed assertion
// here ends this helper, not the test that called it.
void RunTool(const testing_support::TempFolder& folder, const std::vector<std::string>& command) {
    listing::StreamedRun run;
    ToolOutput(command, &run, folder.path());
    ASSERT_EQ(run.exitCode, 0) << command[0] << ": " << run.errorTail;
}

} // namespace

TEST(ArchiveOpening, ZpaqBrotliZstdAndPaqOpenIntoTheModel) {
    Opening o;
    o.folder.Write("src/b.txt", "hello\n");
    o.folder.Write("src/docs/img/a.txt", "world\n");
    RunTool(o.folder, {"zpaq", "a", "t.zpaq", "src"});
    o.folder.Write("notes.txt", "hello world\n");
    RunTool(o.folder, {"brotli", "-k", "notes.txt", "-o", "notes.txt.br"});
    RunTool(o.folder, {"zstd", "-q", "notes.txt", "-o", "notes.txt.zst"});
    // A paq8o header by hand, a size and a name per line. The sizes 12 and 5 give the 17 B
    // expected below; the file itself has 6 + 15 + 9 + 1 = 31 bytes, and 31 / 17 is 182%.
    o.folder.Write("t.paq8o", "paq8o\n12\tdocs/a.txt\r\n5\tb.txt\r\n\x1A");

    o.browser.OpenPath(o.folder / "t.zpaq");
    EXPECT_EQ(o.browser.backendKey, "UNZPAQ");
    // src, src/docs and src/docs/img are the 3 folders; with 2 files and the header row that makes
    // 6. Both files hold 6 bytes, hence 12 B in the summary.
    EXPECT_EQ(o.tables.StringGridList.RowCount(), 6u);
    EXPECT_EQ(o.state.summaryText, "3 dir(s), 2 file(s), 12 B");
    EXPECT_EQ(o.state.modeLabel, "Flat view");
    EXPECT_EQ(o.browser.browse.location, o.folder / "t.zpaq");
    EXPECT_TRUE(o.Called("recent " + (o.folder / "t.zpaq")));
    EXPECT_TRUE(o.Called("showListing"));
    EXPECT_EQ(o.settings.InitialBrowserFolder, o.folder.path());

    struct Case {
        std::string file, key, summary;
        Cells paths;
    } cases[] = {
        {"notes.txt.br", "UNBROTLI", "0 dir(s), 1 file(s), 0 B > 17 B", {"notes.txt"}},
        {"notes.txt.zst", "UNZSTD", "0 dir(s), 1 file(s), 0 B > 25 B", {"notes.txt"}},
        {"t.paq8o", "UNPAQ", "0 dir(s), 2 file(s), 17 B > 31 B (182%)", {"docs/a.txt", "b.txt"}},
    };
    for (const Case& c : cases) {
        o.browser.OpenPath(o.folder / c.file);
        EXPECT_EQ(o.browser.backendKey, c.key) << c.file;
        EXPECT_EQ(o.state.summaryText, c.summary) << c.file;
        EXPECT_EQ(o.Paths(), c.paths) << c.file;
    }
    EXPECT_TRUE(o.messages.empty());
}

TEST(ArchiveOpening, ImpliedFoldersInBrowseAndFoundViews) {
    Opening o;
    o.folder.Write("a/b/c.txt", "see\n");
    RunTool(o.folder, {"7zz", "a", "-tzip", "onlyfile.zip", "a/b/c.txt"});
    // Checks the premise: with folder entries in the zip, the rows a and a/b could come from the
    // archive, and the test would show nothing about folders derived from paths.
    std::string plain = ToolOutput({"7zz", "l", "-slt", o.folder / "onlyfile.zip"});
    ASSERT_EQ(plain.find("Folder = +"), std::string::npos) << "the zip must hold no folder entry";

    o.browser.OpenPath(o.folder / "onlyfile.zip");
    ASSERT_EQ(o.browser.backendKey, "UN7Z");
    EXPECT_EQ(o.Paths(), (Cells{"a"}));
    EXPECT_TRUE(o.tables.StringGridList.IsFolderRow(1));
    EXPECT_EQ(o.state.modeLabel, "Browsing");
    EXPECT_EQ(o.state.summaryText, "1 dir(s), 0 file(s), 0 B > 0 B");

    // A level ends in a slash and lists its direct children, so c.txt one step further down does
    // not appear.
    o.browser.BrowseArchiveLevel("a/");
    EXPECT_EQ(o.Paths(), (Cells{"a/b"}));
    EXPECT_EQ(o.state.currentLevel, "a/");
    EXPECT_EQ(o.browser.CurrentArchiveFolder(), "a/");

    // The star also runs across slashes, so a/b matches; the folder a holds matches but does not
    // match itself and is left out.
    o.browser.browse.includeFilter = "*b*";
    o.browser.ShowFoundListing();
    Cells found = o.Paths();
    EXPECT_NE(std::find(found.begin(), found.end(), "a/b"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), "a"), found.end());
    EXPECT_EQ(o.state.modeLabel, "Found");

    // The filter is still set, yet a is listed again: the flat view does not apply it.
    o.browser.ShowFlatListing();
    EXPECT_TRUE(o.browser.FlatViewActive());
    EXPECT_EQ(o.Paths(), (Cells{"a", "a/b", "a/b/c.txt"}));
}

TEST(ArchiveOpening, NonePlaceholderMissingPathsAndUnknownFiles) {
    Opening o;
    std::string addFolder = o.folder / "inputs/";
    std::filesystem::create_directories(addFolder);
    o.addListFolder = addFolder;
    o.Open("<none>");
    EXPECT_TRUE(o.Called("browsePath " + addFolder));

    o.calls.clear();
    // A folder that does not exist is passed over in favour of InitialBrowserFolder.
    o.addListFolder = o.folder / "gone/";
    o.settings.InitialBrowserFolder = o.folder / "inputs/";
    o.Open("<none>");
    EXPECT_TRUE(o.Called("browsePath " + (o.folder / "inputs/")));

    o.calls.clear();
    o.Open(o.folder / "missing.zip");
    EXPECT_TRUE(o.calls.empty());
    // The guard has to be released on this early way out too; left set, it would turn later
    // openings away.
    EXPECT_FALSE(o.browser.browse.openingGuard);

    // A file of no archive type asks first; No changes nothing.
    std::string odd = o.folder.Write("data.qqq", "plain text");
    o.calls.clear();
    std::string before = o.browser.browse.location;
    o.browser.OpenPath(odd);
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0].rfind("ask: " + odd + " is not directly supported", 0), 0u);
    EXPECT_TRUE(o.calls.empty());
    EXPECT_EQ(o.browser.browse.location, before);

    // Open as archive: no question, listed with 7z.
    o.messages.clear();
    o.browser.OpenSelectedAsArchive(odd, false);
    EXPECT_TRUE(o.messages.empty() || o.messages[0].rfind("ask: ", 0) != 0);
    EXPECT_EQ(o.browser.backendKey, "UN7Z");
    EXPECT_EQ(o.browser.browse.location, odd);
}

TEST(ArchiveOpening, NestedOpeningReturnsAndPasswordsFollowTheSetting) {
    Opening o;
    o.folder.Write("one.txt", "1\n");
    RunTool(o.folder, {"brotli", "-k", "one.txt", "-o", "a.br"});
    RunTool(o.folder, {"brotli", "-k", "one.txt", "-o", "b.br"});
    int nested = 0;
    // Opens b.br from inside the opening of a.br. The inner call has to return at once because an
    // opening is under way; otherwise it would show its own listing, run this hook again and leave
    // b.br as the location.
    o.browser.hooks.showListing = [&] {
        ++nested;
        o.Open(o.folder / "b.br"); // a click in the history while the opening runs
    };
    o.Open(o.folder / "a.br");
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(o.browser.browse.location, o.folder / "a.br");
    o.browser.hooks.showListing = nullptr;

    // With 0, passwords are cleared when the archive changes: reopening a.br leaves them, going to
    // b.br clears them once. With 1, the change back to a.br clears nothing, so the count stays 1.
    o.settings.KeepSessionPassword = 0;
    o.Open(o.folder / "a.br");
    EXPECT_EQ(o.Count("clearPasswordFields"), 0);
    o.Open(o.folder / "b.br");
    EXPECT_EQ(o.Count("clearPasswordFields"), 1);
    o.settings.KeepSessionPassword = 1;
    o.Open(o.folder / "a.br");
    EXPECT_EQ(o.Count("clearPasswordFields"), 1);
}

TEST(ArchiveOpening, AceWithoutPluginRestartsAndArcCannotStart) {
    Opening o;
    std::string ace = o.folder.Write("t.ace", "not really ace");
    o.Open(ace);
    EXPECT_EQ(o.browser.backendKey, "UNACE");
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0],
              "info: Tessaro UNACE Plugin missing, can be installed from Help > Check for Plugins");
    EXPECT_TRUE(o.Called("hideMainWindow"));
    EXPECT_EQ(o.Count("saveAndRestart"), 1);
    EXPECT_TRUE(o.browser.browse.openingGuard); // the program restarts
    // Released by hand, since the opening leaves it set for the restart and the next Open would be
    // turned away.
    o.browser.browse.openingGuard = false;
    o.Open(ace);
    EXPECT_EQ(o.messages.size(), 1u); // once per run
    EXPECT_EQ(o.Count("saveAndRestart"), 2);

    Opening a;
    std::string arc = a.folder.Write("t.arc", "not really arc");
    a.Open(arc);
    EXPECT_EQ(a.browser.backendKey, "UNARC");
    ASSERT_FALSE(a.messages.empty());
    EXPECT_EQ(a.messages.back(), "warning: arc: cannot be started");
    EXPECT_EQ(a.state.summaryText,
              a.browser.texts.other.noMatch + a.browser.texts.other.possibleSolutions);
}

TEST(ArchiveOpening, PreviewFolderIsRetiredByKivWhenAnotherArchiveOpens) {
    Opening o;
    o.folder.Write("one.txt", "1\n");
    RunTool(o.folder, {"brotli", "-k", "one.txt", "-o", "a.br"});
    RunTool(o.folder, {"brotli", "-k", "one.txt", "-o", "b.br"});
    o.Open(o.folder / "a.br");
    std::string name = o.state.previewFolderName;
    // Named as this instance's own: ".qtmp", its run, then a token.
    EXPECT_EQ(name.rfind(".qtmp", 0), 0u);
    // The run in the name tells which running instance the folder belongs to. Five is the length
    // of ".qtmp", so a name longer than that plus the run has a token behind it.
    ASSERT_EQ(WorkItemRun(name), platform::OwnRunName());
    EXPECT_GT(name.size(), 5 + platform::OwnRunName().size());
    std::string preview = o.browser.workFolder + name;
    o.folder.Write("work/" + name + "/item.txt", "previewed");
    o.state.previewFolder = preview;
    // A folder outside the work folder is never handed to kiv.
    std::string outside = o.folder / "outside/";
    std::filesystem::create_directories(outside);
    EXPECT_FALSE(o.browser.WipePreviewFolder(outside));

    o.Open(o.folder / "b.br");
    EXPECT_NE(o.state.previewFolderName, name);
    EXPECT_TRUE(o.state.previewFolder.empty());
    // The wipe may still be going on when Open returns, so this polls up to 100 times 50 ms, about
    // 5 seconds.
    for (int i = 0; i < 100 && std::filesystem::exists(preview); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(preview));
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST(ArchiveOpening, InnerTarOpensOncePerPath) {
    Opening o;
    o.folder.Write("x.tar", std::string(2048, '\0'));
    RunTool(o.folder, {"zstd", "-q", "x.tar", "-o", "x.tar.zst"});
    o.Open(o.folder / "x.tar.zst");
    EXPECT_EQ(o.Paths(), (Cells{"x.tar"}));
    // The lone x.tar inside is opened in turn. The second opening of the same path leaves the
    // count at 1, so a user who goes back to the outer archive can stay there.
    EXPECT_EQ(o.Count("openItem"), 1);
    o.Open(o.folder / "x.tar.zst");
    EXPECT_EQ(o.Count("openItem"), 1);
    o.settings.OpenInnerTar = 0;
    o.Open(o.folder / "one.br");
    EXPECT_EQ(o.Count("openItem"), 1);
}

TEST(ArchiveViewRules, InnerTarSizeLimits) {
    struct Case {
        std::string name;
        // Sizes are shifted to MiB (<< 20) and GiB (<< 30). The rows put the limit of setting 0
        // between 50 and 150 MiB and that of setting 1 between 150 MiB and 2 GiB; 2 still takes 2
        // GiB, and 3 takes 20 GiB.
        uint64_t packed;
        int32_t setting;
        bool opens;
        // Stands for the rows that name no archive. For an item called plain x the archive's
        // extension decides: .tb2 opens it, .bz2 does not.
        std::string archive = "/d/x.7z";
    } cases[] = {
        {"x.tar", 50ull << 20, 0, true},
        {"x.tar", 150ull << 20, 0, false},
        {"x.tar", 150ull << 20, 1, true},
        {"x.tar", 2ull << 30, 1, false},
        {"x.tar", 2ull << 30, 2, true},
        {"x.tar", 20ull << 30, 3, true},
        {"x.TAR", 1, 0, true},
        {"x.tgz", 1, 0, false},
        // 7-Zip names the stream of a short form it does not know by the archive's stem.
        {"x", 1, 0, true, "/d/x.tb2"},
        {"z", 1, 0, true, "/d/z.tz"},
        {"x", 150ull << 20, 0, false, "/d/x.tb2"},
        {"x", 1, 0, false, "/d/x.bz2"},
    };
    for (const Case& c : cases) {
        ListingGrid grid;
        grid.SetRowCount(2);
        grid.Row(1).path = grid.Store().Store(c.name);
        grid.SetSizeNumber(1, column::kPacked, c.packed);
        EXPECT_EQ(ShouldOpenInnerTar(grid, c.archive, c.setting, 0), c.opens)
            << c.name << " " << c.packed << " " << c.archive;
    }
    ListingGrid two;
    two.SetRowCount(3);
    two.Row(1).path = two.Store().Store("a.tar");
    two.Row(2).path = two.Store().Store("b.tar");
    // Two tars, so neither is opened, even under setting 3, which took 20 GiB above: the rule is
    // for an archive with a single item.
    EXPECT_FALSE(ShouldOpenInnerTar(two, "/d/x.7z", 3, 0));
    // A packed size that is not a number: the archive set's size decides.
    ListingGrid text;
    text.SetRowCount(2);
    text.Row(1).path = text.Store().Store("x.tar");
    text.SetSizeText(1, column::kPacked, "?");
    EXPECT_TRUE(ShouldOpenInnerTar(text, "/d/x.7z", 0, 1000));
    EXPECT_FALSE(ShouldOpenInnerTar(text, "/d/x.7z", 0, 200ull << 20));
}

TEST(ArchiveViewRules, MasksAndTreeLimits) {
    struct Case {
        std::string text, mask;
        bool matches;
    } cases[] = {
        {"a/b", "*b*", true},
        {"a", "*b*", false},
        {"a/b", "a/*/*", false},
        {"a/b/c", "a/*/*", true},
        {"A/B.TXT", "a/*.txt", true},
        {"file1", "file?", true},
        {"file", "file?", false},
        {"x7", "x[0-9]", true},
        {"xa", "x[!0-9]", true},
        {"x5", "x[!0-9]", false},
        {"", "*", true},
        {"abc", "a*c*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesArchiveMask(c.text, c.mask), c.matches) << c.text << " " << c.mask;
    // SIZE_MAX amounts to no limit; from there the limit falls to 2048 rows at 3 and stays there
    // for 4 and 5.
    EXPECT_EQ(TreeSyncRowLimit(0), SIZE_MAX);
    EXPECT_EQ(TreeSyncRowLimit(1), 4096u);
    EXPECT_EQ(TreeSyncRowLimit(2), 3072u);
    for (uint8_t speed : {3, 4, 5})
        EXPECT_EQ(TreeSyncRowLimit(speed), 2048u);
}

TEST(ArchiveOpening, OpenDialogOpensTheChosenFileOrNothing) {
    Opening o;
    o.folder.Write("one.txt", "1\n");
    RunTool(o.folder, {"zstd", "-q", "one.txt", "-o", "one.txt.zst"});
    std::vector<std::string> pages;
    o.browser.hooks.setMainPage = [&](const std::string& word) { pages.push_back(word); };
    // A name left from before: the empty choice has to clear it, or a later opening could take it
    // up.
    o.browser.browse.dialogFileName = "stale";
    EXPECT_EQ(o.browser.OpenArchiveDialog([] { return std::string(); }), -1);
    EXPECT_TRUE(o.browser.browse.dialogFileName.empty());
    EXPECT_TRUE(o.calls.empty());
    EXPECT_EQ(o.browser.OpenArchiveDialog([&] { return o.folder / "one.txt.zst"; }), 1);
    EXPECT_EQ(o.browser.backendKey, "UNZSTD");
    EXPECT_EQ(o.Paths(), (Cells{"one.txt"}));
    EXPECT_EQ(pages, (std::vector<std::string>{"open"}));
}

TEST(ArchiveViewRules, MergedViewCountsTotalsAndFolderContents) {
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    ListingGrid& list = tables.StringGridList;
    list.SetRowCount(3);
    list.Row(1).path = list.Store().Store("top/x.bin");
    list.SetSizeNumber(1, column::kSize, 1000);
    // Row 2 gets no numbers, so the totals are 1000 and 450, and 450 / 1000 gives the 45% below.
    list.SetSizeNumber(1, column::kPacked, 450);
    list.Row(2).path = list.Store().Store("top/odd.bin");
    list.SetSizeText(2, column::kSize, "n/a"); // adds nothing
    ListingGrid& omitted = tables.StringGridAddressOmittedFolders;
    omitted.SetRowCount(3);
    for (size_t row : {1u, 2u}) {
        omitted.Row(row).path = omitted.Store().Store(row == 1 ? "top/sub" : "top/sub/deep");
        omitted.Row(row).flags = ListingRow::kFolder;
    }
    // Two rows for the same folder: the later one, "2 file(s)", has to win over "old".
    ListingGrid& content = tables.StringGridAddressAllFoldersContent;
    content.SetRowCount(3);
    content.Row(1).path = content.Store().Store("top/sub");
    content.SetCell(1, column::kHash, "old");
    content.Row(2).path = content.Store().Store("top/sub");
    content.SetCell(2, column::kHash, "2 file(s)");
    state.OmittedFoldersFound = true;
    state.FolderSizesReady = true;

    // The keys must be filled in before the merge, which orders the rows by them. The leading 1 or
    // 2 puts folders before files; within the files, odd.bin then comes before x.bin.
    for (ListingGrid* grid : {&list, &omitted})
        for (size_t row = 1; row < grid->RowCount(); ++row)
            grid->Row(row).nameKey = grid->Store().Store(
                (grid->IsFolderRow(row) ? "1" : "2") + MakeNameSortKey(grid->NamePart(row), true));

    // The first mask takes what lies under top/, the second takes out what lies deeper: top/sub
    // stays, while top/sub/deep goes because of its second slash. That leaves 1 folder and 2
    // files.
    MergeOmittedFolders(tables, state, options, {"top/*", "top/*/*", false});
    EXPECT_EQ(ColumnCells(list, column::kPath), (Cells{"top/sub", "top/odd.bin", "top/x.bin"}));
    EXPECT_EQ(list.Cell(1, column::kHash), "2 file(s)");
    EXPECT_EQ(state.currentLevel, "top/");
    EXPECT_EQ(state.summaryText, "1 dir(s), 2 file(s), 1000 B > 450 B (45%)");
}

} // namespace archive_browser_tests
