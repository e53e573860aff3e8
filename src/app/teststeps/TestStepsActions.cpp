/*
 * Turns test steps, a click, a value or a key, into plans that act on the running program's
 * controls. Each public function resolves the control, requires it to be enabled, and picks an
 * action by the control's class. Conditions are checked while the plan is made; the action runs
 * only when the caller invokes it, so several actions guard against a control that has gone by
 * then. Where a Qt setter does not send the signals of a user's input, the action emits them
 * itself, so that the program's handlers run.
 */
#include "app/teststeps/TestStepsActions.h"

#include "app/teststeps/TestStepsControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QValidator>

namespace {

using State = StepPlan::State;

StepPlan Ready(std::function<void()> act) {
    return {State::Ready, std::move(act), {}};
}

// For conditions that can still change while the program runs, such as a control that is missing
// or disabled. The reason says what was lacking.
StepPlan NotYet(std::string reason) {
    return {State::NotYet, {}, std::move(reason)};
}

// For steps that do not fit the control or whose value it cannot take.
StepPlan Invalid(std::string reason) {
    return {State::Invalid, {}, std::move(reason)};
}

// A widget also counts as disabled when one of its parents is. Objects that are neither widget nor
// action count as enabled.
bool IsEnabled(QObject* control) {
    if (auto* widget = qobject_cast<QWidget*>(control)) return widget->isEnabled();
    if (auto* action = qobject_cast<QAction*>(control)) return action->isEnabled();
    return true;
}

// The control a step acts on: found, and enabled, as a user needs it.
StepPlan FindUsable(const ControlPath& path, QObject*& control) {
    // Filled in for the caller, and null when nothing was found. The Ready plan returned below has
    // no action: callers only test its state and build their own plan.
    control = FindTestControl(path, true);
    if (!control) return NotYet("no control by that name");
    if (!IsEnabled(control)) return NotYet("the control is disabled");
    return {State::Ready, {}, {}};
}

// A left click in the middle of the widget: mouse handlers and event filters see it as a user's.
void MouseClick(QWidget* target) {
    // Guarded because the handler of the press may delete the widget, for instance by closing its
    // dialog; the release then has no receiver.
    QPointer<QWidget> widget(target);
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(local);
    // The event's list of held buttons contains the left one during the press and is empty at the
    // release, when the button is already up.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    if (!widget) return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

QString FirstLink(const QString& text) {
    // Takes either kind of quotes and any letter case: a text with href="a.html" gives a.html. The
    // expression is static, so it is built only once.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*[\"']([^\"']*)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = href.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The tab widget that shows page as one of its tabs, if any.
QTabWidget* TabWidgetOfPage(QWidget* page) {
    // QTabWidget keeps its pages in a stacked widget of its own, so the tab widget is the page's
    // grandparent.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

// The buttons of a radio or check group: its own, else those on a panel inside it.
QList<QAbstractButton*> GroupButtons(QGroupBox* group) {
    // The position in this list is the item number a step uses. The deep search runs only when the
    // group has no buttons directly in it.
    auto buttons = group->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    return buttons.isEmpty() ? group->findChildren<QAbstractButton*>() : buttons;
}

void SelectRow(QAbstractItemView* view, const QModelIndex& index) {
    // Makes the row current, then selects it whole and drops every other selection, so exactly
    // this row is left where the selection mode allows it.
    view->setCurrentIndex(index);
    if (auto* selection = view->selectionModel())
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

// A press and release on the row, so the list's own mouse handlers see a user's click.
void MouseClickRow(QAbstractItemView* view, int row, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers) {
    // Aims at column 1 when the list has one, else at column 0.
    const QModelIndex index = view->model()->index(row, view->model()->columnCount() > 1 ? 1 : 0);
    // Scrolled first, because the row's rectangle is measured in the visible area and depends on
    // the scroll position.
    view->scrollTo(index);
    const QPointF local = view->visualRect(index).center();
    const QPointF global = view->viewport()->mapToGlobal(local);
    // Item views receive their mouse events through the viewport, whose coordinates visualRect
    // uses. It is guarded because the press may destroy the list.
    QPointer<QWidget> viewport(view->viewport());
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, modifiers);
    QApplication::sendEvent(viewport, &press);
    if (!viewport) return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &release);
}

// A click on a tab: the bar reports the click, then shows the tab, as its mouse press does.
void ClickTab(QTabBar* bar, int index) {
    QPointer<QTabBar> alive(bar);
    emit bar->tabBarClicked(index);
    // The handler of the click may have deleted the bar. A disabled tab reports its click but is
    // not shown.
    if (alive && bar->isTabEnabled(index)) bar->setCurrentIndex(index);
}

// Row of the model that item names: the job lists count their header as row 0. -1: the header.
int ModelRow(QAbstractItemView* view, int item) {
    // With a header, item 1 is model row 0 and item 0 becomes -1, which callers must refuse. Lists
    // without the property use the number as it is.
    if (!view->property("jobListHeaderRow").toBool()) return item;
    return item - 1;
}

// Plans a click on one numbered part of a control: a tab, an entry, a row or a button. The caller
// has made sure that item is not negative; a number past the end is NotYet, because the part may
// still be added.
StepPlan PlanItemClick(QObject* control, int item) {
    QPointer<QObject> target(control);
    // By reference: a job list's item is its model row once the header is taken off.
    auto inRange = [&item](int count) { return item < count; };
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        if (!inRange(tabs->count())) return NotYet("no such tab");
        // Goes to the bar inside the tab widget, so both kinds of control take the same path
        // through ClickTab.
        return Ready([bar = QPointer<QTabBar>(tabs->tabBar()), item] {
            if (bar) ClickTab(bar, item);
        });
    }
    if (auto* bar = qobject_cast<QTabBar*>(control)) {
        if (!inRange(bar->count())) return NotYet("no such tab");
        return Ready([bar = QPointer<QTabBar>(bar), item] {
            if (bar) ClickTab(bar, item);
        });
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (!inRange(combo->count())) return NotYet("no such item");
        return Ready([combo, item] {
            // Setting the index from code does not emit the activated signals, which Qt keeps for
            // a user's choice; they are sent by hand, also when the index was already the current
            // one.
            combo->setCurrentIndex(item);
            emit combo->activated(item);
            emit combo->textActivated(combo->itemText(item));
        });
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        // Changes item itself, so the range check below works on the model row: a job list with 3
        // model rows takes items 1 to 3.
        item = ModelRow(view, item);
        if (item < 0) return Invalid("row 0 is the header");
        if (!view->model() || !inRange(view->model()->rowCount(view->rootIndex())))
            return NotYet("no such row");
        // A list that marks its rows by its own mouse handling gets the user's click.
        if (view->property("rowsMarkedByMouse").toBool())
            return Ready([view = QPointer<QAbstractItemView>(view), item] {
                if (view) MouseClickRow(view, item, Qt::LeftButton, Qt::NoModifier);
            });
        return Ready([view, item] {
            const QModelIndex index = view->model()->index(item, 0, view->rootIndex());
            // As a user's click, the row's list takes the focus.
            if (view->focusPolicy() & Qt::ClickFocus) view->setFocus(Qt::MouseFocusReason);
            // Selecting from code does not emit clicked, so the signal follows by hand, once the
            // row is already selected as its handlers would expect.
            SelectRow(view, index);
            emit view->clicked(index);
        });
    }
    if (auto* menu = qobject_cast<QMenu*>(control)) {
        // Separators are actions too and take a number of their own.
        if (!inRange(int(menu->actions().size()))) return NotYet("no such menu item");
        QAction* action = menu->actions().at(item);
        if (!action->isEnabled()) return NotYet("the menu item is disabled");
        // Triggered without opening the menu, so handlers that run when it is about to show are
        // not called on this way.
        return Ready([action] { action->trigger(); });
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        const auto buttons = GroupButtons(group);
        if (!inRange(int(buttons.size()))) return NotYet("no such button in the group");
        // click() does nothing on a disabled button, so the plan waits instead of reporting a
        // click without effect.
        if (!buttons[item]->isEnabled()) return NotYet("the button is disabled");
        return Ready([button = buttons[item]] { button->click(); });
    }
    return Invalid("the control has no items");
}

// Sets a check box, radio button or checkable action the way a user does: by clicking it when
// its state differs.
StepPlan PlanCheck(QObject* control, const std::string& value) {
    if (value != "0" && value != "1") return Invalid("the value must be 0 or 1");
    const bool wanted = value == "1";
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (!button->isCheckable()) return Invalid("the button cannot be checked");
        // The state is compared when the action runs and not when it is planned. Clicking, unlike
        // setChecked, also emits clicked, so handlers tied to that signal run.
        return Ready([button, wanted] {
            if (button->isChecked() != wanted) button->click();
        });
    }
    if (auto* action = qobject_cast<QAction*>(control)) {
        if (!action->isCheckable()) return Invalid("the action cannot be checked");
        return Ready([action, wanted] {
            if (action->isChecked() != wanted) action->trigger();
        });
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        if (!group->isCheckable()) return Invalid("the group cannot be checked");
        // A group box has no click() to call, so its state is set directly.
        return Ready([group, wanted] { group->setChecked(wanted); });
    }
    return Invalid("the control cannot be checked");
}

// Accepts -1, which stands for no selection, up to the largest int, so the cast loses nothing.
// Text that is no number, or a value such as 3000000000, gives no index.
std::optional<int> IndexValue(const std::string& value) {
    auto number = ParseWholeNumber(value);
    if (!number || *number < -1 || *number > 0x7fffffff) return std::nullopt;
    return static_cast<int>(*number);
}

StepPlan PlanComboSet(QComboBox* combo, const std::string& value) {
    const auto index = IndexValue(value);
    // An index wins over text: in an editable combo box with 5 entries "3" selects entry 3, while
    // "7" names none and is entered as text. -1 passes as well and clears the selection.
    if (index && *index < combo->count()) {
        return Ready([combo, i = *index] {
            combo->setCurrentIndex(i);
            // With no entry selected there is nothing to report as activated.
            if (i < 0) return;
            emit combo->activated(i);
            emit combo->textActivated(combo->itemText(i));
        });
    }
    if (!combo->isEditable()) return Invalid("no such item");
    const QString text = QString::fromStdString(value);
    return Ready([combo, text] {
        combo->setEditText(text);
        // setEditText does not emit textEdited or editingFinished, so both are sent as after
        // typing.
        if (QLineEdit* edit = combo->lineEdit()) {
            emit edit->textEdited(text);
            emit edit->editingFinished();
        }
    });
}

StepPlan PlanItemSet(QObject* control, int item, const std::string& value) {
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        const auto buttons = GroupButtons(group);
        if (item >= int(buttons.size())) return NotYet("no such button in the group");
        // The button has its own check by value, so it is ticked by a click like a single check
        // box.
        return PlanCheck(buttons[item], value);
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        if (value != "0" && value != "1") return Invalid("the value must be 0 or 1");
        item = ModelRow(view, item);
        if (item < 0) return Invalid("row 0 is the header");
        if (!view->model() || item >= view->model()->rowCount(view->rootIndex()))
            return NotYet("no such row");
        return Ready([view, item, checked = value == "1"] {
            const QModelIndex index = view->model()->index(item, 0, view->rootIndex());
            // Written to the model directly, without a click: the model decides whether it takes
            // the check state.
            view->model()->setData(index, checked ? Qt::Checked : Qt::Unchecked,
                                   Qt::CheckStateRole);
        });
    }
    return Invalid("the control has no items to set");
}

