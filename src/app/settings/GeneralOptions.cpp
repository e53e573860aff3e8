/*
 * Links the general settings controls to the stored settings, in both directions. A user's change
 * runs the control's reader through RunReader, which acts on the window through
 * WindowGeneralControls, while text edits write their setting directly. ReadGeneralOptions takes a
 * snapshot of the values and ApplyGeneralOptionsToGui puts it back, so the first must have run for
 * the second to do anything. Code that sets controls blocks their signals or relies on
 * FillingOptionControls, so that filling a page does not count as user input. The remaining
 * functions derive run-time values and appearance from single settings.
 */
#include "app/settings/GeneralOptions.h"

#include "app/browser/BrowserViewCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/WindowLook.h"
#include "app/input/CodePageMenus.h"
#include "app/settings/OptionControlsFill.h"
#include "config/SettingsControls.h"
#include "options/GeneralSettings.h"
#include "util/FileDialogs.h"
#include "util/PathTextHelpers.h"
#include "util/SmallWindowParts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The readers' changes to the main window's named controls.
class WindowGeneralControls : public GeneralControlHooks {
public:
    explicit WindowGeneralControls(TFormKivch& form) : form_(form) {}

    // A name may belong to a menu action or to a widget, two unrelated Qt types, so both are
    // tried. Unknown names are ignored.
    void SetEnabled(const std::string& name, bool enabled) override {
        if (QObject* object = Find(name)) {
            if (auto* action = qobject_cast<QAction*>(object))
                action->setEnabled(enabled);
            else if (auto* widget = qobject_cast<QWidget*>(object))
                widget->setEnabled(enabled);
        }
    }
    void SetVisible(const std::string& name, bool visible) override {
        if (QObject* object = Find(name)) {
            if (auto* action = qobject_cast<QAction*>(object))
                action->setVisible(visible);
            else if (auto* widget = qobject_cast<QWidget*>(object))
                widget->setVisible(visible);
        }
    }
    void SetChecked(const std::string& name, bool checked) override {
        QObject* object = Find(name);
        if (object == nullptr) return;
        // Without the blocker, ticking a button here would emit toggled and start that control's
        // reader from within another one.
        const QSignalBlocker blocker(object);
        if (auto* action = qobject_cast<QAction*>(object)) {
            // An action that is not checkable ignores setChecked, so this has to come first.
            action->setCheckable(true);
            action->setChecked(checked);
        } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            button->setChecked(checked);
        }
    }
    void SetText(const std::string& name, const std::string& text) override {
        // Signals are not blocked here, so a changed text in a connected edit also reaches its
        // setting through textChanged, unless the controls are being filled.
        QObject* object = Find(name);
        if (auto* label = qobject_cast<QLabel*>(object))
            label->setText(Q(text));
        else if (auto* edit = qobject_cast<QLineEdit*>(object))
            edit->setText(Q(text));
    }
    void SetIndex(const std::string& name, int index) override {
        if (auto* combo = qobject_cast<QComboBox*>(Find(name))) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(index);
        }
    }
    bool ChooseFolder(std::string& folder) override {
        // A cancelled dialog overwrites folder with an empty string, so callers must test the
        // result before using it.
        folder =
            AskFolder(&form_, {DesignedDialogTitle(form_, "SelectDirectoryDialog1"), {}, {}, {}});
        return !folder.empty();
    }
    // The leading :: picks the free function; the bare name would find this method instead.
    void SetChecksumAlgorithm(int algorithm) override { ::SetChecksumAlgorithm(form_, algorithm); }

private:
    QObject* Find(const std::string& name) const { return form_.designed.Find(Q(name)); }
    TFormKivch& form_;
};

void RunReader(TFormKivch& form, const std::string& name, int64_t number) {
    WindowGeneralControls controls(form);
    AppState& state = form.state;
    // The context refers to live state and to the local controls object, so it is valid only
    // during this call.
    GeneralContext context{state.settings, state.processOptions, state.general,
                           &state.options, form.hooks,           controls};
    ReadGeneralControl(context, name, number);
}

// The number a reader's control shows: the item index, or 1/0.
int64_t ShownNumber(QObject* object) {
    if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->currentIndex();
    if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->isChecked() ? 1 : 0;
    // Stands for a missing object or one of another kind. An empty selection in a combo box also
    // gives -1, and ReadGeneralOptions ignores both.
    return -1;
}

