#include "app/jobpages/TaskScriptPages.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/filetools/DeletionCommands.h"
#include "app/filetools/StagedTarChanges.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/ProgramWindows.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/ExtractJobSettings.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/jobpages/TypedOutputs.h"
#include "app/places/SessionCommands.h"
#include "create/CreateDispatch.h"
#include "create/PageNaming.h"
#include "create/ScriptCreation.h"
#include "create/TarPrepass.h"
#include "extract/ExtractCommon.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractStaging.h"
#include "extract/ScriptedExtraction.h"
#include "listing/OpenErrors.h"
#include "options/JobListOps.h"
#include "tasks/TaskOutput.h"
#include "tasks/TaskScripts.h"
#include "tools/Deletion.h"
#include "util/ByteTexts.h"
#include "util/CommandLineSafety.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ScriptSteps.h"
#include "util/UnitDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cerrno>
#include <filesystem>
#include <utility>

namespace {

constexpr int kTextScriptDeletion = 422;
constexpr int kTextConfirmDeleteArchives = 424;
constexpr int kTextConfirmDeleteFiles = 425;
constexpr int kTextDangerous = 684;
constexpr int kTextMetacharacters = 6;

void SetLabel(TFormKivch& form, const char* name, const std::string& text) {
    if (auto* label = form.designed.Get<QLabel>(name)) label->setText(QString::fromStdString(text));
}

void ShowInConsole(TFormKivch& form, QPlainTextEdit* memo, const char* jobLabel,
                   const char* outLabel, const RenderedScript& rendered) {
    memo->setPlainText(QString::fromStdString(rendered.script));
    // Shown as text, kept as bytes: a name that is not UTF-8 shows with U+FFFD.
    memo->setProperty("scriptBytes", QByteArray::fromStdString(rendered.script));
    memo->setProperty("scriptShown", memo->toPlainText());
    SetLabel(form, jobLabel, rendered.jobId);
    SetLabel(form, outLabel, rendered.output);
}

bool AskDeletion(TFormKivch& form, int confirmText) {
    return form.windows.FormDlg->AskWarningYesNo(Text(form, kTextScriptDeletion) + " " +
                                                 Text(form, confirmText)) == mrYes;
}

// A builder's command with the steps it asked for before it, one line each.
std::string CommandWithSteps(const create::CreateCommand& command) {
    std::string text;
    for (const create::PreparationStep& step : command.Before)
        if (!step.text.empty()) text += step.text + "\r\n";
    return text + command.Cmd;
}

std::string AddListDeletion(TFormKivch& form, int mode) {
    DeletionContext deletion = MakeDeletionContext(form);
    std::string cmd;
    WipeInputsOfAddList(deletion, form.state.jobLists.add, false, mode, 0, cmd);
    return cmd;
}

// zpaq reads its key only from its command line and a script never holds it, so a script of a
// zpaq task with a password cannot run: it is neither shown nor saved, and the user is told why.
bool RefuseZpaqKeyScript(TFormKivch& form) {
    form.windows.FormDlg->ShowErrorMessage(
        "Cannot show or save the script\r\nzpaq takes the password only on its command line "
        "and a script never holds one, so this script could not run. Run the task from the "
        "program instead.");
    return false;
}

} // namespace