// The first handle of the splitter dragged to position, as the user's drag moves it.
void DragSplitter(QSplitter* splitter, int position) {
    // Only the first two panes change, so the total stays the same. Sizes 100, 200, 50 and
    // position 150: rest is 350 - 150 = 200, less the third pane 150, giving 150, 150, 50. The
    // caller makes sure there are two panes.
    QList<int> sizes = splitter->sizes();
    int rest = -position;
    for (int size : sizes)
        rest += size;
    for (int i = 2; i < sizes.size(); ++i)
        rest -= sizes[i];
    sizes[0] = position;
    // Never below 1, so a position beyond both panes does not ask for a second pane of zero or
    // negative size: position 400 with the sizes above would give -100.
    sizes[1] = std::max(1, rest);
    splitter->setSizes(sizes);
    // setSizes does not emit splitterMoved, so it is reported here for handle 1, the first one
    // that can be dragged.
    emit splitter->splitterMoved(position, 1);
}

// Plans a value for the control as a whole. The first class that fits decides how the value is
// read: as text, a number in a range, an index or a position. What no branch takes goes to
// PlanCheck, which wants 0 or 1.
StepPlan PlanControlSet(QObject* control, const std::string& value) {
    const QString text = QString::fromStdString(value);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->isReadOnly()) return Invalid("the edit is read-only");
        // What the user could type or paste: the text cut to the field's length, and refused
        // when the field's check refuses it (a line break in a one-line field).
        if (const QValidator* check = edit->validator()) {
            // Cut first, as setText cuts too, so the check sees what the field would hold. Only
            // Invalid is refused; an Intermediate text passes, since a user can have typed it so
            // far.
            QString typed = text.left(edit->maxLength());
            int position = int(typed.size());
            if (check->validate(typed, position) == QValidator::Invalid)
                return Invalid("the edit does not take that text");
        }
        return Ready([edit, text] {
            // setText does not emit textEdited. The signal carries the text read back from the
            // field, which may be shorter than the value.
            edit->setText(text);
            emit edit->textEdited(edit->text());
            emit edit->editingFinished();
        });
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return Ready([memo, text] { memo->setPlainText(text); });
    if (auto* memo = qobject_cast<QTextEdit*>(control))
        return Ready([memo, text] { memo->setPlainText(text); });
    if (auto* combo = qobject_cast<QComboBox*>(control)) return PlanComboSet(combo, value);
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        auto number = ParseWholeNumber(value);
        // The bounds of a QSpinBox are ints, so a number that passes here also survives the cast
        // to int.
        if (!number || *number < spin->minimum() || *number > spin->maximum())
            return Invalid("the value is not a number in the spin box's range");
        return Ready([spin, n = int(*number)] {
            spin->setValue(n);
            emit spin->editingFinished();
        });
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok || number < spin->minimum() || number > spin->maximum())
            return Invalid("the value is not a number in the spin box's range");
        return Ready([spin, number] {
            spin->setValue(number);
            emit spin->editingFinished();
        });
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        auto number = ParseWholeNumber(value);
        if (!number) return Invalid("the value is not a number");
        return Ready([slider, n = int(*number)] { slider->setValue(n); });
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        auto index = IndexValue(value);
        // Unlike a list, a tab widget does not take -1 here.
        if (!index || *index < 0 || *index >= tabs->count()) return Invalid("no such tab");
        return Ready([bar = QPointer<QTabBar>(tabs->tabBar()), i = *index] {
            if (bar) ClickTab(bar, i);
        });
    }
    if (auto* bar = qobject_cast<QTabBar*>(control)) {
        auto index = IndexValue(value);
        if (!index || *index < 0 || *index >= bar->count()) return Invalid("no such tab");
        return Ready([bar = QPointer<QTabBar>(bar), i = *index] {
            if (bar) ClickTab(bar, i);
        });
    }
    if (auto* splitter = qobject_cast<QSplitter*>(control)) {
        auto position = ParseWholeNumber(value);
        // DragSplitter writes the first two sizes, so a splitter with fewer panes must not reach
        // it.
        if (!position || *position < 0 || splitter->count() < 2)
            return Invalid("the value is not a position of the splitter's first handle");
        return Ready([splitter, x = int(*position)] { DragSplitter(splitter, x); });
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        auto index = IndexValue(value);
        // -1 clears the selection; on a job list row 0 is the header.
        if (index && *index >= 0) {
            // Turns the step's number into a model row, so "1" on a job list selects model row 0.
            index = ModelRow(view, *index);
            if (*index < 0) return Invalid("row 0 is the header");
        }
        if (!index || !view->model() || *index >= view->model()->rowCount(view->rootIndex()))
            return Invalid("no such row");
        return Ready([view, i = *index] {
            if (i < 0) {
                // Clearing the selection leaves the current row in place, so that is reset
                // separately.
                view->clearSelection();
                view->setCurrentIndex(QModelIndex());
            } else {
                SelectRow(view, view->model()->index(i, 0, view->rootIndex()));
            }
        });
    }
    // A group with buttons takes the number of the button to check. Only a group without any falls
    // through to PlanCheck, which treats it as a checkable box.
    if (auto* group = qobject_cast<QGroupBox*>(control); group && !GroupButtons(group).empty()) {
        const auto buttons = GroupButtons(group);
        auto index = IndexValue(value);
        if (!index || *index < 0 || *index >= int(buttons.size()))
            return Invalid("no such button in the group");
        if (!buttons[*index]->isEnabled()) return NotYet("the button is disabled");
        return Ready([button = buttons[*index]] {
            // A second click would untick a check box that is already ticked.
            if (!button->isChecked()) button->click();
        });
    }
    return PlanCheck(control, value);
}

