// zpaq's extraction options on the staged job, with real archives: every revision in a folder of
// its own, files put back at the absolute paths the archive stores (written into the staging
// folder first, checked there, then moved by the one mover and its overwrite policy), and
// "Overwrite existing files" replacing what the destination holds.
#include "extract/ExtractJob.h"
#include "support/ExtractTools.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace zpaq_options_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::Tool;
using Tree = std::map<std::string, std::string>;

// tmp/src/a.txt ("one", then "two") and tmp/src/sub/b.txt in two revisions, stored with their
// absolute paths in abs.zpaq and as "src/..." in rel.zpaq; then src is gone.
void MakeArchives(const testing_support::TempFolder& tmp) {
    tmp.Write("src/a.txt", "one");
    tmp.Write("src/sub/b.txt", "beta");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(tmp / "src/a.txt", old);
    Tool({"zpaq", "a", tmp / "abs.zpaq", tmp / "src"});
    Tool({"zpaq", "a", tmp / "rel.zpaq", "src"}, tmp.path());
    tmp.Write("src/a.txt", "two");
    Tool({"zpaq", "a", tmp / "abs.zpaq", tmp / "src"});
    Tool({"zpaq", "a", tmp / "rel.zpaq", "src"}, tmp.path());
    fs::remove_all(tmp / "src");
}

// The user's answer to the question before files go back to their absolute paths.
extract::AbsoluteAnswer WriteThere(const std::vector<std::string>&) {
    return extract::AbsoluteAnswer::WriteThere;
}

struct Case {
    const char* what;
    const char* archive;
    std::function<void(extract::ExtractInputs&, extract::ExtractJobOptions&)> choose;
    Tree before; // what the temporary folder holds besides the archives, made before the run
    Tree after;  // and after it
    size_t warnings = 0;
};

} // namespace

