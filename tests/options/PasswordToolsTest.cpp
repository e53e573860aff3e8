/*
 * Checks the helpers behind the password dialogs: strength colours, quick-pick captions, grid
 * edits, list exports, suggested passwords, the random seed file and the password text handed to a
 * tool. The first groups work on values in memory; the exports, the seed file and the keyfile
 * digest use a temporary folder, where contents and, for written files, permissions are compared.
 * The grid functions change the grid they are given and keep its mark on the added row up to date,
 * so the checks within one grid test depend on the calls before them.
 */
#include "options/PasswordTools.h"

#include "support/TempFolder.h"
#include "util/FileDigests.h"
#include "util/PasswordStrength.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace password_tools_tests {

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns only permission, set-id and sticky bits, so callers can compare with 0600 directly.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A lower-case password with a known score: d distinct letters then r more "a"s score
// 3 + 4 d + r (well below the cap of 7 per character).
std::string LowerCasePassword(int distinct, int repeats) {
    // The distinct letters run upwards from 'a', so more than 26 would leave the lower-case range.
    // With 5 and 1 the result is "abcdea", which scores 3 + 20 + 1 = 24.
    std::string password;
    for (int i = 0; i < distinct; ++i)
        password += static_cast<char>('a' + i);
    return password + std::string(static_cast<size_t>(repeats), 'a');
}

} // namespace

TEST(PasswordStrengthBar, EmptyIsFlatAndTheColourSwitchesExactlyAtTheBands) {
    const TStrengthBar empty = PasswordStrengthBar("");
    EXPECT_EQ(empty.height, 0);
    EXPECT_TRUE(empty.windowColour);

    struct Case {
        int distinct, repeats;
        uint32_t score;
        uint8_t red, green, blue;
    };
    // Each pair of rows sits on both sides of a band limit: 23 and 24, 47 and 48, 71 and 72. One
    // repeated letter adds the single point that changes the colour.
    const Case cases[] = {{5, 0, 23, 224, 32, 32},   {5, 1, 24, 240, 176, 0},
                          {11, 0, 47, 240, 176, 0},  {11, 1, 48, 128, 208, 32},
                          {17, 0, 71, 128, 208, 32}, {17, 1, 72, 16, 176, 32}};
    for (const Case& c : cases) {
        const std::string password = LowerCasePassword(c.distinct, c.repeats);
        // Confirms the score first, so a changed scoring rule is not mistaken for a wrong colour.
        ASSERT_EQ(ScorePassword(password), c.score);
        const TStrengthBar bar = PasswordStrengthBar(password);
        // The height is the same for each non-empty password here; strength shows in the colour
        // alone.
        EXPECT_EQ(bar.height, 8) << c.score;
        EXPECT_FALSE(bar.windowColour);
        EXPECT_EQ(bar.red, c.red) << c.score;
        EXPECT_EQ(bar.green, c.green) << c.score;
        EXPECT_EQ(bar.blue, c.blue) << c.score;
    }
    const std::pair<uint32_t, int> bands[] = {{0, 0},  {23, 0}, {24, 1}, {47, 1},
                                              {48, 2}, {71, 2}, {72, 3}, {500, 3}};
    for (auto [score, band] : bands)
        EXPECT_EQ(StrengthBand(score), band) << score;
}

TEST(PasswordQuickPicks, CaptionsNeverShowAPasswordAndEmptyPasswordsAreSkippedInPlace) {
    const std::vector<TPasswordEntry> entries = {{"secret-one", "bank"},
                                                 {"", "only a note"},
                                                 {"secret-three", ""},
                                                 {"p4", "mail"},
                                                 {"p5", ""},
                                                 {"p6", ""},
                                                 {"p7", ""},
                                                 {"p8", ""},
                                                 {"p9", "ninth"}};
    const TQuickPicks picks = PasswordQuickPicks(entries, true, "Password");
    EXPECT_TRUE(picks.spacerVisible);
    EXPECT_TRUE(picks.items[0].visible);
    EXPECT_EQ(picks.items[0].caption, "bank");
    // The entry without a password hides its slot but does not close the gap. The third entry
    // therefore stays in the third slot, and its caption counts list positions: "Password 3".
    EXPECT_FALSE(picks.items[1].visible);
    EXPECT_EQ(picks.items[2].caption, "Password 3");
    EXPECT_EQ(picks.items[3].caption, "mail");
    EXPECT_EQ(picks.items[7].caption, "Password 8");
    for (const TQuickPick& pick : picks.items) {
        for (const TPasswordEntry& entry : entries) {
            if (!entry.password.empty()) {
                EXPECT_EQ(pick.caption.find(entry.password), std::string::npos) << pick.caption;
            }
        }
    }

    // With the flag off nothing may show, not even notes, although the entries are passed in.
    const TQuickPicks locked = PasswordQuickPicks(entries, false, "Password");
    EXPECT_FALSE(locked.spacerVisible);
    for (const TQuickPick& pick : locked.items)
        EXPECT_FALSE(pick.visible);
    EXPECT_FALSE(PasswordQuickPicks({}, true, "Password").spacerVisible);
}

