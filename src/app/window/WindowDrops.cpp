/*
 * Turns files dropped on the main window into the action that suits the page on show.
 * WindowDropFilter answers the drag events and on the drop calls FormDropFiles, which stores the
 * names in the shared state and hands them to the archive, extract or browser page. For the
 * browser page the facts are gathered first, browser::DecideBrowserDrop picks one action, and that
 * action is run. The names stay stored after the drop because the items of pmsystoapp read them
 * later, so they must be stored before that menu opens.
 */
#include "app/window/WindowDrops.h"

#include "app/archive/OpenArchiveUpdate.h"
#include "app/browser/ArchiveOpening.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/ClipboardCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/input/BrowserListInput.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/places/BookmarksWindow.h"
#include "app/window/MainPages.h"
#include "browser/DragOut.h"
#include "browser/DropRules.h"
#include "create/PageNaming.h"
#include "platform/FileSystem.h"
#include "platform/FileUrls.h"
#include "tasks/LauncherTexts.h"
#include "util/ArchiveTypes.h"
#include "util/MessageDialog.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QUrl>
#include <functional>

namespace {

constexpr int kTextExtracting = 673;
constexpr int kTextDisambiguation = 898;
constexpr int kTextOpenOrAdd = 681;
// PasteDroppedFiles is told whether to copy or to move by these captions in the current language,
// not by a flag.
constexpr int kTextCopy = 872;
constexpr int kTextCut = 888;
// Looked for anywhere in the path of the first dropped name, not only at its end.
constexpr const char* kDragFolderMark = ".qdtmp";

std::string Text(TFormKivch& form, int number) {
    return LauncherText(form.state.language, number);
}

// A page placed at y 10000 or lower down counts as hidden even though Qt still calls it visible; a
// null page counts as hidden too.
bool Shown(QWidget* page) {
    return page && page->isVisible() && page->y() < 10000;
}

// Gives the shared list itself, not a copy: assigning to it changes what the menu items will act
// on.
std::vector<std::string>& Dropped(TFormKivch& form) {
    return form.state.dragDrop.DroppedNames;
}

bool ArchiveOpen(TFormKivch& form) {
    return form.state.BackendKey != "FILEBROWSER";
}

bool OverBookmarks(TFormKivch& form, QPoint globalPos) {
    auto* view = form.designed.Get<QTableView>("StringGridBookmarks");
    if (view == nullptr || !view->isVisible()) return false;
    // The drop point is in screen coordinates, so the view's corner is mapped to the screen before
    // comparing.
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).contains(globalPos);
}

// The page is switched and its two check boxes cleared before the names go in. The default name
// comes last because it is proposed from the first input, which must already be in the list.
void NewArchiveOfDropped(TFormKivch& form) {
    SetMainPage(form, "archive");
    for (const char* name : {"CheckBoxSameArc", "CheckBoxSeparate"})
        if (auto* box = form.designed.Get<QCheckBox>(name)) box->setChecked(false);
    AddDroppedToArchiveList(form, Dropped(form));
    SetDefaultArchiveName(form);
}

// popup() returns at once and the choice arrives later through the item's action, after the drop
// event is over.
void PopUpDropMenu(TFormKivch& form, QPoint globalPos) {
    if (auto* menu = form.designed.Get<QMenu>("pmsystoapp")) menu->popup(globalPos);
}

