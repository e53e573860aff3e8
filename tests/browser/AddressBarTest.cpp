#include "browser/AddressBar.h"

#include "browser/AddressBarLook.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace address_bar_tests {

using namespace browser;

namespace {

using Pieces = std::vector<std::string>;

// Segments(2) gives "/s1/s2/". The root counts as a level too, so Segments(10) stands for eleven
// levels.
std::string Segments(int count) {
    std::string path = "/";
    for (int k = 1; k <= count; ++k)
        path += "s" + std::to_string(k) + "/";
    return path;
}

} // namespace

// The root is a piece of its own. Empty pieces, from a double or closing slash, are dropped, and a
// backslash or colon is an ordinary character of a name.
TEST(AddressBar, SplitsAtSlashOnlyWithTheRootAsFirstLevel) {
    const struct {
        std::string path;
        Pieces pieces;
    } cases[] = {
        {"/", {"/"}},
        {"/home/u/", {"/", "home", "u"}},
        {"/home//u", {"/", "home", "u"}},
        {"/x\\y:z/a b/", {"/", "x\\y:z", "a b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAddress(c.path), c.pieces) << c.path;
}

// The deepest level sits on label 8 and its parents to the left of it. "/home/" has two levels, so
// "/" is on label 7 and "home" on 8; labels left over have an empty caption and an empty path.
TEST(AddressBar, LevelsAreFilledFromTheRightWithTheirPaths) {
    const struct {
        std::string path;
        int label; // 1..8
        std::string caption;
        std::string levelPath;
    } cases[] = {
        {"/", 8, "/", "/"},
        {"/", 7, "", ""},
        {"/home/", 7, "/", "/"},
        {"/home/", 8, "home", "/home/"},
        {"/data/docs", 8, "docs", "/data/docs"}, // no separator added to the path itself
        {"/data/docs", 7, "data", "/data/"},
        {"/a\\b:c/", 8, "a\\b:c", "/a\\b:c/"},
        // Eleven levels (the root and ten folders): the last eight show, label 1 the fourth.
        {Segments(10), 1, "s3", "/s1/s2/s3/"},
        {Segments(10), 8, "s10", Segments(10)},
        {Segments(10), 2, "s4", "/s1/s2/s3/s4/"},
        // Six levels leave labels 1 and 2 empty.
        {Segments(5), 2, "", ""},
        {Segments(5), 3, "/", "/"},
        {Segments(5), 4, "s1", "/s1/"},
    };
    for (const auto& c : cases) {
        // Labels are numbered from 1 as on the window, the arrays from 0.
        const FolderLevels levels = ComputeFolderLevels(c.path);
        EXPECT_EQ(levels.labels[size_t(c.label - 1)], c.caption) << c.path << " " << c.label;
        EXPECT_EQ(levels.paths[size_t(c.label - 1)], c.levelPath) << c.path << " " << c.label;
    }
    // The blanks are padding around a name. An empty caption stays empty and does not become two
    // blanks.
    EXPECT_EQ(LabelCaption("docs"), " docs ");
    EXPECT_EQ(LabelCaption(""), "");
}

// Compact hides seven of the eight labels, however wide the window is, and comes before maximised,
// which hides none. Otherwise the width decides: below 900 five are hidden, from 1300 none. The
// limits grow with the scale: at 150 they are 1350 and 1950.
TEST(AddressBar, WidthRuleHidesLeadingLevels) {
    const struct {
        bool compact, maximised;
        int scale, width, hidden;
    } cases[] = {
        {true, true, 100, 2000, 7},   {false, true, 100, 500, 0},   {false, false, 100, 899, 5},
        {false, false, 100, 900, 4},  {false, false, 100, 999, 4},  {false, false, 100, 1000, 3},
        {false, false, 100, 1199, 2}, {false, false, 100, 1299, 1}, {false, false, 100, 1300, 0},
        {false, false, 150, 1349, 5}, {false, false, 150, 1950, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HiddenLevelGroups(c.compact, c.maximised, c.scale, c.width), c.hidden)
            << c.scale << " " << c.width;
}

// Style 4 has the shape of style 2 but is compact. Numbers outside 0 to 4 give no look at all, so
// callers have to test the result.
TEST(AddressBar, StylesGiveTheirShapeAndCompactFlag) {
    const struct {
        int style, shape, compact;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 1, 1}};
    for (const auto& c : cases) {
        const auto look = AddressBarLookOfStyle(c.style);
        ASSERT_TRUE(look) << c.style;
        EXPECT_EQ(look->shape, c.shape) << c.style;
        EXPECT_EQ(look->compact, c.compact) << c.style;
    }
    EXPECT_FALSE(AddressBarLookOfStyle(-1));
    EXPECT_FALSE(AddressBarLookOfStyle(5));
}

TEST(AddressBar, ArchiveLevelsTakeTheDeepestFourAndEightLevelFilters) {
    const ArchiveLevels six = ComputeArchiveLevels("a/b/c/d/e/f/*");
    const std::array<std::string, 4> captions{"c", "d", "e", "f"};
    const std::array<std::string, 4> targets{"a/b/c/", "a/b/c/d/", "a/b/c/d/e/", "a/b/c/d/e/f/"};
    EXPECT_EQ(six.captions, captions);
    EXPECT_EQ(six.targets, targets);
    EXPECT_EQ(six.levelFilters[0], "a/b/c/d/e/f/*"); // abc1: the current level
    EXPECT_EQ(six.levelFilters[1], "a/b/c/d/e/*");
    EXPECT_EQ(six.levelFilters[5], "a/*"); // abc6
    EXPECT_EQ(six.levelFilters[6], "");
    EXPECT_EQ(six.levelFilters[7], "");

    // With fewer than four levels the entries fill from the left and the rest stay empty, unlike
    // the folder labels, which fill from the right.
    const ArchiveLevels two = ComputeArchiveLevels("docs/img/*");
    EXPECT_EQ(two.captions[0], "docs");
    EXPECT_EQ(two.captions[1], "img");
    EXPECT_EQ(two.captions[2], "");
    EXPECT_EQ(two.targets[1], "docs/img/");
    EXPECT_EQ(two.targets[2], "");

    const ArchiveLevels top = ComputeArchiveLevels("*");
    for (const std::string& caption : top.captions)
        EXPECT_EQ(caption, "");
    for (const std::string& filter : top.levelFilters)
        EXPECT_EQ(filter, "");

    // Names holding mask characters are plain levels; rooted paths keep their root.
    const ArchiveLevels odd = ComputeArchiveLevels("x[1]/y*z/*");
    EXPECT_EQ(odd.targets[1], "x[1]/y*z/");
    // The root of a rooted path is not a level of its own here: the first target is "/etc/",
    // whereas SplitAddress gives "/" a piece.
    const ArchiveLevels rooted = ComputeArchiveLevels("/etc/ssl/*");
    EXPECT_EQ(rooted.targets[0], "/etc/");
    EXPECT_EQ(rooted.levelFilters[0], "/etc/ssl/*");
}

// Names come once each, in order of first appearance. "a/b/d" lies too deep for the prefix "a/",
// and "ab" does not start with it.
TEST(AddressBar, ArchiveDropDownOffersDirectChildrenLiterally) {
    const std::vector<std::string> stored{"a",  "a/b",     "a/c",      "a/b/d", "x[1]", "y*z",
                                          "q?", "x[1]/in", "y*z/deep", "y*z",   "a/c/", "ab"};
    // The views point into the strings of stored, which must stay alive and unchanged while they
    // are used.
    const std::vector<std::string_view> paths(stored.begin(), stored.end());
    const struct {
        std::string prefix;
        Pieces names;
    } cases[] = {
        {"", {"a", "x[1]", "y*z", "q?", "ab"}},
        {"a/", {"b", "c"}},
        {"a/b/", {"d"}},
        {"x[1]/", {"in"}},
        {"y*z/", {"deep"}},
        {"none/", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveSubfolderNames(paths, c.prefix), c.names) << c.prefix;
}

// An unclosed "[" makes the mask invalid, which is reported apart from a plain mismatch. A "]"
// right after "[" belongs to the group, and "?" stands for one character, not one byte: "é" takes
// two bytes in UTF-8.
TEST(AddressBar, MaskMatchingIgnoresCaseAndReadsGroups) {
    const struct {
        std::string name, mask;
        bool valid, matches;
    } cases[] = {
        {"Alphabet", "*AB*", true, true},  {"report", "*ab*", true, false},
        {"b", "[a-c]", true, true},        {"B", "[a-c]", true, true},
        {"d", "[a-c]", true, false},       {"d", "[!a-c]", true, true},
        {"a", "[!a-c]", true, false},      {"abc", "a?c", true, true},
        {"ac", "a?c", true, false},        {"x]", "x[]]", true, true},
        {"file.txt", "*.TXT", true, true}, {"data[1", "*[1*", false, false},
        {"é1", "?1", true, true},
    };
    for (const auto& c : cases) {
        bool valid = false;
        EXPECT_EQ(MatchesMaskNoCase(c.name, c.mask, valid), c.matches) << c.name << " " << c.mask;
        EXPECT_EQ(valid, c.valid) << c.mask;
    }
}

// The typed text may stand anywhere in the name and may hold wildcards. "[1" is no valid mask, so
// it is looked for literally and finds "data[1.txt" but not "data1.txt".
TEST(AddressBar, QuickFilterMatchesContainedTextOrLiteralText) {
    const struct {
        std::string caption, typed;
        bool matches;
    } cases[] = {
        {"LABEL.txt", "ab", true},  {"report.txt", "ab", false}, {"a1b", "a?b", true},
        {"data[1.txt", "[1", true}, {"data1.txt", "[1", false},  {"x", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickFilterMatches(c.caption, c.typed), c.matches) << c.caption << " " << c.typed;

    // One character added to the previous text counts as incremental; two at once, or a shorter
    // text, do not. Repeating the same text differs by length: "ab" after "ab" does, "a" after "a"
    // does not.
    const struct {
        std::string typed, previous;
        bool incremental;
    } passes[] = {
        {"a", "", true},    {"a", "a", false},   {"ab", "a", true}, {"ab", "ab", true},
        {"a", "ab", false}, {"abc", "a", false}, {"", "", false},   {"xb", "a", false},
    };
    for (const auto& p : passes)
        EXPECT_EQ(QuickFilterIsIncremental(p.typed, p.previous), p.incremental)
            << p.typed << " after " << p.previous;

    // The edit normally starts with the current folder; that part is cut off, and text without it
    // is taken whole.
    EXPECT_EQ(QuickFilterTextOf("/tmp/x/ab", "/tmp/x/"), "ab");
    EXPECT_EQ(QuickFilterTextOf("ab", "/tmp/x/"), "ab");
    EXPECT_EQ(QuickFilterTextOf("/tmp/x/", "/tmp/x/"), "");
}

TEST(AddressBar, SubfoldersAreReadNamesOnlyWithHiddenOnesInNameOrder) {
    testing_support::TempFolder fx;
    for (const char* name : {"beta", "Alpha", ".dot", "gamma"})
        std::filesystem::create_directories(fx / name);
    fx.Write("file.txt", "x");
    // A link to a folder counts as a subfolder, while the link to a file is left out like the file
    // itself.
    std::filesystem::create_directory_symlink(fx / "beta", fx / "link-to-beta");
    std::filesystem::create_symlink(fx / "file.txt", fx / "link-to-file");
    std::vector<std::string> names;
    ASSERT_TRUE(ReadSubfolderNames(fx.path(), names));
    EXPECT_EQ(names, (Pieces{".dot", "Alpha", "beta", "gamma", "link-to-beta"}));
    // The vector still holds the names from the call before, so this also shows that a failed read
    // empties it.
    EXPECT_FALSE(ReadSubfolderNames(fx / "missing/", names));
    EXPECT_TRUE(names.empty());
}

} // namespace address_bar_tests
