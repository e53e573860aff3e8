// Every digest and checksum against another implementation on the same files: the coreutils
// tools, openssl, and Python's hashlib and zlib, run as programs on files made here.
#include "crypto/Blake2.h"
#include "crypto/Checksums.h"
#include "crypto/CpuFeatures.h"
#include "crypto/Ed2k.h"
#include "crypto/HashKernels.h"
#include "crypto/HexBase64.h"
#include "crypto/Keccak.h"
#include "crypto/Md4.h"
#include "crypto/Md5.h"
#include "crypto/Ripemd160.h"
#include "crypto/Sha1.h"
#include "crypto/Sha256.h"
#include "crypto/Sha512.h"
#include "crypto/Whirlpool.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/RandomBytes.h"
#include "support/TempFolder.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <unistd.h>

namespace digest_oracle_tests {

using testing_support::RandomBytes;

namespace {

// Small enough for the 16-bit lengths of the feed functions. It is also one byte short of a
// multiple of 64 and of 128, so after the first file block the hash is left with a partly filled
// block of its own.
constexpr size_t kFileBlock = 32767;

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string out;
    BytesToHex(out, bytes, static_cast<int32_t>(count));
    return out;
}

// The first hex word of each line of the reference tool's output with the expected number of
// digits: one digest per file named, in their order.
std::vector<std::string> ToolDigests(const std::vector<std::string>& command, size_t hexDigits) {
    // A line without a space or tab, as the Python scripts print, is taken whole. Lines whose
    // first word has the wrong length or other characters are passed over, so a warning in the
    // output does no harm. A failed run is recorded as a test failure, but whatever was found is
    // still returned; callers that index the result must check its size first.
    platform::ProcessOutcome run = platform::RunAndCapture(command);
    EXPECT_EQ(run.exitCode, 0) << command[0] << ": " << run.output;
    std::vector<std::string> digests;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::string word = line.substr(0, line.find_first_of(" \t"));
        if (word.size() == hexDigits &&
            std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isxdigit(c); }))
            digests.push_back(word);
    }
    if (digests.empty())
        ADD_FAILURE() << "no digest in the output of " << command[0] << ": " << run.output;
    return digests;
}

std::string ToolDigest(const std::vector<std::string>& command, size_t hexDigits) {
    const std::vector<std::string> digests = ToolDigests(command, hexDigits);
    // The empty string stands for no digest found: it makes the caller's comparison fail, where
    // front() on an empty vector would be undefined.
    return digests.empty() ? std::string() : digests.front();
}

// Reads a file as the file tools do: blocks of 32,767 bytes, plain files only.
void ReadInBlocks(const std::string& path, const std::function<void(const uint8_t*, size_t)>& use) {
    // The ASSERT macros leave only this function, so after a failed open or read the caller still
    // finishes a digest of what it was given; the test is already marked as failed by then.
    platform::ScopedFd fd = platform::OpenRegularFileForReading(path);
    ASSERT_TRUE(fd.valid()) << path;
    std::vector<uint8_t> block(kFileBlock);
    for (;;) {
        size_t filled = 0;
        // read may return fewer bytes than asked for before the end of the file, so the block is
        // filled in a loop and only a return of 0 counts as the end.
        while (filled < kFileBlock) {
            ssize_t got = ::read(fd.get(), block.data() + filled, kFileBlock - filled);
            ASSERT_GE(got, 0);
            if (got == 0) break;
            filled += static_cast<size_t>(got);
        }
        // The last call may have length 0: for an empty file, and for a size that is a multiple of
        // 32767. A file of 65534 bytes gives two full blocks and then an empty one, so the
        // callbacks have to accept that.
        use(block.data(), filled);
        if (filled < kFileBlock) break;
    }
}

// The reference tool's command for the files named: one run digests them all.
using Reference = std::function<std::vector<std::string>(const std::vector<std::string>&)>;

// One algorithm: its digest of a whole buffer in one feed, and of a file read in blocks.
struct Algorithm {
    // Tests pick entries by this exact text, so renaming one here means changing the lookups too.
    std::string name;
    size_t length; // bytes of the digest
    std::function<std::string(const std::string&)> wholeBuffer;
    std::function<std::string(const std::string&)> fileInBlocks;
    Reference reference;
};

