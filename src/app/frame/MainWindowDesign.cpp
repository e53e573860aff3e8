/*
 * Completes the main window from the design tables: a named control the window's code has not made
 * is created, placed and entered in form.designed. BuildMainWindowDesign first collects what
 * exists, then takes the rows in order; MakeControl decides what a container accepts, DesignAreas
 * where a widget sits, and FillDesignItems loads list entries. A container must be in the name
 * table before its content, because each row looks its container up there. The connecting
 * functions search the same table, so they have to run after the build.
 */
#include "app/frame/MainWindowDesign.h"

#include "app/frame/MainWindowDesignData.h"
#include "app/frame/PageRows.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WidgetNames.h"
#include "util/ItemGroups.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QToolButton>

namespace design = main_window_design;

TFileDialogSettings::TFileDialogSettings(QWidget* parent) : QWidget(parent) {
    // An explicitly hidden child stays hidden when its parent is shown; without this call the
    // settings widget would appear inside the window.
    hide();
}

// An object of that name but of another type also yields the empty string, since Get casts by
// type.
std::string DesignedDialogTitle(const TFormKivch& form, const char* dialog) {
    const auto* settings = form.designed.Get<TFileDialogSettings>(QString::fromLatin1(dialog));
    return settings != nullptr ? settings->windowTitle().toStdString() : std::string();
}

namespace {

// Where the design puts the controls it adds to one container: a bar takes them in its row, a
// page or panel in a grid of two columns inside a scroll area, so that a long page never makes the
// window taller.
class DesignAreas {
public:
    QWidget* Place(QWidget* container, QWidget* control) {
        if (InPageRows(control->objectName())) {
            // The page's rows place it once every control is made.
            auto* scroll = qobject_cast<QScrollArea*>(container);
            // A scroll area scrolls only its inner widget, so the control has to become a child of
            // that one and not of the area itself.
            control->setParent(scroll != nullptr ? scroll->widget() : container);
            return control;
        }
        auto found = areas_.find(container);
        // The first control placed in a container creates its area and later ones share it. The
        // reference taken below holds only until the next insert, which may move the hash's
        // entries.
        if (found == areas_.end()) found = areas_.insert(container, MakeArea(container));
        Area& area = found.value();
        if (area.row != nullptr) {
            // Before a closing stretch of the bar, if it has one.
            const int last = area.row->count() - 1;
            // A fresh bar holds just its stretch: the first control goes in at 0 and pushes the
            // stretch to 1, the second goes in at 1, so design order is kept. An empty row gives
            // last = -1 and takes the plain append.
            if (last >= 0 && area.row->itemAt(last)->spacerItem() != nullptr)
                area.row->insertWidget(last, control);
            else
                area.row->addWidget(control);
        } else {
            // Cells fill left to right, then down: counts 0 and 1 give row 0, columns 0 and 1;
            // count 2 gives row 1, column 0.
            area.grid->addWidget(control, area.count / 2, area.count % 2);
            ++area.count;
        }
        return control;
    }

private:
    // Exactly one of row and grid is set by MakeArea, and Place branches on row. The count covers
    // grid cells only, as a row knows its own length.
    struct Area {
        QBoxLayout* row = nullptr;
        QGridLayout* grid = nullptr;
        int count = 0;
    };

    // A container with a horizontal box layout is used as it stands; otherwise a new two-column
    // grid is made and put into the page's or panel's vertical flow.
    static Area MakeArea(QWidget* container) {
        Area area;
        auto* box = qobject_cast<QBoxLayout*>(container->layout());
        if (box != nullptr && (box->direction() == QBoxLayout::LeftToRight ||
                               box->direction() == QBoxLayout::RightToLeft)) {
            area.row = box;
            return area;
        }
        auto* grid = new QWidget;
        area.grid = new QGridLayout(grid);
        area.grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        area.grid->setColumnStretch(0, 1);
        area.grid->setColumnStretch(1, 1);
        if (auto* scroll = qobject_cast<QScrollArea*>(container)) {
            // A settings page scrolls already: the grid goes before its closing stretch.
            auto* column = qobject_cast<QBoxLayout*>(scroll->widget()->layout());
            // With four items in the column the grid goes in at index 3, before the last one; the
            // max keeps an empty column at index 0. This relies on the scroll area having an inner
            // widget with a box layout.
            column->insertWidget(std::max(0, column->count() - 1), grid);
            return area;
        }
        auto* scroll = new QScrollArea(container);
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the grid follow the width of the scroll area instead of staying at its preferred
        // size.
        scroll->setWidgetResizable(true);
        scroll->setWidget(grid);
        // A panel without a layout gets a vertical one; a panel with a vertical box keeps its
        // content and gets the scroll area below it, with stretch 1 to take up spare height.
        if (box == nullptr) box = new QVBoxLayout(container);
        box->addWidget(scroll, 1);
        return area;
    }

