/*
 * Checks reading and rewriting of archive comments against outside tools: zips are built with
 * Python, changed through the code under test, then read back with Python and tested with 7zz. The
 * low-level tests hand the offset, length and text filled in by ReadZipComment back to
 * WriteZipComment, which refuses a length or text that does not match the file. The switch tests
 * parse a command line into a run and apply it to the archives it names, and the StoredComment
 * tests carry one reading through to the write. RAR work goes to callbacks, so no RAR tool is
 * needed.
 */
#include "listing/ArchiveComments.h"

#include "platform/ChildProcess.h"
#include "support/PythonZip.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace archive_comments_tests {

using namespace listing;
using testing_support::TempFolder;

namespace {

std::string MakeZip(const TempFolder& folder, const std::string& name, const std::string& comment,
                    const std::string& member = "hello") {
    const std::string path = folder / name;
    testing_support::MakePythonZip(path, comment, member);
    return path;
}

// Returns the printed form of a Python bytes object, so expected values carry the b, the quotes
// and a line feed: the comment new comes back as "b'new'\n".
std::string PythonComment(const std::string& path) {
    return testing_support::PythonZipComment(path);
}

// Gives 7-Zip's exit code for a full test of the archive; 0 means that it still accepts the file
// after a comment was rewritten in place.
int SevenZipTest(const std::string& path) {
    return platform::RunAndCapture({"7zz", "t", path}).exitCode;
}

// Reads in binary so that before and after can be compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(ZipComment, ReadsAndRewritesARealArchive) {
    TempFolder folder;
    const std::string zip = MakeZip(folder, "c1.zip", "single");
    int64_t offset = 0, length = 0;
    std::string comment;
    ASSERT_EQ(ReadZipComment(zip, offset, length, comment), 0);
    EXPECT_EQ(comment, "single");
    EXPECT_EQ(length, 6);

    // The write takes the reading just made as proof of what the file holds, and brings it up to
    // date on success.
    ASSERT_EQ(WriteZipComment(zip, offset, length, comment, "new"), 0);
    EXPECT_EQ(PythonComment(zip), "b'new'\n");
    EXPECT_EQ(SevenZipTest(zip), 0);

    // The same text again: nothing is opened, the file keeps its time.
    std::filesystem::last_write_time(zip, std::filesystem::file_time_type{});
    ASSERT_EQ(ReadZipComment(zip, offset, length, comment), 0);
    // 2 means the comment already had this text. It is neither success with a write (0) nor a
    // failure, which is negative.
    EXPECT_EQ(WriteZipComment(zip, offset, length, comment, "new"), 2);
    EXPECT_EQ(std::filesystem::last_write_time(zip), std::filesystem::file_time_type{});

    // Emptied.
    ASSERT_EQ(WriteZipComment(zip, offset, length, comment, ""), 0);
    EXPECT_EQ(PythonComment(zip), "b''\n");
    EXPECT_EQ(SevenZipTest(zip), 0);
}

TEST(ZipComment, LongTextIsCutAndTheFileEndsAfterIt) {
    TempFolder folder;
    const std::string zip = MakeZip(folder, "long.zip", "x");
    int64_t offset = 0, length = 0;
    std::string comment;
    ASSERT_EQ(ReadZipComment(zip, offset, length, comment), 0);
    // The zip format keeps the comment length in 16 bits, so 65535 bytes is the most it can state
    // and the last 4465 of the 70000 are dropped.
    ASSERT_EQ(WriteZipComment(zip, offset, length, comment, std::string(70000, 'c')), 0);
    EXPECT_EQ(length, 65535);
    // The offset is that of the two-byte length field, so the text starts at offset + 2 and the
    // file must end right after it.
    EXPECT_EQ(int64_t(std::filesystem::file_size(zip)), offset + 2 + 65535);
    EXPECT_EQ(SevenZipTest(zip), 0);
    ASSERT_EQ(ReadZipComment(zip, offset, length, comment), 0);
    EXPECT_EQ(comment, std::string(65535, 'c'));
}

