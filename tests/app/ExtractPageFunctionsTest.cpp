// The extract page's Function on a shown main window: each of its five choices, picked from its
// list and run with OK, runs what it names on every archive of the page, with the real 7zz; a
// list or a test writes nothing.
#include "AppTestSupport.h"
#include "app/frame/ExtractPage.h"
#include "app/jobpages/JobListPages.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace extract_page_functions_tests {

namespace fs = std::filesystem;

namespace {

struct FunctionCase {
    const char* name;
    int item;          // the entry of the Function list
    const char* word;  // 7z's command word
    bool details;      // "-slt"
    const char* lands; // where b.txt lands in the output folder; none: nothing is written
};

void PrintTo(const FunctionCase& c, std::ostream* out) {
    *out << c.name;
}

const FunctionCase kFunctions[] = {
    {"Extract", 0, "x", false, "sub/b.txt"}, {"ExtractWithoutPath", 1, "e", false, "b.txt"},
    {"List", 2, "l", false, nullptr},        {"ListWithDetails", 3, "l", true, nullptr},
    {"Test", 4, "t", false, nullptr},
};

// The files named a.txt or b.txt anywhere below root but in its src folder.
std::vector<std::string> WrittenCopies(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        if ((name == "a.txt" || name == "b.txt") && path.find("/src/") == std::string::npos)
            found.push_back(path);
    }
    return found;
}

class ExtractPageFunctions : public ::testing::TestWithParam<FunctionCase> {};

} // namespace

TEST_P(ExtractPageFunctions, RunsWhatItNamesOnEveryArchiveOfThePage) {
    const FunctionCase& function = GetParam();
    app_test::ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/sub/b.txt", "beta");
    const std::vector<std::string> archives = {temp / "one.7z", temp / "two.7z"};
    for (const std::string& archive : archives)
        ASSERT_EQ(
            platform::RunAndCapture({"7zz", "a", "-bd", archive, "."}, {}, temp / "src").exitCode,
            0);
    auto form = app_test::ShownProgram();
    ASSERT_TRUE(form);
    form->state.settings.ExtractToNewFolder = 0;
    form->state.settings.TaskWindowKeepOpenMode = 4;
    form->state.launcher.ReportingLevelOverride = 4;
    form->state.processOptions.logFlag = 1;
    // No encryption probe: the log holds the Function's own runs only.
    form->state.settings.SkipEncryptionTest = 1;

    AddPathsToExtractList(*form, archives);
    form->extract->EditOutExtract->setText(QString::fromStdString(temp / "out/"));
    auto* functions = form->findChild<QComboBox*>("ComboBoxActionExtract");
    ASSERT_NE(functions, nullptr);
    // Chosen from the list, as the user does.
    functions->setCurrentIndex(function.item);
    emit functions->activated(function.item);
    form->extract->ButtonExtOk->click();

    // One run of the named command on each archive.
    for (const std::string& archive : archives) {
        std::vector<std::vector<std::string>> runs;
        for (const std::string& line : form->state.processOptions.commandLog) {
            std::vector<std::string> words = platform::SplitCommandWords(line, false);
            if (std::find(words.begin(), words.end(), archive) != words.end())
                runs.push_back(words);
        }
        ASSERT_EQ(runs.size(), 1u) << archive;
        ASSERT_GT(runs[0].size(), 1u);
        EXPECT_EQ(runs[0][1], function.word) << archive;
        const bool details = std::find(runs[0].begin(), runs[0].end(), "-slt") != runs[0].end();
        EXPECT_EQ(details, function.details) << archive;
    }
    // What lands where: paths kept, paths dropped, or nothing at all.
    const std::vector<std::string> written = WrittenCopies(temp.path());
    if (function.lands == nullptr) {
        EXPECT_TRUE(written.empty()) << written.front();
    } else {
        EXPECT_TRUE(fs::is_regular_file(temp / "out/a.txt"));
        EXPECT_TRUE(fs::is_regular_file(temp / "out/" + function.lands));
        const bool pathsKept = std::string(function.lands) == "sub/b.txt";
        EXPECT_EQ(fs::exists(temp / "out/b.txt"), !pathsKept);
        EXPECT_EQ(fs::exists(temp / "out/sub/b.txt"), pathsKept);
    }
    // The page starts the next time with plain extraction.
    EXPECT_EQ(functions->currentIndex(), 0);
    EXPECT_EQ(form->state.settings.SevenZipAltAction, 0);
    form->close();
}

INSTANTIATE_TEST_SUITE_P(EachFunction, ExtractPageFunctions, ::testing::ValuesIn(kFunctions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace extract_page_functions_tests
