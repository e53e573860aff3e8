/*
 * Moves the user between the eight settings pages, answers the option search and leaves the pages
 * through OK or Cancel. Title labels, links, search results and OpenSettingsAt all end in
 * ShowOptionsPage; a search result or request that names a heading then looks up its offset and
 * scrolls there. OK and Cancel return to the main page held in state.pages.CurrentPage and put
 * back CaptionBeforeSettings, so both values must be in place before the settings open.
 * ConnectOptionsNavigation needs form.options and its widgets to exist.
 */
#include "app/settings/OptionsNavigation.h"

#include "app/filetools/CustomAppCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/ProgramWindows.h"
#include "app/frame/TitleTabLook.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/CodePageMenus.h"
#include "app/input/KeyboardActions.h"
#include "app/places/UserDataFiles.h"
#include "app/settings/AboutPage.h"
#include "app/settings/GeneralOptions.h"
#include "app/settings/OptionControlsFill.h"
#include "app/settings/OptionSearchRules.h"
#include "options/UnitPM.h"
#include "util/SmallWindowParts.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <algorithm>
#include <cstdint>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The top of a heading within its page's scrolled content.
int HeadingTop(QScrollArea* page, QWidget* heading) {
    // Zero, the top of the page, stands in for a missing page, content or heading, so callers may
    // pass a failed lookup straight in.
    if (page == nullptr || heading == nullptr || page->widget() == nullptr) return 0;
    // The offset is taken within the content widget, so it does not depend on how far the page is
    // scrolled. The heading must be a descendant of that widget, as mapTo requires.
    return heading->mapTo(page->widget(), QPoint(0, 0)).y();
}

// Tries the names in order: the password manager, a keyboard action, then an action of the design.
// A name that matches none of them does nothing.
void RunSearchCommand(TFormKivch& form, const std::string& command) {
    if (command == "OpenPasswordManager") {
        form.windows.FormPM->OpenPasswordManager(1);
    } else if (QAction* action = KeyActionNamed(form, command.c_str())) {
        action->trigger();
    } else if (auto* item = form.designed.Get<QAction>(Q(command))) {
        item->trigger();
    }
}

void ShowSearchGroup(TFormKivch& form, const OptionSearchGroup& group) {
    // Page 0 marks a group that runs a command instead of leading to a place on a page.
    if (group.page == 0) {
        RunSearchCommand(form, group.command);
        return;
    }
    ShowOptionsPage(form, group.page);
    // Pages count from 1 and PageOpt from 0: page 5 is PageOpt[4].
    QScrollArea* page = form.options->PageOpt[group.page - 1];
    const std::string target = group.target;
    int position = 0;
    if (!target.empty()) position = HeadingTop(page, form.designed.Get<QWidget>(Q(target)));
    ScrollOptionsTo(page, position);
}

// Search results and OpenSettingsAt call ShowOptionsPage directly and so skip the tab selection
// made here.
void ShowOptionsPageFromTitle(TFormKivch& form, int n) {
    // The Applications page always opens on its basic grid.
    if (n == 5) {
        SelectAppsTitleTab(form, 1);
    }
    ShowOptionsPage(form, n);
}

} // namespace

void ShowOptionsPage(TFormKivch& form, int n) {
    SelectOptionsPage(form, n);
    if (n == 8) UpdateAboutPage(form);
}

// With a maximum of 300, position 250 is kept, while 301 and -1 both become 0.
void ScrollOptionsTo(QScrollArea* page, int position) {
    if (page == nullptr) return;
    QScrollBar* bar = page->verticalScrollBar();
    // A place beyond the page's reach counts as its top.
    if (position < 0 || position > bar->maximum()) position = 0;
    bar->setValue(position);
}

void OpenSettingsAt(TFormKivch& form, int n, const char* heading) {
    Verbs(form).SetMainPage("defaults");
    ShowOptionsPage(form, n);
    // Without a heading the page keeps the scroll position it had. The range check also guards the
    // index into PageOpt below.
    if (heading == nullptr || n < 1 || n > 8) return;
    // The page just shown is laid out first: the heading's place and the page's range known.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollArea* page = form.options->PageOpt[size_t(n - 1)];
    // A heading near the page's end is brought as far up as the page goes: it shows.
    const int top = HeadingTop(page, form.designed.Get<QWidget>(Q(heading)));
    // A heading at 900 on a page that scrolls to 700 gives 700; without the minimum,
    // ScrollOptionsTo would take 900 as out of range and jump to the top.
    ScrollOptionsTo(page, std::min(top, page->verticalScrollBar()->maximum()));
}

