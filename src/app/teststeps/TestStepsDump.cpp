/*
 * Writes the state of the program's windows as tab-separated text and searches such text again.
 * ComposeTestDump walks the test windows and their named controls; for each, AppendLine writes a
 * line of fixed fields and then a line per item. The helpers below find out what kind of control
 * they were given by qobject_cast, so the order of their tests counts. DumpShows reads the same
 * layout by field position, so a change to the fields in AppendLine must be made there too. Names
 * and texts pass through scripted_run::OneLineText, because a tab separates fields and a newline
 * ends a line.
 */
#include "app/teststeps/TestStepsDump.h"

#include "app/teststeps/TestStepsControls.h"
#include "util/ScriptedRun.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// One item of a list-like control. Its position in the vector becomes the number in "NAME[i]", so
// the order in which lines are added is part of the output.
struct ItemLine {
    std::vector<QString> cells;
    bool selected = false;
};

std::string Field(const QString& text) {
    return scripted_run::OneLineText(text.toStdString());
}

const char* Flag(bool value) {
    return value ? "1" : "0";
}

// The first cast that fits decides, so a derived class must stand before its base: the two spin
// boxes before QAbstractSpinBox, and QWidget last, because it would match the widgets above it
// too. An object of no listed kind, such as a tray icon, gives an empty text.
QString ControlText(QObject* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) return memo->toPlainText();
    if (auto* memo = qobject_cast<QTextEdit*>(control)) return memo->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    if (auto* spin = qobject_cast<QSpinBox*>(control)) return QString::number(spin->value());
    // cleanText leaves out the prefix and suffix, as the plain number of the QSpinBox above does;
    // the QAbstractSpinBox case below keeps the text as displayed.
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) return spin->cleanText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text();
    if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        return QString::number(slider->value());
    if (auto* bar = qobject_cast<QProgressBar*>(control)) return QString::number(bar->value());
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    // With no tab the current index is -1, for which tabText gives an empty string.
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) return tabs->tabText(tabs->currentIndex());
    if (auto* tabs = qobject_cast<QTabBar*>(control)) return tabs->tabText(tabs->currentIndex());
    if (auto* menu = qobject_cast<QMenu*>(control)) return menu->title();
    if (auto* action = qobject_cast<QAction*>(control)) return action->text();
    // A view without a current item has an invalid index here; its data is an empty QVariant, so
    // the text is empty.
    if (auto* view = qobject_cast<QAbstractItemView*>(control))
        return view->currentIndex().data().toString();
    // A window's title; also the title a file dialog's settings keep for the dialog.
    if (auto* widget = qobject_cast<QWidget*>(control)) return widget->windowTitle();
    return {};
}

