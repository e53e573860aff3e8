/*
 * Checks how many volumes belong to a given archive file and how large they are together. Each
 * test writes files into its own temporary folder, passes one path to ListArchiveVolumes through
 * List, and compares status, count and total. One set is made by the real 7zz program; the others
 * are filler files, since names and sizes are all these checks depend on. The sizes differ within
 * a set, so a wrongly chosen file tends to show in the total even when the count is right.
 */
#include "util/SplitVolumes.h"

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace split_volumes_tests {

namespace fs = std::filesystem;

namespace {

// The result of one call, gathered so that the three values can be checked together.
struct VolumeSet {
    int status = 0;
    int64_t count = 0;
    uint64_t total = 0;
};

// Starts from zeros on each call, so nothing is carried over from an earlier listing.
VolumeSet List(const std::string& path) {
    VolumeSet set;
    set.status = ListArchiveVolumes(path, set.count, set.total);
    return set;
}

// Writes the named files with sizes 1, 2, 3 ... and returns the sum of their sizes.
uint64_t WriteFiles(const testing_support::TempFolder& folder,
                    const std::vector<std::string>& names) {
    uint64_t total = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        folder.Write(names[i], std::string(i + 1, 'v'));
        total += i + 1;
    }
    return total;
}

} // namespace

TEST(ListArchiveVolumes, RealSevenZipSplitSet) {
    testing_support::TempFolder folder;
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    std::string data(1024 * 1024, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    folder.Write("random.bin", data);
    // Stored without compression (-mx0), the 1 MiB of data needs eleven volumes of 100 KiB:
    // 1048576 / 102400 is 10.24. That takes the numbering past .009 to two digits.
    platform::ProcessOutcome outcome = platform::RunAndCapture(
        {"7zz", "a", "-v100k", "-mx0", "set.7z", "random.bin"}, {}, folder.path());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;

    int64_t volumes = 0;
    uint64_t sum = 0;
    // Count and sum are taken from the folder itself, so the expected values do not rest on the
    // code under test. The prefix check leaves out random.bin.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (entry.path().filename().string().rfind("set.7z.", 0) != 0) continue;
        ++volumes;
        sum += entry.file_size();
    }
    ASSERT_GE(volumes, 10);

    VolumeSet first = List(folder / "set.7z.001");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.count, volumes);
    EXPECT_EQ(first.total, sum);
    uint64_t sizeOfAll = 0;
    EXPECT_EQ(GetArchiveSetSize(folder / "set.7z.001", sizeOfAll), 0);
    EXPECT_EQ(sizeOfAll, sum);

    // Volumes are counted onward only from .001; a later volume given by itself stands for one
    // file.
    VolumeSet second = List(folder / "set.7z.002");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.total, fs::file_size(folder / "set.7z.002"));

    // A gap ends the run.
    fs::remove(folder / "set.7z.004");
    VolumeSet broken = List(folder / "set.7z.001");
    EXPECT_EQ(broken.count, 3);
    EXPECT_EQ(broken.total, fs::file_size(folder / "set.7z.001") +
                                fs::file_size(folder / "set.7z.002") +
                                fs::file_size(folder / "set.7z.003"));
}

TEST(ListArchiveVolumes, ZipPartsInAnyCase) {
    testing_support::TempFolder folder;
    // Sizes are 1, 2, 3 and 4, so the total is 10 only if the parts in both cases, Z01 and z03,
    // are found.
    uint64_t total = WriteFiles(folder, {"x.zip", "x.Z01", "x.Z02", "x.z03"});
    VolumeSet set = List(folder / "x.zip");
    EXPECT_EQ(set.count, 4);
    EXPECT_EQ(set.total, total);
    EXPECT_EQ(List(folder / "X.ZIP").status, -1); // the given file itself must exist as named

    testing_support::TempFolder upper;
    uint64_t upperTotal = WriteFiles(upper, {"ARCHIVE.ZIP", "ARCHIVE.Z01"});
    VolumeSet upperSet = List(upper / "ARCHIVE.ZIP");
    EXPECT_EQ(upperSet.count, 2);
    EXPECT_EQ(upperSet.total, upperTotal);

    testing_support::TempFolder alone;
    // A .zip with no parts beside it is a set of one.
    alone.Write("x.zip", "12345");
    EXPECT_EQ(List(alone / "x.zip").count, 1);
    EXPECT_EQ(List(alone / "x.zip").total, 5u);
}

