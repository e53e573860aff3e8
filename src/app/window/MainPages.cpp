/*
 * Switches the main window between its archive, browser, extract and settings pages, and the task
 * pages between their sub pages. SetMainPage is the way in: it saves the settings if their pages
 * were showing, brings panels and menus to a common state, and lets one Enter function build the
 * page. Leaving a task page clears it and ends in ReturnToBrowser, which calls SetMainPage with
 * "open" and lists the location again; outside an interactive session the program saves and closes
 * instead. The flags in state.pages tie these steps together, so their order matters.
 */
#include "app/window/MainPages.h"

#include "app/archive/OpenArchiveUpdate.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/SearchCommands.h"
#include "app/browser/ToolbarWindow.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/RenameCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/TitleTabLook.h"
#include "app/input/BrowserListInput.h"
#include "app/input/MenuCopies.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/InputFieldChecks.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/ScriptSubPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/jobpages/TaskScriptPages.h"
#include "app/places/RecentListsWindow.h"
#include "app/settings/AboutPage.h"
#include "app/settings/GeneralOptions.h"
#include "app/settings/LanguageChoice.h"
#include "app/settings/ThemePageControls.h"
#include "app/start/SecondStageStarts.h"
#include "app/window/MainPageRules.h"
#include "app/window/MainWindowLifeCycle.h"
#include "app/window/SecondaryWindowTexts.h"
#include "app/window/WindowPlacement.h"
#include "appearance/SystemColors.h"
#include "appearance/ThemeColorPlan.h"
#include "options/UnitPW.h"
#include "util/ByteTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

const std::string& Text(const TFormKivch& form, int number) {
    return form.state.language.Text(number);
}

// Focus a start button only where the window can take it; a window not ready simply keeps its
// focus.
void FocusIfPossible(TFormKivch& form, QWidget* button) {
    if (form.isVisible() && button->isEnabled()) button->setFocus();
}

// The empty progress bar of a task page, in the window colour.
void ResetProgressPanel(TFormKivch& form, QFrame* panel) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window,
                     ToQColor(FormColorOf(form.state.theme.current), form.state.systemColors));
    panel->setPalette(palette);
    panel->setFixedSize(0, 0);
}

// Wide enough for the tabs of a title row and some air on each side.
void FitTabAlignPanel(const TitleTabRow& row, int airFactor) {
    // Needs a row with at least one label. With a factor of 5, a 10 point font and three labels 80
    // wide, the panel becomes 50 + 240 = 290 wide.
    int width = airFactor * row.labels.front()->font().pointSize();
    for (QLabel* label : row.labels)
        width += label->sizeHint().width();
    row.alignPanel->setFixedWidth(width);
}

// The items that only the archive page offers.
const char* const kArchiveOnlyItems[] = {"mgotype",      "MenuItem110",       "mgotypegz",
                                         "mgotype7zsfx", "mgotypetar",        "mgotypezip",
                                         "mgotypexz",    "mgotypebz2",        "mgotype7z",
                                         "MenuItem121",  "msavecompsettings", "mloadcompsettings"};

// The common starting point of the pages: all four panels are hidden and the page menus are both
// hidden and disabled, so an Enter function has to turn on only what its page needs. The list
// input and the hint window may be null here; the page objects must exist.
void ResetBrowserPanels(TFormKivch& form) {
    if (form.listInput != nullptr) form.listInput->WithdrawHover();
    if (form.ItemHintWindow != nullptr) {
        form.ItemHintWindow->clear();
        form.ItemHintWindow->setToolTip(QString());
        form.ItemHintWindow->hide();
    }
    form.archive->PanelArchive->hide();
    form.browser->PanelOpen->hide();
    form.extract->PanelExtract->hide();
    form.options->PanelOptions->hide();
    for (const char* item : {"mEdit", "mBrowse", "mOrganize", "mLayout"}) {
        form.menus->SetItemVisible(item, false);
        form.menus->SetItemEnabled(item, false);
    }
    // ShowArchiveSubPage restores the add list from its buffer while this is set, so clearing it
    // drops that for the page about to open.
    form.state.pages.AddListParked = false;
    form.state.pages.BrowserMouseDown = false;
    // Both are enabled again here because the archive page disables the first and the extract page
    // the second.
    form.menus->SetItemEnabled("marcopt", true);
    form.menus->SetItemEnabled("mextopt", true);
}

// Sets both states, since ResetBrowserPanels took both away.
void ShowMenuItems(TFormKivch& form, std::initializer_list<const char*> items) {
    for (const char* item : items) {
        form.menus->SetItemVisible(item, true);
        form.menus->SetItemEnabled(item, true);
    }
}

