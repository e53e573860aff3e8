#include "platform/ArchiveWriterLock.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/LockFiles.h"
#include "support/FakePrograms.h"
#include "support/KilledUnderItsTool.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace archive_writer_lock_tests {

namespace {

namespace fs = std::filesystem;

// A private runtime folder of the test's own, where the writers' locks are.
class ArchiveWriterLock : public ::testing::Test {
protected:
    ArchiveWriterLock() { ::chmod(runtime_.path().c_str(), 0700); }

    testing_support::TempFolder runtime_;
    testing_support::TempFolder files_;
    testing_support::ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path()};
};

using State = platform::ArchiveWriter::State;

} // namespace

// One writer an archive: this process may hold it more than once (one step inside another), and
// the archive reached through a link to its folder is the same archive.
TEST_F(ArchiveWriterLock, OneProcessHoldsItOnceMoreAndALinkedFolderIsTheSameArchive) {
    fs::create_directories(files_.path() + "q");
    fs::create_directory_symlink(files_.path() + "q", files_.path() + "linked");
    const std::string archive = files_.path() + "q/t.7z";
    platform::ArchiveWriter outer(archive);
    ASSERT_EQ(outer.Result(), State::Held);
    {
        platform::ArchiveWriter inner(files_.path() + "linked/t.7z");
        EXPECT_EQ(inner.Result(), State::Held);
    }
    EXPECT_FALSE(platform::ArchiveBeingRewritten(archive));
    EXPECT_EQ(platform::ArchiveWriter(files_.path() + "q/other.7z").Result(), State::Held);
}

// A program killed while its tool rewrites the archive: the tool holds the archive's writer lock
// on, and another run is refused until the tool has ended; a program meant to outlive the run
// holds nothing.
TEST_F(ArchiveWriterLock, AToolThatOutlivesItsProgramKeepsTheArchiveFromOtherRuns) {
    const std::string archive = files_.path() + "t.7z";
    for (const bool outlives : {false, true}) {
        SCOPED_TRACE(outlives ? "a program meant to outlive the run" : "a tool");
        const std::string ready = runtime_.path() + "ready";
        const std::string release = runtime_.path() + "release";
        fs::remove(ready);
        fs::remove(release);
        // The writer is the program's own: it goes with the program, its tool keeps the lock.
        std::optional<platform::ArchiveWriter> writer;
        const testing_support::KilledUnderItsTool killed(ready, [&](platform::ChildProcess& tool) {
            writer.emplace(archive);
            tool.executable = "/bin/sh";
            tool.parameters = {"-c",
                               "i=0; while [ ! -e \"$0\" ] && [ $i -lt 3000 ]; do sleep 0.02; "
                               "i=$((i+1)); done",
                               release};
            tool.outlivesProgram = outlives;
            return writer->Result() == State::Held && tool.Start();
        });
        ASSERT_TRUE(killed.Killed());

        {
            platform::ArchiveWriter second(archive);
            EXPECT_EQ(second.Result(), outlives ? State::Held : State::Busy);
            if (second.Busy()) {
                EXPECT_EQ(second.BusyText().rfind(archive + " is being rewritten by another run "
                                                            "of the program",
                                                  0),
                          0u);
            }
        }
        EXPECT_EQ(platform::ArchiveBeingRewritten(archive), !outlives);
        platform::WriteFileAtomically(release, "");
        EXPECT_TRUE(testing_support::WaitUntil(
            [&] { return platform::ArchiveWriter(archive).Result() == State::Held; }));
    }
}