TEST(ZpaqOptions, EachOptionReachesTheDisk) {
    using extract::ExtractInputs;
    using extract::ExtractJobOptions;
    using extract::OverwritePolicy;
    const auto all = [](ExtractInputs& in, ExtractJobOptions&) { in.zpaqAllRevisions = true; };
    const auto absolute = [](ExtractInputs& in, ExtractJobOptions&) {
        in.zpaqAbsolutePaths = true;
    };
    const auto absoluteKeeping = [](ExtractInputs& in, ExtractJobOptions& options) {
        in.zpaqAbsolutePaths = true;
        options.policy = OverwritePolicy::Skip;
    };
    const auto absoluteForced = [](ExtractInputs& in, ExtractJobOptions& options) {
        in.zpaqAbsolutePaths = true;
        in.overwriteSingleStream = true;
        options.policy = OverwritePolicy::Skip;
    };
    // As the extract page lays it out: the entries straight into the output folder.
    const auto forced = [](ExtractInputs& in, ExtractJobOptions& options) {
        in.overwriteSingleStream = true;
        options.policy = OverwritePolicy::Skip;
        options.sameLayoutForEveryTool = true;
    };
    const std::vector<Case> cases = {
        {"every revision",
         "rel.zpaq",
         all,
         {},
         {{"out", "folder"},
          {"out/rel", "folder"},
          {"out/rel/0001", "folder"},
          {"out/rel/0001/src", "folder"},
          {"out/rel/0001/src/a.txt", "file:one"},
          {"out/rel/0001/src/sub", "folder"},
          {"out/rel/0001/src/sub/b.txt", "file:beta"},
          {"out/rel/0002", "folder"},
          {"out/rel/0002/src", "folder"},
          {"out/rel/0002/src/a.txt", "file:two"}}},
        {"absolute paths, nothing there",
         "abs.zpaq",
         absolute,
         {},
         {{"out", "folder"},
          {"src", "folder"},
          {"src/a.txt", "file:two"},
          {"src/sub", "folder"},
          {"src/sub/b.txt", "file:beta"}}},
        {"absolute paths, a file there kept by the policy",
         "abs.zpaq",
         absoluteKeeping,
         {{"src/a.txt", "mine"}},
         {{"out", "folder"},
          {"src", "folder"},
          {"src/a.txt", "file:mine"},
          {"src/sub", "folder"},
          {"src/sub/b.txt", "file:beta"}}},
        {"absolute paths, overwriting",
         "abs.zpaq",
         absoluteForced,
         {{"src/a.txt", "mine"}},
         {{"out", "folder"},
          {"src", "folder"},
          {"src/a.txt", "file:two"},
          {"src/sub", "folder"},
          {"src/sub/b.txt", "file:beta"}}},
        {"overwriting in the output folder",
         "rel.zpaq",
         forced,
         {{"out/src/a.txt", "mine"}, {"out/src/c.txt", "other"}},
         {{"out", "folder"},
          {"out/src", "folder"},
          {"out/src/a.txt", "file:two"},
          {"out/src/c.txt", "file:other"},
          {"out/src/sub", "folder"},
          {"out/src/sub/b.txt", "file:beta"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempFolder tmp;
        MakeArchives(tmp);
        for (const auto& [name, content] : c.before)
            tmp.Write(name, content);
        extract::ExtractInputs in = testing_support::BuiltToolInputs();
        extract::ExtractJobOptions options;
        options.tools = in.tools;
        c.choose(in, options);
        std::vector<std::string> warnings;
        extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
        hooks.warn = [&warnings](const std::string& text) { warnings.push_back(text); };
        hooks.confirmAbsolute = WriteThere;
        const extract::ExtractJobResult result =
            extract::RunExtractJobItems({tmp / c.archive}, tmp / "out", options, hooks);
        EXPECT_TRUE(result.AllSucceeded()) << result.TaskFailed << " " << result.TaskErrorCount;
        EXPECT_EQ(warnings, std::vector<std::string>{});
        Tree after = testing_support::TreeSnapshot(tmp.path());
        after.erase("abs.zpaq");
        after.erase("rel.zpaq");
        EXPECT_EQ(after, c.after);
    }
}

// Names stored both ways below one folder ("/tmp/x/..." and "tmp/...") cannot be told apart
// once zpaq wrote them: that folder stays in the output folder, and the user is told. A link the
// system has on an absolute path is walked into as zpaq would walk it; the output folder's own
// links stay items, never ways out.
TEST(ZpaqOptions, AbsolutePathsMixedWithRelativeNamesAndThroughLinks) {
    testing_support::TempFolder tmp;
    tmp.Write("real/keep.txt", "kept");
    tmp.Write("real/new.txt", "new");
    fs::create_directory_symlink("real", tmp / "link");
    tmp.Write("w/src/f.txt", "eff");
    // zpaq stores the paths as it is given them: one through the link.
    Tool({"zpaq", "a", tmp / "linked.zpaq", tmp / "link/new.txt", tmp / "w/src/f.txt"});
    fs::remove(tmp / "real/new.txt");
    fs::remove_all(tmp / "w/src");

    extract::ExtractInputs in = testing_support::BuiltToolInputs();
    in.zpaqAbsolutePaths = true;
    extract::ExtractJobOptions options;
    options.tools = in.tools;
    std::vector<std::string> warnings;
    extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
    hooks.warn = [&warnings](const std::string& text) { warnings.push_back(text); };
    hooks.confirmAbsolute = WriteThere;
    EXPECT_TRUE(extract::RunExtractJobItems({tmp / "linked.zpaq"}, tmp / "out", options, hooks)
                    .AllSucceeded());
    EXPECT_EQ(warnings, std::vector<std::string>{});
    EXPECT_EQ(testing_support::TreeSnapshot(tmp / "real"),
              (Tree{{"keep.txt", "file:kept"}, {"new.txt", "file:new"}}));
    EXPECT_EQ(fs::read_symlink(tmp / "link"), "real");
    EXPECT_EQ(testing_support::TreeSnapshot(tmp / "w"),
              (Tree{{"src", "folder"}, {"src/f.txt", "file:eff"}}));
    EXPECT_TRUE(fs::is_empty(tmp / "out"));

    // A relative name under the first folder of the absolute ones.
    const std::string top = fs::path(tmp.path()).begin()->string() == "/"
                                ? std::next(fs::path(tmp.path()).begin())->string()
                                : "";
    ASSERT_FALSE(top.empty());
    tmp.Write("m/" + top + "/r.txt", "rel");
    tmp.Write("w/a.txt", "abs");
    Tool({"zpaq", "a", tmp / "mixed.zpaq", top + "/r.txt", tmp / "w/a.txt"}, tmp / "m");
    fs::remove(tmp / "w/a.txt");
    warnings.clear();
    const extract::ExtractJobResult mixed =
        extract::RunExtractJobItems({tmp / "mixed.zpaq"}, tmp / "out2", options, hooks);
    EXPECT_TRUE(mixed.AllSucceeded());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("not to their absolute paths"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("/" + top), std::string::npos) << warnings[0];
    EXPECT_FALSE(fs::exists(tmp / "w/a.txt"));
    const Tree out = testing_support::TreeSnapshot(tmp / "out2");
    EXPECT_EQ(out.at(top + "/r.txt"), "file:rel");
    EXPECT_EQ(out.at(std::string(tmp / "w/a.txt").substr(1)), "file:abs");
}

// Absolute paths on another file system than the output folder (where the staging folder lies):
// each item is copied whole beside its place and then takes its name, so a file that does not fit
// leaves the user's file as it was, and is named.
TEST(ZpaqOptions, AbsolutePathsOnAnotherFileSystem) {
    testing_support::SmallTmpfs other("256k");
    ASSERT_TRUE(other.Mounted()) << testing_support::SmallTmpfs::WhyNotMounted();
    testing_support::TempFolder tmp;
    const std::string big = std::string(100000, 'b');
    const std::string src = other / "src/";
    fs::create_directories(src + "sub");
    std::ofstream(src + "a.txt") << "one";
    std::ofstream(src + "sub/b.txt") << "beta";
    std::ofstream(src + "big.bin") << big;
    Tool({"zpaq", "a", tmp / "abs.zpaq", other / "src"});
    std::ofstream(src + "a.txt", std::ios::trunc) << "mine";
    fs::remove_all(src + "sub");
    fs::remove(src + "big.bin");

    auto run = [&tmp](bool overwrite, std::vector<std::string>& warnings) {
        extract::ExtractInputs in = testing_support::BuiltToolInputs();
        in.zpaqAbsolutePaths = true;
        in.overwriteSingleStream = overwrite;
        extract::ExtractJobOptions options;
        options.tools = in.tools;
        options.policy = extract::OverwritePolicy::Skip;
        extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
        hooks.warn = [&warnings](const std::string& text) { warnings.push_back(text); };
        hooks.confirmAbsolute = WriteThere;
        return extract::RunExtractJobItems({tmp / "abs.zpaq"}, tmp / "out", options, hooks);
    };
    std::vector<std::string> warnings;
    EXPECT_TRUE(run(false, warnings).AllSucceeded());
    EXPECT_EQ(warnings, std::vector<std::string>{});
    EXPECT_EQ(testing_support::TreeSnapshot(other.path()), (Tree{{"src", "folder"},
                                                                 {"src/a.txt", "file:mine"},
                                                                 {"src/big.bin", "file:" + big},
                                                                 {"src/sub", "folder"},
                                                                 {"src/sub/b.txt", "file:beta"}}));
    EXPECT_TRUE(fs::is_empty(tmp / "out"));

    // No room for a second copy of big.bin beside it: it stays as it was, and is named.
    std::ofstream(src + "big.bin", std::ios::trunc) << "small";
    other.FillLeaving(40000);
    warnings.clear();
    EXPECT_FALSE(run(true, warnings).AllSucceeded());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Not written to their absolute paths: " + src + "big.bin (" +
                               (tmp / "abs.zpaq") + ")");
    Tree after = testing_support::TreeSnapshot(other.path());
    after.erase(".filler");
    EXPECT_EQ(after, (Tree{{"src", "folder"},
                           {"src/a.txt", "file:one"},
                           {"src/big.bin", "file:small"},
                           {"src/sub", "folder"},
                           {"src/sub/b.txt", "file:beta"}}));
    EXPECT_TRUE(fs::is_empty(tmp / "out"));
}

} // namespace zpaq_options_tests
