#include "platform/RunJournal.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/FakePrograms.h"
#include "support/KilledUnderItsTool.h"
#include "support/ScopedVariable.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace run_journal_tests {

namespace {

namespace fs = std::filesystem;

// A private runtime folder and a home of the test's own, so the journal is the test's.
class RunJournal : public ::testing::Test {
protected:
    RunJournal() { ::chmod(runtime_.path().c_str(), 0700); }

    size_t RecordFiles() const {
        size_t count = 0;
        std::error_code ignored;
        for (const auto& item : fs::directory_iterator(platform::JournalFolder(), ignored)) {
            (void)item;
            ++count;
        }
        return count;
    }

    testing_support::TempFolder runtime_;
    testing_support::TempFolder home_;
    testing_support::ScopedVariable homeVariable_{"HOME", home_.path()};
    testing_support::ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path()};
    testing_support::ScopedVariable stateVariable_{"XDG_STATE_HOME", home_.path() + "state"};
};

} // namespace

TEST_F(RunJournal, ARecordOfALivingRunIsLeftAloneAndGoesWhenDone) {
    {
        platform::JournalEntry entry("kind", {"/a path/with\nline break", "100% sure", ""});
        ASSERT_TRUE(entry.Active());
        EXPECT_EQ(RecordFiles(), 1u);
        platform::EndedRuns ended;
        EXPECT_TRUE(ended.Records().empty()); // this process holds it
        struct stat info {};
        ASSERT_EQ(::stat(platform::JournalFolder().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(RecordFiles(), 0u);
}

TEST_F(RunJournal, AKilledProcessLeavesItsRecordsForTheNextStart) {
    const std::string ready = runtime_.path() + "ready";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::JournalEntry first(platform::kTemporaryFileRecord, {"/x/conf.txt.Ab12Cd"});
        platform::JournalEntry second("stage", {"one"});
        second.Update("stage", {"two", "lines\nin it"});
        platform::WriteFileAtomically(ready, "");
        for (;;)
            ::pause();
    }
    ASSERT_TRUE(testing_support::WaitUntil([&] { return platform::Exists(ready); }));
    {
        platform::EndedRuns living;
        EXPECT_TRUE(living.Records().empty());
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    platform::EndedRuns ended;
    ASSERT_EQ(ended.Records().size(), 2u);
    std::map<std::string, std::vector<std::string>> byKind;
    for (const platform::JournalRecord& record : ended.Records())
        byKind[record.kind] = record.fields;
    EXPECT_EQ(byKind[platform::kTemporaryFileRecord],
              (std::vector<std::string>{"/x/conf.txt.Ab12Cd"}));
    EXPECT_EQ(byKind["stage"], (std::vector<std::string>{"two", "lines\nin it"}));
    // Another start meanwhile sees nothing: this one has taken them.
    {
        platform::EndedRuns other;
        EXPECT_TRUE(other.Records().empty());
    }
    for (const platform::JournalRecord& record : ended.Records())
        ended.Forget(record);
    EXPECT_EQ(RecordFiles(), 0u);
}

// A run killed while a tool it started still runs: a start leaves its record as it is (neither
// taken nor changed) until the last process holding the run's tool lock has ended, the tool's own
// children too; then a start takes it, and no lock is left. A program started to outlive the run
// (an opener, a new window) holds nothing.
TEST_F(RunJournal, ARunKilledWhileItsToolRunsIsLeftUntilTheToolHasEnded) {
    // $0: the file whose coming ends the wait (bounded all the same).
    const std::string wait =
        "i=0; while [ ! -e \"$0\" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done";
    struct Case {
        const char* name;
        std::string script;
        bool outlivesProgram;
        bool atWork;
    };
    const Case cases[] = {
        {"a tool", wait, false, true},
        {"a tool whose child outlives it", "(" + wait + ") & exit 0", false, true},
        {"a program meant to outlive it", wait, true, false},
    };
    int number = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string ready = runtime_.path() + "ready" + std::to_string(number);
        const std::string release = runtime_.path() + "release" + std::to_string(number++);
        // The record is the program's own: it goes with the program, its lock with it.
        std::optional<platform::JournalEntry> entry;
        const testing_support::KilledUnderItsTool killed(ready, [&](platform::ChildProcess& tool) {
            entry.emplace("kind", std::vector<std::string>{item.name});
            tool.executable = "/bin/sh";
            tool.parameters = {"-c", item.script, release};
            tool.outlivesProgram = item.outlivesProgram;
            return entry->Active() && tool.Start();
        });
        ASSERT_TRUE(killed.Killed());
        {
            platform::EndedRuns ended;
            EXPECT_EQ(ended.Records().size(), item.atWork ? 0u : 1u);
            ASSERT_EQ(ended.AtWork().size(), item.atWork ? 1u : 0u);
            for (const platform::JournalRecord& record : ended.AtWork())
                EXPECT_EQ(record.fields, std::vector<std::string>{item.name});
            for (const platform::JournalRecord& record : ended.Records())
                ended.Forget(record);
        }
        platform::WriteFileAtomically(release, "");
        EXPECT_TRUE(testing_support::WaitUntil([&] {
            platform::EndedRuns ended;
            for (const platform::JournalRecord& record : ended.Records())
                ended.Forget(record);
            return ended.AtWork().empty();
        }));
        EXPECT_EQ(RecordFiles(), 0u);
    }
}

// 7-Zip's "<archive>.tmp" after a run: removed when the run made it, kept when it was there
// before (7-Zip then writes "<archive>.tmp1", which goes). When 7-Zip had already deleted the
// archive it rewrote, the temporary takes the archive's name where the archiver's test finds it
// whole; else it is kept as the archive's only copy, and its record stays for the next start.
TEST_F(RunJournal, AnArchiverTemporaryIsSettledAfterItsRun) {
    const std::string archive = home_.path() + "a.7z";
    const std::string temporary = archive + ".tmp";
    struct Case {
        const char* name;
        bool archiveBefore, temporaryBefore;
        int exitCode;
        bool archiveDeletedByRun;
        std::optional<bool> whole; // what the test says; none: no test
        platform::TemporaryOutcome outcome;
        bool runsTemporaryKept;
        const char* archiveAfter; // empty: none
    };
    using O = platform::TemporaryOutcome;
    const Case cases[] = {
        {"new archive, tool killed", false, false, 137, false, true, O::Removed, false, ""},
        {"update, tool killed", true, false, 137, false, true, O::Removed, false, "old"},
        {"update, killed after the archive went, whole", true, false, 137, true, true, O::NamedBack,
         false, "written"},
        {"update, killed after the archive went, not whole", true, false, 137, true, false,
         O::KeptOnlyCopy, true, ""},
        {"update, killed after the archive went, no test", true, false, 137, true, std::nullopt,
         O::KeptOnlyCopy, true, ""},
        {"another's temporary", true, true, 2, false, true, O::Removed, false, "old"},
        {"a run that ended well and left its temporary", true, false, 0, false, true, O::Removed,
         false, "old"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        for (const std::string& path : {archive, temporary, temporary + "1"})
            fs::remove(path);
        if (item.archiveBefore) platform::WriteFileAtomically(archive, "old");
        if (item.temporaryBefore) platform::WriteFileAtomically(temporary, "theirs");
        const std::string runs = item.temporaryBefore ? temporary + "1" : temporary;
        std::string tested;
        platform::ArchiveWholeCheck whole;
        if (item.whole)
            whole = [&tested, &item](const std::string& path) {
                tested = path;
                return *item.whole;
            };
        platform::ArchiverTemporary guard(archive, whole);
        EXPECT_EQ(RecordFiles(), 1u);
        std::ofstream(runs) << "written";
        if (item.archiveDeletedByRun) fs::remove(archive);
        const platform::TemporaryEnd end = guard.End(item.exitCode);
        EXPECT_EQ(end.outcome, item.outcome);
        EXPECT_EQ(end.archive, archive);
        EXPECT_EQ(fs::exists(runs), item.runsTemporaryKept);
        EXPECT_EQ(fs::exists(temporary), item.temporaryBefore || item.runsTemporaryKept);
        if (item.outcome == O::NamedBack) {
            EXPECT_EQ(tested, runs);
        }
        std::ifstream after(archive);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), item.archiveAfter);
        EXPECT_EQ(fs::exists(archive), *item.archiveAfter != '\0');
        // The only copy stays written down, for the next start.
        EXPECT_EQ(RecordFiles(), item.outcome == O::KeptOnlyCopy ? 1u : 0u);
        platform::EndedRuns ended;
        for (const platform::JournalRecord& record : ended.Records())
            ended.Forget(record);
    }
}

// A run killed while the archiver writes: its record names the temporary the archiver made by
// its device and inode, so a later start removes that file and never another given its name.
TEST_F(RunJournal, AKilledRunRecordsTheIdentityOfTheTemporaryItsArchiverMade) {
    const std::string archive = home_.path() + "b.7z";
    const std::string temporary = archive + ".tmp";
    platform::WriteFileAtomically(archive, "old");
    const std::string ready = runtime_.path() + "ready";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ArchiverTemporary guard(archive);
        std::ofstream(temporary) << "half written";
        // Ready once the record names the file.
        testing_support::WaitUntil([&] {
            for (const auto& item : fs::directory_iterator(platform::JournalFolder())) {
                std::ifstream in(item.path());
                std::string text((std::istreambuf_iterator<char>(in)), {});
                if (text.find(std::to_string(platform::IdentityOf(temporary).inode)) !=
                    std::string::npos)
                    return true;
            }
            return false;
        });
        platform::WriteFileAtomically(ready, "");
        for (;;)
            ::pause();
    }
    ASSERT_TRUE(testing_support::WaitUntil([&] { return platform::Exists(ready); }));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);

    platform::EndedRuns ended;
    ASSERT_EQ(ended.Records().size(), 1u);
    const platform::JournalRecord& record = ended.Records()[0];
    EXPECT_EQ(record.kind, platform::kArchiverTemporaryRecord);
    const platform::FileIdentity made = platform::IdentityOf(temporary);
    ASSERT_EQ(record.fields.size(), 7u); // no name "b.7z.tmp[N]" was taken before the run
    EXPECT_EQ(record.fields[0], temporary);
    EXPECT_EQ(record.fields[1], "1");
    // The identity in the one text form the journal writes everywhere.
    EXPECT_EQ(record.fields[2], platform::IdentityText(made));
    ASSERT_TRUE(made.fileSystemKnown);
    EXPECT_EQ(platform::ArchiverTemporaryIdentity(record.fields), made);
    // Records of earlier builds, the identity's parts one a field, are still read. The file
    // system's id, not the device number, tells the file after a reboot: a device numbered
    // otherwise since (a btrfs subvolume, LVM, NFS) still holds the run's file.
    char system[17] = {};
    std::snprintf(system, sizeof system, "%016llx",
                  static_cast<unsigned long long>(made.fileSystem));
    const std::vector<std::string> earlier = {temporary,
                                              "1",
                                              std::to_string(made.device),
                                              std::to_string(made.inode),
                                              std::to_string(made.bornNs),
                                              system,
                                              record.fields[6]};
    EXPECT_EQ(platform::ArchiverTemporaryIdentity(earlier), made);
    std::vector<std::string> renumbered = earlier;
    renumbered[2] = std::to_string(made.device + 1);
    EXPECT_EQ(platform::ArchiverTemporaryIdentity(renumbered), made);
    std::vector<std::string> otherSystem = earlier;
    otherSystem[5] = "00000000deadbeef";
    EXPECT_NE(platform::ArchiverTemporaryIdentity(otherSystem), made);
    // Without the file system's id, the device tells.
    EXPECT_EQ(
        platform::ArchiverTemporaryIdentity({temporary, "1", earlier[2], earlier[3], earlier[4]}),
        made);

    // A file that was given the run's inode number once the run's file had gone (same device
    // and inode, made at another time) is not the run's either.
    platform::FileIdentity reused = made;
    if (reused.bornNs != 0) {
        reused.bornNs -= 1;
        EXPECT_EQ(platform::RemoveArchiverTemporary(temporary, true, reused),
                  platform::TemporaryOutcome::KeptNotTheRuns);
        EXPECT_TRUE(fs::exists(temporary));
    }

    // Another file given the name meanwhile (made while the first still exists, so it cannot
    // take the same inode) is not the run's.
    std::ofstream(temporary + ".user") << "the user's";
    fs::rename(temporary + ".user", temporary);
    EXPECT_EQ(platform::RemoveArchiverTemporary(temporary, true, made),
              platform::TemporaryOutcome::KeptNotTheRuns);
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_EQ(platform::RemoveArchiverTemporary(temporary, true, platform::IdentityOf(temporary)),
              platform::TemporaryOutcome::Removed);
    EXPECT_FALSE(fs::exists(temporary));
}