// The window whose shortcuts include the action's: menus count as part of the window they hang in.
QWidget* WindowOfAction(QAction* action) {
    // Climbs from the action to the nearest widget above it, then out of nested menus. A menu is a
    // popup window of its own, so asking it for its window would give the menu and not the main
    // window. Null when no widget owns the action.
    QObject* owner = action->parent();
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    auto* widget = static_cast<QWidget*>(owner);
    while (qobject_cast<QMenu*>(widget) && widget->parentWidget())
        widget = widget->parentWidget();
    return widget ? widget->window() : nullptr;
}

// An enabled action or shortcut of the window that answers the sequence, as the shortcut map
// would find it.
std::function<void()> ShortcutFor(QWidget* window, const QKeySequence& sequence) {
    if (!window) return {};
    // The search also returns actions of dialogs that are children of this window; the comparison
    // of windows leaves those out. Actions come before shortcut objects, and the first match wins.
    // An empty function means that nothing answers the keys.
    for (QAction* action : window->findChildren<QAction*>())
        if (action->isEnabled() && WindowOfAction(action) == window &&
            action->shortcuts().contains(sequence))
            return [action = QPointer<QAction>(action)] {
                if (action) action->trigger();
            };
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        auto* owner = qobject_cast<QWidget*>(shortcut->parent());
        if (shortcut->isEnabled() && owner && owner->window() == window &&
            shortcut->keys().contains(sequence))
            return [shortcut = QPointer<QShortcut>(shortcut)] {
                // A QShortcut has no method to trigger it, so its signal is emitted directly.
                if (shortcut) emit shortcut->activated();
            };
    }
    return {};
}

