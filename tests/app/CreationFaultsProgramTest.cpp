// Creation and conversion runs that cannot do what they were asked, checked from outside: the
// built program started on files and archives the real tools made, the files it leaves, what it
// says and how it ends.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace creation_faults_program_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;

using Ended = app_test::ProgramEnd;

class CreationFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        Write("d/a.txt", "alpha\n");
        Write("d/sub/b.txt", std::string(3000, 'b'));
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    std::string Tool(const std::vector<std::string>& words) {
        const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, dir);
        EXPECT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
        return run.output;
    }

    Ended Run(const std::vector<std::string>& arguments, const std::string& steps,
              const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        return app_test::RunToEnd(
            {.arguments = arguments, .folder = dir, .steps = steps, .environment = environment});
    }

    std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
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

// An archive that cannot be extracted (no password given, a damaged one) stops its conversion:
// the password and task windows answer while the main window waits, the question follows, and
// "No" leaves no folder and no archive behind.
TEST_F(CreationFaults, ConversionOfAnArchiveThatCannotBeExtractedEndsWhenAsked) {
    Tool({"7zz", "a", "-bd", "-pSECRET", "enc.7z", "d"});
    Tool({"7zz", "a", "-bd", "-tzip", "trunc.zip", "d"});
    fs::resize_file(dir + "trunc.zip", 100);
    fs::remove_all(dir + "d");
    const std::string refusePassword = "click FormPW/ButtonPanelPWCancel; ";
    const std::string closeReport = "waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK; ";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string steps;
    } cases[] = {
        {"encrypted, at once", {"-add2convimm", "enc.7z"}, refusePassword + "click bno"},
        {"damaged, at once", {"-add2convimm", "trunc.zip"}, closeReport + "click bno"},
        {"encrypted, from the page",
         {"-add2convert", "enc.7z"},
         "click ButtonArchiveOK; " + refusePassword + "click bno"},
        {"damaged, from the page",
         {"-add2convert", "trunc.zip"},
         "click ButtonArchiveOK; " + closeReport + "click bno"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Ended ended = Run(test.arguments, test.steps);
        EXPECT_TRUE(ended.byItself);
        EXPECT_NE(ended.code, 0) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_TRUE(Holds(ended.errors, "Error(s) detected.\\r\\nContinue with compression stage"))
            << ended.errors;
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"enc.7z", "trunc.zip"}));
    }
}

// "TAR before" names the archive after the inputs even with a TAR of that name left beside them:
// the free-name check is made on the archive's own name, and the leftover TAR stays as it was.
TEST_F(CreationFaults, LeftoverTarDoesNotNumberTheCompressedArchive) {
    Write("d.tar", "leftover");
    const struct {
        const char* name;
        std::vector<std::string> taken; // present before the run
        std::string made;
    } cases[] = {
        {"archive name free", {}, "d.tar.xz"},
        {"archive name taken", {"d.tar.xz"}, "d - 1.tar.xz"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        for (const std::string& name : test.taken)
            Write(name, "taken");
        const Ended ended = Run({"-add2xz", "d"}, "");
        EXPECT_TRUE(ended.byItself);
        EXPECT_EQ(ended.code, 0) << ended.errors;
        std::vector<std::string> expected = test.taken;
        for (const char* name : {"d", "d.tar"})
            expected.push_back(name);
        expected.push_back(test.made);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(dir), expected);
        EXPECT_EQ(ReadWholeFile(dir + "d.tar"), "leftover");
        EXPECT_TRUE(Holds(Tool({"xz", "-dc", test.made}), "d/sub/b.txt"));
        for (const std::string& name : test.taken)
            fs::remove(dir + name);
        fs::remove(dir + test.made);
    }
}

