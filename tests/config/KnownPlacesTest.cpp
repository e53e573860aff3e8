/*
 * Tests how the user's folders are found, from user-dirs.dirs, from usual names below the home
 * folder and from environment variables, and how menu items follow the result. The fixture points
 * HOME at an empty scratch folder and clears the other variables involved, so the machine's own
 * setup does not matter. Tests create folders before resolving, because a place whose folder is
 * missing comes out empty. The last test works without the fixture and asks the running system
 * about its mounts.
 */
#include "config/KnownPlaces.h"

#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace known_places_tests {

namespace fs = std::filesystem;

namespace {

// A scratch home folder for one test; the user's variables come back afterwards.
class ScratchHome : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, as the pointer from getenv may not outlive the
            // change. No value marks a variable that was absent, which differs from one set to
            // empty text and lets TearDown remove it again.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("HOME", home_.path().c_str(), 1);
    }
    // Runs even when a test body stops at a failed assertion, so the scratch home does not leak
    // into the next test.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // A variable that a test sets has to be listed here, or its value stays for later tests in the
    // same process. Clearing XDG_CONFIG_HOME makes the lookup use ".config" in the scratch home.
    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "ProgramW6432",
                                                 "ProgramFiles", "ProgramFiles(x86)"};
    testing_support::TempFolder home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace

TEST_F(ScratchHome, PlacesFromUserDirsAndCloudFolders) {
    // The entries cover three outcomes: two folders that exist, one that is missing, and one that
    // is the home folder itself. "Videos" is created below and still not used, so an entry in this
    // file wins over the usual name.
    home_.Write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                          "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                          "XDG_PICTURES_DIR=\"$HOME/Not there\"\n"
                                          "XDG_VIDEOS_DIR=\"$HOME/\"\n");
    for (const char* folder :
         {"Schreibtisch", "Dokumente", "Downloads", "Videos", "Dropbox", "Google Drive"})
        fs::create_directory(home_ / folder);

    KnownPlaces places;
    NamedMenuStates menus;
    ResolveBrowserPlaces(places, "nt6+", menus);

    const std::string home = home_.path();
    EXPECT_EQ(places.HomeFolder, home);
    // HOME ends with a slash here, so "$HOME/Schreibtisch" holds two in a row after replacement;
    // the expected path has one there and one at its end.
    EXPECT_EQ(places.DesktopFolder, home + "Schreibtisch/");
    EXPECT_EQ(places.DocumentsFolder, home + "Dokumente/");
    EXPECT_EQ(places.DownloadsFolder, home + "Downloads/"); // the usual name without an entry
    EXPECT_EQ(places.PicturesFolder, "");                   // named but missing
    EXPECT_EQ(places.VideosFolder, "");                     // set to the home folder: switched off
    EXPECT_EQ(places.MusicFolder, "");                      // neither named nor present
    EXPECT_EQ(places.PublicFolder, "");
    EXPECT_EQ(places.DropboxFolder, home + "Dropbox/");
    EXPECT_EQ(places.GoogleDriveFolder, home + "Google Drive/");
    EXPECT_EQ(places.OneDriveFolder, "");
    EXPECT_EQ(places.AppleFolder, "");
    for (const std::string* windowsOnly :
         {&places.SendToFolder, &places.RecentFolder, &places.PublicDocumentsFolder,
          &places.LibrariesFolder, &places.WebCacheFolder, &places.SearchesFolder,
          &places.CrossDeviceFolder})
        EXPECT_EQ(*windowsOnly, "");

    for (const char* shown : {"pmqjdropbox", "MenuItemArchive_dropbox", "MenuItemOpen_dropbox",
                              "mextto_dropbox", "pmqjgoogledrive", "mextto_googledrive"})
        EXPECT_EQ(menus.IsVisible(shown), true) << shown;
    // An item that was never set reports no value, which is not equal to false. So each of these
    // must have been hidden explicitly, not merely left alone.
    for (const char* hidden :
         {"pmqjonedrive", "MenuItemOpen_onedrive", "pmqjshp", "mextto_shp", "pmqjy",
          "MenuItemArchive_y", "pmjumpapple", "pmjumppubhome", "MenuItemArchive_pubhome",
          "MenuItemOpen_pubhome", "mextto_pubhome", "pmjumppubdoc", "mextto_pubdoc"})
        EXPECT_EQ(menus.IsVisible(hidden), false) << hidden;
    // On the modern family the downloads item is left as the window has it.
    EXPECT_EQ(menus.IsVisible("pmjumpdownloads"), std::nullopt);
}

