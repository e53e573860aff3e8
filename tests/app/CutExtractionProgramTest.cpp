// Extractions that stop part way, checked from outside: a full disk or a killed tool leaves no
// cut file under an entry's real name, the task window's report names what was left out and its
// end counts it; a wrong password leaves no tree of folders made only for entries that failed.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/DeepFolders.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace cut_extraction_program_tests {

namespace {

namespace fs = std::filesystem;

// The steps that wait for the task window's end, dump the windows and close it.
std::string CloseReport(const std::string& dump) {
    return "waitfor FormGwrap/ButtonOK; dump " + dump + "; click FormGwrap/ButtonOK";
}

class CutExtraction : public app_test::ScratchUserFolder {
protected:
    // Writes the sources and packs them, in this order, into dir + name.
    void MakeArchive(const std::string& name, const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& switches = {}) {
        sources = files;
        std::vector<std::string> words{"7zz", "a", "-bd"};
        words.insert(words.end(), switches.begin(), switches.end());
        words.push_back(dir + name);
        for (const auto& [file, content] : files) {
            testing_support::WriteScratchFile(dir + "src/" + file, content);
            words.push_back(file);
        }
        Tool(words, dir + "src");
    }

    // What the task window's report named as not extracted, and the end's status text.
    struct Report {
        std::vector<std::string> leftOut;
        std::vector<std::string> rows; // every row, as shown
        std::string end;
    };
    Report ReadReport(const std::string& dumpFile) {
        Report report;
        const std::string dump = app_test::ReadText(dumpFile);
        const std::string row = "FormGwrap/StringGridReport[";
        for (const std::string& line : app_test::Split(dump, '\n')) {
            if (line.rfind(row, 0) != 0) continue;
            const std::string text = line.substr(line.find('\t') + 1);
            report.rows.push_back(text);
            if (text.rfind("Not extracted: ", 0) == 0)
                report.leftOut.push_back(text.substr(std::string("Not extracted: ").size()));
        }
        const std::vector<std::string> end = app_test::DumpLine(dump, "FormGwrap/l6");
        report.end = end.size() > 8 ? end[8] : "<none>";
        return report;
    }

    // Every file below folder is a whole source under its own name (keep.txt aside), and no
    // staging folder is left; returns the names delivered.
    std::vector<std::string> ExpectOnlyWholeFiles(const std::string& folder) {
        std::vector<std::string> delivered;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(folder, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            const std::string name = fs::relative(it->path(), folder).string();
            EXPECT_EQ(name.find(".qetmp"), std::string::npos) << name;
            if (!it->is_regular_file(ignored) || name == "keep.txt") continue;
            delivered.push_back(name);
            const auto source = sources.find(name);
            if (source == sources.end()) {
                ADD_FAILURE() << "not an entry: " << name;
                continue;
            }
            EXPECT_EQ(fs::file_size(it->path()), source->second.size()) << name;
            EXPECT_TRUE(app_test::ReadText(it->path().string()) == source->second) << name;
        }
        return delivered;
    }

    // The same where a tool puts the entries below a folder of its own (zpaq): every file below
    // folder is a whole source under its own leaf name; returns those names.
    std::vector<std::string> ExpectWholeFilesByName(const std::string& folder) {
        std::vector<std::string> delivered;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(folder, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            EXPECT_EQ(it->path().string().find(".qetmp"), std::string::npos) << it->path();
            if (!it->is_regular_file(ignored)) continue;
            const std::string name = it->path().filename().string();
            EXPECT_TRUE(sources.count(name) &&
                        app_test::ReadText(it->path().string()) == sources.at(name))
                << it->path();
            delivered.push_back(name);
        }
        std::sort(delivered.begin(), delivered.end());
        return delivered;
    }

    // A copy of the program whose zpaq is a stand-in: every run but an extraction ("x") goes to
    // the real one; an extraction runs the shell lines of body, which find the real zpaq in $real.
    std::string ProgramWithZpaq(const std::string& body) {
        const std::string program = app_test::CopyProgramFolder(user.root());
        fs::create_directories(program + "res/bin/zpaq");
        testing_support::WriteFakeProgram(program + "res/bin/zpaq/zpaq",
                                          "real='" + app_test::BuildProgramFolder() +
                                              "res/bin/zpaq/zpaq'\n"
                                              "[ \"$1\" = x ] || exec \"$real\" \"$@\"\n" +
                                              body);
        return program + "tessaro";
    }

