// Runs that fail are told as failures, with the file and the reason, checked from outside on the
// started program: a TAR stage that could not read an input, an extraction whose password was
// not given, a conf.txt that cannot be read, extractions onto a disk without room or inodes.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace failures_told_program_tests {

namespace {

namespace fs = std::filesystem;

using Ended = app_test::ProgramEnd;

using app_test::kOrdinaryUser;

class FailuresTold : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        fs::create_directories(dir);
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    void Tool(const std::vector<std::string>& words) {
        const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, dir);
        ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
    }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    app_test::ScratchUser user;
    std::string dir;
};

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string LeafOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

} // namespace

// zstd of a folder streams a TAR from 7-Zip; a file of the folder that cannot be read makes
// 7-Zip end with its warning, and the archive is not made: the run is a failure, and the user
// hears that the archive was not made, which file was left out and why.
TEST_F(FailuresTold, AStreamedTarThatLeftAFileOutMakesNoArchiveAndSaysWhy) {
    Write("d/a.txt", "alpha\n");
    Write("d/secret.txt", "not for others\n");
    ASSERT_EQ(::chmod((dir + "d/secret.txt").c_str(), 0), 0);
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, kOrdinaryUser));
    const Ended ended = app_test::RunToEnd(
        {.arguments = {"-add2zstd", "d"},
         .folder = dir,
         .steps =
             "waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK; waitfor FormDlg/bok; click bok",
         .limitSeconds = 120,
         .asUser = kOrdinaryUser});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_TRUE(Holds(ended.errors, "dialog: Error: " + dir + "d.tar.zst was not made: ") &&
                Holds(ended.errors, "d/secret.txt: Permission denied"))
        << ended.errors;
    EXPECT_EQ(Names(), (std::vector<std::string>{"d"}));
}

// Extractions onto a disk that fills up, or that runs out of inodes, by every tool that says so
// in its own words: the end says the system's reason once, as an error (brotli's, lzip's,
// cabextract's and zpaq's exit code 1 is no warning of files missing or locked; 7-Zip's first try
// of a self-extracting archive as a program is no damage); each entry is delivered whole or named
// as not extracted, and what the tool wrote whole is kept (the engine's files after the one that
// did not fit). No word about a deletion nobody asked for.
TEST_F(FailuresTold, AFullDiskIsSaidOnceAsAnErrorAndEveryFileNotDeliveredIsNamed) {
    const std::string big = testing_support::RandomBytes(3000000, 31);
    const std::map<std::string, std::string> pair = {{"big.bin", big}, {"small.txt", "small\n"}};
    std::map<std::string, std::string> many;
    for (int i = 1; i <= 5; ++i) {
        many["a/f" + std::to_string(i) + ".txt"] = "f" + std::to_string(i) + "\n";
        many["b/g" + std::to_string(i) + ".txt"] = "g" + std::to_string(i) + "\n";
    }
    const std::map<std::string, std::string> kiv = {
        {"k/a.txt", "first\n"}, {"k/big.bin", big}, {"k/z.txt", "last\n"}};
    struct Case {
        const char* archive;
        std::map<std::string, std::string> entries;       // by path; each leaf is one of its own
        std::function<void(const std::string& src)> make; // writes dir + archive from src
        const char* diskSize;
        unsigned inodes;
        std::vector<std::string> keptWhole; // leaves surely delivered
    };
    const std::string kivProgram = app_test::BuildProgramFolder() + "kiv";
    const std::vector<Case> cases = {
        {"big.bin.br",
         {{"big.bin", big}},
         [this](const std::string& src) {
             Tool({"brotli", "-q", "1", "-o", dir + "big.bin.br", src + "big.bin"});
         },
         "1m",
         0,
         {}},
        {"big.bin.lz",
         {{"big.bin", big}},
         [this](const std::string& src) {
             Tool({"lzip", "-0", "-o", dir + "big.bin.lz", src + "big.bin"});
         },
         "1m",
         0,
         {}},
        {"c.cab",
         pair,
         [this](const std::string& src) {
             Tool({"gcab", "-c", "-n", dir + "c.cab", src + "big.bin", src + "small.txt"});
         },
         "1m",
         0,
         {}},
        {"s.exe",
         pair,
         [this](const std::string& src) {
             Tool({"7zz", "a", "-bd", "-sfx/usr/lib/p7zip/7zCon.sfx", dir + "s.exe",
                   src + "big.bin", src + "small.txt"});
         },
         "1m",
         0,
         {}},
        {"z.zpaq",
         many,
         [this](const std::string& src) {
             Tool({"zpaq", "a", dir + "z.zpaq", src + "a", src + "b"});
         },
         "20m",
         8,
         {}},
        {"k.kiv",
         kiv,
         [this, kivProgram](const std::string& src) {
             Tool({kivProgram, "KIV", dir + "k", "0", "KCOMPRESS2", "CRC32", "SHA3_256",
                   "RIPEMD160", "BATCH", "FROMCL", src + "k"});
         },
         "1m",
         0,
         {"a.txt", "z.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string src = dir + "src-" + c.archive + "/";
        testing_support::WriteScratchTree(src, c.entries);
        c.make(src);
        testing_support::SmallTmpfs disk(c.diskSize, c.inodes);
        if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        const std::string out = disk.path() + "o/";
        fs::create_directories(out);
        const std::string dump = dir + c.archive + "-dump.txt";
        const Ended ended =
            app_test::RunToEnd({.arguments = {"-ext2to", dir + c.archive},
                                .folder = dir,
                                .steps = "file " + out + "; waitfor FormGwrap/ButtonOK; dump " +
                                         dump + "; click FormGwrap/ButtonOK",
                                .limitSeconds = 120});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "original files will not be deleted")) << ended.errors;

        const std::string text = app_test::ReadText(dump);
        const std::vector<std::string> endLine = app_test::DumpLine(text, "FormGwrap/l6");
        const std::string end = endLine.size() > 8 ? endLine[8] : "<none>";
        EXPECT_EQ(end.rfind("2: ", 0), 0u) << end;
        EXPECT_EQ(Count(end, "No space left on device"), 1u) << end;
        EXPECT_FALSE(Holds(end, "Warning") || Holds(end, "missing or locked") ||
                     Holds(end, "damaged"))
            << end;
        std::set<std::string> named;
        for (const std::string& line : app_test::Split(text, '\n')) {
            const std::string row = "FormGwrap/StringGridReport[";
            const std::string mark = "Not extracted: ";
            if (line.rfind(row, 0) != 0) continue;
            const std::string shown = line.substr(line.find('\t') + 1);
            if (shown.rfind(mark, 0) == 0) named.insert(LeafOf(shown.substr(mark.size())));
        }
        EXPECT_TRUE(Holds(end, " - " + std::to_string(named.size()) + " item(s) not extracted"))
            << end;

        std::map<std::string, std::string> byLeaf;
        for (const auto& [path, content] : c.entries)
            byLeaf[LeafOf(path)] = content;
        std::set<std::string> delivered;
        for (const auto& item : fs::recursive_directory_iterator(out)) {
            const std::string path = item.path().string();
            EXPECT_FALSE(Holds(path, "/.qetmp") || Holds(path, "staging")) << path;
            if (!item.is_regular_file()) continue;
            const std::string leaf = LeafOf(path);
            EXPECT_TRUE(byLeaf.count(leaf) && app_test::ReadText(path) == byLeaf[leaf]) << path;
            EXPECT_EQ(named.count(leaf), 0u) << leaf << " delivered and named";
            delivered.insert(leaf);
        }
        for (const std::string& leaf : c.keptWhole)
            EXPECT_EQ(delivered.count(leaf), 1u) << leaf << " not kept";
        std::set<std::string> accounted = delivered;
        accounted.insert(named.begin(), named.end());
        std::set<std::string> leaves;
        for (const auto& entry : byLeaf)
            leaves.insert(entry.first);
        EXPECT_EQ(accounted, leaves);
    }
}

