/*
 * Copies the archive page's options to settings text files and back, for the save and load menu
 * items and the shipped presets. The reader and writer see the page through an adapter that
 * answers from the option model and turns to the form's widgets for names the model lacks. A load
 * brings in the browser's selection, applies the file, switches a requested conversion back on and
 * may then start the job. Saved files live under the configuration folder, presets under the share
 * folder, where their numbers tie file names to menu items.
 */
#include "app/archive/CompressionSettingsCommands.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/archive/SelectionToArchive.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/InputFieldChecks.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "config/CompressionSettings.h"
#include "listing/ListingGrid.h"
#include "platform/FileSystem.h"
#include "util/FileDialogs.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <QSignalBlocker>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int kTextError = 327;
// English until the language table grows: its count of texts is part of the language files.
constexpr const char* kRiskyImmediateRun =
    "The loaded compression settings ask for options that can run a program, delete the input "
    "files or halt the system. Start the task with them?";

std::string S(const QString& text) {
    return text.toStdString();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Inside ArchivePageSettings the member Text hides this function, so an unqualified call there
// means the control's text and not a language text.
const std::string& Text(TFormKivch& form, int number) {
    return form.state.language.Text(number);
}

// The archive page for the settings files: the option model's controls, and the two settings
// controls the files share with the settings pages (closing the program, the timestamp style).
class ArchivePageSettings : public CompressionSettingsPage {
public:
    // Holds references and no state of its own, so it can be made anew for each operation but must
    // not outlive the form.
    explicit ArchivePageSettings(TFormKivch& form) : form_(form), c_(form.state.options.controls) {}

    // The option model is asked first and the designed widget second; a name found in neither
    // reads as unchecked.
    bool Checked(const std::string& name) override {
        if (c_.Has(name)) return c_.Checked(name);
        auto* check = form_.designed.Get<QCheckBox>(Q(name));
        return check != nullptr && check->isChecked();
    }
    // -1 stands both for a combo box without a selection and for a name found nowhere, so callers
    // test for a negative index before using it.
    int Index(const std::string& name) override {
        if (c_.Has(name)) return c_.Index(name);
        auto* combo = form_.designed.Get<QComboBox>(Q(name));
        return combo != nullptr ? combo->currentIndex() : -1;
    }
    // There is no widget fallback here: numbers are read from the option model alone.
    int64_t Value(const std::string& name) override { return c_.Value(name); }
    // For a list or radio control the text is that of its chosen item; other controls give their
    // own text.
    std::string Text(const std::string& name) override {
        if (IsList(name)) return c_.ItemText(name);
        return c_.Text(name);
    }
    int ItemCount(const std::string& name) override {
        if (c_.Has(name)) return static_cast<int>(c_.Get(name).items.size());
        auto* combo = form_.designed.Get<QComboBox>(Q(name));
        return combo != nullptr ? combo->count() : 0;
    }
    bool IsRadioGroup(const std::string& name) override {
        return c_.Get(name).kind == OptionKind::Radio;
    }
    // An item is offered unless its index is among the disabled ones: with 2 and 5 disabled, 2
    // gives false and 3 gives true. The index is not compared with the item count here.
    bool ItemOffered(const std::string& name, int index) override {
        const std::vector<int>& off = c_.Get(name).disabledItems;
        return std::find(off.begin(), off.end(), index) == off.end();
    }

    // The setters' result is what RunHandler takes as its ran argument: true means the change has
    // already set off the control's handler, false leaves that to RunHandler. Controls outside the
    // model give false.
    bool SetChecked(const std::string& name, bool checked) override {
        if (!c_.Has(name)) {
            SetCheckedQuietly(name, checked);
            return false;
        }
        const bool changed = c_.Checked(name) != checked;
        c_.SetChecked(name, checked);
        return changed;
    }
    bool SetIndex(const std::string& name, int index) override {
        if (!c_.Has(name)) {
            if (auto* combo = form_.designed.Get<QComboBox>(Q(name))) {
                // Blocking the signals keeps the combo box's own slots from reacting; the matching
                // setting is stored by RunHandler instead.
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(index);
            }
            return false;
        }
        const bool changed = c_.Index(name) != index;
        c_.SetIndex(name, index);
        // Just a radio group's change counts as handled. A list going from 0 to 3 gives false, so
        // its handler is still due, while a radio group doing the same gives true.
        return changed && IsRadioGroup(name);
    }
    bool SetValue(const std::string& name, int64_t value) override {
        const int64_t before = c_.Value(name);
        c_.SetValue(name, value);
        // The value is read back instead of compared with the argument, so the answer follows what
        // the model really holds after the call.
        return c_.Value(name) != before;
    }
    bool SetText(const std::string& name, const std::string& text) override {
        if (IsList(name)) {
            // The format list's text picks the item of that text, as a drop-down list does.
            const int index = c_.IndexOf(name, text);
            // A text that matches no item leaves the present choice alone. Even a successful
            // choice returns false, so the list's handler is still left to RunHandler.
            if (index >= 0) c_.SetIndex(name, index);
            return false;
        }
        const bool changed = c_.Text(name) != text;
        c_.SetText(name, text);
        return changed && c_.Get(name).kind == OptionKind::Edit;
    }
    void SetCheckedQuietly(const std::string& name, bool checked) override {
        if (c_.Has(name)) {
            // The whole control is copied and written back with one field changed, which keeps its
            // text, items and other values as they were.
            OptionControl values = c_.Get(name);
            values.checked = checked;
            c_.SetQuietly(name, values);
        } else if (auto* check = form_.designed.Get<QCheckBox>(Q(name))) {
            const QSignalBlocker blocker(check);
            check->setChecked(checked);
        }
    }
    void SetEnabled(const std::string& name, bool enabled) override {
        c_.SetEnabled(name, enabled);
    }
    void SetVisible(const std::string& name, bool visible) override {
        c_.SetVisible(name, visible);
    }
    void SetMenuCaption(const std::string& item, const std::string& caption) override {
        if (QAction* action = form_.menus->Item(Q(item))) action->setText(Q(caption));
    }

    // Maps a handler's name to its action. The ran flag matters for the conversion box and for
    // names not listed here, where it prevents a second run; the other branches act whatever it
    // says.
    void RunHandler(const std::string& handler, const std::string& name, bool ran) override {
        AppState& state = form_.state;
        if (handler == "cbTypeChange") {
            c_.RunHandler("cbType");
        } else if (handler == "cbLevelCloseUp") {
            ApplyLevelChoice(form_);
        } else if (handler == "UpdateSeparateArchiveControls") {
            state.optionServices->UpdateSeparateArchiveControls();
        } else if (handler == "ApplySameArchivePathOption") {
            state.optionServices->ApplySameArchivePathOption();
        } else if (handler == "CheckBoxCloseTessaroClick") {
            // This box may lie outside the option model, so its state is copied into the settings
            // here, as 1 or 0.
            state.settings.AutoCloseWhenDone = Checked(name) ? 1 : 0;
        } else if (handler == "cbTimeStampChange") {
            // A negative index means nothing is chosen, and the stored style then stays.
            if (Index(name) >= 0) state.settings.TimestampStyle = Index(name);
        } else if (handler == "BtnPasswordArchiveClick") {
            BtnPasswordArchiveClick(form_);
        } else if (handler == "CheckBoxConvertChange") {
            // The handler comes first, so that ConversionRequested records the state the box has
            // once the handler is through with it.
            if (!ran) c_.RunHandler(name);
            state.options.ConversionRequested = Checked(name);
        } else if (!ran) {
            c_.RunHandler(name);
        }
    }

private:
    // Has is tested before Get, so a name the model lacks is simply no list.
    bool IsList(const std::string& name) const {
        return c_.Has(name) &&
               (c_.Get(name).kind == OptionKind::List || c_.Get(name).kind == OptionKind::Radio);
    }

    TFormKivch& form_;
    OptionControls& c_;
};

std::string SettingsFolder(TFormKivch& form) {
    // The two parts are joined as they stand, so the separator has to come from one of them.
    return form.state.folders.ConfFolder + kCompressionSettingsFolder;
}

// Creates the folder (one level) when it is missing; false, with the system's report shown, when
// that fails.
bool EnsureSettingsFolder(TFormKivch& form, const std::string& folder) {
    if (platform::IsFolder(folder)) return true;
    // Mode 0700 gives access to the owner alone. A missing parent folder makes this fail, and the
    // reason is then taken from errno.
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    form.windows.FormDlg->ShowErrorMessage(std::string(std::strerror(errno)) + ": " + folder);
    return false;
}

std::string LocalDateTime() {
    const QLocale locale = QLocale::system();
    // Date and time come from one reading of the clock, so a save around midnight cannot pair one
    // day's date with the next day's time.
    const QDateTime now = QDateTime::currentDateTime();
    return S(locale.toString(now.date(), QLocale::ShortFormat) + " " +
             locale.toString(now.time(), QLocale::LongFormat));
}

// A file that can name a program to run, delete the inputs or halt the system starts its job
// only after the user saw those values and said yes.
bool ConfirmImmediateRun(TFormKivch& form, const std::vector<std::string>& lines) {
    const std::vector<std::string> concerns = ImmediateRunConcerns(lines);
    if (concerns.empty()) return true;
    std::string message = std::string(kRiskyImmediateRun) + "\n";
    for (const std::string& concern : concerns)
        message += "\n" + concern;
    // 6 is the dialog's Yes; any other answer leaves the job unstarted, with the loaded options
    // still on the page.
    return form.windows.FormDlg->AskWarningYesNo(message) == 6;
}

} // namespace

