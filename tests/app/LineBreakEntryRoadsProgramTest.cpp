// The roads that take one chosen entry of an open archive to a file of its own, checked on the
// started program: Open with, Extract here and the entry's checksum. An entry whose name holds a
// line break is shown by 7-Zip as its neighbour's name: chosen, it is refused by name with words,
// and the neighbour's bytes are never handed on, written or summed; alone, that it was not found
// is said under its name; a plain entry beside it still comes through. For a TAR and a 7z.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace line_break_entry_roads_program_tests {

namespace {

namespace fs = std::filesystem;

// What a road leaves of the entry it took, for the archive in folder: the bytes handed to the
// application, written beside the archive, or the checksum file's line.
enum class Delivery {
    Handed,
    Written,
    Summed
};

struct Road {
    const char* what;
    const char* click;     // the road, once the row is chosen
    const char* loneEnd;   // the steps that take the lone line-break entry's refusal
    const char* loneWhere; // where that refusal's words are shown: "errors" or the dump
    Delivery delivery;
};

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.what;
}

const char* const kDialogEnd = "waitfor FormDlg/bok; click bok; close";

const Road kRoads[] = {
    {"OpenWith", "click po_open_associated", kDialogEnd, "errors", Delivery::Handed},
    {"ExtractHere", "click MenuItemExtAllHere",
     "waitfor FormGwrap/ButtonOK; dump @dump; click FormGwrap/ButtonOK; close", "dump",
     Delivery::Written},
    {"Checksum", "click po_sha256sum", kDialogEnd, "errors", Delivery::Summed},
};

class LineBreakEntryRoads : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
        // The application: the path it is handed and what that file holds, written whole.
        record = root + "record.txt";
        const std::string application = root + "application";
        testing_support::WriteFakeProgram(
            application, "{ printf '%s\\n' \"$1\"; cat \"$1\"; } > '" + record + ".part' && mv '" +
                             record + ".part' '" + record + "'\n");
        user.root().Write("home/.local/share/applications/fake-viewer.desktop",
                          "[Desktop Entry]\nType=Application\nName=Fake Viewer\nExec=" +
                              application + " %f\nMimeType=text/plain;\n");
        fs::create_directories(root + "types");
        fs::create_symlink("/usr/share/mime", root + "types/mime");
        environment = {{"TESSARO_OPENER", application}, {"XDG_DATA_DIRS", root + "types"}};
        user.root().Write("src/lf\nname.txt", "line break");
        user.root().Write("src/lf_name.txt", "underscore");
        user.root().Write("src/plain.txt", "plain");
    }

    // An archive of kind ("tar" or "7z") in a folder of its own, holding names from src/.
    std::string Archive(const std::string& kind, const std::string& name,
                        const std::vector<std::string>& entries) {
        const std::string folder = root + name + "-" + kind + "/";
        fs::create_directories(folder);
        const std::string archive = folder + name + "." + kind;
        std::vector<std::string> words = kind == "tar"
                                             ? std::vector<std::string>{"tar", "cf", archive}
                                             : std::vector<std::string>{"7zz", "a", "-bd", archive};
        words.insert(words.end(), entries.begin(), entries.end());
        app_test::RunFormatTool(words, root + "src");
        return archive;
    }

    // The road run on row of archive (whose first rows are shown as first), ending with end.
    app_test::ProgramEnd Run(const Road& road, const std::string& archive, int row,
                             const std::string& end) {
        fs::remove(record);
        const std::string item = "ListViewBrowser[" + std::to_string(row) + "]";
        return app_test::RunToEnd({.arguments = {"-ext2open", archive},
                                   .folder = root,
                                   .steps = "waitfor ListViewBrowser[0]=lf_name.txt; click " +
                                            item + "; " + road.click + "; " + end,
                                   .environment = environment,
                                   .limitSeconds = 120});
    }

    // What the road left of an entry of archive named name: "" when it left nothing.
    std::string Delivered(const Road& road, const std::string& archive, const std::string& name) {
        const std::string folder = archive.substr(0, archive.rfind('/') + 1);
        switch (road.delivery) {
        case Delivery::Handed: {
            if (!fs::exists(record)) return "";
            const std::string handed = app_test::ReadText(record);
            return handed.substr(handed.find('\n') + 1);
        }
        case Delivery::Written:
            return fs::exists(folder + name) ? app_test::ReadText(folder + name) : "";
        case Delivery::Summed:
            return fs::exists(folder + name + ".sha256")
                       ? app_test::ReadText(folder + name + ".sha256")
                       : "";
        }
        return "";
    }

    // Where the road leaves an entry named name: the file the end of its run waits for.
    std::string Landing(const Road& road, const std::string& archive, const std::string& name) {
        const std::string folder = archive.substr(0, archive.rfind('/') + 1);
        return road.delivery == Delivery::Handed    ? record
               : road.delivery == Delivery::Written ? folder + name
                                                    : folder + name + ".sha256";
    }

    std::string Sha256Line(const std::string& name) {
        return platform::RunAndCapture({"sha256sum", name}, {}, root + "src").output;
    }

    app_test::ScratchUser user;
    std::string root, record;
    std::vector<std::pair<std::string, std::string>> environment;
};

} // namespace

