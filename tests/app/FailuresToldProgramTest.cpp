// Runs that fail are told as failures, with the file and the reason, checked from outside on the
// started program: a TAR stage that could not read an input, an extraction whose password was
// not given, a conf.txt that cannot be read.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace failures_told_program_tests {

namespace {

namespace fs = std::filesystem;

using Ended = app_test::ProgramEnd;

using app_test::kOrdinaryUser;

class FailuresTold : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        fs::create_directories(dir);
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    void Tool(const std::vector<std::string>& words) {
        const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, dir);
        ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
    }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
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

} // namespace

// zstd of a folder streams a TAR from 7-Zip; a file of the folder that cannot be read makes
// 7-Zip end with its warning, and the archive is not made: the run is a failure, and the user
// hears that the archive was not made, which file was left out and why.
TEST_F(FailuresTold, AStreamedTarThatLeftAFileOutMakesNoArchiveAndSaysWhy) {
    Write("d/a.txt", "alpha\n");
    Write("d/secret.txt", "not for others\n");
    ASSERT_EQ(::chmod((dir + "d/secret.txt").c_str(), 0), 0);
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, kOrdinaryUser));
    const Ended ended = app_test::RunToEnd(
        {.arguments = {"-add2zstd", "d"},
         .folder = dir,
         .steps = "waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK; click bok",
         .limitSeconds = 120,
         .asUser = kOrdinaryUser});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_TRUE(Holds(ended.errors, "dialog: Error: " + dir + "d.tar.zst was not made: ") &&
                Holds(ended.errors, "d/secret.txt: Permission denied"))
        << ended.errors;
    EXPECT_EQ(Names(), (std::vector<std::string>{"d"}));
}

// An encrypted archive extracted beside itself, the password window cancelled: nothing is
// extracted, and both forms of the switch say so, with the archive, and end with 2.
TEST_F(FailuresTold, AnExtractionWhosePasswordWasNotGivenSaysNotExtracted) {
    Write("d/a.txt", "alpha\n");
    Tool({"7zz", "a", "-bd", "-pSECRET", "enc.7z", "d/a.txt"});
    fs::remove_all(dir + "d");
    for (const char* word : {"-ext2here", "-ext2here_"}) {
        SCOPED_TRACE(word);
        const Ended ended = app_test::RunToEnd({.arguments = {word, dir + "enc.7z"},
                                                .folder = dir,
                                                .steps = "click FormPW/ButtonPanelPWCancel",
                                                .limitSeconds = 120});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_TRUE(Holds(ended.errors,
                          "tessaro: " + std::string(word) + ": " + dir + "enc.7z: not extracted"))
            << ended.errors;
        EXPECT_EQ(Names(), (std::vector<std::string>{"enc.7z"}));
    }
}

// A folder where conf.txt should be: the program starts with its defaults and says which file
// it could not read and why (and, at the end, that the session's settings could not be saved).
TEST_F(FailuresTold, AConfTxtThatIsAFolderIsToldAtTheStart) {
    app_test::FirstRun(user);
    fs::remove(user.ConfFile());
    fs::create_directories(user.ConfFile());
    const Ended ended =
        app_test::RunToEnd({.steps = "click bok; close; click bok", .limitSeconds = 120});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_TRUE(Holds(ended.errors, "dialog: Warning: " + user.ConfFile() +
                                        " cannot be read: it is a folder; the default settings "
                                        "are used"))
        << ended.errors;
}

} // namespace failures_told_program_tests
