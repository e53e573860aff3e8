/*
 * Keeps the browser's tabs in two places that must agree: the sections of a QTabBar, and the rows
 * of StringGridTabs with their locations. The number stored as a section's tab data is its row in
 * the grid, so the user can drag tabs about without breaking the link. Activating a tab copies its
 * row into the session history and opens it; RefreshActiveTab copies the current history row back
 * to the tab. LoadTabs must run before OpenRestoredTab, which relies on the flags it sets.
 */
#include "app/TabsWindow.h"

#include "app/AppState.h"
#include "app/BrowserPage.h"
#include "app/SessionHistoryWindow.h"
#include "app/UnitKivch.h"
#include "browser/BrowserView.h"
#include "browser/TabsFile.h"
#include "platform/FileSystem.h"

#include <QLineEdit>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Number 0 marks the "+" section, so real tabs use grid rows from 1 up.
constexpr int kPlusTab = 0;
constexpr int kMostTabSections = 256;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QTabBar* Bar(TFormKivch& form) {
    return form.designed.Get<QTabBar>("TabBar");
}

int NumberAt(QTabBar* bar, int index) {
    // A section without data, or an index outside the bar, reads as 0, the same as "+".
    return bar->tabData(index).toInt();
}

int IndexOfNumber(QTabBar* bar, int number) {
    // Has to search, as dragging changes a tab's index but not its number.
    for (int index = 0; index < bar->count(); ++index)
        if (NumberAt(bar, index) == number) return index;
    return -1;
}

browser::ModeLabels Labels(TFormKivch& form) {
    const browser::BrowserTexts texts = form.browserView->Texts();
    return {texts.browsing, texts.flatView, texts.found};
}

std::string TabsFilePath(TFormKivch& form) {
    return form.state.folders.ConfFolder + "tabs.txt";
}

void UnwrapCaptions(QTabBar* bar) {
    // Brings each caption back to its plain form before another tab becomes the active one;
    // LoadTabs, for one, sets the active caption in angle brackets.
    for (int index = 0; index < bar->count(); ++index)
        bar->setTabText(index, Q(browser::MakeTabCaption(bar->tabText(index).toStdString())));
}

// "+" stays the last section.
void LayoutTabs(QTabBar* bar) {
    const int plus = IndexOfNumber(bar, kPlusTab);
    // moveTab sends tabMoved, which calls this function again; the second call finds "+" already
    // last, and the chain ends there.
    if (plus >= 0 && plus != bar->count() - 1) bar->moveTab(plus, bar->count() - 1);
}

// Appends a tab section and its row; returns the tab number, 0 when the bar is full.
int AddTabSection(TFormKivch& form, const browser::Location& location) {
    QTabBar* bar = Bar(form);
    // The count includes "+". With 256 sections one more is still added, which makes 256 real tabs
    // and "+"; at 257 the bar is full.
    if (bar->count() > kMostTabSections) return 0;
    StringGrid& tabs = form.state.navigation.StringGridTabs;
    // The new row's index becomes the tab number. The grid must already have its row 0, or the
    // first tab would get the number of "+".
    const int number = int(tabs.RowCount());
    tabs.SetRowCount(tabs.RowCount() + 1);
    browser::SetLocationRow(tabs, size_t(number), location);
    const std::string caption = browser::TabCaptionFromLocation(location.path, location.include);
    // Inserts in front of "+": with A, B and "+", the new tab gets index 2 and "+" moves to 3.
    const int index = bar->insertTab(IndexOfNumber(bar, kPlusTab), Q(caption));
    bar->setTabData(index, number);
    return number;
}

void HistoryIsTabAlone(TFormKivch& form, int number) {
    browser::NavigationState& navigation = form.state.navigation;
    StringGrid& history = navigation.StringGridSessionHistory;
    // Two rows: row 0, which holds no location, and row 1 for the tab's location. Earlier history
    // is dropped.
    history.SetRowCount(2);
    browser::SetLocationRow(history, 1,
                            browser::LocationOfRow(navigation.StringGridTabs, size_t(number)));
    history.Row = 1;
}

} // namespace

