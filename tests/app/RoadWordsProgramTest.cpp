// What the started program says on each road is what is so, and what the other roads say: a wrong
// password is called wrong, a cut archive damaged, a name too long too long, a RAR file a RAR
// file whatever its name; a delivered file is never named as left out; and the password window,
// once closed, keeps no password in its fields.
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/DamagedArchives.h"
#include "support/RandomBytes.h"
#include "support/ScopedVariable.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace road_words_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::DumpLine;
using app_test::ProgramEnd;
using app_test::ReadText;
using app_test::Replaced;
using app_test::RunToEnd;

constexpr const char* kPassword = "Secret1";

void Tool(const std::vector<std::string>& words, const std::string& folder) {
    const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, folder);
    ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
}

// The first half of a file, in place.
void CutInHalf(const std::string& path) {
    const std::string whole = testing_support::ReadWholeFile(path);
    ASSERT_GT(whole.size(), 1000u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
}

// The text column of a control's line in a dump; "<none>" when it is not there.
std::string DumpText(const std::string& dump, const std::string& name) {
    const std::vector<std::string> line = DumpLine(ReadText(dump), name);
    return line.size() > 8 ? line[8] : "<none>";
}

class RoadWords : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "w/";
        dump = user.root().path() + "dump.txt";
        fs::create_directories(dir);
    }

    ProgramEnd Run(const std::vector<std::string>& arguments, const std::string& steps) {
        return RunToEnd({.arguments = arguments,
                         .folder = dir,
                         .steps = Replaced(steps, "@dump", dump),
                         .limitSeconds = 120});
    }

    app_test::ScratchUser user;
    testing_support::ScopedVariable platform{"QT_QPA_PLATFORM", "offscreen"};
    std::string dir, dump;
};

// --- a wrong password given for an item opened from the browser

struct Encrypted {
    const char* what;
    std::vector<std::string> made; // 7-Zip's words, "@" for the archive's path
    const char* name;
};

void PrintTo(const Encrypted& c, std::ostream* out) {
    *out << c.what;
}

class WrongPasswordOnAnItem : public RoadWords, public ::testing::WithParamInterface<Encrypted> {};

