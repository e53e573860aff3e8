#include "app/jobpages/ArchivePasswords.h"

#include "app/browser/ToolbarWindow.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowDesign.h"
#include "app/jobpages/KeyExposureQuestion.h"
#include "app/jobpages/TaskOptions.h"
#include "config/CustomWorkFolder.h"
#include "crypto/Sha256.h"
#include "extract/ExtractDispatch.h"
#include "listing/BackendChoice.h"
#include "listing/EncryptionProbe.h"
#include "listing/ListingRunner.h"
#include "listing/OpenErrors.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "platform/StartQuestion.h"
#include "tasks/TaskLauncher.h"
#include "tasks/TaskReport.h"
#include "util/ByteTexts.h"
#include "util/CommandLineSafety.h"
#include "util/FileDigests.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"
#include "util/KeyOnCommandLine.h"
#include "util/PathTextHelpers.h"
#include "util/SmallHelpers.h"
#include "util/SmallWindowParts.h"
#include "util/ToolErrorLines.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>

namespace {

constexpr int kTextNone = 771;
constexpr int kTextUnreadable = 616;
constexpr int kTextTryPassword = 615;
constexpr int kTextPathTooLong = 608;
constexpr int kTextMismatch = 757;
constexpr int kTextProvidePassword = 847;
constexpr int kTextKeyfileUnreadable = 1027;
constexpr int kTextQuoteInPassword = 748;
constexpr int kTextDangerous = 684;
constexpr int kTextCannotAccessUnit = 648;
constexpr int kTextSelfExtracting = 1184;
constexpr int kTextNoMatch = 1073;
constexpr int kTextPossibleSolutions = 667;
constexpr size_t kLongestKeyfilePath = 16383;
constexpr int kTextCannotList = 850;
constexpr size_t kToolWordLines = 12;

std::string Text(const TFormKivch& form, int number) {
    return LauncherText(form.state.language, number);
}

std::string S(const QString& text) {
    return text.toStdString();
}

bool ForceTyping(const TFormKivch& form) {
    return form.state.settings.ConsolePassword == 1;
}

// An encrypted Kiv archive asked for from the command line: an empty password is no answer.
bool EncryptionRequested(const TFormKivch& form) {
    return form.state.archiveJob.EncryptionRequested && !ForceTyping(form) &&
           form.state.options.controls.ItemText("cbType") == "KIV";
}

bool PasswordFieldsEmpty(const TFormKivch& form) {
    return !PasswordGiven(form);
}

// Masked or shown in clear; the confirmation follows the mode.
void ApplyClearLook(TFormPW& pw, bool clear) {
    pw.EditPWpass->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
    const bool confirmation = !clear && !pw.values.OpenMode;
    pw.EditPWconfirm->setVisible(confirmation);
    pw.LabelPWconfirm->setVisible(confirmation);
}

// The last lines the tool wrote on its error output, without blank lines.
std::string ToolWords(const std::string& errors) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i <= errors.size(); ++i) {
        const char c = i < errors.size() ? errors[i] : '\n';
        if (c != '\n' && c != '\r' && c != '\b') {
            line += c;
            continue;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) lines.push_back(line.substr(first));
        line.clear();
    }
    if (lines.size() > kToolWordLines) lines.erase(lines.begin(), lines.end() - kToolWordLines);
    std::string words;
    for (const std::string& kept : lines)
        words += (words.empty() ? "" : "\r\n") + kept;
    return words;
}

std::string OpenLocation(TFormKivch& form) {
    return form.browser && form.browser->EditOpenIn ? TextBytes(form.browser->EditOpenIn) : "";
}

// After an opening that failed: the password fields emptied, and the browser back where it was.
void ForgetPasswordAndGoBack(TFormKivch& form, const std::string& archive) {
    AppState& state = form.state;
    // The next try asks for the password again.
    ForgetPassword(form);
    // The browser goes back to what it showed before, once this opening has ended.
    const std::string before = state.archiveBrowser.browse.locationBeforeOpening;
    if (before.empty() || before == archive) return;
    QPointer<TFormKivch> window(&form);
    QTimer::singleShot(0, &form, [window, before] {
        if (window) OpenArchiveOrFolder(window->state, before);
    });
}

// What 7-Zip says when it opens the archive with the password of the password window.
std::string SevenZipWordsOn(TFormKivch& form, const std::string& archive) {
    AppState& state = form.state;
    ToolLocations tools = state.archiveBrowser.tools;
    tools.BinFolder = state.folders.BinFolder;
    tools.ProgramFolder = state.folders.ProgramFolder;
    tools.UseSystem7z = state.settings.UseSystem7z;
    tools.SevenZipAlias = state.settings.SevenZipAlias;
    return listing::SevenZipOpenErrors(tools, archive, form.windows.FormPW->Password());
}

} // namespace

