/*
 * Saves a configuration folder as a 7z profile and loads it back, with the real 7zz doing the
 * packing. ProfileFixture builds a small configuration in a temporary root. Its context carries
 * the folder, tool and password into each call and brings back the tool's output and command line.
 * Tests that load a profile save one first, take a snapshot of the tree, and compare the tree with
 * it after the load.
 */
#include "tools/ConfigProfiles.h"

#include "config/ConfFile.h"
#include "platform/ChildProcess.h"
#include "support/ProcFiles.h"
#include "support/RandomBytes.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <atomic>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace config_profiles_tests {

using testing_support::TempFolder;
using testing_support::TreeSnapshot;
namespace fs = std::filesystem;

namespace {

struct ProfileFixture {
    TempFolder root;
    ProfileToolContext context;

    // The folder name can be chosen, so a test can try one with characters that 7zz treats
    // specially.
    explicit ProfileFixture(const std::string& conf = "conf") {
        context.confFolder = root / (conf + "/");
        context.tools.UseSystem7z = 1;
        context.tools.SevenZipAlias = "7zz";
        ConfHooks hooks;
        Settings settings;
        ThemeSettings theme;
        // Composed by the program's own writer, because a profile whose conf.txt is not a real
        // configuration is refused on loading.
        root.Write(conf + "/conf.txt", ComposeConf(settings, theme, hooks));
        root.Write(conf + "/bookmarks.txt", "bookmarks\n");
        root.Write(conf + "/custedit.txt", "apps\n");
        root.Write(conf + "/Scripts/a.sh", "script\n");
        fs::create_directories(context.confFolder + kProfilesFolderName);
    }

    // Returns an empty string when 7zz fails, which is also what a missing password gives for an
    // archive with encrypted names.
    std::string Listing(const std::string& archive, const std::string& password = {}) {
        std::vector<std::string> command = {"7zz", "l", "-slt"};
        // 7zz expects the password joined to the switch, without a space.
        if (!password.empty()) command.push_back("-p" + password);
        command.push_back(archive);
        const platform::ProcessOutcome outcome = platform::RunAndCapture(command);
        return outcome.exitCode == 0 ? outcome.output : std::string();
    }
};

// The line breaks on both sides force a match of the whole path: "conf.txt" does not match
// "Scripts/conf.txt" or "conf.txt.bak".
bool Lists(const std::string& listing, const std::string& path) {
    return listing.find("\nPath = " + path + "\n") != std::string::npos;
}

// The command lines of this process's children, as the system shows them to everyone.
std::vector<std::string> ChildCommandLines() {
    std::vector<std::string> lines;
    // Takes direct children only. The arguments in cmdline are separated by NUL bytes, which does
    // not hinder a search for text within one argument.
    for (const testing_support::ProcessStat& process : testing_support::LiveProcesses())
        if (process.parent == ::getpid())
            lines.push_back(testing_support::ReadProcFile(process.pid, "cmdline"));
    return lines;
}

} // namespace

TEST(ConfigProfiles, TheNameComesFromTheLastComponentWithoutTheExtension) {
    // The whole ".profile.7z" is removed, not just ".7z", and a name without it is kept. A choice
    // that leaves no usable name, such as the bare extension or "..", gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/Profiles/work.profile.7z", "work"},
        {"/elsewhere/x", "x"},
        {"work", "work"},
        {"/x/.profile.7z", ""},
        {"", ""},
        {"/x/..", ""},
    };
    for (const auto& [chosen, name] : cases)
        EXPECT_EQ(ProfileNameFromChoice(chosen), name) << chosen;
    EXPECT_EQ(ProfilePath("/c/", "work"), "/c/Profiles/work.profile.7z");
}