// The page is prepared first, because the options may be written without the page having been
// shown. SaveCompressionSettings reads errno after a false result, so no call that could change it
// belongs after the write.
bool WriteArchivePageSettings(TFormKivch& form, const std::string& path) {
    Verbs(form).PrepareUnshownArchivePage();
    ArchivePageSettings page(form);
    return WriteCompressionSettings(path, page, LocalDateTime());
}

CompressionSettingsReadResult ReadArchivePageSettings(TFormKivch& form, const std::string& path,
                                                      bool forConversion) {
    ArchivePageSettings page(form);
    return ReadCompressionSettings(path, page, forConversion);
}

void SaveCompressionSettings(TFormKivch& form) {
    const std::string folder = SettingsFolder(form);
    if (!EnsureSettingsFolder(form, folder)) return;
    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "SaveDialogPJ");
    request.folder = folder;
    // The proposed name follows the chosen format: an item reading "ZIP" gives "ZIP.txt".
    request.fileName = form.state.options.controls.ItemText("cbType") + ".txt";
    request.filter = "Text files (*.txt);;All files (*)";
    std::string path = AskFileToSave(&form, request);
    if (path.empty()) return;
    // The search for a dot begins after the last slash, so dots in folder names do not count:
    // "/a.b/set" becomes "/a.b/set.txt", while "/a.b/my.set" stays. Without a slash, npos + 1
    // wraps to 0 and the whole name is searched.
    if (path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".txt";
    if (!WriteArchivePageSettings(form, path)) {
        // Copied at once, since building and showing the message may change errno.
        const int reason = errno;
        form.windows.FormDlg->ShowErrorMessage(CannotSaveMessage(path, reason));
    }
}