void ShowNumber(QObject* object, int64_t number) {
    // Blocking keeps the shown value from starting a reader; a null object is accepted. An index
    // outside the list clears the selection: 9 in a list of 8 entries becomes -1.
    const QSignalBlocker blocker(object);
    if (auto* combo = qobject_cast<QComboBox*>(object))
        combo->setCurrentIndex(number >= 0 && number < combo->count() ? int(number) : -1);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setChecked(number != 0);
}

// Text edits of the settings pages have no reader: the setting follows the text as it is typed.
void ConnectTextEdit(TFormKivch& form, const GeneralText& text) {
    auto* edit = form.designed.Get<QLineEdit>(text.control);
    if (edit == nullptr) return;
    // The field takes what a load keeps, and no line break: each value is one line of conf.txt.
    if (text.maxLength > 0) edit->setMaxLength(int(text.maxLength));
    TakeOneLineOnly(edit);
    // The member pointer and the name are copied into the handler, which therefore does not depend
    // on the text record later.
    std::string Settings::*setting = text.setting;
    const std::string name = text.control;
    QObject::connect(edit, &QLineEdit::textChanged, &form,
                     [&form, setting, name](const QString& t) {
                         // Texts put in while the pages are being filled must not be written back
                         // as if they were typed.
                         if (form.state.FillingOptionControls) return;
                         form.state.settings.*setting = t.toStdString();
                         // The menus are set after the new encoding has been stored.
                         if (name == "EditEncoding") SetCodePageMenus(form);
                     });
}

void FillMaxArgumentList(TFormKivch& form) {
    auto* combo = form.designed.Get<QComboBox>("ComboBoxMaxArg");
    // A list that already has entries is left alone, selection included.
    if (combo == nullptr || combo->count() > 0) return;
    const QSignalBlocker blocker(combo);
    combo->addItems({"32KB", "64KB", "128KB", "256KB", "512KB", "1MB", "1.5MB", "2MB"});
    // The setting is the position in this list, so 3 means 256KB. Reordering the entries would
    // change the meaning of stored values.
    combo->setCurrentIndex(form.state.settings.ArgumentLengthOption);
}

} // namespace

void InstallGeneralOptionHandlers(TFormKivch& form) {
    // The list must exist before its stored index can be selected. Call this installer once, as
    // each call adds another set of connections.
    FillMaxArgumentList(form);
    // Windows-only features keep their stored value, unseen.
    for (const char* name : {"CheckBoxzcopy", "CheckBoxExtrac32"})
        if (auto* widget = form.designed.Get<QWidget>(name)) widget->hide();
    for (const GeneralReader& reader : GeneralReaders()) {
        const std::string name = reader.control;
        // Controls held by the option model are not connected here.
        if (form.state.options.controls.Has(name)) continue;
        QObject* object = form.designed.Find(Q(name));
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            // activated is emitted for a user's choice only, so this handler needs no check for
            // filling. The toggled signal below also fires when code changes the button, hence its
            // check.
            QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), &form,
                             [&form, name](int index) { RunReader(form, name, index); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            QObject::connect(button, &QAbstractButton::toggled, &form, [&form, name](bool on) {
                if (!form.state.FillingOptionControls) RunReader(form, name, on ? 1 : 0);
            });
        }
    }
    for (const GeneralText& text : GeneralTexts())
        ConnectTextEdit(form, text);
}

void ReadGeneralOptions(TFormKivch& form) {
    AppState& state = form.state;
    // The snapshot starts from the settings, then takes the numbers the controls show, and last
    // the ticks of the option model. A control that is missing or has no selection keeps the value
    // from the settings.
    GeneralOptionsSnapshot snapshot = TakeGeneralSnapshot(state.settings);
    // What the controls show wins over the setting: they are what Cancel puts back.
    for (const GeneralReader& reader : GeneralReaders()) {
        const int64_t shown = ShownNumber(form.designed.Find(Q(reader.control)));
        if (shown >= 0) snapshot.numbers[reader.control] = shown;
    }
    const OptionControls& controls = state.options.controls;
    for (const std::string& name : GeneralModelControls())
        snapshot.numbers[name] = controls.Checked(name) ? 1 : 0;
    state.general.snapshot = std::move(snapshot);
    // The flag is never cleared here, so the same snapshot can be applied more than once until a
    // new one replaces it.
    state.general.snapshotTaken = true;
}

