/*
 * Carries out the single task that a command-line switch asks for and leaves its result in
 * state.exitCode. RunOneShotSwitch looks up argument 1, resets the run's flags and exit code,
 * hands over to the function for that kind of task, and then has the main window closed. The
 * item-based runs expand the arguments from number 2 on with ExpandedItems and test them with
 * ItemExists before work starts. Refusals go to standard error through one shared flag, so only
 * the first report of a run is printed. Launcher fields and BackendKey are shared with the task
 * code: they are set just before a task and put back after it. ArchiveFromCommandLine stands
 * apart, as it prepares the archiving page and sets no exit code.
 */
#include "app/start/OneShotRuns.h"

#include "app/archive/CompressionSettingsCommands.h"
#include "app/extract/ExtractJobRun.h"
#include "app/extract/ExtractStartOptions.h"
#include "app/filetools/ArchiveChecks.h"
#include "app/filetools/CommentCommands.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/places/SessionCommands.h"
#include "app/settings/LanguageChoice.h"
#include "app/settings/ResetCommands.h"
#include "app/start/CommandLineSwitches.h"
#include "config/RenderingStyle.h"
#include "create/CreateFolders.h"
#include "extract/ExtractCommon.h"
#include "extract/SevenZipExtract.h"
#include "extract/StagedTar.h"
#include "listing/BackendChoice.h"
#include "listing/ListingRunner.h"
#include "platform/ChildProcess.h"
#include "platform/StartQuestion.h"
#include "platform/TestEnvironment.h"
#include "tasks/UnitGwrap.h"
#include "tools/Deletion.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/CommandLineSafety.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"
#include "util/KeyOnCommandLine.h"
#include "util/PathTextHelpers.h"
#include "util/SplitVolumes.h"
#include "util/UnitDlg.h"

#include <QLineEdit>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int kTextNotSupportedProceed = 657;
constexpr int kTextDangerous = 684;
constexpr int kTextSecureDeleteQuestion = 907;
constexpr int kTextNotImplemented = 1202;
// Besides being an exit code, this is how StartInstance tells its callers that the command check
// said no; BrowseItems ends its loop on it.
constexpr int kRefusedRun = 2;
// Means a program or tool could not be started. Unlike kRefusedRun it does not end the loop in
// BrowseItems, so later items still get their turn.
constexpr int kCannotStart = 127;
const char* const kCrLf = "\r\n";
const char* const kNoItem = "no item given";
const char* const kMissing = "no such file or folder";

MessageDialogs& Dialogs(TFormKivch& form) {
    return *form.windows.FormDlg;
}

// The error_code form of current_path does not throw on a system error: when the current folder
// cannot be read, for example because it was deleted, the result is an empty string.
std::string CurrentFolder() {
    std::error_code ignored;
    return std::filesystem::current_path(ignored).string();
}

// The items of the command line, arguments 2 on, as full paths.
std::vector<std::string> ExpandedItems(const AppState& state) {
    std::vector<std::string> items;
    const std::string folder = CurrentFolder();
    // items[0] is argument 2, so items[i] belongs to state.arguments[i + 2]; BrowseItems relies on
    // this offset to show the item as it was typed.
    for (size_t n = 2; n < state.arguments.size(); ++n)
        items.push_back(ExpandItemPath(state.arguments[n], folder));
    return items;
}

// The n-th archive of a one-shot extraction: the folder-and-archive form names its one archive
// after the folder.
std::string ArchiveToExtract(const AppState& state, const std::vector<std::string>& items,
                             const std::string& destination, size_t n) {
    // An index past the end gives an empty path, which ItemExists rejects, so callers need no
    // range check of their own.
    if (destination != "simple") return n < items.size() ? items[n] : std::string();
    // Here n is not used. With the items "out" and "a.zip" the result is a.zip; with "out" alone
    // it is empty. Argument 3 is tested as typed, before its expansion.
    return state.Argument(3).empty() || items.size() < 2 ? std::string() : items[1];
}

// Whether the item's attributes can be read: a link counts as itself.
bool ItemExists(const std::string& path) {
    // symlink_status does not follow a link, so a link whose target is gone still counts as an
    // item. The empty path is ruled out before the file system is asked.
    std::error_code ignored;
    return !path.empty() && std::filesystem::symlink_status(path, ignored).type() !=
                                std::filesystem::file_type::not_found;
}