TEST(PasswordGrid, EmptyPasswordsAreRefusedAndLineBreaksLeftOut) {
    TPasswordGrid grid;
    EXPECT_FALSE(AddPasswordRow(grid, ""));
    // Line breaks are removed before the test for emptiness, so a value made only of them is
    // refused too.
    EXPECT_FALSE(AddPasswordRow(grid, "\r\n"));
    EXPECT_TRUE(grid.rows.empty());
    ASSERT_TRUE(AddPasswordRow(grid, "ab\r\ncd"));
    EXPECT_EQ(grid.rows[0].password, "abcd");
    EXPECT_EQ(grid.addedRow, 0);
    // Column 1 is the password, which may not become empty and keeps its old value; column 2 is
    // the note, which may be cleared.
    EXPECT_FALSE(SetPasswordCell(grid, 0, 1, ""));
    EXPECT_EQ(grid.rows[0].password, "abcd");
    EXPECT_TRUE(SetPasswordCell(grid, 0, 2, "line1\nline2"));
    EXPECT_EQ(grid.rows[0].note, "line1line2");
    EXPECT_TRUE(SetPasswordCell(grid, 0, 2, ""));
    // Row 1 and column 3 do not exist here; both are reported as false instead of changing
    // something.
    EXPECT_FALSE(SetPasswordCell(grid, 1, 2, "x"));
    EXPECT_FALSE(SetPasswordCell(grid, 0, 3, "x"));
}

TEST(PasswordGrid, SortRemoveMoveKeepTheAddedMark) {
    TPasswordGrid grid;
    for (const char* p : {"delta", "alpha", "charlie", "bravo"})
        AddPasswordRow(grid, p);
    // The mark is an index, so it has to follow its row through each change below.
    ASSERT_EQ(grid.addedRow, 3); // bravo
    // Ascending gives alpha, bravo, charlie, delta, so the mark goes from 3 to 1; descending puts
    // bravo at 2.
    SortPasswordRows(grid, 1, false);
    EXPECT_EQ(grid.rows[0].password, "alpha");
    EXPECT_EQ(grid.rows[3].password, "delta");
    EXPECT_EQ(grid.rows[static_cast<size_t>(grid.addedRow)].password, "bravo");
    SortPasswordRows(grid, 1, true);
    EXPECT_EQ(grid.rows[0].password, "delta");
    EXPECT_EQ(grid.rows[static_cast<size_t>(grid.addedRow)].password, "bravo");
    // Moving delta from first to last shifts the rows between up by one, so bravo goes from 2 to
    // 1. Removing the first row then brings it to 0.
    ASSERT_TRUE(MovePasswordRow(grid, 0, 3));
    EXPECT_EQ(grid.rows[3].password, "delta");
    EXPECT_EQ(grid.rows[static_cast<size_t>(grid.addedRow)].password, "bravo");
    // The target must be an existing row: with four rows, 4 is already out of range.
    EXPECT_FALSE(MovePasswordRow(grid, 0, 4));
    ASSERT_TRUE(RemovePasswordRow(grid, 0));
    EXPECT_EQ(grid.rows.size(), 3u);
    EXPECT_EQ(grid.rows[static_cast<size_t>(grid.addedRow)].password, "bravo");
    EXPECT_FALSE(RemovePasswordRow(grid, 3));
}

