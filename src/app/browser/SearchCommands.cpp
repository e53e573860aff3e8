/*
 * Turns a search pattern into a listing. The pattern is stored as the view's include filter, and
 * the recursive box of the input dialog then decides between a filtered listing of the current
 * level and a recursive search. Both record the kind in SearchMode and go separate ways for an
 * archive of the 7z backend and for the file browser; with another backend they list nothing. The
 * history takes its entry from the search box, so box and filter have to be set before the listing
 * starts.
 */
#include "app/browser/SearchCommands.h"

#include "app/frame/BrowserView.h"
#include "app/frame/MainWindowAccess.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/SessionHistoryWindow.h"
#include "browser/SearchFilters.h"
#include "listing/BackendChoice.h"
#include "util/UnitInput.h"

#include <QCheckBox>
#include <QSplitter>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kTextSearchPrompt = 1145;
constexpr int kTextReset = 1155;
constexpr int kTextSearch = 1173;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

bool SevenZipArchive(TFormKivch& form) {
    return form.state.BackendKey == listing::backend::kSevenZip;
}

// The prompts do nothing while the window is busy or at the computer view.
bool PromptRefused(TFormKivch& form) {
    return form.state.browserView.InBusyState || form.browserView->IsComputerView();
}

std::string SearchBoxText(TFormKivch& form) {
    return form.browser->EditUn7zaFilterInteractive->text().toStdString();
}

// Sets filter and box together: the listing works from the filter, the history from the box.
// Setting the text does not count as Enter, so no search starts here.
void SetPattern(TFormKivch& form, const std::string& pattern) {
    form.browserView->SetIncludeFilter(pattern);
    form.browser->EditUn7zaFilterInteractive->setText(Q(pattern));
}

// The box belongs to the input dialog but keeps its state between prompts, so it also decides what
// Enter in the search box does.
QCheckBox* RecursiveBox(TFormKivch& form) {
    return form.windows.FormInput->CheckBoxInputRecoursive;
}

void ShowResetButton(TFormKivch& form, const std::string& pattern) {
    if (auto* reset = form.designed.Get<QWidget>("ImageListResetSearch")) {
        // The tooltip names the active pattern, for example with "(*.txt)" at its end.
        reset->setToolTip(Q(Text(form, kTextReset) + " (" + pattern + ")"));
        reset->show();
    }
}

// Asks for the pattern; false on Cancel.
bool AskPattern(TFormKivch& form, const std::string& caption, std::string& pattern) {
    InputDialogContext context;
    context.timestampStyle = form.state.settings.TimestampStyle;
    context.currentFolder = form.browserView->Location();
    // The history is read when the dialog asks for its choices. Emptied slots are left out, so no
    // blank choices are offered.
    context.choices = [&form](InputMode) {
        std::vector<std::string> items;
        for (const std::string& entry : form.state.settings.SearchHistory)
            if (!entry.empty()) items.push_back(entry);
        return items;
    };
    context.resetSearch = [&form] { ResetSearch(form); };
    // pattern goes in as the proposed text and comes back as the answer, so callers fill it before
    // the call.
    return ShowInputDialog(*form.windows.FormInput, form.state.language, context, caption,
                           Text(form, kTextSearchPrompt), "", pattern, true);
}

void SearchOrRelist(TFormKivch& form) {
    // Read after the dialog has closed, so a change the user made to the box during the prompt
    // counts.
    if (RecursiveBox(form)->isChecked())
        SearchRecursive(form);
    else
        RelistWithFilter(form);
}

// Ctrl+F3 and Shift+F3.
void SearchPromptWithBox(TFormKivch& form, bool recursive) {
    if (PromptRefused(form)) return;
    std::string pattern = SearchBoxText(form);
    // A preset for the prompt that the user can still change. It remains after Cancel too, and
    // then applies to the next search from the search box.
    RecursiveBox(form)->setChecked(recursive);
    if (!AskPattern(form, Text(form, kTextSearch), pattern)) return;
    SetPattern(form, pattern);
    SearchOrRelist(form);
}

// Inside an archive a pattern matches as it does in a folder.
std::string ArchiveInclude(TFormKivch& form) {
    return browser::ArchiveSearchFilter(form.browserView->IncludeFilter(),
                                        form.state.settings.SimpleSearch == 1);
}

void RecordSearch(TFormKivch& form) {
    // Takes the text of the box rather than the filter, since inside an archive the search runs
    // with a converted filter that the user did not type.
    browser::UpdateSearchHistory(form.state.settings.SearchHistory, SearchBoxText(form),
                                 form.state.settings.SimpleSearch == 1, InFileBrowser(form));
    UpdateSearchHistoryMenus(form);
}

} // namespace