// Needs at least one stored name, since it reads the first without asking; FormDropFiles turns
// empty drops away. Mark, type and class are taken from that first name alone, and the count tells
// the rules how many came with it.
void BrowserPageDrop(TFormKivch& form, QPoint globalPos, const browser::DropModifiers& keys) {
    const std::vector<std::string>& names = Dropped(form);
    browser::BrowserDropFacts facts;
    facts.overBookmarks = OverBookmarks(form, globalPos);
    facts.archiveOpen = ArchiveOpen(form);
    facts.fromDragFolder = names.front().find(kDragFolderMark) != std::string::npos;
    facts.ownDragMarker = platform::Exists(browser::DragMarkerPath(form.state.folders.WorkFolder));
    facts.count = names.size();
    facts.typeCode = GetArchiveTypeCode(names.front());
    facts.archiveClass = GetArchiveClass(names.front(), true);
    facts.shiftOrCtrlOnly = browser::ShiftOrCtrlOnly(keys);
    switch (browser::DecideBrowserDrop(facts)) {
    case browser::BrowserDrop::AddBookmarks:
        AddDroppedAsBookmarks(form);
        return;
    case browser::BrowserDrop::AddToOpenArchive:
        AddDroppedToOpenArchive(form);
        return;
    // Yes opens only the first name, No adds all the dropped ones, and any other answer, such as
    // closing the dialog, does nothing.
    case browser::BrowserDrop::AskOpenOrAdd: {
        const int answer = form.windows.FormDlg->AskInfoYesNo(Text(form, kTextDisambiguation) +
                                                              " " + Text(form, kTextOpenOrAdd));
        if (answer == mrYes)
            OpenArchiveOrFolder(form.state, names.front());
        else if (answer == mrNo)
            AddDroppedToOpenArchive(form);
        return;
    }
    case browser::BrowserDrop::DropMenu:
        PopUpDropMenu(form, globalPos);
        return;
    case browser::BrowserDrop::MoveIntoOutput:
        PasteDroppedFiles(form, Text(form, kTextCut));
        return;
    case browser::BrowserDrop::NewArchive:
        NewArchiveOfDropped(form);
        return;
    case browser::BrowserDrop::OpenArchive:
        OpenArchiveOrFolder(form.state, names.front());
        return;
    }
}

// The local files among dropped URLs, each path as the bytes its URL carries; anything else is
// not ours to take.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    return platform::LocalPathsOfUrls(data->urls());
}

// Belongs to the form as its QObject child and is deleted with it, so the reference it keeps stays
// valid.
class WindowDropFilter : public QObject {
public:
    explicit WindowDropFilter(TFormKivch& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &form_) return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        // The enter and move events derive from QDropEvent, so this one cast holds for all three
        // types let through above.
        auto* drop = static_cast<QDropEvent*>(event);
        // Our own drag of browser items ends on the navigation targets, not here.
        const bool ownDrag = form_.listInput && form_.listInput->DragOutStarted;
        const std::vector<std::string> names = LocalFiles(drop->mimeData());
        if (ownDrag || names.empty()) {
            // The refusal is marked on the event, and returning true still keeps it from the
            // form's own handlers.
            drop->ignore();
            return true;
        }
        // Copy is reported whatever the source proposed, so a source that deletes its files after
        // a move leaves them alone. When files are to be moved, PasteDroppedFiles does it.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (type == QEvent::Drop) {
            const Qt::KeyboardModifiers held = drop->modifiers();
            // Filled by position as Shift, Ctrl, Alt, Meta; the order has to follow the fields of
            // DropModifiers.
            const browser::DropModifiers keys{
                held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier),
                held.testFlag(Qt::AltModifier), held.testFlag(Qt::MetaModifier)};
            const QPoint at = form_.mapToGlobal(drop->position().toPoint());
            FormDropFiles(form_, names, at, keys);
        }
        return true;
    }

private:
    TFormKivch& form_;
};

// A name without an action is skipped silently. The form is the connection's context, so the
// action can no longer run once the form is gone.
void Connect(TFormKivch& form, const char* name, std::function<void()> action) {
    if (auto* item = form.designed.Get<QAction>(name))
        QObject::connect(item, &QAction::triggered, &form, std::move(action));
}

} // namespace

