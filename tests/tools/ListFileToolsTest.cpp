// Checksums, duplicates and folder totals of listed files, on real files, compared with the
// system's own digest programs.
#include "tools/ListFileTools.h"

#include "crypto/Checksums.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "tools/EngineChecksums.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace list_file_tools_tests {

using namespace tools;

namespace {

// Raises only a to f, so a hex digest such as 31d6cf becomes 31D6CF and every other character
// stays as it is.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    return text;
}

// The first word a digest program prints for a file.
std::string ToolDigest(const std::vector<std::string>& command) {
    // The function returns a value, so a failed program is reported with EXPECT, not ASSERT, and
    // the caller goes on with whatever text was printed.
    const platform::ProcessOutcome outcome = platform::RunAndCapture(command);
    EXPECT_EQ(outcome.exitCode, 0) << command[0] << ": " << outcome.output;
    // Without a space or line end find_first_of gives npos, and the whole output is returned.
    return outcome.output.substr(0, outcome.output.find_first_of(" \n"));
}

// Passes no stop flag and expects a full read. If the read fails, the test is marked as failed
// here and the caller still gets a digest object to compare.
ColumnDigest Digest(const std::string& path, int algorithm) {
    std::vector<uint8_t> buffer;
    ColumnDigest digest;
    EXPECT_EQ(DigestFile(path, algorithm, buffer, nullptr, digest), ReadOutcome::Done);
    return digest;
}

// The standard fixes the output of mt19937 for a seed, so the same size and seed give the same
// bytes on every run. One generator value is used per byte, of which the low eight bits are kept.
std::string Bytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data)
        c = char(random());
    return data;
}

// Feeds the text in pieces because the length goes through uint16_t, which ends at 65535. A text
// of 100000 bytes makes three pieces of 32768 and one of 1696; an empty text makes none and goes
// straight from start to finish.
uint32_t Crc32Of(const std::string& data) {
    uint32_t crc = 0;
    Crc32Start(crc);
    for (size_t at = 0; at < data.size(); at += 32768)
        Crc32Feed(crc, data.data() + at, uint16_t(std::min<size_t>(32768, data.size() - at)));
    Crc32Finish(crc);
    return crc;
}

// A second text of the same length and CRC-32: the CRC is affine in the bits of equal-length
// texts, so some of any 33 single-bit changes cancel out; Gaussian elimination finds them.
std::string SameCrcOtherText(const std::string& original) {
    // The changes go into bytes 1000 to 1007, so the original must be at least 1008 bytes long.
    const std::string zeros(original.size(), '\0');
    // The checksum of the all-zero text is the constant part of the affine function. Once it is
    // XORed away, the effects of several bit changes combine by plain XOR.
    const uint32_t base = Crc32Of(zeros);
    struct Row {
        uint32_t value;
        uint64_t bits; // which of the 64 bit changes make it
    };
    std::vector<Row> basis;
    for (int bit = 0; bit < 64; ++bit) {
        std::string one = zeros;
        // Maps change 0 to 63 to one bit of the eight bytes: change 13 is bit 5 of byte 1001, the
        // mask 32.
        one[1000 + bit / 8] = char(1 << (bit % 8));
        Row row{Crc32Of(one) ^ base, uint64_t(1) << bit};
        // The comparison holds exactly when row.value has the leading bit of b.value set, and the
        // XOR then clears it. The basis runs from large to small, so later rows touch only lower
        // bits and a cleared leading bit can't come back.
        for (const Row& b : basis)
            if ((row.value ^ b.value) < row.value) {
                row.value ^= b.value;
                row.bits ^= b.bits;
            }
        // Zero means that the changes noted in row.bits cancel out. The rows kept so far have
        // different leading bits, so there are at most 32 of them and the 33rd change gets here at
        // the latest. The bit of the current change is in no earlier row, so row.bits is never
        // zero and the result differs from the original.
        if (row.value == 0) {
            std::string other = original;
            // The same flips that leave the checksum of the zero text alone also leave that of the
            // original alone, since the linear part does not depend on the text.
            for (int k = 0; k < 64; ++k)
                if (row.bits >> k & 1) other[1000 + k / 8] ^= char(1 << (k % 8));
            return other;
        }
        basis.push_back(row);
        // The reduction above needs the largest leading bit first, so the order is restored after
        // every insertion.
        std::sort(basis.begin(), basis.end(),
                  [](const Row& a, const Row& b) { return a.value > b.value; });
    }
    // With 64 changes and 32-bit values some combination cancels before the loop ends, so this
    // return is there for the compiler; the caller still checks for an empty text.
    return {};
}

