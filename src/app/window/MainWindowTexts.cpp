/*
 * Puts the texts of the current language on the main window by walking a table of assignments,
 * each with a target, a property, an index and a recipe for its value. ApplyTextsMain walks that
 * table twice: first over copies of the option model's item lists, then over the controls
 * themselves. In the second walk Apply picks a helper by property, and the helper picks the Qt
 * call by the target's runtime type, passing over types it does not handle. The order of
 * assignments counts, because emptying, filling and choosing in a list are separate steps.
 */
#include "app/window/MainWindowTexts.h"

#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/MainWindowDesignData.h"
#include "app/settings/OptionsNavigation.h"
#include "options/OptionControls.h"
#include "util/ItemGroups.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <map>

namespace design = main_window_design;

namespace {

void SetCaption(QObject* target, const QString& value) {
    if (auto* action = qobject_cast<QAction*>(target))
        action->setText(value);
    else if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(value);
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(target))
        group->setTitle(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->setText(value);
}

// The shown text of a combo box: an editable one shows it as typed; a list shows the item with
// that text, or none with the text in its place.
void SetShownText(QObject* target, const QString& value) {
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
        // setEditText leaves the list and its chosen row alone, so a typed text need not match an
        // item.
        if (combo->isEditable()) {
            combo->setEditText(value);
            return;
        }
        combo->setPlaceholderText(value);
        // findText gives -1 when no item matches, and index -1 makes the box show the placeholder
        // set above. With items "A" and "B", the value "C" selects nothing and "C" appears as the
        // placeholder.
        combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly));
    } else if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->setText(value);
    }
}

// QMenu is itself a QWidget, so it has to be tested before the widget branch: the hint belongs to
// the menu's entry in its parent, which is its menuAction, not to the popup.
void SetHint(QObject* target, const QString& value) {
    if (auto* tray = qobject_cast<QSystemTrayIcon*>(target))
        tray->setToolTip(value);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setToolTip(value);
    else if (auto* menu = qobject_cast<QMenu*>(target))
        menu->menuAction()->setToolTip(value);
    else if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setToolTip(value);
}

// The menu test comes before the widget test here too. Calling hide() on a QMenu would just close
// the popup and leave its entry visible.
void Hide(QObject* target) {
    if (auto* action = qobject_cast<QAction*>(target))
        action->setVisible(false);
    else if (auto* menu = qobject_cast<QMenu*>(target))
        menu->menuAction()->setVisible(false);
    else if (auto* widget = qobject_cast<QWidget*>(target))
        widget->hide();
}

// The meaning of index depends on the property: a row for Item and Check, the choice for Index,
// and a number of visible rows for DropDownCount. Add and Clear ignore it.
void ApplyToList(QObject* target, design::Property property, int index, const QString& value) {
    using design::Property;
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
        switch (property) {
        case Property::Clear:
            combo->clear();
            break;
        case Property::Add:
            combo->addItem(value);
            break;
        case Property::Item:
            combo->setItemText(index, value);
            break;
        case Property::Index:
            combo->setCurrentIndex(index);
            break;
        case Property::DropDownCount:
            combo->setMaxVisibleItems(index);
            break;
        default:
            break;
        }
        return;
    }
    auto* group = qobject_cast<TItemGroup*>(target);
    if (group == nullptr) return;
    switch (property) {
    case Property::Clear:
        group->Clear();
        break;
    case Property::Add:
        group->Add(value);
        break;
    case Property::Item:
        group->SetItem(index, value);
        break;
    case Property::Index:
        // A choice needs a radio group and a tick needs a check group; the wrong kind of group is
        // left unchanged.
        if (auto* radio = qobject_cast<TRadioGroup*>(group)) radio->SetItemIndex(index);
        break;
    case Property::Check:
        if (auto* checks = qobject_cast<TCheckGroup*>(group))
            checks->SetChecked(index, value == QLatin1String("1"));
        break;
    default:
        break;
    }
}