void FillOptionSearchList(TFormKivch& form) {
    if (form.options == nullptr) return;
    QComboBox* box = form.options->EditOptSearch;
    // Clearing the box would lose what the user has typed, so the text is kept and put back at the
    // end.
    const QString shown = box->currentText();
    const QSignalBlocker blocker(box);
    box->clear();
    for (const std::string& name :
         OptionSearchListNames([&form](int number) { return Text(form, number); }))
        box->addItem(Q(name));
    box->model()->sort(0);
    // Adding the first item to an empty box selects it. The selection is undone before the text
    // returns, because a change of index rewrites the edit line.
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

void EditOptSearchEditingDone(TFormKivch& form) {
    QComboBox* box = form.options->EditOptSearch;
    // A window the search opens takes the focus, which ends the editing a second time.
    if (box->property("searching").toBool()) return;
    // The mark stays on the box until its text has been emptied, so a nested call returns at once.
    box->setProperty("searching", true);
    const std::string typed = box->currentText().toStdString();
    const auto text = [&form](int number) { return Text(form, number); };
    for (size_t group : MatchingOptionGroups(typed, text))
        ShowSearchGroup(form, OptionSearchGroups()[group]);
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setProperty("searching", false);
}

void ButtonOptOKClick(TFormKivch& form) {
    AppState& state = form.state;
    // The grids are read into state.customApps before the menus are updated and the editors saved,
    // so the edited entries are already in the state by then.
    RefreshOptionsControls(form);
    ReadCustomAppGrids(state.customApps);
    UpdateOpenWithMenus(form);
    SaveCustomEditors(form);
    ParseExtractAllExtensions(form);
    ParseRunConfirmExtensions(form);
    ShowOptionsPage(form, 1);
    SetCodePageMenus(form);
    Verbs(form).SetMainPage(state.pages.CurrentPage);
    form.setWindowTitle(Q(state.pages.CaptionBeforeSettings));
    // Only the "open" page is refreshed on return, and only after OK.
    if (state.pages.CurrentPage == "open") f5refreshExecute(form);
}

void ButtonOptCancelClick(TFormKivch& form) {
    AppState& state = form.state;
    // Nothing is read from the application grids here; LoadCustomEditors runs where OK would read
    // and save them.
    ApplyGeneralOptionsToGui(form);
    ShowOptionsPage(form, 1);
    LoadCustomEditors(form);
    Verbs(form).SetMainPage(state.pages.CurrentPage);
    form.setWindowTitle(Q(state.pages.CaptionBeforeSettings));
}

void SplitterOptionsMoved(TFormKivch& form) {
    const QList<int> sizes = form.options->SplitterOptions->sizes();
    if (sizes.isEmpty()) return;
    // At least 1, so that an unset size base cannot cause a division by zero.
    const int64_t scale = std::max(1, form.state.sizes.UiSizeBase);
    // With a size base of 150, a column of 270 pixels is stored as 180. The 64-bit product cannot
    // overflow, and the clamp keeps the result within the setting's type.
    const int64_t unscaled = int64_t(sizes[0]) * 100 / scale;
    form.state.settings.OptionsSplitterPosition =
        static_cast<int32_t>(std::clamp<int64_t>(unscaled, INT32_MIN, INT32_MAX));
}

void Imagesp1Click(TFormKivch& form) {
    QSplitter* splitter = form.options->SplitterOptions;
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2) return;
    // The two panes share the same total before and after: 180 and 820 become 0 and 1000, and the
    // next click gives 180 and 820 again. The right pane gets at least 1 when the total is too
    // small for both.
    const int total = sizes[0] + sizes[1];
    const int left = sizes[0] == 0 ? 180 : 0;
    splitter->setSizes({left, std::max(total - left, 1)});
}

void ConnectOptionsNavigation(TFormKivch& form) {
    OptionsPages& pages = *form.options;
    // The page number is captured by value, since the loop variable is gone when a label is
    // clicked.
    for (int n = 1; n <= 8; ++n)
        OnLabelClick(pages.LabelTitleOptions[n - 1],
                     [&form, n] { ShowOptionsPageFromTitle(form, n); });
    if (auto* link = form.designed.Get<QWidget>("LabelUpdates"))
        OnLabelClick(link, [&form] { ShowOptionsPageFromTitle(form, 8); });
    if (auto* link = form.designed.Get<QWidget>("LabelDoc"))
        OnLabelClick(link, [&form] { ShowOptionsPageFromTitle(form, 7); });
    if (auto* image = form.designed.Get<QWidget>("Imagesp1"))
        OnLabelClick(image, [&form] { Imagesp1Click(form); });

    QComboBox* box = pages.EditOptSearch;
    // The search box must be editable, or there is no line edit to connect. Typed names arrive
    // through editingFinished and names picked from the list through textActivated.
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, &form,
                     [&form] { EditOptSearchEditingDone(form); });
    QObject::connect(box, &QComboBox::textActivated, &form,
                     [&form] { EditOptSearchEditingDone(form); });
    QObject::connect(pages.ButtonOptOK, &QPushButton::clicked, &form,
                     [&form] { ButtonOptOKClick(form); });
    QObject::connect(pages.ButtonOptCancel, &QPushButton::clicked, &form,
                     [&form] { ButtonOptCancelClick(form); });
    QObject::connect(pages.SplitterOptions, &QSplitter::splitterMoved, &form,
                     [&form] { SplitterOptionsMoved(form); });
}
