/*
 * Runs a drag of browser items from the press to the release. BeginOwnDrag sets the flags in
 * form.state.dragDrop and fills the feedback window, which starts the timer; each tick moves that
 * window after the pointer and rebuilds its title. EndOwnDrag stops the timer, then gives the drop
 * to the navigation targets or settles on a folder and extracts or copies into it. ConnectOwnDrag
 * has to come first, because the timer is looked up by its object name and without it no feedback
 * appears.
 */
#include "app/browser/OwnDrag.h"

#include "app/extract/DragExtraction.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/ArchiveChecks.h"
#include "app/filetools/ClipboardCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/input/BrowserListInput.h"
#include "app/jobpages/TaskOptions.h"
#include "app/places/NavigationTreeWindow.h"
#include "browser/DropRules.h"
#include "tasks/LauncherTexts.h"
#include "util/ByteTexts.h"
#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"
#include "util/UnitDlg.h"
#include "util/UnitDrop.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <functional>

namespace {

constexpr int kTextDirs = 897;
constexpr int kTextFiles = 961;
constexpr int kTextCopyFrom = 732;
constexpr int kTextCopy = 872;
constexpr int kTextCut = 888;
// Milliseconds between two ticks, so the feedback window moves up to about a hundred times a
// second.
constexpr int kTimerInterval = 10;
// About 0.38 while the title stands alone, and about 0.50 below once a target folder is added to
// it.
constexpr double kBareTitleOpacity = 96.0 / 255.0;
constexpr double kTargetTitleOpacity = 128.0 / 255.0;
// The answer of GetDropTargetFolder that names no folder. A tick then leaves the title bare, while
// the release asks the user for a folder.
constexpr const char* kUnsupported = "<unsupported>";

std::string Text(TFormKivch& form, int number) {
    return LauncherText(form.state.language, number);
}

browser::DragDropState& Drag(TFormKivch& form) {
    return form.state.dragDrop;
}

QTimer* Timer(TFormKivch& form) {
    // Null until ConnectOwnDrag has created the timer as a direct child of the window, hence the
    // null checks at the callers.
    return form.findChild<QTimer*>("Timerdrag", Qt::FindDirectChildrenOnly);
}

bool InFileBrowser(TFormKivch& form) {
    return form.state.BackendKey == "FILEBROWSER";
}

std::string WithSlash(std::string folder) {
    // "/tmp" becomes "/tmp/" and "/tmp/" stays as it is. An empty folder stays empty, so it cannot
    // turn into the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// "Copy from docs", or the archive's name with the naming of the extraction.
std::string DragTitle(TFormKivch& form) {
    const std::string location = TextBytes(form.browser->EditOpenIn);
    if (InFileBrowser(form)) {
        std::string folder = location;
        // Without its last slash "/home/docs/" yields "docs". The root is left whole; where no
        // name is found, the first three characters of the folder stand in, which for "/" is "/"
        // itself.
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        std::string name = NameAfterDelimiter(folder);
        if (name.empty()) name = folder.substr(0, 3);
        return Text(form, kTextCopyFrom) + " " + name;
    }
    return NameAfterDelimiter(location) + " > " + GetExtractNamingCaption(form.state) + " |";
}

bool PointerOutside(TFormKivch& form, QPoint pointer) {
    const QRect frame = form.frameGeometry();
    return browser::IsOutsideDragWindow(pointer.x(), pointer.y(), frame.left(), frame.top(),
                                        frame.width(), frame.height());
}

bool CtrlOnly(Qt::KeyboardModifiers keys) {
    // Masking drops other flags, such as the keypad one, so they do not spoil the match.
    // Ctrl+Shift does not count as Ctrl alone.
    return (keys & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                    Qt::MetaModifier)) == Qt::ControlModifier;
}

void PopUp(TFormKivch& form, const char* menu, QPoint pointer) {
    // popup returns at once, before the user has chosen. Whatever the menu's items need must
    // therefore be stored in the state before this call.
    if (auto* popup = form.designed.Get<QMenu>(menu)) popup->popup(pointer);
}

// Extracts or copies the dragged items into target, or lets a menu ask.
void DropOutside(TFormKivch& form, const std::string& target, QPoint pointer,
                 Qt::KeyboardModifiers keys) {
    const std::string& key = form.state.BackendKey;
    // Ctrl alone or a drag with the right button brings up a menu; otherwise the drop is carried
    // out directly.
    const bool ask = CtrlOnly(keys) || Drag(form).RightButtonDrag;
    if (key == "FILEBROWSER") {
        if (ask) {
            // Kept in the state because the menu is answered after this function, and EndOwnDrag
            // with it, has returned.
            form.state.browserView.PasteDestination = target;
            PopUp(form, "pmapptosys", pointer);
        } else {
            PasteMarkedItemsTo(form, Text(form, kTextCopy), target);
        }
        return;
    }
    // The question exists for these two backends. An archive of another backend is extracted
    // straight away, even with Ctrl or the right button.
    if ((key == "UN7Z" || key == "UNARC") && ask) {
        // The menu's items (the task pages' drag-out menu) extract into the drag-out target.
        form.state.browserView.PasteDestination = target;
        form.state.taskMenus.DragOutTargetFolder = target;
        PopUp(form, "pmapptosysextract", pointer);
        return;
    }
    ExtractDraggedItemsTo(form, target);
}

void Connect(TFormKivch& form, const char* name, std::function<void()> action) {
    // A name without a designed action is skipped. With the window as context object, the
    // connection ends when the window is destroyed.
    if (auto* item = form.designed.Get<QAction>(name))
        QObject::connect(item, &QAction::triggered, &form, std::move(action));
}

} // namespace

