// The extract page on every format it takes, checked from outside: the built program started
// with "-ext2main" on archives made by the real tools and the program's own kiv, its Function
// picked and run with OK, as a user does. One archive of each format, and all of them at once.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace extract_page_formats_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

using app_test::ArchiveOf;
using app_test::Format;
using app_test::NameOf;

const Format kFormats[] = {{"7z", ".7z"},        {"zip", ".zip"},   {"tgz", ".tar.gz"},
                           {"tzst", ".tar.zst"}, {"zpaq", ".zpaq"}, {"kiv", ".kiv"},
                           {"sfx", ".exe"}};

struct Function {
    const char* name;
    int item;         // in the Function list
    const char* word; // the task window's "Done: <word> <archive>"; none for extractions
};

void PrintTo(const Function& function, std::ostream* out) {
    *out << function.name;
}

const Function kFunctions[] = {{"Extract", 0, nullptr},
                               {"ExtractWithoutPath", 1, nullptr},
                               {"List", 2, "List"},
                               {"ListWithDetails", 3, "List"},
                               {"Test", 4, "Test"}};

// A scratch user with a folder of files and archives made by the real tools.
class ExtractPageRun : public app_test::ScratchUserFolder {
protected:
    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    // conf.txt written by a first run, with the value after header replaced.
    void SetSetting(const std::string& header, const std::string& value) {
        if (!fs::exists(user.ConfFile()))
            app_test::RunToEnd({.arguments = {}, .folder = dir, .steps = "close"});
        const std::string conf = ReadWholeFile(user.ConfFile());
        std::ofstream(user.ConfFile(), std::ios::binary)
            << app_test::WithConfValue(conf, header, value);
    }

    app_test::ProgramEnd Run(const std::vector<std::string>& arguments, const std::string& steps) {
        return app_test::RunToEnd(
            {.arguments = arguments, .folder = dir, .steps = steps, .limitSeconds = 150});
    }

    void MakeArchive(const Format& format) { app_test::MakeFormatArchive(dir, format); }
};

class ExtractPageFormats : public ExtractPageRun,
                           public ::testing::WithParamInterface<std::tuple<Function, bool>> {
protected:
    void SetUp() override {
        ExtractPageRun::SetUp();
        for (const Format& format : kFormats)
            MakeArchive(format);
        // Lists and tests keep their window for the steps that read it.
        SetSetting("[reporting: ", "1");
    }
};

} // namespace

// Each Function runs on every archive of the page and the run ends by itself, whatever formats
// follow each other. The output already holds a folder of each archive's name with a file of
// the user's. Extract: every format lands as a 7z does (its folder merges with the user's, its
// top file beside it, nothing deeper, no extra folder). Without path: every file at the
// output's top, no folder left. List and list with details: each archive's task names its
// entries, in its own format's list. Test: each archive's task shows its result. Nothing but an
// extraction writes anything.
TEST_P(ExtractPageFormats, EveryFunctionRunsOnEveryFormatAndEnds) {
    const auto& [function, mix] = GetParam();
    std::vector<std::vector<Format>> sets;
    if (mix)
        sets.push_back(std::vector<Format>(std::begin(kFormats), std::end(kFormats)));
    else
        for (const Format& format : kFormats)
            sets.push_back({format});

    for (size_t s = 0; s < sets.size(); ++s) {
        const std::vector<Format>& set = sets[s];
        const std::string out = dir + "out" + std::to_string(s) + "/";
        SCOPED_TRACE(mix ? "all formats" : ArchiveOf(set.front()));
        std::vector<std::string> arguments = {"-ext2main"};
        Tree mine;
        for (const Format& format : set) {
            arguments.push_back(dir + ArchiveOf(format));
            Write("out" + std::to_string(s) + "/" + NameOf(format) + "/mine.txt", "mine");
            mine[NameOf(format)] = "folder";
            mine[NameOf(format) + "/mine.txt"] = "file:mine";
        }
        std::string steps = "waitfor Formkivch; dump " + out + ".page; set EditOutExtract=" + out +
                            "; set ComboBoxActionExtract=" + std::to_string(function.item) +
                            "; click ButtonExtOk";
        // Each list or test shows its end in the task window, read and closed in turn.
        for (size_t i = 0; function.word && i < set.size(); ++i)
            steps += "; waitfor FormGwrap=Done: " + std::string(function.word) + " " +
                     ArchiveOf(set[i]) + "; dump " + out + ".dump" + std::to_string(i) +
                     "; click FormGwrap/ButtonOK";
        const app_test::ProgramEnd ended = Run(arguments, steps);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;

        Tree expected = mine;
        for (const Format& format : set) {
            const std::string name = NameOf(format);
            const std::string a = "a-" + name + ".txt", b = "b-" + name + ".txt";
            const std::string top = "top-" + name + ".txt";
            if (function.item == 0) {
                expected[name + "/" + a] = "file:a of " + name;
                expected[name + "/sub"] = "folder";
                expected[name + "/sub/" + b] = "file:b of " + name;
                expected[top] = "file:top of " + name;
            } else if (function.item == 1) {
                expected[a] = "file:a of " + name;
                expected[b] = "file:b of " + name;
                expected[top] = "file:top of " + name;
            }
        }
        Tree landed = TreeSnapshot(out);
        std::erase_if(landed, [](const auto& item) {
            return item.first.starts_with(".dump") || item.first == ".page";
        });
        EXPECT_EQ(landed, expected);
        // The Function list is offered alike for one archive and for several.
        const std::vector<std::string> list =
            app_test::DumpLine(ReadWholeFile(out + ".page"), "ComboBoxActionExtract");
        EXPECT_EQ(list.size() > 2 ? list[2] : "<not seen>", "1") << "the Function list is disabled";

        // Each archive's task showed its end (a program that ended before would leave no
        // dump); a list names the entries of its archive (the TAR's of a compressed TAR).
        for (size_t i = 0; function.word && i < set.size(); ++i) {
            const std::string report = ReadWholeFile(out + ".dump" + std::to_string(i));
            const std::vector<std::string> window = app_test::DumpLine(report, "FormGwrap");
            EXPECT_EQ(window.size() > 8 ? window[8] : "<no task window seen>",
                      "Done: " + std::string(function.word) + " " + ArchiveOf(set[i]));
            if (std::string(function.word) == "List") {
                EXPECT_NE(report.find("sub/b-" + NameOf(set[i]) + ".txt"), std::string::npos)
                    << ArchiveOf(set[i]) << "\n"
                    << report.substr(0, 4000);
            }
        }
    }
}