// Follows links, unlike ItemExists: a link to a folder is a folder here. A path that cannot be
// examined gives false rather than an exception.
bool IsFolder(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

void ShowOpenLocation(TFormKivch& form, const std::string& path) {
    if (form.browser && form.browser->EditOpenIn)
        SetTextKeepingBytes(form.browser->EditOpenIn, path);
}

// The refused command's warning: text 684, a blank and the command (nothing when it is empty).
void ShowRefusedCommand(TFormKivch& form, const std::string& command) {
    if (!command.empty())
        Dialogs(form).ShowWarningMessage(Text(form, kTextDangerous) + " " + command);
}

} // namespace

namespace {

// The refusal's lines, one a "what", written once a run.
void ReportRefusalLines(TFormKivch& form, const std::vector<std::string>& whats) {
    // The flag lives in the application state, so it also holds between separate calls: a caller
    // with several lines must pass them all in one call, as later calls print nothing. Each text
    // is printed as given, so item names must already have gone through VisibleName.
    StartupFlags& flags = form.state.flags;
    if (flags.RefusalReported) return;
    flags.RefusalReported = true;
    std::string lines;
    for (const std::string& what : whats)
        lines += "tessaro: " + VisibleName(form.state.Argument(1)) + ": " + what + "\n";
    std::fputs(lines.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

void ReportRefusal(TFormKivch& form, const std::string& what) {
    ReportRefusalLines(form, {what});
}

void ReportRefusedItem(TFormKivch& form, const std::string& item, const std::string& why) {
    ReportRefusal(form, VisibleName(item) + ": " + why);
}

namespace {

// A new instance of the program with one switch and one path, not waited for. The command text
// passes the safety check; the instance itself gets the words, never a shell line.
int StartInstance(TFormKivch& form, const std::string& switchWord, const std::string& path) {
    // The same program path goes into the checked text and into the executable, so what the check
    // sees and what is started cannot name different programs.
    const std::string program = ProgramPathForRestart(form.state);
    const std::string command = InstanceCommandText(program, switchWord, path);
    if (IsUnsafeCommandLine(command, form.state.processOptions.metacharacterMode) != 0) {
        ShowRefusedCommand(form, command);
        return kRefusedRun;
    }
    platform::ChildProcess instance;
    instance.executable = program;
    instance.parameters = {switchWord, path};
    instance.output = platform::OutputMode::Discard;
    // The one-shot run goes on to close this program right after the start, and the browsing
    // instance has to stay open past that.
    instance.outlivesProgram = true;
    instance.extraEnvironment = platform::NewInstanceTestEnvironment();
    if (!instance.Start()) {
        Dialogs(form).ShowWarningMessage(command + kCrLf + instance.StartError());
        return kCannotStart;
    }
    return 0;
}

// The run's steps shared by the three browse switches.
void BrowseItems(TFormKivch& form, const std::string& switchWord, bool askUnsupported,
                 bool folderOfFile) {
    // askUnsupported puts a question before a file of no known archive type is opened;
    // folderOfFile opens the folder that holds a file instead of the file. The three public browse
    // functions differ only in these two and the switch word.
    AppState& state = form.state;
    if (state.arguments.size() < 3) {
        ReportRefusal(form, kNoItem);
        state.exitCode = kRefusedRun;
        return;
    }
    int runCode = 0;
    const std::vector<std::string> items = ExpandedItems(state);
    for (size_t i = 0; i < items.size(); ++i) {
        std::string path = items[i];
        if (!ItemExists(path)) {
            ReportRefusedItem(form, path, kMissing);
            runCode = kRefusedRun;
            // A missing item ends the run with code 2, replacing any code gathered so far.
            // Instances started for earlier items stay open.
            break;
        }
        if (askUnsupported && GetArchiveClass(path, true) == kClassNone) {
            const std::string question =
                state.arguments[i + 2] + " " + Text(form, kTextNotSupportedProceed);
            // Only a plain "no" stops the run, and it is no failure: the exit code stays what the
            // earlier items made it, 0 when they all started.
            if (Dialogs(form).AskInfoYesNo(question) == mrNo) break;
        }
        if (folderOfFile && !DirExistsLoose(path)) path = PathBeforeDelimiter(path);
        const int code = StartInstance(form, switchWord, path);
        AddTaskExitCode(runCode, code);
        // A refused command ends the loop, while a failed start (127) only counts towards the exit
        // code and the next item is tried.
        if (code == kRefusedRun) {
            ReportRefusedItem(form, path, "command refused");
            break;
        }
    }
    state.exitCode = runCode;
}

// The list ("list") or test ("test") of one archive by the command its backend's builder makes,
// as the extract page runs it: the Kiv engine's, a compressed file's own list or the list of the
// TAR it holds. An encrypted Kiv archive is asked for its password first. 0 when it ran, 1
// (code 2) when nothing could be built for it.
int CheckByBuilder(TFormKivch& form, const std::string& archive, const std::string& backend,
                   const std::string& mode, int& code) {
    // A Kiv archive comes here from ListOrTestOne before that function's own encryption step,
    // which is why the password is asked for here and for this backend alone.
    AppState& state = form.state;
    // An encrypted archive is asked for its password first, as a 7z is.
    if (backend == "UNKIV" && DetectEncryption(form, archive, "closed") == 2) {
        ReportRefusedItem(form, archive, "no password given");
        code = kRefusedRun;
        return 1;
    }
    uint64_t size = 0;
    // A size that cannot be found out becomes 0, so the launcher never keeps the total of the
    // archive handled before.
    if (GetArchiveSetSize(archive, size) != 0) size = 0;
    state.launcher.TotalBytes = int64_t(size);
    state.BackendKey = backend;
    state.launcher.FromCommandLine = true;
    code = RunArchiveCheck(form, archive, backend, mode, "all");
    // Both shared values are put back before the code is looked at, so a check that could not be
    // built leaves them in the same state as one that ran.
    state.launcher.FromCommandLine = false;
    state.BackendKey = "FILEBROWSER";
    if (code >= 0) return 0;
    ReportRefusedItem(form, archive, mode == "list" ? "not listed" : "command refused");
    // The negative "nothing ran" value is replaced here, so it never reaches AddTaskExitCode or
    // the program's exit code.
    code = kRefusedRun;
    return 1;
}

// A compressed file lists what its extraction gives: the TAR inside (name.tar.zst, .tgz), or its
// tool's own list of its stream.
bool ListedByItsBuilder(uint16_t kind, const std::string& archive) {
    return kind == kClassBrotli || kind == kClassZstd || kind == kClassLzip ||
           extract::IsSingleStreamTar(archive);
}

// A compressed TAR is tested as its extraction reads it, the TAR inside read whole: its
// builder makes that test, as it makes the list.
bool TestedByItsBuilder(uint16_t kind, const std::string& archive) {
    // Narrower than the rule for lists: a compressed file that is not read through a staged TAR is
    // still listed by its builder, but its test goes on to BuildListOrTestCommand.
    return ListedByItsBuilder(kind, archive) && extract::ReadsThroughStagedTar(archive);
}

// The list or test task of one archive: 0 and code set when a task ran, 1 when the archive was
// skipped (its password prompt cancelled), -1 when the run ends.
int ListOrTestOne(TFormKivch& form, const std::string& archive, const std::string& mode,
                  int& code) {
    // The checks run from cheap to costly and end in one of two ways: CheckByBuilder, or a command
    // made by BuildListOrTestCommand. The caller must set code to kRefusedRun first, since several
    // early returns leave it untouched and count on that value.
    AppState& state = form.state;
    const Settings& settings = state.settings;
    if (const std::string refusal = RefusalOfNonArchiveFile(archive); !refusal.empty()) {
        Dialogs(form).ShowWarningMessage(refusal);
        ReportRefusedItem(form, archive, "not an archive");
        code = kRefusedRun;
        // Returning 1 skips just this file. The unsupported formats further down return -1
        // instead, which also gives up the archives after this one.
        return 1;
    }
    LauncherState& launcher = state.launcher;
    launcher.CallerTitle = archive;

    ListOrTestRequest request;
    request.archive = archive;
    request.mode = mode;
    request.archiveClass = ArchiveClassOfFile(archive, true);
    request.tools.BinFolder = state.folders.BinFolder;
    request.tools.ProgramFolder = state.folders.ProgramFolder;
    request.tools.UseSystem7z = settings.UseSystem7z;
    request.tools.SevenZipAlias = settings.SevenZipAlias;
    request.forceConsolePassword = settings.ConsolePassword;
    request.nonVerbose7zLog = settings.SevenZipQuietLog;
    request.excludeEmptyFolders = settings.SevenZipExcludeEmptyFolders;
    request.sevenZipSyntaxTag = "last";
    SetSevenZipSyntaxTag(settings.SevenZipSyntaxLevel, request.sevenZipSyntaxTag);
    // Every branch below goes by this one classification, so the file is not classified a second
    // time and the branches cannot disagree about it.
    const uint16_t kind = request.archiveClass;
    if (kind == kClassKiv)
        return CheckByBuilder(form, archive, "UNKIV", mode == "t" ? "test" : "list", code);
    // A RAR file named otherwise goes on as one: its check below says what can be done with it.
    if (kind == kClassNone || kind == kClassPaq || kind == kClassQuadBalzBcm ||
        kind == kClassLpaq) {
        Dialogs(form).ShowWarningMessage(
            NotImplementedWarning(archive, Text(form, kTextNotImplemented)));
        ReportRefusedItem(form, archive, "format not supported for this task");
        return -1;
    }

    listing::BackendChoiceTexts choiceTexts;
    if (kind == kClassAce) {
        if (!ToolExists(ResolveBundledTool(request.tools, "unace", "unace"))) {
            // No restart from a run that must leave the user's files alone: the run ends here.
            Dialogs(form).ShowInfoMessage(
                settings.FreeSoftwareMode > 0
                    ? listing::ComplianceRefusalText("ACE", settings.FreeSoftwareMode, choiceTexts)
                    : "Tessaro UNACE " + choiceTexts.pluginMissing);
            // A missing tool is reported as 127, replacing the 2 that the caller had put there.
            code = kCannotStart;
            return -1;
        }
    }
    // zpaq reads "*" and "?" in an archive's name as the number of a part, with no literal mode.
    if (kind == kClassZpaq && HoldsWildcard(archive)) {
        Dialogs(form).ShowWarningMessage(Text(form, 683) + " " + VisibleName(archive));
        ReportRefusedItem(form, archive, "invalid name");
        code = kRefusedRun;
        return -1;
    }
    // Only an archive without the zpaq signature is held back. The same signature test fills
    // request.plainZpaq further down, so an archive that shows it goes on even when passwords are
    // to be typed in the console.
    if (kind == kClassZpaq && settings.ConsolePassword == 1 &&
        DetectTypeBySignature(archive) != ".zpaq/ZPAQ") {
        Dialogs(form).ShowWarningMessage(kZpaqAsksNoPasswordText);
        ReportRefusedItem(form, archive, "zpaq cannot ask for a password");
        code = kRefusedRun;
        return -1;
    }
    // Kiv and the unsupported classes have already returned, so naming the formats with tools of
    // their own is enough: whatever is left is handled in the 7z way.
    const bool sevenZipRow = kind != kClassAce && kind != kClassArc && kind != kClassZpaq &&
                             kind != kClassBrotli && kind != kClassZstd && kind != kClassLzip;
    if (sevenZipRow) {
        // Mode 2 turns down RAR here, while any mode above 0 only changes the text shown when the
        // ACE tool is absent. The code is left alone, so the run ends with the caller's 2.
        if (settings.FreeSoftwareMode == 2 && listing::IsRarExtension(archive) == 1) {
            Dialogs(form).ShowWarningMessage(
                listing::ComplianceRefusalText("RAR", settings.FreeSoftwareMode, choiceTexts));
            return -1;
        }
        listing::UnrarChoice choice;
        choice.sevenZipListsRar5 = settings.SevenZipUnrar5;
        choice.compliance = settings.FreeSoftwareMode;
        choice.pluginExists = ToolExists(ResolveUnrar(request.tools));
        // The lambda holds the form by reference. That is sound because choice is local to this
        // block and the form outlives it.
        choice.showInfo = [&form](const std::string& text) { Dialogs(form).ShowInfoMessage(text); };
        listing::BackendChoiceState backendState;
        request.rar5WithPlugin = listing::IsRar5WithPlugin(archive, choice, backendState) == 1;
        uint64_t size = 0;
        if (GetArchiveSetSize(archive, size) != 0) size = 0;
        launcher.TotalBytes = int64_t(size);
    }
    // ACE, Brotli, Zstandard and lzip files skip the probe and count as not encrypted. It has to
    // run before the builder branches below, so that a .tgz, which is in the 7z group, has been
    // probed by then.
    const int encryption = sevenZipRow || kind == kClassArc || kind == kClassZpaq
                               ? DetectEncryption(form, archive, "closed")
                               : 0;
    // Result 2 means that no password was given, and 4 that the archive could not be read. Either
    // way only this archive is skipped, and the run goes on with the next one and code 2.
    if (encryption == 2 || encryption == 4) {
        ReportRefusedItem(form, archive,
                          encryption == 2                    ? "no password given"
                          : RarUnreadableHere(form, archive) ? "RAR archives cannot be read on "
                                                               "this system"
                                                             : "damaged or incomplete archive");
        code = kRefusedRun;
        return 1;
    }
    // The modes here are the letters "l" and "t", while CheckByBuilder expects the words "list"
    // and "test", so each call passes the word.
    if (mode == "l" && ListedByItsBuilder(kind, archive)) {
        std::string backend;
        listing::BackendChoiceState choice;
        listing::GetBackendForPath(archive, backend, choice);
        return CheckByBuilder(form, archive, backend, "list", code);
    }
    if (mode == "t" && TestedByItsBuilder(kind, archive)) {
        std::string backend;
        listing::BackendChoiceState choice;
        listing::GetBackendForPath(archive, backend, choice);
        return CheckByBuilder(form, archive, backend, "test", code);
    }
    std::string password;
    // When no password can be read the run ends with -1; code still holds the caller's 2, which
    // becomes this archive's result.
    if (!extract::ReadPassword(ExtractInputsFromForm(form, archive), password)) return -1;
    // An empty password is swapped for a fixed placeholder, so the command builder always has some
    // text to work with.
    request.password = password.empty() ? listing::kNoPasswordPlaceholder : password;
    request.plainZpaq = DetectTypeBySignature(archive) == ".zpaq/ZPAQ";

    ListOrTestCommand built;
    BuildListOrTestCommand(request, built);
    // The command is built by now and neither copy is read again, so both are overwritten at their
    // full length. The command and the standard input text may still carry the password and are
    // overwritten once the task is over.
    password.assign(password.size(), '\0');
    request.password.assign(request.password.size(), '\0');
    state.BackendKey = built.backendKey;
    launcher.OperationWord = built.operationWord;
    launcher.ArchiverStdinText = built.stdinText;
    launcher.StdinOnce = false;
    launcher.ForceConsole = built.ownConsole;
    launcher.FromCommandLine = true;
    code = RunTask(form, built.command, extract::MakeJobId(built.backendKey),
                   PathBeforeDelimiter(archive));
    // A refused command still returns 0 from this function, so the following archives are handled;
    // only the exit code tells of it.
    if (code < 0) {
        ReportRefusedItem(form, archive, "command refused");
        code = kRefusedRun;
    }
    launcher.FromCommandLine = false;
    launcher.ForceConsole = false;
    // Overwritten first and cleared second, because clear() alone sets the length to 0 and need
    // not touch the bytes. The text must be gone before the next archive, as the launcher is
    // shared by all tasks of the run.
    launcher.ArchiverStdinText.assign(launcher.ArchiverStdinText.size(), '\0');
    launcher.ArchiverStdinText.clear();
    built.command.assign(built.command.size(), '\0');
    state.BackendKey = "FILEBROWSER";
    return 0;
}

} // namespace

int StartProgramInstance(TFormKivch& form, const std::string& switchWord, const std::string& path) {
    return StartInstance(form, switchWord, path);
}

void ExtractFromCommandLine(TFormKivch& form, const std::string& destination,
                            const std::string& folderRule, const std::string& deleteAfterRule) {
    AppState& state = form.state;
    if (state.arguments.size() < 3) {
        ReportRefusal(form, kNoItem);
        state.exitCode = kRefusedRun;
        return;
    }
    extract::ExtractJobOptions options = ExtractJobOptionsFromForm(form);
    // A one-shot extraction writes below the folder it is given, whatever zpaq's option says.
    options.zpaqAbsolutePaths = false;
    // "smart" sets both options, "newfolder" sets the first and turns the second off, and an empty
    // rule leaves removeRedundantFolder as the form has it.
    options.newFolderPerArchive = !folderRule.empty();
    if (options.newFolderPerArchive) options.removeRedundantFolder = folderRule == "smart";
    // Both sides must agree: the switch has to carry "complete" and the user's setting has to be
    // 1. With "ignore" the sources stay, whatever the setting says.
    const bool deleteAfter =
        deleteAfterRule == "complete" && state.settings.DeleteAfterExtraction == 1;

    // The whole run is one task: a question its starts raise is asked once.
    const platform::StartQuestionTask task;
    const std::vector<std::string> items = ExpandedItems(state);
    // The folder-and-archive form extracts its one archive once; further items are not read.
    const size_t count = destination == "simple" ? 1 : items.size();
    int runCode = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string archive = ArchiveToExtract(state, items, destination, i);
        if (!ItemExists(archive)) {
            if (archive.empty())
                ReportRefusal(form, kNoItem);
            else
                ReportRefusedItem(form, archive, kMissing);
            runCode = kRefusedRun;
            break;
        }
        ShowOpenLocation(form, archive);
        std::string output;
        if (destination == "simple") {
            output = items[0].empty() ? PathBeforeDelimiter(archive) : items[0];
            std::error_code ignored;
            // Parent folders are made too. A failure is not handled here because
            // EnsureWritableOutput below decides whether the folder can be used.
            std::filesystem::create_directories(output, ignored);
        } else if (destination == "askto") {
            if (ArchiveClassOfFile(archive, true) == kClassNone) {
                // Nothing is extracted from a file of no archive type: said so, and it is opened
                // in a browsing instance when the user wants it. It is never deleted.
                ReportRefusedItem(form, archive, "not an archive of a supported type");
                const std::string question =
                    VisibleName(archive) + " " + Text(form, kTextNotSupportedProceed);
                if (Dialogs(form).AskInfoYesNo(question) == mrYes &&
                    StartInstance(form, "-ext2open", archive) == kRefusedRun)
                    ReportRefusedItem(form, archive, "command refused");
                // Set whatever the answer was: opening the file in a browsing instance does not
                // count as extracting it, so the run ends with 2 even after a "yes".
                runCode = kRefusedRun;
                break;
            }
            // This is inside the loop, so a run over three archives asks for a folder three times,
            // each time starting from the desktop.
            FileDialogRequest request;
            request.title = DesignedDialogTitle(form, "SelectDirectoryDialog1");
            request.folder = state.settings.DesktopPath;
            output = AskFolder(&form, request);
            // A cancelled dialog ends the run: that archive and every later one is named, none
            // is left behind silently.
            if (output.empty()) {
                // The lines are gathered first because only one call to ReportRefusalLines prints.
                // When the dialog is cancelled at the second of three archives, i is 1 and the
                // lines name the second and the third.
                std::vector<std::string> left;
                for (size_t n = i; n < count; ++n)
                    left.push_back(VisibleName(ArchiveToExtract(state, items, destination, n)) +
                                   ": no output folder chosen");
                ReportRefusalLines(form, left);
                runCode = kRefusedRun;
                break;
            }
        } else {
            output = PathBeforeDelimiter(archive);
        }
        if (!EnsureWritableOutput(form, output)) {
            ReportRefusedItem(form, output, "no writable output folder");
            runCode = kRefusedRun;
            break;
        }
        AddTrailingBackslash(output);

        state.launcher.FromCommandLine = true;
        // Each archive is a job of its own with the same options, so its result is known before
        // the next archive is looked at.
        const extract::ExtractJobResult result = RunExtractJob(form, {archive}, output, options);
        state.launcher.FromCommandLine = false;
        for (const extract::ArchiveOutcome& outcome : result.archives) {
            // A failure that brings a positive code, say 8, counts as 8 and gets no line here. One
            // with 0 or less has no usable code, so it is named on standard error and counts as 2.
            if (!outcome.succeeded && outcome.FailureCode() <= 0)
                ReportRefusedItem(form, archive, "not extracted");
            AddTaskExitCode(runCode, outcome.succeeded           ? 0
                                     : outcome.FailureCode() > 0 ? outcome.FailureCode()
                                                                 : kRefusedRun);
        }
        // Deletion follows each archive's own job, so a failure later in the run does not undo the
        // deletions already made.
        if (deleteAfter) DeleteSourcesAfterExtraction(form, result);
    }
    // The loop is left by break and never by return, so this is reached after a refusal too, and a
    // probe that no extraction picked up does not linger.
    DropEncryptionProbeAhead(form);
    state.exitCode = runCode;
}

void StartProbeAheadOfExtraction(TFormKivch& form) {
    const AppState& state = form.state;
    const std::optional<OneShotSwitch> found = FindOneShotSwitch(state.Argument(1));
    // A folder asked for first may never be given: nothing is read before it is.
    if (!found || found->kind != OneShotKind::Extract ||
        std::string(found->destination) == "askto" || state.arguments.size() < 3)
        return;
    // Uses the same choice as the extraction with index 0, so the probe reads the very archive
    // that will be extracted first. A missing one starts no probe and is left for the extraction
    // to report.
    const std::string archive =
        ArchiveToExtract(state, ExpandedItems(state), found->destination, 0);
    if (ItemExists(archive)) StartEncryptionProbeAhead(form, archive);
}

void ListOrTestFromCommandLine(TFormKivch& form, const std::string& mode) {
    AppState& state = form.state;
    if (state.arguments.size() < 3) {
        ReportRefusal(form, kNoItem);
        state.exitCode = kRefusedRun;
        return;
    }
    const platform::StartQuestionTask task;
    int runCode = 0;
    for (const std::string& archive : ExpandedItems(state)) {
        if (!ItemExists(archive)) {
            ReportRefusedItem(form, archive, kMissing);
            runCode = kRefusedRun;
            // A missing archive ends the whole run, while ListOrTestOne can skip an existing file
            // it cannot handle and let the next one go on.
            break;
        }
        // Preset to 2 because ListOrTestOne may return without setting it, for example for an
        // unsupported format.
        int code = kRefusedRun;
        const int outcome = ListOrTestOne(form, archive, mode, code);
        // Added before the outcome is tested, so the archive that ends the run still counts in the
        // exit code.
        AddTaskExitCode(runCode, code);
        if (outcome < 0) break;
    }
    state.exitCode = runCode;
}

// A file is handed on as itself, after a question when its type is not a known archive type.
void BrowseArchivesFromCommandLine(TFormKivch& form) {
    BrowseItems(form, "-ext2open", true, false);
}

// Asks nothing: the different switch word already says that the file is to be treated as an
// archive.
void BrowseAsArchiveFromCommandLine(TFormKivch& form) {
    BrowseItems(form, "-ext2openasarchive", false, false);
}

// Uses the same switch word as browsing an archive, but a file is first replaced by its folder, so
// the question about unsupported types is not needed.
void BrowsePathFromCommandLine(TFormKivch& form) {
    BrowseItems(form, "-ext2open", false, true);
}

void CommandPromptFromCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    if (state.arguments.size() < 3) {
        ReportRefusal(form, kNoItem);
        state.exitCode = kRefusedRun;
        return;
    }
    int runCode = 0;
    for (const std::string& item : ExpandedItems(state)) {
        if (!ItemExists(item)) {
            ReportRefusedItem(form, item, kMissing);
            runCode = kRefusedRun;
            break;
        }
        const std::string folder = DirExistsLoose(item) ? item : PathBeforeDelimiter(item);
        // An item without a folder part is passed over and leaves the exit code as it is.
        if (folder.empty()) continue;
        // A prompt that does not open counts as 127, and the remaining items are still tried.
        AddTaskExitCode(runCode, OpenCommandPromptAt(form, folder) ? 0 : kCannotStart);
    }
    state.exitCode = runCode;
}

void WipeFromCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    // Only the items that exist, in argument order: a wipe cannot be undone, so a name that does
    // not exist never stands in for one that does.
    std::vector<std::string> existing;
    const std::vector<std::string> items = ExpandedItems(state);
    for (const std::string& item : items)
        if (ItemExists(item)) existing.push_back(item);
    if (existing.empty()) {
        if (items.empty())
            ReportRefusal(form, kNoItem);
        else
            ReportRefusedItem(form, items.front(), kMissing);
        state.exitCode = kRefusedRun;
        return;
    }
    // Anything but a clear "yes", including a closed dialog, wipes nothing. Declining is the
    // user's choice and not an error, hence exit code 0.
    if (Dialogs(form).AskWarningYesNo(Text(form, kTextSecureDeleteQuestion)) != mrYes) {
        state.exitCode = 0;
        return;
    }
    DeletionContext context(state.folders, state.processOptions, Dialogs(form), state.language);
    context.wipeLevel = state.settings.EraseLevel;
    context.desktopKind = state.system.desktopKind;
    std::string list;
    // The full list is built before the engine is started, so one refused path ends the run with
    // nothing wiped at all.
    for (const std::string& item : existing)
        if (!AppendEnginePath(context, item, list)) {
            ReportRefusedItem(form, item, "refused");
            state.exitCode = kRefusedRun;
            return;
        }
    const std::string command =
        EngineCommand(context) + " WIPE " + WipeLevelWord(context.wipeLevel) + " " + list;
    const int code = RunEngineCommand(context, command, true);
    if (code < 0) ReportRefusal(form, "command refused");
    // A negative value means that the engine did not run and becomes 2; otherwise the engine's own
    // code is passed on, which is possible because this call waits for it.
    state.exitCode = code < 0 ? kRefusedRun : code;
}

void CompareFromCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    const std::vector<std::string> items = ExpandedItems(state);
    bool anyExists = false;
    for (const std::string& item : items)
        anyExists = anyExists || ItemExists(item);
    // One existing item among all those given is enough to get past this point; whether the first
    // two can be compared is settled by the command check below.
    if (!anyExists) {
        if (items.empty())
            ReportRefusal(form, kNoItem);
        else
            ReportRefusedItem(form, items.front(), kMissing);
        state.exitCode = kRefusedRun;
        return;
    }
    // Two items are compared: the first one missing is named when the command is refused.
    std::string missing;
    // Stops at the first absent one of the two. With a single existing item, the second pass
    // leaves missing empty, which is why the messages below test the number of items first.
    for (size_t n = 0; n < 2 && missing.empty(); ++n)
        if (n >= items.size() || !ItemExists(items[n]))
            missing = n < items.size() ? items[n] : std::string();
    DeletionContext context(state.folders, state.processOptions, Dialogs(form), state.language);
    context.desktopKind = state.system.desktopKind;
    // A missing second item guards to the rejected name, so the check refuses the command.
    std::string list;
    for (size_t n = 0; n < 2; ++n)
        list += QuoteForCommandLine(GuardFileName(n < items.size() ? items[n] : std::string(),
                                                  context.desktopKind)) +
                " ";
    const int code = RunEngineCommand(context, EngineCommand(context) + " COMPARE " + list, false);
    if (code < 0) {
        if (items.size() < 2)
            ReportRefusal(form, "a second item is needed");
        else if (!missing.empty())
            ReportRefusedItem(form, missing, kMissing);
        else
            ReportRefusal(form, "command refused");
    }
    // The comparison is not waited for, so 0 says only that it was started and nothing about what
    // it found.
    state.exitCode = code < 0 ? kRefusedRun : 0;
}