// Keys by item name for readable checks.
std::map<std::string, std::string> KeysByName(const std::vector<FileItem>& items,
                                              const DuplicateResult& result) {
    // Items with an empty key belong to no group and are left out, so the size of the map is the
    // number of grouped items. File names must differ within a list, or a later item would replace
    // an earlier one.
    std::map<std::string, std::string> keys;
    for (size_t i = 0; i < items.size(); ++i)
        if (!result.keys[i].empty())
            keys[std::filesystem::path(items[i].path).filename().string()] = result.keys[i];
    return keys;
}

// The files must already be written, as file_size throws for a missing one. The order of the names
// becomes the list order, on which the marks of MarkDuplicateGroups depend.
std::vector<FileItem> ItemsOf(const testing_support::TempFolder& folder,
                              const std::vector<std::string>& names) {
    std::vector<FileItem> items;
    for (const std::string& name : names)
        items.push_back({folder / name, std::filesystem::file_size(folder / name)});
    return items;
}

} // namespace

// Algorithms 1 to 5 are compared with fixed texts, 6 to 17 with what a system program prints for
// the same file.
TEST(ListChecksums, AllAlgorithmsOnTheStandardCheckText) {
    testing_support::TempFolder folder;
    const std::string file = folder.Write("nine.txt", "123456789");
    // MD4 and Whirlpool come from OpenSSL's legacy provider, and naming one provider keeps the
    // default one from loading by itself, so both are named. With -r the digest is printed first,
    // where ToolDigest looks for it.
    auto openssl = [&](const char* name) {
        return Upper(ToolDigest(
            {"openssl", "dgst", "-provider", "legacy", "-provider", "default", name, "-r", file}));
    };
    // The text of algorithm 3 is expected in lower case, so the comparison below must not fold
    // case.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "091E01DE"},
        {2, "31C3"},
        {3, "21cf02"},
        {4, "CBF43926"},
        {5, "0AF0A4F1E359EC62"}, // 0x62EC59E3F1A4F00A, least significant byte first
        {6, openssl("-md4")},    // one chunk: the MD4 of the data
        {7, openssl("-md4")},
        {8, Upper(ToolDigest({"md5sum", file}))},
        {9, openssl("-ripemd160")},
        {10, Upper(ToolDigest({"sha1sum", file}))},
        {11, openssl("-blake2s256")},
        {12, Upper(ToolDigest({"sha256sum", file}))},
        {13, openssl("-sha3-256")},
        {14, Upper(ToolDigest({"b2sum", file}))},
        {15, Upper(ToolDigest({"sha512sum", file}))},
        {16, openssl("-sha3-512")},
        {17, openssl("-whirlpool")},
    };
    for (const auto& [algorithm, text] : expected) {
        ASSERT_FALSE(text.empty()) << algorithm;
        const ColumnDigest digest = Digest(file, algorithm);
        EXPECT_EQ(digest.text, text) << "algorithm " << algorithm;
        // Nine bytes give no second form, not even for algorithm 6; a file of exactly one chunk
        // does, as a later test shows.
        EXPECT_TRUE(digest.eMule.empty()) << algorithm;
    }
    EXPECT_EQ(Digest(file, 0).text, "CBF43926") << "an unknown number counts as CRC-32";
}

TEST(ListChecksums, LargeFilesAcrossBlocksMatchTheSystemPrograms) {
    testing_support::TempFolder folder;
    // The length goes 12345 bytes past three read blocks, so the digest state has to carry over
    // from block to block and the end of the file has to be counted correctly.
    const std::string file = folder.Write("big.bin", Bytes(3 * kReadBlockSize + 12345, 7));
    EXPECT_EQ(Digest(file, 12).text, Upper(ToolDigest({"sha256sum", file})));
    EXPECT_EQ(Digest(file, 14).text, Upper(ToolDigest({"b2sum", file})));
    EXPECT_EQ(Digest(file, 8).text, Upper(ToolDigest({"md5sum", file})));
}