namespace {

// Both filters "*", the recursive box ticked, the location listed again.
void ResetFiltersAndRelist(TFormKivch& form) {
    SetPattern(form, "*");
    // Prepares the next search; RefreshCurrent does not branch on this box.
    RecursiveBox(form)->setChecked(true);
    RefreshCurrent(form);
}

} // namespace

void SearchPrompt(TFormKivch& form) {
    if (PromptRefused(form)) return;
    QLineEdit* typed = form.browser->EditOpenInInteractive;
    std::string pattern;
    // Text in the address field that is not the current location is taken as the pattern.
    // Otherwise the field is set back to the location and the search box supplies the proposal.
    if (!TypedAddressIsLocation(form)) {
        pattern = typed->text().toStdString();
    } else {
        ShowLocationInTypedAddress(form);
        pattern = SearchBoxText(form);
    }
    if (!AskPattern(form, Text(form, kTextSearch) + "...", pattern)) return;
    // The answer is converted by the simple search setting before it is stored, so the search box
    // may then show a different text from the one entered. The Ctrl+F3 and Shift+F3 prompts store
    // the answer unchanged.
    pattern = browser::SearchPatternForFilter(pattern, form.state.settings.SimpleSearch == 1,
                                              InFileBrowser(form));
    SetPattern(form, pattern);
    SearchOrRelist(form);
    ShowResetButton(form, pattern);
}

void SearchPromptThisFolder(TFormKivch& form) {
    SearchPromptWithBox(form, false);
}

void SearchPromptRecursive(TFormKivch& form) {
    SearchPromptWithBox(form, true);
}

// Uses the text as typed, without the conversion SearchPrompt makes. Whether the search is
// recursive depends on how the dialog's box was last left, by a prompt or by a reset.
void ApplySearchBoxText(TFormKivch& form) {
    const std::string pattern = SearchBoxText(form);
    form.browserView->SetIncludeFilter(pattern);
    SearchOrRelist(form);
    ShowResetButton(form, pattern);
}

// Lists the current level whatever the recursive box says, unlike ApplySearchBoxText.
void ApplyInteractiveFilter(TFormKivch& form) {
    form.browserView->SetIncludeFilter(SearchBoxText(form));
    RelistWithFilter(form);
}

void RelistWithFilter(TFormKivch& form) {
    AppState& state = form.state;
    // 1 stands for the filtered level, 2 for the recursive search in SearchRecursive. It is set
    // before the listing starts, and also for a backend that lists nothing here.
    state.browserView.SearchMode = 1;
    if (SevenZipArchive(form)) {
        listing::ArchiveBrowser& archive = state.archiveBrowser;
        const std::string include = ArchiveInclude(form);
        // The exclude filter is derived from the converted include filter, so the two must be set
        // as a pair.
        archive.SetFilters(include, browser::LevelExcludeFilter(include));
        archive.browse.viewMode = form.browserView->Texts().browsing;
        archive.opening.flatFlag = 0;
        archive.browse.searchFlag = true;
        // This is the step that lists; the filters, the label and the two flags above have to be
        // in place before it.
        archive.RefreshArchiveView();
        AddToSessionHistory(form);
        RecordSearch(form);
    } else if (InFileBrowser(form)) {
        form.browserView->BrowsePath(form.browserView->Location(), false);
        RecordSearch(form);
    }
}

void SearchRecursive(TFormKivch& form) {
    AppState& state = form.state;
    state.browserView.SearchMode = 2;
    if (SevenZipArchive(form)) {
        // The label is pending just for the call below and is cleared afterwards, so that a later
        // ordinary listing does not pick it up.
        state.browserView.PendingModeLabel = form.browserView->Texts().found;
        // Sets the include filter alone, where RelistWithFilter also derives an exclude filter for
        // the level.
        state.archiveBrowser.browse.includeFilter = ArchiveInclude(form);
        state.archiveBrowser.ShowFoundListing();
        state.browserView.PendingModeLabel.clear();
        RecordSearch(form);
    } else if (InFileBrowser(form)) {
        state.browserView.PendingModeLabel = form.browserView->Texts().found;
        // true asks for the recursive listing; RelistWithFilter makes the same call with false.
        form.browserView->BrowsePath(form.browserView->Location(), true);
        state.browserView.PendingModeLabel.clear();
        RecordSearch(form);
    }
}

// The file browser is listed again through the filter, while an archive of whatever backend is
// opened again at its current location.
void RefreshCurrent(TFormKivch& form) {
    if (InFileBrowser(form))
        RelistWithFilter(form);
    else
        form.state.archiveBrowser.OpenPath(form.browserView->Location());
}

// Also handed to the input dialog by AskPattern as its reset callback. The address field shows the
// location again before the relisting, so SearchPrompt will not take old text there for a pattern.
void ResetSearch(TFormKivch& form) {
    ShowLocationInTypedAddress(form);
    if (auto* reset = form.designed.Get<QWidget>("ImageListResetSearch")) reset->hide();
    ResetFiltersAndRelist(form);
}