// "-ext2list" (the file managers' List) lists every format with its own list, as the page does:
// a compressed TAR the TAR it holds, zpaq and the Kiv engine their entries.
TEST_F(ExtractPageRun, TheCommandLineListIsEachFormatsOwnList) {
    SetSetting("[reporting: ", "1");
    for (const Format& format : kFormats) {
        MakeArchive(format);
        const std::string archive = ArchiveOf(format);
        SCOPED_TRACE(archive);
        const std::string dump = dir + archive + ".dump";
        const app_test::ProgramEnd ended =
            Run({"-ext2list", dir + archive}, "waitfor FormGwrap=Done: List " + archive +
                                                  "; dump " + dump + "; click FormGwrap/ButtonOK");
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        const std::string report = ReadWholeFile(dump);
        EXPECT_NE(report.find("sub/b-" + NameOf(format) + ".txt"), std::string::npos)
            << report.substr(0, 4000);
    }
}

// A job whose last archive is refused before its tool runs (zpaq takes "*" in a name for a part
// number) ends all the same: the task window that waited for it ends the job, the refusal is
// said, the other archive is extracted and the run ends with a code that is not 0.
TEST_F(ExtractPageRun, AJobWhoseLastArchiveIsRefusedEnds) {
    MakeArchive({"7z", ".7z"});
    MakeArchive({"zpaq", ".zpaq"});
    fs::rename(dir + "Tzpaq.zpaq", dir + "T*.zpaq");
    const app_test::ProgramEnd ended =
        Run({"-ext2main", dir + "T7z.7z", dir + "T*.zpaq"},
            "waitfor Formkivch; set EditOutExtract=" + dir +
                "out/; click ButtonExtOk; waitfor FormDlg/bok; click bok");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Warning: Operation stopped, invalid file name detected: " +
                                dir + "T*.zpaq"),
              std::string::npos)
        << ended.errors;
    EXPECT_EQ(ReadWholeFile(dir + "out/T7z/a-T7z.txt"), "a of T7z");
}

