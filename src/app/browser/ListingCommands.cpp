#include "app/browser/ListingCommands.h"

#include "app/filetools/RenameCommands.h"
#include "app/filetools/StagedTarChanges.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "browser/ListingExport.h"
#include "create/ArchiveChangeCheck.h"
#include "extract/ArchiveRewrite.h"
#include "listing/ArchiveBrowser.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/RunJournal.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/ToolErrorLines.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"

#include <QApplication>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kTextError = 327;
constexpr int kTextNotValidName = 1017;
constexpr int kTextNameTaken = 1020;
constexpr int kTextFolderName = 969;
constexpr int kTextNewFolder = 1066;
// The end of the archiver's output that a refusal shows.
constexpr size_t kReportLines = 20;

bool ListingHasName(TFormKivch& form, const std::string& name) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, 1) == name) return true;
    return false;
}

// Adds the folder level + name to the open archive: made in a private staging folder and added
// from there with its relative path, so it lands at the level shown.
// reason: why it was not added. through: where a staged TAR's change goes (nullptr: none).
bool AddFolderToArchive(TFormKivch& form, const std::string& archive, const std::string& level,
                        const std::string& name, std::string& reason,
                        create::TarWriteThrough* through) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "tessaro-newfolder-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        reason = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    const std::string staging = pattern + "/";
    const std::string top = level.empty() ? name : level.substr(0, level.find('/'));
    bool ok = fs::create_directories(staging + level + name, error) && !error;
    if (!ok) reason = error.message();
    // An archive reached through a link changes at its target; the link stays. 7-Zip makes an
    // archive that is not there: one gone meanwhile is not made anew with the folder alone.
    const std::string written = platform::FileBehindLinks(archive);
    if (ok && !platform::Exists(written)) {
        ok = false;
        reason = written + ": " + std::strerror(ENOENT);
    }
    if (ok) {
        ToolLocations tools;
        tools.BinFolder = form.state.folders.BinFolder;
        tools.ProgramFolder = form.state.folders.ProgramFolder;
        tools.UseSystem7z = form.state.settings.UseSystem7z;
        tools.SevenZipAlias = form.state.settings.SevenZipAlias;
        const std::string sevenZip = ResolveSevenZip(tools).path;
        // Read back before it counts: the folder there, every other entry as it was.
        create::CheckedArchiveChange checked(written, sevenZip, "",
                                             [] { QApplication::processEvents(); });
        checked.WriteThrough(through);
        reason = checked.Begin();
        ok = reason.empty();
        std::string folder = level;
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        create::ArchiveChangeMade change;
        change.added = {create::AddedEntryName(checked.Before().entries, folder, name)};
        change.addedFrom = {staging + level + name};
        if (ok && checked.IsTar()) {
            // A TAR takes it after its last member, its stored order kept.
            reason = checked.ChangeTar(change);
            ok = reason.empty();
        } else if (ok) {
            // The run writes through "<archive>.tmp", recorded while it lasts.
            platform::ArchiverTemporary temporary(written,
                                                  extract::SevenZipWholeCheck(sevenZip, ""));
            const platform::ProcessOutcome run = platform::RunAndCapture(
                {sevenZip, "a", "-y", "--", written, top}, "nocrypt\n", staging);
            const platform::TemporaryEnd replaced = temporary.End(run.exitCode);
            ok = run.exitCode == 0 || replaced.outcome == platform::TemporaryOutcome::NamedBack;
            if (!ok) reason = ToolReportTail(run.output, kReportLines);
            if (const std::string told = extract::ReplacedArchiveText(replaced); !told.empty())
                form.windows.FormDlg->ShowWarningMessage(told);
            if (const std::string settled = checked.Settle(change, !ok); !settled.empty()) {
                ok = false;
                reason = settled;
            }
        }
    }
    fs::remove_all(staging, error);
    return ok;
}

// The name the file is offered under: the window caption in the file browser, the archive's
// file name inside an archive.
std::string ListingCaption(TFormKivch& form) {
    if (InFileBrowser(form)) return form.windowTitle().toStdString();
    const std::string archive =
        listing::ShownLocation(form.state.listingState, form.browserView->Location());
    return archive.substr(archive.find_last_of('/') + 1);
}

} // namespace

bool SaveListingAs(TFormKivch& form, const std::string& kind, const std::string& separator) {
    const browser::ListingExportFormat format = browser::ListingExportFormatFor(kind, separator);
    FileDialogRequest request;
    // A listing saved as text is no task definition: the plain save dialog's title.
    request.title = DesignedDialogTitle(form, "SaveDialogAS");
    const std::string desktop = form.state.settings.DesktopPath;
    std::error_code error;
    if (!desktop.empty() && std::filesystem::is_directory(desktop, error)) request.folder = desktop;
    request.fileName = browser::ListingExportName(ListingCaption(form), kind);
    request.filter = "*." + kind + ";;*";
    const std::string path = AskFileToSave(&form, request);
    if (path.empty()) return false;
    const std::string text = browser::ListingExportText(form.browserView->Grid(), format);
    // Written whole or not at all; a chosen link keeps pointing at the file it names, when the
    // writer may follow it.
    if (platform::WriteFileAtomically(path, text)) return true;
    const int reason = errno;
    form.windows.FormDlg->ShowErrorMessage(CannotSaveMessage(path, reason));
    return false;
}

