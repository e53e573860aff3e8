// The extract page's OK on a shown main window: the list extracted by the real 7zz through the
// staged job, the sources deleted by the real kiv engine after the question.
#include "AppTestSupport.h"
#include "app/archive/ArchiveJobRun.h"
#include "app/frame/ExtractPage.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/window/MainPages.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/TreeSnapshot.h"
#include "tasks/UnitGwrap.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>

namespace extract_page_job_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;

// The checks come straight after the click, so the test relies on the click returning only once
// extraction, question and deletion are over.
TEST(ExtractPageJob, OkExtractsTheListThenDeletesTheSourcesAfterTheQuestion) {
    app_test::ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/sub/b.txt", "beta");
    // Both archives pack "." from src, so they hold the same entries, a.txt and sub/b.txt, at
    // their top level.
    for (const char* name : {"one.7z", "two.7z"})
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", temp / name, "."}, {}, temp / "src")
                      .exitCode,
                  0);
    auto form = app_test::ShownProgram();
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;
    // Each archive gets a folder named after it without its extension: one.7z lands in out/one/,
    // two.7z in out/two/. Without this the equal entry names would meet in out/.
    settings.ExtractToNewFolder = 1;
    settings.DeleteAfterExtraction = 1;
    settings.NoDeleteConfirmation = 0;
    settings.DeletionMode = 1; // quick delete

    AddPathsToExtractList(*form, {temp / "one.7z", temp / "two.7z"});
    form->extract->EditOutExtract->setText(QString::fromStdString(temp / "out/"));
    std::string question;
    // Set up before the click, because the question opens while the click is still running. The
    // handler writes to question by reference and answers yes.
    testing_support::WhenModalOpens([&question](QWidget* modal) {
        // If the label is not found, question stays empty and the check of its opening words
        // fails.
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            question = label->text().toStdString();
        testing_support::ClickButton(modal, "byes");
    });
    form->extract->ButtonExtOk->click();

    for (const char* name : {"one", "two"}) {
        EXPECT_EQ(ReadWholeFile(temp / "out/" + name + "/a.txt"), "alpha") << name;
        EXPECT_EQ(ReadWholeFile(temp / "out/" + name + "/sub/b.txt"), "beta") << name;
    }
    // rfind with position 0 matches only at the very start, so this is a prefix test. The archive
    // name comes later in the text and is looked for separately.
    EXPECT_EQ(question.rfind("Confirm deletion of original archives?", 0), 0u) << question;
    EXPECT_NE(question.find("one.7z"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp / "one.7z"));
    EXPECT_FALSE(fs::exists(temp / "two.7z"));
    EXPECT_EQ(form->state.extractJob.TaskErrorCount, 0);
    form->close();
}

// What the task window says when a run ends: its caption, l2, l4 and the Explore items.
struct TaskEnding {
    std::string caption, l2, l4, exploreInput, exploreOutput;
    bool operator==(const TaskEnding&) const = default;
};

// Lets a failed comparison print the five texts readably.
std::ostream& operator<<(std::ostream& out, const TaskEnding& e) {
    return out << e.caption << " | " << e.l2 << " | " << e.l4 << " | " << e.exploreInput << " | "
               << e.exploreOutput;
}

// Takes a snapshot of the labels at the moment the caption changes to an ending, so they must
// already hold their final texts by then. The vector is kept by reference and must outlive the
// caption changes.
void RecordEndings(TFormGwrap* window, std::vector<TaskEnding>& endings) {
    QObject::connect(
        window, &QWidget::windowTitleChanged, window, [window, &endings](const QString& title) {
            // Captions set while a run is still going are skipped; a failed run is recorded too,
            // so it shows up as a mismatch.
            if (!title.startsWith("Done:") && !title.startsWith("Error")) return;
            endings.push_back({title.toStdString(), window->l2->text().toStdString(),
                               window->l4->text().toStdString(), window->pmei->text().toStdString(),
                               window->pmeo->text().toStdString()});
        });
}

// The task window of an extraction names the archive and the folder the items go to, never
// the staging folder they pass through; a conversion's extraction as well.
TEST(ExtractPageJob, TaskWindowNamesTheArchiveAndTheOutputFolder) {
    app_test::ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    // 7zz picks the format from the extension, so two.zip is a real ZIP and converting it to 7Z
    // changes the format.
    for (const char* name : {"one.7z", "two.zip"})
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", temp / name, "."}, {}, temp / "src")
                      .exitCode,
                  0);
    auto form = app_test::ShownProgram();
    ASSERT_TRUE(form);
    // Items go straight into the chosen folder, so the window should name "out" and not a folder
    // called "one".
    form->state.settings.ExtractToNewFolder = 0;
    form->state.settings.TaskWindowKeepOpenMode = 4;
    std::vector<TaskEnding> endings;
    RecordEndings(form->windows.FormGwrap, endings);

    AddPathsToExtractList(*form, {temp / "one.7z"});
    form->extract->EditOutExtract->setText(QString::fromStdString(temp / "out/"));
    form->extract->ButtonExtOk->click();
    EXPECT_EQ(ReadWholeFile(temp / "out/a.txt"), "alpha");
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0], (TaskEnding{"Done: Extract one.7z to out", "one.7z", "out",
                                      "Explore one.7z", "Explore out"}));

    // Drops the first run's ending, so that index 0 below belongs to the conversion.
    endings.clear();
    SetMainPage(*form, "archive");
    AddPathsToAddList(*form, {temp / "two.zip"});
    SetArchiveFormatUI(form->state, "7Z");
    form->state.options.controls.SetChecked("CheckBoxConvert", true);
    StartArchiveTask(*form);
    EXPECT_TRUE(fs::exists(temp / "two.7z"));
    // Only the first ending matters here: the extraction comes before the packing, which may add
    // endings of its own.
    ASSERT_FALSE(endings.empty());
    EXPECT_EQ(endings[0], (TaskEnding{"Done: Extract two.zip to two", "two.zip", "two",
                                      "Explore two.zip", "Explore two"}));
    form->close();
}

} // namespace

} // namespace extract_page_job_tests
