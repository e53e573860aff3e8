// The functions menu: captions run their commands by exact match, the A-Z items carry the sorted
// captions, and the F12 prompt runs what the user typed.
#include "app/input/FunctionsMenu.h"

#include "AppTestSupport.h"
#include "app/input/FunctionsMenuRules.h"
#include "app/window/MainPages.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/BrowserView.h"
#include "i18n/LanguageTexts.h"
#include "listing/ListingGrid.h"
#include "support/DialogDriver.h"
#include "support/TempFolder.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace functions_menu_tests {

using namespace app_test;

namespace {

LanguageState EnglishTexts() {
    LanguageState texts;
    SetDefaultTexts(texts);
    return texts;
}

} // namespace

TEST(FunctionsMenuRules, CaptionsMatchWholeAndCaseSensitive) {
    // The default texts are enough here, so the matching rules are tested without a window. The
    // comment command's caption is not taken from the texts but passed in as the last argument.
    const LanguageState texts = EnglishTexts();
    struct Case {
        const char* caption;
        const char* command;
    };
    // The type is spelled out because a list of braced rows has no type that the loop could
    // deduce.
    for (const Case& c : std::initializer_list<Case>{
             {"Rename (F2)", "RenameItems"},
             {"Rename", ""},
             {"add", ""},
             {"Add", "AddSelectionToArchive"},
             {" Add", ""},
             {"Extract all to...", "ExtractToChosenFolder"},
             {"Organize Bookmarks", "ToggleBookmarksPanel"},
             {"Control panel", "OpenControlPanel"},
             {"Web search", "WebSearch"},
             {"Comment", "EditArchiveComment"},
             {"", ""},
         })
        EXPECT_EQ(FunctionCommandOfCaption(c.caption, texts, "Comment"), c.command) << c.caption;
}

TEST(FunctionsMenuRules, EveryCommandOfTheTableHasItsRoutine) {
    // A row whose command has no routine would leave a caption that is found but runs nothing.
    for (const FunctionRow& row : FunctionTable())
        EXPECT_TRUE(HasFunctionCommand(row.command)) << row.command;
    EXPECT_FALSE(HasFunctionCommand(""));
    EXPECT_FALSE(HasFunctionCommand("NoSuchCommand"));
}

TEST(FunctionsMenuRules, SharedCaptionRunsTheFirstRow) {
    LanguageState texts = EnglishTexts();
    // Two rows now carry one caption. The lookup stops at the earlier row, so row 2 wins over row
    // 4 and Help runs.
    texts.Text(712) = "Same"; // Help, row 2
    texts.Text(651) = "Same"; // Convert, row 4
    EXPECT_EQ(FunctionCommandOfCaption("Same", texts, ""), "ShowHelpPage");
}

TEST(FunctionsMenuRules, TheListHasThirtyFiveCaptionsWithoutControlPanel) {
    const LanguageState texts = EnglishTexts();
    const auto captions = FunctionListCaptions(texts, "Comment");
    ASSERT_EQ(captions.size(), 35u);
    EXPECT_EQ(captions.front(), "Add");
    EXPECT_EQ(captions.back(), "New folder");
    // Left out of the list only: the caption still finds its command, as the first test of this
    // file shows.
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Control panel"), 0);
    // A set drops duplicates, so a size of 35 proves that the captions differ. A repeated one
    // would run the command of the first row that has it.
    EXPECT_EQ(std::set<std::string>(captions.begin(), captions.end()).size(), 35u);
    // Every listed caption runs a command.
    for (const std::string& caption : captions)
        EXPECT_FALSE(FunctionCommandOfCaption(caption, texts, "Comment").empty()) << caption;
}