std::string InvalidFolderNameMessage(TFormKivch& form, const std::string& name) {
    return "\"" + VisibleName(name) + "\" " + Text(form, kTextNotValidName) + "\n" +
           TypedNameRules(form, form.state.BackendKey == "UN7Z");
}

namespace {

// Says why no folder was made; the outcome, for the caller to return.
NewFolderOutcome RefuseNewFolder(TFormKivch& form, NewFolderOutcome outcome,
                                 const std::string& name, const std::string& reason = {}) {
    const std::string shown = "\"" + VisibleName(name) + "\" ";
    form.windows.FormDlg->ShowWarningMessage(outcome == NewFolderOutcome::Exists
                                                 ? shown + Text(form, kTextNameTaken)
                                                 : Text(form, kTextError) + ": " + shown +
                                                       (reason.empty() ? "" : "\r\n" + reason));
    return outcome;
}

} // namespace

NewFolderOutcome CreateNewFolderNamed(TFormKivch& form, const std::string& name) {
    const bool archive = form.state.BackendKey == "UN7Z";
    if ((!InFileBrowser(form) && !archive) || form.browserView->IsComputerView())
        return NewFolderOutcome::NotHere;
    if (IsInvalidTypedName(name, archive) != 0) {
        form.windows.FormDlg->ShowWarningMessage(InvalidFolderNameMessage(form, name));
        return NewFolderOutcome::InvalidName;
    }
    if (ListingHasName(form, name)) return RefuseNewFolder(form, NewFolderOutcome::Exists, name);
    if (archive) {
        // Inside a staged TAR the folder is a change of its compressed archive.
        OpenArchiveChange change(form);
        if (!change.Begin()) return NewFolderOutcome::Failed;
        std::string reason;
        if (!AddFolderToArchive(form, form.browserView->Location(),
                                form.state.listingState.currentLevel, name, reason,
                                change.WriteThrough())) {
            if (form.state.exitCode == 0) form.state.exitCode = 2;
            return RefuseNewFolder(form, NewFolderOutcome::Failed, name, reason);
        }
        const bool written = change.Finish();
        if (!written) {
            OpenArchiveOrFolder(form.state, form.browserView->Location());
            return NewFolderOutcome::Failed;
        }
        form.state.archiveBrowser.RefreshArchiveView();
        return NewFolderOutcome::Created;
    }
    const std::string path = GuardFileName(form.browserView->Location() + name, 0);
    if (path != form.browserView->Location() + name) return NewFolderOutcome::Failed;
    std::error_code error;
    if (!std::filesystem::create_directories(path, error) || error)
        // A name the listing does not show (a hidden item) may exist too.
        return RefuseNewFolder(form, error ? NewFolderOutcome::Failed : NewFolderOutcome::Exists,
                               name, error.message());
    form.browserView->ReloadLocation();
    return NewFolderOutcome::Created;
}

void CreateNewFolder(TFormKivch& form) {
    if (form.windows.FormInput == nullptr) return;
    // Refused before the name is asked.
    if (form.state.BackendKey == "UN7Z" && !OpenArchiveTakesChanges(form)) return;
    std::string name = Text(form, kTextNewFolder);
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, InputDialogContext{},
                         Text(form, kTextFolderName),
                         TypedNameRules(form, form.state.BackendKey == "UN7Z"), "", name, false))
        return;
    CreateNewFolderNamed(form, name);
}

void ConnectListingCommands(TFormKivch& form) {
    for (const char* name : {"po_newfolder", "pmnewfolder"})
        OnAction(form, name, [&form] { CreateNewFolder(form); });
    // The header menu's items and their twins of the list's context menu.
    for (const char* name : {"pmsaveastxt", "MenuItemOpen_saveastxt"})
        OnAction(form, name, [&form] { SaveListingAs(form, "txt", "\t"); });
    for (const char* name : {"pmsaveastsv", "MenuItemOpen_saveastsv"})
        OnAction(form, name, [&form] { SaveListingAs(form, "tsv", "\t"); });
    for (const char* name : {"pmsaveascsv", "MenuItemOpen_saveascsv"})
        OnAction(form, name, [&form] { SaveListingAs(form, "csv", ","); });
    for (const char* name : {"pmsaveascsvl", "MenuItemOpen_saveascsvl"})
        OnAction(form, name, [&form] { SaveListingAs(form, "csv", ";"); });
}
