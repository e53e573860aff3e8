// A compressed TAR read from its stream, without the program's copy of its TAR (the cache folder
// has no room for it), checked from outside: it ends as its plain TAR ends (exit code, words and
// tree), a damaged header in the middle included, said with the room the copy lacked; and the
// copy itself never takes the room the files of an extraction need: a TAR whose size its archive
// does not tell extracts wherever `tar -x` fits.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace stream_read_tar_program_tests {

namespace {

namespace fs = std::filesystem;

struct Form {
    const char* extension;
    const char* compress; // a shell line run in the archive's folder, from A.tar
};

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.extension;
}

// As tar's users make them: from a pipe, no size in the stream's header.
const Form kZstdFromPipe{"tar.zst", "zstd -q -c < A.tar > A.tar.zst"};
const Form kBzip2{"tar.bz2", "bzip2 -k A.tar"};
const Form kBrotli{"tar.br", "brotli -k A.tar"};

std::string NameOf(const Form& form) {
    std::string name = form.extension;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

class StreamRead : public app_test::ScratchUserFolder {
protected:
    // A.tar of the files in src, made by GNU tar (tarSwitches first), and its form, in folder.
    void MakeArchive(const std::string& folder, const Form& form,
                     const std::vector<std::string>& tarSwitches = {}) {
        fs::create_directories(folder);
        std::vector<std::string> words{"tar"};
        words.insert(words.end(), tarSwitches.begin(), tarSwitches.end());
        words.insert(words.end(), {"-cf", folder + "A.tar", "."});
        Tool(words, dir + "src");
        Tool({"sh", "-c", form.compress}, folder);
    }

    // One extraction or test of archive in a fresh run: its code, the lines it said on standard
    // error (the archive's name as "ARCHIVE", its folder's as "FOLDER"; the words of the stream
    // road apart) and the tree.
    struct End {
        int code = -1000;
        std::string words;
        std::string streamWords;
        std::map<std::string, std::string> tree;
    };
    End Run(const std::string& word, const std::string& archive, const std::string& cache) {
        const std::string folder = archive.substr(0, archive.rfind('/') + 1);
        const std::string name = archive.substr(folder.size());
        // The output folder is named after the archive's folder, which differs between runs.
        const std::string place = fs::path(folder).parent_path().filename().string();
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {word, archive},
                                .folder = folder,
                                .environment = {{"XDG_CACHE_HOME", cache}},
                                .limitSeconds = 90});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        End end;
        end.code = ended.code;
        for (const std::string& line : app_test::Split(ended.errors, '\n')) {
            if (line.rfind("tessaro: ", 0) != 0) continue;
            if (line.find("Read as a stream") != std::string::npos)
                end.streamWords += line + "\n";
            else
                end.words += app_test::Replaced(app_test::Replaced(line, name, "ARCHIVE"),
                                                " to " + place, " to FOLDER") +
                             "\n";
        }
        end.tree = testing_support::TreeSnapshot(folder);
        end.tree.erase(name);
        return end;
    }
};

// A small cache folder, too small for any copy of the TAR.
class NoRoomForTheCopy : public StreamRead,
                         public ::testing::WithParamInterface<std::tuple<Form, const char*>> {};

