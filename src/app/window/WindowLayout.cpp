/*
 * Brings the main window's menus, hidden items, list headings, bounds and some captions into line
 * with the settings, the language and the current page. ApplyMainWindowLayout does the broad
 * set-up, while UpdateMainMenuForPage depends on the page and has to run again when that changes.
 * Controls are mostly found by objectName, and an absent one is passed over. Tool tips are held
 * back by a filter on the whole application.
 */
#include "app/window/WindowLayout.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/TitleTabLook.h"
#include "app/input/BrowsingModeRules.h"
#include "app/jobpages/JobListHeaders.h"
#include "app/jobpages/JobListPages.h"
#include "app/places/RecentListsWindow.h"
#include "app/window/MainPageRules.h"
#include "app/window/MainPages.h"
#include "app/window/WindowPlacement.h"
#include "util/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <string>

namespace {

void Tick(TFormKivch& form, const char* name, bool on) {
    if (auto* action = form.designed.Get<QAction>(QString::fromLatin1(name))) {
        // An action that is not checkable shows no tick, so this comes before the state is set.
        action->setCheckable(true);
        action->setChecked(on);
    }
}

void ShowMenu(TFormKivch& form, const char* name, bool shown) {
    form.menus->SetItemVisible(QString::fromLatin1(name), shown);
    form.menus->SetItemEnabled(QString::fromLatin1(name), shown);
}

// The name may belong to a menu action or to a widget, which share no common way of hiding, so
// each cast is tried in turn. An unknown name gives null, both casts fail and nothing happens.
void HideNamed(TFormKivch& form, const QString& name) {
    QObject* control = form.designed.Find(name);
    if (auto* action = qobject_cast<QAction*>(control))
        action->setVisible(false);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->hide();
}

void SetCaption(TFormKivch& form, const char* name, const std::string& text) {
    QObject* control = form.designed.Find(QString::fromLatin1(name));
    if (auto* action = qobject_cast<QAction*>(control))
        action->setText(QString::fromStdString(text));
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(QString::fromStdString(text));
}

// The hints (tool tips) of the main window's controls show only while the setting is on; it is
// read at each hint, so the settings page's check box takes effect at once.
class HintGate : public QObject {
public:
    explicit HintGate(TFormKivch& form) : QObject(&form), form_(form) {
        // GateHints looks for this name to see whether the filter is already there.
        setObjectName(QStringLiteral("HintGate"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true swallows the tool tip event. That happens only with the setting at 0 and
        // for widgets inside the main window; other windows keep their tips.
        if (event->type() != QEvent::ToolTip || form_.state.settings.ShowHints != 0) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget != nullptr && widget->window() == &form_;
    }

private:
    TFormKivch& form_;
};

void GateHints(TFormKivch& form) {
    // The filter is a direct child of the form, so a repeated layout finds the first one and does
    // not add another.
    if (form.findChild<QObject*>(QStringLiteral("HintGate"), Qt::FindDirectChildrenOnly)) return;
    // Tool tip events go to the control under the pointer, so a filter on the form alone would
    // miss those of its children.
    QApplication::instance()->installEventFilter(new HintGate(form));
}

} // namespace

// With the menu bar off, all eight menus are hidden. With it on, four are shown on each page and
// the rest follow the page name: "extract" adds only mLayout, "open" adds mEdit, mBrowse and
// mOrganize.
void UpdateMainMenuForPage(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    const bool on = settings.ShowMenuBar;
    for (const char* item : {"mshowmenu", "pmshowmenu", "MenuItemOrganizeMbar"})
        Tick(form, item, on);
    if (!on) {
        for (const char* menu : {"mFeatures", "mEdit", "mBrowse", "mOrganize", "mLayout",
                                 "mOptionsMenu", "mOptions", "mHelp"})
            ShowMenu(form, menu, false);
    } else {
        for (const char* menu : {"mFeatures", "mOptionsMenu", "mOptions", "mHelp"})
            ShowMenu(form, menu, true);
        const std::string& page = form.state.pages.CurrentPage;
        ShowMenu(form, "mLayout", page == "archive" || page == "extract");
        for (const char* menu : {"mEdit", "mBrowse", "mOrganize"})
            ShowMenu(form, menu, page == "open");
    }
    // The height returns to the one in the settings while the width stays as it is. A maximized or
    // minimized window is left alone, as a resize would disturb its state.
    if (!(form.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        form.resize(form.width(), settings.WindowHeight);
        FitMainWindowOnScreen(form);
    }
    form.update();
}

// The saved bounds are applied only if SaveWindowState is 1; otherwise the window stays where it
// is. The numbered drive items are hidden for 1 to 26 in four families, 104 names such as pojdn1.
void ApplyMainWindowLayout(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    GateHints(form);
    for (const char* item :
         {"openwithcustom", "MenuItemPreCustom", "po_open_custom", "MenuItemERCustom"})
        HideNamed(form, QString::fromLatin1(item));
    for (const std::string& item : ItemsWithoutRoutine())
        HideNamed(form, QString::fromStdString(item));
    if (auto* exclude = form.designed.Get<QWidget>("EditUn7zaFilterExclude"))
        exclude->setEnabled(false);

    // The lists' column captions in the language just read; the other grids take theirs when
    // their content is loaded.
    SetJobListHeaders(form);
    // The columns are set up after the job list headings and before the recent list is filled,
    // whose heading sits in row 0 of column 1.
    ResetExtractGridColumns(form);
    form.browserView->ApplyBrowserColumns();
    if (StringGrid* recent = RecentGrid(form)) recent->Cell(1, 0) = Text(form, 990);
    FillRecentGrid(form);
    SelectOptionsPage(form, 1);
    ShowExtractSubPage(form, 1);

    if (settings.SaveWindowState == 1) {
        if (settings.WindowMaximized == 0) {
            // The normal state comes first, so that the saved bounds apply to an ordinary window
            // and not to a maximized one.
            form.setWindowState(Qt::WindowNoState);
            form.setGeometry(settings.WindowLeft, settings.WindowTop, settings.WindowWidth,
                             settings.WindowHeight);
            // Bounds saved on a larger screen, or grown past its edge, come back on screen.
            FitMainWindowOnScreen(form);
        } else {
            form.setWindowState(Qt::WindowMaximized);
        }
    }

    // The drive list shows the drives that exist.
    for (const char* family : {"pojdn", "mextto", "pajdn", "pmjd"})
        for (int drive = 1; drive <= 26; ++drive)
            HideNamed(form, QString::fromLatin1(family) + QString::number(drive));
    HideNamed(form, "KIV");
    // Picks the third entry, and only when there is one; a shorter list keeps its selection.
    if (auto* sfx = form.designed.Get<QComboBox>("ComboBoxArcSfx"))
        if (sfx->count() > 2) sfx->setCurrentIndex(2);
}

void SetAppsTitleCaptions(TFormKivch& form) {
    // Both labels must exist before either is written; the remaining captions do not depend on
    // them.
    if (form.options != nullptr && form.options->appsTitleTabs.labels.size() >= 2) {
        form.options->appsTitleTabs.labels[0]->setText(
            QString::fromStdString(PaddedTitleCaption(Text(form, 374))));
        form.options->appsTitleTabs.labels[1]->setText(
            QString::fromStdString(PaddedTitleCaption(Text(form, 699))));
    }
    SelectAppsTitleTab(form, 1);
    SetCaption(form, "Labelcbadvanced", Text(form, 703));
    SetCaption(form, "Labelcbbasic", Text(form, 704));
    SetCaption(form, "Labelcbsample", Text(form, 1162));
    for (const char* name : {"Labelcbadvanced", "Labelcbbasic"})
        if (auto* label = form.designed.Get<QWidget>(QString::fromLatin1(name)))
            label->setToolTip(QString::fromStdString(Text(form, 706)));
    // Items ending in 1 mostly share their partner's text, but pmCustEditEdit takes 909 and
    // pmCustEditEdit1 takes 721, so the numbers cannot be derived from the names.
    static constexpr std::pair<const char*, int> kItems[] = {
        {"pmCustEditDesc", 915},       {"pmCustEditDesc1", 915},  {"pmCustEditAdd", 719},
        {"pmCustEditAdd1", 719},       {"pmCustEditEdit", 909},   {"pmCustEditEdit1", 721},
        {"pmCustEditEdit1after", 720}, {"pmCustEditRemove", 717}, {"pmCustEditRemove1", 717}};
    for (const auto& [name, text] : kItems)
        SetCaption(form, name, Text(form, text));
    SetCaption(form, "LabelResetApp1", Text(form, 1155) + " " + Text(form, 593));
}

// Shows or hides the label's parent widget, so the whole tab goes and not just its text. A missing
// page or a row with fewer than four labels is skipped.
void ShowScheduleButtons(TFormKivch& form, bool visible) {
    // The fourth title tab of each task page opens its schedule sub-page.
    for (const TitleTabRow* row : {form.archive ? &form.archive->titleTabs : nullptr,
                                   form.extract ? &form.extract->titleTabs : nullptr})
        if (row != nullptr && row->labels.size() >= 4)
            row->labels[3]->parentWidget()->setVisible(visible);
}
