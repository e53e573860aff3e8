/*
 * Keeps the option model and the window's widgets in step, in both directions. BindOptionWidgets
 * prepares each widget from the model and connects it; from then on widget signals write into the
 * model, and the model's onChanged callback shows the result through WidgetMirror. The mirror
 * blocks the widget's signals while it writes, which keeps a shown value from coming back as a new
 * change. An event filter reports direct changes of visibility and enabled state to the model. The
 * services object gives the option routines their access to the window's pages and labels.
 */
#include "app/settings/OptionWidgets.h"

#include "app/archive/RarDetection.h"
#include "app/browser/ToolbarWindow.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/input/MenuCopies.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/places/RecentListsWindow.h"
#include "app/settings/OptionControlsFill.h"
#include "browser/StatusTexts.h"
#include "options/UnitPW.h"
#include "platform/MountTable.h"
#include "util/ByteTexts.h"
#include "util/ItemGroups.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <algorithm>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList ItemsOf(const OptionControl& control) {
    QStringList items;
    for (const std::string& item : control.items)
        items << Q(item);
    return items;
}

// Shows the model's state of one control in its widget, without any of the widget's signals.
class WidgetMirror {
public:
    explicit WidgetMirror(TFormKivch& form) : form_(form) {}

    // Names without an object in the window are passed over, so the model may hold controls that
    // no page has.
    void Show(const std::string& name) {
        QObject* object = form_.designed.Find(Q(name));
        if (object == nullptr) return;
        const OptionControl& control = form_.state.options.controls.Get(name);
        // Without the block, setting the widget would fire the handlers made in Connect and store
        // the shown value as if it had been chosen.
        const QSignalBlocker blocker(object);
        if (auto* action = qobject_cast<QAction*>(object)) {
            // An empty text in the model means that it has none to give, and the action keeps its
            // own caption.
            if (action->isCheckable()) action->setChecked(control.checked);
            if (!control.text.empty()) action->setText(Q(control.text));
            return;
        }
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr) return;
        // The items have to be in place before the index is set: an index beyond the old items
        // could not be selected, and rebuilding a list loses the selection.
        ShowItems(name, object, control);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->setCurrentIndex(control.index);
        } else if (auto* group = qobject_cast<TRadioGroup*>(widget)) {
            const QSignalBlocker inner(group);
            group->SetItemIndex(control.index);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setChecked(control.checked);
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            spin->setValue(static_cast<int>(control.value));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // An update of the program's copy of an archive names the archive the user opened.
            const std::string text =
                name == "EditAddName"
                    ? listing::ShownLocation(form_.state.listingState, control.text)
                    : control.text;
            // While the user types, the model's answer arrives here with the same text. Setting it
            // again would move the cursor to the end, so equal text is left alone.
            if (edit->text() != Q(text)) edit->setText(Q(text));
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (!control.text.empty()) label->setText(Q(control.text));
        }
        widget->setEnabled(control.enabled);
        // An empty hint still has to be written when the widget shows a tooltip, or the old one
        // would stay.
        if (!control.hint.empty() || !widget->toolTip().isEmpty())
            widget->setToolTip(Q(control.hint));
        // isHidden tells the widget's own flag; isVisible would also be false for a widget on a
        // page that is not in front.
        if (widget->isHidden() != control.hidden) widget->setVisible(!control.hidden);
        // Separate archives are named by the job: the output name only shows.
        if (name == "CheckBoxSeparate")
            if (auto* output = qobject_cast<QLineEdit*>(form_.designed.Find("EditAddName")))
                output->setReadOnly(control.checked);
    }

