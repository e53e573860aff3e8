#include "app/filetools/StagedTarChanges.h"

#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "create/TarStreamRewrite.h"
#include "extract/StagedTar.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/PathParts.h"
#include "platform/TemporaryBeside.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/GuiThreadWork.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace {

ToolLocations ToolsOf(const AppState& state) {
    ToolLocations tools;
    tools.BinFolder = state.folders.BinFolder;
    tools.ProgramFolder = state.folders.ProgramFolder;
    tools.UseSystem7z = state.settings.UseSystem7z;
    tools.SevenZipAlias = state.settings.SevenZipAlias;
    return tools;
}

void MarkFailed(AppState& state) {
    if (state.exitCode == 0) state.exitCode = 2;
}

// Disables what body holds but kept (and the panels that hold it); what it disabled.
std::vector<QWidget*> DisableAllBut(QWidget* body, QWidget* kept) {
    std::vector<QWidget*> disabled;
    if (!body) return disabled;
    const auto disable = [&disabled](QWidget* widget) {
        if (!widget->isEnabled()) return;
        widget->setEnabled(false);
        disabled.push_back(widget);
    };
    if (!kept || !body->isAncestorOf(kept)) {
        disable(body);
        return disabled;
    }
    for (QWidget* on = kept; on != body; on = on->parentWidget())
        for (QWidget* sibling :
             on->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (sibling != on) disable(sibling);
    return disabled;
}

} // namespace

// While a change of the open archive runs the window stays live, busy with its Stop, and
// nothing else in it moves: a folder opened or the archive left meanwhile would list, or wipe,
// the stage the change works in.
class ChangeHoldsWindow {
public:
    explicit ChangeHoldsWindow(TFormKivch& form) : menu_(form.menuBar()) {
        menuEnabled_ = menu_ && menu_->isEnabled();
        if (menu_) menu_->setEnabled(false);
        for (QWidget* widget : DisableAllBut(form.centralWidget(), form.browser->ImageListSearch))
            disabled_.emplace_back(widget);
        // The keys the window itself carries (Backspace goes up, Alt+Left back...).
        for (QAction* action : form.actions())
            if (action->isEnabled()) {
                action->setEnabled(false);
                keys_.emplace_back(action);
            }
    }
    ~ChangeHoldsWindow() {
        for (const QPointer<QAction>& action : keys_)
            if (action) action->setEnabled(true);
        for (const QPointer<QWidget>& widget : disabled_)
            if (widget) widget->setEnabled(true);
        if (menu_) menu_->setEnabled(menuEnabled_);
    }
    ChangeHoldsWindow(const ChangeHoldsWindow&) = delete;
    ChangeHoldsWindow& operator=(const ChangeHoldsWindow&) = delete;

private:
    QPointer<QMenuBar> menu_;
    bool menuEnabled_ = false;
    std::vector<QPointer<QWidget>> disabled_;
    std::vector<QPointer<QAction>> keys_;
};

// While a staged TAR's change is written into its archive: the window's title says so, and
// the window is held, busy with its Stop.
class ArchiveWriteShown {
public:
    ArchiveWriteShown(TFormKivch& form, const std::string& archive)
        : form_(form), caption_(form.windowTitle()), held_(form) {
        form.setWindowTitle(
            QString::fromStdString("Writing " + NameAfterDelimiter(archive) + "..."));
        wasBusy_ = form.state.browserView.InBusyState;
        if (!wasBusy_) form.browserView->BeginBusy();
        form.state.browserView.CancelScan = false;
    }
    ~ArchiveWriteShown() {
        if (!wasBusy_) form_.browserView->EndBusy();
        form_.state.browserView.CancelScan = false;
        form_.setWindowTitle(caption_);
    }
    ArchiveWriteShown(const ArchiveWriteShown&) = delete;
    ArchiveWriteShown& operator=(const ArchiveWriteShown&) = delete;

private:
    TFormKivch& form_;
    QString caption_;
    ChangeHoldsWindow held_; // for a change that does not hold the window already
    bool wasBusy_ = false;
};

std::string CompressedTarOfStage(const AppState& state, const std::string& location) {
    const listing::ListingState& listing = state.listingState;
    if (listing.nestedCopy.empty() || location != listing.nestedCopy) return {};
    const std::string& origin = listing.nestedShownPath;
    const std::string tar = CompressedTarInnerName(origin);
    if (tar.empty() || NameAfterDelimiter(location) != tar) return {};
    return origin;
}

