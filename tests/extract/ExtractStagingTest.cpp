#include "extract/ExtractStaging.h"

#include "extract/UnfinishedEntries.h"
#include "platform/ChildProcess.h"
#include "support/DeepFolders.h"
#include "support/ExtractTools.h"
#include "support/FakePrograms.h"
#include "support/FatDisk.h"
#include "support/RandomBytes.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "util/WorkFolderItems.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace extract_staging_tests {

// The staging road with hostile archives made in the test and the real 7zz.
namespace {

namespace fs = std::filesystem;
using extract::OverwritePolicy;
using testing_support::TreeSnapshot;

using testing_support::ReadWholeFile;

bool HasStagingFolder(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".qetmp", 0) == 0) return true;
    return false;
}

// A tar full of ways out, written by python3's tarfile.
void MakeHostileTar(const std::string& tarPath, const std::string& sentinelFile) {
    std::string script = R"(
import sys, tarfile, io
def add(t, name, data=b"x", kind=None, link=None):
    i = tarfile.TarInfo(name)
    if kind:
        i.type = kind; i.linkname = link; t.addfile(i); return
    i.size = len(data); t.addfile(i, io.BytesIO(data))
with tarfile.open(sys.argv[1], "w", format=tarfile.GNU_FORMAT) as t:
    add(t, "good/a.txt", b"good a")
    add(t, "../x.txt", b"dotdot")
    add(t, "a/../../y.txt", b"dotdot2")
    add(t, "/abs.txt", b"abs")
    add(t, "up", kind=tarfile.SYMTYPE, link="../sentinel")
    add(t, "up/s.txt", b"through link")
    add(t, "abslink", kind=tarfile.SYMTYPE, link=sys.argv[2])
    add(t, "uplink", kind=tarfile.SYMTYPE, link="../../sentinel/s.txt")
    add(t, "inlink", kind=tarfile.SYMTYPE, link="good/a.txt")
    add(t, "hard", kind=tarfile.LNKTYPE, link="../sentinel/s.txt")
    add(t, "f.txt", b"new")
)";
    platform::ProcessOutcome made =
        platform::RunAndCapture({"python3", "-c", script, tarPath, sentinelFile}, {}, "");
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// One extraction through staging: the tool, the cleaning walk, the mover.
extract::MoveReport ExtractStaged(const std::string& archive, const std::string& output,
                                  OverwritePolicy policy) {
    extract::StagingFolder staging(output);
    EXPECT_TRUE(staging.valid());
    EXPECT_EQ(fs::status(staging.path()).permissions() & fs::perms::all, fs::perms::owner_all);
    platform::RunAndCapture({"7zz", "x", "-y", extract::SevenZipOverwriteSwitch(policy),
                             "-o" + staging.path(), archive},
                            {}, "");
    extract::RemoveEscapingItems(staging.path());
    return extract::MoveStagedItems(staging.path(), output, policy);
}

// A stage is named after the run that made it, as every item of the shared work folder is: where a
// stage lies there (the TAR of a test or list), another instance reads it as this one's, kept
// while this one runs, never as an item of an ended run's that could go while it is read.
TEST(ExtractStaging, StageNamesCarryTheirRun) {
    testing_support::TempFolder work;
    for (int i = 0; i < 300; ++i) {
        const extract::StagingFolder stage(work.path());
        ASSERT_TRUE(stage.valid());
        std::string name = stage.path().substr(work.path().size());
        name.pop_back();
        EXPECT_EQ(name.rfind(".qetmp", 0), 0u) << name;
        EXPECT_EQ(WorkItemRun(name), platform::OwnRunName()) << name;
    }
}

TEST(ExtractStaging, HostileTarWritesNothingOutsideWithEveryPolicy) {
    for (OverwritePolicy policy :
         {OverwritePolicy::Overwrite, OverwritePolicy::Skip, OverwritePolicy::RenameExtracted,
          OverwritePolicy::RenameExisting}) {
        testing_support::TempFolder tmp;
        std::string sentinelFile = tmp.Write("sentinel/s.txt", "secret");
        tmp.Write("out/f.txt", "old");
        fs::create_directory_symlink(tmp / "sentinel", tmp / "out/good");
        std::string tar = tmp / "evil.tar";
        MakeHostileTar(tar, sentinelFile);
        std::map<std::string, std::string> before = TreeSnapshot(tmp / "sentinel");
        fs::create_directories(tmp / "elsewhere");

        ExtractStaged(tar, tmp / "out", policy);

        SCOPED_TRACE(extract::SevenZipOverwriteSwitch(policy));
        EXPECT_EQ(TreeSnapshot(tmp / "sentinel"), before);
        EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
        EXPECT_FALSE(fs::exists(tmp / "x.txt"));
        EXPECT_FALSE(fs::exists(tmp / "y.txt"));
        EXPECT_FALSE(HasStagingFolder(tmp / "out"));
        // No link that leads out of the output folder came in.
        for (const auto& [name, what] : TreeSnapshot(tmp / "out")) {
            // "good" is the user's own link (moved aside to "good_1" under rename-existing).
            if (what.rfind("link:", 0) != 0 || name == "good" || name == "good_1") continue;
            EXPECT_EQ(name, "inlink");
            EXPECT_EQ(what, "link:good/a.txt");
        }
        EXPECT_FALSE(fs::is_symlink(tmp / "out/abslink"));
        EXPECT_FALSE(fs::is_symlink(tmp / "out/uplink"));
    }
}