TEST(FunctionsMenu, ItemsCarryTheSortedCaptionsAndRunTheirOwn) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    std::vector<std::string> shown;
    // The items are numbered from 1 and the vector from 0: pmfun1 is shown[0].
    for (int k = 1; k <= 35; ++k) {
        auto* item = form->designed.Get<QAction>(QString("pmfun%1").arg(k));
        ASSERT_NE(item, nullptr) << k;
        shown.push_back(item->text().toStdString());
    }
    EXPECT_EQ(shown, SortedFunctionCaptions(*form));
    EXPECT_EQ(shown.front(), "Add");
    // The item captioned "Settings" opens the settings on their General page.
    auto settings = std::find(shown.begin(), shown.end(), "Settings");
    ASSERT_NE(settings, shown.end());
    // Back from the vector's position to the item's number: a caption at shown[4] belongs to
    // pmfun5.
    form->designed.Get<QAction>(QString("pmfun%1").arg(settings - shown.begin() + 1))->trigger();
    EXPECT_FALSE(form->options->PanelOptions->isHidden());
    EXPECT_FALSE(form->options->PageOpt[0]->isHidden());
}

TEST(FunctionsMenu, PromptRunsTheTypedCaptionOnlyOnTheBrowser) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    // The answer has to be set up before F12Execute is called, since the prompt is modal and needs
    // someone to fill it in and press OK.
    auto answer = [](const char* text) {
        testing_support::WhenModalOpens([text](QWidget* modal) {
            static_cast<TFormInput*>(modal)->SetQueryText(text);
            testing_support::ClickButton(modal, "ButtonPanelInputOK");
        });
    };
    // A caption that is not whole runs nothing: "add" does not go to the archive page, "Rename"
    // opens no name prompt.
    for (const char* nothing : {"Rename", "add"}) {
        answer(nothing);
        F12Execute(*form);
        EXPECT_EQ(form->state.pages.CurrentPage, "open") << nothing;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << nothing;
    }
    // "Rename (F2)" runs the batch rename on the listed item: its name prompt renames it.
    testing_support::TempFolder folder;
    folder.Write("old.txt", "x");
    form->browserView->BrowsePath(folder.path());
    // Row 1 is marked next, so the grid must have at least two rows.
    ASSERT_GE(form->browserView->Grid().RowCount(), 2u);
    // Marks the item as selected, which is what the rename command works on.
    form->browserView->Grid().SetCell(1, listing::column::kSelection, "1");
    bool renamePrompt = false;
    testing_support::WhenModalOpens([&renamePrompt](QWidget* modal) {
        static_cast<TFormInput*>(modal)->SetQueryText("Rename (F2)");
        testing_support::ClickButton(modal, "ButtonPanelInputOK");
        // The same input window asks next, under the rename command's title.
        auto* next = new QTimer;
        // The second prompt can only open after this handler has returned and the first prompt is
        // closed, so a timer looks for it every 5 ms.
        next->setInterval(5);
        // The title is copied now, while the first prompt still shows it. Both prompts are the
        // same window, so only the title tells them apart.
        QObject::connect(next, &QTimer::timeout,
                         [next, title = modal->windowTitle(), &renamePrompt] {
                             QWidget* prompt = QApplication::activeModalWidget();
                             // Nothing modal yet, or still the first prompt: try again at the next
                             // tick.
                             if (!prompt || !prompt->isVisible() || prompt->windowTitle() == title)
                                 return;
                             // Stopped before the click, so that no further tick answers a prompt
                             // twice. The timer is inside its own signal here, so it is deleted
                             // later and not at once.
                             next->stop();
                             next->deleteLater();
                             renamePrompt = true;
                             static_cast<TFormInput*>(prompt)->SetQueryText("new.txt");
                             testing_support::ClickButton(prompt, "ButtonPanelInputOK");
                         });
        next->start();
    });
    F12Execute(*form);
    // Lets the timer and the rename run if they are not done yet. The wait has an end: 200 rounds
    // of at most 10 ms each, about two seconds, after which the check below fails instead of
    // hanging.
    for (int i = 0; i < 200 && !renamePrompt; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(renamePrompt);
    EXPECT_TRUE(std::filesystem::exists(folder / "new.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "old.txt"));

    // Off the browser the prompt does not open.
    SetMainPage(*form, "archive");
    // No answer is set up this time, as no prompt is expected.
    F12Execute(*form);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace functions_menu_tests