TEST(ListChecksums, EdonkeyOfExactlyOneChunkGivesBothForms) {
    testing_support::TempFolder folder;
    // Exactly one full chunk is the length at which the two ways of treating the end of the file
    // give different digests.
    const std::string file = folder.Write("chunk.bin", Bytes(kEd2kChunkSize, 3));
    const ColumnDigest digest = Digest(file, 6);
    const std::string md4 = ToolDigest(
        {"openssl", "dgst", "-provider", "legacy", "-provider", "default", "-md4", "-r", file});
    EXPECT_EQ(digest.text, Upper(md4));
    // The second form: MD4 over the chunk's digest and the empty chunk's.
    std::string joined;
    // Each pair of hex digits becomes one byte, "31" the byte 0x31, so the two digests of 32
    // digits give a file of 32 raw bytes.
    const std::string emptyMd4 = "31d6cfe0d16ae931b73c59d7e0c089c0";
    for (const std::string& hex : {md4, emptyMd4})
        for (size_t i = 0; i < hex.size(); i += 2)
            joined += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    const std::string pair = folder.Write("pair.bin", joined);
    EXPECT_EQ(digest.eMule, Upper(ToolDigest({"openssl", "dgst", "-provider", "legacy", "-provider",
                                              "default", "-md4", "-r", pair})));
}

TEST(ListChecksums, UnreadableFilesGiveNoDigest) {
    testing_support::TempFolder folder;
    std::vector<uint8_t> buffer;
    ColumnDigest digest;
    EXPECT_EQ(DigestFile(folder / "missing", 4, buffer, nullptr, digest), ReadOutcome::Unreadable);
    EXPECT_EQ(DigestFile(folder.path(), 4, buffer, nullptr, digest), ReadOutcome::Unreadable);
    // Opening a pipe for reading normally blocks until a writer comes, and none does here.
    // DigestFile must turn it down without waiting, or the test would hang.
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(DigestFile(fifo, 4, buffer, nullptr, digest), ReadOutcome::Unreadable);
    // The same digest object went through all three failed calls, so none of them may have left
    // text in it.
    EXPECT_TRUE(digest.text.empty());
    // The flag is set before the call, so the outcome does not depend on how fast the file is
    // read.
    std::atomic<bool> stop{true};
    const std::string big = folder.Write("big", Bytes(3 * kReadBlockSize, 1));
    EXPECT_EQ(DigestFile(big, 12, buffer, &stop, digest), ReadOutcome::Stopped);
    EXPECT_TRUE(digest.text.empty());
}

TEST(ListChecksums, HashListFilesReportsEveryItemOnTheCallingThread) {
    testing_support::TempFolder folder;
    std::vector<FileItem> items;
    // The files grow from 0 to 195000 bytes, so an empty one is included. The size of each item is
    // given as 0, and the digests must be right all the same.
    for (int i = 0; i < 40; ++i)
        items.push_back({folder.Write("f" + std::to_string(i), Bytes(size_t(i) * 5000, i)), 0});
    items.push_back({folder / "missing", 0});
    const auto caller = std::this_thread::get_id();
    // The question mark differs from a digest and from the empty text of a failure, so an item
    // that is never reported shows up.
    std::vector<std::string> texts(items.size(), "?");
    size_t pumps = 0;
    // An unreadable item does not make the run fail: the result stays true, and false is left for
    // a run that the pump ends.
    EXPECT_TRUE(HashListFiles(
        items, 12, 3,
        [&](size_t i, ReadOutcome outcome, const ColumnDigest& digest) {
            // The callback writes to texts without a lock, which is sound only as long as it runs
            // on this thread.
            EXPECT_EQ(std::this_thread::get_id(), caller);
            texts[i] = outcome == ReadOutcome::Done ? digest.text : "";
        },
        [&](size_t) { return ++pumps > 0; }));
    // The pump above always returns true, so it counts its calls without ending the run.
    EXPECT_GT(pumps, 0u);
    for (size_t i = 0; i + 1 < items.size(); ++i)
        EXPECT_EQ(texts[i], Upper(ToolDigest({"sha256sum", items[i].path}))) << i;
    EXPECT_EQ(texts.back(), "");
    // A pump that says stop ends the run.
    EXPECT_FALSE(HashListFiles(
        items, 12, 2, [](size_t, ReadOutcome, const ColumnDigest&) {},
        [](size_t) { return false; }));
}