TEST_P(WrongPasswordOnAnItem, IsSaidToBeWrong) {
    const Encrypted& c = GetParam();
    user.root().Write("src/a.txt", "alpha");
    const std::string archive = dir + c.name;
    std::vector<std::string> words;
    for (const std::string& word : c.made)
        words.push_back(Replaced(word, "@", archive));
    Tool(words, user.root().path() + "src");

    const ProgramEnd ended =
        Run({"-ext2open", archive},
            "waitfor ListViewBrowser[0]=a.txt; click ListViewBrowser[0]; key Return; "
            "waitfor FormPW/ButtonPanelPWOK; set FormPW/EditPWpass=Wrong9; "
            "click FormPW/ButtonPanelPWOK; waitfor FormDlg/bok; click bok; dump @dump; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    const size_t said =
        ended.errors.find("dialog: Warning: Not extracted, the password is wrong: " + archive);
    ASSERT_NE(said, std::string::npos) << ended.errors;
    // In the tool's own words too.
    const std::string line = ended.errors.substr(said, ended.errors.find('\n', said) - said);
    EXPECT_NE(line.find("Wrong password"), std::string::npos) << line;
    EXPECT_EQ(ended.errors.find("please provide it"), std::string::npos) << ended.errors;
    // The wrong password is forgotten: the next try asks again.
    EXPECT_EQ(DumpText(dump, "FormPW/EditPWpass"), "");
    EXPECT_EQ(testing_support::TreeSnapshot(dir).count("a.txt"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ArchivesWithAPassword, WrongPasswordOnAnItem,
    ::testing::Values(
        Encrypted{"7z", {"7zz", "a", "-bd", std::string("-p") + kPassword, "@", "a.txt"}, "d.7z"},
        Encrypted{"zip",
                  {"7zz", "a", "-bd", "-tzip", std::string("-p") + kPassword, "@", "a.txt"},
                  "d.zip"},
        Encrypted{"self extracting",
                  {"7zz", "a", "-bd", "-sfx/usr/lib/p7zip/7zCon.sfx", std::string("-p") + kPassword,
                   "@", "a.txt"},
                  "d.exe"}),
    testing_support::CaseName<Encrypted>);

// --- the password window's fields once it closed

// The password given at the prompt reaches the tool, and no dump of the windows after the
// prompt shows it: neither while the task window shows the run's end, nor after the password
// was set from the menu, until the window is opened again.
TEST_F(RoadWords, ThePasswordWindowKeepsNoPasswordInItsFieldsOnceClosed) {
    user.root().Write("src/a.txt", "alpha");
    Tool({"7zz", "a", "-bd", std::string("-p") + kPassword, dir + "d.7z", "a.txt"},
         user.root().path() + "src");
    const std::string typed = "set FormPW/EditPWpass=" + std::string(kPassword) +
                              "; set FormPW/EditPWconfirm=" + kPassword +
                              "; click FormPW/ButtonPanelPWOK; ";
    const ProgramEnd tested =
        Run({"-ext2test", dir + "d.7z"},
            "waitfor FormPW/ButtonPanelPWOK; " + typed +
                "waitfor FormGwrap/pm2restore=Done: Test; dump @dump; click FormGwrap/ButtonOK");
    EXPECT_EQ(tested.code, 0) << tested.errors;
    for (const char* field : {"FormPW/EditPWpass", "FormPW/EditPWconfirm"})
        EXPECT_EQ(DumpText(dump, field), "") << field;
    EXPECT_EQ(ReadText(dump).find(kPassword), std::string::npos);

    fs::remove(dump);
    const std::string again = user.root().path() + "again.txt";
    const ProgramEnd set =
        Run({"-ext2open", dir}, "waitfor ListViewBrowser[0]; click msetpw; "
                                "waitfor FormPW/ButtonPanelPWOK; " +
                                    typed +
                                    "dump @dump; click msetpw; waitfor FormPW/ButtonPanelPWOK; "
                                    "dump " +
                                    again + "; click FormPW/ButtonPanelPWCancel; close");
    EXPECT_EQ(set.code, 0) << set.errors;
    EXPECT_EQ(ReadText(dump).find(kPassword), std::string::npos);
    // Kept for the tasks all the same: the window shows it again when it opens.
    EXPECT_EQ(DumpText(again, "FormPW/EditPWpass"), kPassword);
}

// --- the reason on the task window's line

struct Failure {
    const char* what;
    const char* kind; // "zpaq", "kiv" or "keyed zpaq"
    const char* word; // the switch
    std::string reason;
};

void PrintTo(const Failure& c, std::ostream* out) {
    *out << c.what;
}

class ReasonOnTheLine : public RoadWords, public ::testing::WithParamInterface<Failure> {};

TEST_P(ReasonOnTheLine, NamesTheCauseNotOnlyAFatalError) {
    const Failure& c = GetParam();
    // Bytes no tool can pack small: half the archive holds part of them.
    user.root().Write("w/tree/a.bin", testing_support::RandomBytes(200000, 7));
    user.root().Write("w/tree/b.txt", "beta");
    std::string archive;
    std::string steps;
    const std::string kind = c.kind;
    if (kind == "kiv") {
        const ProgramEnd made = RunToEnd({.arguments = {"-add2kiv", dir + "tree"}, .folder = dir});
        ASSERT_EQ(made.code, 0) << made.errors;
        archive = dir + "tree.kiv";
        CutInHalf(archive);
    } else if (kind == "zpaq") {
        Tool({"zpaq", "a", "tree.zpaq", "tree"}, dir);
        archive = dir + "tree.zpaq";
        CutInHalf(archive);
    } else {
        Tool({"zpaq", "a", "tree.zpaq", "tree", "-key", kPassword}, dir);
        archive = dir + "tree.zpaq";
        steps = "waitfor FormPW/ButtonPanelPWOK; set FormPW/EditPWpass=Wrong9; "
                "click FormPW/ButtonPanelPWOK; waitfor FormDlg/bok; click bok; ";
    }
    fs::remove_all(dir + "tree");
    const ProgramEnd ended =
        Run({c.word, archive}, steps + "waitfor FormGwrap/ButtonOK; dump @dump; "
                                       "click FormGwrap/ButtonOK");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    const std::string line = DumpText(dump, "FormGwrap/l6");
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(dir + "tree")) << "nothing is delivered";
}

INSTANTIATE_TEST_SUITE_P(
    ArchivesThatFail, ReasonOnTheLine,
    ::testing::Values(
        Failure{"cut zpaq tested", "zpaq", "-ext2test",
                "The archive is damaged or incomplete: zpaq error: archive not found"},
        Failure{"cut zpaq extracted", "zpaq", "-ext2here_",
                "The archive is damaged or incomplete: zpaq error: archive not found"},
        Failure{"cut kiv tested", "kiv", "-ext2test",
                "The archive is damaged or incomplete: kiv: the archive is cut short"},
        Failure{"cut kiv extracted", "kiv", "-ext2here_",
                "The archive is damaged or incomplete: kiv: the archive is cut short"},
        Failure{"wrong zpaq key tested", "keyed zpaq", "-ext2test",
                "zpaq error: password incorrect"}),
    testing_support::CaseName<Failure>);

// --- names with a line break in a run that failed

// A zip of a file whose name holds a line break and another one, one of the two damaged (its
// stored bytes changed, so 7-Zip finds its CRC wrong); 7-Zip prints the line break as "_".
void MakeZip(const std::string& path, const std::string& damaged) {
    const char* script = "import struct, sys, zipfile\n"
                         "path, damaged = sys.argv[1], sys.argv[2]\n"
                         "with zipfile.ZipFile(path, 'w', zipfile.ZIP_STORED) as z:\n"
                         "    z.writestr('lf\\nname.txt', 'line ' * 100)\n"
                         "    z.writestr('other.txt', 'other ' * 100)\n"
                         "with zipfile.ZipFile(path) as z:\n"
                         "    offset = z.getinfo(damaged).header_offset\n"
                         "data = bytearray(open(path, 'rb').read())\n"
                         "name, extra = struct.unpack('<HH', data[offset + 26:offset + 30])\n"
                         "start = offset + 30 + name + extra\n"
                         "for k in range(start + 5, start + 15):\n"
                         "    data[k] ^= 0x55\n"
                         "open(path, 'wb').write(data)\n";
    const auto made = platform::RunAndCapture({"python3", "-c", script, path, damaged});
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

struct Damaged {
    const char* what;
    const char* damaged;   // the entry damaged
    const char* delivered; // the entry that comes out whole
    const char* leftOut;   // as the report names it (a line break shown as U+240A)
};

void PrintTo(const Damaged& c, std::ostream* out) {
    *out << c.what;
}

class LineBreakNames : public RoadWords, public ::testing::WithParamInterface<Damaged> {};

TEST_P(LineBreakNames, AreMatchedByTheirBytes) {
    const Damaged& c = GetParam();
    MakeZip(dir + "d.zip", c.damaged);
    const ProgramEnd ended =
        Run({"-ext2here_", dir + "d.zip"},
            "waitfor FormGwrap/ButtonOK; dump @dump; click FormGwrap/ButtonOK");
    EXPECT_EQ(ended.code, 2) << ended.errors;
    // The whole entry is delivered, the damaged one is not.
    const auto tree = testing_support::TreeSnapshot(dir);
    EXPECT_EQ(tree.count(c.delivered), 1u);
    EXPECT_EQ(tree.count(c.damaged), 0u);
    std::vector<std::string> named;
    for (const std::string& line : app_test::Split(ReadText(dump), '\n'))
        if (line.rfind("FormGwrap/StringGridReport[", 0) == 0 &&
            line.find("\tNot extracted: ") != std::string::npos)
            named.push_back(line.substr(line.find("\tNot extracted: ") + 16));
    EXPECT_EQ(named, std::vector<std::string>{c.leftOut});
    EXPECT_NE(DumpText(dump, "FormGwrap/l6").find(" - 1 item(s) not extracted"), std::string::npos)
        << DumpText(dump, "FormGwrap/l6");
}

INSTANTIATE_TEST_SUITE_P(
    OneEntryDamaged, LineBreakNames,
    ::testing::Values(Damaged{"the other entry damaged", "other.txt", "lf\nname.txt", "other.txt"},
                      Damaged{"the line break's entry damaged", "lf\nname.txt", "other.txt",
                              "lf\xE2\x90\x8A"
                              "name.txt"}),
    testing_support::CaseName<Damaged>);

// --- a 7z whose name leaves no room for 7-Zip's temporary beside it

TEST_F(RoadWords, DeletingOrRenamingInsideALongNamedSevenZipSaysTheNameIsTooLong) {
    user.root().Write("src/a.txt", "alpha");
    user.root().Write("src/b.txt", "beta");
    const std::string name = std::string(252, 'n') + ".7z"; // 255 bytes, as long as a name goes
    Tool({"7zz", "a", "-bd", dir + name, "a.txt", "b.txt"}, user.root().path() + "src");
    const auto before = testing_support::TreeSnapshot(dir);
    const std::string said = "dialog: Warning: " + dir + name +
                             " cannot be updated: 7-Zip writes the new archive as " + name +
                             ".tmp beside it first, and that name is too long";
    for (const char* command : {"key Delete", "click po_rename"}) {
        const ProgramEnd ended =
            Run({"-ext2open", dir + name},
                "waitfor ListViewBrowser[1]; click ListViewBrowser[0]; " + std::string(command) +
                    "; waitfor FormDlg/bok; click bok; close");
        EXPECT_EQ(ended.code, 0) << command << ": " << ended.errors;
        EXPECT_NE(ended.errors.find(said), std::string::npos) << command << ": " << ended.errors;
        EXPECT_EQ(ended.errors.find("multi-volume or solid"), std::string::npos) << ended.errors;
        EXPECT_EQ(testing_support::TreeSnapshot(dir), before) << command;
    }
}

// --- a RAR file whatever its name

TEST_F(RoadWords, ARarFileNamedOtherwiseIsSaidToBeOneOnEveryRoad) {
    const std::string path = user.root().Write("w/y.dat", testing_support::EmptyRarArchive());
    const struct {
        const char* word;
        std::string steps;
        int code;
    } roads[] = {
        {"-ext2test", "click bok", 2},
        {"-ext2list", "click bok", 2},
        {"-ext2here_", "click bok", 2},
        {"-ext2to", "file " + dir + "; waitfor FormDlg/bok; click bok", 2},
        {"-ext2tonewfolder", "file " + dir + "; waitfor FormDlg/bok; click bok", 2},
        {"-ext2main", "waitfor Formkivch; click ButtonExtOk; waitfor FormDlg/bok; click bok", 2},
        // The conversion's extraction fails: No to its question makes no archive.
        {"-add2convimm", "waitfor FormDlg/bok; click bok; waitfor FormDlg/bno; click bno", 2},
        {"-ext2open", "click bok; waitfor Formkivch; close", 0},
    };
    for (const auto& road : roads) {
        const ProgramEnd ended = Run({road.word, path}, road.steps);
        EXPECT_TRUE(ended.byItself) << road.word << ": " << ended.errors;
        EXPECT_EQ(ended.code, road.code) << road.word << ": " << ended.errors;
        EXPECT_NE(ended.errors.find("dialog: Error: " + path +
                                    "\\r\\nRAR archives cannot be read on this system"),
                  std::string::npos)
            << road.word << ": " << ended.errors;
        for (const char* wrong : {"not yet implemented", "custom executable", "damaged"})
            EXPECT_EQ(ended.errors.find(wrong), std::string::npos)
                << road.word << ": " << ended.errors;
    }
    EXPECT_EQ(testing_support::TreeSnapshot(dir).size(), 1u) << "nothing was extracted";
}

// A file the browser cannot list: the caption says why, and no errors label or warning button
// beside it says the archive may contain errors.
TEST_F(RoadWords, TheCauseStandsAloneBesideAFileThatCannotBeListed) {
    const struct {
        const char* name;
        std::string content;
        const char* word;
        std::string steps; // before the dump
        const char* cause;
    } files[] = {
        {"notes.txt", "plain text\n", "-ext2openasarchive", "", "not an archive"},
        {"z.rar", testing_support::EmptyRarArchive(), "-ext2open",
         "waitfor FormDlg/bok; click bok; ", "RAR archives cannot be read on this system"},
    };
    for (const auto& file : files) {
        const std::string path = user.root().Write(std::string("w/") + file.name, file.content);
        fs::remove(dump);
        const ProgramEnd ended =
            Run({file.word, path},
                file.steps + "waitfor LabelStatusdisplayed=" + file.cause + "; dump @dump; close");
        EXPECT_EQ(ended.code, 0) << file.name << ": " << ended.errors;
        const std::string shown = ReadText(dump);
        EXPECT_NE(DumpText(dump, "Formkivch").find(file.cause), std::string::npos) << file.name;
        for (const char* control : {"LabelErrors", "ctrlwarning"}) {
            const std::vector<std::string> line = DumpLine(shown, control);
            ASSERT_GT(line.size(), 1u) << control;
            EXPECT_EQ(line[1], "0") << file.name << ": " << control;
        }
    }
}

} // namespace

} // namespace road_words_program_tests