TEST(ZipComment, RecordsThatDoNotEndTheFile) {
    TempFolder folder;
    // Data after the comment: the record no longer ends the file.
    const std::string trailing = MakeZip(folder, "trail.zip", "note");
    std::ofstream(trailing, std::ios::binary | std::ios::app) << "junk";
    int64_t offset = 0, length = 0;
    std::string comment;
    EXPECT_EQ(ReadZipComment(trailing, offset, length, comment), -5);
    EXPECT_TRUE(comment.empty());

    // A stored member that looks like an end record must not hide the real one.
    const std::string fake = std::string("PK\x05\x06", 4) + std::string(16, 'x') + "\x01\x01z";
    // The member holds the signature, 16 filler bytes and then 01 01 where an end record has its
    // comment length. Read as a record it would claim 257 bytes of comment, which does not match
    // the rest of the file.
    const std::string falseRecord = MakeZip(folder, "false.zip", "real comment", fake);
    ASSERT_EQ(ReadZipComment(falseRecord, offset, length, comment), 0);
    EXPECT_EQ(comment, "real comment");

    // A comment that holds a signature of its own is read whole.
    const std::string inner = std::string("PK\x05\x06", 4) + std::string(16, 'q') + "qq";
    // The inner text is 22 bytes, the size of an end record without a comment, and it is the last
    // thing in the file, so a search from the end meets it first. Its length field would be "qq",
    // 0x7171 or 29041, far past the end of the file.
    const std::string innerZip = MakeZip(folder, "inner.zip", "head " + inner);
    ASSERT_EQ(ReadZipComment(innerZip, offset, length, comment), 0);
    EXPECT_EQ(comment, "head " + inner);
}

TEST(ZipComment, RefusedPathsAndBrokenFiles) {
    TempFolder folder;
    int64_t offset = 0, length = 0;
    std::string comment;
    struct Case {
        const char* name;
        std::string content;
        int expected;
    };
    // The name counts before the content: plain.txt is refused although it holds the signature.
    // With a .zip name, 100 bytes without a signature give -3, while short.zip has one at byte 10
    // but only 3 bytes after it, too few to reach the length field, and gives -4.
    const Case cases[] = {
        {"plain.txt", "PK\x05\x06", -1},
        {"missing.zip", "", -1},
        {"nothing.zip", std::string(100, 'a'), -3},
        {"short.zip", std::string(10, 'a') + std::string("PK\x05\x06", 4) + "abc", -4},
    };
    for (const Case& c : cases) {
        // For missing.zip only the path is made; writing it, even empty, would test a different
        // case.
        const std::string path = std::string(c.name) == "missing.zip"
                                     ? folder / c.name
                                     : folder.Write(c.name, c.content);
        EXPECT_EQ(ReadZipComment(path, offset, length, comment), c.expected) << c.name;
    }
    // A write with a stale reading touches nothing.
    const std::string zip = MakeZip(folder, "stale.zip", "one");
    ASSERT_EQ(ReadZipComment(zip, offset, length, comment), 0);
    const std::string before = Slurp(zip);
    // The real length is 3. A separate variable is used because the write takes the length by
    // reference, and the next call needs the true value so that only the text is wrong.
    int64_t wrongLength = 9;
    EXPECT_EQ(WriteZipComment(zip, offset, wrongLength, comment, "two"), -3);
    EXPECT_EQ(WriteZipComment(zip, offset, length, "other", "two"), -4);
    EXPECT_EQ(Slurp(zip), before);
}