extract::ExtractInputs ExtractInputsFromForm(TFormKivch& form, const std::string& archive) {
    AppState& state = form.state;
    const Settings& settings = state.settings;
    extract::ExtractInputs in;
    in.archive = archive;
    in.openArchive = OpenLocation(form);
    in.backendKey = state.BackendKey;
    const std::string& stream = state.listingState.tarReadAsStream;
    in.readsTarStream = !stream.empty() && archive == stream;
    in.tools.BinFolder = state.folders.BinFolder;
    in.tools.ProgramFolder = state.folders.ProgramFolder;
    in.tools.UseSystem7z = settings.UseSystem7z;
    in.tools.SevenZipAlias = settings.SevenZipAlias;
    in.consoleInterface = settings.ConsoleInterfaceModeActive;
    in.processMode = state.processOptions.startMode;
    in.forceConsolePassword = settings.ConsolePassword == 1;
    in.limitKeyfileSize = settings.KeyfileSizeLimit == 1;
    in.workingDirectory = settings.WorkingDirectoryMode;
    in.zpaqFullPaths = settings.ZpaqFullPaths == 1;
    in.outputFolder = state.folders.WorkFolder;
    in.password = form.windows.FormPW->Password();
    in.keyfile = form.windows.FormPW->Keyfile();
    const listing::ListingGrid& grid = state.listing.StringGridList;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        extract::ListingEntry entry;
        entry.archivePath = grid.Cell(row, 12);
        entry.isFolder = grid.Cell(row, 2) == grid.FolderText();
        entry.marked = grid.Cell(row, 16) == "1";
        in.listing.push_back(std::move(entry));
    }
    if (form.browser && form.browser->ListViewBrowser) {
        const int current = form.browser->ListViewBrowser->currentIndex().row();
        in.focusedRow = current >= 0 && size_t(current) < in.listing.size() ? current : -1;
    }
    MessageDialogs* dialogs = form.windows.FormDlg;
    in.hooks.showWarning = [dialogs](const std::string& text) {
        dialogs->ShowWarningMessage(text);
    };
    in.hooks.showError = [dialogs](const std::string& text) { dialogs->ShowErrorMessage(text); };
    in.hooks.askYesNo = [dialogs](const std::string& text) {
        return dialogs->AskWarningYesNo(text) == mrYes;
    };
    const LanguageState* language = &state.language;
    in.hooks.text = [language](int number) { return LauncherText(*language, number); };
    return in;
}

extract::ExtractInputs ExtractPageInputs(TFormKivch& form, const std::string& archive) {
    extract::ExtractInputs in = ExtractInputsFromForm(form, archive);
    const Settings& settings = form.state.settings;
    in.extractAction = settings.SevenZipAltAction;
    in.overwritePolicy = settings.SevenZipOverwritePolicy;
    in.zpaqAllRevisions = settings.ZpaqExtractOption[1] == 1;
    in.overwriteSingleStream = settings.ZpaqExtractOption[3] == 1;
    return in;
}

namespace {

// False when the password is typed in the tool's console or the settings turn the test off.
bool EncryptionTestAsked(TFormKivch& form) {
    return !ForceTyping(form) && form.state.settings.SkipEncryptionTest != 1;
}

// The backend whose quiet listing answers for the archive; empty when its type has none.
std::string ProbeBackendOf(const std::string& archive) {
    std::string backend;
    listing::BackendChoiceState choice;
    listing::GetBackendForPath(archive, backend, choice);
    // A self-extracting archive is asked as the 7z it holds.
    if (backend == "UN7Z" && listing::IsSelfExtractingCandidate(archive)) return backend;
    if (backend != "UN7Z" && backend != "UNARC" && backend != "UNZPAQ" && backend != "UNKIV")
        return {};
    if (!listing::IsEncryptionFormat(archive) || listing::IsEmptyArchiveFile(archive)) return {};
    return backend;
}

// zpaq takes a key only on its command line: the question about that comes before the first run
// of the task, where a Cancel is said as the Cancel of the password prompt. False on Cancel.
bool ZpaqKeyMayShow(TFormKivch& form, const std::string& archive) {
    if (PasswordFieldsEmpty(form)) return true;
    const std::string key = form.windows.FormPW->Password().empty() ? "<keyfile>" : "<password>";
    return platform::StartAllowed({"zpaq", "x", archive, "-key", key});
}

// The probe's command for the archive; false when none can be built or the line is refused
// (then said so when warn).
bool BuildProbeCommand(TFormKivch& form, const std::string& archive, const std::string& backend,
                       bool warn, extract::ExtractResult& out) {
    extract::ExtractInputs in = ExtractInputsFromForm(form, archive);
    in.backendKey = backend;
    in.openArchive = archive;
    in.browserPageShown = false;
    const int built = extract::BuildExtractCommand(in, "info", "all", false, out);
    if (!out.ListFile.empty()) std::filesystem::remove(out.ListFile);
    if (built != 0 || out.Cmd.empty()) return false;
    if (IsUnsafeCommandLine(out.Cmd, form.state.processOptions.metacharacterMode) != 0) {
        if (warn)
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextDangerous) + " " +
                                                     MaskPasswordArgs(out.Cmd));
        return false;
    }
    return true;
}