// Wraps the four functions of one hash into an Algorithm. N is both the size of the digest array
// and the digest length, and is written out at each call. The lambdas copy the function pointers
// because they are stored and run long after this function has returned. The whole-buffer path
// uses the 32-bit feed and the file path the 16-bit one, so the two entry points are both held to
// the same reference.
template <size_t N>
Algorithm BlockHash(std::string name, void (*start)(THashContext&),
                    void (*feed)(THashContext&, const void*, uint16_t),
                    void (*feedLong)(THashContext&, const void*, int32_t),
                    void (*finish)(THashContext&, std::array<uint8_t, N>&), Reference reference) {
    Algorithm a;
    a.name = name;
    a.length = N;
    a.wholeBuffer = [=](const std::string& data) {
        THashContext c;
        std::array<uint8_t, N> d;
        start(c);
        feedLong(c, data.data(), static_cast<int32_t>(data.size()));
        finish(c, d);
        return Hex(d.data(), N);
    };
    a.fileInBlocks = [=](const std::string& path) {
        THashContext c;
        std::array<uint8_t, N> d;
        start(c);
        // n is at most 32767, so the cast to 16 bits loses nothing.
        ReadInBlocks(path, [&](const uint8_t* p, size_t n) { feed(c, p, uint16_t(n)); });
        finish(c, d);
        return Hex(d.data(), N);
    };
    a.reference = std::move(reference);
    return a;
}

// The fixed words are copied on each call before the paths are added, so one Reference can be used
// for any number of file lists.
Reference Tool(std::vector<std::string> words) {
    return [=](const std::vector<std::string>& paths) {
        auto command = words;
        command.insert(command.end(), paths.begin(), paths.end());
        return command;
    };
}

// Python's hashlib or zlib, printing the digest of each file named, a line each.
Reference Python(const std::string& expression) {
    // The expression is pasted into the print call of the script, where d is the whole content of
    // the file. It must give a string that starts with the hex digits, since ToolDigests reads
    // only the first word of the line.
    return [=](const std::vector<std::string>& paths) {
        std::vector<std::string> command{"python3", "-c",
                                         "import hashlib, sys, zlib\nfor p in sys.argv[1:]:\n"
                                         "    d = open(p, 'rb').read()\n    print(" +
                                             expression + ")"};
        command.insert(command.end(), paths.begin(), paths.end());
        return command;
    };
}

// OpenSSL 3 keeps MD4 and Whirlpool in its legacy provider. Naming a provider stops the default
// one from loading by itself, so it is named as well. With -r the digest comes first on the line,
// where ToolDigests looks for it.
const std::vector<std::string> kLegacy = {"openssl",   "dgst",    "-provider", "legacy",
                                          "-provider", "default", "-r"};

Reference Legacy(const char* digest) {
    std::vector<std::string> words = kLegacy;
    words.push_back(digest);
    return Tool(words);
}