bool ControlChecked(QObject* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->isChecked();
    if (auto* action = qobject_cast<QAction*>(control)) return action->isChecked();
    // A group box that cannot be checked counts as unchecked, and it never reaches the window test
    // below.
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->isCheckable() && group->isChecked();
    // A window: maximised or full screen.
    if (auto* window = qobject_cast<QWidget*>(control); window && window->isWindow())
        return (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    return false;
}

QString ControlToolTip(QObject* control) {
    if (auto* widget = qobject_cast<QWidget*>(control)) return widget->toolTip();
    if (auto* action = qobject_cast<QAction*>(control)) return action->toolTip();
    if (auto* tray = qobject_cast<QSystemTrayIcon*>(control)) return tray->toolTip();
    return {};
}

// Adds the rows depth first: a row, then its children, then the next row. Rows A (with children A1
// and A2) and B therefore get the numbers 0, 1, 2 and 3. Whether a branch is expanded is not
// asked, so the children of a collapsed one are counted too.
void AddRows(const QAbstractItemView& view, const QModelIndex& parent, bool nested,
             std::vector<ItemLine>& lines) {
    const QAbstractItemModel* model = view.model();
    const QItemSelectionModel* selection = view.selectionModel();
    int firstColumn = 0;
    int columns = model->columnCount(parent);
    // A list view shows a single column of its model. With modelColumn 2 in a model of 5 columns
    // the loops run from 2 up to min(5, 3), which is column 2 alone.
    if (auto* list = qobject_cast<const QListView*>(&view)) {
        firstColumn = list->modelColumn();
        columns = std::min(columns, firstColumn + 1);
    }
    // The job lists count their header as row 0, as the data rows' numbers show.
    if (!parent.isValid() && view.property("jobListHeaderRow").toBool()) {
        // Added only for an invalid parent, so the recursion into child rows does not repeat it.
        ItemLine header;
        for (int column = firstColumn; column < columns; ++column)
            header.cells.push_back(model->headerData(column, Qt::Horizontal).toString());
        lines.push_back(std::move(header));
    }
    for (int row = 0; row < model->rowCount(parent); ++row) {
        ItemLine line;
        for (int column = firstColumn; column < columns; ++column)
            line.cells.push_back(model->index(row, column, parent).data().toString());
        const QModelIndex first = model->index(row, firstColumn, parent);
        // A row counts as selected when the whole row is selected or when its first shown cell is
        // ticked. A partly checked cell does not count, and a cell without a check state gives 0,
        // which is unchecked.
        line.selected = (selection && selection->isRowSelected(row, parent)) ||
                        first.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        lines.push_back(std::move(line));
        // Only tree views ask for nesting. The children hang on the index of the first column,
        // which is why that one is passed as the new parent.
        if (nested && model->hasChildren(first)) AddRows(view, first, nested, lines);
    }
}

// A separator takes a number of its own, and hidden actions are listed as well, so an item's
// number is its place in the whole list of actions.
void AddActions(const QList<QAction*>& actions, std::vector<ItemLine>& lines) {
    for (QAction* action : actions)
        lines.push_back(
            {{action->isSeparator() ? QStringLiteral("-") : action->text()}, action->isChecked()});
}

// The items of a list-like control: entries, rows (cells in order), tabs, menu items, the buttons
// of a radio or check group.
std::vector<ItemLine> ItemsOf(QObject* control) {
    std::vector<ItemLine> lines;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        for (int i = 0; i < combo->count(); ++i)
            lines.push_back({{combo->itemText(i)}, i == combo->currentIndex()});
    } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        // A view without a model has no items. The walk starts at the view's root index, so a view
        // set to one branch lists that branch only.
        if (view->model())
            AddRows(*view, view->rootIndex(), qobject_cast<QTreeView*>(view) != nullptr, lines);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        for (int i = 0; i < tabs->count(); ++i)
            lines.push_back({{tabs->tabText(i)}, i == tabs->currentIndex()});
    } else if (auto* bar = qobject_cast<QTabBar*>(control)) {
        for (int i = 0; i < bar->count(); ++i)
            lines.push_back({{bar->tabText(i)}, i == bar->currentIndex()});
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        AddActions(menu->actions(), lines);
    } else if (auto* menuBar = qobject_cast<QMenuBar*>(control)) {
        AddActions(menuBar->actions(), lines);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        // Buttons placed directly in the group are preferred; deeper ones are taken only when
        // there are none, for a group that keeps its buttons in inner panels.
        auto buttons = group->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
        if (buttons.isEmpty()) buttons = group->findChildren<QAbstractButton*>();
        for (auto* button : buttons)
            lines.push_back({{button->text()}, button->isChecked()});
    }
    return lines;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Gives a position inside the top window, not inside the direct parent: a button at (10, 20) in a
// panel at (100, 50) is reported at (110, 70). Objects that are not widgets, such as actions, get
// all zeros.
Geometry GeometryIn(QWidget* window, QObject* control) {
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget) return {};
    // A window of its own (the main window, a popped-up menu) is placed on the screen.
    if (widget == window || widget->isWindow())
        return {widget->x(), widget->y(), widget->width(), widget->height()};
    QWidget* top = widget->window();
    // mapTo needs an ancestor of the widget as its target, and window() gives one.
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    return {at.x(), at.y(), widget->width(), widget->height()};
}