    // Extracts the archive dir + archive with "-ext2to" into the folder "o" of a disk that also
    // holds the user's own keep.txt, which stays; the run fails by itself. Returns the task
    // window's report; `before` are steps before its end is awaited, `after` steps once it is
    // closed, `program` a copy's (empty: built).
    Report ExtractFailingOnto(const testing_support::SmallTmpfs& disk, const std::string& archive,
                              const std::string& program = "", const std::string& after = "",
                              const std::string& before = "") {
        std::ofstream(disk.path() + "keep.txt") << "the user's own";
        fs::create_directories(disk.path() + "o");
        const std::string dump = dir + archive + "-dump.txt";
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {"-ext2to", dir + archive},
             .folder = dir,
             .steps = "file " + disk.path() + "o; " + before + CloseReport(dump) + after,
             .program = program});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_NE(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
        EXPECT_EQ(ended.errors.find("original files will not be deleted"), std::string::npos)
            << ended.errors;
        EXPECT_EQ(app_test::ReadText(disk.path() + "keep.txt"), "the user's own");
        return ReadReport(dump);
    }

    std::map<std::string, std::string> sources;
};

// A disk that fills up during the extraction: 7-Zip stops with "No space left on device" and
// names no entry. The entry it was writing is not delivered under its name, it is named in the
// report, and so is each entry 7-Zip never reached: every entry is either delivered whole or
// named, and the end counts the named ones. The user's own file on that disk stays.
TEST_F(CutExtraction, FullDiskDeliversNoCutFile) {
    struct Case {
        const char* name;
        const char* diskSize;
        std::map<std::string, std::string> files;
        const char* surelyCut; // "" when the cut entry depends on the file system's rounding
    };
    std::map<std::string, std::string> small;
    for (int i = 1; i <= 20; ++i)
        small["f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bin"] =
            testing_support::RandomBytes(4000, uint32_t(i));
    const Case cases[] = {
        {"big",
         "5m",
         {{"big.bin", testing_support::RandomBytes(11000000, 7)}, {"small.txt", "small\n"}},
         "big.bin"},
        {"small", "64k", small, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::SmallTmpfs disk(c.diskSize);
        if (!disk.Mounted()) {
            GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        }
        std::ofstream(disk.path() + "keep.txt") << "the user's own";
        fs::create_directories(disk.path() + "o");
        MakeArchive(std::string(c.name) + ".7z", c.files);
        const std::string dump = dir + c.name + "-dump.txt";
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({{"-ext2to", dir + c.name + ".7z"},
                                dir,
                                "file " + disk.path() + "o; " + CloseReport(dump)});
        EXPECT_TRUE(ended.byItself);
        EXPECT_NE(ended.code, 0) << ended.errors;

        EXPECT_EQ(app_test::ReadText(disk.path() + "keep.txt"), "the user's own");
        const std::vector<std::string> delivered = ExpectOnlyWholeFiles(disk.path() + "o");
        const Report report = ReadReport(dump);
        ASSERT_FALSE(report.leftOut.empty());
        if (*c.surelyCut) {
            EXPECT_NE(std::find(report.leftOut.begin(), report.leftOut.end(), c.surelyCut),
                      report.leftOut.end());
        }
        for (const std::string& name : report.leftOut)
            EXPECT_EQ(std::find(delivered.begin(), delivered.end(), name), delivered.end()) << name;
        std::vector<std::string> accounted = delivered;
        accounted.insert(accounted.end(), report.leftOut.begin(), report.leftOut.end());
        std::sort(accounted.begin(), accounted.end());
        std::vector<std::string> entries;
        for (const auto& [name, content] : c.files)
            entries.push_back(name);
        EXPECT_EQ(accounted, entries);
        EXPECT_NE(report.end.find(std::to_string(report.leftOut.size()) + " item(s) not extracted"),
                  std::string::npos)
            << report.end;
    }
}

// zpaq ends with 0 ("all OK") when the disk fills up as it writes (it had room when its listing
// was checked; another writer took it meanwhile), and cabextract names the file it could not
// write by its path: neither delivers that file cut short. Each file of another size than the
// archive's listing gives is left out and named with the system's reason, the run ends as failed,
// and every entry is either delivered whole or named.
TEST_F(CutExtraction, FullDiskUnderToolsThatMissItDeliversNoCutFile) {
    // Repeated blocks: the archives stay small, the big entry does not fit.
    const std::string block = testing_support::RandomBytes(4096, 9);
    std::string big;
    while (big.size() < 11000000)
        big += block;
    sources = {{"big.bin", big}, {"small.txt", "small\n"}};
    testing_support::WriteScratchTree(dir + "src/", sources);
    Tool({"zpaq", "a", dir + "z.zpaq", "big.bin", "small.txt"}, dir + "src");
    Tool({"gcab", "-c", dir + "c.cab", "big.bin", "small.txt"}, dir + "src");
    struct Case {
        const char* archive;
        const char* diskSize;
        bool fillsAsItRuns; // a stand-in zpaq leaves 1 MB free, then runs the real one
    };
    for (const Case& c : {Case{"z.zpaq", "16m", true}, Case{"c.cab", "5m", false}}) {
        SCOPED_TRACE(c.archive);
        testing_support::SmallTmpfs disk(c.diskSize);
        if (!disk.Mounted()) {
            GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        }
        const std::string program =
            c.fillsAsItRuns ? ProgramWithZpaq("avail=$(df -B1 --output=avail '" + disk.path() +
                                              "' | tail -n 1)\n"
                                              "fallocate -l $((avail - 1048576)) '" +
                                              disk.path() + "filler'\nexec \"$real\" \"$@\"\n")
                            : std::string();
        const Report report = ExtractFailingOnto(disk, c.archive, program);
        EXPECT_NE(std::find(report.leftOut.begin(), report.leftOut.end(), "big.bin"),
                  report.leftOut.end());
        EXPECT_TRUE(std::any_of(report.rows.begin(), report.rows.end(), [](const std::string& row) {
            return row.ends_with("big.bin: No space left on device");
        })) << testing::PrintToString(report.rows);
        std::vector<std::string> accounted = report.leftOut;
        for (const std::string& name : ExpectWholeFilesByName(disk.path() + "o"))
            accounted.push_back(name);
        std::sort(accounted.begin(), accounted.end());
        EXPECT_EQ(accounted, (std::vector<std::string>{"big.bin", "small.txt"}));
        EXPECT_NE(report.end.find(std::to_string(report.leftOut.size()) + " item(s) not extracted"),
                  std::string::npos)
            << report.end;
    }
}

// zpaq writes a file's blocks from several threads at their offsets and ends with 0 ("all OK")
// when a write fails, leaving zeros in a file of its full size. Onto a disk without room for the
// archive's files it is not started: the lack of room is said first, nothing is delivered and the
// run fails. The data is random: a repeated block would be stored once and written in order.
TEST_F(CutExtraction, ZpaqOntoADiskWithoutRoomForItsFilesIsRefusedFirst) {
    testing_support::SmallTmpfs disk("4m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    }
    std::ofstream(disk.path() + "keep.txt") << "the user's own";
    fs::create_directories(disk.path() + "o");
    sources = {{"r.bin", testing_support::RandomBytes(6000000, 11)}};
    std::ofstream(dir + "src/r.bin", std::ios::binary) << sources["r.bin"];
    Tool({"zpaq", "a", dir + "m.zpaq", "r.bin", "-method", "10"}, dir + "src");

    const app_test::ProgramEnd ended =
        app_test::RunToEnd({{"-ext2to", dir + "m.zpaq"},
                            dir,
                            "file " + disk.path() + "o; waitfor FormDlg/bok; click bok"});
    EXPECT_TRUE(ended.byItself);
    EXPECT_NE(ended.code, 0) << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Warning: Not extracted, no room for its files: " + dir +
                                "m.zpaq (its files take 6000640 bytes: "), // 1,465 pages
              std::string::npos)
        << ended.errors;
    EXPECT_EQ(app_test::ReadText(disk.path() + "keep.txt"), "the user's own");
    EXPECT_EQ(ExpectOnlyWholeFiles(disk.path() + "o"), std::vector<std::string>{});
}

