// What the program makes, checked from outside on the started program: disks that fill up (small
// tmpfs mounts, random data so that compression hides nothing), an input an ordinary user cannot
// read, a kill, tools standing in. An archive that is not whole never stands under its name, an
// archive that existed stays as it was, the inputs are never deleted after it, the task window
// carries the tool's own words, and names as long as the folder allows still work.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/FolderEvents.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace made_archives_program_tests {

namespace {

namespace fs = std::filesystem;
using Ended = app_test::ProgramEnd;

using app_test::kOrdinaryUser;

// The steps that answer the free-space question, then close the task window's failure report,
// dumped first when dump is given.
std::string FailureShown(const std::string& dump = "") {
    return "click byes; waitfor FormGwrap/ButtonOK; " +
           (dump.empty() ? "" : "dump " + dump + "; ") + "click FormGwrap/ButtonOK";
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class MadeArchives : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        fs::create_directories(dir);
    }

    static std::string Write(const std::string& path, const std::string& content) {
        return testing_support::WriteScratchFile(path, content);
    }

    // Every name in a folder, hidden ones too, sorted.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The names without the writer lock a run holds beside its archive (or a killed run left):
    // a lock, neither an archive nor a temporary.
    static std::vector<std::string> WithoutWriterLocks(std::vector<std::string> names) {
        std::erase_if(names,
                      [](const std::string& name) { return platform::IsWriterLockName(name); });
        return names;
    }

    static std::string Tool(const std::vector<std::string>& words) {
        const platform::ProcessOutcome run = platform::RunAndCapture(words);
        EXPECT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
        return run.output;
    }

    Ended Run(const std::vector<std::string>& arguments, const std::string& steps,
              const std::string& program = "") {
        return app_test::RunToEnd({.arguments = arguments,
                                   .folder = dir,
                                   .steps = steps,
                                   .limitSeconds = 120,
                                   .program = program});
    }

    // The task window's report rows and its end, from a dump.
    struct Report {
        std::vector<std::string> rows;
        std::string end;
        std::string title; // the task window's
    };
    static Report ReadReport(const std::string& dumpFile) {
        Report report;
        const std::string dump = app_test::ReadText(dumpFile);
        for (const std::string& line : app_test::Split(dump, '\n'))
            if (line.rfind("FormGwrap/StringGridReport[", 0) == 0)
                report.rows.push_back(line.substr(line.find('\t') + 1));
        const std::vector<std::string> end = app_test::DumpLine(dump, "FormGwrap/l6");
        report.end = end.size() > 8 ? end[8] : "<none>";
        const std::vector<std::string> window = app_test::DumpLine(dump, "FormGwrap");
        report.title = window.size() > 8 ? window[8] : "<none>";
        return report;
    }

    // A program folder of the test's own whose zstd is the script given.
    std::string ProgramWithZstd(const std::string& script) {
        const std::string program = app_test::CopyProgramFolder(user.root());
        fs::remove(program + "res/bin/zstd/zstd");
        testing_support::WriteFakeProgram(program + "res/bin/zstd/zstd", script);
        return program + "tessaro";
    }

    app_test::ScratchUser user;
    std::string dir;
};

} // namespace