bool ArchiveFromCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    const std::string word = AsciiLowerCase(state.Argument(1));
    if (word != "-add2preset" && word != "-add2custom") return false;
    Verbs(form).SetMainPage("archive");
    std::vector<std::string> paths;
    const std::vector<std::string> items = ExpandedItems(state);
    // Starts at 1 because items[0] is argument 2, the preset name or settings file; the things to
    // archive begin at argument 3.
    for (size_t n = 1; n < items.size(); ++n) {
        std::string path = items[n];
        // Missing items are left out without a message and the rest are still added, unlike the
        // one-shot runs, which refuse.
        if (!ItemExists(path)) continue;
        if (IsFolder(path)) AddTrailingBackslash(path);
        paths.push_back(path);
    }
    if (!paths.empty()) AddPathsToAddList(form, paths);
    // With these flags off, the format and settings loaded for this job are not kept as the user's
    // own choices when the window closes.
    state.flags.InteractiveSession = false;
    state.flags.RememberFormatChoice = false;
    state.flags.SaveStateOnClose = false;
    // Taken as typed and not from the expanded items, since a preset is a bare name and a full
    // path would fail the check for slashes below.
    std::string name = state.Argument(2);
    if (word == "-add2preset") {
        // A preset is a name inside the presets folder, never a path out of it.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return true;
        // The name "fast" becomes presets/fast.txt below the share folder.
        name = state.folders.ShareFolder + "presets/" + name + ".txt";
    }
    std::error_code ignored;
    // Without such a file the page keeps its current settings. The items are already in the list,
    // and the result is still true because the switch was recognised.
    if (!name.empty() && std::filesystem::is_regular_file(name, ignored))
        LoadCompressionSettingsFile(form, name);
    return true;
}