// A.tar whose fourth header's checksum does not hold: the plain TAR fails with 2 and 7-Zip's
// "Headers Error", its first entries extracted. Read from its stream (7-Zip reading a stream stops
// there as if the TAR ended, and says nothing), the compressed TAR ends the same, and says that
// it was read as a stream and why.
TEST_P(NoRoomForTheCopy, DamagedHeaderEndsAsThePlainTar) {
    const auto& [form, word] = GetParam();
    testing_support::SmallTmpfs cache("1m");
    if (!cache.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    for (int i = 1; i <= 6; ++i)
        testing_support::WriteScratchFile(dir + "src/f" + std::to_string(i) + ".bin",
                                          testing_support::RandomBytes(20000, 40 + i));
    testing_support::WriteScratchFile(dir + "made/damage.py",
                                      "import sys\n"
                                      "f = open(sys.argv[1], 'r+b')\n"
                                      "off = 0\n"
                                      "for n in range(3):\n"
                                      "    f.seek(off)\n"
                                      "    h = f.read(512)\n"
                                      "    size = int(h[124:136].strip(b'\\0 ') or b'0', 8)\n"
                                      "    off += 512 + (size + 511) // 512 * 512\n"
                                      "f.seek(off + 148)\n"
                                      "f.write(b'9999999')\n");
    const std::string made = dir + "made/";
    fs::create_directories(made);
    std::vector<std::string> tar{"tar", "-cf", made + "A.tar"};
    for (int i = 1; i <= 6; ++i)
        tar.push_back("f" + std::to_string(i) + ".bin");
    Tool(tar, dir + "src");
    Tool({"python3", made + "damage.py", made + "A.tar"}, made);
    Tool({"sh", "-c", form.compress}, made);
    for (const char* name : {"plain/A.tar", "packed/A."})
        fs::create_directories(fs::path(dir + name).parent_path());
    fs::copy_file(made + "A.tar", dir + "plain/A.tar");
    const std::string archive = dir + "packed/A." + form.extension;
    fs::copy_file(made + "A." + form.extension, archive);

    const End plain = Run(word, dir + "plain/A.tar", cache.path());
    ASSERT_EQ(plain.code, 2) << plain.words;
    ASSERT_NE(plain.words.find("Headers Error"), std::string::npos) << plain.words;
    const End packed = Run(word, archive, cache.path());
    EXPECT_EQ(packed.code, plain.code) << packed.words << packed.streamWords;
    EXPECT_EQ(packed.words, plain.words) << packed.streamWords;
    EXPECT_EQ(packed.tree, plain.tree);
    EXPECT_NE(packed.streamWords.find(cache.path()), std::string::npos) << packed.streamWords;
}

INSTANTIATE_TEST_SUITE_P(Forms, NoRoomForTheCopy,
                         ::testing::Combine(::testing::Values(kZstdFromPipe, kBzip2),
                                            ::testing::Values("-ext2here_", "-ext2test")),
                         [](const ::testing::TestParamInfo<std::tuple<Form, const char*>>& info) {
                             return NameOf(std::get<0>(info.param)) + "_" +
                                    (std::get<1>(info.param) + 5);
                         });

// A sound GNU sparse TAR (tar -S), which 7-Zip cannot read from a stream: with no room for the
// copy in the cache folder, its extraction comes back whole, as the plain TAR's does.
TEST_F(StreamRead, SparseTarExtractsAsThePlainTarWithoutRoomInTheCache) {
    testing_support::SmallTmpfs cache("1m");
    if (!cache.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    fs::create_directories(dir + "src");
    {
        std::ofstream image(dir + "src/disk.img", std::ios::binary);
        for (const auto& [at, text] : std::vector<std::pair<long, std::string>>{
                 {0, "head"}, {3000000, "middle"}, {8388000, "tail"}}) {
            image.seekp(at);
            image << text;
        }
        image.seekp((8 << 20) - 1);
        image << '\0';
    }
    for (int i = 1; i <= 3; ++i)
        testing_support::WriteScratchFile(dir + "src/f" + std::to_string(i) + ".txt",
                                          "file " + std::to_string(i) + "\n");
    MakeArchive(dir + "packed/", kZstdFromPipe, {"-S"});
    fs::create_directories(dir + "plain");
    fs::rename(dir + "packed/A.tar", dir + "plain/A.tar");
    const End plain = Run("-ext2here_", dir + "plain/A.tar", cache.path());
    ASSERT_EQ(plain.code, 0) << plain.words;
    const End packed = Run("-ext2here_", dir + "packed/A.tar.zst", cache.path());
    EXPECT_EQ(packed.code, 0) << packed.words << packed.streamWords;
    EXPECT_EQ(packed.words, plain.words);
    EXPECT_EQ(packed.tree, plain.tree);
    EXPECT_EQ(packed.tree, testing_support::TreeSnapshot(dir + "src/"));
}

// One small disk holds the cache folder, the archive and the files it extracts to: room for the
// files (as `tar -x` takes them) and the archive, not for the TAR beside them too.
class OneSmallDisk : public StreamRead, public ::testing::WithParamInterface<Form> {};

TEST_P(OneSmallDisk, ExtractsWhereTarFits) {
    const Form& form = GetParam();
    testing_support::SmallTmpfs disk("48m");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    for (int i = 1; i <= 5; ++i)
        testing_support::WriteScratchFile(dir + "src/f" + std::to_string(i) + ".bin",
                                          testing_support::RandomBytes(4000000, 60 + i));
    MakeArchive(dir + "made/", form);
    const std::string folder = disk.path() + "w/";
    fs::create_directories(folder);
    fs::copy_file(dir + "made/A." + std::string(form.extension),
                  folder + "A." + std::string(form.extension));
    // tar -x fits.
    const platform::ProcessOutcome byHand =
        platform::RunAndCapture({"tar", "-xf", dir + "made/A.tar", "-C", folder});
    ASSERT_EQ(byHand.exitCode, 0) << byHand.output;
    for (int i = 1; i <= 5; ++i)
        fs::remove(folder + "f" + std::to_string(i) + ".bin");

    const End end =
        Run("-ext2here_", folder + "A." + std::string(form.extension), disk.path() + "cache/");
    EXPECT_EQ(end.code, 0) << end.words << end.streamWords;
    EXPECT_EQ(end.words, "");
    EXPECT_EQ(end.tree, testing_support::TreeSnapshot(dir + "src/"));
    // Nothing of the copy is left.
    for (const auto& [name, item] : testing_support::TreeSnapshot(disk.path() + "cache/"))
        EXPECT_EQ(item.rfind("file", 0), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Forms, OneSmallDisk, ::testing::Values(kZstdFromPipe, kBzip2, kBrotli),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             return NameOf(info.param);
                         });

} // namespace

} // namespace stream_read_tar_program_tests
