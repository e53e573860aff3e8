#include "util/InputTextActions.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace input_text_actions_tests {

namespace {

const LocalDateTime kClock{2025, 1, 31, 14, 25, 1};

struct StampCase {
    const char* text;
    int mode;
    const char* expected;
};

} // namespace

TEST(InputTextActions, TimeStampsByStyleAndName) {
    testing_support::TempFolder base;
    std::filesystem::create_directory(base / "release.2");
    const StampCase cases[] = {
        {"report.txt", 0, "report.20250131.142501.txt"},
        {"report.txt", 1, "report.20250131.txt"},
        {"report.txt", 2, "20250131.142501.report.txt"},
        {"report.txt", 3, "20250131.report.txt"},
        {"report.txt", 4, "report.txt"},
        // Only the last extension counts.
        {"archive.tar.gz", 0, "archive.tar.20250131.142501.gz"},
        // Seven characters with the dot is no short extension: nothing is cut or added again.
        {"notes.backup", 0, "notes.backup.20250131.142501"},
        {"my file.t xt", 0, "my file.t xt.20250131.142501"},
        // An existing folder keeps its whole name, dots and all.
        {"release.2", 0, "release.2.20250131.142501"},
        {"release.2", 3, "20250131.release.2"},
        // The folder part stays in front; "\" and ":" are name characters.
        {"sub/report.txt", 2, "sub/20250131.142501.report.txt"},
        {"a\\b:c.txt", 1, "a\\b:c.20250131.txt"},
    };
    for (const StampCase& c : cases)
        EXPECT_EQ(AddTimestamp(c.text, c.mode, base.path(), kClock), c.expected)
            << c.text << " mode " << c.mode;
}

TEST(InputTextActions, FolderNameAppendedOrPrepended) {
    struct Case {
        const char* text;
        FolderNamePlace place;
        std::string base;
        std::string expected;
    };
    const std::string longName = std::string(127, 'x') + "\xC3\xA9" + "yyyyyyyyyyyyyyyy";
    const Case cases[] = {
        {"track01.mp3", FolderNamePlace::Append, "/music/Live 2019/", "track01 - Live 2019.mp3"},
        {"track01.mp3", FolderNamePlace::Prepend, "/music/Live 2019/", "Live 2019 - track01.mp3"},
        // The folder part of the text is dropped.
        {"cd1/track01.mp3", FolderNamePlace::Append, "/music/Live/", "track01 - Live.mp3"},
        // The root or no folder adds nothing.
        {"track01.mp3", FolderNamePlace::Append, "/", "track01.mp3"},
        {"track01.mp3", FolderNamePlace::Prepend, "/", "track01.mp3"},
        {"track01.mp3", FolderNamePlace::Prepend, "", "track01.mp3"},
        // A short folder name is no drive root here.
        {"a.txt", FolderNamePlace::Append, "/C/", "a - C.txt"},
        // 200 bytes: cut to 128, never inside a character (the two-byte "é" straddles byte 128).
        {"a.txt", FolderNamePlace::Append, "/" + std::string(200, 'f') + "/",
         "a - " + std::string(128, 'f') + ".txt"},
        {"a.txt", FolderNamePlace::Prepend, "/" + longName + "/",
         std::string(127, 'x') + " - a.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddFolderName(c.text, c.place, c.base), c.expected) << c.text << " in " << c.base;
}

TEST(InputTextActions, CaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(LowerCaseAscii("\xC3\x84"
                             "BC.TXT"),
              "\xC3\x84"
              "bc.txt");
    EXPECT_EQ(UpperCaseAscii("\xC3\xA4"
                             "bc.txt 1"),
              "\xC3\xA4"
              "BC.TXT 1");
}

TEST(InputTextActions, Utf8CutKeepsWholeCharacters) {
    EXPECT_EQ(CutUtf8("ab", 5), "ab");
    EXPECT_EQ(CutUtf8("a\xE2\x82\xAC"
                      "b",
                      2),
              "a");
    EXPECT_EQ(CutUtf8("a\xE2\x82\xAC"
                      "b",
                      4),
              "a\xE2\x82\xAC");
}

} // namespace input_text_actions_tests