private:
    // Items the code rewrote (or a list the window made empty) take the model's texts; otherwise
    // the window keeps its own, translated texts.
    void ShowItems(const std::string& name, QObject* object, const OptionControl& control) {
        // A name seen for the first time starts at revision 0, so items still at revision 0 count
        // as not rewritten and the window's own texts stay. When the model moves to revision 1,
        // the next call finds 1 against 0 and takes the new texts, and the one after that finds
        // them equal.
        int& shown = shownRevision_[name];
        const bool rewritten = control.itemsRevision != shown;
        shown = control.itemsRevision;
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            if (!rewritten && combo->count() == static_cast<int>(control.items.size())) return;
            // With the same number of items the texts are replaced in place, which keeps the
            // selection; otherwise the list is rebuilt.
            if (combo->count() == static_cast<int>(control.items.size())) {
                for (int i = 0; i < combo->count(); ++i)
                    combo->setItemText(i, Q(control.items[static_cast<size_t>(i)]));
            } else {
                combo->clear();
                combo->addItems(ItemsOf(control));
            }
            // Reached just when items were rewritten or their number differed, so a change of
            // disabledItems shows once itemsRevision moves with it.
            ShowDisabledItems(combo, control);
        } else if (auto* group = qobject_cast<TItemGroup*>(object)) {
            // The same rule as for lists: texts are kept, replaced in place or built anew, by
            // revision and count.
            if (!rewritten && group->Count() == static_cast<int>(control.items.size())) return;
            if (group->Count() == static_cast<int>(control.items.size())) {
                for (int i = 0; i < group->Count(); ++i)
                    group->SetItem(i, Q(control.items[static_cast<size_t>(i)]));
            } else {
                group->Clear();
                for (const QString& item : ItemsOf(control))
                    group->Add(item);
            }
        }
    }

    // Items the installed tool cannot run stay in the list (their indexes are stored settings)
    // but cannot be chosen.
    static void ShowDisabledItems(QComboBox* combo, const OptionControl& control) {
        // A combo box has a QStandardItemModel unless it was given another; with a different model
        // nothing is marked.
        auto* model = qobject_cast<QStandardItemModel*>(combo->model());
        if (model == nullptr) return;
        for (int i = 0; i < model->rowCount(); ++i) {
            QStandardItem* item = model->item(i);
            if (item == nullptr) continue;
            const bool off = std::find(control.disabledItems.begin(), control.disabledItems.end(),
                                       i) != control.disabledItems.end();
            // Set for both outcomes, so an item disabled earlier can be chosen again once it has
            // left disabledItems.
            item->setEnabled(!off);
        }
    }

    TFormKivch& form_;
    std::unordered_map<std::string, int> shownRevision_;
};

// Takes the window's own visibility and enabled state where the model leaves the default, so
// that binding shows nothing the window hid.
void AdoptWindowState(OptionControls& controls, const std::string& name, QWidget* widget) {
    // Works one way: a hidden or disabled widget changes the model, while a model that already
    // says hidden or disabled is left alone and later shown in the widget. Qt sets
    // WA_ForceDisabled on a widget disabled itself, not on one that is disabled through its
    // parent.
    const OptionControl& control = controls.Get(name);
    if (!control.hidden && widget->isHidden()) controls.SetHidden(name, true);
    if (control.enabled && widget->testAttribute(Qt::WA_ForceDisabled))
        controls.SetEnabled(name, false);
}

// Code elsewhere that shows, hides, enables or disables a bound widget directly: the model
// learns it, so that the readers see what the page shows.
class WidgetStateWatcher : public QObject {
public:
    // The parent is the watched widget, which therefore owns the watcher and deletes it.
    WidgetStateWatcher(OptionControls& controls, std::string name, QObject* parent)
        : QObject(parent), controls_(controls), name_(std::move(name)) {}

protected:
    // Blocked signals do not hold back events, so changes made by WidgetMirror pass through here
    // too; they bring back the value the model has just given.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr) {
            switch (event->type()) {
            case QEvent::EnabledChange:
                // The widget's own state: a disabled window (while a job runs) disables every
                // child for the time being, which is no change of the option.
                controls_.SetEnabled(name_, !widget->testAttribute(Qt::WA_ForceDisabled));
                break;
            // These two events tell of the widget being shown or hidden within its parent. Turning
            // to another page sends plain show and hide events instead, which must not count as a
            // change of the option.
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
                controls_.SetHidden(name_, widget->isHidden());
                break;
            default:
                break;
            }
        }
        // The event is passed on in every case; the filter observes and holds nothing back.
        return QObject::eventFilter(watched, event);
    }

private:
    // A reference into the form's state, which has to outlive the watched widget.
    OptionControls& controls_;
    std::string name_;
};

