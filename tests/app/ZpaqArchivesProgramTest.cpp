// zpaq archives from outside, on the started program: the archives the program makes open and
// extract again, an encrypted archive is asked for its key, and the copy and the check listing
// that come before zpaq's run leave the window live, with a Stop.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "ToolStarts.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace zpaq_archives_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

using testing_support::ReadWholeFile;

// The state field of a process ("S", "T", "Z" ...); empty once it is gone.
std::string ProcessState(const std::string& pid) {
    testing_support::ProcessStat stat;
    if (!testing_support::ReadProcessStat(pid_t(std::stol(pid)), stat)) return "";
    return std::string(1, stat.state);
}

class ZpaqArchives : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "d/";
        fs::create_directories(dir);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
        platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, folder);
        ASSERT_EQ(made.exitCode, 0) << arguments[0] << made.output;
    }

    void Write(const std::string& name, const std::string& content) {
        testing_support::WriteScratchFile(dir + name, content);
    }

    app_test::ProgramEnd Run(const std::vector<std::string>& arguments, const std::string& steps,
                             const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        return app_test::RunToEnd(
            {.arguments = arguments, .folder = dir, .steps = steps, .environment = extra});
    }

    // An opener that copies what it is handed to opened.
    std::vector<std::pair<std::string, std::string>> CopyingOpener(const std::string& opened) {
        const std::string opener = dir + "opener.sh";
        std::ofstream(opener) << "#!/bin/sh\ncp \"$1\" '" << opened << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        return {{"TESSARO_OPENER", opener}};
    }

    app_test::ScratchUser user;
    std::string dir;
};

} // namespace

// The program's own "add to zpaq" stores absolute paths, and archives made on Windows hold drive
// names ("C:/x/y.txt"): zpaq writes both inside the folder it is given, and the folders of that
// path come up, down to what the archive names itself (the folder "src" that was archived; the
// two files of the drive archive, which land at the output's top as a 7z's top files do). Every
// road extracts them inside the output folder, whole: the command line, the browser's Extract
// here, and Enter on an entry.
TEST_F(ZpaqArchives, ArchivesWithAbsoluteAndDriveNamesExtract) {
    Write("src/a.txt", "alpha");
    Write("src/b.txt", "beta");
    const app_test::ProgramEnd made = Run({"-add2zpaq", dir + "src"}, "");
    ASSERT_EQ(made.code, 0) << made.errors;
    fs::create_directories(dir + "A");
    fs::rename(dir + "src.zpaq", dir + "A/src.zpaq");
    ASSERT_NE(
        platform::RunAndCapture({"zpaq", "l", dir + "A/src.zpaq"}).output.find(dir + "src/a.txt"),
        std::string::npos);
    Write("w/C:/x/y.txt", "why");
    Write("w/C:/x/z.txt", "zed");
    Tool({"zpaq", "a", "../A/drive.zpaq", "C:/x/y.txt", "C:/x/z.txt"}, dir + "w");
    const Tree before = testing_support::TreeSnapshot(dir);

    struct Case {
        std::string archive, folder; // the archive in A, and its top folder ("": none)
        std::string first, second;   // its two files
        std::string row;             // the listing row of the first file
    };
    const std::vector<Case> cases = {
        {"src.zpaq", "src", "a.txt", "b.txt", "1"},
        {"drive.zpaq", "", "y.txt", "z.txt", "0"},
    };
    const std::string opened = dir + "opened.txt";
    for (const Case& c : cases) {
        const std::string archive = dir + "A/" + c.archive;
        const std::string into = c.folder.empty() ? "A/" : "A/" + c.folder + "/";
        const std::string source = c.folder == "src" ? "src/" : "w/C:/x/";
        const std::string list = "waitfor ListViewBrowser[" + c.row + "]=" + c.first + "; ";
        struct Road {
            std::string what;
            std::vector<std::string> arguments;
            std::string steps;
        };
        const std::vector<Road> roads = {
            {"switch", {"-ext2here_", archive}, ""},
            {"browser's Extract here",
             {"-ext2open", archive},
             list + "click shiftctrlaltE; waitfor file " + dir + into + c.second + "; close"},
            {"Enter",
             {"-ext2open", archive},
             list + "click ListViewBrowser[" + c.row + "]; key Return; waitfor file " + opened +
                 "; close"},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(c.archive + " " + road.what);
            const app_test::ProgramEnd ended =
                Run(road.arguments, road.steps, CopyingOpener(opened));
            EXPECT_TRUE(ended.byItself) << ended.errors;
            EXPECT_EQ(ended.code, 0) << ended.errors;
            EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
            Tree after = testing_support::TreeSnapshot(dir);
            std::erase_if(after,
                          [](const auto& item) { return item.first.rfind("opene", 0) == 0; });
            Tree expected = before;
            if (road.what == "Enter") {
                EXPECT_EQ(ReadWholeFile(opened), ReadWholeFile(dir + source + c.first));
            } else {
                if (!c.folder.empty()) expected["A/" + c.folder] = "folder";
                expected[into + c.first] = before.at(source + c.first);
                expected[into + c.second] = before.at(source + c.second);
            }
            EXPECT_EQ(after, expected);
            if (!c.folder.empty()) fs::remove_all(dir + into);
            fs::remove(dir + "A/" + c.first);
            fs::remove(dir + "A/" + c.second);
            fs::remove(opened);
        }
    }
}