void ApplyGeneralOptionsToGui(TFormKivch& form) {
    AppState& state = form.state;
    // Without a snapshot there is nothing to go back to, and settings and controls stay as they
    // are.
    if (!state.general.snapshotTaken) return;
    const GeneralOptionsSnapshot& snapshot = state.general.snapshot;
    WindowGeneralControls windowControls(form);
    auto restoreText = [&](const GeneralText& text) {
        const auto found = snapshot.texts.find(text.control);
        if (found == snapshot.texts.end()) return;
        state.settings.*text.setting = found->second;
        // The setting has just been assigned, so the edit's own handler is kept quiet while the
        // text is shown.
        const QSignalBlocker blocker(form.designed.Find(Q(text.control)));
        windowControls.SetText(text.control, found->second);
    };
    // These three texts are restored before the readers run, so a reader that looks at them finds
    // the snapshot's values. The pass over all texts at the end then has the last word over
    // anything a reader wrote.
    const std::vector<GeneralText>& texts = GeneralTexts();
    for (const GeneralText& text : texts)
        if (std::string(text.control) == "EditDesk" ||
            std::string(text.control) == "EditEncoding" || std::string(text.control) == "Editalias")
            restoreText(text);
    for (const GeneralReader& reader : GeneralReaders()) {
        const auto found = snapshot.numbers.find(reader.control);
        if (found == snapshot.numbers.end()) continue;
        QObject* object = form.designed.Find(Q(reader.control));
        // The control shows the old value before its reader runs, with signals blocked, so the
        // reader runs once, through the call below, and not a second time by the signal.
        if (object != nullptr) ShowNumber(object, found->second);
        // The start folder's reader asks for a folder: the snapshot holds the folder already.
        if (std::string(reader.control) == "ComboBoxSD") {
            state.settings.StartFolderMode = static_cast<uint8_t>(found->second);
            continue;
        }
        RunReader(form, reader.control, found->second);
    }
    OptionControls& controls = state.options.controls;
    for (const std::string& name : GeneralModelControls()) {
        const auto found = snapshot.numbers.find(name);
        if (found != snapshot.numbers.end()) controls.SetChecked(name, found->second != 0);
    }
    for (const GeneralText& text : texts)
        restoreText(text);
    // The controls are refreshed only after the model's ticks and the texts are back.
    RefreshOptionsControls(form);
    form.options->ShowPage(1);
}

void ParseExtractAllExtensions(TFormKivch& form) {
    // Keeps the parsed list apart from the setting's text, so this must run again whenever that
    // text changes. The run-confirm list works the same way.
    form.state.general.runtime.ExtractAllExtensions =
        ParseExtensionList(form.state.settings.ExtractAllExtensions);
}

void ParseRunConfirmExtensions(TFormKivch& form) {
    form.state.general.runtime.RunConfirmExtensions =
        ParseExtensionList(form.state.settings.RunConfirmExtensions);
}

void MarkVolatileOptions(TFormKivch& form) {
    // Only the value 1 gives italics. Any other value makes the fonts upright again, so the
    // function serves for switching the marking on and off.
    const bool italic = form.state.settings.ShowVolatileOptions == 1;
    for (const std::string& name : VolatileOptionControls()) {
        auto* widget = form.designed.Get<QWidget>(Q(name));
        if (widget == nullptr) continue;
        QFont font = widget->font();
        font.setItalic(italic);
        widget->setFont(font);
    }
}

void SetVirtualModeDefaultCaption(TFormKivch& form) {
    ApplyVirtualModeOption(form.state.settings, 0);
    // Only entry 0 gets the caption; an empty list is left alone, as it has no entry to rename.
    if (auto* combo = form.designed.Get<QComboBox>("ComboBoxVirtual"); combo && combo->count() > 0)
        combo->setItemText(0, Q(VirtualModeDefaultCaption(Text(form, 890), Text(form, 15))));
}

void ApplyBrowserLevel(TFormKivch& form) {
    GeneralRuntime& runtime = form.state.general.runtime;
    // The present limit is passed in along with the level, so the new limit can depend on the old
    // one.
    runtime.ArchiveTreeRowLimit =
        BrowserLevelRowLimit(form.state.settings.BrowserSpeedLevel, runtime.ArchiveTreeRowLimit);
}

void ApplyLogMenuState(TFormKivch& form) {
    const uint8_t on = form.state.settings.KeepTaskLog;
    // The task options get the flag as stored, while the menu item shows only for the value 1.
    form.state.processOptions.logFlag = on;
    if (auto* item = form.designed.Get<QAction>("mlog")) item->setVisible(on == 1);
}

void UpdateTabHeight(TFormKivch& form) {
    AppState& state = form.state;
    // The height depends on the theme's tab style and the screen scale, so call this after either
    // changes. It is stored before ApplyTitleStyle runs.
    state.sizes.TabHeight =
        TabBarHeight(state.theme.current.digit(ThemeDigit::TabStyle), state.sizes.DpiPercent);
    ApplyTitleStyle(form);
}
