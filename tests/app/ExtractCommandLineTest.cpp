// The one-shot extraction starts checked from outside: the real program with its switches, real
// archives made by the real tools, the trees it leaves compared.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "ToolStarts.h"
#include "platform/ChildProcess.h"
#include "support/DamagedArchives.h"
#include "support/RandomBytes.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace extract_command_line_tests {

namespace {

namespace fs = std::filesystem;
using app_test::ToolStarts;
using testing_support::TreeSnapshot;

using testing_support::ReadWholeFile;

class ExtractCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "d/";
        fs::create_directories(dir + "src/sub");
        std::ofstream(dir + "src/a.txt") << "alpha";
        std::ofstream(dir + "src/sub/b.bin", std::ios::binary) << std::string(5000, '\x01');
        Tool({"7zz", "a", "-bd", "../a.7z", "."}, dir + "src");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
        platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, folder);
        ASSERT_EQ(made.exitCode, 0) << arguments[0] << made.output;
    }

    // Runs the program in the scratch folder; steps answer its windows.
    int Run(const std::vector<std::string>& arguments, const std::string& steps = "") {
        std::vector<std::pair<std::string, std::string>> environment;
        if (!steps.empty()) environment.push_back({"TESSARO_TEST_STEPS", steps});
        return app_test::RunBuiltProgram(arguments, dir, environment);
    }

    // conf.txt (written by an earlier run) with the 7z overwrite policy set.
    void SetOverwritePolicy(int value) {
        std::ifstream in(user.ConfFile(), std::ios::binary);
        std::ostringstream out;
        std::string line;
        bool next = false;
        while (std::getline(in, line)) {
            if (next) line = std::to_string(value);
            next = line == "[overwrite / skip policy using 7z binary]";
            out << line << "\n";
        }
        in.close();
        std::ofstream(user.ConfFile(), std::ios::binary) << out.str();
    }

    app_test::ScratchUser user;
    std::string dir;
};

TEST_F(ExtractCommandLine, HereAndNewFolderGiveTheSourceBack) {
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "OUT", dir + "a.7z"}), 0);
    EXPECT_EQ(TreeSnapshot(dir + "OUT"), TreeSnapshot(dir + "src"));
    EXPECT_EQ(Run({"-ext2newfolder", "-o", dir + "NEW", dir + "a.7z"}), 0);
    EXPECT_EQ(TreeSnapshot(dir + "NEW/a"), TreeSnapshot(dir + "src"));
    EXPECT_EQ(fs::directory_iterator(dir + "NEW")->path().filename(), "a");
}

// The extract page opened for a job given on the command line hides the window while the tools
// run; when the job is done the program saves and ends by itself.
TEST_F(ExtractCommandLine, ExtractPageStartEndsWhenItsJobIsDone) {
    for (const char* word : {"-ext2main", "-ext2full"}) {
        SCOPED_TRACE(word);
        const std::string out = dir + "PAGE" + word + "/";
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {word, dir + "a.7z"},
                                .folder = dir,
                                .steps = "set EditOutExtract=" + out + "; click ButtonExtOk"});
        EXPECT_TRUE(ended.byItself);
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(TreeSnapshot(out), TreeSnapshot(dir + "src"));
    }
}

TEST_F(ExtractCommandLine, ToAFolderChosenInTheDialogThatTheStartOpens) {
    // The folder dialog opens before any event loop runs; the queued answer is taken.
    fs::create_directories(dir + "CHOSEN");
    EXPECT_EQ(Run({"-ext2to", dir + "a.7z"}, "file " + dir + "CHOSEN"), 0);
    EXPECT_EQ(TreeSnapshot(dir + "CHOSEN"), TreeSnapshot(dir + "src"));
    // Cancelled, nothing is extracted and the run says so with its code.
    EXPECT_EQ(Run({"-ext2to", dir + "a.7z"}, "file "), 2);
    // Of two archives, a folder for each: the second dialog cancelled, the first archive is
    // extracted and the second is said not to be, and the run does not end as done.
    Tool({"7zz", "a", "-bd", "-tzip", "../b.zip", "."}, dir + "src");
    fs::create_directories(dir + "FIRST");
    const app_test::ProgramEnd two =
        app_test::RunToEnd({.arguments = {"-ext2to", dir + "a.7z", dir + "b.zip"},
                            .folder = dir,
                            .steps = "file " + dir + "FIRST; file "});
    EXPECT_TRUE(two.byItself) << two.errors;
    EXPECT_EQ(two.code, 2) << two.errors;
    EXPECT_NE(two.errors.find(dir + "b.zip: no output folder chosen"), std::string::npos)
        << two.errors;
    EXPECT_EQ(TreeSnapshot(dir + "FIRST"), TreeSnapshot(dir + "src"));
}