// The format the page opens with, and the lists that format fills.
void ChooseArchivePageFormat(TFormKivch& form) {
    AppState& state = form.state;
    ArchivePage& page = *form.archive;
    const int format = ArchiveFormatIndexForPage(state.archiveJob.ChosenFormatIndex,
                                                 state.settings.DefaultArchiveFormat,
                                                 state.settings.LastArchiveFormat);
    // The index can come from stored settings and may lie beyond the entries of the combo box;
    // then the box and the lists stay as they are.
    if (format >= 0 && format < page.cbType->count()) {
        page.cbType->setCurrentIndex(format);
        SetArchiveFormatUI(state, page.cbType->itemText(format).toStdString());
    }
}

void EnterArchivePage(TFormKivch& form) {
    AppState& state = form.state;
    ArchivePage& page = *form.archive;
    // Set early because later steps read it: ShowArchiveSubPage gives the start button the focus
    // only when this says "archive".
    state.pages.CurrentPage = "archive";
    form.browserView->ClearListingSignatures();
    NoteCaptionEnteringArchive(state.pages);
    page.mConsoleCreate->clear();
    form.menus->SetItemEnabled("marcopt", false);
    UpdateRecentPathMenus(form);

    // With the box ticked the first title tab takes another text and the two conversion options
    // appear beside it.
    const bool convert = page.CheckBoxConvert->isChecked();
    page.LabelTitleAdd1->setText(Q(PaddedTitleCaption(Text(form, convert ? 651 : 818))));
    page.CheckBoxConvertPW->setVisible(convert);
    page.CheckBoxConvertVerbose->setVisible(convert);

    page.PanelArchive->show();
    SelectAddTitleTab(form, 1);

    // Without the menu bar the menu stays hidden, as ResetBrowserPanels left it.
    if (state.settings.ShowMenuBar) ShowMenuItems(form, {"mLayout"});
    form.menus->SetItemVisible("mtogglenew", false);
    for (const char* item : kArchiveOnlyItems)
        form.menus->SetItemVisible(item, true);
    // Kept out of kArchiveOnlyItems because its visibility here depends on a setting; the extract
    // page hides it in any case.
    form.menus->SetItemVisible("mgotypeRAR", state.settings.RarAsCustom == 1);
    if (QAction* item = form.menus->Item("mextractarchive")) item->setText(Q(Text(form, 818)));

    ChooseArchivePageFormat(form);

    state.jobLists.UpdatingOpenArchive = false;
    UpdateAddListStatus(form, false);

    // Also enables the start button, which FocusIfPossible further down requires.
    ShowArchiveSubPage(form, 1);
    page.ButtonOutAdd->setEnabled(true);
    page.EditAddName->setEnabled(true);
    page.ButtonEditNameAdd->setEnabled(true);
    page.EditAddSame->hide();
    SetUpdateModeLayout(form, true);
    page.SpeedButtonAdd->setEnabled(true);
    form.menus->SetItemEnabled("pmBrowser", true);
    form.menus->SetItemEnabled("mgobrowser", true);

    // Put back on each entry, so that values left by an earlier job do not carry over into the
    // next one.
    state.archiveJob.UpdateOpenArchive = false;
    state.archiveJob.SeparateItems = false;
    state.archiveJob.CurrentItem = -1;
    // The same test stands in PrepareUnshownArchivePage; the two must agree on when the options
    // are read.
    if (!state.pages.KeepAddOptionsOnce) ReadAddOptions(state);

    FocusIfPossible(form, page.ButtonArchiveOK);
    ResetProgressPanel(form, page.PanelProgressAdd);
    form.menus->SetItemVisible("MenuItemEnumerate", true);
    SetExtractLayoutState(form, "1");
    form.menus->SetItemVisible("mdefaultarchive", true);
    form.menus->SetItemVisible("mdefaultextract", false);
    FitTabAlignPanel(page.titleTabs, 5);
}

void EnterBrowserPage(TFormKivch& form) {
    AppState& state = form.state;
    state.pages.CurrentPage = "open";
    state.pages.ArchiveTaskRunning = false;
    // Ask for this caption once per entry: the call also empties the saved one, and a second call
    // would give the product caption.
    form.setWindowTitle(Q(CaptionEnteringBrowser(state.pages)));
    // The mode label stays the one of the listing on screen: a flat view or search result shown
    // again is not relabelled "Browsing".
    form.browser->PanelOpen->show();
    if (state.settings.ShowMenuBar) ShowMenuItems(form, {"mEdit", "mBrowse", "mOrganize"});
    CancelClickToRename(form);
}

