/*
 * Pins two sets of name rules, the strict Windows ones for names made inside archives and the
 * loose ones for names already on disk, where nearly everything but an empty name or a NUL byte is
 * accepted. The checks answer 0 for accepted and -1 for refused. Names then go through
 * GuardFileName and QuoteForCommandLine into a command line, and SplitCommandWords has to give
 * back the same words. The remaining tests cover the path helpers and the check that an item stays
 * within its base folder, links included.
 */
#include "util/FileNameRules.h"

#include "platform/CommandWords.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace file_name_rules_tests {

TEST(IsInvalidFileName, Table) {
    struct Case {
        std::string path;
        int expected;
    };
    // A reserved device name counts only as the last component and with at most one extension:
    // "CON.txt" is refused, but "CON.tar.gz" leaves "CON.tar" and passes, as does a folder named
    // CON. Runs of blanks are accepted up to six. The NUL case gives its length explicitly,
    // because a string built from the bare literal would end at the NUL.
    const Case cases[] = {
        {"/home/user/docs/report.txt", 0},
        {"C:\\data\\file.txt:stream", 0},
        {"/photos/*.jpg", 0},
        {"a?c", 0},
        {"", -1},
        {"a<b", -1},
        {"a>b", -1},
        {"a|b", -1},
        {"say \"hi\"", -1},
        {"tab\there", -1},
        {std::string("nul\0x", 5), -1},
        {"seven       blanks", -1},
        {"six      blanks", 0},
        {"/home/name.", -1},
        {"/home/name ", -1},
        {"/home/dir /file", -1},
        {"/home/dir./file", -1},
        {"/a/../b", -1},
        {"../b", -1},
        {"./b", 0},
        {"/data/CON.txt", -1},
        {"/data/con", -1},
        {"/data/lpt9.doc", -1},
        {"/data/CON.tar.gz", 0},
        {"/data/COM0", 0},
        {"/CON/file.txt", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInvalidFileName(c.path), c.expected) << c.path;
}

TEST(IsInvalidItemName, Table) {
    for (const char* bad :
         {"", "a:b", "a/b", "a\\b", ".", "..", "report.", "lpt9.doc", "x*", "q?", "name ", "a\"b"})
        EXPECT_EQ(IsInvalidItemName(bad), -1) << bad;
    for (const char* good : {"report", "report.txt", ".hidden", "COM0", "a b"})
        EXPECT_EQ(IsInvalidItemName(good), 0) << good;
    // The "WhenGiven" form differs for the empty name, which it accepts as nothing entered; a name
    // that is present is still checked.
    EXPECT_EQ(IsInvalidItemNameWhenGiven(""), 0);
    EXPECT_EQ(IsInvalidItemNameWhenGiven("a:b"), -1);
}

TEST(IsInvalidTypedName, OnDiskOnlyWhatThisSystemRefusesInsideArchivesTheWindowsRules) {
    struct Case {
        std::string name;
        int onDisk;
        int insideArchive;
    };
    // The first six rows are the ones where the two rule sets disagree. From the empty name on,
    // both refuse: these are names no single directory entry can have.
    const Case cases[] = {
        {"a: b.txt", 0, -1},
        {"con.txt", 0, -1},
        {"trailing.", 0, -1},
        {"10:30 meeting.txt", 0, -1},
        {"q?*<>|\"\\.txt", 0, -1},
        {"line\nbreak", 0, -1},
        {"John's notes.txt", 0, 0},
        {".hidden", 0, 0},
        {"", -1, -1},
        {".", -1, -1},
        {"..", -1, -1},
        {"a/b", -1, -1},
        {"/", -1, -1},
        {std::string("nul\0byte", 8), -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInvalidTypedName(c.name, false), c.onDisk) << VisibleName(c.name);
        // IsInvalidNameOnDisk has to agree with IsInvalidTypedName when its flag is false, so both
        // are held to the same column. VisibleName keeps line breaks and NUL bytes readable in a
        // failure message.
        EXPECT_EQ(IsInvalidNameOnDisk(c.name), c.onDisk) << VisibleName(c.name);
        EXPECT_EQ(IsInvalidTypedName(c.name, true), c.insideArchive) << VisibleName(c.name);
    }
    // A part of a name may be empty or a dot; never a "/" or NUL.
    for (const char* part : {"", ".", "..", ":", "*"})
        EXPECT_EQ(IsInvalidNamePartOnDisk(part), 0) << part;
    EXPECT_EQ(IsInvalidNamePartOnDisk("x/"), -1);
    EXPECT_EQ(IsInvalidNamePartOnDisk(std::string(1, '\0')), -1);
}

TEST(WildcardNames, EmptyAndWildcards) {
    EXPECT_EQ(IsBadOrWildcardName(""), -1);
    EXPECT_EQ(IsBadOrWildcardName("/a/*.txt"), -1);
    EXPECT_EQ(IsBadOrWildcardName("/a/?.txt"), -1);
    EXPECT_EQ(IsBadOrWildcardName("/a/b.txt"), 0);
    EXPECT_EQ(IsBadNameWhenGiven(""), 0);
    EXPECT_EQ(IsBadNameWhenGiven("*"), -1);
    // On disk they are ordinary characters.
    EXPECT_EQ(IsUncarriableName("/a/*.txt"), 0);
    EXPECT_EQ(IsUncarriableName("/a/?.txt"), 0);
    // HoldsWildcard still reports the character, so a caller can ask about wildcards separately
    // from whether the name can be carried.
    EXPECT_TRUE(HoldsWildcard("/a/q*.7z"));
    EXPECT_FALSE(HoldsWildcard("/a/qq.7z"));
}

// Names a user can have on this disk: every tool gets them as exact arguments, so none is refused
// for the Windows rules, which stay for names made inside archives.
const std::string kNamesOnDisk[] = {
    "/d/b\"q.7z",
    "/d/con.7z",
    "/d/dir /a.7z",
    "/d/dir./a.7z",
    "/d/name.",
    "/d/name ",
    "/d/-a.txt",
    "/d/@list",
    "/d/a<b>|c",
    "/d/tab\there",
    "/d/line\nbreak",
    "/d/cr\rhere",
    "/d/seven       blanks",
    "/d/\"\"",
    "/d/\"",
    "/d/ends\\",
    "/d/x\"\" \"y",
    "/d/it's",
};

TEST(NamesOnDisk, NeverRefusedForTheirCharacters) {
    for (const std::string& name : kNamesOnDisk) {
        EXPECT_EQ(IsBadOrWildcardName(name), 0) << name;
        EXPECT_EQ(IsUncarriableName(name), 0) << name;
        // An accepted name comes back byte for byte; the guard does not repair or escape anything.
        EXPECT_EQ(GuardFileName(name, 0), name) << name;
    }
    // Only what no argument can carry.
    EXPECT_EQ(IsUncarriableName(""), -1);
    EXPECT_EQ(IsUncarriableName(std::string("a\0b", 3)), -1);
    // A refusal is reported as a marker text instead of an error code. IsUnsafeCommandLine refuses
    // a line holding that text, inside quotes too, so the command fails later even if nobody looks
    // at the guard's result.
    EXPECT_EQ(GuardFileName(std::string("a\0b", 3), 0), "*rejected_string*");
    // A line of a list file cannot carry a line break.
    EXPECT_EQ(IsUnlistableName("/d/line\nbreak"), -1);
    EXPECT_EQ(IsUnlistableName("/d/cr\rhere"), -1);
    EXPECT_EQ(IsUnlistableName("/d/tab\there"), 0);
    EXPECT_EQ(IsUnlistableName("/d/b\"q.7z"), 0);
    // The Windows rules themselves are unchanged.
    EXPECT_EQ(IsInvalidFileName("/d/con.7z"), -1);
    EXPECT_EQ(IsInvalidItemName("con.7z"), -1);
}

TEST(NamesOnDisk, ShownWithTheirControlCharactersVisible) {
    // Control characters become their Unicode picture, at 0x2400 plus the code: a line break,
    // 0x0A, gives U+240A. Delete, 0x7F, is outside that row and has its own picture, U+2421.
    EXPECT_EQ(VisibleName("line\nbreak"), "line\u240Abreak");
    EXPECT_EQ(VisibleName("a\tb\rc\x7f"), "a\u2409b\u240Dc\u2421");
    EXPECT_EQ(VisibleName(std::string("n\0l", 3)), "n\u2400l");
    EXPECT_EQ(VisibleName("plain \"é\""), "plain \"é\"");
}

TEST(QuotingPipeline, SentinelPoisonsTheLine) {
    EXPECT_EQ(GuardFileName("", 10), "*rejected_string*");
    EXPECT_EQ(GuardFileName("/ok/path.7z", 1), "/ok/path.7z");
    // Quoting alone turns an empty name into a valid empty argument, so GuardFileName has to run
    // first for the empty name to be refused.
    EXPECT_EQ(QuoteForCommandLine(""), "\"\"");
    EXPECT_EQ(QuoteForCommandLine(GuardFileName("", 10)), "\"*rejected_string*\"");
    EXPECT_EQ(QuoteForCommandLine(CopyCommandText(GuardFileName("/a b/c", 10))), "\"/a b/c\"");
    EXPECT_EQ(GetQuoteChar(), "\"");
}

TEST(QuotingPipeline, AQuoteInANameIsDoubledAndReadBackExactly) {
    EXPECT_EQ(QuoteForCommandLine("a\"b"), "\"a\"\"b\"");
    // Four quotes: the outer two delimit the argument, and the inner two stand for the one quote
    // in the name.
    EXPECT_EQ(QuoteForCommandLine("\""), "\"\"\"\"");
    for (const std::string& name : kNamesOnDisk) {
        const std::string line = "\"/usr/bin/7zz\" t " +
                                 QuoteForCommandLine(GuardFileName(name, 0)) + " -- " +
                                 QuoteForCommandLine("-i!" + name);
        // The name is tried both as a whole argument and behind the "-i!" prefix, where the quotes
        // enclose prefix and name together. Both settings of the splitter's flag must give the
        // same five words.
        const std::vector<std::string> expected = {"/usr/bin/7zz", "t", name, "--", "-i!" + name};
        EXPECT_EQ(platform::SplitCommandWords(line, false), expected) << line;
        EXPECT_EQ(platform::SplitCommandWords(line, true), expected) << line;
    }
}

TEST(UnquoteText, Table) {
    // At most one quote is taken from each end, and a lone quote is kept: two quotes therefore
    // shrink to one, not to an empty text.
    const std::pair<std::string, std::string> cases[] = {
        {"\"", "\""},       {"\"\"", "\""}, {"\"abc", "abc"}, {"abc\"", "abc"},
        {"\"abc\"", "abc"}, {"abc", "abc"}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UnquoteText(in), out) << in;
}

TEST(PathTransforms, ReplaceColonsAndParentRefs) {
    std::string p = "C:/a";
    ReplaceColons(p);
    EXPECT_EQ(p, "C_/a");
    // A dot or blank right before a separator is replaced as well, since Windows does not allow
    // folder names to end that way. The leading "./" is kept, while in "../f" only the second dot
    // changes.
    p = "./dir./x /f";
    ReplaceColons(p);
    EXPECT_EQ(p, "./dir_/x_/f");
    p = "../f";
    ReplaceColons(p);
    EXPECT_EQ(p, "._/f");

    // Removal has to repeat: taking "../" out of "....//x" leaves "../x", a new parent reference
    // that must go too. In "a..b" no separator follows the dots, so they stay.
    const std::pair<std::string, std::string> refs[] = {
        {"../../x", "x"}, {"....//x", "x"}, {"a..b", "a..b"}, {"..\\..\\y", "y"}, {"", ""}};
    for (const auto& [in, out] : refs) {
        std::string path = in;
        EXPECT_EQ(StripParentRefs(path), 0);
        EXPECT_EQ(path, out) << in;
    }
}

TEST(PathTransforms, ShortExtensionsAndTrailingSeparator) {
    // Only the last extension goes, and only a short one: "zipx" with four letters is cut,
    // "backup" with six is not. A blank in the extension or a dot in a folder name does not make
    // one.
    const std::pair<std::string, std::string> cases[] = {
        {"a.tar.gz", "a.tar"},          {"a.zipx", "a"},
        {"a.backup", "a.backup"},       {"noext", "noext"},
        {"my file.a b", "my file.a b"}, {"dir.d/file", "dir.d/file"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WithoutShortExtension(in), out) << in;

    // The separator added is "/", and a second call adds nothing. An empty path must stay empty,
    // because "/" would turn it into the root folder.
    std::string path = "/home";
    AddTrailingBackslash(path);
    EXPECT_EQ(path, "/home/");
    AddTrailingBackslash(path);
    EXPECT_EQ(path, "/home/");
    path.clear();
    AddTrailingBackslash(path);
    EXPECT_EQ(path, "");
}

TEST(IsOutsideBaseFolder, LexicalAndThroughLinks) {
    testing_support::TempFolder base;
    std::filesystem::create_directory(base / "sub");
    std::filesystem::create_directory_symlink("/etc", base / "escape");
    EXPECT_EQ(IsOutsideBaseFolder(base.path(), ""), 0);
    EXPECT_EQ(IsOutsideBaseFolder(base.path(), "sub/new/file.txt"), 0);
    // Going up is allowed as long as the result stays below the base: this path ends at file.txt
    // in the base, while "sub/../../x" ends one level above it.
    EXPECT_EQ(IsOutsideBaseFolder(base.path(), "sub/../file.txt"), 0);
    EXPECT_EQ(IsOutsideBaseFolder(base.path(), "../file.txt"), -1);
    EXPECT_EQ(IsOutsideBaseFolder(base.path(), "sub/../../x"), -1);
    // By its text alone this path is inside the base; only following the link to /etc shows that
    // it is not.
    EXPECT_EQ(IsOutsideBaseFolder(base.path(), "escape/passwd"), -1);
    // A link whose target does not exist yet: creating the item would write outside.
    std::filesystem::create_symlink("/nonexistent-tessaro-target", base / "dangling");
    EXPECT_EQ(IsOutsideBaseFolder(base.path(), "dangling"), -1);
    // A relative target counts from the folder holding the link, so this one leads to sub/new-file
    // and stays inside, though it does not exist either.
    std::filesystem::create_symlink("new-file", base / "sub/dangling-inside");
    EXPECT_EQ(IsOutsideBaseFolder(base.path(), "sub/dangling-inside"), 0);
}

} // namespace file_name_rules_tests