listing::ProbeHooks ProbeHooksFor(TFormKivch& form, const std::string& backend,
                                  const std::string& toolLabel) {
    listing::ProbeHooks hooks;
    hooks.processEvents = [&form] {
        if (form.isVisible()) QApplication::processEvents();
    };
    // The busy state's stop ends the probe as it ends a listing.
    hooks.stopRequested = [&form] {
        return form.state.browserView.InBusyState && form.state.browserView.CancelScan.load();
    };
    // Only the flag is asked: a 7z archive's own block answers before its entries are listed.
    if (backend == "UN7Z" && toolLabel != "unrar5")
        hooks.answered = listing::SevenZipArchiveBlockAnswers;
    return hooks;
}

} // namespace

struct EncryptionProbeAhead {
    std::string archive;
    std::string backend;
    std::string toolLabel;
    platform::ChildProcess child;
    ~EncryptionProbeAhead() {
        if (child.Running()) child.Terminate(100);
    }
};

void StartEncryptionProbeAhead(TFormKivch& form, const std::string& archive) {
    AppState& state = form.state;
    state.encryptionProbeAhead.reset();
    if (!EncryptionTestAsked(form)) return;
    const std::string backend = ProbeBackendOf(archive);
    // The answers of zpaq and Kiv are in the archive's first bytes.
    if (backend.empty() || backend == "UNZPAQ" || backend == "UNKIV") return;
    extract::ExtractResult out;
    // A refused line is said when the question itself is asked.
    if (!BuildProbeCommand(form, archive, backend, false, out)) return;
    auto ahead = std::make_shared<EncryptionProbeAhead>();
    ahead->archive = archive;
    ahead->backend = backend;
    ahead->toolLabel = out.ToolLabel;
    listing::ArchiverStdinText pending{out.ArchiverStdinText, false};
    if (!listing::StartProbeListing(ahead->child, out.Cmd, listing::StdinPayload(pending),
                                    state.processOptions))
        return;
    state.encryptionProbeAhead = std::move(ahead);
}

void DropEncryptionProbeAhead(TFormKivch& form) {
    form.state.encryptionProbeAhead.reset();
}

int DetectEncryption(TFormKivch& form, const std::string& archive, const std::string& context) {
    AppState& state = form.state;
    // A probe started ahead answers only the question it was started for.
    const std::shared_ptr<EncryptionProbeAhead> ahead = std::move(state.encryptionProbeAhead);
    // A RAR file this system cannot read is said so, whatever its name: no tool runs on it.
    if (context != "open" && RarUnreadableHere(form, archive)) {
        ReportDamagedArchive(form, archive, {});
        return 4;
    }
    if (!EncryptionTestAsked(form)) return 0;
    const std::string backend = ProbeBackendOf(archive);
    if (backend.empty()) return -1;
    // An encrypted zpaq archive begins with its key's salt, where a plain one has zpaq's
    // signature: no listing is needed, and a damaged plain one is no password question.
    if (backend == "UNZPAQ") {
        if (!listing::IsEncryptedZpaq(archive)) return 0;
        if (context != "open" && PasswordFieldsEmpty(form) &&
            PromptForArchivePassword(form, archive, true, false) != 0)
            return 2;
        if (context != "open" && !ZpaqKeyMayShow(form, archive)) return 2;
        return 1;
    }
    // A Kiv archive's header says whether its payload is encrypted; the engine then reads the
    // password on its standard input.
    if (backend == "UNKIV") {
        if (!listing::IsEncryptedKiv(archive)) return 0;
        if (context != "open" && PasswordFieldsEmpty(form) &&
            PromptForArchivePassword(form, archive, true, false) != 0)
            return 2;
        return 1;
    }
    // The opening listed the whole archive already: its verdict serves once.
    listing::ListingState& listed = state.listingState;
    if (context == "open" && listed.OpeningProbeVerdict >= 0 &&
        listed.OpeningProbeArchive == archive) {
        const int verdict = listed.OpeningProbeVerdict;
        listed.OpeningProbeVerdict = -1;
        return verdict;
    }

    const uint64_t cap = listing::ListingOutputCap(state.settings.BrowserSpeedLevel);
    listing::ProbeOutcome outcome;
    std::string toolLabel;
    if (ahead && ahead->archive == archive && ahead->backend == backend) {
        toolLabel = ahead->toolLabel;
        outcome =
            listing::FinishProbeListing(ahead->child, cap, ProbeHooksFor(form, backend, toolLabel));
    } else {
        extract::ExtractResult out;
        if (!BuildProbeCommand(form, archive, backend, true, out)) return -1;
        toolLabel = out.ToolLabel;
        listing::ArchiverStdinText pending{out.ArchiverStdinText, false};
        outcome =
            listing::RunProbeListing(out.Cmd, listing::StdinPayload(pending), cap,
                                     state.processOptions, ProbeHooksFor(form, backend, toolLabel));
    }
    if (!outcome.started) return 3;
    const listing::ProbeVerdict verdict = listing::JudgeProbe(backend, archive, outcome, toolLabel);
    if (verdict == listing::ProbeVerdict::Clear) return 0;
    // A listing that failed: the tool's words tell an encrypted table from a damaged archive.
    bool saidEncrypted = verdict == listing::ProbeVerdict::Encrypted;
    if (!saidEncrypted && backend == "UN7Z") {
        const std::string words = SevenZipWordsOn(form, archive);
        const listing::OpenFailure failure = listing::ClassifyOpenFailure(words, archive);
        // A program file that is no self-extracting archive: its task says what 7-Zip finds.
        if (listing::IsSelfExtractingCandidate(archive) &&
            failure != listing::OpenFailure::Encrypted)
            return 0;
        if (failure == listing::OpenFailure::Damaged) {
            if (context != "open") ReportDamagedArchive(form, archive, words);
            return 4;
        }
        saidEncrypted = failure == listing::OpenFailure::Encrypted;
    }
    int result = 1;
    if (context != "open" && PasswordFieldsEmpty(form))
        if (PromptForArchivePassword(form, archive, saidEncrypted, false) != 0) result = 2;
    return result;
}