void AppendLine(std::string& out, const std::string& name, QWidget* window, QObject* control) {
    // These values stand for what a kind of object cannot tell; a tray icon, for example, is
    // written as enabled.
    bool visible = false, enabled = true, hidden = false;
    if (auto* widget = qobject_cast<QWidget*>(control)) {
        visible = widget->isVisible();
        enabled = widget->isEnabled();
        // A control not yet shown with its window is not hidden itself.
        hidden = widget->isHidden() &&
                 (widget->isWindow() || widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        visible = action->isVisible();
        enabled = action->isEnabled();
        hidden = !action->isVisible();
    } else if (auto* tray = qobject_cast<QSystemTrayIcon*>(control)) {
        visible = tray->isVisible();
        hidden = !tray->isVisible();
    }
    const Geometry at = GeometryIn(window, control);
    out += scripted_run::OneLineText(name);
    for (const std::string& field :
         {std::string(Flag(visible)), std::string(Flag(enabled)),
          std::string(Flag(ControlChecked(control))), std::to_string(at.x), std::to_string(at.y),
          std::to_string(at.width), std::to_string(at.height), Field(ControlText(control)),
          Field(ControlToolTip(control)), std::string(Flag(hidden))})
        out += '\t' + field;
    out += '\n';
    const std::vector<ItemLine> items = ItemsOf(control);
    for (size_t i = 0; i < items.size(); ++i) {
        // A combo box "box" with the entries Red and Blue, Blue being current, gives a line
        // "box[0]" with the cell Red and a line "box[1]" with the cells Blue and "selected".
        out += scripted_run::OneLineText(name) + '[' + std::to_string(i) + ']';
        for (const QString& cell : items[i].cells)
            out += '\t' + Field(cell);
        if (items[i].selected) out += "\tselected";
        out += '\n';
    }
}

} // namespace

// The first line gives the size of the primary screen, or 0 by 0 when there is none. A window is
// passed as its own control, which makes GeometryIn report its place on the screen.
std::string ComposeTestDump() {
    std::string out;
    QSize screen(0, 0);
    if (QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
    out +=
        "screen\t" + std::to_string(screen.width()) + '\t' + std::to_string(screen.height()) + '\n';
    for (QWidget* window : TestWindows()) {
        AppendLine(out, window->objectName().toStdString(), window, window);
        ForEachNamedControl(window, [&](QObject* control) {
            AppendLine(out, DumpName(window, control), window, control);
        });
    }
    return out;
}

bool AppendTestDump(const std::string& file) {
    const std::string dump = ComposeTestDump();
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) return false;
    // A short write is remembered rather than returned at once, so the file is still closed.
    const bool written = std::fwrite(dump.data(), 1, dump.size(), out) == dump.size();
    // fclose comes first in the test so that it runs in both cases. Its result counts because
    // buffered bytes may reach the disk only then.
    return std::fclose(out) == 0 && written;
}

// Works on the finished text alone, line by line, and succeeds at the first line that fits.
// Without text the presence of the line is enough.
bool DumpShows(const std::string& dump, const std::string& name, const std::string* text) {
    const bool item = !name.empty() && name.back() == ']';
    // The closing tab makes the name match as a whole: "list" finds neither "list2" nor the item
    // line "list[0]".
    const std::string prefix = scripted_run::OneLineText(name) + '\t';
    for (size_t start = 0; start < dump.size();) {
        size_t end = dump.find('\n', start);
        if (end == std::string::npos) end = dump.size();
        const std::string_view line(dump.data() + start, end - start);
        // Moved on before the tests, so that each "continue" below goes to the next line.
        start = end + 1;
        if (!line.starts_with(prefix)) continue;
        if (item) {
            // Item lines carry no visible flag, so the rest of the line is searched as one piece,
            // including the word "selected" at its end.
            const std::string_view cells = line.substr(prefix.size());
            if (!text || cells.find(*text) != std::string_view::npos) return true;
            continue;
        }
        std::vector<std::string_view> fields;
        // Empty fields are kept: two tabs in a row give an empty view, so an empty text does not
        // shift the fields after it. The "screen" line yields just two fields and is passed over
        // by the size test below.
        for (size_t at = prefix.size();;) {
            const size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string_view::npos ? line.npos : tab - at));
            if (tab == std::string_view::npos) break;
            at = tab + 1;
        }
        // visible, enabled, checked, x, y, width, height, text, tooltip, hidden
        if (fields.size() < 8 || fields[0] != "1") continue;
        if (!text || fields[7].find(*text) != std::string_view::npos) return true;
    }
    return false;
}