void EnterExtractPage(TFormKivch& form) {
    AppState& state = form.state;
    ExtractPage& page = *form.extract;
    state.pages.CurrentPage = "extract";
    form.browserView->ClearListingSignatures();
    form.menus->SetItemEnabled("mextopt", false);
    form.menus->SetItemEnabled("pmBrowser", true);
    UpdateRecentPathMenus(form);

    // Must come before the title is replaced two lines below; otherwise the browser would later
    // get the extract page's caption back.
    NoteCaptionEnteringExtract(state.pages, form.windowTitle().toStdString());
    ReadExtractOptions(state);
    form.setWindowTitle(Q(GetExtractNamingCaption(state)));
    page.mConsoleCreateExt->clear();

    SelectExtractTitleTab(form, 1);
    page.PanelExtract->show();

    if (state.settings.ShowMenuBar) ShowMenuItems(form, {"mLayout"});
    form.menus->SetItemVisible("mtogglenew", true);
    for (const char* item : kArchiveOnlyItems)
        form.menus->SetItemVisible(item, false);
    form.menus->SetItemVisible("mgotypeRAR", false);
    if (QAction* item = form.menus->Item("mextractarchive")) item->setText(Q(Text(form, 936)));

    const QAction* useDefault = form.menus->Item("mdefaultextract");
    // The menu item may be missing, which counts as not ticked.
    const bool byDefault = useDefault != nullptr && useDefault->isChecked();
    // A typed text that cannot be used as a path stays to be corrected: the extraction says why,
    // rather than going to the desktop in its place.
    const std::optional<std::string> typed = PathBytes(page.EditOutExtract);
    // Three cases: with the default ticked the default folder is written even over an unusable
    // text, which is why value_or is needed; a usable text is kept, or replaced by the desktop
    // folder if it is empty or a device path; otherwise the field is not touched.
    if (byDefault || typed)
        SetTextKeepingBytes(
            page.EditOutExtract,
            ExtractOutputFolderForPage(byDefault, state.settings.DefaultExtractOutput,
                                       typed.value_or(std::string()), DesktopFolder(state)));

    FocusIfPossible(form, page.ButtonExtOk);
    ResetProgressPanel(form, page.PanelProgressExtract);
    form.menus->SetItemVisible("MenuItemEnumerate", false);
    form.menus->SetItemVisible("mdefaultarchive", false);
    form.menus->SetItemVisible("mdefaultextract", true);
    FitTabAlignPanel(page.titleTabs, 5);
    // These two run after the field has received the folder the page opens with.
    CheckOutputFolderHistory(form);
    CheckOutputFolderField(form);
}

// Unlike the other Enter functions this one leaves CurrentPage alone, so it still names the page
// that was current before the settings were opened.
void EnterSettingsPages(TFormKivch& form) {
    AppState& state = form.state;
    OptionsPages& pages = *form.options;
    // The present title is read before it is replaced, so that CaptionEnteringSettings can keep
    // it.
    form.setWindowTitle(Q(CaptionEnteringSettings(state.pages, form.windowTitle().toStdString())));
    pages.PanelOptions->show();
    const int left = ScaleByPercent(state.settings.OptionsSplitterPosition, state.sizes.UiSizeBase);
    const QList<int> sizes = pages.SplitterOptions->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    // The right part gets what the left one leaves, but at least 1. From a total of 1000, a left
    // part of 200 gives 200 and 800, and one of 1200 gives 1200 and 1.
    pages.SplitterOptions->setSizes({left, std::max(total - left, 1)});
    FitTabAlignPanel(pages.appsTitleTabs, 3);
    ShowLanguageChoice(form); // the installed languages, the one in use chosen
    pages.EditOptSearch->setEditText(Q(Text(form, 1173) + "..."));
    pages.CheckBoxrelative->setEnabled(state.settings.WorkingDirectoryMode != 5);
    UpdateAboutPage(form);
    pages.LabelResetHistory->setEnabled(state.settings.KeepRecentHistory == 1);
    ReadGeneralOptions(form);
    ShowThemeValues(form);
}

// Steps 2 to 4 of a return from a task page: the browser at the current location.
void ReturnToBrowser(TFormKivch& form) {
    AppState& state = form.state;
    // Taken before the page switch, so the return goes to the location that was in the field while
    // the task page was showing.
    const std::string location = TextBytes(form.browser->EditOpenIn);
    SetMainPage(form, "open");
    // An archive is listed again with its folder kept as the filter; any other location is opened
    // afresh.
    if (ReopensAsArchive(location) || LocationOpenedAsArchive(state))
        RelistCurrentArchive(form);
    else
        OpenArchiveOrFolder(state, location);
    // Looks at the backend as it is after the reopening. The password is forgotten only when both
    // conditions hold, so a return into an archive keeps it.
    if (state.BackendKey == "FILEBROWSER" && state.settings.KeepSessionPassword == 0)
        ForgetPassword(form);
}

} // namespace