// A self-extracting archive given to the page is taken as the archive it is; a program that
// holds none and a file of no archive type are left out, and the page says which and why. OK on
// a page left empty says there is nothing to extract, and the run ends as refused.
TEST_F(ExtractPageRun, ASelfExtractingArchiveIsTakenAndWhatIsLeftOutIsSaid) {
    MakeArchive({"sfx", ".exe"});
    // A program of this system that holds no archive.
    const std::string program = ReadWholeFile("/bin/true");
    ASSERT_FALSE(program.empty());
    Write("plain.exe", program);
    Write("note.txt", "a note");
    const std::string dump = dir + "page.dump";
    const app_test::ProgramEnd taken = Run(
        {"-ext2main", dir + "Tsfx.exe", dir + "plain.exe", dir + "note.txt"},
        "waitfor FormDlg/bok; click bok; waitfor FormDlg/bok; click bok; waitfor Formkivch; dump " +
            dump + "; set EditOutExtract=" + dir + "out/; click ButtonExtOk");
    EXPECT_TRUE(taken.byItself) << taken.errors;
    EXPECT_EQ(taken.code, 0) << taken.errors;
    EXPECT_NE(taken.errors.find("dialog: Warning: 1 file(s) not added, programs or documents "
                                "that hold no archive (the option \"Extract supported non-archive "
                                "file types, i.e. executables, MS Office and OOo files\" takes "
                                "them):\\n" +
                                dir + "plain.exe"),
              std::string::npos)
        << taken.errors;
    EXPECT_NE(taken.errors.find("dialog: Warning: 1 file(s) not added, files of no archive type "
                                "(the option \"Extract unsupported file types, specifying custom "
                                "extraction utility\" takes them):\\n" +
                                dir + "note.txt"),
              std::string::npos)
        << taken.errors;
    // The page held the self-extracting archive alone.
    const std::string shown = ReadWholeFile(dump);
    EXPECT_EQ(app_test::DumpLine(shown, "StringGridExtract[1]").at(2), "Tsfx.exe");
    EXPECT_TRUE(app_test::DumpLine(shown, "StringGridExtract[2]").empty());
    EXPECT_EQ(TreeSnapshot(dir + "out"), (Tree{{"Tsfx", "folder"},
                                               {"Tsfx/a-Tsfx.txt", "file:a of Tsfx"},
                                               {"Tsfx/sub", "folder"},
                                               {"Tsfx/sub/b-Tsfx.txt", "file:b of Tsfx"},
                                               {"top-Tsfx.txt", "file:top of Tsfx"}}));

    const app_test::ProgramEnd empty =
        Run({"-ext2main", dir + "note.txt"}, "waitfor FormDlg/bok; click bok; waitfor Formkivch; "
                                             "click ButtonExtOk; waitfor FormDlg/bok; click bok");
    EXPECT_TRUE(empty.byItself) << empty.errors;
    EXPECT_EQ(empty.code, 2) << empty.errors;
    EXPECT_NE(empty.errors.find("dialog: Warning: Nothing to extract: the list holds no archive."),
              std::string::npos)
        << empty.errors;
}

// Every road out of the page runs the Naming the page shows ("Overwrite existing files" here):
// the command its Console shows, the task Launch runs and the script Save writes. The user's
// a.txt is replaced by the archive's, and no renamed copy is made.
TEST_F(ExtractPageRun, EveryRoadOutOfThePageRunsItsNaming) {
    Write("src/a.txt", "archived");
    Write("src/new.txt", "new");
    Tool({"7zz", "a", "-bd", dir + "arc.7z", "a.txt", "new.txt"}, dir + "src");
    const std::string page = "waitfor Formkivch; set ComboBoxOverwrite=3; ";
    struct Road {
        const char* what;
        std::string steps; // after the page is set, the output folder given as {out}
    };
    const std::vector<Road> roads = {
        {"console", "click LabelTitleExtract3; dump {out}.dump; close"},
        {"launch task",
         "click LabelTitleExtract3; click BtnPjLaunchExt; waitfor file {out}new.txt; close"},
        {"save script", "click LabelTitleExtract3; file {out}.script.sh; click BtnPjSaveExt; "
                        "waitfor file {out}.script.sh; close"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const std::string out = dir + "out-" + std::to_string(&road - roads.data()) + "/";
        Write("out-" + std::to_string(&road - roads.data()) + "/a.txt", "mine");
        std::string steps = page + "set EditOutExtract=" + out + "; " + road.steps;
        for (size_t at = steps.find("{out}"); at != std::string::npos; at = steps.find("{out}"))
            steps.replace(at, 5, out);
        const app_test::ProgramEnd ended = Run({"-ext2main", dir + "arc.7z"}, steps);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        std::string command;
        if (std::string(road.what) == "console")
            command = app_test::DumpLine(ReadWholeFile(out + ".dump"), "mConsoleCreateExt").at(8);
        if (std::string(road.what) == "save script") {
            command = ReadWholeFile(out + ".script.sh");
            // The script, run as the user runs it, does what it says.
            const platform::ProcessOutcome script =
                platform::RunAndCapture({"sh", out + ".script.sh"}, {}, dir);
            EXPECT_EQ(script.exitCode, 0) << script.output;
        }
        if (!command.empty()) {
            EXPECT_NE(command.find("-aoa"), std::string::npos) << command;
            EXPECT_EQ(command.find("-aou"), std::string::npos) << command;
        }
        if (std::string(road.what) != "console") {
            EXPECT_EQ(ReadWholeFile(out + "a.txt"), "archived");
            EXPECT_FALSE(fs::exists(out + "a_1.txt"));
            EXPECT_EQ(ReadWholeFile(out + "new.txt"), "new");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FunctionByFormat, ExtractPageFormats,
                         ::testing::Combine(::testing::ValuesIn(kFunctions), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_AllFormatsAtOnce" : "_EachFormat");
                         });

} // namespace extract_page_formats_tests