// The text a key event carries, which is what an edit field inserts. It stays empty for keys that
// type nothing here.
QString KeyText(const QKeyCombination& combination) {
    const int key = combination.key();
    const auto modifiers = combination.keyboardModifiers();
    // With Ctrl, Alt or Meta held the key is a command, so no character may be inserted.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return QStringLiteral("\r");
    if (key == Qt::Key_Tab) return QStringLiteral("\t");
    if (key < 0x20 || key > 0x7e) return {};
    const QChar c(key);
    // Qt's codes for letters are those of the capitals, so "A" types "a" and "Shift+A" types "A".
    // Digits and signs are the same in either case.
    return (modifiers & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
}

// The control the keys go to: the focused one of the window that takes the keys, else that
// window's focus control, else the window.
QWidget* KeyTarget() {
    QWidget* window = ShownActiveWindow();
    QWidget* focused = QApplication::focusWidget();
    // A focus that lies in another window is not used. The window's own focusWidget remembers its
    // control even while the window is not active.
    if (focused && focused->window() == window) return focused;
    if (window && window->focusWidget()) return window->focusWidget();
    return window;
}

// As for a user's key press: a control that claims the key (a text field's Esc) gets it before
// the window's shortcuts.
bool TargetClaimsKey(const QKeySequence& sequence) {
    QWidget* target = KeyTarget();
    // Only a single key can be claimed; a sequence of several goes straight to the search for
    // shortcuts.
    if (target == nullptr || sequence.count() != 1) return false;
    const QKeyCombination combination = sequence[0];
    // Keys with Ctrl, Alt or Meta stay the window's shortcuts.
    if (combination.keyboardModifiers() &
        (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QKeyEvent override(QEvent::ShortcutOverride, combination.key(),
                       combination.keyboardModifiers());
    // Ignored beforehand, so that an accepted event afterwards means a receiver has claimed the
    // key.
    override.ignore();
    QApplication::sendEvent(target, &override);
    return override.isAccepted();
}

void SendKeys(const QKeySequence& sequence) {
    for (int i = 0; i < sequence.count(); ++i) {
        // Looked up anew for each key, because the one before may have moved the focus or opened
        // another window.
        QWidget* target = KeyTarget();
        if (!target) return;
        const QKeyCombination combination = sequence[i];
        const QString text = KeyText(combination);
        QPointer<QWidget> alive(target);
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text);
        QApplication::sendEvent(target, &press);
        // The press may have destroyed its target, as Esc can with a dialog. The release is then
        // left out, and the next key looks for a new target.
        if (!alive) continue;
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(),
                          text);
        QApplication::sendEvent(target, &release);
    }
}

} // namespace

