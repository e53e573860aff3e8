// Inside an opened compressed TAR the browser lists the program's own copy of its TAR, which goes
// with the window. Every road that names the archive names the user's: the extract page's
// scripts (saved, scheduled, launched from its Console) read the user's archive and deliver what
// OK delivers, also once the window is closed; Properties and the extract page's captions name
// the user's archive and its size. Checked on the started program.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace compressed_tar_names_program_tests {

namespace {

using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;

class OpenedCompressedTarNames : public app_test::ScratchUserFolder {
protected:
    // The tree Tree/{a.txt, b.txt, sub/c.txt} as tar makes it, compressed through filter, alone
    // in the folder arch/.
    std::string Made(const std::string& name, const std::string& filter) {
        testing_support::WriteScratchTree(
            dir + "src/",
            {{"Tree/a.txt", "alpha\n"}, {"Tree/b.txt", "beta\n"}, {"Tree/sub/c.txt", "gamma\n"}});
        std::filesystem::create_directories(dir + "arch/");
        Tool({"tar", "-I", filter, "-cf", dir + "arch/" + name, "Tree"}, dir + "src");
        return dir + "arch/" + name;
    }

    // The lines of the Properties message shown last before the run ended that describe the
    // item itself (its times aside: opening the archive reads it).
    static std::string PropertiesOf(const std::string& errors) {
        const std::string head = "dialog: Info: ";
        const size_t at = errors.rfind(head);
        if (at == std::string::npos) return "<no properties>";
        const std::string message = errors.substr(at + head.size(), errors.find('\n', at) - at);
        std::string kept;
        for (const std::string& line :
             app_test::Split(app_test::Replaced(message, "\\n", "\n"), '\n'))
            for (const char* label : {"Name: ", "Path: ", "Type: ", "Size: "})
                if (line.rfind(label, 0) == 0) kept += line + "\n";
        return kept;
    }
};

using Tree = std::map<std::string, std::string>;

// A compressed TAR of each road that reads it (7z for gzip, the stream tool for zstd) and a
// Function that extracts: what OK delivers of the chosen entries.
struct ScriptCase {
    const char* what;
    const char* name;
    const char* filter;
    int function;          // in the page's Function list
    const char* delivered; // below ok/, waited for
    Tree tree;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.what;
}

const Tree kChosen = {{"Tree", "folder"},
                      {"Tree/a.txt", "file:alpha\n"},
                      {"Tree/sub", "folder"},
                      {"Tree/sub/c.txt", "file:gamma\n"}};
const Tree kChosenFlat = {{"a.txt", "file:alpha\n"}, {"c.txt", "file:gamma\n"}};

const ScriptCase kScriptCases[] = {
    {"GzipExtract", "Tree.tar.gz", "gzip", 0, "Tree/a.txt", kChosen},
    {"GzipWithoutPath", "Tree.tar.gz", "gzip", 1, "a.txt", kChosenFlat},
    {"ZstdExtract", "Tree.tar.zst", "zstd", 0, "Tree/a.txt", kChosen},
    {"ZstdWithoutPath", "Tree.tar.zst", "zstd", 1, "a.txt", kChosenFlat},
};

class ScriptsOfChosenEntries : public OpenedCompressedTarNames,
                               public ::testing::WithParamInterface<ScriptCase> {};

// Chosen entries of the TAR (a file and a folder below the archive's top folder, a file beside
// them left out): the saved and the scheduled script name the user's archive and, run by sh
// after the window closed, deliver what OK delivered, with OK's exit; the Console's Launch task
// does the same in the window.
TEST_P(ScriptsOfChosenEntries, ReadTheUsersArchiveAndDeliverWhatOkDelivers) {
    const ScriptCase& c = GetParam();
    const std::string archive = Made(c.name, c.filter);
    const std::string steps =
        "waitfor Formkivch=| .tar; waitfor ListViewBrowser[0]=Tree; click ListViewBrowser[0]; "
        "key Return; waitfor ListViewBrowser[1]=a.txt; click ListViewBrowser[1]; "
        "click ListViewBrowser[0] ctrl; click pmextcontextselected; waitfor ButtonExtOk; "
        "set ComboBoxActionExtract=" +
        std::to_string(c.function) + "; set EditOutExtract=" + dir +
        "launched/; click LabelTitleExtract3; click BtnPjLaunchExt; " +
        "click LabelTitleExtract1; set EditOutExtract=" + dir +
        "saved/; click LabelTitleExtract3; file " + dir + "saved.sh; click BtnPjSaveExt; " +
        "waitfor file " + dir + "saved.sh; click LabelTitleExtract1; set EditOutExtract=" + dir +
        "scheduled/; click LabelTitleExtract4; set SchedAddnameExt=inner; " +
        "set SchedAddscheduleExt=6; click BScheduleExt; waitfor FormDlg/bok; click bok; " +
        "click LabelTitleExtract1; set EditOutExtract=" + dir + "ok/; click ButtonExtOk; " +
        "waitfor file " + dir + "ok/" + c.delivered + "; close";
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", archive}, .folder = dir, .steps = steps, .limitSeconds = 120});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    ASSERT_EQ(ended.code, 0) << ended.errors;
    const Tree ok = TreeSnapshot(dir + "ok/");
    // OK took what was chosen, and only that.
    EXPECT_EQ(ok, c.tree) << ended.errors;
    EXPECT_EQ(TreeSnapshot(dir + "launched/"), ok) << "Launch task\n" << ended.errors;
    const std::string scheduled = user.ConfFolder() + "Scheduled scripts/inner.sh";
    for (const std::string& script : {dir + "saved.sh", scheduled}) {
        SCOPED_TRACE(script);
        const std::string text = ReadWholeFile(script);
        EXPECT_NE(text.find("'archive=" + archive + "'"), std::string::npos) << text;
        EXPECT_EQ(text.find(".qtmp"), std::string::npos) << text;
        const platform::ProcessOutcome run = platform::RunAndCapture({"sh", script}, {}, dir);
        EXPECT_EQ(run.exitCode, ended.code) << text << "\n" << run.output;
    }
    EXPECT_EQ(TreeSnapshot(dir + "saved/"), ok);
    EXPECT_EQ(TreeSnapshot(dir + "scheduled/"), ok);
}

INSTANTIATE_TEST_SUITE_P(Roads, ScriptsOfChosenEntries, ::testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Properties inside the opened archive say what Properties of the archive's file say (its name,
// path and size, not the TAR's), and its details its packed size; "Copy path", "Save a copy" and
// the extract page take the archive by that name too.
TEST_F(OpenedCompressedTarNames, PropertiesAndCaptionsNameTheUsersArchive) {
    const std::string archive = Made("arc.tar.zst", "zstd");
    const app_test::ProgramEnd ofFile = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "arch/"},
         .folder = dir,
         .steps = "waitfor ListViewBrowser[0]=arc.tar.zst; click ListViewBrowser[0]; "
                  "click ButtonProperties; "
                  "waitfor FormDlg/bok; click FormDlg/bok; close"});
    ASSERT_TRUE(ofFile.byItself) << ofFile.errors;
    const std::string expected = PropertiesOf(ofFile.errors);
    ASSERT_NE(expected.find("Name: arc.tar.zst\nPath: " + archive + "\n"), std::string::npos)
        << ofFile.errors;

    const std::string dump = dir + "dump.txt", pathsDump = dir + "paths.txt";
    const std::string copy = dir + "copy/arc.tar.zst";
    std::filesystem::create_directories(dir + "copy");
    const app_test::ProgramEnd inside = app_test::RunToEnd(
        {.arguments = {"-ext2open", archive},
         .folder = dir,
         .steps = "waitfor Formkivch=| .tar; waitfor ListViewBrowser[0]=Tree; "
                  "click po_details; waitfor FormDlg/bok; click FormDlg/bok; "
                  "click ButtonProperties; waitfor FormDlg/bok; click FormDlg/bok; "
                  "click po_copypath; waitfor FormPaths/MemoPaths; dump " +
                  pathsDump + "; click ButtonPanelPathsOK; file " + copy +
                  "; click munsavecopy; waitfor file " + copy +
                  "; click pmextcontextall; waitfor ButtonExtOk; dump " + dump + "; close"});
    ASSERT_TRUE(inside.byItself) << inside.errors;
    EXPECT_EQ(PropertiesOf(inside.errors), expected) << inside.errors;
    // The archive's details give its packed size as the size of the user's file.
    const size_t size = expected.find("Size: ");
    ASSERT_NE(size, std::string::npos);
    const std::string packed =
        "\\nPacked size " + expected.substr(size + 6, expected.find('\n', size) - size - 6) + " (";
    EXPECT_NE(inside.errors.find("dialog: Info: arc.tar.zst\\n"), std::string::npos)
        << inside.errors;
    EXPECT_NE(inside.errors.find(packed), std::string::npos) << packed << "\n" << inside.errors;
    // "Copy path" begins with the archive's path; "Save a copy" copies the archive itself.
    const std::vector<std::string> paths =
        app_test::DumpLine(ReadWholeFile(pathsDump), "FormPaths/MemoPaths");
    ASSERT_GT(paths.size(), 8u);
    EXPECT_EQ(paths[8].rfind(archive, 0), 0u) << paths[8];
    EXPECT_TRUE(ReadWholeFile(copy) == ReadWholeFile(archive)) << "the copy is not the archive";
    const std::string shown = ReadWholeFile(dump);
    const std::vector<std::string> label = app_test::DumpLine(shown, "LabelStatusExtract");
    ASSERT_GT(label.size(), 8u);
    EXPECT_EQ(label[8].substr(label[8].find(": ") + 2), archive);
    const std::vector<std::string> name = app_test::DumpLine(shown, "marchname");
    ASSERT_GT(name.size(), 8u);
    EXPECT_EQ(name[8], "arc.tar.zst");
}

} // namespace

} // namespace compressed_tar_names_program_tests