    // Keyed by container and needed only during one build; the layouts it points to belong to
    // their widgets.
    QHash<QWidget*, Area> areas_;
};

// Returns null for menu items, menus, popups, the tray icon and dialog settings. MakeControl
// handles those in other branches and takes null here as a kind the container cannot hold.
QWidget* MakeWidget(design::Kind kind, QWidget* parent) {
    using design::Kind;
    switch (kind) {
    case Kind::Bar: {
        auto* bar = new QWidget(parent);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(6, 2, 6, 2);
        row->setSpacing(4);
        // The closing stretch keeps the controls together at the start of the bar;
        // DesignAreas::Place inserts in front of it.
        row->addStretch(1);
        return bar;
    }
    case Kind::Panel:
        return new QFrame(parent);
    // A label has no clicked signal, so ConnectDesignedCommands watches the mouse release of
    // captions and pictures instead.
    case Kind::Label:
    case Kind::Image:
        return new QLabel(parent);
    case Kind::Check:
        return new QCheckBox(parent);
    case Kind::Button:
        return new QPushButton(parent);
    case Kind::ToolButton: {
        auto* button = new QToolButton(parent);
        button->setAutoRaise(true);
        return button;
    }
    case Kind::Edit:
        return new QLineEdit(parent);
    case Kind::Combo:
        return new QComboBox(parent);
    case Kind::CheckGroup:
        return new TCheckGroup(parent);
    case Kind::RadioGroup:
        return new TRadioGroup(parent);
    case Kind::Slider:
        return new QSlider(Qt::Horizontal, parent);
    case Kind::Spin:
        return new QSpinBox(parent);
    default:
        return nullptr;
    }
}

// A list control the code made without items gets the design's items.
void FillDesignItems(QObject* control, const design::DesignControl& row) {
    if (row.itemCount == 0) return;
    const auto items = design::Items().subspan(row.firstItem, row.itemCount);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Entries already there win. This runs for existing controls as well as new ones, and
        // adding to a filled list would mix two sets of entries.
        if (combo->count() != 0) return;
        for (const char* item : items)
            combo->addItem(QString::fromUtf8(item));
    } else if (auto* group = qobject_cast<TItemGroup*>(control)) {
        if (group->Count() != 0) return;
        for (const char* item : items)
            group->Add(QString::fromUtf8(item));
    }
}

// The sub-menu an item opens, made on first use beside the menu that holds the item.
QMenu* SubMenuOf(QAction* item) {
    // An action does not own the menu set on it, so the new menu needs a parent: the menu that
    // holds the item, which deletes it in the end.
    if (item->menu() == nullptr) item->setMenu(new QMenu(qobject_cast<QWidget*>(item->parent())));
    return item->menu();
}

// The container's type selects the branch, from special to general. Menus, the window and the menu
// bar are widgets too, so the plain widget branch has to stay last. A kind the branch does not
// accept, such as a check box in a menu, leaves made null and ends in a warning.
QObject* MakeControl(TFormKivch& form, const design::DesignControl& row, QObject* container,
                     DesignAreas& areas) {
    using design::Kind;
    const QString name = QString::fromLatin1(row.name);
    QObject* made = nullptr;
    if (auto* menu = qobject_cast<QMenu*>(container)) {
        if (row.kind == Kind::MenuItem) made = menu->addAction(QString());
    } else if (auto* parentItem = qobject_cast<QAction*>(container)) {
        // Items placed in an item make it a sub-menu.
        if (row.kind == Kind::MenuItem) made = SubMenuOf(parentItem)->addAction(QString());
    } else if (container == &form) {
        // These three kinds hang from the window itself; in another container they come out as
        // null.
        if (row.kind == Kind::Popup) made = new QMenu(&form);
        if (row.kind == Kind::Tray) made = new QSystemTrayIcon(&form);
        if (row.kind == Kind::FileDialog) made = new TFileDialogSettings(&form);
    } else if (auto* bar = qobject_cast<QMenuBar*>(container)) {
        if (row.kind == Kind::Menu) made = bar->addMenu(QString());
    } else if (auto* parent = qobject_cast<QWidget*>(container)) {
        if (QWidget* widget = MakeWidget(row.kind, nullptr)) {
            made = widget;
            // Place asks InPageRows about this name, so setting it only at the end of the function
            // would be too late.
            widget->setObjectName(name);
            // New bars of a page sit above what the page has.
            auto* column = qobject_cast<QBoxLayout*>(parent->layout());
            if (row.kind == Kind::Bar && column != nullptr &&
                column->direction() == QBoxLayout::TopToBottom) {
                // Counts the design bars already leading the column, so bars keep their design
                // order: the first goes in at 0, the second at 1, both above the page's own
                // content.
                int before = 0;
                while (before < column->count() && column->itemAt(before)->widget() != nullptr &&
                       column->itemAt(before)->widget()->property("designBar").toBool())
                    ++before;
                widget->setProperty("designBar", true);
                column->insertWidget(before, widget);
            } else {
                areas.Place(parent, widget);
            }
        }
    }
    if (made == nullptr) {
        qWarning("window design: %s cannot go into %s", row.name, row.container);
        return nullptr;
    }
    made->setObjectName(name);
    if (row.hidden) {
        if (auto* widget = qobject_cast<QWidget*>(made)) widget->hide();
        // An action is no widget; making it invisible removes its entry from the menu.
        if (auto* action = qobject_cast<QAction*>(made)) action->setVisible(false);
    }
    return made;
}