// zpaq ends with 0 on a full disk, with an archive that lists no file, and says nothing of the
// disk. Its listing is compared with the inputs after every creation or update: the run fails
// with the system's reason, said once, where the task window ends (no message repeats it after),
// no archive is left under a new name (also a numbered one beside a taken name), an archive that
// existed is as it was before, and the inputs are never deleted.
TEST_F(MadeArchives, ZpaqOntoAFullDiskLeavesNoArchiveKeepsTheOldOneAndTheInputs) {
    struct Case {
        const char* name;
        std::vector<std::string> inputs; // on the disk, random, of these sizes
        std::vector<size_t> sizes;
        bool oldArchive;     // old.zpaq on the disk, holding first.txt
        bool takenName;      // big.zpaq on the disk, holding first.txt
        std::string outside; // an input off the disk, random (7 MB)
        std::function<std::vector<std::string>(const std::string& disk)> arguments;
        std::string steps;
        std::string told; // after the disk's path
    };
    const std::string dump = dir + "dump.txt";
    const std::string failed = FailureShown(dump);
    const std::vector<Case> cases = {
        {"add to zpaq",
         {"big.bin"},
         {4000000},
         false,
         false,
         "",
         [](const std::string& disk) {
             return std::vector<std::string>{"-add2zpaq", disk + "big.bin"};
         },
         failed,
         "big.zpaq was not made: No space left on device (it holds 0 of the 1 input files "
         "whole; missing: "},
        {"add to zpaq beside a taken name",
         {"big.bin"},
         {4000000},
         false,
         true,
         "",
         [](const std::string& disk) {
             return std::vector<std::string>{"-add2zpaq", disk + "big.bin"};
         },
         failed,
         "big - 1.zpaq was not made: No space left on device (it holds 0 of the 1 input files "
         "whole"},
        {"archive page deleting its inputs",
         {"a.bin", "b.bin"},
         {2000000, 2000000},
         false,
         false,
         "",
         [](const std::string& disk) {
             return std::vector<std::string>{"-add2archive", disk + "a.bin", disk + "b.bin"};
         },
         "set cbType=17; set RadioGroupPaq=2; set CheckBoxDeleteInputAdd=1; "
         "click ButtonArchiveOK; " +
             failed + "; waitfor FormDlg/bok; click bok",
         "was not made: No space left on device (it holds 0 of the 2 input files whole"},
        {"update of the open archive",
         {},
         {},
         true,
         false,
         "big.bin",
         [](const std::string& disk) {
             return std::vector<std::string>{"-ext2open", disk + "old.zpaq"};
         },
         "", // made below: the file dialog answers the outside input
         "old.zpaq is kept as it was before the update: No space left on device (it holds 0 of "
         "the 1 input files whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::SmallTmpfs disk("6m");
        if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        std::vector<std::string> expected;
        std::vector<std::string> contents;
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            contents.push_back(testing_support::RandomBytes(c.sizes[i], uint32_t(i + 1)));
            Write(disk / c.inputs[i], contents.back());
            expected.push_back(c.inputs[i]);
        }
        std::string oldBytes;
        const std::string old = c.oldArchive ? "old.zpaq" : c.takenName ? "big.zpaq" : "";
        if (!old.empty()) {
            const std::string first = Write(dir + "first.txt", "first\n");
            Tool({"zpaq", "a", disk / old, first});
            oldBytes = app_test::ReadText(disk / old);
            expected.push_back(old);
        }
        std::string steps = c.steps;
        if (!c.outside.empty()) {
            Write(dir + c.outside, testing_support::RandomBytes(7000000, 9));
            steps = "waitfor ListViewBrowser[0]; click po_addtoarchive; file " + dir + c.outside +
                    "; click pmAddFile; click ButtonArchiveOK; " + failed +
                    "; waitfor FormDlg/bok; click bok; close"; // an update deletes its inputs: not
                                                               // after a failure
        }
        std::sort(expected.begin(), expected.end());
        fs::remove(dump);

        const Ended ended = Run(c.arguments(disk.path()), steps);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_NE(ended.code, 0) << ended.errors;
        const std::string end = ReadReport(dump).end;
        EXPECT_TRUE(Holds(end, disk.path()) && Holds(end, c.told)) << end;
        EXPECT_EQ(end.find("No space left on device"), end.rfind("No space left on device")) << end;
        EXPECT_FALSE(Holds(ended.errors, "dialog: Error: " + disk.path())) << ended.errors;
        EXPECT_EQ(Names(disk.path()), expected);
        for (size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_TRUE(app_test::ReadText(disk / c.inputs[i]) == contents[i]) << c.inputs[i];
        if (!old.empty()) {
            EXPECT_TRUE(app_test::ReadText(disk / old) == oldBytes);
        }
        EXPECT_FALSE(fs::exists(user.root().path() + "home/.local/share/Trash/files"));
    }
}

// Every stage that writes an archive writes a temporary beside it: a full disk leaves nothing
// under the archive's name nor beside it, the run ends as failed (a tool's 1 too: brotli's and
// gcab's failure is no warning), and the report carries the tool's own words.
TEST_F(MadeArchives, StreamedAndOtherArchivesOntoAFullDiskLeaveNothingAndSayWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // after the disk's path is put in front of items
        std::string pageSteps;              // the archive page's choices, when it is used
        std::string archive;
    };
    const std::vector<Case> cases = {
        {"zstd of a file", {"-add2zstd", "in.bin"}, "", "in.bin.zst"},
        {"brotli of a file", {"-add2brotli", "in.bin"}, "", "in.bin.br"},
        {"zstd of a folder", {"-add2zstd", "dd"}, "", "dd.tar.zst"},
        {"brotli of a folder", {"-add2brotli", "dd"}, "", "dd.tar.br"},
        {"7-Zip", {"-add27z", "in.bin"}, "", "in.7z"},
        {"TAR.ZST of two inputs on the archive page",
         {"-add2archive", "in.bin", "dd"},
         "set cbType=16; click ButtonArchiveOK; ",
         ""},
        {"cabinet",
         {"-add2archive", "in.bin"},
         "set cbType=4; click pcustmakecab; "
         "click ButtonArchiveOK; ",
         "in.cab"},
        {"7-Zip split into volumes on the archive page",
         {"-add2archive", "in.bin"},
         "set cbType=0; set cbSplit=1; set SpinEditSplit=500; set ComboBoxSplit=1; "
         "click ButtonArchiveOK; ",
         "in.7z.001"},
    };
    // 4 MB of the disk's 5 taken: neither half fits in what is left.
    const std::string content = testing_support::RandomBytes(4000000, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::SmallTmpfs disk("5m");
        if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        Write(disk / "in.bin", content.substr(0, 2000000));
        Write(disk / "dd/in.bin", content.substr(2000000));
        Write(disk / "dd/s.txt", "small\n");
        std::vector<std::string> arguments = {c.arguments.front()};
        for (size_t i = 1; i < c.arguments.size(); ++i)
            arguments.push_back(disk / c.arguments[i]);
        const std::string dump = dir + "dump.txt";
        fs::remove(dump);

        const Ended ended = Run(arguments, c.pageSteps + FailureShown(dump));
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_GT(ended.code, 1) << ended.errors;
        EXPECT_EQ(Names(disk.path()), (std::vector<std::string>{"dd", "in.bin"}));
        EXPECT_EQ(Names(disk / "dd"), (std::vector<std::string>{"in.bin", "s.txt"}));
        const Report report = ReadReport(dump);
        EXPECT_TRUE(std::any_of(report.rows.begin(), report.rows.end(), [](const std::string& row) {
            return Holds(row, "No space left on device");
        })) << testing::PrintToString(report.rows);
        EXPECT_TRUE(Holds(report.end, disk.path() + c.archive) &&
                    Holds(report.end, " was not made: "))
            << report.end;
        EXPECT_NE(report.end.rfind("1: ", 0), 0u) << report.end;
    }
}