bool RunOneShotSwitch(TFormKivch& form) {
    AppState& state = form.state;
    const std::optional<OneShotSwitch> found = FindOneShotSwitch(state.Argument(1));
    // Nothing has been changed up to here, so after false the caller can go on with a normal
    // start.
    if (!found) return false;
    if (HidesMainWindow(found->kind)) {
        form.setWindowState(form.windowState() | Qt::WindowMinimized);
        form.setVisible(false);
    }
    // Reset before the task is chosen: a refusal flag left set would silence this run's report,
    // and an old exit code would stand for a task that sets none.
    state.flags.InteractiveSession = false;
    state.flags.RefusalReported = false;
    state.exitCode = 0;
    switch (found->kind) {
    case OneShotKind::Extract:
        ExtractFromCommandLine(form, found->destination, found->folderRule, found->deleteAfterRule);
        break;
    case OneShotKind::Wipe:
        WipeFromCommandLine(form);
        break;
    case OneShotKind::Compare:
        CompareFromCommandLine(form);
        break;
    case OneShotKind::List:
        ListOrTestFromCommandLine(form, "l");
        break;
    case OneShotKind::Test:
        ListOrTestFromCommandLine(form, "t");
        break;
    case OneShotKind::Browse:
        BrowseArchivesFromCommandLine(form);
        break;
    case OneShotKind::BrowseAsArchive:
        BrowseAsArchiveFromCommandLine(form);
        break;
    case OneShotKind::BrowsePath:
        BrowsePathFromCommandLine(form);
        break;
    case OneShotKind::CommandPrompt:
        CommandPromptFromCommandLine(form);
        break;
    case OneShotKind::Comment:
        // The comment switches read their own word from the arguments.
        state.arguments[1] = found->word;
        SetCommentFromCommandLine(form);
        break;
    case OneShotKind::Language:
        // Closes the window itself, saving conf.txt with the new language.
        SetLanguage(form, state.Argument(2));
        // This case returns at once, because going on to the common ending would ask for the
        // window to be closed a second time.
        state.flags.MainWindowActive = false;
        return true;
    case OneShotKind::Reset:
        RestoreDefaultsAndRestart(form);
        break;
    case OneShotKind::TotalReset:
        RestoreDefaultsAndClose(form);
        break;
    }
    // Reached by every kind except the language switch, and only after the task's function has
    // returned, so an exit code set by the task is in place before the window closes.
    Verbs(form).CloseMainForm();
    state.flags.MainWindowActive = false;
    return true;
}