// Plans a click on a control, or on one of its numbered parts when the path names an item.
// Buttons, actions, menus, tab pages and labels with links have their own ways; any other widget
// gets mouse events in its middle.
StepPlan PlanClick(const ControlPath& path) {
    QObject* control = nullptr;
    if (StepPlan found = FindUsable(path, control); found.state != State::Ready) return found;
    if (path.item >= 0) return PlanItemClick(control, path.item);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return Ready([button = QPointer<QAbstractButton>(button)] {
            if (button) button->click();
        });
    if (auto* action = qobject_cast<QAction*>(control))
        return Ready([action = QPointer<QAction>(action)] {
            if (action) action->trigger();
        });
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget) return Invalid("the control cannot be clicked");
    // A menu pops up where a user opens it: over its window, its about-to-show run first.
    if (auto* menu = qobject_cast<QMenu*>(widget))
        return Ready([menu = QPointer<QMenu>(menu)] {
            if (!menu) return;
            QWidget* owner = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
            const QPoint at = owner ? owner->mapToGlobal(owner->rect().center()) : QPoint();
            // popup() returns at once, where exec() would hold the step until the menu is closed.
            // A menu without a parent opens at the point 0,0.
            menu->popup(at);
        });
    // Clicking a page means bringing it to the front through its tab widget.
    if (QTabWidget* tabs = TabWidgetOfPage(widget))
        return Ready([tabs, widget] { tabs->setCurrentWidget(widget); });
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // The link is reported directly, since a click in the middle of the label need not hit it.
        // Only the first link of the text can be reached this way.
        const QString link = FirstLink(label->text());
        if (!link.isEmpty()) return Ready([label, link] { emit label->linkActivated(link); });
    }
    return Ready([widget = QPointer<QWidget>(widget)] {
        if (widget) MouseClick(widget);
    });
}

