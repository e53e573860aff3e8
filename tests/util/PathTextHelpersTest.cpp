/*
 * Pins down small helpers for paths, text and numbers by feeding them ordinary input next to the
 * edge cases that callers depend on. The helpers are independent of one another, so the tests
 * share no state and can run in any order; those that need real files make their own temporary
 * folder. Many cases fix what comes back when there is nothing to return: an empty string,
 * "noname", no value, or false.
 */
#include "util/PathTextHelpers.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace path_text_helpers_tests {

TEST(PathHelpers, ExistenceAndSplitting) {
    testing_support::TempFolder folder;
    std::string withSeparator = folder.path();
    EXPECT_TRUE(DirExistsLoose(withSeparator));
    // The folder path ends with a separator; cutting that last character tests the same folder
    // without one.
    EXPECT_TRUE(DirExistsLoose(withSeparator.substr(0, withSeparator.size() - 1)));
    EXPECT_FALSE(DirExistsLoose(""));
    std::string file = folder.Write("f.txt", "x");
    EXPECT_TRUE(PathExists(file));
    EXPECT_FALSE(DirExistsLoose(file));
    EXPECT_FALSE(PathExists(folder / "missing"));

    EXPECT_EQ(NameAfterDelimiter("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(NameAfterDelimiter("c.txt"), "c.txt");
    EXPECT_EQ(NameAfterDelimiter("/a/b/"), "");
    // The delimiter stays with the folder part, so the two halves joined give the original path
    // again.
    EXPECT_EQ(PathBeforeDelimiter("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(PathBeforeDelimiter("c.txt"), "");
}

TEST(TextTests, WebDeviceAndNetworkPaths) {
    EXPECT_TRUE(IsWebAddress("https://example.org"));
    EXPECT_TRUE(IsWebAddress("http://x"));
    EXPECT_TRUE(IsWebAddress("www.example.org"));
    EXPECT_FALSE(IsWebAddress("HTTP://x"));
    EXPECT_FALSE(IsWebAddress("ftp://x"));
    // Unescaped, this is \\.\PhysicalDrive0. A device path also passes the UNC test, so code that
    // must tell them apart has to ask for the device first.
    EXPECT_TRUE(IsDevicePath("\\\\.\\PhysicalDrive0"));
    EXPECT_TRUE(IsUncPath("\\\\.\\PhysicalDrive0"));
    EXPECT_FALSE(IsDevicePath("\\\\."));
    EXPECT_TRUE(IsPlainAscii(""));
    EXPECT_FALSE(IsPlainAscii("caf\xC3\xA9"));
    EXPECT_EQ(GetUncPath("/"), "");
    EXPECT_EQ(GetUncPath("/proc"), "");
}

// The key puts three things before the first run of digits: one 9 for each significant digit, a
// blank, and the number without leading zeros. For "file10.txt" that is "99", " " and "10" ahead
// of the original "10", giving "file99 1010.txt". A blank sorts below 9, so "file9 99.txt" comes
// before "file99 1010.txt" in a plain byte comparison. In "file007.txt" one digit counts, hence a
// single 9; "00" has no significant digit and gets just the blank.
TEST(MakeNaturalSortKey, FirstNumberInNumericOrder) {
    const std::pair<std::string, std::string> cases[] = {
        {"file9.txt", "file9 99.txt"},
        {"file10.txt", "file99 1010.txt"},
        {"file007.txt", "file9 7007.txt"},
        {"file00.txt", "file 00.txt"},
        {"plain", "plain"},
    };
    for (const auto& [in, key] : cases)
        EXPECT_EQ(MakeNaturalSortKey(in), key) << in;
    EXPECT_LT(MakeNaturalSortKey("file9.txt"), MakeNaturalSortKey("file10.txt"));
}

TEST(CharCodes, RoundTripAnyBytes) {
    // A byte becomes its decimal code followed by an underscore: "Ab" is 65 and 98, so "65_98_".
    EXPECT_EQ(EncodeCharCodes("A"), "65_");
    EXPECT_EQ(EncodeCharCodes("Ab"), "65_98_");
    EXPECT_EQ(EncodeCharCodes(""), "");
    const std::string text = "caf\xC3\xA9 & \"x\"\n\x01";
    EXPECT_EQ(DecodeCharCodes(EncodeCharCodes(text)), text);
    // Damaged input and empty input both decode to an empty string; the flag alone tells them
    // apart. It is still false when the empty string is decoded, so that call has to set it to
    // true itself.
    bool ok = true;
    EXPECT_EQ(DecodeCharCodes("65_x_", &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(DecodeCharCodes("", &ok), "");
    EXPECT_TRUE(ok);
}

TEST(NameTails, TrimAndStrip) {
    // Dots, blanks and quotes are cut from the end in whatever order they come. A name made up of
    // nothing else becomes "noname", so the result is never empty.
    std::string name = "report. \"..";
    TrimNameTail(name);
    EXPECT_EQ(name, "report");
    name = ". \"";
    TrimNameTail(name);
    EXPECT_EQ(name, "noname");
    // Unlike the trim above, this takes off a single quote, so one of the two remains.
    name = "a\"\"";
    StripTrailingQuote(name);
    EXPECT_EQ(name, "a\"");
    name = "\"";
    StripTrailingQuote(name);
    EXPECT_EQ(name, "noname");
}

TEST(TextFiles, ByteOrderMarkAndLineEnds) {
    testing_support::TempFolder folder;
    std::string withMark = folder.Write("bom.txt", WithUtf8Bom("first\r\nsecond\n"));
    std::string without = folder.Write("plain.txt", "first\nsecond");
    // Two bytes are fewer than the three of a UTF-8 byte order mark, so the check for the mark
    // must cope with a file that is too short to hold one.
    std::string tiny = folder.Write("tiny.txt", "ab");
    EXPECT_EQ(SplitTextLines(*ReadTextFile(withMark)),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(SplitTextLines(*ReadTextFile(without)),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ReadTextFile(tiny), "ab");
    // An empty line in the middle is kept, while the line end after "b" does not add an empty line
    // at the end.
    EXPECT_EQ(SplitTextLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_FALSE(ReadTextFile(folder / "missing").has_value());
    // A named pipe without a writer is refused at once instead of blocking the reader.
    std::string pipe = folder / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(ReadTextFile(pipe).has_value());
}

TEST(ForceDeleteFile, RemovesReadOnlyFiles) {
    testing_support::TempFolder folder;
    std::string file = folder.Write("ro.txt", "x");
    ::chmod(file.c_str(), 0400);
    EXPECT_TRUE(ForceDeleteFile(file));
    EXPECT_FALSE(PathExists(file));
    EXPECT_FALSE(ForceDeleteFile(file));
}

TEST(ParseDecimalInt, WholeSignedDecimalNumbersOnly) {
    const std::pair<std::string, std::optional<int32_t>> cases[] = {
        {"0", 0},
        {"-12", -12},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"", std::nullopt},
        {"+-5", std::nullopt},
        {"--1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"2147483648", std::nullopt},
        {"+", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // No case expects 99, so a call that reports success without storing a number is caught.
        // 2147483648 is one above the largest int32_t and must be refused, not wrapped.
        int32_t value = 99;
        bool ok = ParseDecimalInt(text, value);
        EXPECT_EQ(ok, expected.has_value()) << "'" << text << "'";
        if (expected) {
            EXPECT_EQ(value, *expected) << text;
        }
    }
}

TEST(PathTests, DirExistsLooseWithManyTrailingSeparators) {
    // conf.txt is outside input: a path may end with any number of separators.
    testing_support::TempFolder folder;
    // This is far longer than a path the system accepts, so the separators have to be cut before
    // the folder is looked up. One level of recursion per separator would go 100000 calls deep.
    const std::string slashes(100000, '/');
    EXPECT_TRUE(DirExistsLoose(folder.path() + slashes));
    EXPECT_FALSE(DirExistsLoose("/no-such-folder" + slashes));
    EXPECT_FALSE(DirExistsLoose(folder.Write("f.txt", "x") + slashes));
    // Separators alone stand for the root folder and must not be cut down to an empty path, which
    // counts as missing.
    EXPECT_TRUE(DirExistsLoose(slashes));
}

TEST(FirstNamesThenCount, NamesUpToTheLimitThenHowManyMore) {
    // With all six shown there is no count; with five shown the rest is "and 1 more", and with two
    // it is 6 - 2 = 4 more.
    const std::vector<std::string> six = {"a", "b c", "d/e", "f", "g", "h"};
    const struct {
        std::vector<std::string> names;
        size_t shown;
        const char* text;
    } cases[] = {
        {{}, 5, ""},
        {{"only"}, 5, "only"},
        {{"a", "b"}, 2, "a, b"},
        {six, 6, "a, b c, d/e, f, g, h"},
        {six, 5, "a, b c, d/e, f, g and 1 more"},
        {six, 2, "a, b c and 4 more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstNamesThenCount(c.names, c.shown), c.text)
            << c.shown << " of " << c.names.size();
}

} // namespace path_text_helpers_tests