void ConnectOwnDrag(TFormKivch& form) {
    auto* timer = new QTimer(&form);
    timer->setObjectName("Timerdrag");
    timer->setInterval(kTimerInterval);
    TFormKivch* window = &form;
    QObject::connect(timer, &QTimer::timeout, &form,
                     [window] { TimerdragTimer(*window, QCursor::pos()); });
    Connect(form, "pma2s_copy",
            [window] { PasteMarkedItemsTo(*window, Text(*window, kTextCopy), ""); });
    Connect(form, "pma2s_move",
            [window] { PasteMarkedItemsTo(*window, Text(*window, kTextCut), ""); });
    const struct {
        const char* item;
        const char* mode;
        const char* scope;
    } extractions[] = {
        {"pma2s_extract", "*here", "selected"},
        {"pma2s_extnew", "*new", "selected"},
    };
    for (const auto& entry : extractions) {
        const std::string mode = entry.mode;
        const std::string scope = entry.scope;
        Connect(form, entry.item, [window, mode, scope] {
            // The destination is read when the item is triggered, not when it is connected, so it
            // is the folder of the latest drop.
            ExtractToFolder(*window, window->state.browserView.PasteDestination, mode, scope);
        });
    }
}

bool OwnDragRunning(TFormKivch& form) {
    return Drag(form).OwnDragRunning;
}

void BeginOwnDrag(TFormKivch& form, bool rightButton) {
    browser::DragDropState& drag = Drag(form);
    drag.OwnDragRunning = true;
    drag.RightButtonDrag = rightButton;
    // Cleared for the new drag; left set from the last one, it would make EndOwnDrag discard the
    // release.
    drag.DragEndHandled = false;
    QTimer* timer = Timer(form);
    // A running timer means that the feedback is already filled and on its way, so it is not built
    // again.
    if (timer && !timer->isActive()) PrepareDragFeedback(form);
}

void PrepareDragFeedback(TFormKivch& form) {
    browser::DragDropState& drag = Drag(form);
    // Emptied before the early return below, so that no title of an earlier drag remains when
    // nothing is marked.
    drag.DragTitleText.clear();
    const browser::DraggedSummary summary =
        browser::SummariseDraggedItems(form.state.listing.StringGridList);
    if (summary.fileNames.empty() && summary.folderNames.empty()) return;
    TFormDrop& feedback = *form.windows.FormDrop;
    feedback.LabelDragFolder->setText(
        QString::fromStdString(browser::DragFolderLine(summary, Text(form, kTextDirs))));
    const std::string size =
        FormatByteSize(std::to_string(summary.totalSize), form.state.settings.SizeUnitMode);
    feedback.LabelDragFile->setText(
        QString::fromStdString(browser::DragFileLine(summary, Text(form, kTextFiles), size)));
    QStyle* style = QApplication::style();
    feedback.ImageDragFolder->setPixmap(style->standardIcon(QStyle::SP_DirIcon).pixmap(16));
    feedback.ImageDragFile->setPixmap(style->standardIcon(QStyle::SP_FileIcon).pixmap(16));
    feedback.ImageDragFolder->show();
    feedback.ImageDragFile->show();
    const QStyle::StandardPixmap operation =
        InFileBrowser(form) ? QStyle::SP_FileDialogNewFolder : QStyle::SP_DialogSaveButton;
    feedback.ImageDragOp->setPixmap(style->standardIcon(operation).pixmap(16));
    // Kept apart from the label: each tick starts again from this text, so target names do not
    // pile up in the title.
    drag.DragTitleText = DragTitle(form);
    feedback.LabelDragTitle->setText(QString::fromStdString(drag.DragTitleText));
    // Started last, once the labels, pictures and title that a tick shows are in place.
    if (QTimer* timer = Timer(form)) timer->start();
}