// A comment that does not fit on the disk leaves the archive as it was, old comment included, and
// the failure names the system's reason.
TEST(ZipComment, FullDiskLeavesTheArchiveByteIdentical) {
    testing_support::SmallTmpfs disk("64k");
    // The small disk may not be mountable where the tests run; the test is then skipped with the
    // reason.
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    const std::string zip = disk / "f.zip";
    testing_support::MakePythonZip(zip, "short old comment");
    // 20480 bytes stay free. The new comment of 65000 bytes is under the format's limit, so it is
    // not cut, but it cannot fit and the write must fail for lack of space.
    disk.FillLeaving(20 * 1024);
    const std::string before = Slurp(zip);

    const CommentSwitchRun run =
        ParseCommentSwitches({"tessaro", "-setcomment", std::string(65000, 'n'), zip});
    CommentWriteFailure failure;
    // No RAR callback is passed, as the run names only a zip.
    EXPECT_EQ(ApplyCommentToArchives(run, nullptr, &failure), 2);
    EXPECT_EQ(failure.archive, zip);
    EXPECT_EQ(failure.reason, std::strerror(ENOSPC));
    EXPECT_EQ(Slurp(zip), before);
    EXPECT_EQ(SevenZipTest(zip), 0);
    EXPECT_EQ(PythonComment(zip), "b'short old comment'\n");

    // A comment that fits is still written on the nearly full disk.
    const CommentSwitchRun shorter = ParseCommentSwitches({"tessaro", "-setcomment", "new", zip});
    EXPECT_EQ(ApplyCommentToArchives(shorter, nullptr, &failure), 0);
    EXPECT_EQ(PythonComment(zip), "b'new'\n");
    EXPECT_EQ(SevenZipTest(zip), 0);
}

TEST(CommentSwitches, SetRemoveAndFromFile) {
    TempFolder folder;
    const std::string c1 = MakeZip(folder, "c1.zip", "single");
    const std::string c2 = MakeZip(folder, "c2.ZIP", "");
    const std::string notes = folder.Write("notes.txt", "keep me");
    std::vector<std::string> rarCalls;
    // Stands in for the RAR tool: it notes which archives it is asked for and reports failure each
    // time.
    const auto rar = [&](const std::string& archive) {
        rarCalls.push_back(archive);
        return -1;
    };

    CommentSwitchRun run = ParseCommentSwitches({"tessaro", "-setcomment", "hello", c1, notes, c2});
    ASSERT_TRUE(run.isCommentSwitch && run.usable);
    // The text file is dropped by its extension, and the upper-case .ZIP is kept, so extensions
    // are compared without regard to case.
    EXPECT_EQ(run.archives, (std::vector<std::string>{c1, c2}));
    EXPECT_EQ(ApplyCommentToArchives(run, rar), 0);
    EXPECT_EQ(PythonComment(c1), "b'hello'\n");
    EXPECT_EQ(PythonComment(c2), "b'hello'\n");
    EXPECT_EQ(Slurp(notes), "keep me");

    // An empty comment file changes nothing.
    const std::string empty = folder.Write("empty.txt", "");
    run = ParseCommentSwitches({"tessaro", "-setcommentf", empty, c1});
    // The switch is still recognised when its file gives no text, so a caller can tell a comment
    // command with nothing to do from some other command.
    EXPECT_TRUE(run.isCommentSwitch);
    EXPECT_FALSE(run.usable);
    EXPECT_TRUE(run.archives.empty());

    // Lines joined with CR LF, the last line end dropped.
    const std::string text = folder.Write("text.txt", "line one\nline two\r\n");
    run = ParseCommentSwitches({"tessaro", "-setcommentf", text, c1});
    ASSERT_TRUE(run.usable);
    EXPECT_EQ(run.text, "line one\r\nline two");

    const std::string rarPath = folder.Write("r.rar", "Rar!");
    run = ParseCommentSwitches({"tessaro", "-removecomment", c1, notes, rarPath, c2});
    // The RAR archive stands between the two zips. Its failure makes the whole run return 2, yet
    // c2 after it must still lose its comment, so one failure does not stop the loop.
    EXPECT_EQ(ApplyCommentToArchives(run, rar), 2); // the RAR tool is not installed
    EXPECT_EQ(rarCalls, std::vector<std::string>{rarPath});
    EXPECT_EQ(PythonComment(c1), "b''\n");
    EXPECT_EQ(PythonComment(c2), "b''\n");
    EXPECT_EQ(SevenZipTest(c1), 0);

    EXPECT_FALSE(ParseCommentSwitches({"tessaro", "-ext2here", c1}).isCommentSwitch);
}

