#include "app/filetools/StagedTarChanges.h"

#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "create/TarStreamRewrite.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/PathParts.h"
#include "platform/TemporaryBeside.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QMenuBar>
#include <unistd.h>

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

} // namespace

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
    DropBackup();
}

bool OpenArchiveChange::Begin() {
    stage_ = form_.browserView->Location();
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
    if (origin.empty()) return true;
    // An archive reached through a link changes at its target; the link stays.
    origin_ = platform::FileBehindLinks(origin);
    stageStateBefore_ = create::ArchiveStateText(stage_);
    // The TAR's tools replace it with a new file: a second name keeps the TAR as the archive
    // holds it, to be put back should the change not reach the archive.
    backup_ =
        platform::TemporaryNameIn(PathBeforeDelimiter(stage_), platform::kTemporaryMark, ".tar");
    if (::link(stage_.c_str(), backup_.c_str()) != 0) backup_.clear();
    return true;
}

std::string OpenArchiveChange::WriteBack() {
    if (origin_.empty() || written_) return {};
    written_ = true;
    // The archive has its last state once this ends: its writer goes with it, before anything
    // started later (a listing, a folder's wipe) could hold the lock on.
    const std::unique_ptr<platform::ArchiveWriter> writer = std::move(writer_);
    if (create::ArchiveStateText(stage_) == stageStateBefore_) {
        DropBackup();
        return {};
    }
    AppState& state = form_.state;
    listing::ListingState& listing = state.listingState;
    const QString caption = form_.windowTitle();
    form_.setWindowTitle(QString::fromStdString("Writing " + NameAfterDelimiter(origin_) + "..."));
    // The window stays live while the tools run, but starts no other change meanwhile.
    QWidget* body = form_.centralWidget();
    QMenuBar* menu = form_.menuBar();
    const bool bodyEnabled = body && body->isEnabled();
    const bool menuEnabled = menu && menu->isEnabled();
    if (body) body->setEnabled(false);
    if (menu) menu->setEnabled(false);
    create::TarStreamRewriteHooks hooks;
    hooks.processEvents = [] { QApplication::processEvents(); };
    const std::string why = create::ReplaceWithCompressedTar(
        origin_, stage_, listing.nestedShownState, ToolsOf(state), hooks);
    if (body) body->setEnabled(bodyEnabled);
    if (menu) menu->setEnabled(menuEnabled);
    form_.setWindowTitle(caption);
    if (why.empty()) {
        if (listing.nestedCopy == stage_)
            listing.nestedShownState = create::ArchiveStateText(origin_);
        DropBackup();
        return {};
    }
    PutStageBack();
    return origin_ + "\r\n\r\nThe change was not written to this archive: " + why +
           ". The archive was left as it was.";
}

bool OpenArchiveChange::Finish() {
    const std::string why = WriteBack();
    if (why.empty()) return true;
    MarkFailed(form_.state);
    form_.windows.FormDlg->ShowErrorMessage(why);
    return false;
}

void OpenArchiveChange::DropBackup() {
    if (!backup_.empty()) ::unlink(backup_.c_str());
    backup_.clear();
}

void OpenArchiveChange::PutStageBack() {
    if (!backup_.empty() &&
        platform::RenameReplacing(backup_, stage_) == platform::TransferResult::Done) {
        backup_.clear();
        return;
    }
    // Without the TAR as it was, the archive itself is listed again.
    if (form_.browserView->Location() == stage_)
        SetTextKeepingBytes(form_.browser->EditOpenIn, origin_);
}