// The archive page's volumes ("Custom size"), 7Z and ZIP: the set is written under a temporary
// base and each volume comes under its name by a rename, once the set is whole, never written
// there; the volumes list and extract with 7-Zip, and nothing is left beside them.
TEST_F(MadeArchives, VolumesFromTheArchivePageComeUnderTheirNamesOnlyWhole) {
    const std::string content = testing_support::RandomBytes(800000, 21);
    for (const auto& [format, index] : {std::pair<std::string, int>{"7z", 0}, {"zip", 15}}) {
        SCOPED_TRACE(format);
        const std::string in = dir + format + "/";
        Write(in + "a.bin", content);
        Write(in + "b.txt", "small\n");
        testing_support::FolderEvents events(in);
        ASSERT_TRUE(events.Watching());
        const Ended ended = Run({"-add2archive", in + "a.bin", in + "b.txt"},
                                "set cbType=" + std::to_string(index) +
                                    "; set cbSplit=1; set SpinEditSplit=300; "
                                    "set ComboBoxSplit=1; click ButtonArchiveOK");
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        const std::string set = format + "." + format + ".";
        std::vector<std::string> volumes;
        for (const char* number : {"001", "002", "003"})
            volumes.push_back(set + number);
        std::vector<std::string> expected = {"a.bin", "b.txt"};
        expected.insert(expected.end(), volumes.begin(), volumes.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(in), expected);
        for (const std::string& name : events.Made())
            EXPECT_NE(name.rfind(set, 0), 0u) << name << " was written under its own name";
        std::vector<std::string> renamed = events.RenamedIn();
        std::erase_if(renamed, [&set](const std::string& name) { return name.rfind(set, 0) != 0; });
        std::sort(renamed.begin(), renamed.end());
        EXPECT_EQ(renamed, volumes);
        const std::string out = dir + format + "-out/";
        Tool({"7zz", "x", "-bd", "-o" + out, "--", in + set + "001"});
        EXPECT_TRUE(app_test::ReadText(out + "a.bin") == content);
        EXPECT_EQ(app_test::ReadText(out + "b.txt"), "small\n");
    }
}