// A record is written whole or not at all: on a full disk a new record fails with the reason and
// an update leaves the last text in place, never a cut one.
TEST_F(RunJournal, ARecordOnAFullDiskKeepsItsLastTextAndSaysWhy) {
    testing_support::SmallTmpfs disk("256k");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    testing_support::ScopedVariable state("XDG_STATE_HOME", disk.path() + "state");
    platform::JournalEntry entry("stage", {"first", "text"},
                                 platform::JournalEntry::Place::Lasting);
    ASSERT_TRUE(entry.Active()) << entry.Reason();
    disk.FillLeaving(0);
    // A long text needs room the full disk does not have.
    EXPECT_FALSE(entry.Update("stage", {std::string(64 << 10, 'x')}));
    EXPECT_EQ(entry.Reason(), "No space left on device");
    EXPECT_TRUE(entry.Active());
    ASSERT_EQ(RecordFiles(), 1u);
    for (const auto& item : fs::directory_iterator(platform::JournalFolder())) {
        std::ifstream in(item.path());
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "stage\nfirst\ntext\n");
    }
    platform::JournalEntry refused("stage", {"other"}, platform::JournalEntry::Place::Lasting);
    EXPECT_FALSE(refused.Active());
    EXPECT_EQ(refused.Reason(), "No space left on device");
    entry.Done();
    EXPECT_EQ(RecordFiles(), 0u);
}

