/*
 * Checks how the launcher's texts are read from a language file and when the built-in English ones
 * take their place. The tests build a file from a main group followed by a launcher group, write
 * it under lang/ in a temporary share folder and load it by folder and file name.
 * LoadTaskWindowTexts answers a bad file with the English set, while OpenLauncherTextGroup reports
 * -1 and leaves its target as it was. The last test holds the shipped default file against the
 * built-in texts.
 */
#include "tasks/LauncherTexts.h"

#include "i18n/LanguageFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace launcher_texts_tests {

namespace {

// A language file with a main group of N texts, then the given lines.
std::string LanguageFile(const std::vector<std::string>& tail, const std::string& magic,
                         const std::string& bom = "") {
    std::vector<std::string> lines = {magic, "i1", "i2", "i3", "i4", "i5", "", kTextGroupHeader,
                                      ""};
    for (int number = 1; number <= kLanguageFileTextCount; ++number)
        lines.push_back(std::to_string(number) + ": m" + std::to_string(number));
    lines.push_back("");
    lines.push_back(kTextGroupEnd);
    lines.insert(lines.end(), tail.begin(), tail.end());
    std::string text = bom;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The launcher group with `count` texts "L<n>".
std::vector<std::string> LauncherGroup(int count) {
    // The header is at index 1 and text n at index 2 + n; tests that overwrite single lines count
    // on this, so index 3 is text 1.
    std::vector<std::string> lines = {"", kLauncherGroupHeader, ""};
    for (int number = 1; number <= count; ++number)
        lines.push_back("k" + std::to_string(number) + ": L" + std::to_string(number));
    lines.push_back("");
    lines.push_back(kLauncherGroupEnd);
    return lines;
}

class LauncherTextsTest : public ::testing::Test {
protected:
    void Write(const std::string& content) { share.Write("lang/x.txt", content); }
    void ExpectEnglish(const LauncherTexts& texts) {
        EXPECT_EQ(texts.Text(LtUnknownError), ": Unknown error encountered");
        EXPECT_EQ(texts.Text(LtStatus), "Status");
        EXPECT_EQ(texts.Text(1), "remaining");
        EXPECT_EQ(texts.Text(116), "Time:");
    }
    testing_support::TempFolder share;
};

TEST_F(LauncherTextsTest, FullGroupIsRead) {
    for (std::string magic : {kLanguageFileMagic, kLanguageFileMagicShort}) {
        for (std::string bom : {"", "\xEF\xBB\xBF"}) {
            Write(LanguageFile(LauncherGroup(116), magic, bom));
            LauncherTexts texts = LoadTaskWindowTexts(share.path(), "x.txt");
            EXPECT_EQ(texts.Text(1), "L1") << magic << " bom " << bom.size();
            EXPECT_EQ(texts.Text(112), "L112");
            EXPECT_EQ(texts.Text(116), "L116");
        }
    }
}

TEST_F(LauncherTextsTest, BrokenGroupsGiveAllEnglishDefaults) {
    std::vector<std::string> noHeader = LauncherGroup(116);
    noHeader[1] = "=== Kiv text group ===";
    // One text too few, a wrong header, no group at all, one text too many: a count that is off by
    // one already loses the whole group.
    std::vector<std::string> cases[] = {LauncherGroup(115), noHeader, {}, LauncherGroup(117)};
    for (const auto& tail : cases) {
        Write(LanguageFile(tail, kLanguageFileMagic));
        ExpectEnglish(LoadTaskWindowTexts(share.path(), "x.txt"));
    }
    // Missing file, wrong first line.
    ExpectEnglish(LoadTaskWindowTexts(share.path(), "missing.txt"));
    Write(LanguageFile(LauncherGroup(116), "=== Other file ==="));
    ExpectEnglish(LoadTaskWindowTexts(share.path(), "x.txt"));
}

TEST_F(LauncherTextsTest, ReadFailureKeepsTextsWhole) {
    LauncherTexts texts = DefaultLauncherTexts();
    // A marker value: the file has "L5" here, so both a half-read group and a reset to the
    // defaults would replace it.
    texts.Text(5) = "kept";
    Write(LanguageFile(LauncherGroup(115), kLanguageFileMagic));
    EXPECT_EQ(OpenLauncherTextGroup(texts, share.path(), "x.txt"), -1);
    EXPECT_EQ(texts.Text(5), "kept");
    EXPECT_EQ(texts.Text(1), "remaining");
}

TEST_F(LauncherTextsTest, ColonWithoutBlankLosesFirstCharacter) {
    std::vector<std::string> group = LauncherGroup(116);
    // The cut drops everything up to the colon and one character more, whatever that is: "k1:Xabc"
    // loses the X. With no colon only the first character goes, so "no colon" becomes "o colon".
    group[3] = "k1:Xabc";
    group[4] = "no colon";
    Write(LanguageFile(group, kLanguageFileMagic));
    LauncherTexts texts = LoadTaskWindowTexts(share.path(), "x.txt");
    EXPECT_EQ(texts.Text(1), "abc");
    EXPECT_EQ(texts.Text(2), "o colon");
}

TEST(ShippedLanguageFile, HoldsTheLauncherGroupInItsPlace) {
    std::string share = TESSARO_BUILD_DIR "/res/share/";
    auto reader = OpenLanguageFile(share, "default.txt");
    ASSERT_TRUE(reader);
    const auto& lines = reader->lines;
    ASSERT_EQ(lines.size(), 1406u);
    EXPECT_EQ(lines[1285 - 1], kTextGroupEnd);
    EXPECT_EQ(lines[1287 - 1], kLauncherGroupHeader);
    EXPECT_EQ(lines[1406 - 1], kLauncherGroupEnd);
    EXPECT_EQ(CutLanguageText(lines[1288 + 56 - 1]), ": Unknown error encountered");
    EXPECT_EQ(CutLanguageText(lines[1288 + 112 - 1]), "Status");
    LauncherTexts texts;
    ASSERT_EQ(OpenLauncherTextGroup(texts, share, "default.txt"), 0);
    // The file and the built-in defaults must agree word for word, so a text changed in one has to
    // be changed in the other.
    EXPECT_EQ(texts.texts, DefaultLauncherTexts().texts);
}

} // namespace

} // namespace launcher_texts_tests