RenderedScript BuildArchiveScript(TFormKivch& form) {
    AppState& state = form.state;
    OptionControls& c = state.options.controls;
    JobList& list = state.jobLists.add;
    ShowInConsole(form, form.archive->mConsoleCreate, "lConsoleCreate_jobcode",
                  "lConsoleCreate_outname", {});
    // A new TAR pre-pass packs the page's own list, which waits for the console page to be left,
    // not the planned TAR of the script made before.
    if (state.pages.AddListParked && c.Checked("CheckBoxTarBefore")) {
        RestoreAddListFromBuffer(form);
        state.pages.AddListParked = false;
    }
    // The script runs on the archive OK would make, or on none.
    if (!TakeArchivePageOutput(form)) return {};
    const std::string formatText = c.ItemText("cbType");
    ArchiveScriptOptions options;
    options.convert = c.Checked("CheckBoxConvert");
    options.tarBefore = c.Checked("CheckBoxTarBefore");
    options.separate = c.Checked("CheckBoxSeparate");
    options.deleteInputs = c.Checked("CheckBoxDeleteInputAdd");
    options.isUpx = formatText == "UPX";
    options.rows = int(list.DataRowCount());

    ArchiveScriptHooks hooks;
    hooks.text = [&form](int number) { return Text(form, number); };
    hooks.warn = [&form](const std::string& text) {
        form.windows.FormDlg->ShowWarningMessage(text);
    };
    hooks.convertLine = [&form] {
        const AppState& app = form.state;
        return ConvertScriptLine(ProgramPathForRestart(app),
                                 app.settings.ConversionInteractive == 1,
                                 JobListPaths(app.jobLists.add, false));
    };
    hooks.confirmDelete = [&form] { return AskDeletion(form, kTextConfirmDeleteFiles); };
    const int mode = DeleteChoiceToMode(c.Index("cbDeleteInputModeAdd"));
    hooks.deletionCommand = [&form, mode] { return AddListDeletion(form, mode); };
    // The TAR of "TAR before", as the compressing command names it, and the word that names it
    // in the script's own stage folder.
    std::pair<std::string, std::string> stagedTar;
    hooks.buildTar = [&form, &options, &stagedTar](BuiltLine& tar) {
        create::CreateInputs in = CreateInputsOf(form);
        in.scriptPageShown = true;
        create::CreateCommand command;
        if (create::BuildTarPrepassCommand(in, "all", command) != 0) return false;
        JobListState& lists = form.state.jobLists;
        // As in OK's run, the archive is named after the TAR's planned name, whatever holds it.
        const std::string planned = create::TarPrepassPlannedName(in);
        lists.TarArchiveBase = planned;
        lists.TarStagePath = command.OutPath;
        // The page's list waits in the buffer until the console page is left.
        lists.buffer.SetRows(lists.add.Rows());
        form.state.pages.AddListParked = true;
        // The planned TAR does not exist yet: the row is set, not added from the disk.
        JobListRow row;
        row.path = command.OutPath;
        lists.add.SetRows({row});
        lists.add.currentRow = 0;
        // As in a run: the lone TAR does not switch "TAR before" off for the compressing command.
        const bool prepassDone = lists.TarPrepassDone;
        lists.TarPrepassDone = true;
        UpdateAddListStatus(form, true);
        lists.TarPrepassDone = prepassDone;
        options.pipe = command.Cmd.find(" -so") != std::string::npos;
        tar = {command.Cmd, command.JobId, PathBeforeDelimiter(planned)};
        if (options.pipe) return true;
        // The TAR is made under its planned name in a stage folder of the script's own beside
        // the archive, as OK's run makes it in a folder of its own: never among the user's files.
        stagedTar = {command.OutPath,
                     std::string(script_steps::kStage) + "/" + NameAfterDelimiter(planned)};
        const std::string work =
            create::GetWorkDirSwitch(in.settings.WorkingDirectoryMode, command.OutPath,
                                     in.settings.CustomWorkFolder)
                .word;
        for (std::string& word : command.Words)
            if (word == command.OutPath)
                word = stagedTar.second;
            else if (work.size() > 2 && word == work)
                word = std::string("-w") + script_steps::kStage;
        tar.command = script_steps::QuotedCommand(command.Words);
        return true;
    };
    hooks.nameForRow = [&state](int row) {
        OptionsContext naming = OptionsOf(state);
        state.jobLists.add.currentRow = row;
        create::NameSeparateArchive(naming, row);
    };
    hooks.markRow = [&list](int row, bool marked) {
        list.SetCell(size_t(row), kJobColMark, marked ? "1" : "0");
    };
    hooks.build = [&form, formatText, &stagedTar](const std::string& scope, BuiltLine& built) {
        create::CreateInputs in = CreateInputsOf(form);
        in.scriptPageShown = true;
        // The archive is named when the script runs, by OK's rule then.
        in.namesFreedWhenRun = true;
        const create::CreateBuilderEntry& entry = create::FindCreateBuilder(in, formatText);
        create::CreateCommand command;
        command.BackendKey = entry.backendKey;
        command.ToolLabel = entry.toolLabel;
        if (entry.build(in, scope, command) != 0) return false;
        if (command.InteractivePassword && IsZpaqCommandLine(command.Cmd))
            return RefuseZpaqKeyScript(form);
        // The program's own step writes the archive: its name, its writer lock, OK's words.
        create::ScriptCreation creation = create::CreationOf(command);
        if (!stagedTar.first.empty())
            for (std::string& word : creation.command)
                if (word == stagedTar.first) word = stagedTar.second;
        command.Cmd = create::CreationLine(form.state.folders.ProgramFolder + "tessaro", creation);
        built = {CommandWithSteps(command), command.JobId, command.OutPath};
        return true;
    };
    const RenderedScript rendered = RenderArchiveScript(options, hooks);
    // The TAR's names served this script alone.
    state.jobLists.TarArchiveBase.clear();
    state.jobLists.TarStagePath.clear();
    ShowInConsole(form, form.archive->mConsoleCreate, "lConsoleCreate_jobcode",
                  "lConsoleCreate_outname", rendered);
    return rendered;
}

