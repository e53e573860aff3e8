/*
 * Marks, inverts and sorts rows on the list in front: the add list, the extract list or the
 * browser's listing. PageOfMarks picks the page, TableOf wraps its list in a MarkTable, the rules
 * in browser/Selection change the marks, and ShowMarks redraws when they report a change. Setting
 * all marks is limited to the browser's listing. The menu items and the selection window lead into
 * the same functions, so a rule behaves alike from both.
 */
#include "app/browser/SelectionCommands.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/JobListPages.h"
#include "browser/Selection.h"
#include "i18n/LanguageTexts.h"
#include "listing/ListingSort.h"
#include "options/JobList.h"
#include "util/UnitSelect.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTableView>
#include <memory>

namespace {

// The list a command works on. None yields no table, and the commands then do nothing.
enum class MarkPage {
    None,
    Browser,
    AddList,
    ExtractList
};

bool ArchivePageShown(TFormKivch& form) {
    // isHidden looks at the panel's own state, so the answer holds even while the main window
    // itself is not on screen.
    return !form.archive->PanelArchive->isHidden();
}
bool ExtractPageShown(TFormKivch& form) {
    return !form.extract->PanelExtract->isHidden();
}

// The browser page with its list shown, away from the computer view.
bool BrowserListUsable(TFormKivch& form) {
    return !form.browser->PanelOpen->isHidden() && form.browserView->ListShown() &&
           !form.browserView->IsComputerView();
}

MarkPage PageOfMarks(TFormKivch& form) {
    // The job pages are asked before the browser, so while one of them is shown its list gets the
    // marks and the browser's listing stays untouched.
    if (ArchivePageShown(form)) return MarkPage::AddList;
    if (ExtractPageShown(form)) return MarkPage::ExtractList;
    if (BrowserListUsable(form)) return MarkPage::Browser;
    return MarkPage::None;
}

std::string FolderText(TFormKivch& form) {
    const std::string& text = form.state.language.Text(kFolderTypeTextNumber);
    // A language without this text falls back to the English one.
    return text.empty() ? std::string(DefaultEnglishText(kFolderTypeTextNumber)) : text;
}

// Returns null for None, so callers have to test the result. The table is made for one command and
// freed at its end.
std::unique_ptr<browser::MarkTable> TableOf(TFormKivch& form, MarkPage page) {
    std::unique_ptr<browser::MarkTable> table;
    switch (page) {
    case MarkPage::AddList:
        table = std::make_unique<browser::JobListMarkTable>(form.state.jobLists.add);
        break;
    case MarkPage::ExtractList:
        table = std::make_unique<browser::JobListMarkTable>(form.state.jobLists.extract);
        break;
    case MarkPage::Browser:
        table = std::make_unique<browser::ListingMarkTable>(form.browserView->Grid());
        // The focused row and the folder type text are supplied for the browser's listing; tables
        // of the job lists keep their defaults.
        table->currentRow = ListingCurrentRow(form);
        table->folderText = FolderText(form);
        break;
    case MarkPage::None:
        break;
    }
    return table;
}

void ShowMarks(TFormKivch& form, MarkPage page) {
    // The browser redraws through its clipboard marks, a job page by showing its rows again; the
    // flag chooses between extract list and add list.
    if (page == MarkPage::Browser)
        form.browserView->RefreshClipboardMarks();
    else if (page != MarkPage::None)
        ShowJobListRows(form, page == MarkPage::ExtractList);
}

// The Edit menu's items and their rules.
struct MenuRule {
    const char* item;
    const char* rule;
};
// ConnectSelectionCommands walks this table, so a new entry is connected without further code. The
// rule text is passed on unchanged and must be one that SelectSimilarOn knows; "mType", for
// instance, runs "ext".
const MenuRule kMenuRules[] = {
    {"mType", "ext"},
    {"mChar", "char"},
    {"mCharCase", "charcase"},
    {"mAttributes", "attributes"},
    {"mDateYear", "dateyear"},
    {"mDateMonth", "datemonth"},
    {"mDateWeek", "dateweek"},
    {"mDateDay", "dateday"},
    {"mDateHour", "datehour"},
    {"msameyear", "datesameyear"},
    {"msamemonth", "datesamemonth"},
    {"msameweek", "datesameweek"},
    {"msameday", "datesameday"},
    {"msamehour", "datesamehour"},
    {"mDateRecent", "daterecent"},
    {"mDateERecent", "daterecentequal"},
    {"mDateEqual", "dateequal"},
    {"mDateEOlder", "dateolderequal"},
    {"mDateOlder", "dateolder"},
    {"msize0", "sizeempty"},
    {"msize100k", "size100k"},
    {"msize10m", "size10m"},
    {"msize100m", "size100m"},
    {"msizeover", "sizeover"},
    {"msizesimilar", "sizesimilar10"},
    {"msizesimilar50", "sizesimilar50"},
    {"mSizeSmaller", "sizesmaller"},
    {"mSizeESmaller", "sizesmallerequal"},
    {"mSizeEqual", "sizeequal"},
    {"mSizeELarger", "sizelargerequal"},
    {"mSizeLarger", "sizelarger"},
    {"mpackedempty", "packedempty"},
    {"mpacked100k", "packed100k"},
    {"mpacked10m", "packed10m"},
    {"mpacked100m", "packed100m"},
    {"mpackedover", "packedover"},
    {"mpackedsimilar", "packedsimilar10"},
    {"mpackedsimilar50", "packedsimilar50"},
    {"mPSSmaller", "packedsmaller"},
    {"mPSESmaller", "packedsmallerequal"},
    {"mPSEqual", "packedequal"},
    {"mPSELarger", "packedlargerequal"},
    {"mPSLarger", "packedlarger"},
};

} // namespace