std::vector<Algorithm> AllAlgorithms() {
    std::vector<Algorithm> all;
    all.push_back(BlockHash<16>("MD4", Md4Start, Md4Feed, Md4FeedLong, Md4Finish, Legacy("-md4")));
    all.push_back(
        BlockHash<16>("MD5", Md5Start, Md5Feed, Md5FeedLong, Md5Finish, Tool({"md5sum"})));
    all.push_back(BlockHash<20>("RIPEMD-160", Ripemd160Start, Ripemd160Feed, Ripemd160FeedLong,
                                Ripemd160Finish, Tool({"openssl", "dgst", "-r", "-ripemd160"})));
    all.push_back(
        BlockHash<20>("SHA-1", Sha1Start, Sha1Feed, Sha1FeedLong, Sha1Finish, Tool({"sha1sum"})));
    all.push_back(BlockHash<32>("SHA-256", Sha256Start, Sha256Feed, Sha256FeedLong, Sha256Finish,
                                Tool({"sha256sum"})));
    all.push_back(BlockHash<64>("SHA-512", Sha512Start, Sha512Feed, Sha512FeedLong, Sha512Finish,
                                Tool({"sha512sum"})));
    all.push_back(BlockHash<64>("Whirlpool", WhirlpoolStart, WhirlpoolFeed, WhirlpoolFeedLong,
                                WhirlpoolFinish, Legacy("-whirlpool")));
    // The SHAKE functions give output of any length, so it is chosen here and repeated in the
    // Python expression; the two must agree. 200 bytes are more than the 168 that SHAKE128 yields
    // per permutation, so its output has to go on into a second one.
    for (auto [name, variant, bytes, expression] :
         {std::tuple{"SHA3-256", kKeccakSha3_256, 32, "hashlib.sha3_256(d).hexdigest()"},
          std::tuple{"SHA3-512", kKeccakSha3_512, 64, "hashlib.sha3_512(d).hexdigest()"},
          std::tuple{"SHAKE128", kKeccakShake128, 200, "hashlib.shake_128(d).hexdigest(200)"},
          std::tuple{"SHAKE256", kKeccakShake256, 64, "hashlib.shake_256(d).hexdigest(64)"}}) {
        // The output length is passed in bits, 1600 for the 200 bytes of SHAKE128, and out is
        // sized for that largest case. The variant and size are captured by copy because they
        // change with each turn of the loop while the lambda lives on in the list.
        auto finish = [variant, bytes](THashContext& c) {
            uint8_t out[200] = {};
            EXPECT_EQ(KeccakFinishBits(c, 0, 0, out, 8 * bytes), 0);
            return Hex(out, static_cast<size_t>(bytes));
        };
        Algorithm a;
        a.name = name;
        a.length = static_cast<size_t>(bytes);
        a.wholeBuffer = [=](const std::string& data) {
            THashContext c;
            KeccakStart(c, variant);
            KeccakFeed(c, data.data(), static_cast<int32_t>(data.size()));
            return finish(c);
        };
        a.fileInBlocks = [=](const std::string& path) {
            THashContext c;
            KeccakStart(c, variant);
            ReadInBlocks(path, [&](const uint8_t* p, size_t n) { KeccakFeed(c, p, int32_t(n)); });
            return finish(c);
        };
        a.reference = Python(expression);
        all.push_back(a);
    }
    auto blake2 = [](std::string name, size_t length, auto start, auto feed, auto finish,
                     auto reference) {
        Algorithm a;
        a.name = name;
        a.length = length;
        // The shared frame of both paths: start, let the caller feed, finish, print. The feeding
        // lambdas may capture by reference, as they run before this call returns, but digest
        // itself is copied into the stored functions.
        auto digest = [=](const std::function<void(THashContext&)>& feedAll) {
            THashContext c;
            // Large enough for both BLAKE2 variants; only the first length bytes are printed, so
            // the zeros after a 32-byte BLAKE2s digest never show.
            std::array<uint8_t, 64> d{};
            start(c, nullptr, 0, static_cast<uint16_t>(length));
            feedAll(c);
            finish(c, d);
            return Hex(d.data(), length);
        };
        a.wholeBuffer = [=](const std::string& data) {
            return digest(
                [&](THashContext& c) { feed(c, data.data(), static_cast<int32_t>(data.size())); });
        };
        a.fileInBlocks = [=](const std::string& path) {
            return digest([&](THashContext& c) {
                ReadInBlocks(path, [&](const uint8_t* p, size_t n) { feed(c, p, int32_t(n)); });
            });
        };
        a.reference = reference;
        return a;
    };
    all.push_back(blake2(
        "BLAKE2s", 32, Blake2sStart, Blake2sFeed,
        [](THashContext& c, std::array<uint8_t, 64>& d) {
            // BLAKE2s finishes into a digest type of its own, so this adapter copies it to the
            // front of the 64-byte array and gives both variants the same finish signature.
            TBlake2sDigest s;
            Blake2sFinish(c, s);
            std::copy(s.begin(), s.end(), d.begin());
        },
        Python("hashlib.blake2s(d).hexdigest()")));
    all.push_back(blake2("BLAKE2b", 64, Blake2bStart, Blake2bFeed, Blake2bFinish, Tool({"b2sum"})));
    // The checksums: one call is at most 65,535 bytes, so "whole" feeds the largest pieces.
    auto checksum = [](std::string name, auto start, auto feed, auto finish, auto expression) {
        Algorithm a;
        a.name = name;
        a.length = 4;
        // Eight digits with leading zeros, and a ninth char for the terminator. The Python
        // expressions use the same format; the Adler-32 of an empty input is 1 and has to read
        // 00000001 on both sides.
        auto text = [=](const std::function<void(uint32_t&)>& feedAll) {
            uint32_t r;
            start(r);
            feedAll(r);
            finish(r);
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08x", r);
            return std::string(hex);
        };
        a.wholeBuffer = [=](const std::string& data) {
            return text([&](uint32_t& r) {
                // A buffer of 1 MiB goes in as 16 pieces of 65535 bytes and one of 16. An empty
                // buffer makes no feed call, so the result comes from start and finish alone.
                for (size_t at = 0; at < data.size(); at += 65535)
                    feed(r, data.data() + at, uint16_t(std::min<size_t>(65535, data.size() - at)));
            });
        };
        a.fileInBlocks = [=](const std::string& path) {
            return text([&](uint32_t& r) {
                ReadInBlocks(path, [&](const uint8_t* p, size_t n) { feed(r, p, uint16_t(n)); });
            });
        };
        a.reference = Python(expression);
        return a;
    };
    all.push_back(checksum("CRC-32", Crc32Start, Crc32Feed, Crc32Finish,
                           "'%08x' % (zlib.crc32(d) & 0xffffffff)"));
    all.push_back(checksum("Adler-32", Adler32Start, Adler32Feed, Adler32Finish,
                           "'%08x' % (zlib.adler32(d) & 0xffffffff)"));
    return all;
}