// zpaq seeks past the runs of zeros of the files it writes: a sparse file of 128 MB (two short
// runs of data) takes some kilobytes of the disk it is extracted to. The room check before the
// run counts what the files take there, so onto a 16 MB disk it extracts whole. So does an
// encrypted archive of it, though what its files take cannot be told before the run (its index
// cannot be read): its run goes, and the check after it judges what it wrote.
TEST_F(CutExtraction, ZpaqOfASparseFileIsNotRefusedForItsHoles) {
    testing_support::SmallTmpfs disk("16m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    }
    const std::string sparse = dir + "src/sparse.bin";
    {
        std::ofstream file(sparse, std::ios::binary);
        file.seekp(5000);
        file << "early";
        file.seekp(128 * 1024 * 1024 - 5);
        file << "lates";
    }
    const std::string key = "Zp-Sparse7";
    Tool({"zpaq", "a", dir + "plain.zpaq", "sparse.bin"}, dir + "src");
    Tool({"zpaq", "a", dir + "secret.zpaq", "sparse.bin", "-key", key}, dir + "src");
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const std::string out = disk.path() + "o/";
        fs::remove_all(out);
        fs::create_directories(out);
        const std::vector<std::string> arguments{"-ext2to",
                                                 dir + (encrypted ? "secret.zpaq" : "plain.zpaq")};
        // The key asked for, and the question about it on zpaq's command line answered.
        const std::string steps =
            "file " + out +
            (encrypted ? "; set FormPW/EditPWpass=" + key +
                             "; click FormPW/ButtonPanelPWOK; waitfor FormDlg/bok; click bok"
                       : "");

        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = arguments, .folder = dir, .steps = steps});

        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("no room"), std::string::npos) << ended.errors;
        std::vector<std::string> delivered;
        for (const auto& item : fs::recursive_directory_iterator(out))
            if (item.is_regular_file()) delivered.push_back(item.path().string());
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(fs::path(delivered[0]).filename(), "sparse.bin");
        EXPECT_EQ(platform::RunAndCapture({"cmp", sparse, delivered[0]}).exitCode, 0);
    }
}