// Of three archives, a cancelled folder dialog ends the run: the archives before it are
// extracted, it and every archive after it are named as not extracted, one line each, and the
// run ends with 2.
TEST_F(ExtractCommandLine, ACancelledFolderNamesEveryArchiveLeft) {
    Tool({"7zz", "a", "-bd", "../b.7z", "."}, dir + "src");
    Tool({"7zz", "a", "-bd", "../c.7z", "."}, dir + "src");
    const std::vector<std::string> archives = {dir + "a.7z", dir + "b.7z", dir + "c.7z"};
    for (size_t cancelled = 0; cancelled < archives.size(); ++cancelled) {
        SCOPED_TRACE("dialog cancelled: " + std::to_string(cancelled + 1));
        const std::string out = dir + "OUT" + std::to_string(cancelled) + "/";
        std::string steps;
        for (size_t i = 0; i < archives.size(); ++i) {
            fs::create_directories(out + std::to_string(i));
            steps += "file " + (i == cancelled ? "" : out + std::to_string(i)) + "; ";
        }
        std::vector<std::string> arguments = {"-ext2to"};
        arguments.insert(arguments.end(), archives.begin(), archives.end());
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = arguments, .folder = dir, .steps = steps});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        for (size_t i = 0; i < archives.size(); ++i) {
            const std::string line =
                "tessaro: -ext2to: " + archives[i] + ": no output folder chosen";
            EXPECT_EQ(app_test::Occurrences(ended.errors, line), i >= cancelled ? 1u : 0u)
                << archives[i] << "\n"
                << ended.errors;
            const std::string folder = out + std::to_string(i);
            if (i < cancelled)
                EXPECT_EQ(TreeSnapshot(folder), TreeSnapshot(dir + "src")) << archives[i];
            else
                EXPECT_TRUE(fs::is_empty(folder)) << archives[i];
        }
    }
}

TEST_F(ExtractCommandLine, PasswordAndZpaq) {
    Tool({"7zz", "a", "-bd", "-pSecret", "-mhe=on", "../pw.7z", "."}, dir + "src");
    Tool({"zpaq", "a", "../z.zpaq", "a.txt", "sub"}, dir + "src");
    EXPECT_EQ(Run({"-ext2here", "-p", "Secret", "-o", dir + "OUT2", dir + "pw.7z"}), 0);
    EXPECT_EQ(TreeSnapshot(dir + "OUT2"), TreeSnapshot(dir + "src"));
    // zpaq lands as 7z does: "here" puts its top items straight into the output folder.
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "OUT3", dir + "z.zpaq"}), 0);
    EXPECT_EQ(TreeSnapshot(dir + "OUT3"), TreeSnapshot(dir + "src"));
}

TEST_F(ExtractCommandLine, RenameExtractedFromConfTxt) {
    Tool({"7zz", "a", "-bd", "../f.7z", "a.txt"}, dir + "src");
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "R", dir + "f.7z"}), 0);
    SetOverwritePolicy(1);
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "R", dir + "f.7z"}), 0);
    EXPECT_EQ(ReadWholeFile(dir + "R/a.txt"), "alpha");
    EXPECT_EQ(ReadWholeFile(dir + "R/a_1.txt"), "alpha");
}

