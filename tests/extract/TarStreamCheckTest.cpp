// The check that reads a TAR streaming from a decompressor to 7-Zip: TARs as real writers make
// them pass, fed in pieces of any size; each kind of damage 7-Zip names in a TAR file is named.
#include "extract/TarStreamCheck.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/DamagedArchives.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tar_stream_check_tests {

namespace {

namespace fs = std::filesystem;

// ASSERT_EQ needs a void function and returns only from this one, so a caller goes on after a
// failed command.
void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
    const platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
    ASSERT_EQ(outcome.exitCode, 0) << arguments[0] << ": " << outcome.output;
}

// A file that cannot be read gives an empty string, which the size assertion on whole TARs turns
// into a failure.
std::string Bytes(const std::string& path) {
    return platform::ReadRegularFile(path).value_or("");
}

// Each call uses a fresh check. The last piece may be shorter, since substr stops at the end;
// piece must not be 0, or the loop would never advance.
platform::StreamFault Check(const std::string& tar, size_t piece) {
    extract::TarStreamCheck check;
    for (size_t at = 0; at < tar.size(); at += piece)
        check.Seen(std::string_view(tar).substr(at, piece));
    check.Ended();
    return check.Fault();
}

// The offset of the first header block whose type flag is type (and, when given, whose name
// starts with name).
size_t HeaderOf(const std::string& tar, char type, const std::string& name = "") {
    // Entry data is scanned as well as headers, so the "ustar" mark at 257 is compared too. An
    // empty name matches every header.
    for (size_t at = 0; at + 512 <= tar.size(); at += 512)
        if (tar[at + 156] == type && tar.compare(at + 257, 5, "ustar") == 0 &&
            tar.compare(at, name.size(), name) == 0)
            return at;
    ADD_FAILURE() << "no header of type " << type;
    return 0;
}

// Writes a header's size field and mends its checksum.
void SetSize(std::string& tar, size_t at, unsigned long size) {
    // Eleven octal digits and the terminating NUL fill the 12-byte field: 100 becomes 00000000144.
    char field[13];
    std::snprintf(field, sizeof field, "%011lo", size);
    tar.replace(at + 124, 12, std::string(field, 12));
    tar.replace(at + 148, 8, std::string(8, ' '));
    // The sum is taken with the checksum field itself read as eight spaces, so the blanks must go
    // in first. At most 512 * 255 = 130560, it fits six octal digits.
    unsigned long sum = 0;
    for (size_t i = at; i < at + 512; ++i)
        sum += static_cast<unsigned char>(tar[i]);
    std::snprintf(field, sizeof field, "%06lo", sum);
    tar.replace(at + 148, 8, std::string(field, 6) + std::string("\0 ", 2));
}

// The end of the last entry: where the blocks of zeros begin.
size_t EndOfEntries(const std::string& tar) {
    size_t end = tar.size();
    // A block of zeros with only zeros after it gives npos, which is also >= end. The last entry
    // must therefore not end in a whole block of zeros, or its data would be trimmed too.
    while (end >= 512 && tar.find_first_not_of('\0', end - 512) >= end)
        end -= 512;
    return end;
}

class TarStreamCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 307 characters, too long for the 100-byte name field; the folder's own name, 153 with
        // its slash, is too long as well. Both need a long name record or an extended header.
        longName = "d/" + std::string(150, 'a') + "/" + std::string(150, 'b') + ".txt";
        tmp.Write("src/" + longName, "long\n");
        tmp.Write("src/d/small.txt", "small\n");
        std::string big;
        for (int i = 0; i < 70000; ++i)
            big += char((i * 131) >> 3);
        tmp.Write("src/d/big.bin", big);
        fs::create_directories(tmp / "src/d/empty");
        // The target need not exist. Its 200 characters overflow the link name field, so the
        // link's target needs a record of its own.
        fs::create_symlink(std::string(200, 't'), tmp / "src/d/longlink");
        fs::create_hard_link(tmp / "src/d/small.txt", tmp / "src/d/hard");
        // A sparse file: data at 256 KB in a file of 1 MB.
        std::ofstream sparse(tmp / "src/d/sparse.bin", std::ios::binary);
        // Seeking past the end leaves the gaps unwritten; the final byte at 1048575 makes the size
        // exactly 1 MB. The stream closes when SetUp returns, before any test runs tar.
        sparse.seekp(1 << 18);
        sparse << "middle";
        sparse.seekp((1 << 20) - 1);
        sparse << 'e';
    }

    // Run from src so that names begin with d/; -S makes tar store holes as sparse entries. Each
    // format has its own output file.
    std::string Tar(const std::string& format) {
        const std::string path = tmp / ("t-" + format + ".tar");
        Tool({"tar", "--format=" + format, "-S", "-cf", path, "d"}, tmp / "src");
        return Bytes(path);
    }

    testing_support::TempFolder tmp;
    std::string longName;
};

} // namespace

