/*
 * Runs the input dialog as a real modal window and works it as a user would. Each such test first
 * registers a handler with WhenModalOpens and then calls ShowInputDialog, which returns only once
 * the handler has closed the window; the other order would leave nobody to close it. Handlers find
 * controls by object name, and the tests then check the return value, the text handed back and the
 * state left in the form. Texts are the English defaults, because the caption decides which mode
 * the window takes.
 */
#include "i18n/LanguageTexts.h"
#include "support/DialogDriver.h"
#include "support/MouseClicks.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "util/SmallWindowParts.h"
#include "util/UnitInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace input_dialog_tests {

using testing_support::ClickWidgetAt;
using testing_support::EnsureQApplication;
using testing_support::WhenModalOpens;

namespace {

// Returns its own copy, so a test can change a text without touching the others.
LanguageState EnglishTexts() {
    LanguageState texts;
    SetDefaultTexts(texts);
    return texts;
}

// Clicks the named link labels in turn, then OK, once the window shows.
void ClickThenOk(std::vector<const char*> labels) {
    // The labels are captured by value because this function has returned before the window opens.
    // The pointers inside must stay valid until then, which string literals do.
    WhenModalOpens([labels](QWidget* modal) {
        for (const char* label : labels)
            ClickWidgetAt(modal->findChild<QWidget*>(label), QPointF(2, 2));
        testing_support::ClickButton(modal, "ButtonPanelInputOK");
    });
}

// Collected while the window is open, since visibility cannot be judged after it closes.
struct Shown {
    std::vector<std::string> names; // the visible controls among those checked
    std::vector<std::string> choices;
    std::string title;
};

// What the window offers while it is open for caption.
Shown WhatIsShown(const std::string& caption, bool searchOptions, InputDialogContext context) {
    // Qt needs the application object before the first widget, so this comes ahead of the form.
    EnsureQApplication();
    const LanguageState texts = EnglishTexts();
    // A new form for every call keeps controls shown for one mode from being seen in the next.
    TFormInput form;
    Shown shown;
    // Capturing shown by reference is sound here because ShowInputDialog runs the handler before
    // this function returns.
    WhenModalOpens([&shown](QWidget* modal) {
        for (const char* name :
             {"CheckBoxInputRecoursive", "BitBtnReset", "BitBtnBrowse", "LabelLow",
              "LabelTimestamp", "Labelprepdirn", "Labelrenamereset", "LabelMoveTo"})
            if (modal->findChild<QWidget*>(name)->isVisible()) shown.names.push_back(name);
        // Entries are read in the order of the box, so the tests notice sorting and dropped
        // duplicates as well.
        auto* box = modal->findChild<QComboBox*>("Editinputquery");
        for (int i = 0; i < box->count(); ++i)
            shown.choices.push_back(box->itemText(i).toStdString());
        shown.title = modal->windowTitle().toStdString();
        testing_support::ClickButton(modal, "ButtonPanelInputCancel");
    });
    std::string value = "x";
    // The handler always cancels, so neither the result nor the changed value matters here.
    ShowInputDialog(form, texts, context, caption, "prompt", "", value, searchOptions);
    return shown;
}

} // namespace

TEST(InputDialog, TheCaptionChoosesTheModeInTheCurrentLanguage) {
    LanguageState texts = EnglishTexts();
    // Trailing dots do not count, so "Search..." and "Search" give the same mode, but case does:
    // "search" is a plain question.
    const std::pair<std::string, InputMode> cases[] = {{"Search", InputMode::Search},
                                                       {"Search...", InputMode::Search},
                                                       {"Rename", InputMode::Rename},
                                                       {"Move to...", InputMode::MoveTo},
                                                       {"Run", InputMode::Run},
                                                       {"Functions", InputMode::Functions},
                                                       {"Applications", InputMode::Applications},
                                                       {"Folder name", InputMode::Plain},
                                                       {"search", InputMode::Plain}};
    for (const auto& [caption, mode] : cases)
        EXPECT_EQ(InputModeOfCaption(caption, texts), mode) << caption;
    // With this one text changed, the mode follows the new word and the English caption is no
    // longer recognised. Captions must therefore come from the same texts that are passed in.
    texts.Text(1173) = "Suche";
    EXPECT_EQ(InputModeOfCaption("Suche...", texts), InputMode::Search);
    EXPECT_EQ(InputModeOfCaption("Search", texts), InputMode::Plain);
}

