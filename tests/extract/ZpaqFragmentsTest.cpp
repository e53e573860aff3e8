// What a zpaq archive's own index tells of the room its files take: read from archives zpaq
// makes in the test, and held against what zpaq's own extraction takes on a disk.
#include "extract/ZpaqFragments.h"

#include "extract/EntryNameCheck.h"
#include "platform/ChildProcess.h"
#include "support/ExtractTools.h"
#include "support/RandomBytes.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zpaq_fragments_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::Tool;

// zpaq's listing of archive (its standard output), with the switches given.
std::string Listing(const std::string& archive, const std::vector<std::string>& switches) {
    platform::ChildProcess zpaq;
    zpaq.executable = "zpaq";
    zpaq.parameters = {"l", archive};
    zpaq.parameters.insert(zpaq.parameters.end(), switches.begin(), switches.end());
    zpaq.output = platform::OutputMode::CaptureSeparately;
    EXPECT_TRUE(zpaq.Start());
    std::string output, errors;
    EXPECT_EQ(zpaq.WaitForExit(&output, &errors), 0) << errors;
    return output;
}

// The bytes the regular files below folder take on their disk.
uint64_t BytesTakenBelow(const std::string& folder) {
    uint64_t bytes = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        if (::lstat(item.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
            bytes += uint64_t(info.st_blocks) * 512;
    }
    return bytes;
}

// What the index and the listing of archive (with switches) say its files take on a disk of
// 4 KiB blocks (a tmpfs); none where they cannot tell.
std::optional<uint64_t> Estimate(const std::string& archive,
                                 const std::vector<std::string>& switches) {
    const std::optional<extract::ZpaqFragmentTable> table = extract::ReadZpaqFragmentTable(archive);
    if (!table) return std::nullopt;
    std::vector<extract::ListedEntry> entries;
    EXPECT_TRUE(extract::ZpaqListingEntries(Listing(archive, switches), entries));
    std::vector<std::string> withFragments = switches;
    withFragments.insert(withFragments.end(), {"-summary", "-1"});
    const std::optional<std::vector<std::string>> numbers =
        extract::ZpaqFragmentNumbers(Listing(archive, withFragments), entries);
    EXPECT_TRUE(numbers.has_value());
    if (!numbers) return std::nullopt;
    return extract::ZpaqFileBytesOnDisk(entries, *numbers, *table, 4096);
}

} // namespace

// zpaq seeks past fragments of zeros: files of runs of zeros (within, at the start and the end,
// alone, a sparse file), of data alone, empty, with a name holding blanks, in three versions (one
// file changed, one deleted, one added in blocks of 1 MB), with zeros beside data in the same
// data block and in another. What
// the index tells they take is what zpaq's own extraction takes on a disk, for the last version
// and for every version.
TEST(ZpaqFragments, BytesOnDiskAreWhatZpaqsExtractionTakes) {
    testing_support::TempFolder tmp;
    const std::string zeros(1500000, '\0');
    tmp.Write("s/gap.bin", testing_support::RandomBytes(500000, 1) + zeros +
                               testing_support::RandomBytes(500000, 2));
    tmp.Write("s/tail zeros.bin", testing_support::RandomBytes(100000, 3) + zeros);
    tmp.Write("s/zeros.bin", zeros + zeros);
    tmp.Write("s/short zeros.bin", std::string(30000, '\0'));
    tmp.Write("s/data.bin", testing_support::RandomBytes(700000, 4));
    tmp.Write("s/empty.txt", "");
    tmp.Write("s/both ends.bin",
              std::string(400000, '\0') + testing_support::RandomBytes(100000, 8) +
                  std::string(400000, '\0') + testing_support::RandomBytes(1000, 9));
    {
        std::ofstream sparse(tmp / "s/sparse.bin", std::ios::binary);
        sparse.seekp(1000);
        sparse << "hello";
        sparse.seekp(6000000 - 5);
        sparse << "world";
    }
    const std::string archive = tmp / "a.zpaq";
    Tool({"zpaq", "a", archive, "."}, tmp / "s");
    tmp.Write("s/data.bin", testing_support::RandomBytes(200000, 5) + zeros);
    Tool({"zpaq", "a", archive, "."}, tmp / "s");
    fs::remove(tmp / "s/zeros.bin");
    Tool({"zpaq", "a", archive, "."}, tmp / "s");
    // Data blocks of 1 MB: the runs of a file cross them.
    tmp.Write("s/blocks.bin", testing_support::RandomBytes(1500000, 10) + zeros +
                                  testing_support::RandomBytes(1500000, 11));
    Tool({"zpaq", "a", archive, ".", "-method", "10"}, tmp / "s");

    for (const bool everyVersion : {false, true}) {
        SCOPED_TRACE(everyVersion ? "every version" : "last version");
        testing_support::SmallTmpfs disk("64m");
        if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        const std::vector<std::string> switches =
            everyVersion ? std::vector<std::string>{"-all"} : std::vector<std::string>{};
        const std::optional<uint64_t> estimate = Estimate(archive, switches);
        std::vector<std::string> extract = {"zpaq", "x", archive, "-to", disk.path() + "o"};
        extract.insert(extract.end(), switches.begin(), switches.end());
        Tool(extract);

        ASSERT_TRUE(estimate.has_value());
        EXPECT_EQ(*estimate, BytesTakenBelow(disk.path() + "o"));
        EXPECT_LT(*estimate, uint64_t(8000000) * (everyVersion ? 3 : 1));
    }
}

// Where the index cannot be read, nothing is told: an encrypted archive, an archive cut short, a
// file of another kind; and a listing that does not name the same entries gives no fragments.
TEST(ZpaqFragments, AnIndexThatCannotBeReadTellsNothing) {
    testing_support::TempFolder tmp;
    tmp.Write("s/data.bin", testing_support::RandomBytes(300000, 6));
    tmp.Write("s/more.bin", testing_support::RandomBytes(300000, 7));
    Tool({"zpaq", "a", tmp / "plain.zpaq", "data.bin"}, tmp / "s");
    Tool({"zpaq", "a", tmp / "plain.zpaq", "more.bin"}, tmp / "s");
    Tool({"zpaq", "a", tmp / "secret.zpaq", "data.bin", "-key", "k"}, tmp / "s");
    ASSERT_TRUE(extract::ReadZpaqFragmentTable(tmp / "plain.zpaq").has_value());
    const uint64_t whole = fs::file_size(tmp / "plain.zpaq");
    fs::copy_file(tmp / "plain.zpaq", tmp / "cut.zpaq");
    fs::resize_file(tmp / "cut.zpaq", whole - 100); // inside the second version's index
    tmp.Write("other.zpaq", "not an archive");

    for (const char* name : {"secret.zpaq", "cut.zpaq", "other.zpaq", "missing.zpaq"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(extract::ReadZpaqFragmentTable(tmp / name).has_value());
    }

    std::vector<extract::ListedEntry> entries;
    ASSERT_TRUE(extract::ZpaqListingEntries(Listing(tmp / "plain.zpaq", {}), entries));
    const std::string summary = Listing(tmp / "plain.zpaq", {"-summary", "-1"});
    ASSERT_TRUE(extract::ZpaqFragmentNumbers(summary, entries).has_value());
    entries[0].name = "data";
    EXPECT_FALSE(extract::ZpaqFragmentNumbers(summary, entries).has_value());
    entries.pop_back();
    EXPECT_FALSE(extract::ZpaqFragmentNumbers(summary, entries).has_value());
}

} // namespace zpaq_fragments_tests
