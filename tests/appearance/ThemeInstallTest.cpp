/*
 * Installs, switches and saves themes through real archives that the 7zz command line tool packs
 * in a temporary folder. On the usual path ThemeFixture points the configuration and desktop
 * folders into that folder, MakeThemeFolder writes a theme below "src/", Pack turns it into an
 * archive, and InstallTheme or ChangeTheme unpacks it below "conf/themes/". SaveTheme goes the
 * other way and leaves an archive on the desktop. Results are read from return codes, from the
 * ThemeSettings passed in and from the disk, where refusals must leave nothing behind. 7zz must be
 * installed, and python3 for one test.
 */
#include "appearance/ThemeInstall.h"

#include "appearance/ThemeValueBlock.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace theme_install_tests {

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

// The scratch root is declared first, so it exists before the constructor derives the other paths
// from it and is deleted after the members that refer to it are gone.
struct ThemeFixture {
    TempFolder root;
    ThemeToolContext context;
    ThemeSettings theme;

    // The folder paths end in "/" because the tests, and the code they call, append names to them
    // directly. The share folder is named but not created, so a test that needs shipped files has
    // to point it elsewhere.
    ThemeFixture() {
        context.folders.shareFolder = root / "share/";
        context.folders.confFolder = root / "conf/";
        context.desktopFolder = root / "desktop/";
        context.tools.UseSystem7z = 1;
        context.tools.SevenZipAlias = "7zz";
        fs::create_directories(context.folders.confFolder);
        fs::create_directories(context.desktopFolder);
    }

    // A theme folder "src/<folder>/" with theme.txt naming the given colour.
    std::string MakeThemeFolder(const std::string& folder, const std::string& color1) {
        ThemeValues values;
        values.themeFolder = "themes/" + folder + "/";
        values.color1 = color1;
        // The header is three lines: theme name, author and licence. The save test expects this
        // same "LGPLv3" back as the licence of a theme saved from this folder.
        std::string text = folder + "\nme\nLGPLv3\n";
        for (const std::string& line : FormatThemeValueBlock(values))
            text += line + "\n";
        root.Write("src/" + folder + "/theme.txt", text);
        // Three plain bytes stand for the picture; the tests look for the file's presence and do
        // not decode it.
        root.Write("src/" + folder + "/16/pic.png", "png");
        // The path comes back without a closing slash, so callers that pass it on as a folder add
        // one.
        return root / ("src/" + folder);
    }

    // Runs 7zz inside "src", so the items are stored under their names relative to it: {"ocean"}
    // gives an archive whose single top folder is "ocean". The archive itself is named by its full
    // path and lands outside the source tree. Extra switches go ahead of the archive name.
    std::string Pack(const std::string& archive, const std::vector<std::string>& items,
                     const std::vector<std::string>& extra = {}) {
        // An archive name may carry a subfolder, such as "link/evil.theme.7z". That keeps archives
        // of different cases apart, since "7zz a" adds to an archive that already exists.
        fs::create_directories(fs::path(root / archive).parent_path());
        std::vector<std::string> command = {"7zz", "a"};
        command.insert(command.end(), extra.begin(), extra.end());
        command.push_back(root / archive);
        command.insert(command.end(), items.begin(), items.end());
        const auto run = platform::RunAndCapture(command, {}, root / "src");
        // An ASSERT cannot be used in a function that returns a value, so a failed pack is
        // recorded with the tool's output and the test goes on.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return root / archive;
    }

    // Everything below the root that is not in the source tree, relative names.
    std::vector<std::string> ConfItems() const {
        std::vector<std::string> items;
        for (const auto& item : fs::recursive_directory_iterator(context.folders.confFolder))
            items.push_back(fs::relative(item.path(), context.folders.confFolder).string());
        // Directory iteration has no fixed order; sorting lets the tests compare with a literal
        // list. Folders are listed as well as files, so an empty leftover folder shows up too.
        std::sort(items.begin(), items.end());
        return items;
    }
};

} // namespace

