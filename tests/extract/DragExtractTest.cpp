// Dragged archive items: the builder call of each backend and the move from the drag folder's
// "virtual/" into its "source/" on real folders.
#include "extract/DragExtract.h"

#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace drag_extract_tests {

namespace fs = std::filesystem;

namespace {

// The dragged entries arrive without the deepest folder that holds them all, cut at whole names;
// a rooted path counts from the top of what the tool writes.
TEST(DragExtract, TheSharedFolderIsLeftOut) {
    // Just whole names count towards the shared folder: "src/ab/x" and "src/a/y" agree up to
    // "src/a", yet the answer is "src/". The last name of a path is the item itself, so "src/sub"
    // alone gives "src/", and "a.txt" alone gives an empty text, as an empty list does.
    const struct {
        std::vector<std::string> paths;
        const char* shared;
    } cases[] = {
        {{"src/a.txt"}, "src/"},
        {{"src/a.txt", "src/b.txt"}, "src/"},
        {{"src/a.txt", "src/sub/c.txt"}, "src/"},
        {{"src/ab/x", "src/a/y"}, "src/"},
        {{"src/a.txt", "other/b.txt"}, ""},
        {{"a.txt"}, ""},
        {{"/home/u/src/a.txt", "/home/u/src/b.txt"}, "home/u/src/"},
        {{"src/sub"}, "src/"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extract::SharedEntryFolder(c.paths), c.shared)
            << ::testing::PrintToString(c.paths);
}

TEST(DragExtract, EachBackendHasItsCall) {
    // Empty mode and scope do not by themselves mean refusal: UNKIV and RFJ have both empty and
    // are still supported, one item at a time. A caller has to look at supported first.
    const struct {
        const char* key;
        bool supported, singleItemOnly;
        const char* mode;
        const char* scope;
    } cases[] = {
        {"UN7Z", true, false, "draganddrop", "selected"},
        {"UNARC", true, false, "draganddrop", "selected"},
        {"UNKIV", true, true, "", ""},
        {"RFJ", true, true, "", ""},
        {"UNPAQ", true, true, "ext", ""},
        {"UNQUAD", true, true, "ext", ""},
        {"UNZPAQ", true, false, "draganddrop", "selected"},
        {"UNZSTD", true, true, "ext", "single"},
        {"UNBROTLI", true, true, "ext", "single"},
        {"UNRAR", false, false, "", ""},
        {"FILEBROWSER", false, false, "", ""},
    };
    for (const auto& c : cases) {
        const extract::DragExtractCall call = extract::DragExtractCallFor(c.key);
        EXPECT_EQ(call.supported, c.supported) << c.key;
        EXPECT_EQ(call.singleItemOnly, c.singleItemOnly) << c.key;
        EXPECT_EQ(call.mode, c.mode) << c.key;
        EXPECT_EQ(call.scope, c.scope) << c.key;
    }
}

// fx has to stay the first member: the two paths below are initialised from fx.path(), and members
// are built in the order of their declaration. Each test that moves items makes its own
// DragFolder, so no move is seen by another test.
struct DragFolder {
    testing_support::TempFolder fx;
    std::string virtualFolder = fx.path() + "drag/virtual/";
    std::string source = fx.path() + "drag/source/";
    DragFolder() {
        fs::create_directories(virtualFolder);
        fs::create_directories(source);
        fx.Write("drag/virtual/docs/img/a.png", "a");
        fx.Write("drag/virtual/docs/img/b.png", "b");
        fx.Write("drag/virtual/docs/readme", "r");
        // Lies beside "drag/", so the refusal test has a real folder to reach by "../../outside"
        // or through a link.
        fx.Write("outside/secret", "s");
    }
};

TEST(DragExtract, TheItemsOfTheEntryFolderMoveIntoSource) {
    DragFolder d;
    EXPECT_EQ(extract::MoveDraggedItems(d.virtualFolder, "docs/img/", d.source), 0);
    EXPECT_EQ(extract::DeliveredItems(d.source),
              (std::vector<std::string>{d.source + "a.png", d.source + "b.png"}));
    EXPECT_FALSE(fs::exists(d.virtualFolder + "docs/img"));
    EXPECT_TRUE(fs::exists(d.virtualFolder + "docs/readme"));
}

TEST(DragExtract, AnEmptyEntryFolderMovesEverything) {
    DragFolder d;
    EXPECT_EQ(extract::MoveDraggedItems(d.virtualFolder, "", d.source), 0);
    // "docs" arrives as one item with its tree below it; its files are not listed one by one.
    EXPECT_EQ(extract::DeliveredItems(d.source), std::vector<std::string>{d.source + "docs"});
    EXPECT_TRUE(fs::exists(d.virtualFolder));
}

TEST(DragExtract, EntryFoldersThatLeaveTheDragFolderAreRefused) {
    DragFolder d;
    fs::create_directory_symlink(d.fx.path() + "outside", d.virtualFolder + "link");
    // Taken after the link is made, so the comparison below shows just what the refused calls
    // changed.
    const auto before = testing_support::TreeSnapshot(d.fx.path());
    for (const char* bad : {"../", "docs/../../outside/", "/etc/", "../../outside", "link/",
                            "docs/img/../../../outside/"}) {
        EXPECT_EQ(extract::MoveDraggedItems(d.virtualFolder, bad, d.source), -1) << bad;
    }
    EXPECT_EQ(testing_support::TreeSnapshot(d.fx.path()), before);
    EXPECT_TRUE(extract::DeliveredItems(d.source).empty());
}

TEST(DragExtract, NothingIsReplacedInSource) {
    DragFolder d;
    d.fx.Write("drag/source/a.png", "older");
    // The entry folder comes without its closing slash here. a.png is in both folders, and that
    // one taken name makes the call fail.
    EXPECT_EQ(extract::MoveDraggedItems(d.virtualFolder, "docs/img", d.source), -1);
    EXPECT_EQ(testing_support::ReadWholeFile(d.source + "a.png"), "older");
}

} // namespace

} // namespace drag_extract_tests