bool CompressedTarWritable(const AppState& state, const std::string& compressed) {
    return create::WhyTarStreamCannotBeWritten(compressed, ToolsOf(state)).empty();
}

void NoteStagedTarOrigin(AppState& state, const std::string& compressed,
                         const std::string& archiveState) {
    listing::ListingState& listing = state.listingState;
    if (listing.nestedShownPath == compressed) listing.nestedShownState = archiveState;
}

std::string WhyOpenArchiveRefusesChanges(TFormKivch& form) {
    const AppState& state = form.state;
    const std::string location = form.browserView->Location();
    const std::string origin = CompressedTarOfStage(state, location);
    const std::string archive = origin.empty() ? location : origin;
    // A change reaches the archive through a link only where a write may follow it.
    if (const int refused = platform::CheckLinksOfSave(archive); refused != 0)
        return archive + "\r\n\r\nThis archive cannot be changed here: it is reached through a " +
               "link, and " + platform::ReasonText(refused) + ". Nothing was changed.";
    // A TAR read as a stream has no copy to take the change.
    const listing::ListingState& listing = state.listingState;
    if (!listing.tarReadAsStream.empty() && location == listing.tarReadAsStream)
        return location + "\r\n\r\nThis archive cannot be changed here: a change is made in " +
               "the program's copy of its TAR, and there is no room for it (" +
               listing.tarStreamNoCopyWords + "). Nothing was changed.";
    if (origin.empty()) return {};
    std::string why;
    const std::string& taken = state.listingState.nestedShownState;
    if (taken.empty())
        why = "this window shows a copy of its TAR that another window took; open the archive "
              "here to change it";
    else if (create::ArchiveStateText(origin) != taken)
        why = "it was written by another program since it was opened; open it again to change it";
    else
        why = create::WhyTarStreamCannotBeWritten(origin, ToolsOf(state));
    if (why.empty()) return {};
    return origin + "\r\n\r\nThis archive cannot be changed here: " + why +
           ". Nothing was changed.";
}

bool OpenArchiveTakesChanges(TFormKivch& form) {
    const std::string why = WhyOpenArchiveRefusesChanges(form);
    if (why.empty()) return true;
    MarkFailed(form.state);
    form.windows.FormDlg->ShowErrorMessage(why);
    return false;
}

OpenArchiveChange::OpenArchiveChange(TFormKivch& form) : form_(form) {}

OpenArchiveChange::~OpenArchiveChange() {
    // A change that was never written back does not stay in the stage as if the archive held it.
    if (!origin_.empty() && !written_ && create::ArchiveStateText(stage_) != stageStateBefore_)
        PutStageBack();
    stageInUse_.reset();
    // The inner hold first: each gives back what it took.
    shown_.reset();
    held_.reset();
    PageState& pages = form_.state.pages;
    if (!begun_ || --pages.ArchiveChangesRunning > 0 || !pages.CloseAfterChanges) return;
    // The close asked for while the change ran, now that it has ended.
    pages.CloseAfterChanges = false;
    QPointer<TFormKivch> window(&form_);
    QTimer::singleShot(0, &form_, [window] {
        if (window && window->close()) QuitWhenNoWindowShows();
    });
}

bool OpenArchiveChange::Begin() {
    // From here a close of the window waits for the change's end.
    if (!std::exchange(begun_, true)) ++form_.state.pages.ArchiveChangesRunning;
    stage_ = form_.browserView->Location();
    if (!form_.state.flags.MainWindowActive) {
        // Closed while the question was open: its close has let go of what the change needs.
        MarkFailed(form_.state);
        form_.windows.FormDlg->ShowErrorMessage(
            listing::ShownLocation(form_.state.listingState, stage_) +
            "\r\n\r\nThe window was closed before the change began, so nothing was changed.");
        return false;
    }
    const std::string origin = CompressedTarOfStage(form_.state, stage_);
    if (!OpenArchiveTakesChanges(form_)) return false;
    // The archive's one writer, from before the first step until it holds the change, whatever
    // road the change takes.
    writer_ = std::make_unique<platform::ArchiveWriter>(origin.empty() ? stage_ : origin);
    if (!MayRewriteArchive(*writer_, *form_.windows.FormDlg, true)) {
        MarkFailed(form_.state);
        writer_.reset();
        return false;
    }
    // An archive job keeps its own window (its task window, its Stop).
    if (!form_.state.pages.ArchiveTaskRunning) held_ = std::make_unique<ChangeHoldsWindow>(form_);
    if (origin.empty()) return true;
    // An archive reached through a link changes at its target; the link stays.
    origin_ = platform::FileBehindLinks(origin);
    stageStateBefore_ = create::ArchiveStateText(stage_);
    stageInUse_ = std::make_unique<WorkItemInUse>(PathBeforeDelimiter(stage_));
    // No second name keeps the TAR as it was: it would hold a whole second TAR on disk while the
    // new one is compressed. The archive itself, untouched until its last rename, is the way
    // back (PutStageBack).
    return true;
}

