// zpaq writes every stored name below the folder given with "-to": archives made with absolute
// paths (as the program's own "add to zpaq" makes them) and names made on Windows extract inside
// the output folder, and the private copy zpaq runs on goes where it leaves the output its room.
#include "extract/ArchiveCopy.h"
#include "extract/EntryNameCheck.h"
#include "extract/ExtractJob.h"
#include "extract/TargetChain.h"
#include "support/ExtractTools.h"
#include "support/RandomBytes.h"
#include "support/ScopedVariable.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zpaq_target_tests {

namespace {

namespace fs = std::filesystem;
using extract::NamePlacement;
using testing_support::Tool;
using Tree = std::map<std::string, std::string>;
using testing_support::TreeSnapshot;

// The tree below folder, the items whose names begin with one of the prefixes left out.
Tree SnapshotWithout(const std::string& folder, const std::vector<std::string>& prefixes) {
    Tree tree = TreeSnapshot(folder);
    std::erase_if(tree, [&](const auto& item) {
        for (const std::string& prefix : prefixes)
            if (item.first.rfind(prefix, 0) == 0) return true;
        return false;
    });
    return tree;
}

struct Job {
    extract::ExtractInputs in = testing_support::BuiltToolInputs();
    std::vector<std::string> warnings;
    std::string workFolder;

    extract::ExtractJobResult Run(const std::vector<std::string>& archives,
                                  const std::string& output) {
        extract::ExtractJobOptions options;
        options.tools = in.tools;
        options.workFolder = workFolder;
        extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
        hooks.warn = [this](const std::string& text) { warnings.push_back(text); };
        return extract::RunExtractJobItems(archives, output, options, hooks);
    }
};

TEST(ZpaqTarget, NamesAreCheckedAsTheToolPlacesThem) {
    struct Case {
        std::string name;
        bool asGiven;     // written below the folder as it stands
        bool underTarget; // appended to the target folder
    };
    const std::vector<Case> cases = {
        {"src/a.txt", true, true},
        {"/home/u/src/a.txt", false, true},
        {"/home/u/src/", false, true},
        {"C:/x/y.txt", false, true},
        {"C:x", false, true},
        {"\\\\server\\share\\f", false, true},
        {"/home/u/../../../etc/passwd", false, false},
        {"C:/..", false, false},
        {"/a\n/../../x", false, false},
        {"/a\rb", false, false},
        {std::string("/nul\0x", 6), false, false},
        {"..", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extract::IsSafeEntryName(c.name, NamePlacement::AsGiven), c.asGiven) << c.name;
        EXPECT_EQ(extract::IsSafeEntryName(c.name, NamePlacement::UnderTarget), c.underTarget)
            << c.name;
    }
    // A listing of absolute names passes under a target and stops at its first climb.
    const std::vector<extract::ListedEntry> listed = {{"/srv/a/", false, false, ""},
                                                      {"/srv/a/f.txt", false, false, ""},
                                                      {"/srv/a/../../x", false, false, ""}};
    EXPECT_EQ(extract::FirstUnsafeEntry({listed[0], listed[1]}, NamePlacement::UnderTarget),
              std::nullopt);
    EXPECT_EQ(extract::FirstUnsafeEntry(listed, NamePlacement::UnderTarget), "/srv/a/../../x");
    EXPECT_EQ(extract::FirstUnsafeEntry(listed), "/srv/a/");
}

TEST(ZpaqTarget, LoneChainOfFoldersComesUpIntoTheTarget) {
    struct Case {
        const char* what;
        Tree before; // below the target folder; "folder" for an empty folder
        Tree after;
        bool collapsed;
    };
    const std::vector<Case> cases = {
        {"absolute path",
         {{"home/u/src/a.txt", "file:alpha"}, {"home/u/src/sub/b.txt", "file:beta"}},
         {{"a.txt", "file:alpha"}, {"sub", "folder"}, {"sub/b.txt", "file:beta"}},
         true},
        {"content named as the chain's first link",
         {{"home/x/home", "file:h"}, {"home/x/y.txt", "file:y"}},
         {{"home", "file:h"}, {"y.txt", "file:y"}},
         true},
        {"drive name", {{"C:/x/y.txt", "file:y"}}, {{"y.txt", "file:y"}}, true},
        {"two items on top",
         {{"a.txt", "file:a"}, {"d/b.txt", "file:b"}},
         {{"a.txt", "file:a"}, {"d", "folder"}, {"d/b.txt", "file:b"}},
         false},
        {"a lone file", {{"a.txt", "file:a"}}, {{"a.txt", "file:a"}}, false},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder tmp;
        for (const auto& [name, content] : c.before)
            tmp.Write("t/" + name, content.substr(5));
        EXPECT_EQ(extract::CollapseLoneTopFolder(tmp / "t"), c.collapsed) << c.what;
        Tree expected = c.after;
        EXPECT_EQ(TreeSnapshot(tmp / "t"), expected) << c.what;
    }

    // A link is never a link of the chain: what it leads to stays where it is.
    testing_support::TempFolder tmp;
    tmp.Write("elsewhere/inner/f.txt", "f");
    fs::create_directories(tmp / "t");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "t/l");
    EXPECT_FALSE(extract::CollapseLoneTopFolder(tmp / "t"));
    EXPECT_EQ(TreeSnapshot(tmp / "elsewhere"),
              (Tree{{"inner", "folder"}, {"inner/f.txt", "file:f"}}));
    EXPECT_TRUE(fs::is_symlink(tmp / "t/l"));
}

