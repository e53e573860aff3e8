/*
 * Checks which mount holds a path, how a typed tilde expands, and how the system, host and kernel
 * are named. Mount tables and os-release text are given inline, so those results are fixed, while
 * the home, host and kernel checks run against the machine's own values.
 */
#include "platform/Environment.h"
#include "platform/MountTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace system_names_tests {

using platform::MountEntry;

TEST(SystemNames, MountHoldingAPathIsTheLongestFolderPrefix) {
    const std::vector<MountEntry> table = {
        {"/", "ext4", "/dev/sda1", "/"},
        {"/home/", "ext4", "/dev/sda2", "/"},
        {"/home/u/share/", "cifs", "//srv/share", "/"},
        {"/home/", "tmpfs", "tmpfs", "/"}, // mounted over the first /home
    };
    struct Case {
        const char* path;
        const char* source;
    };
    // Prefixes end at a folder boundary: /home/u/shared/x is not under /home/u/share/, so it falls
    // back to /home/, where the later of two equal entries wins.
    for (const Case& c : {Case{"/etc/passwd", "/dev/sda1"}, Case{"/home", "tmpfs"},
                          Case{"/home/u/file", "tmpfs"}, Case{"/home/u/share", "//srv/share"},
                          Case{"/home/u/shared/x", "tmpfs"}, Case{"/", "/dev/sda1"}}) {
        const auto mount = platform::MountHolding(c.path, table);
        ASSERT_TRUE(mount) << c.path;
        EXPECT_EQ(mount->source, c.source) << c.path;
    }
    EXPECT_FALSE(platform::MountHolding("relative/path", table));
    EXPECT_FALSE(platform::MountHolding("/x", {}));
}

TEST(SystemNames, TildeTypedIsTheHomeFolder) {
    const std::string home = platform::HomeFolder();
    // The expected paths need HomeFolder() to end in a slash; only a leading tilde that stands
    // alone or precedes a slash expands.
    const struct {
        const char* typed;
        std::string path;
    } cases[] = {
        {"~", home},          {"~/", home},           {"~/x/y", home + "x/y"},
        {"~//x", home + "x"}, {"~user/x", "~user/x"}, {"~x", "~x"},
        {"a/~/b", "a/~/b"},   {"/w/~", "/w/~"},       {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::WithHomeExpanded(c.typed), c.path) << c.typed;
}

TEST(SystemNames, SystemNameFromOsRelease) {
    EXPECT_EQ(platform::OsReleaseName("NAME=\"Debian GNU/Linux\"\r\n"
                                      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\r\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(platform::OsReleaseName("ID=x\nNAME='Plain'\n"), "Plain");
    // An empty PRETTY_NAME counts as absent, so NAME is used.
    EXPECT_EQ(platform::OsReleaseName("NAME=Bare\nPRETTY_NAME=\n"), "Bare");
    EXPECT_EQ(platform::OsReleaseName("garbage\n"), "");

    char host[256] = {};
    // One byte is held back so that a truncated name still ends in zero.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(platform::HostName(), host);
    EXPECT_EQ(platform::KernelDescription().rfind("Linux ", 0), 0u);
}

} // namespace system_names_tests
