// Room for the program's own copy of a compressed TAR's TAR, checked from outside: that copy is
// bulk data, kept in the user's cache folder on a disk, never in the runtime folder (a small RAM
// disk of the session), and never taking the room of the files an extraction delivers. Where no
// folder has room for it, the TAR is read from its stream, said with the room it lacked.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace stage_room_program_tests {

namespace {

namespace fs = std::filesystem;

struct Form {
    const char* extension;
    std::vector<std::string> compress; // run in the archive's folder, from R.tar
};

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.extension;
}

const Form kZstd{"tar.zst", {"zstd", "-q", "-1", "-k", "R.tar"}};
const Form kGzip{"tar.gz", {"gzip", "-1", "-k", "R.tar"}};
const Form kBzip2{"tar.bz2", {"bzip2", "-1", "-k", "R.tar"}};

// The name of a form in a test's name: "tar_zst".
std::string NameOf(const Form& form) {
    std::string name = form.extension;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// What a run left in a folder: each file by its size and a digest of its bytes, each folder.
std::map<std::string, std::string> Delivered(const std::string& folder) {
    std::map<std::string, std::string> items;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (!it->is_regular_file(ignored)) {
            items[name] = "folder";
            continue;
        }
        const std::string bytes = app_test::ReadText(it->path().string());
        uint64_t digest = 14695981039346656037ull; // FNV-1a
        for (const unsigned char byte : bytes)
            digest = (digest ^ byte) * 1099511628211ull;
        std::ostringstream text;
        text << bytes.size() << " bytes, digest " << std::hex << digest;
        items[name] = text.str();
    }
    return items;
}

// A runtime folder on a RAM disk of 32 MB, as a systemd desktop gives a small session.
class SmallRuntime {
public:
    SmallRuntime() : disk_("32m") {
        if (!disk_.Mounted()) return;
        fs::create_directories(folder());
        ::chmod(folder().c_str(), 0700);
    }
    bool Mounted() const { return disk_.Mounted(); }
    std::string folder() const { return disk_.path() + "run"; }
    uint64_t FreeBytes() const { return disk_.FreeBytes(); }

private:
    testing_support::SmallTmpfs disk_;
};

class StageRoom : public app_test::ScratchUserFolder {
protected:
    // R.tar of a file of 40 MB that does not compress and a small one, and its form, in dir.
    std::string MakeArchive(const Form& form) {
        testing_support::WriteScratchTree(
            dir + "src/",
            {{"big.bin", testing_support::RandomBytes(40000000, 21)}, {"small.txt", "small\n"}});
        Tool({"tar", "-cf", dir + "R.tar", "big.bin", "small.txt"}, dir + "src");
        if (!form.compress.empty()) Tool(form.compress, dir);
        return dir + "R." + form.extension;
    }
};

// Test or list of a compressed TAR whose TAR is larger than the runtime folder's RAM disk.
class StageOutsideTheRuntimeFolder
    : public StageRoom,
      public ::testing::WithParamInterface<std::tuple<Form, const char*>> {};

