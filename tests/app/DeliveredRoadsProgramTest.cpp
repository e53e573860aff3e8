// Every road delivers what it names, or says which entries it could not deliver and why, checked
// on the started program: a single-stream file whose output name a folder of the user's holds;
// the extract-here roads inside an opened zpaq; "Extract and open with" on a zpaq entry and on
// an entry whose name a file of the user's holds; an entry whose name holds a line break, which
// 7-Zip lists with "_"; "Open in a new window" and "Open with" this program on an entry.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace delivered_roads_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;
using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;
using testing_support::WriteScratchFile;

class DeliveredRoads {
protected:
    DeliveredRoads() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
    }

    void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
        const platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
        ASSERT_EQ(outcome.exitCode, 0) << arguments[0] << ": " << outcome.output;
    }

    app_test::ScratchUser user;
    std::string root;
};

// --- a single-stream file whose output name is held by a folder of the user's

struct StreamFormat {
    const char* what;
    std::vector<std::string> compress; // makes f.txt.EXT of f.txt in its folder
    const char* extension;
};

void PrintTo(const StreamFormat& format, std::ostream* out) {
    *out << format.what;
}

class StreamOntoUsersFolder : public DeliveredRoads,
                              public ::testing::TestWithParam<StreamFormat> {};

} // namespace