class DigestOracle : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test works with its own
    // TempFolder, even where two of them write a file of the same name.
    testing_support::TempFolder folder_;
};

} // namespace

TEST_F(DigestOracle, EmptyAbcAndOneMebibyteMatchTheReferenceTools) {
    // The 1 MiB content is read from its file as 32 full blocks and one of 32 bytes, so many feeds
    // that end inside a hash block are joined up.
    const std::pair<std::string, std::string> files[] = {
        {"empty", ""},
        {"abc", "abc"},
        {"random", RandomBytes(1 << 20, 2024)},
    };
    std::vector<std::string> paths;
    for (const auto& [name, content] : files)
        paths.push_back(folder_.Write(name, content));
    for (const Algorithm& a : AllAlgorithms()) {
        const std::vector<std::string> expected = ToolDigests(a.reference(paths), 2 * a.length);
        // Digests belong to files by position. With one line missing, the later ones would be
        // compared with the wrong file and the last index would run past the end.
        ASSERT_EQ(expected.size(), paths.size()) << a.name;
        for (size_t i = 0; i < paths.size(); ++i) {
            const auto& [name, content] = files[i];
            EXPECT_EQ(a.wholeBuffer(content), expected[i]) << a.name << " of " << name;
            EXPECT_EQ(a.fileInBlocks(paths[i]), expected[i])
                << a.name << " of " << name << " in blocks";
        }
    }
}

TEST_F(DigestOracle, EveryLengthAroundTheBlockEndsMatchHashlib) {
    // One Python run hashes every prefix of 0 to 300 bytes; each padding case is met.
    const std::string data = RandomBytes(300, 77);
    const std::string path = folder_.Write("prefixes", data);
    platform::ProcessOutcome run = platform::RunAndCapture(
        {"python3", "-c",
         "import hashlib, sys\nd = open(sys.argv[1], 'rb').read()\n"
         "for n in range(len(d) + 1):\n"
         "    p = d[:n]\n"
         "    print(' '.join(hashlib.new(a, p).hexdigest() for a in "
         "('md5', 'sha1', 'sha256', 'sha512', 'sha3_256', 'sha3_512', 'blake2b', 'blake2s')))\n",
         path});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto all = AllAlgorithms();
    // The result of the search is dereferenced without a check, so the name must be one that
    // AllAlgorithms makes.
    auto find = [&](const std::string& name) {
        return *std::find_if(all.begin(), all.end(), [&](auto& a) { return a.name == name; });
    };
    // The order must be that of the names in the Python script, as each output line is read word
    // by word along this array.
    const Algorithm used[] = {find("MD5"),      find("SHA-1"),    find("SHA-256"), find("SHA-512"),
                              find("SHA3-256"), find("SHA3-512"), find("BLAKE2b"), find("BLAKE2s")};
    std::istringstream lines(run.output);
    // The end is included: 300 bytes give 301 prefixes and as many lines, the first being for the
    // empty message.
    for (size_t n = 0; n <= data.size(); ++n) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        for (const Algorithm& a : used) {
            std::string expected;
            words >> expected;
            EXPECT_EQ(a.wholeBuffer(data.substr(0, n)), expected) << a.name << " of " << n;
        }
    }
}

