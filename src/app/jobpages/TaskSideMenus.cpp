// The small menus of the task pages: the custom-executable menu (pCustom), the console-job menu
// of the extract page's console (pmOpenPJ) and the menu at the end of a drag out of an open
// archive (pmapptosysextract); and the archive page's console image.
#include "app/extract/ExtractJobRun.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/ProgramWindows.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/TaskOptions.h"
#include "app/jobpages/TaskPageMenus.h"
#include "app/jobpages/TaskScriptPages.h"
#include "app/jobpages/TypedOutputs.h"
#include "app/places/LocationCommands.h"
#include "app/places/RecentListsWindow.h"
#include "extract/ExtractDispatch.h"
#include "options/FormatChoice.h"
#include "options/TaskMenuRules.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <filesystem>

namespace {

TaskMenuState& Menus(TFormKivch& form) {
    return form.state.taskMenus;
}

// Looks in the window's table of designed objects first and then searches the Qt child tree by
// object name. The result is null when neither knows the name, so a caller has to test it before
// use.
QMenu* MenuNamed(TFormKivch& form, const char* name) {
    if (auto* menu = form.designed.Get<QMenu>(name)) return menu;
    return form.findChild<QMenu*>(name);
}

// Gates the two jobs built in these menus: PutArchiveJobInConsole builds a command, and
// ExtractToDropTarget runs an extraction, just for these two backend keys. A backend added here
// gets both at once, and the console menu opens for it too.
bool ListedBySevenZipOrArc(const std::string& backend) {
    return backend == "UN7Z" || backend == "UNARC";
}

// --- pCustom

void ExploreCustomExecutable(TFormKivch& form) {
    // The name of the edit whose button last opened pCustom, stored by OpenCustomMenuFor. The path
    // is read from that edit when the item is chosen, so text typed in the meantime counts.
    const std::string& field = Menus(form).CustomExploreField;
    // Until a button opened the menu it names no executable.
    if (field.empty()) return;
    const std::string folder = PathBeforeDelimiter(form.state.options.controls.Text(field));
    if (!folder.empty()) ShellOpen(folder, MainShellContext(form), *form.windows.FormDlg);
}

// Menu items count from 1 and the stored list from 0, so item 1 reads entry 0 and item 8 entry 7.
// The path is copied out first, because the call that follows works on the same state that holds
// the list. The captions are refreshed afterwards to match the list.
void UseRecentCustom(TFormKivch& form, int k) {
    const std::string path = form.state.settings.RecentCustomExecutables[size_t(k - 1)];
    OptionsContext context = OptionsOf(form.state);
    UseRecentCustomExecutable(context, path);
    ApplyRecentCustomCommands(form);
}

// "..." beside a page's custom executable: the chosen program fills the field (on the archive
// page also the extension its archives get) and leads the recent custom executables.
void ChooseCustomExecutable(TFormKivch& form, bool extractPage) {
    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "OpenDialogCustom");
    const std::string path = AskFileToOpen(&form, request);
    // An empty answer ends here, before the field, the extension or the recent list has been
    // touched.
    if (path.empty()) return;
    OptionsContext context = OptionsOf(form.state);
    OptionControls& c = context.controls();
    if (extractPage) {
        c.SetText("EditNameCustomExt", path);
    } else {
        c.SetText("EditNameCustom", path);
        c.SetText("EditExtensionCustom", CustomExtensionOf(path));
    }
    AddRecentCustomCommand(context, path);
    ApplyRecentCustomCommands(form);
}