TEST(Duplicates, FullModeFindsExactlyTheGroupsOfEqualContent) {
    testing_support::TempFolder folder;
    const std::string big = Bytes(300000, 1);
    // Flipping the lowest bit of the last byte is sure to change it, whatever the random byte was.
    std::string bigTail = big;
    bigTail.back() ^= 1; // same size and first 64 KiB, different last byte
    folder.Write("a1", big);
    folder.Write("a2", big);
    folder.Write("a3", big);
    folder.Write("b1", "small same");
    folder.Write("b2", "small same");
    folder.Write("c", bigTail);
    folder.Write("d", "small diff"); // same size as b, other content
    folder.Write("e1", "");
    folder.Write("e2", "");
    folder.Write("u", "unique size");
    // The groups are interleaved, so equal files are not neighbours and the marks below can be
    // told apart by position.
    const auto items = ItemsOf(folder, {"a1", "b1", "a2", "c", "b2", "d", "e1", "a3", "e2", "u"});
    const DuplicateResult result = FindFullDuplicates(items, 4, 2, {});
    ASSERT_FALSE(result.stopped);
    // A key is the size in bytes, a slash and the digest text; "small same" has 10 characters,
    // hence "10/" for the b files.
    const std::string aKey = "300000/" + Digest(folder / "a1", 4).text;
    const std::string bKey = "10/" + Digest(folder / "b1", 4).text;
    // The empty files e1 and e2 are equal but get no key, just like c, d and u, which have no
    // equal partner.
    const std::map<std::string, std::string> expected = {
        {"a1", aKey}, {"a2", aKey}, {"a3", aKey}, {"b1", bKey}, {"b2", bKey}};
    EXPECT_EQ(KeysByName(items, result), expected);

    const DuplicateMarks marks = MarkDuplicateGroups(result.group);
    // The count covers all members of groups, 3 and 2, while only three of them are marked.
    EXPECT_EQ(marks.count, 5u);
    // Every member but the last one in list order: a1, a2 of (a1, a2, a3); b1 of (b1, b2).
    const std::vector<bool> marked = {true,  true,  true,  false, false,
                                      false, false, false, false, false};
    EXPECT_EQ(marks.marked, marked);
}

TEST(Duplicates, QuickModeReadsTwoPiecesAndFullModeTheWholeFile) {
    testing_support::TempFolder folder;
    std::string one = Bytes(100000, 5);
    std::string two = one;
    // Inverts bytes 32767 to 49999, so the files share their first 32767 and their last 50000
    // bytes. If quick mode read even one byte more after the first piece or before the second, it
    // would tell them apart.
    for (size_t i = 32767; i <= 49999; ++i)
        two[i] = char(~two[i]);
    folder.Write("one", one);
    folder.Write("two", two);
    const auto items = ItemsOf(folder, {"one", "two"});
    const DuplicateResult quick = FindQuickDuplicates(items, 2, {});
    // Quick mode groups two files that differ, so its result is a likely match, not a proven one;
    // full mode separates them below.
    EXPECT_EQ(KeysByName(items, quick).size(), 2u);
    EXPECT_EQ(MarkDuplicateGroups(quick.group).count, 2u);
    const DuplicateResult full = FindFullDuplicates(items, 4, 2, {});
    EXPECT_TRUE(KeysByName(items, full).empty());
    EXPECT_EQ(MarkDuplicateGroups(full.group).count, 0u);
}