// The check listing of a big archive can take long: it runs away from the window's thread, the
// busy window shows, and its Stop ends the listing, nothing is extracted and zpaq never runs on
// it. Here zpaq stands still as it starts that listing, as one that never ends, and goes on as
// the real zpaq for every other run.
TEST_F(ZpaqArchives, CheckListingRunsAwayFromTheWindowWithAStop) {
    const std::string program = app_test::CopyProgramFolder(user.root());
    const std::string calls = dir + "zpaq-calls.txt";
    const std::string held = dir + "held-pids.txt";
    fs::create_directories(program + "res/bin/zpaq");
    testing_support::WriteFakeProgram(
        program + "res/bin/zpaq/zpaq",
        "echo \"$*\" >> '" + calls + "'\n" + "if [ \"$1\" = l ]; then case \"$2\" in */.qetmp*)\n" +
            "  echo $$ >> '" + held + "'; kill -STOP $$;; esac; fi\n" + "exec zpaq \"$@\"\n");
    Write("src/note.txt", "a note");
    fs::create_directories(dir + "A");
    Tool({"zpaq", "a", "../A/n.zpaq", "note.txt"}, dir + "src");
    const std::string archive = dir + "A/n.zpaq";
    const std::string opened = dir + "opened.txt";
    const std::string stop = "waitfor FormBusy/ButtonBusyStop; click FormBusy/ButtonBusyStop; ";
    struct Road {
        std::string what;
        std::vector<std::string> arguments;
        std::string steps;
    };
    const std::vector<Road> roads = {
        {"switch", {"-ext2here_", archive}, stop},
        {"Enter",
         {"-ext2open", archive},
         "waitfor ListViewBrowser[0]=note.txt; click ListViewBrowser[0]; key Return; " + stop +
             "close"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        fs::remove(calls);
        fs::remove(held);
        const app_test::ProgramEnd ended = app_test::RunToEnd({.arguments = road.arguments,
                                                               .folder = dir,
                                                               .steps = road.steps,
                                                               .environment = CopyingOpener(opened),
                                                               .program = program + "tessaro"});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        // The Stop ended the listing it held.
        ASSERT_TRUE(fs::exists(held)) << ended.errors;
        const std::vector<std::string> pids = app_test::Split(app_test::ReadText(held), '\n');
        EXPECT_EQ(pids.size(), 1u);
        for (const std::string& pid : pids) {
            const bool gone = testing_support::WaitUntil([&pid] {
                const std::string state = ProcessState(pid);
                return state.empty() || state == "Z";
            });
            EXPECT_TRUE(gone) << pid;
            if (!gone) ::kill(pid_t(std::stol(pid)), SIGKILL);
        }
        for (const std::string& call : app_test::Split(app_test::ReadText(calls), '\n'))
            EXPECT_NE(call.rfind("x ", 0), 0u) << call;
        EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
        EXPECT_EQ(testing_support::TreeSnapshot(dir + "A"),
                  (Tree{{"n.zpaq", "file:" + ReadWholeFile(archive)}}));
        EXPECT_FALSE(fs::exists(opened));
    }
}

// An encrypted zpaq archive is asked for its key on every road that reads it, in the words that
// say it is encrypted; given, the road goes on with it; cancelled, zpaq never runs with a key.
TEST_F(ZpaqArchives, EncryptedArchiveIsAskedForItsKey) {
    const std::string key = "s3cret";
    Write("src/d/a.txt", "hello");
    Write("src/d/b.txt", "world");
    fs::create_directories(dir + "E");
    Tool({"zpaq", "a", "../E/enc.zpaq", "d", "-key", key}, dir + "src");
    const std::string archive = dir + "E/enc.zpaq";
    const std::string dump = dir + "dump.txt";
    const std::string asked = "waitfor FormPW/ButtonPanelPWOK; dump " + dump + "; ";
    // The key, then Continue to the warning that zpaq shows it on its command line.
    const std::string given = asked + "set FormPW/EditPWpass=" + key +
                              "; click FormPW/ButtonPanelPWOK; waitfor FormDlg/bok; click bok; ";
    const std::string cancelled = asked + "click FormPW/ButtonPanelPWCancel; ";
    struct Road {
        std::string what;
        std::vector<std::string> arguments;
        std::string steps;
        int code;
        Tree extracted; // what E holds after the run, beside the archive
    };
    const Tree nothing = {{"enc.zpaq", "<archive>"}};
    // The folder "d" the archive holds lands beside it, as a 7z's would.
    const Tree both = {{"enc.zpaq", "<archive>"},
                       {"d", "folder"},
                       {"d/a.txt", "file:hello"},
                       {"d/b.txt", "file:world"}};
    const std::vector<Road> roads = {
        {"open", {"-ext2open", archive}, given + "waitfor ListViewBrowser[0]=d; close", 0, nothing},
        {"test",
         {"-ext2test", archive},
         given + "waitfor FormGwrap/pm2restore=Done: Test; click FormGwrap/ButtonOK",
         0,
         nothing},
        {"extract", {"-ext2here_", archive}, given, 0, both},
        {"test cancelled", {"-ext2test", archive}, cancelled, 2, nothing},
        {"extract cancelled", {"-ext2here_", archive}, cancelled, 2, nothing},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        fs::remove(dump);
        fs::remove_all(dir + "E/d");
        const app_test::ToolStarts starts(user.root(), "zpaq", dir);
        const app_test::ProgramEnd ended = app_test::RunToEnd({.arguments = road.arguments,
                                                               .folder = dir,
                                                               .steps = road.steps,
                                                               .program = starts.Program()});
        const std::set<std::string> seen = starts.Stop();
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, road.code) << ended.errors;
        EXPECT_EQ(app_test::DumpLine(app_test::ReadText(dump), "FormPW").at(8),
                  "enc.zpaq | The archive is encrypted: enter its password");
        EXPECT_EQ(ended.errors.find("password incorrect"), std::string::npos) << ended.errors;
        Tree expected = road.extracted;
        expected["enc.zpaq"] = "file:" + ReadWholeFile(archive);
        EXPECT_EQ(testing_support::TreeSnapshot(dir + "E"), expected);
        // The key given reaches zpaq; after a Cancel zpaq never runs.
        if (road.code == 0)
            EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const std::string& line) {
                return line.find(" -key " + key) != std::string::npos;
            }));
        else
            EXPECT_EQ(seen, std::set<std::string>{});
    }
}