bool ArchiveIsEncrypted(TFormKivch& form, const std::string& archive) {
    const std::string backend = ProbeBackendOf(archive);
    if (backend.empty()) return false;
    if (backend == "UNZPAQ") return listing::IsEncryptedZpaq(archive);
    if (backend == "UNKIV") return listing::IsEncryptedKiv(archive);
    extract::ExtractResult out;
    if (!BuildProbeCommand(form, archive, backend, false, out)) return false;
    listing::ArchiverStdinText pending{out.ArchiverStdinText, false};
    const listing::ProbeOutcome outcome = listing::RunProbeListing(
        out.Cmd, listing::StdinPayload(pending),
        listing::ListingOutputCap(form.state.settings.BrowserSpeedLevel), form.state.processOptions,
        ProbeHooksFor(form, backend, out.ToolLabel));
    if (!outcome.started) return false;
    const listing::ProbeVerdict verdict =
        listing::JudgeProbe(backend, archive, outcome, out.ToolLabel);
    if (verdict == listing::ProbeVerdict::Encrypted) return true;
    if (verdict == listing::ProbeVerdict::Clear || backend != "UN7Z") return false;
    // A listing that failed: 7-Zip's words tell an encrypted table from a damaged archive.
    return listing::ClassifyOpenFailure(SevenZipWordsOn(form, archive), archive) ==
           listing::OpenFailure::Encrypted;
}

bool RarUnreadableHere(TFormKivch& form, const std::string& archive) {
    if (!HoldsRarSignature(archive)) return false;
    LearnSevenZipCodecs(form.state);
    const OptionsState& options = form.state.options;
    if (!options.sevenZipCodecsKnown) return true; // a 7-Zip that says nothing reads nothing
    for (const std::string& codec : options.sevenZipCodecs)
        if (codec.rfind("RAR", 0) == 0) return false;
    return true;
}

void ReportDamagedArchive(TFormKivch& form, const std::string& archive, const std::string& words) {
    if (RarUnreadableHere(form, archive)) {
        form.windows.FormDlg->ShowErrorMessage(VisibleName(archive) + "\r\n" +
                                               listing::kRarUnreadableText);
        return;
    }
    form.windows.FormDlg->ShowErrorMessage(VisibleName(archive) + "\r\n" +
                                           listing::kDamagedArchiveText +
                                           (words.empty() ? "" : "\r\n\r\n" + words));
}

namespace {

// The password window until it is answered: 0 accepted, 1 cancelled.
int AskPasswordUntilAnswered(TFormKivch& form) {
    int answer = -1;
    do
        answer = ShowPasswordDialog(form);
    while (answer == -1);
    return answer;
}

} // namespace

int PromptForArchivePassword(TFormKivch& form, const std::string& archive, bool saidEncrypted,
                             bool forOpenArchive) {
    TFormPW& pw = *form.windows.FormPW;
    const QString caption = pw.windowTitle();
    pw.setWindowTitle(
        QString::fromStdString(NameAfterDelimiter(archive) + " | " +
                               (saidEncrypted ? std::string(listing::kEncryptedArchiveText)
                                              : Text(form, kTextUnreadable))));
    SetPasswordDialogOpenMode(form);
    const int answer = forOpenArchive ? AskPasswordAndRelist(form) : AskPasswordUntilAnswered(form);
    pw.setWindowTitle(caption);
    SetPasswordDialogCreateMode(form);
    return answer;
}

void SetPasswordDialogOpenMode(TFormKivch& form) {
    TFormPW& pw = *form.windows.FormPW;
    pw.values.OpenMode = true;
    pw.CheckBoxEncFn->hide();
}

void SetPasswordDialogCreateMode(TFormKivch& form) {
    TFormPW& pw = *form.windows.FormPW;
    pw.values.OpenMode = false;
    pw.CheckBoxEncFn->show();
}

bool PasswordGiven(const TFormKivch& form) {
    return form.windows.FormPW->HasEntries();
}

void ForgetPassword(TFormKivch& form) {
    form.windows.FormPW->ClearEntries();
    form.windows.FormPW->values.retryEntries.reset();
    UpdatePasswordIndicators(form);
}