void MakeTabBar(TFormKivch& form) {
    // Makes the function harmless to repeat: later calls keep the bar and its tabs.
    if (Bar(form) != nullptr) return;
    QWidget* page = form.browser->PanelOpen;
    auto* panel = new QWidget(page);
    panel->setObjectName("PanelTabBar");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    auto* bar = new QTabBar(panel);
    bar->setObjectName("TabBar");
    bar->setMovable(true);
    bar->setExpanding(false);
    bar->setDrawBase(false);
    row->addWidget(bar, 1);
    const int plus = bar->addTab("+");
    bar->setTabData(plus, kPlusTab);
    if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout())) {
        // Places the bar just below the list bar. If that panel is not in the layout, indexOf
        // gives -1 and the tab bar goes to the top.
        const int after = layout->indexOf(form.browser->PanelListBar);
        layout->insertWidget(after + 1, panel);
    }
    panel->hide();
    // Registration by name is what lets Bar and SetTabsOption find these widgets later.
    form.designed.byName.insert("PanelTabBar", panel);
    form.designed.byName.insert("TabBar", bar);
    TFormKivch* window = &form;
    // tabBarClicked is sent for the user's clicks only, so tabs that the code inserts or moves do
    // not open a location. A click beside the tabs comes with index -1.
    QObject::connect(bar, &QTabBar::tabBarClicked, &form, [window, bar](int index) {
        if (index < 0) return;
        const int number = NumberAt(bar, index);
        if (number == kPlusTab)
            NewTab(*window);
        else
            ActivateTab(*window, number);
        LayoutTabs(bar);
    });
    QObject::connect(bar, &QTabBar::tabMoved, &form, [bar](int, int) { LayoutTabs(bar); });
}

void RefreshActiveTab(TFormKivch& form) {
    QTabBar* bar = Bar(form);
    browser::NavigationState& navigation = form.state.navigation;
    const StringGrid& history = navigation.StringGridSessionHistory;
    // Row 1 is the first real history entry; without a current one there is no location to store.
    if (bar == nullptr || history.Row < 1 || history.Row >= history.RowCount()) return;
    // The bar shown without a tab: the first tab takes the location now on screen.
    if (bar->count() == 1 && form.state.settings.TabBarMode == 1) {
        NewTab(form);
        return;
    }
    int index = IndexOfNumber(bar, navigation.ActiveTab);
    // If the active tab is not in the bar, the last section is taken. That is normally "+", and
    // the test below then leaves everything unchanged.
    if (index < 0) index = bar->count() - 1;
    const int number = NumberAt(bar, index);
    if (number == kPlusTab) return;
    const browser::Location location = browser::LocationOfRow(history, history.Row);
    bar->setTabText(index, Q(browser::TabCaptionFromLocation(location.path, location.include)));
    browser::SetLocationRow(navigation.StringGridTabs, size_t(number), location);
}

void ActivateTab(TFormKivch& form, int number) {
    QTabBar* bar = Bar(form);
    if (bar == nullptr || IndexOfNumber(bar, number) < 0) return;
    UnwrapCaptions(bar);
    // Set before the location is opened, so that a refresh during or after opening writes to this
    // tab and not to the previous one.
    form.state.navigation.ActiveTab = number;
    HistoryIsTabAlone(form, number);
    OpenHistoryEntry(form);
    // Takes over the location the history holds after opening, which brings the caption and the
    // stored row up to date.
    RefreshActiveTab(form);
}

void NewTab(TFormKivch& form) {
    QTabBar* bar = Bar(form);
    const StringGrid& history = form.state.navigation.StringGridSessionHistory;
    if (bar == nullptr || history.Row < 1 || history.Row >= history.RowCount()) return;
    const browser::Location location = browser::LocationOfRow(history, history.Row);
    UnwrapCaptions(bar);
    const int number = AddTabSection(form, location);
    if (number == 0) {
        // The bar is full. The captions were already reset above, so the active tab's caption is
        // set again, and the active tab stays the same.
        RefreshActiveTab(form);
        return;
    }
    // The new tab shares the location already on screen, so nothing is opened and the history is
    // kept.
    form.state.navigation.ActiveTab = number;
    LayoutTabs(bar);
}