std::string OpenArchiveChange::WriteBack() {
    if (origin_.empty() || written_) return {};
    written_ = true;
    // The archive has its last state once this ends: its writer goes with it, before anything
    // started later (a listing, a folder's wipe) could hold the lock on.
    const std::unique_ptr<platform::ArchiveWriter> writer = std::move(writer_);
    // A write straight into the archive that failed once the stage was given up: the archive is
    // as it was, as its road said; the stage takes its TAR again.
    if (std::exchange(through_.stageLost, false)) {
        PutStageBack();
        return {};
    }
    if (create::ArchiveStateText(stage_) == stageStateBefore_) return {};
    std::string why = WhyStageIsNotTheChanged();
    if (why.empty()) why = CompressBack();
    if (why.empty()) {
        listing::ListingState& listing = form_.state.listingState;
        if (listing.nestedCopy == stage_)
            listing.nestedShownState = create::ArchiveStateText(origin_);
        return {};
    }
    PutStageBack();
    return origin_ + "\r\n\r\nThe change was not written to this archive: " + why +
           ". The archive was left as it was.";
}

std::string OpenArchiveChange::WhyStageIsNotTheChanged() const {
    if (platform::IsRegularFile(stage_) && extract::HoldsTarHeader(stage_)) return {};
    return "the copy of its TAR that took the change (" + stage_ +
           ") is not the one the change began from any more, so it was not written";
}

std::string OpenArchiveChange::CompressBack() {
    AppState& state = form_.state;
    const ArchiveWriteShown shown(form_, origin_);
    create::TarStreamRewriteHooks hooks;
    hooks.processEvents = [] { QApplication::processEvents(); };
    hooks.stopRequested = [&state] { return state.browserView.CancelScan.load(); };
    return create::ReplaceWithCompressedTar(origin_, stage_, state.listingState.nestedShownState,
                                            ToolsOf(state), hooks);
}

create::TarWriteThrough* OpenArchiveChange::WriteThrough() {
    if (origin_.empty() || written_) return nullptr;
    AppState& state = form_.state;
    through_.archive = origin_;
    through_.archiveState = state.listingState.nestedShownState;
    through_.tools = ToolsOf(state);
    through_.hooks.processEvents = [] { QApplication::processEvents(); };
    through_.hooks.stopRequested = [&state] { return state.browserView.CancelScan.load(); };
    through_.writing = [this](bool writing) {
        if (writing) {
            shown_ = std::make_unique<ArchiveWriteShown>(form_, origin_);
            return;
        }
        shown_.reset();
        if (!std::exchange(through_.written, false)) return;
        // The archive holds the change, the stage what it gives back: a next change starts here.
        stageStateBefore_ = create::ArchiveStateText(stage_);
        listing::ListingState& listing = form_.state.listingState;
        if (listing.nestedCopy == stage_)
            listing.nestedShownState = create::ArchiveStateText(origin_);
    };
    return &through_;
}

bool OpenArchiveChange::Finish() {
    const std::string why = WriteBack();
    if (why.empty()) return true;
    MarkFailed(form_.state);
    form_.windows.FormDlg->ShowErrorMessage(why);
    return false;
}

void OpenArchiveChange::PutStageBack() {
    // The changed stage is not what the archive holds: it takes the archive's TAR again, read
    // from the archive, which the change left as it was.
    create::TarStreamRewriteHooks hooks;
    hooks.processEvents = [] { QApplication::processEvents(); };
    if ((::unlink(stage_.c_str()) == 0 || errno == ENOENT) &&
        create::ExpandCompressedTar(origin_, stage_, ToolsOf(form_.state), hooks).empty()) {
        stageStateBefore_ = create::ArchiveStateText(stage_);
        return;
    }
    ::unlink(stage_.c_str());
    // Without the TAR as it was, the archive itself is listed again.
    if (form_.browserView->Location() == stage_)
        SetTextKeepingBytes(form_.browser->EditOpenIn, origin_);
}