TEST_F(ScratchHome, DesktopIsNeverEmptyAndOldFamiliesHaveNoDownloads) {
    fs::create_directory(home_ / "Downloads");
    fs::create_directory(home_ / "Apple");
    KnownPlaces places;
    NamedMenuStates menus;
    ResolveBrowserPlaces(places, "nt5", menus);
    // With neither an entry nor a "Desktop" folder, the home folder itself stands in.
    EXPECT_EQ(places.DesktopFolder, home_.path());
    // The folders exist on disk, so it is the "nt5" family alone that keeps this place and the
    // next one empty.
    EXPECT_EQ(places.DownloadsFolder, "");
    EXPECT_EQ(places.AppleFolder, "");
    EXPECT_EQ(menus.IsVisible("pmjumpdownloads"), false);
    EXPECT_EQ(menus.IsVisible("pmjumpapple"), false);

    // Resolves again into the same objects, so results of the first run have to be overwritten:
    // the "pmjumpapple" item goes from hidden to visible.
    ResolveBrowserPlaces(places, "nt6+", menus);
    EXPECT_EQ(places.DownloadsFolder, home_.path() + "Downloads/");
    EXPECT_EQ(places.AppleFolder, home_.path() + "Apple/");
    EXPECT_EQ(menus.IsVisible("pmjumpapple"), true);
}

TEST_F(ScratchHome, PublicShareFromUserDirs) {
    home_.Write(".config/user-dirs.dirs", "XDG_PUBLICSHARE_DIR=\"$HOME/Shared\"\n");
    fs::create_directory(home_ / "Shared");
    KnownPlaces places;
    NamedMenuStates menus;
    GetPublicDir(places, menus);
    EXPECT_EQ(places.PublicFolder, home_.path() + "Shared/");
    // No value means the item was not touched. A public folder that is found leaves the item as it
    // is, while the first test expects false where there is none.
    EXPECT_EQ(menus.IsVisible("pmjumppubhome"), std::nullopt);
}

TEST_F(ScratchHome, UserConfigurationFolderIsNeverRelative) {
    KnownPlaces places;
    std::string folder;
    EXPECT_EQ(GetUserConfDir(places, folder), 0);
    EXPECT_EQ(places.AppDataFolder, ""); // ~/.config does not exist yet
    // The folder is composed even though nothing exists there yet, whereas AppDataFolder is filled
    // only once its folder is present.
    EXPECT_EQ(folder, home_.path() + ".config/tessaro/");

    testing_support::TempFolder config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_EQ(GetUserConfDir(places, folder), 0);
    EXPECT_EQ(places.AppDataFolder, config.path());
    // The program's own subfolder does not exist here either; it is named, not required.
    EXPECT_EQ(folder, config.path() + "tessaro/");
}

TEST_F(ScratchHome, ProgramFilesFromTheEnvironment) {
    testing_support::TempFolder programs, programsX86;
    // Cuts off the trailing slash, so the expected paths show that it is put back.
    std::string bare = programs.path().substr(0, programs.path().size() - 1);
    KnownPlaces places;

    // Only "ProgramFiles": both places hold it.
    setenv("ProgramFiles", bare.c_str(), 1);
    GetProgramFilesDirs(places);
    EXPECT_EQ(places.ProgramFilesFolder, programs.path());
    EXPECT_EQ(places.ProgramFilesX86Folder, programs.path());

    // "ProgramFiles" equal to "ProgramFiles(x86)": the first comes from "ProgramW6432".
    setenv("ProgramW6432", programs.path().c_str(), 1);
    // On Windows a 32-bit program sees the x86 folder in both variables, and only "ProgramW6432"
    // names the other one.
    setenv("ProgramFiles", programsX86.path().c_str(), 1);
    setenv("ProgramFiles(x86)", programsX86.path().c_str(), 1);
    GetProgramFilesDirs(places);
    EXPECT_EQ(places.ProgramFilesFolder, programs.path());
    EXPECT_EQ(places.ProgramFilesX86Folder, programsX86.path());

    // A missing folder is emptied, the other keeps its value.
    setenv("ProgramFiles", (home_ / "missing").c_str(), 1);
    // "ProgramFiles" now differs from "ProgramFiles(x86)", so "ProgramW6432" is not used, although
    // it still names an existing folder. The earlier result must not linger either.
    GetProgramFilesDirs(places);
    EXPECT_EQ(places.ProgramFilesFolder, "");
    EXPECT_EQ(places.ProgramFilesX86Folder, programsX86.path());
}

TEST(GetVolumeFileSystem, TypeOfTheMountHoldingThePath) {
    std::string name = "stale";
    // "/proc" lies below "/", so both mounts contain this path and the deeper one has to win. The
    // old text "stale" must be replaced.
    GetVolumeFileSystem("/proc/self/status", name);
    EXPECT_EQ(name, "proc");
    GetVolumeFileSystem("/", name);
    // The type of the root mount depends on the machine, so only its presence is checked.
    EXPECT_FALSE(name.empty());
    GetVolumeFileSystem("", name);
    EXPECT_EQ(name, "");
}

} // namespace known_places_tests