// What comes up of a lone chain is what the archive does not name itself: the folders of the
// path it was made from, never a folder the user archived, and never past the first folder that
// holds two items.
TEST(ZpaqTarget, OnlyTheFoldersOfThePathTheArchiveWasMadeFromComeUp) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        size_t implied;
    };
    const std::vector<Case> cases = {
        {"an archived folder", {"/home/u/Tree/", "/home/u/Tree/a.txt"}, 2},
        {"a relative folder", {"Tree/", "Tree/a.txt", "Tree/sub/b.txt"}, 0},
        {"archived items", {"/tmp/f/x.txt", "/tmp/f/d/", "/tmp/f/d/z.txt"}, 2},
        {"a drive", {"C:/x/y.txt", "C:/x/z.txt"}, 2},
        {"one file", {"/a/b/c.txt"}, 2},
        {"a file at the top", {"a.txt"}, 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extract::ImpliedTopFolders(c.names), c.implied) << c.what;

    // The collapse follows that many links only.
    testing_support::TempFolder tmp;
    tmp.Write("t/home/u/Tree/a.txt", "a");
    EXPECT_TRUE(extract::CollapseLoneTopFolder(tmp / "t", 2));
    EXPECT_EQ(TreeSnapshot(tmp / "t"), (Tree{{"Tree", "folder"}, {"Tree/a.txt", "file:a"}}));
    EXPECT_FALSE(extract::CollapseLoneTopFolder(tmp / "t", 0));
}

// Without paths every file of a tree comes to its top (a link as itself, never followed) and
// no folder is left; files that meet on one name follow the naming rule.
TEST(ZpaqTarget, FlatteningBringsEveryFileUpByTheNamingRule) {
    using extract::FlatClash;
    struct Case {
        const char* what;
        FlatClash clash;
        Tree after;
        std::vector<std::string> dropped;
    };
    const Tree always = {{"link", "link:../a.txt"}, {"x", "file:X"}};
    auto with = [&always](Tree more) {
        more.insert(always.begin(), always.end());
        return more;
    };
    const std::vector<Case> cases = {
        {"numbered",
         FlatClash::Number,
         with({{"a.txt", "file:A"}, {"a_1.txt", "file:B"}, {"a_2.txt", "file:C"}}),
         {}},
        {"first kept", FlatClash::KeepFirst, with({{"a.txt", "file:A"}}), {"d/a.txt", "d/e/a.txt"}},
        {"last kept", FlatClash::Replace, with({{"a.txt", "file:C"}}), {}},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder tmp;
        tmp.Write("t/a.txt", "A");
        tmp.Write("t/d/a.txt", "B");
        tmp.Write("t/d/e/a.txt", "C");
        fs::create_directories(tmp / "t/d/f");
        fs::create_symlink("../a.txt", tmp / "t/d/link");
        // A file named as the folder it lies in takes that name.
        tmp.Write("t/x/x", "X");
        EXPECT_EQ(extract::FlattenTree(tmp / "t", c.clash), c.dropped) << c.what;
        EXPECT_EQ(TreeSnapshot(tmp / "t"), c.after) << c.what;
    }
}

// The program's own "add to zpaq" stores absolute paths; archives made on Windows hold drive
// names. zpaq writes both inside its target folder: they are extracted there, whole, and the
// folders of the path the archive was made from come up, down to the folder the user archived
// ("src"). With the option "Restore to absolute paths" a drive name is still no path on this
// system: it stays inside the output folder, as the archive stores it.
TEST(ZpaqTarget, AbsoluteAndDriveNamesExtractInsideTheOutput) {
    testing_support::TempFolder tmp;
    tmp.Write("src/a.txt", "alpha");
    tmp.Write("src/sub/b.txt", "beta");
    tmp.Write("w/C:/x/y.txt", "why");
    Tool({"zpaq", "a", tmp / "abs.zpaq", tmp / "src"});
    Tool({"zpaq", "a", tmp / "drive.zpaq", "C:/x/y.txt"}, tmp / "w");
    const Tree before = TreeSnapshot(tmp.path());

    Job job;
    const extract::ExtractJobResult result =
        job.Run({tmp / "abs.zpaq", tmp / "drive.zpaq"}, tmp / "out");
    EXPECT_TRUE(result.AllSucceeded()) << result.TaskFailed << " " << result.TaskErrorCount;
    EXPECT_EQ(job.warnings, std::vector<std::string>{});
    EXPECT_EQ(TreeSnapshot(tmp / "out"), (Tree{{"abs", "folder"},
                                               {"abs/src", "folder"},
                                               {"abs/src/a.txt", "file:alpha"},
                                               {"abs/src/sub", "folder"},
                                               {"abs/src/sub/b.txt", "file:beta"},
                                               {"drive", "folder"},
                                               {"drive/y.txt", "file:why"}}));
    EXPECT_EQ(SnapshotWithout(tmp.path(), {"out"}), before);

    Job absolute;
    absolute.in.zpaqAbsolutePaths = true;
    const extract::ExtractJobResult drive = absolute.Run({tmp / "drive.zpaq"}, tmp / "out2");
    EXPECT_TRUE(drive.AllSucceeded());
    EXPECT_EQ(absolute.warnings, std::vector<std::string>{});
    EXPECT_EQ(TreeSnapshot(tmp / "out2"),
              (Tree{{"C:", "folder"}, {"C:/x", "folder"}, {"C:/x/y.txt", "file:why"}}));
    EXPECT_EQ(SnapshotWithout(tmp.path(), {"out"}), before);
}