void LoadCompressionSettings(TFormKivch& form) {
    const std::string folder = SettingsFolder(form);
    if (!EnsureSettingsFolder(form, folder)) return;
    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "OpenDialogLayout");
    request.folder = folder;
    request.filter = "All files (*);;Text files (*.txt)";
    const std::string path = AskFileToOpen(&form, request);
    if (!path.empty()) LoadCompressionSettingsFile(form, path);
}

void LoadCompressionSettingsFile(TFormKivch& form, const std::string& path) {
    AppState& state = form.state;
    // Read before anything is applied, because the page's RunHandler can overwrite
    // ConversionRequested while the file is loaded.
    const bool convert = state.options.ConversionRequested != 0;
    AddSelectionToNewArchive(form);
    const CompressionSettingsReadResult result = ReadArchivePageSettings(form, path, convert);
    // A file applied in part would start a job with options left from before.
    if (result.outcome != CompressionSettingsReadResult::Outcome::Applied) {
        form.windows.FormDlg->ShowErrorMessage(Text(form, kTextError) + ": " + path);
        return;
    }
    OptionControls& c = state.options.controls;
    // The file may have cleared the conversion box. A conversion requested beforehand is put back,
    // provided the loaded options leave the box enabled.
    if (convert && c.Enabled("CheckBoxConvert")) {
        ArchivePageSettings page(form);
        // The result is handed on as ran, so the box's handler runs once whether or not the box
        // had to change.
        const bool ran = page.SetChecked("CheckBoxConvert", true);
        page.RunHandler("CheckBoxConvertChange", "CheckBoxConvert", ran);
    }
    // Three conditions guard the start: the file was applied in full, the setting is exactly 1,
    // and the user accepted any risky values among the file's lines.
    if (state.settings.RunPresetImmediately != 1) return;
    if (!ConfirmImmediateRun(form, result.lines)) return;
    StartArchiveTask(form);
}

void LoadPreset(TFormKivch& form, const std::string& name) {
    LoadCompressionSettingsFile(form, form.state.folders.ShareFolder + kPresetsFolder + name);
}

void LoadPresetNames(TFormKivch& form) {
    const std::vector<PresetEntry>& entries = PresetEntries();
    for (int number = 1; number <= kPresetCount; ++number) {
        // Presets count from 1 in file names and captions but from 0 in the table: number 1 takes
        // entries[0] and "1.txt". The table needs at least kPresetCount entries.
        const PresetEntry& entry = entries[static_cast<size_t>(number - 1)];
        const std::string file =
            form.state.folders.ShareFolder + kPresetsFolder + std::to_string(number) + ".txt";
        const std::string caption =
            PresetCaption(number, ReadPresetName(file), Text(form, entry.text));
        if (QAction* item = form.menus->Item(entry.item)) item->setText(Q(caption));
    }
}

void ConnectCompressionSettingsCommands(TFormKivch& form) {
    // Items absent from the menu are skipped. The form is the connection's context object, so the
    // connections end with it.
    auto on = [&form](const char* name, auto handler) {
        if (QAction* item = form.menus->Item(name))
            QObject::connect(item, &QAction::triggered, &form, handler);
    };
    for (const char* save : {"msavecompsettings", "mprofilesave"})
        on(save, [&form] { SaveCompressionSettings(form); });
    for (const char* load : {"mloadcompsettings", "mprofileload"})
        on(load, [&form] { LoadCompressionSettings(form); });
    const std::vector<PresetEntry>& entries = PresetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Numbered as in LoadPresetNames, so the caption and the loaded file belong together. The
        // name is captured by value because the loop variable is gone when the item is triggered.
        const std::string file = std::to_string(i + 1) + ".txt";
        on(entries[i].item, [&form, file] { LoadPreset(form, file); });
    }
}