// zpaq's inputs are taken before it runs: a log appended to all along while zpaq reads its folder
// changes under it. The archive is kept under its name and holds every input, the log is named
// as changed while it was added, once in the task window and once said, and the run ends with 1:
// a warning, in those words (the task window is titled so, and says nothing of 7-Zip's files
// missing or locked); the inputs stay.
TEST_F(MadeArchives, ZpaqOfAFolderWhoseLogGrowsMeanwhileIsKeptAndTheLogNamed) {
    const std::string data = dir + "data/";
    const std::string big = Write(data + "big.bin", testing_support::RandomBytes(30000000, 31));
    const std::string log = Write(data + "app.log", "start\n");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int line = 0; !done; ++line) {
            std::ofstream(log, std::ios::app) << "line " << line << "\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    const std::string dump = dir + "dump.txt";
    const Ended ended = Run({"-add2zpaq", dir + "data"},
                            "waitfor FormGwrap/ButtonOK; dump " + dump +
                                "; click FormGwrap/ButtonOK; waitfor FormDlg/bok; click bok");
    done = true;
    writer.join();

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
    EXPECT_EQ(ended.code, 1) << ended.errors;
    const std::string said = dir + "data.zpaq holds files that changed while they were added, " +
                             "each as zpaq read it: " + log;
    EXPECT_TRUE(Holds(ended.errors, "dialog: Warning: " + said)) << ended.errors;
    const Report report = ReadReport(dump);
    EXPECT_EQ(report.end, "1: Warning: " + said);
    EXPECT_EQ(report.title.rfind("Warning: ", 0), 0u) << report.title;
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"data", "data.zpaq", "dump.txt"}));
    EXPECT_EQ(Names(data), (std::vector<std::string>{"app.log", "big.bin"}));
    const std::string listing = Tool({"zpaq", "l", dir + "data.zpaq"});
    EXPECT_TRUE(Holds(listing, " 30000000 ") && Holds(listing, big)) << listing;
    EXPECT_TRUE(Holds(listing, log)) << listing;
}

// As an ordinary user, zstd of a folder that holds a file that user cannot read: 7-Zip's TAR
// stage leaves the file out and fails. While the task window shows the failure, no archive
// stands under its name or beside it.
TEST_F(MadeArchives, AnUnreadableInputLeavesNoArchiveWhileTheFailureIsShown) {
    Write(dir + "dd/a.txt", "alpha\n");
    Write(dir + "dd/secret.txt", "not for others\n");
    ASSERT_EQ(::chmod((dir + "dd/secret.txt").c_str(), 0), 0);
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, kOrdinaryUser));
    const std::string dump = user.root().path() + "dump.txt";
    const std::string go = user.root().path() + "go";
    Ended ended;
    std::thread run([&] {
        ended = app_test::RunToEnd(
            {.arguments = {"-add2zstd", "dd"},
             .folder = dir,
             .steps = "waitfor FormGwrap/ButtonOK; dump " + dump + "; waitfor file " + go +
                      "; click FormGwrap/ButtonOK; waitfor FormDlg/bok; click bok",
             .limitSeconds = 120,
             .asUser = kOrdinaryUser});
    });
    const bool shown =
        testing_support::WaitUntil([&] { return fs::exists(dump); }, std::chrono::seconds(120));
    const std::vector<std::string> whileShown = Names(dir);
    std::ofstream(go) << "";
    run.join();
    ASSERT_TRUE(shown) << ended.errors;
    EXPECT_EQ(WithoutWriterLocks(whileShown), std::vector<std::string>{"dd"});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_TRUE(Holds(ReadReport(dump).end, dir + "dd.tar.zst was not made: "));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"dd"});
}

