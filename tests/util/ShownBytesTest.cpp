// Names that are not UTF-8 shown as text and taken back to their bytes: after an edit of the text,
// after a copy of it, and in the line edits that keep a path's bytes.
#include "util/ShownBytes.h"

#include "support/CaseNames.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "util/ByteTexts.h"
#include "util/MenuCaptions.h"

#include <QAction>
#include <QLineEdit>
#include <filesystem>
#include <gtest/gtest.h>

namespace shown_bytes_tests {

namespace {

const std::string kShown = "\xEF\xBF\xBD"; // U+FFFD

struct EditCase {
    const char* what;
    std::string bytes;
    std::string edited; // the text after the edit (UTF-8)
    std::string expected;
    bool unsure = false;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.what;
}

class Edits : public ::testing::TestWithParam<EditCase> {};

TEST_P(Edits, KeepTheBytesOfWhatWasNotTouched) {
    const EditCase& c = GetParam();
    bool unsure = !c.unsure;
    EXPECT_EQ(EditedBytes(c.bytes, c.edited, &unsure), c.expected);
    EXPECT_EQ(unsure, c.unsure);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Edits,
    ::testing::Values(
        EditCase{"unchanged Latin-1", "caf\xe9", "caf" + kShown, "caf\xe9"},
        EditCase{"unchanged two bad bytes", "\xff\xfe", kShown + kShown, "\xff\xfe"},
        EditCase{"appended", "tgt\xfe", "tgt" + kShown + "2",
                 "tgt\xfe"
                 "2"},
        EditCase{"prepended", "caf\xe9.txt", "old caf" + kShown + ".txt", "old caf\xe9.txt"},
        EditCase{"extension changed", "caf\xe9.txt", "caf" + kShown + ".md", "caf\xe9.md"},
        EditCase{"every letter changed around it", "CAF\xe9.TXT", "caf" + kShown + ".txt",
                 "caf\xe9.txt"},
        EditCase{"one of two bad bytes deleted",
                 "a\xff"
                 "b\xfe",
                 "ab" + kShown, "ab\xfe"},
        EditCase{"the bad byte deleted", "tgt\xfe", "tgt", "tgt"},
        EditCase{"all typed anew", "tgt\xfe", "plain", "plain"},
        EditCase{"a valid U+FFFD kept", "a" + kShown + "b", "a" + kShown + "bc",
                 "a" + kShown + "bc"},
        EditCase{"UTF-8 name edited", "d\xc3\xa9j\xc3\xa0", "d\xc3\xa9j\xc3\xa0 vu",
                 "d\xc3\xa9j\xc3\xa0 vu"},
        EditCase{"a truncated sequence", "x\xe2\x82", "x" + kShown + kShown + "y", "x\xe2\x82y"},
        EditCase{"U+FFFD typed into a name that is not UTF-8", "tgt\xfe", kShown + "tgt" + kShown,
                 kShown + "tgt\xfe", true},
        // What a name that is not UTF-8 shows, typed after a path that is UTF-8: it may stand
        // for the byte of a name on disk.
        EditCase{"U+FFFD typed after a UTF-8 path", "/d/", "/d/caf" + kShown + "/",
                 "/d/caf" + kShown + "/", true}),
    testing_support::CaseName<EditCase>);

TEST(ShownBytes, ShownTextReplacesEachByteThatIsNoCharacter) {
    EXPECT_EQ(TextOfBytes("caf\xe9"), "caf" + kShown);
    EXPECT_EQ(TextOfBytes("\xff\xfe"), kShown + kShown);
    EXPECT_EQ(TextOfBytes("\xc0\xaf"), kShown + kShown); // an overlong "/" is no character
    EXPECT_EQ(TextOfBytes("\xed\xa0\x80"), kShown + kShown + kShown); // nor a surrogate
    EXPECT_EQ(TextOfBytes("d\xc3\xa9j\xc3\xa0"), "d\xc3\xa9j\xc3\xa0");
    EXPECT_TRUE(IsUtf8Text("d\xc3\xa9j\xc3\xa0"));
    EXPECT_FALSE(IsUtf8Text("tgt\xfe"));
}

TEST(ShownBytes, APathShownWithU_FFFDNamesTheOneItemOnDiskShownThatWay) {
    testing_support::TempFolder fx;
    std::filesystem::create_directories(fx.path() + "tgt\xfe/in");
    std::filesystem::create_directories(fx.path() + "two\xfe");
    std::filesystem::create_directories(fx.path() + "two\xff");
    const std::string shown = fx.path() + "tgt" + kShown + "/in/";
    EXPECT_EQ(PathShownAs(shown), fx.path() + "tgt\xfe/in/");
    EXPECT_EQ(PathShownAs(fx.path() + "plain/x"), fx.path() + "plain/x");
    // Two names shown alike, or none: which one is meant cannot be told.
    EXPECT_EQ(PathShownAs(fx.path() + "two" + kShown + "/"), std::nullopt);
    EXPECT_EQ(PathShownAs(fx.path() + "none" + kShown + "/"), std::nullopt);
    EXPECT_NE(UnusablePathMessage("a" + kShown).find("cannot be used as a path"),
              std::string::npos);
}

TEST(ShownBytes, AnEditKeepsThePathItShowsAndRefusesOneItCannotTell) {
    testing_support::EnsureQApplication();
    testing_support::TempFolder fx;
    std::filesystem::create_directories(fx.path() + "tgt\xfe");
    QLineEdit edit;
    SetTextKeepingBytes(&edit, fx.path() + "tgt\xfe/");
    EXPECT_EQ(TextBytes(&edit), fx.path() + "tgt\xfe/");
    // The user adds a folder name: the bytes shown before stay.
    edit.setText(edit.text() + "out/");
    EXPECT_EQ(TextBytes(&edit), fx.path() + "tgt\xfe/out/");
    // The whole path pasted as text: taken back to the folder on disk.
    edit.setText(QString::fromStdString(fx.path() + "tgt" + kShown + "/x/"));
    EXPECT_EQ(TextBytes(&edit), fx.path() + "tgt\xfe/x/");
    // One U+FFFD more than the bytes had, and no item on disk shown that way: which byte it
    // stands for cannot be told, so the path cannot be used.
    edit.setText(QString::fromStdString(fx.path() + "tgt" + kShown + kShown + "/"));
    EXPECT_EQ(PathBytes(&edit), std::nullopt);
    EXPECT_EQ(TextBytes(&edit), "");
    // An edit given no bytes gives its text.
    QLineEdit typed;
    typed.setText("/plain/path");
    EXPECT_EQ(TextBytes(&typed), "/plain/path");
}

TEST(ShownBytes, AU_FFFDTypedAfterAUtf8PathNamesTheItemShownThatWay) {
    testing_support::EnsureQApplication();
    testing_support::TempFolder fx;
    std::filesystem::create_directories(fx.path() + "d/caf\xe9");
    std::filesystem::create_directories(fx.path() + "two/caf\xe9");
    std::filesystem::create_directories(fx.path() + "two/caf" + kShown);
    QLineEdit edit;
    SetTextKeepingBytes(&edit, fx.path() + "d/");
    edit.setText(edit.text() + QString::fromStdString("caf" + kShown + "/"));
    EXPECT_EQ(PathBytes(&edit), fx.path() + "d/caf\xe9/");
    // A name with U+FFFD itself beside one shown that way: which is meant cannot be told.
    SetTextKeepingBytes(&edit, fx.path() + "two/");
    edit.setText(edit.text() + QString::fromStdString("caf" + kShown + "/"));
    EXPECT_EQ(PathBytes(&edit), std::nullopt);
    // An edit given no bytes is found on disk the same way.
    QLineEdit typed;
    typed.setText(QString::fromStdString(fx.path() + "d/caf" + kShown + "/"));
    EXPECT_EQ(PathBytes(&typed), fx.path() + "d/caf\xe9/");
}

TEST(ShownBytes, AMenuCaptionWithoutItsBytesNamesNothingItCannotTell) {
    testing_support::EnsureQApplication();
    testing_support::TempFolder fx;
    std::filesystem::create_directories(fx.path() + "tgt\xfe");
    QAction item;
    SetPathCaption(&item, fx.path() + "tgt\xfe/");
    EXPECT_EQ(CaptionPath(&item), fx.path() + "tgt\xfe/");
    // A caption copied as text only: found again on disk, or refused.
    QAction copy;
    copy.setText(item.text());
    EXPECT_EQ(CaptionPath(&copy), fx.path() + "tgt\xfe/");
    copy.setText(QString::fromStdString(fx.path() + "gone" + kShown + "/"));
    EXPECT_EQ(CaptionPath(&copy), "");
}

} // namespace

} // namespace shown_bytes_tests