// The handlers hold a pointer to the model and their own copy of the name. The form is the context
// object, so Qt drops the connections when it is destroyed. An object of a class not tested here
// stays unconnected, though its value is still shown.
void Connect(TFormKivch& form, const std::string& name, QObject* object) {
    OptionControls& controls = form.state.options.controls;
    auto* c = &controls;
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        // Code that selects an item runs the reader itself; a user's choice runs it here.
        QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), &form,
                         [c, name](int index) { c->SetIndex(name, index); });
        // For a user's choice Qt sends currentIndexChanged first, so SetIndex has run before
        // UserSetIndex. Choosing the item already selected sends activated alone.
        QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), &form,
                         [c, name](int index) { c->UserSetIndex(name, index); });
    } else if (auto* group = qobject_cast<TRadioGroup*>(object)) {
        QObject::connect(group, &TRadioGroup::ItemIndexChanged, &form,
                         [c, name](int index) { c->SetIndex(name, index); });
    } else if (auto* check = qobject_cast<QCheckBox*>(object)) {
        QObject::connect(check, &QCheckBox::toggled, &form,
                         [c, name](bool on) { c->UserSetChecked(name, on); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(object)) {
        QObject::connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), &form,
                         [c, name](int value) { c->UserSetValue(name, value); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        // Comes with every keystroke, and with text set by code outside the mirror as well.
        QObject::connect(edit, &QLineEdit::textChanged, &form, [c, name](const QString& text) {
            c->UserSetText(name, text.toStdString());
        });
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        // toggled also follows a setChecked made by code, unless the action's signals are blocked.
        QObject::connect(action, &QAction::toggled, &form,
                         [c, name](bool on) { c->SetChecked(name, on); });
    }
}

// The option routines' services where they touch the main window.
class WindowOptionServices : public AppOptionsServices {
public:
    explicit WindowOptionServices(TFormKivch& form) : AppOptionsServices(form.state), form_(form) {}
    void SetMainWindowCaption(const std::string& caption) override {
        form_.setWindowTitle(Q(caption));
    }
    // The leading colons pick the free function; without them the method would call itself, and
    // the same holds for DetectRar and UpdatePasswordIndicators.
    void RefreshOptionsControls() override { ::RefreshOptionsControls(form_); }
    void DetectRar() override { ::DetectRar(form_); }
    void RecentCustomCommandsRestored() override { ::ApplyRecentCustomCommands(form_); }
    void EnableExtractOutputField(bool enabled) override {
        // The extract page may not have been made yet, so the call is dropped when there is none.
        if (form_.extract != nullptr) form_.extract->EditOutExtract->setEnabled(enabled);
    }
    // The job list on screen is read again with the new choice of counting folder contents.
    void CheckBoxEnumdClick() override { RefreshTaskList(form_, ""); }
    // Both boxes share one routine; the flag is true for this box and false for the next.
    void cbAdvfAddClick() override { AdvancedFiltersBoxClick(form_, true); }
    void cbAdvfExtClick() override { AdvancedFiltersBoxClick(form_, false); }
    std::string WorkingDirectoryCaption() override {
        auto* choice = qobject_cast<QComboBox*>(form_.designed.Find(QStringLiteral("ComboBoxWD")));
        auto* path =
            qobject_cast<QLabel*>(form_.designed.Find(QStringLiteral("LabelCustomWorkPath")));
        // The chosen item and the path are joined by a space: "Custom" and "/tmp" give "Custom
        // /tmp". A missing control adds an empty part, and the space remains.
        return (choice ? choice->currentText().toStdString() : std::string()) + " " +
               (path ? path->text().toStdString() : std::string());
    }
    void UpdatePasswordIndicators() override { ::UpdatePasswordIndicators(form_); }
    void SetExtractMenuCaptions(bool newFolder) override {
        ::SetExtractMenuCaptions(form_, newFolder ? 1 : 0);
    }
    bool PasswordTyped() override {
        return form_.windows.FormPW != nullptr && !form_.windows.FormPW->Password().empty();
    }
    bool KeyfileGiven() override {
        return form_.windows.FormPW != nullptr && !form_.windows.FormPW->Keyfile().empty();
    }
    bool ArchivePageShown() override {
        // A page that was never made counts as not shown.
        return form_.archive != nullptr && !form_.archive->PanelArchive->isHidden();
    }
    std::string BrowserAddress() override {
        return form_.browser != nullptr ? TextBytes(form_.browser->EditOpenIn) : "";
    }
    std::string FreeSpaceText(const std::string& path) override {
        if (form_.browserView == nullptr) return "";
        const browser::BrowserTexts texts = form_.browserView->Texts();
        // The path is tested against the current mount table before anything is measured; one that
        // does not qualify gives an empty text, as does a missing browser view.
        if (!browser::QualifiesForMeasurement(path, platform::ReadMountTable(), texts)) return "";
        return browser::MeasureFreeSpace(path, form_.state.settings.SizeUnitMode, texts).text;
    }
    std::string StatusLabelText(const std::string& name) override {
        auto* label = qobject_cast<QLabel*>(form_.designed.Find(Q(name)));
        // This label can be missing from the lookup by name, so the archive page's own member
        // stands in for it; for other names a failed lookup gives an empty text.
        if (label == nullptr && name == "LabelStatusArDetails" && form_.archive != nullptr)
            label = form_.archive->LabelStatusArDetails;
        return label != nullptr ? label->text().toStdString() : "";
    }
    // The style's floppy, mail, optical-disc and disk pictures until the icon set has them.
    void ShowSplitIcon(const std::string& icon) override {
        auto* image = qobject_cast<QLabel*>(form_.designed.Find(QStringLiteral("ImageSplit")));
        if (image == nullptr) return;
        static const std::pair<const char*, QStyle::StandardPixmap> kPictures[] = {
            {"floppy", QStyle::SP_DriveFDIcon},
            {"mail", QStyle::SP_FileDialogContentsView},
            {"disc", QStyle::SP_DriveCDIcon},
            {"disk", QStyle::SP_DriveHDIcon}};
        // The four names are compared exactly; an unknown one ends below with the picture cleared,
        // so that no earlier icon is left standing.
        for (const auto& [name, pixmap] : kPictures)
            if (icon == name) {
                image->setPixmap(form_.style()->standardIcon(pixmap).pixmap(16, 16));
                return;
            }
        image->clear();
    }

private:
    TFormKivch& form_;
};

} // namespace

