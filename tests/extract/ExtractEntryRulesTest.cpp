// The rules of the extraction doors that need no window: scope, destinations, the password a
// direct extraction gets, the join and preview command lines.
#include "extract/ExtractEntryRules.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace extract_entry_rules_tests {

namespace {

// The table gives the rule as the rows bear it out. "selected" survives only when some but not all
// rows are selected, otherwise it becomes "displayed"; "displayed" with the search "*" then
// becomes "all". So "selected" with every row selected and "*" goes through both steps and ends as
// "all". Other scopes, such as "multi", come back unchanged.
TEST(ExtractEntryRules, ScopeIsNormalisedOnlyForTheAddressShownWithoutAdvancedFilters) {
    struct Case {
        const char* scope;
        bool addressMatches, advancedFilters, anySelected, everySelected;
        const char* search;
        const char* expected;
    };
    const Case cases[] = {
        {"selected", true, false, true, false, "", "selected"},
        {"selected", true, false, true, true, "", "displayed"},   // every row selected
        {"selected", true, false, false, false, "", "displayed"}, // nothing selected
        {"selected", true, false, true, true, "*", "all"},
        {"displayed", true, false, false, false, "*", "all"},
        {"displayed", true, false, false, false, "*.txt", "displayed"},
        {"selected", false, false, true, true, "*", "selected"}, // another address typed
        {"displayed", false, false, false, false, "*", "displayed"},
        {"selected", true, true, true, true, "", "selected"}, // advanced filters on
        {"all", true, false, false, false, "", "all"},
        {"multi", true, false, true, true, "*", "multi"},
    };
    for (const Case& c : cases) {
        // A fresh context for each row, so no flag carries over from the row before.
        extract::ScopeContext context;
        context.addressMatches = c.addressMatches;
        context.advancedFilters = c.advancedFilters;
        context.anySelected = c.anySelected;
        context.everyRowSelected = c.everySelected;
        context.searchText = c.search;
        // GoogleTest prints a bool as a word, so the flags of a failing row run together, as in
        // "truefalsetruefalse", in the order address, filters, any, every.
        EXPECT_EQ(extract::NormalizeExtractScope(c.scope, context), c.expected)
            << c.scope << " " << c.addressMatches << c.advancedFilters << c.anySelected
            << c.everySelected << " '" << c.search << "'";
    }
}

TEST(ExtractEntryRules, DestinationsAndTheFolderDialogsStart) {
    // With true the path is itself the folder and only gains a missing end slash; with false it is
    // a file, and what follows its last slash is cut off.
    EXPECT_EQ(extract::DefaultExtractDestination(true, "/home/u/dl/"), "/home/u/dl/");
    EXPECT_EQ(extract::DefaultExtractDestination(true, "/home/u/dl"), "/home/u/dl/");
    EXPECT_EQ(extract::DefaultExtractDestination(false, "/home/u/dl/a.7z"), "/home/u/dl/");

    testing_support::TempFolder temp;
    // The files are there only to make their folders exist; "gone/" below is left unmade on
    // purpose.
    temp.Write("default/x", "");
    temp.Write("last/x", "");
    temp.Write("desk/x", "");
    const std::string desk = temp / "desk/";
    EXPECT_EQ(extract::ChosenFolderStart(temp / "default/", temp / "last/", desk),
              temp / "default/");
    EXPECT_EQ(extract::ChosenFolderStart("", temp / "last/", desk), temp / "last/");
    EXPECT_EQ(extract::ChosenFolderStart("", "/", desk), desk); // shorter than two characters
    // A default that is set but missing leads to the desk folder, not to the last one, although
    // that exists.
    EXPECT_EQ(extract::ChosenFolderStart(temp / "gone/", temp / "last/", desk), desk);
}

TEST(ExtractEntryRules, AddToSeparateArchives) {
    EXPECT_FALSE(extract::CanAddSeparately(false, 3, false, "7z", 0));
    EXPECT_FALSE(extract::CanAddSeparately(true, 1, false, "7z", 0));
    EXPECT_TRUE(extract::CanAddSeparately(true, 2, true, "7z", 0));
    // This call and the next differ only in the third argument, which rules out GZip but not 7z.
    EXPECT_TRUE(extract::CanAddSeparately(true, 2, false, "GZip", 0));
    EXPECT_FALSE(extract::CanAddSeparately(true, 2, true, "GZip", 0));
    // Here only the last number decides: 0 is refused and 2 is accepted, with all else equal.
    EXPECT_FALSE(extract::CanAddSeparately(true, 2, true, "*PAQ", 0));
    EXPECT_TRUE(extract::CanAddSeparately(true, 2, true, "*PAQ", 2));
}

TEST(ExtractEntryRules, EffectivePassword) {
    testing_support::TempFolder temp;
    // The same inputs are built up step by step, so the password set below is still in force when
    // the keyfile joins it.
    extract::ExtractInputs in;
    std::string error;
    in.hooks.showError = [&error](const std::string& text) { error = text; };
    std::string password;
    EXPECT_EQ(extract::GetEffectivePassword(in, password), 0);
    // With neither password nor keyfile the result is this word, not an empty string.
    EXPECT_EQ(password, "nocrypt");

    in.password = "my pass";
    EXPECT_EQ(extract::GetEffectivePassword(in, password), 0);
    EXPECT_EQ(password, "my pass");

    // The keyfile's SHA-256 in base64 goes in front of the password.
    in.keyfile = temp.Write("key.bin", "abc");
    EXPECT_EQ(extract::GetEffectivePassword(in, password), 0);
    // The 32 bytes of the hash make 44 base64 characters, the last being the padding "=". It
    // belongs to the hash and is no separator: the password follows directly.
    EXPECT_EQ(password, "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=my pass");

    // An unreadable keyfile stops the call, after the error naming it.
    in.keyfile = temp / "missing.bin";
    password.clear();
    EXPECT_EQ(extract::GetEffectivePassword(in, password), -1);
    EXPECT_EQ(error,
              in.keyfile + " Keyfile cannot be found or read. Please chose a different Keyfile.");
}

// The engine names the joined file first; a name holding a line break is still one name.
TEST(ExtractEntryRules, JoinReportIsWhatFollowsTheJoinedFilesName) {
    // Cutting at the first line break would wrongly give "line.bin" as the report in the third
    // case. The line break that ends the output is not part of the report.
    const struct {
        std::string said, report;
    } cases[] = {
        {"/d/movie.mkv\n", ""},
        {"/d/movie.mkv\n/d/movie.mkv: OK, matches /d/movie.sfv\n",
         "/d/movie.mkv: OK, matches /d/movie.sfv"},
        {"/d/new\nline.bin\n", ""},
        {"/d/new\nline.bin\n/d/new\nline.bin: OK, matches /d/s.md5\n",
         "/d/new\nline.bin: OK, matches /d/s.md5"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extract::JoinReport(c.said), c.report) << c.said;
}

TEST(ExtractEntryRules, JoinAndPreviewCommands) {
    ToolLocations tools;
    tools.ProgramFolder = "/opt/tessaro/";
    // Only the last extension goes, so ".mkv" stays, and the folder may come with or without its
    // end slash.
    EXPECT_EQ(extract::JoinOutputPath("/d", "/d/movie.mkv.001"), "/d/movie.mkv");
    EXPECT_EQ(extract::JoinOutputPath("/chosen/", "/d/movie.mkv.001"), "/chosen/movie.mkv");
    // Both paths are quoted because they may hold blanks.
    EXPECT_EQ(extract::BuildJoinCommand(tools, "/d/data bin.001", "/d/data bin"),
              "\"/opt/tessaro/kiv\" RFJ \"/d/data bin.001\" BATCH \"/d/data bin\"");
    const std::string id = extract::JoinJobId();
    // An id shorter than three characters would make substr throw, as the unsigned subtraction
    // wraps round.
    EXPECT_EQ(id.substr(id.size() - 3), "RFS");
    // The search starts at index 9, so an underscore among the first nine characters is allowed.
    EXPECT_EQ(id.find('_', 9), std::string::npos) << id; // the key follows the time directly
    EXPECT_EQ(extract::PreviewCommand(tools, "HEXPREVIEW", "/d/a b.txt"),
              "\"/opt/tessaro/kiv\" HEXPREVIEW \"/d/a b.txt\"");
    for (const char* key : {"UNKIV", "UNPAQ", "UNLPAQ", "UNACE"})
        EXPECT_TRUE(extract::PreviewsArchiveFile(key)) << key;
    EXPECT_FALSE(extract::PreviewsArchiveFile("UN7Z"));
}

} // namespace

} // namespace extract_entry_rules_tests