TEST_F(ExtractCommandLine, HostileArchivesWriteNothingOutside) {
    // zpaq stores "../x" as given from a working folder below it.
    fs::create_directories(dir + "w/in");
    std::ofstream(dir + "w/x") << "planted";
    Tool({"zpaq", "a", "../../evil.zpaq", "../x"}, dir + "w/in");
    fs::remove(dir + "w/x");
    Tool({"python3", "-c",
          "import tarfile, io\n"
          "with tarfile.open('evil.tar', 'w') as t:\n"
          "    for n in ['../x.txt', 'a/../../y.txt', '/abs.txt']:\n"
          "        i = tarfile.TarInfo(n); i.size = 1; t.addfile(i, io.BytesIO(b'x'))\n"
          "    i = tarfile.TarInfo('up'); i.type = tarfile.SYMTYPE; i.linkname = '..'\n"
          "    t.addfile(i)\n"
          "    i = tarfile.TarInfo('up/planted'); i.size = 1; t.addfile(i, io.BytesIO(b'p'))\n"},
         dir);
    fs::create_directories(dir + "E");
    fs::create_directories(dir + "F");
    const auto before = TreeSnapshot(dir);

    // The refusal and the task window's report are answered by the steps.
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "E/OUT", dir + "evil.zpaq"},
                  "waitfor FormDlg/bok; click bok"),
              2);
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "F/OUT", dir + "evil.tar"},
                  "waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK"),
              2);
    auto after = TreeSnapshot(dir);
    for (const char* out : {"E/OUT", "F/OUT"})
        for (const auto& [name, content] : TreeSnapshot(dir + out))
            after.erase(std::string(out) + "/" + name);
    after.erase("E/OUT");
    after.erase("F/OUT");
    EXPECT_EQ(after, before);
    for (const auto& [name, content] : TreeSnapshot(dir + "F/OUT"))
        EXPECT_NE(content.rfind("link:", 0), 0u) << name;
    EXPECT_FALSE(fs::exists(dir + "x"));
    EXPECT_FALSE(fs::exists(dir + "E/x"));
}

// zpaq writes names as its archive gives them, even a name whose line break hides the climb
// that follows it. By every road that extracts, nothing lands outside the output folder.
TEST_F(ExtractCommandLine, ZpaqNamesHoldingLineBreaksStayInside) {
    // Deep enough that four levels up is still inside the test's folder.
    const std::string work = dir + "l1/l2/l3/l4/W/";
    const std::string target = dir + "target/";
    fs::create_directories(work + "q/a\n");
    fs::create_directories(target);
    std::ofstream(work + "q/plain.txt") << "plain";
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "../";
    const std::string absolute = deep + target.substr(1) + "planted.txt";
    struct Case {
        std::string archive, name, planted;
    };
    const std::vector<Case> archives = {
        {"h.zpaq", "a\n/" + absolute, target + "planted.txt"},
        {"r.zpaq", "a\n/../../../../x", dir + "l1/l2/l3/x"},
    };
    for (const Case& c : archives) {
        std::ofstream(c.planted) << "PWNED";
        Tool({"zpaq", "a", "../" + c.archive, "plain.txt", c.name}, work + "q");
        fs::remove(c.planted);
    }
    const auto before = TreeSnapshot(dir);

    struct Road {
        std::string what;
        std::vector<std::string> arguments;
        std::string steps;
    };
    for (const Case& c : archives) {
        const std::string archive = work + c.archive;
        const std::string out = dir + "OUT/";
        // Each road ends with the warning that refuses the archive.
        const std::vector<Road> roads = {
            {"here", {"-ext2here_", archive}, "waitfor FormDlg/bok; click bok"},
            {"new folder", {"-ext2newfolder_", archive}, "waitfor FormDlg/bok; click bok"},
            {"to", {"-ext2to", archive}, "file " + out + "; waitfor FormDlg/bok; click bok"},
            {"main",
             {"-ext2main", archive},
             "set EditOutExtract=" + out + "; click ButtonExtOk; waitfor FormDlg/bok; click bok"},
            {"full",
             {"-ext2full", archive},
             "set EditOutExtract=" + out + "; click ButtonExtOk; waitfor FormDlg/bok; click bok"},
            {"browser",
             {"-ext2open", archive},
             "click shiftctrlaltE; waitfor FormDlg/bok; click bok; close"},
            {"browser entry",
             {"-ext2open", archive},
             "click ListViewBrowser[0]; key Return; waitfor FormDlg/bok; click bok; close"},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(c.archive + " " + road.what);
            fs::create_directories(out);
            const app_test::ProgramEnd ended = app_test::RunToEnd(
                {.arguments = road.arguments, .folder = dir, .steps = road.steps});
            EXPECT_TRUE(ended.byItself) << ended.errors;
            EXPECT_FALSE(fs::exists(c.planted));
            // What lies outside the output folders is what was there before.
            auto after = TreeSnapshot(dir);
            std::erase_if(after, [&](const auto& item) {
                const std::string& name = item.first;
                return name.rfind("OUT", 0) == 0 || name.rfind("l1/l2/l3/l4/W/", 0) == 0;
            });
            auto expected = before;
            std::erase_if(expected, [&](const auto& item) {
                return item.first.rfind("l1/l2/l3/l4/W/", 0) == 0;
            });
            EXPECT_EQ(after, expected);
            fs::remove_all(out);
        }
    }
}