int ShowPasswordDialog(TFormKivch& form) {
    TFormPW& pw = *form.windows.FormPW;
    Settings& settings = form.state.settings;
    int result = -1;
    if (!pw.values.KeyfileOverride) pw.values.KeyfilePanelWasVisible = !pw.PanelKF->isHidden();
    // The fields show the current entries, or what was typed before a check sent the window back.
    pw.ShowInFields(pw.values.retryEntries.value_or(
        PasswordEntries{pw.Password(), pw.Password(), pw.Keyfile()}));
    pw.values.retryEntries.reset();
    if (settings.EncryptNames == 1) pw.CheckBoxEncFn->setChecked(true);

    const bool forceTyping = ForceTyping(form);
    pw.CheckBoxIntPw->setChecked(forceTyping);
    if (forceTyping) {
        pw.EditPWpass->clear();
        pw.EditPWconfirm->clear();
        pw.PanelKF->show();
        for (QWidget* control :
             {static_cast<QWidget*>(pw.EditPWpass), static_cast<QWidget*>(pw.EditPWconfirm),
              static_cast<QWidget*>(pw.LabelPWkeyfile), static_cast<QWidget*>(pw.CheckBoxKeepPW),
              static_cast<QWidget*>(pw.CheckBoxShowPWField)})
            control->setEnabled(false);
    } else {
        for (QWidget* control :
             {static_cast<QWidget*>(pw.EditPWpass), static_cast<QWidget*>(pw.EditPWconfirm),
              static_cast<QWidget*>(pw.LabelPWkeyfile)})
            control->setEnabled(true);
        pw.values.KeyfileOverride = false;
        // Self-extracting archives take no keyfile.
        if (form.state.pages.CurrentPage == "archive") {
            auto* type = form.designed.Get<QComboBox>("cbType");
            const std::string prefix = Text(form, kTextSelfExtracting) + " ";
            const std::string chosen = type ? S(type->currentText()) : "";
            if (chosen == prefix + "7Z" || chosen == prefix + "ARC") {
                pw.values.KeyfileOverride = true;
                pw.PanelKF->show();
                pw.LabelPWkeyfile->setEnabled(false);
            }
        }
        if (!pw.values.KeyfileOverride) pw.PanelKF->setVisible(pw.values.KeyfilePanelWasVisible);
        pw.CheckBoxKeepPW->setEnabled(true);
        pw.CheckBoxShowPWField->setEnabled(true);
    }
    const bool oldEncFn = pw.CheckBoxEncFn->isChecked();
    const bool oldIntPw = pw.CheckBoxIntPw->isChecked();
    const bool oldKeep = pw.CheckBoxKeepPW->isChecked();
    const bool clear = settings.ShowPasswordInClear == 1;
    pw.CheckBoxShowPWField->setChecked(clear);
    ApplyClearLook(pw, clear);
    if (pw.EditPWpass->text().isEmpty()) {
        QPalette look = pw.ShapePW->palette();
        look.setColor(QPalette::Window, pw.palette().color(QPalette::Window));
        pw.ShapePW->setPalette(look);
    }

    const int modal = pw.exec();
    // The fields are empty again: what they held is checked here, and kept only once accepted.
    PasswordEntries typed = pw.TakeTyped();
    bool aborted = modal == mrAbort;
    // The manager opens on its list; the caller then shows this window again with new picks.
    if (aborted) form.windows.FormPM->OpenPasswordManager(1);
    if (modal == QDialog::Accepted && !aborted) {
        if (typed.keyfile.size() > kLongestKeyfilePath) {
            typed.keyfile = pw.Keyfile();
            pw.values.retryEntries = typed;
            typed.Wipe();
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextPathTooLong));
            return -1;
        }
        result = 0;
    } else {
        // The entries of before stay as they were.
        result = aborted ? -1 : 1;
        pw.CheckBoxEncFn->setChecked(oldEncFn);
        pw.CheckBoxIntPw->setChecked(oldIntPw);
        pw.CheckBoxKeepPW->setChecked(oldKeep);
        pw.CheckBoxShowPWField->setChecked(clear);
        ApplyClearLook(pw, clear);
    }
    settings.KeepSessionPassword = pw.CheckBoxKeepPW->isChecked() ? 1 : 0;
    settings.ShowPasswordInClear = pw.CheckBoxShowPWField->isChecked() ? 1 : 0;
    settings.EncryptNames = pw.CheckBoxEncFn->isChecked() ? 1 : 0;
    settings.ConsolePassword = pw.CheckBoxIntPw->isChecked() ? 1 : 0;

    if (result == 0) {
        const bool confirmShown = !pw.EditPWconfirm->isHidden();
        if (settings.ShowPasswordInClear == 0 && confirmShown &&
            typed.confirmation != typed.password) {
            typed.Wipe();
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextMismatch));
            return -1;
        }
        // Checks that send the window back keep what was typed in it.
        const auto again = [&] {
            pw.values.retryEntries = typed;
            typed.Wipe();
            return -1;
        };
        const bool encryptedArchive =
            form.state.listingState.encrypted && pw.CheckBoxEncFn->isHidden();
        if (typed.password.empty() && typed.keyfile.empty() &&
            (encryptedArchive || EncryptionRequested(form))) {
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextProvidePassword));
            return again();
        }
        // The password as the tool gets it: the keyfile's digest in front, then quoted.
        std::string effective = typed.password;
        const auto wipeEffective = [&effective] { effective.assign(effective.size(), '\0'); };
        if (!typed.keyfile.empty() &&
            HashFileBase64(effective, typed.keyfile, settings.KeyfileSizeLimit == 1) != 0) {
            wipeEffective();
            form.windows.FormDlg->ShowErrorMessage(typed.keyfile + " " +
                                                   Text(form, kTextKeyfileUnreadable));
            return again();
        }
        const bool quoted = QuoteOrFail("-p", effective) == 0;
        wipeEffective();
        if (!quoted) {
            WarnQuoteInPassword(*form.windows.FormDlg, Text(form, kTextQuoteInPassword));
            return again();
        }
        pw.SetEntries(typed.password, typed.keyfile);
    }
    typed.Wipe();
    UpdatePasswordIndicators(form);
    return result;
}