// The lock lies beside the archive while it is held, open to the users who may write to the
// archive's folder, and goes once the archive is free. In a sticky folder (as /tmp) it is open to
// no one but the archive's owner, whom root gives it to.
TEST_F(ArchiveWriterLock, TheLockLiesBesideTheArchiveOpenToTheFoldersWriters) {
    constexpr uid_t kOwner = 61001;
    for (const mode_t folderMode : {mode_t(0755), mode_t(0770), mode_t(0777), mode_t(01777)}) {
        SCOPED_TRACE(folderMode);
        const std::string folder = files_.path() + "m" + std::to_string(folderMode) + "/";
        fs::create_directories(folder);
        ::chmod(folder.c_str(), folderMode);
        const bool sticky = (folderMode & S_ISVTX) != 0;
        if (sticky) {
            platform::WriteFileAtomically(folder + "t.7z", "7z");
            ASSERT_EQ(::chown((folder + "t.7z").c_str(), kOwner, kOwner), 0);
        }
        const std::string lock = platform::WriterLockBeside(folder + "t.7z");
        EXPECT_EQ(lock.rfind(folder + ".", 0), 0u);
        {
            platform::ArchiveWriter writer(folder + "t.7z");
            ASSERT_EQ(writer.Result(), State::Held);
            struct stat info {};
            ASSERT_EQ(::lstat(lock.c_str(), &info), 0);
            EXPECT_EQ(info.st_size, 0);
            const mode_t expected = folderMode == 0770 ? 0660 : folderMode == 0777 ? 0666 : 0600;
            EXPECT_EQ(info.st_mode & 0777, expected);
            EXPECT_EQ(info.st_uid, sticky ? kOwner : ::geteuid());
            EXPECT_EQ(platform::LookAtLock(lock, nullptr, platform::LockSharing::Shared),
                      platform::LockState::Held);
        }
        EXPECT_FALSE(fs::exists(lock));
    }
}

// An archive reached through a symbolic link is written at its target: its writer is the
// target's, met there by a writer of the target itself, and locked beside the target. A link of
// another user in a folder it does not own is not followed.
TEST_F(ArchiveWriterLock, AnArchiveReachedThroughALinkIsItsTargetsWriter) {
    fs::create_directories(files_.path() + "T");
    fs::create_directories(files_.path() + "Q");
    const std::string target = files_.path() + "T/t.7z";
    platform::WriteFileAtomically(target, "7z");
    fs::create_symlink("../T/t.7z", files_.path() + "Q/L.7z");
    {
        platform::ArchiveWriter writer(files_.path() + "Q/L.7z");
        EXPECT_EQ(writer.Result(), State::Held);
        EXPECT_TRUE(fs::exists(platform::WriterLockBeside(target)));
        EXPECT_FALSE(fs::exists(platform::WriterLockBeside(files_.path() + "Q/L.7z")));
        platform::ArchiveWriter inner(target);
        EXPECT_EQ(inner.Result(), State::Held);
        EXPECT_FALSE(inner.Outermost());
    }
    // Another user's link in this user's folder.
    fs::create_symlink("../T/t.7z", files_.path() + "Q/F.7z");
    ASSERT_EQ(::lchown((files_.path() + "Q/F.7z").c_str(), 65534, 65534), 0);
    platform::ArchiveWriter foreign(files_.path() + "Q/F.7z");
    EXPECT_EQ(foreign.Result(), State::Refused);
    EXPECT_EQ(foreign.BusyText().rfind(files_.path() + "Q/F.7z is a symbolic link to " + target +
                                           ": it is a link of another user",
                                       0),
              0u)
        << foreign.BusyText();
}

// Another run looks at the archive's writer lock, and removes idle ones, over and over (as
// starts do, each taking the lock for a moment): a writer that meets such a look waits it out
// and is never refused.
TEST_F(ArchiveWriterLock, ALookOfAnotherRunNeverRefusesAWriter) {
    const std::string archive = files_.path() + "t.7z";
    const std::string lock = platform::WriterLockBeside(archive);
    const std::string stop = files_.path() + "stop";
    const pid_t looker = ::fork();
    ASSERT_GE(looker, 0);
    if (looker == 0) {
        while (::access(stop.c_str(), F_OK) != 0) {
            platform::LookAtLock(lock, nullptr, platform::LockSharing::Shared);
            platform::RemoveIdleWriterLocks(files_.path());
        }
        ::_exit(0);
    }
    int refused = 0;
    for (int take = 0; take < 3000; ++take)
        if (platform::ArchiveWriter(archive).Result() != State::Held) ++refused;
    platform::WriteFileAtomically(stop, "");
    int status = 0;
    ::waitpid(looker, &status, 0);
    EXPECT_EQ(refused, 0);
}

} // namespace archive_writer_lock_tests