// The run ends well by itself, as the plain TAR's does, and the runtime folder keeps its room:
// the TAR is staged in the cache folder.
TEST_P(StageOutsideTheRuntimeFolder, TestAndListEndWell) {
    const auto& [form, word] = GetParam();
    SmallRuntime runtime;
    if (!runtime.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    const std::string archive = MakeArchive(form);
    for (const std::string& input : {dir + "R.tar", archive}) {
        SCOPED_TRACE(input);
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {word, input},
                                .folder = dir,
                                .environment = {{"XDG_RUNTIME_DIR", runtime.folder()}}});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("tessaro: "), std::string::npos) << ended.errors;
    }
    EXPECT_GT(runtime.FreeBytes(), 30u << 20);
    // The cache folder is the user's alone.
    struct stat info {};
    ASSERT_EQ(::lstat((user.root().path() + "cache/tessaro").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(Forms, StageOutsideTheRuntimeFolder,
                         ::testing::Combine(::testing::Values(kZstd, kBzip2),
                                            ::testing::Values("-ext2test", "-ext2list")),
                         [](const ::testing::TestParamInfo<std::tuple<Form, const char*>>& info) {
                             return NameOf(std::get<0>(info.param)) + "_" +
                                    (std::get<1>(info.param) + 5);
                         });

// Extraction of a compressed TAR of 40 MB onto a disk of 64 MB, which holds the plain TAR's files
// but not the TAR beside them; the cache folder on a disk with room, or on a RAM disk without.
class StageBesideTheOutput : public StageRoom,
                             public ::testing::WithParamInterface<std::tuple<Form, bool>> {};

// The compressed TAR ends as its plain TAR does: the same code and the same files, the user's own
// file kept. With room in the cache folder nothing is said; without, the stream is read, said
// with the room it lacked (a size the archive gives) or where its copy was given up and at how
// much (brotli, bzip2: no size given), and nothing of the copy is left.
TEST_P(StageBesideTheOutput, EndsAsThePlainTar) {
    const auto& [form, roomyCache] = GetParam();
    testing_support::SmallTmpfs output("64m");
    testing_support::SmallTmpfs smallCache("32m");
    if (!output.Mounted() || !smallCache.Mounted())
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    const std::string archive = MakeArchive(form);
    const std::string cache = roomyCache ? user.root().path() + "cache/" : smallCache.path();
    testing_support::WriteScratchFile(output.path() + "keep.txt", "the user's own\n");
    const auto extract = [&](const std::string& input, const std::string& steps) {
        fs::create_directories(output.path() + "o");
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {"-ext2to", input},
                                .folder = dir,
                                .steps = "file " + output.path() + "o; " + steps,
                                .environment = {{"XDG_CACHE_HOME", cache}}});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
        return ended;
    };
    const app_test::ProgramEnd plain = extract(dir + "R.tar", "");
    ASSERT_EQ(plain.code, 0) << plain.errors;
    const auto expected = Delivered(output.path() + "o");
    ASSERT_EQ(expected, Delivered(dir + "src"));
    fs::remove_all(output.path() + "o");

    const app_test::ProgramEnd ended =
        extract(archive, roomyCache ? "" : "waitfor FormDlg/bok; click bok");
    EXPECT_EQ(ended.code, plain.code) << ended.errors;
    EXPECT_EQ(Delivered(output.path() + "o"), expected);
    EXPECT_EQ(app_test::ReadText(output.path() + "keep.txt"), "the user's own\n");
    std::string said;
    for (const std::string& line : app_test::Split(ended.errors, '\n'))
        if (line.rfind("dialog: Warning", 0) == 0) said += line;
    if (roomyCache) {
        EXPECT_EQ(said, "") << ended.errors;
    } else {
        EXPECT_NE(said.find("Read as a stream, without the program's copy of its TAR"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(archive), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(form.extension) == "tar.bz2"
                                ? "the copy in " + cache + "tessaro/"
                                : "its TAR takes 40007680 bytes: "),
                  std::string::npos)
            << said;
    }
    for (const auto& [name, item] : Delivered(cache + "tessaro"))
        EXPECT_EQ(item, "folder") << name;
}

INSTANTIATE_TEST_SUITE_P(Forms, StageBesideTheOutput,
                         ::testing::Combine(::testing::Values(kZstd, kGzip, kBzip2),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Form, bool>>& info) {
                             return NameOf(std::get<0>(info.param)) + (std::get<1>(info.param)
                                                                           ? "_RoomInTheCache"
                                                                           : "_NoRoomAnywhere");
                         });

// The task window of a test that ended well says no state of a running tool: its state line is
// empty, whether or not the window read the tool's state while it ran.
TEST_F(StageRoom, FinishedTaskSaysNoRunningState) {
    const std::string archive = MakeArchive(kZstd);
    const std::string dump = dir + "dump.txt";
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2test", archive},
         .folder = dir,
         .steps = "waitfor FormGwrap/ButtonOK; dump " + dump + "; click FormGwrap/ButtonOK"});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    const std::vector<std::string> state =
        app_test::DumpLine(app_test::ReadText(dump), "FormGwrap/l6");
    ASSERT_GT(state.size(), 8u);
    EXPECT_EQ(state[8], "");
    const std::vector<std::string> title =
        app_test::DumpLine(app_test::ReadText(dump), "FormGwrap");
    ASSERT_GT(title.size(), 8u);
    EXPECT_EQ(title[8].rfind("Done", 0), 0u) << title[8];
}

// A one-shot run without a screen and without anyone to answer, refused for want of room before
// its tool runs (zpaq's files do not fit beside their archive): it ends by itself with its code,
// its message on the error stream, as a failed task window's end does.
TEST_F(StageRoom, OneShotRefusedForRoomEndsWithItsCode) {
    testing_support::SmallTmpfs disk("5m");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    testing_support::WriteScratchFile(dir + "src/big.bin",
                                      testing_support::RandomBytes(3000000, 22));
    Tool({"zpaq", "a", disk.path() + "z.zpaq", "big.bin", "-method", "0"}, dir + "src");
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2here_", disk.path() + "z.zpaq"}, .folder = dir, .limitSeconds = 30});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(ended.errors.find("tessaro: Warning: Not extracted, no room for its files: " +
                                disk.path() + "z.zpaq"),
              std::string::npos)
        << ended.errors;
    EXPECT_FALSE(fs::exists(disk.path() + "big.bin"));
}

} // namespace

} // namespace stage_room_program_tests