TEST(ThemeInstall, InstallsAPlainThemeArchive) {
    ThemeFixture f;
    f.MakeThemeFolder("ocean", "$00112233");
    const std::string archive = f.Pack("ocean.theme.7z", {"ocean"});
    ASSERT_EQ(InstallTheme(archive, f.theme, f.context), 0);
    EXPECT_EQ(f.theme.themePath, "themes/ocean/theme.txt");
    EXPECT_EQ(f.theme.themeName, "ocean");
    EXPECT_EQ(f.theme.fileValues.color1, "$00112233");
    // The comparison is with the complete content of the configuration folder, so a working folder
    // or a copy of the archive left behind by the install would fail it.
    EXPECT_EQ(f.ConfItems(),
              (std::vector<std::string>{"themes", "themes/ocean", "themes/ocean/16",
                                        "themes/ocean/16/pic.png", "themes/ocean/theme.txt"}));

    // A second install replaces that theme only.
    f.root.Write("conf/themes/ocean/old.txt", "old");
    // The neighbour theme and the stray old.txt tell two mistakes apart: clearing the whole themes
    // folder would lose the first, and unpacking over the old theme would keep the second.
    f.root.Write("conf/themes/other/theme.txt", "keep");
    ASSERT_EQ(InstallTheme(archive, f.theme, f.context), 0);
    EXPECT_FALSE(fs::exists(f.root / "conf/themes/ocean/old.txt"));
    EXPECT_TRUE(fs::exists(f.root / "conf/themes/other/theme.txt"));
}

// 7z reads "*" in its output switch as the archive's name: a configuration folder whose path
// holds one still gets the theme, and nothing lands beside it.
TEST(ThemeInstall, InstallsIntoAConfigurationFolderNamedWithAStar) {
    ThemeFixture f;
    f.context.folders.confFolder = f.root / "c*nf/";
    fs::create_directories(f.context.folders.confFolder);
    // The fixture has already made "conf". It is still empty, so a plain remove is enough, and it
    // must go because the root's content is compared exactly below.
    fs::remove(f.root / "conf");
    f.MakeThemeFolder("ocean", "$00112233");
    const std::string archive = f.Pack("ocean.theme.7z", {"ocean"});
    ASSERT_EQ(InstallTheme(archive, f.theme, f.context), 0);
    EXPECT_EQ(f.theme.fileValues.color1, "$00112233");
    EXPECT_EQ(f.ConfItems(),
              (std::vector<std::string>{"themes", "themes/ocean", "themes/ocean/16",
                                        "themes/ocean/16/pic.png", "themes/ocean/theme.txt"}));
    // Lists the root itself, one level above the configuration folder. Had 7z replaced the star,
    // the theme would sit in a differently named folder here, as a fifth entry.
    std::vector<std::string> top;
    for (const auto& item : fs::directory_iterator(f.root.path()))
        top.push_back(item.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"c*nf", "desktop", "ocean.theme.7z", "src"}));
}

// Two codes are told apart: 1 for a name without the ".theme" part, as in "ocean.7z", and 2 for a
// name that has it, in either case of letters, but ends in an extension such as ".tar" or ".exe".
TEST(ThemeInstall, NamesThatAreNoThemeArchive) {
    ThemeFixture f;
    struct Case {
        const char* archive;
        int expected;
    };
    for (const Case& c : {Case{"ocean.7z", 1}, Case{"ocean.theme.tar", 2},
                          Case{"ocean.THEME.exe", 2}, Case{"plain.zip", 1}}) {
        EXPECT_EQ(InstallTheme(f.root / c.archive, f.theme, f.context), c.expected) << c.archive;
    }
    // None of the four files was ever created. The count of tool runs staying at 0 shows that the
    // name alone decides, before 7z is started.
    EXPECT_EQ(f.context.toolRuns, 0);
}