// Each SHA-512 kernel this processor can run, given a whole padded message in one call, against
// hashlib: messages of 0 to 8 blocks and a byte either side of each block end and of the
// padding's edge (111 and 112 bytes into a block), so that every count of blocks from 1 to 9
// meets the kernel at once: pairs, the next pair's schedule made beside the rounds, an odd
// last block.
TEST_F(DigestOracle, EverySha512KernelMatchesHashlibAroundTheBlockEnds) {
    using namespace crypto_detail;
    // The one byte beyond eight blocks lets the loop below also test the length just past the last
    // block end, 1025.
    const std::string data = RandomBytes(8 * 128 + 1, 91);
    const std::string path = folder_.Write("prefixes", data);
    std::vector<std::string> command = {"python3", "-c",
                                        "import hashlib, sys\nd = open(sys.argv[1], 'rb').read()\n"
                                        "for n in sys.argv[2:]:\n"
                                        "    print(hashlib.sha512(d[:int(n)]).hexdigest())\n",
                                        path};
    std::vector<size_t> lengths;
    // For end = 0 the subtractions wrap round to huge unsigned values, which the size check then
    // drops, leaving lengths 0 and 1. For end = 128 the five lengths are 111, 112, 127, 128 and
    // 129.
    for (size_t end = 0; end <= data.size(); end += 128)
        for (size_t length : {end - 17, end - 16, end - 1, end, end + 1})
            if (length <= data.size()) {
                lengths.push_back(length);
                command.push_back(std::to_string(length));
            }
    const std::vector<std::string> expected = ToolDigests(command, 128);
    // Checked before expected is indexed by the position of each length.
    ASSERT_EQ(expected.size(), lengths.size());

    const CpuFeatures& cpu = GetCpuFeatures();
    // The AVX-512 kernel is tried only where these three features are present too, not on avx512vl
    // alone.
    const bool vectors = cpu.avx2 && cpu.bmi1 && cpu.bmi2;
    const struct {
        const char* name;
        bool available;
        void (*compress)(TBlockHashContext&, const uint8_t*, size_t);
    } kernels[] = {{"portable", true, Sha512BlocksPortable},
                   {"AVX2", vectors, Sha512BlocksAvx2},
                   {"AVX-512", vectors && cpu.avx512vl, Sha512BlocksAvx512}};
    for (size_t i = 0; i < lengths.size(); ++i) {
        // The padding by hand: the end bit, zeros, the bit count in the last 16 bytes.
        std::string padded = data.substr(0, lengths[i]) + '\x80';
        // Rounds up to whole 128-byte blocks with room for the 16-byte count, and resize fills the
        // gap with zeros. Length 111 is 112 with the end bit, and (112 + 143) / 128 is 1 block;
        // length 112 gives (113 + 143) / 128, so 2 blocks.
        padded.resize((padded.size() + 16 + 127) / 128 * 128);
        // The count is written from the last byte backwards, most significant byte first. Length
        // 1025 is 8200 bits or 0x2008, so the message ends in 20 08. Eight bytes are enough here;
        // the upper eight of the field stay zero.
        for (size_t k = 0; k < 8; ++k)
            padded[padded.size() - 1 - k] = static_cast<char>((lengths[i] * 8) >> (8 * k));
        for (const auto& kernel : kernels) {
            if (!kernel.available) continue;
            THashContext context;
            // Start is needed only for the initial state. The kernel then works directly on the
            // block context, past the buffering and padding of the ordinary feed and finish, which
            // is why the test pads the message and reads out the state itself.
            Sha512Start(context);
            kernel.compress(context.block, reinterpret_cast<const uint8_t*>(padded.data()),
                            padded.size() / 128);
            uint8_t digest[64];
            // SHA-512 writes each state word with its highest byte first: k = 0 shifts by 56 and k
            // = 7 by 0.
            for (size_t w = 0; w < 8; ++w)
                for (size_t k = 0; k < 8; ++k)
                    digest[8 * w + k] =
                        static_cast<uint8_t>(context.block.state.w64[w] >> (56 - 8 * k));
            EXPECT_EQ(Hex(digest, 64), expected[i]) << kernel.name << " of " << lengths[i];
        }
    }
}

