/*
 * Runs the program's functions from an alphabetical menu and from a prompt that offers the same
 * list. A click or a chosen entry arrives as a caption; RunFunctionByCaption turns it into a
 * command name for the current language and looks up the routine in the Commands table. Captions
 * are therefore the key that links menu, prompt and command, and the texts on display must come
 * from the same language state that is used to resolve them. ConnectFunctionsMenu has to create
 * the items before SetFunctionsMenuCaptions can give them their texts.
 */
#include "app/input/FunctionsMenu.h"

#include "app/archive/SelectionToArchive.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserItemCommands.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/browser/ListingCommands.h"
#include "app/browser/OpenItems.h"
#include "app/browser/SearchCommands.h"
#include "app/browser/SelectionCommands.h"
#include "app/extract/DirectExtraction.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/ArchiveChecks.h"
#include "app/filetools/ArchiveCommentWindow.h"
#include "app/filetools/ChecksumCommands.h"
#include "app/filetools/ClipboardCommands.h"
#include "app/filetools/RenameCommands.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/FunctionsMenuRules.h"
#include "app/input/KeyboardActions.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/SidePanelWindow.h"
#include "app/settings/AboutPage.h"
#include "options/UnitPM.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <functional>
#include <map>

namespace {

// Number of items pmfun1 to pmfun35; pmfun0 stands apart and opens the prompt. The caption list
// must have at least this many entries, as SetFunctionsMenuCaptions indexes it by item number.
constexpr int kFunctionCount = 35;

// Used both for building the caption list and for resolving a caption. The two must agree, or the
// comment entry would be listed under a text that no longer leads to its command.
std::string CommentCaption(TFormKivch& form) {
    // The item's caption follows the RAR detection; "Comment" until it has one.
    QAction* comment = form.menus->Item("mcomment");
    if (comment && !comment->text().isEmpty()) return comment->text().toStdString();
    return Text(form, 266);
}

// Puts the filter back to "*" before the prompt opens. The ShellFind entry of the table opens the
// same prompt but leaves the filter as it stands.
void SearchAll(TFormKivch& form) {
    if (auto* filter = form.designed.Get<QLineEdit>("EditUn7zaFilter")) filter->setText("*");
    SearchPrompt(form);
}

// The focused row's name when it is marked, else nothing.
void WebSearchFocusedName(TFormKivch& form) {
    // NoMarkedItem gives 0 when something is marked. The row's name is read only in that case;
    // otherwise WebSearch gets an empty string.
    WebSearch(form, NoMarkedItem(form) == 0
                        ? std::string(form.browserView->Grid().NamePart(ListingCurrentRow(form)))
                        : std::string());
}

using Command = std::function<void(TFormKivch&)>;

// What each command name of the function table runs.
const std::map<std::string, Command>& Commands() {
    // Built on the first call and shared afterwards. Routines that take just the window are
    // entered directly; the others are wrapped so that their further arguments are fixed here, as
    // with page 7 for help and page 1 for settings. The keys must match the names that
    // FunctionCommandOfCaption returns, since a name without an entry runs nothing.
    static const std::map<std::string, Command> commands = {
        {"ShowHelpPage", [](TFormKivch& f) { ShowSettingsOnPage(f, 7); }},
        {"ShowSettingsPage", [](TFormKivch& f) { ShowSettingsOnPage(f, 1); }},
        {"OpenExtractLayout", [](TFormKivch& f) { OpenExtractLayout(f); }},
        {"ExtractToChosenFolder", [](TFormKivch& f) { ExtractToChosenFolder(f, "all"); }},
        {"TestArchives", [](TFormKivch& f) { TestArchives(f); }},
        {"pmmorefun_listClick", [](TFormKivch& f) { TestArchives(f, "list"); }},
        {"RunHashToolOnList", [](TFormKivch& f) { RunHashToolOnList(f, "check"); }},
        {"AddBookmark", [](TFormKivch& f) { AddBookmark(f, "*browsercontext"); }},
        {"f6flatExecute",
         [](TFormKivch& f) {
             // Goes through the key's own action, so the menu entry does exactly what the key
             // does, and nothing while that action is disabled.
             if (QAction* key = KeyActionNamed(f, "f6flat")) key->trigger();
         }},
        {"AddSelectionToArchive", AddSelectionToArchive},
        {"ConvertSelection", ConvertSelection},
        {"SplitSelection", SplitSelection},
        {"shiftctrlF9Execute", ToggleAdvancedFilters},
        {"shiftF9Execute", [](TFormKivch& f) { f.windows.FormPM->OpenPasswordManager(1); }},
        {"FindDuplicates", [](TFormKivch& f) { FindDuplicates(f, "neutral"); }},
        {"JoinSplitFiles", [](TFormKivch& f) { JoinSplitFiles(f); }},
        {"OpenPasswordManager", [](TFormKivch& f) { f.windows.FormPM->OpenPasswordManager(1); }},
        {"AskPasswordAndRelist", [](TFormKivch& f) { AskPasswordAndRelist(f); }},
        {"SearchPrompt", SearchAll},
        {"OpenCommandPromptHere", [](TFormKivch& f) { OpenConsoleHere(f, 0); }},
        {"OpenPowerShellHere", [](TFormKivch& f) { OpenConsoleHere(f, 1); }},
        {"ShowOpenPathDialog", [](TFormKivch& f) { ShowOpenPathDialog(f); }},
        {"OpenArchiveDialog", [](TFormKivch& f) { OpenArchiveDialog(f); }},
        // The system search of this desktop is the program's own search prompt.
        {"ShellFind", [](TFormKivch& f) { SearchPrompt(f); }},
        // The Windows control panel has no counterpart here: the caption runs nothing.
        {"OpenControlPanel", [](TFormKivch&) {}},
        {"RenameItems", [](TFormKivch& f) { RenameItems(f, "rename"); }},
        {"CopyItemsTo", [](TFormKivch& f) { CopyItemsTo(f, ""); }},
        {"MoveItemsTo", [](TFormKivch& f) { MoveItemsTo(f, ""); }},
        {"OpenInNewWindow", [](TFormKivch& f) { OpenInNewWindow(f, 1, ""); }},
        {"VerifyBinaries", [](TFormKivch& f) { VerifyBinaries(f); }},
        {"CreateNewFolder", [](TFormKivch& f) { CreateNewFolder(f); }},
        {"ToggleBookmarksPanel", [](TFormKivch& f) { ToggleBookmarksPanel(f); }},
        {"ExploreInSystem", [](TFormKivch& f) { ExploreInSystem(f, 1); }},
        {"ShowProperties", [](TFormKivch& f) { ShowProperties(f); }},
        {"WebSearch", WebSearchFocusedName},
        {"EditArchiveComment", EditArchiveComment},
    };
    return commands;
}

QMenu* FunctionsMenu(TFormKivch& form) {
    return SubmenuOf(form, "pmfunaz");
}

} // namespace