TEST(ThemeInstall, RefusesArchivesThatAreNotOnePlainThemeFolder) {
    ThemeFixture f;
    f.MakeThemeFolder("evil", "$00000000");
    f.MakeThemeFolder("second", "$00000000");
    // "../evil.txt" written by python's zipfile, which keeps the name as given.
    const std::string traversal = f.root / "evil.theme.zip";
    // The archive also holds a proper evil/theme.txt, matching the archive's name, so the entry
    // that climbs out of the folder is the one reason left to refuse it.
    const char* script = "import sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                         "    z.writestr('evil/theme.txt', 'x')\n"
                         "    z.writestr('../evil.txt', 'x')\n";
    ASSERT_EQ(platform::RunAndCapture({"python3", "-c", script, traversal}).exitCode, 0);
    EXPECT_EQ(InstallTheme(traversal, f.theme, f.context), -1);

    // A link inside the theme folder.
    fs::create_symlink("/etc/passwd", f.root / "src/evil/16/link.png");
    // "-snl" makes 7z store the link as a link; without it the target's content would be packed as
    // an ordinary file. The link stays in src/evil, so the next case names evil/theme.txt alone
    // and is refused for its two top folders, not for the link.
    const std::string linked = f.Pack("link/evil.theme.7z", {"evil"}, {"-snl"});
    EXPECT_EQ(InstallTheme(linked, f.theme, f.context), -1);

    // Two top folders, and a folder named unlike the theme.
    EXPECT_EQ(InstallTheme(f.Pack("two/second.theme.7z", {"second", "evil/theme.txt"}), f.theme,
                           f.context),
              -1);
    // The name promises a theme "other" while the folder inside is "second".
    EXPECT_EQ(InstallTheme(f.Pack("ren/other.theme.7z", {"second"}), f.theme, f.context), -1);

    // "../evil.txt" would land in conf/ if unpacked from conf/themes/, and in the root if unpacked
    // from conf/, so both places are checked.
    EXPECT_FALSE(fs::exists(f.root / "conf/evil.txt"));
    EXPECT_FALSE(fs::exists(f.root / "evil.txt"));
    // After four refusals the themes folder exists but is empty: whatever was unpacked for
    // checking has been removed again.
    EXPECT_EQ(f.ConfItems(), std::vector<std::string>{"themes"});
}

// Starts from settings that name a custom theme, so the fall back to the built-in name and path is
// a visible change.
TEST(ThemeChange, BuiltInNeverRunsTheToolAndFailuresFallBack) {
    ThemeFixture f;
    f.theme.themeName = "ocean";
    f.theme.themePath = "themes/ocean/theme.txt";
    EXPECT_EQ(ChangeTheme(0, "", f.theme, f.context), 0);
    EXPECT_EQ(f.theme.themeName, kBuiltInThemeName);
    EXPECT_EQ(f.theme.themePath, kBuiltInThemePath);
    EXPECT_EQ(f.context.toolRuns, 0);

    EXPECT_EQ(ChangeTheme(kCustomThemeEntry, "", f.theme, f.context), 1);
    // InstallTheme answers 1 for a name like this, but ChangeTheme reports -1: the installer's
    // codes are not passed through unchanged.
    EXPECT_EQ(ChangeTheme(kCustomThemeEntry, f.root / "ocean.7z", f.theme, f.context), -1);
    EXPECT_EQ(f.theme.themePath, kBuiltInThemePath);

    f.MakeThemeFolder("ocean", "$00445566");
    // "THEME" in capitals is accepted as the marker, but the theme name becomes "Ocean" and the
    // folder inside is "ocean". The two are compared with case.
    const std::string archive = f.Pack("Ocean.THEME.7z", {"ocean"});
    // The archive's name gives the theme name; its folder must carry it.
    EXPECT_EQ(ChangeTheme(kCustomThemeEntry, archive, f.theme, f.context), -1);
    const std::string renamed = f.root / "ocean.theme.7z";
    // The file's content is untouched, so the success that follows shows that the name was the
    // sole obstacle.
    fs::rename(archive, renamed);
    ASSERT_EQ(ChangeTheme(kCustomThemeEntry, renamed, f.theme, f.context), 0);
    // The install tests look at fileValues; here the colour must have reached the values in use.
    EXPECT_EQ(f.theme.current.color1, "$00445566"); // adopted
}