TEST(CommentSwitches, CommentFileIsCutWithoutSplittingACharacter) {
    TempFolder folder;
    std::string big(kMaxCommentFileText - 1, 'a');
    // Each of these characters takes two bytes, so the first one starts on the last allowed byte.
    // Cutting at the limit would leave half of it; the whole character goes instead and the text
    // ends one byte short of the limit.
    big += "\xC3\xA9\xC3\xA9"; // two "é" across the limit
    const std::string file = folder.Write("big.txt", big);
    std::string text;
    ASSERT_TRUE(ReadCommentFile(file, text));
    EXPECT_EQ(text.size(), kMaxCommentFileText - 1);
}

TEST(StoredComment, WritesOnlyOverWhatWasRead) {
    TempFolder folder;
    const std::string zip = MakeZip(folder, "c1.zip", "single");
    StoredComment stored = ReadStoredComment(zip, nullptr);
    EXPECT_EQ(stored.kind, ".ZIP");
    ASSERT_EQ(stored.readResult, 0);
    EXPECT_EQ(stored.text, "single");
    // Success also updates the stored reading, so the next write can follow without reading again.
    // That next write, with unchanged text, returns 0 here, where WriteZipComment itself answers
    // 2.
    ASSERT_EQ(WriteStoredComment(zip, stored, "two", nullptr), 0);
    EXPECT_EQ(stored.text, "two");
    EXPECT_EQ(PythonComment(zip), "b'two'\n");
    // The same text again is no failure and leaves the file alone.
    EXPECT_EQ(WriteStoredComment(zip, stored, "two", nullptr), 0);

    // Data after the comment: nothing is read, so nothing is written.
    const std::string trailing = MakeZip(folder, "trail.zip", "note");
    std::ofstream(trailing, std::ios::binary | std::ios::app) << "junk";
    const std::string before = Slurp(trailing);
    StoredComment broken = ReadStoredComment(trailing, nullptr);
    EXPECT_EQ(broken.readResult, -5);
    // The failed reading is kept in readResult and blocks the write, so the trailing bytes are not
    // lost.
    EXPECT_NE(WriteStoredComment(trailing, broken, "new", nullptr), 0);
    EXPECT_EQ(Slurp(trailing), before);

    // Another archive type holds no comment here.
    StoredComment other = ReadStoredComment(folder / "a.7z", nullptr);
    // The file was never created: the kind comes from the name alone, and an empty kind means that
    // a write must fail.
    EXPECT_TRUE(other.kind.empty());
    EXPECT_NE(WriteStoredComment(folder / "a.7z", other, "x", nullptr), 0);
}

TEST(StoredComment, RarGoesThroughTheCallersTools) {
    const std::string rar = "/nowhere/b.rar";
    StoredComment stored =
        ReadStoredComment(rar, [](const std::string& path) { return "read " + path; });
    EXPECT_EQ(stored.kind, ".RAR");
    EXPECT_EQ(stored.text, "read /nowhere/b.rar");
    // A failing tool keeps the old text; a successful one takes the new.
    EXPECT_EQ(WriteStoredComment(rar, stored, "new", [](const std::string&) { return 2; }), 2);
    EXPECT_EQ(stored.text, "read /nowhere/b.rar");
    EXPECT_EQ(WriteStoredComment(rar, stored, "new", [](const std::string&) { return 0; }), 0);
    EXPECT_EQ(stored.text, "new");
}

} // namespace archive_comments_tests