int BtnPasswordArchiveClick(TFormKivch& form) {
    int answer = -1;
    while ((answer = ShowPasswordDialog(form)) < 0) {
    }
    UpdateTaskSummaryCaption(form.state, form.state.options.controls.ItemText("cbType"));
    return answer;
}

void BtnPasswordExtractClick(TFormKivch& form) {
    while (ShowPasswordDialog(form) < 0) {
    }
}

void ConnectPasswordButtons(TFormKivch& form) {
    if (auto* browser = form.designed.Get<QAbstractButton>("BtnPassword"))
        QObject::connect(browser, &QAbstractButton::clicked, &form,
                         [&form] { AskPasswordAndRelist(form); });
    if (auto* archive = form.designed.Get<QToolButton>("BtnPasswordArchive"))
        QObject::connect(archive, &QToolButton::clicked, &form,
                         [&form] { BtnPasswordArchiveClick(form); });
    if (auto* extract = form.designed.Get<QToolButton>("BtnPasswordExtract"))
        QObject::connect(extract, &QToolButton::clicked, &form,
                         [&form] { BtnPasswordExtractClick(form); });
}

int AskPasswordAndRelist(TFormKivch& form) {
    const int answer = AskPasswordUntilAnswered(form);
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    if (answer == 0 && (grid.RowCount() < 2 || grid.Cell(1, 1).empty())) {
        // After the opening that asked has ended: it holds the browser until then.
        const std::string location = OpenLocation(form);
        TFormKivch* window = &form;
        QTimer::singleShot(0, window,
                           [window, location] { OpenArchiveOrFolder(window->state, location); });
    }
    return answer;
}

bool ShouldSkipPasswordPrompt(TFormKivch& form, const std::string& location) {
    if (ForceTyping(form)) return false;
    if (location == Text(form, kTextNone))
        return form.windows.FormDlg->AskInfoYesNo(Text(form, kTextTryPassword)) == mrNo;
    return !listing::IsHeaderEncryptionFormat(location);
}

int AskPasswordIfEncrypted(TFormKivch& form) {
    const std::string& backend = form.state.BackendKey;
    if (ForceTyping(form) ||
        (backend != "UNARC" && backend != "UN7Z" && backend != "UNZPAQ" && backend != "UNKIV"))
        return 0;
    if (!form.state.listingState.encrypted || !PasswordFieldsEmpty(form)) return 0;
    // Rows listed with the encrypted flag: the listing itself showed the cipher; a zpaq or Kiv
    // archive's first bytes did.
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    const bool listed = grid.RowCount() >= 2 && !grid.Cell(1, 1).empty();
    const bool headerSays = backend == "UNZPAQ" || backend == "UNKIV";
    return PromptForArchivePassword(form, OpenLocation(form), listed || headerSays) == 0 ? 0 : -1;
}

namespace {

// Why the opened file shows nothing, in place of the advice to try a password or another view:
// the caption and the status bar's label both say it, and nothing counts as encrypted.
void ShowListingNotice(TFormKivch& form, const std::string& notice) {
    AppState& state = form.state;
    state.listingState.summaryText = notice;
    state.listingState.ListingNotice = notice;
    state.listingState.encrypted = false;
    // The notice is the cause: no "[archive may contain errors]" beside it.
    state.listingState.errorsLabelVisible = false;
    state.listingState.warningButtonVisible = false;
    if (!form.browserView) return;
    form.browserView->UpdateCaptionAndBars();
    form.browserView->ShowListingErrorControls();
    form.browserView->SetColumnCaptions();
}

// A listing that found nothing in a file where neither its first bytes nor 7-Zip show an archive
// of any type: the caption says so, in place of the advice to try a password or the flat view
// (which stays for a damaged file of a known type). True when it did.
bool SayNoArchive(TFormKivch& form, const std::string& location) {
    AppState& state = form.state;
    const listing::ListingGrid& grid = state.listing.StringGridList;
    if (state.BackendKey != "UN7Z" || (grid.RowCount() >= 2 && !grid.Cell(1, 1).empty()) ||
        DetectTypeBySignature(location).find('/') != std::string::npos ||
        state.listingState.summaryText !=
            Text(form, kTextNoMatch) + Text(form, kTextPossibleSolutions) ||
        !listing::SaysNoArchive(SevenZipWordsOn(form, location)))
        return false;
    ShowListingNotice(form, listing::kNoArchiveText);
    return true;
}

bool SayListingToolNotStarted(TFormKivch& form, const std::string& archive);
bool SayRarUnreadable(TFormKivch& form, const std::string& archive);

} // namespace