// Plans a right click or a Ctrl click on a row; other words are refused. Both go through
// MouseClickRow as a press and a release, so the list's own handlers decide what they do to the
// selection.
StepPlan PlanRowClick(const ControlPath& path, const std::string& how) {
    QObject* control = nullptr;
    if (StepPlan found = FindUsable(path, control); found.state != State::Ready) return found;
    auto* view = qobject_cast<QAbstractItemView*>(control);
    if (!view || path.item < 0) return Invalid("not a row of a list");
    if (how != "right" && how != "ctrl") return Invalid("right or ctrl expected");
    const int row = ModelRow(view, path.item);
    if (row < 0) return Invalid("row 0 is the header");
    if (!view->model() || row >= view->model()->rowCount(view->rootIndex()))
        return NotYet("no such row");
    return Ready([view = QPointer<QAbstractItemView>(view), row, how] {
        if (!view) return;
        MouseClickRow(view, row, how == "right" ? Qt::RightButton : Qt::LeftButton,
                      how == "ctrl" ? Qt::ControlModifier : Qt::NoModifier);
    });
}

StepPlan PlanHeaderClick(const ControlPath& path, int column) {
    QObject* control = nullptr;
    if (StepPlan found = FindUsable(path, control); found.state != State::Ready) return found;
    auto* table = qobject_cast<QTableView*>(control);
    if (!table) return Invalid("not a table");
    // The column is the logical number, so it stays the same when the user moves columns, and
    // hidden ones count as well.
    if (column < 0 || column >= table->horizontalHeader()->count())
        return Invalid("no such column");
    return Ready([table = QPointer<QTableView>(table), column] {
        if (table) emit table->horizontalHeader()->sectionClicked(column);
    });
}

// A path with an item sets that part only, such as one button or one row's check mark; without an
// item the value goes to the control as a whole.
StepPlan PlanSet(const Assignment& assignment) {
    QObject* control = nullptr;
    if (StepPlan found = FindUsable(assignment.control, control); found.state != State::Ready)
        return found;
    if (assignment.control.item >= 0)
        return PlanItemSet(control, assignment.control.item, assignment.value);
    return PlanControlSet(control, assignment.value);
}

StepPlan PlanKey(const std::string& text) {
    // Portable text uses the untranslated key names, such as "Ctrl+S", whatever the language of
    // the system.
    const QKeySequence sequence =
        QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return Invalid("not a key sequence");
    // Key events sent to a widget do not pass through Qt's shortcut map, so a matching shortcut
    // has to be found and run here. Both the question to the target and the search happen while
    // the plan is made, with the window and focus of that moment.
    if (!TargetClaimsKey(sequence))
        if (auto shortcut = ShortcutFor(ShownActiveWindow(), sequence)) return Ready(shortcut);
    // Here the target is looked up when the action runs, so the keys go to whatever has the focus
    // by then.
    return Ready([sequence] { SendKeys(sequence); });
}
