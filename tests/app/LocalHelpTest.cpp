// The local help file: laid out by the build, opened by its three entries, reported when missing.
#include "AppTestSupport.h"
#include "app/input/KeyboardActions.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace local_help_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

using testing_support::ReadWholeFile;

// The three ways to the help file.
const std::vector<std::pair<const char*, std::function<void(TFormKivch&)>>>& Entries() {
    // Built once and shared by both tests that open the help. Each function looks its control up
    // in the form it is given, so the list keeps no pointer into a window that a finished test has
    // destroyed.
    static const std::vector<std::pair<const char*, std::function<void(TFormKivch&)>>> entries = {
        {"Alt+F1", [](TFormKivch& f) { KeyActionNamed(f, "altF1")->trigger(); }},
        {"mkivhelpoffline",
         [](TFormKivch& f) { f.designed.Get<QAction>("mkivhelpoffline")->trigger(); }},
        {"baboutlocalhelp",
         [](TFormKivch& f) { f.designed.Get<QAbstractButton>("baboutlocalhelp")->click(); }},
    };
    return entries;
}

} // namespace

// The build lays the file out from its source, which names every main page by its title.
TEST(LocalHelp, TheBuildLaysOutTheHelpFileFromItsSource) {
    const std::string pdf = BuildProgramFolder() + "res/share/tessaro_help.pdf";
    ASSERT_TRUE(fs::is_regular_file(pdf));
    const std::string content = ReadWholeFile(pdf);
    // rfind from position 0 can match only at the very start, so a "%PDF-" further in does not
    // count.
    EXPECT_EQ(content.rfind("%PDF-", 0), 0u);
    EXPECT_NE(content.find("/Type /Page"), std::string::npos);
    const std::string source =
        ReadWholeFile(std::string(TESSARO_TEST_FIXTURES) + "/../../help/tessaro-help.md");
    // The quotes are part of the search: "Archive" is not satisfied by "Archive manager", since
    // the closing quote must follow the title directly.
    for (const char* title :
         {"Browser", "Archive", "Extract", "Settings", "General", "Advanced", "Archive manager",
          "File manager", "Applications", "Theme", "Help", "About"})
        EXPECT_NE(source.find("\"" + std::string(title) + "\""), std::string::npos) << title;
}

// A shell script stands in for the opener and appends each argument to the log on a line of its
// own, so the path is found whatever other arguments come with it.
TEST(LocalHelp, EveryEntryHandsTheFileToTheOpener) {
    ScratchUser user;
    const std::string log = user.root().path() + "opener.log";
    const std::string opener = user.root().Write(
        "opener", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log + "'; done\n");
    ::chmod(opener.c_str(), 0755);
    ::setenv("TESSARO_OPENER", opener.c_str(), 1);
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const std::string pdf = form->state.folders.ShareFolder + "tessaro_help.pdf";
    for (const auto& [name, open] : Entries()) {
        // Without this, the path logged for the previous entry would satisfy the wait for this
        // one.
        fs::remove(log);
        open(*form);
        EXPECT_TRUE(testing_support::WaitUntil(
            [&] { return ReadWholeFile(log).find(pdf) != std::string::npos; },
            std::chrono::seconds(20)))
            << name << ": " << ReadWholeFile(log);
    }
    ::unsetenv("TESSARO_OPENER");
}

TEST(LocalHelp, AMissingFileIsReportedAndNothingStarts) {
    ScratchUser user;
    const std::string log = user.root().path() + "opener.log";
    const std::string opener =
        user.root().Write("opener", "#!/bin/sh\necho \"$@\" >> '" + log + "'\n");
    ::chmod(opener.c_str(), 0755);
    ::setenv("TESSARO_OPENER", opener.c_str(), 1);
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    // This folder is new and holds no help file. Its closing slash matters, as the file name is
    // appended to it directly.
    const std::string share = user.root().path() + "share/";
    fs::create_directories(share);
    form->state.folders.ShareFolder = share;
    for (const auto& [name, open] : Entries()) {
        // Fresh for each entry: if no dialog with a LabelDlg opens, it stays empty and the
        // comparison fails.
        std::string message;
        // Set up before the entry is triggered, because a modal dialog can hold up that call until
        // it is closed; the handler reads the text first, then closes it.
        testing_support::WhenModalOpens([&message](QWidget* modal) {
            if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
                message = label->text().toStdString();
            testing_support::ClickButton(modal, "bok");
        });
        open(*form);
        EXPECT_EQ(message, "File not found: " + share + "tessaro_help.pdf") << name;
    }
    // The script creates the log when it runs, so a log here means that an entry started the
    // opener.
    EXPECT_FALSE(fs::exists(log)) << ReadWholeFile(log);
    ::unsetenv("TESSARO_OPENER");
}

} // namespace local_help_tests
