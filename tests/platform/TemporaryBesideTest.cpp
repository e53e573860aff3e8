#include "platform/TemporaryBeside.h"

#include "platform/FileSystem.h"
#include "platform/RunJournal.h"
#include "platform/TemporaryVolumes.h"
#include "support/RefusedSyscalls.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace temporary_beside_tests {

namespace fs = std::filesystem;
using platform::TransferResult;
using testing_support::TempFolder;

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The journal of this process's runs: what a start after a kill would find.
std::vector<platform::JournalRecord> LivingRecords() {
    std::vector<platform::JournalRecord> records;
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(platform::JournalFolder(), ignored)) {
        const auto text = platform::ReadRegularFile(item.path().string());
        if (!text) continue;
        platform::JournalRecord record;
        record.file = item.path().string();
        record.kind = text->substr(0, text->find('\n'));
        records.push_back(record);
    }
    return records;
}

class TemporaryBeside : public ::testing::Test {
protected:
    TempFolder home_;
    testing_support::ScopedVariable state_{"XDG_STATE_HOME", home_.path() + "state"};
};

// Every temporary has one short length whatever its target's name, lies in the target's folder
// and is free; a target as long as the folder allows still has one.
TEST_F(TemporaryBeside, NamesHaveOneShortLengthBesideTheirTarget) {
    TempFolder folder;
    const std::string longest = folder.path() + std::string(251, 'n') + ".zst";
    ASSERT_EQ(NameOf(longest).size(), 255u);
    const struct {
        std::string target, ending;
        size_t length;
    } cases[] = {
        {folder.path() + "a.zst", ".zst", platform::kTemporaryStemLength + 4},
        {longest, ".zst", platform::kTemporaryStemLength + 4},
        {folder.path() + "b.zpaq", ".zpaq", platform::kTemporaryStemLength + 5},
        {folder.path() + "c", ".an-ending-too-long", platform::kTemporaryStemLength + 8},
    };
    for (const auto& c : cases) {
        const std::string name = platform::TemporaryNameBeside(c.target, c.ending);
        EXPECT_EQ(name.rfind(folder.path(), 0), 0u) << name;
        EXPECT_EQ(NameOf(name).size(), c.length) << name;
        EXPECT_EQ(NameOf(name).rfind(".tsr", 0), 0u) << name;
        EXPECT_FALSE(platform::Exists(name));
        EXPECT_EQ(platform::WhyNoTemporaryBeside(c.target, c.ending), "");
    }
    // The longest name leaves no room for 7-Zip's "<name>.tmp", and a short name in a folder
    // whose path nearly fills the longest path leaves none for a temporary.
    EXPECT_NE(platform::WhyNoRoomFor(longest, 4), "");
    std::string deep = folder.path();
    const size_t folderLength = PATH_MAX - 10;
    while (deep.size() < folderLength) {
        const size_t left = folderLength - deep.size();
        deep += std::string(left > 200 ? 180 : left - 1, 'd') + "/";
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << deep.size();
    }
    const std::string crowded = deep + "x.zst";
    EXPECT_EQ(platform::WhyNoRoomFor(crowded), "");
    EXPECT_NE(platform::WhyNoTemporaryBeside(crowded, ".zst"), "");
}

// The temporary is written down while it exists and takes its target's name when whole; a name
// taken meanwhile keeps the work under the temporary, and what is left goes at the end.
TEST_F(TemporaryBeside, GivesItsNameOnlyWhereNothingIsAndIsWrittenDownMeanwhile) {
    TempFolder folder;
    const std::string target = folder.path() + "made.tar.zst";
    {
        platform::TemporaryBeside temporary(target, ".zst");
        ASSERT_TRUE(temporary.Active());
        ASSERT_EQ(LivingRecords().size(), 1u);
        EXPECT_EQ(LivingRecords()[0].kind, platform::kTemporaryFileRecord);
        folder.Write(NameOf(temporary.Path()), "whole");
        EXPECT_EQ(temporary.GiveName(), TransferResult::Done);
        EXPECT_FALSE(temporary.Active());
        EXPECT_TRUE(LivingRecords().empty());
    }
    EXPECT_EQ(platform::ReadRegularFile(target), "whole");

    std::string kept;
    {
        platform::TemporaryBeside temporary(target, ".zst");
        kept = temporary.Path();
        folder.Write(NameOf(kept), "second");
        EXPECT_EQ(temporary.GiveName(), TransferResult::Exists);
        EXPECT_TRUE(LivingRecords().empty());
    }
    EXPECT_EQ(platform::ReadRegularFile(target), "whole");
    EXPECT_EQ(platform::ReadRegularFile(kept), "second");

    std::string left;
    {
        platform::TemporaryBeside temporary(folder.path() + "cut.zst", ".zst");
        left = temporary.Path();
        folder.Write(NameOf(left), "cut");
    }
    EXPECT_FALSE(platform::Exists(left));
    EXPECT_TRUE(LivingRecords().empty());
}