TEST(PasswordGrid, TypeAheadWrapsAndKeepsTheRowWithoutAMatch) {
    TPasswordGrid grid;
    for (const char* p : {"apple", "Berry", "avocado", "cherry"})
        AddPasswordRow(grid, p);
    struct Case {
        size_t current;
        char typed;
        size_t expected;
    };
    // The search starts after the current row, wraps at the end and ignores case. From row 2 'A'
    // passes cherry and wraps to apple at 0; from row 3 'c' finds nothing else and returns to 3;
    // 'z' has no match and keeps row 1.
    const Case cases[] = {{0, 'a', 2}, {2, 'A', 0}, {3, 'a', 0}, {0, 'b', 1},
                          {1, 'z', 1}, {3, 'c', 3}, {1, 'C', 3}};
    for (const Case& c : cases)
        EXPECT_EQ(TypeAheadRow(grid, 1, c.current, c.typed), c.expected)
            << c.current << " " << c.typed;
    // An empty grid has no row to return, so the current index comes back.
    EXPECT_EQ(TypeAheadRow(TPasswordGrid{}, 1, 0, 'a'), 0u);
}

TEST(PasswordExports, EncryptedCopyIsByteIdenticalPrivateAndNeverReplaces) {
    testing_support::TempFolder temp;
    const std::string pm = temp / "pm";
    ASSERT_EQ(SavePasswordListFile(pm, {{"abcdefghijklmnop", "n"}}, "M-pass-1"),
              TPasswordListStatus::Loaded);
    std::string target;
    ASSERT_EQ(ExportPasswordListEncrypted(pm, temp.path() + "out", "-20261213-20.30.00", target),
              TExportStatus::WriteFailed); // no such folder: nothing left
    EXPECT_FALSE(std::filesystem::exists(target));
    std::filesystem::create_directory(temp / "out");
    ASSERT_EQ(ExportPasswordListEncrypted(pm, temp / "out", "-20261213-20.30.00", target),
              TExportStatus::Written);
    EXPECT_EQ(target, temp / "out/pm-20261213-20.30.00.bak");
    // The copy is the encrypted file byte for byte, so it still needs the same master password.
    EXPECT_EQ(ReadBytes(target), ReadBytes(pm));
    EXPECT_EQ(ModeOf(target), 0600u);
    // The same time stamp gives the same name, and an existing file is reported, not overwritten.
    EXPECT_EQ(ExportPasswordListEncrypted(pm, temp / "out", "-20261213-20.30.00", target),
              TExportStatus::Exists);
    // A missing source is noticed before the target is created, so no empty backup is left behind.
    EXPECT_EQ(ExportPasswordListEncrypted(temp / "nothing", temp / "out", "-x", target),
              TExportStatus::NoList);
    EXPECT_FALSE(std::filesystem::exists(temp / "out/pm-x.bak"));
}

TEST(PasswordExports, PlainTextHasTheMarkAndFiveLineRecords) {
    testing_support::TempFolder temp;
    std::string target;
    ASSERT_EQ(ExportPasswordListPlain({}, temp.path(), "-s", target), TExportStatus::Written);
    // An empty list still writes the three bytes of the UTF-8 byte order mark.
    EXPECT_EQ(ReadBytes(target), "\xEF\xBB\xBF");
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(ExportPasswordListPlain({}, temp.path(), "-s", target), TExportStatus::Exists);
    EXPECT_EQ(ReadBytes(target), "\xEF\xBB\xBF");

    ASSERT_EQ(ExportPasswordListPlain({{"pw1", "note"}, {"pw2", ""}}, temp.path(), "-t", target),
              TExportStatus::Written);
    EXPECT_EQ(ReadBytes(target), "\xEF\xBB\xBFpw1\r\nnote\r\n\r\n\r\n\r\npw2\r\n\r\n\r\n\r\n\r\n");
    // Compares only the length, 18 characters, so the check does not depend on the time zone.
    EXPECT_EQ(ExportTimeStamp(0).size(), std::string("-yyyymmdd-hh.nn.ss").size());
}