void LoadTabs(TFormKivch& form) {
    browser::NavigationState& navigation = form.state.navigation;
    // Both flags are cleared first: when tabs are not kept, OpenRestoredTab then answers false.
    navigation.TabsRestored = false;
    navigation.TabsRestoreFailed = false;
    if (form.state.settings.SaveTabsOnExit != 1) return;
    MakeTabBar(form);
    const std::optional<std::string> content = platform::ReadRegularFile(TabsFilePath(form));
    // A file that cannot be read is parsed as empty text.
    const browser::TabsFileContent file =
        browser::ParseTabsFile(content.value_or(std::string()), Labels(form));
    int active = 0;
    for (size_t position = 0; position < file.tabs.size(); ++position) {
        const int number = AddTabSection(form, file.tabs[position]);
        // Turns a position in the file into a tab number. With only row 0 in the grid, three tabs
        // get numbers 1, 2 and 3, and active position 1 gives number 2. It stays 0 if no position
        // matches or the bar was full at that tab.
        if (position == file.activePosition) active = number;
    }
    QTabBar* bar = Bar(form);
    UnwrapCaptions(bar);
    LayoutTabs(bar);
    if (active != 0) {
        const int index = IndexOfNumber(bar, active);
        bar->setTabText(index, "<" + bar->tabText(index) + ">");
    }
    if (active == 0) {
        navigation.TabsRestoreFailed = true;
        return;
    }
    navigation.ActiveTab = active;
    navigation.TabsRestored = true;
    // Tabs may be restored and the failure flag still set; the tabs then stay in the bar, but
    // OpenRestoredTab does not open one.
    navigation.TabsRestoreFailed = file.failed;
}

bool OpenRestoredTab(TFormKivch& form) {
    browser::NavigationState& navigation = form.state.navigation;
    if (!navigation.TabsRestored || navigation.TabsRestoreFailed) return false;
    // The label serves as a probe: it is emptied here, and if it is still empty after the tab was
    // activated, nothing was listed and the restore counts as failed.
    form.state.listingState.modeLabel.clear();
    ActivateTab(form, navigation.ActiveTab);
    if (form.state.listingState.modeLabel.empty()) navigation.TabsRestoreFailed = true;
    return !navigation.TabsRestoreFailed;
}

bool SaveTabs(TFormKivch& form) {
    if (form.state.settings.SaveTabsOnExit != 1) return true;
    QTabBar* bar = Bar(form);
    std::vector<browser::Location> tabs;
    std::optional<size_t> active;
    if (bar != nullptr) {
        const StringGrid& rows = form.state.navigation.StringGridTabs;
        // Goes through the bar and not the grid, so the tabs are saved in the order the user
        // dragged them into.
        for (int index = 0; index < bar->count(); ++index) {
            const int number = NumberAt(bar, index);
            if (number == kPlusTab) continue;
            // The active tab is saved as its position among the real tabs: for the numbers 3, 1
            // and "+" with tab 1 active, it is position 1.
            if (number == form.state.navigation.ActiveTab && !active) active = tabs.size();
            tabs.push_back(browser::LocationOfRow(rows, size_t(number)));
        }
    }
    // Without a tab bar an empty list is written, which replaces the earlier tabs.
    return platform::WriteFileAtomically(TabsFilePath(form),
                                         browser::FormatTabsFile(tabs, active, Labels(form)));
}

void SetTabsOption(TFormKivch& form, int mode) {
    form.state.settings.TabBarMode = mode;
    // Other values are stored, but leave the bar as it is.
    if (mode != 0 && mode != 1) return;
    MakeTabBar(form);
    if (auto* panel = form.designed.Get<QWidget>("PanelTabBar")) panel->setVisible(mode == 1);
    QTabBar* bar = Bar(form);
    // If there is no current location yet, NewTab does nothing, and RefreshActiveTab adds the
    // first tab later, once the history has an entry.
    if (mode == 1 && bar->count() == 1) NewTab(form);
}
