/*
 * Checks what the task window shows without running any task: labels, buttons, tabs, menu entries,
 * layout, translated captions and progress texts. Each test fills the request or settings of a new
 * window, calls the same steps a run would need, such as DescribeTask before ShowRunningButtons,
 * and reads the widgets. Tests that ask isVisible on a widget show the window first, as Qt reports
 * a child of a hidden window as not visible; the others use isHidden, the widget's own flag.
 */
#include "i18n/LanguageFile.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "tasks/UnitGwrap.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace gwrap_window_tests {

namespace {

std::string Text(QLabel* label) {
    return label->text().toStdString();
}

class GwrapWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::EnsureQApplication();
        form = std::make_unique<TFormGwrap>();
        form->Values().settings.ShareFolder = TESSARO_BUILD_DIR "/res/share/";
    }

    // Sets only the fields it needs and leaves the rest of the request alone, so a queue position
    // set before the call is kept. The buttons and the tab are arranged after the description,
    // when the task is known.
    void DescribeExtraction(const std::string& input, const std::string& output) {
        TaskRequest& request = form->Request();
        request.Operation = "extract";
        request.Backend = "UN7Z";
        request.ModeText = "0";
        request.InputPath = input;
        request.OutputPath = output;
        form->DescribeTask();
        form->ShowRunningButtons();
        form->SelectTab(1);
    }

    std::unique_ptr<TFormGwrap> form;
};

TEST_F(GwrapWindowTest, ExtractionIntoAnotherFolder) {
    form->show();
    DescribeExtraction("/data/t.7z", "/work/out/");
    for (QLabel* tab : form->LabelTitle)
        EXPECT_TRUE(tab->isVisible());
    EXPECT_EQ(Text(form->LabelTitle[0]), "      Status      ");
    EXPECT_EQ(form->CurrentTab, 1);
    EXPECT_EQ(form->NotebookTask->currentWidget(), form->PageStatus1);
    EXPECT_EQ(Text(form->l1), "Extract ");
    EXPECT_EQ(Text(form->l2), "t.7z");
    // The label has room for the file name alone, so its folder goes into the tooltip.
    EXPECT_EQ(form->l2->toolTip().toStdString(), "/data");
    EXPECT_EQ(Text(form->l3), "to ");
    EXPECT_EQ(Text(form->l4), "out");
    EXPECT_TRUE(form->l3->isVisible());
    EXPECT_TRUE(form->l4->isVisible());
    // The title joins the same four parts that the labels show, without their padding.
    EXPECT_EQ(form->TitleText, "Extract t.7z to out");
    EXPECT_TRUE(form->ButtonPause->isVisible());
    EXPECT_TRUE(form->ButtonStop->isVisible());
    EXPECT_FALSE(form->ButtonOK->isVisible());
    EXPECT_FALSE(form->ButtonStopAll->isVisible());
    EXPECT_EQ(form->pmei->text().toStdString(), "Explore t.7z");
    EXPECT_TRUE(form->pmeo->isVisible());
    EXPECT_FALSE(form->pmet->isVisible());

    form->ShowFinishedButtons();
    EXPECT_TRUE(form->ButtonOK->isVisible());
    EXPECT_FALSE(form->ButtonPause->isVisible());
    EXPECT_FALSE(form->ButtonStop->isVisible());
}

TEST_F(GwrapWindowTest, ExtractionBesideTheArchiveNamesNoDestination) {
    form->show();
    // The output folder is the one that holds the archive, so the words for the destination are
    // left out rather than repeating it.
    DescribeExtraction("/data/t.7z", "/data/");
    EXPECT_EQ(Text(form->l2), "t.7z");
    EXPECT_FALSE(form->l3->isVisible());
    EXPECT_FALSE(form->l4->isVisible());
}