void TimerdragTimer(TFormKivch& form, QPoint pointer) {
    if (form.state.settings.NativeDragDrop == 1) return;
    TFormDrop& feedback = *form.windows.FormDrop;
    // The offset of 24 pixels to the right and down keeps the feedback window from lying under the
    // pointer.
    feedback.move(pointer + QPoint(24, 24));
    if (feedback.isHidden()) feedback.show();
    const std::string& title = Drag(form).DragTitleText;
    std::string shown = title;
    if (PointerOutside(form, pointer)) {
        const std::string target = browser::GetDropTargetFolder();
        if (target != kUnsupported) {
            // For a target "/home/docs/" the slash is cut and the title gains text 1241 and
            // "docs".
            std::string folder = target;
            if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            shown = title + " " + Text(form, 1241) + " " + NameAfterDelimiter(folder);
        }
    }
    feedback.LabelDragTitle->setText(QString::fromStdString(shown));
    // The height follows the position of the file picture: at y 40 the window becomes 96 high. The
    // width is left alone.
    feedback.resize(feedback.width(), feedback.ImageDragFile->y() + 56);
    // The two texts differ once a folder was added, so this comparison tells whether a target is
    // shown.
    feedback.setWindowOpacity(shown == title ? kBareTitleOpacity : kTargetTitleOpacity);
}

void EndOwnDrag(TFormKivch& form, QPoint pointer, Qt::KeyboardModifiers keys, bool escHeld) {
    browser::DragDropState& drag = Drag(form);
    if (form.state.settings.NativeDragDrop == 1 || !drag.OwnDragRunning) return;
    // The flag, the timer and the feedback window are dealt with before the checks below, so a
    // cancelled or empty drag leaves none of them behind.
    drag.OwnDragRunning = false;
    if (QTimer* timer = Timer(form)) timer->stop();
    form.windows.FormDrop->hide();
    // Row 0 is the header, so a listing with fewer than two rows has no item to drop.
    const bool noItem = form.state.listing.StringGridList.RowCount() < 2;
    if (noItem || escHeld || drag.DragEndHandled) return;
    drag.DragEndHandled = true;
    if (form.browserView->IsComputerView()) return;
    if (!PointerOutside(form, pointer)) {
        DropOnNavigationTarget(form, pointer);
        return;
    }
    std::string target = browser::GetDropTargetFolder();
    QLineEdit* output = form.extract->EditOutExtract;
    // The extract page's output field is borrowed to carry the target, so its present content is
    // remembered and put back after the drop.
    const EditAsLeft remembered = KeepEditAsLeft(output);
    if (target == kUnsupported) {
        // The chosen folder is read back from the output field; a result other than 0 ends the
        // drop.
        if (ChooseExtractFolder(form) != 0) return;
        target = TextBytes(output);
    }
    target = WithSlash(target);
    // The target is in the field and the marked sizes are summed before the free space question.
    // If that returns true, the drop ends with the field restored.
    SetTextKeepingBytes(output, target);
    SumSelectedSizes(form);
    if (form.browserView->FreeSpaceWarning()) {
        PutEditBack(output, remembered);
        return;
    }
    DropOutside(form, target, pointer, keys);
    // A drop from the file browser leaves the last extraction folder alone, while the last output
    // folder follows both kinds. When a menu was opened, both are recorded before it is answered.
    if (!InFileBrowser(form)) form.state.settings.LastExtractPath = target;
    form.state.settings.LastOutputPath = target;
    PutEditBack(output, remembered);
}

namespace {

// Name of the dynamic property that EnableDragImages sets and ShowsDragImages looks for; both must
// use the same one.
constexpr const char* kDragImages = "dragImages";

} // namespace

void EnableDragImages(QWidget* control) {
    if (control == nullptr) return;
    // Marks the control and the descendants it has now. Children added later are still covered,
    // because ShowsDragImages also looks at the parents.
    control->setProperty(kDragImages, true);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setProperty(kDragImages, true);
}

bool ShowsDragImages(const QWidget* control) {
    // Climbs from the control through its parents until one carries the mark. parentWidget also
    // leads from a dialog to its owner, so a dialog owned by a marked window counts as marked.
    // Null gives false.
    for (; control != nullptr; control = control->parentWidget())
        if (control->property(kDragImages).toBool()) return true;
    return false;
}