int CheckEncryptionOnOpen(TFormKivch& form) {
    AppState& state = form.state;
    const listing::ListingGrid& grid = state.listing.StringGridList;
    const std::string location = OpenLocation(form);
    const std::string& backend = state.BackendKey;
    if (SayListingToolNotStarted(form, location) || SayRarUnreadable(form, location) ||
        SayNoArchive(form, location))
        return -1;
    if (grid.RowCount() < 2 ||
        (backend != "UNARC" && backend != "UN7Z" && backend != "UNZPAQ" && backend != "UNKIV") ||
        ForceTyping(form) ||
        !(listing::IsEncryptionFormat(location) ||
          (backend == "UN7Z" && listing::IsSelfExtractingCandidate(location))) ||
        listing::IsEmptyArchiveFile(location))
        return -1;
    if (state.listingState.summaryText ==
            Text(form, kTextNoMatch) + Text(form, kTextPossibleSolutions) &&
        listing::IsHeaderEncryptionFormat(location))
        state.listingState.encrypted = true;
    if (backend == "UNZPAQ" && listing::IsEncryptedZpaq(location))
        state.listingState.encrypted = true;
    if (backend == "UNKIV" && listing::IsEncryptedKiv(location))
        state.listingState.encrypted = true;
    // A plain zpaq archive that listed nothing: zpaq says why (a block it skipped, cut short),
    // or, cut after a data block, only notes on its output that the bytes do not add up.
    if (backend == "UNZPAQ" && !state.listingState.encrypted && grid.Cell(1, 1).empty()) {
        const listing::ListingRunner& runner = state.archiveBrowser.Runner();
        std::string said = runner.errorTail;
        for (const std::string& line : runner.MemoList)
            said += "\n" + line;
        const std::string words = DamageLines(said, kToolWordLines, location);
        if (!words.empty()) {
            ReportArchiveNotOpened(form, location, words, true);
            return -1;
        }
    }
    if (backend == "UN7Z" && !state.listingState.encrypted) {
        const int probed = DetectEncryption(form, location, "open");
        if (probed == 1) state.listingState.encrypted = true;
        if (probed == 4) {
            ReportArchiveNotOpened(form, location, SevenZipWordsOn(form, location), true);
            return -1;
        }
    }
    state.listingState.OpeningProbeVerdict = -1;
    if (!state.listingState.encrypted) return 0;
    const bool nothingListed = grid.Cell(1, 1).empty();
    if (PasswordFieldsEmpty(form) && nothingListed) {
        if (ShouldSkipPasswordPrompt(form, location)) return -1;
        // Nothing listed: the tool's words tell an encrypted table from a damaged archive; a
        // zpaq archive's first bytes tell it is encrypted.
        bool saidEncrypted = backend == "UNZPAQ";
        if (backend == "UN7Z") {
            const std::string words = SevenZipWordsOn(form, location);
            const listing::OpenFailure failure = listing::ClassifyOpenFailure(words, location);
            if (failure == listing::OpenFailure::Damaged) {
                state.listingState.encrypted = false;
                ReportArchiveNotOpened(form, location, words, true);
                return -1;
            }
            saidEncrypted = failure == listing::OpenFailure::Encrypted;
        }
        if (PromptForArchivePassword(form, location, saidEncrypted) == 0) return 0;
        ReportArchiveNotOpened(form, location);
        return -1;
    }
    // The password given did not open it either.
    if (nothingListed) {
        ReportArchiveNotOpened(form, location);
        return -1;
    }
    return 0;
}

void ReportArchiveNotOpened(TFormKivch& form, const std::string& archive) {
    AppState& state = form.state;
    if (state.archiveBrowser.Runner().startRefused) {
        // The user's Cancel at the question about the key on zpaq's command line.
        form.windows.FormDlg->ShowWarningMessage(
            "Not opened, the password was not handed to zpaq: " + VisibleName(archive));
        ForgetPasswordAndGoBack(form, archive);
        return;
    }
    const std::string words = state.BackendKey == "UN7Z"
                                  ? SevenZipWordsOn(form, archive)
                                  : ToolWords(state.archiveBrowser.Runner().errorTail);
    ReportArchiveNotOpened(form, archive, words, false);
}