// "TAR before" for GZip, BZip2 and XZ: the TAR is the run's own, in a folder of its own beside
// the archive, never under a name of the user's folder. A compression that fails on a full disk
// leaves nothing of it while the failure is shown, nor after, and the user's own new.tar beside
// it stays as it is. Made whole, the archive holds the TAR under the archive's own name
// (GZip stores it: "new.tar"), never a name made free beside the user's.
TEST_F(MadeArchives, TheTarOfTarBeforeIsTheRunsOwnAndNamedAsTheArchive) {
    const std::string content = testing_support::RandomBytes(1500000, 41);
    const std::string own = "the user's own\n";
    for (const char* swit : {"-add2gzip", "-add2bzip2", "-add2xz"}) {
        SCOPED_TRACE(swit);
        // Room for the input and its TAR, not for what compresses the TAR as well.
        testing_support::SmallTmpfs disk("4m");
        if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        Write(disk / "new/r.bin", content);
        Write(disk / "new.tar", own);
        const std::string dump = user.root().path() + "dump.txt";
        const std::string go = user.root().path() + "go";
        fs::remove(dump);
        fs::remove(go);
        Ended ended;
        std::thread run([&] {
            ended = Run({swit, disk / "new"}, "waitfor FormGwrap/ButtonOK; dump " + dump +
                                                  "; waitfor file " + go +
                                                  "; click FormGwrap/ButtonOK");
        });
        const bool shown =
            testing_support::WaitUntil([&] { return fs::exists(dump); }, std::chrono::seconds(120));
        const std::vector<std::string> whileShown = Names(disk.path());
        std::ofstream(go) << "";
        run.join();
        ASSERT_TRUE(shown) << ended.errors;
        EXPECT_EQ(WithoutWriterLocks(whileShown), (std::vector<std::string>{"new", "new.tar"}));
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_TRUE(Holds(ReadReport(dump).end, " was not made: ")) << ReadReport(dump).end;
        EXPECT_EQ(Names(disk.path()), (std::vector<std::string>{"new", "new.tar"}));
        EXPECT_EQ(app_test::ReadText(disk / "new.tar"), own);
    }

    Write(dir + "new/a.txt", "alpha\n");
    Write(dir + "new.tar", own);
    const Ended made = Run({"-add2gzip", dir + "new"}, "");
    EXPECT_EQ(made.code, 0) << made.errors;
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"new", "new.tar", "new.tar.gz"}));
    EXPECT_EQ(app_test::ReadText(dir + "new.tar"), own);
    EXPECT_TRUE(Holds(Tool({"7zz", "l", "-slt", dir + "new.tar.gz"}), "\nPath = new.tar\n"));
}

// The program killed while the compressor runs: what the run wrote beside the archive is
// written down, and the next start removes it without a word; nothing ever stood under the
// archive's name. zstd has written part of its temporary; "TAR before" with XZ has made its TAR,
// which 7-Zip compresses, in a folder of the run's own, never under a name of the user's folder.
TEST_F(MadeArchives, AKilledCreationLeavesNothingAfterTheNextStart) {
    const std::string held = dir + "tool.pid";
    // The stand-in says it holds, by its process id, and stays.
    const std::string hold =
        "echo $$ > '" + held + ".part'; mv '" + held + ".part' '" + held + "'\nexec sleep 600\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // the items in dir + "in/"
        std::string tool;                   // the tool the stand-in replaces
        std::string script;
        std::vector<std::string> left; // the names in dir + "in/" after the kill ("" temporary)
    };
    const std::vector<Case> cases = {
        {"zstd",
         {"-add2zstd", "in.bin"},
         "zstd",
         "out=''; previous=''\n"
         "for a in \"$@\"; do [ \"$previous\" = -o ] && out=\"$a\"; previous=\"$a\"; done\n"
         "printf partial > \"$out\"\n" +
             hold,
         {"", "in.bin"}},
        {"TAR before XZ",
         {"-add2xz", "dd"},
         "7z",
         "for a in \"$@\"; do [ \"$a\" = -txz ] && { " + hold +
             "}; done\nexec /usr/bin/7zz \"$@\"\n",
         {"", "dd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user.root().path() + "program");
        fs::remove_all(dir + "in");
        const std::string program = app_test::CopyProgramFolder(user.root());
        const std::string tool = program + "res/bin/" + c.tool + "/" + c.tool;
        fs::remove(tool);
        testing_support::WriteFakeProgram(tool, c.script);
        Write(dir + "in/in.bin", "input\n");
        Write(dir + "in/dd/a.txt", "alpha\n");
        std::vector<std::string> arguments = {c.arguments[0], dir + "in/" + c.arguments[1]};
        platform::ChildProcess child;
        child.executable = program + "tessaro";
        child.parameters = arguments;
        child.workingFolder = dir;
        child.output = platform::OutputMode::Discard;
        ASSERT_TRUE(child.Start());
        const std::string pid = testing_support::WaitForFileText(held);
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(::kill(child.Pid(), SIGKILL), 0);
        child.WaitForExit();
        ::kill(pid_t(std::stol(pid)), SIGKILL);
        fs::remove(held);
        std::vector<std::string> left = WithoutWriterLocks(Names(dir + "in"));
        for (std::string& name : left)
            if (name.rfind(".tsr", 0) == 0) name.clear();
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected = c.left;
        expected.push_back(c.arguments[1] == "dd" ? "in.bin" : "dd");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected);

        const platform::ProcessOutcome next = app_test::RunProgramWith("close");
        EXPECT_EQ(next.exitCode, 0) << next.output;
        EXPECT_FALSE(Holds(next.output, "dialog:")) << next.output;
        EXPECT_EQ(Names(dir + "in"), (std::vector<std::string>{"dd", "in.bin"}));
    }
}