// A menu button beside a field of a page, made once.
QToolButton* MenuButtonBeside(TFormKivch& form, const char* name, QWidget* beside) {
    // The object name set below is what this search finds, so a repeated call gives back the same
    // button instead of adding a second one to the row.
    if (auto* found = form.findChild<QToolButton*>(name)) return found;
    if (beside == nullptr) return nullptr;
    auto* button = new QToolButton(beside->parentWidget());
    button->setObjectName(name);
    button->setText(QStringLiteral("\u25BE"));
    button->setAutoRaise(true);
    // In a box layout the button goes straight after its neighbour: a field at index 2 puts it at
    // index 3. Another kind of layout just takes it as its next item.
    if (auto* row = qobject_cast<QBoxLayout*>(beside->parentWidget()->layout()))
        row->insertWidget(row->indexOf(beside) + 1, button);
    else if (beside->parentWidget()->layout())
        beside->parentWidget()->layout()->addWidget(button);
    // Buttons made at run time join the designed ones by name. ConnectCustomMenu relies on this
    // when it later looks up ButtonEditNameCustomExt to connect its click and its right-click
    // menu.
    form.designed.byName.insert(QString::fromLatin1(name), button);
    return button;
}

// Takes lookup results unchecked: a missing widget or menu connects nothing. The recent entries
// are refreshed on each request, before the menu opens, and the requested point is in the widget's
// own coordinates, so it is mapped to the screen first.
void PopUpOnRightClick(TFormKivch& form, QWidget* widget, QMenu* menu) {
    if (widget == nullptr || menu == nullptr) return;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, &form,
                     [&form, widget, menu](QPoint at) {
                         ApplyRecentCustomCommands(form);
                         menu->popup(widget->mapToGlobal(at));
                     });
}

// Without the pCustom menu the function stops at once, and the buttons beside the two fields are
// neither made nor connected. The fixed items are arranged before the family pcustom1 to pcustom8.
void ConnectCustomMenu(TFormKivch& form) {
    QMenu* menu = MenuNamed(form, "pCustom");
    if (menu == nullptr) return;
    ArrangeMenu(form, menu, {"pcustmakecab", "-pcustmakecabsep", "pcustompathexplore", "-"});
    ArrangeFamily(form, menu, "pcustom", 1, 8);
    if (QAction* cab = form.designed.Get<QAction>("pcustmakecab")) {
        if (cab->text().isEmpty()) cab->setText(QStringLiteral("CAB"));
        QObject::connect(cab, &QAction::triggered, &form, [&form] {
            pcustmakecabClick(form.state);
            ApplyRecentCustomCommands(form);
        });
    }
    if (QAction* explore = form.designed.Get<QAction>("pcustompathexplore"))
        QObject::connect(explore, &QAction::triggered, &form,
                         [&form] { ExploreCustomExecutable(form); });
    for (int k = 1; k <= 8; ++k)
        if (QAction* item = form.designed.Get<QAction>(Numbered("pcustom", k)))
            QObject::connect(item, &QAction::triggered, &form,
                             [&form, k] { UseRecentCustom(form, k); });
    ApplyRecentCustomCommands(form);

    auto* archiveField = form.designed.Get<QLineEdit>("EditNameCustom");
    auto* extractField = form.designed.Get<QLineEdit>("EditNameCustomExt");
    QToolButton* archiveButton =
        MenuButtonBeside(form, "ButtonOpenCustom",
                         form.designed.Get<QWidget>("ButtonEditNameCustom")
                             ? form.designed.Get<QWidget>("ButtonEditNameCustom")
                             : archiveField);
    // The design gives the archive page's "..." no text; the extract page's twin it lacks.
    if (auto* choose = form.designed.Get<QAbstractButton>("ButtonEditNameCustom");
        choose != nullptr && choose->text().isEmpty())
        choose->setText(QStringLiteral("..."));
    // This button has to be made before ButtonCustomExt. Both are inserted directly after the
    // field, so in a box row the later one pushes the earlier one right: field, ButtonCustomExt,
    // then this one with its dots.
    if (QToolButton* choose = MenuButtonBeside(form, "ButtonEditNameCustomExt", extractField))
        choose->setText(QStringLiteral("..."));
    QToolButton* extractButton = MenuButtonBeside(form, "ButtonCustomExt", extractField);
    for (QToolButton* button : {archiveButton, extractButton})
        if (button)
            QObject::connect(button, &QToolButton::clicked, &form, [&form, button] {
                OpenCustomMenuFor(form, button->objectName() == "ButtonOpenCustom"
                                            ? "EditNameCustom"
                                            : "EditNameCustomExt");
            });
    const std::pair<const char*, bool> chooseButtons[] = {{"ButtonEditNameCustom", false},
                                                          {"ButtonEditNameCustomExt", true}};
    // The flag is copied into each handler by an init-capture, since the handler runs long after
    // the loop's binding is gone. A button missing from the design is skipped.
    for (const auto& [name, extractPage] : chooseButtons)
        if (auto* choose = form.designed.Get<QAbstractButton>(name))
            QObject::connect(
                choose, &QAbstractButton::clicked, &form,
                [&form, extractPage = extractPage] { ChooseCustomExecutable(form, extractPage); });
    PopUpOnRightClick(form, archiveField, menu);
    PopUpOnRightClick(form, form.designed.Get<QWidget>("ButtonEditNameCustom"), menu);
    PopUpOnRightClick(form, form.designed.Get<QWidget>("ButtonEditNameCustomExt"), menu);
}

