/*
 * Moves real files, folders and links into a trash that keeps items under files/ and their records
 * under info/, then checks the disk as well as the returned status. Tests on the HomeTrash fixture
 * redirect the home trash through XDG_DATA_HOME, while the TopFolderTrash tests leave the
 * environment alone and obtain or build a location, which two of them hand to MoveToTrashAt. The
 * two TrashText tests cover percent encoding and the layout of the record.
 */
#include "platform/Trash.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace trash_tests {

namespace fs = std::filesystem;
using platform::TrashStatus;

namespace {

// An unreadable file gives a marker text, so a comparison fails with a visible value and the test
// goes on.
std::string Slurp(const std::string& path) {
    return platform::ReadRegularFile(path).value_or("<unreadable>");
}

// Points the home trash into a scratch folder for the test's life.
class HomeTrash : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        // The value is copied before setenv, which may invalidate the pointer from getenv.
        // hadValue_ tells a variable that was set but empty from one that was unset, since
        // TearDown has to restore them differently.
        if (old) saved_ = old, hadValue_ = true;
        ::setenv("XDG_DATA_HOME", (data_.path() + "share").c_str(), 1);
    }
    void TearDown() override {
        if (hadValue_)
            ::setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::string Trash() const { return data_.path() + "share/Trash/"; }

    testing_support::TempFolder data_;
    testing_support::TempFolder work_;
    std::string saved_;
    bool hadValue_ = false;
};

} // namespace