TEST(ListArchiveVolumes, NamingSchemes) {
    struct Case {
        std::vector<std::string> files; // the first is the one given
        int64_t count;
        size_t countedFiles; // how many of the files, from the first, are in the total
    };
    // The cases that end early matter most. After x.r01 the run may go on at x.s00 but not at
    // x.s01. Any part may be given in the partN scheme, as x.part2.rar still finds part1, but the
    // digit width must match, so x.part2.rar is not counted with x.part01.rar. A .tmp ending may
    // be missing on a later volume, and x.005 is left out because x.004 does not exist. x.7z does
    // not lead to x.7z.001.
    const Case cases[] = {
        {{"x.zipx", "x.zx01", "x.zx02"}, 3, 3},
        {{"x.rar", "x.r00", "x.r01", "x.s00"}, 4, 4},
        {{"x.rar", "x.r00", "x.r01", "x.s01"}, 3, 3},
        {{"x.part2.rar", "x.part1.rar", "x.part3.rar"}, 3, 3},
        {{"x.part01.rar", "x.part02.rar", "x.part2.rar"}, 2, 2},
        {{"x.000001.kiv"}, 1, 1},
        {{"x.000001.kiv", "x.000002.kiv"}, 2, 2},
        {{"x.001.tmp", "x.002.tmp", "x.003", "x.005"}, 3, 3},
        {{"x.7z", "x.7z.001"}, 1, 1},
        {{"x.001", "x.002", "x.003"}, 3, 3},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder folder;
        uint64_t expected = 0;
        for (size_t i = 0; i < c.files.size(); ++i) {
            // Sizes are 10, 20, 30 and so on; with x.005 left out, the fourth file's 40 bytes must
            // be missing and the total is 60.
            folder.Write(c.files[i], std::string(10 * (i + 1), 'v'));
            if (i < c.countedFiles) expected += 10 * (i + 1);
        }
        VolumeSet set = List(folder / c.files[0]);
        EXPECT_EQ(set.status, 0) << c.files[0];
        EXPECT_EQ(set.count, c.count) << c.files[0];
        EXPECT_EQ(set.total, expected) << c.files[0];
    }
}

TEST(ListArchiveVolumes, FoldersAndMissingPaths) {
    testing_support::TempFolder folder;
    fs::create_directory(folder / "x.001");
    // On failure the count and total must be zero as well, not only the status -1.
    for (const std::string& path : {folder / "x.001", folder.path(), folder / "missing.zip"}) {
        VolumeSet set = List(path);
        EXPECT_EQ(set.status, -1) << path;
        EXPECT_EQ(set.count, 0) << path;
        EXPECT_EQ(set.total, 0u) << path;
    }
    // A link that points nowhere is a missing file.
    fs::create_symlink(folder / "gone.001", folder / "dangling.001");
    VolumeSet dangling = List(folder / "dangling.001");
    EXPECT_EQ(std::make_tuple(dangling.status, dangling.count, dangling.total),
              std::make_tuple(-1, int64_t{0}, uint64_t{0}));

    // A folder with a volume's name is no volume.
    folder.Write("y.001", "abc");
    // The folder ends the run just as a missing y.002 would, so only y.001 is counted.
    fs::create_directory(folder / "y.002");
    EXPECT_EQ(List(folder / "y.001").count, 1);
}

} // namespace split_volumes_tests