// "-add2crypt" makes an encrypted Kiv archive or none: a cancelled password window ends the run,
// an empty password is refused in the window, and the page refuses to build without one.
TEST_F(CreationFaults, EncryptionRequestMakesNoArchiveWithoutAPassword) {
    const std::string pw = "FormPW/";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string steps;
        int code;
        bool refusedEmpty; // the missing-password text was shown
    } cases[] = {
        {"cancelled", {"-add2crypt", "d"}, "click " + pw + "ButtonPanelPWCancel", 2, false},
        {"empty, then cancelled",
         {"-add2crypt", "d"},
         "click " + pw + "ButtonPanelPWOK; waitfor FormDlg/bok; click bok; click " + pw +
             "ButtonPanelPWCancel",
         2,
         true},
        {"the page without a password",
         {"-add2crypt"},
         "click " + pw + "ButtonPanelPWCancel; file " + dir + "d/a.txt; click pmAddFile; " +
             "click ButtonArchiveOK; waitfor FormDlg/bok; click bok; close",
         2,
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Ended ended = Run(test.arguments, test.steps);
        EXPECT_TRUE(ended.byItself);
        EXPECT_EQ(ended.code, test.code) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_EQ(Holds(ended.errors, "dialog: Warning: Please provide a password (or a keyfile)"),
                  test.refusedEmpty)
            << ended.errors;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"d"});
    }

    // Refused empty, then given: the archive is encrypted.
    const Ended given = Run({"-add2crypt", "d"},
                            "click " + pw + "ButtonPanelPWOK; waitfor FormDlg/bok; click bok; " +
                                "set " + pw + "EditPWpass=Kiv-Secret9; " + "set " + pw +
                                "EditPWconfirm=Kiv-Secret9; " + "click " + pw + "ButtonPanelPWOK");
    EXPECT_EQ(given.code, 0) << given.errors;
    ASSERT_TRUE(fs::exists(dir + "d.kiv")) << given.errors;
    const platform::ProcessOutcome info = platform::RunAndCapture(
        {app_test::BuildProgramFolder() + "kiv", "list", "info", dir + "d.kiv"});
    EXPECT_TRUE(Holds(info.output, "encrypted: yes")) << info.output;
}

// Without a rar to run, "-add2rar" makes nothing: the page never shows the custom panel over
// another format.
TEST_F(CreationFaults, RarSwitchWithoutRarIsRefused) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-add2rar"}, std::vector<std::string>{"-add2rar", "d"}}) {
        SCOPED_TRACE(arguments.size());
        const Ended ended = Run(arguments, "waitfor FormDlg/bok; click bok");
        EXPECT_TRUE(ended.byItself);
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_TRUE(Holds(ended.errors, "dialog: Error: rar cannot be found")) << ended.errors;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"d"});
    }
}

// The "High compression, RAR" preset without rar says that rar cannot be found, and makes nothing.
TEST_F(CreationFaults, RarPresetWithoutRarSaysRarCannotBeFound) {
    const Ended ended =
        Run({"-add2preset", "4", dir + "d/a.txt"},
            "waitfor Formkivch; click ButtonArchiveOK; waitfor FormDlg/bok; click bok; close");
    EXPECT_TRUE(ended.byItself);
    EXPECT_TRUE(Holds(ended.errors, ": rar cannot be found (RAR archives need a compatible rar "
                                    "program in " +
                                        app_test::BuildProgramFolder() + "res/bin/rar/)"))
        << ended.errors;
    EXPECT_EQ(Names(dir + "d"), (std::vector<std::string>{"a.txt", "sub"}));
}