// A folder of the run's own is made beside its target, for its owner only, written down while it
// exists, and goes with all it holds at the end; one that cannot be made is written down nowhere.
TEST_F(TemporaryBeside, AFolderOfTheRunGoesWithAllItHolds) {
    TempFolder folder;
    const std::string target = folder.path() + "d.tar";
    folder.Write("d.tar", "the user's");
    std::string made;
    {
        platform::TemporaryFolderBeside temporary(target);
        ASSERT_TRUE(temporary.Active());
        made = temporary.Path();
        EXPECT_EQ(made.rfind(folder.path() + ".tsr", 0), 0u) << made;
        EXPECT_EQ(NameOf(made).size(), platform::kTemporaryStemLength);
        EXPECT_EQ(temporary.PathOf("d.tar"), made + "/d.tar");
        ASSERT_EQ(LivingRecords().size(), 1u);
        EXPECT_EQ(LivingRecords()[0].kind, platform::kTemporaryFolderRecord);
        EXPECT_EQ(platform::ReadRegularFile(LivingRecords()[0].file),
                  std::string(platform::kTemporaryFolderRecord) + "\n" + made + "\n");
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        folder.Write(NameOf(made) + "/d.tar", "tar");
        folder.Write(NameOf(made) + "/inner/left.tmp", "left");
    }
    EXPECT_FALSE(platform::Exists(made));
    EXPECT_TRUE(LivingRecords().empty());
    EXPECT_EQ(platform::ReadRegularFile(target), "the user's");

    // A folder that cannot be made beside its target: nothing made, nothing written down.
    platform::TemporaryFolderBeside missing(folder.path() + "no/such/d.tar");
    EXPECT_FALSE(missing.Active());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(LivingRecords().empty());
    // A target's name that fits in its folder fits in a folder beside it; a longer one does not.
    EXPECT_EQ(platform::WhyNoFolderBeside(target), "");
    EXPECT_NE(platform::WhyNoFolderBeside(folder.path() + std::string(256, 'n')), "");
}

// A set of volumes is written down by its temporary base while it exists, takes its names
// together, in the order of their numbers, only where no name is taken, and what is left under
// the temporary base goes at the end; other files beside it are no volumes of it.
TEST_F(TemporaryBeside, VolumesTakeTheirNamesTogetherOrNotAtAll) {
    TempFolder folder;
    const std::string target = folder.path() + "made.7z";
    {
        platform::TemporaryVolumes volumes(target, ".7z");
        ASSERT_TRUE(volumes.Active());
        const std::string base = volumes.Path();
        EXPECT_EQ(NameOf(base).size(), platform::kTemporaryStemLength + 3) << base;
        ASSERT_EQ(LivingRecords().size(), 1u);
        EXPECT_EQ(LivingRecords()[0].kind, platform::kTemporaryVolumesRecord);
        EXPECT_EQ(platform::ReadRegularFile(LivingRecords()[0].file),
                  std::string(platform::kTemporaryVolumesRecord) + "\n" + base + "\n");
        for (const char* number : {"1000", "002", "001", "010"})
            folder.Write(NameOf(base) + "." + number, number);
        for (const char* other : {".01", ".00a", ".tmp", ".001.tmp"})
            folder.Write(NameOf(base) + other, "other");
        fs::create_directory(base + ".003");
        EXPECT_EQ(platform::NumberedVolumes(base),
                  (std::vector<std::string>{base + ".001", base + ".002", base + ".010",
                                            base + ".1000"}));
        std::string failed;
        EXPECT_EQ(volumes.GiveNames(failed), TransferResult::Done);
        EXPECT_EQ(failed, "");
        EXPECT_FALSE(volumes.Active());
        EXPECT_TRUE(LivingRecords().empty());
        EXPECT_TRUE(platform::NumberedVolumes(base).empty());
        EXPECT_TRUE(platform::Exists(base + ".01"));
    }
    for (const char* number : {"001", "002", "010", "1000"})
        EXPECT_EQ(platform::ReadRegularFile(target + "." + number), number);

    // One name of the set taken: none is given, the set stays whole under its temporary base.
    const std::string second = folder.path() + "second.7z";
    folder.Write("second.7z.002", "the user's");
    std::string kept;
    {
        platform::TemporaryVolumes volumes(second, ".7z");
        kept = volumes.Path();
        for (const char* number : {"001", "002", "003"})
            folder.Write(NameOf(kept) + "." + number, number);
        std::string failed;
        EXPECT_EQ(volumes.GiveNames(failed), TransferResult::Exists);
        EXPECT_EQ(failed, second + ".002");
        EXPECT_TRUE(LivingRecords().empty());
    }
    EXPECT_FALSE(platform::Exists(second + ".001"));
    EXPECT_EQ(platform::ReadRegularFile(second + ".002"), "the user's");
    EXPECT_EQ(platform::NumberedVolumes(kept).size(), 3u);

    std::string left;
    {
        platform::TemporaryVolumes volumes(folder.path() + "cut.7z", ".7z");
        left = volumes.Path();
        folder.Write(NameOf(left) + ".001.tmp", "cut");
        folder.Write(NameOf(left) + ".002", "cut");
        folder.Write(NameOf(left) + ".003.tmp", "cut");
    }
    EXPECT_TRUE(platform::NumberedVolumes(left).empty());
    EXPECT_FALSE(platform::Exists(left + ".001.tmp"));
    EXPECT_FALSE(platform::Exists(left + ".003.tmp"));
    EXPECT_TRUE(LivingRecords().empty());
}