TEST(InputDialog, EachModeShowsItsOwnControlsAndChoices) {
    InputDialogContext context;
    // Only the search and applications modes are expected to offer choices; the last return would
    // turn up in the box if another mode used this callback.
    context.choices = [](InputMode mode) -> std::vector<std::string> {
        if (mode == InputMode::Search) return {"*.txt", "a.txt", "a.txt"};
        if (mode == InputMode::Applications) return {"Open with Tessaro", "Open", "Custom", "vim"};
        return {"should not be asked"};
    };
    Shown search = WhatIsShown("Search...", true, context);
    EXPECT_EQ(search.names, (std::vector<std::string>{"CheckBoxInputRecoursive", "BitBtnReset"}));
    // The doubled "a.txt" must stay: the window shows the list as it gets it.
    EXPECT_EQ(search.choices, (std::vector<std::string>{"*.txt", "a.txt", "a.txt"}));
    EXPECT_EQ(search.title, "Search...");

    Shown rename = WhatIsShown("Rename", false, context);
    // LabelMoveTo is among the checked names but absent here, since the rename mode does not show
    // it by itself.
    EXPECT_EQ(rename.names, (std::vector<std::string>{"LabelLow", "LabelTimestamp", "Labelprepdirn",
                                                      "Labelrenamereset"}));
    EXPECT_TRUE(rename.choices.empty());

    EXPECT_EQ(WhatIsShown("Move to...", false, context).names,
              std::vector<std::string>{"Labelrenamereset"});
    EXPECT_EQ(WhatIsShown("Run", false, context).names, std::vector<std::string>{"BitBtnBrowse"});
    Shown applications = WhatIsShown("Applications", false, context);
    EXPECT_TRUE(applications.names.empty());
    EXPECT_EQ(applications.choices,
              (std::vector<std::string>{"Open with Tessaro", "Open", "Custom", "vim"}));
    EXPECT_TRUE(WhatIsShown("Folder name", false, context).choices.empty());
}

TEST(InputDialog, RenameToolsWorkOnTheBrowsedFolder) {
    EnsureQApplication();
    const LanguageState texts = EnglishTexts();
    testing_support::TempFolder folder;
    // "docs.old" has to exist on disk, because the timestamp tool treats the name of an existing
    // folder differently from a file name.
    const std::string trip = folder.path() + "Photos/Trip/";
    std::filesystem::create_directories(trip + "docs.old");
    TFormInput form;
    // value is a copy that the dialog edits in place, so each call starts from its own text. The
    // form is shared on purpose, so anything left over from one call would show in the next.
    const auto rename = [&](const std::string& where, int style, std::vector<const char*> labels,
                            std::string value) {
        InputDialogContext context;
        context.currentFolder = where;
        context.timestampStyle = style;
        ClickThenOk(std::move(labels));
        EXPECT_TRUE(ShowInputDialog(form, texts, context, "Rename", "", "", value, false));
        return value;
    };
    // The last part of the browsed folder, "Trip", goes in front here and before the extension in
    // the next call.
    EXPECT_EQ(rename(trip, 0, {"Labelprepdirn"}, "img1.jpg"), "Trip - img1.jpg");
    EXPECT_EQ(rename(trip, 0, {"Labelappdirn"}, "img1.jpg"), "img1 - Trip.jpg");
    // The root has no name to add, so both clicks leave the text alone.
    EXPECT_EQ(rename("/", 0, {"Labelprepdirn", "Labelappdirn"}, "img1.jpg"), "img1.jpg");
    EXPECT_EQ(rename(trip, 0, {"LabelUp", "Labelrenamereset"}, "Img1.jpg"), "Img1.jpg");
    // Only ASCII letters change case, so "ß" stays as it is.
    EXPECT_EQ(rename(trip, 0, {"LabelUp"}, "straße.jpg"), "STRAßE.JPG");

    // The stamp comes from the running clock, so only its shape can be checked: eight digits for
    // the date and six for the time.
    const std::regex style0(R"(report\.\d{8}\.\d{6}\.txt)");
    EXPECT_TRUE(std::regex_match(rename(trip, 0, {"LabelTimestamp"}, "report.txt"), style0));
    const std::regex style2(R"(\d{8}\.\d{6}\.report\.txt)");
    EXPECT_TRUE(std::regex_match(rename(trip, 2, {"LabelTimestamp"}, "report.txt"), style2));
    // "backup2020" is too long to be taken as an extension, so the stamp goes to the very end.
    const std::regex longExtension(R"(archive\.backup2020\.\d{8}\.\d{6})");
    EXPECT_TRUE(
        std::regex_match(rename(trip, 0, {"LabelTimestamp"}, "archive.backup2020"), longExtension));
    // For a file, "old" would be the extension and come after the stamp; an existing folder keeps
    // its full name in front.
    const std::regex existingFolder(R"(docs\.old\.\d{8}\.\d{6})");
    EXPECT_TRUE(std::regex_match(rename(trip, 0, {"LabelTimestamp"}, "docs.old"), existingFolder));

    // The folder name is cut from 140 to 128 characters before the separator and the file name are
    // added.
    const std::string longName(140, 'n');
    std::filesystem::create_directories(folder.path() + longName);
    EXPECT_EQ(rename(folder.path() + longName + "/", 0, {"Labelprepdirn"}, "a.jpg"),
              std::string(128, 'n') + " - a.jpg");
}