// The journal outlasts a logout and a reboot, which empty the runtime folder: it lives in the
// user's state folder, private and never reached through a link. A folder of the user's that is
// open to others is closed; a link leaves the records that may be lost at a reboot in the runtime
// folder, and those that must outlast one nowhere (their work is refused with the reason).
TEST_F(RunJournal, TheJournalLivesInThePrivateStateFolder) {
    const std::string home = home_.path();
    const std::string runtimeJournal = runtime_.path() + "tessaro/journal/";
    fs::create_directories(home + "elsewhere");
    ::chmod((home + "elsewhere").c_str(), 0700);
    struct Case {
        const char* name;
        std::optional<std::string> stateHome; // unset when empty
        std::function<void()> prepare;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"given state folder", home + "given", nullptr, home + "given/tessaro/journal/"},
        {"no state folder", std::nullopt, nullptr, home + ".local/state/tessaro/journal/"},
        {"relative state folder", std::string("relative"), nullptr,
         home + ".local/state/tessaro/journal/"},
        {"program folder a link", home + "linked",
         [&] {
             fs::create_directories(home + "linked");
             fs::create_directory_symlink(home + "elsewhere", home + "linked/tessaro");
         },
         runtimeJournal},
        {"program folder open to others", home + "open",
         [&] {
             fs::create_directories(home + "open/tessaro");
             ::chmod((home + "open/tessaro").c_str(), 0755);
         },
         home + "open/tessaro/journal/"},
        {"journal folder open to others", home + "wide",
         [&] {
             fs::create_directories(home + "wide/tessaro/journal");
             ::chmod((home + "wide/tessaro").c_str(), 0700);
             ::chmod((home + "wide/tessaro/journal").c_str(), 0777);
         },
         home + "wide/tessaro/journal/"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        std::optional<testing_support::ScopedVariable> state;
        if (item.stateHome)
            state.emplace("XDG_STATE_HOME", *item.stateHome);
        else
            ::unsetenv("XDG_STATE_HOME");
        if (item.prepare) item.prepare();
        EXPECT_EQ(platform::JournalFolder(), item.expected);
        for (const std::string& folder : {item.expected, item.expected + "../"}) {
            struct stat info {};
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
        }
        platform::JournalEntry entry("kind", {"field"});
        EXPECT_TRUE(entry.Active());
        EXPECT_EQ(RecordFiles(), 1u);
        EXPECT_TRUE(fs::is_empty(home + "elsewhere"));
        platform::JournalEntry lasting("kind", {"field"}, platform::JournalEntry::Place::Lasting);
        EXPECT_EQ(lasting.Active(), item.expected != runtimeJournal);
        if (!lasting.Active()) {
            EXPECT_NE(lasting.Reason().find("not a folder of its own"), std::string::npos)
                << lasting.Reason();
        }
    }
}