TEST(ConfigProfiles, ASavedProfileHoldsTheConfigurationButNoProfiles) {
    ProfileFixture f;
    const std::string work = ProfilePath(f.context.confFolder, "work");
    ASSERT_EQ(SaveProfileArchive(f.context, work), ProfileStatus::Done) << f.context.toolOutput;
    // The second save runs while the Profiles folder already holds the first profile, so an
    // archive that took in that folder would show it.
    const std::string work2 = ProfilePath(f.context.confFolder, "work2");
    ASSERT_EQ(SaveProfileArchive(f.context, work2), ProfileStatus::Done) << f.context.toolOutput;
    for (const std::string& archive : {work, work2}) {
        const std::string listing = f.Listing(archive);
        EXPECT_TRUE(Lists(listing, "conf.txt")) << listing;
        EXPECT_TRUE(Lists(listing, "bookmarks.txt"));
        EXPECT_TRUE(Lists(listing, "Scripts/a.sh"));
        // There is no line break at the end of this search, so it catches the folder itself and
        // anything below it.
        EXPECT_EQ(listing.find("\nPath = Profiles"), std::string::npos) << listing;
    }
    // No file under the temporary name may be left beside a finished profile.
    EXPECT_FALSE(fs::exists(work2 + ".partial"));
}

TEST(ConfigProfiles, AFailedSaveLeavesNoProfile) {
    ProfileFixture f;
    f.context.tools.SevenZipAlias = "no-such-7z-program";
    const std::string target = ProfilePath(f.context.confFolder, "work");
    EXPECT_EQ(SaveProfileArchive(f.context, target), ProfileStatus::ToolFailed);
    // An empty folder rules out a half-written file under any name, not just the target's.
    EXPECT_TRUE(fs::is_empty(f.context.confFolder + kProfilesFolderName));
}