void Apply(QObject* target, const design::TextAssignment& assignment, const QString& value) {
    using design::Property;
    switch (assignment.property) {
    case Property::Caption:
        SetCaption(target, value);
        break;
    case Property::Text:
        SetShownText(target, value);
        break;
    case Property::Hint:
        SetHint(target, value);
        break;
    case Property::Title:
        if (auto* widget = qobject_cast<QWidget*>(target)) widget->setWindowTitle(value);
        break;
    case Property::Hide:
        Hide(target);
        break;
    // Whatever is not handled above is taken as a list property; ApplyToList ignores those it does
    // not know.
    default:
        ApplyToList(target, assignment.property, assignment.index, value);
        break;
    }
}

// Index, Check and DropDownCount are left out, so the model pass changes an option's words and not
// its choice.
bool IsItemProperty(design::Property property) {
    using design::Property;
    return property == Property::Clear || property == Property::Add || property == Property::Item;
}

// After Clear and Add, any other property counts as a replacement, so callers filter with
// IsItemProperty first. An index outside the list is dropped: index 3 on three items changes
// nothing.
void ApplyToItems(std::vector<std::string>& items, const design::TextAssignment& assignment,
                  const std::string& value) {
    using design::Property;
    if (assignment.property == Property::Clear)
        items.clear();
    else if (assignment.property == Property::Add)
        items.push_back(value);
    else if (assignment.index >= 0 && size_t(assignment.index) < items.size())
        items[size_t(assignment.index)] = value;
}

} // namespace

void ApplyTextsMain(TFormKivch& form) {
    AppState& state = form.state;
    form.setWindowTitle(QStringLiteral("Tessaro"));
    // The settings page's search list waits for the window to show.
    if (!state.flags.MainWindowNeverShown) FillOptionSearchList(form);
    const std::vector<std::string>& texts = state.language.texts;
    const std::vector<QObject*>& targets = form.designed.textTargets;
    // The address field's text is the "<none>" of the texts only while it names no place.
    auto* address = form.designed.Get<QLineEdit>(QStringLiteral("EditOpenIn"));
    // Read before the controls are filled, since that pass may overwrite the field. On the first
    // run noPlaceText is not set and reads as empty, so just an empty field counts as naming no
    // place.
    const QString addressBefore = address != nullptr ? address->text() : QString();
    const bool addressEmpty =
        addressBefore.isEmpty() || addressBefore == address->property("noPlaceText").toString();
    // The option model's lists take the words their controls take, before the controls do: a
    // control emptied on the way is filled again from the model in the new words, and items the
    // code puts back from the model speak the chosen language too.
    OptionControls& model = state.options.controls;
    std::map<std::string, std::vector<std::string>> modelItems;
    for (const design::TextAssignment& assignment : design::Assignments()) {
        const std::string name = design::Targets()[assignment.target];
        if (!IsItemProperty(assignment.property) || !model.Has(name)) continue;
        // The model's present items are the starting point on the first mention of a name; later
        // mentions find the entry and keep editing it. Clear, Add "x", Add "y" therefore ends as
        // "x", "y", while a lone Item keeps the other rows.
        auto [entry, added] = modelItems.try_emplace(name, model.Get(name).items);
        ApplyToItems(entry->second, assignment, design::ComposeValue(assignment, texts));
    }
    // Written back after the whole walk, so the model receives one finished list per name and no
    // half-filled one.
    for (auto& [name, items] : modelItems)
        model.TranslateItems(name, std::move(items));
    for (const design::TextAssignment& assignment : design::Assignments()) {
        // textTargets is indexed with the same target number as design::Targets(), so both must
        // keep the same order.
        QObject* target = targets[assignment.target];
        if (target == nullptr) continue;
        Apply(target, assignment, QString::fromStdString(design::ComposeValue(assignment, texts)));
    }
    if (address != nullptr) {
        // Remembers the new words for the next run's comparison before a real place is put back. A
        // field holding "/home/a" gets that path again; one holding the old words keeps the new
        // ones.
        address->setProperty("noPlaceText", address->text());
        if (!addressEmpty) address->setText(addressBefore);
    }
    state.listingState.modeLabel = kVersionText;
}
