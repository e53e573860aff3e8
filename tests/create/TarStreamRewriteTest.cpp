// A changed TAR compressed again into the compressed TAR it came from, with the real tools: the
// archive is replaced whole, by its own kind of stream, keeping its permissions, and only once
// the new file gives back the TAR's bytes; otherwise it is left as it was, with words.
#include "create/TarStreamRewrite.h"

#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tar_stream_rewrite_tests {

namespace {

namespace fs = std::filesystem;
using create::TarStream;

ToolLocations BuiltTools() {
    ToolLocations tools;
    tools.BinFolder = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
    return tools;
}

// A kind of compressed TAR as tar makes it through filter.
struct Kind {
    const char* what;
    const char* name;
    const char* filter;
    TarStream stream;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

const Kind kKinds[] = {
    {"gzip", "t.tar.gz", "gzip", TarStream::Gzip},
    {"bzip2", "t.tbz2", "bzip2", TarStream::Bzip2},
    {"xz", "t.txz", "xz", TarStream::Xz},
    {"zstd", "t.tar.zst", "zstd", TarStream::Zstd},
    {"brotli", "t.tar.br", "brotli", TarStream::Brotli},
    {"lzip", "t.tlz", "lzip", TarStream::Lzip},
    {"compress", "t.tar.Z", "compress", TarStream::Compress},
    {"compress short", "t.taz", "compress", TarStream::Compress},
    {"lzma", "t.tar.lzma", "xz --format=lzma", TarStream::Lzma},
};

class TarStreamRewrite : public ::testing::Test {
protected:
    void SetUp() override {
        Write("a.txt", "alpha\n");
        Write("new.txt", "new\n");
        fs::create_directories(folder);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(tmp.path() + name, std::ios::binary) << text;
    }
    void Tar(std::vector<std::string> words, const std::string& filter) {
        words.insert(words.begin(), "tar");
        if (!filter.empty()) words.insert(words.begin() + 1, {"-I", filter});
        const auto run = platform::RunAndCapture(words, {}, tmp.path());
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    std::set<std::string> Entries(const std::string& archive, const std::string& filter) {
        const auto run = platform::RunAndCapture({"tar", "-I", filter, "-tf", archive});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::set<std::string> entries;
        std::string line;
        for (char c : run.output)
            if (c == '\n') {
                entries.insert(line);
                line.clear();
            } else {
                line += c;
            }
        return entries;
    }
    // The archive of kind holding a.txt, and the changed TAR holding a.txt and new.txt.
    std::string MakeArchive(const Kind& kind) {
        const std::string archive = folder + kind.name;
        Tar({"-cf", archive, "a.txt"}, kind.filter);
        Tar({"-cf", tar, "a.txt", "new.txt"}, "");
        return archive;
    }

    testing_support::TempFolder tmp;
    std::string folder = tmp.path() + "w/";
    std::string tar = tmp.path() + "stage.tar";
};

class EveryKind : public TarStreamRewrite, public ::testing::WithParamInterface<Kind> {};

TEST_P(EveryKind, TheArchiveIsReplacedByItsOwnKindKeepingItsPermissions) {
    const Kind& kind = GetParam();
    const std::string archive = MakeArchive(kind);
    ASSERT_EQ(::chmod(archive.c_str(), 0640), 0);
    ASSERT_EQ(create::TarStreamOf(archive), kind.stream);
    EXPECT_EQ(create::WhyTarStreamCannotBeWritten(archive, BuiltTools()), "");
    const std::string why = create::ReplaceWithCompressedTar(
        archive, tar, create::ArchiveStateText(archive), BuiltTools(), {});
    ASSERT_EQ(why, "");
    EXPECT_EQ(create::TarStreamOf(archive), kind.stream);
    EXPECT_EQ(Entries(archive, kind.filter), (std::set<std::string>{"a.txt", "new.txt"}));
    struct stat info {};
    ASSERT_EQ(::stat(archive.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing else is left beside it.
    EXPECT_EQ(testing_support::TreeSnapshot(folder).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(kKinds),
                         testing_support::CaseName<Kind>);

// Kinds whose program is missing from the tool folder, and a file whose first bytes are no stream
// its name says (a plain TAR named .tar.gz), are refused in words; the archive is left as it was.
// (A stream of another kind than its name says is written as the kind its bytes are.)
TEST_F(TarStreamRewrite, KindsThatCannotBeWrittenAreRefused) {
    Tar({"-cf", tar, "a.txt"}, "");
    ToolLocations without;
    without.BinFolder = tmp.path() + "empty-bin/";
    fs::create_directories(without.BinFolder);
    struct Case {
        const char* name;
        const char* filter;
        ToolLocations tools;
        std::string words;
    };
    const Case cases[] = {
        {"t.tar.Z", "compress", without,
         "the program that writes its compress (.Z) stream, " + without.BinFolder +
             "compress/compress, cannot be started"},
        {"t.tar.lzma", "xz --format=lzma", without,
         "the program that writes its lzma stream, " + without.BinFolder +
             "xz/xz, cannot be started"},
        {"t.tar.gz", "", BuiltTools(), "its first bytes are not the stream its name says"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = folder + c.name;
        Tar({"-cf", archive, "a.txt"}, c.filter);
        const std::string before = testing_support::ReadWholeFile(archive);
        EXPECT_NE(create::WhyTarStreamCannotBeWritten(archive, c.tools).find(c.words),
                  std::string::npos)
            << create::WhyTarStreamCannotBeWritten(archive, c.tools);
        EXPECT_NE(create::ReplaceWithCompressedTar(archive, tar, create::ArchiveStateText(archive),
                                                   c.tools, {})
                      .find(c.words),
                  std::string::npos);
        EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
        fs::remove(archive);
    }
}

// An archive written by anyone since its TAR was taken is never replaced.
TEST_F(TarStreamRewrite, AnArchiveWrittenSinceIsLeftAsItIs) {
    const std::string archive = MakeArchive(kKinds[0]);
    const std::string state = create::ArchiveStateText(archive);
    Tar({"-cf", archive, "new.txt"}, "gzip");
    const std::string before = testing_support::ReadWholeFile(archive);
    EXPECT_NE(create::ReplaceWithCompressedTar(archive, tar, state, BuiltTools(), {})
                  .find("written by another program since it was opened"),
              std::string::npos);
    EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
    EXPECT_EQ(testing_support::TreeSnapshot(folder).size(), 1u);
}

// A tool that ends with 0 without writing the stream: what it wrote is checked, found not whole,
// and removed; the archive stays.
TEST_F(TarStreamRewrite, AToolsExitCodeIsNoProof) {
    const std::string archive = MakeArchive(kKinds[3]);
    const std::string before = testing_support::ReadWholeFile(archive);
    ToolLocations fake;
    fake.BinFolder = tmp.path() + "bin/";
    fs::create_directories(fake.BinFolder + "zstd");
    testing_support::WriteFakeProgram(fake.BinFolder + "zstd/zstd", "echo not a stream\n");
    const std::string why =
        create::ReplaceWithCompressedTar(archive, tar, create::ArchiveStateText(archive), fake, {});
    EXPECT_NE(why.find("was not whole"), std::string::npos) << why;
    EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
    EXPECT_EQ(testing_support::TreeSnapshot(folder).size(), 1u);
}

} // namespace

} // namespace tar_stream_rewrite_tests