// Archive names as long as the folder takes (252 to 255 bytes) are made: their temporaries are
// short. A name that leaves no room for what 7-Zip writes beside it is refused before the run,
// with the reason, and the archive stays as it was.
TEST_F(MadeArchives, LongNamesAreMadeAndANameWithoutRoomIsRefusedFirst) {
    struct Case {
        const char* swit;
        std::string item;    // in dir: a file, or a folder when it ends with "/"
        std::string archive; // what is made of it
        std::vector<std::string> check;
    };
    std::vector<Case> cases;
    for (const size_t length : {252u, 253u, 254u, 255u}) {
        const std::string base(length - 3, 's');
        cases.push_back({"-add27z", base, base + ".7z", {"7zz", "t"}});
    }
    const std::string folder(245, 'f');
    cases.push_back({"-add2zpaq", folder + "/", folder + ".zpaq", {"zpaq", "l"}});
    const std::string file(251, 'z');
    cases.push_back({"-add2zstd", file, file + ".zst", {"zstd", "-t"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.swit) + " " + std::to_string(c.archive.size()));
        Write(dir + (c.item.back() == '/' ? c.item + "x.txt" : c.item), "data\n");
        const Ended ended = Run({c.swit, dir + c.item}, "");
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        std::vector<std::string> check = c.check;
        check.push_back(dir + c.archive);
        Tool(check);
        fs::remove_all(dir + c.item);
        fs::remove(dir + c.archive);
        EXPECT_EQ(Names(dir), std::vector<std::string>{});
    }

    // An archive of 252 bytes that exists: 7-Zip would write "<name>.tmp" beside it.
    const std::string old = std::string(249, 'o') + ".7z";
    Write(dir + "a.txt", "a\n");
    Write(dir + "b.txt", "b\n");
    Tool({"7zz", "a", "-bd", dir + old, dir + "a.txt"});
    const std::string before = app_test::ReadText(dir + old);
    const Ended refused = Run(
        {"-ext2open", dir + old},
        "waitfor ListViewBrowser[0]; click po_addtoarchive; file " + dir +
            "b.txt; click pmAddFile; click ButtonArchiveOK; waitfor FormDlg/bok; click bok; close");
    EXPECT_TRUE(refused.byItself) << refused.errors;
    EXPECT_EQ(refused.code, 2) << refused.errors;
    EXPECT_TRUE(Holds(refused.errors, "dialog: Error: " + dir + old +
                                          " cannot be updated: 7-Zip writes the new archive as " +
                                          old + ".tmp beside it first, and that name is too long"))
        << refused.errors;
    EXPECT_TRUE(app_test::ReadText(dir + old) == before);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.txt", "b.txt", old}));
}

// A finished archive whose name was taken while it was made is not put over what took it: it
// stays under its temporary, which the task window's end names, once, and the run fails.
TEST_F(MadeArchives, AFinishedArchiveWhoseNameWasTakenIsKeptAndNamed) {
    const std::string target = dir + "in.bin.zst";
    const std::string program =
        ProgramWithZstd("/usr/bin/zstd \"$@\" || exit\nprintf taken > '" + target + "'\n");
    Write(dir + "in.bin", testing_support::RandomBytes(100000, 3));
    const std::string dump = user.root().path() + "dump.txt";
    const Ended ended =
        Run({"-add2zstd", dir + "in.bin"},
            "waitfor FormGwrap/ButtonOK; dump " + dump + "; click FormGwrap/ButtonOK", program);
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_EQ(app_test::ReadText(target), "taken");
    const std::vector<std::string> names = Names(dir);
    ASSERT_EQ(names.size(), 3u) << testing::PrintToString(names);
    const std::string kept = dir + names[0];
    EXPECT_EQ(names[0].rfind(".tsr", 0), 0u) << names[0];
    EXPECT_TRUE(Holds(ReadReport(dump).end, target +
                                                " appeared while the archive was made and was "
                                                "left as it is; the new archive is " +
                                                kept))
        << ReadReport(dump).end;
    EXPECT_FALSE(Holds(ended.errors, "dialog: Error:")) << ended.errors;
    Tool({"zstd", "-t", kept});
}

} // namespace made_archives_program_tests