TEST(ThemeSave, PacksTheThemeInUseOnceAndNeverOverwrites) {
    ThemeFixture f;
    const std::string source = f.MakeThemeFolder("ocean", "$00112233") + "/";
    fs::create_symlink("/etc/passwd", source + "16/link.png");
    // Differs from the $00112233 in the source's theme.txt, so the colour found in the saved
    // archive tells whether the values in use were written or the old file was merely copied.
    f.theme.current.color1 = "$00ABCDEF";
    // The fourth field is the folder to copy from; the last is the list of pictures used when
    // there is no such folder.
    SaveThemeRequest request{"mine", "me", "", source, {}};
    SaveThemeResult result = SaveTheme(request, f.theme, f.context);
    ASSERT_EQ(result.outcome, SaveThemeOutcome::Done) << result.detail;
    const std::string archive = f.context.desktopFolder + "mine.theme.7z";
    EXPECT_EQ(result.detail, archive);
    EXPECT_EQ(result.licence, "LGPLv3");
    // Saving also switches the settings to the new theme, both its path and its folder.
    EXPECT_EQ(f.theme.themePath, "themes/mine/theme.txt");
    EXPECT_EQ(f.theme.current.themeFolder, "themes/mine/");
    // symlink_status looks at the link itself, so a copied link would be found even if its target
    // did not exist.
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.root / "conf/themes/mine/16/link.png")));

    const auto listed = platform::RunAndCapture({"7zz", "l", archive});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.output.find("mine/theme.txt"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("mine/16/pic.png"), std::string::npos);

    // The saved archive installs back as the same look.
    ThemeSettings reloaded;
    // Fresh settings, so the colour can come from nowhere but the archive. The install replaces
    // conf/themes/mine, which the save has just written.
    ASSERT_EQ(InstallTheme(archive, reloaded, f.context), 0);
    EXPECT_EQ(reloaded.fileValues.color1, "$00ABCDEF");

    // Saving "mine" again: refused, nothing changes.
    f.theme.themePath = "themes/ocean/theme.txt";
    // An unchanged write time shows that the refused save did not rewrite the archive. The theme
    // path was set to "ocean" first, so a save that switched to "mine" before refusing would be
    // noticed.
    const auto before = fs::last_write_time(archive);
    result = SaveTheme(request, f.theme, f.context);
    EXPECT_EQ(result.outcome, SaveThemeOutcome::AlreadyExists);
    EXPECT_EQ(f.theme.themePath, "themes/ocean/theme.txt");
    EXPECT_EQ(fs::last_write_time(archive), before);

    // A name that is no folder name, and an archive already on the desktop.
    for (const char* bad : {"", "a/b", "..", "con"}) {
        // "con" is a reserved device name on Windows and is refused here as well, though other
        // systems would allow such a folder.
        EXPECT_EQ(SaveTheme({bad, "", "", source, {}}, f.theme, f.context).outcome,
                  SaveThemeOutcome::Failed)
            << bad;
    }
    f.root.Write("desktop/taken.theme.7z", "someone's file");
    EXPECT_EQ(SaveTheme({"taken", "", "", source, {}}, f.theme, f.context).outcome,
              SaveThemeOutcome::AlreadyExists);
    // Here just the desktop archive stands in the way, not a theme folder. The refusal must not
    // leave a half-made theme in the configuration folder.
    EXPECT_FALSE(fs::exists(f.root / "conf/themes/taken"));
}