TEST(ExtractStaging, OverwritePolicyHoldsForAnExistingFileAndALink) {
    struct Case {
        OverwritePolicy policy;
        std::string f, f1; // content of f.txt and f_1.txt afterwards ("" = missing)
        bool linkReplaced; // out/d (a link to the sentinel) became the archive's folder
        bool dNamed;       // the archive's folder d stayed out, its items named
    };
    const Case cases[] = {
        {OverwritePolicy::Overwrite, "new", "", true, false},
        {OverwritePolicy::Skip, "old", "", false, true},
        {OverwritePolicy::RenameExtracted, "old", "new", false, false},
        {OverwritePolicy::RenameExisting, "new", "old", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(extract::SevenZipOverwriteSwitch(c.policy));
        testing_support::TempFolder tmp;
        tmp.Write("src/f.txt", "new");
        tmp.Write("src/keep/inner.txt", "inner new");
        tmp.Write("src/d/into.txt", "must not reach the sentinel");
        tmp.Write("out/f.txt", "old");
        tmp.Write("out/keep/mine.txt", "mine");
        tmp.Write("sentinel/s.txt", "secret");
        fs::create_directory_symlink(tmp / "sentinel", tmp / "out/d");
        std::map<std::string, std::string> before = TreeSnapshot(tmp / "sentinel");
        std::string archive = tmp / "a.7z";
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", archive, "."}, {}, tmp / "src").exitCode, 0);

        extract::MoveReport report = ExtractStaged(archive, tmp / "out", c.policy);

        // A folder is never dropped unsaid where the link holds its name.
        EXPECT_EQ(report.failed,
                  c.dNamed ? std::vector<std::string>{"d/into.txt"} : std::vector<std::string>{});
        if (c.dNamed) {
            EXPECT_EQ(report.reasons["d/into.txt"], "the output holds a link named d");
        }
        EXPECT_EQ(ReadWholeFile(tmp / "out/f.txt"), c.f);
        EXPECT_EQ(fs::exists(tmp / "out/f_1.txt") ? ReadWholeFile(tmp / "out/f_1.txt") : "", c.f1);
        // Folders merge item by item.
        EXPECT_EQ(ReadWholeFile(tmp / "out/keep/mine.txt"), "mine");
        EXPECT_EQ(ReadWholeFile(tmp / "out/keep/inner.txt"), "inner new");
        EXPECT_EQ(TreeSnapshot(tmp / "sentinel"), before);
        EXPECT_EQ(fs::is_symlink(tmp / "out/d"), !c.linkReplaced);
        if (c.linkReplaced) {
            EXPECT_TRUE(fs::exists(tmp / "out/d/into.txt"));
        }
        EXPECT_FALSE(HasStagingFolder(tmp / "out"));
    }
}

// An entry whose name has the file system's 255 bytes, met by a file of that name: no numbered
// name fits, and the rename Namings leave it out saying so, with the name that did not fit.
TEST(ExtractStaging, ARenameNamingSaysWhenTheRenamedNameIsTooLong) {
    const std::string name = std::string(251, 'n') + ".txt";
    const std::string renamed = std::string(251, 'n') + "_1.txt";
    struct Case {
        OverwritePolicy policy;
        std::string reason;
    };
    const Case cases[] = {
        {OverwritePolicy::RenameExtracted,
         "its renamed name " + renamed + " (257 bytes) is too long for the file system"},
        {OverwritePolicy::RenameExisting, "the existing item: its renamed name " + renamed +
                                              " (257 bytes) is too long for the file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(extract::SevenZipOverwriteSwitch(c.policy));
        testing_support::TempFolder tmp;
        tmp.Write("src/" + name, "new");
        tmp.Write("out/" + name, "old");
        const std::string archive = tmp / "a.7z";
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", archive, name}, {}, tmp / "src").exitCode,
                  0);

        extract::MoveReport report = ExtractStaged(archive, tmp / "out", c.policy);

        EXPECT_EQ(report.failed, std::vector<std::string>{name});
        EXPECT_EQ(report.reasons[name], c.reason);
        EXPECT_EQ(TreeSnapshot(tmp / "out"),
                  (std::map<std::string, std::string>{{name, "file:old"}}));
    }
}

TEST(ExtractStaging, WalkRemovesLinksAndHardLinksThatLeaveTheTree) {
    testing_support::TempFolder tmp;
    std::string outside = tmp.Write("outside.txt", "outside");
    std::string top = tmp / "stage/";
    tmp.Write("stage/d/f.txt", "f");
    tmp.Write("stage/pair1.txt", "pair");
    fs::create_hard_link(top + "pair1.txt", top + "pair2.txt");
    fs::create_hard_link(outside, top + "d/hard.txt");
    struct Link {
        std::string name, target;
        bool kept;
    };
    const Link links[] = {
        {"d/sibling", "f.txt", true},
        {"d/parent", "../pair1.txt", true},
        {"d/chain", "../d/sibling", true},
        {"out1", "../outside.txt", false},
        {"d/out2", "../../outside.txt", false},
        {"abs", top + "pair1.txt", false},
        {"dot", "..", false},
        {"viaLink", "dlink/../../outside.txt", false},
        {"dlink", "d", true},
        {"empty", "", false},
        {"toOut1", "out1", false},                     // a chain ending outside
        {"d/nothing", "missing", false},               // leads to nothing in the tree
        {"popsMissing", "gone/../pair1.txt", false},   // ".." after a name the tree lacks
        {"popsFile", "pair2.txt/../pair1.txt", false}, // ".." after a file
        {"popsFolder", "d/../pair1.txt", true},
    };
    for (const Link& link : links) {
        if (link.target.empty()) continue;
        fs::create_symlink(link.target, top + link.name);
    }

    std::vector<std::string> removed = extract::RemoveEscapingItems(top);

    for (const Link& link : links) {
        if (link.target.empty()) continue;
        SCOPED_TRACE(link.name);
        EXPECT_EQ(fs::is_symlink(top + link.name), link.kept);
    }
    EXPECT_FALSE(fs::exists(top + "d/hard.txt"));
    EXPECT_TRUE(fs::exists(top + "pair1.txt"));
    EXPECT_TRUE(fs::exists(top + "pair2.txt"));
    EXPECT_EQ(ReadWholeFile(outside), "outside");
    EXPECT_EQ(removed.size(), 10u);
}

// Where the top lands is known: a link to a name the tree lacks is kept when that name, resolved
// in the output folder through real folders (never its links), stays inside; ".." still pops
// only folders of the tree.
TEST(ExtractStaging, LinkToANameTheTreeLacksIsResolvedInTheOutputFolder) {
    testing_support::TempFolder tmp;
    const std::string top = tmp / "stage/";
    const std::string out = tmp / "out/";
    tmp.Write("stage/doc/readme", "r");
    tmp.Write("out/doc/mine/x", "x");
    tmp.Write("elsewhere/x", "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", out + "doc/held");
    fs::create_directory_symlink(tmp / "elsewhere", out + "held");
    struct Link {
        std::string name, target;
        bool kept;
    };
    const Link links[] = {
        {"doc/pkg", "sibling", true},          // beside it: nothing there yet
        {"doc/deep", "new/more/file", true},   // below folders neither holds
        {"doc/mineX", "mine/x", true},         // the output's own real folder
        {"doc/userLink", "held", true},        // the user's link itself, not a way through it
        {"doc/through", "held/x", false},      // through the user's link
        {"doc/throughUp", "../held/x", false}, // the same from the top
        {"doc/popsHeld", "held/../readme", false},
        {"doc/above", "../../x", false},
    };
    for (const Link& link : links)
        fs::create_symlink(link.target, top + link.name);

    const std::vector<std::string> removed = extract::RemoveEscapingItems(top, out);

    size_t refused = 0;
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        EXPECT_EQ(fs::is_symlink(top + link.name), link.kept);
        refused += link.kept ? 0 : 1;
    }
    EXPECT_EQ(removed.size(), refused);
    // Without the output folder the first three lead to nothing in the tree and go too.
    for (const Link& link : links)
        if (link.kept) {
            fs::remove(top + link.name);
            fs::create_symlink(link.target, top + link.name);
        }
    EXPECT_EQ(extract::RemoveEscapingItems(top).size(), 4u);
}