// A 7Z method the system's 7-Zip lacks, asked for by a preset, is said and makes no archive; the
// standard method makes it.
TEST_F(CreationFaults, SevenZipMethodTheSystemLacksIsSaidAndMakesNoArchive) {
    const std::string said = "dialog: Warning: The 7-Zip of this system has no Zstd method, so "
                             "the archive cannot be made with it";
    const Ended zstd =
        Run({"-add2preset", "11", dir + "d/a.txt"},
            "waitfor Formkivch; click ButtonArchiveOK; waitfor FormDlg/bok; click bok; close");
    EXPECT_TRUE(zstd.byItself);
    EXPECT_TRUE(Holds(zstd.errors, said)) << zstd.errors;
    EXPECT_FALSE(fs::exists(dir + "d/a.7z"));

    const Ended lzma2 =
        Run({"-add2preset", "2", dir + "d/a.txt"}, "waitfor Formkivch; click ButtonArchiveOK");
    EXPECT_TRUE(lzma2.byItself);
    EXPECT_EQ(lzma2.code, 0) << lzma2.errors;
    EXPECT_FALSE(Holds(lzma2.errors, "dialog: Warning")) << lzma2.errors;
    EXPECT_TRUE(fs::exists(dir + "d/a.7z"));
}

// The tools that are not there (arc, bcm) say so in the task window, with the folder to place
// them in, and no speed of a run that read nothing.
TEST_F(CreationFaults, ToolsThatAreNotThereSayWhereTheyBelong) {
    const struct {
        const char* format;
        int type; // the entry of the format list
        std::string said;
    } cases[] = {
        {"ARC", 1,
         "arc cannot be started until a compatible program is placed in its res/bin/arc/"},
        {"QUAD/BALZ/BCM", 7,
         "bcm cannot be started until a compatible program is placed in its res/bin/quad/"},
        {"Self-extracting ARC", 9,
         "arc cannot be started until a compatible program is placed in its res/bin/arc/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string dump = dir + "dump.txt";
        fs::remove(dump);
        const Ended ended =
            Run({"-add2archive", dir + "d/a.txt"},
                "waitfor Formkivch; set cbType=" + std::to_string(c.type) +
                    "; click ButtonArchiveOK; waitfor FormGwrap=Error; dump " + dump + "; close");
        EXPECT_TRUE(ended.byItself);
        const std::string shown = app_test::ReadText(dump);
        const std::vector<std::string> status = app_test::DumpLine(shown, "FormGwrap/l6");
        ASSERT_GT(status.size(), 8u) << shown;
        EXPECT_TRUE(Holds(status[8], "127: Cannot execute requested operation - " + c.said))
            << status[8];
        const std::vector<std::string> input = app_test::DumpLine(shown, "FormGwrap/LabelInfo1");
        ASSERT_GT(input.size(), 8u);
        EXPECT_FALSE(Holds(input[8], "@")) << input[8];
    }
}

// A split after a conversion the user cancelled splits the file itself, beside it.
TEST_F(CreationFaults, SplitAfterACancelledConversionSplitsBesideItsInput) {
    Write("r/data.bin", std::string(250000, 'r'));
    Tool({"7zz", "a", "-bd", "-tzip", "-mx0", "s/big.zip", "r/data.bin"});
    const std::string zip = ReadWholeFile(dir + "s/big.zip");
    const Ended ended =
        Run({"-ext2open", dir + "s"},
            "click po_selectall; click ButtonUn7zaConvert; click ButtonArchiveCancel; "
            "click po_selectall; click po_split; set ComboBoxSplit=1; set SpinEditSplit=100; "
            "click ButtonArchiveOK; close");
    EXPECT_EQ(ended.code, 0) << ended.errors;
    const std::vector<std::string> names = Names(dir + "s");
    EXPECT_EQ(names,
              (std::vector<std::string>{"big.zip", "big.zip.001", "big.zip.002", "big.zip.003"}));
    std::string joined;
    for (size_t n = 1; n < names.size(); ++n)
        joined += ReadWholeFile(dir + "s/" + names[n]);
    EXPECT_TRUE(joined == zip) << joined.size() << " bytes joined of " << zip.size();
}

// A one-shot creation that has nothing to archive, or whose output folder the user gave up on,
// ends with 2 and names what is missing.
TEST_F(CreationFaults, NothingToArchiveEndsWithTwoAndSaysWhy) {
    const struct {
        std::vector<std::string> arguments;
        const char* missing;
    } cases[] = {
        {{"-add27z", "missing.txt"}, "missing.txt"},
        {{"-add2zstd", "no such file"}, "no such file"},
        {{"-add2convimm", "gone.zip"}, "gone.zip"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.missing);
        const Ended ended = Run(test.arguments, "");
        EXPECT_TRUE(ended.byItself);
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_TRUE(Holds(ended.errors, "File not found: " + dir + test.missing)) << ended.errors;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"d"});
    }

    // A folder that cannot be made, even by root.
    const Ended declined =
        Run({"-add2archive", "d"}, "set EditAddFilepath=/proc/nowhere/; click ButtonArchiveOK; "
                                   "click bno; close");
    EXPECT_EQ(declined.code, 2) << declined.errors;
    EXPECT_TRUE(Holds(declined.errors, "path is not writeable")) << declined.errors;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"d"});
}