TEST(SuggestPassword, LengthsAndCharacterSets) {
    for (bool lettersOnly : {true, false}) {
        for (int count : {4, 12, 64}) {
            TKeyfileBuffer random{};
            // Fills the buffer with each byte value from 0 to 255 once.
            for (size_t i = 0; i < random.size(); ++i)
                random[i] = static_cast<uint8_t>(i);
            const std::string password = SuggestPassword(random, count, lettersOnly);
            ASSERT_EQ(password.size(), static_cast<size_t>(count));
            for (char c : password) {
                if (lettersOnly) {
                    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << password;
                } else {
                    EXPECT_TRUE(c >= 32 && c <= 126) << password;
                }
            }
        }
    }
    TKeyfileBuffer a{}, b{};
    // Both buffers are all zero, so the difference has to come from randomness that
    // SuggestPassword adds itself.
    EXPECT_NE(SuggestPassword(a, 64, false), SuggestPassword(b, 64, false));
}

TEST(SuggestPassword, QuotesOnlyAfterTheRandomBytesAreUsedUp) {
    // 256 bytes give about 240 printable candidates, so a 64-character password never reaches
    // the fallback: no quote may appear in many tries.
    for (int run = 0; run < 50; ++run) {
        // The buffer is the same in each of the 50 runs; the variety comes from inside the call.
        TKeyfileBuffer random{};
        const std::string password = SuggestPassword(random, 64, false);
        EXPECT_EQ(password.find('"'), std::string::npos);
        EXPECT_EQ(password.find('\''), std::string::npos);
    }
}

TEST(RandomSeedFile, ReadRotateAndWritePrivately) {
    testing_support::TempFolder temp;
    const std::string rnd = temp / "rnd";
    TKeyfileBuffer bytes{};
    // Since 7 is odd, the 256 values are all different and neighbours differ by 7 modulo 256, so a
    // shift by one position cannot go unnoticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_TRUE(WriteRandomBytesFile(rnd, bytes));
    EXPECT_EQ(ModeOf(rnd), 0600u);
    EXPECT_EQ(ReadBytes(rnd).size(), 256u);

    TKeyfileBuffer read{};
    // Returns the bytes as stored, whereas ReadRandomSeedFile below rotates them left by one: the
    // second byte comes first and the first goes to the end.
    ReadSeedBytes(rnd, read);
    EXPECT_EQ(read, bytes);
    ReadRandomSeedFile(rnd, read);
    EXPECT_EQ(read[0], bytes[1]);
    EXPECT_EQ(read[254], bytes[255]);
    EXPECT_EQ(read[255], bytes[0]);

    TKeyfileBuffer untouched{};
    untouched.fill(9);
    // A missing file leaves the buffer alone, so whatever the caller put there survives.
    ReadSeedBytes(temp / "missing", untouched);
    EXPECT_EQ(untouched[100], 9);
}

TEST(ToolPassword, KeyfileDigestInFrontUnlessSelfExtractingAndCachedByChange) {
    testing_support::TempFolder temp;
    const std::string keyfile = temp.Write("key.bin", "keyfile bytes");
    std::string digest;
    ASSERT_EQ(HashFileBase64(digest, keyfile, true), 0);
    TKeyfileDigestCache cache;
    std::string text;
    ASSERT_EQ(ToolPasswordText("pw", keyfile, false, true, cache, text), 0);
    EXPECT_EQ(text, digest + "pw");
    // The keyfile is still named here, but the third argument keeps its digest out of the text.
    ASSERT_EQ(ToolPasswordText("pw", keyfile, true, true, cache, text), 0);
    EXPECT_EQ(text, "pw");
    ASSERT_EQ(ToolPasswordText("pw", "", false, true, cache, text), 0);
    EXPECT_EQ(text, "pw");

    // A changed keyfile is read again.
    ::usleep(10000);
    temp.Write("key.bin", "other bytes!!");
    std::string changed;
    ASSERT_EQ(HashFileBase64(changed, keyfile, true), 0);
    // Without a password the digest alone is the text, and it must be the new one although the
    // cache was filled from the old content.
    ASSERT_EQ(ToolPasswordText("", keyfile, false, true, cache, text), 0);
    EXPECT_EQ(text, changed);
    // The cache still holds a digest for the other keyfile, but a missing file has to fail and not
    // borrow that value.
    EXPECT_EQ(ToolPasswordText("pw", temp / "missing", false, true, cache, text), -1);
}

} // namespace password_tools_tests
