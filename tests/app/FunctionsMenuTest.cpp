// The functions menu: captions run their commands by exact match, the A-Z items carry the sorted
// captions, and the F12 prompt runs what the user typed.
#include "app/FunctionsMenu.h"

#include "AppTestSupport.h"
#include "app/FunctionsMenuRules.h"
#include "app/MainPages.h"
#include "app/OptionsPages.h"
#include "app/StandIns.h"
#include "i18n/LanguageTexts.h"
#include "support/DialogDriver.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace app_test;

namespace {

LanguageState EnglishTexts() {
    LanguageState texts;
    SetDefaultTexts(texts);
    return texts;
}

bool Called(const TFormKivch& form, const std::string& name) {
    const auto& calls = form.state.standInCalls;
    return std::find(calls.begin(), calls.end(), name) != calls.end();
}

} // namespace

TEST(FunctionsMenuRules, CaptionsMatchWholeAndCaseSensitive) {
    const LanguageState texts = EnglishTexts();
    struct Case {
        const char* caption;
        const char* command;
    };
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

TEST(FunctionsMenuRules, SharedCaptionRunsTheFirstRow) {
    LanguageState texts = EnglishTexts();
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
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Control panel"), 0);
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
    form->designed.Get<QAction>(QString("pmfun%1").arg(settings - shown.begin() + 1))->trigger();
    EXPECT_FALSE(form->options->PanelOptions->isHidden());
    EXPECT_FALSE(form->options->PageOpt[0]->isHidden());
}

TEST(FunctionsMenu, PromptRunsTheTypedCaptionOnlyOnTheBrowser) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    auto answer = [](const char* text) {
        testing_support::WhenModalOpens([text](QWidget* modal) {
            static_cast<TFormInput*>(modal)->SetQueryText(text);
            testing_support::ClickButton(modal, "ButtonPanelInputOK");
        });
    };
    for (const char* nothing : {"Rename", "add"}) {
        form->state.standInCalls.clear();
        answer(nothing);
        F12Execute(*form);
        for (const std::string& call : form->state.standInCalls)
            for (const FunctionRow& row : FunctionTable())
                EXPECT_NE(call, row.command) << nothing;
    }
    // A caption whose command is still to come is recorded as called.
    const LanguageState texts = EnglishTexts();
    auto row = std::find_if(FunctionTable().begin(), FunctionTable().end(),
                            [](const FunctionRow& r) { return IsStandIn(r.command); });
    ASSERT_NE(row, FunctionTable().end());
    const std::string caption = texts.Text(row->text) + row->joiner +
                                (row->secondText ? texts.Text(row->secondText) : "") + row->suffix;
    answer(caption.c_str());
    F12Execute(*form);
    EXPECT_TRUE(Called(*form, row->command)) << caption;

    // Off the browser the prompt does not open.
    SetMainPage(*form, "archive");
    form->state.standInCalls.clear();
    F12Execute(*form);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