// "Halt system when task completes" of the archive page powers off after the job, as the
// extract page's does; a job larger than the free space asks first.
TEST_F(CreationFaults, ArchivePageHaltsTheSystemAndChecksFreeSpace) {
    const std::string bin = user.root().path() + "bin/";
    fs::create_directories(bin);
    const std::string record = user.root().path() + "systemctl.txt";
    testing_support::WriteFakeProgram(bin + "systemctl", "echo \"$*\" > '" + record +
                                                             ".part'; mv '" + record + ".part' '" +
                                                             record + "'\n");
    const Ended halted =
        Run({"-add2archive", "d"}, "set CheckBoxAutoHaltA=1; click ButtonArchiveOK",
            {{"PATH", bin + ":/usr/bin:/bin"}});
    EXPECT_EQ(halted.code, 0) << halted.errors;
    EXPECT_EQ(testing_support::WaitForFileText(record), "poweroff\n");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"d", "d.7z"}));

    // More than the drive holds: declining makes nothing.
    fs::remove(dir + "d.7z");
    const fs::space_info space = fs::space(dir);
    std::ofstream(dir + "huge.bin").close();
    fs::resize_file(dir + "huge.bin", space.available + (uintmax_t(1) << 30));
    const Ended declined = Run({"-add27z", "huge.bin"}, "click bno");
    EXPECT_TRUE(declined.byItself);
    EXPECT_EQ(declined.code, 2) << declined.errors;
    EXPECT_TRUE(Holds(declined.errors, "Free space on destination may not be enough"))
        << declined.errors;
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"d", "huge.bin"}));
}

// The launcher's memory setting for the windowed program reaches no program it starts: a tool
// sees the caller's environment, tunables of the caller's own included.
TEST_F(CreationFaults, StartedToolsSeeTheCallersEnvironment) {
    const std::string bin = user.root().path() + "bin/";
    fs::create_directories(bin);
    const std::string record = user.root().path() + "systemctl.txt";
    testing_support::WriteFakeProgram(
        bin + "systemctl", "echo \"${GLIBC_TUNABLES-none} ${TESSARO_LAUNCHER_TUNABLES-none}\" > '" +
                               record + ".part'; mv '" + record + ".part' '" + record + "'\n");
    const std::pair<std::string, std::string> path{"PATH", bin + ":/usr/bin:/bin"};
    struct Case {
        std::vector<std::pair<std::string, std::string>> environment;
        std::string seen;
    };
    const Case cases[] = {
        {{path}, "none none\n"},
        {{path, {"GLIBC_TUNABLES", "glibc.malloc.tcache_count=7"}},
         "glibc.malloc.tcache_count=7 none\n"},
    };
    for (const Case& c : cases) {
        fs::remove(record);
        fs::remove(dir + "d.7z");
        const Ended halted = Run({"-add2archive", "d"},
                                 "set CheckBoxAutoHaltA=1; click ButtonArchiveOK", c.environment);
        EXPECT_EQ(halted.code, 0) << halted.errors;
        EXPECT_EQ(testing_support::WaitForFileText(record), c.seen);
    }
}

} // namespace

} // namespace creation_faults_program_tests