TEST_F(TarStreamCheckTest, WholeTarsOfEveryWriterPass) {
    const std::string sevenZip = tmp / "t-7z.tar";
    Tool({"7zz", "a", "-ttar", "-snl", sevenZip, "d"}, tmp / "src");
    const std::string python = tmp / "t-python.tar";
    // The filter gives every entry a 900-character comment, so its extended header runs over more
    // than one 512-byte block. update returns None, hence the tuple whose second item hands the
    // entry back.
    Tool({"python3", "-c",
          "import sys, tarfile\n"
          "with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:\n"
          "    t.add('d', filter=lambda i: (i.pax_headers.update(comment='c' * 900), i)[1])\n",
          python},
         tmp / "src");
    const std::vector<std::pair<std::string, std::string>> tars = {
        {"gnu", Tar("gnu")},        {"oldgnu", Tar("oldgnu")},     {"pax", Tar("pax")},
        {"7-Zip", Bytes(sevenZip)}, {"python pax", Bytes(python)},
    };
    for (const auto& [writer, tar] : tars) {
        // big.bin alone holds 70000 bytes, so a smaller TAR means the writer failed.
        ASSERT_GT(tar.size(), 70000u) << writer;
        // 1 splits every field, 7 drifts across block borders, 512 matches the blocks, and 65536
        // brings 128 blocks at once.
        for (size_t piece : {size_t(1), size_t(7), size_t(512), size_t(65536)}) {
            SCOPED_TRACE(writer + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(Check(tar, piece).words, "");
            // What follows the end of the archive is no part of it.
            EXPECT_EQ(Check(tar + "trailing bytes", piece).words, "");
        }
    }
}

TEST_F(TarStreamCheckTest, EachDamageIsNamed) {
    const std::string gnu = Tar("gnu");
    const std::string pax = Tar("pax");
    const size_t longLink = HeaderOf(gnu, 'L');
    const size_t entry = longLink + 1024; // the record's one block, then the entry's header
    // The first long name: the folder's (d/aaa.../), then the file's.
    const std::string firstLong =
        gnu.substr(longLink + 512, gnu.find('\0', longLink + 512) - (longLink + 512));
    // Over 100, so that cutting at 100 really loses characters; under 200, so that the name fits
    // one block and entry is right.
    ASSERT_GT(firstLong.size(), 100u);
    ASSERT_LT(firstLong.size(), 200u);
    const size_t small = HeaderOf(gnu, '0', "d/small.txt");
    const size_t extended = HeaderOf(pax, 'x');

    struct Case {
        std::string what;
        std::string tar;
        int exitCode;
        std::string words;
    };
    std::vector<Case> cases;
    {
        // Sizes 100 and 154 both take one block, so the next header stays in place. SetSize mends
        // the checksum, leaving the cut name as the only damage.
        std::string tar = gnu;
        SetSize(tar, longLink, 100);
        cases.push_back({"long name cut to 100 bytes", tar, extract::kTarStreamWarning,
                         "Headers Error in the TAR at byte " + std::to_string(longLink) +
                             ": a long name cut or damaged: " + firstLong.substr(0, 100)});
    }
    {
        std::string tar = gnu;
        // The name and its NUL take size() + 1 bytes; one more takes in a padding zero, and the
        // name reported is still whole.
        SetSize(tar, longLink, firstLong.size() + 2);
        cases.push_back({"long name record one byte too long", tar, extract::kTarStreamWarning,
                         ": a long name cut or damaged: " + firstLong});
    }
    {
        // Flipping one bit turns the m of small into M, which moves the sum by 32 while the stored
        // checksum stays.
        std::string tar = gnu;
        tar[small + 3] ^= 0x20;
        cases.push_back({"header whose checksum fails", tar, extract::kTarStreamError,
                         "Headers Error in the TAR at byte " + std::to_string(small) +
                             ": a header whose checksum fails"});
    }
    {
        // Two blocks of zeros end the archive properly, right where the long name's entry should
        // begin.
        std::string tar = gnu.substr(0, entry) + std::string(1024, '\0');
        cases.push_back({"long name with no entry", tar, extract::kTarStreamError,
                         ": a long name or extended header with no entry"});
    }
    {
        std::string tar = pax;
        // This is the first digit of the record's length. It stays a digit but no longer fits the
        // record; a 9 goes down, since one up would be a colon. The header's checksum does not
        // cover this data.
        tar[extended + 512] = tar[extended + 512] == '9' ? '8' : char(tar[extended + 512] + 1);
        cases.push_back({"extended header whose record does not read", tar,
                         extract::kTarStreamWarning, ": an extended header that does not read"});
    }
    // 4096 bytes hold the header and 3584 of the 70000 data bytes.
    cases.push_back({"end inside an entry", gnu.substr(0, HeaderOf(gnu, '0', "d/big.bin") + 4096),
                     extract::kTarStreamError, "Unexpected end of the TAR at byte "});
    // Every entry is whole here; only the closing zeros are gone, and that alone must be an error.
    cases.push_back({"end without the blocks of zeros", gnu.substr(0, EndOfEntries(gnu)),
                     extract::kTarStreamError, ": it stops before its end"});

    for (const Case& c : cases)
        for (size_t piece : {size_t(1), size_t(512), size_t(65536)}) {
            SCOPED_TRACE(c.what + " in pieces of " + std::to_string(piece));
            const platform::StreamFault fault = Check(c.tar, piece);
            EXPECT_EQ(fault.exitCode, c.exitCode) << fault.words;
            // Only a part is looked for, as some cases leave out the byte offset.
            EXPECT_NE(fault.words.find(c.words), std::string::npos) << fault.words;
        }
}

// The archive the cut name of a compressed TAR is shown with: its name as 7-Zip writes it.
TEST(TarStreamCheck, NamesTheCutNameAsItWouldBeWritten) {
    testing_support::TempFolder tmp;
    testing_support::MakeTarWithCutLongName(tmp / "L.tar");
    const platform::StreamFault fault = Check(Bytes(tmp / "L.tar"), 4096);
    EXPECT_EQ(fault.exitCode, extract::kTarStreamWarning);
    // The whole text is compared here: L/ and 98 letters make the 100 characters kept.
    EXPECT_EQ(fault.words, "Headers Error in the TAR at byte 0: a long name cut or damaged: L/" +
                               std::string(98, 'n'));
}

} // namespace tar_stream_check_tests