// Identities that outlast a reboot: the file system's own id, the inode and the birth time, one
// field of a record; the reader still takes the device form of earlier records.
TEST_F(RunJournal, AnIdentityNamesTheFileSystemAndReadsBack) {
    const std::string file = home_.path() + "f";
    platform::WriteFileAtomically(file, "x");
    const platform::FileIdentity made = platform::IdentityOf(file);
    ASSERT_TRUE(made.known);
    ASSERT_TRUE(made.fileSystemKnown);
    const std::string text = platform::IdentityText(made);
    EXPECT_EQ(text.rfind("fs", 0), 0u) << text;
    const platform::FileIdentity read = platform::IdentityFromText(text);
    EXPECT_TRUE(read.known);
    EXPECT_EQ(read, made);
    EXPECT_EQ(read.fileSystem, made.fileSystem);
    // Another device number, the same file system: the same file.
    platform::FileIdentity renumbered = made;
    renumbered.device += 1;
    EXPECT_EQ(renumbered, made);
    platform::FileIdentity elsewhere = made;
    elsewhere.fileSystem += 1;
    EXPECT_NE(elsewhere, made);
    // The form records had before: major:minor:inode:seconds.nanoseconds.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    const std::string earlier =
        std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)) + ":" +
        std::to_string(info.st_ino) + ":" + std::to_string(made.bornNs / 1000000000ULL) + "." +
        std::to_string(made.bornNs % 1000000000ULL);
    EXPECT_EQ(platform::IdentityFromText(earlier), made);
    for (const char* bad : {"", "fs:1:2", "fsxyz:1:2", "1:2", "a:b:c"})
        EXPECT_FALSE(platform::IdentityFromText(bad).known) << bad;
}