TEST(ZpaqTarget, CopyGoesWhereItLeavesTheOutputItsRoom) {
    using extract::CopyPlace;
    constexpr int64_t kMb = 1 << 20;
    struct Case {
        const char* what;
        int64_t besideOutput, privateTemp;
        CopyPlace place;
    };
    // An archive of 10 MB.
    const std::vector<Case> cases = {
        {"room for the copy and the extraction", 30 * kMb, 30 * kMb, CopyPlace::BesideOutput},
        {"room beside the output unknown", -1, 30 * kMb, CopyPlace::BesideOutput},
        {"the output keeps its room", 15 * kMb, 12 * kMb, CopyPlace::WorkFolder},
        {"no second file system", 15 * kMb, -1, CopyPlace::BesideOutput},
        {"the copy alone fits beside", 15 * kMb, 5 * kMb, CopyPlace::BesideOutput},
        {"room nowhere", 5 * kMb, 5 * kMb, CopyPlace::Nowhere},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extract::ChooseCopyPlace(10 * kMb, c.besideOutput, c.privateTemp), c.place)
            << c.what;
}

// Extraction onto a disk that holds the archive's content but not a second copy of the archive
// as well: the copy zpaq runs on lies in the work folder, the content arrives whole.
// Where neither place has room, nothing runs and the room it lacked is named.
TEST(ZpaqTarget, FullOutputDiskGetsTheWholeContent) {
    testing_support::SmallTmpfs output("5m");
    testing_support::SmallTmpfs temp("5m");
    ASSERT_TRUE(output.Mounted() && temp.Mounted()) << testing_support::SmallTmpfs::WhyNotMounted();
    testing_support::TempFolder tmp;
    const std::string content = testing_support::RandomBytes(3 << 20, 7);
    tmp.Write("src/big.bin", content);
    tmp.Write("src/small.txt", "small");
    Tool({"zpaq", "a", tmp / "z.zpaq", "big.bin", "small.txt", "-method", "0"}, tmp / "src");
    const std::string work = temp / "work/";
    fs::create_directories(work);
    ::chmod(work.c_str(), 0700);

    Job job;
    job.workFolder = work;
    const extract::ExtractJobResult result = job.Run({tmp / "z.zpaq"}, output / "out");
    EXPECT_TRUE(result.AllSucceeded()) << result.TaskFailed << " " << result.TaskErrorCount;
    EXPECT_EQ(job.warnings, std::vector<std::string>{});
    EXPECT_EQ(
        TreeSnapshot(output / "out"),
        (Tree{{"z", "folder"}, {"z/big.bin", "file:" + content}, {"z/small.txt", "file:small"}}));
    // The copy is gone with its folder.
    for (const auto& [name, item] : TreeSnapshot(work))
        EXPECT_EQ(name.find("z.zpaq"), std::string::npos) << name;

    fs::remove_all(output / "out");
    temp.FillLeaving(1 << 20);
    output.FillLeaving(7 << 19);
    Job crowded;
    crowded.workFolder = work;
    const extract::ExtractJobResult refused = crowded.Run({tmp / "z.zpaq"}, output / "out");
    EXPECT_FALSE(refused.AllSucceeded());
    ASSERT_EQ(crowded.warnings.size(), 1u);
    const std::string& warning = crowded.warnings[0];
    EXPECT_EQ(warning.rfind("Not extracted, its entry names could not be checked: " +
                                tmp / "z.zpaq" + " (no room for a copy of its " +
                                std::to_string(fs::file_size(tmp / "z.zpaq")) + " bytes: ",
                            0),
              0u)
        << warning;
    EXPECT_NE(warning.find(" in the work folder)"), std::string::npos) << warning;
    EXPECT_EQ(TreeSnapshot(output / "out"), Tree{});
}

} // namespace

} // namespace zpaq_target_tests