// An unknown word is no error: MainPageOfWord gives None and the four panels stay hidden. The
// pop-up menu and the window placement are brought up to date in that case too.
void SetMainPage(TFormKivch& form, const std::string& word) {
    // Must run before ResetBrowserPanels, which hides this panel and with it the sign that the
    // settings were open. isHidden asks about the panel itself, so the answer does not depend on
    // the main window being shown.
    if (!form.options->PanelOptions->isHidden()) {
        ConfigurationContext configuration = form.Configuration();
        SaveConf(configuration);
        // The language can be chosen on the settings pages, so the texts of these windows are set
        // again on leaving them.
        ApplyTextsPW(form);
        ApplyTextsKF(form);
        ApplyTextsAdvf(form);
    }
    ResetBrowserPanels(form);
    switch (MainPageOfWord(word)) {
    case MainPage::Archive:
        EnterArchivePage(form);
        break;
    case MainPage::Open:
        EnterBrowserPage(form);
        break;
    case MainPage::Extract:
        EnterExtractPage(form);
        break;
    case MainPage::Defaults:
        EnterSettingsPages(form);
        break;
    case MainPage::None:
        break;
    }
    // The main menu as a pop-up follows the page.
    BuildMainMenuPopup(form);
    // Another page asks another size of the window: it stays maximised, or on the screen.
    HoldMainWindowPlacement(form);
}

// Pages count from 1 while SubPages counts from 0. A number outside 1 to 4 leaves all sub pages
// hidden but still enables the start buttons. Pages 3 and 4 show a script or a schedule, and the
// task cannot be started from them.
void ShowArchiveSubPage(TFormKivch& form, int page) {
    AppState& state = form.state;
    ArchivePage& archive = *form.archive;
    state.pages.ScriptPageShown = false;
    for (QWidget* sub : archive.SubPages())
        sub->hide();
    archive.cbtarpipe->setEnabled(false);
    if (page >= 1 && page <= 4) archive.SubPages()[page - 1]->show();
    // Page 3 may leave the add list parked in its buffer; going to any other sub page brings it
    // back once and clears the flag.
    if (page != 3) {
        if (state.pages.AddListParked) RestoreAddListFromBuffer(form);
        state.pages.AddListParked = false;
    }
    if (page == 3 || page == 4) {
        state.pages.ScriptPageShown = true;
        archive.SpeedButtonAdd->setEnabled(false);
        archive.ButtonArchiveOK->setEnabled(false);
        if (page == 3) {
            archive.cbtarpipe->setEnabled(true);
            BuildArchiveScript(form);
        } else {
            SetScheduleName(form, false);
        }
        // Returning here keeps the two start buttons disabled; the lines below would enable them
        // again.
        return;
    }
    archive.SpeedButtonAdd->setEnabled(true);
    archive.ButtonArchiveOK->setEnabled(true);
    // The sub page can be set while another main page is current, and then the focus must stay
    // where it is.
    if (state.pages.CurrentPage == "archive") FocusIfPossible(form, archive.ButtonArchiveOK);
}

// Follows the same pattern as ShowArchiveSubPage, with no list to restore and a single start
// button to switch.
void ShowExtractSubPage(TFormKivch& form, int page) {
    AppState& state = form.state;
    ExtractPage& extract = *form.extract;
    state.pages.ScriptPageShown = false;
    for (QWidget* sub : extract.SubPages())
        sub->hide();
    extract.cbuntarpipe->setEnabled(false);
    if (page >= 1 && page <= 4) extract.SubPages()[page - 1]->show();
    if (page == 3 || page == 4) {
        state.pages.ScriptPageShown = true;
        extract.ButtonExtOk->setEnabled(false);
        if (page == 3) {
            extract.cbuntarpipe->setEnabled(true);
            BuildExtractScript(form);
        } else {
            SetScheduleName(form, true);
        }
        return;
    }
    extract.ButtonExtOk->setEnabled(true);
    if (state.pages.CurrentPage == "extract") FocusIfPossible(form, extract.ButtonExtOk);
}