// For each control the order is: adopt the window's state, set the range, show the value, connect,
// then watch. Showing before connecting and watching keeps the first display from being taken for
// a change.
void BindOptionWidgets(TFormKivch& form) {
    form.state.optionServices = std::make_shared<WindowOptionServices>(form);
    OptionControls& controls = form.state.options.controls;
    // Shared with the onChanged callback below, which keeps the mirror and its remembered
    // revisions alive after this function returns.
    auto mirror = std::make_shared<WidgetMirror>(form);
    for (const std::string& name : controls.Names()) {
        QObject* object = form.designed.Find(Q(name));
        if (object == nullptr) continue;
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            AdoptWindowState(controls, name, widget);
            // The range must precede the value: a spin box starts with 0 to 99, so 500 would be
            // shown as 99. It also precedes Connect, so that a value moved by the new range is not
            // stored.
            if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
                const OptionControl& control = controls.Get(name);
                spin->setRange(static_cast<int>(control.minimum),
                               static_cast<int>(control.maximum));
            }
        }
        mirror->Show(name);
        Connect(form, name, object);
        // Actions are not widgets and have no such state to watch.
        if (object->isWidgetType())
            object->installEventFilter(new WidgetStateWatcher(controls, name, object));
    }
    // Set after the loop, so what AdoptWindowState changes in the model is not shown through this
    // callback before the ranges are in place; the explicit Show in the loop displays it.
    controls.onChanged = [mirror](const std::string& name) { mirror->Show(name); };
    InstallTaskOptionHandlers(form.state);
}

// Shows every control of the model again. Before BindOptionWidgets has run there is no callback,
// and the call does nothing.
void RefreshOptionWidgets(TFormKivch& form) {
    OptionControls& controls = form.state.options.controls;
    if (!controls.onChanged) return;
    for (const std::string& name : controls.Names())
        controls.onChanged(name);
}