// What a killed run's record of volumes names is put right: every volume under the temporary
// base goes, and of those that had their names already, only the run's own files.
TEST_F(TemporaryBeside, LeftVolumesGoAndOnlyTheRunsOwnUnderTheArchivesName) {
    TempFolder folder;
    const std::string base = folder.path() + ".tsrabcdefghij.7z";
    const std::string target = folder.path() + "made.7z";
    folder.Write(".tsrabcdefghij.7z.002", "second");
    folder.Write(".tsrabcdefghij.7z.003.tmp", "third, unfinished");
    folder.Write("made.7z.001", "first");
    folder.Write("made.7z.002", "the user's");
    const auto written = [](const std::string& path) {
        return std::vector<std::string>{platform::IdentityText(platform::IdentityOf(path)),
                                        std::to_string(platform::ModifiedNsOf(path))};
    };
    // The run's .001 had its name; what is under .002 now is another file than the run's.
    std::vector<std::string> fields = {base, target, "001"};
    for (const std::string& field : written(target + ".001"))
        fields.push_back(field);
    fields.push_back("002");
    for (const std::string& field : written(base + ".002"))
        fields.push_back(field);
    EXPECT_TRUE(platform::RemoveLeftVolumes(fields));
    EXPECT_FALSE(platform::Exists(target + ".001"));
    EXPECT_EQ(platform::ReadRegularFile(target + ".002"), "the user's");
    EXPECT_TRUE(platform::NumberedVolumes(base).empty());
    EXPECT_FALSE(platform::Exists(base + ".003.tmp"));
    EXPECT_FALSE(platform::RemoveLeftVolumes({base}));
}

// Where the file system cannot refuse to replace in a rename (EINVAL from RENAME_NOREPLACE on
// NFS, 9p, some FUSE), files and folders still get a free name and never a taken one: through a
// link, or without hard links through a placeholder the rename replaces.
TEST(RenameNoReplaceFallback, NeverReplacesWhereRenameCannotRefuse) {
    using testing_support::RefusedCall;
    const struct {
        const char* name;
        std::vector<RefusedCall> refused;
    } systems[] = {
        {"no RENAME_NOREPLACE", {{SYS_renameat2, EINVAL}}},
        {"no RENAME_NOREPLACE, no hard links",
         {{SYS_renameat2, EINVAL}, {SYS_link, EPERM}, {SYS_linkat, EPERM}}},
    };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.name);
        TempFolder folder;
        const std::string a = folder.Write("a", "a");
        const std::string b = folder.Write("b", "b");
        fs::create_directory(folder / "d1");
        folder.Write("d1/in", "in");
        fs::create_directory(folder / "d2");
        const std::string seen = testing_support::RunWithRefusedCalls(system.refused, [&] {
            std::string said;
            const auto result = [&said](TransferResult r) {
                said += r == TransferResult::Done     ? "done "
                        : r == TransferResult::Exists ? "exists "
                                                      : "failed ";
            };
            result(platform::RenameNoReplace(a, b));
            result(platform::RenameNoReplace(a, folder / "c"));
            result(platform::RenameNoReplace(folder / "d1", folder / "d2"));
            result(platform::RenameNoReplace(folder / "d1", folder / "d3"));
            return said;
        });
        EXPECT_EQ(seen, "exists done exists done ");
        EXPECT_FALSE(platform::Exists(a));
        EXPECT_EQ(platform::ReadRegularFile(b), "b");
        EXPECT_EQ(platform::ReadRegularFile(folder / "c"), "a");
        EXPECT_FALSE(platform::Exists(folder / "d1"));
        EXPECT_EQ(platform::ReadRegularFile(folder / "d3/in"), "in");
        EXPECT_TRUE(fs::is_empty(folder / "d2"));
    }
}

} // namespace temporary_beside_tests