TEST(InputDialog, CancelRestoresTheRecursiveBoxAndResetTicksIt) {
    EnsureQApplication();
    const LanguageState texts = EnglishTexts();
    TFormInput form;
    int resets = 0;
    InputDialogContext context;
    context.resetSearch = [&resets] { ++resets; };
    // Both starting states are needed: toggling and cancelling must restore a ticked box as well
    // as an unticked one.
    for (const bool before : {true, false}) {
        form.CheckBoxInputRecoursive->setChecked(before);
        WhenModalOpens([](QWidget* modal) {
            modal->findChild<QCheckBox*>("CheckBoxInputRecoursive")->toggle();
            testing_support::ClickButton(modal, "ButtonPanelInputCancel");
        });
        std::string value = "*.txt";
        EXPECT_FALSE(ShowInputDialog(form, texts, context, "Search", "", "", value, true));
        // Cancelling does not keep the text passed in, so a caller that still needs it must hold
        // its own copy.
        EXPECT_EQ(value, "");
        EXPECT_EQ(form.CheckBoxInputRecoursive->isChecked(), before);
    }
    form.CheckBoxInputRecoursive->setChecked(false);
    // The reset button closes the window by itself and counts as not confirmed.
    WhenModalOpens([](QWidget* modal) { testing_support::ClickButton(modal, "BitBtnReset"); });
    std::string value = "*.txt";
    EXPECT_FALSE(ShowInputDialog(form, texts, context, "Search", "", "", value, true));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(form.CheckBoxInputRecoursive->isChecked());
    // One call in total also shows that the two cancelled rounds above did not reset the search.
    EXPECT_EQ(resets, 1);

    // An empty text confirmed is handed back as confirmed.
    WhenModalOpens([](QWidget* modal) {
        modal->findChild<QComboBox*>("Editinputquery")->setEditText("");
        testing_support::ClickButton(modal, "ButtonPanelInputOK");
    });
    value = "something";
    // Cancelling leaves the same text in value, so only the return value tells the two cases
    // apart.
    EXPECT_TRUE(ShowInputDialog(form, texts, context, "Folder name", "", "", value, false));
    EXPECT_EQ(value, "");
}

TEST(InputDialog, MoveToClosesTheWindowAndAsksForTheTarget) {
    EnsureQApplication();
    const LanguageState texts = EnglishTexts();
    TFormInput form;
    int moves = 0;
    InputDialogContext context;
    context.moveItems = [&moves] { ++moves; };
    form.LabelMoveTo->show(); // the rename command shows it for one call
    // No button is clicked here, so the click on the label alone has to end the modal window.
    WhenModalOpens([](QWidget* modal) {
        ClickWidgetAt(modal->findChild<QWidget*>("LabelMoveTo"), QPointF(2, 2));
    });
    std::string value = "a.txt";
    EXPECT_FALSE(ShowInputDialog(form, texts, context, "Rename", "", "", value, false));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(value, "");
    // isHidden looks at the label's own state, whereas isVisible would be false anyway once the
    // window is closed. The label must be shown again before each call that needs it.
    EXPECT_TRUE(form.LabelMoveTo->isHidden());
}

} // namespace input_dialog_tests
