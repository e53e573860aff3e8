/*
 * Checks what the system queries answer under environment variables that the tests set themselves:
 * the kind and text of the desktop session, the shell and family strings, and the desktop and
 * temporary folders. The session test takes a plain description first and compares later ones with
 * it, so it does not depend on the machine's build text. The folder tests point HOME at a
 * temporary folder and put the saved value back by hand, since these variables belong to the whole
 * process and later tests would see them.
 */
#include "util/SystemEnvironment.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace system_environment_tests {

namespace {

// Sets the desktop session variables for one test and restores a clean state after it.
class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        for (const char* name : {"GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "DESKTOP_SESSION",
                                 "XDG_CURRENT_DESKTOP"})
            unsetenv(name);
    }
    static std::pair<unsigned char, std::string> Describe() {
        unsigned char kind = 0;
        std::string desc, quote;
        DescribeSystem(kind, desc, quote);
        EXPECT_EQ(quote, "\"");
        return {kind, desc};
    }
};

} // namespace

TEST_F(DesktopSession, KindAndBuildText) {
    auto [plainKind, plainDesc] = Describe();
    EXPECT_EQ(plainKind, 10);
    EXPECT_EQ(plainDesc.rfind("Linux Build, ", 0), 0u);

    setenv("DESKTOP_SESSION", "kde", 1);
    auto [kdeKind, kdeDesc] = Describe();
    EXPECT_EQ(kdeKind, 2);
    EXPECT_EQ(kdeDesc, plainDesc + " (KDE)");

    // The value is matched by case: "kde" gave kind 2, "KDE" falls back to the plain 10.
    setenv("DESKTOP_SESSION", "KDE", 1);
    EXPECT_EQ(Describe().first, 10);

    // DESKTOP_SESSION still holds "KDE", so kind 1 can only come from the GNOME entry in this
    // colon-separated list.
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    auto [gnomeKind, gnomeDesc] = Describe();
    EXPECT_EQ(gnomeKind, 1);
    EXPECT_EQ(gnomeDesc, plainDesc + " (Gnome)");
}

TEST(SystemEnvironment, FamilyIsTheModernOne) {
    std::string shell, family, version;
    GetWindowsFamilyAndVersion(shell, family, version);
    EXPECT_EQ(family, "nt6+");
    EXPECT_EQ(shell, "sh");
    EXPECT_NE(version.find('.'), std::string::npos);
}

TEST(SystemEnvironment, DesktopIsNeverEmpty) {
    testing_support::TempFolder home;
    std::string savedHome = getenv("HOME");
    setenv("HOME", home.path().c_str(), 1);
    std::string desktop;
    GetDesktopFolder(desktop);
    EXPECT_EQ(desktop, home.path());
    std::filesystem::create_directory(home / "Desktop");
    GetDesktopFolder(desktop);
    EXPECT_EQ(desktop, home.path() + "Desktop/");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(SystemEnvironment, TempFolderIsPrivateAndEndsWithSeparator) {
    std::string temp = TempFolderPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(temp));
}

TEST(SystemEnvironment, NoPrivateTempFolderIsNeverTheHomeFolder) {
    testing_support::TempFolder home;
    const std::string savedHome = getenv("HOME");
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    // Unset and empty are both saved as "", and the variable then stays unset at the end.
    const std::string savedRuntime = runtime ? runtime : "";
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    // A system temporary folder where nothing can be made.
    setenv("TMPDIR", (home.path() + "missing/deeper").c_str(), 1);
    const std::string temp = TempFolderPath();
    unsetenv("TMPDIR");
    setenv("HOME", savedHome.c_str(), 1);
    if (!savedRuntime.empty()) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    EXPECT_EQ(temp, "");
    // An empty home shows that no folder was made there as a fallback, which the returned path
    // alone would not tell.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

} // namespace system_environment_tests