TEST(TrashText, PercentEncodesAllButUnreservedBytesAndSeparators) {
    // Encoding works byte by byte: the letter stored as C3 A9 becomes %C3%A9, while slashes stay,
    // so the result still reads as a path.
    struct Case {
        std::string path, encoded;
    } cases[] = {
        {"/home/u/plain-name_1.txt", "/home/u/plain-name_1.txt"},
        {"/a b/c%d", "/a%20b/c%25d"},
        {"/x/\xC3\xA9t\xC3\xA9", "/x/%C3%A9t%C3%A9"},
        {"/x/new\nline#?&", "/x/new%0Aline%23%3F%26"},
        {"rel/~tilde", "rel/~tilde"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::PercentEncodeTrashPath(c.path), c.encoded) << c.path;
}

TEST(TrashText, InfoFileHasHeaderPathAndLocalDate) {
    std::string text = platform::TrashInfoText("/a%20b", 0);
    // regex_match has to consume the whole text, so an extra line or a missing final newline
    // fails. The date for time 0 depends on the local time zone, so only its shape is checked.
    EXPECT_TRUE(std::regex_match(
        text, std::regex("\\[Trash Info\\]\nPath=/a%20b\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT"
                         "\\d\\d:\\d\\d:\\d\\d\n")))
        << text;
}

TEST_F(HomeTrash, MovesFileWithInfoRecordingItsAbsolutePath) {
    std::string file = work_.Write("my file%.txt", "content");
    auto result = platform::MoveToTrash(file);
    ASSERT_EQ(result.status, TrashStatus::Moved);
    EXPECT_FALSE(platform::Exists(file));
    // The stored name keeps its space and percent sign; only the Path line in the record is
    // encoded.
    EXPECT_EQ(result.trashedPath, Trash() + "files/my file%.txt");
    EXPECT_EQ(result.infoPath, Trash() + "info/my file%.txt.trashinfo");
    EXPECT_EQ(Slurp(result.trashedPath), "content");
    std::string info = Slurp(result.infoPath);
    EXPECT_NE(info.find("\nPath=" + platform::PercentEncodeTrashPath(file) + "\n"),
              std::string::npos)
        << info;
    // The search above takes its expected text from the encoder itself, so this literal pins the
    // result independently.
    EXPECT_NE(info.find("my%20file%25.txt"), std::string::npos);
    struct stat mode {};
    ASSERT_EQ(::stat(Trash().c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0700u);
}

TEST_F(HomeTrash, NumbersNamesAlreadyTaken) {
    std::vector<std::string> trashed;
    // Each file's content is its folder's name, so an earlier item overwritten by a later one
    // would show. The number goes after the extension and starts at 2.
    for (const char* folder : {"one", "two", "three"}) {
        std::string file = work_.Write(std::string(folder) + "/same.txt", folder);
        auto result = platform::MoveToTrash(file);
        ASSERT_EQ(result.status, TrashStatus::Moved);
        trashed.push_back(fs::path(result.trashedPath).filename().string());
        EXPECT_EQ(Slurp(result.trashedPath), folder);
        EXPECT_TRUE(platform::IsRegularFile(result.infoPath));
    }
    EXPECT_EQ(trashed, (std::vector<std::string>{"same.txt", "same.txt.2", "same.txt.3"}));
}

TEST_F(HomeTrash, MovesFoldersWholeAndLinksAsLinks) {
    testing_support::TempFolder outside;
    std::string target = outside.Write("keep.txt", "outside");
    work_.Write("tree/inner/a.txt", "a");
    fs::create_symlink(target, work_ / "tree/link-out");
    fs::create_symlink(target, work_ / "lone-link");

    // With the trailing slash the last path component is empty, yet the folder must still be moved
    // under its own name.
    auto tree = platform::MoveToTrash(work_ / "tree/");
    ASSERT_EQ(tree.status, TrashStatus::Moved);
    EXPECT_EQ(Slurp(tree.trashedPath + "/inner/a.txt"), "a");
    EXPECT_TRUE(fs::is_symlink(tree.trashedPath + "/link-out"));

    auto link = platform::MoveToTrash(work_ / "lone-link");
    ASSERT_EQ(link.status, TrashStatus::Moved);
    EXPECT_TRUE(fs::is_symlink(link.trashedPath));
    EXPECT_EQ(Slurp(target), "outside");
}

TEST_F(HomeTrash, RefusesMissingAndUnnamableItems) {
    EXPECT_EQ(platform::MoveToTrash(work_ / "missing").status, TrashStatus::NotFound);
    // Neither an empty path nor the root has a last component that could name the trashed item.
    EXPECT_EQ(platform::MoveToTrash("").status, TrashStatus::InvalidPath);
    EXPECT_EQ(platform::MoveToTrash("/").status, TrashStatus::InvalidPath);
    // Holds when info was never made or is empty: a refusal may create the folder but must leave
    // no record in it.
    EXPECT_FALSE(fs::exists(Trash() + "info") && !fs::is_empty(Trash() + "info"));
}

TEST(TopFolderTrash, UsesOwnFolderWithRelativePath) {
    testing_support::TempFolder top;
    std::string file = top.Write("sub/dir/f.bin", "x");
    auto location = platform::TopFolderTrash(top.path());
    std::string expected = top.path() + ".Trash-" + std::to_string(::getuid()) + "/";
    ASSERT_EQ(location.folder, expected);
    struct stat mode {};
    ASSERT_EQ(::lstat(expected.c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0700u);

    auto result = platform::MoveToTrashAt(file, location);
    ASSERT_EQ(result.status, TrashStatus::Moved);
    EXPECT_EQ(result.trashedPath, expected + "files/f.bin");
    // The record is relative to the top folder here, unlike the home trash, so it stays true if
    // the volume is mounted elsewhere.
    EXPECT_NE(Slurp(result.infoPath).find("\nPath=sub/dir/f.bin\n"), std::string::npos);
}

TEST(TopFolderTrash, PrefersStickySharedTrashAndRefusesLinks) {
    testing_support::TempFolder top;
    std::string uid = std::to_string(::getuid());
    ASSERT_EQ(::mkdir((top / ".Trash").c_str(), 01777), 0);
    // The umask can strip bits from the mode given to mkdir, so chmod sets the sticky bit and the
    // full permissions explicitly.
    ASSERT_EQ(::chmod((top / ".Trash").c_str(), 01777), 0);
    EXPECT_EQ(platform::TopFolderTrash(top.path()).folder, top / (".Trash/" + uid + "/"));

    testing_support::TempFolder other;
    testing_support::TempFolder elsewhere;
    fs::create_directory_symlink(elsewhere.path(), other / (".Trash-" + uid));
    EXPECT_EQ(platform::TopFolderTrash(other.path()).folder, "");
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(TopFolderTrash, FailedMoveLeavesItemAndNoInfo) {
    // A folder cannot move into its own trash below it, whoever runs the test.
    testing_support::TempFolder top;
    std::string file = top.Write("stay/data.txt", "data");
    platform::TrashLocation inside{top / "stay/.trash/", top.path()};
    auto result = platform::MoveToTrashAt(top / "stay", inside);
    EXPECT_EQ(result.status, TrashStatus::MoveFailed);
    EXPECT_EQ(Slurp(file), "data");
    // is_empty throws for a missing folder, so these checks also need the trash folders to exist
    // after the failed move.
    EXPECT_TRUE(fs::is_empty(top / "stay/.trash/info"));
    EXPECT_TRUE(fs::is_empty(top / "stay/.trash/files"));
}

} // namespace trash_tests