// A file zpaq wrote at its full size with a part never written (a write that failed on a disk
// that filled up meanwhile; zpaq still ends with 0) is not delivered: it is named with the
// system's reason and the run fails, while the whole file beside it is delivered. A stand-in zpaq
// runs the real one, then leaves a hole where the middle of the file was and fills the disk
// before the file's time is set, as a disk that filled up part way leaves them.
TEST_F(CutExtraction, ZpaqFileWithAHoleIsNotDelivered) {
    testing_support::SmallTmpfs disk("8m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    }
    sources = {{"r.bin", testing_support::RandomBytes(3000000, 12)}, {"small.txt", "small\n"}};
    testing_support::WriteScratchTree(dir + "src/", sources);
    Tool({"zpaq", "a", dir + "m.zpaq", "r.bin", "small.txt"}, dir + "src");
    const std::string program =
        ProgramWithZpaq("\"$real\" \"$@\" || exit $?\n"
                        "for a in \"$@\"; do [ \"$prev\" = -to ] && out=\"$a\"; prev=\"$a\"; done\n"
                        "fallocate -p -o 1000000 -l 1000000 \"${out}r.bin\" || exit 9\n"
                        "cat /dev/zero > '" +
                        disk.path() +
                        "filler' 2>/dev/null\n"
                        // zpaq gives a file its time after its last write, a failed one too.
                        "touch -c -r \"${out}r.bin\" \"${out}r.bin\"\nexit 0\n");

    const Report report = ExtractFailingOnto(disk, "m.zpaq", program);
    EXPECT_EQ(report.leftOut, std::vector<std::string>{"r.bin"});
    EXPECT_NE(std::find(report.rows.begin(), report.rows.end(), "r.bin: No space left on device"),
              report.rows.end())
        << testing::PrintToString(report.rows);
    EXPECT_NE(report.end.find("1 item(s) not extracted"), std::string::npos) << report.end;
    EXPECT_EQ(ExpectWholeFilesByName(disk.path() + "o"), std::vector<std::string>{"small.txt"});
}

// zpaq seeks past the runs of zeros it stores: a file it writes whole holds a hole. A run on an
// archive whose later versions are damaged fails (zpaq ends with 1) and says nothing of the file
// of the first version: that file, whole with its hole, is delivered. The file of a damaged block
// that zpaq never wrote, and the one it wrote with a block missing (in its list of files it did
// not extract whole), are not: each is named.
TEST_F(CutExtraction, ZpaqFailingOnSomeFilesDeliversAWholeFileWithAHole) {
    sources = {{"gap.bin", testing_support::RandomBytes(500000, 21) + std::string(1000000, '\0') +
                               testing_support::RandomBytes(500000, 22)},
               {"other.bin", testing_support::RandomBytes(300000, 23)},
               {"split.bin", testing_support::RandomBytes(3000000, 24)}};
    testing_support::WriteScratchTree(dir + "src/", sources);
    const std::string archive = dir + "g.zpaq";
    // One version a file; the last in blocks of 1 MB, so that it spans three.
    std::vector<uint64_t> ends;
    for (const std::string name : {"gap.bin", "other.bin", "split.bin"}) {
        std::vector<std::string> words{"zpaq", "a", archive, name};
        if (name == "split.bin") words.insert(words.end(), {"-method", "10"});
        Tool(words, dir + "src");
        ends.push_back(fs::file_size(archive));
    }
    // A byte of the data of the second version flipped, and one in the middle of the third's.
    for (const uint64_t at : {ends[0] + 2000, ends[1] + (ends[2] - ends[1]) / 2}) {
        std::fstream bytes(archive, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekg(std::streamoff(at));
        const char byte = char(bytes.get() ^ 0x5a);
        bytes.seekp(std::streamoff(at));
        bytes.put(byte);
    }
    const std::string out = dir + "out/";
    fs::create_directories(out);
    const std::string dump = dir + "dump.txt";

    const app_test::ProgramEnd ended =
        app_test::RunToEnd({{"-ext2to", archive}, dir, "file " + out + "; " + CloseReport(dump)});

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_NE(ended.code, 0) << ended.errors;
    EXPECT_EQ(ExpectWholeFilesByName(out), std::vector<std::string>{"gap.bin"});
    const Report report = ReadReport(dump);
    std::vector<std::string> leftOut = report.leftOut;
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::string>{"other.bin", "split.bin"}));
    for (const std::string& row : report.rows)
        EXPECT_NE(row.rfind("gap.bin", 0), 0u) << row; // no reason given for it
    EXPECT_NE(report.end.find("2 item(s) not extracted"), std::string::npos) << report.end;
}