TEST(ConfigProfiles, ThePasswordGoesOnlyToStandardInput) {
    ProfileFixture f;
    // Enough data for the packer to run while its command line is sampled.
    f.root.Write("conf/Layouts/big.bin", testing_support::RandomBytes(6 << 20, 7));
    f.context.password = "s3cret-Profile";
    f.context.encryptNames = true;
    const std::string target = ProfilePath(f.context.confFolder, "safe");
    // Read by this thread while the other one writes it, so it has to be atomic. status is read
    // only after the join and needs no such care.
    std::atomic<bool> done{false};
    ProfileStatus status = ProfileStatus::ToolFailed;
    std::thread saver([&] {
        status = SaveProfileArchive(f.context, target);
        done = true;
    });
    int samples = 0;
    bool leaked = false;
    while (!done) {
        for (const std::string& line : ChildCommandLines()) {
            // Counts the command lines seen. Without at least one, finding no password in them
            // would prove nothing.
            ++samples;
            if (line.find("s3cret") != std::string::npos) leaked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    saver.join();
    ASSERT_EQ(status, ProfileStatus::Done) << f.context.toolOutput;
    EXPECT_GT(samples, 0);
    EXPECT_FALSE(leaked);
    // The command line kept in the context must not hold the password either.
    EXPECT_EQ(f.context.commandLine.find("s3cret"), std::string::npos);
    EXPECT_TRUE(Lists(f.Listing(target, "s3cret-Profile"), "conf.txt"));
    EXPECT_EQ(f.Listing(target), ""); // the names are encrypted too
}

TEST(ConfigProfiles, ALoadedProfileReplacesTheConfiguration) {
    ProfileFixture f;
    const std::string profile = ProfilePath(f.context.confFolder, "work");
    ASSERT_EQ(SaveProfileArchive(f.context, profile), ProfileStatus::Done);
    // Taken after the save, so it includes the profile itself, which must survive the load.
    const auto saved = TreeSnapshot(f.context.confFolder);
    // Three kinds of change follow: a file edited, a file added and a folder removed. Loading has
    // to undo them all, so "pm" must disappear as well.
    f.root.Write("conf/bookmarks.txt", "changed since\n");
    f.root.Write("conf/pm", "passwords\n");
    fs::remove_all(f.context.confFolder + "Scripts");
    ASSERT_EQ(LoadProfileArchive(f.context, profile), ProfileStatus::Done) << f.context.toolOutput;
    EXPECT_EQ(TreeSnapshot(f.context.confFolder), saved);
}

// 7z reads "*" in its output switch as the archive's name: a configuration folder whose path
// holds one still gets the profile, and nothing lands beside it.
TEST(ConfigProfiles, AProfileLoadsIntoAFolderNamedWithAStar) {
    ProfileFixture f("c*nf");
    const std::string profile = ProfilePath(f.context.confFolder, "work");
    ASSERT_EQ(SaveProfileArchive(f.context, profile), ProfileStatus::Done) << f.context.toolOutput;
    const auto saved = TreeSnapshot(f.context.confFolder);
    f.root.Write("c*nf/bookmarks.txt", "changed since\n");
    ASSERT_EQ(LoadProfileArchive(f.context, profile), ProfileStatus::Done) << f.context.toolOutput;
    EXPECT_EQ(TreeSnapshot(f.context.confFolder), saved);
    // The root may hold one entry, the configuration folder. A second one would mean that files
    // were unpacked under a name made from the star.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.root.path()), fs::directory_iterator()), 1);
}

TEST(ConfigProfiles, AProfileThatCannotBeLoadedChangesNothing) {
    ProfileFixture f;
    TempFolder outside;
    const std::string profiles = f.context.confFolder + kProfilesFolderName + "/";
    const std::string good = ProfilePath(f.context.confFolder, "good");
    ASSERT_EQ(SaveProfileArchive(f.context, good), ProfileStatus::Done);
    // A damaged one: the good one cut short.
    const std::string bytes = testing_support::ReadWholeFile(good);
    // 7z keeps its list of entries at the end of the file, so half an archive cannot even be
    // listed.
    f.root.Write("conf/Profiles/damaged.profile.7z", bytes.substr(0, bytes.size() / 2));
    // One whose entry leads out, one with a link, one without a usable conf.txt.
    outside.Write("w/x", "planted\n");
    platform::RunAndCapture({"7zz", "a", "-spf", profiles + "dotdot.profile.7z", "../x"}, {},
                            outside / "w");
    fs::create_symlink(outside.path(), outside / "lnk");
    // -snl stores the link as a link; without it 7zz would pack what the link points to.
    platform::RunAndCapture({"7zz", "a", "-snl", profiles + "link.profile.7z", "lnk"}, {},
                            outside.path());
    outside.Write("bad/conf.txt", "not a configuration\n");
    platform::RunAndCapture({"7zz", "a", profiles + "badconf.profile.7z", "conf.txt"}, {},
                            outside / "bad");
    // An encrypted one, tried with the wrong password.
    f.context.password = "right";
    const std::string locked = ProfilePath(f.context.confFolder, "locked");
    ASSERT_EQ(SaveProfileArchive(f.context, locked), ProfileStatus::Done);

    // Both snapshots come after all the profiles are prepared, or the new archives themselves
    // would count as changes.
    const auto before = TreeSnapshot(f.context.confFolder);
    const auto outsideBefore = TreeSnapshot(outside.path());
    const std::pair<const char*, std::string> cases[] = {{"damaged", ""},     {"dotdot", ""},
                                                         {"link", ""},        {"badconf", ""},
                                                         {"locked", "wrong"}, {"locked", ""}};
    for (const auto& [name, password] : cases) {
        SCOPED_TRACE(name);
        f.context.password = password;
        // The cases fail for different reasons, so the test asks only that the load is not
        // reported as done. The snapshots then prove that neither the configuration nor the
        // outside folder was touched.
        EXPECT_NE(LoadProfileArchive(f.context, ProfilePath(f.context.confFolder, name)),
                  ProfileStatus::Done);
        EXPECT_EQ(TreeSnapshot(f.context.confFolder), before);
        EXPECT_EQ(TreeSnapshot(outside.path()), outsideBefore);
    }
}

TEST(ConfigProfiles, TheCallerIsServedWhile7zRuns) {
    ProfileFixture f;
    int calls = 0;
    f.context.whileWaiting = [&calls] { ++calls; };
    const std::string target = ProfilePath(f.context.confFolder, "work");
    ASSERT_EQ(SaveProfileArchive(f.context, target), ProfileStatus::Done) << f.context.toolOutput;
    EXPECT_GT(calls, 0);
    // Reset so that calls made during the save do not count for the load. Loading runs 7zz twice,
    // hence the stricter bound below.
    calls = 0;
    ASSERT_EQ(LoadProfileArchive(f.context, target), ProfileStatus::Done) << f.context.toolOutput;
    EXPECT_GT(calls, 1) << "the listing and the unpack both";
}

} // namespace config_profiles_tests