RenderedScript BuildExtractScript(TFormKivch& form) {
    AppState& state = form.state;
    OptionControls& c = state.options.controls;
    ShowInConsole(form, form.extract->mConsoleCreateExt, "lConsoleCreate_jobcodeExt",
                  "lConsoleCreate_outnameExt", {});
    const ExtractPage::ListScope scope = form.extract->listScope;
    ExtractScriptOptions options;
    // The open archive's items are named in the archive the user opened: a staged TAR goes with
    // the window, its compressed TAR stays, and is read through its TAR as the browser read it.
    const std::string openLocation = TextBytes(form.browser->EditOpenIn);
    const std::string compressedTar = CompressedTarOfStage(state, openLocation);
    options.openArchive = compressedTar.empty() ? openLocation : compressedTar;
    if (!scope.ArchiveItems) options.archives = JobListPaths(state.jobLists.extract, false);
    options.deleteInputs =
        c.Checked("CheckBoxDeleteInputExt") && c.Index("ComboBoxActionExtract") < 2;
    // The Output OK would take, or no script: one that cannot be used makes none that writes
    // elsewhere.
    QLineEdit* edit = form.extract->EditOutExtract;
    const std::optional<std::string> typedOutput = TakeTypedOutput(form, edit, PathBytes(edit));
    if (!typedOutput) return {};
    const std::string output = *typedOutput;
    const uint8_t consoleSetting = state.settings.ConsoleInterfaceMode;

    // The layout OK's run takes from the settings.
    const extract::ExtractJobOptions job = ExtractJobOptionsFromForm(form);
    extract::ScriptedLayout layout;
    layout.innerTar = job.innerTar;
    layout.removeLoneTopFolder = job.removeRedundantFolder;
    extract::ScriptedExtractionHooks scripted;
    scripted.encrypted = [&form](const std::string& archive) {
        return ArchiveIsEncrypted(form, archive);
    };
    scripted.unreadable = [&form](const std::string& archive) {
        return RarUnreadableHere(form, archive) ? std::string(listing::kRarUnreadableText)
                                                : std::string();
    };

    ExtractScriptHooks hooks;
    hooks.build = [&form, &scope, &job, &layout, &scripted, &compressedTar,
                   output](const std::string& archive, ArchiveLines& built) {
        extract::ScriptedLayout archiveLayout = layout;
        if (scope.ArchiveItems && archive == compressedTar) archiveLayout.innerTar = true;
        extract::ExtractInputs in = ExtractPageInputs(form, archive);
        in.backendKey = "FILEBROWSER";
        in.forExtractionList = !scope.ArchiveItems;
        in.newFolderPerArchive = job.newFolderPerArchive;
        in.zpaqAbsolutePaths = job.zpaqAbsolutePaths;
        if (!output.empty()) in.outputFolder = output;
        if (in.outputFolder.empty()) in.outputFolder = PathBeforeDelimiter(archive);
        extract::ScriptedArchive lines;
        if (extract::ScriptArchive(in, scope.ExtractScope, archiveLayout, scripted, lines) != 0)
            return false;
        if (lines.needsZpaqKey) return RefuseZpaqKeyScript(form);
        built = {lines.lines, lines.jobId, lines.output, lines.whyNot};
        return true;
    };
    hooks.leftOut = [&form](const std::string& text) {
        form.windows.FormDlg->ShowWarningMessage(text);
    };
    JobList& list = state.jobLists.extract;
    hooks.currentRow = [&list, &scope](size_t index) {
        if (scope.ArchiveItems || index + 1 > list.DataRowCount()) return;
        if (list.currentRow > 0) list.SetCell(size_t(list.currentRow), kJobColMark, "0");
        list.currentRow = int(index + 1);
    };
    hooks.confirmDelete = [&form] { return AskDeletion(form, kTextConfirmDeleteArchives); };
    const int mode = DeleteChoiceToMode(c.Index("cbDeleteInputModeExt"));
    hooks.deletionCommand = [&form, &scope, &options, mode] {
        DeletionContext deletion = MakeDeletionContext(form);
        std::string cmd;
        if (scope.ArchiveItems)
            WipeOpenArchive(deletion, options.openArchive, mode, 0, cmd);
        else
            WipeExtractListArchives(deletion, form.state.jobLists.extract, mode, 0, cmd);
        return cmd;
    };
    // The archives' quiet listings keep the window live: test steps wait for the script.
    const bool wasRunning = std::exchange(form.state.ListToolRunning, true);
    const RenderedScript rendered = RenderExtractScript(options, hooks);
    form.state.ListToolRunning = wasRunning;
    // Builders may switch the console interface for one run.
    state.settings.ConsoleInterfaceModeActive = consoleSetting;
    ShowInConsole(form, form.extract->mConsoleCreateExt, "lConsoleCreate_jobcodeExt",
                  "lConsoleCreate_outnameExt", rendered);
    return rendered;
}

