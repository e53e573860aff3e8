/*
 * Writes a user-dirs.dirs file under a scratch home and checks that $HOME is expanded, that
 * folders end in a slash, and that relative or absent entries give an empty string.
 */
#include "platform/XdgUserDirs.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace xdg_user_dirs_tests {

TEST(XdgUserDir, ReadsUserDirsWithHomeExpanded) {
    testing_support::TempFolder home;
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    // If set, this variable would take precedence over .config under HOME.
    unsetenv("XDG_CONFIG_HOME");
    home.Write(".config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\r\n"
               "XDG_MUSIC_DIR=\"/srv/music\"\n"
               "XDG_VIDEOS_DIR=\"relative/not/allowed\"\n");
    EXPECT_EQ(platform::XdgUserDir("XDG_DESKTOP_DIR"), home.path() + "Schreibtisch/");
    EXPECT_EQ(platform::XdgUserDir("XDG_MUSIC_DIR"), "/srv/music/");
    EXPECT_EQ(platform::XdgUserDir("XDG_VIDEOS_DIR"), "");
    EXPECT_EQ(platform::XdgUserDir("XDG_DOWNLOAD_DIR"), "");
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace xdg_user_dirs_tests