// Meant to run once: a second call would connect the menu items again and each choice would run
// twice.
void ConnectWindowDrops(TFormKivch& form) {
    form.setAcceptDrops(true);
    form.installEventFilter(new WindowDropFilter(form));
    TFormKivch* window = &form;
    // Unlike NewArchiveOfDropped, this leaves the page's two check boxes as the user set them.
    Connect(form, "pms2a_add", [window] {
        SetMainPage(*window, "archive");
        AddDroppedToArchiveList(*window, Dropped(*window));
        SetDefaultArchiveName(*window);
    });
    // The page is prepared first and then filled directly, without the status label test that
    // AddDroppedToExtractList makes.
    Connect(form, "pms2a_ext", [window] {
        PrepareExtraction(*window, "none", "full");
        AddNamesToExtractList(*window, Dropped(*window));
    });
    Connect(form, "pms2a_open", [window] {
        if (!Dropped(*window).empty()) OpenArchiveOrFolder(window->state, Dropped(*window).front());
    });
    Connect(form, "pms2a_copy", [window] {
        if (!Dropped(*window).empty()) PasteDroppedFiles(*window, Text(*window, kTextCopy));
    });
    Connect(form, "pms2a_move", [window] {
        if (!Dropped(*window).empty()) PasteDroppedFiles(*window, Text(*window, kTextCut));
    });
    // The menu acts on dropped files: opened without a drop it offers none of its commands.
    if (auto* menu = form.designed.Get<QMenu>("pmsystoapp"))
        QObject::connect(menu, &QMenu::aboutToShow, &form, [window] {
            // Worked out at each opening, so the items come back as soon as something has been
            // dropped.
            const bool dropped = !Dropped(*window).empty();
            for (const char* name :
                 {"pms2a_add", "pms2a_ext", "pms2a_copy", "pms2a_move", "pms2a_open"})
                if (auto* item = window->designed.Get<QAction>(name)) item->setEnabled(dropped);
        });
}

void FormDropFiles(TFormKivch& form, const std::vector<std::string>& names, QPoint globalPos,
                   const browser::DropModifiers& keys) {
    AppState& state = form.state;
    if (state.settings.NativeDragDrop == 1 && form.listInput && form.listInput->DragOutStarted)
        return;
    if (names.empty()) return;
    // Stored before the visibility test, so the names are kept even when the window is hidden and
    // nothing else happens.
    Dropped(form) = names;
    if (!form.isVisible()) return;
    if (Shown(form.archive->PanelArchive)) {
        AddDroppedToArchiveList(form, names);
        SetDefaultArchiveName(form);
    }
    if (Shown(form.extract->PanelExtract)) AddDroppedToExtractList(form);
    // Has to stay last: BrowserPageDrop may switch to the archive page and fill it, and the
    // archive test placed after it would add the same names again.
    if (Shown(form.browser->PanelOpen)) BrowserPageDrop(form, globalPos, keys);
}

void AddDroppedToArchiveList(TFormKivch& form, const std::vector<std::string>& names) {
    // The caption is kept and put back, so adding input does not change the window's title.
    const QString caption = form.windowTitle();
    AddPathsToAddList(form, names);
    form.setWindowTitle(caption);
    if (form.state.settings.EnumerateInputFolders == 1) RefreshTaskList(form, "enum");
}

void SetDefaultArchiveName(TFormKivch& form) {
    OptionsContext options = OptionsOf(form.state);
    create::SetDefaultArchiveName(options, form.state.settings.DesktopPath,
                                  form.state.options.controls.Checked("mdefaultarchive"),
                                  form.state.settings.DefaultArchiveOutput);
}

void AddDroppedToOpenArchive(TFormKivch& form) {
    AppState& state = form.state;
    const listing::ListingGrid& grid = state.listing.StringGridList;
    // Row 0 holds the headings, so a first entry needs at least two rows and text in cell (1, 1).
    const bool named = grid.RowCount() > 1 && !grid.Cell(1, 1).empty();
    // Gives up only when both signs fail. In browsing mode an empty list is accepted, and in
    // another mode one named entry is enough.
    if (state.listingState.modeLabel != state.archiveBrowser.texts.other.browsing && !named) return;
    PrepareUpdateOpenArchive(form, true);
    // An archive that cannot be updated was refused there, and the page stayed.
    if (!Shown(form.archive->PanelArchive)) return;
    AddPathsToAddList(form, Dropped(form));
}

void AddDroppedAsBookmarks(TFormKivch& form) {
    for (const std::string& name : Dropped(form))
        AddBookmark(form, name);
}

void AddDroppedToExtractList(TFormKivch& form) {
    auto* label = form.findChild<QLabel*>("LabelStatusExtract");
    // The label's text in the current language serves as the page's state. With any other text
    // there, the drop is ignored and the list stays as it was.
    if (label == nullptr || label->text().toStdString() != Text(form, kTextExtracting)) return;
    AddNamesToExtractList(form, Dropped(form));
}

void AddNamesToExtractList(TFormKivch& form, const std::vector<std::string>& names) {
    const QString caption = form.windowTitle();
    AddPathsToExtractList(form, names);
    form.setWindowTitle(caption);
}
