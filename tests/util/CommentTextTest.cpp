#include "util/CommentText.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comment_text_tests {

namespace {

std::string Loaded(const std::string& path, const std::string& before = "old") {
    std::string text = before;
    LoadCommentText(path, text);
    return text;
}

std::string FileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(CommentText, LinesLoadJoinedByOneBreak) {
    testing_support::TempFolder folder;
    struct Case {
        const char* content;
        const char* expected;
    };
    const Case cases[] = {
        {"one line", "one line"},
        {"one line\r\n", "one line"},
        {"first\r\nsecond\r\n", "first\nsecond"},
        {"first\nsecond", "first\nsecond"},
        {"first\rsecond\r", "first\nsecond"},
        // A single line break is all there is, so it stays.
        {"\r\n", "\n"},
        {"\n", "\n"},
        {"\n\n", "\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loaded(folder.Write("c.txt", c.content)), c.expected) << c.content;
}

TEST(CommentText, LongFilesLoadUpToTheLimit) {
    testing_support::TempFolder folder;
    const std::string big(100000, 'a');
    EXPECT_EQ(Loaded(folder.Write("big.txt", big)), std::string(kCommentLimit, 'a'));

    // Line breaks shrink from two bytes to one: the limit counts the loaded text.
    std::string lines;
    for (int i = 0; i < 40000; ++i)
        lines += "x\r\n";
    std::string expected;
    while (expected.size() < kCommentLimit)
        expected += "x\n";
    expected.resize(kCommentLimit);
    EXPECT_EQ(Loaded(folder.Write("lines.txt", lines)), expected);

    // A CR LF split across the read blocks still counts as one break.
    std::string straddle = "z";
    for (int i = 0; i < 32768; ++i)
        straddle += "\r\n"; // the CR of the last pair is the 65,536th byte
    straddle += "end";
    EXPECT_EQ(Loaded(folder.Write("straddle.txt", straddle)),
              "z" + std::string(32768, '\n') + "end");

    // The cut never splits a character.
    std::string wide(kCommentLimit - 1, 'w');
    wide += "\xC3\xA9";
    EXPECT_EQ(Loaded(folder.Write("wide.txt", wide)), std::string(kCommentLimit - 1, 'w'));
}

TEST(CommentText, FoldersPipesAndMissingFilesLeaveTheText) {
    testing_support::TempFolder folder;
    std::filesystem::create_directory(folder / "dir");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    for (const std::string& path :
         {folder / "dir", folder / "pipe", folder / "missing", std::string("/dev/zero")}) {
        std::string text = "kept";
        EXPECT_EQ(LoadCommentText(path, text), CommentLoad::Unusable) << path;
        EXPECT_EQ(text, "kept");
    }
}

TEST(CommentText, SaveWritesTheCutTextWithOneBreak) {
    testing_support::TempFolder folder;
    ASSERT_TRUE(SaveCommentText(folder / "out.txt", "a\nb"));
    EXPECT_EQ(FileContent(folder / "out.txt"), "a\nb\n");
    ASSERT_TRUE(SaveCommentText(folder / "out.txt", std::string(70000, 'z')));
    EXPECT_EQ(FileContent(folder / "out.txt"), std::string(kCommentLimit, 'z') + "\n");
    // What was saved loads back as it was.
    EXPECT_EQ(Loaded(folder / "out.txt"), std::string(kCommentLimit, 'z'));
}

TEST(CommentText, FailedSaveLeavesNoPartialFile) {
    // The kernel's own read-only folder refuses even the superuser.
    EXPECT_FALSE(SaveCommentText("/proc/self/comment.txt", "text"));
    EXPECT_FALSE(std::filesystem::exists("/proc/self/comment.txt"));
    if (::geteuid() == 0) return; // permissions do not stop the superuser
    testing_support::TempFolder folder;
    const std::string old = folder.Write("ro/comment.txt", "old comment\n");
    std::filesystem::permissions(folder / "ro", std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
    EXPECT_FALSE(SaveCommentText(old, "new"));
    EXPECT_EQ(FileContent(old), "old comment\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "ro"), {}), 1);
}

} // namespace comment_text_tests