// --- pmOpenPJ

// The Output as OK takes it, beside the archive when none is set; nothing (and the user told why)
// when its text cannot be used as a path.
std::optional<std::string> ExtractOutputOr(TFormKivch& form, const std::string& archive) {
    QLineEdit* edit = form.extract->EditOutExtract;
    // The bytes are tested before they are looked at, because text that cannot become a path gives
    // no value. That case goes on to TakeTypedOutput, which shows the warning and returns nothing.
    const std::optional<std::string> typed = PathBytes(edit);
    if (typed && IsOutputPlaceholder(*typed)) return PathBeforeDelimiter(archive);
    return TakeTypedOutput(form, edit, typed);
}

// The three scope items are connected even when the image or the menu is absent; just the
// right-click needs both. The scope word is copied into a string owned by the handler.
void ConnectConsoleJobMenu(TFormKivch& form) {
    const std::pair<const char*, const char*> scopes[] = {{"pmOpenPJall", "all"},
                                                          {"pmOpenPJdisplayed", "displayed"},
                                                          {"pmOpenPJselected", "selected"}};
    for (const auto& [name, scope] : scopes)
        if (QAction* item = form.designed.Get<QAction>(name))
            QObject::connect(item, &QAction::triggered, &form, [&form, word = std::string(scope)] {
                PutArchiveJobInConsole(form, word);
            });
    auto* image = form.designed.Get<QWidget>("iConsoleCreateImportExt");
    QMenu* menu = MenuNamed(form, "pmOpenPJ");
    if (image == nullptr || menu == nullptr) return;
    image->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        image, &QWidget::customContextMenuRequested, &form, [&form, image, menu](QPoint at) {
            // Decided at the moment of the click, not when connecting, because the backend changes
            // with what is open. Either the attached flag or one of the two supported backends is
            // enough.
            if (Menus(form).ConsoleJobMenuAttached || ListedBySevenZipOrArc(form.state.BackendKey))
                menu->popup(image->mapToGlobal(at));
        });
}

// --- pmapptosysextract

void ConnectDropTargetMenu(TFormKivch& form) {
    // Each row ties a menu item to the extraction scope and to whether a new folder is wanted.
    // pma2s_cancel1 appears in the arrangement below but not here: choosing it closes the menu and
    // runs no extraction from this table.
    const struct {
        const char* name;
        const char* scope;
        bool newFolder;
    } items[] = {{"pma2s_extract1", "selected", false},
                 {"pma2s_extractall1", "all", false},
                 {"pma2s_extnew1", "selected", true},
                 {"pma2s_extallnew1", "all", true}};
    for (const auto& item : items)
        if (QAction* action = form.designed.Get<QAction>(item.name))
            QObject::connect(action, &QAction::triggered, &form,
                             [&form, scope = std::string(item.scope), newFolder = item.newFolder] {
                                 ExtractToDropTarget(form, scope, newFolder);
                             });
    if (QMenu* menu = MenuNamed(form, "pmapptosysextract"))
        ArrangeMenu(form, menu,
                    {"pma2s_extract1", "pma2s_extractall1", "-", "pma2s_extnew1",
                     "pma2s_extallnew1", "-", "pma2s_cancel1"});
}

} // namespace