TEST_P(StreamOntoUsersFolder, IsNotExtractedAndSaysWhyOnEveryRoad) {
    const StreamFormat& format = GetParam();
    const std::string w = root + "w/";
    const std::string archive = w + "f.txt" + format.extension;
    WriteScratchFile(w + "f.txt", "data\n");
    ASSERT_NO_FATAL_FAILURE(Tool(format.compress, w));
    fs::remove(w + "f.txt");
    WriteScratchFile(w + "f.txt/inner", "mine\n");
    const Tree before = TreeSnapshot(w);
    const std::string said = "Not extracted: f.txt: the output holds a folder named f.txt";
    const std::string ended = "waitfor FormDlg/bok; click bok; waitfor FormGwrap/ButtonOK; click "
                              "FormGwrap/ButtonOK";
    const struct {
        const char* road;
        std::vector<std::string> arguments;
        std::string steps;
    } roads[] = {
        {"beside the archive", {"-ext2here_", archive}, ended},
        {"the extract page's OK",
         {"-ext2main", archive},
         "waitfor Formkivch; set EditOutExtract=" + w + "; click ButtonExtOk; " + ended},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const app_test::ProgramEnd run =
            app_test::RunToEnd({.arguments = road.arguments, .folder = root, .steps = road.steps});
        EXPECT_TRUE(run.byItself) << run.errors;
        EXPECT_EQ(run.code, 2) << run.errors;
        EXPECT_EQ(run.errors.find("test step failed"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
        EXPECT_EQ(TreeSnapshot(w), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StreamOntoUsersFolder,
    ::testing::Values(StreamFormat{"zstd", {"zstd", "-q", "f.txt", "-o", "f.txt.zst"}, ".zst"},
                      StreamFormat{"gzip", {"gzip", "-k", "f.txt"}, ".gz"},
                      StreamFormat{"xz", {"xz", "-k", "f.txt"}, ".xz"},
                      StreamFormat{"brotli", {"brotli", "-k", "f.txt"}, ".br"},
                      StreamFormat{"lzip", {"lzip", "-k", "f.txt"}, ".lz"}),
    testing_support::CaseName<StreamFormat>);

// --- the extract-here roads inside an opened zpaq

namespace {

struct HereRoad {
    const char* what;
    const char* steps;     // once the archive's rows are listed
    const char* newFolder; // the folder the items land in below the archive's ("" beside it)
};

void PrintTo(const HereRoad& road, std::ostream* out) {
    *out << road.what;
}

class HereInsideZpaq : public DeliveredRoads, public ::testing::TestWithParam<HereRoad> {};

} // namespace

// The listing marks its first row for the cursor: nothing the user chose, so each road brings
// the whole archive, as the shortcut that extracts all does.
TEST_P(HereInsideZpaq, DeliversTheWholeArchive) {
    const HereRoad& road = GetParam();
    WriteScratchFile(root + "src/a.txt", "alpha\n");
    WriteScratchFile(root + "src/sub/b.txt", "beta\n");
    const std::string w = root + "w/";
    fs::create_directories(w);
    ASSERT_NO_FATAL_FAILURE(Tool({"zpaq", "a", w + "z.zpaq", "a.txt", "sub"}, root + "src"));
    const app_test::ProgramEnd run = app_test::RunToEnd(
        {.arguments = {"-ext2open", w + "z.zpaq"},
         .folder = root,
         // Every road delivers sub/b.txt; the window closes once the road has ended.
         .steps = "waitfor ListViewBrowser[1]=a.txt; " + std::string(road.steps) +
                  "; waitfor file " + w + road.newFolder + "sub/b.txt; close",
         .limitSeconds = 120});
    EXPECT_TRUE(run.byItself) << run.errors;
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors.find("test step failed"), std::string::npos) << run.errors;
    Tree tree = TreeSnapshot(w);
    tree.erase("z.zpaq");
    const std::string folder = road.newFolder;
    Tree expected = {{folder + "a.txt", "file:alpha\n"},
                     {folder + "sub", "folder"},
                     {folder + "sub/b.txt", "file:beta\n"}};
    if (!folder.empty()) expected[folder.substr(0, folder.size() - 1)] = "folder";
    EXPECT_EQ(tree, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, HereInsideZpaq,
    ::testing::Values(HereRoad{"tool bar", "click LabelExtHere", ""},
                      HereRoad{"context menu here", "click MenuItemExtAllHere", ""},
                      HereRoad{"context menu new folder", "click MenuItemExtAllHereNew", "z/"},
                      HereRoad{"context menu smart", "click MenuItemExtAllHereSmart", "z/"}),
    testing_support::CaseName<HereRoad>);

// --- entries handed on to an application or a new window

namespace {

class HandedEntries : public DeliveredRoads, public ::testing::Test {
protected:
    void SetUp() override {
        WriteScratchFile(root + "src/a.txt", "the entry's bytes\n");
        WriteScratchFile(root + "src/b.txt", "another entry\n");
        // The folder the program is started from holds a file of the entry's name.
        WriteScratchFile(root + "cwd/a.txt", "the user's own file in the working folder\n");
        fs::create_directories(root + "w");
        ASSERT_NO_FATAL_FAILURE(
            Tool({"7zz", "a", "-bd", root + "w/arc.7z", "a.txt", "b.txt"}, root + "src"));
        ASSERT_NO_FATAL_FAILURE(
            Tool({"zpaq", "a", root + "w/z.zpaq", "a.txt", "b.txt"}, root + "src"));
        // The application: the path it is handed and what that file holds, written whole.
        record = root + "record.txt";
        application = root + "application";
        testing_support::WriteFakeProgram(
            application, "{ printf '%s\\n' \"$1\"; cat \"$1\"; } > '" + record + ".part' && mv '" +
                             record + ".part' '" + record + "'\n");
        // The only application of text files the desktop offers; the system's type database,
        // none of its applications.
        WriteScratchFile(root + "home/.local/share/applications/fake-viewer.desktop",
                         "[Desktop Entry]\nType=Application\nName=Fake Viewer\nExec=" +
                             application + " %f\nMimeType=text/plain;\n");
        fs::create_directories(root + "types");
        fs::create_symlink("/usr/share/mime", root + "types/mime");
    }

    app_test::ProgramEnd Open(const std::string& archive, const std::string& steps) {
        return app_test::RunToEnd(
            {.arguments = {"-ext2open", root + "w/" + archive},
             .folder = root + "cwd",
             .steps = "waitfor ListViewBrowser[1]=b.txt; click ListViewBrowser[0]; " + steps,
             .environment = {{"TESSARO_OPENER", application}, {"XDG_DATA_DIRS", root + "types"}},
             .limitSeconds = 120});
    }

    // The words of the new window this user's program started ("-ext2openasarchive" and what
    // it opens), read while it runs; none while there is none.
    std::vector<std::string> NewWindowArguments() const {
        const fs::path program = fs::canonical(app_test::BuildProgramFolder() + "tessaro-gui");
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code linkError;
            if (fs::read_symlink(entry.path() / "exe", linkError) != program) continue;
            if (testing_support::ReadProcFile(entry.path().string() + "/environ")
                    .find("XDG_CONFIG_HOME=" + root + "config") == std::string::npos)
                continue;
            std::vector<std::string> words = app_test::Split(
                testing_support::ReadProcFile(entry.path().string() + "/cmdline"), '\0');
            if (words.size() == 3 && words[1] == "-ext2openasarchive") return words;
        }
        return {};
    }

    std::string record, application;
};

} // namespace

// "Extract and open with" extracts the entry itself beside the archive and hands it on: a zpaq's
// entry too, never the folder of the whole archive.
TEST_F(HandedEntries, ExtractAndOpenWithHandsTheEntryItself) {
    for (const char* archive : {"arc.7z", "z.zpaq"}) {
        SCOPED_TRACE(archive);
        fs::remove(record);
        fs::remove(root + "w/a.txt");
        const app_test::ProgramEnd run =
            Open(archive, "click MenuItemERAssociated; waitfor file " + record + "; close");
        EXPECT_TRUE(run.byItself) << run.errors;
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(run.errors.find("dialog:"), std::string::npos) << run.errors;
        EXPECT_EQ(app_test::ReadText(record), root + "w/a.txt\nthe entry's bytes\n");
        Tree tree = TreeSnapshot(root + "w");
        tree.erase("arc.7z");
        tree.erase("z.zpaq");
        EXPECT_EQ(tree, (Tree{{"a.txt", "file:the entry's bytes\n"}}));
    }
}

// A file of the user's beside the archive that the user keeps (No to replacing it) is never
// handed on as the entry: the road says the entry was not extracted, and opens nothing.
TEST_F(HandedEntries, ExtractAndOpenWithNeverHandsTheUsersFileKeptInItsPlace) {
    WriteScratchFile(root + "w/a.txt", "the user's own file beside the archive\n");
    for (const char* archive : {"arc.7z", "z.zpaq"}) {
        SCOPED_TRACE(archive);
        const app_test::ProgramEnd run =
            Open(archive, "click MenuItemERAssociated; waitfor FormDlg/bno; click bno; waitfor "
                          "FormDlg/bok; click bok; close");
        EXPECT_TRUE(run.byItself) << run.errors;
        EXPECT_EQ(run.errors.find("test step failed"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("Not opened: the entry was not extracted, as a file of yours "
                                  "keeps its name:\\n" +
                                  root + "w/a.txt"),
                  std::string::npos)
            << run.errors;
        EXPECT_FALSE(fs::exists(record));
        EXPECT_EQ(ReadWholeFile(root + "w/a.txt"), "the user's own file beside the archive\n");
    }
}

// A new window on an entry is given the entry's extracted copy, never its bare name (which the
// new window would take in its working folder, where a file of that name lies) nor the folder
// that holds the archive. The entry is an archive, which the new window opens and closes.
TEST_F(HandedEntries, ANewWindowOnAnEntryIsGivenTheEntrysCopy) {
    WriteScratchFile(root + "src/in/x.txt", "inside\n");
    ASSERT_NO_FATAL_FAILURE(
        Tool({"7zz", "a", "-bd", root + "src/inner.7z", "x.txt"}, root + "src/in"));
    ASSERT_NO_FATAL_FAILURE(
        Tool({"7zz", "a", "-bd", root + "w/outer.7z", "inner.7z", "b.txt"}, root + "src"));
    fs::copy_file(root + "src/inner.7z", root + "cwd/inner.7z");
    const std::string seen = root + "seen";
    for (const char* item : {"po_windowopen", "po_open_tessaro"}) {
        SCOPED_TRACE(item);
        fs::remove(seen);
        // The new window's arguments, read while it runs; "seen" once it has ended.
        std::vector<std::string> arguments;
        std::atomic<bool> stop{false};
        std::thread watch([&] {
            while (!stop && arguments.empty()) {
                arguments = NewWindowArguments();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            while (!stop && !NewWindowArguments().empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            WriteScratchFile(seen, "");
        });
        const app_test::ProgramEnd run =
            app_test::RunToEnd({.arguments = {"-ext2open", root + "w/outer.7z"},
                                .folder = root + "cwd",
                                .steps = "waitfor ListViewBrowser[1]=inner.7z; click "
                                         "ListViewBrowser[1]; click " +
                                         std::string(item) + "; waitfor file " + seen + "; close",
                                .limitSeconds = 150});
        stop = true;
        watch.join();
        EXPECT_TRUE(run.byItself) << run.errors;
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(run.errors.find("test step failed"), std::string::npos) << run.errors;
        ASSERT_EQ(arguments.size(), 3u) << "no new window was started";
        // A copy of the program's own, never the file of the working folder.
        EXPECT_EQ(arguments[2].rfind(user.WorkFolder(), 0), 0u) << arguments[2];
        EXPECT_EQ(fs::path(arguments[2]).filename(), "inner.7z") << arguments[2];
    }
}

// --- an entry whose name holds a line break

namespace {

class LineBreakEntry : public DeliveredRoads, public ::testing::Test {};

} // namespace

// 7-Zip lists the name with "_" for its line break, and that name, handed back to it, matches
// nothing: the chosen entry is said as not extracted, and the task ends as failed.
TEST_F(LineBreakEntry, ChosenForExtractToIsSaidAsNotExtracted) {
    const std::string w = root + "w/";
    fs::create_directories(w + "out");
    const platform::ProcessOutcome made = platform::RunAndCapture(
        {"python3", "-c",
         "import io, tarfile\n"
         "with tarfile.open('t.tar', 'w') as t:\n"
         "    for name, data in (('lf\\nname.txt', b'lf'), ('plain.txt', b'plain')):\n"
         "        info = tarfile.TarInfo(name)\n"
         "        info.size = len(data)\n"
         "        t.addfile(info, io.BytesIO(data))\n"},
        {}, w);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string dump = root + "dump.txt";
    const app_test::ProgramEnd run = app_test::RunToEnd(
        {.arguments = {"-ext2open", w + "t.tar"},
         .folder = root,
         .steps = "waitfor ListViewBrowser[0]=lf_name.txt; click ListViewBrowser[0]; file " + w +
                  "out; click MenuItemExtAllTo; waitfor FormGwrap/ButtonOK; dump " + dump +
                  "; click FormGwrap/ButtonOK; close",
         .limitSeconds = 120});
    EXPECT_TRUE(run.byItself) << run.errors;
    EXPECT_EQ(run.errors.find("test step failed"), std::string::npos) << run.errors;
    const std::string shown = app_test::ReadText(dump);
    EXPECT_EQ(app_test::DumpLine(shown, "FormGwrap").at(8), "Error: Extract t.tar to out");
    EXPECT_NE(shown.find("lf_name.txt: not extracted, the tool found no entry of this name (7-Zip "
                         "lists a line break in a name as \"_\""),
              std::string::npos)
        << shown;
    EXPECT_TRUE(fs::is_empty(w + "out"));
}

} // namespace delivered_roads_program_tests