void ShowJobInConsole(TFormKivch& form, const std::string& commandLine, const std::string& jobCode,
                      const std::string& outputName) {
    ShowInConsole(form, form.extract->mConsoleCreateExt, "lConsoleCreate_jobcodeExt",
                  "lConsoleCreate_outnameExt", {1, commandLine, jobCode, outputName});
}

std::string SaveScript(TFormKivch& form, const std::string& text) {
    AppState& state = form.state;
    ScriptCheckHooks check;
    check.warn = [&form](const std::string& line) {
        form.windows.FormDlg->ShowWarningMessage(Text(form, kTextDangerous) + " " + line);
    };
    check.askProceed = [&form](const std::string& line) {
        return form.windows.FormDlg->AskInfoYesNo(Text(form, kTextMetacharacters) + " " + line) ==
               mrYes;
    };
    check.splitName = [&form](const std::string& line) {
        form.windows.FormDlg->ShowWarningMessage(SplitNameMessage(VisibleName(line)));
    };
    if (CheckScriptText(text, state.processOptions.metacharacterMode, check) != 0) return "";
    const std::string folder = state.folders.ConfFolder + "Scripts/";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "SaveDialogPJ");
    request.folder = folder;
    request.fileName = "job.sh";
    request.filter = "Shell scripts (*.sh);;All files (*)";
    std::string path = AskFileToSave(&form, request);
    if (path.empty()) return "";
    if (path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".sh";
    if (!WriteShellScript(path, text)) {
        const int reason = errno;
        form.windows.FormDlg->ShowErrorMessage(CannotSaveMessage(path, reason));
        return "";
    }
    return path;
}

bool ConsoleScript(TFormKivch& form, QPlainTextEdit* memo, std::string& script) {
    const QString now = memo->toPlainText();
    const std::string rendered = memo->property("scriptBytes").toByteArray().toStdString();
    if (!now.isEmpty() && now == memo->property("scriptShown").toString()) {
        script = rendered;
        return true;
    }
    script = now.toStdString();
    std::string lost;
    for (const std::string& word : WordsNotInUtf8(rendered))
        if (now.contains(QString::fromStdString(word)))
            lost += (lost.empty() ? "" : ", ") + DisplayText(word);
    if (lost.empty()) return true;
    form.windows.FormDlg->ShowWarningMessage(
        "The edited script cannot keep names that are not UTF-8; import the task again to run or "
        "save it with them: " +
        lost);
    return false;
}

void SaveCurrentTaskScript(TFormKivch& form, bool extractPage) {
    QPlainTextEdit* memo =
        extractPage ? form.extract->mConsoleCreateExt : form.archive->mConsoleCreate;
    std::string text;
    if (!ConsoleScript(form, memo, text)) return;
    if (text.size() <= 3) {
        const RenderedScript rendered =
            extractPage ? BuildExtractScript(form) : BuildArchiveScript(form);
        if (rendered.result != 1) return;
        text = rendered.script;
    }
    SaveScript(form, text);
}

void ConnectTaskScripts(TFormKivch& form) {
    if (auto* button = form.designed.Get<QPushButton>("BtnPjSaveAdd"))
        QObject::connect(button, &QPushButton::clicked, &form,
                         [&form] { SaveCurrentTaskScript(form, false); });
    if (auto* button = form.designed.Get<QPushButton>("BtnPjSaveExt"))
        QObject::connect(button, &QPushButton::clicked, &form,
                         [&form] { SaveCurrentTaskScript(form, true); });
}