// zpaq does not write a run of zeros: it seeks past it, so a whole file it extracts holds holes
// (disk and VM images, databases, sparse files). Files of zeros, one with a gap of zeros between
// random parts and a file system's image, in an archive the program makes and in one of zpaq's
// own, extract whole by "-ext2here_": every file equal to its source, exit 0, nothing said.
TEST_F(ZpaqArchives, FilesHoldingRunsOfZerosExtractWhole) {
    const std::map<std::string, std::string> files = {
        {"zeros-8m.bin", std::string(8000000, '\0')},
        {"zeros-1m.bin", std::string(1000000, '\0')},
        {"zeros-100k.bin", std::string(100000, '\0')},
        {"zeros-20k.bin", std::string(20000, '\0')},
        {"gap.bin", testing_support::RandomBytes(500000, 1) + std::string(1000000, '\0') +
                        testing_support::RandomBytes(500000, 2)},
    };
    for (const auto& [name, content] : files)
        Write("s/" + name, content);
    const std::string image = dir + "s/ext4.img";
    Write("s/ext4.img", "");
    fs::resize_file(image, 8 << 20);
    Tool({"mkfs.ext4", "-q", "-F", image}, dir);
    std::vector<std::string> names{"ext4.img"};
    for (const auto& [name, content] : files)
        names.push_back(name);
    std::sort(names.begin(), names.end());

    const app_test::ProgramEnd made = Run({"-add2zpaq", dir + "s"}, "");
    ASSERT_EQ(made.code, 0) << made.errors;
    fs::create_directories(dir + "A");
    fs::rename(dir + "s.zpaq", dir + "A/s.zpaq");
    fs::create_directories(dir + "B");
    std::vector<std::string> zpaq{"zpaq", "a", "../B/z.zpaq"};
    zpaq.insert(zpaq.end(), names.begin(), names.end());
    Tool(zpaq, dir + "s");

    struct Case {
        std::string made, archive, into; // where the files land
    };
    const Case cases[] = {{"-add2zpaq", "A/s.zpaq", "A/s/"}, {"zpaq", "B/z.zpaq", "B/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        const app_test::ProgramEnd ended = Run({"-ext2here_", dir + c.archive}, "");
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
        std::vector<std::string> delivered;
        for (const auto& item : fs::directory_iterator(dir + c.into))
            if (item.path().extension() != ".zpaq")
                delivered.push_back(item.path().filename().string());
        std::sort(delivered.begin(), delivered.end());
        EXPECT_EQ(delivered, names);
        for (const std::string& name : names)
            EXPECT_TRUE(ReadWholeFile(dir + c.into + name) == ReadWholeFile(dir + "s/" + name))
                << name;
        // What makes the case: zpaq left the gap's zeros unwritten.
        struct stat gap {};
        ASSERT_EQ(::stat((dir + c.into + "gap.bin").c_str(), &gap), 0);
        EXPECT_LT(uint64_t(gap.st_blocks) * 512, uint64_t(gap.st_size));
    }
}

} // namespace zpaq_archives_program_tests
