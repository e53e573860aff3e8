/*
 * Wipes files, folders and free space through kiv's WIPE and SANITIZE words in scratch folders,
 * then checks exit codes, messages and what is left on the disk. The runs pass a level and the
 * paths; 0 means done, 2 that a path failed, 7 refused arguments and 255 a requested stop. The
 * environment and the stop request belong to the whole process, so the tests that set them put
 * them back before they end.
 */
#include "Wipe.h"

#include "KivTestSupport.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace wipe_tests {

namespace fs = std::filesystem;
using kiv_test::Kiv;
using kiv_test::Slurp;

TEST(KivWipe, EveryLevelRemovesFilesAndFolders) {
    for (const char* level :
         {"NONE", "QUICK", "ZERO", "VERY_FAST", "FAST", "MEDIUM", "SLOW", "VERY_SLOW"}) {
        testing_support::TempFolder scratch;
        std::string a = scratch.Write("a", std::string(70000, 'a'));
        std::string b = scratch.Write("b/inner/c.txt", "c");
        scratch.Write("b/empty.txt", "");
        ::chmod(a.c_str(), 0400); // read-only files go too
        auto result = Kiv({"WIPE", level, a, scratch / "b"});
        EXPECT_EQ(result.code, 0) << level << result.err;
        EXPECT_TRUE(fs::is_empty(scratch.path())) << level;
    }
}

TEST(KivWipe, NeverLeavesTheTreeNorOverwritesHardLinkedData) {
    testing_support::TempFolder scratch;
    std::string outsideFile = scratch.Write("outside/keep.txt", "outside data");
    std::string outsideFolderFile = scratch.Write("outside/folder/x.txt", "x");
    scratch.Write("t/own.txt", "own");
    // Three ways out of the tree: a wipe that followed the folder link would take x.txt, and
    // overwriting through hard-link.txt would destroy keep.txt, as both names share the same data.
    // So links go as mere names, and the hard link is mentioned in the error text though the run
    // ends with 0.
    fs::create_directory_symlink(scratch / "outside/folder", scratch / "t/link-to-folder");
    fs::create_hard_link(outsideFile, scratch / "t/hard-link.txt");
    fs::create_symlink(outsideFile, scratch / "lone-link");

    auto result = Kiv({"WIPE", "VERY_FAST", scratch / "t", scratch / "lone-link"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_FALSE(fs::exists(scratch / "t"));
    EXPECT_FALSE(fs::is_symlink(scratch / "lone-link"));
    EXPECT_EQ(Slurp(outsideFile), "outside data");
    EXPECT_EQ(Slurp(outsideFolderFile), "x");
    EXPECT_NE(result.err.find("hard-link.txt"), std::string::npos) << result.err;
}

TEST(KivWipe, ReportsFailuresGoesOnAndEndsWithTwo) {
    testing_support::TempFolder scratch;
    std::string a = scratch.Write("a", "a");
    std::string c = scratch.Write("c", "c");
    // The missing path stands between two good ones, so the removal of c proves that the run went
    // on after the failure.
    auto result = Kiv({"WIPE", "SLOW", a, scratch / "missing", c});
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("missing"), std::string::npos);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(c));
}

TEST(KivWipe, RefusesBadLevelsAndStopsWhenAsked) {
    testing_support::TempFolder scratch;
    std::string a = scratch.Write("a", "a");
    EXPECT_EQ(Kiv({"WIPE", "slow", a}).code, 7);
    EXPECT_EQ(Kiv({"WIPE", "SLOW"}).code, 7);
    EXPECT_EQ(Kiv({"WIPE", "ALL", a}).code, 7);
    EXPECT_TRUE(fs::exists(a));

    std::ostringstream out, err;
    kiv::Streams streams{out, err};
    kiv::RequestStop();
    EXPECT_EQ(kiv::RunKiv({"WIPE", "SLOW", a}, streams), 255);
    // The request outlives the call; left set, it could stop later runs in this process.
    kiv::ClearStopRequest();
}

TEST(KivWipe, RandomPassesUseFreshKeyStreams) {
    kiv::WipeStream first(true), second(true), zeros(false);
    // Copied at once, so that the later call to first.Next cannot change the bytes being compared.
    std::string a(reinterpret_cast<const char*>(first.Next(4096)), 4096);
    std::string b(reinterpret_cast<const char*>(second.Next(4096)), 4096);
    std::string next(reinterpret_cast<const char*>(first.Next(4096)), 4096);
    EXPECT_NE(a, b);
    EXPECT_NE(a, next);
    EXPECT_NE(a.find_first_not_of('\0'), std::string::npos);
    std::string z(reinterpret_cast<const char*>(zeros.Next(4096)), 4096);
    EXPECT_EQ(z, std::string(4096, '\0'));
}

TEST(KivWipe, RecycleMovesToTheFreedesktopTrash) {
    testing_support::TempFolder scratch;
    std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    std::string f = scratch.Write("work/f", "recycled");
    auto result = Kiv({"WIPE", "RECYCLE", f});
    // An empty value and an unset one were both read as empty above, and both end up unset.
    if (old.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", old.c_str(), 1);

    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(Slurp(scratch / "data/Trash/files/f"), "recycled");
    // The line breaks on both sides make this a match of the whole Path line, not of a longer path
    // that begins alike.
    EXPECT_NE(Slurp(scratch / "data/Trash/info/f.trashinfo").find("\nPath=" + f + "\n"),
              std::string::npos);
}

TEST(KivSanitize, FillsUpToTheCapAndLeavesNothing) {
    testing_support::TempFolder scratch;
    ::setenv("KIV_SANITIZE_MAX_BYTES", "1048576", 1);
    // The cap of 1048576 bytes (1 MiB) covers both runs and shows up as the count in the output.
    auto zero = Kiv({"SANITIZE", "ZERO", scratch.path()});
    auto random = Kiv({"SANITIZE", "FAST", scratch.path()});
    ::unsetenv("KIV_SANITIZE_MAX_BYTES");
    EXPECT_EQ(zero.code, 0) << zero.err;
    EXPECT_NE(zero.out.find("1048576 bytes"), std::string::npos) << zero.out;
    EXPECT_EQ(random.code, 0) << random.err;
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(KivSanitize, RefusesWhatIsNoFolderOrNoLevel) {
    testing_support::TempFolder scratch;
    std::string file = scratch.Write("file", "x");
    EXPECT_EQ(Kiv({"SANITIZE", "ZERO", scratch / "missing"}).code, 7);
    EXPECT_EQ(Kiv({"SANITIZE", "ZERO", file}).code, 7);
    // QUICK is a level for WIPE but not for SANITIZE.
    EXPECT_EQ(Kiv({"SANITIZE", "QUICK", scratch.path()}).code, 7);
    EXPECT_EQ(Kiv({"SANITIZE", "ZERO"}).code, 7);
    EXPECT_FALSE(fs::exists(scratch / "missing"));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

TEST(KivWipe, ReadOnlyFoldersAreEmptiedToo) {
    testing_support::TempFolder scratch;
    scratch.Write("t/locked/inner.txt", "x");
    scratch.Write("t/closed/inner.txt", "y");
    ::chmod((scratch / "t/locked").c_str(), 0500);
    ::chmod((scratch / "t/closed").c_str(), 0000);
    // Mode 0500 bars removing names from locked, and 0000 bars even listing closed, so the wipe
    // has to widen the modes before it can empty them. Run as root, the modes hold nothing back
    // and the test shows less.
    auto result = Kiv({"WIPE", "ZERO", scratch / "t"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_FALSE(fs::exists(scratch / "t"));
}

} // namespace wipe_tests
