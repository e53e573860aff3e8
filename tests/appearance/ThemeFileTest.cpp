/*
 * Drives the loading of themes through real files in a temporary folder. A typical test takes
 * OceanLines(), changes one line, writes the result with WriteOcean() and calls StartUp(), which
 * resets the theme state before loading. On success the file's values land in fileValues while
 * current keeps the look from conf.txt; on failure both hold the built-in values. The tests
 * without the fixture call the helper functions directly.
 */
#include "appearance/ThemeFile.h"

#include "appearance/ThemeLimits.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace theme_file_tests {

namespace {

using testing_support::TempFolder;

// The lines of an installed theme "ocean"; tests change single lines.
std::vector<std::string> OceanLines() {
    // Tests address these lines by index: 0 name, 1 author, 2 licence, 3 folder, 4 opacity, 5 to 9
    // the colours, 10 style digits, 11 zoom, 12 spacing, 13 temperature. A line inserted here
    // would shift the indexes used below.
    return {"ocean",
            "Someone",
            "MIT",
            "themes\\ocean\\",
            "90",
            "$00FF8000",
            "$00302010",
            "$0000FFFF",
            "clAppWorkspace",
            "clWindowText",
            "1571364382",
            "125",
            "12",
            "-2"};
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string text;
    // The last line gets its end mark too, so the text finishes with a line break.
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

SystemColors DarkSystem() {
    SystemColors system;
    system[SystemColor::Window] = RgbColor(0x20, 0x20, 0x20);
    return system;
}

// The built-in theme belongs to the share folder and installed themes to the conf folder. The
// members are ready before the constructor body runs, so tmp_ can supply the paths there.
class ThemeFileTest : public ::testing::Test {
protected:
    ThemeFileTest() {
        // The trailing slashes matter, since subpaths are appended by plain concatenation.
        folders_.shareFolder = tmp_ / "share/";
        folders_.confFolder = tmp_ / "conf/";
        std::filesystem::create_directories(folders_.shareFolder + "themes/main-embedded");
    }

    void WriteOcean(const std::string& content) {
        tmp_.Write("conf/themes/ocean/theme.txt", content);
    }

    // The start-up steps with conf.txt having selected themePath; current as conf.txt gave it.
    bool StartUp(const std::string& themePath, const SystemColors& system = {}) {
        // These four fields are set anew, so StartUp() can be called again and again in a loop.
        // Author and licence stay as the call before left them.
        theme_.themeName = kBuiltInThemeName;
        theme_.themePath = themePath;
        theme_.current = conf_;
        theme_.fileValues = BuiltInThemeValues(system);
        return LoadSelectedThemeAtStartUp(theme_, folders_, system);
    }

    // Pass the same system colours as to StartUp(), because the built-in values depend on them.
    // current is checked as well: after a failed load the look from conf.txt is given up.
    void ExpectBuiltInThemeUsed(const SystemColors& system = {}) {
        EXPECT_EQ(theme_.themeName, "main-embedded");
        EXPECT_EQ(theme_.themePath, "themes/main-embedded/theme.txt");
        EXPECT_EQ(theme_.themeLicence, "LGPLv3");
        EXPECT_EQ(theme_.fileValues, BuiltInThemeValues(system));
        EXPECT_EQ(theme_.current, BuiltInThemeValues(system));
    }

    TempFolder tmp_;
    ThemeFolders folders_;
    ThemeSettings theme_;
    // Zoom 150 and this color2 occur neither in ocean nor in the built-in theme, so comparing
    // current with conf_ shows whether a load has touched it.
    ThemeValues conf_ = [] {
        ThemeValues values;
        values.zoom = 150;
        values.color2 = "$00101010";
        return values;
    }();
};

TEST_F(ThemeFileTest, ReadsTheThemeWithOrWithoutByteOrderMark) {
    // Plain text, text behind a UTF-8 byte order mark and text with Windows line ends must all
    // give the same values.
    for (const std::string& content :
         {Join(OceanLines()), "\xEF\xBB\xBF" + Join(OceanLines()), Join(OceanLines(), "\r\n")}) {
        WriteOcean(content);
        ASSERT_TRUE(StartUp("themes/ocean/theme.txt"));
        EXPECT_EQ(theme_.themeName, "ocean");
        EXPECT_EQ(theme_.themeAuthor, "Someone");
        EXPECT_EQ(theme_.themeLicence, "MIT");
        const ThemeValues& v = theme_.fileValues;
        // The file has backslashes here; the stored folder has forward slashes.
        EXPECT_EQ(v.themeFolder, "themes/ocean/");
        EXPECT_EQ(v.opacity, 90);
        EXPECT_EQ(v.color1, "$00FF8000");
        EXPECT_EQ(v.color2, "$00302010");
        EXPECT_EQ(v.color3, "$0000FFFF");
        EXPECT_EQ(v.color4, "clAppWorkspace");
        EXPECT_EQ(v.color5, "clWindowText");
        EXPECT_EQ(v.styleDigits, (std::array<int, 10>{1, 5, 7, 1, 3, 6, 4, 3, 8, 2}));
        EXPECT_EQ(v.zoom, 125);
        EXPECT_EQ(v.spacing, 12);
        EXPECT_EQ(v.temperature, -2);
        EXPECT_EQ(theme_.current, conf_); // loading a theme at start-up keeps the user's look
        EXPECT_EQ(ThemeSelectorIndex(theme_.themeName), 5);
        EXPECT_TRUE(CanSaveThemeAsNew(theme_.themeName));
    }
}

TEST_F(ThemeFileTest, NineCharacterStyleLineGivesTheFixedDigits) {
    auto lines = OceanLines();
    // Nine characters load instead of failing, and the nines themselves are not used. The result
    // differs from the built-in digits in the ninth place, 0 against 4.
    lines[10] = "999999999";
    WriteOcean(Join(lines));
    ASSERT_TRUE(StartUp("themes/ocean/theme.txt"));
    EXPECT_EQ(theme_.fileValues.styleDigits, (std::array<int, 10>{0, 0, 0, 0, 1, 0, 2, 0, 0, 0}));
}

TEST_F(ThemeFileTest, BadLinesFailTheLoadAndTheBuiltInThemeIsUsed) {
    struct Case {
        size_t line;
        std::string text;
    };
    // An unreadable number fails the whole load and is not replaced by a default. Opacity 256
    // fails, although 255 loads and is held to 100 in a later test. Doubled signs, leading blanks
    // and fractions count as unreadable.
    const Case cases[] = {
        {10, "00001x2000"}, // a letter among the style digits
        {4, "256"},         {4, "ninety"}, {11, ""},     {12, "12.5"},
        {13, "warm"},       {13, "+-2"},   {11, " 125"},
    };
    for (const Case& c : cases) {
        auto lines = OceanLines();
        lines[c.line] = c.text;
        WriteOcean(Join(lines));
        EXPECT_FALSE(StartUp("themes/ocean/theme.txt")) << c.text;
        ExpectBuiltInThemeUsed();
    }
    WriteOcean(Join({"ocean", "Someone", "MIT", "themes/ocean/", "90"})); // ends early
    EXPECT_FALSE(StartUp("themes/ocean/theme.txt"));
    ExpectBuiltInThemeUsed();
}

TEST_F(ThemeFileTest, MissingOrUnreadableFileUsesTheBuiltInTheme) {
    // The dark system shows that the fallback is worked out from the colours passed in: color3
    // differs between a light and a dark window.
    EXPECT_FALSE(StartUp("themes/none/theme.txt", DarkSystem()));
    ExpectBuiltInThemeUsed(DarkSystem());
    // The path exists but cannot be read as a file, so a check for existence alone would not be
    // enough.
    std::filesystem::create_directories(tmp_ / "conf/themes/odd/theme.txt"); // a folder
    EXPECT_FALSE(StartUp("themes/odd/theme.txt"));
    ExpectBuiltInThemeUsed();
}

TEST_F(ThemeFileTest, OpacityZeroAndEmptyAccentAreRepaired) {
    auto lines = OceanLines();
    // Both lines are accepted and replaced by the built-in values, unlike an empty zoom line,
    // which fails the load.
    lines[4] = "0";
    lines[5] = "";
    WriteOcean(Join(lines));
    ASSERT_TRUE(StartUp("themes/ocean/theme.txt"));
    EXPECT_EQ(theme_.fileValues.opacity, 100);
    EXPECT_EQ(theme_.fileValues.color1, "$00008AFF");
}

TEST_F(ThemeFileTest, EveryValueIsHeldWithinItsControlsRange) {
    struct Case {
        size_t line;
        std::string text;
        int ThemeValues::*field;
        int expected;
    };
    // A readable number outside the range moves to the nearest limit and is not refused: zoom 50
    // to 200, spacing 6 to 24, temperature -4 to 4. Zoom 87 comes through unchanged, so values are
    // not rounded to steps.
    const Case cases[] = {
        {11, "0", &ThemeValues::zoom, 50},           {11, "-100", &ThemeValues::zoom, 50},
        {11, "2147483647", &ThemeValues::zoom, 200}, {11, "87", &ThemeValues::zoom, 87},
        {12, "0", &ThemeValues::spacing, 6},         {12, "500", &ThemeValues::spacing, 24},
        {13, "40", &ThemeValues::temperature, 4},    {13, "-9", &ThemeValues::temperature, -4},
    };
    for (const Case& c : cases) {
        auto lines = OceanLines();
        lines[c.line] = c.text;
        WriteOcean(Join(lines));
        ASSERT_TRUE(StartUp("themes/ocean/theme.txt")) << c.text;
        EXPECT_EQ(theme_.fileValues.*c.field, c.expected) << c.text;
    }
    auto lines = OceanLines();
    lines[4] = "255";
    // Ten digits, so the nine-character rule does not apply, and the outcome depends on the place:
    // the leading 2 becomes 0, the 9 in the seventh place becomes 2 and the one in the ninth
    // becomes 8.
    lines[10] = "2999999999";
    WriteOcean(Join(lines));
    ASSERT_TRUE(StartUp("themes/ocean/theme.txt"));
    EXPECT_EQ(theme_.fileValues.opacity, 100);
    EXPECT_EQ(theme_.fileValues.styleDigits, (std::array<int, 10>{0, 0, 0, 0, 1, 0, 2, 0, 8, 0}));
}

TEST_F(ThemeFileTest, ThemeFileNamingTheBuiltInThemeGivesTheBuiltInValues) {
    auto lines = OceanLines();
    // The name line wins over the path: the file's other values give way to the built-in ones, and
    // the load still counts as a success.
    lines[0] = "main-embedded";
    WriteOcean(Join(lines));
    ASSERT_TRUE(StartUp("themes/ocean/theme.txt", DarkSystem()));
    EXPECT_EQ(theme_.themeName, "main-embedded");
    EXPECT_EQ(theme_.fileValues, BuiltInThemeValues(DarkSystem()));
    EXPECT_FALSE(CanSaveThemeAsNew(theme_.themeName));
    EXPECT_EQ(ThemeSelectorIndex(theme_.themeName), 0);
}

TEST_F(ThemeFileTest, PathOfAnOlderLayoutLoadsTheBuiltInTheme) {
    theme_.themeName = "";
    // No file is written for this path, so success means that the path is recognised as it stands
    // and that name and path are both rewritten.
    theme_.themePath = "res\\themes\\ocean\\theme.txt";
    ASSERT_TRUE(LoadThemeFile(theme_, folders_, SystemColors{}));
    EXPECT_EQ(theme_.themeName, "main-embedded");
    EXPECT_EQ(theme_.themePath, "themes/main-embedded/theme.txt");
    EXPECT_EQ(theme_.fileValues, BuiltInThemeValues(SystemColors{}));
}

TEST_F(ThemeFileTest, EmptyNameLineTakesTheFolderName) {
    auto lines = OceanLines();
    lines[0] = "";
    WriteOcean(Join(lines));
    ASSERT_TRUE(StartUp("themes\\ocean\\theme.txt")); // either separator
    EXPECT_EQ(theme_.themeName, "ocean");
    EXPECT_EQ(theme_.themePath, "themes/ocean/theme.txt");
}

TEST_F(ThemeFileTest, ThemeFolderMustLieBelowTheThemesFolder) {
    // Climbing out, an absolute path, another root, an empty line and the themes folder itself all
    // fail the load. Backslashes are judged like slashes, so climbing out with them is caught too.
    for (const std::string folder :
         {"../../", "/etc/", "themes/../../", "themes/", "other/ocean/", "themes\\..\\..\\", ""}) {
        auto lines = OceanLines();
        lines[3] = folder;
        WriteOcean(Join(lines));
        EXPECT_FALSE(StartUp("themes/ocean/theme.txt")) << folder;
        ExpectBuiltInThemeUsed();
    }
    // A link inside the themes folder that leads out of it.
    std::filesystem::create_directories(tmp_ / "elsewhere");
    // As text, themes/away/ looks proper; only following the link shows that it ends outside.
    std::filesystem::create_directory_symlink(tmp_ / "elsewhere", tmp_ / "conf/themes/away");
    auto lines = OceanLines();
    lines[3] = "themes/away/";
    WriteOcean(Join(lines));
    EXPECT_FALSE(StartUp("themes/ocean/theme.txt"));
    // The same theme with its own folder loads.
    lines[3] = "themes/ocean";
    WriteOcean(Join(lines));
    ASSERT_TRUE(StartUp("themes/ocean/theme.txt"));
    // The missing slash at the end has been added.
    EXPECT_EQ(theme_.fileValues.themeFolder, "themes/ocean/");
}

TEST_F(ThemeFileTest, ThemePathMustLieBelowTheThemesFolder) {
    // WriteOcean() is not called here, so the folder that holds the link must be made first.
    std::filesystem::create_directories(tmp_ / "conf/themes");
    // Complete theme files stand at the outside places, so a failure comes from the location and
    // not from a missing or bad file. The path themes/../outside leads to this one, the other
    // three to the next.
    tmp_.Write("conf/outside/theme.txt", Join(OceanLines()));
    tmp_.Write("outside/theme.txt", Join(OceanLines()));
    std::filesystem::create_directory_symlink(tmp_ / "outside", tmp_ / "conf/themes/linked");
    for (const std::string& path :
         std::vector<std::string>{"../outside/theme.txt", "themes/../outside/theme.txt",
                                  tmp_ / "outside/theme.txt", "themes/linked/theme.txt"}) {
        EXPECT_FALSE(StartUp(path)) << path;
        ExpectBuiltInThemeUsed();
    }
}

TEST(ThemeFile, BuiltInValues) {
    const ThemeValues light = BuiltInThemeValues(SystemColors{});
    EXPECT_EQ(light.themeFolder, "themes/main-embedded/");
    EXPECT_EQ(light.opacity, 100);
    EXPECT_EQ(light.color1, "$00008AFF");
    EXPECT_EQ(light.color2, "clWindow");
    EXPECT_EQ(light.color3, "$00006AD9");
    EXPECT_EQ(light.color4, "clAppWorkspace");
    EXPECT_EQ(light.color5, "clWindowText");
    EXPECT_EQ(light.styleDigits, (std::array<int, 10>{0, 0, 0, 0, 1, 0, 2, 0, 4, 0}));
    EXPECT_EQ(light.zoom, 100);
    EXPECT_EQ(light.spacing, 6);
    EXPECT_EQ(light.temperature, 0);
    // On a dark window color3 takes the brighter value that color1 has.
    EXPECT_EQ(BuiltInThemeValues(DarkSystem()).color3, "$00008AFF");
    SystemColors grey;
    grey[SystemColor::Window] = RgbColor(128, 128, 128); // 128 counts as dark
    EXPECT_EQ(BuiltInThemeValues(grey).color3, "$00008AFF");
}

TEST(ThemeFile, NamesAndBaseFolders) {
    EXPECT_EQ(ThemeNameFromPath("themes\\ocean\\theme.txt"), "ocean");
    EXPECT_EQ(ThemeNameFromPath("themes/main-embedded/theme.txt"), "main-embedded");
    EXPECT_EQ(ThemeNameFromPath("theme.txt"), "");
    const ThemeFolders folders{"/share/", "/conf/"};
    ThemeSettings theme;
    // GetThemeFolder() fills an empty name from the path, so the call changes its argument. Once a
    // name is set, it decides: tux gives the conf folder although the path still names the
    // built-in theme.
    theme.themeName = "";
    theme.themePath = "themes/main-embedded/theme.txt";
    EXPECT_EQ(GetThemeFolder(theme, folders), "/share/");
    EXPECT_EQ(theme.themeName, "main-embedded");
    theme.themeName = "tux";
    EXPECT_EQ(GetThemeFolder(theme, folders), "/conf/");
    // A name without an entry of its own, the empty one included, shares the last index, 5.
    const std::pair<const char*, int> selector[] = {
        {"main-embedded", 0}, {"mac", 1},   {"main", 2}, {"ten", 3},
        {"tux", 4},           {"ocean", 5}, {"", 5}};
    for (const auto& [name, index] : selector)
        EXPECT_EQ(ThemeSelectorIndex(name), index) << name;
}

TEST(ThemeFile, ReloadingTheBuiltInThemeAdoptsItsValues) {
    ThemeSettings theme;
    theme.themeName = "ocean";
    theme.themePath = "themes/ocean/theme.txt";
    theme.current.zoom = 175;
    theme.current.color1 = "$00FF0000";
    // Unlike a load at start-up, this replaces current as well, so zoom 175 and the blue color1
    // are lost.
    ReloadBuiltInTheme(theme, ThemeFolders{"/share/", "/conf/"}, DarkSystem());
    EXPECT_EQ(theme.themeName, "main-embedded");
    EXPECT_EQ(theme.current, BuiltInThemeValues(DarkSystem()));
    EXPECT_EQ(theme.fileValues, theme.current);
}

} // namespace

} // namespace theme_file_tests
