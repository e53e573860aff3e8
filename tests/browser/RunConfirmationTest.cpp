/*
 * Checks the decision whether opening a file should be preceded by a question. A setting string
 * becomes a list of extensions, a scope number combined with the backend key says whether the
 * check applies, and the name is then tested against the list, giving Ask, GoOn or Refuse. The
 * tests call these steps separately, so the extension check knows nothing of the scope.
 */
#include "browser/RunConfirmation.h"

#include <gtest/gtest.h>

namespace run_confirmation_tests {

TEST(RunConfirmation, TheSettingGivesDottedLowerCaseExtensions) {
    EXPECT_EQ(browser::RunConfirmationExtensions(" exe  BAT .js"),
              (std::vector<std::string>{".exe", ".bat", ".js"}));
    EXPECT_TRUE(browser::RunConfirmationExtensions("").empty());
}

// Scope 0 covers the archive backend alone, 1 the file browser alone and 2 both. Numbers outside
// that range, here 3 and 7, turn the check off for the backend tried with them.
TEST(RunConfirmation, ScopeByWhereTheFileComesFrom) {
    const struct {
        int32_t scope;
        const char* backend;
        bool applies;
    } cases[] = {
        {0, "UN7Z", true},  {0, "FILEBROWSER", false}, {1, "FILEBROWSER", true},
        {1, "UN7Z", false}, {2, "FILEBROWSER", true},  {2, "UN7Z", true},
        {3, "UN7Z", false}, {7, "FILEBROWSER", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::RunConfirmationApplies(c.scope, c.backend), c.applies)
            << c.scope << " " << c.backend;
}

// Only the last extension counts, in any letter case, so a.tar.js asks because of .js. A trailing
// dot or space is refused even though "exe" is listed.
TEST(RunConfirmation, ListedTypesAskAndNamesHidingTheirTypeAreRefused) {
    const std::vector<std::string> list = browser::RunConfirmationExtensions("exe js");
    using browser::RunCheck;
    const struct {
        const char* name;
        const char* ext;
        RunCheck result;
    } cases[] = {
        {"/d/setup.exe", "", RunCheck::Ask},
        {"/d/SETUP.EXE", "", RunCheck::Ask},
        {"/d/a.tar.js", "", RunCheck::Ask},
        {"/d/notes.txt", "", RunCheck::GoOn},
        {"/d/README", "", RunCheck::GoOn},
        {"/d/x.y/README", "", RunCheck::GoOn}, // a dot in the folder is no extension
        {"/d/setup.exe.", "", RunCheck::Refuse},
        {"/d/setup.exe ", "", RunCheck::Refuse},
        {"/d/name.", "", RunCheck::Refuse},
        {"/d/setup", ".exe", RunCheck::Ask}, // the extension given wins
        {"", "", RunCheck::Refuse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::CheckRunByExtension(c.name, c.ext, list), c.result) << c.name;
}

// The same names with a trailing dot or space that are refused above go on here, because an empty
// list switches off the whole check.
TEST(RunConfirmation, AnEmptyListNeitherAsksNorRefuses) {
    for (const char* name : {"/d/setup.exe", "/d/name.", "/d/setup.exe "})
        EXPECT_EQ(browser::CheckRunByExtension(name, "", {}), browser::RunCheck::GoOn) << name;
}

// The 300 names e0 to e299 are all different, so the cut comes from the limit and not from
// duplicates.
TEST(RunConfirmation, TheListKeepsAtMostItsLimit) {
    std::string setting;
    for (int k = 0; k < 300; ++k)
        setting += "e" + std::to_string(k) + " ";
    EXPECT_EQ(browser::RunConfirmationExtensions(setting).size(),
              browser::kMaxRunConfirmationExtensions);
}

} // namespace run_confirmation_tests