// Another program takes room on the disk zpaq writes to while it runs (20 MB of a 64 MB disk,
// given back at its end): less room than the hole of a file zpaq writes whole, though never
// none. No write failed: every file is delivered whole and the run ends well.
TEST_F(CutExtraction, AnotherWriterTakingRoomForAWhileWithholdsNoZpaqFile) {
    testing_support::SmallTmpfs disk("64m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    }
    sources = {{"sparse.bin", testing_support::RandomBytes(1000000, 31) +
                                  std::string(50000000, '\0') +
                                  testing_support::RandomBytes(1000000, 32)},
               {"small.txt", "small\n"}};
    testing_support::WriteScratchTree(dir + "src/", sources);
    Tool({"zpaq", "a", dir + "s.zpaq", "sparse.bin", "small.txt"}, dir + "src");
    const std::string taken = disk.path() + "taken";
    const std::string program = ProgramWithZpaq("fallocate -l 20M '" + taken +
                                                "' || exit 9\n\"$real\" \"$@\"\ncode=$?\nrm -f '" +
                                                taken + "'\nexit $code\n");
    fs::create_directories(disk.path() + "o");

    const app_test::ProgramEnd ended = app_test::RunToEnd({.arguments = {"-ext2to", dir + "s.zpaq"},
                                                           .folder = dir,
                                                           .steps = "file " + disk.path() + "o",
                                                           .program = program});

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    for (const char* said : {"dialog: Warning", "dialog: Error", "No space left"})
        EXPECT_EQ(ended.errors.find(said), std::string::npos) << ended.errors;
    EXPECT_EQ(ExpectWholeFilesByName(disk.path() + "o"),
              (std::vector<std::string>{"small.txt", "sparse.bin"}));
    EXPECT_FALSE(fs::exists(taken));
}

// A compressed TAR is read through a staged TAR file (in the work folder, on a disk of its own):
// on an output disk that fills up as it is unpacked, 7-Zip stops at the entry it cannot write and
// never reaches those after it.
// Whatever tool writes the TAR, each entry of the TAR is delivered whole or named, as for a plain
// TAR, and the end counts the named ones, with no word after it of originals kept, as no deletion
// was asked. A single compressed file that does not fit is named by the file it holds, not by the
// path in the tool's words (lzip names its archive).
TEST_F(CutExtraction, FullDiskCompressedTarNamesEveryEntryNotDelivered) {
    sources = {{"big.bin", testing_support::RandomBytes(3000000, 13)}, {"small.txt", "small\n"}};
    testing_support::WriteScratchTree(dir + "src/", sources);
    // The big entry first: the small one comes after the failing write.
    Tool({"tar", "-cf", dir + "t.tar", "big.bin", "small.txt"}, dir + "src");
    Tool({"lzip", "-0", "-k", "-o", dir + "big.bin.lz", "big.bin"}, dir + "src");
    struct Case {
        const char* archive;
        std::vector<std::string> compress; // run in dir, writes the archive from t.tar
        std::vector<std::string> entries;
        const char* diskSize; // no room for the entries
    };
    const std::vector<std::string> both{"big.bin", "small.txt"};
    const Case cases[] = {
        {"t.tar.gz", {"gzip", "-1", "-k", "t.tar"}, both, "2m"},
        {"t.tar.xz", {"xz", "-0", "-k", "t.tar"}, both, "2m"},
        {"t.tar.zst", {"zstd", "-q", "-1", "-k", "t.tar"}, both, "2m"},
        {"t.tar.br", {"brotli", "-q", "1", "-k", "t.tar"}, both, "2m"},
        {"t.tar.lz", {"lzip", "-0", "-k", "t.tar"}, both, "2m"},
        {"big.bin.lz", {}, {"big.bin"}, "2m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        if (!c.compress.empty()) Tool(c.compress, dir);
        testing_support::SmallTmpfs disk(c.diskSize);
        if (!disk.Mounted()) {
            GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        }
        const Report report = ExtractFailingOnto(disk, c.archive);
        const std::vector<std::string> delivered = ExpectOnlyWholeFiles(disk.path() + "o");
        EXPECT_NE(std::find(report.leftOut.begin(), report.leftOut.end(), "big.bin"),
                  report.leftOut.end())
            << testing::PrintToString(report.leftOut);
        for (const std::string& name : report.leftOut)
            EXPECT_EQ(std::find(delivered.begin(), delivered.end(), name), delivered.end()) << name;
        std::vector<std::string> accounted = delivered;
        accounted.insert(accounted.end(), report.leftOut.begin(), report.leftOut.end());
        std::sort(accounted.begin(), accounted.end());
        EXPECT_EQ(accounted, c.entries);
        EXPECT_NE(report.end.find(std::to_string(report.leftOut.size()) + " item(s) not extracted"),
                  std::string::npos)
            << report.end;
        if (!c.compress.empty()) fs::remove(dir + c.archive);
    }
}

// A compressed TAR whose TAR neither the output folder's disk (beside its files) nor the work
// folder's has room for is read from its stream alone: where the archive says what its TAR takes
// (gzip, xz, zstd, lzip) that is said with the room of each folder; where it does not (brotli),
// its copy is given up before the work folder's disk is full, said with where and how much. Every
// file comes in whole as from the plain TAR, nothing of the stage is left, the user's own file
// stays and the run ends well.
TEST_F(CutExtraction, NoRoomForACompressedTarsTarReadsItsStream) {
    sources = {{"big.bin", testing_support::RandomBytes(3000000, 15)}, {"small.txt", "small\n"}};
    testing_support::WriteScratchTree(dir + "src/", sources);
    Tool({"tar", "-cf", dir + "t.tar", "small.txt", "big.bin"}, dir + "src");
    const struct {
        const char* archive;
        std::vector<std::string> compress;
        bool sizeKnown;
    } cases[] = {
        {"t.tar.gz", {"gzip", "-1", "-k", "t.tar"}, true},
        {"t.tar.xz", {"xz", "-0", "-k", "t.tar"}, true},
        {"t.tar.zst", {"zstd", "-q", "-1", "-k", "t.tar"}, true},
        {"t.tar.lz", {"lzip", "-0", "-k", "t.tar"}, true},
        {"t.tar.br", {"brotli", "-q", "1", "-k", "t.tar"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        Tool(c.compress, dir);
        testing_support::SmallTmpfs disk("5m");
        testing_support::SmallTmpfs cache("2m");
        if (!disk.Mounted() || !cache.Mounted()) {
            GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        }
        std::ofstream(disk.path() + "keep.txt") << "the user's own";
        fs::create_directories(disk.path() + "o");
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {"-ext2to", dir + c.archive},
             .folder = dir,
             .steps = "file " + disk.path() + "o; waitfor FormDlg/bok; click bok",
             .environment = {{"XDG_CACHE_HOME", cache.path()}}});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
        std::string line;
        for (const std::string& said : app_test::Split(ended.errors, '\n'))
            if (said.rfind("dialog: Warning: Read as a stream", 0) == 0) line = said;
        EXPECT_NE(line.find(dir + c.archive), std::string::npos) << ended.errors;
        EXPECT_NE(line.find(c.sizeKnown
                                ? "its TAR takes " + std::to_string(fs::file_size(dir + "t.tar")) +
                                      " bytes: "
                                : "the copy in " + cache.path() + "tessaro/"),
                  std::string::npos)
            << line;
        std::vector<std::string> delivered = ExpectOnlyWholeFiles(disk.path() + "o");
        std::sort(delivered.begin(), delivered.end());
        EXPECT_EQ(delivered, (std::vector<std::string>{"big.bin", "small.txt"}));
        EXPECT_EQ(app_test::ReadText(disk.path() + "keep.txt"), "the user's own");
        for (const auto& [name, item] : testing_support::TreeSnapshot(cache.path()))
            EXPECT_EQ(item, "folder") << name;
        fs::remove(dir + c.archive);
    }
}

// After a failed run the staged TAR of a compressed TAR is listed once more, to learn what was
// delivered whole: that listing, long for a large archive, runs away from the window's thread.
// The busy window shows meanwhile, the window takes its steps, and its Stop ends the listing's
// whole process group. What the stopped listing did not vouch for is not delivered: each such
// entry is named, as not checked. A stand-in 7-Zip stands still as it starts that listing, as one
// that never ends, and is the real 7-Zip for every other run. The disk has no room for the entries
// (the TAR is staged in the work folder).
TEST_F(CutExtraction, ListingAfterAFailedRunRunsAwayFromTheWindowWithAStop) {
    sources = {{"a-small.txt", "small\n"}, {"big.bin", testing_support::RandomBytes(3000000, 14)}};
    for (const auto& [name, content] : sources)
        std::ofstream(dir + "src/" + name, std::ios::binary) << content;
    Tool({"tar", "-cf", dir + "t.tar", "a-small.txt", "big.bin"}, dir + "src");
    Tool({"zstd", "-q", "-1", "t.tar"}, dir);
    const std::string program = app_test::CopyProgramFolder(user.root());
    const std::string sevenZip = program + "res/bin/7z/7z";
    const std::string held = dir + "held-groups.txt";
    fs::remove(sevenZip);
    testing_support::WriteFakeProgram(
        sevenZip, "real='" + app_test::BuildProgramFolder() +
                      "res/bin/7z/7z'\n"
                      "if [ \"$1\" = l ]; then case \" $* \" in *\" -slt \"*)\n"
                      "  cut -d' ' -f5 /proc/$$/stat >> '" +
                      held + "'; kill -STOP $$;; esac; fi\nexec \"$real\" \"$@\"\n");
    testing_support::SmallTmpfs disk("2m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    }
    const std::string busy = dir + "busy-dump.txt";
    const Report report = ExtractFailingOnto(disk, "t.tar.zst", program + "tessaro", "",
                                             "waitfor FormBusy/ButtonBusyStop; dump " + busy +
                                                 "; click FormBusy/ButtonBusyStop; ");
    // The Stop ended the listing it held, and everything of its group.
    ASSERT_TRUE(fs::exists(held));
    const std::vector<std::string> groups = app_test::Split(app_test::ReadText(held), '\n');
    EXPECT_EQ(groups.size(), 1u);
    for (const std::string& group : groups) {
        const pid_t id = pid_t(std::stol(group));
        const auto groupGone = [id] {
            const std::vector<testing_support::ProcessStat> live = testing_support::LiveProcesses();
            return std::none_of(live.begin(), live.end(),
                                [id](const auto& process) { return process.group == id; });
        };
        const bool gone = testing_support::WaitUntil(groupGone);
        EXPECT_TRUE(gone) << group;
        if (!gone) ::kill(-id, SIGKILL);
    }
    const std::vector<std::string> label =
        app_test::DumpLine(app_test::ReadText(busy), "FormBusy/LabelBusy");
    EXPECT_EQ(label.size() > 8 ? label[8] : "<none>", "Checking the entries of t.tar.zst");
    EXPECT_EQ(ExpectOnlyWholeFiles(disk.path() + "o"), std::vector<std::string>{});
    std::vector<std::string> leftOut = report.leftOut;
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::string>{"a-small.txt", "big.bin"}));
    EXPECT_NE(std::find(report.rows.begin(), report.rows.end(),
                        "a-small.txt: not checked, its listing was stopped"),
              report.rows.end())
        << testing::PrintToString(report.rows);
    EXPECT_NE(report.end.find("2 item(s) not extracted"), std::string::npos) << report.end;
}

// An entry below more folders than a path may hold: 7-Zip makes 2,000 of them, cannot write the
// entry and fails. The entry is named; the folders made only for it are not delivered, while the
// folder the archive holds as an entry and the other entry are.
TEST_F(CutExtraction, EntryTooDeepToWriteLeavesNoChainOfFolders) {
    std::string deep = "e0/";
    for (int i = 0; i < 3000; ++i)
        deep += "d/";
    deep += "deep.txt";
    const std::string script = R"(
import sys, tarfile, io
def add(t, name, data):
    i = tarfile.TarInfo(name); i.size = len(data); t.addfile(i, io.BytesIO(data))
with tarfile.open(sys.argv[1], "w", format=tarfile.PAX_FORMAT) as t:
    e = tarfile.TarInfo("e0"); e.type = tarfile.DIRTYPE; e.mode = 0o755; t.addfile(e)
    add(t, sys.argv[2], b"deep")
    add(t, "other.txt", b"other")
)";
    Tool({"python3", "-c", script, dir + "deep.tar", deep}, dir);
    const std::string out = dir + "out/";
    fs::create_directories(out);
    const std::string dump = dir + "dump.txt";
    app_test::ProgramRun run{
        {"-ext2to", dir + "deep.tar"}, dir, "file " + out + "; " + CloseReport(dump)};
    run.limitSeconds = 240;
    const app_test::ProgramEnd ended = app_test::RunToEnd(run);
    EXPECT_TRUE(ended.byItself);
    EXPECT_NE(ended.code, 0) << ended.errors;

    const bool chainDelivered = fs::exists(out + "e0/d");
    EXPECT_FALSE(chainDelivered);
    if (chainDelivered) testing_support::RemoveTreeOfAnyDepth(out + "e0/d");
    std::vector<std::string> items;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(out, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        items.push_back(fs::relative(it->path(), out).string());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"e0", "other.txt"}));
    EXPECT_EQ(app_test::ReadText(out + "other.txt"), "other");
    const Report report = ReadReport(dump);
    EXPECT_EQ(report.leftOut, std::vector<std::string>{deep});
    EXPECT_NE(report.end.find("1 item(s) not extracted"), std::string::npos) << report.end;
}

