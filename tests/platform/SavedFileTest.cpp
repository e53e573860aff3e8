#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace saved_file_tests {

namespace {

namespace fs = std::filesystem;

// Ids of no account of the machine: an ordinary user in two groups, and an owner and a group the
// user has nothing to do with.
constexpr uid_t kUser = 4301;
constexpr gid_t kUserGroup = 4301;
constexpr gid_t kSecondGroup = 4302;
constexpr uid_t kStranger = 4401;
constexpr gid_t kStrangerGroup = 4402;

struct SaveCase {
    const char* name;
    mode_t umask;
    bool asUser;      // an ordinary user in kUserGroup and kSecondGroup saves, not root
    bool throughLink; // the saved name is a link to a file in another folder (dotfiles)
    int oldMode;      // the file before the save; -1: there is none
    uid_t oldOwner;   // of the old file
    gid_t oldGroup;   // of the old file
    int fixedMode;    // -1: WriteFileAtomically, else WriteFileAtomicallyWithMode
    mode_t wantMode;  // of the file written
    uid_t wantOwner;
    gid_t wantGroup;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs the save in a child process with the case's umask and user, so neither touches the test.
// True when the save reported success.
bool SaveInChild(const SaveCase& c, const std::string& path, const std::string& state) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The record of the temporary file goes to the case's own folder.
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", state.c_str(), 1);
        ::umask(c.umask);
        if (c.asUser) {
            const gid_t groups[] = {kUserGroup, kSecondGroup};
            if (::setgroups(2, groups) != 0 ||
                ::setresgid(kUserGroup, kUserGroup, kUserGroup) != 0 ||
                ::setresuid(kUser, kUser, kUser) != 0)
                ::_exit(3);
        }
        const bool saved =
            c.fixedMode < 0 ? platform::WriteFileAtomically(path, "saved\n")
                            : platform::WriteFileAtomicallyWithMode(path, "saved\n", c.fixedMode);
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SavedFile : public ::testing::TestWithParam<SaveCase> {};

} // namespace

TEST_P(SavedFile, WritesTheFileMeantWithTheModesExpected) {
    const SaveCase& c = GetParam();
    testing_support::TempFolder folder;
    const std::string saves = folder / "config/";
    const std::string dotfiles = folder / "dotfiles/";
    const std::string state = folder / "state/";
    if (c.asUser) {
        ASSERT_EQ(::chown(folder.path().c_str(), kUser, kUserGroup), 0);
    }
    for (const std::string& place : {saves, dotfiles, state}) {
        fs::create_directories(place);
        if (c.asUser) {
            ASSERT_EQ(::chown(place.c_str(), kUser, kUserGroup), 0);
        }
    }
    const std::string path = saves + "conf.txt";
    const std::string real = c.throughLink ? dotfiles + "conf.txt" : path;
    if (c.throughLink) {
        fs::create_symlink(real, path);
        // The saving user's own link (a save follows no other user's link).
        if (c.asUser) {
            ASSERT_EQ(::lchown(path.c_str(), kUser, kUserGroup), 0);
        }
    }
    if (c.oldMode >= 0) {
        folder.Write(real.substr(folder.path().size()), "old\n");
        ASSERT_EQ(::chown(real.c_str(), c.oldOwner, c.oldGroup), 0);
        ASSERT_EQ(::chmod(real.c_str(), mode_t(c.oldMode)), 0);
    }

    ASSERT_TRUE(SaveInChild(c, path, state));

    EXPECT_EQ(platform::ReadRegularFile(real), "saved\n");
    EXPECT_EQ(platform::IsSymbolicLink(path), c.throughLink);
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.wantMode);
    EXPECT_EQ(info.st_uid, c.wantOwner);
    EXPECT_EQ(info.st_gid, c.wantGroup);
    // Nothing but the saved file (and the link) is left in either folder.
    for (const std::string& place : {saves, dotfiles}) {
        size_t items = 0;
        for (const auto& item : fs::directory_iterator(place)) {
            (void)item;
            ++items;
        }
        EXPECT_EQ(items, (place == saves || c.throughLink) ? 1u : 0u) << place;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedFile,
    ::testing::Values(
        // name, umask, asUser, throughLink, oldMode, oldOwner, oldGroup, fixedMode,
        // wantMode, wantOwner, wantGroup
        SaveCase{"NewFileUsualUmask", 022, false, false, -1, 0, 0, -1, 0644, 0, 0},
        SaveCase{"NewFilePrivateUmask", 077, false, false, -1, 0, 0, -1, 0600, 0, 0},
        SaveCase{"NewFileGroupUmaskAsUser", 027, true, false, -1, 0, 0, -1, 0640, kUser,
                 kUserGroup},
        SaveCase{"ReplacedKeepsModeOwnerAndGroup", 022, false, false, 0640, kStranger,
                 kStrangerGroup, -1, 0640, kStranger, kStrangerGroup},
        SaveCase{"LinkWrittenThroughToItsTarget", 022, false, true, 0660, 0, 0, -1, 0660, 0, 0},
        SaveCase{"LinkToNothingMakesItsTarget", 077, false, true, -1, 0, 0, -1, 0600, 0, 0},
        SaveCase{"UserKeepsAGroupOfTheirs", 022, true, true, 0664, kUser, kSecondGroup, -1, 0664,
                 kUser, kSecondGroup},
        SaveCase{"UserOutsideTheGroupStillSaves", 022, true, false, 0644, kUser, kStrangerGroup, -1,
                 0644, kUser, kUserGroup},
        SaveCase{"PrivateFileStaysPrivate", 0, false, true, 0644, 0, 0, 0600, 0600, 0, 0},
        SaveCase{"PrivateNewFileWhateverTheUmask", 0, true, false, -1, 0, 0, 0600, 0600, kUser,
                 kUserGroup}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(SavedFile, ANewFileNeverTakesTheNameOfALink) {
    testing_support::TempFolder folder;
    const std::string target = folder.Write("elsewhere.txt", "theirs");
    const std::string link = folder / "new.txt";
    fs::create_symlink(target, link);
    EXPECT_FALSE(platform::WriteNewFileAtomically(link, "mine"));
    EXPECT_TRUE(platform::IsSymbolicLink(link));
    EXPECT_EQ(platform::ReadRegularFile(target), "theirs");
}

namespace {

// Who owns the link a save is given, and the folder it lies in.
enum class Owner {
    Root,
    User,
    Stranger
};

uid_t IdOf(Owner owner) {
    return owner == Owner::Root ? 0 : owner == Owner::User ? kUser : kStranger;
}

struct LinkCase {
    const char* name;
    Owner saver;
    Owner folderOwner;
    mode_t folderMode;
    Owner linkOwner;
    bool dangling;   // the link names a file that is not there yet
    bool throughOwn; // the saver's own link in its own folder leads to that link
    bool followed;   // the save writes the link's target
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

// What a save as the case's user in a child process gave.
constexpr int kSaved = 0;
constexpr int kRefusedLink = 100;
constexpr int kOtherFailure = 101;
int SaveAs(Owner saver, const std::string& path, const std::string& state) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", state.c_str(), 1);
        if (saver != Owner::Root) {
            const gid_t groups[] = {kUserGroup};
            if (::setgroups(1, groups) != 0 ||
                ::setresgid(kUserGroup, kUserGroup, kUserGroup) != 0 ||
                ::setresuid(IdOf(saver), IdOf(saver), IdOf(saver)) != 0)
                ::_exit(200);
        }
        if (platform::WriteFileAtomically(path, "saved\n")) ::_exit(kSaved);
        ::_exit(errno == platform::kErrorForeignLink ? kRefusedLink : kOtherFailure);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

class SavedThroughLink : public ::testing::TestWithParam<LinkCase> {};

} // namespace

// The kernel's rule for links in sticky folders, kept in every folder and for root: a save
// follows a link only when the saver or the folder's owner owns it.
TEST_P(SavedThroughLink, FollowsOnlyTheLinksOfTheSaverOrOfTheFoldersOwner) {
    const LinkCase& c = GetParam();
    testing_support::TempFolder folder;
    const std::string shared = folder / "shared/";
    const std::string home = folder / "home/";
    const std::string state = folder / "state/";
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    for (const std::string& place : {shared, home, state})
        fs::create_directories(place);
    ASSERT_EQ(::chown(home.c_str(), IdOf(c.saver), kUserGroup), 0);
    ASSERT_EQ(::chown(state.c_str(), IdOf(c.saver), kUserGroup), 0);
    ASSERT_EQ(::chown(shared.c_str(), IdOf(c.folderOwner), kStrangerGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    // The saver's own file that the link leads to.
    const std::string target = home + "profile";
    if (!c.dangling) {
        folder.Write("home/profile", "mine\n");
        ASSERT_EQ(::chown(target.c_str(), IdOf(c.saver), kUserGroup), 0);
    }
    const std::string link = shared + "notes.txt";
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), IdOf(c.linkOwner), kStrangerGroup), 0);
    std::string saved = link;
    if (c.throughOwn) {
        saved = home + "own-link";
        fs::create_symlink(link, saved);
        ASSERT_EQ(::lchown(saved.c_str(), IdOf(c.saver), kUserGroup), 0);
    }

    const int reason = SaveAs(c.saver, saved, state);

    EXPECT_TRUE(platform::IsSymbolicLink(link));
    if (c.followed) {
        EXPECT_EQ(reason, kSaved);
        EXPECT_EQ(platform::ReadRegularFile(target), "saved\n");
    } else {
        EXPECT_EQ(reason, kRefusedLink);
        if (c.dangling)
            EXPECT_FALSE(platform::Exists(target));
        else
            EXPECT_EQ(platform::ReadRegularFile(target), "mine\n");
    }
    // No temporary is left in either folder.
    size_t items = 0;
    for (const auto& item : fs::directory_iterator(shared)) {
        (void)item;
        ++items;
    }
    EXPECT_EQ(items, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedThroughLink,
    ::testing::Values(
        // name, saver, folderOwner, folderMode, linkOwner, dangling, throughOwn, followed
        LinkCase{"UserOnStrangersLinkInStickyFolder", Owner::User, Owner::Root, 01777,
                 Owner::Stranger, false, false, false},
        LinkCase{"UserOnStrangersLinkToNothing", Owner::User, Owner::Root, 01777, Owner::Stranger,
                 true, false, false},
        LinkCase{"RootOnUsersLinkInStickyFolder", Owner::Root, Owner::Root, 01777, Owner::User,
                 false, false, false},
        LinkCase{"UserOnStrangersLinkInOpenFolder", Owner::User, Owner::Root, 0777, Owner::Stranger,
                 false, false, false},
        LinkCase{"UserOwnLinkLeadingToStrangersLink", Owner::User, Owner::Root, 01777,
                 Owner::Stranger, false, true, false},
        LinkCase{"UserOnOwnLinkInStickyFolder", Owner::User, Owner::Root, 01777, Owner::User, false,
                 false, true},
        LinkCase{"UserOnLinkOfTheFoldersOwner", Owner::User, Owner::Stranger, 01777,
                 Owner::Stranger, false, false, true},
        LinkCase{"RootOnItsOwnLinkInStickyFolder", Owner::Root, Owner::Root, 01777, Owner::Root,
                 false, false, true}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

} // namespace saved_file_tests