void OpenCustomMenuFor(TFormKivch& form, const std::string& field) {
    // Stored before the menu opens, since popup returns at once and the chosen item's handler runs
    // later, with this name as its one clue to the page.
    Menus(form).CustomExploreField = field;
    ApplyRecentCustomCommands(form);
    if (QMenu* menu = MenuNamed(form, "pCustom")) menu->popup(QCursor::pos());
}

// Builds the extraction command without running it and shows it in the extract page's console. For
// a backend other than the two supported ones nothing is built, and the console is given empty
// texts.
void PutArchiveJobInConsole(TFormKivch& form, const std::string& scope) {
    AppState& state = form.state;
    const uint8_t consoleSetting = state.settings.ConsoleInterfaceMode;
    extract::ExtractResult result;
    bool built = false;
    if (ListedBySevenZipOrArc(state.BackendKey)) {
        const std::string archive = form.browserView->Location();
        extract::ExtractInputs in = ExtractPageInputs(form, archive);
        in.openArchive = archive;
        const std::optional<std::string> output = ExtractOutputOr(form, archive);
        // The user has already been told why the Output was refused, and the console keeps what it
        // held.
        if (!output) return;
        in.outputFolder = *output;
        // A console job is text the user sees and saves: it never holds the password.
        in.password.clear();
        in.keyfile.clear();
        in.consolePageShown = true;
        // A result of 0 counts as built here; another value leaves the console as it was.
        built = extract::BuildExtractCommand(in, "neutral", scope, false, result) == 0;
        if (built && !result.ListFile.empty()) {
            std::error_code ignored; // the job outlives a temporary list
            std::filesystem::remove(result.ListFile, ignored);
        }
        if (!built) return;
    }
    // A builder may switch the console interface for its own command.
    state.settings.ConsoleInterfaceModeActive = consoleSetting;
    ShowJobInConsole(form, built ? result.Cmd : std::string(), built ? result.JobId : std::string(),
                     built ? result.OutDir : std::string());
}

// Lends the extract page's controls to one drop. The folder box and the new-folder flag are set
// for this run and put back at the end, while the drop target stays in the Output edit. An empty
// target starts no job, but the same restoring still takes place.
void ExtractToDropTarget(TFormKivch& form, const std::string& scope, bool newFolder) {
    AppState& state = form.state;
    TaskMenuState& menus = Menus(form);
    OptionControls& c = state.options.controls;
    const bool folderBoxWasOn = c.Checked("CheckBoxFolder");
    if (newFolder) c.SetChecked("CheckBoxFolder", true);
    const std::string target = menus.DragOutTargetFolder;
    SetTextKeepingBytes(form.extract->EditOutExtract, target);
    if (newFolder) menus.DragExtractToNewFolder = 1;
    const std::string backend = state.BackendKey;
    if (ListedBySevenZipOrArc(backend) && !target.empty()) {
        // The options are read from the form after the folder box was ticked above, so the order
        // matters. The new-folder choice is then set from the flag explicitly.
        extract::ExtractJobOptions options = ExtractJobOptionsFromForm(form);
        options.newFolderPerArchive = menus.DragExtractToNewFolder == 1;
        ExtractJobScope jobScope;
        jobScope.word = scope;
        RunExtractJob(form, {form.browserView->Location()}, target, options, jobScope);
        // The key was copied before the job, which works on the same window state; putting it back
        // lets the open archive go on being browsed with its own backend.
        state.BackendKey = backend;
    }
    if (newFolder) {
        menus.DragExtractToNewFolder = 0;
        c.SetChecked("CheckBoxFolder", folderBoxWasOn);
    }
}

// Call it once per window: these handlers are lambdas, which Qt does not recognise as duplicates,
// so a second call would make one choice run its handler twice.
void ConnectTaskSideMenus(TFormKivch& form) {
    ConnectCustomMenu(form);
    ConnectConsoleJobMenu(form);
    ConnectDropTargetMenu(form);
    if (auto* image = form.designed.Get<QWidget>("iConsoleCreateImport"))
        OnLabelClick(image, [&form] { BuildArchiveScript(form); });
}