// Opens the location again and then narrows the listing to the folder that was showing, so the
// user returns to the same level of the archive.
void RelistCurrentArchive(TFormKivch& form) {
    AppState& state = form.state;
    // Read before the archive is opened again, since the opening may change the state it comes
    // from.
    const std::string level = DeepestArchiveFolderLevel(state);
    // Keeps the list from painting during the reopening. Each way out has to turn updates on
    // again, so no return may be placed between the two calls.
    form.browser->ListViewBrowser->setUpdatesEnabled(false);
    OpenArchiveOrFolder(state, TextBytes(form.browser->EditOpenIn));
    form.browser->ListViewBrowser->setUpdatesEnabled(true);
    // A flat view needs no folder filter, so the listing stays as it was opened.
    if (FlatViewActive(state)) return;
    std::string filter = level + "*";
    const std::string folder = CurrentArchiveFolder(state);
    if (filter == "*" && !folder.empty()) filter = folder + "*";
    form.browser->EditUn7zaFilterInteractive->setText(Q(filter));
    ApplyInteractiveFilter(form);
}

void ClearAddPageAndReopen(TFormKivch& form) {
    AppState& state = form.state;
    ArchivePage& page = *form.archive;
    ClearAddList(form);
    state.archiveJob.TarBeforeCompress = false;
    state.archiveJob.EncryptionRequested = false;
    // A conversion asked for ends with the page: the next new archive is a plain one.
    state.options.ConversionRequested = 0;
    page.EditAddFilepath->clear();
    page.EditAddFilename->clear();
    // Built from the two fields just cleared, so the name is what ComposeArchiveName gives for an
    // empty file name.
    page.EditAddName->setText(
        page.EditAddFilepath->text() +
        Q(ComposeArchiveName(state, page.EditAddFilename->text().toStdString())));
    ReturnToBrowser(form);
}

void ClearExtractPageAndReopen(TFormKivch& form) {
    ClearExtractList(form);
    form.extract->CheckBoxSameExt->setChecked(false);
    // setChecked does not emit clicked, so the handler is called directly to bring the state in
    // line with the box.
    CheckBoxSameExtClick(form.state);
    ReturnToBrowser(form);
}

void CancelTaskPage(TFormKivch& form) {
    AppState& state = form.state;
    // Stays set during the whole return or close, so code called from there can tell that the page
    // is being cancelled.
    state.pages.CancellingTaskPage = true;
    ApplyAddOptionsToGui(state);
    if (state.flags.InteractiveSession)
        ClearAddPageAndReopen(form);
    else
        SaveAndClose(form);
    state.pages.CancellingTaskPage = false;
}

void ButtonArchiveCancelClick(TFormKivch& form) {
    AppState& state = form.state;
    // A second call that arrives while the first is still at work returns at once. The flag is
    // cleared only at the end, so an early return added in between would leave the button without
    // effect.
    if (state.pages.ArchiveCancelRunning) return;
    state.pages.ArchiveCancelRunning = true;
    CancelPendingWorkFolder(state);
    CancelTaskPage(form);
    state.pages.ArchiveCancelRunning = false;
}

// Applies the extract options first, then leaves. DiscardExtractPage ends here after putting the
// action back.
void LeaveExtractPage(TFormKivch& form) {
    AppState& state = form.state;
    ApplyExtractOptionsToGui(state);
    if (state.flags.InteractiveSession)
        ClearExtractPageAndReopen(form);
    else
        SaveAndClose(form);
}

void DiscardExtractPage(TFormKivch& form) {
    AppState& state = form.state;
    if (state.pages.ExtractCancelRunning) return;
    state.pages.ExtractCancelRunning = true;
    CancelPendingWorkFolder(state);
    OptionControls& controls = state.options.controls;
    // The action goes back to its first entry, and its handler is run explicitly, before
    // LeaveExtractPage applies the options.
    controls.SetIndex("ComboBoxActionExtract", 0);
    controls.RunHandler("ComboBoxActionExtract");
    LeaveExtractPage(form);
    state.pages.ExtractCancelRunning = false;
}

// In the browser with a location open the caption is worked out anew and the saved one is ignored;
// in the other cases the saved one is put back.
void RestoreCaption(TFormKivch& form, const std::string& saved) {
    if (form.state.pages.CurrentPage == "open" && form.browserView != nullptr &&
        !form.browserView->Location().empty())
        form.browserView->UpdateCaptionAndBars();
    else
        form.setWindowTitle(Q(saved));
}

void PrepareUnshownArchivePage(TFormKivch& form) {
    // The first title tab is chosen whenever the page shows; none chosen yet: never shown.
    if (form.state.pages.SelectedAddTitle != 0) return;
    // The same two steps as in EnterArchivePage, format before options. A page that was shown
    // before returns above and keeps its present choices.
    ChooseArchivePageFormat(form);
    if (!form.state.pages.KeepAddOptionsOnce) ReadAddOptions(form.state);
}