// The new text of a record is written under a name that carries the machine: a start takes
// and removes only the pending files of its own machine (and those of earlier builds, which
// named none), never one that a start on another machine sharing the home is writing.
TEST_F(RunJournal, PendingRecordsOfAnotherMachineAreLeftAlone) {
    const std::string folder = platform::JournalFolder();
    ASSERT_FALSE(folder.empty());
    const std::string ours = folder + "new-" + platform::JournalMachineId() + "-0123456789abcdef";
    const std::string earlier = folder + "new-0123456789abcdef";
    const std::string other = platform::JournalMachineId() == "0123456789abcdef0123456789abcdef"
                                  ? "fedcba9876543210fedcba9876543210"
                                  : "0123456789abcdef0123456789abcdef";
    const std::string theirs = folder + "new-" + other + "-0123456789abcdef";
    for (const std::string& path : {ours, earlier, theirs})
        platform::WriteFileAtomically(path, "kind\n");
    {
        platform::EndedRuns ended;
        EXPECT_TRUE(ended.Records().empty());
    }
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_TRUE(fs::exists(theirs));
    // Records written now are pending under this machine's name first: none is left behind.
    {
        platform::JournalEntry entry("kind", {"field"});
        entry.Update("kind", {"other"});
    }
    EXPECT_EQ(RecordFiles(), 1u); // theirs alone
}

// A run killed before its record could name the file its archiver made (a small archive is
// written, the old one deleted, within a moment): the one file "<archive>.tmp[N]" under a name
// free when the run started, made since, is the run's, with the archive missing or still there
// (killed before it deleted it); a file of a name taken then is not, however close in time it
// was made. Two such files: none is taken.
TEST_F(RunJournal, AnUnrecordedTemporaryIsTheOneMadeSinceTheRunStarted) {
    const std::string archive = home_.path() + "c.7z";
    platform::WriteFileAtomically(archive, "old");
    platform::WriteFileAtomically(archive + ".tmp", "the user's, made before");
    if (platform::IdentityOf(archive + ".tmp").bornNs == 0)
        GTEST_SKIP() << "this file system does not tell when a file was made";
    std::vector<std::string> fields;
    {
        platform::ArchiverTemporary guard(archive);
        for (const auto& item : fs::directory_iterator(platform::JournalFolder())) {
            std::ifstream in(item.path());
            std::string line;
            while (std::getline(in, line))
                fields.push_back(line);
        }
        // The run's file, made after the run started; then the archive goes.
        platform::WriteFileAtomically(archive + ".tmp1", "the run's");
        fs::remove(archive);
    }
    ASSERT_EQ(fields.size(), 9u); // the kind, the fields, the name taken before the run
    fields.erase(fields.begin());
    EXPECT_EQ(fields.back(), "c.7z.tmp");
    std::string found;
    platform::FileIdentity identity;
    ASSERT_TRUE(platform::FindUnrecordedTemporary(fields, found, identity));
    EXPECT_EQ(found, archive + ".tmp1");
    EXPECT_EQ(identity, platform::IdentityOf(archive + ".tmp1"));
    platform::WriteFileAtomically(archive + ".tmp2", "another");
    EXPECT_FALSE(platform::FindUnrecordedTemporary(fields, found, identity));
    fs::remove(archive + ".tmp2");
    platform::WriteFileAtomically(archive, "back");
    found.clear();
    ASSERT_TRUE(platform::FindUnrecordedTemporary(fields, found, identity));
    EXPECT_EQ(found, archive + ".tmp1");
}

} // namespace run_journal_tests