// The options are a main page of their own, so that page is brought up first and the wanted
// sub-page is selected within it.
void ShowSettingsOnPage(TFormKivch& form, int page) {
    Verbs(form).SetMainPage("defaults");
    form.options->ShowPage(page);
}

// Resolves in two steps, caption to command name and name to routine, and quietly does nothing if
// either fails. That makes it fit for text from the prompt, which need not match a function.
void RunFunctionByCaption(TFormKivch& form, const std::string& caption) {
    const std::string command =
        FunctionCommandOfCaption(caption, form.state.language, CommentCaption(form));
    if (command.empty()) return;
    const auto& commands = Commands();
    if (auto found = commands.find(command); found != commands.end()) found->second(form);
}

// Tells whether a command name has a routine without running it; a map holds a key at most once,
// so the count is 0 or 1.
bool HasFunctionCommand(const std::string& command) {
    return Commands().count(command) == 1;
}

// Both the menu and the prompt take their order from here, which keeps them alike. Entries that
// compare equal keep the order of the function table, so the result is the same on each call.
std::vector<std::string> SortedFunctionCaptions(TFormKivch& form) {
    std::vector<std::string> captions =
        FunctionListCaptions(form.state.language, CommentCaption(form));
    std::stable_sort(captions.begin(), captions.end(),
                     [](const std::string& a, const std::string& b) {
                         // Compares by the user's locale, so accented letters sort where a reader
                         // expects them and not by their byte values. The strict "less than" is
                         // required by the sort: equal captions must not count as smaller.
                         return QString::localeAwareCompare(QString::fromStdString(a),
                                                            QString::fromStdString(b)) < 0;
                     });
    return captions;
}

// Item numbers follow the sorted order, not fixed functions: pmfun1 takes captions[0] and pmfun35
// takes captions[34], so the same item can stand for another function in another language. It
// should run again when the language or the comment caption changes, because a click is resolved
// against the current texts.
void SetFunctionsMenuCaptions(TFormKivch& form) {
    const std::vector<std::string> captions = SortedFunctionCaptions(form);
    for (int k = 1; k <= kFunctionCount; ++k)
        if (auto* item = form.designed.Get<QAction>(Numbered("pmfun", k)))
            item->setText(QString::fromStdString(captions[size_t(k - 1)]));
}

void F12Execute(TFormKivch& form) {
    // Asks whether the panel would show within the window, so the test concerns the browser page
    // being up and still holds while the window itself is hidden.
    if (!form.browser->PanelOpen->isVisibleTo(&form)) return;
    const std::vector<std::string> captions = SortedFunctionCaptions(form);
    std::string value;
    // The prompt starts with the first menu item's text; if that item does not exist, it starts
    // empty.
    if (auto* first = form.designed.Get<QAction>("pmfun1")) value = first->text().toStdString();
    InputDialogContext context;
    context.timestampStyle = form.state.settings.TimestampStyle;
    context.currentFolder = form.browserView->Location();
    // The list is captured by value, so the callback does not depend on this function's local
    // variable. Modes other than Functions get no choices.
    context.choices = [captions](InputMode mode) {
        return mode == InputMode::Functions ? captions : std::vector<std::string>{};
    };
    // The same variable carries the preset in and the answer out. A false result or an empty
    // answer ends here without running anything.
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, context, Text(form, 508),
                         Text(form, 10), "", value, false) ||
        value.empty())
        return;
    RunFunctionByCaption(form, value);
}

void ConnectFunctionsMenu(TFormKivch& form) {
    QMenu* menu = FunctionsMenu(form);
    QMenu* copy = SubmenuOf(form, "po_functionsaz");
    for (int k = 1; k <= kFunctionCount; ++k) {
        QAction* item = MakeItem(form, Numbered("pmfun", k), menu, nullptr);
        // Both menus hold the same action object, not a twin, so one connection serves both and a
        // new caption shows in both.
        item->setVisible(true);
        // The browser's context menu shows the same items.
        if (copy) copy->addAction(item);
        // The text is read at the moment of the click, not now, so items can be given new captions
        // or a new order without being connected again.
        QObject::connect(item, &QAction::triggered, &form,
                         [&form, item] { RunFunctionByCaption(form, item->text().toStdString()); });
    }
    OnAction(form, "pmfun0", [&form] { F12Execute(form); });
}