TEST_P(LineBreakEntryRoads, RefuseTheEntryByNameAndNeverTakeItsNeighbour) {
    const Road& road = GetParam();
    for (const std::string kind : {"tar", "7z"}) {
        SCOPED_TRACE(kind);
        // Both shown as lf_name.txt: either row is refused, as the page and "Extract all to..."
        // refuse it; nothing of the neighbour's bytes comes out.
        const std::string both = Archive(kind, "both", {"lf\nname.txt", "lf_name.txt"});
        for (int row : {0, 1}) {
            SCOPED_TRACE(row);
            const app_test::ProgramEnd ended = Run(road, both, row, kDialogEnd);
            EXPECT_TRUE(ended.byItself) << ended.errors;
            EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
            EXPECT_NE(ended.errors.find(
                          "Not extracted: 2 entries of the archive are shown as lf_name.txt"),
                      std::string::npos)
                << ended.errors;
            EXPECT_EQ(Delivered(road, both, "lf_name.txt"), "");
        }

        // Alone, the entry is not found under the name it is shown by: said under that name.
        const std::string lone = Archive(kind, "lone", {"lf\nname.txt", "plain.txt"});
        const std::string dump = root + "dump.txt";
        fs::remove(dump);
        const app_test::ProgramEnd refused =
            Run(road, lone, 0, app_test::Replaced(road.loneEnd, "@dump", dump));
        EXPECT_TRUE(refused.byItself) << refused.errors;
        EXPECT_EQ(refused.errors.find("test step failed"), std::string::npos) << refused.errors;
        const std::string said =
            std::string(road.loneWhere) == "errors" ? refused.errors : app_test::ReadText(dump);
        EXPECT_NE(said.find("lf_name.txt: not extracted, the tool found no entry of this name"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Delivered(road, lone, "lf_name.txt"), "");

        // The plain entry beside it comes through whole.
        const app_test::ProgramEnd plain =
            Run(road, lone, 1, "waitfor file " + Landing(road, lone, "plain.txt") + "; close");
        EXPECT_TRUE(plain.byItself) << plain.errors;
        EXPECT_EQ(plain.errors.find("test step failed"), std::string::npos) << plain.errors;
        EXPECT_EQ(Delivered(road, lone, "plain.txt"),
                  road.delivery == Delivery::Summed ? Sha256Line("plain.txt") : "plain");
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, LineBreakEntryRoads, ::testing::ValuesIn(kRoads),
                         testing_support::CaseName<Road>);

} // namespace line_break_entry_roads_program_tests
