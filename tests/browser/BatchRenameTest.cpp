/*
 * Checks how a rename kind, its parameters and one item become a new name, and how the typed input
 * behind them is read. Renamed and Text build the item and the parameters, and a table runs the
 * kinds through BatchNewName. The remaining cases cover numbering of several items, parsing of
 * numbers and positions, and the accepted kind words.
 */
#include "browser/BatchRename.h"

#include <gtest/gtest.h>

namespace batch_rename_tests {

using namespace browser;

namespace {

std::string Renamed(const std::string& kind, const BatchRenameParams& params,
                    const std::string& name, bool folder = false) {
    // Row 7 is what the "123" kind turns into "007", and the folder path supplies "reports" to the
    // two dir kinds.
    RenameItem item;
    item.name = name;
    item.folder = folder;
    item.folderPath = "/home/user/reports/";
    item.row = 7;
    return BatchNewName(kind, params, item);
}

BatchRenameParams Text(const std::string& text, int count = 0, int position = 0) {
    BatchRenameParams p;
    p.text = text;
    p.count = count;
    p.position = position;
    return p;
}

} // namespace

TEST(BatchRename, KindsGiveTheirNames) {
    struct Case {
        const char* kind;
        BatchRenameParams params;
        const char* name;
        const char* expected;
    };
    BatchRenameParams replaceAbc = Text("abc");
    BatchRenameParams replaceCase = Text("Rep");
    replaceCase.replacement = "X";
    // The plain replace ignores case, so REP matches the start of "report"; the extension .rep is
    // left as it is.
    BatchRenameParams replaceAny = Text("REP");
    replaceAny.replacement = "x";
    BatchRenameParams numbered;
    numbered.digits = 3;
    // Positions count from 1 and 0 means the end of the name before its extension. Adding at 3
    // puts X before the third character, "re" + "X" + "port"; 99 is past the end and appends.
    // Deleting 2 at 0 takes the last two characters, while deleting 9 at 5 stops at the extension.
    // In keepascii each byte of a UTF-8 letter is replaced separately, so one é gives two
    // underscores, and a name left with nothing becomes "1".
    const Case cases[] = {
        {"add", Text("X", 0, 1), "report.txt", "Xreport.txt"},
        {"add", Text("X", 0, 0), "report.txt", "reportX.txt"},
        {"add", Text("X", 0, 99), "report.txt", "reportX.txt"},
        {"add", Text("X", 0, 3), "report.txt", "reXport.txt"},
        {"delete", Text("", 2, 1), "report.txt", "port.txt"},
        {"delete", Text("", 2, 0), "report.txt", "repo.txt"},
        {"delete", Text("", 10, 0), "report.txt", ".txt"},
        {"delete", Text("", 2, 9), "report.txt", "report.txt"},
        {"delete", Text("", 9, 5), "report.txt", "repo.txt"},
        {"cutlen", Text("", 4), "report.txt", "repo.txt"},
        {"keepascii", Text(""), "\xc3\xa9\xc3\xa8", "1"},
        {"keepascii", Text("_"), "caf\xc3\xa9.txt", "caf__.txt"},
        {"uppercase", {}, "a\xc3\xa9.txt", "A\xc3\xa9.TXT"},
        {"lowercase", {}, "A.TXT", "a.txt"},
        {"replace", replaceAbc, "abc.txt", "abc.txt"},
        {"replace", replaceAny, "report.rep", "xort.rep"},
        {"replacecase", replaceCase, "report.txt", "report.txt"},
        {"replacecase", replaceCase, "Report.txt", "Xort.txt"},
        {"extension", Text("jpg"), "photo.png", "photo.jpg"},
        {"extension", Text(""), "photo.png", "photo"},
        {"extension", Text("jpg"), "folder.d", "folder.d"},
        {"123", numbered, "a.txt", "007 a.txt"},
        {"dirappend", {}, "a.txt", "a - reports.txt"},
        {"dirprepend", {}, "a.txt", "reports - a.txt"},
        // A long extension is name text.
        {"add", Text("X", 0, 0), "archive.longext", "archive.longextX"},
    };
    for (const Case& c : cases) {
        // Only folder.d runs as a folder, where the extension kind must leave the name alone.
        const bool folder = std::string(c.name) == "folder.d";
        EXPECT_EQ(Renamed(c.kind, c.params, c.name, folder), c.expected)
            << c.kind << " on " << c.name;
    }
}

TEST(BatchRename, FolderNameNeedsALongerFolderPath) {
    RenameItem item{"a.txt", false, "/a/", 1};
    EXPECT_EQ(BatchNewName("dirappend", {}, item), "a.txt");
    // A path need not start at the root: the last folder in it, "sub", is the part used.
    item.folderPath = "docs/sub/";
    EXPECT_EQ(BatchNewName("dirprepend", {}, item), "sub - a.txt");
}

TEST(BatchRename, TimestampUsesTheStampOfTheItsKind) {
    BatchRenameParams p;
    // The callback returns the whole new name, not just a stamp to add, and the folder flag must
    // reach it.
    p.stamp = [](const std::string& name, bool folder) {
        return name + (folder ? "@folder" : "@file");
    };
    EXPECT_EQ(Renamed("timestamp", p, "dir", true), "dir@folder");
    EXPECT_EQ(Renamed("timestamp", p, "a.txt"), "a.txt@file");
}

// The last argument is the number of items. One item gets no number; otherwise the total sets the
// width, so item 7 of 100 becomes "007" and item 1 of 12 becomes "01".
TEST(BatchRename, TypedNameNumbersSeveralItems) {
    EXPECT_EQ(NumberedRename("photo", ".png", 1, 1), "photo.png");
    EXPECT_EQ(NumberedRename("photo", ".png", 1, 3), "photo - 1.png");
    EXPECT_EQ(NumberedRename("photo", ".txt", 3, 3), "photo - 3.txt");
    EXPECT_EQ(NumberedRename("photo", "", 1, 12), "photo - 01");
    EXPECT_EQ(NumberedRename("photo", "", 12, 12), "photo - 12");
    EXPECT_EQ(NumberedRename("photo", "", 7, 100), "photo - 007");
}

TEST(BatchRename, NumbersAndPositionsAreWholeNumbers) {
    int value = -1;
    EXPECT_TRUE(ParseWholeNumber("12", value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(ParseWholeNumber("-3", value));
    EXPECT_EQ(value, -3);
    // The whole text has to be a number: a leading space, trailing letters, a lone sign or a value
    // too big for int is refused.
    for (const char* bad : {"", "abc", "3x", " 3", "1.5", "99999999999", "+", "-"})
        EXPECT_FALSE(ParseWholeNumber(bad, value)) << bad;

    int position = -1;
    for (const char* end : {"z", "Z", "\"z\"", "'Z'", "end", "END", "End"}) {
        EXPECT_TRUE(ParseRenamePosition(end, position)) << end;
        EXPECT_EQ(position, 0);
    }
    // Typed positions count from 0 and stored ones from 1, since a stored 0 means the end. Thus
    // "0" gives 1, and "999" is held at 256.
    EXPECT_TRUE(ParseRenamePosition("0", position));
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(ParseRenamePosition("999", position));
    EXPECT_EQ(position, 256);
    EXPECT_FALSE(ParseRenamePosition("abc", position));
    EXPECT_FALSE(ParseRenamePosition("eNd", position));
}

TEST(BatchRename, KindWords) {
    for (const char* kind :
         {"rename", "uppercase", "lowercase", "add", "delete", "replace", "replacecase",
          "extension", "123", "timestamp", "dirappend", "dirprepend", "cutlen", "keepascii"})
        EXPECT_TRUE(IsRenameKind(kind)) << kind;
    EXPECT_FALSE(IsRenameKind("Rename"));
    EXPECT_EQ(DigitsOf(9), 1);
    EXPECT_EQ(DigitsOf(12), 2);
    EXPECT_EQ(DigitsOf(150), 3);
    // The second argument caps the result: eight digits are reported as 6.
    EXPECT_EQ(DigitsOf(12345678, 6), 6);
}

} // namespace batch_rename_tests