// The 7-Zip child killed in the middle of a large entry: that entry stays out and is named; the
// entry before it, whole, and the user's file in the output folder stay. A stand-in 7-Zip
// extracts, cuts the large entry to half its size and kills itself: the kill always finds the
// entry half written, however busy the machine.
TEST_F(CutExtraction, KilledToolDeliversNoCutFile) {
    MakeArchive("big.7z",
                {{"a-small.bin", "small\n"}, {"big.bin", testing_support::RandomBytes(600000, 3)}});
    const std::string program = app_test::CopyProgramFolder(user.root());
    const std::string sevenZip = program + "res/bin/7z/7z";
    fs::remove(sevenZip);
    testing_support::WriteFakeProgram(
        sevenZip, "real='" + app_test::BuildProgramFolder() +
                      "res/bin/7z/7z'\n"
                      "[ \"$1\" = x ] || exec \"$real\" \"$@\"\n"
                      "for a in \"$@\"; do case \"$a\" in -o*) out=\"${a#-o}\";; esac; done\n"
                      "\"$real\" \"$@\"\n"
                      "truncate -s 300000 \"$out/big.bin\"\n"
                      "kill -9 $$\n");
    const std::string out = dir + "out/";
    fs::create_directories(out);
    std::ofstream(out + "keep.txt") << "the user's own";
    const std::string dump = dir + "dump.txt";

    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-ext2to", dir + "big.7z"},
                            .folder = dir,
                            .steps = "file " + out + "; " + CloseReport(dump),
                            .limitSeconds = 120,
                            .program = program + "tessaro"});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_NE(ended.code, 0);

    EXPECT_EQ(app_test::ReadText(out + "keep.txt"), "the user's own");
    EXPECT_EQ(ExpectOnlyWholeFiles(out), std::vector<std::string>{"a-small.bin"});
    const Report report = ReadReport(dump);
    EXPECT_EQ(report.leftOut, std::vector<std::string>{"big.bin"});
    EXPECT_NE(report.end.find("1 item(s) not extracted"), std::string::npos) << report.end;
}

