// A changed TAR compressed again into the compressed TAR it came from, with the real tools: the
// archive is replaced whole, by its own kind of stream, keeping its permissions, and only once
// the new file gives back the TAR's bytes; otherwise it is left as it was, with words.
#include "create/TarStreamRewrite.h"

#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// What a change written straight into archive starts from.
create::TarWriteThrough ThroughOf(const std::string& archive) {
    create::TarWriteThrough through;
    through.archive = archive;
    through.archiveState = create::ArchiveStateText(archive);
    through.tools = BuiltTools();
    return through;
}

create::TarEntryChange Removed(const std::string& name) {
    create::TarEntryChange change;
    change.removed = {name};
    return change;
}

create::TarEntryChange Added(const std::string& source, const std::string& name) {
    create::TarEntryChange change;
    change.added = {{source, name}};
    return change;
}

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
    // Text that compresses as logs do: lines of words from a small vocabulary.
    void WriteLog(const std::string& name, int lines) {
        std::ofstream out(tmp.path() + name, std::ios::binary);
        uint32_t seed = 7;
        const char* words[] = {"alpha", "beta", "gamma", "delta", "error", "info", "request",
                               "done",  "user", "id",    "time",  "ok",    "path", "/var/log"};
        for (int line = 0; line < lines; ++line) {
            out << line << ' ';
            for (int w = 0; w < 6; ++w) {
                seed = seed * 1103515245u + 12345u;
                out << words[(seed >> 16) % 14] << ' ';
            }
            out << '\n';
        }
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

// A staged TAR's change written straight into its archive: the members go into each kind's
// compressor through a pipe, the stage is made again from what the new archive gives back, and
// the archive is replaced keeping its permissions, with nothing left beside it.
TEST_P(EveryKind, AChangeIsWrittenStraightIntoTheArchive) {
    const Kind& kind = GetParam();
    const std::string archive = folder + kind.name;
    Tar({"-cf", archive, "a.txt"}, kind.filter);
    Tar({"-cf", tar, "a.txt"}, "");
    ASSERT_EQ(::chmod(archive.c_str(), 0640), 0);
    create::TarWriteThrough through = ThroughOf(archive);
    std::string readBackOf;
    const std::string why = create::WriteTarChangeThrough(
        tar, Added(tmp.path() + "new.txt", "new.txt"), through, [&](const std::string& stage) {
            readBackOf = stage;
            return std::string();
        });
    ASSERT_EQ(why, "");
    EXPECT_TRUE(through.written);
    EXPECT_FALSE(through.stageLost);
    EXPECT_EQ(readBackOf, tar);
    EXPECT_EQ(create::TarStreamOf(archive), kind.stream);
    EXPECT_EQ(Entries(archive, kind.filter), (std::set<std::string>{"a.txt", "new.txt"}));
    // The stage is the TAR the archive gives back.
    const auto expanded =
        platform::RunAndCapture({"sh", "-c", std::string(kind.filter) + " -dc < \"$0\"", archive});
    EXPECT_EQ(expanded.output, testing_support::ReadWholeFile(tar));
    struct stat info {};
    ASSERT_EQ(::stat(archive.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(testing_support::TreeSnapshot(folder).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(kKinds),
                         testing_support::CaseName<Kind>);

// Where a change written straight through fails, the archive is left byte for byte as it was
// and nothing stays beside it: before the stage is given up (a name no entry has) the stage is
// as it was; after it (the read-back refuses) the caller is told the stage went.
TEST_F(TarStreamRewrite, AChangeWrittenStraightThroughThatFailsLeavesTheArchive) {
    const std::string archive = folder + "t.tar.xz";
    Tar({"-cf", archive, "a.txt"}, "xz");
    Tar({"-cf", tar, "a.txt"}, "");
    const std::string before = testing_support::ReadWholeFile(archive);
    const std::string stageBefore = testing_support::ReadWholeFile(tar);
    struct Case {
        const char* what;
        create::TarEntryChange change;
        const char* refusal; // the read-back's words; nullptr: it holds the change
        const char* said;
        bool stageLost;
    };
    const Case cases[] = {
        {"no such entry", Removed("missing.txt"), nullptr, "no entry of it is named", false},
        {"read back refused", Removed("a.txt"), "not as asked", "not as asked", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        create::TarWriteThrough through = ThroughOf(archive);
        const std::string why =
            create::WriteTarChangeThrough(tar, c.change, through, [&](const std::string&) {
                return std::string(c.refusal ? c.refusal : "");
            });
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
        EXPECT_FALSE(through.written);
        EXPECT_EQ(through.stageLost, c.stageLost);
        if (!c.stageLost) {
            EXPECT_EQ(testing_support::ReadWholeFile(tar), stageBefore);
        }
        EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
        EXPECT_EQ(testing_support::TreeSnapshot(folder).size(), 1u);
    }
}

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

// The level an archive was written at, read from its first bytes as the real tools write them
// (through a pipe, as tar runs them); where the header does not tell, no level.
TEST_F(TarStreamRewrite, TheLevelIsReadFromTheStreamsHeader) {
    Write("text.txt", std::string(300000, 'x'));
    struct Case {
        const char* filter; // run as "FILTER < text.txt"
        TarStream stream;
        int level;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"gzip -9", TarStream::Gzip, 9, {}},
        {"gzip -1", TarStream::Gzip, 1, {}},
        {"gzip", TarStream::Gzip, -1, {}},
        {"pigz -9", TarStream::Gzip, 9, {}},
        {"bzip2 -3", TarStream::Bzip2, 3, {}},
        {"bzip2", TarStream::Bzip2, 9, {}},
        {"xz -1", TarStream::Xz, 1, {}},
        {"xz -9", TarStream::Xz, 9, {}},
        {"xz", TarStream::Xz, 6, {}},
        // Threaded: the block header carries its sizes before the filter.
        {"xz -T2 -0", TarStream::Xz, 0, {}},
        {"xz --x86 --lzma2=preset=8", TarStream::Xz, 8, {}},
        {"zstd -1", TarStream::Zstd, 1, {}},
        {"zstd", TarStream::Zstd, 3, {}},
        {"zstd -19", TarStream::Zstd, 19, {}},
        {"zstd --long=26 -3", TarStream::Zstd, 3, {"--long=26"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const std::string archive = tmp.path() + "level.stream";
        const auto run = platform::RunAndCapture(
            {"sh", "-c", std::string(c.filter) + " < text.txt > level.stream"}, {}, tmp.path());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const create::StreamLevel level = create::StreamLevelOf(c.stream, archive);
        EXPECT_EQ(level.level, c.level);
        EXPECT_EQ(level.extraWords, c.extra);
    }
    // A zstd frame of known small size carries no window, and a damaged header tells nothing.
    EXPECT_EQ(
        create::StreamLevelOfHeader(TarStream::Zstd, std::string("\x28\xb5\x2f\xfd\x24\x06", 6))
            .level,
        -1);
    EXPECT_EQ(create::StreamLevelOfHeader(TarStream::Xz, std::string("\xfd"
                                                                     "7zXZ",
                                                                     5))
                  .level,
              -1);
}

// Each kind is written by the program here that uses every core: pigz, lbzip2, xz and zstd with
// their threads, which the setup installs.
TEST_F(TarStreamRewrite, EveryKindIsWrittenOnEveryCore) {
    struct Case {
        TarStream stream;
        const char* program;
        const char* threads; // a word that asks for every core, where the program needs one
    };
    const Case cases[] = {
        {TarStream::Gzip, "pigz/pigz", nullptr},
        {TarStream::Bzip2, "lbzip2/lbzip2", nullptr},
        {TarStream::Xz, "xz/xz", "-T0"},
        {TarStream::Zstd, "zstd/zstd", "-T0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(create::TarStreamName(c.stream));
        for (const auto& words : {create::TarStreamCompressWords(c.stream, BuiltTools(), "x.tar"),
                                  create::TarStreamExpandWords(c.stream, BuiltTools(), "x")}) {
            ASSERT_FALSE(words.empty());
            EXPECT_EQ(words.front(), BuiltTools().BinFolder + c.program);
        }
        if (c.threads != nullptr) {
            const auto words = create::TarStreamCompressWords(c.stream, BuiltTools(), "x.tar");
            EXPECT_NE(std::find(words.begin(), words.end(), c.threads), words.end());
        }
    }
}

// A change is written at the archive's own level: a gzip -9 archive stays -9 (its XFL flag), an
// xz -9 keeps its dictionary, and a zstd -19 archive of text grows by no more than a few percent
// when a small entry goes (at the default level it would grow by far more).
TEST_F(TarStreamRewrite, TheArchiveKeepsItsLevel) {
    WriteLog("log.txt", 20000);
    Write("small.txt", "small\n");
    Tar({"-cf", tar, "log.txt"}, "");
    struct Case {
        const char* name;
        const char* filter;
        TarStream stream;
        int level;
    };
    const Case cases[] = {
        {"t.tar.gz", "gzip -9", TarStream::Gzip, 9},
        {"t.tar.xz", "xz -9", TarStream::Xz, 9},
        {"t.tar.zst", "zstd -19 -T0", TarStream::Zstd, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = folder + c.name;
        Tar({"-cf", archive, "log.txt", "small.txt"}, c.filter);
        const auto before = fs::file_size(archive);
        ASSERT_EQ(create::ReplaceWithCompressedTar(archive, tar, create::ArchiveStateText(archive),
                                                   BuiltTools(), {}),
                  "");
        EXPECT_EQ(Entries(archive, c.filter), (std::set<std::string>{"log.txt"}));
        // A zstd frame of this small a TAR, written from a file of known size, carries no window.
        if (c.stream != TarStream::Zstd) {
            EXPECT_EQ(create::StreamLevelOf(c.stream, archive).level, c.level);
        }
        if (c.stream == TarStream::Gzip) {
            EXPECT_EQ(testing_support::ReadWholeFile(archive)[8], 2);
        }
        EXPECT_LE(double(fs::file_size(archive)), 1.03 * double(before));
        fs::remove(archive);
    }
}

// A small zstd -19 archive (a few megabytes, whose frame written from a file of known size would
// carry no window) keeps its level change after change: written through a pipe, its frame tells
// the level, and after two changes it is within 2 % of what zstd -19 makes of its TAR by hand.
TEST_F(TarStreamRewrite, ASmallZstdArchiveKeepsItsLevelChangeAfterChange) {
    WriteLog("log.txt", 60000);
    Write("small.txt", "small\n");
    const std::string archive = folder + "t.tar.zst";
    Tar({"-cf", archive, "log.txt", "small.txt", "a.txt"}, "zstd -19");
    Tar({"-cf", tar, "log.txt", "small.txt", "a.txt"}, "");
    ASSERT_EQ(create::StreamLevelOf(TarStream::Zstd, archive).level, 19);
    for (const char* removed : {"small.txt", "a.txt"}) {
        SCOPED_TRACE(removed);
        create::TarWriteThrough through = ThroughOf(archive);
        ASSERT_EQ(create::WriteTarChangeThrough(tar, Removed(removed), through, {}), "");
        EXPECT_EQ(create::StreamLevelOf(TarStream::Zstd, archive).level, 19);
    }
    EXPECT_EQ(Entries(archive, "zstd"), (std::set<std::string>{"log.txt"}));
    const auto byHand = platform::RunAndCapture({"zstd", "-q", "-19", "-c", tar});
    ASSERT_EQ(byHand.exitCode, 0);
    EXPECT_LE(double(fs::file_size(archive)), 1.02 * double(byHand.output.size()));
}

} // namespace

} // namespace tar_stream_rewrite_tests
