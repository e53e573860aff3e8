// The extract page's OK on a shown main window: the list extracted by the real 7zz through the
// staged job, the sources deleted by the real kiv engine after the question.
#include "AppTestSupport.h"
#include "app/ExtractPage.h"
#include "app/JobListPages.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace extract_page_job_tests {

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExtractPageJob, OkExtractsTheListThenDeletesTheSourcesAfterTheQuestion) {
    app_test::ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/sub/b.txt", "beta");
    for (const char* name : {"one.7z", "two.7z"})
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", temp / name, "."}, {}, temp / "src")
                      .exitCode,
                  0);
    auto form = app_test::ShownProgram();
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;
    settings.ExtractToNewFolder = 1;
    settings.DeleteAfterExtraction = 1;
    settings.NoDeleteConfirmation = 0;
    settings.DeletionMode = 1; // quick delete

    AddPathsToExtractList(*form, {temp / "one.7z", temp / "two.7z"});
    form->extract->EditOutExtract->setText(QString::fromStdString(temp / "out/"));
    std::string question;
    testing_support::WhenModalOpens([&question](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            question = label->text().toStdString();
        testing_support::ClickButton(modal, "byes");
    });
    form->extract->ButtonExtOk->click();

    for (const char* name : {"one", "two"}) {
        EXPECT_EQ(ReadAll(temp / "out/" + name + "/a.txt"), "alpha") << name;
        EXPECT_EQ(ReadAll(temp / "out/" + name + "/sub/b.txt"), "beta") << name;
    }
    EXPECT_EQ(question.rfind("Confirm deletion of original archives?", 0), 0u) << question;
    EXPECT_NE(question.find("one.7z"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp / "one.7z"));
    EXPECT_FALSE(fs::exists(temp / "two.7z"));
    EXPECT_EQ(form->state.extractJob.TaskErrorCount, 0);
    form->close();
}

} // namespace

} // namespace extract_page_job_tests