// A wrong password: every file fails. The folders 7-Zip made only to hold them are not
// delivered; a folder that is an entry of its own still is. (7-Zip makes them for a ZIP.)
TEST_F(CutExtraction, WrongPasswordLeavesNoTreeOfEmptyFolders) {
    for (const char* archive : {"pw.zip", "pw.7z"}) {
        SCOPED_TRACE(archive);
        const std::string folder = dir + "x-" + archive + "/";
        fs::create_directories(folder);
        MakeArchive(std::string("x-") + archive + "/" + archive,
                    {{"a/x.txt", "x"},
                     {"a/b/y.txt", "y"},
                     {"a/b/c/z.txt", "z"},
                     {"d/e/f/g/w.txt", "w"},
                     {"top.txt", "top"}},
                    {"-psecret"});
        fs::create_directories(dir + "src/kept/empty");
        Tool({"7zz", "a", "-bd", "-psecret", folder + archive, "kept"}, dir + "src");
        const std::string dump = dir + archive + "-dump.txt";
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {{"-ext2here_", folder + archive},
             dir,
             "set FormPW/EditPWpass=wrong; click FormPW/ButtonPanelPWOK; " + CloseReport(dump)});
        EXPECT_TRUE(ended.byItself);
        EXPECT_NE(ended.code, 0) << ended.errors;

        std::vector<std::string> items;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(folder, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            items.push_back(fs::relative(it->path(), folder).string());
        std::vector<std::string> expected{archive, "kept", "kept/empty"};
        std::sort(items.begin(), items.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(items, expected);
        const Report report = ReadReport(dump);
        EXPECT_EQ(report.leftOut.size(), 5u);
    }
}

} // namespace

} // namespace cut_extraction_program_tests