// An encrypted archive extracted beside itself, the password window cancelled: nothing is
// extracted, and both forms of the switch say so, with the archive, and end with 2.
TEST_F(FailuresTold, AnExtractionWhosePasswordWasNotGivenSaysNotExtracted) {
    Write("d/a.txt", "alpha\n");
    Tool({"7zz", "a", "-bd", "-pSECRET", "enc.7z", "d/a.txt"});
    fs::remove_all(dir + "d");
    for (const char* word : {"-ext2here", "-ext2here_"}) {
        SCOPED_TRACE(word);
        const Ended ended = app_test::RunToEnd({.arguments = {word, dir + "enc.7z"},
                                                .folder = dir,
                                                .steps = "click FormPW/ButtonPanelPWCancel",
                                                .limitSeconds = 120});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_TRUE(Holds(ended.errors,
                          "tessaro: " + std::string(word) + ": " + dir + "enc.7z: not extracted"))
            << ended.errors;
        EXPECT_EQ(Names(), (std::vector<std::string>{"enc.7z"}));
    }
}

// A folder where conf.txt should be: the program starts with its defaults and says which file
// it could not read and why (and, at the end, that the session's settings could not be saved).
TEST_F(FailuresTold, AConfTxtThatIsAFolderIsToldAtTheStart) {
    app_test::FirstRun(user);
    fs::remove(user.ConfFile());
    fs::create_directories(user.ConfFile());
    const Ended ended = app_test::RunToEnd(
        {.steps = "waitfor FormDlg/bok; click bok; close; waitfor FormDlg/bok; click bok",
         .limitSeconds = 120});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_TRUE(Holds(ended.errors, "dialog: Warning: " + user.ConfFile() +
                                        " cannot be read: it is a folder; the default settings "
                                        "are used"))
        << ended.errors;
}

} // namespace failures_told_program_tests