// A message that ends in 1 to 7 bits, against Perl's Digest::SHA, which hashes bit strings: the
// end-of-message bit, the bit count and the spill into another block at every padding edge.
TEST_F(DigestOracle, FinishBitsOfPartialLastBytesMatchesPerl) {
    // The longest case has 128 whole bytes and takes its partial byte from index 128, so 130 bytes
    // are enough.
    const std::string data = RandomBytes(130, 31);
    struct Case {
        size_t bytes;
        int bits;
    };
    std::vector<Case> cases;
    std::vector<std::string> arguments = {"perl", "-MDigest::SHA", "-e",
                                          "for my $m (@ARGV) { print join(' ', map { "
                                          "Digest::SHA->new($_)->add_bits($m)->hexdigest } "
                                          "(1, 256, 512)), \"\\n\" }"};
    // The end bit fits into the partial byte itself. With 55 whole bytes the message takes 56, and
    // the 8-byte count still fits a 64-byte block; with 56 it spills into another. For SHA-512,
    // with its 16-byte count and 128-byte blocks, the same step lies between 111 and 112.
    for (size_t bytes : {0u, 1u, 54u, 55u, 56u, 63u, 64u, 110u, 111u, 112u, 119u, 127u, 128u})
        for (int bits = 1; bits <= 7; ++bits) {
            cases.push_back({bytes, bits});
            std::string text;
            // Writes the message as the text of 0 and 1 that add_bits reads, highest bit first.
            // Whole bytes run down to bit 0, the partial one only to bit 8 - bits: with 3 bits
            // these are bits 7, 6 and 5.
            for (size_t i = 0; i <= bytes; ++i)
                for (int b = 7; b >= (i < bytes ? 0 : 8 - bits); --b)
                    text += ((static_cast<uint8_t>(data[i]) >> b) & 1) ? '1' : '0';
            arguments.push_back(text);
        }
    platform::ProcessOutcome run = platform::RunAndCapture(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    struct Hash {
        void (*start)(THashContext&);
        void (*feed)(THashContext&, const void*, int32_t);
        void (*finishBits)(THashContext&, THashDigest&, uint8_t, int32_t);
        size_t length;
    };
    // The order must follow the (1, 256, 512) of the Perl script, whose three digests stand on one
    // line in that order.
    const Hash hashes[] = {{Sha1Start, Sha1FeedLong, Sha1FinishBits, 20},
                           {Sha256Start, Sha256FeedLong, Sha256FinishBits, 32},
                           {Sha512Start, Sha512FeedLong, Sha512FinishBits, 64}};
    std::istringstream lines(run.output);
    for (const Case& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        for (const Hash& h : hashes) {
            THashContext context;
            // One digest type serves all three hashes, so only the first h.length bytes are
            // compared.
            THashDigest digest{};
            h.start(context);
            h.feed(context, data.data(), static_cast<int32_t>(c.bytes));
            // The bits below the message bits are not part of it.
            const uint8_t last = static_cast<uint8_t>(data[c.bytes]);
            // The unused low bits are set to ones on purpose. With 3 bits, 0xFF >> 3 is 0x1F, so
            // the low five are all set; if finishBits let them into the hash, the digest would
            // differ from Perl's.
            h.finishBits(context, digest, static_cast<uint8_t>(last | (0xFF >> c.bits)), c.bits);
            std::string expected;
            words >> expected;
            EXPECT_EQ(Hex(digest.data(), h.length), expected)
                << h.length << "-byte digest of " << c.bytes << " bytes and " << c.bits << " bits";
        }
    }
}

// Past 512 MiB the message bit count no longer fits 32 bits: the carry into the upper words.
TEST_F(DigestOracle, BitCountCarryOfSha512AndWhirlpoolOnASparseFile) {
    const std::string path = folder_ / "sparse";
    {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // 512 MiB are exactly 2^32 bits, and the 4099 bytes on top bring the count to 2^32 +
        // 32792. They also leave 3 bytes after the last full block, whether it is 64 or 128 bytes
        // long.
        const off_t size = (off_t{512} << 20) + 4099;
        // Writing only the last four bytes sets the file size; the hole before them reads as zeros
        // and takes up next to no disk space.
        ASSERT_EQ(::pwrite(fd, "tail", 4, size - 4), 4);
        ::close(fd);
    }
    for (const Algorithm& a : AllAlgorithms()) {
        if (a.name != "SHA-512" && a.name != "Whirlpool") continue;
        // The file path holds one block at a time, so the half gigabyte never has to be in memory
        // here.
        EXPECT_EQ(a.fileInBlocks(path), ToolDigest(a.reference({path}), 2 * a.length)) << a.name;
    }
}

// The eDonkey rule on files, checked with openssl's MD4 of each chunk and of the digest list.
TEST_F(DigestOracle, EdonkeyOfFilesAroundTheChunkSize) {
    const std::string data = RandomBytes(2 * kEd2kChunkSize, 5);
    // The content goes through a file because openssl is given a path. The digest is returned as
    // hex text, so writing the same file name again later does not affect it.
    auto opensslMd4 = [&](const std::string& bytes, const std::string& name) {
        const std::string path = folder_.Write(name, bytes);
        auto command = kLegacy;
        command.insert(command.end(), {"-md4", path});
        return ToolDigest(command, 32);
    };
    // The outer MD4 runs over the raw 16-byte digests joined together, not over their hex text, so
    // each pair of digits is turned back into one byte.
    auto unhex = [](const std::string& hex) {
        std::string bytes;
        for (size_t i = 0; i < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    };
    const std::string chunk1 = opensslMd4(data.substr(0, kEd2kChunkSize), "chunk1");
    const std::string chunk2 = opensslMd4(data.substr(kEd2kChunkSize), "chunk2");
    // The second chunk of a file that is one byte longer than a chunk: just that byte.
    const std::string oneByte = opensslMd4(data.substr(kEd2kChunkSize, 1), "byte");
    // The digest of an empty chunk, which one of the two forms of the rule adds to the list when
    // the size is an exact multiple of the chunk size.
    const std::string empty = opensslMd4("", "nothing");

    // first is the result without the empty chunk at the end, second the one with it; differ says
    // whether the size makes them disagree.
    struct Case {
        size_t size;
        bool differ;
        std::string first, second;
    };
    // With exactly one chunk, first is the plain MD4 of that chunk and no list is hashed, while
    // second hashes a list of two digests. One byte more gives a real second chunk and both forms
    // agree. With two full chunks they part again, with lists of two and three digests.
    const Case cases[] = {
        {kEd2kChunkSize, true, chunk1, opensslMd4(unhex(chunk1 + empty), "list1")},
        {kEd2kChunkSize + 1, false, opensslMd4(unhex(chunk1 + oneByte), "list2"),
         opensslMd4(unhex(chunk1 + oneByte), "list2")},
        {2 * kEd2kChunkSize, true, opensslMd4(unhex(chunk1 + chunk2), "list3"),
         opensslMd4(unhex(chunk1 + chunk2 + empty), "list4")},
    };
    for (const Case& c : cases) {
        const std::string path =
            folder_.Write("file" + std::to_string(c.size), data.substr(0, c.size));
        TEd2kContext context;
        Ed2kStart(context);
        // Blocks of 32767 bytes are fed without regard to the chunks, so Ed2kFeed has to split a
        // block itself wherever a chunk ends inside it.
        ReadInBlocks(path, [&](const uint8_t* p, size_t n) { Ed2kFeed(context, p, uint16_t(n)); });
        TEd2kResult result;
        Ed2kFinish(context, result);
        EXPECT_EQ(result.differ, c.differ) << c.size;
        EXPECT_EQ(Hex(result.first.data(), 16), c.first) << c.size;
        EXPECT_EQ(Hex(result.second.data(), 16), c.second) << c.size;
    }
}

} // namespace digest_oracle_tests