namespace {

// The listing's tool could not be started: the reason is said (as a task says it), and nothing is
// taken for a sign of encryption. True when it was so.
bool SayListingToolNotStarted(TFormKivch& form, const std::string& archive) {
    AppState& state = form.state;
    const listing::ListingRunner& runner = state.archiveBrowser.Runner();
    if (state.BackendKey != "UN7Z" || runner.notStartedProgram.empty()) return false;
    const std::string said = CannotStartText(runner.notStartedProgram, runner.notStartedReason);
    ShowListingNotice(form, said);
    form.windows.FormDlg->ShowErrorMessage(VisibleName(archive) + "\r\n" + said);
    ForgetPasswordAndGoBack(form, archive);
    return true;
}

// A RAR archive that listed nothing where this system cannot read RAR: said so, whatever the
// file's name, and no password is asked for. True when it was so.
bool SayRarUnreadable(TFormKivch& form, const std::string& archive) {
    AppState& state = form.state;
    const listing::ListingGrid& grid = state.listing.StringGridList;
    if (state.BackendKey != "UN7Z" || (grid.RowCount() >= 2 && !grid.Cell(1, 1).empty()) ||
        !RarUnreadableHere(form, archive))
        return false;
    ShowListingNotice(form, listing::kRarUnreadableText);
    ReportDamagedArchive(form, archive, {});
    ForgetPasswordAndGoBack(form, archive);
    return true;
}

} // namespace

void ReportArchiveNotOpened(TFormKivch& form, const std::string& archive, const std::string& words,
                            bool damaged) {
    if (damaged)
        ReportDamagedArchive(form, archive, words);
    else
        form.windows.FormDlg->ShowErrorMessage(VisibleName(archive) + "\r\n" +
                                               Text(form, kTextCannotList) +
                                               (words.empty() ? "" : "\r\n\r\n" + words));
    ForgetPasswordAndGoBack(form, archive);
}

namespace {

constexpr int kTextCancel = 670;

// An answer given inside a task holds for the rest of that task: Continue lets its later such
// runs start, Cancel keeps them from starting. The next task asks again, except where Continue
// was said for the archive the browser shows and its key: that holds while it stays open (its
// extractions, its listings), for that key only.
struct KeyExposureAnswer {
    uint64_t task = 0;
    bool allowed = false;
    std::string allowedArchive;
    TSha256Digest allowedKey{};
};

// The digest of the key the password window holds (password and keyfile): the one zpaq's runs
// are given (their words may hold a stand-in for it).
TSha256Digest GivenKeyDigest(TFormKivch& form) {
    TSha256Digest digest{};
    if (!form.windows.FormPW) return digest;
    const std::string& password = form.windows.FormPW->Password();
    const std::string& keyfile = form.windows.FormPW->Keyfile();
    // Joined in one buffer of the full size, so no copy of the password is left unwiped.
    std::string given;
    given.reserve(password.size() + 1 + keyfile.size());
    given.append(password).append(1, '\n').append(keyfile);
    THashContext context;
    Sha256Start(context);
    Sha256FeedLong(context, given.data(), int32_t(given.size()));
    Sha256Finish(context, digest);
    given.assign(given.size(), '\0');
    return digest;
}

// The zpaq archive the browser shows, as the user opened it; empty for anything else.
std::string OpenZpaqArchive(TFormKivch& form) {
    if (form.state.BackendKey != "UNZPAQ" || !form.browserView) return "";
    return form.browserView->Location();
}

bool AskKeyExposure(TFormKivch& form, const std::vector<std::string>& words,
                    KeyExposureAnswer& kept) {
    if (!ZpaqWordsShowAKey(words)) return true;
    // No question can be shown away from the window's thread: the key stays unshown there.
    if (QThread::currentThread() != form.thread() || !form.windows.FormDlg) return false;
    const uint64_t task = platform::CurrentStartQuestionTask();
    if (task != 0 && kept.task == task) return kept.allowed;
    const TSha256Digest key = GivenKeyDigest(form);
    const std::string open = OpenZpaqArchive(form);
    if (!open.empty() && open == kept.allowedArchive && key == kept.allowedKey) {
        kept.task = task;
        kept.allowed = true;
        return true;
    }
    MessageDialogs& dialogs = *form.windows.FormDlg;
    MessageDialogRequest request;
    request.message = "zpaq takes the password only on its command line: while zpaq runs, other "
                      "users of this computer can see it. Continue?";
    request.title = dialogs.texts.WarningTitle;
    request.picture = DialogPicture::Warning;
    request.visible[kOk] = request.visible[kCancel] = true;
    request.captions[kOk] = "Continue";
    request.captions[kCancel] = Text(form, kTextCancel);
    kept.task = task;
    kept.allowed = dialogs.Show(request) == mrOk;
    // The browser's own listing names the archive it opens.
    kept.allowedArchive = kept.allowed && words.size() > 2 ? words[2] : "";
    kept.allowedKey = key;
    return kept.allowed;
}

} // namespace

void InstallKeyExposureQuestion(TFormKivch& form) {
    QPointer<TFormKivch> window(&form);
    auto answer = std::make_shared<KeyExposureAnswer>();
    platform::SetStartQuestion([window, answer](const std::vector<std::string>& words) {
        return !window || AskKeyExposure(*window, words, *answer);
    });
    QObject::connect(&form, &QObject::destroyed, [] { platform::SetStartQuestion({}); });
}