// The named objects of the window itself; the windows it owns keep theirs (a context menu is the
// window's own).
void CollectNamed(QObject* parent, QHash<QString, QObject*>& byName) {
    for (QObject* child : parent->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget != nullptr && widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr)
            continue;
        const QString name = child->objectName();
        // The first object met under a name keeps it, and the check stops a later namesake from
        // replacing it.
        if (!name.isEmpty() && !byName.contains(name)) byName.insert(name, child);
        // Unnamed objects are searched as well, so a control inside a nameless helper widget is
        // still found.
        CollectNamed(child, byName);
    }
}

} // namespace

void BuildMainWindowDesign(TFormKivch& form) {
    DesignedControls& controls = form.designed;
    // Entered before the children, so rows can name the window as their container and no child can
    // take its name.
    controls.byName.insert(form.objectName(), &form);
    CollectNamed(&form, controls.byName);

    DesignAreas areas;
    for (const design::DesignControl& row : design::Controls()) {
        const QString name = QString::fromLatin1(row.name);
        // For a control that exists, only an empty list is filled; the row's kind, container and
        // hidden flag are not applied.
        if (QObject* control = controls.Find(name)) {
            FillDesignItems(control, row);
            continue;
        }
        // A container that could not be made is missing here too, so one failure can bring further
        // warnings for the controls meant to sit in it.
        QObject* container = controls.Find(QString::fromLatin1(row.container));
        if (container == nullptr) {
            qWarning("window design: no container %s for %s", row.container, row.name);
            continue;
        }
        if (QObject* made = MakeControl(form, row, container, areas)) {
            FillDesignItems(made, row);
            // Entered at once, because the following rows may use this object as their container.
            controls.byName.insert(name, made);
        }
    }

    // Joined after the loop, when both objects have been made whatever their order in the design.
    if (auto* tray = controls.Get<QSystemTrayIcon>("TrayIconTQ"))
        tray->setContextMenu(controls.Get<QMenu>("PopupMenuTray"));

    // A name that is not found is stored as null, not skipped, since assignments address targets
    // by position: if the second is missing, the third still sits at index 2. Users of the list
    // must expect null.
    controls.textTargets.clear();
    for (const char* target : design::Targets())
        controls.textTargets.push_back(controls.Find(QString::fromLatin1(target)));
}

void ConnectDesignedCommands(TFormKivch& form, const std::vector<DesignedCommand>& commands) {
    TFormKivch* owner = &form;
    for (const DesignedCommand& command : commands) {
        QObject* control = form.designed.Find(QString::fromStdString(command.name));
        // Copied so that the connection does not depend on the commands vector after this call.
        auto run = command.run;
        // A missing control is null and fails all three casts, which is how an unknown name is
        // passed over. Buttons are tested before plain widgets because they are widgets too and
        // should react to clicked, which the keyboard also triggers.
        if (auto* action = qobject_cast<QAction*>(control))
            QObject::connect(action, &QAction::triggered, &form, [owner, run] { run(*owner); });
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            QObject::connect(button, &QAbstractButton::clicked, &form,
                             [owner, run] { run(*owner); });
        else if (auto* picture = qobject_cast<QWidget*>(control))
            OnWidgetClick(picture, [owner, run] { run(*owner); });
    }
}

void ConnectDropDownMenu(TFormKivch& form, const QString& buttonName, const QString& menuName) {
    auto* button = form.designed.Get<QAbstractButton>(buttonName);
    auto* menu = form.designed.Get<QMenu>(menuName);
    if (button && menu)
        QObject::connect(button, &QAbstractButton::clicked, &form, [button, menu] {
            // A button 24 pixels high whose corner is at (100, 50) on the screen opens its menu at
            // (100, 74). popup returns at once, so the click handler does not wait for a choice.
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
}

namespace {

// Runs an action when the watched widget receives an event of one type.
class EventTypeFilter : public QObject {
public:
    // The parent is the watched widget, so the filter is deleted along with it.
    EventTypeFilter(QObject* parent, QEvent::Type type, std::function<void()> action)
        : QObject(parent), type_(type), action_(std::move(action)) {}

protected:
    // The action runs before the widget handles the event. The base class returns false, so the
    // event still reaches the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) action_();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> action_;
};

} // namespace

// Each call adds one more filter, so several actions can watch the same widget; a null widget is
// ignored.
void OnWidgetEvent(QWidget* widget, QEvent::Type type, std::function<void()> action) {
    if (widget != nullptr)
        widget->installEventFilter(new EventTypeFilter(widget, type, std::move(action)));
}

void OnWidgetClick(QWidget* widget, std::function<void()> action) {
    // The release of any mouse button counts, not just the left one.
    OnWidgetEvent(widget, QEvent::MouseButtonRelease, std::move(action));
}