void UpdateSearchHistoryMenus(TFormKivch& form) {
    const auto& history = form.state.settings.SearchHistory;
    for (size_t i = 0; i < history.size(); ++i) {
        // Slots count from 0 and item names from 1: history[0] belongs to pmshist1. A slot without
        // a designed item is skipped.
        auto* item = form.designed.Get<QAction>(Q("pmshist" + std::to_string(i + 1)));
        if (!item) continue;
        item->setText(Q(history[i]));
        item->setVisible(!history[i].empty());
    }
}

void ShowSearchPanel(TFormKivch& form, bool show) {
    // The splitter's handle hides with the bar.
    form.browser->PanelSearch->setVisible(show);
    if (auto* item = form.designed.Get<QAction>("pmshowsearch")) {
        // Made checkable first, because an action that is not checkable shows no tick.
        item->setCheckable(true);
        item->setChecked(show);
    }
    form.state.settings.SearchBarMode = show ? 1 : 0;
    if (show) form.browser->EditUn7zaFilterInteractive->setFocus();
}

void SetSearchSplitterPosition(TFormKivch& form, int x) {
    QSplitter* splitter = form.browser->SplitterSearch;
    // The width both panes share, without the handle between them.
    const int room = splitter->width() - splitter->handleWidth();
    if (room <= 0) {
        // Not laid out yet: once the window has its size.
        QTimer::singleShot(0, &form, [&form, x] {
            // The width is tested again before the retry; otherwise a splitter that still has no
            // size would keep scheduling itself.
            if (form.browser->SplitterSearch->width() > 0) SetSearchSplitterPosition(form, x);
        });
        return;
    }
    constexpr int kLeastWidth = 80;
    // Two panes of 80 need 160. With less room the lower bound of the clamp would exceed the upper
    // one, which std::clamp does not allow.
    if (room < 2 * kLeastWidth) return;
    // x counts from the window's edge, the pane from the splitter's. With the splitter at 200 and
    // room 400, x 500 gives 300 and sizes 300 and 100; x 250 gives 50, raised to 80.
    const int left =
        std::clamp(x - splitter->mapTo(&form, QPoint(0, 0)).x(), kLeastWidth, room - kLeastWidth);
    splitter->setSizes({left, room - left});
}

void ConnectSearchCommands(TFormKivch& form) {
    // F3, Ctrl+F3 and Shift+F3 are keyboard actions of the main window (KeyboardActions).
    for (size_t i = 1; i <= form.state.settings.SearchHistory.size(); ++i) {
        const std::string name = "pmshist" + std::to_string(i);
        auto* item = form.designed.Get<QAction>(Q(name));
        if (!item) continue;
        QObject::connect(item, &QAction::triggered, &form, [&form, item] {
            // The item's caption is the pattern. SearchPrompt finds it in the search box and
            // proposes it, unless the address field holds text that is not the location.
            form.browserView->SetIncludeFilter(item->text().toStdString());
            form.browser->EditUn7zaFilterInteractive->setText(item->text());
            SearchPrompt(form);
        });
    }
    OnAction(form, "MenuItemOpen_search", [&form] {
        form.browserView->SetIncludeFilter("*");
        SearchPrompt(form);
    });
    // Enter starts the search; typing alone does not, as no text change is connected here.
    QObject::connect(form.browser->EditUn7zaFilterInteractive, &QLineEdit::returnPressed, &form,
                     [&form] { ApplySearchBoxText(form); });

    // The search menu of the search button.
    OnAction(form, "pmshowsearch",
             [&form] { ShowSearchPanel(form, form.browser->PanelSearch->isHidden()); });
    OnAction(form, "pmireset", [&form] { ResetFiltersAndRelist(form); });
    OnAction(form, "pmrsearch", [&form] {
        form.browserView->SetIncludeFilter("*");
        SearchPrompt(form);
    });
    OnAction(form, "pmrsh", [&form] {
        // Entries are emptied rather than removed: the number of slots must stay, because the
        // pmshist items are numbered by it.
        for (std::string& entry : form.state.settings.SearchHistory)
            entry.clear();
        UpdateSearchHistoryMenus(form);
    });
    QSplitter* splitter = form.browser->SplitterSearch;
    QObject::connect(splitter, &QSplitter::splitterMoved, &form, [&form, splitter](int pos) {
        // Turns the handle's place in the splitter into window coordinates, the form
        // SetSearchSplitterPosition expects: 300 in a splitter at 200 is kept as 500. setSizes
        // does not emit this signal, so placing the handle from code does not overwrite the
        // setting.
        form.state.settings.SearchBarPosition = splitter->mapTo(&form, QPoint(pos, 0)).x();
    });
}