TEST_F(GwrapWindowTest, JobItemShowsCancelAll) {
    // Has to come before the description, which decides from it whether the task belongs to a job.
    form->Request().QueuePosition = "2/3";
    DescribeExtraction("/data/t.7z", "/out/");
    EXPECT_FALSE(form->ButtonStopAll->isHidden());
    EXPECT_TRUE(form->pm2cancelall->isVisible());
    form->Request().QueuePosition.clear();
}

TEST_F(GwrapWindowTest, NarrowWindowWrapsTheDestination) {
    form->resize(1800, 400);
    form->show();
    // Lets the pending resize and layout events through, so that positions are read at the new
    // width.
    QApplication::processEvents();
    DescribeExtraction("/data/an-archive-with-a-rather-long-name-of-its-own.7z",
                       "/data/a-destination-folder-with-an-even-longer-name-than-that/");
    form->l5->setText("| Compression 40% | 12.5 s, remaining 3.0 s");
    form->l6->setText("Running, normal priority");
    form->ArrangeStatusSentence();
    EXPECT_EQ(form->l3->y(), form->l1->y());

    // Nothing rearranges the sentence by hand this time: the resize alone has to move the
    // destination to the start of a second row, and the state text with it.
    form->resize(600, 300);
    QApplication::processEvents();
    EXPECT_GT(form->l3->y(), form->l1->y());
    EXPECT_EQ(form->l3->x(), 0);
    EXPECT_EQ(form->l4->y(), form->l3->y());
    EXPECT_EQ(form->l6->y(), form->l3->y());

    // Widening again has to undo the wrap, so the layout may not depend on the previous one.
    form->resize(1800, 400);
    QApplication::processEvents();
    EXPECT_EQ(form->l3->y(), form->l1->y());
    EXPECT_GT(form->l3->x(), form->l2->x());
}

TEST_F(GwrapWindowTest, ReportTabLinksAfterAnError) {
    form->show();
    form->SelectTab(2);
    EXPECT_EQ(form->NotebookTask->currentWidget(), form->PageReport2);
    EXPECT_TRUE(form->LabelSaveReport->isVisible());
    EXPECT_EQ(Text(form->LabelSaveReport), "Save task's log");
    EXPECT_FALSE(form->LabelWarning->isVisible());
    EXPECT_FALSE(form->LabelSpacer->isVisible());

    form->LabelWarning->show();
    // Selected again although it is already current, because the separator is worked out in
    // SelectTab. It appears only when there are two links to separate.
    form->SelectTab(2);
    EXPECT_TRUE(form->LabelWarning->isVisible());
    EXPECT_EQ(Text(form->LabelWarning), "Hints about the error");
    EXPECT_TRUE(form->LabelSpacer->isVisible());
    EXPECT_EQ(Text(form->LabelSpacer), "|");
    EXPECT_TRUE(form->LabelSaveReport->isVisible());

    form->SelectTab(3);
    EXPECT_TRUE(form->LabelSavePJ->isVisible());
    EXPECT_FALSE(form->LabelSaveReport->isVisible());
    form->SelectTab(4);
    EXPECT_FALSE(form->LabelSpacer->isVisible());
    EXPECT_FALSE(form->LabelSavePJ->isVisible());
}