// Enter on an entry of a zpaq archive hands the opener that entry's content.
TEST_F(ExtractCommandLine, ZpaqEntryOpensFromTheBrowser) {
    fs::create_directories(dir + "zp");
    std::ofstream(dir + "zp/note.txt") << "a note";
    Tool({"zpaq", "a", "../n.zpaq", "note.txt"}, dir + "zp");
    const std::string opened = dir + "opened.txt";
    const std::string opener = dir + "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\ncp \"$1\" '" << opened << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "n.zpaq"},
         .folder = dir,
         .steps = "waitfor ListViewBrowser[0]=note.txt; click ListViewBrowser[0]; key Return; "
                  "waitfor file " +
                  opened + "; close",
         .environment = {{"TESSARO_OPENER", opener}}});
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ReadWholeFile(opened), "a note");
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
}

// An archive made of the folder Tree comes out as Tree/..., whatever its format: the folder the
// Kiv engine always makes, named after the archive, holds only Tree, and the rule that removes
// such a redundant folder (on by default) takes it away as it does for the others.
TEST_F(ExtractCommandLine, AnArchiveOfAFolderComesOutAsThatFolderWhateverItsFormat) {
    fs::create_directories(dir + "made/Tree/sub");
    std::ofstream(dir + "made/Tree/top.txt") << "top";
    std::ofstream(dir + "made/Tree/sub/deep.bin", std::ios::binary) << std::string(3000, '\x02');
    const std::map<std::string, std::string> tree = TreeSnapshot(dir + "made");
    Tool({"7zz", "a", "-bd", "../Tree.7z", "Tree"}, dir + "made");
    Tool({app_test::BuildProgramFolder() + "kiv", "KIV", dir + "Tree", "0", "KCOMPRESS2", "CRC32",
          "CRC32", "RIPEMD160", "BATCH", "FROMCL", dir + "made/Tree"},
         dir);
    fs::remove_all(dir + "made");
    struct Case {
        const char* archive;
        const char* word;   // the switch
        const char* folder; // where the archive lies, below dir
        const char* target; // the folder -ext2to is given (it exists), below folder; empty: none
    };
    const std::vector<Case> cases = {
        {"Tree.kiv", "-ext2here_", "here-kiv/", ""},
        {"Tree.7z", "-ext2here_", "here-7z/", ""},
        {"Tree.kiv", "-ext2to", "to-kiv/", "target/"},
        {"Tree.7z", "-ext2to", "to-7z/", "target/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.archive);
        const std::string folder = dir + c.folder;
        const std::string output = folder + c.target;
        fs::create_directories(output);
        fs::copy_file(dir + c.archive, folder + c.archive);
        const std::string steps = *c.target ? "file " + output : "";
        ASSERT_EQ(Run({c.word, folder + c.archive}, steps), 0);
        fs::remove(folder + c.archive);
        EXPECT_EQ(TreeSnapshot(output), tree);
    }
}

// "-ext2test" (the file managers' Test) on a Kiv archive runs the engine's check of the archive's
// streams in the task window, as the browser's test does: a whole archive passes, a damaged one
// fails and is said to, and nothing is written anywhere.
TEST_F(ExtractCommandLine, TestOfAKivArchiveRunsTheEnginesCheck) {
    fs::create_directories(dir + "made/Tree");
    std::ofstream(dir + "made/Tree/top.txt") << "top";
    Tool({app_test::BuildProgramFolder() + "kiv", "KIV", dir + "k/Tree", "0", "KCOMPRESS2", "CRC32",
          "CRC32", "RIPEMD160", "BATCH", "FROMCL", dir + "made/Tree"},
         dir);
    fs::copy_file(dir + "k/Tree.kiv", dir + "k/damaged.kiv");
    {
        std::fstream damaged(dir + "k/damaged.kiv",
                             std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekp(-40, std::ios::end);
        damaged << "XXXXXXXX";
    }
    struct Case {
        const char* archive;
        int code;
        const char* said;
    };
    // Nobody sees the task window: its end goes to standard error.
    const std::vector<Case> cases = {
        {"Tree.kiv", 0, ""},
        {"damaged.kiv", 2, "tessaro: Error: Test damaged.kiv: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {"-ext2test", dir + "k/" + c.archive}, .folder = dir});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, c.code) << ended.errors;
        EXPECT_EQ(ended.errors.find("not yet implemented"), std::string::npos) << ended.errors;
        EXPECT_NE(ended.errors.find(c.said), std::string::npos) << ended.errors;
        EXPECT_EQ(TreeSnapshot(dir + "k"),
                  (std::map<std::string, std::string>{
                      {"Tree.kiv", "file:" + ReadWholeFile(dir + "k/Tree.kiv")},
                      {"damaged.kiv", "file:" + ReadWholeFile(dir + "k/damaged.kiv")}}));
    }
}

// A .kiv extracted and tested from the extract page and the browser: the password reaches the
// engine on its standard input, never on a command line, and the items land as a 7z's do (no new
// folder asked for: straight into the output folder).
TEST_F(ExtractCommandLine, KivPasswordsNeverShowOnACommandLine) {
    const std::string password = "Kiv-Secret9";
    fs::create_directories(dir + "k/src");
    std::ofstream(dir + "k/src/big.bin", std::ios::binary)
        << testing_support::RandomBytes(2 << 20, 3);
    std::ofstream(dir + "k/src/note.txt") << "kiv note";
    const platform::ProcessOutcome made = platform::RunAndCapture(
        {app_test::BuildProgramFolder() + "kiv", "KIV", dir + "k/sealed", "0", "KCOMPRESS3",
         "CRC32", "SHA3_256", "EAX256", "BATCH", "-", "NOKEYFILE", "FROMCL", dir + "k/src/big.bin",
         dir + "k/src/note.txt"},
        password + "\n");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string archive = dir + "k/sealed.kiv";
    const std::string pw = "FormPW/";
    // Given in the password window first: without it kiv would ask on a console of its own.
    const std::string givePassword =
        "waitfor ListViewBrowser[0]; click msetpw; set " + pw + "EditPWpass=" + password +
        "; set " + pw + "EditPWconfirm=" + password + "; click " + pw + "ButtonPanelPWOK; ";
    struct Road {
        std::string what;
        std::vector<std::string> arguments;
        std::string steps;
    };
    const std::vector<Road> roads = {
        {"extract page",
         {"-ext2main", "-p", password, archive},
         "set EditOutExtract=" + dir + "OUT/; click ButtonExtOk"},
        {"browser test",
         {"-ext2open", archive},
         givePassword + "click MenuItemOpen_test_all; close"},
        {"browser extraction",
         {"-ext2open", archive},
         givePassword + "click ListViewBrowser[0]; key Return; close"},
        // The window hidden while kiv runs is closed then: it stays closed and the program ends.
        {"browser test closed while it runs",
         {"-ext2open", archive},
         givePassword + "click MenuItemOpen_test_all; close"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const ToolStarts sampler(user.root(), "kiv", dir);
        const app_test::ProgramEnd ended = app_test::RunToEnd({.arguments = road.arguments,
                                                               .folder = dir,
                                                               .steps = road.steps,
                                                               .limitSeconds = 120,
                                                               .program = sampler.Program()});
        const std::set<std::string> seen = sampler.Stop();
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_FALSE(seen.empty()) << "no kiv run was seen";
        bool fromStandardInput = false;
        for (const std::string& line : seen) {
            EXPECT_EQ(line.find(password), std::string::npos) << line;
            fromStandardInput = fromStandardInput || line.find("BATCH -") != std::string::npos;
        }
        EXPECT_TRUE(fromStandardInput) << "the password never reached kiv";
    }
    EXPECT_EQ(ReadWholeFile(dir + "OUT/note.txt"), "kiv note");
}

// The sampled command lines that show key.
std::vector<std::string> ShowingKey(const std::set<std::string>& seen, const std::string& key) {
    std::vector<std::string> lines;
    for (const std::string& line : seen)
        if (line.find(key) != std::string::npos) lines.push_back(line);
    return lines;
}

// zpaq reads its key only from its command line: the user is told once an extraction, and Cancel
// keeps every zpaq run with the key from starting. The key shows only in the runs that need it:
// the check listing and the extraction, both on the private copy; the archive's first bytes tell
// it is encrypted, so no zpaq run reads the archive itself.
TEST_F(ExtractCommandLine, ZpaqKeyOnTheCommandLineIsAskedOnceARun) {
    const std::string key = "Zp-Secret7";
    Tool({"zpaq", "a", "../locked.zpaq", "a.txt", "-key", key}, dir + "src");
    const std::string archive = dir + "locked.zpaq";
    const std::string question = "other users of this computer can see it";
    {
        const ToolStarts sampler(user.root(), "zpaq", dir);
        // The question comes before any zpaq run; its Cancel ends the run as a refused one.
        const app_test::ProgramEnd cancelled =
            app_test::RunToEnd({.arguments = {"-ext2here", "-p", key, "-o", dir + "NO", archive},
                                .folder = dir,
                                .steps = "click bcancel",
                                .program = sampler.Program()});
        const std::set<std::string> seen = sampler.Stop();
        EXPECT_TRUE(cancelled.byItself) << cancelled.errors;
        EXPECT_EQ(cancelled.code, 2);
        EXPECT_EQ(app_test::Occurrences(cancelled.errors, question), 1u) << cancelled.errors;
        EXPECT_NE(cancelled.errors.find("tessaro: -ext2here: " + archive + ": not extracted"),
                  std::string::npos)
            << cancelled.errors;
        EXPECT_EQ(cancelled.errors.find("cannot be started"), std::string::npos)
            << cancelled.errors;
        EXPECT_EQ(ShowingKey(seen, key), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(dir + "NO/a.txt"));
    }
    struct Road {
        std::string what;
        std::vector<std::string> arguments;
        std::string steps;
    };
    const std::vector<Road> roads = {
        {"command line",
         {"-ext2here", "-p", key, "-o", dir + "YES", archive},
         "waitfor FormDlg/bok; click bok"},
        {"extract page",
         {"-ext2main", "-p", key, archive},
         "set EditOutExtract=" + dir + "YES/; click ButtonExtOk; waitfor FormDlg/bok; click bok"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        fs::remove_all(dir + "YES");
        const ToolStarts sampler(user.root(), "zpaq", dir);
        const app_test::ProgramEnd accepted = app_test::RunToEnd({.arguments = road.arguments,
                                                                  .folder = dir,
                                                                  .steps = road.steps,
                                                                  .program = sampler.Program()});
        const std::set<std::string> seen = sampler.Stop();
        EXPECT_TRUE(accepted.byItself) << accepted.errors;
        EXPECT_EQ(accepted.code, 0) << accepted.errors;
        EXPECT_EQ(app_test::Occurrences(accepted.errors, question), 1u) << accepted.errors;
        EXPECT_EQ(ReadWholeFile(dir + "YES/a.txt"), "alpha");
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                                [&](const std::string& line) {
                                    return line.find(" " + archive + " ") != std::string::npos;
                                }),
                  0);
        const std::vector<std::string> keyed = ShowingKey(seen, key);
        EXPECT_EQ(keyed.size(), 2u);
        for (const std::string& line : keyed)
            EXPECT_EQ(line.find(" " + archive + " "), std::string::npos) << line;
    }
}

// The opening's answer holds for the archive while the browser shows it with that key: its
// extraction asks nothing. An extraction once the browser has left it asks again, once however
// many zpaq runs it takes.
TEST_F(ExtractCommandLine, ZpaqKeyQuestionHoldsWhileTheArchiveIsOpen) {
    const std::string key = "Zp-Secret7";
    fs::create_directories(dir + "s");
    Tool({"zpaq", "a", "../s/locked.zpaq", "a.txt", "-key", key}, dir + "src");
    const std::string archive = dir + "s/locked.zpaq";
    const std::string pw = "FormPW/";
    // Opened with the password it asks for, extracted into a new folder twice: the second time
    // from the folder, which the browser shows flat after the first (the new folder, its file,
    // then the archive).
    const std::string warned = "waitfor FormDlg/bok; click bok; ";
    const std::string steps = "waitfor " + pw + "ButtonPanelPWOK; set " + pw + "EditPWpass=" + key +
                              "; set " + pw + "EditPWconfirm=" + key + "; click " + pw +
                              "ButtonPanelPWOK; " + warned +
                              "waitfor ListViewBrowser[0]=a.txt; click shiftctrlaltN; "
                              "waitfor ListViewBrowser[2]=locked.zpaq; click ListViewBrowser[2]; "
                              "click shiftctrlaltN; " +
                              warned + "waitfor file " + dir + "s/locked - 1/a.txt; close";
    const ToolStarts sampler(user.root(), "zpaq", dir);
    const app_test::ProgramEnd ended = app_test::RunToEnd({.arguments = {"-ext2open", archive},
                                                           .folder = dir,
                                                           .steps = steps,
                                                           // Three zpaq runs of their own.
                                                           .limitSeconds = 200,
                                                           .program = sampler.Program()});
    const std::set<std::string> seen = sampler.Stop();
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, "other users of this computer can see it"), 2u)
        << ended.errors;
    EXPECT_EQ(ReadWholeFile(dir + "s/locked/a.txt"), "alpha");
    EXPECT_EQ(ReadWholeFile(dir + "s/locked - 1/a.txt"), "alpha");
    // The browser's listing reads the archive itself; each extraction lists and extracts its
    // private copy.
    const std::vector<std::string> keyed = ShowingKey(seen, key);
    EXPECT_EQ(keyed.size(), 5u);
    size_t onTheArchive = 0;
    for (const std::string& line : keyed)
        if (line.find(" " + archive + " ") != std::string::npos) ++onTheArchive;
    EXPECT_EQ(onTheArchive, 1u);
}

// A run whose tool or inner TAR stage fails ends with its code, says so, and keeps what came out
// whole: the damaged entry stays out and is named in the task window's report.
TEST_F(ExtractCommandLine, FailuresKeepWhatIsWholeAndSaySo) {
    fs::create_directories(dir + "z");
    fs::create_directories(dir + "t");
    testing_support::MakeZipWithDamagedMember(dir + "z/d.zip", 24, 7, true);
    testing_support::MakeTruncatedTarGz(dir + "t/cut.tar.gz", 5, 20992 * 3 + 512 + 5000);
    // 7-Zip alone ends with 2 and also writes what it could of the damaged entry.
    EXPECT_EQ(
        platform::RunAndCapture({"7zz", "x", "-y", "-bd", "-o" + dir + "ref", dir + "z/d.zip"})
            .exitCode,
        2);
    auto expected = TreeSnapshot(dir + "ref");
    ASSERT_EQ(expected.erase("dir/f07.txt"), 1u);

    const std::string dump = dir + "dump.txt";
    platform::ProcessOutcome zip = app_test::RunProgramWith("waitfor FormGwrap/ButtonOK; dump " +
                                                                dump + "; click FormGwrap/ButtonOK",
                                                            {"-ext2here_", dir + "z/d.zip"});
    EXPECT_EQ(zip.exitCode, 2) << zip.output;
    auto delivered = TreeSnapshot(dir + "z");
    delivered.erase("d.zip");
    EXPECT_EQ(delivered, expected);
    const std::string report = app_test::ReadText(dump);
    EXPECT_NE(report.find("\tERROR: Data Error : dir/f07.txt\n"), std::string::npos) << report;
    EXPECT_EQ(app_test::DumpLine(report, "FormGwrap").at(8), "Error: Extract d.zip to z");

    // The task window says the TAR stage failed; no deletion was asked, so none is refused.
    platform::ProcessOutcome tar =
        app_test::RunProgramWith("waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK",
                                 {"-ext2here_", dir + "t/cut.tar.gz"});
    EXPECT_EQ(tar.exitCode, 2) << tar.output;
    EXPECT_EQ(tar.output.find("original files will not be deleted"), std::string::npos)
        << tar.output;
    std::vector<std::string> kept;
    for (const auto& [name, what] : TreeSnapshot(dir + "t"))
        kept.push_back(name + ":" + std::to_string(what.size() - std::string("file:").size()));
    EXPECT_EQ(kept, (std::vector<std::string>{
                        "cut.tar.gz:" + std::to_string(fs::file_size(dir + "t/cut.tar.gz")),
                        "f1.bin:20000", "f2.bin:20000", "f3.bin:20000"}));
}

} // namespace

} // namespace extract_command_line_tests