TEST(Duplicates, EqualSizeAndCrcButOtherBytesAreNoDuplicates) {
    testing_support::TempFolder folder;
    const std::string one = Bytes(100000, 9);
    const std::string two = SameCrcOtherText(one);
    ASSERT_FALSE(two.empty());
    ASSERT_NE(one, two);
    folder.Write("one", one);
    folder.Write("two", two);
    folder.Write("three", one);
    const auto items = ItemsOf(folder, {"one", "two", "three"});
    // Confirms the premise that both files have the same size and the same CRC-32 from DigestFile;
    // otherwise the rest would prove nothing.
    ASSERT_EQ(Digest(items[0].path, 4).text, Digest(items[1].path, 4).text);
    const DuplicateResult full = FindFullDuplicates(items, 4, 2, {});
    const DuplicateMarks marks = MarkDuplicateGroups(full.group);
    // The group is "one" and "three". The file "two" lies between them with the same size and
    // checksum, so a matching key alone can't make a group: the contents have to be compared.
    EXPECT_EQ(marks.count, 2u);
    EXPECT_EQ(marks.marked, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(full.keys[1].empty());
}

TEST(Duplicates, AStoppedRunGivesNoGroups) {
    testing_support::TempFolder folder;
    folder.Write("x", "same");
    folder.Write("y", "same");
    const auto items = ItemsOf(folder, {"x", "y"});
    // The files are equal, so a run to the end would group them. The pump refuses at its first
    // call, and both modes must then report the stop and no groups, not a partial result.
    for (const DuplicateResult& result :
         {FindFullDuplicates(items, 4, 1, [](size_t) { return false; }),
          FindQuickDuplicates(items, 1, [](size_t) { return false; })}) {
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(MarkDuplicateGroups(result.group).count, 0u);
    }
}

TEST(FolderAnalysis, TotalsOfEmptyAndFilledFolders) {
    testing_support::TempFolder folder;
    std::filesystem::create_directories(folder / "empty");
    folder.Write("full/a", "12345");
    folder.Write("full/sub/b", "123");
    // The callback stores by index, so both places must exist before the scan starts.
    std::vector<FolderTotals> totals(2);
    EXPECT_TRUE(AnalyzeFolderList(FolderScanSettings{1}, {folder / "empty/", folder / "full/"}, 2,
                                  [&](size_t i, const FolderTotals& t) { totals[i] = t; }, {}));
    // The listed folder counts itself as a folder but not as an item, so an empty one gives 1 and
    // 0.
    EXPECT_EQ(totals[0].folders, 1);
    EXPECT_EQ(totals[0].items, 0);
    EXPECT_EQ(totals[0].bytes, 0u);
    EXPECT_EQ(totals[1].folders, 2);
    // The folders are full and sub, the items a, sub and b, and the bytes 5 + 3. A subfolder thus
    // counts in both numbers.
    EXPECT_EQ(totals[1].items, 3);
    EXPECT_EQ(totals[1].bytes, 8u);
}

TEST(EngineChecksums, CommandLinesByModeAndChoices) {
    // The engine path arrives already quoted and the file list ends in a space. Both are taken
    // over unchanged, so the expected commands end in a space too.
    const std::string engine = "\"/p/kiv\"";
    const std::string files = "\"/d/a\" \"/d/b\" ";
    struct Case {
        std::string mode;
        ChecksumChoices choices;
        std::string expected;
    };
    // The first number picks HEX, BASE64 or LSBHEX for 0, 1 and 2, but the SAVE modes use HEX
    // whatever it is. Names in the preferred text come out in a fixed order, so "SHA256 SHA1"
    // gives SHA1 SHA256. ALL wins over other names beside it and also stands in when no name is
    // recognized, as for "SHA3_256".
    const std::vector<Case> cases = {
        {"check", {1, 13, ""}, "\"/p/kiv\" CHECK BASE64 SHA256 ON " + files},
        {"list", {2, 0, ""}, "\"/p/kiv\" CHECK LSBHEX LIST ON " + files},
        {"MD5SAVE", {1, 0, ""}, "\"/p/kiv\" CHECK HEX MD5SAVE ON " + files},
        {"SHA256SAVE", {2, 5, ""}, "\"/p/kiv\" CHECK HEX SHA256SAVE ON " + files},
        {"preview", {0, 0, ""}, "\"/p/kiv\" CHECK HEX PREVIEW ON " + files},
        {"check", {0, 0, "crc32 md5"}, "\"/p/kiv\" CHECK HEX CRC32 MD5 ON " + files},
        {"check", {0, 0, "SHA256 SHA1"}, "\"/p/kiv\" CHECK HEX SHA1 SHA256 ON " + files},
        {"check", {0, 0, "SHA3_256"}, "\"/p/kiv\" CHECK HEX ALL ON " + files},
        {"check", {0, 0, "all"}, "\"/p/kiv\" CHECK HEX ALL ON " + files},
        {"check", {0, 0, "MD5 ALL"}, "\"/p/kiv\" CHECK HEX ALL ON " + files},
        {"check", {0, 1, ""}, "\"/p/kiv\" CHECK HEX ALL ON " + files},
        {"check", {0, 18, ""}, "\"/p/kiv\" CHECK HEX Whirlpool512 ON " + files},
        {"check", {0, 0, "sha-3 256"}, "\"/p/kiv\" CHECK HEX SHA-3 256 ON " + files},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildChecksumCommand(engine, files, c.mode, c.choices), c.expected)
            << c.mode << " " << c.choices.preferred;
    EXPECT_EQ(BuildCompareCommand(engine, "\"/a\"", "\"/b\""), "\"/p/kiv\" COMPARE \"/a\" \"/b\"");
    // Word and index must be inverse to each other for 0 to 9; "preview" is a mode for
    // BuildChecksumCommand but has no index.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ChecksumActionIndex(ChecksumActionWord(i)), i);
    EXPECT_EQ(ChecksumActionIndex("preview"), -1);
    EXPECT_EQ(ChecksumActionIndex("SHA256SAVE"), 8);
}

} // namespace list_file_tools_tests