void SelectSimilar(TFormKivch& form, const std::string& rule, const std::string& mode) {
    const MarkPage page = PageOfMarks(form);
    std::unique_ptr<browser::MarkTable> table = TableOf(form, page);
    if (!table) return;
    // Column widths are saved before the marks change and the listing is redrawn; job lists need
    // no such step here.
    if (page == MarkPage::Browser) form.browserView->SaveColumnWidths();
    // The local time is read once and passed in, so all rows of one run are measured against the
    // same moment.
    if (browser::SelectSimilarOn(*table, rule, mode, browser::LocalTimeNowText()))
        ShowMarks(form, page);
}

void InvertSelection(TFormKivch& form) {
    const MarkPage page = PageOfMarks(form);
    std::unique_ptr<browser::MarkTable> table = TableOf(form, page);
    // The null test comes first, because with no usable list there is no table to invert.
    if (table && browser::InvertMarks(*table)) ShowMarks(form, page);
}

void SetAllMarks(TFormKivch& form, const std::string& mark) {
    // Marks are the texts "1" and "0"; another value is refused before it can reach the grid.
    if (mark != "1" && mark != "0") return;
    if (form.browser->PanelOpen->isHidden() || !BrowserListUsable(form)) return;
    // While a listing is in progress the grid's rows are still changing, so the marks are left
    // alone.
    if (form.state.browserView.ListingInProgress) return;
    browser::ListingMarkTable table(form.browserView->Grid());
    if (browser::SetAllMarksOn(table, mark)) form.browserView->RefreshClipboardMarks();
}

// Writes straight to the browser's grid whichever page is shown, and does not redraw; the caller
// has to show the change.
void ClearAllMarks(TFormKivch& form) {
    listing::ListingGrid& grid = form.browserView->Grid();
    // Starts at 1 because row 0 is the header. An empty grid skips the loop.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, listing::column::kSelection, "0");
}

void SortBySelection(TFormKivch& form) {
    switch (PageOfMarks(form)) {
    case MarkPage::AddList:
        // The job lists sort through their own function, given the mark column.
        SortAddGrid(form, kJobColMark);
        break;
    case MarkPage::ExtractList:
        SortExtractGrid(form, kJobColMark);
        break;
    case MarkPage::Browser:
        // A click on a header sorts by that column; the mark column has none, so it is sorted
        // here the same way.
        listing::SortListByColumn(form.browserView->Grid(), listing::column::kSelection,
                                  form.state.listingState, false);
        // Noted before ShowListing, so that the sort column is already known when the listing is
        // drawn.
        form.state.browserView.SortMarkColumn = listing::column::kSelection;
        form.browserView->ShowListing();
        break;
    case MarkPage::None:
        break;
    }
}

void AdvancedSelect(TFormKivch& form) {
    TFormSelect& window = *form.windows.FormSelect;
    // exec blocks until the window closes and returns the number of the chosen action: 1 applies
    // the rule, 7 inverts, 8 marks all, 9 sorts by marks. Other results, such as the 0 of a
    // cancelled dialog, change nothing.
    const int result = window.exec();
    switch (result) {
    case 1:
        // Just the positions are passed on, so the entries of both boxes must stand in the order
        // that SelectionRuleAt and SelectionModeAt count in.
        SelectSimilar(form, browser::SelectionRuleAt(window.ComboBoxSelect1->currentIndex()),
                      browser::SelectionModeAt(window.ComboBoxSelect2->currentIndex()));
        break;
    case 7:
        InvertSelection(form);
        break;
    case 8:
        SetAllMarks(form, "1");
        break;
    case 9:
        SortBySelection(form);
        break;
    default:
        break;
    }
}

void ConnectSelectionCommands(TFormKivch& form) {
    for (const MenuRule& entry : kMenuRules) {
        const std::string rule = entry.rule;
        // The menu's rules run in the fixed mode "neutralsel"; another mode can be chosen in the
        // selection window. The lambda keeps its own copy of the rule, as it outlives the loop.
        OnAction(form, entry.item, [&form, rule] { SelectSimilar(form, rule, "neutralsel"); });
    }
    // The same command sits in several menus under different item names, and each name needs its
    // own connection.
    for (const char* item : {"mSelectAll", "po_selectall"})
        OnAction(form, item, [&form] { SetAllMarks(form, "1"); });
    OnAction(form, "mInvertSelection", [&form] { InvertSelection(form); });
    OnAction(form, "mSortBySelection", [&form] { SortBySelection(form); });
    for (const char* item : {"mselectadv", "po_selectadv", "pmselectadv", "pmrselect"})
        OnAction(form, item, [&form] { AdvancedSelect(form); });
}