TEST_F(GwrapWindowTest, LanguageGroupCaptionsReachTheControls) {
    testing_support::TempFolder share;
    // Builds a complete language file in memory: the magic line, five lines of information, then
    // the two text groups, each between its header and end line.
    std::vector<std::string> lines = {kLanguageFileMagic, "i1", "i2", "i3", "i4", "i5", "",
                                      kTextGroupHeader,   ""};
    for (int number = 1; number <= kLanguageFileTextCount; ++number)
        lines.push_back(std::to_string(number) + ": m" + std::to_string(number));
    for (const char* line : {"", kTextGroupEnd, "", kLauncherGroupHeader, ""})
        lines.push_back(line);
    // Every line has the same key, so a caption can be found only by its position in the group:
    // the 94th line holds L94, which is expected on the pause button.
    for (int number = 1; number <= kLauncherTextCount; ++number)
        lines.push_back("k: L" + std::to_string(number));
    lines.push_back("");
    lines.push_back(kLauncherGroupEnd);
    std::string content = "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        content += line + "\n";
    share.Write("lang/x.txt", content);

    // Set before the window is shown, since the captions are expected right after show with no
    // other call.
    form->Values().settings.ShareFolder = share.path();
    form->Values().settings.LanguageName = "x.txt";
    form->show();
    // The translated text keeps the spaces around it that give the button its width.
    EXPECT_EQ(form->ButtonPause->text().toStdString(), "   L94   ");
    EXPECT_EQ(form->ButtonOK->text().toStdString(), "   L92   ");
    EXPECT_EQ(form->ButtonStop->text().toStdString(), "   L45   ");
    EXPECT_EQ(form->ButtonStopAll->text().toStdString(), "   L14   ");
    EXPECT_EQ(Text(form->LabelTitle[0]), "      L112      ");
    EXPECT_EQ(Text(form->LabelTitle[3]), "      L52      ");
    EXPECT_EQ(Text(form->LabelWarning), "L34");
    EXPECT_EQ(form->pmexplore->text().toStdString(), "L75...");
}

TEST_F(GwrapWindowTest, SettingsPutCaptionsBoundsAndCompactMode) {
    TaskWindowSettings& settings = form->Values().settings;
    settings.Texts.MoveToTrash = "To the bin";
    settings.CompactMode = true;
    settings.WindowLeft = 10;
    settings.WindowTop = 20;
    settings.WindowWidth = 700;
    settings.WindowHeight = 350;
    form->ApplyTaskWindowSettings();
    EXPECT_EQ(form->MenuItemRecycle->text().toStdString(), "To the bin");
    EXPECT_TRUE(form->pmCompact->isChecked());
    EXPECT_TRUE(form->ImageTask->isHidden());
    EXPECT_FALSE(form->pmgnometm->isVisible());
    // The bounds are expected in the result at once, so they are reported even if the user never
    // moves the window.
    EXPECT_EQ(form->Result().WindowWidth, 700);
    EXPECT_EQ(form->Result().WindowTop, 20);
    EXPECT_EQ(form->width(), 700);
}

TEST_F(GwrapWindowTest, ProgressTickUpdatesBarsAndTexts) {
    testing_support::TempFolder folder;
    // 2000 bytes of output against the 8000 of input given below, a quarter, so that the estimate
    // has something above zero to show.
    std::string output = folder.Write("out.zst", std::string(2000, 'z'));
    TaskRequest& request = form->Request();
    request.Operation = "archive";
    request.Backend = "ZSTD";
    request.ModeText = "0";
    request.InputPath = "na";
    request.OutputPath = output;
    request.InputSizeText = "8000";
    form->resize(800, 400);
    form->show();
    form->DescribeTask();
    EXPECT_TRUE(form->OutputIsFile);
    EXPECT_EQ(Text(form->l1), "Create ");
    EXPECT_EQ(Text(form->l2), "out.zst");
    // Starts the progress state that the estimate after it works from.
    form->StartProgress();
    form->EstimateOutputProgress();
    // The bar keeps a width of at least 3 pixels, so that it can be seen even at the very start.
    EXPECT_GE(form->ShapeProgress->width(), 3);
    EXPECT_NE(Text(form->LabelInfo3).find("Compression"), std::string::npos);
    EXPECT_GT(form->progress.ProgressPercent, 0);
    EXPECT_NE(form->windowTitle().toStdString().find("Create out.zst"), std::string::npos);
    form->LabelInfo1->setText("7.8 KB");
    form->UpdateTaskStateLine();
    EXPECT_EQ(Text(form->l6), "Running, normal priority");
    // 2000 bytes are 1.95 KB and are expected as 1.9, cut and not rounded. Only the beginning of
    // the line is compared, which leaves the rest of it open.
    EXPECT_EQ(Text(form->l7).rfind("Input: 7.8 KB Output: 1.9 KB", 0), 0u) << Text(form->l7);
}

} // namespace

} // namespace gwrap_window_tests