// A "*" or "?" in the configuration folder's path is no pattern to 7z: the saved archive holds
// the theme's folder alone.
TEST(ThemeSave, PacksFromAConfigurationFolderNamedWithWildcards) {
    ThemeFixture f;
    f.context.folders.confFolder = f.root / "c*n?f/";
    fs::create_directories(f.context.folders.confFolder);
    // A neighbour in the same themes folder gives a pattern something wrong to pick up; the exact
    // list at the end would show it.
    f.root.Write("c*n?f/themes/minor/theme.txt", "another theme");
    const std::string source = f.MakeThemeFolder("ocean", "$00112233") + "/";
    SaveThemeResult result = SaveTheme({"mine", "me", "", source, {}}, f.theme, f.context);
    ASSERT_EQ(result.outcome, SaveThemeOutcome::Done) << result.detail;
    // "-slt" prints one property per line and "-ba" drops the header, which would otherwise add a
    // "Path" line for the archive itself.
    const auto listed = platform::RunAndCapture(
        {"7zz", "l", "-ba", "-slt", f.context.desktopFolder + "mine.theme.7z"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    std::vector<std::string> paths;
    std::istringstream lines(listed.output);
    // Keeps the lines that start with "Path = " and cuts those 7 characters: "Path = mine/16"
    // gives "mine/16".
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Path = ", 0) == 0) paths.push_back(line.substr(7));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
              (std::vector<std::string>{"mine", "mine/16", "mine/16/pic.png", "mine/theme.txt"}));
}

// The built-in look has no theme folder: its pictures go under their theme file names.
TEST(ThemeSave, BuiltInThemeIsSavedWithItsPictures) {
    ThemeFixture f;
    f.root.Write("icons/light/home.png", "light home");
    f.root.Write("icons/light/dialog.png", "light dialog");
    // The folder named here is not there, so the content must come from the list. Its pairs give a
    // source file and the name it gets inside the theme; absent.png is left unwritten on purpose.
    SaveThemeRequest request{"mine",
                             "",
                             "",
                             f.root / "share/themes/main-embedded/",
                             {{f.root / "icons/light/home.png", "16/16-home.png"},
                              {f.root / "icons/light/dialog.png", "dlg-info.png"},
                              {f.root / "icons/light/absent.png", "16/16-absent.png"}}};
    const SaveThemeResult result = SaveTheme(request, f.theme, f.context);
    ASSERT_EQ(result.outcome, SaveThemeOutcome::Done) << result.detail;
    const auto listed = platform::RunAndCapture({"7zz", "l", result.detail});
    for (const char* member : {"mine/theme.txt", "mine/16/16-home.png", "mine/dlg-info.png"})
        EXPECT_NE(listed.output.find(member), std::string::npos) << member << listed.output;
    // A picture that cannot be found is skipped and does not fail the save.
    EXPECT_EQ(listed.output.find("16-absent"), std::string::npos);

    // Without a folder and without pictures there is nothing to save.
    request.name = "other";
    // The name was changed as well: with "mine" the save could be refused because that theme
    // exists, which would hide the case meant here.
    request.builtInPictures.clear();
    EXPECT_EQ(SaveTheme(request, f.theme, f.context).outcome, SaveThemeOutcome::Failed);
    EXPECT_FALSE(fs::exists(f.root / "conf/themes/other"));
}

TEST(ThemeChange, EveryShippedThemeInstallsAndLoads) {
    ThemeFixture f;
    // canonical throws if the folder is missing and returns a path without a closing slash, so one
    // is added.
    f.context.folders.shareFolder =
        fs::canonical(std::string(TESSARO_TEST_FIXTURES) + "/../../res/share").string() + "/";
    const char* const names[] = {"mac", "main", "ten", "tux"};
    // Menu entries count from 1 and the array from 0: entry 4 is names[3], "tux". Entry 0 is the
    // built-in theme and is tested above.
    for (int entry = 1; entry <= 4; ++entry) {
        ASSERT_EQ(ChangeTheme(entry, "", f.theme, f.context), 0) << names[entry - 1];
        EXPECT_EQ(f.theme.themePath, std::string("themes/") + names[entry - 1] + "/theme.txt");
        EXPECT_EQ(f.theme.current.themeFolder, std::string("themes/") + names[entry - 1] + "/");
        EXPECT_TRUE(fs::exists(
            f.root / ("conf/themes/" + std::string(names[entry - 1]) + "/16/16-archive-add.png")));
    }
    // Relies on tux being the last entry of the loop, since the settings hold the theme installed
    // last.
    EXPECT_EQ(f.theme.current.color2, "$002B2B2B"); // tux is dark
}

} // namespace theme_install_tests