// What a tool that did not end well leaves in its folder: the entries it named, each file of
// another size than the listing gives, and, where it named none, the file it changed last (the
// one it was writing when it stopped) when the listing gives no size for it. Folders emptied by
// that go, unless the listing names them as entries.
TEST(ExtractStaging, UnfinishedEntriesStayOutWithTheFoldersMadeOnlyForThem) {
    struct Case {
        const char* name;
        bool listingKnown;
        std::vector<std::string> named;
        std::vector<std::string> leftOut; // sorted
        std::vector<std::string> gone;    // besides the entries left out
    };
    const Case cases[] = {
        {"named, listed",
         true,
         {"./n/m/named.txt", "kept/gone.txt"},
         {"a/b/cut.bin", "kept/gone.txt", "n/m/named.txt"},
         {"n", "n/m"}},
        {"named, no listing", false, {"kept/gone.txt"}, {"kept/gone.txt"}, {"kept"}},
        {"none named, listed", true, {}, {"a/b/cut.bin", "late.bin"}, {}},
        {"none named, no listing", false, {}, {"late.bin"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder tmp;
        tmp.Write("staged/a/b/whole.txt", "whole");
        tmp.Write("staged/a/b/cut.bin", "abc");
        tmp.Write("staged/n/m/named.txt", "named");
        tmp.Write("staged/kept/gone.txt", "g");
        // The last file written, by the file times' coarse clock too.
        struct stat before {};
        ASSERT_EQ(::stat((tmp / "staged/kept/gone.txt").c_str(), &before), 0);
        ASSERT_TRUE(testing_support::WaitUntil([&] {
            tmp.Write("staged/late.bin", "late");
            struct stat after {};
            return ::stat((tmp / "staged/late.bin").c_str(), &after) == 0 &&
                   (after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
                    after.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
        }));
        std::map<std::string, std::string> staying = TreeSnapshot(tmp / "staged");
        for (const std::vector<std::string>* removed : {&c.leftOut, &c.gone})
            for (const std::string& item : *removed)
                staying.erase(item);
        extract::ListedEntrySizes listed = extract::SevenZipListedSizes(
            "----------\nPath = a/b/whole.txt\nSize = 5\n\nPath = a/b/cut.bin\nSize = 10\n\n"
            "Path = n/m/named.txt\nSize = 5\n\nPath = kept\nSize = 0\nAttributes = D "
            "drwxr-xr-x\n\nPath = kept/gone.txt\nSize = 1\n");
        if (!c.listingKnown) listed = {};
        std::vector<std::string> leftOut =
            extract::LeaveOutUnfinishedEntries(tmp / "staged/", true, c.named, listed, {}).entries;
        std::sort(leftOut.begin(), leftOut.end());
        EXPECT_EQ(leftOut, c.leftOut);
        EXPECT_EQ(TreeSnapshot(tmp / "staged"), staying);
    }
}

// A tool that stopped part way never reached some entries: each listed file the run was asked
// for (the whole archive, or the chosen entries with what lies below them) that is not in the
// folder at all is named once after what was left out already; a flat run finds its files by
// their leaf names. Where what was asked or the listing is not known, nothing more is named.
TEST(ExtractStaging, EntriesNeverWrittenAreNamedWhereTheRunAskedForThem) {
    struct Case {
        const char* name;
        extract::AskedEntries asked;
        bool listingKnown;
        std::vector<std::string> staged; // each written whole
        std::vector<std::string> named;
        std::vector<std::string> leftOut; // in this order
    };
    const std::vector<std::string> tree{"d/a.txt"};
    const std::vector<std::string> flatTree{"a.txt", "b.txt"};
    const Case cases[] = {
        {"whole",
         {true, false, {}},
         true,
         tree,
         {},
         {"d/sub/b.txt", "e/c.txt", "top.txt", "nosize.bin"}},
        {"whole, one named",
         {true, false, {}},
         true,
         tree,
         {"./top.txt"},
         {"top.txt", "d/sub/b.txt", "e/c.txt", "nosize.bin"}},
        {"a folder chosen", {true, false, {"d"}}, true, tree, {}, {"d/sub/b.txt"}},
        {"entries chosen",
         {true, false, {"./e/", "top.txt", "d/su"}},
         true,
         tree,
         {},
         {"e/c.txt", "top.txt"}},
        {"flat", {true, true, {}}, true, flatTree, {}, {"e/c.txt", "top.txt", "nosize.bin"}},
        {"flat, one named", {true, true, {"e", "d/sub"}}, true, flatTree, {"e/c.txt"}, {"e/c.txt"}},
        {"not known what was asked", {false, false, {}}, true, tree, {}, {}},
        {"a choice that climbs out", {true, false, {"../d"}}, true, tree, {}, {}},
        // Only the file written last is left out, as the one the tool was writing.
        {"no listing", {true, false, {}}, false, tree, {}, {"d/a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder tmp;
        for (const std::string& file : c.staged)
            tmp.Write("staged/" + file, "1");
        extract::ListedEntrySizes listed = extract::SevenZipListedSizes(
            "----------\nPath = d\nFolder = +\n\nPath = d/a.txt\nSize = 1\n\n"
            "Path = d/sub/b.txt\nSize = 1\n\nPath = e/c.txt\nSize = 1\n\nPath = top.txt\n"
            "Size = 1\n\nPath = ./top.txt\nSize = 1\n\nPath = nosize.bin\nSize = \n\n"
            "Path = ../out.txt\nSize = 1\n");
        if (!c.listingKnown) listed = {};
        EXPECT_EQ(
            extract::LeaveOutUnfinishedEntries(tmp / "staged/", true, c.named, listed, c.asked)
                .entries,
            c.leftOut);
    }
}

// The sizes come from the records after the listing's last separator: an archive comment above
// it may hold lines of that shape. A flat extraction finds a file by its unique leaf name.
TEST(ExtractStaging, ListedSizesAreTheRecordsAfterTheLastSeparator) {
    const extract::ListedEntrySizes listed = extract::SevenZipListedSizes(
        "Path = x.7z\nType = 7z\nComment = \n----------\nPath = f.txt\nSize = 3\n\n"
        "----------\nPath = d\nFolder = +\nSize = 0\n\nPath = d/f.txt\nSize = 12\n"
        "Folder = -\n\nPath = ./e//g.bin\nSize = \n\nPath = h/f.txt\nSize = 4\n\n"
        "Path = i/j.txt\nSize = 7\n");
    EXPECT_TRUE(listed.known);
    uint64_t size = 0;
    EXPECT_TRUE(listed.SizeOf("d/f.txt", size));
    EXPECT_EQ(size, 12u);
    EXPECT_FALSE(listed.SizeOf("f.txt", size)); // two leaves of that name
    EXPECT_FALSE(listed.SizeOf("e/g.bin", size));
    EXPECT_TRUE(listed.SizeOf("j.txt", size));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(listed.folders, std::unordered_set<std::string>{"d"});
    EXPECT_FALSE(extract::SevenZipListedSizes("Path = a\nSize = 1\n").known);
    // A copy made after the lookups answers from its own paths once the first is gone; names
    // long enough to live outside the string itself.
    const std::string longName = std::string(40, 'n') + "/" + std::string(40, 'l') + ".bin";
    std::optional<extract::ListedEntrySizes> first =
        extract::SevenZipListedSizes("----------\nPath = " + longName + "\nSize = 9\n");
    ASSERT_TRUE(first->SizeOf(longName, size));
    const extract::ListedEntrySizes copy = *first;
    first.reset();
    size = 0;
    EXPECT_TRUE(copy.SizeOf(longName, size));
    EXPECT_EQ(size, 9u);
    EXPECT_TRUE(copy.SizeOf(std::string(40, 'l') + ".bin", size));
}

// A listing the user stopped part way vouches only for the records it read whole (the one it
// cut gives no size): a staged file it sizes is judged by that size; every other one is left
// out, with the folders made only for it, and said not checked, whether the tool failed or
// ended well; the stop itself is said last.
TEST(ExtractStaging, StoppedListingVouchesOnlyForTheFilesItSized) {
    extract::SevenZipSizeReader reader;
    for (const char* line : {"----------", "Path = a.txt", "Size = 5", "", "Path = b.txt",
                             "Size = 3", "Path = c/d.txt", "Size = 1", "", "Path = e.txt"})
        reader.Line(line);
    const extract::ListedEntrySizes part = reader.FinishStopped();
    EXPECT_TRUE(part.known && part.stopped);
    uint64_t size = 0;
    EXPECT_TRUE(part.SizeOf("c/d.txt", size));
    EXPECT_FALSE(part.SizeOf("e.txt", size));
    extract::SevenZipSizeReader further;
    for (const char* line :
         {"----------", "Path = a.txt", "Size = 5", "", "Path = b.txt", "Size = 3",
          "Path = c/d.txt", "Size = 1", "Path = e.txt", "Size = 1", "", "Path = f.txt", "Size = 9"})
        further.Line(line);
    const extract::ListedEntrySizes everyStaged = further.FinishStopped();
    extract::ListedEntrySizes nothing;
    nothing.stopped = true;
    struct Case {
        const char* name;
        const extract::ListedEntrySizes& listed;
        bool toolFailed;
        std::vector<std::string> named;
        std::vector<std::string> leftOut;   // sorted
        std::vector<std::string> unchecked; // in the reasons
    };
    const Case cases[] = {
        {"ended well, stopped part way", part, false, {}, {"e.txt"}, {"e.txt"}},
        {"failed, one named", part, true, {"c/d.txt"}, {"c/d.txt", "e.txt"}, {"e.txt"}},
        {"stopped before any record",
         nothing,
         false,
         {},
         {"a.txt", "b.txt", "c/d.txt", "e.txt"},
         {"a.txt", "b.txt", "c/d.txt", "e.txt"}},
        // What the listing did not reach is not there: nothing to leave out, the stop is said.
        {"stopped after every staged file", everyStaged, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder tmp;
        tmp.Write("staged/a.txt", "whole");
        tmp.Write("staged/b.txt", "abc");
        tmp.Write("staged/c/d.txt", "d");
        tmp.Write("staged/e.txt", "e");
        std::map<std::string, std::string> staying = TreeSnapshot(tmp / "staged");
        for (const std::string& item : c.leftOut)
            staying.erase(item);
        if (staying.count("c/d.txt") == 0) staying.erase("c");
        const extract::LeftOutEntries result = extract::LeaveOutUnfinishedEntries(
            tmp / "staged/", c.toolFailed, c.named, c.listed, {true, false, {}});
        std::vector<std::string> leftOut = result.entries;
        std::sort(leftOut.begin(), leftOut.end());
        EXPECT_EQ(leftOut, c.leftOut);
        std::vector<std::string> reasons;
        for (const std::string& entry : c.unchecked)
            reasons.push_back(entry + ": not checked, its listing was stopped");
        reasons.push_back("The check of the extracted entries was stopped: what it did not reach "
                          "is not extracted");
        // The files in the order the walk met them, the stop last.
        std::vector<std::string> said = result.reasons;
        if (!said.empty()) std::sort(said.begin(), said.end() - 1);
        EXPECT_EQ(said, reasons);
        EXPECT_TRUE(result.notChecked);
        EXPECT_EQ(TreeSnapshot(tmp / "staged"), staying);
    }
}

// Trees deeper than a path may be long: the walk reaches their bottom, and a link there that
// leads out goes as it does near the top. A wide tree keeps few folders open: every one of its
// links is checked as well.
TEST(ExtractStaging, LinksAreCheckedAtAnyDepthAndWidth) {
    testing_support::TempFolder tmp;
    const std::string top = tmp / "stage/";
    fs::create_directories(top + "wide");
    const std::string outside = tmp.Write("outside.txt", "outside");
    {
        const platform::ScopedFd bottom = testing_support::MakeFolderChain(top, "deep", "d", 2500);
        ASSERT_TRUE(bottom.valid());
        ASSERT_EQ(::symlinkat(outside.c_str(), bottom.get(), "out"), 0);
        ASSERT_TRUE(platform::ScopedFd(
                        ::openat(bottom.get(), "kept.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644))
                        .valid());
    }
    for (int i = 0; i < 150; ++i) {
        const std::string folder = top + "wide/w" + std::to_string(i) + "/sub/";
        fs::create_directories(folder);
        fs::create_symlink("../../../../outside.txt", folder + "out");
        fs::create_symlink("../../w0/sub", folder + "in");
    }

    std::vector<std::string> removed = extract::RemoveEscapingItems(top);

    EXPECT_EQ(removed.size(), 151u);
    for (int i = 0; i < 150; ++i) {
        const std::string folder = top + "wide/w" + std::to_string(i) + "/sub/";
        EXPECT_FALSE(fs::is_symlink(folder + "out")) << i;
        EXPECT_TRUE(fs::is_symlink(folder + "in")) << i;
    }
    const platform::ScopedFd bottom = testing_support::MakeFolderChain(top, "deep", "d", 2500);
    struct stat info {};
    EXPECT_NE(::fstatat(bottom.get(), "out", &info, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(::fstatat(bottom.get(), "kept.txt", &info, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(ReadWholeFile(outside), "outside");
    testing_support::RemoveTreeOfAnyDepth(top + "deep");
}

// A tool that could not write an entry below folders nested deeper than a path may be long
// (7-Zip makes 2,000 of them and then fails) never wrote it: the entry is named, and the chain
// of folders made only for it goes, down from the folders the listing names as entries.
TEST(ExtractStaging, FoldersMadeOnlyForAnEntryNeverWrittenGoAtAnyDepth) {
    std::string deep = "e0/";
    for (int i = 0; i < 2500; ++i)
        deep += "d/";
    deep += "deep.txt";
    struct Case {
        const char* name;
        std::string listing; // besides the deep entry
        std::map<std::string, std::string> staying;
    };
    const Case cases[] = {
        {"the top folder an entry",
         "Path = e0\nFolder = +\n\nPath = other.txt\nSize = 5\n\n",
         {{"e0", "folder"}, {"other.txt", "file:whole"}}},
        {"a folder on the way an entry",
         "Path = e0\nFolder = +\n\nPath = e0/d/d\nFolder = +\n\nPath = other.txt\nSize = 5\n\n",
         {{"e0", "folder"}, {"e0/d", "folder"}, {"e0/d/d", "folder"}, {"other.txt", "file:whole"}}},
        {"no folder an entry", "Path = other.txt\nSize = 5\n\n", {{"other.txt", "file:whole"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder tmp;
        tmp.Write("staged/other.txt", "whole");
        ASSERT_TRUE(testing_support::MakeFolderChain(tmp / "staged", "e0", "d", 2040).valid());
        const extract::ListedEntrySizes listed = extract::SevenZipListedSizes(
            "----------\n" + c.listing + "Path = " + deep + "\nSize = 5\n");

        const extract::LeftOutEntries leftOut = extract::LeaveOutUnfinishedEntries(
            tmp / "staged/", true, {}, listed, {true, false, {}});

        EXPECT_EQ(leftOut.entries, std::vector<std::string>{deep});
        EXPECT_EQ(TreeSnapshot(tmp / "staged"), c.staying);
        testing_support::RemoveTreeOfAnyDepth(tmp / "staged");
    }
}

// A file cut short by a tool that said nothing (zpaq ends with 0 when a write fails) is left out,
// and said to be for want of room where the disk had none while it was written. A hole alone
// proves nothing (zpaq seeks past the runs of zeros it stores), whatever the tool's exit code: a
// file of its full size holding one is left out only where the disk had no room while it was
// written, from its birth to its last change; a spell without room before or after that, a disk
// that only had less room than the hole, or a tool that failed on another file leave it whole.
TEST(ExtractStaging, FileNotWholeIsLeftOutAndAHoleOnlyWhereItsWriteMetAFullDisk) {
    constexpr size_t kListed = 901120; // 220 pages
    const std::string block = testing_support::RandomBytes(4096, 5);
    // A spell without room, in seconds from the file's birth (from) and from its last change
    // (to); to absent: still without room at the check.
    struct Spell {
        int fromBirth;
        std::optional<int> fromChange;
    };
    struct Case {
        const char* name;
        bool holed;
        bool toolFailed; // the tool ended with an error, naming another file
        std::vector<Spell> noRoom;
        const char* reason; // "": none; nullptr: the file stays
    };
    const Case cases[] = {
        {"cut short, room throughout", false, false, {}, ""},
        {"cut short, full disk at the end",
         false,
         false,
         {{-1, std::nullopt}},
         "big.bin: No space left on device"},
        {"hole, room throughout", true, false, {}, nullptr},
        {"hole, tool failed on another file", true, true, {}, nullptr},
        {"hole, no room while written, back by the check",
         true,
         false,
         {{-1, 1}},
         "big.bin: No space left on device"},
        {"hole, no room at the end",
         true,
         false,
         {{-1, std::nullopt}},
         "big.bin: No space left on device"},
        {"hole, no room before it was made", true, false, {{-3, -2}}, nullptr},
        {"hole, no room after its last change", true, false, {{1000, std::nullopt}}, nullptr},
        {"hole, no room before and after", true, true, {{-3, -2}, {1000, 1001}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::SmallTmpfs disk("2m");
        if (!disk.Mounted()) {
            GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        }
        const std::string staged = disk.path() + "staged/";
        fs::create_directories(staged);
        std::ofstream(staged + "whole.txt") << "whole";
        {
            // The first and the last block written, the blocks between never.
            std::ofstream file(staged + "big.bin", std::ios::binary);
            file << (c.holed ? block : std::string(65536, 'b'));
            if (c.holed) {
                file.seekp(kListed - block.size());
                file << block;
            }
        }
        struct statx times {};
        ASSERT_EQ(
            ::statx(AT_FDCWD, (staged + "big.bin").c_str(), 0, STATX_BTIME | STATX_CTIME, &times),
            0);
        ASSERT_TRUE(times.stx_mask & STATX_BTIME) << "tmpfs keeps birth times";
        std::vector<extract::NoRoomSpell> noRoom;
        for (const Spell& spell : c.noRoom) {
            extract::NoRoomSpell made;
            made.from = {time_t(times.stx_btime.tv_sec + spell.fromBirth),
                         long(times.stx_btime.tv_nsec)};
            if (spell.fromChange)
                made.to = timespec{time_t(times.stx_ctime.tv_sec + *spell.fromChange),
                                   long(times.stx_ctime.tv_nsec)};
            noRoom.push_back(made);
        }
        const extract::ListedEntrySizes listed = extract::SevenZipListedSizes(
            "----------\nPath = big.bin\nSize = 901120\n\nPath = whole.txt\nSize = 5\n");

        // Only the listed size, the file's own blocks and times and the spells without room tell.
        const std::vector<std::string> named =
            c.toolFailed ? std::vector<std::string>{"other.bin"} : std::vector<std::string>{};
        const extract::LeftOutEntries leftOut = extract::LeaveOutUnfinishedEntries(
            staged, c.toolFailed, named, listed, {true, false, {}}, noRoom);

        EXPECT_EQ(ReadWholeFile(staged + "whole.txt"), "whole");
        if (!c.reason) {
            EXPECT_EQ(leftOut.entries, named);
            EXPECT_FALSE(leftOut.notWhole);
            EXPECT_EQ(fs::file_size(staged + "big.bin"), kListed);
            EXPECT_EQ(leftOut.reasons, std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(leftOut.entries, std::vector<std::string>{"big.bin"});
        EXPECT_TRUE(leftOut.notWhole);
        EXPECT_FALSE(fs::exists(staged + "big.bin"));
        EXPECT_EQ(leftOut.reasons,
                  *c.reason ? std::vector<std::string>{c.reason} : std::vector<std::string>{});
    }
}

// The standard output of a listing tool run to its end.
std::string ListingOf(const std::vector<std::string>& words) {
    platform::ChildProcess tool;
    tool.executable = words[0];
    tool.parameters.assign(words.begin() + 1, words.end());
    tool.output = platform::OutputMode::CaptureSeparately;
    EXPECT_TRUE(tool.Start());
    std::string output, errors;
    EXPECT_EQ(tool.WaitForExit(&output, &errors), 0) << errors;
    return output;
}

// zpaq's and cabextract's own listings give the sizes their runs are checked against: each file
// with its size, zpaq's folders apart; a deletion and the line that opens a version in a listing
// of every version are no entries.
TEST(ExtractStaging, ZpaqAndCabinetListingsGiveTheSizes) {
    testing_support::TempFolder tmp;
    tmp.Write("s/d/a.txt", "aaaa");
    tmp.Write("s/b.txt", "bb");
    tmp.Write("s/gone.txt", "g");
    testing_support::Tool({"zpaq", "a", tmp / "z.zpaq", "d", "b.txt", "gone.txt"}, tmp / "s");
    fs::remove(tmp / "s/gone.txt");
    testing_support::Tool({"zpaq", "a", tmp / "z.zpaq", "d", "b.txt", "gone.txt"}, tmp / "s");
    testing_support::Tool({"gcab", "-c", tmp / "c.cab", "d/a.txt", "b.txt"}, tmp / "s");
    struct Case {
        const char* name;
        extract::ListedEntrySizes listed;
        std::map<std::string, uint64_t> sizes;
        std::unordered_set<std::string> folders;
    };
    const Case cases[] = {
        {"zpaq",
         extract::ZpaqListedSizes(ListingOf({"zpaq", "l", tmp / "z.zpaq"}), false),
         {{"d/a.txt", 4}, {"b.txt", 2}},
         {"d"}},
        {"zpaq, every version",
         extract::ZpaqListedSizes(ListingOf({"zpaq", "l", tmp / "z.zpaq", "-all"}), true),
         {{"0001/d/a.txt", 4}, {"0001/b.txt", 2}, {"0001/gone.txt", 1}},
         {"0001/d"}},
        {"cabextract",
         extract::CabinetListedSizes(ListingOf({"cabextract", "-l", tmp / "c.cab"})),
         {{"d/a.txt", 4}, {"b.txt", 2}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.listed.known);
        std::map<std::string, uint64_t> sizes;
        for (const extract::ListedFile& file : c.listed.files)
            if (file.sized) sizes[file.path] = file.size;
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(c.listed.files.size(), c.sizes.size());
        EXPECT_EQ(c.listed.folders, c.folders);
    }
    EXPECT_FALSE(extract::CabinetListedSizes("no cabinet here\n").known);
    EXPECT_FALSE(extract::ZpaqListedSizes("zpaq: nothing\n", false).known);
}

// The listing a failed run's files are measured by starts 7-Zip as the window's listing does:
// with the zone file named (unless the user set TZ), so a listing of many entries does not look
// up the local zone once an entry.
TEST(ExtractStaging, SizeListingNamesTheZoneFile) {
    testing_support::TempFolder tmp;
    fs::create_directories(tmp / "bin/7z");
    testing_support::WriteFakeProgram(
        tmp / "bin/7z/7z", "printf '%s' \"$TZ\" > '" + tmp / "tz.txt" +
                               "'\nprintf -- '----------\\nPath = a.txt\\nSize = 3\\n'\n");
    ToolLocations tools;
    tools.BinFolder = tmp / "bin/";
    tools.ProgramFolder = tmp / "";
    const char* saved = std::getenv("TZ");
    const std::string savedValue = saved ? saved : "";
    ::unsetenv("TZ");
    const extract::ListedEntrySizes listed =
        extract::ListSevenZipEntrySizes(tools, tmp / "a.7z", "");
    if (saved) ::setenv("TZ", savedValue.c_str(), 1);
    uint64_t size = 0;
    EXPECT_TRUE(listed.SizeOf("a.txt", size));
    EXPECT_EQ(size, 3u);
    const bool zoneFile = ::access("/etc/localtime", R_OK) == 0;
    EXPECT_EQ(ReadWholeFile(tmp / "tz.txt"), zoneFile ? ":/etc/localtime" : "");
}

TEST(ExtractStaging, NumberedNamesAndSwitches) {
    EXPECT_EQ(extract::NumberedName("f.txt", 1), "f_1.txt");
    EXPECT_EQ(extract::NumberedName("a.tar.gz", 2), "a.tar_2.gz");
    EXPECT_EQ(extract::NumberedName(".bashrc", 1), ".bashrc_1");
    EXPECT_EQ(extract::NumberedName("plain", 3), "plain_3");
    EXPECT_EQ(extract::SevenZipOverwriteSwitch(OverwritePolicy::RenameExtracted), "-aou");
}

} // namespace

// A disk that folds case (FAT, exFAT, a case-folding ext4 folder) holds "a.txt" where the tool
// named "A.txt" as failed: the file is still found, by the system's own lookup of the name, and
// goes; the rest stays.
TEST(ExtractStaging, AFailedEntryIsFoundOnADiskThatFoldsCase) {
    if (testing_support::FatDisk::NeedsRoot()) GTEST_SKIP() << "mounting a FAT disk needs root";
    testing_support::FatDisk disk;
    ASSERT_TRUE(disk.Mounted());
    const std::string folder = disk.path() + "stage/";
    fs::create_directories(folder + "sub");
    std::ofstream(folder + "a.txt") << "cut short";
    std::ofstream(folder + "sub/b.txt") << "cut short too";
    std::ofstream(folder + "keep.txt") << "whole";
    const std::vector<std::string> entries =
        extract::RemoveFailedEntries(folder, {"A.txt", "SUB/B.TXT"});
    EXPECT_EQ(entries, (std::vector<std::string>{"A.txt", "SUB/B.TXT"}));
    EXPECT_FALSE(fs::exists(folder + "a.txt"));
    EXPECT_FALSE(fs::exists(folder + "sub/b.txt"));
    EXPECT_TRUE(fs::exists(folder + "keep.txt"));
}

} // namespace extract_staging_tests
